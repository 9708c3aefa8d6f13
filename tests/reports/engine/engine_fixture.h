/*
 * Sets up and tears down the state each report test runs against. SetUp clears the report globals,
 * writes the rules file, creates the work tables and then publishes a club database through the
 * global gDataDB. From then on the presenter lambda collects each finished report and its printer,
 * and prompts are answered from a script. TearDown checks the script, closes both databases and
 * resets the globals, so the next test starts from nothing.
 */
#pragma once
// A program folder with a fresh report work database and a small club
// database, scripted message boxes and a presenter that keeps the last
// rendered report instead of opening the preview.
#include "core/connections.h"
#include "core/error_reporter.h"
#include "core/state_reset.h"
#include "platform/db/statement.h"
#include "platform/prompt/scripted_prompter.h"
#include "platform/report/page_model.h"
#include "reports/engine/report_state.h"
#include "reports/engine/report_work_db.h"
#include "schema/club_table_creators.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <QFile>

namespace zt::test {

class EngineFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        reports::resetReportState();
        // Comes before CheckReportTables, which is handed this file's path. The second field of
        // the first rule holds a comma and is therefore quoted.
        writeRules("A,\"Added, new athlete\"\nS,Skipped\n");
        ASSERT_TRUE(reports::CheckReportTables(folder.path(), rulesPath())) << failures();
        gDataDB = std::make_unique<db::Database>(db::Database::create(folder.file("Club.zdb")));
        // Borrowed from gDataDB, which owns the database.
        club = gDataDB.get();
        ASSERT_TRUE(CreateZTOPtionsTable(*club));
        ASSERT_TRUE(CreateZTinvoiceCodesTable(*club));
        ASSERT_TRUE(CreateZTInvoiceMsgTable(*club));
        ASSERT_TRUE(CreateZTInvoiceEmailMsgTable(*club));
        ASSERT_TRUE(CreateZTGroupCodesTable(*club));
        club->execute("INSERT INTO \"OPTIONS\" (\"Line1\", \"Line2\") VALUES ('Riverside Swim Club', 'Est. 1971')");
        reports::gReportPresenter = [this](const report::RenderedReport &r, const QString &printer) {
            shownReports.append(r);
            shownPrinters.append(printer);
        };
    }

    void TearDown() override
    {
        // EXPECT, not ASSERT, so that the clean-up below still runs after a failure.
        EXPECT_TRUE(prompts.failures().isEmpty()) << failures();
        reports::CloseReportDatabase();
        reports::resetReportState();
        gDataDB.reset();
        resetGlobals();
    }

    QString rulesPath() const { return folder.file("sximprul.txt"); }
    void writeRules(const QByteArray &text)
    {
        QFile f(rulesPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    std::string failures() const { return prompts.failures().join("; ").toStdString(); }
    QStringList shownTexts() const
    {
        QStringList t;
        for (const ui::ShownPrompt &p : prompts.shown())
            t.append(p.text);
        return t;
    }
    db::Database &rpt() { return *reports::gRptDB; }
    QStringList allTexts(const report::RenderedReport &r) const
    {
        QStringList t;
        for (const report::Page &p : r.pages)
            t += p.texts();
        return t;
    }

    TempDir folder;
    ui::ScriptedPrompter prompts;
    // Declared after prompts, which it refers to: members are destroyed in reverse order, so this
    // one goes first.
    ui::ScopedPrompter scoped{prompts};
    db::Database *club = nullptr;
    QList<report::RenderedReport> shownReports;
    QStringList shownPrinters;
};

} // namespace zt::test
