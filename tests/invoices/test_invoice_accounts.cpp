// The Invoices window's account list without the window: the query of its
// filters, the orders of its headings run on a fixture club, the user's
// ticks, the invoice options saved and loaded back, and the account
// browser's single-account statement and history rows.
#include "core/settings.h"
#include "core/state_reset.h"
#include "core/workstation_options.h"
#include "invoices/invoice_accounts.h"
#include "invoices/invoice_run.h"
#include "invoices/statement/statement_fixture.h"
#include "schema/system_db.h"

using namespace zt;
using namespace zt::test;

namespace {

TEST(InvoiceAccountQueryTest, FiltersGiveTheirConditions)
{
    const SqlFilter facility{QStringLiteral(" and facility_abbr = ?"), {QStringLiteral("N")}};
    struct Case
    {
        AccountStatusFilter status;
        BillingMethodFilter method;
        SqlFilter facility;
        const char *sql;
    };
    using S = AccountStatusFilter;
    using M = BillingMethodFilter;
    // clang-format off
    const Case cases[] = {
        {S::Active,   M::Both,      {}, "select * from family where family_no <> 0 and not is_inactive"},
        {S::Inactive, M::EmailOnly, {}, "select * from family where family_no <> 0 and is_inactive and email_billing"},
        {S::Both,     M::MailOnly,  {}, "select * from family where family_no <> 0 and not email_billing"},
        {S::Both,     M::Both,      {}, "select * from family where family_no <> 0"},
        {S::Active,   M::EmailOnly, facility,
         "select * from family where family_no <> 0 and not is_inactive and email_billing and facility_abbr = ?"},
    };
    // clang-format on
    for (const Case &c : cases) {
        const SqlFilter q = InvoiceAccountQuery(c.status, c.method, c.facility);
        EXPECT_EQ(q.sql, QString::fromLatin1(c.sql));
        EXPECT_EQ(q.params, c.facility.params); // the code is bound, never in the text
    }
}

TEST(InvoiceAccountQueryTest, HeadingsChooseOrders)
{
    // clang-format off
    const std::pair<int, const char *> orders[] = {
        {2, "acct_no"},
        {3, "primary_lastname,primary_firstname1"},
        {4, "primary_firstname1,primary_lastname"},
        {6, "facility_abbr,primary_lastname"},
        {7, "entryfee_escrow DESC,primary_lastname"},
        {10, "curbal_1 DESC,primary_lastname"},
        {12, "curbal_3 DESC,primary_lastname"},
        {14, "curbal_5 DESC,primary_lastname"},
    };
    // clang-format on
    for (const auto &[column, order] : orders)
        EXPECT_EQ(InvoiceColumnOrder(column).value_or("none"), QString::fromLatin1(order)) << column;
    for (int column : {0, 1, 5, 8, 9, 15, 16, -1})
        EXPECT_FALSE(InvoiceColumnOrder(column).has_value()) << column;
    EXPECT_EQ(SelectionColumn(0), "IsSelected_1");
    EXPECT_EQ(SelectionColumn(8), "IsSelected_9");
}

class InvoiceAccountsTest : public StatementFixture
{
protected:
    QList<qint32> listed(const SqlFilter &q, const QString &order)
    {
        QList<qint32> ids;
        for (const QVariantList &r :
             club->select(QStringLiteral("SELECT family_no FROM (%1) ORDER BY %2").arg(q.sql, order), q.params).rows)
            ids << r.value(0).toInt();
        return ids;
    }
};

TEST_F(InvoiceAccountsTest, OrdersAndFiltersOnAClub)
{
    const qint32 ash = addAccount({{"acct_no", 30},
                                   {"primary_lastname", "ash"},
                                   {"primary_firstname1", "Zed"},
                                   {"curbal_1", 20.0},
                                   {"entryfee_escrow", 5.0},
                                   {"facility_abbr", "MP"}});
    const qint32 lee = addAccount({{"acct_no", 10},
                                   {"primary_lastname", "Lee"},
                                   {"primary_firstname1", "Ann"},
                                   {"curbal_1", 75.0},
                                   {"email_billing", true}});
    const qint32 gone = addAccount({{"acct_no", 20},
                                    {"primary_lastname", "Best"},
                                    {"primary_firstname1", "Bo"},
                                    {"is_inactive", true},
                                    {"curbal_3", 9.0},
                                    {"facility_abbr", "MP"}});
    const qint32 noName = addAccount({{"acct_no", 40}});
    const SqlFilter all = InvoiceAccountQuery(AccountStatusFilter::Both, BillingMethodFilter::Both, {});
    struct Case
    {
        int column;
        QList<qint32> order;
    };
    // Names sort without regard to case, an empty name first; balances and escrow largest first.
    const Case cases[] = {
        {2, {lee, gone, ash, noName}}, {3, {noName, ash, gone, lee}},  {4, {noName, lee, gone, ash}},
        {7, {ash, noName, gone, lee}}, {10, {lee, ash, noName, gone}}, {12, {gone, noName, ash, lee}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(listed(all, *InvoiceColumnOrder(c.column)), c.order) << c.column;

    EXPECT_EQ(listed(InvoiceAccountQuery(AccountStatusFilter::Active, BillingMethodFilter::Both, {}), "acct_no"),
              (QList<qint32>{lee, ash, noName}));
    EXPECT_EQ(listed(InvoiceAccountQuery(AccountStatusFilter::Inactive, BillingMethodFilter::Both, {}), "acct_no"),
              (QList<qint32>{gone}));
    EXPECT_EQ(listed(InvoiceAccountQuery(AccountStatusFilter::Both, BillingMethodFilter::EmailOnly, {}), "acct_no"),
              (QList<qint32>{lee}));
    EXPECT_EQ(listed(InvoiceAccountQuery(AccountStatusFilter::Both, BillingMethodFilter::MailOnly, {}), "acct_no"),
              (QList<qint32>{gone, ash, noName}));
    // A facility code with a quote in it is only ever a value.
    for (const char *code : {"MP", "x' OR '1'='1"}) {
        const SqlFilter byPool{QStringLiteral(" and facility_abbr = ?"), {QString::fromLatin1(code)}};
        EXPECT_EQ(listed(InvoiceAccountQuery(AccountStatusFilter::Both, BillingMethodFilter::Both, byPool), "acct_no"),
                  QString::fromLatin1(code) == "MP" ? (QList<qint32>{gone, ash}) : QList<qint32>{});
    }
}

TEST_F(InvoiceAccountsTest, TicksBelongToTheUserAndRunsSeeOnlyListedOnes)
{
    const qint32 a = addAccount({{"primary_lastname", "Ash"}});
    const qint32 b = addAccount({{"primary_lastname", "Best"}, {"is_inactive", true}});
    const qint32 c = addAccount({{"primary_lastname", "Cole"}, {"IsSelected_2", true}});
    const QString mine = SelectionColumn(0);
    SetEveryTick(*club, mine, true);
    const SqlFilter active = InvoiceAccountQuery(AccountStatusFilter::Active, BillingMethodFilter::Both, {});
    // The inactive account stays ticked in the table but no run reaches it.
    EXPECT_EQ(TickedInvoiceAccounts(*club, active, mine, kInvoiceNameOrder), (QList<qint32>{a, c}));
    EXPECT_EQ(club->scalar("SELECT IsSelected_1 FROM Family WHERE family_no = ?", {b}).toInt(), 1);
    SetEveryTick(*club, mine, false);
    EXPECT_TRUE(TickedInvoiceAccounts(*club, active, mine, kInvoiceNameOrder).isEmpty());
    // Another user slot's ticks are left alone.
    EXPECT_EQ(TickedInvoiceAccounts(*club, active, SelectionColumn(1), kInvoiceNameOrder), (QList<qint32>{c}));
    // A tick stored as Null is written as cleared, as every other one.
    club->execute("UPDATE Family SET IsSelected_1 = NULL WHERE family_no = ?", {a});
    SetEveryTick(*club, mine, false);
    EXPECT_EQ(club->scalar("SELECT COUNT(*) FROM Family WHERE IsSelected_1 IS NOT 0").toInt(), 0);
}

TEST_F(InvoiceAccountsTest, OptionsAreSavedAndLoadedBack)
{
    db::Database sys = db::Database::create(dir.file("Sys.db"));
    db::createTable(sys, *FindSystemTableDef(sys::LocalOptions));
    // A new workstation: no row yet, so loading adds one with the defaults.
    GetLocalOptions(sys);
    EXPECT_FALSE(gInvSkipIfBalDueLessThan || gInvSkipIfNoTrans || gInvShowAthletes || gInvInclMsg
                 || gInvShowAthleteGroups);
    EXPECT_EQ(gInvSortOrder, 0);
    EXPECT_EQ(gInvMsgPtr, 0);

    gInvMsgPtr = 7;
    gInvEmailMsgPtr = 9;
    gInvInclMsg = true;
    gInvSkipIfBalDueLessThan = true;
    gInvSkipIfNoTrans = false;
    gInvShowAthletes = true;
    gInvShowAthleteGroups = true;
    gInvSortOrder = 1;
    sys.execute("UPDATE LocalOptions SET HistSort_Order = 5");
    SaveInvoiceOptions(sys, {});
    EXPECT_EQ(sys.scalar("SELECT COUNT(*) FROM LocalOptions").toInt(), 1);
    // Another workstation field of the row is left as it was.
    EXPECT_EQ(sys.scalar("SELECT HistSort_Order FROM LocalOptions").toInt(), 5);

    resetGlobals();
    GetLocalOptions(sys);
    EXPECT_EQ(gInvMsgPtr, 7);
    EXPECT_EQ(gInvEmailMsgPtr, 9);
    EXPECT_TRUE(gInvInclMsg);
    EXPECT_TRUE(gInvSkipIfBalDueLessThan);
    EXPECT_FALSE(gInvSkipIfNoTrans);
    EXPECT_TRUE(gInvShowAthletes);
    EXPECT_TRUE(gInvShowAthleteGroups);
    EXPECT_EQ(gInvSortOrder, 1);

    // Saving into a table that has lost its row adds one.
    sys.execute("DELETE FROM LocalOptions");
    SaveInvoiceOptions(sys, {});
    resetGlobals();
    GetLocalOptions(sys);
    EXPECT_EQ(gInvEmailMsgPtr, 9);
}

TEST_F(InvoiceAccountsTest, BrowserPrintsFillTheWorkTablesForOneAccount)
{
    club->execute("UPDATE OPTIONS SET invoice_addressindent = 3, EntryFeeEscrow_row = 2");
    if (club->scalar("SELECT COUNT(*) FROM OPTIONS").toInt() == 0)
        club->execute("INSERT INTO OPTIONS (invoice_addressindent, EntryFeeEscrow_row) VALUES (3, 2)");
    const qint32 a = addAccount({{"primary_lastname", "Smith"}, {"primary_firstname1", "Ann"}});
    const qint32 b = addAccount({{"primary_lastname", "Jones"}, {"primary_firstname1", "Bo"}});
    post(a, QDate(2024, 9, 5), "D", 10, 0, "Open line");
    post(a, QDate(2023, 1, 5), "D", 40, 0, "Too old", "History");
    post(a, QDate(2024, 6, 1), "T", 0, 15, "Paid", "History");
    post(a, QDate(2024, 5, 1), "D", 30, 0, "Dues", "History");
    post(b, QDate(2024, 5, 1), "D", 8, 0, "Other account", "History");
    gHistSinceDate = QDate(2024, 1, 1);

    ASSERT_TRUE(BuildAccountReport(*club, *rpt, a, kStatementHistory));
    // History lines since the since-date only, in the index's order; no indent on a history report.
    EXPECT_EQ(lines(a), (QStringList{"2024-06-01|T|Travel|Paid|null|15.00", "2024-05-01|D|Dues|Dues|30.00|null"}));
    EXPECT_EQ(acctText(a, "mail_to"), "Ann Smith");
    EXPECT_EQ(gEntryFeeEscrowRow, 2);

    // A statement: the open lines, the address indented; the indent is put back after.
    ASSERT_TRUE(BuildAccountReport(*club, *rpt, b, kStatementInvoice));
    EXPECT_EQ(rpt->scalar("SELECT COUNT(*) FROM RACCOUNT").toInt(), 1); // only the second print's rows
    EXPECT_EQ(acctText(b, "mail_to"), "   Bo Jones");
    EXPECT_EQ(lines(b).size(), 1); // "No Activity"
    EXPECT_EQ(gStatementAddressIndent, 0);

    EXPECT_FALSE(BuildAccountReport(*club, *rpt, b + 100, kStatementHistory));
}

} // namespace
