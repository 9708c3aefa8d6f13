// Codes and names in capitals by the program's one upper case, typed into
// the real windows: a code typed in small letters is shown and stored in
// capitals of the same width (ß stays ß and never becomes SS past the
// box's width), and a code given a new name reaches every row that holds
// it apart from letter case, by the folding of the code lists.
#include "app/treasurer_fixture.h"
#include "core/connections.h"
#include "platform/db/database.h"
#include "support/letter_case_names.h"
#include "support/user_typing.h"

#include <QAbstractItemModel>
#include <QSet>
#include <QTableView>
#include <QTableWidget>
#include <QTabWidget>

using namespace zt;
using namespace zt::test;

namespace {

class LetterCase : public TreasurerTest
{
protected:
    static void typeKeys(QWidget &w, const QString &box, const QString &text)
    {
        if (auto *b = child<QLineEdit>(w, box))
            TypeAsUser(*b, text);
    }
    // Gives an empty string when the box is not found, so the comparison of the lists fails
    // instead of the program crashing.
    static QString boxText(QWidget &w, const QString &box)
    {
        auto *b = child<QLineEdit>(w, box);
        return b ? b->text() : QString();
    }
    // Makes the row of a list whose column `column` shows `text` current.
    static void pickRow(QTableWidget &list, int column, const QString &text)
    {
        // Cells without an item are skipped and the first match wins. When nothing matches, the
        // failure is recorded but the test goes on with whatever row was current.
        for (int r = 0; r < list.rowCount(); ++r)
            if (list.item(r, column) && list.item(r, column)->text().trimmed() == text) {
                list.setCurrentCell(r, column);
                return;
            }
        ADD_FAILURE() << "no row " << text.toStdString();
    }
    // The first column of each row as text, in the order the query gives. A query compared with a
    // list of several values therefore needs an ORDER BY.
    QStringList column(const QString &sql)
    {
        QStringList values;
        for (const QVariantList &row : gDataDB->select(sql).rows)
            values << row.at(0).toString();
        return values;
    }
    void openSpecialFees(const std::function<void(QWidget &)> &steps)
    {
        // The steps are copied into the handler, which must be in place before the menu command
        // opens the window.
        modals.on(QStringLiteral("frmZudurArorera"), [steps](QWidget &w) {
            // The special fee tools are worked on the tab at index 4, so it is brought to the
            // front before the steps run.
            child<QTabWidget>(w, QStringLiteral("vsIndexTab"))->setCurrentIndex(4);
            steps(w);
            click(w, QStringLiteral("SSCTool_6"));
        });
        trigger("mnuQuickBill");
    }
};

TEST_F(LetterCase, CodesTypedInSmallLettersAreStoredInCapitalsOfTheirWidth)
{
    startWithNewClub();
    // The other invoice categories keep codes no name below gives.
    gDataDB->execute("UPDATE InvoiceCodes SET invoice_abbr = row_no WHERE row_no < 5");
    // Names that occur twice in kCaseNames are taken once, in their first place. The set compares
    // exact text, so names that differ only in letter case both stay.
    QList<CaseName> names;
    QSet<QString> seen;
    for (const CaseName &n : kCaseNames)
        if (!seen.contains(caseText(n.name))) {
            seen.insert(caseText(n.name));
            names << n;
        }

    // Facility and Invoice Setup: a facility for each name, and invoice
    // category 5 given each name's last letter as its code.
    QStringList shownFacility, shownCategory;
    modals.on(QStringLiteral("frmFacilitySetup"), [&](QWidget &w) {
        for (const CaseName &n : names) {
            // Each click opens the window once, so a handler is registered for each name just
            // before its click.
            modals.on(QStringLiteral("frmFacilityAddEdit"), [&, n](QWidget &d) {
                typeKeys(d, QStringLiteral("txtDesc_0"), typedCode(n, 3));
                // Read before the save is clicked: this is what the box made of the keys, apart
                // from what the database later holds.
                shownFacility << boxText(d, QStringLiteral("txtDesc_0"));
                typeKeys(d, QStringLiteral("txtDesc_1"), caseText(n.name) + QStringLiteral(" Pool"));
                typeKeys(d, QStringLiteral("txtDesc_2"), QStringLiteral("Harbour"));
                typeKeys(d, QStringLiteral("txtDesc_3"), QStringLiteral("Harbour"));
                click(d, QStringLiteral("cmdSave_0"));
            });
            click(w, QStringLiteral("SSCTool_0"));
        }
        auto *categories = child<QTableWidget>(w, QStringLiteral("TDBGridInvoice"));
        for (const CaseName &n : names) {
            // Row index 4 is the fifth category, row_no 5 in the table. It is made current again
            // in each round, so that the edit does not depend on where the last save left the
            // grid.
            categories->setCurrentCell(4, 1);
            modals.on(QStringLiteral("frmFacilityAddEdit"), [&, n](QWidget &d) {
                typeKeys(d, QStringLiteral("txtDesc_0"), typedCode(n, 1));
                shownCategory << boxText(d, QStringLiteral("txtDesc_0"));
                click(d, QStringLiteral("cmdSave_0"));
            });
            click(w, QStringLiteral("SSCInvTool_1"));
            // Checked inside the loop because the next name overwrites the same row. The outer
            // window's own save has not been clicked yet, so the save of the inner window alone
            // must have reached the database.
            EXPECT_EQ(column("SELECT invoice_abbr FROM InvoiceCodes WHERE row_no = 5"), QStringList{storedCode(n, 1)});
        }
        click(w, QStringLiteral("cmdSave_0"));
        click(w, QStringLiteral("cmdSave_1"));
    });
    trigger("mnuFacilitySetup");

    // System Preferences: the team abbreviation, five characters for a swim club.
    QStringList shownTeam;
    for (const CaseName &n : names) {
        modals.on(QStringLiteral("frmSystem"), [&, n](QWidget &d) {
            typeKeys(d, QStringLiteral("txtTeamAbbr"), typedCode(n, 5));
            shownTeam << boxText(d, QStringLiteral("txtTeamAbbr"));
            click(d, QStringLiteral("SSComSave_0"));
        });
        trigger("mnuSystem");
        // The next name replaces this abbreviation, so it is checked at once. Comparing with a
        // list of one also demands that OPTIONS has exactly one row.
        EXPECT_EQ(column("SELECT team_abbr FROM OPTIONS"), QStringList{storedCode(n, 5)});
    }

    // Special Fees > Add: the answer's first four characters in capitals.
    openSpecialFees([&](QWidget &w) {
        for (const CaseName &n : names) {
            // The answer is queued first, as the prompt comes up during the click.
            prompts.type(typedCode(n, 4));
            click(w, QStringLiteral("SSCSpecTool_0"));
        }
    });

    // The expected codes are built in the order of the names, the order in which the handlers
    // appended theirs. A window that did not open would leave its list too short and fail the
    // comparison.
    QStringList facilities, categories, teams, specials;
    for (const CaseName &n : names) {
        facilities << storedCode(n, 3);
        categories << storedCode(n, 1);
        teams << storedCode(n, 5);
        specials << storedCode(n, 4);
    }
    EXPECT_EQ(shownFacility, facilities);
    EXPECT_EQ(shownCategory, categories);
    EXPECT_EQ(shownTeam, teams);
    // Only the presence of each code is asked for, since the table may hold other codes and the
    // query sets no order.
    QStringList stored = column("SELECT pool_abbr FROM PoolCodes");
    for (const QString &code : facilities)
        EXPECT_TRUE(stored.contains(code)) << code.toStdString() << " in " << stored.join(',').toStdString();
    stored = column("SELECT pay_code FROM SpecialPayCodes");
    for (const QString &code : specials)
        EXPECT_TRUE(stored.contains(code)) << code.toStdString() << " in " << stored.join(',').toStdString();
}

// A code given a new name: the rows that hold it in any letter case follow
// (ÜRK is ürk, ẞ is ß), rows of other letters keep theirs (URK, S, WEIS).
TEST_F(LetterCase, ARenamedCodeReachesEveryRowHoldingItInAnyCase)
{
    startWithNewClub();
    db::Database &club = *gDataDB;
    // Categories 1 to 4 get the codes 1 to 4, so that only category 5 can answer to ß, S or R.
    gDataDB->execute("UPDATE InvoiceCodes SET invoice_abbr = row_no WHERE row_no < 5");
    club.execute("UPDATE InvoiceCodes SET invoice_abbr = ? WHERE row_no = 5", {QStringLiteral("ß")});
    for (const char *code : {"ÜRK", "EIß"})
        club.execute("INSERT INTO PoolCodes (pool_abbr, pool_name, pool_returnaddrname, pool_payck1) "
                     "VALUES (?, 'Pool', 'Harbour', 'Harbour')",
                     {caseText(code)});
    // The amount 10000 marks this row: the last check finds it by std_1, whatever its code has
    // become.
    club.execute("INSERT INTO SpecialPayCodes (pay_code, std_1) VALUES (?, 10000)", {QStringLiteral("WEIß")});
    // A row has the code in held before the rename and must have the one in after when the windows
    // are done. Pairs with the same text twice are the counterproof: "s" stays "s", so a row the
    // rename does not reach is not put in capitals either.
    const struct
    {
        const char *held;
        const char *after;
    } facilities[] = {{"ürk", "ZRK"}, {"Ürk", "ZRK"}, {"URK", "URK"}, {"eiß", "EIZ"}, {"EIẞ", "EIZ"}, {"EIS", "EIS"}},
      categories[] = {{"ß", "R"}, {"ẞ", "R"}, {"S", "S"}, {"s", "s"}},
      payCodes[] = {{"weiß", "WEIZ"}, {"WEIẞ", "WEIZ"}, {"WEIS", "WEIS"}, {"weis", "weis"}};
    int acct = 0;
    for (const auto &f : facilities) {
        // The last name keeps a copy of the old code, by which the row is found again after
        // facility_abbr has changed.
        club.execute("INSERT INTO Family (acct_no, primary_lastname, facility_abbr) VALUES (?, ?, ?)",
                     {++acct, caseText(f.held), caseText(f.held)});
        // The athlete hangs on the account just inserted, so the row id is read before another
        // insert changes it.
        club.execute("INSERT INTO athletezt (family_no, last_name, facility_abbr) VALUES (?, ?, ?)",
                     {club.lastInsertRowId(), caseText(f.held), caseText(f.held)});
    }
    for (const auto &c : categories)
        club.execute("INSERT INTO \"Transaction\" (family_no, trans_abbr, trans_description) VALUES (1, ?, ?)",
                     {caseText(c.held), caseText(c.held)});
    // The name Payer sets these rows apart from the athletes added above for the facility codes.
    for (const auto &p : payCodes)
        club.execute("INSERT INTO athletezt (family_no, last_name, pay_code) VALUES (1, 'Payer', ?)",
                     {caseText(p.held)});

    modals.on(QStringLiteral("frmFacilitySetup"), [&](QWidget &w) {
        auto *list = child<QTableWidget>(w, QStringLiteral("TDBGridFacility"));
        // The new names are typed in small letters but expected as ZRK and EIZ, so the rows must
        // receive the code as capitalised, not as typed.
        for (const auto &[from, to] : {std::pair{"ÜRK", "zrk"}, {"EIß", "eiz"}}) {
            pickRow(*list, 0, caseText(from));
            modals.on(QStringLiteral("frmFacilityAddEdit"), [to](QWidget &d) {
                typeKeys(d, QStringLiteral("txtDesc_0"), caseText(to));
                click(d, QStringLiteral("cmdSave_0"));
            });
            click(w, QStringLiteral("SSCTool_1"));
        }
        child<QTableWidget>(w, QStringLiteral("TDBGridInvoice"))->setCurrentCell(4, 1);
        modals.on(QStringLiteral("frmFacilityAddEdit"), [](QWidget &d) {
            typeKeys(d, QStringLiteral("txtDesc_0"), QStringLiteral("r"));
            click(d, QStringLiteral("cmdSave_0"));
        });
        click(w, QStringLiteral("SSCInvTool_1"));
        click(w, QStringLiteral("cmdSave_0"));
        click(w, QStringLiteral("cmdSave_1"));
    });
    // The rows are looked at only after the window is done, so the test does not fix which of the
    // saves carries the new code to them.
    trigger("mnuFacilitySetup");

    openSpecialFees([&](QWidget &w) {
        auto *grid = child<QTableView>(w, QStringLiteral("TDBGridSpecFees"));
        // Finds the row by its code, because its place in the grid is not known here. A code not
        // found raises no failure at this point; it shows in the pay code checks at the end.
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (grid->model()->index(r, 0).data().toString() == QStringLiteral("WEIß"))
                grid->setCurrentIndex(grid->model()->index(r, 1));
        prompts.type(QStringLiteral("weiz"));
        click(w, QStringLiteral("SSCSpecTool_1"));
    });

    for (const auto &f : facilities) {
        // One value is expected, so the lookup by last name must tell ürk from Ürk.
        EXPECT_EQ(
            column(
                QStringLiteral("SELECT facility_abbr FROM Family WHERE primary_lastname = '%1'").arg(caseText(f.held))),
            QStringList{caseText(f.after)})
            << f.held;
        EXPECT_EQ(
            column(QStringLiteral("SELECT facility_abbr FROM athletezt WHERE last_name = '%1'").arg(caseText(f.held))),
            QStringList{caseText(f.after)})
            << f.held;
    }
    QStringList abbrs;
    for (const auto &c : categories)
        abbrs << caseText(c.after);
    // The row order is the order of insertion, here R, R, S, s. The whole table is compared, so no
    // other transaction may exist.
    EXPECT_EQ(column("SELECT trans_abbr FROM \"Transaction\" ORDER BY rowid"), abbrs);
    QStringList payCodesAfter;
    for (const auto &p : payCodes)
        payCodesAfter << caseText(p.after);
    EXPECT_EQ(column("SELECT pay_code FROM athletezt WHERE last_name = 'Payer' ORDER BY rowid"), payCodesAfter);
    EXPECT_EQ(column("SELECT pay_code FROM SpecialPayCodes WHERE std_1 = 10000"), QStringList{"WEIZ"});
}

} // namespace
