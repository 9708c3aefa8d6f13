/*
 * Builds statements against real database files in a temporary directory and reads the stored rows
 * back as short strings. A test adds rows with addAccount, post or insert, calls build, and then
 * checks the result through money, acctText and lines. Settings and code lists live in globals, so
 * they are reset before and after a test. Report rows stay in place between builds, so a test that
 * builds the same account twice has to delete them itself.
 */
#pragma once
// A fresh club database with invoice categories D, E (escrow), T, S, N at rows
// 1 to 5, a report work database holding RACCOUNT and RTRANSACTION, and the
// cursors one statement works on.
#include "core/code_list_state.h"
#include "core/connections.h"
#include "core/state_reset.h"
#include "invoices/statement/statement_builder.h"
#include "platform/db/database.h"
#include "platform/db/table_cursor.h"
#include "platform/db/table_schema.h"
#include "platform/prompt/scripted_prompter.h"
#include "reports/engine/report_tables.h"
#include "schema/new_database.h"
#include "support/club_rows.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace zt::test {

class StatementFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetGlobals();
        // A fatal failure in SetUp skips the test body, so no test runs with club still null.
        ASSERT_TRUE(CreateNewDataDatabase(dir.file("Club.zdb"), gDataDB));
        // A borrowed pointer: gDataDB owns the database, and club is no longer valid once TearDown
        // has reset it.
        club = gDataDB.get();
        rpt = std::make_unique<db::Database>(db::Database::create(dir.file("Rpt.db")));
        db::createTable(*rpt, reports::reportTableDef(QStringLiteral("RACCOUNT")));
        db::createTable(*rpt, reports::reportTableDef(QStringLiteral("RTRANSACTION")));
        SetFiveInvoiceCategories("Other");
        FacilityEntry pool;
        pool.pool_abbr = QStringLiteral("MP");
        pool.pool_name = QStringLiteral("Main Pool");
        // The outer spaces are deliberate. The expected statements show the names trimmed.
        pool.pool_returnaddrname = QStringLiteral("  Sharks Swim Club ");
        pool.pool_payck1 = QStringLiteral(" Sharks Swim Club ");
        pool.pool_payck2 = QStringLiteral("Sharks Boosters");
        gCodeLists.pools = {pool, FacilityEntry{}};
    }

    void TearDown() override
    {
        EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join("; ").toStdString();
        // A queued answer that was never asked for fails the test, just as an unexpected prompt
        // does.
        EXPECT_EQ(prompts.pending(), 0);
        rpt.reset();
        gDataDB.reset();
        resetGlobals();
    }

    // Inserts a row of `table` with the given fields; returns its key.
    qint64 insert(const QString &table, const QVariantMap &fields) { return InsertRow(*club, table, fields, true); }

    // The map is taken by value because a number may be added to it. An account number given by
    // the test is kept and does not move the counter. The result is the row's key, which the other
    // helpers take as familyNo.
    qint32 addAccount(QVariantMap fields)
    {
        if (!fields.contains("acct_no"))
            fields["acct_no"] = ++lastAcct;
        return qint32(insert(QStringLiteral("Family"), fields));
    }

    // Pass 0 for the side that is not used; lines() then shows that amount as null. Name History
    // as the table to post an archived line.
    void post(qint32 familyNo, QDate day, const char *abbr, double debit, double credit,
              const QString &desc = QStringLiteral("Posting"), const QString &table = QStringLiteral("Transaction"))
    {
        PostLine(*club, familyNo, day, abbr, debit, credit, desc, table);
    }

    // Builds the statement of `familyNo` in `mode` (the line source is
    // History in mode 2, else Transaction on `transIndex`).
    bool build(qint32 familyNo, int mode, const AsOfBalances &asOf = {},
               const QString &transIndex = QStringLiteral("familynoabbrdate"))
    {
        // The cursors are opened anew for each build, so no position is carried over from an
        // earlier one.
        db::TableCursor family(*club, QStringLiteral("Family"), QStringLiteral("familyno"));
        db::TableCursor accounts(*rpt, QStringLiteral("RACCOUNT"));
        db::TableCursor lines(*rpt, QStringLiteral("RTRANSACTION"));
        db::TableCursor trans(*club, QStringLiteral("Transaction"), transIndex);
        db::TableCursor hist(*club, QStringLiteral("History"), QStringLiteral("familyno"));
        db::TableCursor athletes(*club, QStringLiteral("AthleteZT"), QStringLiteral("familyno"));
        const bool history = mode == kStatementHistory;
        // The last cursor can differ from the line cursor: in kStatementBalances the lines come
        // from Transaction while the last cursor reads History. In history mode both are History.
        const bool lists = mode >= kStatementBalances;
        StatementTables t{
            family, accounts, lines, history ? hist : trans, athletes, lists ? hist : (history ? hist : trans)};
        return gAddReportInvoiceAccount(familyNo, t, mode, asOf);
    }

    // A field of the RACCOUNT row of the account.
    QVariant acct(qint32 familyNo, const QString &field)
    {
        // A column name cannot be bound as a parameter, so it is put into the text in quotes,
        // while the family number is bound.
        return rpt->scalar(QStringLiteral("SELECT \"%1\" FROM RACCOUNT WHERE family_no = ?").arg(field), {familyNo});
    }
    QString acctText(qint32 familyNo, const QString &field) { return acct(familyNo, field).toString(); }
    // A Currency field as money; "null" tells an empty field apart.
    QString money(qint32 familyNo, const QString &field)
    {
        const QVariant v = acct(familyNo, field);
        // Currency is stored as a whole number of ten-thousandths: 1200000 becomes "120.00".
        return v.isNull() ? QStringLiteral("null") : QString::number(double(v.toLongLong()) / 10000.0, 'f', 2);
    }

    // The account's lines as "date|abbr|abbrdesc|description|debit|credit".
    QStringList lines(qint32 familyNo)
    {
        QStringList out;
        db::TableCursor c(*rpt, QStringLiteral("RTRANSACTION"));
        // The rows are taken in the cursor's order and not sorted, so tests can check the order in
        // which the lines were written.
        for (; c.hasRow(); c.moveNext()) {
            if (c.int64("family_no") != familyNo)
                continue;
            // Keeps an empty amount apart from a zero: null gives "null", a stored 0 gives "0.00".
            auto m = [&](const char *f) {
                const QVariant v = c.value(QString::fromLatin1(f));
                return v.isNull() ? QStringLiteral("null")
                                  : QString::number(c.money(QString::fromLatin1(f)).toDouble(), 'f', 2);
            };
            out << QStringList{c.date("posting_date").toString(Qt::ISODate),
                               c.value("trans_abbr").isNull() ? "null" : c.text("trans_abbr"),
                               c.value("trans_abbrdesc").isNull() ? "null" : c.text("trans_abbrdesc"),
                               c.text("trans_description"),
                               m("debit_amount"),
                               m("credit_amount")}
                       .join('|');
        }
        return out;
    }

    // Declared first and so destroyed last, after the databases whose files it holds.
    TempDir dir;
    db::Database *club = nullptr;
    std::unique_ptr<db::Database> rpt;
    int lastAcct = 0;
    ui::ScriptedPrompter prompts;
    // Must come after prompts: it refers to that object and has to be destroyed before it.
    ui::ScopedPrompter scoped{prompts};
};

} // namespace zt::test
