// The code lists in memory and their lookups, over a new club database with
// its default code rows.
#include "core/code_list_state.h"
#include "settings_fixture.h"

#include "core/connections.h"
#include "core/lookups.h"
#include "platform/db/money.h"
#include "platform/db/table_schema.h"
#include "shell/code_lists.h"
#include "support/other_workstation.h"

#include <QScopeGuard>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <utility>

using namespace zt;
using zt::test::ClubFixture;

namespace {

// Base for the tests on the shared global lists. It relies on ClubFixture for the open club
// database and the prompter. The lists are process-wide, so a test loads the ones it checks before
// it reads them.
class CodeListsTest : public ClubFixture
{
protected:
    void TearDown() override
    {
        // Tests put a lambda into this global. Clearing it here keeps one test's report words from
        // answering the lookups of the next.
        gReportWordReader = nullptr;
        ClubFixture::TearDown();
    }

    // The description is bound to the single placeholder in the statement. Looking a pointer up by
    // its description keeps the tests free of fixed key values.
    qint32 ptrOf(const QString &sql, const QString &desc) { return club->scalar(sql, {desc}).toInt(); }
};

TEST_F(CodeListsTest, DefaultClubFillsEveryListWithItsIndexLayout)
{
    LoadCodeLists(*club);

    // Twelve default group codes by type, then code, and the empty end record.
    ASSERT_EQ(gGroupArray.size(), 13);
    // The type outranks the code in the sort: G at index 1 comes before AGE at index 2, although
    // AGE is earlier in the alphabet, because AGE has the higher type.
    EXPECT_EQ(gGroupArray[0].Abbr, "B");
    EXPECT_EQ(gGroupArray[1].Abbr, "G");
    EXPECT_EQ(gGroupArray[1].Desc, "Gold");
    EXPECT_EQ(gGroupArray[2].Abbr, "AGE");
    EXPECT_EQ(gGroupArray[2].Type, 1);
    EXPECT_EQ(gGroupArray[11].Abbr, "SR");
    EXPECT_EQ(gGroupArray[11].Type, 4);
    // Index 12 is size 13 less one. The end record is recognised by its empty abbreviation and its
    // zero code.
    EXPECT_EQ(gGroupArray[12].Abbr, "");
    EXPECT_EQ(gGroupArray[12].Code, 0);

    // One default facility plus one fixed record make 2; the pay codes below count the same way.
    // With the tables emptied, the fixed record alone remains and the size is 1.
    ASSERT_EQ(gPoolArray.size(), 2);
    EXPECT_EQ(gPoolArray[0].pool_name, "Best Sport Center");
    EXPECT_GT(gPoolArray[0].pool_codeno, 0);
    ASSERT_EQ(gPayCodeArray.size(), 2);
    EXPECT_EQ(gPayCodeArray[0].pay_code, "SKP");

    // Rows 1 to 5 at their own index; rows 6 and 7 are not loaded.
    ASSERT_EQ(gInvCodeArray.size(), 6);
    // Index 0 is a blank placeholder, which lets row_no serve directly as the index: rows 1 to 5
    // need a size of 6.
    EXPECT_EQ(gInvCodeArray[0].row_no, 0);
    EXPECT_EQ(gInvCodeArray[0].invoice_abbr, "");
    EXPECT_EQ(gInvCodeArray[2].invoice_abbr, "E");
    EXPECT_TRUE(gInvCodeArray[2].is_escrow);
    // The report name joins two stored lines with a space, as "Travel" and "Fund" give "Travel
    // Fund" for row 3. When a line is blank the joining space must go too.
    EXPECT_EQ(gInvCodeArray[1].invoice_reportname, "Dues"); // first line blank, no leading space
    EXPECT_EQ(gInvCodeArray[3].invoice_reportname, "Travel Fund");

    // Blank entry, 6 invoice subcategories, 15 categories, 5 subcategories, 4 accounts.
    ASSERT_EQ(gInvSubArray.size(), 31);
    // The blank entry shows a single space, not an empty string, and its kind is I, so it belongs
    // with the invoice subcategories that follow it.
    EXPECT_EQ(gInvSubArray[0].desc, " ");
    EXPECT_EQ(gInvSubArray[0].kind, "I");
    EXPECT_EQ(gInvSubArray[0].ptr, 0);
    // Joining the kind letters from index 1 on checks the order and the length of the four runs in
    // one comparison: 6 + 15 + 5 + 4 is 30, and the blank entry makes 31.
    QString kinds;
    for (const CategoryEntry &e : gInvSubArray.mid(1))
        kinds += e.kind;
    EXPECT_EQ(kinds, QString("IIIIII") + QString(15, 'C') + "SSSSS" + "AAAA");
    // Compares neighbours among indexes 1 to 6, the invoice subcategories. The blank entry at 0 is
    // left out, and equal names would fail because the comparison must be strictly below zero.
    for (int i = 2; i <= 6; ++i)
        EXPECT_LT(gInvSubArray[i - 1].desc.compare(gInvSubArray[i].desc, Qt::CaseInsensitive), 0);
    // The first account sits at 1 + 6 + 15 + 5 = 27, right after the last subcategory. Its report
    // description equals its name.
    EXPECT_EQ(gInvSubArray[27].desc, "Payroll - FICA");
    EXPECT_EQ(gInvSubArray[27].type, "L");
    EXPECT_EQ(gInvSubArray[27].rept_desc, "Payroll - FICA");
}

TEST_F(CodeListsTest, EmptyTablesLeaveOnlyTheFixedRecords)
{
    // Filling the lists first gives the second load something to discard. Without this, a load
    // that appended to old entries, or left them in place when a table is empty, would go
    // unnoticed.
    LoadCodeLists(*club);
    for (const char *table : {"GroupCodes", "PoolCodes", "SpecialPayCodes", "InvoiceCodes", "InvoiceSubCategories",
                              "ChkCategories", "ChkSubCategories", "ChkAccount"})
        club->execute(QString("DELETE FROM \"%1\"").arg(table));
    LoadCodeLists(*club);

    ASSERT_EQ(gGroupArray.size(), 1);
    EXPECT_EQ(gGroupArray[0].Abbr, "");
    EXPECT_EQ(gPoolArray.size(), 1);
    EXPECT_EQ(gPayCodeArray.size(), 1);
    ASSERT_EQ(gInvCodeArray.size(), 1);
    ASSERT_EQ(gInvSubArray.size(), 1);
    EXPECT_EQ(gInvSubArray[0].desc, " ");

    // The not-found answers differ by return type: text lookups give one space, row lookups give
    // 0, and the escrow test gives false.
    EXPECT_EQ(GetGroupDesc("", 0), " ");
    EXPECT_EQ(GetFacilityName(""), " ");
    EXPECT_EQ(GetInvoiceRow("D"), 0);
    EXPECT_EQ(GetInvoiceDesc("D"), " ");
    EXPECT_EQ(GetInvoiceAbbr(1), " ");
    // Row 2 is an escrow row in the default club, but here the array has one record, so index 2
    // lies past its end and has to be answered without reading it.
    EXPECT_FALSE(IsEscrowInvoiceRow(2));
}

TEST_F(CodeListsTest, MissingInvoiceRowLeavesItsIndexEmpty)
{
    // Makes a gap inside the loaded range and puts a distinctive code on a row outside it.
    club->execute("DELETE FROM InvoiceCodes WHERE row_no = 3");
    club->execute("UPDATE InvoiceCodes SET invoice_abbr = 'Z', invoice_desc = 'Seventh' WHERE row_no = 7");
    GetInvoiceCodes(*club);

    ASSERT_EQ(gInvCodeArray.size(), 6);
    // The gap keeps a default record and nothing moves down: row 4 with code S is still at index
    // 4. Closing the gap would break the use of the row number as the index.
    EXPECT_EQ(gInvCodeArray[3].row_no, 0);
    EXPECT_EQ(gInvCodeArray[3].invoice_abbr, "");
    EXPECT_FALSE(gInvCodeArray[3].is_escrow);
    EXPECT_EQ(gInvCodeArray[4].invoice_abbr, "S");
    EXPECT_EQ(GetInvoiceRow("Z"), 0); // row 7 is never loaded
    // T was the code of the deleted row 3, so its lookup now gives 0, the value for not found.
    EXPECT_EQ(GetInvoiceRow("T"), 0);
}

TEST_F(CodeListsTest, SpecialFeesKeepEveryCent)
{
    // The amounts are bound as Money values. 123456789 cents is too precise for a 32-bit float,
    // whose nearest value is 123456792, so a fee passing through one would fail here. The fifth
    // fee is NULL to test a missing amount.
    club->execute("INSERT INTO SpecialPayCodes (pay_code, std_1, std_2, std_3, std_4, std_5) "
                  "VALUES ('BIG', ?, ?, 0, 0, NULL)",
                  {QVariant::fromValue(Money::fromCents(123456789)), QVariant::fromValue(Money::fromCents(1))});
    GetPayCodes(*club);

    // The new code, the default SKP and the fixed record make 3. BIG was inserted last yet comes
    // first, ahead of SKP.
    ASSERT_EQ(gPayCodeArray.size(), 3);
    EXPECT_EQ(gPayCodeArray[0].pay_code, "BIG");
    EXPECT_EQ(gPayCodeArray[0].std_1, Money::fromCents(123456789)); // 1,234,567.89
    EXPECT_EQ(gPayCodeArray[0].std_2, Money::fromCents(1));
    // A NULL fee reads as zero money.
    EXPECT_EQ(gPayCodeArray[0].std_5, Money());
}

TEST_F(CodeListsTest, TransactionDescriptionsOrPaymentAlone)
{
    // A new club has no descriptions, and the list then holds the one word Payment.
    gLoadTranDescArray(*club);
    EXPECT_EQ(gTranDescArray, QStringList{"Payment"});

    club->execute("INSERT INTO Descriptions (desc_name) VALUES ('Uniform'), ('Meet entry')");
    gLoadTranDescArray(*club);
    // Payment was a stand-by for the empty table, so it disappears once rows exist. The names come
    // back in alphabetical order, not in the order they were inserted.
    EXPECT_EQ(gTranDescArray, QStringList({"Meet entry", "Uniform"}));
}

TEST_F(CodeListsTest, MissingTableIsReportedAndTheOtherRunsStillLoad)
{
    db::dropTable(*club, "ChkSubCategories");
    // The answer is queued before the load because the prompt appears while the load is running.
    prompter.press(ui::Button::Ignore);
    gLoadInvSubArray(*club);

    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_TRUE(prompter.shown().first().text.contains("basUtil.gLoadInvSubArray"));
    // The five subcategories are absent, which leaves 26 entries. The accounts are loaded after
    // the failed run, so finding kind A at the end shows that the load went on past the error.
    EXPECT_EQ(gInvSubArray.size(), 1 + 6 + 15 + 4);
    EXPECT_EQ(gInvSubArray.last().kind, "A");
}

TEST_F(CodeListsTest, SamePointerOfTwoKindsStaysTwoEntries)
{
    // Both tables are emptied so that pointer 40 can be given to one row in each without meeting a
    // default row.
    club->execute("DELETE FROM InvoiceSubCategories");
    club->execute("DELETE FROM ChkCategories");
    club->execute("INSERT INTO InvoiceSubCategories (invsub_ptr, invsub_desc, invsubrept_desc) "
                  "VALUES (40, 'Swim caps', '')");
    club->execute("INSERT INTO ChkCategories (cat_ptr, cat_desc, catrept_desc, income_expense) "
                  "VALUES (40, 'Pool rent', '', 'X')");
    gLoadInvSubArray(*club);

    // A pointer is unique only within its own table, so the kind letter has to be part of the
    // match. Matching on 40 alone would give the same name for both calls.
    EXPECT_EQ(GetCategoryDesc(40, false, "I", false), "Swim caps");
    EXPECT_EQ(GetCategoryDesc(40, false, "C", false), "Pool rent");
    EXPECT_EQ(GetCategoryType(40, "C"), "X");
    // An invoice subcategory that is found has an empty type. That differs from an unknown
    // pointer, for which the type lookup answers with one space.
    EXPECT_EQ(GetCategoryType(40, "I"), "");
}

// Every lookup's found and not-found value over the default code lists.
TEST_F(CodeListsTest, LookupsFoundAndNotFound)
{
    LoadCodeLists(*club);
    // Category lookups that find nothing show the report word for l_other. The reader returns an
    // empty string for other columns, so a request for the wrong word would show up in the
    // results.
    gReportWordReader = [](const QString &column) { return column == "l_other" ? QString("Other") : QString(); };
    const qint32 fica = ptrOf("SELECT acct_no FROM ChkAccount WHERE acct_name = ?", "Payroll - FICA");
    const qint32 office = ptrOf("SELECT cat_ptr FROM ChkCategories WHERE cat_desc = ?", "Office Supplies");
    // This pointer has to be fetched before the update below blanks income_expense, since the
    // query selects on that column being I.
    const qint32 dues = ptrOf("SELECT cat_ptr FROM ChkCategories WHERE cat_desc = ? AND income_expense = 'I'", "Dues");
    const qint32 sub = ptrOf("SELECT sub_ptr FROM ChkSubCategories WHERE sub_desc = ?", "Commissions");
    club->execute("UPDATE ChkCategories SET catrept_desc = 'Office costs' WHERE cat_ptr = ?", {office});
    club->execute("UPDATE ChkCategories SET income_expense = '' WHERE cat_ptr = ?", {dues});
    // The updates went straight to the database, so the category list must be read again before
    // the cases see the new report text and the blanked type.
    gLoadInvSubArray(*club);

    const auto yes = [](bool b) { return QString(b ? "true" : "false"); };
    // The two outputs start as x and y, so the case for an unknown facility also proves that both
    // are overwritten, giving a space on either side of the bar.
    const auto payTo = [](const QString &code) {
        QString a = "x", b = "y";
        GetFacilityPayTo(code, a, b);
        return a + "|" + b;
    };
    // Matching rules differ between the lists. Invoice codes ignore surrounding spaces but respect
    // case: " E " gives row 2 and "e" gives 0. Group codes are the other way round: "g" finds
    // Gold, while "G " finds nothing.
    const struct
    {
        const char *call;
        // For group lookups the second argument separates groups from subgroups and is not the
        // stored type: SR is stored with type 4 and is found by passing 1. In the combined text an
        // unknown group still leaves the separator, as in " / Senior", but two unknown codes give
        // an empty string.
        std::function<QString()> result;
        // The suffix for transfer, expense or income appears when the last argument is true and
        // the report form is not requested. The report form also drops the brackets around an
        // account and uses the report text. A category with a blank type counts as income, and a
        // subcategory has no suffix.
        QString expected;
    } cases[] = {
        {"GetInvoiceRow E", [] { return QString::number(GetInvoiceRow("E")); }, "2"},
        {"GetInvoiceRow e", [] { return QString::number(GetInvoiceRow("e")); }, "0"},
        {"GetInvoiceRow ' E '", [] { return QString::number(GetInvoiceRow(" E ")); }, "2"},
        {"GetInvoiceReportName D", [] { return GetInvoiceReportName("D"); }, "Dues"},
        {"GetInvoiceReportName T", [] { return GetInvoiceReportName("T"); }, "Travel Fund"},
        {"GetInvoiceReportName Q", [] { return GetInvoiceReportName("Q"); }, " "},
        {"GetInvoiceDesc S", [] { return GetInvoiceDesc("S"); }, "Taxable Sales"},
        {"GetInvoiceDesc Q", [] { return GetInvoiceDesc("Q"); }, " "},
        {"GetInvoiceReportName1 T", [] { return GetInvoiceReportName1("T"); }, "Travel"},
        {"GetInvoiceReportName1 Q", [] { return GetInvoiceReportName1("Q"); }, " "},
        {"GetInvoiceReportName2 T", [] { return GetInvoiceReportName2("T"); }, "Fund"},
        {"GetInvoiceReportName2 Q", [] { return GetInvoiceReportName2("Q"); }, " "},
        {"GetInvoiceAbbr 5", [] { return GetInvoiceAbbr(5); }, "N"},
        {"GetInvoiceAbbr 6", [] { return GetInvoiceAbbr(6); }, " "},
        {"GetInvoiceAbbr 0", [] { return GetInvoiceAbbr(0); }, " "},
        {"IsEscrowInvoiceRow 3", [&] { return yes(IsEscrowInvoiceRow(3)); }, "true"},
        {"IsEscrowInvoiceRow 1", [&] { return yes(IsEscrowInvoiceRow(1)); }, "false"},
        {"IsEscrowInvoiceRow 6", [&] { return yes(IsEscrowInvoiceRow(6)); }, "false"},
        {"GetFacilityName B", [] { return GetFacilityName("B"); }, "Best Sport Center"},
        {"GetFacilityName b", [] { return GetFacilityName("b"); }, " "},
        {"GetFacilityReturnName B", [] { return GetFacilityReturnName(" B"); }, "Best Sports Team"},
        {"GetFacilityReturnName Q", [] { return GetFacilityReturnName("Q"); }, " "},
        {"GetFacilityPayTo B", [&] { return payTo("B"); }, "Best Sports Incorporated| "},
        {"GetFacilityPayTo Q", [&] { return payTo("Q"); }, " | "},
        {"GetGroupDesc g 0", [] { return GetGroupDesc("g", 0); }, "Gold"},
        {"GetGroupDesc 'G ' 0", [] { return GetGroupDesc("G ", 0); }, " "},
        {"GetGroupDesc SR 1", [] { return GetGroupDesc("SR", 1); }, "Senior"},
        {"GetGroupDesc SR 0", [] { return GetGroupDesc("SR", 0); }, " "},
        {"GetGroupDesc '' 0", [] { return GetGroupDesc("", 0); }, " "},
        {"GetGroupSubgroupText G SR", [] { return GetGroupSubgroupText("G", "SR", true); }, "Gold / Senior"},
        {"GetGroupSubgroupText G ''", [] { return GetGroupSubgroupText("G", "", true); }, "Gold"},
        {"GetGroupSubgroupText X SR", [] { return GetGroupSubgroupText("X", "SR", true); }, " / Senior"},
        {"GetGroupSubgroupText X Y", [] { return GetGroupSubgroupText("X", "Y", true); }, ""},
        {"GetGroupSubgroupText roster", [] { return GetGroupSubgroupText("B", "AG", false); }, "Blue / Age Group"},
        {"GetCategoryDesc account pick", [&] { return GetCategoryDesc(fica, false, "A", true); },
         "[Payroll - FICA]  (Transfer)"},
        {"GetCategoryDesc account plain", [&] { return GetCategoryDesc(fica, false, "A", false); }, "[Payroll - FICA]"},
        {"GetCategoryDesc account report", [&] { return GetCategoryDesc(fica, true, "A", true); }, "Payroll - FICA"},
        {"GetCategoryDesc expense pick", [&] { return GetCategoryDesc(office, false, "C", true); },
         "Office Supplies  (Expense)"},
        {"GetCategoryDesc expense report", [&] { return GetCategoryDesc(office, true, "C", true); }, "Office costs"},
        {"GetCategoryDesc no type letter", [&] { return GetCategoryDesc(dues, false, "C", true); }, "Dues  (Income)"},
        {"GetCategoryDesc subcategory", [&] { return GetCategoryDesc(sub, false, "S", true); }, "Commissions"},
        {"GetCategoryDesc no such subcategory", [] { return GetCategoryDesc(12, false, "S", false); }, "Other"},
        {"GetCategoryDesc unknown", [] { return GetCategoryDesc(99999, true, "I", false); }, "Other"},
        {"GetCategoryType expense", [&] { return GetCategoryType(office, "C"); }, "X"},
        {"GetCategoryType account", [&] { return GetCategoryType(fica, "A"); }, "L"},
        {"GetCategoryType subcategory", [&] { return GetCategoryType(sub, "S"); }, ""},
        {"GetCategoryType unknown", [] { return GetCategoryType(99999, "S"); }, " "},
    };
    // Comparing as std::string lets a failing check print readable text, and the call label tells
    // which row of the table failed.
    for (const auto &c : cases)
        EXPECT_EQ(c.result().toStdString(), c.expected.toStdString()) << c.call;
}

// Codes another workstation added after this one read its lists: the open
// club shared with a second connection, as another workstation has it.
class CodesAddedElsewhere : public CodeListsTest
{
protected:
    void SetUp() override
    {
        CodeListsTest::SetUp();
        // The path is copied before the fixture's connection is closed, since it cannot be asked
        // for afterwards. From here on club is null, so ptrOf, which goes through club, must not
        // be used in these tests.
        const QString path = club->path();
        club.reset();
        gDataDB = std::make_unique<db::Database>(path, db::OpenMode::Shared);
        // The lists are read before a test writes through the second connection, so whatever it
        // adds is unknown to them at first.
        LoadCodeLists(*gDataDB);
        gReportWordReader = [](const QString &column) { return column == "l_other" ? QString("Other") : QString(); };
        other = std::make_unique<db::Database>(path, db::OpenMode::Shared);
    }
    void TearDown() override
    {
        // The second connection is closed before the base teardown runs, so it does not outlive
        // the fixture that provided the club file.
        other.reset();
        CodeListsTest::TearDown();
    }
    // Plays the other workstation: the same club file through a separate connection, so its
    // commits look foreign to gDataDB.
    std::unique_ptr<db::Database> other;
};

TEST_F(CodesAddedElsewhere, EveryLookupNamesThemAndTheirListHoldsThem)
{
    const struct
    {
        const char *what;
        const char *sql; // written at the other workstation
        // The key is the row id of the insert, which is the pointer for the first four cases.
        // Groups, facilities and invoice rows are looked up by their code and ignore it.
        std::function<QString(qint64 key)> shown;
        QString expected;
    } cases[] = {
        {"checkbook account", "INSERT INTO ChkAccount (acct_name, acct_type) VALUES ('Club Savings', 'A')",
         [](qint64 key) {
             // The first lookup meets a pointer that the list lacks and has to bring it in; the
             // second asks for the report form of the same account, without brackets.
             return GetCategoryDesc(qint32(key), false, "A", false) + "|"
                 + GetCategoryDesc(qint32(key), true, "A", false);
         },
         "[Club Savings]|Club Savings"},
        {"checkbook category",
         "INSERT INTO ChkCategories (cat_desc, catrept_desc, income_expense) VALUES ('Trophies', 'Awards', 'X')",
         [](qint64 key) {
             return GetCategoryDesc(qint32(key), false, "C", true) + "|"
                 + GetCategoryDesc(qint32(key), true, "C", false) + "|" + GetCategoryType(qint32(key), "C");
         },
         "Trophies  (Expense)|Awards|X"},
        {"checkbook subcategory", "INSERT INTO ChkSubCategories (sub_desc) VALUES ('Engraving')",
         [](qint64 key) { return GetCategoryDesc(qint32(key), false, "S", false); }, "Engraving"},
        {"invoice subcategory", "INSERT INTO InvoiceSubCategories (invsub_desc) VALUES ('Caps')",
         [](qint64 key) { return GetCategoryDesc(qint32(key), true, "I", false); }, "Caps"},
        {"group", "INSERT INTO GroupCodes (ABBR, DESC, TYPE) VALUES ('PLT', 'Platinum', 0)",
         [](qint64) { return GetGroupSubgroupText("plt", "SR", true) + "|" + GetGroupDesc("PLT", 0); },
         "Platinum / Senior|Platinum"},
        {"facility", "INSERT INTO PoolCodes (pool_abbr, pool_name) VALUES ('NP', 'North Pool')",
         [](qint64) { return GetFacilityName(" NP "); }, "North Pool"},
        {"invoice category", "UPDATE InvoiceCodes SET invoice_abbr = 'X', invoice_desc = 'Extras' WHERE row_no = 5",
         [](qint64) { return QString::number(GetInvoiceRow("X")) + "|" + GetInvoiceDesc("X"); }, "5|Extras"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        other->execute(QString::fromLatin1(c.sql));
        // Read on the connection that did the insert, because the last row id is kept per
        // connection. After the final case, an UPDATE, it is left over from an earlier insert, and
        // that case does not use it.
        const qint64 key = other->lastInsertRowId();
        EXPECT_EQ(c.shown(key).toStdString(), c.expected.toStdString());
    }
    // The lists hold them, for every reader of the lists (pick lists, grids).
    const auto listed = [](const QString &desc, const QString &kind) {
        // Both the description and the kind must match, so an entry placed under the wrong kind
        // does not count.
        return std::any_of(gInvSubArray.cbegin(), gInvSubArray.cend(),
                           [&](const CategoryEntry &e) { return e.desc == desc && e.kind == kind; });
    };
    EXPECT_TRUE(listed("Club Savings", "A"));
    EXPECT_TRUE(listed("Trophies", "C"));
    EXPECT_TRUE(listed("Engraving", "S"));
    EXPECT_TRUE(listed("Caps", "I"));
    // The range stops one short of the end, so the new group must stand before the end record.
    EXPECT_TRUE(std::any_of(gGroupArray.cbegin(), gGroupArray.cend() - 1,
                            [](const GroupCodeEntry &e) { return e.Abbr == "PLT" && e.Type == 0; }));
    EXPECT_TRUE(gGroupArray.last().Abbr.isEmpty()); // the empty end record stays last
    // A changed invoice row replaces the record at its own index, here 5, and is not appended.
    EXPECT_EQ(gInvCodeArray[5].invoice_abbr, "X");
}

// A reader that counts how often the club is asked for a code.
class CountingReader : public CodeMissReader
{
public:
    // Stands in for the real reader and passes every call on to it, so lookups behave as usual
    // while the calls are counted.
    explicit CountingReader(CodeMissReader *real) : m_real(real) { }
    ClubStamp clubState() override { return m_real->clubState(); }
    bool inClub(const CodeMiss &miss) override
    {
        // Counted before the call is passed on, so a code that turns out to be absent is counted
        // too.
        ++asked;
        return m_real->inClub(miss);
    }
    void readList(CodeList list) override
    {
        // Counts whole lists read again, which is separate from asking whether one code exists.
        ++read;
        m_real->readList(list);
    }
    int asked = 0;
    int read = 0;

private:
    // Not owned: the real reader must outlive the counter.
    CodeMissReader *m_real;
};

// A code that no workstation holds is asked for once while nothing is
// committed; a blank code never. A commit anywhere has it asked for again.
TEST_F(CodesAddedElsewhere, ACodeTheClubLacksIsAskedForOnceUntilTheClubChanges)
{
    // The counter forwards to this reader, so it must exist before it is wrapped.
    ASSERT_NE(gCodeMissReader, nullptr);
    CountingReader counting(gCodeMissReader);
    gCodeMissReader = &counting;
    // The counter is a local object, so the global must stop pointing at it when the test ends,
    // even if an assertion leaves the test early.
    const auto restore = qScopeGuard([&] { gCodeMissReader = nullptr; });
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(GetCategoryDesc(9999, false, "C", false), "Other");
        EXPECT_EQ(GetGroupDesc("", 0), " ");
        EXPECT_EQ(GetCategoryDesc(0, false, "A", false), "Other");
    }
    // Nine lookups lead to one question. 9999 is asked for in the first round and then remembered
    // as absent, while the empty group code and pointer 0 count as blank.
    EXPECT_EQ(counting.asked, 1);
    other->execute("INSERT INTO Descriptions (desc_name) VALUES ('Raffle')"); // a commit of any kind
    EXPECT_EQ(GetCategoryDesc(9999, false, "C", false), "Other");
    // The commit touched a table unrelated to categories, yet it was enough to make the remembered
    // absence of 9999 void.
    EXPECT_EQ(counting.asked, 2);
    // A list is read again when the club turns out to hold the code, and it does not hold 9999.
    EXPECT_EQ(counting.read, 0);
}

// While lookups keep to the lists (a cell being drawn), nothing is read: the
// miss is kept and asked for afterwards, each code once.
TEST_F(CodesAddedElsewhere, ListsOnlyLookupsKeepTheMissForLater)
{
    CountingReader counting(gCodeMissReader);
    gCodeMissReader = &counting;
    const auto restore = qScopeGuard([&] { gCodeMissReader = nullptr; });
    other->execute("INSERT INTO ChkAccount (acct_name, acct_type) VALUES ('Club Savings', 'A')");
    const qint32 savings = qint32(other->lastInsertRowId());
    {
        // The restriction lasts as long as this object lives, so the inner block sets its extent.
        ListsOnlyLookups listsOnly;
        // This account is already in the club, but the lookup may not go and get it, so the
        // not-found word is shown for now. Asking twice checks that a repeated miss is kept once.
        EXPECT_EQ(GetCategoryDesc(savings, false, "A", false), "Other");
        EXPECT_EQ(GetCategoryDesc(savings, false, "A", false), "Other");
        EXPECT_EQ(GetCategoryDesc(9999, false, "C", false), "Other");
        EXPECT_TRUE(listsOnly.missed());
    }
    // Leaving the block does not ask for anything by itself; the kept misses wait for the explicit
    // call below, which returns true because a list was read.
    EXPECT_EQ(counting.asked, 0);
    EXPECT_TRUE(ReadKeptCodeMisses());
    // Three misses held two different codes, hence two questions. One of them, the account, was in
    // the club, hence one list read.
    EXPECT_EQ(counting.asked, 2);
    EXPECT_EQ(counting.read, 1);
    {
        // Both are known now: the account from the list, the other as absent.
        ListsOnlyLookups listsOnly;
        EXPECT_EQ(GetCategoryDesc(savings, false, "A", false), "[Club Savings]");
        EXPECT_EQ(GetCategoryDesc(9999, false, "C", false), "Other");
        EXPECT_FALSE(listsOnly.missed());
    }
    // Nothing was kept this time, so the call reports no change and the count of questions stays
    // at 2.
    EXPECT_FALSE(ReadKeptCodeMisses());
    EXPECT_EQ(counting.asked, 2);
}

// Lists filled from another connection than the open club's are not
// completed from the open club.
TEST_F(CodesAddedElsewhere, ListsOfAnotherConnectionAreNotCompletedFromTheOpenClub)
{
    // This makes the second connection the source of the category list, while gDataDB remains the
    // open club.
    gLoadInvSubArray(*other);
    other->execute("INSERT INTO ChkAccount (acct_name, acct_type) VALUES ('Club Savings', 'A')");
    // The open club could supply this account, as both connections share one file, but the list
    // has a different source, so the lookup stays with the not-found word.
    EXPECT_EQ(GetCategoryDesc(qint32(other->lastInsertRowId()), false, "A", false), "Other");
}

} // namespace

