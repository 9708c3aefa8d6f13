// The report runner: missing and broken layouts, tables read from the club
// or the report work database, the invoice order, and the printer of each job.
#include "core/connections.h"
#include "core/printer_state.h"
#include "engine_fixture.h"

#include "core/money_text.h"
#include "platform/report/report_output.h"
#include "platform/report/report_preview.h"
#include "platform/ui/modal.h"
#include "reports/engine/report_runner.h"
#include "support/test_support.h"

#include <QDialog>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <ctime>

using namespace zt;
using namespace zt::reports;

namespace {

class Runner : public test::EngineFixture
{
protected:
    // Writes a layout into the test's own folder and returns its path; using the same name again
    // replaces the file. The check is an EXPECT because ASSERT needs a function returning void.
    // The QFile closes on return, so the text is on disk before a report reads it.
    QString writeLayout(const QString &name, const QByteArray &json)
    {
        const QString path = folder.file(name + ".ztr");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json);
        return path;
    }
};

TEST_F(Runner, MissingLayoutIsNamedBeforeAnythingRuns)
{
    // The file is never created. The run must stop at this check, before the engine starts, which
    // is why gReportEngineUsed is still false afterwards.
    const QString path = folder.file("Reports/ZTNothing.ztr");
    prompts.press(ui::Button::Ok);
    // The caller learns that nothing was shown.
    EXPECT_FALSE(RunReport({.layoutPath = path, .title = "Nothing"}));
    EXPECT_EQ(shownTexts(), QStringList{"Report File: " + path + " not found."});
    EXPECT_TRUE(shownReports.isEmpty());
    EXPECT_FALSE(gReportEngineUsed);

    prompts.press(ui::Button::Ok);
    // This file exists but does not parse, so it passes the check for a missing file and fails in
    // the engine with a different message.
    EXPECT_FALSE(RunReport({.layoutPath = writeLayout("Broken", "{ not a layout"), .title = "Broken"}));
    EXPECT_EQ(shownTexts().last(), "Error in Print Engine");
    EXPECT_TRUE(shownReports.isEmpty());
}

TEST_F(Runner, ReadsClubAndWorkTablesAndOrdersInvoiceLines)
{
    club->execute("INSERT INTO \"GroupCodes\" (\"ABBR\", \"DESC\", \"TYPE\") VALUES ('SR', 'Senior', 0)");
    // The lines are inserted in neither date nor description order, so each sort below gives a
    // visibly different result. Amounts are stored in ten-thousandths: 450000 prints as 45.00 and
    // 12500 as 1.25.
    rpt().execute(
        "INSERT INTO \"RTRANSACTION\" (\"family_no\", \"posting_date\", \"trans_abbrdesc\", \"trans_description\", "
        "\"debit_amount\") VALUES (1, '2024-03-01 00:00:00', 'Dues', 'March dues', 450000), "
        "(1, '2024-02-01 00:00:00', 'Travel', 'Bus', 12500), (1, '2024-01-15 00:00:00', 'Dues', 'January dues', "
        "450000)");
    // The layout draws on both databases: RTRANSACTION comes from the work database and
    // GroupCodes, marked "club", from gDataDB. Its own sort, by description, applies when no
    // invoice order is given.
    const QString path = writeLayout("Lines", R"({
      "tables": [ { "name": "RTRANSACTION" }, { "name": "GroupCodes", "database": "club" } ],
      "main": "RTRANSACTION",
      "sort": [ { "field": "trans_description" } ],
      "detail": { "height": 12, "items": [ { "type": "text", "text": "{trans_description} {debit_amount:money}" } ] }
    })");
    EXPECT_TRUE(RunReport({.layoutPath = path, .title = "Lines"}));
    // Order 0 goes by category, so both Dues lines come before Travel. Order 1 goes by posting
    // date: 15 January, 1 February, 1 March. An unknown order such as 7 falls back on the layout's
    // sort, Bus first.
    RunReport({.layoutPath = path, .title = "Lines", .invoiceLineOrder = 0});
    RunReport({.layoutPath = path, .title = "Lines", .invoiceLineOrder = 1});
    RunReport({.layoutPath = path, .title = "Lines", .invoiceLineOrder = 7});
    ASSERT_EQ(shownReports.size(), 4);
    EXPECT_EQ(allTexts(shownReports[0]), (QStringList{"Bus 1.25", "January dues 45.00", "March dues 45.00"}));
    EXPECT_EQ(allTexts(shownReports[1]), (QStringList{"January dues 45.00", "March dues 45.00", "Bus 1.25"}));
    EXPECT_EQ(allTexts(shownReports[2]), (QStringList{"January dues 45.00", "Bus 1.25", "March dues 45.00"}));
    EXPECT_EQ(allTexts(shownReports[3]), allTexts(shownReports[0]));
    EXPECT_TRUE(gReportEngineUsed);

    // A club table with no club database open is refused with a message.
    const QString clubLayout = writeLayout("Codes", R"({
      "tables": [ { "name": "GroupCodes", "database": "club" } ], "main": "GroupCodes",
      "detail": { "height": 12, "items": [ { "type": "text", "text": "{DESC}" } ] } })");
    RunReport({.layoutPath = clubLayout, .title = "Codes"});
    EXPECT_EQ(allTexts(shownReports.last()), QStringList{"Senior"});
    // Moving the pointer out leaves gDataDB null without closing the database, so the fixture's
    // club pointer stays valid and the same database can be put back afterwards.
    std::unique_ptr<db::Database> closedClub = std::move(gDataDB);
    prompts.press(ui::Button::Ok);
    RunReport({.layoutPath = clubLayout, .title = "Codes"});
    EXPECT_TRUE(shownTexts().last().startsWith("Error: "));
    gDataDB = std::move(closedClub);
    // Four runs of the first layout and one of the club layout; the refused run added nothing.
    EXPECT_EQ(shownReports.size(), 5);
}

