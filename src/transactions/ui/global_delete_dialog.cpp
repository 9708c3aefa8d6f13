#include "transactions/ui/global_delete_dialog.h"

#include "transactions/ui/rest_of_list.h"

#include "core/connections.h"
#include "core/date_text.h"
#include "core/error_guard.h"
#include "core/lookups.h"
#include "core/money_text.h"
#include "core/widest_values.h"
#include "platform/db/no_lock_wait.h"
#include "platform/grid/column_fit.h"
#include "platform/grid/list_focus.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/date_box.h"
#include "platform/ui/dialog_buttons.h"
#include "shell/ui/code_misses.h"
#include "shell/ui/connection.h"
#include "shell/ui/form_helpers.h"

#include <QBrush>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zt {

namespace {
// The rows read at a time after the first screen: a slice is one short read
// between the events of the screen.
constexpr int kSliceRows = 1000;
} // namespace

void TranDeleteModel::setRows(TranDeleteList rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_listed.clear();
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        m_listed.insert(m_rows.key(i));
    ticked.clear();
    endResetModel();
}

void TranDeleteModel::appendRows(const TranDeleteList &rows)
{
    // A row that another workstation moved in the order between two slices
    // may come again further down: it stays where it was first listed,
    // with its tick.
    QList<qsizetype> added;
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (!m_listed.contains(rows.key(i)))
            added << i;
    if (added.isEmpty())
        return;
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + added.size()) - 1);
    for (qsizetype i : std::as_const(added)) {
        m_listed.insert(rows.key(i));
        m_rows.append(rows.at(i));
    }
    endInsertRows();
}

void TranDeleteModel::markHeader(int column)
{
    const int before = std::exchange(m_marked, column);
    if (before > 0)
        emit headerDataChanged(Qt::Horizontal, before, before);
    if (column > 0)
        emit headerDataChanged(Qt::Horizontal, column, column);
}

void TranDeleteModel::toggle(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    const qint32 key = m_rows.key(row);
    if (!ticked.remove(key))
        ticked.insert(key);
    emit dataChanged(index(row, 1), index(row, 1));
}

int TranDeleteModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TranDeleteModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 11;
}

QVariant TranDeleteModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const TranDeleteRow r = m_rows.at(index.row());
    if (role == Qt::CheckStateRole && index.column() == 1)
        return ticked.contains(r.invtranPtr) ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::TextAlignmentRole) {
        const int c = index.column();
        return int((c == 3 || c == 6 || c == 9 ? Qt::AlignLeft
                        : c == 7 || c == 8     ? Qt::AlignRight
                                               : Qt::AlignHCenter)
                   | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 2: return QString::number(r.acctNo);
    case 3: return r.acctName;
    case 4: return r.code;
    case 5: return FormatShortDate(r.postingDate);
    case 6: return r.description;
    case 7: return AddThousandsCommas(FormatMoney(r.charge));
    case 8: return AddThousandsCommas(FormatMoney(r.credit));
    case 9: {
        // Drawn: a code the lists miss is asked for just after.
        ListsOnlyLookups listsOnly;
        const QString name = GetInvoiceReportName(r.code);
        if (listsOnly.missed())
            AskKeptCodesAfterDrawing();
        return name;
    }
    default: return QString();
    }
}

QVariant TranDeleteModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char *captions[] = {"",       "Select", "Acct #",   "Acct Name", "Code", "Posting Date", "Description",
                                     "Charge", "Credit", "Category", ""};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 11)
        return QString::fromLatin1(captions[section]);
    // The sort column's heading is yellow; the others keep the button face.
    if (orientation == Qt::Horizontal && role == Qt::BackgroundRole && section > 0 && section == m_marked)
        return QBrush(Qt::yellow);
    return {};
}

