// Every window that saves records of a list, opened on workstation 2 while
// workstation 1 (a second connection to the same club file) changes the row
// it shows: a save after one edit through the window's own boxes and buttons
// keeps workstation 1's change (or refuses with the row-changed message and
// writes nothing); a save without an edit writes nothing; a save of a row
// that workstation 1 deleted meanwhile is refused with the row-gone message
// and stores nothing. A window is one row of the table below.
#include "accounts/browser_prefs.h"
#include "core/edit_conflict.h"
#include "platform/db/background_work.h"
#include "platform/db/transaction.h"
#include "platform/grid/frozen_columns_view.h"
#include "platform/grid/keyed_query_model.h"
#include "platform/prompt/prompter.h"
#include "platform/text/date_form.h"
#include "platform/ui/date_box.h"
#include "platform/ui/money_edit.h"
#include "support/user_typing.h"
#include "windows/catalog_fixture.h"
#include "windows/record_windows.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableView>
#include <QToolButton>

#include <deque>

namespace zt::test {

namespace {

const auto none = [](QWidget &) {};

// The cell of the age list that shows `low`-`high`, column 1 or 2, made
// current by a click (which opens it) and given `text` and Enter.
void typeAge(QWidget &w, const QString &pair, int column, const QString &text)
{
    auto *view = w.findChild<QTableView *>(QStringLiteral("TDBGridMultiAge"));
    ASSERT_NE(view, nullptr);
    const QAbstractItemModel *model = view->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        const QString shown = model->data(model->index(r, 1)).toString().trimmed() + QLatin1Char('-')
            + model->data(model->index(r, 2)).toString().trimmed();
        if (shown != pair)
            continue;
        clickIndex(*view, model->index(r, column));
        QLineEdit *editor = nullptr;
        for (QLineEdit *e : w.findChildren<QLineEdit *>(QStringLiteral("txtAgeCell")))
            if (e->isVisible())
                editor = e;
        ASSERT_NE(editor, nullptr) << "no age cell opened";
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
        return;
    }
    ADD_FAILURE() << "the age list shows no group " << pair.toStdString();
}

} // namespace

// The view of the named list of `w` that shows `column` (a list with frozen
// columns has two), and the first row of it that shows `text` in any column
// (blanks around it aside).
static std::pair<QTableView *, QModelIndex> cellOf(QWidget &w, const char *list, const QString &text, int column)
{
    QWidget *named = w.findChild<QWidget *>(QLatin1String(list));
    QTableView *view = qobject_cast<QTableView *>(named);
    if (auto *frozen = qobject_cast<FrozenColumnsView *>(named))
        view = frozen->frozenView()->isColumnHidden(column) ? frozen->mainView() : frozen->frozenView();
    if (!view || !view->model()) {
        ADD_FAILURE() << "no list " << list;
        return {};
    }
    const QAbstractItemModel &model = *view->model();
    for (int r = 0; r < model.rowCount(); ++r)
        for (int c = 0; c < model.columnCount(); ++c)
            if (model.data(model.index(r, c)).toString().trimmed() == text)
                return {view, model.index(r, column)};
    QStringList shown;
    for (int r = 0; r < std::min(model.rowCount(), 5); ++r)
        for (int c = 0; c < model.columnCount(); ++c)
            shown << model.data(model.index(r, c)).toString();
    ADD_FAILURE() << list << " shows no row " << text.toStdString() << "; it shows "
                  << shown.join(QLatin1Char('|')).toStdString();
    return {};
}

// Typing into the open cell replaces what it holds.
static void selectAllOf(QWidget &editor)
{
    if (auto *line = qobject_cast<QLineEdit *>(&editor))
        line->selectAll();
    else if (auto *combo = qobject_cast<QComboBox *>(&editor); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
}

// Clicks the cell and, where the click opened no editor, opens it by F2 as
// a user does; gives the widget that takes the typing (the cell's editor,
// or the control with the focus).
static QWidget *openCell(QTableView &view, const QModelIndex &cell)
{
    clickIndex(view, cell);
    if (!view.indexWidget(cell)) {
        QTest::keyClick(&view, Qt::Key_F2);
        settle();
    }
    return view.indexWidget(cell) ? view.indexWidget(cell) : QApplication::focusWidget();
}

// `typed` typed over what the editor holds, and the cell left by Tab.
static void typeOver(QWidget &editor, const QString &typed, Qt::Key leaving = Qt::Key_Tab)
{
    selectAllOf(editor);
    QTest::keyClicks(&editor, typed);
    QTest::keyClick(&editor, leaving);
    settle();
}

// A click with the mouse on the cell of the row showing `text`, in `column`.
void clickCell(QWidget &w, const char *list, const QString &text, int column)
{
    auto [view, cell] = cellOf(w, list, text, column);
    if (!view)
        return;
    bringForward(*view);
    clickIndex(*view, cell);
}

// The cell opened, `typed` typed over what it holds and left by `leaving`.
void typeInCell(QWidget &w, const char *list, const QString &text, int column, const QString &typed, Qt::Key leaving)
{
    auto [view, cell] = cellOf(w, list, text, column);
    if (!view)
        return;
    bringForward(*view);
    QWidget *editor = openCell(*view, cell);
    ASSERT_NE(editor, nullptr) << "no cell opened in " << list;
    typeOver(*editor, typed, leaving);
}

// A click on the button of the window's toolbar that stands for the action of that name.
void clickTool(QWidget &w, const char *action)
{
    for (QToolButton *b : w.findChildren<QToolButton *>())
        if (b->defaultAction() && b->defaultAction()->objectName() == QLatin1String(action)) {
            QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
            settle();
            return;
        }
    ADD_FAILURE() << "no tool button for " << action;
}

namespace {

// A statement made for a row of the table, kept for the table's lifetime.
const char *keep(const QString &statement)
{
    static std::deque<std::string> texts;
    texts.push_back(statement.toStdString());
    return texts.back().c_str();
}

// An invoice message list of one kind: the message `message` of its table,
// whose line 1 workstation 1 changes while line 5 is typed in the editor.
RecordWindow messageList(const char *name, const char *key, const char *what, const char *table, const char *message)
{
    const QString t = QString::fromLatin1(table), m = QString::fromLatin1(message);
    const QString row = QStringLiteral(" WHERE msg_name = '%1'").arg(m);
    const QString line1 = QStringLiteral("SELECT msgline_1 FROM %1%2").arg(t, row);
    const QString line5 = QStringLiteral("SELECT msgline_5 FROM %1%2").arg(t, row);
    const QString discount = QStringLiteral("10% off when paid by the 10th");
    return {
        name,
        key,
        what,
        {keep(QStringLiteral("DELETE FROM %1%2").arg(t, row)),
         keep(QStringLiteral("INSERT INTO %1 (msg_name, msgline_1, msgline_5) VALUES ('%2', 'Pay by the 10th', ' ')")
                  .arg(t, m))},
        [m](QWidget &w) {
            clickRow(w, "TDBGridMsg", m);
            clickOn(w, "SSCTool_1");
        },
        {keep(QStringLiteral("UPDATE %1 SET msgline_1 = '%2'%3").arg(t, discount, row))},
        [](QWidget &w) { typeInto(w, "txtMsg_5", QStringLiteral("Thank you")); },
        {"cmdOk"},
        {{keep(line1), discount}, {keep(line5), QStringLiteral("Thank you")}},
        {{keep(line1), discount}, {keep(line5), QStringLiteral(" ")}},
        keep(QStringLiteral("DELETE FROM %1%2").arg(t, row)),
        keep(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t))};
}

// A category list of one kind: the row "Meet fees" of its table, edited in
// the list's editor.
RecordWindow categoryList(const char *name, const char *key, const char *what, const char *table,
                          const char *descColumn, const char *reptColumn)
{
    const QString t = QString::fromLatin1(table), d = QString::fromLatin1(descColumn),
                  r = QString::fromLatin1(reptColumn);
    const QString row = QStringLiteral(" WHERE %1 IN ('Meet fees', 'Meet costs')").arg(d);
    const char *kind = QLatin1String(table) == QLatin1String("ChkCategories") ? ", income_expense" : "";
    const char *kindValue = QLatin1String(table) == QLatin1String("ChkCategories") ? ", 'X'" : "";
    return {name,
            key,
            what,
            {keep(QStringLiteral("DELETE FROM %1%2").arg(t, row)),
             keep(QStringLiteral("INSERT INTO %1 (%2, %3%4) VALUES ('Meet fees', 'Meet entry fees'%5)")
                      .arg(t, d, r, QLatin1String(kind), QLatin1String(kindValue)))},
            [](QWidget &w) {
                clickRow(w, "TDBGridInvSubCodes", QStringLiteral("Meet fees"));
                clickOn(w, "SSCTool_1");
            },
            {keep(QStringLiteral("UPDATE %1 SET %2 = 'Fees of swim meets'%3").arg(t, r, row))},
            [](QWidget &w) { typeInto(w, "txtDesc", QStringLiteral("Meet costs")); },
            {"cmdSave_0"},
            {{keep(QStringLiteral("SELECT %1 FROM %2%3").arg(d, t, row)), QStringLiteral("Meet costs")},
             {keep(QStringLiteral("SELECT %1 FROM %2%3").arg(r, t, row)), QStringLiteral("Fees of swim meets")}},
            {{keep(QStringLiteral("SELECT %1 FROM %2%3").arg(d, t, row)), QStringLiteral("Meet fees")},
             {keep(QStringLiteral("SELECT %1 FROM %2%3").arg(r, t, row)), QStringLiteral("Fees of swim meets")}},
            keep(QStringLiteral("DELETE FROM %1%2").arg(t, row)),
            keep(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)),
            false,
            "frmInvSubCatAddEdit"};
}

