/*
 * Shows one of the category tables as a sortable list and lets the user add, edit, delete or
 * report on its rows. The catType letter picks the table, its columns and its wording, and is
 * handed to each store call. GetCodes is the one path from the database to the grid: opening,
 * sorting, editing and deleting end in it, and it reads in the order held in m_sort. The editor
 * gets its starting values from the grid row, checks and stores them in SaveCode, and hands back
 * the saved key so that the list can return to that row. Closing the list refreshes the code lists
 * kept in memory.
 */
#include "setup_lists/ui/category_forms.h"

#include "core/connections.h"
#include "core/edit_conflict.h"
#include "core/error_guard.h"
#include "languages/translation_db.h"
#include "platform/db/row_image.h"
#include "platform/grid/list_focus.h"
#include "platform/grid/list_grid.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/modal.h"
#include "platform/ui/typing_limit.h"
#include "reports/engine/report_runner.h"
#include "setup_lists/category_store.h"
#include "setup_lists/ui/form_support.h"
#include "shell/code_lists.h"
#include "shell/ui/connection.h"
#include "shell/ui/form_helpers.h"
#include "shell/ui/help_about.h"
#include "shell/ui/window_keys.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace zt {

// Builds the whole window and then does the first read. The order at the end matters: the grid
// needs its columns and m_sort its clause before GetCodes runs, and m_loaded takes the result that
// ShowCategoryList tests before showing anything.
frmInvSubCat::frmInvSubCat(const QString &catType, QWidget *parent) : QDialog(parent), m_catType(catType)
{
    const CategoryTable &t = categoryTable(catType);
    setObjectName(QStringLiteral("frmInvSubCat"));
    setWindowTitle(t.caption);
    m_readOnly = isReportOnlyUser();
    auto *outer = new QVBoxLayout(this);
    auto *menu = new QMenuBar(this);
    outer->setMenuBar(menu);
    // `changes` marks a command that alters data. Such an entry is greyed out for a report-only
    // user, while Report and Help, which pass false, stay usable.
    const auto addMenu = [&](const QString &name, const QString &text, const std::function<void()> &slot,
                             bool changes) {
        addMenuCommand(*menu, name, text, slot)->setEnabled(!(changes && m_readOnly));
    };
    addMenu(
        QStringLiteral("mnuAdd"), QStringLiteral("&Add"), [this] { AddCategory(); }, true);
    addMenu(
        QStringLiteral("mnuEdit"), QStringLiteral("&Edit"), [this] { EditCategory(); }, true);
    addMenu(
        QStringLiteral("mnuDelete"), QStringLiteral("&Delete"), [this] { DeleteOneCategory(); }, true);
    addMenu(
        QStringLiteral("mnuReport"), QStringLiteral("&Report"), [this] { CreateSubCatReport(); }, false);
    addMenu(
        QStringLiteral("mnuHelp"), QStringLiteral("&Help"), [this] { ShowHelpFile(this); }, false);

    auto *tools = new QHBoxLayout;
    const QList<QToolButton *> buttons = addToolButtons(
        *tools, this,
        {QStringLiteral("Add"), QStringLiteral("Edit"), QStringLiteral("Delete"), QStringLiteral("Report"),
         QStringLiteral("Exit")},
        {QStringLiteral("Add New Category"), QStringLiteral("Edit Selected Category"),
         QStringLiteral("Delete Selected Category"), QStringLiteral("Create Report"), QStringLiteral("Exit this Form")},
        [this](int i) {
            // The index is the button's place in the name list above, so a button added or moved
            // there needs its case moved here too. Exit, index 4, falls to the default.
            switch (i) {
            case 0: AddCategory(); break;
            case 1: EditCategory(); break;
            case 2: DeleteOneCategory(); break;
            case 3: CreateSubCatReport(); break;
            default: reject(); break;
            }
        });
    // Indexes 0 to 2 are Add, Edit and Delete; Report and Exit stay enabled for a report-only
    // user.
    for (int i = 0; i <= 2; ++i)
        buttons[i]->setEnabled(!m_readOnly);
    outer->addLayout(tools);

    m_grid = makeListGrid(this, QStringLiteral("TDBGridInvSubCodes"));
    const bool isC = catType == QLatin1String("C");
    // Four columns exist for every type, and column 2 is only hidden where it does not apply.
    // Column numbers therefore mean the same in the sort and edit code whatever m_catType is.
    m_grid->setColumnCount(4);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Description"), QStringLiteral("Full Description (optional)"),
                                       QStringLiteral("Type"), QString()});
    const int widths[] = {2700, 3500, 1000, 45};
    for (int c = 0; c < 4; ++c)
        m_grid->setColumnWidth(c, TwipsToPixels(widths[c]));
    m_grid->setColumnHidden(2, !isC);
    outer->addWidget(m_grid, 1);
    // A double click is not switched off for a report-only user as the menu and buttons are;
    // openEditor turns it away by testing m_readOnly itself.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { EditCategory(); });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { headingClicked(c); });

    auto *info = new QWidget(this);
    info->setObjectName(QStringLiteral("vsBottom"));
    auto *infoLayout = new QVBoxLayout(info);
    auto *label = new QLabel(info);
    label->setObjectName(QStringLiteral("lblInfo"));
    label->setStyleSheet(QStringLiteral("color: #800000; border: 1px solid;"));
    infoLayout->addWidget(label);
    outer->addWidget(info);
    info->setVisible(catType == QLatin1String("I"));
    if (catType == QLatin1String("I"))
        label->setText(QStringList{
            QStringLiteral(
                "* These Subcategories are optional for use in getting more detail on invoice charges and credits."),
            QStringLiteral("* Up to 10 subcategories can be assigned to each transaction within a billed account."),
            QStringLiteral("* For example, you might receive a check for $100 for the [E] Entry Fee category and"),
            QStringLiteral("  $60 is for entry fee and $40 is for Registration Fees."),
            QStringLiteral("* These Subcategories are independent of the subcategories in the Checkbook.")}
                           .join(QLatin1Char('\n')));

    InstallWindowKeys(this, [this] { reject(); });
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen to ask, a height of 768 is assumed. The window then gets 768 less the
    // frame's 40 and less 400 twips in pixels, and in no case under 300.
    const int screenHeight = screen ? screen->availableGeometry().height() : 768;
    // The size set here is the inside of the window; its title bar and
    // borders come on top, and the whole must stay on the screen.
    const int frame = 40;
    resize(isC ? TwipsToPixels(8000) : TwipsToPixels(7000), std::max(300, screenHeight - TwipsToPixels(400) - frame));
    PlaceForm(*this, 0.2f, 0.2f);
    // GetCodes reads with m_sort, so the clause must be set first. It starts as the one for column
    // 0, which agrees with the initial m_sortColumn.
    m_sort = categorySortClause(catType, 0);
    m_loaded = GetCodes();
    ui::setEnterButton(*this);
    FocusList(*m_grid);
}

