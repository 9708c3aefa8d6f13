// The statement of one account: contact fields, the money stage with its
// worked example, the pay-to lines, athletes, last payment and the lines.
#include "core/club_options.h"
#include "core/code_list_state.h"
#include "core/workstation_options.h"
#include "statement_fixture.h"

#include "languages/translation_db.h"

using namespace zt;
using namespace zt::test;

namespace {

// Adds a way to empty both report tables, for tests that build more than one statement and compare
// its lines. Tests that look only at the account row delete from RACCOUNT alone, and their lines
// pile up unread.
class StatementTest : public StatementFixture
{
protected:
    void clear()
    {
        rpt->execute("DELETE FROM RACCOUNT");
        rpt->execute("DELETE FROM RTRANSACTION");
    }
};

TEST_F(StatementTest, WorkedExampleMoneyAndTheTwoChecks)
{
    // Makes row 2, category E, the one whose deposit is requested. The trigger below is a balance,
    // so it is negative: the credit may shrink to -50 before money is asked for.
    gEntryFeeEscrowRow = 2;
    gEntryFeeTrigger = Amt(-50);
    const qint32 id = addAccount({{"primary_lastname", "Smith"},
                                  {"curbal_1", 120.0},
                                  {"curbal_2", -30.0},
                                  {"curbal_4", 15.0},
                                  {"curbal_5", -5.0},
                                  {"prevbal_1", 80.0},
                                  {"entryfee_escrow", 100.0}});
    // Category D collects 40 in charges and 10 in credits, and S at row 4 collects 15. These
    // totals are separate from the balances, which come from the Family fields.
    post(id, QDate(2024, 9, 1), "D", 40, 0);
    post(id, QDate(2024, 9, 3), "D", 0, 10);
    post(id, QDate(2024, 9, 2), "S", 15, 0);

    struct Case
    {
        // Holds the letters of the second payee's categories. The amounts due follow from it: 120
        // + 15 - 5 = 130 for the balances and 100 - 30 = 70 for the escrow request. With no
        // letters the first check takes both, 200. With "ET" the request goes to the second check,
        // because E belongs to that payee.
        const char *second;
        bool twoPayees;
        const char *due1, *due2, *pay1, *pay2;
    };
    // clang-format off
    const Case cases[] = {
        {"",   false, "200.00", "0.00",  "Make Check Payable To:   Sharks Swim Club", " "},
        {"ET", true,  "130.00", "70.00", "Make Check Payable To:   Sharks Swim Club",
                                         "Make 2nd Check Payable To:   Sharks Boosters"},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.second);
        rpt->execute("DELETE FROM RACCOUNT");
        gSecondPayToAbbr = QString::fromLatin1(c.second);
        gTwoInvoicePayTo = c.twoPayees;
        // The facility supplies the names on the pay-to lines, so it must be set before the
        // statement is built.
        club->execute("UPDATE Family SET facility_abbr = 'MP'");
        ASSERT_TRUE(build(id, kStatementInvoice));
        EXPECT_EQ(money(id, "baldue_1"), "120.00");
        // An escrow credit is not set against what is owed, so its due amount is 0.00 while the
        // balance itself stays -30.00. The credit in row 5 is not escrow and stays at -5.00.
        EXPECT_EQ(money(id, "baldue_2"), "0.00");
        EXPECT_EQ(money(id, "curbal_2"), "-30.00");
        EXPECT_EQ(money(id, "baldue_3"), "0.00");
        EXPECT_EQ(money(id, "baldue_4"), "15.00");
        EXPECT_EQ(money(id, "baldue_5"), "-5.00");
        // The plain sum of all balances, escrow included: 120 - 30 + 15 - 5 = 100.
        EXPECT_EQ(money(id, "curbal_total"), "100.00");
        EXPECT_EQ(money(id, "prevbal_total"), "80.00");
        EXPECT_EQ(money(id, "escrow_amount"), "70.00");
        EXPECT_EQ(money(id, "finalbaldue_total"), c.due1);
        EXPECT_EQ(money(id, "finalbaldue_2ndCktotal"), c.due2);
        EXPECT_EQ(money(id, "totcharges_1"), "40.00");
        EXPECT_EQ(money(id, "totcredits_1"), "10.00");
        EXPECT_EQ(money(id, "totcharges_4"), "15.00");
        // There are only five categories, so the columns from 6 on stay empty and do not become
        // 0.00.
        EXPECT_EQ(money(id, "curbal_6"), "null");
        EXPECT_EQ(acctText(id, "PayCheckTo_1"), c.pay1);
        EXPECT_EQ(acctText(id, "PayCheckTo_2"), c.pay2);
        // The credit of 10.00 posted above does not fill the last payment columns of an invoice.
        EXPECT_EQ(acct(id, "lastpayment_amount").isNull(), true);
    }
}

