#pragma once
// A fresh club database with invoice categories D, E (escrow), T, S, N at
// rows 1 to 5, one facility, a report work database in a program folder,
// and a presenter that keeps each rendered report.
#include "core/globals.h"
#include "platform/db/database.h"
#include "platform/prompt/scripted_prompter.h"
#include "platform/report/page_model.h"
#include "platform/report/report_output.h"
#include "reports/engine/report_state.h"
#include "reports/engine/report_work_db.h"
#include "schema/new_database.h"
#include "support/report_text.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <ostream>
#include <QDir>
#include <QFile>

namespace zt::test {

inline Money Amt(double units)
{
    return Money::fromDouble(units);
}

class AccountReportsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetGlobals();
        reports::resetReportState();
        QFile rules(dir.file("sximprul.txt"));
        ASSERT_TRUE(rules.open(QIODevice::WriteOnly));
        rules.write("A,Added\n");
        rules.close();
        ASSERT_TRUE(reports::CheckReportTables(dir.path(), dir.file("sximprul.txt")));
        work = reports::gRptDB.get();
        ASSERT_TRUE(CreateNewDataDatabase(dir.file("Club.zdb"), gDataDB));
        club = gDataDB.get();
        gInvCodeArray = {InvoiceCodeEntry{}};
        const char *codes[] = {"D", "E", "T", "S", "N"};
        const char *descs[] = {"Dues", "Entry Fees", "Travel", "Suits", "Other Sales"};
        for (int row = 1; row <= 5; ++row) {
            InvoiceCodeEntry e;
            e.row_no = qint16(row);
            e.invoice_abbr = QString::fromLatin1(codes[row - 1]);
            e.invoice_desc = QString::fromLatin1(descs[row - 1]);
            e.is_escrow = row == 2;
            gInvCodeArray.append(e);
        }
        FacilityEntry pool;
        pool.pool_abbr = QStringLiteral("MP");
        pool.pool_name = QStringLiteral("Main Pool");
        gState.codes.pools = {pool, FacilityEntry{}};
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

    qint64 insert(const QString &table, const QVariantMap &fields)
    {
        QStringList names, marks;
        QVariantList values;
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            names << it.key();
            marks << QStringLiteral("?");
            values << (it.value().typeId() == QMetaType::Double ? QVariant::fromValue(Amt(it.value().toDouble()))
                                                                : it.value());
        }
        club->execute(
            QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)").arg(table, names.join(", "), marks.join(", ")),
            values);
        return club->lastInsertRowId();
    }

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
        QVariantMap f{
            {"family_no", familyNo}, {"posting_date", day}, {"trans_abbr", abbr}, {"trans_description", desc}};
        if (debit != 0)
            f["debit_amount"] = debit;
        if (credit != 0)
            f["credit_amount"] = credit;
        return insert(table, f);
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
