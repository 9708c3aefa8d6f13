// Codes added and renamed at another workstation (a second connection to the
// shared club file) after this one read its code lists: every drop-down and
// filter opened afterwards offers them under their names as the club holds
// them, and the default a window chooses by the one-facility rule is judged
// on the club's facilities as they stand.
#include "checkbook/accounts.h"
#include "platform/ui/multi_column_combo.h"
#include "windows/catalog_fixture.h"

#include <QComboBox>
#include <QTableView>

namespace zt::test {

namespace {

// A code's name as a list shows it: without the brackets of an account
// and the "  (Income)" after a category.
QString nameIn(QString cell)
{
    cell = cell.trimmed();
    const qsizetype side = cell.indexOf(QLatin1String("  ("));
    if (side > 0 && cell.endsWith(QLatin1Char(')')))
        cell = cell.left(side);
    if (cell.startsWith(QLatin1Char('[')) && cell.endsWith(QLatin1Char(']')))
        cell = cell.mid(1, cell.size() - 2);
    return cell;
}

// The rows of the picker that the named button opens, each as its cells.
QList<QStringList> picked(QWidget &w, const char *button)
{
    QList<QStringList> rows;
    bool shown = false;
    {
        ui::ScopedModalDriver picker([&](QDialog &d) {
            shown = true;
            auto *grid = d.findChild<QTableView *>(QStringLiteral("TDBGridGrp"));
            if (!grid || !grid->model())
                return int(QDialog::Rejected);
            const QAbstractItemModel *m = grid->model();
            for (int r = 0; r < m->rowCount(); ++r) {
                QStringList cells;
                for (int c = 0; c < m->columnCount(); ++c)
                    cells << nameIn(m->index(r, c).data().toString());
                rows << cells;
            }
            return int(QDialog::Rejected);
        });
        clickOn(w, button);
    }
    EXPECT_TRUE(shown) << button << " opened no picker";
    return rows;
}

// The rows a drop-down offers, each as its columns (a plain drop-down's
// rows are one column), or the rows of the picker a button opens.
QList<QStringList> offered(QWidget &w, const char *control)
{
    if (QLatin1String(control).startsWith(QLatin1String("cmd")))
        return picked(w, control);
    QList<QStringList> rows;
    QWidget *named = w.findChild<QWidget *>(QLatin1String(control));
    if (auto *combo = qobject_cast<ui::MultiColumnCombo *>(named)) {
        for (int r = 0; r < combo->listCount(); ++r) {
            QStringList columns;
            for (int c = 0; c < 2; ++c)
                columns << nameIn(combo->column(r, c));
            rows << columns;
        }
    } else if (auto *box = qobject_cast<QComboBox *>(named)) {
        for (int r = 0; r < box->count(); ++r)
            rows << QStringList{nameIn(box->itemText(r))};
    } else {
        ADD_FAILURE() << "no drop-down " << control << " in " << w.objectName().toStdString();
    }
    return rows;
}

bool offers(const QList<QStringList> &rows, const QString &text)
{
    for (const QStringList &columns : rows)
        if (columns.contains(text))
            return true;
    return false;
}

class CodeListsFollowTheClub : public CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        startWithNewClub();
    }
    void TearDown() override
    {
        other.reset();
        CatalogTest::TearDown();
    }

    // This workstation's club shared with another workstation, whose
    // connection `other` is.
    void shareTheClub() { other = openClubForTwoWorkstations(); }

    std::unique_ptr<db::Database> other;
};