TEST_F(StatementTest, EscrowRequestTriggerCases)
{
    gEntryFeeEscrowRow = 2;
    struct Case
    {
        // A request is made only if the trigger is not 0 and the balance lies above it. It is the
        // deposit less the credit still held: 100 - 30 = 70. A balance of 0 or more adds nothing,
        // so 20 gives 100 and not 120 or 80. Without a deposit the result is 0.00, not -30.00.
        double balance, trigger, deposit;
        const char *escrow;
    };
    // clang-format off
    const Case cases[] = {
        {-30, -50, 100, "70.00"},
        {-60, -50, 100, "0.00"},
        {-50, -50, 100, "0.00"},   // equal to the trigger: none
        {-30,   0, 100, "0.00"},   // trigger 0: requests are off
        {  0, -50, 100, "100.00"},
        { 20, -50, 100, "100.00"},
        {-30, -50,   0, "0.00"},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.balance);
        rpt->execute("DELETE FROM RACCOUNT");
        gEntryFeeTrigger = Amt(c.trigger);
        // Each case gets an account of its own, so the family number read back belongs to this
        // case.
        const qint32 id = addAccount({{"curbal_2", c.balance}, {"entryfee_escrow", c.deposit}});
        ASSERT_TRUE(build(id, kStatementInvoice));
        EXPECT_EQ(money(id, "escrow_amount"), c.escrow);
    }
    // Row 0 means that no category takes deposits. The amount is then left empty, unlike a trigger
    // of 0, which stores 0.00.
    gEntryFeeEscrowRow = 0;
    const qint32 off = addAccount({{"curbal_2", -30.0}, {"entryfee_escrow", 100.0}});
    ASSERT_TRUE(build(off, kStatementInvoice));
    EXPECT_EQ(money(off, "escrow_amount"), "null");
}

