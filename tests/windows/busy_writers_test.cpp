// The check of another workstation writing (window_busy_writers): every
// window of the catalog opened, and every save of window_busy_commits' table
// run, while a second connection holds the club's write lock (a long write
// begun) and again while it holds the club exclusively (a commit under way,
// every reader kept out), for longer than the busy time-out. Each time one
// box asks; it is answered Retry (the other workstation lets go while it is
// shown), Ignore and Abort. No error leaves a handler (the test main fails a
// test on one) and the program carries on; a list read after Retry holds
// every row; the message says the work was not done, never that there was
// nothing to do; Retry does the work once (counted in rows, and in mail
// messages for the e-mail runs).
#include "accounts/ui/account_browser.h"
#include "core/error_guard.h"
#include "windows/busy_commands.h"

#include <gtest/gtest-spi.h>

#include <QAbstractItemView>
#include <QMdiSubWindow>
#include <QScopeGuard>
#include <QTimer>

namespace zt::test {

namespace {

// The rows of every list of a window, by the list's name.
QMap<QString, int> listRows(QWidget &w)
{
    QMap<QString, int> rows;
    for (QAbstractItemView *view : w.findChildren<QAbstractItemView *>())
        if (view->model() && !view->objectName().isEmpty())
            rows.insert(view->objectName(), view->model()->rowCount(view->rootIndex()));
    return rows;
}

// Answers the lock's box with `answer` after letting the other workstation
// go; every other box as a user who only looks.
class LetGoAnswers final : public ui::Prompter
{
public:
    ui::Button message(const ui::MessageRequest &request) override
    {
        if (!isBusyBox(request.text))
            return looking.message(request);
        ++busyBoxes;
        if (other)
            other->gone();
        return answer;
    }
    std::optional<QString> input(const ui::InputRequest &request) override { return looking.input(request); }
    std::optional<QString> file(const ui::FileRequest &request) override { return looking.file(request); }
    std::optional<QString> folder(const ui::FolderRequest &request) override { return looking.folder(request); }

    ui::Button answer = ui::Button::Retry;
    OtherWorkstation *other = nullptr;
    LookingPrompter looking;
    int busyBoxes = 0;
};

} // namespace

// The saves of window_busy_commits' table.
class CatalogBusyWriters : public CatalogBusyCommits
{ };

TEST_P(CatalogBusyWriters, UnderTheWriteLock)
{
    checkBusySave(GetParam(), OtherWorkstation::Writing);
}

TEST_P(CatalogBusyWriters, UnderTheExclusiveLock)
{
    checkBusySave(GetParam(), OtherWorkstation::KeepingReadersOut);
}

INSTANTIATE_TEST_SUITE_P(Commands, CatalogBusyWriters, ::testing::ValuesIn(busyCommands()),
                         [](const ::testing::TestParamInfo<RecordWindow> &param) {
                             return std::string(param.param.name);
                         });

INSTANTIATE_TEST_SUITE_P(Windows, CatalogBusyWriters, ::testing::ValuesIn(recordWindows()),
                         [](const ::testing::TestParamInfo<RecordWindow> &param) {
                             return std::string(param.param.name);
                         });

// Every window of the catalog opened while the other workstation holds the
// club, its lists read.
class CatalogBusyWindows : public CatalogTest,
                           public ::testing::WithParamInterface<std::tuple<OtherWorkstation::Holding, ui::Button>>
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
        cancelling.emplace([](QDialog &) { return int(QDialog::Rejected); });
    }
    void TearDown() override
    {
        cancelling.reset();
        other.reset();
        CatalogTest::TearDown();
    }

    std::unique_ptr<db::Database> other;
    std::optional<ui::ScopedModalDriver> cancelling;
};

