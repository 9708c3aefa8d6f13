#pragma once
// A fresh club database with invoice categories D, E (escrow), T, S, N at
// rows 1 to 5, one facility, a report work database in a program folder,
// and a presenter that keeps each rendered report.
#include "core/code_list_state.h"
#include "core/connections.h"
#include "core/state_reset.h"
#include "platform/db/database.h"
#include "platform/prompt/scripted_prompter.h"
#include "platform/report/page_model.h"
#include "platform/report/report_output.h"
#include "reports/engine/report_state.h"
#include "reports/engine/report_work_db.h"
#include "schema/new_database.h"
#include "support/club_rows.h"
#include "support/report_text.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <ostream>
#include <QDir>
#include <QFile>

namespace zt::test {

class AccountReportsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetGlobals();
        reports::resetReportState();
        ASSERT_TRUE(OpenReportWork(dir.path()));
        work = reports::gRptDB.get();
        ASSERT_TRUE(CreateNewDataDatabase(dir.file("Club.zdb"), gDataDB));
        club = gDataDB.get();
        SetFiveInvoiceCategories("Other Sales");
        FacilityEntry pool;
        pool.pool_abbr = QStringLiteral("MP");
        pool.pool_name = QStringLiteral("Main Pool");
        gCodeLists.pools = {pool, FacilityEntry{}};
        reports::gReportPresenter = [this](const report::RenderedReport &r, const QString &) { shown.append(r); };
    }

    void TearDown() override
    {
        EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join("; ").toStdString();
        EXPECT_EQ(prompts.pending(), 0);
        reports::CloseReportDatabase();
        reports::resetReportState();
        gDataDB.reset();
        resetGlobals();
    }

    qint64 insert(const QString &table, const QVariantMap &fields) { return InsertRow(*club, table, fields, true); }

    // An account "last, first" with acct_no `acct` and the given fields.
    qint32 account(int acct, const QString &last, const QString &first, QVariantMap fields = {})
    {
        fields["acct_no"] = acct;
        fields["primary_lastname"] = last;
        fields["primary_firstname1"] = first;
        return qint32(insert(QStringLiteral("Family"), fields));
    }

    qint64 post(qint32 familyNo, QDate day, const char *abbr, double debit, double credit,
                const QString &desc = QStringLiteral("Posting"), const QString &table = QStringLiteral("Transaction"))
    {
        return PostLine(*club, familyNo, day, abbr, debit, credit, desc, table);
    }

    // Keeps a rendered report as a PDF where ZT_FIN_PDF_DIR says (to look at it).
    void keepPdf(const report::RenderedReport &r, const QString &name)
    {
        const QString out = qEnvironmentVariable("ZT_FIN_PDF_DIR");
        const QString path = QDir(out.isEmpty() ? dir.path() : out).filePath(name + ".pdf");
        ASSERT_TRUE(report::writePdf(r, path)) << path.toStdString();
    }
    TempDir dir;
    ui::ScriptedPrompter prompts;
    ui::ScopedPrompter scoped{prompts};
    db::Database *club = nullptr;
    db::Database *work = nullptr;
    QList<report::RenderedReport> shown;
};

} // namespace zt::test
