#include "checkbook/ui/reconcile_dialogs.h"

#include "core/amount_text.h"
#include "core/edit_conflict.h"
#include "core/error_guard.h"
#include "core/money_text.h"
#include "core/selection_grids.h"
#include "core/widest_values.h"
#include "platform/array/xarray_sort.h"
#include "platform/db/row_image.h"
#include "platform/db/statement.h"
#include "platform/grid/column_fit.h"
#include "platform/grid/list_focus.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/date_box.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/modal.h"
#include "platform/ui/typing_limit.h"
#include "shell/ui/amount_box.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace zt {

using namespace checkbook;

class ReconcileModel : public QAbstractTableModel
{
public:
    explicit ReconcileModel(GridArray &rec, QObject *parent) : QAbstractTableModel(parent), m_rec(rec) { }
    int rowCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : m_rec.rowCount(); }
    int columnCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : 6; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        const int r = index.row() + 1;
        const int c = index.column();
        const bool ticked = m_rec.value(r, RecClear).toBool();
        if (role == Qt::BackgroundRole)
            return QColor(ticked ? QColor(255, 255, 0) : QColor(255, 255, 255));
        if (role == Qt::TextAlignmentRole)
            return int(c == 3       ? Qt::AlignRight | Qt::AlignVCenter
                           : c == 5 ? Qt::AlignLeft | Qt::AlignVCenter
                                    : Qt::AlignCenter);
        if (role == Qt::CheckStateRole && c == RecClear)
            return ticked ? Qt::Checked : Qt::Unchecked;
        if (role != Qt::DisplayRole || c == RecClear)
            return {};
        if (c == RecDate)
            return QLocale().toString(m_rec.value(r, RecDate).toDate(), QStringLiteral("dd-MMM-yy"));
        return m_rec.value(r, c).toString();
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole) {
            static const char *const captions[] = {"Date", "Check #", "Clear", "Amount ", "Type", " Payee"};
            return QString::fromLatin1(captions[section]);
        }
        if (o == Qt::Horizontal && role == Qt::BackgroundRole && section == sortColumn)
            return QColor(255, 255, 0);
        return QAbstractTableModel::headerData(section, o, role);
    }
    void refresh()
    {
        beginResetModel();
        endResetModel();
    }
    // The ticks and colours changed, the rows stayed where they are.
    void repaint()
    {
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
    int sortColumn = 11;

private:
    GridArray &m_rec;
};

