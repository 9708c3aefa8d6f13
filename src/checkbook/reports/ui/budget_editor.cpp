/*
 * Lets the user edit a year of monthly budget amounts per category in a grid and stores them only
 * on Save. The constructor loads the rows into m_rows and fills the grid from them, so a grid row
 * number is also an index into m_rows. When an edit ends, the delegate passes the text to
 * acceptAmount, which updates both copies, and then queues moveAfterAccept to open the next cell.
 * m_changed decides whether leaving asks for confirmation, and m_closing stops that question and
 * any queued cell opening once the window is on its way out.
 */
#include "checkbook/reports/ui/budget_editor.h"

#include "core/error_guard.h"
#include "core/money_text.h"
#include "platform/grid/cell_editor.h"
#include "platform/grid/column_fit.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/dialog_buttons.h"
#include "reports/ui/report_form.h"

#include <QCloseEvent>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zt {

using checkbook::BudgetMove;

namespace {

// Grid columns of the first and last month. A month index is the column less kJanuary, so column 4
// is index 2, March.
constexpr int kJanuary = 2;
constexpr int kDecember = 13;

QString shown(Money amount)
{
    return AddThousandsCommas(FormatMoney(amount));
}

} // namespace

// Opens month cells with the amount selected, checks the typed amount when
// the edit ends and moves on by the key that ended it. A month passed
// through without typing keeps its amount unchecked.
class BudgetCellDelegate : public CellDelegate
{
public:
    explicit BudgetCellDelegate(frmChkBudgetEdit *form) : CellDelegate(form), m_form(form) { }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // A null editor keeps the category, type letter and trailing columns closed to typing.
        if (index.column() < kJanuary || index.column() > kDecember)
            return nullptr;
        auto *edit = new QLineEdit(parent);
        edit->setAlignment(Qt::AlignRight);
        // The filter has to see the keys before the line edit does, since Left, Right and Tab end
        // the edit here. The cast is needed because createEditor is const.
        edit->installEventFilter(const_cast<BudgetCellDelegate *>(this));
        Q_UNUSED(option);
        return edit;
    }

protected:
    void showValue(QWidget *editor, const QModelIndex &index) const override
    {
        static_cast<QLineEdit *>(editor)->setText(index.data().toString().trimmed() + QLatin1Char(' '));
    }
    // Refused text does not reach the rows. The pending move is dropped and the same cell is
    // opened again, so the user stays on the amount that needs correcting.
    void storeTyped(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        const int row = index.row(), column = index.column();
        if (!m_form->acceptAmount(row, column, static_cast<QLineEdit *>(editor)->text())) {
            m_pending = BudgetMove::None;
            // Queued with a zero timer because the old editor is still being closed at this point.
            // With the form as context, the call is dropped if the form is gone by then.
            QTimer::singleShot(0, m_form, [form = m_form, row, column] { form->openEditor(row, column); });
            return;
        }
        leftUntyped(editor, index);
    }
    // Moves on by the key that ended the edit.
    void leftUntyped(QWidget *, const QModelIndex &index) const override
    {
        const int row = index.row(), column = index.column();
        // Taking and clearing the move together keeps an old key from steering a later edit. An
        // edit ended by a mouse click finds None here and so opens no further cell.
        const BudgetMove move = std::exchange(m_pending, BudgetMove::None);
        QTimer::singleShot(0, m_form, [form = m_form, move, row, column] { form->moveAfterAccept(move, row, column); });
    }
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Keypad Enter carries the keypad modifier; masking it out lets that key act like the
            // main Return key.
            const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
            BudgetMove move = BudgetMove::None;
            if (mods == Qt::NoModifier) {
                switch (key->key()) {
                case Qt::Key_Tab:
                case Qt::Key_Return:
                case Qt::Key_Enter: move = BudgetMove::Next; break;
                case Qt::Key_Up: move = BudgetMove::Up; break;
                case Qt::Key_Down: move = BudgetMove::Down; break;
                case Qt::Key_Left: move = BudgetMove::Left; break;
                case Qt::Key_Right: move = BudgetMove::Right; break;
                default: break;
                }
            } else if (key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && mods == Qt::ShiftModifier)) {
                move = BudgetMove::Previous;
            }
            if (move != BudgetMove::None) {
                auto *editor = qobject_cast<QWidget *>(object);
                // The move must be set before commitData, because the handlers that signal leads
                // to read it. The commit in turn comes before closeEditor, while the editor still
                // holds its text.
                m_pending = move;
                emit const_cast<BudgetCellDelegate *>(this)->commitData(editor);
                // NoHint keeps the view from choosing a next cell itself; moveAfterAccept does
                // that.
                emit const_cast<BudgetCellDelegate *>(this)->closeEditor(editor, QAbstractItemDelegate::NoHint);
                return true;
            }
        }
        return CellDelegate::eventFilter(object, event);
    }