// The checkbook windows of the catalog open on the first account by name:
// "Payroll - FICA", account 1 of a new club.

// A memorized payment of 100.00 to "Rent" of the first checkbook account,
// split 60.00 and 40.00.
const char *const kMemorizedRent =
    "INSERT INTO ChkMemorizedTran (acct_no, check_desc, debit_amount, credit_amount, check_note, cat_ptr1, sub_ptr1, "
    "split_amt1, cat_ptr2, sub_ptr2, split_amt2) VALUES (1, 'Rent', 1000000, 0, 'monthly', (SELECT cat_ptr FROM "
    "ChkCategories WHERE cat_desc = 'Office Supplies'), 0, 600000, (SELECT cat_ptr FROM ChkCategories WHERE "
    "cat_desc = 'Telephone'), 0, 400000)";

// A check of 25.00 to "Harbour Hardware" in the first checkbook account.
const char *const kHardwareCheck =
    "INSERT INTO ChkTrans (acct_no, check_date, check_number, check_desc, debit_amount, credit_amount, check_stat, "
    "check_note) SELECT 1, '2026-03-02 00:00:00', 101, 'Harbour Hardware', 250000, 0, ' ', 'paint' "
    "WHERE NOT EXISTS (SELECT 1 FROM ChkTrans WHERE check_desc = 'Harbour Hardware')";
const char *const kHardwareSplit =
    "INSERT INTO ChkSplitTran (acct_no, splittran_ptr, split_order, cat_ptr, sub_ptr, split_amount, trans_fer, "
    "trans_link) SELECT 1, splittran_ptr, 1, (SELECT cat_ptr FROM ChkCategories WHERE cat_desc = 'Office Supplies'), "
    "0, 250000, 0, 0 FROM ChkTrans WHERE check_desc = 'Harbour Hardware' AND NOT EXISTS "
    "(SELECT 1 FROM ChkSplitTran s WHERE s.splittran_ptr = ChkTrans.splittran_ptr)";

// Account 101 in the facility that the lists of accounts open on.
const char *const kInFirstFacility = "UPDATE Family SET facility_abbr = 'B' WHERE acct_no = 101";

// The first athlete registered new, exported in batch 3.
const char *const kRegistered =
    "UPDATE AthleteZT SET NRCDX_status = 'N', batch_no = 3, reg_date = '2024-09-01 00:00:00', HSGrad_Year = 0 "
    "WHERE ath_no = (SELECT MIN(ath_no) FROM AthleteZT)";
const char *const kRegistration = "SELECT NRCDX_status || '|' || batch_no || '|' || HSGrad_Year FROM AthleteZT "
                                  "WHERE ath_no = (SELECT MIN(ath_no) FROM AthleteZT)";

} // namespace

