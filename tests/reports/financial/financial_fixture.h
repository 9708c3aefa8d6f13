/*
 * Gives each test two databases of its own, one for the club's data and one for report rows, and
 * sets the global code lists that the producers look up. A test adds accounts and postings to the
 * club database, lets a producer write its rows to the work database, and then reads those rows or
 * passes them to render(). That method turns a work table into report records and lays them out.
 * The code lists and the open club database are globals, so they are reset both before and after
 * each test.
 */
#pragma once
// A fresh club database with the five invoice categories and two
// facilities in memory, and a report work database with the tables the
// financial reports fill, for the report producers and their layouts.
#include "core/club_options.h"
#include "core/code_list_state.h"
#include "core/connections.h"
#include "core/state_reset.h"
#include "languages/vocabulary.h"
#include "platform/db/database.h"
#include "platform/db/table_schema.h"
#include "platform/prompt/scripted_prompter.h"
#include "platform/report/layout.h"
#include "platform/report/renderer.h"
#include "platform/report/report_output.h"
#include "reports/engine/report_runner.h"
#include "reports/engine/report_tables.h"
#include "schema/new_database.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <ostream>
#include <QDir>
#include <QLocale>

namespace zt::test {

// Inserted and expected amounts go through the same conversion, so tests compare Money with Money
// and never two doubles.
inline Money M(double amount)
{
    return Money::fromDouble(amount);
}

// A stored Currency value (a raw count) as an amount.
inline Money stored(const QVariant &value)
{
    // A Null turns into zero here, so a test that cares about the difference must ask isNull()
    // itself.
    return Money::fromRaw(value.toLongLong());
}

// Owns the work database, while the club database belongs to the global gDataDB and is only
// pointed to.
class FinancialFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first, because everything below fills globals that an earlier test may have left
        // behind.
        resetGlobals();
        // Expected texts such as 1,234.50 need US separators whatever the machine is set to.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // If this fails, the test framework skips the test body, so no test runs with club still
        // null.
        ASSERT_TRUE(CreateNewDataDatabase(dir.file("Club.zdb"), gDataDB));
        club = gDataDB.get();
        work = std::make_unique<db::Database>(db::Database::create(dir.file("ZTReports.db")));
        // The tables are made from the reports' own definitions, so their columns match what the
        // producers write.
        for (const char *t : {"RBALANCES", "RPLAIN", "RTRANSACTION"})
            db::createTable(*work, reports::reportTableDef(QString::fromLatin1(t)));
        // A blank entry takes index 0, so the categories appended below stand at 1 to 5, the same
        // as their row_no.
        gInvCodeArray = {{}};
        const char *codes[5][2] = {
            {"D", "Dues"}, {"E", "Entry Fees"}, {"T", "Travel Fund"}, {"S", "Taxable Sales"}, {"N", "Non-Taxable"}};
        for (int i = 0; i < 5; ++i) {
            InvoiceCodeEntry e;
            e.row_no = qint16(i + 1);
            e.invoice_abbr = QString::fromLatin1(codes[i][0]);
            e.invoice_desc = e.invoice_reportname = QString::fromLatin1(codes[i][1]);
            gInvCodeArray.append(e);
        }
        // The list ends with a blank entry. The mixed case of "sp" and the name shared by AQ and
        // A2 are there for tests of sorting and grouping.
        gPoolArray = {{"NP", "North Pool", "", "", "", 1},
                      {"sp", "south pool", "", "", "", 2},
                      {"AQ", "Aquatic Center", "", "", "", 3},
                      {"A2", "Aquatic Center", "", "", "", 4},
                      {}};
        gTeamName = "Riverside Swim Club";
    }
    void TearDown() override
    {
        // Prompt failures are only collected while a test runs, so they have to be turned into a
        // test failure here.
        EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join("; ").toStdString();
        // Both databases are closed while the directory holding their files still exists. After
        // this, club points to nothing.
        work.reset();
        gDataDB.reset();
        resetGlobals();
    }

    // An account; `fields` adds columns of family by name. Gives family_no.
    qint32 addAccount(const QVariant &acctNo, const QString &last, const QString &first1,
                      const QVariantMap &fields = {})
    {
        // The arguments are put in last, so they win over the same column in `fields`; addPosting
        // does it the other way round.
        QVariantMap all = fields;
        all.insert("acct_no", acctNo);
        all.insert("primary_lastname", last);
        all.insert("primary_firstname1", first1);
        return insert("family", all);
    }
    // A posting of `table` ("Transaction" or "History"); `fields` adds or overrides columns.
    qint32 addPosting(const QString &table, qint32 familyNo, const QVariant &postingDate, const QString &code,
                      double debit, double credit, const QVariantMap &fields = {})
    {
        QVariantMap all{{"family_no", familyNo},
                        {"posting_date", postingDate},
                        {"trans_abbr", code},
                        {"debit_amount", QVariant::fromValue(M(debit))},
                        {"credit_amount", QVariant::fromValue(M(credit))},
                        {"entered_date", postingDate}};
        // Map keys compare with case, so an override must spell the column as above, or the
        // statement would name that column twice.
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            all.insert(it.key(), it.value());
        return insert(table, all);
    }
    qint32 insert(const QString &table, const QVariantMap &fields)
    {
        // Names, marks and values are collected in one pass and so stay in step. The map needs at
        // least one column to give a valid statement.
        QStringList names, marks;
        QVariantList values;
        for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
            names.append(db::quoteIdent(it.key()));
            marks.append("?");
            values.append(it.value());
        }
        club->execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(db::quoteIdent(table), names.join(','), marks.join(',')),
                      values);
        // Must be read right after the insert, before another one replaces it.
        return qint32(club->lastInsertRowId());
    }

    // The English word and phrase rows, for rendering layouts without a database.
    static report::Record englishRow(lang::Vocabulary v)
    {
        report::Record r;
        for (const lang::VocabularyColumn &c : lang::vocabularyColumns(v))
            r.set(QString::fromLatin1(c.name), QString::fromLatin1(c.english));
        return r;
    }
    // Renders a shipped layout over the rows of a work table (in rowid order)
    // and writes it to ZT_REPORT_PDF_DIR when that is set.
    report::RenderedReport render(const QString &name, const QString &table, const report::Record &params)
    {
        const report::Layout l =
            report::readLayout(QDir(fixturePath("../../resources/reports")).filePath(name + ".ztr"));
        report::ReportData d;
        const db::ResultSet set = work->select("SELECT * FROM " + table + " ORDER BY rowid");
        // One map from lower-case column name to position is shared by all records.
        auto columns = std::make_shared<report::Record::Columns>();
        for (int i = 0; i < set.columns.size(); ++i)
            columns->insert(set.columns.at(i).toLower(), i);
        // Currency columns as the report runner hands them over: amounts, not raw counts.
        QList<int> currency;
        for (const db::FieldDef &f : reports::reportTableDef(table).fields)
            if (f.type == db::JetType::Currency)
                currency << set.columnIndex(f.name);
        // The row is a copy, so the amounts can be converted in place. Nulls are left as they are,
        // since a layout may treat them differently from zero.
        for (QVariantList r : set.rows) {
            for (int c : currency)
                if (c >= 0 && !r[c].isNull())
                    r[c] = QVariant::fromValue(Money::fromRaw(r[c].toLongLong()));
            d.rows.append(report::Record(columns, r));
        }
        d.params = params;
        d.words = englishRow(lang::Vocabulary::Words);
        d.phrases = englishRow(lang::Vocabulary::Phrases);
        report::RenderOptions options;
        options.formats = reports::ProgramValueFormats();
        report::RenderedReport out = report::renderReport(l, d, options);
        const QString pdfDir = qEnvironmentVariable("ZT_REPORT_PDF_DIR");
        if (!pdfDir.isEmpty())
            report::writePdf(out, QDir(pdfDir).filePath(name + ".pdf"));
        return out;
    }
    // The texts of all pages in page order, with nothing to mark where a page ends.
    static QStringList texts(const report::RenderedReport &r)
    {
        QStringList t;
        for (const report::Page &p : r.pages)
            t += p.texts();
        return t;
    }

    // Members are destroyed in reverse order: the directory outlives the work database, and the
    // prompter outlives `scoped`, which refers to it.
    TempDir dir;
    ui::ScriptedPrompter prompts;
    ui::ScopedPrompter scoped{prompts};
    db::Database *club = nullptr;
    std::unique_ptr<db::Database> work;
};

} // namespace zt::test