private:
    frmChkBudgetEdit *m_form;
    // Mutable because the const handlers above clear it.
    mutable BudgetMove m_pending = BudgetMove::None;
};

frmChkBudgetEdit::frmChkBudgetEdit(db::Database &club, QWidget *parent) : QDialog(parent), m_club(club)
{
    setObjectName(QStringLiteral("frmChkBudgetEdit"));
    setWindowTitle(QStringLiteral("Edit Budget Amounts"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    QToolButton *exit = reports::MakeExitTool(nullptr, [this] { reject(); });
    auto *setAmount = new QPushButton(QStringLiteral("Click here to set all months in selected row to : "));
    setAmount->setObjectName(QStringLiteral("cmdSetAmount_0"));
    QFont bold = setAmount->font();
    bold.setBold(true);
    setAmount->setFont(bold);
    connect(setAmount, &QPushButton::clicked, this, &frmChkBudgetEdit::setRowAmount);
    m_amount = new QLineEdit(QStringLiteral("0.00"));
    m_amount->setObjectName(QStringLiteral("txtAmount"));
    // The pattern keeps out minus signs and commas but lets through texts such as 1.2.3, so the
    // amount is still parsed wherever it is used.
    m_amount->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[ 0-9.]*")), m_amount));
    m_amount->setMaximumWidth(90);
    m_amount->setAlignment(Qt::AlignRight);
    // Rewrites a readable amount in the standard format on leaving the field; one that cannot be
    // parsed stays as typed, and the message waits until the button is clicked.
    connect(m_amount, &QLineEdit::editingFinished, this, [this] {
        if (const auto amount = checkbook::ParseBudgetAmount(m_amount->text()))
            m_amount->setText(FormatMoney(*amount));
    });
    auto *tools = new QHBoxLayout;
    tools->addWidget(exit);
    tools->addWidget(setAmount);
    tools->addWidget(m_amount);
    tools->addStretch();

    auto *caption = new QLabel(QStringLiteral("Monthly Budget Amounts"));
    caption->setStyleSheet(QStringLiteral("font-weight: bold; color: blue;"));
    caption->setAlignment(Qt::AlignCenter);
    m_grid = new QTableWidget;
    m_grid->setObjectName(QStringLiteral("TDBGridBudget"));
    // The window's texts are in Arial 8: the twelve months of 99,999.00 then
    // fit beside the category on a 1024-pixel screen.
    m_grid->setFont(QFont(QStringLiteral("Arial"), 8));
    m_grid->setItemDelegate(new BudgetCellDelegate(this));
    // Tab is handled by the delegate while a month is open; the grid's own Tab movement is turned
    // off.
    m_grid->setTabKeyNavigation(false);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // A month cell opens its editor as soon as it becomes the current cell.
    m_grid->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked
                            | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    m_grid->verticalHeader()->hide();

    m_save = new QPushButton(QStringLiteral("&Save"));
    m_save->setObjectName(QStringLiteral("cmdOk"));
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"));
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (SaveBudget()) {
            // Set before accept, so that a cell opening still queued does nothing and a close
            // event asks no question about changes.
            m_closing = true;
            accept();
        }
    });
    connect(cancel, &QPushButton::clicked, this, &frmChkBudgetEdit::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(cancel);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(caption);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);

    // The rows are read once here; later edits work on m_rows, and nothing reads the tables again.
    const bool read = RunHandler(QStringLiteral("frmChkBudgetEdit.LoadBudget"),
                                 [this] { m_rows = checkbook::LoadBudgetRows(m_club); });
    ui::setEnterButton(*this);
    // A read that did not land says nothing of the categories the club has.
    if (!read)
        return;
    if (m_rows.empty()) {
        ui::msgBox(QStringLiteral("There are no categories set up to enter the budget amounts.\n\nClick Categories at "
                                  "the top of the Checkbook Register."));
        return;
    }
    fillGrid();
    // The whole year when the screen has room for it, else what the screen
    // holds with the window manager's frame.
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                          : QRect(0, 0, 1024, 768);
    // On a screen with 1024 by 768 available this gives 984 by 560: the width is limited by the
    // screen and the height by the 560.
    resize(std::min(1000, screen.width() - 40), std::min(560, screen.height() - 80));
}