TEST_F(StatementTest, BalanceListModesAndAsOf)
{
    gEntryFeeEscrowRow = 2;
    gEntryFeeTrigger = Amt(-50);
    const qint32 id =
        addAccount({{"curbal_1", -40.0}, {"curbal_2", -30.0}, {"curbal_3", 10.0}, {"entryfee_escrow", 100.0}});
    post(id, QDate(2024, 5, 1), "D", 0, 30, "Payment");
    // The last payment adds up the credits of the newest payment date in History: 20 + 5 = 25 on 1
    // June. The 500 from April is older, and the 30 from May is in Transaction, which is not
    // searched in this mode.
    post(id, QDate(2024, 6, 1), "D", 0, 20, "Payment", "History");
    post(id, QDate(2024, 6, 1), "T", 0, 5, "Payment", "History");
    post(id, QDate(2024, 4, 1), "D", 0, 500, "Payment", "History");

    ASSERT_TRUE(build(id, kStatementBalances));
    // -40 + 10 + 70 escrow = 40 due; a negative total would become 0.
    EXPECT_EQ(money(id, "finalbaldue_total"), "40.00");
    EXPECT_EQ(money(id, "lastpayment_amount"), "25.00");
    EXPECT_EQ(acct(id, "lastpayment_date").toString().left(10), "2024-06-01");
    // Counted up to the current day, so the expected value is worked out when the test runs.
    EXPECT_EQ(acct(id, "lastpayment_agingdays").toLongLong(), QDate(2024, 6, 1).daysTo(QDate::currentDate()));

    rpt->execute("DELETE FROM RACCOUNT");
    // Without a deposit there is no escrow request to lift the total, so only -40 + 10 is left.
    club->execute("UPDATE Family SET entryfee_escrow = 0");
    ASSERT_TRUE(build(id, kStatementBalances));
    EXPECT_EQ(money(id, "finalbaldue_total"), "0.00"); // -30 raised to 0

    rpt->execute("DELETE FROM RACCOUNT");
    ASSERT_TRUE(build(id, kStatementEscrowBalances));
    EXPECT_EQ(money(id, "curbal_1"), "-40.00");
    // This mode keeps credits only: the 10.00 owed in row 3 becomes 0.00, and the total is -40 -
    // 30 = -70.
    EXPECT_EQ(money(id, "curbal_3"), "0.00");
    EXPECT_EQ(money(id, "curbal_total"), "-70.00");
    EXPECT_EQ(money(id, "baldue_1"), "0.00");
    EXPECT_EQ(money(id, "finalbaldue_total"), "0.00");
    // No deposit is requested in this mode, so the column stays empty although the escrow row and
    // the trigger are still set.
    EXPECT_EQ(money(id, "escrow_amount"), "null");

    rpt->execute("DELETE FROM RACCOUNT");
    gBalAsOfMode = true;
    AsOfBalances asOf{};
    // The index is the category row. These amounts replace the stored -40 and -30: the 12 is a
    // debit and becomes 0.00, and the -3 is a credit and is kept.
    asOf[1] = Amt(12);
    asOf[2] = Amt(-3);
    ASSERT_TRUE(build(id, kStatementEscrowBalances, asOf));
    EXPECT_EQ(money(id, "curbal_1"), "0.00");
    EXPECT_EQ(money(id, "curbal_2"), "-3.00");
    EXPECT_EQ(money(id, "curbal_total"), "0.00");
    // With as-of balances the amounts due, the pay-to lines and the athletes are not filled in, so
    // their columns stay empty.
    EXPECT_EQ(money(id, "baldue_1"), "null");
    EXPECT_TRUE(acct(id, "PayCheckTo_1").isNull());
    EXPECT_TRUE(acct(id, "athname_1").isNull());
}

TEST_F(StatementTest, PayToLines)
{
    gTwoInvoicePayTo = true;
    // T is row 3, so curbal_3 below is the second payee's money and curbal_1 the first payee's.
    gSecondPayToAbbr = QStringLiteral("T");
    struct Case
    {
        bool two;
        double first, second;
        // When only the second payee is owed money, that payee's line reads as an ordinary check,
        // without "2nd". An unused line holds one space, not an empty text. A credit such as -5
        // asks for no payment.
        const char *pay1, *pay2;
    };
    // clang-format off
    const Case cases[] = {
        {true,  10, 25, "Make Check Payable To:   Sharks Swim Club", "Make 2nd Check Payable To:   Sharks Boosters"},
        {true,   0, 25, " ",                                          "Make Check Payable To:   Sharks Boosters"},
        {true,  10,  0, "Make Check Payable To:   Sharks Swim Club", " "},
        {true,  -5,  0, "No Payment Due",                            " "},
        {false,  0,  0, "No Payment Due",                            " "},
        // One check only, yet money due on the second: never "No Payment Due".
        {false,  0, 25, "Make Check Payable To:   Sharks Swim Club", " "},
    };
    // clang-format on
    for (const Case &c : cases) {
        rpt->execute("DELETE FROM RACCOUNT");
        gTwoInvoicePayTo = c.two;
        const qint32 id = addAccount({{"curbal_1", c.first}, {"curbal_3", c.second}, {"facility_abbr", "MP"}});
        ASSERT_TRUE(build(id, kStatementInvoice));
        EXPECT_EQ(acctText(id, "PayCheckTo_1"), c.pay1) << c.first << " " << c.second;
        EXPECT_EQ(acctText(id, "PayCheckTo_2"), c.pay2) << c.first << " " << c.second;
    }
}

