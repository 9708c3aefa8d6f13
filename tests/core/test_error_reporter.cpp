// The error reporter: what each error number shows and answers, the exact
// record it leaves in ZTError.Log, and the import error box.
#include "core/error_reporter.h"

#include "core/error_state.h"
#include "core/session_state.h"
#include "core/state_reset.h"
#include "platform/prompt/scripted_prompter.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace zt;
using ui::Button;
using ui::Buttons;
using ui::Icon;

namespace {

// A private program folder, a fixed clock and a scripted prompter per test.
class ErrorReporterTest : public ::testing::Test
{
protected:
    // Each test starts from cleared globals, its own home folder and a known time, so the exact
    // log bytes can be compared.
    void SetUp() override
    {
        // Kept so that TearDown can put the caller's value back; the environment belongs to the
        // whole process, not to one test.
        m_oldHome = qgetenv("ZENTALLY_HOME");
        qputenv("ZENTALLY_HOME", m_dir.path().toUtf8());
        resetGlobals();
        // 13:02:03 on 5 January 2026 is the time that firstStamp spells out; a real clock would
        // make the log comparisons impossible.
        setErrorLogClock([] { return QDateTime(QDate(2026, 1, 5), QTime(13, 2, 3)); });
    }
    // The clock, the globals and the environment variable all outlive the fixture object, so each
    // is undone here before the next test runs.
    void TearDown() override
    {
        setErrorLogClock({});
        resetGlobals();
        qputenv("ZENTALLY_HOME", m_oldHome);
        // Checking the script here gives each test of the fixture both checks without repeating
        // them. An answer still pending means that a box the test counted on never appeared.
        EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
        EXPECT_EQ(script.pending(), 0) << "scripted answers left unused";
    }

    // The stamps of the two clock readings, in the locale's long date and time.
    const QByteArray firstStamp =
        test::underLocale("Monday, January 5, 2026  1:02:03 PM", "Monday, 5 January 2026  13:02:03").toUtf8();
    // Belongs to the second clock that EveryReportAppendsOneExactRecord sets, 23 November 2026 at
    // 9:05. The single-digit hour shows the difference between the two spellings: 9:05:00 AM
    // against 09:05:00.
    const QByteArray secondStamp =
        test::underLocale("Monday, November 23, 2026  9:05:00 AM", "Monday, 23 November 2026  09:05:00").toUtf8();