TEST_F(Runner, StatementJoinsEachAccountWithItsLines)
{
    // The three accounts cover a balance due, a credit and an account without lines: 875000 prints
    // as 87.50, -200000 as 20.00 CR and 0 as 0.00.
    rpt().execute(
        "INSERT INTO \"RACCOUNT\" (\"family_no\", \"mail_to\", \"sort_field\", \"curbal_total\") VALUES "
        "(1, 'Adams Family', 'ADAMS', 875000), (2, 'Baker Family', 'BAKER', -200000), (3, 'Cole Family', 'COLE', 0)");
    // Both tables have a sort_field. The group key must take the account's: with the lines' own
    // values, 'aaa' and 'bbb' would split the Adams account into two groups and two pages.
    rpt().execute(
        "INSERT INTO \"RTRANSACTION\" (\"family_no\", \"posting_date\", \"trans_description\", \"debit_amount\", "
        "\"sort_field\") VALUES (2, '2024-02-01 00:00:00', 'Payment', 0, 'zzz'), "
        "(1, '2024-01-05 00:00:00', 'Dues', 450000, 'aaa'), (1, '2024-01-20 00:00:00', 'Meet fee', 425000, 'bbb')");
    // The join keeps accounts that have no lines. For those the visibleIf condition drops the
    // empty detail row, so the Cole page shows only its header and footer.
    const QString path = writeLayout("Statement", R"({
      "tables": [ { "name": "RACCOUNT" }, { "name": "RTRANSACTION" } ],
      "main": "RACCOUNT", "join": { "table": "RTRANSACTION", "on": "family_no" },
      "sort": [ { "field": "rtransaction.posting_date" } ],
      "groups": [ { "name": "account", "key": "sort_field", "newPage": true,
        "header": { "height": 14, "items": [ { "type": "text", "text": "{mail_to}" } ] },
        "footer": { "height": 14, "items": [ { "type": "text", "text": "Due {curbal_total:moneyCR}" } ] } } ],
      "detail": { "height": 12, "visibleIf": { "ref": "rtransaction.trans_description", "op": "notEmpty" },
        "items": [ { "type": "text", "text": "{rtransaction.posting_date:date} {rtransaction.trans_description}" } ] }
    })");
    RunReport({.layoutPath = path, .title = "Statements"});
    ASSERT_EQ(shownReports.size(), 1);
    const report::RenderedReport &r = shownReports.first();
    ASSERT_EQ(r.pages.size(), 3);
    // underLocale picks the expected text that suits the locale the tests run in, since dates
    // print in the locale's own form.
    EXPECT_EQ(r.pages[0].texts(),
              (QStringList{"Adams Family", zt::test::underLocale("1/5/2024 Dues", "5 Jan 2024 Dues"),
                           zt::test::underLocale("1/20/2024 Meet fee", "20 Jan 2024 Meet fee"), "Due 87.50"}));
    EXPECT_EQ(
        r.pages[1].texts(),
        (QStringList{"Baker Family", zt::test::underLocale("2/1/2024 Payment", "1 Feb 2024 Payment"), "Due 20.00 CR"}));
    EXPECT_EQ(r.pages[2].texts(), (QStringList{"Cole Family", "Due 0.00"}));
}