TEST_P(CatalogBusyWindows, EveryWindowOpensWithOneQuestionAndItsListsWhole)
{
    const OtherWorkstation::Holding holding = std::get<0>(GetParam());
    const ui::Button answer = std::get<1>(GetParam());
    const bool retry = answer == ui::Button::Retry;
    const QString club = gDataDB->path();
    int asked = 0;
    for (const WindowEntry &entry : windowCatalog()) {
        SCOPED_TRACE(entry.key.toStdString());
        if (leftOut(entry.key))
            continue;
        const QString openPath = gDBPath;
        const auto restore = qScopeGuard([&] { gDBPath = openPath; });
        {
            // The window as it opens with the club free.
            QMap<QString, int> free;
            {
                const ui::ScopedPrompter answering(looking);
                openAndLook(entry, [&](QWidget &w) {
                    listsRead(w);
                    free = listRows(w);
                });
            }
            LetGoAnswers answers;
            answers.answer = answer;
            const ui::ScopedPrompter answering(answers);
            OtherWorkstation writer(club, holding, std::chrono::seconds(3));
            answers.other = &writer;
            // Opened as the program opens it, at the boundary of the command
            // that opens it (a menu command's handler; inside a window, the
            // event loop's catch): what fails there is reported and Retry
            // opens it again.
            WindowEntry opened = entry;
            opened.open = [&](frmMDI &frame) {
                QWidget *w = nullptr;
                RunHandler(QStringLiteral("frmMDI.") + entry.key, [&] { w = entry.open(frame); });
                return w;
            };
            QMap<QString, int> held;
            const auto open = [&] {
                openAndLook(opened, [&](QWidget &w) {
                    listsRead(w);
                    held = listRows(w);
                    writer.gone();
                });
            };
            if (retry) {
                open();
            } else {
                // Ignore and Abort may leave the window unopened or have it
                // close as it opens: the opening was not done.
                ::testing::TestPartResultArray failures;
                {
                    const ::testing::ScopedFakeTestPartResultReporter intercepting(
                        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
                    open();
                }
                for (int i = 0; i < failures.size(); ++i) {
                    const QString said = QString::fromUtf8(failures.GetTestPartResult(i).message());
                    if (!said.contains(QLatin1String("closed itself as it opened"))
                        && !said.contains(QLatin1String("did not open on the sample club")))
                        ADD_FAILURE() << said.toStdString();
                }
            }
            EXPECT_LE(answers.busyBoxes, 1) << "asked more than once";
            asked += answers.busyBoxes;
            if (retry && !held.isEmpty()) {
                EXPECT_EQ(held, free) << "a list read after Retry is not whole";
            }
        }
        // The program carries on: the main window is there and takes the next window.
        ASSERT_TRUE(window->isVisible());
    }
    // Under the exclusive lock every window that reads as it opens asks.
    if (holding == OtherWorkstation::KeepingReadersOut) {
        EXPECT_GT(asked, 10);
    }
}

// The windows are answered Retry, Ignore and Abort.
INSTANTIATE_TEST_SUITE_P(Answers, CatalogBusyWindows,
                         ::testing::Values(std::make_tuple(OtherWorkstation::Writing, ui::Button::Retry),
                                           std::make_tuple(OtherWorkstation::KeepingReadersOut, ui::Button::Retry),
                                           std::make_tuple(OtherWorkstation::KeepingReadersOut, ui::Button::Ignore),
                                           std::make_tuple(OtherWorkstation::KeepingReadersOut, ui::Button::Abort)),
                         [](const ::testing::TestParamInfo<std::tuple<OtherWorkstation::Holding, ui::Button>> &param) {
                             const OtherWorkstation::Holding holding = std::get<0>(param.param);
                             const ui::Button answer = std::get<1>(param.param);
                             return std::string(holding == OtherWorkstation::Writing ? "WriteLock" : "Exclusive")
                                 + (answer == ui::Button::Retry        ? "Retry"
                                        : answer == ui::Button::Ignore ? "Ignore"
                                                                       : "Abort");
                         });

} // namespace zt::test