namespace {

// The statements run on a connection while one lives.
class StatementLog
{
public:
    // Keeps the raw SQLite handle without owning it, so the log must be destroyed before the
    // database it watches.
    explicit StatementLog(db::Database &db) : m_db(db.handle())
    {
        // SQLite calls back as each statement starts to run and passes the SQL text as the last
        // argument. The object's own address is the context, so it must stay at one place in
        // memory while the trace is on.
        sqlite3_trace_v2(
            m_db, SQLITE_TRACE_STMT,
            [](unsigned, void *self, void *, void *sql) {
                static_cast<StatementLog *>(self)->m_sql << QString::fromUtf8(static_cast<const char *>(sql));
                return 0;
            },
            this);
    }
    // A zero mask and a null callback end the trace, so SQLite does not call into a destroyed
    // object.
    ~StatementLog() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    // Copying is barred because the callback keeps the address of the original, and the destructor
    // of a copy would end the trace for both.
    StatementLog(const StatementLog &) = delete;
    StatementLog &operator=(const StatementLog &) = delete;

    // The statements so far, forgotten.
    QStringList take() { return std::exchange(m_sql, {}); }

private:
    sqlite3 *m_db;
    QStringList m_sql;
};

// The tables the statements read from, in order.
QStringList tablesRead(const QStringList &statements)
{
    QStringList tables;
    for (const QString &sql : statements) {
        const qsizetype from = sql.indexOf(" FROM ", 0, Qt::CaseInsensitive);
        // The 6 is the length of " FROM " with its spaces. From SELECT a FROM "PoolCodes" WHERE b,
        // the rest starts at the table name, is cut at the next space and loses its quotes,
        // leaving PoolCodes.
        tables << (from < 0 ? sql : sql.mid(from + 6).section(' ', 0, 0).remove('"'));
    }
    return tables;
}

} // namespace