const std::vector<RecordWindow> &recordWindows()
{
    static const std::vector<RecordWindow> windows = {
        {"Facility",
         "frmFacilitySetup",
         "facility",
         {"UPDATE PoolCodes SET pool_payck1 = 'Harbour Swim Club' WHERE pool_abbr = 'NP'"},
         [](QWidget &w) {
             clickRow(w, "TDBGridFacility", QStringLiteral("NP"));
             clickOn(w, "SSCTool_1");
         },
         {"UPDATE PoolCodes SET pool_payck1 = 'Harbour Aquatics Inc' WHERE pool_abbr = 'NP'"},
         [](QWidget &w) { typeInto(w, "txtDesc_1", QStringLiteral("North Pool East")); },
         {"cmdSave_0"},
         {{"SELECT pool_name FROM PoolCodes WHERE pool_abbr = 'NP'", QStringLiteral("North Pool East")},
          {"SELECT pool_payck1 FROM PoolCodes WHERE pool_abbr = 'NP'", QStringLiteral("Harbour Aquatics Inc")}},
         {{"SELECT pool_name FROM PoolCodes WHERE pool_abbr = 'NP'", QStringLiteral("North Pool")},
          {"SELECT pool_payck1 FROM PoolCodes WHERE pool_abbr = 'NP'", QStringLiteral("Harbour Aquatics Inc")}},
         "DELETE FROM PoolCodes WHERE pool_abbr = 'NP'",
         "SELECT COUNT(*) FROM PoolCodes",
         false,
         "frmFacilityAddEdit"},
        {"InvoiceCategory",
         "frmFacilitySetup",
         "invoice category",
         {"UPDATE InvoiceCodes SET invoice_desc = 'Dues', invoice_reportname2 = 'Dues' WHERE row_no = 1"},
         [](QWidget &w) {
             clickRow(w, "TDBGridInvoice", QStringLiteral("Dues"), 2);
             clickOn(w, "SSCInvTool_1");
         },
         {"UPDATE InvoiceCodes SET invoice_reportname2 = 'Mo. Dues' WHERE row_no = 1"},
         [](QWidget &w) { typeInto(w, "txtDesc_1", QStringLiteral("Monthly Dues")); },
         {"cmdSave_0"},
         {{"SELECT invoice_desc FROM InvoiceCodes WHERE row_no = 1", QStringLiteral("Monthly Dues")},
          {"SELECT invoice_reportname2 FROM InvoiceCodes WHERE row_no = 1", QStringLiteral("Mo. Dues")}},
         {{"SELECT invoice_desc FROM InvoiceCodes WHERE row_no = 1", QStringLiteral("Dues")},
          {"SELECT invoice_reportname2 FROM InvoiceCodes WHERE row_no = 1", QStringLiteral("Mo. Dues")}},
         "DELETE FROM InvoiceCodes WHERE row_no = 1",
         "SELECT COUNT(*) FROM InvoiceCodes",
         false,
         "frmFacilityAddEdit"},
        // The ticks of the category list are stored as they are clicked.
        {"InvoiceCategoryTick",
         "frmFacilitySetup",
         "invoice category",
         {"UPDATE InvoiceCodes SET is_escrow = 0 WHERE row_no = 1"},
         none,
         {"UPDATE InvoiceCodes SET invoice_desc = 'Club Dues' WHERE row_no = 1"},
         [](QWidget &w) {
             auto *view = w.findChild<QTableView *>(QStringLiteral("TDBGridInvoice"));
             ASSERT_NE(view, nullptr);
             clickIndex(*view, view->model()->index(0, 5));
         },
         {},
         {{"SELECT is_escrow <> 0 FROM InvoiceCodes WHERE row_no = 1", 1},
          {"SELECT invoice_desc FROM InvoiceCodes WHERE row_no = 1", QStringLiteral("Club Dues")}},
         {}},
        messageList("InvoiceMessage", "frmInvMessage.print", "invoice message", "InvoiceMsg", "Spring"),
        messageList("InvoiceEmailMessage", "frmInvMessage.email", "invoice e-mail message", "InvoiceEmailMsg",
                    "Spring dues"),
        {"GroupCode",
         "frmCodes",
         "group code",
         {"DELETE FROM GroupCodes WHERE ABBR = 'SEN'",
          "INSERT INTO GroupCodes (ABBR, \"DESC\", TYPE) VALUES ('SEN', 'Seniors', 0)"},
         [](QWidget &w) {
             clickRow(w, "TDBGCodes", QStringLiteral("SEN"));
             clickOn(w, "SSCTool_1");
         },
         // Moved to the subgroups at workstation 1.
         {"UPDATE GroupCodes SET TYPE = 1 WHERE ABBR = 'SEN'"},
         [](QWidget &w) { typeInto(w, "txtDesc", QStringLiteral("Senior Squad")); },
         {"cmdSave_0"},
         {{"SELECT \"DESC\" FROM GroupCodes WHERE ABBR = 'SEN'", QStringLiteral("Senior Squad")},
          {"SELECT TYPE FROM GroupCodes WHERE ABBR = 'SEN'", 1}},
         {{"SELECT \"DESC\" FROM GroupCodes WHERE ABBR = 'SEN'", QStringLiteral("Seniors")},
          {"SELECT TYPE FROM GroupCodes WHERE ABBR = 'SEN'", 1}},
         "DELETE FROM GroupCodes WHERE ABBR = 'SEN'",
         "SELECT COUNT(*) FROM GroupCodes",
         false,
         "frmCodMt"},
        {"Favorite",
         "frmFav",
         "favorite",
         {"DELETE FROM FAVORITES WHERE FavName IN ('Sharks', 'Sharky')",
          "INSERT INTO FAVORITES (FavName, FavGroup, FavSubGr, FavClass, FavSXGroup, FavSXSubGr) "
          "VALUES ('Sharks', '', '', '', '', '')"},
         [](QWidget &w) {
             clickRow(w, "TDBGFav", QStringLiteral("Sharks"));
             clickOn(w, "SSCTool_1");
         },
         {"UPDATE FAVORITES SET FavSubGr = 'A' WHERE FavName = 'Sharks'"},
         [](QWidget &w) { typeInto(w, "txtFavorite", QStringLiteral("Sharky")); },
         {"cmdSave_0"},
         {{"SELECT FavSubGr FROM FAVORITES WHERE FavName = 'Sharky'", QStringLiteral("A")},
          {"SELECT COUNT(*) FROM FAVORITES WHERE FavName = 'Sharks'", 0}},
         {{"SELECT FavSubGr FROM FAVORITES WHERE FavName = 'Sharks'", QStringLiteral("A")}},
         "DELETE FROM FAVORITES WHERE FavName = 'Sharks'",
         "SELECT COUNT(*) FROM FAVORITES"},
        categoryList("InvoiceSubcategory", "frmInvSubCat.invoice", "invoice subcategory", "InvoiceSubCategories",
                     "invsub_desc", "invsubrept_desc"),
        categoryList("CheckbookCategory", "frmInvSubCat.checkbook", "checkbook category", "ChkCategories", "cat_desc",
                     "catrept_desc"),
        categoryList("CheckbookSubcategory", "frmInvSubCat.checkbookSub", "checkbook subcategory", "ChkSubCategories",
                     "sub_desc", "subrept_desc"),
        {"TransactionDescription",
         "frmFamilySetupTranDesc",
         "description",
         {"DELETE FROM Descriptions WHERE desc_name IN ('Pool rent', 'Pool rental', 'Lane fee')",
          "INSERT INTO Descriptions (desc_name) VALUES ('Pool rent')"},
         [](QWidget &w) {
             clickRow(w, "TDBGridDesc", QStringLiteral("Pool rent"));
             clickOn(w, "SSCTool_1");
         },
         {"INSERT INTO Descriptions (desc_name) VALUES ('Lane fee')"},
         [](QWidget &w) { typeInto(w, "txtDesc", QStringLiteral("Pool rental")); },
         {"cmdSave_0"},
         {{"SELECT group_concat(desc_name, ',') FROM (SELECT desc_name FROM Descriptions "
           "WHERE desc_name IN ('Pool rent', 'Pool rental', 'Lane fee') ORDER BY desc_name)",
           QStringLiteral("Lane fee,Pool rental")}},
         {{"SELECT group_concat(desc_name, ',') FROM (SELECT desc_name FROM Descriptions "
           "WHERE desc_name IN ('Pool rent', 'Pool rental', 'Lane fee') ORDER BY desc_name)",
           QStringLiteral("Lane fee,Pool rent")}},
         "DELETE FROM Descriptions WHERE desc_name = 'Pool rent'",
         "SELECT COUNT(*) FROM Descriptions",
         false,
         "frmFamilySetupTranDescEdit"},
        // Renamed at workstation 1 while the editor shows it: the editor
        // says so and shows the new name; nothing is written.
        {"TransactionDescriptionRenamed",
         "frmFamilySetupTranDesc",
         "description",
         {"DELETE FROM Descriptions WHERE desc_name IN ('Pool rent', 'Pool rental', 'Pool hire')",
          "INSERT INTO Descriptions (desc_name) VALUES ('Pool rent')"},
         [](QWidget &w) {
             clickRow(w, "TDBGridDesc", QStringLiteral("Pool rent"));
             clickOn(w, "SSCTool_1");
         },
         {"UPDATE Descriptions SET desc_name = 'Pool hire' WHERE desc_name = 'Pool rent'"},
         [](QWidget &w) { typeInto(w, "txtDesc", QStringLiteral("Pool rental")); },
         {"cmdSave_0"},
         {{"SELECT group_concat(desc_name, ',') FROM (SELECT desc_name FROM Descriptions "
           "WHERE desc_name IN ('Pool rent', 'Pool rental', 'Pool hire') ORDER BY desc_name)",
           QStringLiteral("Pool hire")}},
         {{"SELECT group_concat(desc_name, ',') FROM (SELECT desc_name FROM Descriptions "
           "WHERE desc_name IN ('Pool rent', 'Pool rental', 'Pool hire') ORDER BY desc_name)",
           QStringLiteral("Pool hire")}},
         nullptr,
         nullptr,
         true,
         "frmFamilySetupTranDescEdit"},
        // An account's previous balances, which a close-out at another
        // workstation moves while the balances editor is open.
        {"AccountBalances",
         "frmFamPrevBal",
         "account",
         {"UPDATE Family SET prevbal_1 = 1000000, prevbal_2 = 2000000, curbal_1 = 1000000, curbal_2 = 2000000 "
          "WHERE family_no = (SELECT MIN(family_no) FROM Family)"},
         none,
         {"UPDATE Family SET prevbal_2 = 5550000 WHERE family_no = (SELECT MIN(family_no) FROM Family)"},
         [](QWidget &w) { typeInto(w, "txtPrevBal_1", QStringLiteral("75")); },
         {"cmdSave_0"},
         {{"SELECT prevbal_1 || ' ' || prevbal_2 FROM Family WHERE family_no = (SELECT MIN(family_no) FROM Family)",
           QStringLiteral("750000 5550000")}},
         {{"SELECT prevbal_1 || ' ' || prevbal_2 FROM Family WHERE family_no = (SELECT MIN(family_no) FROM Family)",
           QStringLiteral("1000000 5550000")}},
         "DELETE FROM Family WHERE family_no = (SELECT MIN(family_no) FROM Family)",
         "SELECT COUNT(*) FROM Family"},
        // The groups are the rows: workstation 1 adds one and deletes
        // another while workstation 2 changes a third.
        {"AgeGroups",
         "frmAgeGroups",
         "age group",
         {"DELETE FROM AGEGROUPS", "INSERT INTO AGEGROUPS (low_age, high_age) VALUES (0, 10), (11, 12), (19, 99)"},
         none,
         {"INSERT INTO AGEGROUPS (low_age, high_age) VALUES (40, 44)",
          "DELETE FROM AGEGROUPS WHERE low_age = 0 AND high_age = 10"},
         [](QWidget &w) { typeAge(w, QStringLiteral("11-12"), 2, QStringLiteral("13")); },
         {"cmdOk"},
         {{"SELECT group_concat(low_age || '-' || high_age, ' ') FROM "
           "(SELECT low_age, high_age FROM AGEGROUPS ORDER BY high_age, low_age)",
           QStringLiteral("11-13 40-44 19-99")}},
         {{"SELECT group_concat(low_age || '-' || high_age, ' ') FROM "
           "(SELECT low_age, high_age FROM AGEGROUPS ORDER BY high_age, low_age)",
           QStringLiteral("11-12 40-44 19-99")}}},
        // The checkbook's budget: a month typed in the row of a category.
        // A category deleted meanwhile has nowhere to take its months; the
        // other rows' months are saved.
        {"BudgetMonth",
         "frmChkBudgetEdit",
         "checkbook category",
         {"UPDATE ChkCategories SET month_1 = 0, month_11 = 0 WHERE cat_desc = 'Dues'"},
         none,
         {"UPDATE ChkCategories SET month_1 = 1000000 WHERE cat_desc = 'Dues'"},
         [](QWidget &w) { typeInCell(w, "TDBGridBudget", QStringLiteral("Dues"), 12, QStringLiteral("5")); },
         {"cmdOk"},
         {{"SELECT month_1 || '|' || month_11 FROM ChkCategories WHERE cat_desc = 'Dues'",
           QStringLiteral("1000000|50000")}},
         {{"SELECT month_1 || '|' || month_11 FROM ChkCategories WHERE cat_desc = 'Dues'",
           QStringLiteral("1000000|0")}}},
        {"MemorizedTransaction",
         "frmChkMemList",
         "memorized transaction",
         {kMemorizedRent},
         [](QWidget &w) {
             clickCell(w, "TDBGridChk", QStringLiteral("Rent"), 0);
             clickOn(w, "SSCTool_1");
         },
         {"UPDATE ChkMemorizedTran SET check_note = 'quarterly' WHERE check_desc = 'Rent'"},
         [](QWidget &w) { typeInto(w, "txtPayee", QStringLiteral("Rent of the hall")); },
         {"cmdSave_0"},
         {{"SELECT check_desc || '|' || check_note FROM ChkMemorizedTran",
           QStringLiteral("Rent of the hall|quarterly")}},
         {{"SELECT check_desc || '|' || check_note FROM ChkMemorizedTran", QStringLiteral("Rent|quarterly")}},
         "DELETE FROM ChkMemorizedTran",
         "SELECT COUNT(*) FROM ChkMemorizedTran",
         false,
         "frmChkMemListAddEdit"},
        // The memorized list's split view: the first split's amount typed
        // while workstation 1 gives the second split a subcategory.
        {"MemorizedSplits",
         "frmChkMemList",
         "memorized transaction",
         {kMemorizedRent},
         [](QWidget &w) {
             clickCell(w, "TDBGridChk", QStringLiteral("Rent"), 0);
             auto *split = w.findChild<QAction *>(QStringLiteral("mnuSplit"));
             ASSERT_NE(split, nullptr);
             split->trigger();
             settle();
         },
         {"UPDATE ChkMemorizedTran SET sub_ptr2 = (SELECT MIN(sub_ptr) FROM ChkSubCategories)"},
         [](QWidget &w) {
             auto *view = w.findChild<QTableView *>(QStringLiteral("TDBGridDesc"));
             ASSERT_NE(view, nullptr);
             const QString first = view->model()->index(0, 1).data().toString().trimmed();
             typeInCell(w, "TDBGridDesc", first, 3, QStringLiteral("70"));
         },
         {"cmdOk"},
         {{"SELECT split_amt1 || '|' || (sub_ptr2 = (SELECT MIN(sub_ptr) FROM ChkSubCategories)) "
           "FROM ChkMemorizedTran",
           QStringLiteral("700000|1")}},
         {{"SELECT split_amt1 || '|' || (sub_ptr2 = (SELECT MIN(sub_ptr) FROM ChkSubCategories)) "
           "FROM ChkMemorizedTran",
           QStringLiteral("600000|1")}},
         "DELETE FROM ChkMemorizedTran",
         "SELECT COUNT(*) FROM ChkMemorizedTran",
         false,
         "frmFamTranSplit"},
        // A checkbook account renamed while a check posted at workstation 1
        // moves its balance.
        {"CheckbookAccount",
         "frmChkAccount",
         "checkbook account",
         {},
         [](QWidget &w) {
             clickRow(w, "TDBGridAcct", QStringLiteral("Payroll - FICA"));
             clickOn(w, "SSCTool_1");
         },
         {"UPDATE ChkAccount SET cur_balance = 1230000 WHERE acct_name = 'Payroll - FICA'"},
         [](QWidget &w) { typeInto(w, "txtAcctName", QStringLiteral("Payroll - Social Security")); },
         {"cmdOK"},
         {{"SELECT acct_name || '|' || cur_balance FROM ChkAccount WHERE acct_no = 1",
           QStringLiteral("Payroll - Social Security|1230000")}},
         {{"SELECT acct_name || '|' || cur_balance FROM ChkAccount WHERE acct_no = 1",
           QStringLiteral("Payroll - FICA|1230000")}},
         "DELETE FROM ChkAccount WHERE acct_name = 'Payroll - FICA'",
         "SELECT COUNT(*) FROM ChkAccount",
         false,
         "frmChkAccountAddEdit"},
        // Checkbook Reports > Payroll > Select Employees: an employee ticked
        // while workstation 1 stores the number. The list is the payees of
        // the account's payroll checks: an employee deleted meanwhile is
        // listed again.
        {"PayrollEmployee",
         "frmZTGroupsSelect.employees",
         "employee",
         {"INSERT INTO ChkTrans (acct_no, check_date, check_number, check_desc, debit_amount, credit_amount, "
          "check_stat) VALUES (1, '2026-03-01 00:00:00', 0, 'Blake Morgan', 5000000, 0, ' ')",
          "INSERT INTO ChkSplitTran (acct_no, splittran_ptr, split_order, cat_ptr, sub_ptr, split_amount, trans_fer, "
          "trans_link) VALUES (1, (SELECT MAX(splittran_ptr) FROM ChkTrans), 1, (SELECT cat_ptr FROM ChkCategories "
          "WHERE cat_desc = 'Payroll'), (SELECT MIN(sub_ptr) FROM ChkSubCategories WHERE sub_desc LIKE '%Salary%'), "
          "5000000, 0, 0)",
          "INSERT INTO ChkEmployeeList (employee_name, social_sec, yes_include) VALUES ('Blake Morgan', ' ', 0)"},
         none,
         {"UPDATE ChkEmployeeList SET social_sec = '555-55-5555' WHERE employee_name = 'Blake Morgan'"},
         [](QWidget &w) { clickCell(w, "TDBGridGrp", QStringLiteral("Blake Morgan"), 1); },
         {"cmdOk"},
         {{"SELECT yes_include || '|' || social_sec FROM ChkEmployeeList WHERE employee_name = 'Blake Morgan'",
           QStringLiteral("1|555-55-5555")}},
         {{"SELECT yes_include || '|' || social_sec FROM ChkEmployeeList WHERE employee_name = 'Blake Morgan'",
           QStringLiteral("0|555-55-5555")}}},
        // The editors that refuse a save over another workstation's change.
        {"Account",
         "frmFamAddEdit.edit",
         "account",
         {},
         none,
         {"UPDATE Family SET primary_city = 'Salem' WHERE family_no = (SELECT MIN(family_no) FROM Family)"},
         [](QWidget &w) { typeInto(w, "txtHomePhone_0", QStringLiteral("503-555-0199")); },
         {"cmdSave_0"},
         {{"SELECT primary_city || '|' || IFNULL(primary_homephone, '') FROM Family "
           "WHERE family_no = (SELECT MIN(family_no) FROM Family)",
           QStringLiteral("Salem|")}},
         {{"SELECT primary_city || '|' || IFNULL(primary_homephone, '') FROM Family "
           "WHERE family_no = (SELECT MIN(family_no) FROM Family)",
           QStringLiteral("Salem|")}},
         "DELETE FROM Family WHERE family_no = (SELECT MIN(family_no) FROM Family)",
         "SELECT COUNT(*) FROM Family",
         true},
        {"Athlete",
         "frmFamAddEditAth.edit",
         "athlete",
         {"UPDATE AthleteZT SET facility_abbr = 'NP' WHERE ath_no = (SELECT MIN(ath_no) FROM AthleteZT)"},
         none,
         {"UPDATE AthleteZT SET ath_email = 'sam@example.org' WHERE ath_no = (SELECT MIN(ath_no) FROM AthleteZT)"},
         [](QWidget &w) { typeInto(w, "txtAthPhone", QStringLiteral("503-555-0123")); },
         {"cmdSave_0"},
         {{"SELECT ath_email || '|' || IFNULL(ath_phone, '') FROM AthleteZT "
           "WHERE ath_no = (SELECT MIN(ath_no) FROM AthleteZT)",
           QStringLiteral("sam@example.org|")}},
         {{"SELECT ath_email || '|' || IFNULL(ath_phone, '') FROM AthleteZT "
           "WHERE ath_no = (SELECT MIN(ath_no) FROM AthleteZT)",
           QStringLiteral("sam@example.org|")}},
         "DELETE FROM AthleteZT WHERE ath_no = (SELECT MIN(ath_no) FROM AthleteZT)",
         "SELECT COUNT(*) FROM AthleteZT",
         true},
        {"Transaction",
         "frmFamAddEditTran.edit",
         "transaction",
         {},
         none,
         {"UPDATE \"Transaction\" SET trans_description = 'September club dues' "
          "WHERE invtran_ptr = (SELECT MIN(invtran_ptr) FROM \"Transaction\")"},
         [](QWidget &w) { typeInto(w, "txtAmount_0", QStringLiteral("150")); },
         {"cmdSave_0"},
         {{"SELECT trans_description || '|' || debit_amount FROM \"Transaction\" "
           "WHERE invtran_ptr = (SELECT MIN(invtran_ptr) FROM \"Transaction\")",
           QStringLiteral("September club dues|1250000")}},
         {{"SELECT trans_description || '|' || debit_amount FROM \"Transaction\" "
           "WHERE invtran_ptr = (SELECT MIN(invtran_ptr) FROM \"Transaction\")",
           QStringLiteral("September club dues|1250000")}},
         "DELETE FROM \"Transaction\" WHERE invtran_ptr = (SELECT MIN(invtran_ptr) FROM \"Transaction\")",
         "SELECT COUNT(*) FROM \"Transaction\"",
         true},
        // A check of the register, edited by F4.
        {"Check",
         "frmChkRegister",
         "check or deposit",
         {kHardwareCheck, kHardwareSplit},
         [](QWidget &w) {
             clickCell(w, "TDBGridChk", QStringLiteral("Harbour Hardware"), 0);
             clickTool(w, "SSCTool_mnuEdit");
         },
         {"UPDATE ChkTrans SET check_number = 102 WHERE check_desc = 'Harbour Hardware'"},
         [](QWidget &w) { typeInto(w, "txtNote", QStringLiteral("paint and brushes")); },
         {"cmdSave_0"},
         {{"SELECT check_number || '|' || check_note FROM ChkTrans WHERE check_desc = 'Harbour Hardware'",
           QStringLiteral("102|paint")}},
         {{"SELECT check_number || '|' || check_note FROM ChkTrans WHERE check_desc = 'Harbour Hardware'",
           QStringLiteral("102|paint")}},
         "DELETE FROM ChkTrans WHERE check_desc = 'Harbour Hardware'",
         "SELECT COUNT(*) FROM ChkTrans",
         true,
         "frmChkRegisterAddEdit"},
        // The registration form while a global status update, then a
        // registration export, run at workstation 1.
        {"Registration",
         "frmRegis",
         "athlete",
         {kRegistered},
         none,
         {"UPDATE AthleteZT SET NRCDX_status = 'R', batch_no = 0 WHERE ath_no = (SELECT MIN(ath_no) FROM AthleteZT)"},
         [](QWidget &w) { typeInto(w, "txtYear", QStringLiteral("2030")); },
         {"cmdSave_0"},
         {{kRegistration, QStringLiteral("R|0|0")}},
         {{kRegistration, QStringLiteral("R|0|0")}},
         "DELETE FROM AthleteZT WHERE ath_no = (SELECT MIN(ath_no) FROM AthleteZT)",
         "SELECT COUNT(*) FROM AthleteZT",
         true,
         nullptr,
         "Renew Registration batch to 0 to be included on the next Export"},
        {"RegistrationExported",
         "frmRegis",
         "athlete",
         {kRegistered},
         none,
         {"UPDATE AthleteZT SET batch_no = 7 WHERE ath_no = (SELECT MIN(ath_no) FROM AthleteZT)"},
         [](QWidget &w) { typeInto(w, "txtYear", QStringLiteral("2030")); },
         {"cmdSave_0"},
         {{kRegistration, QStringLiteral("N|7|0")}},
         {{kRegistration, QStringLiteral("N|7|0")}},
         nullptr,
         nullptr,
         true,
         nullptr,
         "Renew Registration batch to 0 to be included on the next Export"},
        // Cells and ticks of lists stored as they are typed or clicked: one
        // field of the row, by its key. A row deleted meanwhile takes nothing.
        {"BrowserAthleteFacility",
         "frmFamily",
         "athlete",
         {kInFirstFacility,
          "UPDATE AthleteZT SET facility_abbr = 'B', pay_code = '' WHERE last_name = 'Fitzgerald-Hernandez'"},
         none,
         {"UPDATE AthleteZT SET pay_code = 'SW' WHERE last_name = 'Fitzgerald-Hernandez'"},
         [](QWidget &w) { typeInCell(w, "TDBGridAthTran", QStringLiteral("Fitzgerald-Hernandez"), 6, "NP"); },
         {},
         {{"SELECT facility_abbr || '|' || pay_code FROM AthleteZT WHERE last_name = 'Fitzgerald-Hernandez'",
           QStringLiteral("NP|SW")}},
         {}},
        // A transaction ticked in the reconciliation list: its status is
        // stored as it is clicked.
        {"ReconcileTick",
         "frmChkReconcileList",
         "check or deposit",
         {kHardwareCheck, kHardwareSplit},
         none,
         {"UPDATE ChkTrans SET check_note = 'paint and brushes' WHERE check_desc = 'Harbour Hardware'"},
         [](QWidget &w) { clickCell(w, "TDBGridRec", QStringLiteral("Harbour Hardware"), 2); },
         {},
         {{"SELECT check_stat || '|' || check_note FROM ChkTrans WHERE check_desc = 'Harbour Hardware'",
           QStringLiteral("*|paint and brushes")}},
         {}},
        {"SpeedAddAmount",
         "frmFamSpeedAdd",
         "account",
         {kInFirstFacility},
         none,
         {"UPDATE Family SET primary_city = 'Salem' WHERE acct_no = 101"},
         [](QWidget &w) { typeInCell(w, "TDBGridFamily", QStringLiteral("101"), 2, "70"); },
         {},
         {{"SELECT speedaddamount_1 || '|' || primary_city FROM Family WHERE acct_no = 101",
           QStringLiteral("700000|Salem")}},
         {}},
        {"InvoicesAccountTick",
         "frmRptInvoices",
         "account",
         {kInFirstFacility},
         none,
         {"UPDATE Family SET primary_city = 'Salem' WHERE acct_no = 101"},
         [](QWidget &w) { clickCell(w, "TDBGridFamily", QStringLiteral("101"), 1); },
         {},
         {{"SELECT isselected_1 || '|' || primary_city FROM Family WHERE acct_no = 101", QStringLiteral("1|Salem")}},
         {}},
        {"BillingAccountTick",
         "frmZudurArorera",
         "account",
         {kInFirstFacility},
         none,
         {"UPDATE Family SET primary_city = 'Salem' WHERE acct_no = 101"},
         [](QWidget &w) { clickCell(w, "TDBGridFamily", QStringLiteral("101"), 1); },
         {},
         {{"SELECT isselected_1 || '|' || primary_city FROM Family WHERE acct_no = 101", QStringLiteral("1|Salem")}},
         {}},
    };
    return windows;
}

