/*
 * Lists an account's memorized transactions and lets the user add, edit, delete and split them or
 * pick one. Buttons, menu entries and keys lead to the same few methods, which find their template
 * through MemPtr, the key stored in the current row. A change is written first and GetTrans then
 * reads the list again, so the grid follows the database. m_picking decides whether a double click
 * or Enter picks or edits. The reads and writes made here run under an ErrorGuard, and a failed
 * one leaves the rows as they were.
 */
#include "checkbook/ui/memorized_dialog.h"

#include "checkbook/accounts.h"
#include "checkbook/memorized.h"
#include "checkbook/split_array.h"
#include "checkbook/ui/memorized_editor.h"
#include "core/edit_conflict.h"
#include "core/error_guard.h"
#include "core/lookups.h"
#include "core/money_text.h"
#include "platform/db/row_image.h"
#include "platform/grid/list_focus.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/modal.h"
#include "setup_lists/ui/category_forms.h"
#include "shell/ui/form_helpers.h"
#include "shell/ui/help_about.h"
#include "transactions/ui/split_dialog.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace zt {

frmChkMemList::frmChkMemList(db::Database &club, qint32 acctNo, bool fromRegisterAddEdit, QWidget *parent)
    : QDialog(parent), m_club(club), m_acctNo(acctNo), m_picking(fromRegisterAddEdit)
{
    setObjectName(QStringLiteral("frmChkMemList"));
    setWindowTitle(QStringLiteral("Memorized Transactions"));
    ErrorGuard guard(QStringLiteral("frmChkMemList.GetTrans"));
    // The letter is needed for the headings; if it cannot be read, the window is still built, but
    // the list is not read and m_loaded becomes false further down.
    const std::optional<QString> type =
        guard.value<QString>([&] { return checkbook::AccountTypeLetter(club, acctNo); });
    const bool bank = type == QStringLiteral("B");
    m_grid = new QTableWidget(0, 5);
    m_grid->setObjectName(QStringLiteral("TDBGridChk"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Payee"), QStringLiteral("Category"),
                                       bank ? QStringLiteral("Payment") : QStringLiteral("Reduce"),
                                       bank ? QStringLiteral("Deposit") : QStringLiteral("Add To"),
                                       QStringLiteral("Note")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->setColumnWidth(0, 200);
    m_grid->setColumnWidth(1, 200);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // A command that fails past its own guards is reported, never thrown into the event loop.
    const auto guarded = [this](const QString &name, std::function<void()> handler) {
        // The context joins the form's name to the command's, as in frmChkMemList.SSCTool_Click;
        // the handler is moved in, so the returned slot owns it.
        return [context = QStringLiteral("frmChkMemList.") + name, handler = std::move(handler)] {
            RunHandler(context, handler);
        };
    };
    // The toolbar along the top: Add, Edit, Delete, Print and Exit, then the
    // pick list's hint.
    auto *bar = new QHBoxLayout;
    const auto tool = [&](int index, const QString &text, const QString &tip) {
        QToolButton *b = MakeToolButton(this, QStringLiteral("SSCTool_%1").arg(index), text, tip);
        bar->addWidget(b);
        return b;
    };
    connect(tool(0, QStringLiteral("Add"), QStringLiteral("Add Transaction")), &QToolButton::clicked, this,
            guarded(QStringLiteral("SSCTool_Click"), [this] { EditMemTran(0); }));
    connect(tool(1, QStringLiteral("Edit"), QStringLiteral("Edit Transaction")), &QToolButton::clicked, this,
            guarded(QStringLiteral("SSCTool_Click"), [this] { EditCurrent(); }));
    connect(tool(2, QStringLiteral("Delete"), QStringLiteral("Delete Transaction")), &QToolButton::clicked, this,
            guarded(QStringLiteral("SSCTool_Click"), [this] { DeleteMemTran(); }));
    // The list has no printed form: the button is there, and does nothing.
    tool(5, QStringLiteral("Print"), QStringLiteral("Print"))->setEnabled(false);
    connect(tool(6, QStringLiteral("Exit"), QStringLiteral("Exit this Form")), &QToolButton::clicked, this,
            &QDialog::reject);
    auto *select = new QLabel(QStringLiteral("Double Click to Select"));
    select->setObjectName(QStringLiteral("lblSelect"));
    select->setStyleSheet(QStringLiteral("color: rgb(192,0,0); font-weight: bold"));
    select->setVisible(m_picking);
    bar->addSpacing(12);
    bar->addWidget(select);
    bar->addStretch();
    // Alt+C closes as Exit does (Esc too, as in every dialog).
    auto *altC = new QAction(this);
    altC->setObjectName(QStringLiteral("keyExitAlt"));
    altC->setShortcut(QKeySequence(Qt::ALT | Qt::Key_C));
    altC->setShortcutContext(Qt::WindowShortcut);
    connect(altC, &QAction::triggered, this, &QDialog::reject);
    addAction(altC);
    // The menus, with the keys that work wherever the focus is.
    auto *menu = new QMenuBar(this);
    menu->setNativeMenuBar(false);
    // Builds a menu entry from a name, a caption and an optional key. The name is both the object
    // name and, with _Click added, the error context, so mnuAdd reports as
    // frmChkMemList.mnuAdd_Click.
    const auto command = [this, menu, guarded](const QString &name, const QString &caption, const QKeySequence &key,
                                               std::function<void()> handler) {
        const auto slot = guarded(name + QStringLiteral("_Click"), std::move(handler));
        QAction *a = menu->addAction(caption);
        a->setObjectName(name);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    command(QStringLiteral("mnuAdd"), QStringLiteral("&Add"), QKeySequence(Qt::Key_F3), [this] { EditMemTran(0); });
    command(QStringLiteral("mnuEdit"), QStringLiteral("&Edit"), QKeySequence(Qt::Key_F4), [this] { EditCurrent(); });
    command(QStringLiteral("mnuDelete"), QStringLiteral("&Delete"), QKeySequence(Qt::Key_F7),
            [this] { DeleteMemTran(); });
    // The list has no printed form: the entry is there, and does nothing.
    command(QStringLiteral("mnuReport"), QStringLiteral("&Report"), {}, [] {})->setEnabled(false);
    command(QStringLiteral("mnuCategories"), QStringLiteral("Cate&gories"), {},
            [this] { ShowCategoryList(QStringLiteral("C"), this); });
    command(QStringLiteral("mnuSubCategories"), QStringLiteral("&Subcategories"), {},
            [this] { ShowCategoryList(QStringLiteral("S"), this); });
    command(QStringLiteral("mnuSplit"), QStringLiteral("S&plit"), {}, [this] { SplitMemTran(); });
    command(QStringLiteral("mnuHelp"), QStringLiteral("&Help"), QKeySequence(Qt::Key_F1),
            [this] { ShowHelpFile(this); });
    // A double click, or Enter in the list, picks in the pick list and edits otherwise.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this,
            guarded(QStringLiteral("TDBGridChk_DblClick"), [this] { ListDoubleClick(); }));
    // Enter is caught with an event filter because the dialog's own key handling could otherwise
    // send it to the default button.
    m_grid->installEventFilter(this);
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addLayout(bar);
    layout->addWidget(m_grid);
    resize(800, 420);
    m_loaded = type && GetTrans();
    // The list opens on its last template in payee order.
    if (m_loaded && m_grid->rowCount() > 0) {
        // GetTrans has already put the current cell on a row; the last row is set after it so that
        // this choice stands.
        m_grid->setCurrentCell(m_grid->rowCount() - 1, 0);
        m_grid->scrollToItem(m_grid->item(m_grid->rowCount() - 1, 0));
    }
    ui::setEnterButton(*this);
    FocusList(*m_grid);
}

qint32 frmChkMemList::MemPtr() const
{
    // Rows carry their key in the first cell's UserRole data. No current row or an empty cell
    // gives 0, which EditCurrent and PickMemTran take as no template.
    const int r = m_grid->currentRow();
    return r < 0 || !m_grid->item(r, 0) ? 0 : m_grid->item(r, 0)->data(Qt::UserRole).toInt();
}

// Fills the grid from the database and returns false, with the old rows and the cursor untouched,
// if the read fails. stayOn is the key of the template to stand on afterwards.
bool frmChkMemList::GetTrans(qint32 stayOn)
{
    // The rows shown stay until the new ones are read.
    ErrorGuard guard(QStringLiteral("frmChkMemList.GetTrans"));
    const std::optional<std::vector<checkbook::MemorizedListRow>> read =
        guard.value<std::vector<checkbook::MemorizedListRow>>(
            [this] { return checkbook::ListMemorized(m_club, m_acctNo); });
    if (!read)
        return false;
    const std::vector<checkbook::MemorizedListRow> &rows = *read;
    // An absent amount and a zero one both show as an empty cell, so a template with just a
    // payment has a blank deposit.
    const auto amount = [](const std::optional<Money> &v) {
        if (!v)
            return QString();
        const QString t = AddThousandsCommas(FormatMoney(*v));
        return t == QLatin1String("0.00") ? QString() : t;
    };
    m_grid->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const checkbook::MemorizedListRow &row = rows[r];
        auto *payee = new QTableWidgetItem(row.payee);
        payee->setData(Qt::UserRole, row.memPtr);
        payee->setBackground(QColor(255, 224, 192));
        m_grid->setItem(r, 0, payee);
        // The sign of the pointer tells the kind: 12 with subpointer 5 gives the two names joined
        // by a colon, -3 gives the name of account 3, and 0 leaves the text empty. A subcategory
        // counts just under a positive category.
        const qint32 cat = row.catPtr;
        const qint32 sub = row.subPtr;
        QString category;
        if (cat > 0) {
            category = GetCategoryDesc(cat, false, QStringLiteral("C"), false);
            if (sub > 0)
                category += QLatin1Char(':') + GetCategoryDesc(sub, false, QStringLiteral("S"), false);
        } else if (cat < 0) {
            category = GetCategoryDesc(-cat, false, QStringLiteral("A"), false);
        }
        m_grid->setItem(r, 1, new QTableWidgetItem(category));
        // Column 2 is the payment and column 3 the deposit. The green background follows the text,
        // so an amount shown as blank gets none.
        for (int c = 2; c <= 3; ++c) {
            auto *item = new QTableWidgetItem(amount(c == 2 ? row.payment : row.deposit));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (!item->text().isEmpty())
                item->setBackground(QColor(192, 255, 192));
            m_grid->setItem(r, c, item);
        }
        m_grid->setItem(r, 4, new QTableWidgetItem(row.note));
    }
    // A key that is not in the list, such as that of a deleted template, leaves the cursor on the
    // first row.
    int at = 0;
    for (int r = 0; r < m_grid->rowCount(); ++r)
        if (m_grid->item(r, 0)->data(Qt::UserRole).toInt() == stayOn)
            at = r;
    // The current cell, not only the selection: a list not shown yet has
    // no column on screen to select a row by.
    if (m_grid->rowCount() > 0)
        m_grid->setCurrentCell(at, 0);
    return true;
}

void frmChkMemList::DeleteMemTran()
{
    if (m_grid->rowCount() == 0) {
        ui::msgBox(QStringLiteral("Nothing to delete !"));
        return;
    }
    if (ui::msgBox(QStringLiteral("Delete selected memorized transaction ?"), ui::Buttons::YesNo) != ui::Button::Yes)
        return;
    // Retry deletes again; any other answer deletes nothing.
    ErrorGuard guard(QStringLiteral("frmChkMemList.DeleteMemTran"));
    if (guard.step([this] { checkbook::DeleteMemorized(m_club, MemPtr()); }) != ErrorGuard::Outcome::Done)
        return;
    GetTrans();
}

void frmChkMemList::SplitMemTran()
{
    if (m_grid->rowCount() == 0) {
        ui::msgBox(QStringLiteral("There are no Memorized Transactions !"));
        return;
    }
    // The key is taken once, so loading and storing refer to the same template even though the
    // window and its messages run in between.
    const qint32 memPtr = MemPtr();
    std::optional<checkbook::MemorizedAmounts> amounts;
    GridArray splits;
    ErrorGuard read(QStringLiteral("frmChkMemList.SplitMemTran"));
    // Amounts and splits are read in one step, and the array is set up anew before it is filled,
    // so a Retry does not add to half loaded rows. The method also ends here if no amounts came
    // back.
    if (read.step([&] {
            amounts = checkbook::ReadMemorizedAmounts(m_club, memPtr);
            checkbook::gNewChkSplitArray(splits);
            checkbook::gLoadMemSplitArray(splits, checkbook::ReadMemorizedSplits(m_club, memPtr));
        }) != ErrorGuard::Outcome::Done
        || !amounts)
        return;
    // The splits as read, taken before the window edits the array in place. SaveMemorizedSplits
    // gets them beside the new splits.
    const checkbook::MemorizedSplits loaded = checkbook::MemorizedSplitsFromArray(splits);
    frmFamTranSplit split(this);
    split.FormType = QStringLiteral("C");
    split.AcctNo = m_acctNo;
    split.DebitAmount = checkbook::positivePart(amounts->payment);
    split.CreditAmount = checkbook::positivePart(amounts->deposit);
    // The window works on this local array through a pointer; splits is declared first and so
    // outlives it.
    split.InvSub = &splits;
    // The splits are stored before the window closes: Retry stores them
    // again, any other answer keeps the window with what was typed in it.
    split.StoreOnOk = [&] {
        ErrorGuard guard(QStringLiteral("frmChkMemList.SplitMemTran"));
        bool gone = false;
        // The changed-row exception is caught inside the step so that it is not offered for Retry,
        // which could not bring the row back.
        const auto stored = guard.step([&] {
            try {
                checkbook::SaveMemorizedSplits(m_club, memPtr, loaded, checkbook::MemorizedSplitsFromArray(splits));
            } catch (const db::RowChangedError &) {
                gone = true;
            }
        });
        if (gone) // deleted at another workstation: there is nothing left to store into
            ui::msgBox(RowGoneMessage(QStringLiteral("memorized transaction")), ui::Buttons::Ok, ui::Icon::Exclamation);
        // True lets the window close. A vanished row counts as finished too, since keeping the
        // window open would give the user nothing to save into.
        return gone || stored == ErrorGuard::Outcome::Done;
    };
    split.load();
    ui::runModal(split);
    if (!split.Accept)
        return;
    GetTrans();
}

// A memPtr of 0 adds a template. The account's type is read at each call since the editor needs
// its letter, and nothing opens if that or the editor's own reading fails.
void frmChkMemList::EditMemTran(qint32 memPtr)
{
    ErrorGuard guard(QStringLiteral("frmChkMemList.EditMemTran"));
    const std::optional<QString> type =
        guard.value<QString>([this] { return checkbook::AccountTypeLetter(m_club, m_acctNo); });
    if (!type)
        return;
    frmChkMemListAddEdit editor(m_club, m_acctNo, *type, memPtr, this);
    if (!editor.IsLoaded())
        return;
    ui::runModal(editor);
    // The list stands on the key the editor gives back, so a new template, opened with key 0, can
    // still be found.
    if (editor.Accept())
        GetTrans(editor.MemPtrNew());
}

void frmChkMemList::EditCurrent()
{
    if (MemPtr() == 0)
        ui::msgBox(QStringLiteral("Nothing to edit !"));
    else
        EditMemTran(MemPtr());
}

void frmChkMemList::ListDoubleClick()
{
    if (m_picking)
        PickMemTran();
    else
        EditCurrent();
}

bool frmChkMemList::eventFilter(QObject *watched, QEvent *event)
{
    // Return and the keypad's Enter are handled and swallowed here; other keys and events go on to
    // the base class.
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ListDoubleClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmChkMemList::PickMemTran()
{
    if (MemPtr() == 0)
        return;
    // m_accept is set before accept() ends the modal loop, so the caller finds it in place. Exit
    // and Alt+C go through reject and do not set it.
    m_accept = true;
    accept();
}

} // namespace zt