// Fetches the rows first and touches the grid only once they have arrived, so a failed read leaves
// the old list in place. A keepKey of -1 matches no real row but, unlike 0, does not fall back to
// the current one.
bool frmInvSubCat::GetCodes(qint64 keepKey)
{
    if (!gDataDB)
        return false;
    const CategoryTable &t = categoryTable(m_catType);
    // The current key has to be taken before FillListGrid replaces the rows it is read from.
    if (keepKey == 0)
        keepKey = listRowKey(*m_grid, m_grid->currentRow());
    ErrorGuard guard(QStringLiteral("frmInvSubCat.GetCodes"));
    const std::optional<db::ResultSet> read =
        guard.value<db::ResultSet>([&] { return ReadCategoryList(*gDataDB, m_catType, m_sort); });
    if (!read) {
        // The list shown stays until a read lands. A form being opened is
        // not shown at all; a shown one closes only when abandoned at an
        // error other than another workstation's lock.
        if (m_loaded && guard.closesWindow())
            reject();
        return false;
    }
    const db::ResultSet &rows = *read;
    // The first function builds the cells of row r, the second says whether r is the row to make
    // current.
    FillListGrid(
        *m_grid, int(rows.size()),
        [&](int r) {
            auto *desc = new QTableWidgetItem(rows.value(r, t.desc).toString());
            // The row's key travels with its first cell, so that a grid row can be traced back to
            // its database row.
            desc->setData(Qt::UserRole, rows.value(r, t.key).toLongLong());
            QList<QTableWidgetItem *> cells{desc, new QTableWidgetItem(rows.value(r, t.reptDesc).toString())};
            if (m_catType == QLatin1String("C")) {
                // Only "X" counts as an expense; a null or any other value is shown as Income.
                const bool expense = rows.value(r, QStringLiteral("income_expense")).toString() == QLatin1String("X");
                auto *kind = new QTableWidgetItem(expense ? QStringLiteral("Expense") : QStringLiteral("Income"));
                // The flag is stored beside the text because openEditor reads it back from here
                // and does not parse the word shown.
                kind->setData(Qt::UserRole, expense);
                cells << kind;
            }
            return cells;
        },
        [&](int r) { return rows.value(r, t.key).toLongLong() == keepKey; });
    return true;
}

