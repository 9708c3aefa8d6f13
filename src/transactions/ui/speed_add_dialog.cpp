#include "transactions/ui/speed_add_dialog.h"

#include "transactions/ui/rest_of_list.h"

#include "core/amount_text.h"
#include "core/connections.h"
#include "core/error_guard.h"
#include "core/lookups.h"
#include "core/money_text.h"
#include "core/name_text.h"
#include "core/session_state.h"
#include "platform/db/locked_error.h"
#include "platform/db/money.h"
#include "platform/db/no_lock_wait.h"
#include "platform/grid/cell_editor.h"
#include "platform/grid/column_fit.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/date_box.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/multi_column_combo.h"
#include "platform/ui/progress_display.h"
#include "reports/engine/report_runner.h"
#include "shell/ui/connection.h"
#include "shell/ui/form_helpers.h"
#include "shell/ui/gone_reference_box.h"
#include "shell/ui/pick_lists.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zt {

namespace {

constexpr int kAmountColumn = 2;
// The accounts read at a time after the first screen: a slice is one short
// read between the events of the screen.
constexpr int kSliceAccounts = 1000;

// The amount cell's editor: its text trimmed with one blank after it, all
// selected until the user types (a click in it selects it all again). Enter,
// Tab and Shift+Tab end the edit here and now: the amount is taken and the
// cell they move to made current before the next key is looked at, so that
// keys typed while an amount is stored go to the next account's cell. An
// amount passed through untyped is not stored.
class AmountDelegate : public CellDelegate
{
public:
    explicit AmountDelegate(frmFamSpeedAdd *form) : CellDelegate(form), m_form(form) { }

protected:
    void showValue(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            // An amount just refused comes back as typed, to be corrected.
            const std::optional<QString> refused = m_form->takeRefusedText(index);
            line->setText(refused.value_or(index.data(Qt::DisplayRole).toString()).trimmed() + QLatin1Char(' '));
            if (refused)
                MarkCellEditorTyped(*editor);
        }
    }
    void leftUntyped(QWidget *, const QModelIndex &index) const override { m_form->moveOn(index.row()); }

    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *editor = qobject_cast<QWidget *>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const bool shift = key->modifiers() & Qt::ShiftModifier;
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            if (enter || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
                const int move = key->key() == Qt::Key_Backtab ? -1 : shift ? 0 : 1;
                m_form->amountEndingByKey(move);
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                m_form->amountEndedByKey();
                return true;
            }
        }
        return CellDelegate::eventFilter(object, event);
    }

private:
    frmFamSpeedAdd *m_form;
};

} // namespace

SpeedAddModel::SpeedAddModel(frmFamSpeedAdd *form, QObject *parent) : QAbstractTableModel(parent), m_form(form)
{ }

void SpeedAddModel::setAccounts(QList<SpeedAddAccount> accounts)
{
    beginResetModel();
    m_accounts = std::move(accounts);
    m_listed.clear();
    for (const SpeedAddAccount &a : std::as_const(m_accounts))
        m_listed.insert(a.familyNo);
    endResetModel();
}

void SpeedAddModel::appendAccounts(const QList<SpeedAddAccount> &accounts)
{
    // An account renamed by another workstation between two slices may
    // come again further down: it stays where it was first listed.
    QList<SpeedAddAccount> added;
    for (const SpeedAddAccount &a : accounts)
        if (!m_listed.contains(a.familyNo))
            added << a;
    if (added.isEmpty())
        return;
    beginInsertRows({}, int(m_accounts.size()), int(m_accounts.size() + added.size()) - 1);
    for (const SpeedAddAccount &a : std::as_const(added))
        m_listed.insert(a.familyNo);
    m_accounts += added;
    endInsertRows();
}

int SpeedAddModel::rowOf(qint32 familyNo) const
{
    if (!m_listed.contains(familyNo))
        return -1;
    for (qsizetype i = 0; i < m_accounts.size(); ++i)
        if (m_accounts[i].familyNo == familyNo)
            return int(i);
    return -1;
}

int SpeedAddModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_accounts.size());
}

int SpeedAddModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 8;
}