frmFamGlobalTranDelete::frmFamGlobalTranDelete(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFamGlobalTranDelete"));
    setWindowTitle(QStringLiteral("Global Delete Transactions"));
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    auto *layout = new QVBoxLayout(this);

    auto *tools = new QHBoxLayout;
    auto *exit = new QToolButton(this);
    exit->setObjectName(QStringLiteral("SSCTool_6"));
    exit->setText(QStringLiteral("Exit"));
    exit->setToolTip(QStringLiteral("Exit this Form"));
    connect(exit, &QToolButton::clicked, this, &QDialog::reject);
    tools->addWidget(exit);
    // The two selection buttons stand one above the other as one block.
    auto *pair = new QWidget(this);
    auto *select = new QVBoxLayout(pair);
    select->setContentsMargins(0, 0, 0, 0);
    const char *selectTexts[2] = {"Select All", "De-Select All"};
    for (int i = 0; i < 2; ++i) {
        auto *b = new QPushButton(QString::fromLatin1(selectTexts[i]), pair);
        b->setObjectName(QStringLiteral("cmdSelectAll_%1").arg(i));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] { cmdSelectAll_Click(i); });
        select->addWidget(b);
    }
    tools->addWidget(pair);
    auto *del = new QPushButton(QStringLiteral("&Delete Selected Transactions Now"), this);
    del->setObjectName(QStringLiteral("cmdDelete_0"));
    del->setAutoDefault(false);
    connect(del, &QPushButton::clicked, this, [this] {
        RunHandler(QStringLiteral("frmFamGlobalTranDelete.cmdDelete_Click"), [this] { cmdDelete_Click(); });
    });
    tools->addWidget(del, 1);
    layout->addLayout(tools);

    auto *filters = new QHBoxLayout;
    auto *categories = new QGroupBox(QStringLiteral("Invoice Categories"), this);
    auto *catLayout = new QVBoxLayout(categories);
    const char *catTexts[6] = {"All Transactions", "Dues Only",          "Entry Fee Only",
                               "Travel Fund Only", "Taxable Sales Only", "Non-Taxable Sales Only"};
    for (int i = 0; i < 6; ++i) {
        m_category[i] = new QRadioButton(QString::fromLatin1(catTexts[i]), categories);
        m_category[i]->setObjectName(QStringLiteral("optInvCat_%1").arg(i));
        catLayout->addWidget(m_category[i]);
    }
    m_category[0]->setChecked(true);
    filters->addWidget(categories);
    auto *range = new QGroupBox(QStringLiteral("Transaction Date Range"), this);
    auto *rangeLayout = new QGridLayout(range);
    const char *dateTexts[2] = {"From :", "To :"};
    for (int i = 0; i < 2; ++i) {
        m_dates[i] = new ui::DateBox(QDate(1980, 1, 1), QDate(2050, 1, 1), range);
        m_dates[i]->setObjectName(QStringLiteral("SSDateTrans_%1").arg(i));
        rangeLayout->addWidget(new QLabel(QString::fromLatin1(dateTexts[i]), range), i, 0);
        rangeLayout->addWidget(m_dates[i], i, 1);
        connect(m_dates[i], &ui::DateBox::left, this, [this] {
            if (!m_loading)
                GetTrans();
        });
    }
    filters->addWidget(range);
    auto *types = new QGroupBox(QStringLiteral("Transaction Types"), this);
    auto *typeLayout = new QVBoxLayout(types);
    const char *kindTexts[3] = {"Both Charges and Credits", "Charges Only", "Credits Only"};
    for (int i = 0; i < 3; ++i) {
        m_kind[i] = new QRadioButton(QString::fromLatin1(kindTexts[i]), types);
        m_kind[i]->setObjectName(QStringLiteral("optTransCharge_%1").arg(i));
        typeLayout->addWidget(m_kind[i]);
    }
    m_kind[0]->setChecked(true);
    filters->addWidget(types);
    layout->addLayout(filters);
    for (QRadioButton *option : m_category)
        connect(option, &QRadioButton::toggled, this, [this](bool on) {
            if (on && !m_loading)
                GetTrans();
        });
    for (QRadioButton *option : m_kind)
        connect(option, &QRadioButton::toggled, this, [this](bool on) {
            if (on && !m_loading)
                GetTrans();
        });

    m_model = new TranDeleteModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("TDBGridTran"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    const int widths[11] = {150, 600, 700, 1400, 500, 1100, 3500, 800, 800, 2600, 45};
    for (int c = 0; c < 11; ++c)
        m_grid->setColumnWidth(c, TwipsToPixels(widths[c]));
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    m_grid->setFont(font);
    WidenColumnsToHeadings(*m_grid);
    // Account numbers, posting dates and amounts show whole at their widest.
    WidenColumnFor(*m_grid, 2, WidestAccountNumberTexts());
    WidenColumnFor(*m_grid, 5, WidestDateTexts());
    for (int c : {7, 8})
        WidenColumnFor(*m_grid, c, {AddThousandsCommas(FormatMoney(WidestShownAmount()))});
    // The account's name, the description and the category share the room
    // the other columns leave by what they need.
    KeepColumnsSharedByNeed(*m_grid, {3, 6, 9});
    // The rows after the first screen, a slice at a time between the events.
    m_rest = new RestOfList(
        m_grid->viewport(), *gDataDB, [this] { readRest(); }, [this] { return m_restPending; });
    // Arriving in the Select column, by a click or by a key, reverses the row's
    // tick; the cursor then steps back to column 0 so that the next arrival
    // toggles again.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &index) {
        if (!index.isValid() || index.column() != 1)
            return;
        m_model->toggle(index.row());
        const QModelIndex home = m_model->index(index.row(), 0);
        QTimer::singleShot(0, m_grid, [this, home] {
            if (home.isValid())
                m_grid->setCurrentIndex(home);
        });
    });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &frmFamGlobalTranDelete::headingClicked);
    layout->addWidget(m_grid, 1);
    resize(900, 600);
    ui::setEnterButton(*this);
    FocusList(*m_grid);
    // The end of the list is the end of the whole list, also while its rest
    // is still coming in: End, Ctrl+End and the scroll bar taken to its end
    // read the rest first (this filter runs before the list's own keys).
    m_grid->installEventFilter(this);
    QScrollBar *bar = m_grid->verticalScrollBar();
    connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar] {
        if (!m_restPending || bar->sliderPosition() < bar->maximum() || !readWholeList())
            return;
        m_grid->scrollToBottom();
        bar->setSliderPosition(bar->maximum());
    });
}

