// What a wait lets in from the window system (window_busy_waits): while
// another workstation holds the whole club, every window of the catalog is
// opened and every save and command of window_busy_commits' table is run,
// and at the first turn of an event loop inside that wait the window system
// closes the main window, the window that opened the one waiting, or that
// window itself (Alt+F4 or a title bar's close button). Nothing crashes
// (the entry runs in the sanitizer build too); the close is carried out
// once the wait is over, and the main window's question "Exit Zentally?"
// is asked once: after Yes no window is left on screen behind the closed
// main window and the club is closed (another workstation opens it alone),
// after No the program goes on and the window read shows.
#include "core/error_guard.h"
#include "core/session_state.h"
#include "platform/ui/modal.h"
#include "shell/ui/main_window.h"
#include "support/window_system_close.h"
#include "windows/busy_commands.h"

#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

namespace zt::test {

namespace {

bool isExitQuestion(const QString &text)
{
    return text == QLatin1String("Exit Zentally?");
}

// Answers "Exit Zentally?" with `exit`; lets the other workstation go and
// answers `busy` where the lock's box asks; every other box as a user who
// goes on.
class ExitAnswers final : public ui::Prompter
{
public:
    ui::Button message(const ui::MessageRequest &request) override
    {
        if (isExitQuestion(request.text)) {
            ++exitAsked;
            return exit;
        }
        if (isBusyBox(request.text)) {
            ++busyBoxes;
            if (other)
                other->gone();
            return busy;
        }
        return going.message(request);
    }
    std::optional<QString> input(const ui::InputRequest &request) override { return going.input(request); }
    std::optional<QString> file(const ui::FileRequest &request) override { return going.file(request); }
    std::optional<QString> folder(const ui::FolderRequest &request) override { return going.folder(request); }

    ExitAnswers() { going.agree = true; }
    ui::Button exit = ui::Button::Yes;
    ui::Button busy = ui::Button::Retry;
    OtherWorkstation *other = nullptr;
    LookingPrompter going;
    int exitAsked = 0;
    int busyBoxes = 0;
};

// The windows on screen: none may be left once the main window closed.
QStringList windowsOnScreen()
{
    QStringList shown;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            shown << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    return shown;
}

// After the main window's close was let in during a wait: the held close
// carried out once the wait is over, its question asked once and its answer
// done: after Yes nothing left on screen and the club let go, after No the
// program and its club as they were.
void expectExitCarriedOut(const QWidget &main, ExitAnswers &answers)
{
    EXPECT_TRUE(runEventsUntil([&] { return answers.exitAsked > 0; })) << "the close was lost";
    settle();
    EXPECT_EQ(answers.exitAsked, 1);
    if (answers.exit == ui::Button::Yes) {
        EXPECT_FALSE(main.isVisible());
        EXPECT_EQ(windowsOnScreen(), QStringList()) << "windows left behind the closed main window";
        EXPECT_EQ(gDataDB, nullptr);
    } else {
        EXPECT_TRUE(main.isVisible());
        ASSERT_NE(gDataDB, nullptr);
        // The club still reads (no account is lost).
        EXPECT_GE(gDataDB->scalar(QStringLiteral("SELECT COUNT(*) FROM Family")).toInt(), 3);
    }
}

// Whether another workstation can have the club to itself: nothing of this
// one holds it open any more.
bool clubClosed(const QString &club)
{
    try {
        const db::Database alone(club, db::OpenMode::Exclusive);
        return true;
    } catch (const db::DbError &) {
        return false;
    }
}

// The windows of the catalog whose opening waits in an event loop (a list
// read on a worker thread while the program stays painted, a write at the
// opening whose wait strip lets the windows repaint), found by the walk
// below: each is opened again with the main window's close answered Yes.
const char *const kOpeningWaits[] = {"frmFacilitySetup", "frmFamily", "frmFamily.transactions", "frmRptInvoices"};
// Those of them whose opening writes, and so asks while another
// workstation holds the club's write lock.
const char *const kOpeningWrites[] = {"frmRptInvoices"};

} // namespace

class CatalogBusyWaitsClose : public CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        startWithNewClub();
        fillClub();
        other = openClubForTwoWorkstations();
        showMainWindow();
        gDataDB->setBusyTimeout(kBusyWaitMs);
        club = gDataDB->path();
    }
    void TearDown() override
    {
        other.reset();
        CatalogTest::TearDown();
    }

    // After the main window's close was let in: see the function of that
    // name; after Yes the club is closed for every workstation.
    void expectExitCarriedOut(ExitAnswers &answers)
    {
        zt::test::expectExitCarriedOut(*window, answers);
        if (answers.exit == ui::Button::Yes) {
            other.reset();
            EXPECT_TRUE(clubClosed(club)) << "the club is still held open";
        }
    }

    // Opens the catalog's window `entry` as the program shows a window read
    // before it shows, while the other workstation holds the club, with the
    // main window's close armed. Returns whether the close came in during
    // the opening; `shown` tells whether the window showed.
    bool openWithMainClosed(const WindowEntry &entry, ExitAnswers &answers, bool &shown,
                            OtherWorkstation::Holding holding = OtherWorkstation::KeepingReadersOut)
    {
        OtherWorkstation holder(club, holding, std::chrono::seconds(3));
        answers.other = &holder;
        const ui::ScopedPrompter answering(answers);
        const ui::ScopedModalDriver lookingAt([&](QDialog &dialog) {
            shown = true;
            dialog.show();
            settle();
            return int(QDialog::Rejected);
        });
        CloseInWait closing([this]() -> QWidget * { return window.get(); });
        QPointer<QWidget> opened;
        const bool delivered = closing.during(
            [&] { RunHandler(QStringLiteral("frmMDI.") + entry.key, [&] { opened = entry.open(*window); }); });
        holder.gone();
        if (auto *dialog = qobject_cast<QDialog *>(opened.data()))
            ui::runOpenedModal(dialog);
        if (delivered)
            expectExitCarriedOut(answers);
        // A window of the main window's area shows in it as it is read.
        if (opened && opened != window.get() && !qobject_cast<QDialog *>(opened.data()))
            shown = opened->isVisible();
        // A window of the main window's area that is still open goes.
        if (opened && opened != window.get()) {
            if (auto *sub = qobject_cast<QMdiSubWindow *>(opened->parentWidget()))
                sub->close();
            delete opened.data();
        }
        settle();
        return delivered;
    }

    std::unique_ptr<db::Database> other;
    QString club;
};