frmChkReconcileList::frmChkReconcileList(db::Database &club, GridArray &rec, const checkbook::ReconcileImage &image,
                                         Money bankBegin, Money bankEnd, qint32 acctNo, const QDate &statementDate,
                                         QWidget *parent)
    : QDialog(parent),
      m_club(club),
      m_rec(rec),
      m_image(image),
      m_begin(bankBegin),
      m_end(bankEnd),
      m_acctNo(acctNo),
      m_statementDate(statementDate)
{
    setObjectName(QStringLiteral("frmChkReconcileList"));
    setWindowTitle(QStringLiteral("Reconcile List"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    static const char *const captions[9] = {
        "Credits Cleared :",     "Charges Cleared :",        "Net Cleared :",
        "Ending Bank Balance :", "Beginning Bank Balance :", "Bank Balance Difference :",
        "Net Cleared :",         "Bank Bal Difference :",    "Difference :"};
    auto *top = new QGridLayout;
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const int blockOf[9] = {1, 1, 1, 2, 2, 2, 0, 0, 0};
    for (int i = 0; i < 9; ++i) {
        auto *caption = new QLabel(QString::fromLatin1(captions[i]));
        caption->setObjectName(QStringLiteral("lblText_%1").arg(i));
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont bold = caption->font();
        bold.setBold(true);
        caption->setFont(bold);
        m_amounts[i] = new QLabel;
        m_amounts[i]->setObjectName(QStringLiteral("lblAmount_%1").arg(i));
        m_amounts[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_amounts[i]->setFont(fixed);
        top->addWidget(caption, i % 3, blockOf[i] * 2);
        top->addWidget(m_amounts[i], i % 3, blockOf[i] * 2 + 1);
    }
    m_model = new ReconcileModel(rec, this);
    m_grid = new QTableView;
    m_grid->setObjectName(QStringLiteral("TDBGridRec"));
    m_grid->setModel(m_model);
    // No row highlight: a ticked row is yellow, the current cell has the focus frame.
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    const int widths[6] = {90, 80, 60, 110, 90, 240};
    for (int c = 0; c < 6; ++c)
        m_grid->setColumnWidth(c, widths[c]);
    // Check numbers show whole up to the largest a check can hold.
    WidenColumnFor(*m_grid, RecCheck, {QStringLiteral("2147483647")});
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // A click ticks its row when it moves the current cell there (a click on
    // the current cell changes nothing); Space ticks the current row.
    m_grid->viewport()->installEventFilter(this);
    m_grid->installEventFilter(this);
    connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (index == m_currentBeforePress)
            return;
        const int firstShown = std::max(0, m_grid->rowAt(0));
        clickRow(index.row() + 1, QApplication::keyboardModifiers() == Qt::ShiftModifier);
        // As after every tick by mouse, the first row on show becomes the
        // current one: a second click on the same row ticks it again.
        m_grid->setCurrentIndex(m_model->index(firstShown, index.column()));
    });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { sortBy(c); });
    auto *finish = new QPushButton(QStringLiteral("&Finished"));
    finish->setObjectName(QStringLiteral("cmdOk"));
    connect(finish, &QPushButton::clicked, this,
            [this] { RunHandler(QStringLiteral("frmChkReconcileList.cmdOk_Click"), [this] { Finish(); }); });
    auto *close = new QPushButton(QStringLiteral("&Close"));
    close->setObjectName(QStringLiteral("cmdCancel"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(finish);
    bottom->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    resize(760, 560);
    fitAmounts();
    CalcReconcileTotals();
    ui::setEnterButton(*this);
    FocusList(*m_grid);
}

bool frmChkReconcileList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonPress)
        m_currentBeforePress = m_grid->currentIndex();
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Space && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (m_grid->currentIndex().isValid())
                clickRow(m_grid->currentIndex().row() + 1, false);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmChkReconcileList::fitAmounts()
{
    // No total can pass the sum of every row's amount and both bank
    // balances in magnitude; no row's amount, the largest of them. The
    // labels and the Amount column are sized for those at the list's
    // opening, so that no tick cuts a total or moves the window.
    Money largestRow, sumOfRows = AddMagnitude(AddMagnitude(Money(), m_begin), m_end);
    bool payments = false;
    for (int r = 1; r <= m_rec.rowUpper(); ++r) {
        Money amount;
        try {
            amount = AmountFromText(m_rec.value(r, RecAmount).toString());
        } catch (const std::exception &) {
            continue; // not a number: shown as it stands, and counted nowhere
        }
        largestRow = std::max(largestRow, AddMagnitude(Money(), amount));
        sumOfRows = AddMagnitude(sumOfRows, amount);
        payments = payments || m_rec.value(r, RecType).toString() == QLatin1String("Payment");
    }
    QStringList rowTexts{FormatBalance(WidestShownAmount(), false)};
    rowTexts << WidestAmountTexts(largestRow, payments);
    for (QString &text : rowTexts)
        text += QLatin1Char(' '); // as column 3 holds an amount
    WidenColumnFor(*m_grid, RecAmount, rowTexts);
    const QStringList totals = WidestAmountTexts(std::max(sumOfRows, AddMagnitude(Money(), WidestShownAmount())), true);
    const QFontMetrics drawn(m_amounts[0]->font());
    int widest = 0;
    for (const QString &text : totals)
        widest = std::max(widest, drawn.horizontalAdvance(text));
    for (QLabel *amount : m_amounts)
        amount->setMinimumWidth(std::max(amount->minimumWidth(), widest + 2 * amount->margin()));
}

void frmChkReconcileList::CalcReconcileTotals()
{
    m_totals = checkbook::CalcReconcileTotals(m_rec, m_begin, m_end);
    for (int i = 0; i < 9; ++i)
        m_amounts[i]->setText(AddThousandsCommas(FormatMoney(m_totals[i])));
    m_model->repaint();
}

void frmChkReconcileList::clickRow(int row, bool shift)
{
    if (row < 1 || row > m_rec.rowUpper())
        return;
    const GridArray shown = m_rec;
    if (shift)
        ExtendGridSelection(m_rec, row, RecClear);
    else
        m_rec.setValue(row, RecClear, !m_rec.value(row, RecClear).toBool());
    CalcReconcileTotals();
    // The marks are stored as they are clicked, together: Retry stores them
    // again, any other answer takes the click back, so that the list shows
    // the marks as stored.
    ErrorGuard guard(QStringLiteral("frmChkReconcileList.SetClearedStat"));
    const auto stored = guard.step([&] {
        if (shift)
            StoreClickedMarks(m_club, m_rec, 1, m_rec.rowUpper());
        else
            StoreClickedMarks(m_club, m_rec, row, row);
    });
    if (stored != ErrorGuard::Outcome::Done) {
        m_rec = shown;
        CalcReconcileTotals();
    }
}

void frmChkReconcileList::sortBy(int column)
{
    if (column < 0 || column > 5 || m_rec.rowCount() < 2)
        return;
    XArraySort().Sort(m_rec, column + 7);
    m_model->sortColumn = column;
    m_model->refresh();
}

bool frmChkReconcileList::reload()
{
    // Read whole before the list changes: any answer but Retry keeps it as
    // it was, and its image, which the next finish refuses again.
    ErrorGuard guard(QStringLiteral("frmChkReconcileList.Finish"));
    ReconcileImage image;
    const std::optional<GridArray> read =
        guard.value<GridArray>([&] { return BuildReconcileArray(m_club, m_acctNo, QDate::currentDate(), &image); });
    if (!read)
        return true;
    // A reconciliation finished elsewhere moved the beginning balance: the
    // list goes on from the stored one.
    if (image.beginning != m_image.beginning)
        m_begin = BeginningBalance(image.beginning);
    m_rec = *read;
    m_image = std::move(image);
    fitAmounts();
    if (m_model->sortColumn != 11 && m_rec.rowCount() > 1)
        XArraySort().Sort(m_rec, m_model->sortColumn + 7);
    m_model->refresh();
    CalcReconcileTotals();
    return m_rec.rowCount() > 0;
}

void frmChkReconcileList::Finish()
{
    // The finish is one transaction: Retry runs it again, any other answer
    // keeps the list as it is, with nothing cleared.
    ErrorGuard guard(QStringLiteral("frmChkReconcileList.Finish"));
    std::optional<bool> balanced;
    QString changedElsewhere; // what was changed at another workstation since the list was read
    guard.step([&] {
        try {
            balanced = FinishReconcile(m_club, m_rec, m_image, m_acctNo, m_begin, m_end, m_statementDate);
        } catch (const ReconciledElsewhere &) {
            changedElsewhere = RowChangedMessage(QStringLiteral("bank reconciliation"));
        } catch (const db::RowChangedError &e) {
            const QString what = QStringLiteral("check or deposit");
            changedElsewhere = e.gone() ? RowGoneMessage(what) : RowChangedMessage(what);
        }
    });
    if (!changedElsewhere.isEmpty()) {
        // Another workstation changed or deleted a row, or finished a
        // reconciliation of the account, since the list was read: nothing
        // is cleared. The list shows the rows and the beginning balance as
        // stored, and the difference they make, for the user to tick again.
        ui::msgBox(changedElsewhere, ui::Buttons::Ok, ui::Icon::Exclamation);
        if (!reload())
            reject();
        return;
    }
    if (!balanced)
        return;
    if (!*balanced) {
        ui::msgBox(notBalancedMessage());
        m_accept = false;
        reject();
        return;
    }
    m_accept = true;
    accept();
}

frmChkReconcile::frmChkReconcile(db::Database &club, qint32 acctNo, QWidget *parent)
    : QDialog(parent), m_club(club), m_acctNo(acctNo)
{
    setObjectName(QStringLiteral("frmChkReconcile"));
    setWindowTitle(QStringLiteral("Reconcile Bank Statement"));
    auto *grid = new QGridLayout;
    const QString captions[2] = {QStringLiteral("Beginning Bank Balance :"),
                                 QStringLiteral("Bank Statement Ending Balance :")};
    for (int i = 0; i < 2; ++i) {
        auto *label = new QLabel(captions[i]);
        label->setObjectName(QStringLiteral("lblChk_%1").arg(i));
        m_date[i] = new ui::DateBox(QDate(1960, 1, 1), QDate(2050, 1, 1));
        m_date[i]->setObjectName(QStringLiteral("SSDateTrans_%1").arg(i));
        m_balance[i] = NewAmountBox(QStringLiteral("txtBal_%1").arg(i));
        grid->addWidget(label, i, 0);
        grid->addWidget(m_date[i], i, 1);
        grid->addWidget(m_balance[i], i, 2);
    }
    m_date[0]->setEnabled(false);
    // The beginning balance changes only through "Adjust Beginning Balance".
    ui::ShowAsReadOnlyField(m_balance[0]);
    auto *buttons = new QHBoxLayout;
    const QString texts[3] = {QStringLiteral("&OK"), QStringLiteral("&Cancel"),
                              QStringLiteral("&Adjust Beginning Balance")};
    QPushButton *b[3];
    for (int i = 0; i < 3; ++i) {
        b[i] = new QPushButton(texts[i]);
        b[i]->setObjectName(QStringLiteral("cmdSave_%1").arg(i));
        buttons->addWidget(b[i]);
    }
    connect(b[0], &QPushButton::clicked, this, [this] {
        // A failure past the dialog's own guards is reported, never thrown into the event loop.
        RunHandler(QStringLiteral("frmChkReconcile.cmdSave_Click"), [this] {
            if (SaveBalances()) {
                m_accept = true;
                accept();
            }
        });
    });
    connect(b[1], &QPushButton::clicked, this, &QDialog::reject);
    connect(b[2], &QPushButton::clicked, this, [this] { AdjustBeginningBalance(); });
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // The statement's date and balance come first; the beginning figures last.
    setTabOrder(m_date[1], m_balance[1]);
    setTabOrder(m_balance[1], b[0]);
    setTabOrder(b[0], b[1]);
    setTabOrder(b[1], m_date[0]);
    setTabOrder(m_date[0], m_balance[0]);
    setTabOrder(m_balance[0], b[2]);

    // The statement's defaults: today and a month on, or the last statement's
    // figures; an unfinished list of this account is offered again.
    m_date[0]->setDate(QDate::currentDate());
    m_date[1]->setDate(QDate::currentDate().addDays(30));
    const auto remembered = rememberedStatements().find(acctNo);
    m_balance[1]->setAmount(remembered != rememberedStatements().end() ? remembered->second.endingBalance : Money());
    // Figures that cannot be read are reported: Retry reads them again, any
    // other answer opens nothing.
    ErrorGuard guard(QStringLiteral("frmChkReconcile.LoadFields"));
    const std::optional<QVariantList> beginning =
        guard.value<QVariantList>([&] { return ReadBeginning(club, acctNo); });
    if (!beginning)
        return;
    m_loaded = true;
    m_beginning = *beginning;
    showBeginning(m_beginning);
    if (!m_beginning.isEmpty()) {
        const QDate begin = db::dateFromText(m_beginning[0].toString());
        if (begin.isValid()) {
            m_date[1]->setDate(begin.addDays(30));
            if (remembered != rememberedStatements().end() && remembered->second.date.isValid())
                m_date[1]->setDate(remembered->second.date);
        }
    }
    m_date[1]->setFocus();
    ui::setEnterButton(*this);
}

void frmChkReconcile::showBeginning(const QVariantList &beginning)
{
    if (beginning.isEmpty())
        return;
    const QDate begin = db::dateFromText(beginning[0].toString());
    if (begin.isValid())
        m_date[0]->setDate(begin);
    // The stored beginning balance is reconciled from exactly, whatever it shows.
    m_balance[0]->setAmount(BeginningBalance(beginning));
}

void frmChkReconcile::AdjustBeginningBalance()
{
    const std::optional<QString> answer =
        ui::inputBox(QStringLiteral("Normally you do not adjust the beginning balance.\r"
                                    "Only change it when there is a problem that cannot "
                                    "be resolved."));
    if (!answer || answer->trimmed().isEmpty())
        return;
    try {
        m_balance[0]->setText(AmountBoxText(AmountFromText(answer->trimmed())));
    } catch (const std::exception &) {
        ui::msgBox(QStringLiteral("The beginning balance is not a valid amount."));
    }
}

bool frmChkReconcile::SaveBalances()
{
    // The statement date becomes the account's next beginning date.
    if (!m_date[1]->RequireDate(QStringLiteral("Please enter a valid date.")))
        return false;
    m_balance[1]->reformat();
    const Money end = m_balance[1]->amount();
    ErrorGuard guard(QStringLiteral("frmChkReconcile.SaveBalances"));
    ReconcileImage image;
    const std::optional<GridArray> read =
        guard.value<GridArray>([&] { return BuildReconcileArray(m_club, m_acctNo, QDate::currentDate(), &image); });
    if (!read)
        return false;
    GridArray rec = *read;
    if (image.beginning != m_beginning) {
        // A reconciliation of the account was finished at another workstation
        // since the dialog read its beginning figures: it shows them anew.
        ui::msgBox(RowChangedMessage(QStringLiteral("bank reconciliation")), ui::Buttons::Ok, ui::Icon::Exclamation);
        m_beginning = image.beginning;
        showBeginning(m_beginning);
        return false;
    }
    const Money begin = m_balance[0]->amount();
    if (rec.rowCount() == 0) {
        ui::msgBox(QStringLiteral("No transactions found to reconcile."));
        return false;
    }
    rememberedStatements()[m_acctNo] = {end, m_date[1]->date()};
    frmChkReconcileList list(m_club, rec, image, begin, end, m_acctNo, m_date[1]->date(), this);
    ui::runModal(list);
    return true;
}

} // namespace zt
