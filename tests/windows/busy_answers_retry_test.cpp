// What Retry does (window_busy_answers): every command that stores at a
// click of its own (busyCommands()) run while the club cannot take its
// write: another workstation holds the club's write lock, the disk under
// the club is full, or it fails with an I/O error. The command is given by
// the event a user gives it (a click; Space on its button, its mnemonic
// Alt and the underlined letter, a shortcut key, Return in a cell, each on
// one command that takes it) and every box that offers Retry is answered
// Retry once the cause is gone (the other workstation lets go, the disk has
// room or works again). Retry runs the command again and its work lands,
// once; or the box offers no Retry and says what was not done.
#include "transactions/speed_add.h"
#include "windows/busy_commands.h"

#include <QRegularExpression>

#include <map>

namespace zt::test {

namespace {

enum class Failure {
    Lock,
    DiskFull,
    IoError,
};

enum class Event {
    Click,
    Space,
    Mnemonic,
    Shortcut,
    Return,
};

// A command and the event that gives it: by the name of a command of
// busyCommands(), or of kOwnCommands below.
struct RetryRow
{
    const char *command;
    Event event;
};

const char *eventName(Event e)
{
    switch (e) {
    case Event::Click: return "Click";
    case Event::Space: return "Space";
    case Event::Mnemonic: return "Mnemonic";
    case Event::Shortcut: return "Shortcut";
    case Event::Return: return "Return";
    }
    return "";
}

const char *failureName(Failure f)
{
    return f == Failure::Lock ? "Lock" : f == Failure::DiskFull ? "DiskFull" : "IoError";
}

// The error boxes: the reporter's, and those that say what became of work
// that is not run again.
bool isErrorBox(const QString &text)
{
    return text.contains(QLatin1String("Error Number: ")) || text.contains(QLatin1String("given up"))
        || text.contains(QLatin1String("It was not done.")) || text.contains(QLatin1String("stays saved"));
}

// Answers every box that offers Retry with Retry, once the cause of the
// error is gone (`mend`); every other box as a user who goes on.
class RetryAnswers final : public ui::Prompter
{
public:
    RetryAnswers() { going.agree = true; }
    ui::Button message(const ui::MessageRequest &request) override
    {
        if (!isErrorBox(request.text))
            return going.message(request);
        errorBoxes << request.text;
        if (!ui::offers(request.buttons, ui::Button::Retry))
            return going.message(request);
        ++retried;
        if (mend)
            mend();
        return ui::Button::Retry;
    }
    std::optional<QString> input(const ui::InputRequest &request) override { return going.input(request); }
    std::optional<QString> file(const ui::FileRequest &request) override { return going.file(request); }
    std::optional<QString> folder(const ui::FolderRequest &request) override { return going.folder(request); }

    std::function<void()> mend;
    LookingPrompter going;
    QStringList errorBoxes;
    int retried = 0;
};

// Commands of this check's own, beside busyCommands(): Speed Add's amount
// typed into its cell and left by Return, which stores it at once.
const std::vector<RecordWindow> &ownCommands()
{
    static const std::vector<RecordWindow> commands = {
        {"SpeedAddAmount",
         "frmFamSpeedAdd",
         "account",
         {"UPDATE Family SET facility_abbr = 'B' WHERE acct_no = 101"},
         [](QWidget &) {},
         {},
         [](QWidget &w) {
             typeInCell(w, "TDBGridFamily", QStringLiteral("101"), 2, QStringLiteral("70"), Qt::Key_Return);
         },
         {},
         {},
         {}},
    };
    return commands;
}

RecordWindow commandNamed(const char *name)
{
    for (const RecordWindow &rw : ownCommands())
        if (QLatin1String(rw.name) == QLatin1String(name))
            return rw;
    return busyCommandNamed(name);
}

// A row of the check: a command, the event that gives it and the failure
// that stops it, under the name of the case (the command's, the event's and
// the failure's).
struct RetryCase
{
    RetryRow row;
    Failure failure;
};

std::map<std::string, RetryCase> &retryCases()
{
    static std::map<std::string, RetryCase> cases;
    return cases;
}

// Every command clicked, and each other event on a command that takes it,
// each stopped by each failure: the commands under their cases' names.
std::vector<RecordWindow> retryRows()
{
    std::vector<RetryRow> rows;
    for (const RecordWindow &rw : busyCommands())
        rows.push_back({rw.name, Event::Click});
    rows.push_back({"GlobalChange", Event::Space});
    rows.push_back({"GlobalChange", Event::Mnemonic});
    rows.push_back({"CheckDelete", Event::Shortcut});
    rows.push_back({"SpeedAddAmount", Event::Return});
    std::vector<RecordWindow> windows;
    for (const RetryRow &row : rows)
        for (const Failure failure : {Failure::Lock, Failure::DiskFull, Failure::IoError}) {
            const std::string name = std::string(row.command) + "_" + eventName(row.event) + "_" + failureName(failure);
            const auto [at, added] = retryCases().emplace(name, RetryCase{row, failure});
            RecordWindow rw = commandNamed(row.command);
            rw.name = at->first.c_str();
            windows.push_back(rw);
        }
    return windows;
}

// Gives the command's save by `event` on its one button (a click for a
// command of several buttons).
void giveSave(const RecordWindow &rw, QWidget &editor, Event event)
{
    if (event == Event::Click || rw.save.size() != 1) {
        saveAnsweringFollowUp(rw, editor);
        return;
    }
    QAbstractButton *b = buttonIn(editor, rw.save.front());
    if (!b)
        return;
    bringForward(*b);
    if (event == Event::Space) {
        b->setFocus();
        QTest::keyClick(b, Qt::Key_Space);
    } else if (event == Event::Mnemonic) {
        const qsizetype amp = b->text().indexOf(QLatin1Char('&'));
        ASSERT_GE(amp, 0) << rw.save.front() << " has no mnemonic";
        const QChar letter = b->text().at(amp + 1).toUpper();
        QWidget *window = editor.window();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key(letter.unicode()), Qt::AltModifier);
        // The mnemonic clicks a moment later, on the button's own timer.
        EXPECT_TRUE(runEventsUntil([b] { return !b->isDown(); }));
    }
    settle();
}

} // namespace