// Whether the club moved is told first by its data_version (this
// connection's own changes aside), which reads no table: only when another
// connection committed, one look-up at the club's count of changes of its
// code tables tells whether the lists still stand, and only the lists whose
// tables changed are read again.
TEST_F(CodesAddedElsewhere, AListOfferedIsReadAgainOnlyWhenItsTablesChanged)
{
    // Attached after SetUp has read the lists, so those reads are not in the log.
    StatementLog log(*gDataDB);
    const QString look = QStringLiteral("PRAGMA data_version");
    const QString counts = QStringLiteral("_zt_code_changes");
    // The steps depend on their order, since each one starts from what the previous offer left
    // known. The rename reads four tables because one list is built from all four. The balance
    // update touches one of these tables but leaves the list standing, as the balance is not part
    // of it.
    const struct
    {
        const char *what;
        const char *sql; // at the other workstation, nullptr for nothing
        // Both the expected return value of the offer and whether a list was read again.
        bool read;
        QStringList tables; // read at the next offer
    } steps[] = {
        // The first look since the lists were read takes the counts.
        {"nothing", nullptr, false, {look, counts}},
        {"nothing again", nullptr, false, {look}},
        {"nothing still", nullptr, false, {look}},
        {"a facility added",
         "INSERT INTO PoolCodes (pool_abbr, pool_name) VALUES ('NOR', 'North Pool')",
         true,
         {look, counts, "PoolCodes"}},
        {"nothing after it", nullptr, false, {look}},
        {"an account's row", "INSERT INTO Family (acct_no) VALUES (7)", false, {look, counts}},
        {"an account balance", "UPDATE ChkAccount SET cur_balance = 100", false, {look, counts}},
        {"a category renamed",
         "UPDATE ChkCategories SET cat_desc = 'Fees Paid' WHERE cat_desc = 'Dues'",
         true,
         {look, counts, "InvoiceSubCategories", "ChkCategories", "ChkSubCategories", "ChkAccount"}},
        // The descriptions were not read from this club yet: the account
        // browser reads them when it opens.
        {"a description added", "INSERT INTO Descriptions (desc_name) VALUES ('Raffle')", false, {look, counts}},
        {"a group added",
         "INSERT INTO GroupCodes (ABBR, DESC, TYPE) VALUES ('PR', 'PR', 0)",
         true,
         {look, counts, "GroupCodes"}},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        if (step.sql)
            other->execute(QString::fromLatin1(step.sql));
        log.take();
        EXPECT_EQ(FreshenCodeLists(), step.read);
        EXPECT_EQ(tablesRead(log.take()), step.tables);
    }
    EXPECT_EQ(GetFacilityName("NOR"), "North Pool");
    EXPECT_TRUE(std::any_of(gInvSubArray.cbegin(), gInvSubArray.cend(),
                            [](const CategoryEntry &e) { return e.desc == "Fees Paid" && e.kind == "C"; }));
    // Taking the log here shows that the lookups above ran no statement at all.
    EXPECT_TRUE(log.take().isEmpty()); // found in the lists as read

    // This connection's own change of a code table is seen as well.
    gDataDB->execute("INSERT INTO PoolCodes (pool_abbr, pool_name) VALUES ('SOU', 'South Pool')");
    // The insert ran on the traced connection, so its statement has to be dropped before the offer
    // is measured.
    log.take();
    EXPECT_TRUE(FreshenCodeLists());
    // The data version does not move for a connection's own commits, so the counts must be
    // consulted here even though the version stands still.
    EXPECT_EQ(tablesRead(log.take()), (QStringList{look, counts, "PoolCodes"}));
    EXPECT_EQ(GetFacilityName("SOU"), "South Pool");

    // Read by the account browser, the descriptions follow the club too.
    ASSERT_TRUE(gLoadTranDescArray(*gDataDB));
    other->execute("INSERT INTO Descriptions (desc_name) VALUES ('Auction')");
    log.take();
    EXPECT_TRUE(FreshenCodeLists());
    EXPECT_EQ(tablesRead(log.take()), (QStringList{look, counts, "Descriptions"}));
    // Raffle comes from the earlier step, where it was not read. Now that the descriptions have
    // been loaded once, a change to them counts.
    EXPECT_EQ(gTranDescArray, (QStringList{"Auction", "Raffle"}));
}