// Sorts by rereading in the new order, not by rearranging the grid. A column that has no sort
// clause, such as an unsortable one, just refreshes the list in its present order.
void frmInvSubCat::headingClicked(int column)
{
    const QString clause = categorySortClause(m_catType, column);
    if (clause.isEmpty()) {
        GetCodes();
        return;
    }
    // The heading marks the order the rows show: a read kept out leaves
    // both as they were.
    const QString shown = m_sort;
    // The new clause is put in place before the read because GetCodes takes it from m_sort; the
    // copy in `shown` undoes it on failure.
    m_sort = clause;
    if (!GetCodes()) {
        m_sort = shown;
        return;
    }
    // m_sortColumn still names the old heading here, so the mark can move from it to the new one;
    // it is updated only afterwards.
    markSortHeading(*m_grid, m_sortColumn, column);
    m_sortColumn = column;
}

// Runs the editor for a new row (key 0) or for the current one. The starting values are those
// shown in the grid, not a fresh read, and they later serve SaveCode as the record of what the
// user saw when the edit began.
void frmInvSubCat::openEditor(bool forEdit)
{
    if (m_readOnly)
        return;
    const int row = m_grid->currentRow();
    if (forEdit && row < 0)
        return; // an empty list has nothing to edit
    const qint64 key = forEdit ? listRowKey(*m_grid, row) : 0;
    const QString desc = forEdit ? m_grid->item(row, 0)->text() : QString();
    const QString rept = forEdit ? m_grid->item(row, 1)->text() : QString();
    // Only type "C" rows have an item in column 2. For the others item() returns null, and the
    // test gives false without touching it.
    const bool expense = forEdit && m_grid->item(row, 2) && m_grid->item(row, 2)->data(Qt::UserRole).toBool();
    // savedKey() stays 0 unless a save succeeded, so after a cancelled edit the reread falls back
    // to `key` and keeps the same row current. A cancelled add skips the reread.
    frmInvSubCatAddEdit editor(m_catType, key, desc, rept, expense, this);
    // Also after a cancel: the row may have been deleted at another workstation meanwhile.
    if (ui::runModal(editor) == QDialog::Accepted || forEdit)
        GetCodes(editor.savedKey() ? editor.savedKey() : key);
}

void frmInvSubCat::AddCategory()
{
    openEditor(false);
}
void frmInvSubCat::EditCategory()
{
    openEditor(true);
}