QVariant SpeedAddModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_accounts.size())
        return {};
    const SpeedAddAccount &a = m_accounts[index.row()];
    if (role == Qt::TextAlignmentRole)
        return int(
            (index.column() == 3 || index.column() == 4 || index.column() == 7 ? Qt::AlignLeft : Qt::AlignHCenter)
            | Qt::AlignVCenter);
    if (role == Qt::CheckStateRole && index.column() == 5)
        return a.inactive ? Qt::Checked : Qt::Unchecked;
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case 1: return QString::number(a.acctNo);
    case 2: return FormatMoney(a.amount);
    case 3: return ProperCaseName(a.lastName);
    case 4: return SpeedAddFirstNames(a);
    case 6: return a.facility;
    case 7: return a.athletes; // read with the list, not at every repaint
    default: return QString();
    }
}

bool SpeedAddModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || index.column() != kAmountColumn)
        return false;
    m_form->enterAmount(index.row(), value.toString());
    return true;
}

Qt::ItemFlags SpeedAddModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == kAmountColumn)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant SpeedAddModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char *captions[] = {"",           "Acct #", "Amount",   "Last Name",
                                     "First Name", "Inact",  "Facility", "Athletes"};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 8)
        return QString::fromLatin1(captions[section]);
    return {};
}

