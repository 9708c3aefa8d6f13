/*
 * Builds a temporary club database, makes it the program's open one through the shared globals,
 * and seeds one family row that the athletes belong to. SetUp has to run before the row helpers,
 * because they work through the pointer it fills. A test that needs the system lists or reports
 * calls openSystemAndReports afterwards; from then on the presented reports collect in a list the
 * test can inspect. TearDown checks that the scripted answers were used up, then closes the
 * database and resets the globals for the next test.
 */
#pragma once
// A fresh club database with one account and its athletes, for the
// registration form, report and preferences.
#include "core/code_list_state.h"
#include "core/connections.h"
#include "core/program_folder.h"
#include "core/session_state.h"
#include "core/state_reset.h"
#include "languages/translation_db.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/prompt/scripted_prompter.h"
#include "platform/report/report_output.h"
#include "reports/engine/report_state.h"
#include "reports/engine/report_work_db.h"
#include "schema/new_database.h"
#include "schema/system_db.h"
#include "support/club_rows.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <ostream>

namespace zt::test {

class RegistrationFormFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Runs before the assignments below, so that it cannot undo them.
        resetGlobals();
        // A failed ASSERT leaves SetUp with club still null; GoogleTest then skips the test body
        // but still calls TearDown.
        ASSERT_TRUE(CreateNewDataDatabase(dir.file("Club.zdb"), gDataDB));
        club = gDataDB.get();
        gDBOpen = true;
        gDBPath = dir.file("Club.zdb");
        // The settings row that the program adds when a club database opens.
        if (club->scalar("SELECT COUNT(*) FROM \"OPTIONS\"").toInt() == 0)
            club->execute("INSERT INTO \"OPTIONS\" (Language) VALUES ('English')");
        // The four e-mail addresses differ so that a test can tell from the text which column it
        // came from.
        familyNo = insert("family",
                          {{"acct_no", 501},
                           {"primary_lastname", "Okafor"},
                           {"primary_firstname1", "Chidi"},
                           {"primary_address1", "12 Harbour Rd"},
                           {"primary_city", "Portland"},
                           {"primary_state", "OR"},
                           {"primary_zip", "97201"},
                           {"primary_homephone", "503-555-0100"},
                           {"primary_email", "father@example.org"},
                           {"primary_emailp2", "mother@example.org"},
                           {"sec_email", "second1@example.org"},
                           {"sec_emailp2", "second2@example.org"}});
    }
    // The system database's country and state lists in the program folder,
    // and the report work database, with every report kept in `shown`
    // (written as PDF to $ZT_REPORT_PDF_DIR when set).
    void openSystemAndReports()
    {
        QFile::remove(programFile("ZentallySys.db"));
        {
            // The inner block destroys this handle once the lists are written, before the report
            // databases are opened.
            db::Database sys = db::Database::create(programFile("ZentallySys.db"), db::OpenMode::Shared);
            ASSERT_TRUE(CreateSysCountryTable(sys));
            ASSERT_TRUE(CreateSysStateTable(sys));
            sys.execute("INSERT INTO \"Country\" (Code, Name) VALUES ('USA','United States'),('CAN','Canada'),"
                        "('GBR','Great Britain')");
            sys.execute("INSERT INTO \"States\" (Code, Name) VALUES ('FL','Florida'),('GA','Georgia'),"
                        "('OR','Oregon')");
        }
        reports::resetReportState();
        ASSERT_TRUE(OpenReportWork(dir.path()));
        ASSERT_TRUE(lang::CheckLanguageTables(dir.path()));
        // The lambda captures this, so it must not be called after the fixture is gone. The report
        // is appended before the file name is built, so numbering starts at 1.
        reports::gReportPresenter = [this](const report::RenderedReport &r, const QString &) {
            shown.append(r);
            const QString out = qEnvironmentVariable("ZT_REPORT_PDF_DIR");
            if (!out.isEmpty())
                report::writePdf(
                    r,
                    QDir(out).filePath(QStringLiteral("registration-%1-%2.pdf")
                                           .arg(::testing::UnitTest::GetInstance()->current_test_info()->name())
                                           .arg(shown.size())));
        };
    }
    // Every text drawn on the pages of a shown report.
    static QStringList texts(const report::RenderedReport &r)
    {
        QStringList t;
        for (const report::Page &p : r.pages)
            t += p.texts();
        return t;
    }

    void TearDown() override
    {
        reports::resetReportState();
        // These checks are EXPECT rather than ASSERT so that the cleanup below still runs when one
        // fails.
        EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join("; ").toStdString();
        // An answer still queued means that a message the test counted on did not appear.
        EXPECT_EQ(prompts.pending(), 0) << "answers left unused";
        gDataDB.reset();
        resetGlobals();
    }

    // The fixed values go in after the copy, so they replace equal keys in fields. Map keys are
    // case-sensitive: "Last_Name" would stay beside "last_name" as a second entry.
    qint32 addAthlete(const QString &first, const QVariantMap &fields = {})
    {
        QVariantMap all = fields;
        all.insert("family_no", familyNo);
        all.insert("last_name", "Okafor");
        all.insert("first_name", first);
        all.insert("birth_date", QDate(2011, 5, 4));
        all.insert("ath_sex", "F");
        return insert("athletezt", all);
    }
    qint32 insert(const QString &table, const QVariantMap &fields) { return qint32(InsertRow(*club, table, fields)); }
    // A club with one facility has it chosen in the report windows: its members belong to it.
    void joinTheOnlyFacility()
    {
        // Two entries mean one facility, held at index 0; with another size nothing changes. The
        // update has no WHERE, so it moves all athletes.
        if (gPoolArray.size() == 2)
            club->execute("UPDATE athletezt SET facility_abbr = ?", {gPoolArray[0].pool_abbr});
    }
    // A column name cannot be bound as a parameter, so it is quoted into the text while the number
    // is bound.
    QVariant field(qint32 athNo, const QString &name)
    {
        return club->scalar(QStringLiteral("SELECT %1 FROM athletezt WHERE ath_no = ?").arg(db::quoteIdent(name)),
                            {athNo});
    }
    QVariant option(const QString &name)
    {
        return club->scalar(
            QStringLiteral("SELECT %1 FROM \"OPTIONS\" ORDER BY rowid LIMIT 1").arg(db::quoteIdent(name)));
    }

    TempDir dir;
    ui::ScriptedPrompter prompts;
    // Declared after prompts, which it refers to: members are destroyed in reverse order, so this
    // one goes first.
    ui::ScopedPrompter scoped{prompts};
    // Borrowed from gDataDB; it dangles once TearDown resets that.
    db::Database *club = nullptr;
    qint32 familyNo = 0;
    QList<report::RenderedReport> shown;
};

} // namespace zt::test