TEST_F(StatementTest, ContactFieldsSortKeyAndIndent)
{
    // Proper case is on, so the capitals stored below should come out as John & Mary Smith. The
    // second last name "smith " matches the first and is not repeated.
    gAthPunct0 = true;
    const qint32 id = addAccount({{"acct_no", 123},
                                  {"primary_firstname1", "JOHN"},
                                  {"primary_firstname2", "MARY"},
                                  {"primary_lastname", "SMITH"},
                                  {"primary_lastname2", "smith "},
                                  {"primary_address1", "12 Elm St"},
                                  {"primary_city", " Springfield "},
                                  {"primary_state", "IL"},
                                  {"primary_zip", "62701"},
                                  {"primary_email", "john@example.com"},
                                  {"useprimarymother_email", true},
                                  {"primary_homephone", "555-"},
                                  {"primary_offphone", "555-1234-"},
                                  {"facility_abbr", "XX"}});
    ASSERT_TRUE(build(id, kStatementInvoice));
    EXPECT_EQ(acctText(id, "mail_to"), "John & Mary Smith");
    EXPECT_EQ(acctText(id, "acct_no"), "123");
    // The city is trimmed before the comma, the state and the zip are added.
    EXPECT_EQ(acctText(id, "city_statezip"), "Springfield, IL 62701");
    EXPECT_EQ(acctText(id, "e_mail"), ""); // the mother's address is wanted and empty
    // Phone numbers go through the same tidying as in gCleanPhone: a bare "555-" leaves one space,
    // and "555-1234-" loses its last dash.
    EXPECT_EQ(acctText(id, "home_phone"), " ");
    EXPECT_EQ(acctText(id, "off_phone"), "555-1234");
    // The key has 20 characters of last name, 20 of first name and the account number
    // right-aligned in 8. It keeps the stored capitals, so it does not change with the name
    // preference.
    EXPECT_EQ(acctText(id, "sort_field"), "SMITH" + QString(15, ' ') + "JOHN" + QString(16, ' ') + "     123");
    // No facility has the abbreviation XX, so its name and the return address are one space each.
    EXPECT_EQ(acctText(id, "facility_name"), " ");
    EXPECT_EQ(acctText(id, "ReturnAddress_Name"), " ");

    rpt->execute("DELETE FROM RACCOUNT");
    club->execute("UPDATE Family SET primary_lastname2 = 'JONES', acct_no = 1234567890, facility_abbr = 'MP', "
                  "useprimarymother_email = 0");
    // The indent goes in front of the mailing name, the address and the return address, but not in
    // front of the e-mail address.
    gStatementAddressIndent = 3;
    ASSERT_TRUE(build(id, kStatementInvoice));
    EXPECT_EQ(acctText(id, "mail_to"), "   John Smith & Mary Jones");
    EXPECT_EQ(acctText(id, "address_1"), "   12 Elm St");
    EXPECT_EQ(acctText(id, "ReturnAddress_Name"), "   Sharks Swim Club");
    EXPECT_EQ(acctText(id, "e_mail"), "john@example.com");
    // Only the last 8 of the 10 digits fit the key, while the acct_no column keeps the whole
    // number.
    EXPECT_TRUE(acctText(id, "sort_field").endsWith("34567890"));
    EXPECT_EQ(acctText(id, "acct_no"), "1234567890");

    // An indent too large for the fields is cut to their widths, not refused.
    rpt->execute("DELETE FROM RACCOUNT");
    gStatementAddressIndent = 45;
    ASSERT_TRUE(build(id, kStatementInvoice));
    // The field is 50 characters wide, so after 45 spaces only "John " fits. The address field is
    // 40 wide, so nothing of the address is left.
    EXPECT_EQ(acctText(id, "mail_to"), QString(45, ' ') + "John ");
    EXPECT_EQ(acctText(id, "address_1"), QString(40, ' '));
}

TEST_F(StatementTest, SecondaryBlockIsUsedWholly)
{
    const qint32 id = addAccount({{"primary_lastname", "Smith"},
                                  {"primary_address1", "1 Main"},
                                  {"primary_homephone", "111-2222"},
                                  {"use_secondaryforbilling", true},
                                  {"sec_lastname", "Lee"},
                                  {"sec_emailp2", "lee@example.com"}});
    ASSERT_TRUE(build(id, kStatementInvoice));
    // The empty first name leaves its separating space in front of Lee.
    EXPECT_EQ(acctText(id, "mail_to"), " Lee");
    // The secondary contact has no address or phone. These stay empty and are not filled from the
    // primary one, which would mix two households on one statement.
    EXPECT_EQ(acctText(id, "address_1"), "");
    EXPECT_EQ(acctText(id, "home_phone"), "");
    // The address comes from sec_emailp2, the only e-mail field filled in for this contact.
    EXPECT_EQ(acctText(id, "e_mail"), "lee@example.com");
}