frmFamSpeedAdd::frmFamSpeedAdd(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFamSpeedAdd"));
    setWindowTitle(QStringLiteral("Speed Add"));
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    auto *layout = new QVBoxLayout(this);

    auto *tools = new QHBoxLayout;
    auto *print = new QToolButton(this);
    print->setObjectName(QStringLiteral("SSCTool_5"));
    print->setText(QStringLiteral("Print"));
    print->setToolTip(QStringLiteral("Print"));
    auto *exit = new QToolButton(this);
    exit->setObjectName(QStringLiteral("SSCTool_6"));
    exit->setText(QStringLiteral("Exit"));
    exit->setToolTip(QStringLiteral("Exit this Form"));
    auto *note = new QLabel(QStringLiteral("Enter the charge or credit amount in the Amount column"), this);
    note->setObjectName(QStringLiteral("lblNote_0"));
    note->setStyleSheet(QStringLiteral("font-weight: bold; color: blue;"));
    note->setAlignment(Qt::AlignCenter);
    auto *post = new QPushButton(QStringLiteral("&Post to Accounts"), this);
    post->setObjectName(QStringLiteral("cmdPost_0"));
    post->setAutoDefault(false);
    tools->addWidget(print);
    tools->addWidget(exit);
    tools->addWidget(note, 1);
    tools->addWidget(post);
    layout->addLayout(tools);
    connect(print, &QToolButton::clicked, this, [this] {
        if (m_posting)
            return;
        endEdit();
        CreateReport();
    });
    connect(exit, &QToolButton::clicked, this, &frmFamSpeedAdd::exitByUser);
    connect(post, &QPushButton::clicked, this, &frmFamSpeedAdd::cmdPost_Click);

    auto *header = new QHBoxLayout;
    auto *filterBox = new QGroupBox(QStringLiteral("Account Filter"), this);
    filterBox->setObjectName(QStringLiteral("fraAth_0"));
    auto *filterLayout = new QGridLayout(filterBox);
    const char *statusTexts[3] = {"Active Only", "Inactive Only", "Active && Inactive"};
    for (int i = 0; i < 3; ++i) {
        m_status[i] = new QRadioButton(QString::fromLatin1(statusTexts[i]), filterBox);
        m_status[i]->setObjectName(QStringLiteral("optAcctActive_%1").arg(i));
        filterLayout->addWidget(m_status[i], 0, i);
        connect(m_status[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on && !m_loading)
                GetFamilies(false);
        });
    }
    ui::oneChoice(filterBox, {m_status[0], m_status[1], m_status[2]});
    m_status[0]->setChecked(true);
    m_facility = new ui::MultiColumnCombo(filterBox);
    m_facility->setObjectName(ControlElementName(kFacilityCombo, 0));
    filterLayout->addWidget(new QLabel(QStringLiteral("Facility :"), filterBox), 1, 0);
    filterLayout->addWidget(m_facility, 1, 1, 1, 2);
    connect(m_facility, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            GetFamilies(false);
    });
    header->addWidget(filterBox);

    auto *fields = new QGridLayout;
    m_code = new ui::MultiColumnCombo(this);
    m_code->setObjectName(ControlElementName(kInvCodeCombo, 0));
    m_codeDesc = new QLabel(this);
    m_codeDesc->setObjectName(QStringLiteral("lblTran_5"));
    m_codeDesc->setStyleSheet(QStringLiteral("font-weight: bold; color: blue;"));
    connect(m_code, &QComboBox::currentIndexChanged, this,
            [this] { m_codeDesc->setText(GetInvoiceDesc(m_code->value())); });
    m_date = new ui::DateBox(QDate(1960, 1, 1), QDate(2050, 1, 1), this);
    m_date->setObjectName(QStringLiteral("SSDPostingDate"));
    m_desc = new ui::MultiColumnCombo(this);
    m_desc->setObjectName(kTranDescCombo);
    m_desc->setEditable(true);
    m_desc->setInsertPolicy(QComboBox::NoInsert);
    fields->addWidget(new QLabel(QStringLiteral("Code :"), this), 0, 0);
    fields->addWidget(m_code, 0, 1);
    fields->addWidget(m_codeDesc, 0, 2);
    fields->addWidget(new QLabel(QStringLiteral("Posting Date :"), this), 1, 0);
    fields->addWidget(m_date, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("Description :"), this), 2, 0);
    fields->addWidget(m_desc, 2, 1, 1, 2);
    const char *kinds[2] = {"Charge", "Credit"};
    for (int i = 0; i < 2; ++i) {
        m_amountKind[i] = new QRadioButton(QString::fromLatin1(kinds[i]), this);
        m_amountKind[i]->setObjectName(QStringLiteral("optAmount_%1").arg(i));
        fields->addWidget(m_amountKind[i], 3, 1 + i);
    }
    // Charge or credit is a choice of its own, apart from the filter's options.
    ui::oneChoice(this, {m_amountKind[0], m_amountKind[1]});
    m_amountKind[0]->setChecked(true);
    header->addLayout(fields, 1);
    layout->addLayout(header);

    m_model = new SpeedAddModel(this, this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("TDBGridFamily"));
    m_grid->setModel(m_model);
    m_grid->setItemDelegateForColumn(kAmountColumn, new AmountDelegate(this));
    m_grid->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked
                            | QAbstractItemView::AnyKeyPressed);
    m_grid->verticalHeader()->hide();
    m_grid->setColumnWidth(0, 12);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    m_grid->setFont(font);
    // The names (of the account and of its athletes) share the room the
    // other columns leave by what they need.
    KeepColumnsSharedByNeed(*m_grid, {3, 4, 7});
    layout->addWidget(m_grid, 1);
    // A long list is read first screen first (load); the rest once that
    // screen is drawn, a slice at a time between the events.
    m_rest = new RestOfList(
        m_grid->viewport(), *gDataDB, [this] { readRest(); }, [this] { return m_restPending; });
    ui::setEnterButton(*this);
}

bool frmFamSpeedAdd::load()
{
    m_loading = true;
    m_entered = false;
    bool ok = RunHandler(QStringLiteral("frmFamSpeedAdd.Form_Load"), [&] {
        LoadInvoiceCodeCombo(*this, 0);
        LoadFacilityCombo(*this, 0, true);
        LoadTranDescCombo(*this);
    });
    m_date->setDate(QDate::currentDate());
    // A window whose opening read was kept out is not shown, and asks once.
    ok = ok && readList(true, RowsReadFirst(*m_grid));
    if (!ok)
        return false;
    m_codeDesc->setText(GetInvoiceDesc(m_code->value()));
    m_desc->setEditText(QString());
    m_loading = false;
    // The window is made wide enough for the names of the list's first screen.
    const QList<int> named = {3, 4, 7};
    const QList<int> needs = ColumnNeeds(*m_grid, named);
    for (qsizetype i = 0; i < named.size(); ++i)
        m_grid->setColumnWidth(named[i], std::max(m_grid->columnWidth(named[i]), needs[i]));
    fitToScreen();
    return ok;
}

