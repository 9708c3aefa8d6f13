// Every editable column of every grid of the window catalog, driven through
// the real view. Values: stored values of every kind (the widest, finer than
// a cent, empty, outside the range that may be typed) are passed through by
// mouse clicks and by Tab without typing, the window is saved or left as it
// is, and what the database holds afterwards is what it held before, with no
// message shown; typed out of range, an amount is still refused with its
// message. Widths: one character more than a text column's field holds,
// typed key by key and ended with Enter, is cut at the field's width, with
// no error shown.
#include "core/club_options.h"
#include "core/session_state.h"
#include "languages/translation_db.h"
#include "languages/translations.h"
#include "platform/array/grid_array.h"
#include "platform/db/statement.h"
#include "platform/grid/frozen_columns_view.h"
#include "schema/club_tables.h"
#include "shell/code_lists.h"
#include "transactions/split_rows.h"
#include "transactions/transaction_store.h"
#include "transactions/ui/split_dialog.h"
#include "windows/catalog_fixture.h"

#include <QAbstractButton>
#include <QScopeGuard>
#include <QTableView>

#include <set>
#include <tuple>

namespace zt::test {

namespace {

// What an editable column holds.
enum class Kind {
    Text,   // a text field, typed as it is stored
    Amount, // an amount checked against a range when typed
    Age,    // a whole number of years
    Pick,   // a name picked from a list (or typed to match one)
};

// One editable column of a grid of the catalog (view column) and the stored
// field it shows, where it shows one.
struct EditableColumn
{
    const char *key;
    const char *grid;
    int column;
    Kind kind;
    const char *table = nullptr;
    const char *field = nullptr;
    // The button that stores what was typed, where the grid does not store a
    // cell as it is left.
    const char *save = nullptr;
};

std::vector<EditableColumn> editableColumns()
{
    std::vector<EditableColumn> list{
        {"frmFamily", "TDBGridAthTran", 6, Kind::Text, "AthleteZT", "facility_abbr"},
        {"frmFamily", "TDBGridAthTran", 7, Kind::Text, "AthleteZT", "pay_code"},
        {"frmFamSpeedAdd", "TDBGridFamily", 2, Kind::Amount},
        {"frmFamTranSplit.checkbook", "TDBGridDesc", 1, Kind::Pick},
        {"frmFamTranSplit.checkbook", "TDBGridDesc", 2, Kind::Pick},
        {"frmFamTranSplit.checkbook", "TDBGridDesc", 3, Kind::Amount},
        {"frmFamTranSplit.invoice", "TDBGridDesc", 2, Kind::Pick},
        {"frmFamTranSplit.invoice", "TDBGridDesc", 3, Kind::Amount},
        {"frmAgeGroups", "TDBGridMultiAge", 1, Kind::Age, "AGEGROUPS", "low_age"},
        {"frmAgeGroups", "TDBGridMultiAge", 2, Kind::Age, "AGEGROUPS", "high_age"},
        {"frmLanguage", "TDBGridLang", 1, Kind::Text},
        {"frmZTGroupsSelect.employees", "TDBGridGrp", 2, Kind::Text, "ChkEmployeeList", "social_sec", "cmdOk"},
    };
    const char *const fees[] = {"std_1", "std_2", "std_3", "std_4", "std_5"};
    for (int k = 0; k < 5; ++k) {
        list.push_back({"frmZudurArorera", "TDBGridStdFees", 2 + k, Kind::Amount, "GroupPayCodes", fees[k]});
        list.push_back({"frmZudurArorera", "TDBGridSpecFees", 1 + k, Kind::Amount, "SpecialPayCodes", fees[k]});
    }
    static const QByteArray months[12] = {"month_1", "month_2", "month_3", "month_4",  "month_5",  "month_6",
                                          "month_7", "month_8", "month_9", "month_10", "month_11", "month_12"};
    for (int m = 0; m < 12; ++m)
        list.push_back({"frmChkBudgetEdit", "TDBGridBudget", 2 + m, Kind::Amount, "ChkCategories", months[m].data()});
    return list;
}

// The grid of that name in `w`: a table view, or the view of a grid with
// frozen columns that shows `column`.
QTableView *gridView(QWidget &w, const char *name, int column)
{
    QWidget *grid = w.findChild<QWidget *>(QString::fromLatin1(name));
    if (!grid)
        return nullptr;
    if (auto *frozen = qobject_cast<FrozenColumnsView *>(grid))
        return frozen->frozenView()->isColumnHidden(column) ? frozen->mainView() : frozen->frozenView();
    return qobject_cast<QTableView *>(grid);
}

// The name a grid goes by: a view of a grid with frozen columns by its grid's.
QString gridName(const QAbstractItemView &view)
{
    if (auto *frozen = qobject_cast<FrozenColumnsView *>(view.parentWidget()))
        return frozen->objectName();
    return view.objectName();
}

QWidget *openEditor(QAbstractItemView &view, const QModelIndex &index)
{
    return view.indexWidget(index);
}

// The key goes where the user's key goes: to the cell's open editor, else
// to the widget with the focus, else to the view.
void pressKey(QAbstractItemView &view, const QModelIndex &index, Qt::Key key)
{
    QWidget *target = openEditor(view, index);
    if (!target)
        target = QApplication::focusWidget() ? QApplication::focusWidget() : &view;
    QTest::keyClick(target, key);
    settle();
}

// Clicks the cell with the mouse; where the click opens no editor (a grid
// that opens its cells by key), F2 opens it as a user does to go into it.
void clickCell(QTableView &view, const QModelIndex &index)
{
    clickIndex(view, index);
    if (!openEditor(view, index) && (index.flags() & Qt::ItemIsEditable)) {
        QTest::keyClick(&view, Qt::Key_F2);
        settle();
    }
}

void activate(QWidget &w)
{
    w.show();
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    settle();
}

void clickButton(QWidget &w, const char *name)
{
    auto *b = w.findChild<QAbstractButton *>(QString::fromLatin1(name));
    ASSERT_TRUE(b) << "no " << name;
    ASSERT_TRUE(b->isVisible() && b->isEnabled()) << name;
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    settle();
}

// A grid of the catalog with the stored values its columns are tried with.
struct GridCase
{
    const char *key;
    const char *grid;
    // Stores the value in the fields the grid shows (nothing: as the sample
    // club has them).
    std::function<void(const QVariant &value)> seed;
    std::vector<QVariant> values;
    // What must not change, read back from the database.
    std::function<QStringList()> snapshot;
    // The button that saves or leaves the window as the window does.
    const char *leave;
    // Opens the window (by default its catalog entry).
    std::function<QWidget *(frmMDI &)> open = {};
    // The rows whose cells are passed through.
    int rows = 2;
    // A typed entry out of the column's range and the refusal it meets.
    const char *refusedEntry = nullptr;
    const char *refusal = nullptr;
};

QString valueText(const QVariant &v)
{
    return v.isNull() ? QStringLiteral("NULL") : v.toString();
}

// Every value of the fields, row by row, as the database holds them.
QStringList fieldSnapshot(const char *table, const QStringList &fields)
{
    QStringList values;
    for (const QString &f : fields) {
        const db::ResultSet rows = gDataDB->select(
            QStringLiteral("SELECT \"%1\" FROM \"%2\" ORDER BY rowid").arg(f, QString::fromLatin1(table)));
        for (const QVariantList &row : rows.rows)
            values << f + QLatin1Char('=') + valueText(row[0]);
    }
    return values;
}

QStringList fieldsOf(const char *key, const char *grid)
{
    QStringList fields;
    for (const EditableColumn &c : editableColumns())
        if (QByteArray(c.key) == key && QByteArray(c.grid) == grid && c.field)
            fields << QString::fromLatin1(c.field);
    return fields;
}

void storeInFields(const char *table, const QStringList &fields, const QVariant &value)
{
    for (const QString &f : fields)
        gDataDB->execute(QStringLiteral("UPDATE \"%1\" SET \"%2\" = ?").arg(QString::fromLatin1(table), f), {value});
}

QVariant money(qint64 raw)
{
    return QVariant::fromValue(Money::fromRaw(raw));
}

const QVariant kNull = QVariant(QMetaType::fromType<qint64>());

// The split rows a split window is opened on (kept for the snapshot).
GridArray gSplitRows;

QWidget *openSplit(frmMDI &frame, const QString &type)
{
    auto *d = new frmFamTranSplit(&frame);
    // The transaction's amount is what the rows add up to: OK asks nothing.
    d->DebitAmount = ComputeSplitTotals(gSplitRows, Money(), Money()).total;
    d->InvSub = &gSplitRows;
    d->FormType = type;
    d->load();
    return d;
}

void seedSplit(const QVariant &value)
{
    ClearSplitRows(gSplitRows);
    const QString text = value.toString();
    for (int r = 1; r <= 2; ++r) {
        gSplitRows.setValue(r, SplitColCategory, QStringLiteral("Category No Longer Listed"));
        gSplitRows.setValue(r, SplitColSubcat, QStringLiteral("Gone"));
        gSplitRows.setValue(r, SplitColAmount, text);
    }
}

QStringList splitSnapshot()
{
    QStringList cells;
    for (int r = gSplitRows.rowLower(); r <= gSplitRows.rowUpper(); ++r)
        for (int c = gSplitRows.colLower(); c <= gSplitRows.colUpper(); ++c)
            cells << gSplitRows.value(r, c).toString();
    return cells;
}

QStringList translationSnapshot()
{
    QStringList texts;
    for (const lang::TranslationEntry &e : lang::LoadTranslations(*lang::gLangDB, true, gLanguage))
        texts << e.translation;
    return texts;
}

// A case of a grid whose editable columns are fields of `table` read back
// whole; `prepare` readies the rows first.
GridCase fieldsGrid(const char *key, const char *grid, const char *table, std::function<void()> prepare,
                    std::vector<QVariant> values, const char *leave, int rows, const char *refusedEntry,
                    const char *refusal)
{
    return {key,
            grid,
            [=](const QVariant &v) {
                if (prepare)
                    prepare();
                storeInFields(table, fieldsOf(key, grid), v);
            },
            std::move(values),
            [=] { return fieldSnapshot(table, fieldsOf(key, grid)); },
            leave,
            {},
            rows,
            refusedEntry,
            refusal};
}

std::vector<GridCase> gridCases()
{
    // Fees take 0.00 to 9,999.99, budget months 0.00 to 99,999.00.
    const std::vector<QVariant> fees{money(99999900), money(123450), kNull, money(123450000), money(-50000)};
    const std::vector<QVariant> budget{money(999990000), money(123456), kNull, money(1234567800), money(-50000)};
    std::vector<GridCase> list;
    list.push_back({"frmFamily",
                    "TDBGridAthTran",
                    [](const QVariant &v) {
                        // Each field at its width, where the value is a text.
                        for (const char *f : {"facility_abbr", "pay_code"}) {
                            const int width = ClubTextFieldSize(club::AthleteZT, QString::fromLatin1(f));
                            storeInFields("AthleteZT", {QString::fromLatin1(f)},
                                          v.isNull() ? v : QVariant(v.toString().left(width)));
                        }
                    },
                    {kNull, QString(), QStringLiteral("WWWW"), QStringLiteral("n")},
                    [] { return fieldSnapshot("AthleteZT", fieldsOf("frmFamily", "TDBGridAthTran")); },
                    nullptr});
    list.push_back(fieldsGrid(
        "frmZudurArorera", "TDBGridStdFees", "GroupPayCodes",
        [] {
            gDataDB->execute(QStringLiteral("DELETE FROM GroupPayCodes"));
            gDataDB->execute(
                QStringLiteral("INSERT INTO GroupPayCodes (group_abbr, subgroup_abbr) VALUES ('SR', ' ')"));
        },
        fees, "SSCStdTool_6", 1, "12345", "Fees must be between 0.00 and 9,999.99"));
    list.push_back(fieldsGrid("frmZudurArorera", "TDBGridSpecFees", "SpecialPayCodes", {}, fees, "SSCSpecTool_6", 1,
                              "12345", "Fees must be between 0.00 and 9,999.99"));
    list.push_back(fieldsGrid("frmChkBudgetEdit", "TDBGridBudget", "ChkCategories", {}, budget, "cmdOk", 2, "123456.78",
                              "Amounts must be between 0.00 and 99,999.00"));
    // Opening Speed Add clears the user's amounts: they stay as the open leaves them.
    list.push_back(
        {"frmFamSpeedAdd",
         "TDBGridFamily",
         [](const QVariant &v) { storeInFields("Family", {QStringLiteral("speedaddamount_%1").arg(gUserRow + 1)}, v); },
         {money(123456), kNull},
         [] { return fieldSnapshot("Family", {QStringLiteral("speedaddamount_%1").arg(gUserRow + 1)}); },
         "SSCTool_6",
         {},
         2,
         "12345",
         "Amounts must be between -9,999.00 and 9,999.00"});
    for (const char *type : {"C", "I"}) {
        list.push_back({QByteArray(type) == "C" ? "frmFamTranSplit.checkbook" : "frmFamTranSplit.invoice",
                        "TDBGridDesc",
                        seedSplit,
                        {QStringLiteral("99,999,999.99"), QString(), QStringLiteral("123,456,789,012.34")},
                        splitSnapshot,
                        "cmdOk",
                        [type](frmMDI &frame) { return openSplit(frame, QString::fromLatin1(type)); },
                        2});
    }
    // Stored ages its OK keeps: the groups are checked whole when it saves.
    list.push_back({"frmAgeGroups",
                    "TDBGridMultiAge",
                    [](const QVariant &v) {
                        gDataDB->execute(QStringLiteral("DELETE FROM AGEGROUPS"));
                        gDataDB->execute(QStringLiteral("INSERT INTO AGEGROUPS (low_age, high_age) VALUES (?, 12)"),
                                         {v});
                        gDataDB->execute(QStringLiteral("INSERT INTO AGEGROUPS (low_age, high_age) VALUES (13, 109)"));
                    },
                    {QVariant(0), QVariant(9)},
                    [] { return fieldSnapshot("AGEGROUPS", fieldsOf("frmAgeGroups", "TDBGridMultiAge")); },
                    "cmdOk"});
    // Ages out of range, left by Cancel.
    list.push_back({"frmAgeGroups",
                    "TDBGridMultiAge",
                    [](const QVariant &v) {
                        gDataDB->execute(QStringLiteral("DELETE FROM AGEGROUPS"));
                        gDataDB->execute(QStringLiteral("INSERT INTO AGEGROUPS (low_age, high_age) VALUES (?, 150)"),
                                         {v});
                    },
                    {QVariant(120)},
                    [] { return fieldSnapshot("AGEGROUPS", fieldsOf("frmAgeGroups", "TDBGridMultiAge")); },
                    "cmdCancel",
                    {},
                    1,
                    "150",
                    "Ages limited to 0 to 109 !"});
    list.push_back({"frmLanguage", "TDBGridLang", nullptr, {QVariant()}, translationSnapshot, "cmdOk"});
    // The payroll employees' numbers, as the numbers' field holds them at
    // its width, with a leading blank, empty and missing; OK stores the list.
    list.push_back(fieldsGrid("frmZTGroupsSelect.employees", "TDBGridGrp", "ChkEmployeeList", {},
                              {QStringLiteral(" 123-45-678"), kNull, QString(), QStringLiteral("123-45-6789")}, "cmdOk",
                              2, nullptr, nullptr));
    return list;
}

class CatalogGrids : public CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        startWithNewClub();
        fillClub();
        // A group with fees, a special fee code and a checkbook category to budget.
        gDataDB->execute(
            QStringLiteral("INSERT INTO GroupCodes (\"ABBR\", \"DESC\", \"TYPE\") VALUES ('SR', 'Senior', 0)"));
        gDataDB->execute(QStringLiteral("INSERT INTO SpecialPayCodes (pay_code) VALUES ('SWIM')"));
        if (gDataDB->scalar(QStringLiteral("SELECT COUNT(*) FROM ChkCategories")).toInt() == 0)
            gDataDB->execute(
                QStringLiteral("INSERT INTO ChkCategories (cat_desc, income_expense) VALUES ('Pool Rental', 'X')"));
        ASSERT_NO_FATAL_FAILURE(addPayroll());
        LoadCodeLists(*gDataDB);
        showMainWindow();
    }