TEST_P(CatalogRecordConflicts, AnEditSavedOverAnotherWorkstationsChangeKeepsItOrIsRefused)
{
    const RecordWindow &rw = GetParam();
    openEditor(rw, rw.other, [&](QWidget &editor) {
        rw.edit(editor);
        saveWith(editor, rw.save);
    });
    expectStored(rw.afterEdit, "after the edited save");
    const QString changed = RowChangedMessage(QString::fromUtf8(rw.what));
    if (rw.refuses)
        EXPECT_TRUE(prompter.asked.contains(changed)) << prompter.asked.join('|').toStdString();
    else
        EXPECT_EQ(prompter.asked.filter(QStringLiteral("another workstation")), QStringList());
}

TEST_P(CatalogRecordConflicts, ASaveWithoutAnEditWritesNothing)
{
    const RecordWindow &rw = GetParam();
    if (rw.save.empty())
        GTEST_SKIP() << "the window stores each click at once";
    openEditor(rw, rw.other, [&](QWidget &editor) { saveWith(editor, rw.save); });
    expectStored(rw.afterOther, "after a save without an edit");
    // Nothing asked, but the window's own question and, where the window
    // refuses, that the row was changed.
    QStringList asked = prompter.asked;
    asked.removeAll(QString::fromUtf8(rw.asks ? rw.asks : ""));
    if (rw.refuses)
        asked.removeAll(RowChangedMessage(QString::fromUtf8(rw.what)));
    EXPECT_EQ(asked, QStringList());
}