void frmFamSpeedAdd::fitToScreen()
{
    // As tall as the screen less a margin (the title bar and borders, taken
    // as 40 pixels, come on top, and as much again keeps the whole window
    // clear of the screen's edges wherever it is placed), so that the account
    // list below the header gets all the rows that room holds; wide enough
    // for every column of the list; centred.
    const QScreen *screen =
        parentWidget() && parentWidget()->screen() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    int columns = 0;
    for (int c = 0; c < m_model->columnCount(); ++c)
        columns += m_grid->isColumnHidden(c) ? 0 : m_grid->columnWidth(c);
    const QMargins margins = layout()->contentsMargins();
    const int gridWidth = columns + m_grid->verticalScrollBar()->sizeHint().width() + 2 * m_grid->frameWidth();
    const int width = std::max(sizeHint().width(), gridWidth + margins.left() + margins.right());
    resize(std::min(width, room.width() - 20), room.height() - TwipsToPixels(75) - 80);
    PlaceForm(*this, 0.5, 0.5);
}

SpeedAddFilter frmFamSpeedAdd::filter() const
{
    SpeedAddFilter f;
    f.status = m_status[1]->isChecked() ? StatusFilter::InactiveOnly
        : m_status[2]->isChecked()      ? StatusFilter::Both
                                        : StatusFilter::ActiveOnly;
    if (m_facility->listIndex() > 0 || (m_facility->listIndex() == 0 && !m_facility->value().trimmed().isEmpty()))
        f.facility = m_facility->value().trimmed();
    return f;
}

bool frmFamSpeedAdd::GetFamilies(bool clear)
{
    // The first screen's accounts now, the rest once they are drawn.
    return readList(clear, RowsReadFirst(*m_grid));
}

bool frmFamSpeedAdd::readList(bool clear, int limit)
{
    ErrorGuard guard(QStringLiteral("frmFamSpeedAdd.GetFamilies"));
    // The amounts left in the user's column are cleared as the list is read:
    // kept out, that is the list not read (the user only opened the window).
    const auto read = guard.step([&] {
        if (clear) {
            try {
                ClearSpeedAddAmounts(*gDataDB, gUserRow);
            } catch (const DbError &e) {
                if (e.number() != dberr::Locked)
                    throw;
                throw LockedReadError();
            }
        }
        // The list shown stays until the new one is read.
        m_model->setAccounts(SpeedAddAccounts(*gDataDB, filter(), gUserRow, m_kept, limit));
        m_restPending = limit > 0 && m_model->rowCount() >= limit;
    });
    if (guard.closesWindow()) {
        m_closing = true;
        reject();
        return false;
    }
    return read == ErrorGuard::Outcome::Done;
}

void frmFamSpeedAdd::readRest()
{
    if (!m_restPending || m_model->accounts().isEmpty()) {
        m_restPending = false;
        return;
    }
    // After the last account listed, by the list's order: the accounts
    // listed stay as they are (with the amounts typed since, which were
    // stored as they were typed), whatever another workstation changed.
    const SpeedAddAccount last = m_model->accounts().last();
    const QList<SpeedAddAccount> more = SpeedAddAccounts(*gDataDB, filter(), gUserRow, m_kept, kSliceAccounts, &last);
    m_restPending = more.size() >= kSliceAccounts;
    m_model->appendAccounts(more);
}

