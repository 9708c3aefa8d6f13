/*
 * Gives transaction tests a club database in a temporary directory, installed in the same globals
 * the program reads, so code under test runs against it unchanged. SetUp fills those globals and
 * routes modal dialogs to the test, and TearDown undoes both and fails the test if scripted
 * prompts went wrong or were left unused. In between, a test inserts rows with the add functions,
 * runs the code, and reads the outcome back as text or money through the same connection.
 */
#pragma once
// A fresh club database (with its default invoice categories D, E, T, S, N)
// as the program's open connection, its code lists loaded, scripted boxes,
// and small builders of accounts and transactions.
#include "core/connections.h"
#include "core/session_state.h"
#include "core/state_reset.h"
#include "platform/db/database.h"
#include "platform/db/money.h"
#include "platform/db/statement.h"
#include "platform/prompt/scripted_prompter.h"
#include "platform/ui/modal.h"
#include "schema/new_database.h"
#include "shell/code_lists.h"
#include "shell/ui/connection.h"
#include "support/test_support.h"
#include "transactions/ui/transaction_dialogs.h"

#include <gtest/gtest.h>
#include <QDialog>

#include <memory>
#include <ostream>

namespace zt {
// Stays in Money's own namespace because GoogleTest finds it by argument-dependent lookup when it
// prints a failed comparison.
inline void PrintTo(const Money &m, std::ostream *os)
{
    *os << m.toDouble();
}
} // namespace zt

namespace zt::test {

// Text that does not parse as a number becomes 0, so a mistyped amount raises no error here.
inline Money M(const char *text)
{
    return Money::fromDouble(QString::fromLatin1(text).toDouble());
}

class TransFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first, so that the reset cannot undo the globals set below.
        resetGlobals();
        gUserLevel = 1;
        // If this fails, GoogleTest skips the test body but still runs TearDown, which therefore
        // does not use `club`.
        ASSERT_TRUE(CreateNewDataDatabase(dir.file("Club.zdb"), gDataDB));
        gDBPath = dir.file("Club.zdb");
        gDBOpen = true;
        club = gDataDB.get();
        LoadCodeLists(*club);
        gLoadTranDescArray(*club);
        ui::setModalDriver([this](QDialog &d) {
            // With no handler set, a dialog fails the test and is cancelled, so the run does not
            // hang waiting for a user.
            if (!driveDialog) {
                ADD_FAILURE() << "unexpected dialog " << d.objectName().toStdString();
                return int(QDialog::Rejected);
            }
            // The handler closes the dialog itself: after d.accept() the caller gets 1, and a
            // dialog left untouched reports 0, the same as Rejected.
            driveDialog(d);
            return d.result();
        });
    }

    void TearDown() override
    {
        // The driver captures this fixture, so it must be gone before the fixture is destroyed.
        ui::setModalDriver({});
        EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join("; ").toStdString();
        EXPECT_EQ(prompts.pending(), 0) << "answers scripted but never asked for";
        gDataDB.reset();
        resetGlobals();
    }

    // A new account; returns its family_no.
    qint32 addAccount(qint32 acctNo, const QString &last, const QString &first1 = QStringLiteral("Ann"),
                      bool inactive = false, const QString &facility = QString())
    {
        // An empty facility is stored as NULL, not as an empty string.
        club->execute("INSERT INTO Family (acct_no, primary_lastname, primary_firstname1, is_inactive, facility_abbr) "
                      "VALUES (?, ?, ?, ?, ?)",
                      {acctNo, last, first1, inactive, facility.isEmpty() ? QVariant() : QVariant(facility)});
        return qint32(club->lastInsertRowId());
    }

    qint32 addAthlete(qint32 familyNo, const QString &first, bool inactive = false, const QString &group = QString())
    {
        club->execute("INSERT INTO athletezt (family_no, last_name, first_name, is_inactive, group_abbr) "
                      "VALUES (?, 'X', ?, ?, ?)",
                      {familyNo, first, inactive, group.isEmpty() ? QVariant() : QVariant(group)});
        return qint32(club->lastInsertRowId());
    }

    qint32 addTransaction(qint32 familyNo, const QString &code, const QDate &posting, const char *debit,
                          const char *credit, const QString &desc = QStringLiteral("Fee"))
    {
        // The posting date also serves as the entered date. Pass "0" for the unused side: a
        // payment of 359 is debit "0", credit "359.00".
        club->execute(
            "INSERT INTO \"Transaction\" (family_no, trans_abbr, posting_date, debit_amount, credit_amount, "
            "trans_description, entered_date) VALUES (?, ?, ?, ?, ?, ?, ?)",
            {familyNo, code, posting, QVariant::fromValue(M(debit)), QVariant::fromValue(M(credit)), desc, posting});
        return qint32(club->lastInsertRowId());
    }

    QString cell(const QString &sql, const QVariantList &params = {})
    {
        const QVariant v = club->scalar(sql, params);
        return v.isNull() ? QStringLiteral("<null>") : v.toString();
    }

    Money money(const QString &sql, const QVariantList &params = {})
    {
        // Takes the stored integer as it is, without a detour through double. NULL reads as 0; use
        // cell() to tell them apart.
        return Money::fromRaw(club->scalar(sql, params).toLongLong());
    }

    QStringList rows(const QString &sql, const QVariantList &params = {})
    {
        // A row holding D, NULL and 5 becomes "D|<null>|5". Rows keep the query's order, so give
        // it an ORDER BY when order matters.
        QStringList out;
        const db::ResultSet rs = club->select(sql, params);
        for (const QVariantList &r : rs.rows) {
            QStringList cells;
            for (const QVariant &v : r)
                cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            out << cells.join('|');
        }
        return out;
    }

    // The club reopened as two workstations share it (multi-user mode), its
    // commits waiting `busyMs` for other workstations' reads, and a second
    // connection to it: another workstation.
    std::unique_ptr<db::Database> shareClub(int busyMs)
    {
        // Copied before the reset, which destroys the connection that knows the path and leaves
        // `club` dangling until it is reassigned below.
        const QString path = gDataDB->path();
        gDataDB.reset();
        gSingleUser = false;
        gDataDB = std::make_unique<db::Database>(path, db::OpenMode::Shared);
        gDataDB->setBusyTimeout(busyMs);
        club = gDataDB.get();
        // The caller owns this connection; the busy timeout was set only on the program's own.
        return std::make_unique<db::Database>(path, db::OpenMode::Shared);
    }

    QStringList boxTexts() const
    {
        QStringList texts;
        for (const ui::ShownPrompt &p : prompts.shown())
            texts << p.text;
        return texts;
    }

    // Declared first and so destroyed last, after the members that follow.
    TempDir dir;
    // Not owned: it points into gDataDB and must be renewed whenever that is replaced.
    db::Database *club = nullptr;
    ui::ScriptedPrompter prompts;
    // Must follow `prompts`, which it refers to.
    ui::ScopedPrompter scoped{prompts};
    std::function<void(QDialog &)> driveDialog;
};

} // namespace zt::test