    // A checkbook account whose checks pay two employees their gross pay,
    // so that the payroll employee picker lists them.
    static void addPayroll()
    {
        db::Database &club = *gDataDB;
        club.execute(QStringLiteral("INSERT INTO ChkAccount (acct_name, acct_type) VALUES ('Operating', 'B')"));
        const qint64 acct = club.lastInsertRowId();
        // A new club has the category Payroll and a salary subcategory.
        const QVariant payroll =
            club.scalar(QStringLiteral("SELECT cat_ptr FROM ChkCategories WHERE cat_desc = 'Payroll'"));
        const QVariant salary =
            club.scalar(QStringLiteral("SELECT sub_ptr FROM ChkSubCategories WHERE sub_desc LIKE '%Salary%'"));
        ASSERT_TRUE(payroll.isValid() && salary.isValid());
        for (const char *name : {"Avery Quinn", "Blake Morgan"}) {
            club.execute(QStringLiteral("INSERT INTO ChkTrans (acct_no, check_date, check_number, check_desc, "
                                        "debit_amount, credit_amount, check_stat) VALUES (?, ?, 0, ?, ?, 0, ' ')"),
                         {acct, QDate(2026, 3, 1), QString::fromLatin1(name), money(5000000)});
            club.execute(QStringLiteral("INSERT INTO ChkSplitTran (acct_no, splittran_ptr, split_order, cat_ptr, "
                                        "sub_ptr, split_amount, trans_fer, trans_link) VALUES (?, ?, 1, ?, ?, ?, 0, "
                                        "0)"),
                         {acct, club.lastInsertRowId(), payroll, salary, money(5000000)});
            club.execute(QStringLiteral("INSERT INTO ChkEmployeeList (employee_name, social_sec, yes_include) "
                                        "VALUES (?, ' ', 0)"),
                         {QString::fromLatin1(name)});
        }
    }