// One table: each kind of code, added at the other workstation and then
// renamed there, against each drop-down and filter that offers it.
TEST_F(CodeListsFollowTheClub, CodesAddedAndRenamedElsewhereAreOfferedByEveryListOpenedAfterwards)
{
    fillClub();
    // The checkbook editor needs an account of this workstation's own.
    checkbook::CreateAccount(*gDataDB, QStringLiteral("Club Checking"), QStringLiteral("B"), QDate(2026, 1, 1),
                             Money());
    gLoadInvSubArray(*gDataDB);
    showMainWindow();
    shareTheClub();

    struct Where
    {
        const char *window;
        const char *control;
    };
    const struct
    {
        const char *kind;
        const char *add;    // run at the other workstation
        const char *rename; // run there afterwards
        QString added;      // what the drop-down shows for it, then after the rename
        QString renamed;
        QList<Where> where;
    } codes[] = {
        {"checkbook category",
         "INSERT INTO ChkCategories (cat_desc, income_expense) VALUES ('Fundraising', 'I')",
         "UPDATE ChkCategories SET cat_desc = 'Fund Drive' WHERE cat_desc = 'Fundraising'",
         "Fundraising",
         "Fund Drive",
         {{"frmChkRegisterAddEdit.add", "cboChkCat_0"}, {"frmChkReports", "cmdCategorySelect"}}},
        {"checkbook subcategory",
         "INSERT INTO ChkSubCategories (sub_desc) VALUES ('Raffle')",
         "UPDATE ChkSubCategories SET sub_desc = 'Silent Auction' WHERE sub_desc = 'Raffle'",
         "Raffle",
         "Silent Auction",
         {{"frmChkRegisterAddEdit.add", "cboChkCat_1"}, {"frmChkReports", "cmdCategorySelect"}}},
        {"checkbook account",
         "INSERT INTO ChkAccount (acct_name, acct_type) VALUES ('Club Savings', 'B')",
         "UPDATE ChkAccount SET acct_name = 'Reserve Fund' WHERE acct_name = 'Club Savings'",
         "Club Savings",
         "Reserve Fund",
         {{"frmChkRegisterAddEdit.add", "cboChkCat_0"}, {"frmChkReports", "cmdAccountSelect"}}},
        {"group",
         "INSERT INTO GroupCodes (ABBR, DESC, TYPE) VALUES ('PR', 'Public Relations', 0)",
         "UPDATE GroupCodes SET DESC = 'Press' WHERE ABBR = 'PR'",
         "Public Relations",
         "Press",
         {{"frmFamAddEditAth.add", "CSCboGroup_0"},
          {"frmFamily", "CSCboGroup_0"},
          {"frmRptFinancial", "CSCboGroup_0"},
          {"frmFav", "CSCboGroup_0"}}},
        {"subgroup",
         "INSERT INTO GroupCodes (ABBR, DESC, TYPE) VALUES ('MST', 'Masters', 1)",
         "UPDATE GroupCodes SET DESC = 'Master Swimmers' WHERE ABBR = 'MST'",
         "Masters",
         "Master Swimmers",
         {{"frmFamAddEditAth.add", "CSCboGroup_1"},
          {"frmFamily", "CSCboGroup_1"},
          {"frmRptFinancial", "CSCboGroup_1"}}},
        {"facility",
         "INSERT INTO PoolCodes (pool_abbr, pool_name) VALUES ('NOR', 'Norwood Pool')",
         "UPDATE PoolCodes SET pool_name = 'Norwood Lanes' WHERE pool_abbr = 'NOR'",
         "Norwood Pool",
         "Norwood Lanes",
         {{"frmFamAddEdit.add", "cboFacility_0"},
          {"frmFamAddEditAth.add", "cboFacility_0"},
          {"frmFamily", "cboFacility_0"},
          {"frmRptFinancial", "cboFacility_0"},
          {"frmFamSpeedAdd", "cboFacility_0"}}},
        {"invoice category",
         "UPDATE InvoiceCodes SET invoice_abbr = 'F', invoice_desc = 'Fundraiser' WHERE row_no = 5",
         "UPDATE InvoiceCodes SET invoice_desc = 'Fund Drive Sales' WHERE row_no = 5",
         "Fundraiser",
         "Fund Drive Sales",
         {{"frmFamSpeedAdd", "cboInvCode_0"}, {"frmZudurArorera", "cboInvCode_0"}}},
    };
    for (const auto &code : codes) {
        for (const bool renamed : {false, true}) {
            other->execute(QString::fromLatin1(renamed ? code.rename : code.add));
            const QString shown = renamed ? code.renamed : code.added;
            for (const Where &where : code.where) {
                SCOPED_TRACE(std::string(code.kind) + (renamed ? " renamed" : " added") + " in " + where.window + " "
                             + where.control);
                bool looked = false;
                openAndLook(catalogEntry(QLatin1String(where.window)), [&](QWidget &w) {
                    looked = true;
                    const QList<QStringList> rows = offered(w, where.control);
                    EXPECT_TRUE(offers(rows, shown)) << shown.toStdString() << " not offered";
                    if (renamed) {
                        EXPECT_FALSE(offers(rows, code.added)) << "the old name is still offered";
                    }
                });
                EXPECT_TRUE(looked);
            }
        }
    }
}

// "A club with one facility" has its facility chosen already in Account
// Financials and in the account browser's filter: judged on the club's
// facilities as they stand, not as they were when the lists were read.
TEST_F(CodeListsFollowTheClub, TheOneFacilityDefaultIsJudgedOnTheClubsFacilitiesAsTheyStand)
{
    // A new club has the one facility B.
    showMainWindow();
    shareTheClub();
    const struct
    {
        const char *change; // at the other workstation
        const char *chosen; // the facility chosen at the next opening ("" none)
        bool elsOffered;
    } steps[] = {
        {nullptr, "B", false},
        {"INSERT INTO PoolCodes (pool_abbr, pool_name) VALUES ('ELS', 'Elsinore Pool')", "", true},
        {"DELETE FROM PoolCodes WHERE pool_abbr = 'B'", "ELS", true},
    };
    for (const auto &step : steps) {
        if (step.change)
            other->execute(QString::fromLatin1(step.change));
        for (const char *key : {"frmRptFinancial", "frmFamily"}) {
            SCOPED_TRACE(std::string(step.change ? step.change : "as the club was read") + " / " + key);
            bool looked = false;
            openAndLook(catalogEntry(QLatin1String(key)), [&](QWidget &w) {
                looked = true;
                auto *facility = w.findChild<ui::MultiColumnCombo *>(QStringLiteral("cboFacility_0"));
                ASSERT_NE(facility, nullptr);
                EXPECT_EQ(facility->value().trimmed(), QLatin1String(step.chosen));
                EXPECT_EQ(offers(offered(w, "cboFacility_0"), QStringLiteral("ELS")), step.elsOffered);
            });
            EXPECT_TRUE(looked);
        }
    }
}

} // namespace

} // namespace zt::test
