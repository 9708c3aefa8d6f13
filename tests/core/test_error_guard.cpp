// The retry / go on / abandon protocol driven by the reporter's answers, and
// the catch at the boundary of event handlers.
#include "core/error_guard.h"

#include "core/connections.h"
#include "core/error_state.h"
#include "core/state_reset.h"
#include "platform/db/db_error.h"
#include "platform/prompt/scripted_prompter.h"
#include "support/escaped_errors.h"
#include "support/other_workstation.h"
#include "support/test_support.h"
#include "support/waits_begun.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

using namespace zt;
using ui::Button;
using ui::Buttons;

namespace {

// A procedure of three guarded steps, the middle one failing with error
// `number` for its first `failures` runs. It returns false when abandoned,
// after its clean-up, as the protocol asks.
struct ThreeSteps
{
    int number = 53;
    int failures = 1;
    int middleRuns = 0;
    QStringList done;
    bool cleanedUp = false;

    bool run()
    {
        ErrorGuard guard(QStringLiteral("basTest.ThreeSteps"));
        guard.step([&] { done << "first"; });
        guard.step([&] {
            if (middleRuns++ < failures)
                throw NumberedError(number, QStringLiteral("middle failed"));
            done << "middle";
        });
        guard.step([&] { done << "last"; });
        if (guard.abandoned()) {
            cleanedUp = true;
            return false;
        }
        return true;
    }
};

class ErrorGuardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_oldHome = qgetenv("ZENTALLY_HOME");
        qputenv("ZENTALLY_HOME", m_dir.path().toUtf8());
        resetGlobals();
    }
    void TearDown() override
    {
        resetGlobals();
        qputenv("ZENTALLY_HOME", m_oldHome);
        EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
        EXPECT_EQ(script.pending(), 0) << "scripted answers left unused";
    }

    // Records in ZTError.Log (each ends with the 27 "=" line).
    int logRecords() const
    {
        QFile f(m_dir.file(QStringLiteral("ZTError.Log")));
        return f.open(QIODevice::ReadOnly) ? int(f.readAll().count("===========================\r\n")) : 0;
    }

    ui::ScriptedPrompter script;
    ui::ScopedPrompter installed{script};

private:
    test::TempDir m_dir;
    QByteArray m_oldHome;
};

TEST_F(ErrorGuardTest, RetryRunsTheFailingStepAgain)
{
    ThreeSteps proc;
    script.press(Button::Retry);
    EXPECT_TRUE(proc.run());
    EXPECT_EQ(proc.done, (QStringList{"first", "middle", "last"}));
    EXPECT_EQ(proc.middleRuns, 2);
    EXPECT_EQ(gErrSource, QStringLiteral("basTest.ThreeSteps"));
    EXPECT_EQ(gErrAnswer, 0);
    EXPECT_TRUE(script.shown().at(0).text.contains(QStringLiteral("Error Source: basTest.ThreeSteps\n")));
    EXPECT_EQ(logRecords(), 1);
}

TEST_F(ErrorGuardTest, GoOnSkipsOnlyTheFailingStep)
{
    ThreeSteps proc;
    proc.failures = 100;
    script.press(Button::Ignore);
    EXPECT_TRUE(proc.run());
    EXPECT_EQ(proc.done, (QStringList{"first", "last"}));
    EXPECT_EQ(proc.middleRuns, 1);
    EXPECT_EQ(gErrAnswer, 1);
}

// A run over many rows asks about a full disk once: after Ignore the rows
// that meet it again are skipped and logged without a box, and the guard
// says that work was left undone. Another workstation's lock is still asked
// about each time (each such step has waited the busy time-out).
TEST_F(ErrorGuardTest, ARunThatAsksOnceSkipsLaterErrorsAfterIgnoreButNotLocks)
{
    ErrorGuard guard(QStringLiteral("frmTest.Import"));
    guard.askOnceForTheRun();
    int stored = 0;
    const auto row = [&](int number) {
        return guard.step([&] {
            if (number)
                throw DbError(number, QStringLiteral("Disk full"));
            ++stored;
        });
    };
    script.press(Button::Ignore);
    EXPECT_EQ(row(dberr::DiskFull), ErrorGuard::Outcome::Skipped);
    EXPECT_EQ(row(0), ErrorGuard::Outcome::Done);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(row(i % 2 ? dberr::DiskIo : dberr::DiskFull), ErrorGuard::Outcome::Skipped);
    EXPECT_EQ(script.shown().size(), 1) << "asked again for a later row";
    EXPECT_EQ(logRecords(), 6) << "every row skipped is logged";
    script.press(Button::Ignore);
    EXPECT_EQ(row(dberr::Locked), ErrorGuard::Outcome::Skipped);
    EXPECT_EQ(script.shown().size(), 2);
    EXPECT_EQ(stored, 1);
    EXPECT_TRUE(guard.failed());
    EXPECT_FALSE(guard.abandoned());
}