TEST_F(StatementTest, LinesNoActivityAndMissingAccount)
{
    const qint32 a = addAccount({{"primary_lastname", "A"}});
    const qint32 b = addAccount({{"primary_lastname", "B"}});
    const qint32 c = addAccount({{"primary_lastname", "C"}});
    // The lines are posted out of date order, so the order checked below must come from the index
    // and not from the inserts.
    post(a, QDate(2024, 9, 5), "D", 40, 0, "Dues");
    post(a, QDate(2024, 9, 1), "T", 0, 10, "Refund");
    post(a, QDate(2024, 9, 2), "D", 0, 15, QString());
    // Q is not one of the categories, so the line is kept but its category name is one space.
    post(a, QDate(2024, 9, 3), "Q", 5, 0, "Odd");
    // Must not appear in the statement of A or B: reading has to stop where the family number
    // changes.
    post(c, QDate(2024, 9, 1), "D", 99, 0, "Not A's");

    ASSERT_TRUE(build(a, kStatementInvoice));
    // This index sorts by abbreviation and then by date: both D lines by day, then Q, then T,
    // although T is the earliest. An empty description stays empty and does not take the category
    // name.
    EXPECT_EQ(lines(a),
              (QStringList{"2024-09-02|D|Dues||null|15.00", "2024-09-05|D|Dues|Dues|40.00|null",
                           "2024-09-03|Q| |Odd|5.00|null", "2024-09-01|T|Travel|Refund|null|10.00"}));
    // Without this the lines of the second build would follow those of the first, and first()
    // would still show the old order.
    clear();
    // Sorted by date alone, the T line of 1 September comes first.
    ASSERT_TRUE(build(a, kStatementInvoice, {}, "familynodate"));
    EXPECT_EQ(lines(a).first(), "2024-09-01|T|Travel|Refund|null|10.00");

    // B has no lines: the seek lands on C's first line.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    ASSERT_TRUE(build(b, kStatementInvoice));
    EXPECT_EQ(lines(b), QStringList{today + "| | |No Activity|0.00|0.00"});
    clear();
    ASSERT_TRUE(build(b, kStatementBalances));
    // The placeholder line leaves the category name empty in this mode, where an invoice stores
    // one space.
    EXPECT_EQ(lines(b), QStringList{today + "| |null|No Activity|0.00|0.00"});

    EXPECT_FALSE(build(c + 100, kStatementInvoice));
    // A failed build must not leave a half-filled account row behind.
    EXPECT_EQ(rpt->scalar("SELECT COUNT(*) FROM RACCOUNT WHERE family_no = ?", {c + 100}).toInt(), 0);
}