    // Opens the case's window shown and active; nullptr (a failure) when it does not open.
    QWidget *open(const GridCase &c)
    {
        QWidget *w = c.open ? c.open(*window) : catalogEntry(QString::fromLatin1(c.key)).open(*window);
        if (!w) {
            ADD_FAILURE() << c.key << " did not open";
            return nullptr;
        }
        activate(*w);
        if (QWidget *grid = w->findChild<QWidget *>(QString::fromLatin1(c.grid)))
            bringForward(*grid);
        settle();
        return w;
    }

    static void close(QWidget *w)
    {
        if (!w)
            return;
        QPointer<QWidget> guard(w);
        if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
            sub->close();
        else
            w->close();
        settle();
        delete guard.data();
        settle();
    }

    // Every editable cell of the case's grid in its first rows.
    std::vector<std::pair<QTableView *, QModelIndex>> cells(QWidget &w, const GridCase &c)
    {
        std::vector<std::pair<QTableView *, QModelIndex>> out;
        for (const EditableColumn &col : editableColumns()) {
            if (QByteArray(col.key) != c.key || QByteArray(col.grid) != c.grid)
                continue;
            QTableView *view = gridView(w, c.grid, col.column);
            if (!view || !view->model()) {
                ADD_FAILURE() << c.key << ": no grid " << c.grid;
                return out;
            }
            for (int r = 0; r < std::min(c.rows, view->model()->rowCount()); ++r)
                out.emplace_back(view, view->model()->index(r, col.column));
        }
        if (out.empty())
            ADD_FAILURE() << c.key << " " << c.grid << ": no editable cell";
        return out;
    }
};

} // namespace