// An outcome added to a description without a full stop of its own starts
// a sentence of its own.
TEST_F(ErrorGuardTest, AnOutcomeFollowsTheErrorsOwnSentence)
{
    EXPECT_EQ(WithOutcome(DbError(dberr::DiskFull, QStringLiteral("Disk full")), QStringLiteral("Nothing was changed."))
                  .description(),
              QStringLiteral("Disk full. Nothing was changed."));
    EXPECT_EQ(WithOutcome(DbError(dberr::Locked,
                                  QStringLiteral("Could not update; currently locked by another user. "
                                                 "Nothing was saved.")),
                          QStringLiteral("Nothing was changed."))
                  .description(),
              QStringLiteral("Could not update; currently locked by another user. Nothing was changed."));
}

TEST_F(ErrorGuardTest, AbandonSkipsEveryLaterStepAndFails)
{
    ThreeSteps proc;
    proc.failures = 100;
    script.press(Button::Abort);
    EXPECT_FALSE(proc.run());
    EXPECT_TRUE(proc.cleanedUp);
    EXPECT_EQ(proc.done, (QStringList{"first"}));
    EXPECT_EQ(gErrAnswer, 2);
}

TEST_F(ErrorGuardTest, OkOnlyErrorOffersAWayOutWhenItRepeats)
{
    ThreeSteps proc;
    proc.number = 55; // "This file is already open.", OK alone
    proc.failures = 100;
    script.press(Button::Ok).press(Button::Abort);
    EXPECT_FALSE(proc.run());
    ASSERT_EQ(script.shown().size(), 2);
    EXPECT_EQ(script.shown().at(0).buttons, Buttons::Ok);
    EXPECT_EQ(script.shown().at(1).buttons, Buttons::AbortRetryIgnore);
    EXPECT_TRUE(script.shown().at(1).text.startsWith(QStringLiteral("This file is already open.")));
}

TEST_F(ErrorGuardTest, EndlessRetryGivesUpAndAbandons)
{
    ThreeSteps proc;
    proc.failures = 1000;
    for (int i = 0; i < ErrorGuard::kMaxRetries; ++i)
        script.press(Button::Retry);
    script.press(Button::Ok); // told that the work was given up
    EXPECT_FALSE(proc.run());
    EXPECT_EQ(proc.middleRuns, ErrorGuard::kMaxRetries + 1);
    EXPECT_EQ(logRecords(), ErrorGuard::kMaxRetries + 1) << "the last failure is logged too";
    EXPECT_EQ(proc.done, (QStringList{"first"}));
}