// The rows streamed from the report work database carry each value in the
// type the renderer prints: Money for Currency, a QDate for a date alone, a
// local date-time for a date with a time of day (also on the day daylight-
// saving time begins, in a zone that has it), null for Null.
TEST_F(Runner, StreamedRowsCarryTypedValuesAndLocalDateTimes)
{
    // Kept so that the zone can be put back at the end. tzset makes the C library take up the
    // changed variable.
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "America/New_York");
    tzset();
    // Rows b and c lie on either side of the clock change on 10 March 2024: 01:30 is five hours
    // behind UTC, 03:30 only four. Row d has a posting date that cannot be read as a date.
    rpt().execute("INSERT INTO \"RTRANSACTION\" (\"trans_description\", \"posting_date\", \"entered_date\", "
                  "\"debit_amount\") VALUES ('a', '2024-03-01 00:00:00', '2024-03-09 13:24:13', 450000), "
                  "('b', '2024-03-10 00:00:00', '2024-03-10 01:30:00', NULL), "
                  "('c', NULL, '2024-03-10 03:30:00', 0), ('d', 'not a date', '2024-07-04 23:59:59', 12)");
    const report::Layout layout = report::parseLayout(R"({ "tables": [ { "name": "RTRANSACTION" } ],
      "main": "RTRANSACTION", "sort": [ { "field": "trans_description" } ],
      "detail": { "height": 12, "items": [ { "type": "text", "text": "{trans_description}" } ] } })",
                                                      "test");
    const report::ReportData data = LoadReportData(layout);
    ASSERT_TRUE(data.source);
    // The posting date is a QVariant because its type differs by row: a QDate for midnight values,
    // an invalid variant for NULL and a null QDateTime for unreadable text.
    struct Expected
    {
        QVariant posting;
        QDateTime entered;
        QVariant debit;
    };
    // A NULL amount and an amount of 0 must stay apart: row b expects an invalid variant, row c
    // Money of zero.
    const Expected expected[] = {
        {QDate(2024, 3, 1), QDateTime(QDate(2024, 3, 9), QTime(13, 24, 13)),
         QVariant::fromValue(Money::fromRaw(450000))},
        {QDate(2024, 3, 10), QDateTime(QDate(2024, 3, 10), QTime(1, 30)), QVariant()},
        {QVariant(), QDateTime(QDate(2024, 3, 10), QTime(3, 30)), QVariant::fromValue(Money::fromRaw(0))},
        {QDateTime(), QDateTime(QDate(2024, 7, 4), QTime(23, 59, 59)), QVariant::fromValue(Money::fromRaw(12))},
    };
    report::Record row;
    // Takes the source back to its first row before the walk; each next() then fills the same
    // record.
    data.source->rewind();
    for (const Expected &e : expected) {
        ASSERT_TRUE(data.source->next(row));
        SCOPED_TRACE(row.value("trans_description").toString().toStdString());
        EXPECT_EQ(row.value("posting_date"), e.posting);
        const QVariant entered = row.value("entered_date");
        ASSERT_EQ(entered.metaType().id(), QMetaType::QDateTime);
        const QDateTime t = entered.toDateTime();
        // QDateTime equality compares moments only, so a value held in UTC would pass this line.
        // The date, time and offset checks after it make sure that the value is local time.
        EXPECT_EQ(t, e.entered);
        EXPECT_EQ(t.date(), e.entered.date());
        EXPECT_EQ(t.time(), e.entered.time());
        EXPECT_EQ(t.offsetFromUtc(), e.entered.offsetFromUtc());
        EXPECT_EQ(row.value("debit_amount"), e.debit);
    }
    EXPECT_FALSE(data.source->next(row));
    // qgetenv returns a null array for an unset variable, so one that was unset is removed again
    // and not left behind as an empty string.
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
}