// Builds the grid afresh from m_rows, in the same order. Sorting or filtering the grid alone would
// break the match between grid rows and m_rows on which the editing methods rely. Signals are
// blocked meanwhile, so filling the cells does not look like a change made by the user.
void frmChkBudgetEdit::fillGrid()
{
    static const char *months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    m_grid->blockSignals(true);
    m_grid->clear();
    // Sixteen columns: the category, its type letter, twelve months, a narrow empty column and the
    // hidden category number.
    m_grid->setColumnCount(16);
    m_grid->setRowCount(int(m_rows.size()));
    QStringList headings{QStringLiteral("Category"), QStringLiteral(" ")};
    for (const char *m : months)
        headings << QString::fromLatin1(m);
    headings << QString() << QString();
    m_grid->setHorizontalHeaderLabels(headings);
    for (int r = 0; r < int(m_rows.size()); ++r) {
        const checkbook::BudgetRow &row = m_rows[std::size_t(r)];
        // Clearing the editable flag matters because the grid tries to edit a cell as soon as it
        // becomes current.
        auto fixedItem = [](const QString &text, Qt::Alignment align) {
            auto *item = new QTableWidgetItem(text);
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            item->setTextAlignment(align | Qt::AlignVCenter);
            return item;
        };
        m_grid->setItem(r, 0, fixedItem(row.name, Qt::AlignLeft));
        m_grid->setItem(r, 1, fixedItem(row.incomeExpense, Qt::AlignHCenter));
        for (int m = 0; m < 12; ++m) {
            auto *item = new QTableWidgetItem(shown(row.months[std::size_t(m)]));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(r, kJanuary + m, item);
        }
        m_grid->setItem(r, 14, fixedItem(QString(), Qt::AlignRight));
        m_grid->setItem(r, 15, fixedItem(QString::number(row.catPtr), Qt::AlignRight));
    }
    m_grid->setColumnWidth(0, 130);
    m_grid->setColumnWidth(1, 24);
    // A month holds at most 99,999.00.
    for (int c = kJanuary; c <= kDecember; ++c) {
        m_grid->setColumnWidth(c, 62);
        // The width of 62 is a starting point; the column is then fitted to the largest amount
        // allowed, so a full cell stays readable in the font in use.
        WidenColumnFor(*m_grid, c, {shown(checkbook::kBudgetAmountMax)});
    }
    m_grid->setColumnWidth(14, 6);
    m_grid->setColumnHidden(15, true);
    m_grid->blockSignals(false);
}

// Runs from a timer, so the window may have begun to close since it was queued; both that and the
// row are checked again here. Making a different cell current opens its editor through the
// trigger, but a cell that is already current causes no such change and must be opened explicitly,
// as after a refused amount.
void frmChkBudgetEdit::openEditor(int row, int column)
{
    if (m_closing || row < 0 || row >= m_grid->rowCount())
        return;
    if (m_grid->currentRow() != row || m_grid->currentColumn() != column)
        m_grid->setCurrentCell(row, column); // the edit trigger opens the editor
    else if (column >= kJanuary && column <= kDecember)
        m_grid->editItem(m_grid->item(row, column));
}

// Gives false when nothing was stored, either for a cell outside the months or for text that does
// not parse; only the second shows a message. On success the row in memory and the cell text
// change together, and the cell shows the parsed amount in standard form instead of the typed
// text.
bool frmChkBudgetEdit::acceptAmount(int row, int column, const QString &text)
{
    if (row < 0 || row >= int(m_rows.size()) || column < kJanuary || column > kDecember)
        return false;
    const auto amount = checkbook::ParseBudgetAmount(text);
    if (!amount) {
        ui::msgBox(QLatin1String(checkbook::kBudgetAmountRange));
        return false;
    }
    checkbook::SetBudgetMonth(m_rows[std::size_t(row)], column - kJanuary, *amount);
    m_grid->item(row, column)->setText(shown(*amount));
    m_changed = true;
    return true;
}

