/*
 * Builds a temporary world for the report builder tests: a new club database to read from and a
 * second database whose RATHINFO table the builders fill. SetUp resets the program's globals,
 * creates both files and sets the team name and as-of date. A test then adds accounts and
 * athletes, runs a builder with club and work, and reads the result back as text. TearDown fails
 * the test on scripted prompt failures, then closes both databases and resets the globals again.
 */
#pragma once
// A fresh club database with accounts and athletes, and a report work
// database with its RATHINFO table, for the report builders.
#include "core/club_options.h"
#include "core/connections.h"
#include "core/database_settings.h"
#include "core/state_reset.h"
#include "platform/db/database.h"
#include "platform/db/table_schema.h"
#include "platform/prompt/scripted_prompter.h"
#include "reports/engine/report_tables.h"
#include "schema/new_database.h"
#include "support/club_rows.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <ostream>

namespace zt::test {

class AthletesFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetGlobals();
        gAsOfDate = QDate(2024, 9, 1);
        // A failed creation ends SetUp here, so the test body does not run, but TearDown still
        // does. The resets there accept pointers that were never filled.
        ASSERT_TRUE(CreateNewDataDatabase(dir.file("Club.zdb"), gDataDB));
        club = gDataDB.get();
        work = std::make_unique<db::Database>(db::Database::create(dir.file("ZTReports.db")));
        db::createTable(*work, reports::reportTableDef("RATHINFO"));
        gTeamAbbr = "RSC";
        gTeamName = "Riverside Swim Club";
    }
    void TearDown() override
    {
        EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join("; ").toStdString();
        work.reset();
        gDataDB.reset();
        resetGlobals();
    }

    // An account; `fields` adds columns of family by name.
    qint32 addAccount(qint32 acctNo, const QString &last, const QString &first1, const QVariantMap &fields = {})
    {
        // The named arguments are inserted after the copy, so they win over a column of the same
        // name in fields.
        QVariantMap all = fields;
        all.insert("acct_no", acctNo);
        all.insert("primary_lastname", last);
        all.insert("primary_firstname1", first1);
        return insert("family", all);
    }
    // An athlete born on the birth date (none when invalid).
    qint32 addAthlete(qint32 familyNo, const QString &last, const QString &first, const QDate &birth,
                      const QVariantMap &fields = {})
    {
        QVariantMap all = fields;
        all.insert("family_no", familyNo);
        all.insert("last_name", last);
        all.insert("first_name", first);
        // Without a valid date the column is left out of the insert instead of being written as an
        // empty value.
        if (birth.isValid())
            all.insert("birth_date", birth);
        return insert("athletezt", all);
    }
    qint32 insert(const QString &table, const QVariantMap &fields) { return qint32(InsertRow(*club, table, fields)); }
    // The rows of RATHINFO in the order written, the named columns as text.
    QList<QStringList> rows(const QStringList &columns)
    {
        QStringList quoted;
        for (const QString &c : columns)
            quoted.append(db::quoteIdent(c));
        const db::ResultSet set = work->select("SELECT " + quoted.join(',') + " FROM RATHINFO ORDER BY rowid");
        QList<QStringList> out;
        for (const QVariantList &r : set.rows) {
            QStringList texts;
            for (const QVariant &v : r)
                texts.append(v.toString());
            out.append(texts);
        }
        return out;
    }
    int rowCount() { return work->scalar("SELECT COUNT(*) FROM RATHINFO").toInt(); }

    // Declared first and so destroyed last, after work has let go of its file.
    TempDir dir;
    ui::ScriptedPrompter prompts;
    ui::ScopedPrompter scoped{prompts};
    // Borrowed from gDataDB, which owns the database, so it dangles once TearDown has reset that.
    db::Database *club = nullptr;
    std::unique_ptr<db::Database> work;
};

} // namespace zt::test