// Reading every row into one record (as a caller walking the rows does)
// gives each row's own texts, however long, short, accented, empty or null
// they are; a copy of an earlier row that the caller keeps (as the renderer
// keeps the row before) holds its values while the next rows are read.
TEST_F(Runner, RowsReadIntoOneRecordKeepEachRowsTextsAndLeaveCopiesAlone)
{
    // The order of the texts matters: a short one follows a long one, and a null and an empty one
    // follow others, so anything left in the reused record from the row before would show.
    rpt().execute("INSERT INTO \"RTRANSACTION\" (\"trans_abbr\", \"trans_description\", \"debit_amount\") VALUES "
                  "('a', 'A rather long description of dues', 1), ('b', 'Bus', 2), ('c', 'Café trip', 3), "
                  "('d', NULL, 4), ('e', '', 5), ('f', 'Entry fees for the spring meet', 6)");
    const report::Layout layout = report::parseLayout(R"({ "tables": [ { "name": "RTRANSACTION" } ],
      "main": "RTRANSACTION", "sort": [ { "field": "trans_abbr" } ],
      "detail": { "height": 12, "items": [ { "type": "text", "text": "{trans_description}" } ] } })",
                                                      "test");
    const report::ReportData data = LoadReportData(layout);
    ASSERT_TRUE(data.source);
    // A NULL description is expected as an invalid variant and an empty one as an empty string;
    // the two must not be merged.
    const QVariant expected[] = {
        QString("A rather long description of dues"), QString("Bus"), QString("Café trip"), QVariant(), QString(""),
        QString("Entry fees for the spring meet")};
    QList<report::Record> kept;
    report::Record row;
    data.source->rewind();
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(data.source->next(row));
        EXPECT_EQ(row.value("trans_description"), expected[i]) << i;
        EXPECT_EQ(row.value("debit_amount"), QVariant::fromValue(Money::fromRaw(i + 1))) << i;
        // Stores a copy while row itself is overwritten on the next pass. The second loop then
        // checks that no copy changed along with it.
        kept.append(row);
    }
    EXPECT_FALSE(data.source->next(row));
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(kept[i].value("trans_description"), expected[i]) << i;
        // The same fields can also be reached with the table's name in front, even for the main
        // table. The expected letter follows from the index: 'a' + 2 is "c".
        EXPECT_EQ(kept[i].value("rtransaction.trans_abbr"), QString(QChar('a' + i))) << i;
    }
}

TEST_F(Runner, AStarJoinPrintsTheOneSettingsRowBesideEveryRow)
{
    // The two tables share no field to match on. With "*" in place of a field name, the single
    // REGISTRATION row is paired with both accounts.
    rpt().execute("INSERT INTO \"RACCOUNT\" (\"family_no\", \"mail_to\") VALUES (1, 'Adams'), (2, 'Baker')");
    rpt().execute("INSERT INTO \"REGISTRATION\" (\"RegPayTo\") VALUES ('Oregon Swimming')");
    const QString path = writeLayout("Forms", R"({
      "tables": [ { "name": "RACCOUNT" }, { "name": "REGISTRATION" } ],
      "main": "RACCOUNT", "join": { "table": "REGISTRATION", "on": "*" },
      "detail": { "height": 12, "items": [ { "type": "text", "text": "{mail_to} pays {registration.RegPayTo}" } ] }
    })");
    RunReport({.layoutPath = path, .title = "Forms"});
    ASSERT_EQ(shownReports.size(), 1);
    EXPECT_EQ(allTexts(shownReports.first()),
              (QStringList{"Adams pays Oregon Swimming", "Baker pays Oregon Swimming"}));
}