class CatalogBusyAnswersRetry : public CatalogFailingDiskCommits
{ };

TEST_P(CatalogBusyAnswersRetry, RetryRunsTheCommandAgainOrIsNotOffered)
{
    const RetryCase &c = retryCases().at(GetParam().name);
    const RetryRow row = c.row;
    const Failure failure = c.failure;
    // Under the command's own name: its follow-up dialog is known by it.
    RecordWindow rw = GetParam();
    rw.name = row.command;
    const QString club = gDataDB->path();
    RetryAnswers answers;
    const ui::ScopedPrompter answeringRetry(answers);
    std::optional<OtherWorkstation> holder;
    const auto fail = [&] {
        if (failure == Failure::Lock)
            holder.emplace(club, OtherWorkstation::Writing, std::chrono::seconds(3));
        else
            FailingDisk::fail(club, failure == Failure::DiskFull ? FailingDisk::Full : FailingDisk::IoError);
    };
    const auto mend = [&] {
        holder.reset();
        FailingDisk::heal();
    };
    answers.mend = mend;
    QMap<QString, QStringList> before;
    openEditor(rw, {}, [&](QWidget &editor) {
        before = clubRows(other.get());
        fail();
        if (row.event == Event::Shortcut) {
            // The command's key, in place of its tool button.
            QWidget *top = editor.window();
            top->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(top));
            QTest::keyClick(editor.focusWidget() ? editor.focusWidget() : &editor, Qt::Key_F7);
            settle();
        } else {
            rw.edit(editor);
            giveSave(rw, editor, row.event);
        }
        mend();
        listsRead(*window);
    });
    mend();
    const std::string said = answers.errorBoxes.join(QLatin1Char('|')).toStdString();
    ASSERT_FALSE(answers.errorBoxes.isEmpty())
        << "the command met no error: " << answers.going.asked.join(QLatin1Char('|')).toStdString();
    const QStringList changed = changedTables(before, clubRows(other.get()));
    if (answers.retried > 0) {
        // Retry ran it again, with the cause gone: its work landed, once,
        // and nothing failed again.
        EXPECT_EQ(answers.retried, 1) << said;
        EXPECT_FALSE(changed.isEmpty()) << "Retry stored nothing: " << said;
        if (!rw.refuses)
            expectStored(rw.afterEdit, "after Retry");
        if (QByteArray(row.command) == "SpeedAddAmount") {
            EXPECT_EQ(
                other->scalar(QStringLiteral("SELECT %1 FROM Family WHERE acct_no = 101").arg(SpeedAddColumn(gUserRow)))
                    .toLongLong(),
                700000)
                << "the amount in its stored form, to four decimals";
        }
    } else {
        // Not run again: the box says what was not done.
        EXPECT_TRUE(answers.errorBoxes
                        .filter(QRegularExpression(QStringLiteral("not done|was not|were not|Nothing was|stays saved")))
                        .size()
                    > 0)
            << said;
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, CatalogBusyAnswersRetry, ::testing::ValuesIn(retryRows()),
                         [](const ::testing::TestParamInfo<RecordWindow> &param) {
                             return std::string(param.param.name);
                         });

} // namespace zt::test