// Up and Down stop at the first and last row. Left from January gives column 1 and Right from
// December column 14, which are not months; BudgetCellAfter receives these as they are and settles
// the final cell. Next and Previous reach it with the cell just left.
void frmChkBudgetEdit::moveAfterAccept(BudgetMove move, int row, int column)
{
    const int last = m_grid->rowCount() - 1;
    checkbook::BudgetCell at{row, column};
    // The arrows first make the grid's own move.
    switch (move) {
    case BudgetMove::Up: at.row = std::max(0, row - 1); break;
    case BudgetMove::Down: at.row = std::min(last, row + 1); break;
    case BudgetMove::Left: at.column = column - 1; break;
    case BudgetMove::Right: at.column = column + 1; break;
    default: break;
    }
    at = checkbook::BudgetCellAfter(move, at, last);
    if (move == BudgetMove::None)
        return;
    openEditor(at.row, at.column);
}

// Puts one amount into all twelve months of the current row, in memory and on screen, without
// storing it. The amount is checked first, so a bad one is reported even when no row is current.
void frmChkBudgetEdit::setRowAmount()
{
    const auto amount = checkbook::ParseBudgetAmount(m_amount->text());
    if (!amount) {
        ui::msgBox(QLatin1String(checkbook::kBudgetAmountRange));
        m_amount->setFocus();
        return;
    }
    // The current row is -1 when the grid has no current cell, as when it was never filled.
    const int row = m_grid->currentRow();
    if (row < 0)
        return;
    // The category column opens no editor, so moving there leaves the month cells before their
    // texts are replaced.
    m_grid->setCurrentCell(row, 0);
    for (int m = 0; m < 12; ++m) {
        checkbook::SetBudgetMonth(m_rows[std::size_t(row)], m, *amount);
        m_grid->item(row, kJanuary + m)->setText(shown(*amount));
    }
    m_amount->setText(FormatMoney(*amount));
    m_changed = true;
}

// Gives true only when the rows were stored. After a failure the typed marks and m_changed stay as
// they were, so Save can be pressed again and leaving still asks.
bool frmChkBudgetEdit::SaveBudget()
{
    ErrorGuard guard(QStringLiteral("frmChkBudgetEdit.SaveBudget"));
    // A Retry that stores counts as stored.
    if (guard.step([&] { checkbook::SaveBudgetRows(m_club, m_rows); }) != ErrorGuard::Outcome::Done)
        return false;
    // What was written is what is stored now.
    for (checkbook::BudgetRow &row : m_rows)
        for (std::size_t m = 0; m < 12; ++m)
            if (std::exchange(row.typed[m], false))
                row.stored[m] = row.months[m];
    m_changed = false;
    return true;
}

// True means the window may close: either nothing changed or the user agreed to lose the changes.
// Otherwise the focus goes to Save, the likely next step.
bool frmChkBudgetEdit::confirmDiscard()
{
    if (!m_changed)
        return true;
    if (ui::msgBox(QStringLiteral("Changes will not be saved !\nExit without saving changes ?"), ui::Buttons::YesNo)
        == ui::Button::Yes)
        return true;
    m_save->setFocus();
    return false;
}

// Cancel, the exit tool and the Escape key come through here. m_closing is set before the base
// call, so a close event that follows from it does not ask a second time.
void frmChkBudgetEdit::reject()
{
    if (m_closing || confirmDiscard()) {
        m_closing = true;
        QDialog::reject();
    }
}

// Closing by the window frame asks the same question as Cancel. Ignoring the event keeps the
// window open with its edits intact. The base version is not called, so reject is not entered from
// here.
void frmChkBudgetEdit::closeEvent(QCloseEvent *event)
{
    if (m_closing || confirmDiscard()) {
        m_closing = true;
        event->accept();
    } else {
        event->ignore();
    }
}

} // namespace zt