// Every window of the catalog opened while the club is held (exclusively,
// or its write lock), the main window closed at the first turn of an event
// loop in its opening, the lock's box answered Retry and the exit question
// answered No: the program goes on, the window shows after the question.
// The windows whose opening let the close in are those of kOpeningWaits,
// under either lock, each opened again below with the other answers (under
// the write lock, those whose opening writes, kOpeningWrites) and with Yes.
// Left out,
// each with its reason: the windows of kWindowsLeftOut (busy_commands.h);
// the saves and commands left out of the table below are named beside
// busyCommands().
class CatalogBusyWaitsCloseEveryOpening : public CatalogBusyWaitsClose,
                                          public ::testing::WithParamInterface<OtherWorkstation::Holding>
{ };

TEST_P(CatalogBusyWaitsCloseEveryOpening, EveryOpeningWithTheMainWindowClosedAnsweredNo)
{
    const OtherWorkstation::Holding holding = GetParam();
    QStringList waited;
    for (const WindowEntry &entry : windowCatalog()) {
        SCOPED_TRACE(entry.key.toStdString());
        if (leftOut(entry.key))
            continue;
        const QString openPath = gDBPath;
        const auto restore = qScopeGuard([&] { gDBPath = openPath; });
        ExitAnswers answers;
        answers.exit = ui::Button::No;
        bool shown = false;
        if (openWithMainClosed(entry, answers, shown, holding)) {
            waited << entry.key;
            EXPECT_TRUE(shown) << "the window read did not show after the exit was refused";
        }
        ASSERT_TRUE(window->isVisible());
        ASSERT_NE(gDataDB, nullptr);
    }
    QStringList expected;
    for (const char *key : kOpeningWaits)
        expected << QString::fromLatin1(key);
    EXPECT_EQ(waited, expected) << "the windows whose opening waits in an event loop are not as listed";
}

INSTANTIATE_TEST_SUITE_P(Locks, CatalogBusyWaitsCloseEveryOpening,
                         ::testing::Values(OtherWorkstation::KeepingReadersOut, OtherWorkstation::Writing),
                         [](const ::testing::TestParamInfo<OtherWorkstation::Holding> &param) {
                             return std::string(param.param == OtherWorkstation::Writing ? "WriteLock" : "Exclusive");
                         });