    // Gives an empty array when the file cannot be opened, so a missing log and an empty one look
    // the same here. Tests that need to know the file is absent ask QFile::exists on logPath()
    // instead.
    QByteArray log() const
    {
        // Opened without the Text flag, so the CR LF pairs reach the comparison unchanged.
        QFile f(m_dir.file(QStringLiteral("ZTError.Log")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString logPath() const { return m_dir.file(QStringLiteral("ZTError.Log")); }

    // Must stay declared before installed, which is built with a reference to it. Members are
    // destroyed in reverse order, so the script also outlives the object that refers to it.
    ui::ScriptedPrompter script;
    ui::ScopedPrompter installed{script};

private:
    test::TempDir m_dir;
    QByteArray m_oldHome;
};

// One row of the table below: the error number to report, the first paragraph, buttons and icon
// its box must have, the button the script presses, and the number ReportError must then return.
struct ClassCase
{
    int number;
    const char *text;
    Buttons buttons;
    Icon icon;
    // The scripted answer, which has to be one of the buttons the row expects on the box.
    Button press;
    int answer;
};

// The rows also fix how a button becomes an answer: Retry and Ok give 0, Ignore and Cancel give 1,
// Abort gives 2. The answer follows the button and not the error number, as the two rows for 71
// show: Ok gives 0 and Cancel gives 1.
TEST_F(ErrorReporterTest, EachErrorNumberShowsItsTextButtonsAndAnswers)
{
    // These three texts are each shared by several numbers, so one constant keeps their rows in
    // step.
    const char *serious = "Serious Windows Error.\nIn most cases, you should Abort your current operation.";
    const char *file = "File Processing Error.";
    const char *printer = "Printer Problem.  Try to fix before trying this operation again.";
    // Numbers with the same text form one class and are pressed with different buttons, so that
    // the class is tried with more than one answer. 3021 and 3022 stand for numbers without a text
    // of their own, which fall to "Unknown Error."
    const ClassCase cases[] = {
        {6, serious, Buttons::AbortRetryIgnore, Icon::Stop, Button::Abort, 2},
        {7, serious, Buttons::AbortRetryIgnore, Icon::Stop, Button::Retry, 0},
        {51, serious, Buttons::AbortRetryIgnore, Icon::Stop, Button::Ignore, 1},
        {31001, serious, Buttons::AbortRetryIgnore, Icon::Stop, Button::Abort, 2},
        {13, "Data error.", Buttons::AbortRetryIgnore, Icon::Exclamation, Button::Retry, 0},
        {94, "Data error.", Buttons::AbortRetryIgnore, Icon::Exclamation, Button::Ignore, 1},
        {52, "That filename is illegal.", Buttons::OkCancel, Icon::Exclamation, Button::Cancel, 1},
        {64, "That filename is illegal.", Buttons::OkCancel, Icon::Exclamation, Button::Ok, 0},
        {53, file, Buttons::AbortRetryIgnore, Icon::Exclamation, Button::Abort, 2},
        {75, file, Buttons::AbortRetryIgnore, Icon::Exclamation, Button::Ignore, 1},
        {322, file, Buttons::AbortRetryIgnore, Icon::Exclamation, Button::Retry, 0},
        {31037, file, Buttons::AbortRetryIgnore, Icon::Exclamation, Button::Abort, 2},
        {54, "Can't open your file for that type of access.", Buttons::Ok, Icon::Exclamation, Button::Ok, 0},
        {55, "This file is already open.", Buttons::Ok, Icon::Exclamation, Button::Ok, 0},
        {57, "Internal disk error.", Buttons::Ok, Icon::Exclamation, Button::Ok, 0},
        {61, "Disk is full. Continue?", Buttons::AbortRetryIgnore, Icon::Exclamation, Button::Ignore, 1},
        {62,
         "This file has a nonstandard end-of-file marker, or an attempt was made to read beyond the "
         "end-of-file marker.",
         Buttons::AbortRetryIgnore, Icon::Exclamation, Button::Retry, 0},
        {68, "That device appears unavailable.", Buttons::OkCancel, Icon::Exclamation, Button::Ok, 0},
        {71, "Insert a disk in the drive and close the door.", Buttons::OkCancel, Icon::Exclamation, Button::Ok, 0},
        {71, "Insert a disk in the drive and close the door.", Buttons::OkCancel, Icon::Exclamation, Button::Cancel, 1},
        {91, "An application error has occurred trying to access data.", Buttons::AbortRetryIgnore, Icon::Exclamation,
         Button::Abort, 2},
        {460, "Problem with Windows Clipboard.", Buttons::RetryCancel, Icon::Exclamation, Button::Retry, 0},
        {521, "Problem with Windows Clipboard.", Buttons::RetryCancel, Icon::Exclamation, Button::Cancel, 1},
        {482, printer, Buttons::RetryCancel, Icon::Exclamation, Button::Retry, 0},
        {484, printer, Buttons::RetryCancel, Icon::Exclamation, Button::Cancel, 1},
        {3021, "Unknown Error.", Buttons::AbortRetryIgnore, Icon::Exclamation, Button::Ignore, 1},
        {3022, "Unknown Error.", Buttons::AbortRetryIgnore, Icon::Exclamation, Button::Abort, 2},
    };
    for (const ClassCase &c : cases) {
        // Adds the error number to a failure message, since the checks below share the same lines
        // for all rows.
        SCOPED_TRACE(c.number);
        // The answer is queued first because ReportError asks for it during the call and returns
        // only once it has one.
        script.press(c.press);
        const int answer = ReportError({c.number, QStringLiteral("something failed")});
        // An ASSERT and not an EXPECT: last() on an empty list is not allowed, so the test has to
        // stop here if no box was shown.
        ASSERT_FALSE(script.shown().isEmpty());
        // The list of shown boxes grows over the whole loop, so the box of this row is the last
        // one.
        const ui::ShownPrompt &box = script.shown().last();
        EXPECT_EQ(box.title, QStringLiteral("Program Error"));
        // Only the first paragraph is compared. The blank line in the prefix makes sure that the
        // text ends there, while the details after it are checked in
        // BoxCarriesNumberDescriptionAndContext.
        EXPECT_TRUE(box.text.startsWith(QString::fromUtf8(c.text) + QStringLiteral("\n\n"))) << box.text.toStdString();
        EXPECT_EQ(box.buttons, c.buttons);
        EXPECT_EQ(box.icon, c.icon);
        EXPECT_EQ(answer, c.answer);
    }
    // Buttons outside the reporter's sets answer 3.
    EXPECT_EQ(answerForButton(Button::Yes), 3);
    EXPECT_EQ(answerForButton(Button::No), 3);
    EXPECT_EQ(answerForButton(Button::None), 3);
}

TEST_F(ErrorReporterTest, BoxCarriesNumberDescriptionAndContext)
{
    // The source is not an argument of ReportError; it is read from this global, so it must be set
    // before the report.
    gErrSource = QStringLiteral("basUtil.OpenLocalDB");
    script.press(Button::Ignore);
    ReportError({53, QStringLiteral("File not found")});
    // The class text comes first, then a blank line, then description, source and number on lines
    // of their own. The last line ends with a newline too.
    EXPECT_EQ(script.shown().at(0).text,
              QStringLiteral("File Processing Error.\n\nError Description: File not found\n"
                             "Error Source: basUtil.OpenLocalDB\nError Number: 53\n"));
}

TEST_F(ErrorReporterTest, EveryReportAppendsOneExactRecord)
{
    // The four globals feed the record: the source goes to its third line, the database, account
    // and athlete to lines six to eight.
    gErrSource = QStringLiteral("basUtil.GetOptions");
    gDBShortName = QStringLiteral("MyTeam");
    gCurAccount = 12;
    gCurAthlete = 345;
    script.press(Button::Abort);
    EXPECT_EQ(ReportError({3022, QStringLiteral("Duplicate key")}), 2);

    // No database open: line 6 ends right after its label.
    resetGlobals();
    // The reset has cleared the source as well, so it has to be set again for the second report.
    gErrSource = QStringLiteral("frmSetup.Form_Load");
    // A different time for the second record shows that the clock is read for each report and not
    // kept from the first.
    setErrorLogClock([] { return QDateTime(QDate(2026, 11, 23), QTime(9, 5, 0)); });
    // The false argument leaves out the box, so no button is scripted. The answer is then 1, the
    // same as for Ignore, although the box for 61 could also have given 0 or 2.
    EXPECT_EQ(ReportError({61, QStringLiteral("Disk full")}, false), 1) << "no box: answer 1";
    // The one box counted here is that of the first report; the list is not emptied by
    // resetGlobals.
    EXPECT_EQ(script.shown().size(), 1) << "a report without a box shows nothing";

    // A record has ten lines, each ended by CR LF: the stamp, three lines of detail, a blank one,
    // database, account, athlete, version and the closing rule. The second follows the first
    // directly, so the log is appended to and not replaced.
    const QByteArray expected = firstStamp
        + "\r\n"
          "Error Description: Duplicate key\r\n"
          "Error Source: basUtil.GetOptions\r\n"
          "Error Number: 3022\r\n"
          "\r\n"
          "Current Database: MyTeam\r\n"
          "Current Account: 12\r\n"
          "Current Athlete: 345\r\n"
          "Current Version: 5.1Fe\r\n"
          "===========================\r\n"
        + secondStamp
        + "\r\n"
          "Error Description: Disk full\r\n"
          "Error Source: frmSetup.Form_Load\r\n"
          "Error Number: 61\r\n"
          "\r\n"
          "Current Database: \r\n"
          "Current Account: 0\r\n"
          "Current Athlete: 0\r\n"
          "Current Version: 5.1Fe\r\n"
          "===========================\r\n";
    EXPECT_EQ(log(), expected);
}

TEST_F(ErrorReporterTest, WriteErrorLogTakesLinesTwoToFiveFromTheDetail)
{
    // The detail mixes LF and CR LF on purpose: both must come out as CR LF, with no doubled CR.
    // Its three lines fill lines two to four, and line five stays blank.
    EXPECT_TRUE(WriteErrorLog(QStringLiteral("line two\nline three\r\nline four\n")));
    EXPECT_EQ(log(),
              firstStamp
                  + QByteArray("\r\nline two\r\nline three\r\nline four\r\n\r\n"
                               "Current Database: \r\nCurrent Account: 0\r\nCurrent Athlete: 0\r\n"
                               "Current Version: 5.1Fe\r\n===========================\r\n"));
}

// A failed log write must be reported by the return value alone. If it were itself reported as an
// error, that report would try to write the log again.
TEST_F(ErrorReporterTest, UnwritableLogStillShowsTheBoxAndDoesNotLoop)
{
    // A folder where the log file should be: every open fails.
    ASSERT_TRUE(QDir().mkpath(logPath()));
    // Called directly first, without a box, to show that the blocked path really makes writing
    // fail before ReportError meets it.
    EXPECT_FALSE(WriteErrorLog(QStringLiteral("detail\n")));

    script.press(Button::Ignore);
    // The answer still comes from the pressed button: Ignore gives 1, whether or not the record
    // could be written.
    EXPECT_EQ(ReportError({61, QStringLiteral("Disk full")}), 1);
    // Exactly one box means that the failed write added none of its own.
    EXPECT_EQ(script.shown().size(), 1);
}

TEST_F(ErrorReporterTest, ImportErrorBoxWithAndWithoutACurrentError)
{
    // Both answers are queued at once and used in order, one for each call below.
    script.press(Button::Ok).press(Button::Ok);
    ShowImportError(QStringLiteral("Date"), {13, QStringLiteral("Type mismatch")});
    // Without an error the text stops after the "Line Length error." line and its newline, and no
    // "Error:" line follows.
    ShowImportError(QStringLiteral("Line Length"));

    // Guards the two at() calls below, which need both entries to exist.
    ASSERT_EQ(script.shown().size(), 2);
    const ui::ShownPrompt &first = script.shown().at(0);
    EXPECT_EQ(first.title, QStringLiteral("Zentally"));
    EXPECT_EQ(first.buttons, Buttons::Ok);
    EXPECT_EQ(first.icon, Icon::Stop);
    EXPECT_EQ(first.text, QStringLiteral("A program error has occurred.\nDate error.\nError: 13 - Type mismatch"));
    EXPECT_EQ(script.shown().at(1).text, QStringLiteral("A program error has occurred.\nLine Length error.\n"));
    EXPECT_FALSE(QFile::exists(logPath())) << "the import box writes no log";
}

TEST_F(ErrorReporterTest, OwnErrorBoxesWordTheErrorAsAskedAndAskNothing)
{
    // One error is worded in three ways. The last two differ only in the comma after the number,
    // so the whole text is compared.
    const struct
    {
        ErrorWording wording;
        const char *text;
    } cases[] = {
        {ErrorWording::Description, "Error: Disk full"},
        {ErrorWording::NumberComma, "Error: 61, Disk full"},
        {ErrorWording::NumberSpace, "Error: 61 Disk full"},
    };
    for (const auto &c : cases) {
        // Ok is the only button on these boxes. The script still needs an answer queued for each,
        // though ShowErrorMessage is called without using a result.
        script.press(Button::Ok);
        ShowErrorMessage({61, QStringLiteral("Disk full")}, c.wording);
        const ui::ShownPrompt &box = script.shown().last();
        EXPECT_EQ(box.text, QString::fromLatin1(c.text));
        EXPECT_EQ(box.title, QStringLiteral("Zentally"));
        EXPECT_EQ(box.buttons, Buttons::Ok);
        EXPECT_EQ(box.icon, Icon::None);
    }
    // One box for each wording, so no call showed a second one.
    EXPECT_EQ(script.shown().size(), 3);
    EXPECT_FALSE(QFile::exists(logPath())) << "these boxes write no log";
}

} // namespace