TEST_P(CatalogRecordConflicts, ASaveOfARowDeletedMeanwhileIsRefused)
{
    const RecordWindow &rw = GetParam();
    if (!rw.gone)
        GTEST_SKIP() << "the window has no row that another workstation could take away";
    qint64 left = -1;
    openEditor(rw, {rw.gone}, [&](QWidget &editor) {
        left = other->scalar(QString::fromUtf8(rw.count)).toLongLong();
        rw.edit(editor);
        saveWith(editor, rw.save);
    });
    EXPECT_EQ(other->scalar(QString::fromUtf8(rw.count)).toLongLong(), left) << "the deleted row was stored again";
    EXPECT_TRUE(prompter.asked.contains(RowGoneMessage(QString::fromUtf8(rw.what))))
        << prompter.asked.join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Windows, CatalogRecordConflicts, ::testing::ValuesIn(recordWindows()),
                         [](const ::testing::TestParamInfo<RecordWindow> &param) {
                             return std::string(param.param.name);
                         });

// ---------------------------------------------------------------------------
// The walk over the whole catalog: every window, and every editor that an
// Edit button of a window opens, is tried with one entry at a time (a box
// typed, a box ticked or an option chosen, a cell of a grid typed) and its
// OK, Accept or Save button pressed. A try whose entry or button changes
// rows that the club's tables held before (the one-row OPTIONS table aside:
// the settings rows check covers it) shows a window that saves records: it
// must be a row of the table above, or be left out below with its reason.
// Each try runs inside a transaction that is rolled back.