// After the last Retry the procedure gives up, and says so once: a step
// stopped by another workstation's lock saved nothing; any other step's
// work was given up.
TEST_F(ErrorGuardTest, GivingUpAfterTheLastRetryTellsTheUserOnce)
{
    struct Case
    {
        const char *name;
        int number;
        const char *told;
    };
    for (const Case &c : {Case{"lock", db::dberr::Locked, "Nothing was saved.\n\nThe work was given up after 6 tries."},
                          Case{"other", 53, "The work was given up after 6 tries."}}) {
        SCOPED_TRACE(c.name);
        ui::ScriptedPrompter boxes;
        ui::ScopedPrompter shownHere{boxes};
        ThreeSteps proc;
        proc.number = c.number;
        proc.failures = 1000;
        for (int i = 0; i < ErrorGuard::kMaxRetries; ++i)
            boxes.press(Button::Retry);
        boxes.press(Button::Ok);
        EXPECT_FALSE(proc.run());
        ASSERT_EQ(boxes.shown().size(), ErrorGuard::kMaxRetries + 1);
        const auto &last = boxes.shown().last();
        EXPECT_EQ(last.buttons, Buttons::Ok);
        EXPECT_TRUE(last.text.startsWith(QStringLiteral("basTest.ThreeSteps: middle failed")))
            << last.text.toStdString();
        EXPECT_TRUE(last.text.endsWith(QLatin1String(c.told))) << last.text.toStdString();
    }
    // A handler stopped by a lock, retried past the bound, says it once too.
    ui::ScriptedPrompter boxes;
    ui::ScopedPrompter shownHere{boxes};
    for (int i = 0; i <= ErrorGuard::kMaxRetries; ++i)
        boxes.press(Button::Retry);
    boxes.press(Button::Ok);
    int runs = 0;
    EXPECT_FALSE(RunHandler(QStringLiteral("frmCodes.cmdOK_Click"), [&] {
        ++runs;
        throw db::DbError(db::dberr::Locked, QStringLiteral("Could not update; currently locked by another user."));
    }));
    EXPECT_EQ(runs, ErrorGuard::kMaxRetries + 1);
    ASSERT_EQ(boxes.shown().size(), ErrorGuard::kMaxRetries + 2);
    EXPECT_TRUE(
        boxes.shown().last().text.endsWith(QLatin1String("Nothing was saved.\n\nThe work was given up after 6 tries.")))
        << boxes.shown().last().text.toStdString();
}

// A widget whose event handler throws: the error that reaches the event
// loop is shown once in the error box under the window's and the widget's
// names, and the program carries on. Retry delivers an event that stored
// nothing again, whatever stopped it; Ignore does not.
TEST_F(ErrorGuardTest, AnErrorReachingTheEventLoopIsReportedAndTheProgramCarriesOn)
{
    class Throwing : public QWidget
    {
    public:
        using QWidget::QWidget;
        int failures = 0;
        int number = 0;
        int delivered = 0;

    protected:
        bool event(QEvent *e) override
        {
            if (e->type() != QEvent::User)
                return QWidget::event(e);
            ++delivered;
            if (failures-- > 0)
                throw db::DbError(number, QStringLiteral("Could not update; currently locked by another user."));
            return true;
        }
    };
    struct Case
    {
        const char *name;
        int number;
        Button answer;
        int deliveries;
    };
    const test::EscapedErrorsExpected provoked;
    for (const Case &c :
         {Case{"lock, Retry", db::dberr::Locked, Button::Retry, 2},
          Case{"lock, Ignore", db::dberr::Locked, Button::Ignore, 1}, Case{"other, Retry", 3022, Button::Retry, 2},
          Case{"other, Ignore", 3022, Button::Ignore, 1}}) {
        SCOPED_TRACE(c.name);
        ui::ScriptedPrompter boxes;
        ui::ScopedPrompter shownHere{boxes};
        QWidget window;
        window.setObjectName(QStringLiteral("frmTest"));
        auto *box = new Throwing(&window);
        box->setObjectName(QStringLiteral("txtName"));
        box->number = c.number;
        box->failures = 1;
        boxes.press(c.answer);
        // Through the event loop, as a click or a key reaches a handler.
        QCoreApplication::postEvent(box, new QEvent(QEvent::User));
        QCoreApplication::processEvents();
        EXPECT_EQ(box->delivered, c.deliveries);
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_TRUE(boxes.shown().at(0).text.contains(QStringLiteral("Error Source: frmTest.txtName\n")))
            << boxes.shown().at(0).text.toStdString();
        // The program carries on: the next event is delivered as ever.
        QCoreApplication::postEvent(box, new QEvent(QEvent::User));
        QCoreApplication::processEvents();
        EXPECT_EQ(box->delivered, c.deliveries + 1);
        EXPECT_EQ(boxes.shown().size(), 1);
    }
}