bool frmFamGlobalTranDelete::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress && m_restPending) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() == Qt::Key_End && (mods == Qt::NoModifier || mods == Qt::ControlModifier))
            readWholeList();
    }
    return QDialog::eventFilter(watched, event);
}

bool frmFamGlobalTranDelete::readWholeList()
{
    return m_rest->settled(QStringLiteral("frmFamGlobalTranDelete.GetTrans"));
}

bool frmFamGlobalTranDelete::load()
{
    PlaceForm(*this, 0.5f, 0.5f);
    QDate start = QDate::currentDate();
    // A window whose opening read was kept out is not shown, and asks once.
    if (!RunHandler(QStringLiteral("frmFamGlobalTranDelete.Form_Load"), [&] { start = DefaultDeleteDate(*gDataDB); }))
        return false;
    m_dates[0]->setDate(start);
    m_dates[1]->setDate(start);
    // The first screen's rows now, the rest once they are drawn; the list
    // opens sorted by the account's name, its heading marked.
    const bool ok = readList(RowsReadFirst(*m_grid));
    m_model->markHeader(int(TranDeleteSort::AcctName));
    m_loading = false;
    return ok;
}

TranDeleteFilter frmFamGlobalTranDelete::filter() const
{
    TranDeleteFilter f;
    f.from = m_dates[0]->date();
    f.to = m_dates[1]->date();
    for (int i = 1; i < 6; ++i)
        if (m_category[i]->isChecked())
            f.categoryRow = i;
    f.kind = m_kind[1]->isChecked() ? 1 : m_kind[2]->isChecked() ? 2 : 0;
    return f;
}

bool frmFamGlobalTranDelete::GetTrans()
{
    // The first screen's rows now, the rest once they are drawn.
    return readList(RowsReadFirst(*m_grid));
}

bool frmFamGlobalTranDelete::readList(int limit)
{
    // The list shown stays until a new one is read.
    ErrorGuard guard(QStringLiteral("frmFamGlobalTranDelete.GetTrans"));
    const auto read = guard.step([&] {
        m_model->setRows(ListTransactionsToDelete(*gDataDB, filter(), m_sort, limit));
        m_restPending = limit > 0 && m_model->rowCount() >= limit;
        m_keysRead = false;
        m_restKeys.clear();
        m_restAt = 0;
    });
    if (guard.closesWindow()) {
        reject();
        return false;
    }
    return read == ErrorGuard::Outcome::Done;
}