// The windows whose opening waits in an event loop, under either lock, the
// main window closed meanwhile, the lock's box answered Retry, Ignore or
// Abort and the exit question No: the question is asked once, after the
// answer, and the window that Retry read shows (Ignore and Abort may leave
// it unread and shut).
class CatalogBusyWaitsCloseAnswers
    : public CatalogBusyWaitsClose,
      public ::testing::WithParamInterface<std::tuple<const char *, OtherWorkstation::Holding, ui::Button>>
{ };

TEST_P(CatalogBusyWaitsCloseAnswers, MainWindowClosedTheExitQuestionOnceAfterTheAnswer)
{
    const auto [key, holding, busy] = GetParam();
    ExitAnswers answers;
    answers.exit = ui::Button::No;
    answers.busy = busy;
    bool shown = false;
    const bool delivered = openWithMainClosed(catalogEntry(QString::fromLatin1(key)), answers, shown, holding);
    EXPECT_EQ(answers.busyBoxes, 1);
    // Ignore and Abort may end the opening before an event loop let the
    // close in; Retry reads the window in one.
    if (busy == ui::Button::Retry) {
        EXPECT_TRUE(delivered) << "the opening no longer waits in an event loop";
        EXPECT_TRUE(shown) << "the window that Retry read did not show after the exit was refused";
    }
    EXPECT_TRUE(window->isVisible());
}