TEST_F(Runner, EachJobGoesToTheChosenPrinterWithoutTouchingTheSystemDefault)
{
    // One job: the report and label printers set at that moment, whether the job is for labels,
    // and the printer expected. An empty name stands for the system default.
    struct Step
    {
        const char *report;
        const char *label;
        bool useLabel;
        const char *printer;
    };
    const Step steps[] = {
        {"", "", false, ""},                  // nothing chosen: the system default
        {"Office", "", true, "Office"},       // labels asked for, no label printer: the report printer
        {"Office", "Labels", true, "Labels"}, // a label sheet on the label printer
        {"", "", false, ""},                  // neither chosen now: the system default, not the last job's
        {"", "Labels", true, "Labels"},       // labels alone on the label printer ...
        {"", "Labels", false, ""},            // ... and the report after them on the system default
        {"Office", "Labels", false, "Office"},
    };
    // The steps run in sequence on the same globals, so a printer carried over from one job to the
    // next would show up, as in the fourth step after the label sheet.
    for (const Step &s : steps) {
        gRptPrinter = s.report;
        gLblPrinter = s.label;
        EXPECT_EQ(ChooseReportPrinter(s.useLabel), s.printer) << s.report << "/" << s.label;
    }
    // The same choice seen from outside: a run that asks for no label printer hands the report
    // printer's name to the presenter.
    gRptPrinter = "Office";
    RunReport({.layoutPath = ReportLayoutPath("ZTSimple"), .title = "Plain"});
    EXPECT_EQ(shownPrinters, QStringList{"Office"});
}

// Without a presenter the report opens in the preview window, its pages read
// back from a temporary file that is gone with the window; a temporary folder
// that cannot be written is said and nothing opens.
TEST_F(Runner, ThePreviewShowsPagesKeptInATemporaryFileThatGoesWithIt)
{
    reports::gReportPresenter = nullptr;
    // A folder of its own, apart from the fixture's, so that page files are the only thing to look
    // for in it. TMPDIR sends the program's temporary files there.
    test::TempDir temp;
    qputenv("TMPDIR", temp.path().toUtf8());
    // Reads the folder anew on each call, so it can be asked after the preview has closed.
    const auto spoolFiles = [&] { return QDir(temp.path()).entryList({"zentally-pages-*"}, QDir::Files); };
    rpt().execute("DELETE FROM \"RPLAIN\"");
    // 300 lines are enough to fill more than three pages, which the page count below relies on.
    for (int i = 0; i < 300; ++i)
        rpt().execute("INSERT INTO \"RPLAIN\" (\"text_line\") VALUES (?)", {QStringLiteral("Line %1").arg(i)});
    int shown = 0;
    QString plainFile;
    {
        // Takes the place of the user for modal dialogs while it is in scope: the lambda inspects
        // the dialog and its return value closes it. Both results are cast to int because a
        // lambda's returns must agree in type.
        ui::ScopedModalDriver driver([&](QDialog &dialog) {
            auto *preview = qobject_cast<report::ReportPreview *>(&dialog);
            EXPECT_NE(preview, nullptr);
            if (!preview)
                return int(QDialog::Rejected);
            ++shown;
            EXPECT_EQ(preview->windowTitle(), "Plain lines");
            EXPECT_GT(preview->pageCount(), 3);
            EXPECT_EQ(preview->currentPage(), 1);
            return int(QDialog::Rejected);
        });
        RunReport({.layoutPath = ReportLayoutPath("ZTSimple"), .title = "Plain lines"});
        EXPECT_EQ(shown, 1);
        // RunReport returns only once the preview is closed, so the page file must already be gone
        // here.
        EXPECT_TRUE(spoolFiles().isEmpty());

        // A temporary folder under a file cannot be written, even by the superuser.
        QFile plain(folder.file("plain file"));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        plain.close();
        // The message names the resolved path, so the expected one is resolved too. This has to
        // follow the file's creation, because canonicalPath() is empty for a path that does not
        // exist.
        plainFile = QDir(plain.fileName()).canonicalPath();
        qputenv("TMPDIR", plain.fileName().toUtf8());
        prompts.press(ui::Button::Ok);
        RunReport({.layoutPath = ReportLayoutPath("ZTSimple"), .title = "Plain lines"});
        qunsetenv("TMPDIR");
    }
    // Still 1 from the first run: the second ended with its message and opened no preview.
    EXPECT_EQ(shown, 1);
    ASSERT_FALSE(shownTexts().isEmpty());
    EXPECT_EQ(shownTexts().last(),
              "The report's pages could not be written to a temporary file in " + plainFile + ": Not a directory");
}

