/*
 * Gives billing tests a club of their own, helpers that write rows straight into its tables, and
 * readers that turn grids and query results into strings that are easy to compare. A test usually
 * adds accounts, passes the returned family number on to add athletes, sets fees, and builds the
 * run's request with inputs(). Afterwards it compares the lines, rows or balances. The connection
 * lives in the global gDataDB, and the globals are reset both before and after a test so that
 * nothing carries over to the next.
 */
#pragma once
// A fresh club database (invoice categories D, E, T, S, N) as the program's
// open connection with its code lists loaded, scripted boxes, and builders of
// accounts, athletes and fee schedules for the billing runs.
#include "billing/billing_runs.h"
#include "core/connections.h"
#include "core/session_state.h"
#include "core/state_reset.h"
#include "platform/db/database.h"
#include "platform/db/money.h"
#include "platform/db/statement.h"
#include "platform/prompt/scripted_prompter.h"
#include "schema/new_database.h"
#include "shell/code_lists.h"
#include "shell/ui/connection.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <ostream>

namespace zt::test {

inline Money Amt(const char *text)
{
    return Money::fromDouble(QString::fromLatin1(text).toDouble());
}

// Ages are taken on this moment in every run of the tests.
inline const QDateTime kNow(QDate(2024, 9, 1), QTime(12, 0));

class BillingFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetGlobals();
        gUserLevel = 1;
        gUserRow = 0;
        // The new database goes straight into gDataDB. A failure stops SetUp here, before club is
        // taken from it and used to load the code lists.
        ASSERT_TRUE(CreateNewDataDatabase(dir.file("Club.zdb"), gDataDB));
        gDBPath = dir.file("Club.zdb");
        gDBOpen = true;
        club = gDataDB.get();
        LoadCodeLists(*club);
    }

    void TearDown() override
    {
        EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join("; ").toStdString();
        // Closes the club's file before the dir member is destroyed with the fixture; club must
        // not be used after this.
        gDataDB.reset();
        resetGlobals();
    }

    // Returns the new row's id, which serves as family_no; it is not the acct_no passed in. A null
    // first2 or last2 is stored as NULL, but an empty string is stored as empty text.
    qint32 addAccount(qint32 acctNo, const QString &last, const QString &first1 = QStringLiteral("Ann"),
                      bool ticked = true, const QString &first2 = QString(), const QString &last2 = QString())
    {
        club->execute("INSERT INTO Family (acct_no, primary_lastname, primary_firstname1, primary_firstname2, "
                      "primary_lastname2, IsSelected_1) VALUES (?, ?, ?, ?, ?, ?)",
                      {acctNo, last, first1, first2.isNull() ? QVariant() : QVariant(first2),
                       last2.isNull() ? QVariant() : QVariant(last2), ticked});
        return qint32(club->lastInsertRowId());
    }

    // An athlete `age` years old on kNow (no birth date for age 0).
    qint32 addAthlete(qint32 familyNo, const QString &last, const QString &first, int age,
                      const QString &payCode = QStringLiteral("STD"), const QString &group = QStringLiteral("AG"),
                      const QString &subgroup = QString(), bool inactive = false, const QString &pref = QString(),
                      bool ticked = false)
    {
        // A 1 March birthday has already passed on kNow, so the subtraction gives the exact age:
        // 10 gives 1 March 2014, which is 10 on 1 September 2024.
        const QVariant birth = age > 0 ? QVariant(QDate(2024 - age, 3, 1)) : QVariant();
        club->execute("INSERT INTO athletezt (family_no, last_name, first_name, pref_name, birth_date, pay_code, "
                      "group_abbr, subgroup_abbr, is_inactive, IsSelected_1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                      {familyNo, last, first, pref.isNull() ? QVariant() : QVariant(pref), birth,
                       payCode.isNull() ? QVariant() : QVariant(payCode), group.isNull() ? QVariant() : QVariant(group),
                       subgroup.isNull() ? QVariant() : QVariant(subgroup), inactive, ticked});
        return qint32(club->lastInsertRowId());
    }

    void groupFees(const QString &group, const QString &subgroup, std::initializer_list<const char *> fees)
    {
        QVariantList v{group, subgroup};
        for (const char *f : fees)
            v << QVariant::fromValue(Amt(f));
        // Pads with NULL to match the seven placeholders: two fees make four values, so std_3 to
        // std_5 become NULL. At most five fees fit.
        while (v.size() < 7)
            v << QVariant();
        club->execute("INSERT INTO GroupPayCodes (group_abbr, subgroup_abbr, std_1, std_2, std_3, std_4, std_5) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?)",
                      v);
    }

    void specialFees(const QString &code, std::initializer_list<const char *> fees)
    {
        QVariantList v{code};
        for (const char *f : fees)
            v << QVariant::fromValue(Amt(f));
        while (v.size() < 6)
            v << QVariant();
        // Replaces a row that clashes on a unique key, so a special code already in the table can
        // be given new fees; groupFees inserts plainly.
        club->execute("INSERT OR REPLACE INTO SpecialPayCodes (pay_code, std_1, std_2, std_3, std_4, std_5) "
                      "VALUES (?, ?, ?, ?, ?, ?)",
                      v);
    }

    // The style decides two switches: ByAthlete lists athletes, Standard ignores subgroups, and
    // another style sets neither. The posting date and its text name the same day and must be
    // changed together.
    billing::RunInputs inputs(billing::PostStyle style, const QString &desc = QStringLiteral("Monthly swim dues"),
                              const QString &amount = QStringLiteral("0.00"))
    {
        billing::RunInputs in;
        in.style = style;
        in.list.athletes = style == billing::PostStyle::ByAthlete;
        in.list.activeChoice = 2;
        in.list.userSlot = 1;
        in.code = QStringLiteral("D");
        in.postingDate = QDate(2024, 9, 1);
        in.postingDateText = QStringLiteral("9/1/2024");
        in.description = desc;
        in.amountText = amount;
        in.ignoreSubgroups = style == billing::PostStyle::Standard;
        return in;
    }

    // Each line as "col0|col1|...|col5" (the shown columns).
    static QStringList shown(const GridArray &lines)
    {
        QStringList out;
        // Grid rows are read from 1 up to and including rowUpper(). hasRows() is tested first, so
        // an empty grid gives an empty list.
        for (int r = 1; lines.hasRows() && r <= lines.rowUpper(); ++r) {
            QStringList cells;
            for (int c = 0; c <= 5; ++c)
                cells << lines.value(r, c).toString();
            out << cells.join('|');
        }
        return out;
    }

    QString cell(const QString &sql, const QVariantList &params = {})
    {
        const QVariant v = club->scalar(sql, params);
        // Marks NULL visibly, so that it cannot be mistaken for an empty string in a comparison;
        // rows() does the same.
        return v.isNull() ? QStringLiteral("<null>") : v.toString();
    }

    QStringList rows(const QString &sql, const QVariantList &params = {})
    {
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

    Money balance(qint32 familyNo, int bucket = 1)
    {
        // A column name cannot be a bound parameter, so the bucket is put into the SQL text: 2
        // reads curbal_2. The stored integer is taken as Money's raw value without scaling, and a
        // NULL balance counts as 0.
        return Money::fromRaw(
            club->scalar(QStringLiteral("SELECT COALESCE(curbal_%1, 0) FROM Family WHERE family_no = ?").arg(bucket),
                         {familyNo})
                .toLongLong());
    }

    TempDir dir;
    // Borrowed from gDataDB, which owns the connection. A test that reopens gDataDB must point
    // this at the new one before using the helpers.
    db::Database *club = nullptr;
    ui::ScriptedPrompter prompts;
    ui::ScopedPrompter scoped{prompts};
};

} // namespace zt::test