// The catalog's grids: every column that takes typing is in the table above,
// and every column of the table takes typing on the sample club.
TEST_F(CatalogGrids, TheTableHoldsEveryEditableColumn)
{
    ui::ScopedPrompter answering(looking);
    std::set<std::tuple<QString, QString, int>> found;
    for (const WindowEntry &entry : windowCatalog()) {
        const QString openPath = gDBPath;
        const auto restorePath = qScopeGuard([&] { gDBPath = openPath; });
        openAndLook(entry, [&](QWidget &w) {
            const auto collect = [&] {
                for (QAbstractItemView *view : w.findChildren<QAbstractItemView *>()) {
                    auto *table = qobject_cast<QTableView *>(view);
                    // A list whose cells never open for typing (its items editable or not).
                    if (!table || !table->model() || table->editTriggers() == QAbstractItemView::NoEditTriggers)
                        continue;
                    QAbstractItemModel &m = *table->model();
                    for (int col = 0; col < m.columnCount(); ++col)
                        for (int r = 0; r < std::min(3, m.rowCount()); ++r)
                            if (!table->isColumnHidden(col) && (m.index(r, col).flags() & Qt::ItemIsEditable))
                                found.insert({entry.key, gridName(*table), col});
                }
            };
            collect();
            for (QTabWidget *tabs : w.findChildren<QTabWidget *>()) {
                const int shown = tabs->currentIndex();
                for (int i = 0; i < tabs->count(); ++i) {
                    tabs->setCurrentIndex(i);
                    settle();
                    collect();
                }
                tabs->setCurrentIndex(shown);
                settle();
            }
        });
    }
    std::set<std::tuple<QString, QString, int>> listed;
    for (const EditableColumn &c : editableColumns())
        listed.insert({QString::fromLatin1(c.key), QString::fromLatin1(c.grid), c.column});
    for (const auto &[key, grid, column] : found)
        EXPECT_TRUE(listed.count({key, grid, column}))
            << key.toStdString() << " " << grid.toStdString() << " column " << column << " is not in the table";
    for (const auto &[key, grid, column] : listed)
        EXPECT_TRUE(found.count({key, grid, column}))
            << key.toStdString() << " " << grid.toStdString() << " column " << column << " takes no typing";
}