// The user's events as they reach a handler: a click of the mouse and Space
// on a button (the button clicks on the release), its mnemonic (Alt and the
// underlined letter: the button clicks a moment later, on its own timer),
// Return in a box and a shortcut. The handler is stopped once, before it
// stored anything, by another workstation's lock, a full disk or a failing
// disk; Retry runs it again, once. A release whose failure came before the
// button clicked (its toggled handler) cannot be given again: its box offers
// no Retry and says that it was not done.
TEST_F(ErrorGuardTest, RetryRunsTheHandlerOfEveryKindOfEventAgain)
{
    const test::EscapedErrorsExpected provoked;
    struct Case
    {
        const char *name;
        std::function<void(QWidget &window, const std::function<void()> &handler)> event;
        int runs;
        bool retryOffered;
    };
    const auto button = [](QWidget &window, const std::function<void()> &handler) {
        auto *ok = new QPushButton(QStringLiteral("OK"), &window);
        ok->setObjectName(QStringLiteral("cmdOK"));
        window.layout()->addWidget(ok);
        QObject::connect(ok, &QPushButton::clicked, handler);
        return ok;
    };
    const Case cases[] = {
        {"mouse click",
         [&](QWidget &window, const std::function<void()> &handler) {
             QTest::mouseClick(button(window, handler), Qt::LeftButton);
         },
         2, true},
        {"Space",
         [&](QWidget &window, const std::function<void()> &handler) {
             QPushButton *ok = button(window, handler);
             ok->setFocus();
             QTest::keyClick(ok, Qt::Key_Space);
         },
         2, true},
        {"Return in a box",
         [](QWidget &window, const std::function<void()> &handler) {
             auto *box = new QLineEdit(&window);
             window.layout()->addWidget(box);
             QObject::connect(box, &QLineEdit::returnPressed, handler);
             box->setFocus();
             QTest::keyClick(box, Qt::Key_Return);
         },
         2, true},
        {"mnemonic",
         [&](QWidget &window, const std::function<void()> &handler) {
             QPushButton *find = button(window, handler);
             find->setText(QStringLiteral("&Find"));
             find->show();
             QTest::keyClick(&window, Qt::Key_F, Qt::AltModifier);
             EXPECT_TRUE(QTest::qWaitFor([find] { return !find->isDown(); }, 2000));
         },
         2, true},
        {"shortcut",
         [](QWidget &window, const std::function<void()> &handler) {
             auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), &window);
             QObject::connect(shortcut, &QShortcut::activated, handler);
             QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
         },
         2, true},
        {"click that toggles",
         [](QWidget &window, const std::function<void()> &handler) {
             auto *tick = new QCheckBox(QStringLiteral("Tick"), &window);
             window.layout()->addWidget(tick);
             QObject::connect(tick, &QCheckBox::toggled, handler);
             QTest::mouseClick(tick, Qt::LeftButton, {}, QPoint(4, tick->height() / 2));
         },
         1, false},
    };
    const struct
    {
        int number;
        const char *description;
        const char *again;
    } errors[] = {
        {db::dberr::Locked, "Could not update; currently locked by another user.",
         "It was not done. Do it again once the other workstation is done."},
        {db::dberr::DiskFull, "Disk full", "It was not done. Do it again once there is room on the disk."},
        {db::dberr::DiskIo, "disk I/O error", "It was not done. Do it again once the cause of the error is put right."},
    };
    for (const auto &e : errors) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", error " + std::to_string(e.number));
            ui::ScriptedPrompter boxes;
            ui::ScopedPrompter shownHere{boxes};
            boxes.press(c.retryOffered ? Button::Retry : Button::Ok);
            QWidget window;
            window.setObjectName(QStringLiteral("frmTest"));
            new QVBoxLayout(&window);
            window.show();
            window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            int runs = 0;
            c.event(window, [&runs, &e] {
                if (runs++ == 0)
                    throw db::DbError(e.number, QString::fromLatin1(e.description));
            });
            EXPECT_EQ(runs, c.runs);
            ASSERT_EQ(boxes.shown().size(), 1);
            EXPECT_EQ(ui::offers(boxes.shown().at(0).buttons, Button::Retry), c.retryOffered);
            // Nothing was stored: the box says so.
            EXPECT_TRUE(boxes.shown().at(0).text.contains(QStringLiteral("Nothing was saved.")))
                << boxes.shown().at(0).text.toStdString();
            if (!c.retryOffered) {
                EXPECT_TRUE(boxes.shown().at(0).text.endsWith(QString::fromLatin1(e.again)))
                    << boxes.shown().at(0).text.toStdString();
            }
        }
    }
}