namespace {

// Windows that save records of the club and are not rows of the table, by
// the object name of the window whose button or cell writes, and why.
const struct
{
    const char *window;
    const char *why;
} kLeftOut[] = {
    {"frmSystem",
     "a custom field's caption edited in System Preferences is copied into every athlete's copy of it, "
     "that column alone, as the club's setting it is (the athlete editor refuses a save over it)"},
};

// Buttons that open an editor of the window's current row.
// The ways `w` opens its editors, each with its caption: its Edit and Split
// buttons (clicked), and the Split of its own menu bar where no button does it
// (triggered, as the menu does).
QList<std::pair<QString, std::function<void()>>> editTriggers(QWidget &w)
{
    QList<std::pair<QString, std::function<void()>>> edits;
    bool splitButton = false;
    for (QAbstractButton *b : w.findChildren<QAbstractButton *>()) {
        const QString text = b->text().remove(QLatin1Char('&')).trimmed();
        if (b->window() == w.window() && b->isVisible() && b->isEnabled()
            && (text.startsWith(QLatin1String("Edit")) || text == QLatin1String("Split"))) {
            splitButton = splitButton || text == QLatin1String("Split");
            edits.append({text, [b] { QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center()); }});
        }
    }
    if (!splitButton)
        if (auto *bar = w.findChild<QMenuBar *>(QString(), Qt::FindDirectChildrenOnly))
            for (QAction *a : bar->actions())
                if (a->isEnabled() && a->text().remove(QLatin1Char('&')) == QLatin1String("Split"))
                    edits.append({QStringLiteral("Split"), [a] { a->trigger(); }});
    return edits;
}