TEST_F(CatalogGrids, CellsPassedThroughKeepTheirStoredValues)
{
    ui::ScopedPrompter answering(looking);
    for (const GridCase &c : gridCases()) {
        for (const QVariant &value : c.values) {
            SCOPED_TRACE(std::string(c.key) + " " + c.grid + " with " + valueText(value).toStdString());
            if (c.seed)
                c.seed(value);
            looking.asked.clear();
            QWidget *w = open(c);
            if (!w)
                continue;
            const QStringList before = c.snapshot();
            // Each cell clicked with the mouse, then left by Tab, which
            // enters the next cell as the grid moves on; nothing typed.
            for (const auto &[view, index] : cells(*w, c)) {
                clickCell(*view, index);
                pressKey(*view, index, Qt::Key_Tab);
            }
            EXPECT_EQ(looking.asked, QStringList()) << "a cell passed through asks nothing";
            if (c.leave)
                clickButton(*w, c.leave);
            close(w);
            EXPECT_EQ(c.snapshot(), before);
            EXPECT_EQ(looking.asked, QStringList()) << looking.asked.join('|').toStdString();
        }
    }
}

// A typed amount out of its column's range is still refused, with the
// column's own message.
TEST_F(CatalogGrids, TypedAmountsOutOfRangeAreStillRefused)
{
    ui::ScopedPrompter answering(looking);
    for (const GridCase &c : gridCases()) {
        if (!c.refusedEntry)
            continue;
        SCOPED_TRACE(std::string(c.key) + " " + c.grid);
        if (c.seed)
            c.seed(c.values.front());
        QWidget *w = open(c);
        if (!w)
            continue;
        const auto all = cells(*w, c);
        if (!all.empty()) {
            const auto &[view, index] = all.front();
            clickCell(*view, index);
            looking.asked.clear();
            for (QChar ch : QString::fromLatin1(c.refusedEntry))
                QTest::keyClick(openEditor(*view, index) ? openEditor(*view, index) : QApplication::focusWidget(),
                                ch.toLatin1());
            pressKey(*view, index, Qt::Key_Tab);
            EXPECT_TRUE(looking.asked.contains(QString::fromLatin1(c.refusal)))
                << looking.asked.join('|').toStdString();
        }
        if (c.leave && QByteArray(c.leave) != "cmdOk")
            clickButton(*w, c.leave);
        close(w);
    }
}