namespace {

// A user who answers Retry wherever it is offered and OK elsewhere, after
// running `before` (another workstation letting go, say).
class RetryingUser final : public ui::Prompter
{
public:
    ui::Button message(const ui::MessageRequest &request) override
    {
        boxes << request;
        if (before)
            before();
        return ui::offers(request.buttons, Button::Retry) ? Button::Retry : Button::Ok;
    }
    std::optional<QString> input(const ui::InputRequest &) override { return std::nullopt; }
    std::optional<QString> file(const ui::FileRequest &) override { return std::nullopt; }
    std::optional<QString> folder(const ui::FolderRequest &) override { return std::nullopt; }

    QList<ui::MessageRequest> boxes;
    std::function<void()> before;
};

// An event whose handler is `work`, delivered through the event loop.
class Handled : public QObject
{
public:
    std::function<void()> work;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        work();
        return true;
    }
};

// The two boundaries that catch what escapes a handler: the event loop's
// catch, and RunHandler around a command.
struct Boundary
{
    const char *name;
    std::function<void(const std::function<void()> &)> run;
};
const Boundary kBoundaries[] = {
    {"event loop",
     [](const std::function<void()> &work) {
         Handled target;
         target.setObjectName(QStringLiteral("frmTest"));
         target.work = work;
         QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
         QCoreApplication::processEvents();
     }},
    {"handler boundary", [](const std::function<void()> &work) { RunHandler(QStringLiteral("frmTest.Event"), work); }},
};

// A club of one table on a connection of its own as the open club, and
// another workstation that can hold it.
class ClubHeldElsewhere
{
public:
    ClubHeldElsewhere()
    {
        db::Database::create(path).execute(QStringLiteral("CREATE TABLE Rows (name TEXT)"));
        gDataDB = std::make_unique<db::Database>(path, db::OpenMode::Shared);
        gDataDB->setBusyTimeout(50);
    }
    ~ClubHeldElsewhere() { gDataDB.reset(); }
    int rows() const { return gDataDB->scalar(QStringLiteral("SELECT COUNT(*) FROM Rows")).toInt(); }

    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("club.zdb"));
    std::optional<test::OtherWorkstation> other;
};

} // namespace

// A handler that stored a row and then found the club held by another
// workstation, or the disk full, answered Retry: running it again would
// store the row twice. It is not run again; its one box asks nothing and says
// that what was saved stays saved.
TEST_F(ErrorGuardTest, AHandlerThatStoredBeforeALockStoppedItIsNotRunAgain)
{
    const test::EscapedErrorsExpected provoked;
    for (const bool diskFull : {false, true}) {
        for (const Boundary &b : kBoundaries) {
            SCOPED_TRACE(std::string(b.name) + (diskFull ? ", disk full" : ", lock"));
            ClubHeldElsewhere club;
            RetryingUser user;
            const ui::ScopedPrompter answering(user);
            user.before = [&] { club.other.reset(); };
            int runs = 0;
            b.run([&] {
                ++runs;
                gDataDB->execute(QStringLiteral("INSERT INTO Rows (name) VALUES ('mine')"));
                if (diskFull)
                    throw db::DbError(db::dberr::DiskFull, QStringLiteral("Disk full"));
                club.other.emplace(club.path, test::OtherWorkstation::KeepingReadersOut, std::chrono::seconds(30));
                gDataDB->scalar(QStringLiteral("SELECT COUNT(*) FROM Rows"));
            });
            club.other.reset();
            EXPECT_EQ(runs, 1);
            EXPECT_EQ(club.rows(), 1) << "the row was stored twice";
            ASSERT_EQ(user.boxes.size(), 1);
            EXPECT_EQ(user.boxes.at(0).buttons, Buttons::Ok);
            EXPECT_TRUE(user.boxes.at(0).text.startsWith(
                diskFull ? QStringLiteral("frmTest.Event: Disk full\n\n")
                         : QStringLiteral("frmTest.Event: Could not update; currently locked by another user.\n\n")))
                << user.boxes.at(0).text.toStdString();
            EXPECT_TRUE(user.boxes.at(0).text.contains(QStringLiteral("What was saved before this error stays saved")))
                << user.boxes.at(0).text.toStdString();
        }
    }
}

