// What windows show and say after the answer to another workstation's lock
// (window_busy_answers): every window of the catalog opened, and every
// command of each window run (F3, F4, the buttons of kCommandCaptions and
// the menu items of kMenuCommands), while a second connection holds the club
// exclusively and again while it holds its write lock, the box answered
// Ignore, Abort or Retry (the other workstation lets go while the box is
// shown for Retry; for Ignore and Abort it holds on until the command is
// over, so that every further read of the command meets it too).
//
// After each answer: at most one box for the opening and for each command;
// a window shown has its lists whole and its boxes filled (as the club free
// shows them); a
// command answered Ignore or Abort leaves the lists as they were, one
// answered Retry leaves them as the command does with the club free; and no
// box of the window, then or once the lock has ended, says that there is
// nothing ("no accounts", "there are no ...") where the same command with the
// club free does not. What Retry stores is counted, row by row and message by
// message, by window_busy_writers over the saves of busy_commands.h (the
// same answers under both locks); the commands here are run by a user who
// only looks and answers No, so they store nothing and the club stays as it
// was.
#include "accounts/account_balances.h"
#include "core/error_guard.h"
#include "windows/busy_commands.h"

#include <gtest/gtest-spi.h>

#include <QAbstractItemView>
#include <QAction>
#include <QRegularExpression>
#include <QScopeGuard>

