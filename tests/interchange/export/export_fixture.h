/*
 * Gives each export test a temporary folder, a database and an output folder, and writes the rows
 * to be exported from defaults that a test overrides by field. SetUp sets the session globals
 * before it reads club from the settings, so the order of those lines matters. The row helpers are
 * static and write through gDataDB, so they work only between SetUp and TearDown. TearDown turns
 * boxes that were not expected, and answers that were not used, into test failures.
 */
#pragma once
// A small club for the export tests: a fresh club database held as gDataDB,
// the club's settings, accounts and athletes written from field maps, and a
// scripted prompter that fails the test on any box it was not told about.
#include "core/club_options.h"
#include "core/connections.h"
#include "core/session_state.h"
#include "core/state_reset.h"
#include "interchange/export/export_athletes.h"
#include "platform/db/database.h"
#include "platform/prompt/scripted_prompter.h"
#include "schema/new_database.h"
#include "support/test_support.h"

#include <QVariantMap>

#include <gtest/gtest.h>

namespace zt::test {

class ExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Clears state left by an earlier test in the same process before this one sets its own
        // values.
        resetGlobals();
        qputenv("ZENTALLY_HOME", dir.file(QStringLiteral("home")).toUtf8());
        std::unique_ptr<db::Database> created;
        // If creation fails, the assertion ends SetUp and the test body is skipped, but TearDown
        // still runs and must cope with an empty gDataDB.
        ASSERT_TRUE(CreateNewDataDatabase(dir.file(QStringLiteral("Club.zdb")), created));
        gDataDB = std::move(created);
        gTeamAbbr = QStringLiteral("ABCDE");
        gTeamName = QStringLiteral("Aqua Blue Club");
        gDefaultLSC = QStringLiteral("XY");
        gRegBody = QStringLiteral("USS");
        club = exp::ClubInfo::fromSettings();
        out = dir.file(QStringLiteral("out"));
        QDir().mkpath(out);
    }
    void TearDown() override
    {
        EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join(QStringLiteral("; ")).toStdString();
        EXPECT_EQ(prompts.pending(), 0) << "answers scripted but never asked for";
        // The database is released here, while the folder holding its file still exists; dir is
        // destroyed later, with the fixture.
        gDataDB.reset();
        resetGlobals();
    }

    static qint32 insert(const QString &table, const QVariantMap &fields)
    {
        // Names, marks and values grow in one pass over the map, so the nth mark belongs to the
        // nth column. Two fields acct_no and primary_lastname give ("acct_no","primary_lastname")
        // VALUES (?,?). Values are bound, while table and column names become part of the SQL
        // text. The map needs at least one entry.
        QStringList names, marks;
        QVariantList values;
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            names << QLatin1Char('"') + it.key() + QLatin1Char('"');
            marks << QStringLiteral("?");
            values << it.value();
        }
        gDataDB->execute(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                             .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                         values);
        return qint32(gDataDB->lastInsertRowId());
    }
    // An account with a complete primary address; `more` adds or replaces fields.
    static qint32 addAccount(qint32 acctNo, const QString &last, const QVariantMap &more = {})
    {
        QVariantMap f{{QStringLiteral("acct_no"), acctNo},
                      {QStringLiteral("primary_lastname"), last},
                      {QStringLiteral("primary_firstname1"), QStringLiteral("Pat")},
                      {QStringLiteral("primary_mailto"), QStringLiteral("Pat ") + last},
                      {QStringLiteral("primary_address1"), QStringLiteral("12 Main St")},
                      {QStringLiteral("primary_city"), QStringLiteral("Springfield")},
                      {QStringLiteral("primary_state"), QStringLiteral("OR")},
                      {QStringLiteral("primary_zip"), QStringLiteral("97000")},
                      {QStringLiteral("primary_homephone"), QStringLiteral("555-0100")},
                      {QStringLiteral("facility_abbr"), QStringLiteral("MAI")}};
        // Keys in `more` replace the defaults, but derived defaults are not recomputed: with
        // primary_firstname1 set to John and last name Smith, primary_mailto stays "Pat Smith".
        f.insert(more);
        return insert(QStringLiteral("Family"), f);
    }
    // An active athlete ready for registration (status N, a registration date).
    static qint32 addAthlete(qint32 familyNo, const QString &last, const QString &first, const QVariantMap &more = {})
    {
        // familyNo is the row id returned by addAccount, not the account number passed to it.
        QVariantMap f{{QStringLiteral("family_no"), familyNo},
                      {QStringLiteral("last_name"), last},
                      {QStringLiteral("first_name"), first},
                      {QStringLiteral("ath_sex"), QStringLiteral("F")},
                      {QStringLiteral("birth_date"), QDate(2010, 4, 5)},
                      {QStringLiteral("NRCDX_status"), QStringLiteral("N")},
                      {QStringLiteral("reg_date"), QDate(2024, 9, 1)},
                      {QStringLiteral("facility_abbr"), QStringLiteral("MAI")}};
        f.insert(more);
        return insert(QStringLiteral("AthleteZT"), f);
    }
    static QVariant cell(const QString &sql, const QVariantList &params = {}) { return gDataDB->scalar(sql, params); }

    // Texts come in the order shown, so last() is the latest box; it needs at least one box to
    // have been shown.
    QStringList shownTexts() const
    {
        QStringList texts;
        for (const auto &p : prompts.shown())
            texts << p.text;
        return texts;
    }

    TempDir dir;
    QString out;
    exp::ClubInfo club;
    ui::ScriptedPrompter prompts;
    // Refers to prompts, so it must be declared after it and is destroyed before it.
    ui::ScopedPrompter scope{prompts};
};

} // namespace zt::test