bool inOwnWindow(const QWidget &c, const QWidget &w)
{
    if (c.window() != w.window())
        return false;
    for (QWidget *p = c.parentWidget(); p && p != &w; p = p->parentWidget())
        if (qobject_cast<QComboBox *>(p) || qobject_cast<QAbstractSpinBox *>(p) || qobject_cast<QAbstractItemView *>(p))
            return false;
    return true;
}

QList<QLineEdit *> boxesOf(QWidget &w)
{
    QList<QLineEdit *> boxes;
    for (QLineEdit *box : w.findChildren<QLineEdit *>())
        if (inOwnWindow(*box, w))
            boxes << box;
    return boxes;
}

QList<QAbstractButton *> ticksOf(QWidget &w)
{
    QList<QAbstractButton *> ticks;
    for (QAbstractButton *b : w.findChildren<QAbstractButton *>())
        if ((qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b)) && inOwnWindow(*b, w))
            ticks << b;
    return ticks;
}

// The cells of the first row of every list of the window that take typing
// or a tick.
QList<QPair<QTableView *, int>> cellsOf(QWidget &w)
{
    QList<QPair<QTableView *, int>> cells;
    for (QTableView *view : w.findChildren<QTableView *>()) {
        if (view->window() != w.window() || !view->model() || view->model()->rowCount() == 0)
            continue;
        for (int c = 0; c < view->model()->columnCount(); ++c) {
            const QModelIndex i = view->model()->index(0, c);
            if (!view->isColumnHidden(c) && ((i.flags() & Qt::ItemIsEditable) || i.data(Qt::CheckStateRole).isValid()))
                cells.append({view, c});
        }
    }
    return cells;
}

// The rows of each table of the club (OPTIONS aside) that are no longer
// there as they were: changed or deleted.
QStringList overwrittenTables(const QMap<QString, QStringList> &before, const QMap<QString, QStringList> &after)
{
    QStringList tables;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (it.key().compare(QLatin1String("OPTIONS"), Qt::CaseInsensitive) == 0)
            continue;
        QStringList left = after.value(it.key());
        for (const QString &row : it.value())
            if (!left.removeOne(row)) {
                tables << it.key();
                break;
            }
    }
    return tables;
}

// Opens a window afresh and runs the look on it.
using Look = std::function<void(QWidget &)>;
using Opener = std::function<void(const Look &)>;

struct Finding
{
    QString path;   // the catalog's key and the buttons on the way
    QString writer; // the object name of the window that wrote
    QString entry;  // what was entered
    QStringList tables;
};

} // namespace

class CatalogRecordSaves : public CatalogCancellingTest
{
protected:
    void SetUp() override
    {
        CatalogCancellingTest::SetUp();
        gDataDB->execute(QStringLiteral("UPDATE AthleteZT SET facility_abbr = 'NP'"));
        // The table's rows, so that every list has a row to edit.
        for (const RecordWindow &rw : recordWindows())
            for (const char *sql : rw.prepare)
                gDataDB->execute(QString::fromUtf8(sql));
        looking.agree = true;
    }