void frmFamGlobalTranDelete::readRest()
{
    if (!m_restPending)
        return;
    if (!m_keysRead) {
        // The order of the whole list, keys only, in one short read (the
        // list's order needs every row of the filter sorted); the rows then
        // a slice at a time by their keys.
        const QList<qint32> keys = TransactionKeysToDelete(*gDataDB, filter(), m_sort);
        // The rest goes on after the last row listed that is still there: a
        // row another workstation added that sorts among those listed is not
        // put at the end, out of its place.
        QHash<qint32, qsizetype> at;
        at.reserve(keys.size());
        for (qsizetype i = 0; i < keys.size(); ++i)
            at.insert(keys[i], i);
        qsizetype from = 0;
        for (qsizetype r = m_model->rows().size(); r-- > 0;) {
            const auto found = at.constFind(m_model->rows().key(r));
            if (found != at.cend()) {
                from = *found + 1;
                break;
            }
        }
        m_restKeys.clear();
        for (qsizetype i = from; i < keys.size(); ++i)
            if (!m_model->isListed(keys[i]))
                m_restKeys << keys[i];
        m_restAt = 0;
        m_keysRead = true;
        m_restPending = !m_restKeys.isEmpty();
        return;
    }
    // The rows listed stay as they are, with their ticks, whatever another
    // workstation changed; a row gone since its key was read is left out.
    const QList<qint32> slice = m_restKeys.mid(m_restAt, kSliceRows);
    const TranDeleteList more = TransactionsToDeleteByKey(*gDataDB, filter(), slice);
    m_restAt += slice.size();
    m_restPending = m_restAt < m_restKeys.size();
    if (!m_restPending) {
        m_restKeys.clear();
        m_restAt = 0;
    }
    m_model->appendRows(more);
}

void frmFamGlobalTranDelete::headingClicked(int column)
{
    if (column < 2 || column > 8)
        return;
    m_sort = TranDeleteSort(column);
    m_model->markHeader(column);
    GetTrans();
}

void frmFamGlobalTranDelete::cmdSelectAll_Click(int index)
{
    if (index == 0) {
        if (!m_rest->settled(QStringLiteral("frmFamGlobalTranDelete.cmdSelectAll_Click")))
            return;
        const TranDeleteList &rows = m_model->rows();
        m_model->ticked.reserve(rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i)
            m_model->ticked.insert(rows.key(i));
    } else {
        m_model->ticked.clear();
    }
    if (m_model->rowCount() > 0)
        emit m_model->dataChanged(m_model->index(0, 1), m_model->index(m_model->rowCount() - 1, 1));
}

void frmFamGlobalTranDelete::cmdDelete_Click()
{
    if (!m_dates[0]->CheckDate() || !m_dates[1]->CheckDate())
        return;
    if (m_dates[1]->date() < m_dates[0]->date()) {
        ui::msgBox(QStringLiteral("The Date Range has the end date earlier than the start date."));
        return;
    }
    // Nothing ticked is said at once: asking first whether to delete would
    // ask about a deletion that cannot happen.
    if (m_model->ticked.isEmpty()) {
        ui::msgBox(QStringLiteral("Nothing to delete."));
        return;
    }
    // The rows ticked when the user asked, by key: the rest of the list may
    // come in while the question is up.
    const QSet<qint32> ticked = m_model->ticked;
    if (ui::msgBox(QStringLiteral("Are you sure you want to delete the selected transactions ?"), ui::Buttons::YesNo)
        != ui::Button::Yes)
        return;
    ErrorGuard guard(QStringLiteral("frmFamGlobalTranDelete.CalcBalances"));
    // The deletion is one transaction: an error leaves every row as it
    // was, and its box says so.
    TranDeleteOutcome outcome;
    guard.step([&] {
        SayingOutcome(QStringLiteral("No transaction was deleted."),
                      [&] { outcome = DeleteTickedTransactions(*gDataDB, filter(), ticked); });
    });
    if (guard.closesWindow()) {
        reject();
        return;
    }
    // Only a delete that landed changes the list: one that was not made
    // (Ignore or Abort after another workstation kept it waiting) leaves
    // the list and its ticks as they were, to be deleted once more.
    if (guard.failed())
        return;
    GetTrans();
    // Rows ticked that another workstation deleted, or changed so that the
    // filter no longer takes them in, since they were listed.
    if (outcome.deleted < ticked.size()) {
        const qsizetype gone = ticked.size() - outcome.deleted;
        ui::msgBox(QStringLiteral("%1 of the %2 selected transactions %3 not deleted: another workstation deleted %4 "
                                  "or changed %4 since the list was read.")
                       .arg(gone)
                       .arg(ticked.size())
                       .arg(gone == 1 ? QStringLiteral("was") : QStringLiteral("were"))
                       .arg(gone == 1 ? QStringLiteral("it") : QStringLiteral("them")));
    }
}

} // namespace zt