bool frmFamSpeedAdd::enterAmount(int row, const QString &text)
{
    if (row < 0 || row >= m_model->rowCount())
        return false;
    // The account by its key: the box below runs events, among them the
    // arrival of the rest of the list, and the row found again after it.
    const qint32 familyNo = m_model->m_accounts[row].familyNo;
    const qint32 acctNo = m_model->m_accounts[row].acctNo;
    const std::optional<Money> amount = SpeedAddCellAmount(text);
    if (!amount) {
        ui::msgBox(QStringLiteral("Amounts must be between -9,999.00 and 9,999.00"));
        m_move = 0;
        const int now = m_model->rowOf(familyNo);
        if (now < 0)
            return false;
        const QModelIndex cell = m_model->index(now, kAmountColumn);
        m_refused.emplace(QPersistentModelIndex(cell), text);
        // Ended by a key, the cell opens again as soon as its editor is
        // closed (amountEndedByKey); ended by a move of the cursor (a click,
        // an arrow), once the grid has finished that move.
        if (m_keyedEnd) {
            m_follow = cell;
            return false;
        }
        QTimer::singleShot(0, m_grid, [this, familyNo] {
            const int at = m_model->rowOf(familyNo);
            if (at >= 0)
                EditCellAgain(*m_grid, m_model->index(at, kAmountColumn));
        });
        return false;
    }
    bool stored = false;
    const bool done = RunHandler(QStringLiteral("frmFamSpeedAdd.TDBGridFamily_BeforeColUpdate"),
                                 [&] { stored = StoreSpeedAddAmount(*gDataDB, familyNo, gUserRow, *amount); });
    const int now = m_model->rowOf(familyNo);
    if (stored) {
        m_entered = true;
        if (now >= 0) {
            m_model->m_accounts[now].amount = *amount;
            const QModelIndex cell = m_model->index(now, kAmountColumn);
            emit m_model->dataChanged(cell, cell);
        }
    } else if (done) {
        m_move = 0;
        sayGone(acctNo);
    }
    if (now >= 0)
        moveOn(now);
    else
        m_move = 0;
    return stored;
}

void frmFamSpeedAdd::sayGone(qint32 acctNo)
{
    ui::msgBox(QStringLiteral("Account # %1 no longer exists: another workstation deleted it. The amount was not "
                              "stored.")
                   .arg(acctNo));
}

void frmFamSpeedAdd::moveOn(int row)
{
    const int move = std::exchange(m_move, 0);
    const int target = row + move;
    if (move != 0 && target >= 0 && target < m_model->rowCount())
        m_follow = m_model->index(target, kAmountColumn);
}

void frmFamSpeedAdd::amountEndingByKey(int move)
{
    m_move = move;
    m_follow = QPersistentModelIndex();
    m_keyedEnd = true;
}

void frmFamSpeedAdd::amountEndedByKey()
{
    m_keyedEnd = false;
    m_move = 0;
    // The cell the key moves to (or the refused cell again) is current, its
    // editor open, before the next key is taken: nothing is left for later
    // that could end another cell's edit, or this one's a second time.
    const QPersistentModelIndex follow = std::exchange(m_follow, QPersistentModelIndex());
    if (follow.isValid())
        EditCellAgain(*m_grid, follow);
}

void frmFamSpeedAdd::endEdit()
{
    // Moving the cursor commits an amount still being typed; then stand on the first column.
    m_move = 0;
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(std::max(0, m_grid->currentIndex().row()), 0));
}

SpeedAddPosting frmFamSpeedAdd::posting() const
{
    SpeedAddPosting p;
    p.code = m_code->value();
    p.postingDate = m_date->date();
    p.description = m_desc->currentText();
    p.credit = m_amountKind[1]->isChecked();
    return p;
}

void frmFamSpeedAdd::CreateReport()
{
    if (!m_rest->settled(QStringLiteral("frmFamSpeedAdd.CreateReport")))
        return;
    RunHandler(QStringLiteral("frmFamSpeedAdd.CreateReport"), [&] {
        reports::RunReport({.kind = reports::ReportKind::PlainLines,
                            .title = QStringLiteral("Speed Add Posting List - ") + m_desc->currentText().trimmed(),
                            .lines = SpeedAddPostingLines(m_model->accounts()),
                            .teamLine = m_date->text() + QStringLiteral(" - ") + GetInvoiceDesc(m_code->value())});
    });
}