    // Opens the window inside transactions of both databases, runs `look`
    // on it, then `after` once the window has gone, and rolls everything back.
    void trial(const Opener &open, const Look &look, const std::function<void()> &after = {})
    {
        const QString openPath = gDBPath;
        const auto restorePath = qScopeGuard([&] { gDBPath = openPath; });
        // The account browser keeps its ticks in a file of its own.
        QFile prefs(FamilyPrefsPath());
        const std::optional<QByteArray> prefsBefore =
            prefs.open(QIODevice::ReadOnly) ? std::optional(prefs.readAll()) : std::nullopt;
        prefs.close();
        const auto restorePrefs = qScopeGuard([&] {
            if (!prefsBefore) {
                QFile::remove(prefs.fileName());
            } else if (prefs.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                prefs.write(*prefsBefore);
                prefs.close();
            }
        });
        db::Transaction club(*gDataDB);
        db::Transaction workstation(*gSysDB);
        open(look);
        if (after)
            after();
        workstation.rollback();
        club.rollback();
    }

    // Enters one thing, the `entry`-th of the boxes, then the ticks, then
    // the cells (nothing when it is -1), and presses the storing button.
    // Returns what was entered (nothing when the entry cannot be made); the
    // rows as they stood before are kept in `before`.
    QString enterAndStore(QWidget &w, qsizetype entry)
    {
        const QPointer<QWidget> alive(&w);
        listsRead(w);
        before = clubRows();
        const QList<QLineEdit *> boxes = boxesOf(w);
        const QList<QAbstractButton *> ticks = ticksOf(w);
        const QList<QPair<QTableView *, int>> cells = cellsOf(w);
        QString entered = QStringLiteral("nothing");
        if (entry < 0) {
            // OK as the window opened.
        } else if (entry < boxes.size()) {
            QLineEdit &box = *boxes[entry];
            bringForward(box);
            if (!box.isVisible() || !box.isEnabled() || box.isReadOnly())
                return {};
            entered = QStringLiteral("box ") + box.objectName();
            if (qobject_cast<ui::DateBox *>(&box))
                TypeAsUser(box, FormatShortDate(QDate(2024, 10, 15)));
            else if (qobject_cast<ui::MoneyEdit *>(&box))
                TypeAsUser(box, QStringLiteral("43.21"));
            else
                TypeAsUser(box, box.text().left(1) + QLatin1Char('7'));
            settle();
        } else if ((entry -= boxes.size()) < ticks.size()) {
            QAbstractButton &tick = *ticks[entry];
            bringForward(tick);
            // An option already chosen is not chosen again.
            if (!tick.isVisible() || !tick.isEnabled() || (tick.isChecked() && !qobject_cast<QCheckBox *>(&tick)))
                return {};
            entered = QStringLiteral("tick ") + tick.objectName();
            QTest::mouseClick(&tick, Qt::LeftButton, {}, tick.rect().center());
            settle();
        } else if ((entry -= ticks.size()) < cells.size()) {
            auto [view, column] = cells[entry];
            bringForward(*view);
            const QModelIndex cell = view->model()->index(0, column);
            entered = QStringLiteral("cell %1 of %2").arg(column).arg(view->objectName());
            if (cell.flags() & Qt::ItemIsEditable) {
                QWidget *editor = openCell(*view, cell);
                typeOver(editor ? *editor : *view, QStringLiteral("7"));
            } else {
                clickIndex(*view, cell);
            }
        } else {
            return {};
        }
        if (alive)
            listsRead(w);
        if (alive)
            if (QAbstractButton *button = storingButton(w, true)) {
                QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
                settle();
            }
        if (alive)
            listsRead(w);
        leave(alive);
        return entered;
    }

    // A dialog still open after a try is closed as Cancel closes it, asking nothing.
    static void leave(const QPointer<QWidget> &w)
    {
        if (auto *dialog = qobject_cast<QDialog *>(w.data()); dialog && dialog->isVisible())
            dialog->done(QDialog::Rejected);
    }

    // Tries the window that `open` opens, entry by entry, until one try
    // writes; then the editors that its Edit and Split buttons open (one
    // level deep).
    void walk(const QString &path, const Opener &open, bool editors)
    {
        qsizetype entries = 0;
        QStringList edits;
        trial(open, [&](QWidget &w) {
            listsRead(w);
            entries = boxesOf(w).size() + ticksOf(w).size() + cellsOf(w).size();
            for (const auto &edit : editTriggers(w))
                edits << edit.first;
            leave(&w);
        });
        for (qsizetype entry = -1; entry < entries; ++entry) {
            std::optional<Finding> found;
            QString writer, entered;
            trial(
                open,
                [&](QWidget &w) {
                    writer = w.objectName();
                    entered = enterAndStore(w, entry);
                },
                [&] {
                    // What the window wrote, also once it closed (a list that
                    // stores what its editor gave back).
                    const QStringList tables = overwrittenTables(before, clubRows());
                    if (!entered.isEmpty() && !tables.isEmpty())
                        found = Finding{path, writer, entered, tables};
                });
            if (found) {
                findings << *found;
                break;
            }
        }
        if (!editors)
            return;
        for (qsizetype e = 0; e < edits.size(); ++e) {
            const Opener viaEdit = [&, e](const Look &look) {
                open([&](QWidget &w) {
                    const auto triggers = editTriggers(w);
                    if (e >= triggers.size())
                        return;
                    bool looked = false;
                    ui::ScopedModalDriver driver([&](QDialog &dialog) {
                        if (looked)
                            return int(QDialog::Rejected);
                        looked = true;
                        dialog.setResult(QDialog::Rejected);
                        dialog.show();
                        settle();
                        look(dialog);
                        dialog.hide();
                        return dialog.result();
                    });
                    const bool storing = storingButton(w, true) != nullptr;
                    triggers[e].second();
                    settle();
                    // An editor that is a panel of the window shows its button there.
                    if (!looked && !storing && storingButton(w, true))
                        look(w);
                    leave(&w);
                });
            };
            walk(path + QStringLiteral(" > ") + edits[e], viaEdit, false);
        }
    }

    QMap<QString, QStringList> before;
    QList<Finding> findings;
};

TEST_F(CatalogRecordSaves, EveryWindowThatSavesRecordsIsARowOfTheTableOrLeftOutWithItsReason)
{
    ui::ScopedPrompter answering(looking);
    QSet<QString> covered;
    for (const RecordWindow &rw : recordWindows())
        covered << editorOf(rw);
    for (const auto &l : kLeftOut)
        covered << QString::fromLatin1(l.window);
    for (const WindowEntry &entry : windowCatalog()) {
        if (okLeavesTheClub(entry.key))
            continue;
        SCOPED_TRACE(entry.key.toStdString());
        walk(
            entry.key, [&](const Look &look) { openAndLook(entry, look); }, true);
    }
    QSet<QString> writers;
    for (const Finding &f : findings) {
        writers << f.writer;
        EXPECT_TRUE(covered.contains(f.writer))
            << f.path.toStdString() << ": " << f.writer.toStdString() << " writes rows of "
            << f.tables.join(QStringLiteral(", ")).toStdString() << " (" << f.entry.toStdString()
            << "); it is neither a row of the table nor left out";
    }
    // The walk finds what the table and the list name: a name that no
    // window answers to any more is out of date.
    for (const QString &name : covered)
        EXPECT_TRUE(writers.contains(name)) << name.toStdString() << " writes nothing that the walk finds";
}

} // namespace zt::test