// While a cell is drawn the lists are not looked at; a club whose lists were
// read from another file, or that keeps no count, is not looked at either.
TEST_F(CodesAddedElsewhere, NoLookWhileDrawingNorWhereTheCountTellsNothing)
{
    // Leaves a real change waiting, so the refusals below cannot be put down to there being
    // nothing new.
    other->execute("INSERT INTO PoolCodes (pool_abbr, pool_name) VALUES ('NOR', 'North Pool')");
    StatementLog log(*gDataDB);
    {
        ListsOnlyLookups listsOnly;
        EXPECT_FALSE(FreshenCodeLists());
    }
    // Not even the data version was queried while the restriction was in force.
    EXPECT_TRUE(log.take().isEmpty());

    // Lists read from another club file.
    zt::test::TempDir elsewhere;
    // Declared after the temporary directory and therefore destroyed first, which closes the file
    // before its directory goes.
    std::unique_ptr<db::Database> second;
    ASSERT_TRUE(CreateNewDataDatabase(elsewhere.file("Other.zdb"), second));
    // The lists now come from a different file than the open club, so comparing them with the open
    // club's counts would say nothing about them.
    LoadCodeLists(*second);
    EXPECT_FALSE(FreshenCodeLists());
    EXPECT_TRUE(log.take().isEmpty());

    // A club without the count: read at the open, never looked at again.
    other->execute("DROP TABLE _zt_code_changes");
    // Reading from the open club again makes it the source once more, leaving the dropped count as
    // the sole reason for no look.
    LoadCodeLists(*gDataDB);
    log.take();
    EXPECT_FALSE(FreshenCodeLists());
    EXPECT_TRUE(log.take().isEmpty());
    // The facility is known from the reload just above, which came after the insert.
    EXPECT_EQ(GetFacilityName("NOR"), "North Pool");
}