// A disk that fills up while the pages go to their temporary file, at the
// first page or some pages in, is said at once: no preview opens, the
// report does not count as shown and no page file is left behind.
TEST_F(Runner, PagesThatCannotBeWrittenAreSaidAndNothingOpens)
{
    reports::gReportPresenter = nullptr;
    test::TempDir temp;
    qputenv("TMPDIR", temp.path().toUtf8());
    const QString spoolPrefix =
        "The report's pages could not be written to the temporary file " + QDir(temp.path()).canonicalPath() + "/";
    int shown = 0;
    // Any dialog at all is counted, so shown stays 0 only if neither case gets as far as a
    // preview.
    ui::ScopedModalDriver driver([&](QDialog &) {
        ++shown;
        return int(QDialog::Rejected);
    });
    struct Case
    {
        int lines;
        qint64 room; // bytes a file may grow to before the disk is full
    };
    const Case cases[] = {{5, 100}, {3000, 20000}}; // a one-page report; a long one full some pages in
    for (const Case &c : cases) {
        rpt().execute("DELETE FROM \"RPLAIN\"");
        for (int i = 0; i < c.lines; ++i)
            rpt().execute("INSERT INTO \"RPLAIN\" (\"text_line\") VALUES (?)", {QStringLiteral("Line %1").arg(i)});
        // Cleared for each case, so the check after the run speaks for this run alone.
        gReportEngineUsed = false;
        prompts.press(ui::Button::Ok);
        {
            // The limit covers only the report run. Kept up any longer, it would also apply to the
            // rows written to the database for the next case.
            test::FileSizeLimit full(c.room);
            RunReport({.layoutPath = ReportLayoutPath("ZTSimple"), .title = "Plain lines"});
        }
        EXPECT_EQ(shown, 0) << c.lines;
        EXPECT_FALSE(gReportEngineUsed) << c.lines;
        ASSERT_FALSE(shownTexts().isEmpty());
        const QString said = shownTexts().last();
        // The rest of the file's name is made up for each run, so only the beginning and the
        // system's error text at the end can be compared.
        EXPECT_TRUE(said.startsWith(spoolPrefix + "zentally-pages-")) << said.toStdString();
        EXPECT_TRUE(said.endsWith(": File too large")) << said.toStdString();
        // Lists the folder without a name filter, so a leftover file under any name fails the
        // test.
        EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files), QStringList()) << c.lines;
    }
    qunsetenv("TMPDIR");
}

// The preview and its printing carry the report's title: the caller's, else
// the one the report's heading prints from its parameter row, else the
// layout's own, else "Report".
TEST_F(Runner, TheReportIsShownUnderItsTitle)
{
    // Copies the ZTSimple layout and gives the copy a title of its own. The lambda is called on
    // the spot and gives an empty array if the file cannot be opened.
    QJsonObject titled = QJsonDocument::fromJson([] {
                             QFile f(ReportLayoutPath("ZTSimple"));
                             return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
                         }())
                             .object();
    titled["title"] = "Invoices";
    const QString titledLayout = writeLayout("Titled", QJsonDocument(titled).toJson());
    rpt().execute("INSERT INTO \"RPLAIN\" (\"text_line\") VALUES ('A line')");
    struct Case
    {
        const char *request, *parameter;
        QString layout;
        const char *shown;
    };
    // Each row removes one more source of a title. The first has all three and the request wins;
    // in the second the parameter row decides; in the third, blanks count as no title and the
    // layout's "Invoices" is used; in the last nothing is left but "Report".
    const Case cases[] = {
        {"Plain lines", "Account Balances", titledLayout, "Plain lines"},
        {"", "Account Balances", titledLayout, "Account Balances"},
        {" ", " ", titledLayout, "Invoices"},
        {"", "", ReportLayoutPath("ZTSimple"), "Report"},
    };
    for (const Case &c : cases) {
        // The row is replaced for each case, so the title from the case before cannot linger.
        rpt().execute("DELETE FROM \"RPTWINSX\"");
        rpt().execute("INSERT INTO \"RPTWINSX\" (\"Title\") VALUES (?)", {QString(c.parameter)});
        RunReport({.layoutPath = c.layout, .title = c.request});
        ASSERT_FALSE(shownReports.isEmpty());
        EXPECT_EQ(shownReports.last().title, c.shown) << c.request << "/" << c.parameter;
    }

    // The preview window itself.
    reports::gReportPresenter = nullptr;
    QString caption;
    ui::ScopedModalDriver driver([&](QDialog &dialog) {
        caption = dialog.windowTitle();
        return int(QDialog::Rejected);
    });
    // The last case left this title empty. The request below gives none either, so the window's
    // caption can only come from here.
    rpt().execute("UPDATE \"RPTWINSX\" SET \"Title\" = 'Account Balances'");
    RunReport({.layoutPath = ReportLayoutPath("ZTSimple")});
    EXPECT_EQ(caption, "Account Balances");
}