TEST_F(StatementTest, HistoryReportSinceDateAndStartingBalances)
{
    // The starting balances become lines dated with start_date, even though that is before the
    // since date. 25.00 is listed as a debit, and -12.50 as a credit of 12.50.
    const qint32 a = addAccount({{"primary_lastname", "A"},
                                 {"start_date", QDate(2020, 1, 15)},
                                 {"prevbaldayone_1", 25.0},
                                 {"prevbaldayone_3", -12.5}});
    // Posted exactly on the since date, so it shows that this day is included. Its own category
    // name, Old Dues, is kept.
    insert("History",
           {{"family_no", a},
            {"posting_date", QDate(2024, 1, 1)},
            {"trans_abbr", "D"},
            {"trans_abbrdesc", "Old Dues"},
            {"trans_description", "Jan"},
            {"debit_amount", 10.0}});
    // A category name made only of spaces is replaced by the name from the category list, Dues.
    insert("History",
           {{"family_no", a},
            {"posting_date", QDate(2024, 2, 1)},
            {"trans_abbr", "D"},
            {"trans_abbrdesc", "  "},
            {"trans_description", "Feb"},
            {"debit_amount", 11.0}});
    // One day before the since date, so this line must be left out.
    insert("History",
           {{"family_no", a},
            {"posting_date", QDate(2023, 12, 31)},
            {"trans_abbr", "D"},
            {"trans_description", "Dec"},
            {"debit_amount", 9.0}});
    gHistSinceDate = QDate(2024, 1, 1);
    ASSERT_TRUE(build(a, kStatementHistory));
    QStringList got = lines(a);
    // Sorted so that the check covers which lines exist and not the order they were written in.
    got.sort();
    EXPECT_EQ(
        got,
        (QStringList{"2020-01-15|D|Dues|Starting Balance|25.00|null", "2020-01-15|T|Travel|Starting Balance|null|12.50",
                     "2024-01-01|D|Old Dues|Jan|10.00|null", "2024-02-01|D|Dues|Feb|11.00|null"}));
    // The listed debits of 10 and 11 do not count towards the charge totals of a history
    // statement.
    EXPECT_EQ(money(a, "totcharges_1"), "0.00");

    // Every history line before the since date: the row but no line at all.
    clear();
    // The starting balances are set to zero because they would add lines whatever the since date
    // is.
    club->execute("UPDATE Family SET prevbaldayone_1 = 0, prevbaldayone_3 = 0");
    gHistSinceDate = QDate(2025, 1, 1);
    ASSERT_TRUE(build(a, kStatementHistory));
    // An invoice without lines gets a No Activity line, but a history statement gets none.
    EXPECT_TRUE(lines(a).isEmpty());
}

TEST_F(StatementTest, SevenYoungestActiveAthletesWithGroups)
{
    gInvShowAthletes = true;
    GroupCodeEntry g;
    g.Abbr = QStringLiteral("AG");
    g.Desc = QStringLiteral("Age Group");
    gCodeLists.groups = {g, GroupCodeEntry{}};
    const qint32 id = addAccount({{"primary_lastname", "Smith"}});
    // Birth years run from 2011 to 2019, so KID9 is the youngest. KID8 would be second but is
    // inactive.
    for (int i = 1; i <= 9; ++i)
        insert("AthleteZT",
               {{"family_no", id},
                {"first_name", QString("KID%1").arg(i)},
                {"last_name", "SMITH"},
                {"birth_date", QDate(2010 + i, 1, 1)},
                {"group_abbr", "AG"},
                {"is_inactive", i == 8}});
    // The oldest of all. She is active but finds no place while the younger ones fill the seven
    // slots.
    insert("AthleteZT",
           {{"family_no", id},
            {"first_name", "MARY"},
            {"initial", "A"},
            {"last_name", "SMITH"},
            {"birth_date", QDate(2000, 1, 1)}});
    ASSERT_TRUE(build(id, kStatementInvoice));
    EXPECT_EQ(acctText(id, "athname_1"), "Kid9 Smith");
    EXPECT_EQ(acct(id, "athbirth_1").toString().left(10), "2019-01-01");
    EXPECT_EQ(acctText(id, "athname_2"), "Kid7 Smith"); // Kid8 is inactive
    // The slots hold 9, 7, 6, 5, 4, 3 and 2, so KID1 and Mary are left out.
    EXPECT_EQ(acctText(id, "athname_7"), "Kid2 Smith");

    rpt->execute("DELETE FROM RACCOUNT");
    gInvShowAthleteGroups = true;
    ASSERT_TRUE(build(id, kStatementInvoice));
    // With groups shown, the name and the group's description are padded or cut to 55 characters,
    // so the expected text is built to that width.
    EXPECT_EQ(acctText(id, "athname_1"), ("Kid9 Smith / Age Group" + QString(55, ' ')).left(55));

    rpt->execute("DELETE FROM RACCOUNT");
    // Only Mary stays active, so the first slot is hers and the other six have to be blank.
    club->execute("UPDATE AthleteZT SET is_inactive = 1 WHERE first_name LIKE 'KID%'");
    gInvShowAthleteGroups = false;
    ASSERT_TRUE(build(id, kStatementInvoice));
    EXPECT_EQ(acctText(id, "athname_1"), "Mary A Smith");
    // An unused slot holds one space as its name, while its birth date stays empty.
    EXPECT_EQ(acctText(id, "athname_2"), " ");
    EXPECT_TRUE(acct(id, "athbirth_2").isNull());
}

} // namespace