// A handler that stored a row and then reads in a guarded step of its own,
// kept out: the box says that what was saved stays saved, and Retry repeats
// the read alone. Before anything is stored in the event the box says only
// that the list could not be read.
TEST_F(ErrorGuardTest, AGuardedReadAfterASaveOfTheSameEventSaysTheSaveStays)
{
    for (const bool stores : {true, false}) {
        SCOPED_TRACE(stores ? "stored first" : "nothing stored");
        ClubHeldElsewhere club;
        RetryingUser user;
        const ui::ScopedPrompter answering(user);
        user.before = [&] { club.other.reset(); };
        int reads = 0;
        kBoundaries[0].run([&] {
            if (stores)
                gDataDB->execute(QStringLiteral("INSERT INTO Rows (name) VALUES ('mine')"));
            club.other.emplace(club.path, test::OtherWorkstation::KeepingReadersOut, std::chrono::seconds(30));
            ErrorGuard guard(QStringLiteral("frmTest.GetList"));
            guard.step([&] {
                ++reads;
                gDataDB->scalar(QStringLiteral("SELECT COUNT(*) FROM Rows"));
            });
        });
        club.other.reset();
        EXPECT_EQ(reads, 2);
        EXPECT_EQ(club.rows(), stores ? 1 : 0);
        ASSERT_EQ(user.boxes.size(), 1);
        const QString said = stores ? QStringLiteral("What was saved stays saved; the list could not be read.\n")
                                    : QStringLiteral("locked by another user. The list could not be read.\n");
        EXPECT_TRUE(user.boxes.at(0).text.contains(said)) << user.boxes.at(0).text.toStdString();
    }
}

// A handler that stored nothing before the lock stopped it runs again on
// Retry and then does its work once; answered Retry every time, it runs a
// bounded number of times and the last Retry says that the work was given up.
TEST_F(ErrorGuardTest, RetryRunsAnUnstoredHandlerAgainAndGivesUpAtTheBound)
{
    const test::EscapedErrorsExpected provoked;
    for (const Boundary &b : kBoundaries) {
        for (const bool heldThroughout : {false, true}) {
            SCOPED_TRACE(std::string(b.name) + (heldThroughout ? ", held throughout" : ", let go at the box"));
            ClubHeldElsewhere club;
            RetryingUser user;
            const ui::ScopedPrompter answering(user);
            if (!heldThroughout)
                user.before = [&] { club.other.reset(); };
            club.other.emplace(club.path, test::OtherWorkstation::KeepingReadersOut, std::chrono::seconds(30));
            int runs = 0;
            b.run([&] {
                ++runs;
                const int stored = gDataDB->scalar(QStringLiteral("SELECT COUNT(*) FROM Rows")).toInt();
                gDataDB->execute(QStringLiteral("INSERT INTO Rows (name) VALUES (?)"), {stored});
            });
            club.other.reset();
            const int tries = ErrorGuard::kMaxRetries + 1;
            EXPECT_EQ(runs, heldThroughout ? tries : 2);
            EXPECT_EQ(club.rows(), heldThroughout ? 0 : 1);
            ASSERT_EQ(user.boxes.size(), heldThroughout ? tries + 1 : 1);
            if (heldThroughout) {
                EXPECT_EQ(user.boxes.last().buttons, Buttons::Ok);
                EXPECT_TRUE(user.boxes.last().text.endsWith(
                    QStringLiteral("The list could not be read.\n\nThe work was given up after 6 tries.")))
                    << user.boxes.last().text.toStdString();
            }
        }
    }
}

TEST_F(ErrorGuardTest, ValueIsEmptyWhenItsStepIsSkipped)
{
    ErrorGuard guard(QStringLiteral("basTest.Values"));
    EXPECT_EQ(guard.value<int>([] { return 42; }), 42);
    script.press(Button::Ignore);
    EXPECT_EQ(guard.value<int>([]() -> int { throw NumberedError(13, QStringLiteral("Type mismatch")); }),
              std::nullopt);
    EXPECT_TRUE(guard.failed());
    EXPECT_FALSE(guard.abandoned());
}

TEST_F(ErrorGuardTest, AStepThatSucceedsOnRetryDidItsWork)
{
    ErrorGuard guard(QStringLiteral("basTest.Values"));
    int tries = 0;
    script.press(Button::Retry);
    EXPECT_EQ(guard.step([&] {
        if (++tries == 1)
            throw DbError(dberr::Locked, QStringLiteral("database is locked"));
    }),
              ErrorGuard::Outcome::Done);
    EXPECT_FALSE(guard.failed()) << "a save that stored on Retry would be reported as not stored";
    EXPECT_FALSE(guard.closesWindow());
}