// One character more than each text column's field holds, typed into its
// first cell key by key and ended with Enter: no error, and the field holds
// the typed text cut at its width.
TEST_F(CatalogGrids, TypingStopsAtTheFieldWidth)
{
    ui::ScopedPrompter answering(looking);
    for (const EditableColumn &col : editableColumns()) {
        if (col.kind != Kind::Text)
            continue;
        SCOPED_TRACE(std::string(col.key) + " " + col.grid + " column " + std::to_string(col.column));
        QWidget *w = catalogEntry(QString::fromLatin1(col.key)).open(*window);
        ASSERT_TRUE(w);
        activate(*w);
        QTableView *view = gridView(*w, col.grid, col.column);
        ASSERT_TRUE(view && view->model());
        // The translations: the first entry that has a size.
        int row = 0;
        int width = col.table ? ClubTextFieldSize(QString::fromLatin1(col.table), QString::fromLatin1(col.field)) : 0;
        QList<lang::TranslationEntry> entries;
        if (!col.table) {
            entries = lang::LoadTranslations(*lang::gLangDB, true, gLanguage);
            while (row < entries.size() && entries[row].size <= 0)
                ++row;
            ASSERT_LT(row, entries.size());
            width = entries[row].size;
        }
        ASSERT_GT(width, 0);
        const QModelIndex index = view->model()->index(row, col.column);
        view->setFocus();
        clickCell(*view, index);
        looking.asked.clear();
        const QString typed = QString(width, QLatin1Char('a')) + QLatin1Char('b');
        // Each key goes to the cell's editor (the view's, should none be open).
        for (QChar ch : typed) {
            QWidget *target = openEditor(*view, index) ? openEditor(*view, index) : view;
            QTest::keyClick(target, ch.toLatin1());
        }
        pressKey(*view, index, Qt::Key_Return);
        if (col.save)
            clickButton(*w, col.save);
        EXPECT_EQ(looking.asked, QStringList()) << "no error box";
        QString stored;
        if (col.table) {
            const db::ResultSet rows =
                gDataDB->select(QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE \"%1\" LIKE 'a%'")
                                    .arg(QString::fromLatin1(col.field), QString::fromLatin1(col.table)));
            EXPECT_EQ(rows.size(), 1) << "the typed value is stored in one row";
            stored = rows.size() == 1 ? rows.rows[0][0].toString() : QString();
            close(w);
        } else {
            clickButton(*w, "cmdOk");
            close(w);
            stored = lang::LoadTranslations(*lang::gLangDB, true, gLanguage).value(row).translation;
        }
        EXPECT_EQ(stored, QString(width, QLatin1Char('a')));
    }
}

} // namespace zt::test