namespace zt::test {

namespace {

// The editors of one record of the table, by the case's name, and what the
// box of a save kept out says was not saved.
struct EditorSays
{
    const char *name;
    const char *notSaved;
};
const EditorSays kEditorsSay[] = {
    {"Account", "The account was not saved."},
    {"Athlete", "The athlete was not saved."},
    {"Transaction", "The transaction was not saved."},
    {"Check", "The transaction was not saved."},
    {"Facility", "The facility was not saved."},
    {"InvoiceCategory", "The invoice category was not saved."},
    {"GroupCode", "The group code was not saved."},
    {"TransactionDescription", "The description was not saved."},
    {"CheckbookAccount", "The checkbook account was not saved."},
    {"MemorizedTransaction", "The memorized transaction was not saved."},
};

const char *notSavedText(const RecordWindow &rw)
{
    for (const EditorSays &e : kEditorsSay)
        if (QByteArray(rw.name) == e.name)
            return e.notSaved;
    return nullptr;
}

std::vector<RecordWindow> editorWindows()
{
    std::vector<RecordWindow> editors;
    for (const RecordWindow &rw : recordWindows())
        if (notSavedText(rw))
            editors.push_back(rw);
    return editors;
}

} // namespace

// Each editor of one record saved while another workstation holds the whole
// club, answered Ignore: the one box says which record was not saved, never
// that a list could not be read, and the editor keeps what was typed.
class CatalogBusyEditors : public CatalogBusyCommits
{ };

TEST_P(CatalogBusyEditors, ASaveWhileTheClubIsHeldSaysWhatWasNotSaved)
{
    const RecordWindow &rw = GetParam();
    BusyAnswers answers;
    answers.answer = ui::Button::Ignore;
    const ui::ScopedPrompter answeringBusy(answers);
    std::optional<OtherWorkstation> holder;
    QMap<QString, QString> typed, kept;
    openEditor(rw, {}, [&](QWidget &editor) {
        const QPointer<QWidget> alive(&editor);
        holder.emplace(gDataDB->path(), OtherWorkstation::KeepingReadersOut, std::chrono::seconds(30));
        rw.edit(editor);
        typed = boxTexts(editor);
        saveWith(editor, rw.save);
        holder.reset();
        if (alive)
            kept = boxTexts(editor);
    });
    holder.reset();
    ASSERT_EQ(answers.busyBoxes, 1) << answers.asked.join('|').toStdString();
    const QString box = *std::find_if(answers.asked.cbegin(), answers.asked.cend(), isBusyBox);
    EXPECT_TRUE(box.contains(QLatin1String(notSavedText(rw)))) << box.toStdString();
    EXPECT_FALSE(box.contains(QLatin1String("could not be read"))) << box.toStdString();
    EXPECT_EQ(kept, typed) << "the editor lost what was typed";
}

// Each editor saved with and without a change while another workstation
// holds the whole club, through the save and, where the save closes the
// editor, through what the command reads again after it (its list, the
// code lists), the box answered Ignore and Abort: one box at most for the
// command. (The busy time-out is this workstation's short one, so the hold
// outlasts it for every read the command makes.)
TEST_P(CatalogBusyEditors, ASaveWithOrWithoutAChangeAsksAtMostOnce)
{
    const RecordWindow &rw = GetParam();
    for (const bool change : {false, true})
        for (const ui::Button answer : {ui::Button::Ignore, ui::Button::Abort}) {
            SCOPED_TRACE(std::string(change ? "with a change, " : "without a change, ")
                         + (answer == ui::Button::Ignore ? "Ignore" : "Abort"));
            BusyAnswers answers;
            answers.answer = answer;
            const ui::ScopedPrompter answeringBusy(answers);
            std::optional<OtherWorkstation> holder;
            const QObject whileRunning;
            openEditor(rw, {}, [&](QWidget &editor) {
                holder.emplace(gDataDB->path(), OtherWorkstation::KeepingReadersOut, std::chrono::seconds(30));
                if (change)
                    rw.edit(editor);
                const QPointer<QWidget> alive(&editor);
                saveWith(editor, rw.save);
                if (alive && editor.isVisible()) {
                    // The editor stays with what was typed: the command has
                    // ended (the user's next click is a command of its own).
                    holder.reset();
                    return;
                }
                // The save closed the editor: the command goes on from here
                // without a turn of the event loop (what it changed is read
                // again), and the other workstation lets go at the next turn.
                QTimer::singleShot(0, &whileRunning, [&holder] { holder.reset(); });
            });
            holder.reset();
            EXPECT_LE(answers.busyBoxes, 1) << answers.asked.join('|').toStdString();
        }
}

INSTANTIATE_TEST_SUITE_P(Editors, CatalogBusyEditors, ::testing::ValuesIn(editorWindows()),
                         [](const ::testing::TestParamInfo<RecordWindow> &param) {
                             return std::string(param.param.name);
                         });

} // namespace zt::test

namespace zt::test {

namespace {

// Goes on where asked; the close-out's ending message is answered while
// another workstation takes the whole club, and the lock's boxes after it
// with `answer`.
class CloseOutAnswers final : public ui::Prompter
{
public:
    CloseOutAnswers() { going.agree = true; }
    ui::Button message(const ui::MessageRequest &request) override
    {
        if (request.text.contains(QLatin1String("moved to history"))) {
            ended = true;
            holder.emplace(gDataDB->path(), OtherWorkstation::KeepingReadersOut, std::chrono::seconds(30));
        }
        if (!isBusyBox(request.text))
            return going.message(request);
        asked << request.text;
        ++busyBoxes;
        return answer;
    }
    std::optional<QString> input(const ui::InputRequest &request) override { return going.input(request); }
    std::optional<QString> file(const ui::FileRequest &request) override { return going.file(request); }
    std::optional<QString> folder(const ui::FolderRequest &request) override { return going.folder(request); }