std::vector<std::tuple<const char *, OtherWorkstation::Holding, ui::Button>> closeAnswerRows()
{
    std::vector<std::tuple<const char *, OtherWorkstation::Holding, ui::Button>> rows;
    for (const ui::Button busy : {ui::Button::Retry, ui::Button::Ignore, ui::Button::Abort}) {
        for (const char *key : kOpeningWaits)
            rows.emplace_back(key, OtherWorkstation::KeepingReadersOut, busy);
        for (const char *key : kOpeningWrites)
            rows.emplace_back(key, OtherWorkstation::Writing, busy);
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, CatalogBusyWaitsCloseAnswers, ::testing::ValuesIn(closeAnswerRows()),
    [](const ::testing::TestParamInfo<std::tuple<const char *, OtherWorkstation::Holding, ui::Button>> &param) {
        const ui::Button busy = std::get<2>(param.param);
        return QString::fromLatin1(std::get<0>(param.param)).replace(QLatin1Char('.'), QLatin1Char('_')).toStdString()
            + (std::get<1>(param.param) == OtherWorkstation::Writing ? "_WriteLock" : "_Exclusive")
            + (busy == ui::Button::Retry        ? "_Retry"
                   : busy == ui::Button::Ignore ? "_Ignore"
                                                : "_Abort");
    });

class CatalogBusyWaitsCloseOpening : public CatalogBusyWaitsClose, public ::testing::WithParamInterface<const char *>
{ };

// The windows whose opening waits in an event loop, the main window closed
// meanwhile and the exit question answered Yes: the program ends cleanly
// and the window read never shows.
TEST_P(CatalogBusyWaitsCloseOpening, MainWindowClosedAnsweredYes)
{
    ExitAnswers answers;
    bool shown = false;
    EXPECT_TRUE(openWithMainClosed(catalogEntry(QString::fromLatin1(GetParam())), answers, shown))
        << "the opening no longer waits in an event loop: take it out of kOpeningWaits";
    EXPECT_FALSE(shown);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, CatalogBusyWaitsCloseOpening, ::testing::ValuesIn(kOpeningWaits),
    [](const ::testing::TestParamInfo<const char *> &param) {
        return QString::fromLatin1(param.param).replace(QLatin1Char('.'), QLatin1Char('_')).toStdString();
    });

// The road the user takes: the account browser's Invoices, whose list is
// read (and its ticks cleared) on a worker thread while the window waits to
// show, with the club held exclusively or its write lock held, and the main
// window closed meanwhile (Alt+F4), the lock's box answered Retry and the
// exit question Yes and No.
class CatalogBusyWaitsCloseInvoices
    : public CatalogBusyWaitsClose,
      public ::testing::WithParamInterface<std::tuple<OtherWorkstation::Holding, ui::Button, ui::Button>>
{ };

TEST_P(CatalogBusyWaitsCloseInvoices, MainWindowClosedWhileTheListIsRead)
{
    const auto [holding, exit, busy] = GetParam();
    QWidget *browser = catalogEntry(QStringLiteral("frmFamily")).open(*window);
    ASSERT_NE(browser, nullptr);
    settle();
    const QPointer<QWidget> browserAlive(browser);
    QAction *invoices = browser->findChild<QAction *>(QStringLiteral("mnuInvoices"));
    ASSERT_NE(invoices, nullptr);
    ExitAnswers answers;
    answers.exit = exit;
    answers.busy = busy;
    bool shown = false;
    bool delivered = false;
    {
        // Held until the lock's box asks (however long a loaded machine
        // takes to get there): the box lets it go.
        OtherWorkstation holder(club, holding, std::chrono::seconds(60));
        answers.other = &holder;
        const ui::ScopedPrompter answering(answers);
        // The window shows modal over the main window, as its exec() shows
        // it, and is looked at until the lock's box has asked or it closes.
        const ui::ScopedModalDriver lookingAt([&](QDialog &dialog) {
            if (dialog.objectName() != QLatin1String("frmRptInvoices"))
                return int(QDialog::Rejected);
            shown = true;
            dialog.setWindowModality(Qt::ApplicationModal);
            dialog.show();
            runEventsUntil([&] { return answers.busyBoxes > 0 || !dialog.isVisible(); }, 20000);
            dialog.hide();
            return int(QDialog::Rejected);
        });
        // The user's Alt+F4 once the work the club is lent to has begun to
        // wait for the other workstation: the window system gives it to the
        // window on top, the Invoices window once it shows (modal over the
        // main window), else the main window. The wait lasts long enough for
        // the program's loop to turn in it however loaded the machine (the
        // lock's box ends it, letting the other workstation go).
        gDataDB->setBusyTimeout(2000);
        const qint64 pausesBefore = gDataDB->lockPauses();
        const auto waiting = [pausesBefore] {
            return gDataDB && db::BackgroundWork::lends(*gDataDB) && gDataDB->lockPauses() > pausesBefore;
        };
        CloseInWait closing(
            [this]() -> QWidget * {
                QWidget *modal = QApplication::activeModalWidget();
                return modal ? modal : window.get();
            },
            waiting);
        delivered = closing.during([&] { invoices->trigger(); });
        holder.gone();
        ASSERT_TRUE(delivered) << "the Invoices window's opening no longer waits in an event loop";
        expectExitCarriedOut(answers);
        settle();
    }
    if (exit == ui::Button::Yes) {
        EXPECT_FALSE(shown) << "the Invoices window showed over a closed program";
        EXPECT_TRUE(browserAlive.isNull()) << "the account browser outlived the club";
    } else {
        // The window that Retry read shows; Ignore and Abort may leave it unread and shut.
        if (busy == ui::Button::Retry) {
            EXPECT_TRUE(shown) << "the Invoices window did not show after the exit was refused";
        }
        EXPECT_TRUE(browserAlive && browserAlive->isVisible());
    }
    EXPECT_EQ(answers.busyBoxes, 1) << answers.going.asked.join(QLatin1Char('|')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CatalogBusyWaitsCloseInvoices,
    ::testing::Combine(::testing::Values(OtherWorkstation::KeepingReadersOut, OtherWorkstation::Writing),
                       ::testing::Values(ui::Button::Yes, ui::Button::No),
                       ::testing::Values(ui::Button::Retry, ui::Button::Ignore, ui::Button::Abort)),
    [](const ::testing::TestParamInfo<std::tuple<OtherWorkstation::Holding, ui::Button, ui::Button>> &param) {
        const ui::Button busy = std::get<2>(param.param);
        return std::string(std::get<0>(param.param) == OtherWorkstation::Writing ? "WriteLock" : "Exclusive")
            + (std::get<1>(param.param) == ui::Button::Yes ? "Yes" : "No")
            + (busy == ui::Button::Retry        ? "Retry"
                   : busy == ui::Button::Ignore ? "Ignore"
                                                : "Abort");
    });

// The saves and commands of window_busy_commits' table, each run while the
// other workstation holds the whole club, with a close from the window
// system let in while the save waits: of the window that saves (it closes
// once the save is over), and of the main window, answered No (the program
// goes on) and then Yes (it ends cleanly). The window that opened the one
// saving is the main window for every window of the catalog; a window
// opened from another dialog is modal over it, so that the window system
// cannot close that dialog while the save waits. A close that a modal
// window blocks (the main window behind a dialog) is not delivered, as the
// window system's close of a blocked window is dropped.
class CatalogBusyWaitsCloseSaves : public CatalogBusyCommits
{
protected:
    enum class Target {
        Saving,
        Main
    };

    // Opens the table's window on its row, edits it and saves it with the
    // close of `target` armed; whether the close came in during the save.
    bool saveWithClose(Target target, ExitAnswers &answers)
    {
        RecordWindow rw = GetParam();
        // The row is put in place before the window opens; a statement whose
        // row is there already from an earlier round has nothing to do.
        for (const char *sql : rw.prepare)
            try {
                other->execute(QString::fromUtf8(sql));
            } catch (const db::DbError &) {
            }
        rw.prepare.clear();
        const QString club = gDataDB->path();
        bool delivered = false;
        // Ignore: nothing is stored, and the row stays for the next round.
        answers.busy = ui::Button::Ignore;
        const ui::ScopedPrompter answeringExit(answers);
        openEditor(rw, {}, [&](QWidget &editor) {
            const QPointer<QWidget> saving(editor.window() == window.get() ? nullptr : editor.window());
            EventCount closes(QEvent::Close);
            if (saving)
                saving->installEventFilter(&closes);
            // A dialog that the test's driver shows in place of the
            // program's exec() is modal, as the program shows it: the
            // window system cannot close the windows behind it.
            if (saving && !saving->isModal()) {
                saving->hide();
                saving->setWindowModality(Qt::ApplicationModal);
                saving->show();
                settle();
            }
            rw.edit(editor);
            OtherWorkstation holder(club, OtherWorkstation::KeepingReadersOut, std::chrono::seconds(3));
            answers.other = &holder;
            std::optional<ui::ScopedModalDriver> driver;
            driveFollowUp(driver, rw);
            CloseInWait closing([&]() -> QWidget * { return target == Target::Main ? window.get() : saving.data(); });
            if (!rw.save.empty())
                if (QAbstractButton *b = buttonIn(editor, rw.save.front()))
                    bringForward(*b);
            // Clicked as the user clicks, with no turn of the event loop
            // between the clicks but those the save itself takes.
            delivered = closing.during([&] {
                for (const char *name : rw.save)
                    if (QAbstractButton *b = buttonIn(editor, name))
                        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
            });
            holder.gone();
            answers.other = nullptr;
            if (target == Target::Saving && delivered) {
                EXPECT_TRUE(runEventsUntil([&] { return !saving || !saving->isVisible(); }))
                    << "the window's close was lost";
                if (saving) {
                    EXPECT_LE(closes.count, 1) << "the close was carried out more than once";
                    saving->removeEventFilter(&closes);
                }
                EXPECT_TRUE(window->isVisible());
            }
            if (target == Target::Main && delivered)
                expectExitCarriedOut(*window, answers);
            listsRead(*window);
        });
        return delivered;
    }
};

TEST_P(CatalogBusyWaitsCloseSaves, ClosedByTheWindowSystemWhileTheSaveWaits)
{
    {
        SCOPED_TRACE("the saving window closed");
        ExitAnswers answers;
        saveWithClose(Target::Saving, answers);
        EXPECT_EQ(answers.exitAsked, 0);
    }
    bool mainReached = false;
    {
        SCOPED_TRACE("the main window closed, answered No");
        ExitAnswers answers;
        answers.exit = ui::Button::No;
        mainReached = saveWithClose(Target::Main, answers);
    }
    if (mainReached) {
        SCOPED_TRACE("the main window closed, answered Yes");
        const QString club = gDataDB->path();
        ExitAnswers answers;
        EXPECT_TRUE(saveWithClose(Target::Main, answers));
        other.reset();
        EXPECT_TRUE(clubClosed(club)) << "the club is still held open";
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, CatalogBusyWaitsCloseSaves, ::testing::ValuesIn(busyCommands()),
                         [](const ::testing::TestParamInfo<RecordWindow> &param) {
                             return std::string(param.param.name);
                         });

INSTANTIATE_TEST_SUITE_P(Windows, CatalogBusyWaitsCloseSaves, ::testing::ValuesIn(recordWindows()),
                         [](const ::testing::TestParamInfo<RecordWindow> &param) {
                             return std::string(param.param.name);
                         });

} // namespace zt::test