bool frmFamSpeedAdd::StartBilling()
{
    endEdit();
    if (!m_rest->settled(QStringLiteral("frmFamSpeedAdd.StartBilling")))
        return false;
    const SpeedAddPosting p = posting();
    // The code as chosen, before any list is filled again.
    const QList<ChosenItem> chosen{
        {QStringLiteral("trans_abbr"), QStringLiteral("invoice code"), ChosenCodeText(*m_code), m_code}};
    const PostingCheck check = CheckSpeedAddPosting(m_model->accounts(), p);
    if (check == PostingCheck::CodeGone) {
        ShowGoneReference({QStringLiteral("Transaction"), QStringLiteral("trans_abbr"), p.code}, chosen);
        return false;
    }
    if (check != PostingCheck::Ready) {
        ui::msgBox(PostingCheckMessage(check));
        if (check == PostingCheck::NoCode)
            m_code->setFocus();
        else if (check == PostingCheck::NoDate)
            m_date->setFocus();
        else if (check == PostingCheck::NoDescription || check == PostingCheck::DescriptionTooLong)
            m_desc->setFocus();
        return false;
    }
    if (ui::msgBox(QStringLiteral("Begin posting ?\rYou can create a report before posting by clicking Print."),
                   ui::Buttons::YesNo)
        != ui::Button::Yes)
        return false;
    ErrorGuard guard(QStringLiteral("frmFamSpeedAdd.StartBilling"));
    std::optional<SpeedAddOutcome> outcome;
    // The window is repainted while the posting runs, but neither a click nor
    // a key reaches it, and a second Post cannot start inside the first one:
    // its amounts are cleared only when the first one commits.
    m_posting = true;
    const auto posted = qScopeGuard([this] { m_posting = false; });
    ui::ProgressDisplay::Options look;
    look.title = windowTitle();
    look.stage = QStringLiteral("Posting...");
    look.cancel = false;
    ui::ProgressDisplay progress(this, look);
    // Only the accounts listed here are posted: an amount of one that the
    // filter no longer takes in stays in the list and is named.
    const SpeedAddFilter f = filter();
    // A code deleted elsewhere since the check is refused inside the
    // posting's transaction: nothing is posted and the amounts stay.
    std::optional<GoneReference> gone;
    guard.step([&] {
        gone = RefusedReference(
            [&] { outcome = PostListedSpeedAdd(*gDataDB, f, gUserRow, p, m_model->accounts(), progress.progress()); });
    });
    progress.close();
    if (guard.closesWindow()) {
        m_closing = true;
        reject();
        return false;
    }
    if (gone) {
        ShowGoneReference(*gone, chosen);
        return false;
    }
    if (!outcome)
        return false;
    // The posting cleared the amounts with the rows it wrote, but for those
    // it did not post: their accounts stay listed with them.
    m_kept.clear();
    for (const NotPostedAmount &n : outcome->notPosted)
        if (!n.gone)
            m_kept << n.account.familyNo;
    GetFamilies(false);
    m_entered = !m_kept.isEmpty();
    ui::msgBox(SpeedAddPostedMessage(*outcome, f));
    return true;
}

void frmFamSpeedAdd::cmdPost_Click()
{
    if (m_posting)
        return;
    RunHandler(QStringLiteral("frmFamSpeedAdd.cmdPost_Click"), [&] { StartBilling(); });
}

bool frmFamSpeedAdd::exitForm()
{
    if (m_entered
        && ui::msgBox(QStringLiteral("Data has been entered.\rExit anyway ?"), ui::Buttons::YesNo) != ui::Button::Yes)
        return false;
    m_closing = true;
    reject();
    return true;
}

void frmFamSpeedAdd::exitByUser()
{
    if (m_posting)
        return;
    endEdit();
    exitForm();
}

void frmFamSpeedAdd::keyPressEvent(QKeyEvent *event)
{
    // The dialog's own Esc would close it at once, and amounts typed since
    // it opened would be cleared by the next opening without a word. (An
    // amount cell being edited takes Esc first, to cancel its typing.)
    if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        exitByUser();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmFamSpeedAdd::closeEvent(QCloseEvent *event)
{
    if (m_closing) {
        QDialog::closeEvent(event);
        return;
    }
    if (m_posting) {
        event->ignore();
        return;
    }
    if (!exitForm())
        event->ignore();
}

} // namespace zt