namespace zt::test {

namespace {

// The captions of the buttons run as commands (the ampersand and spaces
// aside, any case). Buttons that send mail, close the window or store what
// the user typed are left to window_busy_commits and window_busy_writers.
const char *const kCommandCaptions[] = {
    "Add", "Delete", "Print", "Set", "Post", "Create Report", "Edit Monthly Budget Amounts",
};

// Menu items run as commands, by window and item name.
const struct
{
    const char *window;
    const char *item;
} kMenuCommands[] = {
    {"frmFamily", "mnuTransactions"}, {"frmFamily", "mnuHistory"},  {"frmFamily", "mnuDailyReport"},
    {"frmFamily", "mnuSpeedAdd"},     {"frmFamily", "mnuAthletes"},
};

// Commands left out, with the reason: by window and command name.
const struct
{
    const char *window;
    const char *command;
    const char *why;
} kCommandsLeftOut[] = {
    {"frmMDI", "*", "the main window's commands open the windows of the catalog, walked one by one"},
};

const char *commandLeftOut(const QString &window, const QString &command)
{
    for (const auto &c : kCommandsLeftOut)
        if (window == QLatin1String(c.window)
            && (QLatin1String(c.command) == QLatin1String("*") || command == QLatin1String(c.command)))
            return c.why;
    return nullptr;
}

QString plainCaption(const QString &text)
{
    return QString(text).remove(QLatin1Char('&')).simplified();
}

// A box that says the club has nothing of a kind.
bool saysNothing(const QString &text)
{
    static const QRegularExpression nothing(
        QStringLiteral("\\bno (accounts?|athletes?|categories|messages?|amounts?|transactions?)\\b|there are no "
                       "|\\bnone\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return nothing.match(text).hasMatch();
}

bool isErrorBox(const QString &text)
{
    return text.contains(QLatin1String("Error Number:")) || text.contains(QLatin1String("given up"));
}

// The rows of every list of a window, by the list's name.
QMap<QString, int> listRows(QWidget &w)
{
    QMap<QString, int> rows;
    for (QAbstractItemView *view : w.findChildren<QAbstractItemView *>())
        if (view->model() && !view->objectName().isEmpty() && view->window() == w.window())
            rows.insert(view->objectName(), view->model()->rowCount(view->rootIndex()));
    return rows;
}

// A command of a window: its name and what runs it.
struct Command
{
    QString name;
    std::function<void(QWidget &)> run;
};

// The commands of the window as it shows: F3 and F4 into the list it
// centres on (or its focus), its command buttons and menu items.
QList<Command> commandsOf(QWidget &shown, const WindowEntry &entry)
{
    QList<Command> commands;
    const QString window = baseName(entry.key);
    const auto key = [&entry](Qt::Key k) {
        return [k, list = entry.list](QWidget &w) {
            QWidget *target = list.isEmpty() ? nullptr : w.findChild<QWidget *>(list);
            if (auto *view = qobject_cast<QAbstractItemView *>(target); view && view->isVisible())
                target = view;
            else
                target = w.focusWidget() ? w.focusWidget() : &w;
            QTest::keyClick(target, k);
            settle();
        };
    };
    commands << Command{QStringLiteral("F3"), key(Qt::Key_F3)} << Command{QStringLiteral("F4"), key(Qt::Key_F4)};
    QSet<QString> seen;
    for (QAbstractButton *b : shown.findChildren<QAbstractButton *>()) {
        if (b->window() != shown.window() || b->objectName().isEmpty() || b->isHidden() || !b->isEnabled())
            continue;
        const QString caption = plainCaption(b->text());
        bool wanted = false;
        for (const char *c : kCommandCaptions)
            wanted = wanted || caption.compare(QLatin1String(c), Qt::CaseInsensitive) == 0;
        if (!wanted || seen.contains(b->objectName()))
            continue;
        seen.insert(b->objectName());
        commands << Command{b->objectName(), [name = b->objectName().toLatin1()](QWidget &w) {
                                if (auto *button = w.findChild<QAbstractButton *>(QLatin1String(name)))
                                    if (button->isEnabled()) {
                                        bringForward(*button);
                                        if (button->isVisible())
                                            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
                                        settle();
                                    }
                            }};
    }
    for (const auto &m : kMenuCommands)
        if (window == QLatin1String(m.window))
            commands << Command{QLatin1String(m.item), [item = QLatin1String(m.item)](QWidget &w) {
                                    if (auto *a = w.findChild<QAction *>(item); a && a->isEnabled())
                                        a->trigger();
                                    settle();
                                }};
    QList<Command> kept;
    for (const Command &c : commands)
        if (!commandLeftOut(window, c.name))
            kept << c;
    return kept;
}

// Answers the lock's box with `answer`: for Retry the other workstation
// lets go first; every other box as a user who only looks.
class HeldAnswers final : public ui::Prompter
{
public:
    ui::Button message(const ui::MessageRequest &request) override
    {
        said << request.text;
        if (!isErrorBox(request.text))
            return looking.message(request);
        ++errorBoxes;
        if (other && answer == ui::Button::Retry)
            other->gone();
        if (!ui::offers(request.buttons, answer))
            return looking.message(request);
        return answer;
    }
    std::optional<QString> input(const ui::InputRequest &request) override { return looking.input(request); }
    std::optional<QString> file(const ui::FileRequest &request) override { return looking.file(request); }
    std::optional<QString> folder(const ui::FolderRequest &request) override { return looking.folder(request); }

    // A new command: its boxes counted afresh.
    void begin()
    {
        said.clear();
        errorBoxes = 0;
    }

    ui::Button answer = ui::Button::Retry;
    OtherWorkstation *other = nullptr;
    LookingPrompter looking;
    QStringList said;
    int errorBoxes = 0;
};

// The boxes that say there is nothing, of `said`, that `free` (the same
// command with the club free) did not show.
QStringList newNothing(const QStringList &said, const QStringList &free)
{
    QStringList found;
    for (const QString &text : said)
        if (saysNothing(text) && !free.contains(text))
            found << text;
    return found;
}

// A dialog whose commands were run is closed here: a command may have left
// it where Esc means something else (a list being edited), which the window
// check tries on its own.
void closeAfterCommands(const QPointer<QWidget> &w)
{
    if (auto *dialog = qobject_cast<QDialog *>(w.data()); dialog && dialog->isVisible())
        dialog->done(QDialog::Rejected);
}

std::string joined(const QStringList &texts)
{
    return texts.join(QStringLiteral(" | ")).toStdString();
}

} // namespace

class CatalogBusyAnswers : public CatalogTest,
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

    // Opens `entry` as the program opens it, at the boundary of the command
    // that opens it; `look` runs on the shown window. Ignore and Abort may
    // leave the window unopened or have it close as it opens: that is not a
    // failure there.
    void openAnswered(const WindowEntry &entry, bool mayStayShut, const std::function<void(QWidget &)> &look)
    {
        WindowEntry opened = entry;
        opened.open = [&entry](frmMDI &frame) {
            QWidget *w = nullptr;
            RunHandler(QStringLiteral("frmMDI.") + entry.key, [&] { w = entry.open(frame); });
            return w;
        };
        if (!mayStayShut) {
            openAndLook(opened, look);
            return;
        }
        ::testing::TestPartResultArray failures;
        {
            const ::testing::ScopedFakeTestPartResultReporter intercepting(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            openAndLook(opened, look);
        }
        for (int i = 0; i < failures.size(); ++i) {
            const QString said = QString::fromUtf8(failures.GetTestPartResult(i).message());
            if (!said.contains(QLatin1String("closed itself as it opened"))
                && !said.contains(QLatin1String("did not open on the sample club")))
                ADD_FAILURE() << said.toStdString();
        }
    }

    std::unique_ptr<db::Database> other;
    std::optional<ui::ScopedModalDriver> cancelling;
};

TEST_P(CatalogBusyAnswers, EveryWindowAndCommandTellsTheTruthAfterTheAnswer)
{
    const OtherWorkstation::Holding holding = std::get<0>(GetParam());
    const ui::Button answer = std::get<1>(GetParam());
    const bool retry = answer == ui::Button::Retry;
    const QString club = gDataDB->path();
    // The stored balances agree with the sample's postings, so that showing
    // them has nothing to put right.
    for (const QVariantList &family : gDataDB->select(QStringLiteral("SELECT family_no FROM Family")).rows)
        RecomputeAccountBalances(*gDataDB, family.value(0).toInt());
    QMap<QString, QStringList> stored = clubRows();
    int asked = 0;
    for (const WindowEntry &entry : windowCatalog()) {
        SCOPED_TRACE(entry.key.toStdString());
        if (leftOut(entry.key))
            continue;
        const QString openPath = gDBPath;
        const auto restore = qScopeGuard([&] { gDBPath = openPath; });
        HeldAnswers answers;
        answers.answer = answer;
        const ui::ScopedPrompter answering(answers);

        // The window and its commands with the club free: the lists it shows,
        // what each command says and the lists it leaves.
        QMap<QString, int> freeRows;
        QMap<QString, QString> freeBoxes;
        QMap<QString, QStringList> freeSaid;
        QMap<QString, QMap<QString, int>> freeAfter;
        QStringList names;
        openAndLook(entry, [&](QWidget &w) {
            listsRead(w);
            freeRows = listRows(w);
            freeBoxes = boxTexts(w);
            const QPointer<QWidget> alive(&w);
            for (const Command &c : commandsOf(w, entry)) {
                if (!alive)
                    break;
                answers.begin();
                c.run(w);
                if (!alive)
                    break;
                listsRead(w);
                names << c.name;
                freeSaid[c.name] = answers.said;
                freeAfter[c.name] = listRows(w);
            }
            closeAfterCommands(alive);
        });
        EXPECT_EQ(answers.errorBoxes, 0) << "an error with the club free: " << joined(answers.said);

        // Opened while the other workstation holds the club, then its
        // commands once the lock has ended.
        {
            std::optional<OtherWorkstation> holder;
            holder.emplace(club, holding, std::chrono::seconds(20));
            answers.other = &*holder;
            answers.begin();
            bool shown = false;
            QStringList openingSaid;
            openAnswered(entry, !retry, [&](QWidget &w) {
                listsRead(w);
                shown = true;
                openingSaid = answers.said;
                EXPECT_LE(answers.errorBoxes, 1) << "the opening asked more than once: " << joined(answers.said);
                asked += answers.errorBoxes;
                EXPECT_EQ(listRows(w), freeRows) << "shown with its lists not whole";
                EXPECT_EQ(boxTexts(w), freeBoxes) << "shown with boxes that the club free fills otherwise";
                holder->gone();
                const QPointer<QWidget> alive(&w);
                for (const Command &c : commandsOf(w, entry)) {
                    if (!alive)
                        break;
                    SCOPED_TRACE(c.name.toStdString() + " after the lock ended");
                    answers.begin();
                    c.run(w);
                    EXPECT_EQ(answers.errorBoxes, 0) << joined(answers.said);
                    EXPECT_EQ(newNothing(answers.said, freeSaid.value(c.name)), QStringList());
                }
                closeAfterCommands(alive);
            });
            if (!shown) {
                EXPECT_LE(answers.errorBoxes, 1) << "the opening asked more than once: " << joined(answers.said);
                asked += answers.errorBoxes;
                openingSaid = answers.said;
            }
            EXPECT_EQ(newNothing(openingSaid, {}), QStringList()) << "the opening";
            holder.reset();
            answers.other = nullptr;
        }

        // Each command run while the other workstation holds the club, on the
        // window opened with the club free; then again once it has let go.
        if (!names.isEmpty())
            openAndLook(entry, [&](QWidget &w) {
                listsRead(w);
                const QPointer<QWidget> alive(&w);
                for (const Command &c : commandsOf(w, entry)) {
                    if (!alive)
                        break;
                    if (!names.contains(c.name))
                        continue;
                    SCOPED_TRACE(c.name.toStdString());
                    const QMap<QString, int> before = listRows(w);
                    {
                        OtherWorkstation holder(club, holding, std::chrono::seconds(20));
                        answers.other = &holder;
                        answers.begin();
                        c.run(w);
                        answers.other = nullptr;
                    }
                    EXPECT_LE(answers.errorBoxes, 1) << "asked more than once: " << joined(answers.said);
                    asked += answers.errorBoxes;
                    EXPECT_EQ(newNothing(answers.said, freeSaid.value(c.name)), QStringList());
                    if (!alive)
                        break;
                    listsRead(w);
                    const QMap<QString, int> after = listRows(w);
                    const QMap<QString, int> done = freeAfter.value(c.name);
                    if (retry) {
                        EXPECT_EQ(after, done) << "Retry did not do what the command does";
                    } else if (after != before && after != done) {
                        ADD_FAILURE() << "a command not done changed the lists";
                    }
                    SCOPED_TRACE("once the lock has ended");
                    answers.begin();
                    c.run(w);
                    EXPECT_EQ(answers.errorBoxes, 0) << joined(answers.said);
                    EXPECT_EQ(newNothing(answers.said, freeSaid.value(c.name)), QStringList());
                }
                closeAfterCommands(alive);
            });
        // The program carries on: the main window is there and takes the next window.
        ASSERT_TRUE(window->isVisible());
        // A user who only looks stores nothing, whatever the answer.
        const QMap<QString, QStringList> now = clubRows();
        EXPECT_EQ(changedTables(stored, now), QStringList()) << "stored by a user who only looked";
        stored = now;
    }
    // Under the exclusive lock every window that reads as it opens asks.
    if (holding == OtherWorkstation::KeepingReadersOut) {
        EXPECT_GT(asked, 10);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CatalogBusyAnswers,
    ::testing::Combine(::testing::Values(OtherWorkstation::KeepingReadersOut, OtherWorkstation::Writing),
                       ::testing::Values(ui::Button::Ignore, ui::Button::Abort, ui::Button::Retry)),
    [](const ::testing::TestParamInfo<std::tuple<OtherWorkstation::Holding, ui::Button>> &param) {
        const OtherWorkstation::Holding holding = std::get<0>(param.param);
        const ui::Button answer = std::get<1>(param.param);
        return std::string(holding == OtherWorkstation::Writing ? "WriteLock" : "Exclusive")
            + (answer == ui::Button::Retry        ? "Retry"
                   : answer == ui::Button::Ignore ? "Ignore"
                                                  : "Abort");
    });

} // namespace zt::test