TEST_F(ErrorGuardTest, AbandoningALockKeepsTheWindowAndAnyOtherErrorClosesIt)
{
    const struct
    {
        int number;
        bool closes;
    } cases[] = {{dberr::Locked, false}, {3022, true}, {13, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        script.press(Button::Abort);
        ErrorGuard guard(QStringLiteral("basTest.Save"));
        guard.step([&] { throw DbError(c.number, QStringLiteral("failed")); });
        EXPECT_TRUE(guard.abandoned());
        EXPECT_TRUE(guard.failed());
        EXPECT_EQ(guard.closesWindow(), c.closes);
    }
}

TEST_F(ErrorGuardTest, DatabaseErrorsKeepTheirNumbers)
{
    script.press(Button::Ignore).press(Button::Ignore);
    ErrorGuard guard(QStringLiteral("basTest.Db"));
    guard.step([] { throw DbError(3022, QStringLiteral("Duplicate key")); });
    guard.step([] { throw FileError(53, QStringLiteral("File not found"), QStringLiteral("/x/MyTeam.zdb")); });
    ASSERT_EQ(script.shown().size(), 2);
    EXPECT_TRUE(script.shown().at(0).text.startsWith(QStringLiteral("Unknown Error.\n\n")));
    EXPECT_TRUE(script.shown().at(0).text.endsWith(QStringLiteral("Error Number: 3022\n")));
    EXPECT_TRUE(script.shown().at(1).text.startsWith(QStringLiteral("File Processing Error.\n\n")));
    EXPECT_TRUE(script.shown().at(1).text.contains(QStringLiteral("Error Description: File not found\n")));
}

TEST_F(ErrorGuardTest, UnnumberedExceptionsAreReportedAsInternalErrors)
{
    script.press(Button::Ignore);
    ErrorGuard guard(QStringLiteral("basTest.Plain"));
    guard.step([] { throw std::runtime_error("bad index"); });
    EXPECT_TRUE(script.shown().at(0).text.startsWith(QStringLiteral("Serious Windows Error.")));
    EXPECT_TRUE(script.shown().at(0).text.contains(QStringLiteral("Error Description: bad index\n")));
    EXPECT_TRUE(script.shown().at(0).text.contains(QStringLiteral("Error Number: 51\n")));
}

TEST_F(ErrorGuardTest, HandlerBoundaryReportsInsteadOfEndingTheProgram)
{
    script.press(Button::Abort);
    bool after = false;
    EXPECT_FALSE(RunHandler(QStringLiteral("frmFamily.grdAccounts_Click"), [&] {
        throw NumberedError(91, QStringLiteral("Object variable not set"));
        after = true;
    }));
    EXPECT_FALSE(after);
    EXPECT_EQ(gErrSource, QStringLiteral("frmFamily.grdAccounts_Click"));
    EXPECT_TRUE(script.shown().at(0).text.startsWith(
        QStringLiteral("An application error has occurred trying to access data.")));
    EXPECT_EQ(logRecords(), 1);

    EXPECT_TRUE(RunHandler(QStringLiteral("frmFamily.cmdOK_Click"), [] {}));
    EXPECT_EQ(script.shown().size(), 1);
}

// A handler stopped before anything of it was stored (by another
// workstation's lock, a full disk, a failing disk or any other error): Retry
// runs it again whole.
TEST_F(ErrorGuardTest, RetryRunsAHandlerThatStoredNothingAgainWhole)
{
    for (const int number : {int(db::dberr::Locked), int(db::dberr::DiskFull), int(db::dberr::DiskIo), 3022}) {
        SCOPED_TRACE(number);
        script.press(Button::Retry);
        int runs = 0;
        const bool done = RunHandler(QStringLiteral("frmCodes.cmdOK_Click"), [&] {
            if (++runs == 1)
                throw db::DbError(number, QStringLiteral("failed"));
        });
        EXPECT_TRUE(done);
        EXPECT_EQ(runs, 2);
    }
    EXPECT_EQ(script.shown().size(), 4);
}

} // namespace