// Another workstation's commit under way keeps every reader out: the look
// does not wait for it, the lists offered are those read before, and the
// next offer after it reads them again.
TEST_F(CodesAddedElsewhere, ALookKeptOutByAnotherWorkstationDoesNotWaitForIt)
{
    other->execute("INSERT INTO PoolCodes (pool_abbr, pool_name) VALUES ('NOR', 'Norwood Pool')");
    // Searches the array directly. A lookup by code would ask the club on a miss and could fill
    // the list itself, hiding whether the offer had done it.
    const auto listed = [] {
        return std::any_of(gPoolArray.cbegin(), gPoolArray.cend(),
                           [](const FacilityEntry &f) { return f.pool_abbr == "NOR"; });
    };
    // Taken before the lock is in place, so an equal value afterwards shows that the look did not
    // pause for it.
    const qint64 pauses = gDataDB->lockPauses();
    {
        zt::test::OtherWorkstation holding(gDataDB->path(), zt::test::OtherWorkstation::KeepingReadersOut,
                                           std::chrono::minutes(2));
        // The facility is already committed, but the look cannot find that out, so the offer
        // reports nothing read.
        EXPECT_FALSE(FreshenCodeLists());
    }
    EXPECT_EQ(gDataDB->lockPauses(), pauses);
    EXPECT_FALSE(listed());
    // The failed look must not be recorded as done. If it were, this offer would find nothing new
    // and the facility would stay missing.
    EXPECT_TRUE(FreshenCodeLists());
    EXPECT_TRUE(listed());
}