    ui::Button answer = ui::Button::Ignore;
    LookingPrompter going;
    QStringList asked;
    int busyBoxes = 0;
    bool ended = false;
    std::optional<OtherWorkstation> holder;
};

} // namespace

// A close-out run from the Invoices window with the account browser open
// (in its athletes view, and in its transactions view with the balance line),
// whose ending message is answered while another workstation holds the
// whole club: the lists the close-out reads again after it (the Invoices
// list, the browser's lists and balances) ask once at most, answered
// Ignore and Abort.
class CatalogBusyCloseOut : public CatalogBusyCommits
{
protected:
    // Account 101 owes October's dues; the browser is open on it in `view`.
    frmFamily *browserWithDues(int view)
    {
        run({"INSERT INTO \"Transaction\" (family_no, trans_abbr, posting_date, debit_amount, credit_amount, "
             "trans_description, entered_date) SELECT family_no, 'D', '2024-10-01', 50000, 0, 'October dues', "
             "'2024-10-01' FROM Family WHERE acct_no = 101"});
        frmFamily *browser = ShowAccountBrowser(*window);
        if (!browser)
            return nullptr;
        listsRead(*browser);
        browser->SwitchView(view);
        settle();
        return browser;
    }
};

TEST_P(CatalogBusyCloseOut, TheReadsAfterItsEndingMessageAskOnce)
{
    const RecordWindow &closeOut = GetParam();
    for (const int view : {0, 1})
        for (const ui::Button answer : {ui::Button::Ignore, ui::Button::Abort}) {
            SCOPED_TRACE(std::string(view == 0 ? "athletes view, " : "transactions view, ")
                         + (answer == ui::Button::Ignore ? "Ignore" : "Abort"));
            ASSERT_NE(browserWithDues(view), nullptr);
            CloseOutAnswers answers;
            answers.answer = answer;
            {
                const ui::ScopedPrompter answeringCloseOut(answers);
                openEditor(closeOut, {}, [&](QWidget &w) {
                    saveWith(w, closeOut.save);
                    answers.holder.reset();
                });
            }
            answers.holder.reset();
            EXPECT_TRUE(answers.ended) << "no close-out ended";
            EXPECT_LE(answers.busyBoxes, 1) << answers.asked.join('|').toStdString();
            if (QPointer<frmFamily> open = frmFamily::instance()) {
                if (auto *sub = qobject_cast<QMdiSubWindow *>(open->parentWidget()))
                    sub->close();
                settle();
            }
        }
}

// The same close-out with the club free and the browser open in its
// current transactions view: the transactions it moved to history leave the
// browser's list as the balance line is read again, so that the list and the
// balances below it agree.
TEST_P(CatalogBusyCloseOut, TheBrowsersTransactionListFollowsIt)
{
    const RecordWindow &closeOut = GetParam();
    frmFamily *browser = browserWithDues(1);
    ASSERT_NE(browser, nullptr);
    const qint64 account =
        gDataDB->scalar(QStringLiteral("SELECT family_no FROM Family WHERE acct_no = 101")).toLongLong();
    ASSERT_GE(browser->familyModel().rowOfKey(account), 0);
    const auto shownButNotCurrent = [&] {
        QStringList stale;
        const KeyedQueryModel &lower = browser->lowerModel();
        for (int r = 0; r < lower.rowCount(); ++r)
            if (gDataDB
                    ->scalar(QStringLiteral("SELECT count(*) FROM \"Transaction\" WHERE invtran_ptr = ?"),
                             {lower.key(r)})
                    .toLongLong()
                == 0)
                stale << QString::number(lower.key(r));
        return stale;
    };
    LookingPrompter going;
    going.agree = true;
    {
        const ui::ScopedPrompter goingOn(going);
        openEditor(closeOut, {}, [&](QWidget &w) { saveWith(w, closeOut.save); });
    }
    settle();
    ASSERT_GT(
        gDataDB->scalar(QStringLiteral("SELECT count(*) FROM History WHERE family_no = ?"), {account}).toLongLong(), 0)
        << "the close-out moved nothing to history";
    EXPECT_EQ(shownButNotCurrent(), QStringList()) << "transactions moved to history are still listed as current";
}

// The Invoices window's close-out of a ticked account, as the busy saves run it.
INSTANTIATE_TEST_SUITE_P(Commands, CatalogBusyCloseOut, ::testing::ValuesIn([] {
                             std::vector<RecordWindow> closeOut;
                             for (const RecordWindow &rw : busyCommands())
                                 if (rw.name == std::string("CloseOut"))
                                     closeOut.push_back(rw);
                             return closeOut;
                         }()),
                         [](const ::testing::TestParamInfo<RecordWindow> &param) {
                             return std::string(param.param.name);
                         });

} // namespace zt::test