// The pages of a PDF as pdftotext reads them.
QStringList pdfPages(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).split(QChar('\f'), Qt::SkipEmptyParts);
}

// The invoice-like statement a new user writes: accounts joined with their
// lines, a new page per account, a remittance line in the page footing.
const char *StatementRun = R"({
  "page": { "size": "Letter", "margins": [36, 36, 36, 36] },
  "tables": [ { "name": "RACCOUNT" }, { "name": "RTRANSACTION" } ],
  "main": "RACCOUNT", "join": { "table": "RTRANSACTION", "on": "family_no" },
  "sort": [ { "field": "rtransaction.posting_date" } ],
  "groups": [ { "name": "account", "key": "sort_field", "newPage": true,
    "header": { "height": 14, "items": [ { "type": "text", "text": "{mail_to}" } ] },
    "footer": { "height": 14, "items": [ { "type": "text", "text": "Due {curbal_total:moneyCR}" } ] } } ],
  "totals": [ { "name": "charged", "field": "debit_amount", "scope": "account" } ],
  "detail": { "height": 12, "items": [
    { "type": "text", "w": 200, "text": "{rtransaction.trans_description}" },
    { "type": "text", "x": 200, "w": 100, "align": "right", "text": "{rtransaction.debit_amount:money}" },
    { "type": "text", "x": 300, "w": 100, "align": "right", "text": "{total.charged:money}" } ] },
  "pageFooter": { "height": 14, "items": [
    { "type": "text", "text": "Remit with account {acct_no}: page {page.groupNumber} of {page.groupCount}" } ] }
})";