// A command's own outcome ("No charge was posted.") stands in the box in
// place of the general one, whether a lock or the disk stopped it, in a
// guarded step or at a handler's boundary: the box never says it twice.
TEST_F(ErrorGuardTest, ACommandsOwnOutcomeIsSaidOnce)
{
    const struct
    {
        const char *name;
        int number;
        const char *description;
    } errors[] = {
        {"lock", db::dberr::Locked, "Could not update; currently locked by another user. Nothing was saved."},
        {"disk full", db::dberr::DiskFull, "Disk full"},
        {"failing disk", db::dberr::DiskIo, "disk I/O error"},
    };
    const std::function<void(const std::function<void()> &)> runs[] = {
        [](const std::function<void()> &work) { ErrorGuard(QStringLiteral("frmTest.Post")).step(work); },
        [](const std::function<void()> &work) { RunHandler(QStringLiteral("frmTest.Post"), work); },
    };
    for (const char *outcome : {"No charge was posted.", "No transaction was deleted."}) {
        for (const auto &e : errors) {
            for (const auto &run : runs) {
                SCOPED_TRACE(std::string(outcome) + ", " + e.name);
                const qsizetype before = script.shown().size();
                script.press(Button::Ignore);
                run([&] {
                    SayingOutcome(QString::fromLatin1(outcome),
                                  [&] { throw db::DbError(e.number, QString::fromLatin1(e.description)); });
                });
                ASSERT_EQ(script.shown().size(), before + 1);
                const QString box = script.shown().last().text;
                EXPECT_TRUE(box.contains(QString::fromLatin1(outcome))) << box.toStdString();
                EXPECT_FALSE(box.contains(QStringLiteral("Nothing was saved."))) << box.toStdString();
            }
        }
    }
}

// Once a box about another workstation's lock has been answered, the reads
// of the same event that the lock keeps out are not asked about, and do not
// wait the busy time-out either; a write of the event still waits it, and
// the next event's reads wait and ask again.
TEST_F(ErrorGuardTest, AReadThatWillNotAskDoesNotWait)
{
    constexpr int kTimeoutMs = 1000;
    ClubHeldElsewhere club;
    gDataDB->setBusyTimeout(kTimeoutMs);
    club.other.emplace(club.path, test::OtherWorkstation::KeepingReadersOut, std::chrono::seconds(30));
    const auto read = [] { gDataDB->scalar(QStringLiteral("SELECT COUNT(*) FROM Rows")); };
    const auto write = [] { gDataDB->execute(QStringLiteral("INSERT INTO Rows (name) VALUES ('mine')")); };
    // How long a guarded step of `statement` took, in ms, whether it asked,
    // and whether it began a wait for the lock (what a read that does not
    // ask must not do: the time it took is stretched by a loaded machine).
    struct Timed
    {
        qint64 ms = 0;
        bool asked = false;
        bool waited = false;
    };
    const auto timed = [this](const std::function<void()> &statement) {
        const qsizetype before = script.shown().size();
        test::WaitsBegun waits;
        QElapsedTimer t;
        t.start();
        ErrorGuard(QStringLiteral("frmTest.Lists")).step(statement);
        return Timed{t.elapsed(), script.shown().size() > before, waits.count() > 0};
    };
    script.press(Button::Ignore).press(Button::Ignore);
    Timed first, second, written;
    kBoundaries[0].run([&] {
        first = timed(read);
        second = timed(read);
        written = timed(write);
    });
    Timed nextEvent;
    kBoundaries[0].run([&] { nextEvent = timed(read); });
    club.other.reset();
    EXPECT_TRUE(first.asked);
    EXPECT_TRUE(first.waited);
    EXPECT_GE(first.ms, kTimeoutMs - 50);
    EXPECT_FALSE(second.asked) << "asked twice in one event";
    EXPECT_FALSE(second.waited) << "a read that does not ask waited";
    EXPECT_TRUE(written.waited);
    EXPECT_GE(written.ms, kTimeoutMs - 50) << "a write stopped waiting";
    EXPECT_TRUE(nextEvent.asked);
    EXPECT_TRUE(nextEvent.waited);
    EXPECT_GE(nextEvent.ms, kTimeoutMs - 50) << "the next event's read did not wait";
    EXPECT_EQ(club.rows(), 0);
}