// Asks first, deletes the current row, then rereads the list with a neighbour of that row current.
void frmInvSubCat::DeleteOneCategory()
{
    const int row = m_grid->currentRow();
    if (m_readOnly || row < 0 || !gDataDB)
        return;
    const CategoryTable &t = categoryTable(m_catType);
    // These phrases only shape the question; DeleteCategory is given just the type and the key.
    const QString what = m_catType == QLatin1String("I") ? QStringLiteral("Subcategories")
        : m_catType == QLatin1String("C")                ? QStringLiteral("Categories")
                                                         : QStringLiteral("Subcategories");
    const QString clearFrom = m_catType == QLatin1String("I")
        ? QStringLiteral(" and clear it from all invoice accounts using it.")
        : QStringLiteral(" and clear it from all transactions using it.");
    const QString totals = m_catType == QLatin1String("I") ? QStringLiteral("invoice") : QStringLiteral("transaction");
    const QString text = QStringLiteral("Warning: This action will remove the selected ") + t.rowWord + clearFrom
        + QStringLiteral("\r") + QStringLiteral("This will NOT change the ") + totals
        + QStringLiteral(" totals since the ") + what
        + QStringLiteral(" are simply used to get more detailed information.") + QStringLiteral("\r\n\r\n")
        + QStringLiteral("Do you still want to remove: ") + m_grid->item(row, 0)->text() + QStringLiteral(" ?");
    if (ui::msgBox(text, ui::Buttons::YesNo, ui::Icon::None, QStringLiteral("Remove ") + t.rowWord) != ui::Button::Yes)
        return;
    const qint64 key = listRowKey(*m_grid, row);
    ErrorGuard guard(QStringLiteral("frmInvSubCat.DeleteOneCategory"));
    guard.step([&] { DeleteCategory(*gDataDB, m_catType, key); });
    if (guard.closesWindow()) {
        reject();
        return;
    }
    // The grid still holds the old rows here, the deleted one included. With rows 0 to 4, deleting
    // row 1 moves to row 2 and deleting row 4 moves to row 3. Deleting the only row gives -1,
    // passed on as key -1, since 0 would ask GetCodes to keep the row just deleted.
    const int next = row + 1 < m_grid->rowCount() ? row + 1 : row - 1;
    GetCodes(next >= 0 ? listRowKey(*m_grid, next) : -1);
}

// Takes its lines from the database, not from the grid, but with the same m_sort, so the report
// follows the order chosen for the list.
void frmInvSubCat::CreateSubCatReport()
{
    if (!gDataDB)
        return;
    ErrorGuard guard(QStringLiteral("frmInvSubCat.CreateSubCatReport"));
    const auto lines = guard.value<GridArray>([&] { return CategoryReportLines(*gDataDB, m_catType, m_sort); });
    if (!lines) {
        if (guard.abandoned())
            reject();
        return;
    }
    // Only the invoice title is looked up as a report phrase, with the English text given as its
    // fallback; the other types use the table's caption.
    const QString title = m_catType == QLatin1String("I")
        ? lang::ReportPhrase(QStringLiteral("l_InvoiceSubcategories"), QStringLiteral("Invoice Subcategories"))
        : categoryTable(m_catType).caption;
    reports::RunReport({.kind = reports::ReportKind::PlainLines, .title = title, .lines = *lines});
}

// accept() and reject() both arrive here, so the reload happens however the window is closed. It
// comes before QDialog::done so that the lists are fresh by the time the modal call returns.
void frmInvSubCat::done(int result)
{
    if (gDataDB)
        gLoadInvSubArray(*gDataDB);
    QDialog::done(result);
}