TEST_F(Runner, StatementRunNumbersEachAccountsPagesAndShowsMoneyAsTheProgramDoes)
{
    // The balances are in ten-thousandths, unlike the amounts below, which are built from cents:
    // 12345678900 is 1,234,567.89 and -12345000 is a credit of 1,234.50.
    rpt().execute(
        "INSERT INTO \"RACCOUNT\" (\"family_no\", \"acct_no\", \"mail_to\", \"sort_field\", \"curbal_total\") VALUES "
        "(1, '1001', 'Adams Family', 'A', 12345678900), (2, '1002', 'Baker Family', 'B', -12345000), "
        "(3, '1003', 'Cole Family', 'C', 0)");
    // One prepared statement serves all the lines; bindAll replaces the values of the run before.
    db::Statement insert(rpt(),
                         "INSERT INTO \"RTRANSACTION\" (\"family_no\", \"posting_date\", \"trans_description\", "
                         "\"debit_amount\") VALUES (?, ?, ?, ?)");
    insert.bindAll({1, QDate(2024, 1, 5), "Pool rental", QVariant::fromValue(Money::fromCents(123456789))}).execute();
    // The page has 720 points between its margins and the footer takes 14, so at most 58 lines of
    // 12 points fit. Two pages hold no more than 116, and 120 lines need a third. The numbers are
    // padded to three digits, as in "Lane 007".
    for (int i = 0; i < 120; ++i) // three pages
        insert
            .bindAll({2, QDate(2024, 1, 1).addDays(i), QStringLiteral("Lane %1").arg(i, 3, 10, QLatin1Char('0')),
                      QVariant::fromValue(Money::fromCents(100000))})
            .execute();
    insert.bindAll({3, QDate(2024, 2, 1), "Cap", QVariant::fromValue(Money::fromCents(1500))}).execute();
    const QString path = writeLayout("Statement", StatementRun);

    RunReport({.layoutPath = path, .title = "Statements"});
    ASSERT_EQ(shownReports.size(), 1);
    const report::RenderedReport &r = shownReports.first();
    // One page for Adams, three for Baker and one for Cole.
    ASSERT_EQ(r.pages.size(), 5);
    const QStringList footers = {"Remit with account 1001: page 1 of 1", "Remit with account 1002: page 1 of 3",
                                 "Remit with account 1002: page 2 of 3", "Remit with account 1002: page 3 of 3",
                                 "Remit with account 1003: page 1 of 1"};
    // The page footer is the last thing placed on a page, so it is the last text. Its page number
    // and count start again with each account, although the report runs on.
    for (int p = 0; p < 5; ++p)
        EXPECT_EQ(r.pages[p].texts().last(), footers[p]) << p + 1;
    // Amounts as every window shows them: thousands separators, " CR" for a credit.
    EXPECT_TRUE(r.pages[0].texts().contains("1,234,567.89"));
    EXPECT_TRUE(r.pages[0].texts().contains("Due 1,234,567.89"));
    EXPECT_TRUE(r.pages[3].texts().contains("120,000.00")); // the running sum of 120 lanes
    EXPECT_TRUE(r.pages[3].texts().contains("Due 1,234.50 CR"));
    // The formatter gives the same text when called directly, which ties the printed credit to the
    // program's own way of writing balances.
    EXPECT_EQ(FormatBalance(Money::fromCents(-123450), true), "1,234.50 CR");

    // The same run written straight to a PDF from rows read one at a time.
    report::RenderOptions options;
    // This path does not go through RunReport, so the program's money and date formats have to be
    // passed in here for the PDF to match.
    options.formats = ProgramValueFormats();
    const report::Layout layout = report::readLayout(path);
    const report::ReportData data = LoadReportData(layout, options);
    // The data holds a source to read from and no loaded rows, so the PDF is written from a
    // stream.
    EXPECT_TRUE(data.rows.isEmpty());
    ASSERT_TRUE(data.source);
    ASSERT_TRUE(report::writeReportPdf(layout, data, options, folder.file("statements.pdf")));
    const QStringList pages = pdfPages(folder.file("statements.pdf"));
    ASSERT_EQ(pages.size(), 5);
    for (int p = 0; p < 5; ++p) {
        EXPECT_TRUE(pages[p].contains(footers[p])) << p + 1;
        // No page names another account.
        for (int other = 0; other < 5; ++other) {
            // The first 30 characters, such as "Remit with account 1002: page ", name the account
            // but stop before the page number. Baker's three pages therefore count as the same
            // account and are not checked against each other.
            const QString account = footers[other].left(30);
            if (account != footers[p].left(30)) {
                EXPECT_FALSE(pages[p].contains(account)) << p + 1;
            }
        }
    }
}

} // namespace

// The code holds the lower age times 100 plus the upper: 1112 is 11-12, and 1010 prints its single
// age once. No lower age gives "& Under", an upper age of 99 gives "& Over", and 99 or 9999 is
// open to all ages. Zero, null and negative codes print nothing.
TEST(ProgramFormats, AgeRangesPrintAsTheEventListsName)
{
    const report::ValueFormats formats = ProgramValueFormats();
    const struct
    {
        QVariant code;
        const char *text;
    } cases[] = {{1112, "11-12"}, {1010, "10"},     {8, "8 & Under"}, {1399, "13 & Over"}, {99, "Open"}, {9999, "Open"},
                 {0, ""},         {QVariant(), ""}, {-5, ""}};
    for (const auto &c : cases) {
        // The lookup returns the code whatever field is asked for, so only the ageRange format is
        // under test and no record is needed.
        const QString text = report::expandTemplate(
            "{LO_HI:ageRange}", [&](const QString &) { return c.code; }, formats);
        EXPECT_EQ(text, c.text) << c.code.toString().toStdString();
    }
}