// Keeps the values the edit started from apart from the input boxes, since SaveCode needs both the
// old and the new ones.
frmInvSubCatAddEdit::frmInvSubCatAddEdit(const QString &catType, qint64 editKey, const QString &desc,
                                         const QString &reptDesc, bool expense, QWidget *parent)
    : QDialog(parent),
      m_catType(catType),
      m_editKey(editKey),
      m_loadedDesc(desc),
      m_loadedRept(reptDesc),
      m_loadedExpense(expense)
{
    const CategoryTable &t = categoryTable(catType);
    setObjectName(QStringLiteral("frmInvSubCatAddEdit"));
    setWindowTitle((editKey ? QStringLiteral("Edit ") : QStringLiteral("Add new ")) + t.rowWord);
    FitTitle(*this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *layout = new QVBoxLayout(this);
    // Adds one labelled box, limited to `max` characters, and returns it so that the caller can
    // keep the pointer.
    auto row = [&](const QString &label, const QString &name, int max) {
        auto *h = new QHBoxLayout;
        h->addWidget(new QLabel(label, this));
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        ui::LimitTyping(e, max);
        FitBoxToText(*e);
        h->addWidget(e, 1);
        layout->addLayout(h);
        return e;
    };
    m_desc = row(QStringLiteral("Description :"), QStringLiteral("txtDesc"), 17);
    m_rept = row(QStringLiteral("Full Description :"), QStringLiteral("txtDescRpt"), 35);
    auto *kinds = new QHBoxLayout;
    m_income = new QRadioButton(QStringLiteral("Income"), this);
    m_income->setObjectName(QStringLiteral("optIncExp_0"));
    m_expense = new QRadioButton(QStringLiteral("Expense"), this);
    m_expense->setObjectName(QStringLiteral("optIncExp_1"));
    kinds->addWidget(m_income);
    kinds->addWidget(m_expense);
    layout->addLayout(kinds);
    // Income is the default for a new row. For types other than "C" both buttons are hidden and
    // Income stays checked, so SaveCode always reads expense as false there.
    m_income->setChecked(true);
    m_income->setVisible(catType == QLatin1String("C"));
    m_expense->setVisible(catType == QLatin1String("C"));
    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdSave_0"));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdSave_1"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    layout->addLayout(buttons);
    // The window closes as accepted only when SaveCode reports success. On false it either stays
    // open for correction or has already been rejected by SaveCode.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (SaveCode())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    InstallWindowKeys(this, [this] { reject(); });
    if (editKey) {
        m_desc->setText(desc);
        m_rept->setText(reptDesc);
        (expense ? m_expense : m_income)->setChecked(true);
    }
    ui::setEnterButton(*this);
}

// Checks the input, then stores it. True means the row is saved and m_savedKey is set; false means
// nothing more is to be done by the caller, whether the user must correct something, an error was
// met or the row is gone.
bool frmInvSubCatAddEdit::SaveCode()
{
    if (!gDataDB)
        return false;
    CategoryInput input{m_desc->text(), m_rept->text(), m_expense->isChecked()};
    ErrorGuard guard(QStringLiteral("frmInvSubCatAddEdit.SaveCode"));
    // The loaded description and kind go along with the input, so the check can tell an unchanged
    // value from a changed one.
    const auto check = guard.value<CategoryCheck>(
        [&] { return CheckCategory(*gDataDB, m_catType, m_editKey, m_loadedDesc, m_loadedExpense, input); });
    if (!check)
        return false;
    if (*check != CategoryCheck::Ok) {
        ui::msgBox(categoryCheckMessage(*check));
        m_desc->setFocus();
        return false;
    }
    // The changed-row exception is caught inside the guarded call, so the guard does not treat it
    // as an ordinary error. The 0 returned then still fills the optional, which is why a separate
    // flag has to carry the news out.
    bool gone = false;
    const auto key = guard.value<qint64>([&]() -> qint64 {
        try {
            return SaveCategory(*gDataDB, m_catType, m_editKey, {m_loadedDesc, m_loadedRept, m_loadedExpense}, input);
        } catch (const db::RowChangedError &) {
            gone = true;
            return 0;
        }
    });
    if (gone) {
        ui::msgBox(RowGoneMessage(categoryTable(m_catType).rowWord.toLower()), ui::Buttons::Ok, ui::Icon::Exclamation);
        // Nothing is left to edit, so the editor closes as cancelled; openEditor rereads the list
        // after an edit even then, and the missing row disappears.
        reject();
        return false;
    }
    if (!key)
        return false;
    m_savedKey = *key;
    return true;
}

// The window lives on the stack for the length of the modal call. If its opening read failed, it
// is destroyed without having been shown.
void ShowCategoryList(const QString &catType, QWidget *parent)
{
    frmInvSubCat list(catType, parent);
    if (list.IsLoaded())
        ui::runModal(list);
}

} // namespace zt
