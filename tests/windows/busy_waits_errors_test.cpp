// Every long command met by an error that is not another workstation's
// lock: the disk under the club fills (61), or fails with an I/O error
// (3043), from the moment the command's first commit has landed, and stays
// so. The error box is answered Ignore, Abort, or Retry until the work is
// given up. Whatever the answer the command asks once for the run (Retry
// asks again about the same write until it gives up), what landed stays
// and is there once, and the box or the command's ending message counts
// it; the e-mail run shows its status list every time. The catalog's
// commands and File > Import's two imports, their file chosen in the
// file dialog.
#include "core/error_guard.h"
#include "import/accounts/import_fixture.h"
#include "import/accounts/ui/import_accounts_dialog.h"
#include "invoices/ui/invoice_window.h"
#include "platform/prompt/scripted_prompter.h"
#include "windows/busy_commands.h"

#include <QTableWidget>

#include <utility>

namespace zt::test {

namespace {

bool isErrorBox(const QString &text, bool locks = false)
{
    return text.contains(QLatin1String("Error Number: 61")) || text.contains(QLatin1String("Error Number: 3043"))
        || (locks && isBusyBox(text));
}

// Answers the error boxes with `answer` and every other box as a user who
// goes on.
class ErrorAnswers final : public ui::Prompter
{
public:
    ErrorAnswers() { going.agree = true; }
    ui::Button message(const ui::MessageRequest &request) override
    {
        if (!isErrorBox(request.text, locks))
            return going.message(request);
        going.asked << request.text;
        ++errorBoxes;
        return answer;
    }
    std::optional<QString> input(const ui::InputRequest &request) override { return going.input(request); }
    std::optional<QString> file(const ui::FileRequest &request) override { return files.file(request); }
    std::optional<QString> folder(const ui::FolderRequest &request) override { return going.folder(request); }

    ui::Button answer = ui::Button::Retry;
    bool locks = false; // another workstation's lock boxes are answered as well
    LookingPrompter going;
    ui::ScriptedPrompter files;       // the file dialogs' answers
    QStringList &asked = going.asked; // every box and prompt, in order
    int errorBoxes = 0;
};

// A long command as the check runs it: the window and clicks of a command
// of busyCommands() (by name), with what it works on widened so that a
// second commit follows its first, and what the club holds once the failing
// disk has stopped it.
struct FailingCommand
{
    const char *command; // a name of busyCommands()
    // Put in place before the window opens, after the command's own.
    std::vector<const char *> prepare;
    // In place of the command's own clicks, when set.
    std::function<void(QWidget &)> begin;
    // What landed, counted in the club, and its count once the run stopped
    // after its first commit, and when the disk failed from the start.
    const char *landed;
    int landedCount;
    int landedFromStart;
    // What a box or the ending message says of what landed (the e-mail
    // run: the status of a message that went and was stamped), after the
    // first commit and when nothing landed.
    const char *says;
    const char *saysFromStart;
    // A command of File > Import, in place of a window of the catalog: its
    // menu item, the file chosen in its file dialog and, by object name, the
    // user's clicks in each of its dialogs after the team's, in the order
    // they open (the last one writes).
    const char *menu = nullptr;
    std::function<InterchangeBuilder()> file = {};
    std::vector<std::pair<QString, std::function<void(QDialog &)>>> dialogs = {};
};

// The three athletes of the sample club in a roster of the team "RIV",
// with a doctor the club does not have.
InterchangeBuilder clubRoster()
{
    QList<RosterAthlete> athletes;
    for (const char *last : {"Fitzgerald-Hernandez", "Okafor", "Lindqvist"})
        athletes << RosterAthlete{QString::fromLatin1(last), QStringLiteral("Samantha")};
    return ob3Roster(athletes);
}

// A meet's entries for the three athletes of the sample club, two events each.
InterchangeBuilder clubEntries()
{
    InterchangeBuilder b(InterchangeKind::Ob3);
    b.ob3A1(2).line("B1", {{3, "Spring Meet"}}).line("B2", {{101, "  5.00"}});
    b.line("C1", {{3, "HSC  "}, {8, "Harbour Swim Club"}});
    int id = 41;
    for (const char *last : {"Fitzgerald-Hernandez", "Okafor", "Lindqvist"}) {
        const QString athlete = QStringLiteral("000%1").arg(id++);
        const QString key = QStringLiteral("F") + athlete + QString::fromLatin1(last).left(5);
        b.line("D1", {{3, "F"}, {4, athlete}, {9, QString::fromLatin1(last)}, {29, "Samantha"}});
        b.line("E1", {{3, key}, {33, "  6.00"}, {39, "   1"}});
        b.line("E1", {{3, key}, {33, "  6.00"}, {39, "   2"}});
    }
    return b;
}

// The header, and the team of the club: the file's last (a roster's first
// team is another club's).
const std::vector<std::pair<QString, std::function<void(QDialog &)>>> kImportSteps = {
    {"frmDXDisplay", [](QDialog &d) { clickOn(d, "cmdOk"); }},
    {"frmImpSelectTeam",
     [](QDialog &d) {
         if (auto *grid = d.findChild<QTableWidget *>(QStringLiteral("TDBGridList")); grid && grid->rowCount() > 1) {
             grid->setFocus();
             grid->setCurrentCell(grid->rowCount() - 1, 2);
             QTest::keyClick(grid, Qt::Key_Space);
         }
         clickOn(d, "cmdPost_0");
     }},
};

const char *const kThreeAccountsOfB = "UPDATE Family SET facility_abbr = 'B'";

void tickThree(QWidget &w)
{
    for (const char *account : {"101", "102", "103"})
        clickCell(w, "TDBGridFamily", QString::fromLatin1(account), 1);
}

// Left out: the online registrants' import and the registration status
// update are no long commands of one run over accounts (one transaction
// each, run again whole by Retry).
const FailingCommand kFailingCommands[] = {
    // Three ticked accounts closed out one batch each: the first batch lands.
    {"CloseOut",
     {kThreeAccountsOfB},
     [](QWidget &w) {
         tickThree(w);
         if (auto *invoices = dynamic_cast<frmRptInvoices *>(&w))
             invoices->CloseOutBatch = 1;
         if (auto *tabs = w.findChild<QTabWidget *>(QStringLiteral("vsIndexTab")))
             tabs->setCurrentIndex(1);
         settle();
     },
     "SELECT COUNT(*) FROM History",
     1,
     0,
     "1 accounts had 1 transactions moved to history",
     "The close-out was not done: nothing was moved to history."},
    // Three ticked accounts mailed: the first is stamped as its message goes.
    {"EmailRun",
     {kThreeAccountsOfB,
      "UPDATE Family SET invoice_date = NULL, primary_email = 'family' || acct_no || '@family.example'"},
     [](QWidget &w) {
         gInvEmailMsgPtr = gDataDB->scalar(QStringLiteral("SELECT MAX(msg_ptr) FROM InvoiceEmailMsg")).toInt();
         tickThree(w);
     },
     "SELECT COUNT(*) FROM Family WHERE invoice_date IS NOT NULL",
     1,
     0,
     "Successful",
     nullptr},
    // One transaction each: what follows their commit does not write.
    {"BillingByAccount",
     {},
     {},
     "SELECT COUNT(*) FROM \"Transaction\" WHERE trans_description LIKE 'Pool rent%'",
     1,
     0,
     nullptr,
     "The billing run was not made: nothing was posted."},
    {"GlobalChange",
     {},
     {},
     "SELECT COUNT(*) FROM Family WHERE is_inactive <> 0",
     3,
     0,
     nullptr,
     "Nothing was changed."},
    {"GlobalDelete", {}, {}, "SELECT COUNT(*) FROM \"Transaction\"", 2, 3, nullptr, "No transaction was deleted."},
    // Update Only over the club's three athletes, one athlete a batch: the
    // first athlete's update lands, the other two do not.
    {"AccountImport",
     {},
     {},
     "SELECT COUNT(*) FROM AthleteZT WHERE DoctorName = 'Dr Who'",
     1,
     0,
     "1 athletes updated.",
     "0 athletes updated.",
     "mnuImport_0",
     clubRoster,
     {{"frmImpAccounts",
       [](QDialog &d) {
           if (auto *import = dynamic_cast<ImportAccountsDialog *>(&d))
               import->ScanBatch = 1;
           clickOn(d, "optOption_1");
           clickOn(d, "cmdSave_0");
       }}}},
    // The posting is one transaction: what follows its commit does not write.
    {"EntryFeeImport",
     {},
     {},
     "SELECT COUNT(*) FROM \"Transaction\" WHERE trans_description LIKE 'Spring Meet for %'",
     3,
     0,
     nullptr,
     "No charge was posted.",
     "mnuImport_1",
     clubEntries,
     {{"frmImpEntryFeeQuestions", [](QDialog &d) { clickOn(d, "cmdSave_0"); }},
      {"frmImpEntryFee",
       [](QDialog &d) {
           clickOn(d, "cmdPost_0");
           // Not posted: the window stays, and is closed (Yes, discontinue).
           if (d.isVisible())
               d.close();
       }}}},
};

// What a message may not say once the command's first commit has landed.
const char *const kNothingDone[] = {"Nothing was saved", "nothing was moved", "was not made", "have not been made",
                                    "Nothing was posted"};

const FailingCommand &failingCommand(const char *name)
{
    for (const FailingCommand &c : kFailingCommands)
        if (QLatin1String(c.command) == QLatin1String(name))
            return c;
    return kFailingCommands[0];
}

// The commands of the table as the window walk runs them.
std::vector<RecordWindow> failingWindows()
{
    std::vector<RecordWindow> windows;
    for (const FailingCommand &c : kFailingCommands) {
        if (c.menu) {
            RecordWindow rw{};
            rw.name = c.command;
            windows.push_back(rw);
            continue;
        }
        RecordWindow rw = busyCommandNamed(c.command);
        rw.prepare.insert(rw.prepare.end(), c.prepare.begin(), c.prepare.end());
        if (c.begin)
            rw.begin = c.begin;
        windows.push_back(rw);
    }
    return windows;
}

} // namespace

class CatalogBusyWaitsErrors : public CatalogFailingDiskCommits
{
protected:
    // Runs the command with the disk failing as `failure` says, once its
    // first commit has landed or (`fromStart`) before it, every error box
    // answered `answer`.
    void checkFailing(FailingDisk::Failure failure, ui::Button answer, bool fromStart);

    // Runs the import `c` from its menu item, its file chosen through the
    // file dialog and its dialogs answered as `c` says; `arm` sets the disk
    // failing once the file has been chosen and before the import writes.
    void runImport(const FailingCommand &c, ErrorAnswers &answers, const std::function<void()> &arm);
};

void CatalogBusyWaitsErrors::runImport(const FailingCommand &c, ErrorAnswers &answers, const std::function<void()> &arm)
{
    run(c.prepare);
    const QString path = dataFolder() + QStringLiteral("/") + QString::fromLatin1(c.command) + QStringLiteral(".ob3");
    c.file().write(path);
    answers.files.choose(path);
    QStringList opened;
    ui::ScopedModalDriver driver([&](QDialog &dialog) {
        opened << dialog.objectName();
        std::function<void(QDialog &)> step;
        for (const auto &steps : {kImportSteps, c.dialogs})
            for (const auto &[name, clicks] : steps)
                if (name == dialog.objectName())
                    step = clicks;
        if (!step) {
            ADD_FAILURE() << "a dialog the import does not open: " << dialog.objectName().toStdString();
            return int(QDialog::Rejected);
        }
        dialog.setResult(QDialog::Rejected);
        dialog.show();
        settle();
        if (dialog.objectName() == c.dialogs.back().first)
            arm(); // the import's writes begin in its last window
        step(dialog);
        dialog.hide();
        return dialog.result();
    });
    trigger(c.menu);
    settle();
    EXPECT_EQ(answers.files.pending(), 0) << "no file dialog";
    EXPECT_TRUE(opened.contains(c.dialogs.back().first))
        << opened.join(',').toStdString() << ": " << answers.asked.join('|').toStdString();
}

void CatalogBusyWaitsErrors::checkFailing(FailingDisk::Failure failure, ui::Button answer, bool fromStart)
{
    const RecordWindow &rw = GetParam();
    const FailingCommand &c = failingCommand(rw.name);
    const bool email = QByteArray(rw.name) == "EmailRun";
    TakingMail::taken() = 0;
    reportsShown.clear();
    ErrorAnswers answers;
    answers.answer = answer;
    const ui::ScopedPrompter answeringErrors(answers);
    std::optional<FailingAfterFirstCommit> disk;
    bool failing = false;
    const auto arm = [&] {
        if (fromStart)
            FailingDisk::fail(gDataDB->path(), failure);
        else
            disk.emplace(*gDataDB, failure);
    };
    if (c.menu) {
        runImport(c, answers, arm);
        failing = fromStart || (disk && disk->failing());
    } else
        openEditor(rw, {}, [&](QWidget &editor) {
            const QPointer<QWidget> alive(&editor);
            arm();
            rw.edit(editor);
            saveAnsweringFollowUp(rw, editor);
            failing = fromStart || (disk && disk->failing());
            if (alive)
                listsRead(*alive);
        });
    const bool failed = failing && FailingDisk::failed() > 0;
    disk.reset();
    FailingDisk::heal();
    const QStringList said = answers.asked;
    const std::string all = said.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(failed || !fromStart) << "the command wrote nothing";

    // One question for the run: Ignore and Abort answer it once; Retry asks
    // again about the same write until the work is given up, and says so (a
    // guarded step is tried once more than it asks; a handler of one
    // transaction, stopped before anything of it landed, is run again whole
    // and asks at each run; one stopped after a commit of it landed is not
    // run again: its one box is the run's).
    if (!failed) {
        EXPECT_EQ(answers.errorBoxes, 0) << all;
    } else if (answer == ui::Button::Retry && answers.errorBoxes > 1) {
        EXPECT_GE(answers.errorBoxes, ErrorGuard::kMaxRetries) << all;
        EXPECT_LE(answers.errorBoxes, ErrorGuard::kMaxRetries + 1) << all;
        // One box says so; an ending message (the import's results) says
        // it in the same words.
        const QStringList givenUp = said.filter(QStringLiteral("given up after"));
        EXPECT_EQ(givenUp.size() - givenUp.filter(QStringLiteral("Results of the import")).size(), 1) << all;
        EXPECT_TRUE(said.filter(QStringLiteral("stopped by an error")).isEmpty()) << all;
    } else {
        EXPECT_EQ(answers.errorBoxes, 1) << all;
    }
    // What landed is there once, and the rest was not done.
    EXPECT_EQ(other->scalar(QString::fromUtf8(c.landed)).toInt(), fromStart ? c.landedFromStart : c.landedCount)
        << c.landed;
    // A box or the ending message counts what landed (the e-mail run's
    // status list, below); once something landed none says that nothing
    // was done.
    const char *says = fromStart ? c.saysFromStart : c.says;
    if (failed && says && !email) {
        EXPECT_FALSE(said.filter(QString::fromUtf8(says)).isEmpty()) << "nothing says what landed: " << all;
        // Said once: the command's own outcome is not followed by the
        // general one.
        for (const QString &text : said.filter(QString::fromUtf8(says)))
            EXPECT_FALSE(text.contains(QLatin1String("Nothing was saved."))) << text.toStdString();
    }
    if (!fromStart) {
        for (const QString &text : said)
            for (const char *nothing : kNothingDone) {
                EXPECT_FALSE(text.contains(QLatin1String(nothing)) && !text.contains(QLatin1String("stays saved")))
                    << text.toStdString();
            }
    }
    // The e-mail run's status list shows every account, and says which went.
    if (email) {
        ASSERT_EQ(reportsShown.size(), 1) << "no status list: " << all;
        QStringList lines;
        for (const report::Page &p : reportsShown.first().pages)
            for (const report::PageItem &i : p.items)
                lines << i.text;
        const std::string shown = lines.join('|').toStdString();
        EXPECT_TRUE(lines.contains(QStringLiteral("Email Status"))) << shown;
        EXPECT_EQ(lines.filter(QStringLiteral("@family.example")).size(), 3) << shown;
        EXPECT_EQ(lines.filter(QString::fromUtf8(c.says)).size(), fromStart ? c.landedFromStart : c.landedCount)
            << shown;
        // The message whose stamp failed went; none after it.
        EXPECT_EQ(TakingMail::taken(), fromStart ? 1 : 2) << "the run went on after the error, or stopped before it";
    }
}

TEST_P(CatalogBusyWaitsErrors, DiskFullAfterTheFirstCommitAnsweredIgnore)
{
    checkFailing(FailingDisk::Full, ui::Button::Ignore, false);
}

TEST_P(CatalogBusyWaitsErrors, DiskFullAfterTheFirstCommitAnsweredAbort)
{
    checkFailing(FailingDisk::Full, ui::Button::Abort, false);
}

TEST_P(CatalogBusyWaitsErrors, DiskFullAfterTheFirstCommitAnsweredRetryUntilGivenUp)
{
    checkFailing(FailingDisk::Full, ui::Button::Retry, false);
}

TEST_P(CatalogBusyWaitsErrors, IoErrorAfterTheFirstCommitAnsweredIgnore)
{
    checkFailing(FailingDisk::IoError, ui::Button::Ignore, false);
}

TEST_P(CatalogBusyWaitsErrors, IoErrorAfterTheFirstCommitAnsweredAbort)
{
    checkFailing(FailingDisk::IoError, ui::Button::Abort, false);
}

TEST_P(CatalogBusyWaitsErrors, IoErrorAfterTheFirstCommitAnsweredRetryUntilGivenUp)
{
    checkFailing(FailingDisk::IoError, ui::Button::Retry, false);
}

// The disk full from the start: nothing lands, and the command says so.
TEST_P(CatalogBusyWaitsErrors, DiskFullFromTheStartAnsweredIgnore)
{
    checkFailing(FailingDisk::Full, ui::Button::Ignore, true);
}

TEST_P(CatalogBusyWaitsErrors, IoErrorFromTheStartAnsweredAbort)
{
    checkFailing(FailingDisk::IoError, ui::Button::Abort, true);
}

TEST_P(CatalogBusyWaitsErrors, DiskFullFromTheStartAnsweredRetryUntilGivenUp)
{
    checkFailing(FailingDisk::Full, ui::Button::Retry, true);
}

// The entry fees posted while the disk is full or failing, or while another
// workstation holds the club's write lock or the whole club, the box
// answered Abort: the posting window closes at once, without asking whether
// to discontinue the import; nothing is posted, and the one box says so once.
TEST_F(CatalogBusyWaitsErrors, TheEntryFeePostingAnsweredAbortClosesItsWindowAndPostsNothing)
{
    const QString club = gDataDB->path();
    std::optional<OtherWorkstation> holder;
    const struct
    {
        const char *name;
        std::function<void()> arm;
    } cases[] = {
        {"disk full", [&] { FailingDisk::fail(club, FailingDisk::Full); }},
        {"failing disk", [&] { FailingDisk::fail(club, FailingDisk::IoError); }},
        {"write lock held", [&] { holder.emplace(club, OtherWorkstation::Writing, std::chrono::seconds(30)); }},
        {"club held", [&] { holder.emplace(club, OtherWorkstation::KeepingReadersOut, std::chrono::seconds(30)); }},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        FailingCommand c = failingCommand("EntryFeeImport");
        bool openAfterPost = true;
        c.dialogs.back().second = [&](QDialog &d) {
            clickOn(d, "cmdPost_0");
            openAfterPost = d.isVisible();
            if (d.isVisible())
                d.close();
        };
        ErrorAnswers answers;
        answers.answer = ui::Button::Abort;
        answers.locks = true;
        const ui::ScopedPrompter answeringErrors(answers);
        runImport(c, answers, k.arm);
        holder.reset();
        FailingDisk::heal();
        const std::string all = answers.asked.join('|').toStdString();
        EXPECT_FALSE(openAfterPost) << all;
        EXPECT_FALSE(answers.asked.contains(QStringLiteral("Discontinue the import process ?"))) << all;
        ASSERT_EQ(answers.errorBoxes, 1) << all;
        const QStringList boxes = answers.asked.filter(QStringLiteral("Error Number: "));
        ASSERT_EQ(boxes.size(), 1) << all;
        EXPECT_TRUE(boxes.first().contains(QLatin1String("No charge was posted."))) << all;
        EXPECT_FALSE(boxes.first().contains(QLatin1String("Nothing was saved"))) << all;
        EXPECT_EQ(other->scalar(QString::fromUtf8(c.landed)).toInt(), 0);
    }
}

// The e-mail run of three ticked accounts while another workstation takes
// the whole club as the third message goes: the third account's stamp is
// kept out and one box asks. Whatever the answer no other box follows, and
// the status list shows every account with what became of it, made of what
// the run knows while the club is still held.
TEST_F(CatalogBusyWaitsErrors, AnEmailRunUnderAnExclusiveLockAsksOnceAndAlwaysShowsItsList)
{
    const QString club = gDataDB->path();
    RecordWindow rw = busyCommandNamed("EmailRun");
    const FailingCommand &c = failingCommand("EmailRun");
    rw.begin = c.begin;
    for (ui::Button answer : {ui::Button::Ignore, ui::Button::Abort, ui::Button::Retry}) {
        const bool retry = answer == ui::Button::Retry;
        SCOPED_TRACE(retry ? "Retry" : answer == ui::Button::Ignore ? "Ignore" : "Abort");
        // Each run starts over, the accounts unstamped.
        rw.prepare = busyCommandNamed("EmailRun").prepare;
        rw.prepare.insert(rw.prepare.end(), c.prepare.begin(), c.prepare.end());
        TakingMail::taken() = 0;
        reportsShown.clear();
        BusyAnswers answers;
        answers.answer = answer;
        const ui::ScopedPrompter answeringBusy(answers);
        std::optional<OtherWorkstation> holder;
        TakingMail::onTaken() = [&](int count) {
            if (count == 3)
                holder.emplace(club, OtherWorkstation::KeepingReadersOut, std::chrono::seconds(30));
        };
        // The other workstation keeps the club until the box has been
        // answered: the list is made while it still holds it.
        answers.whileShown = [&] {
            if (retry)
                holder->gone();
        };
        openEditor(rw, {}, [&](QWidget &editor) {
            saveWith(editor, rw.save);
            listsRead(*window);
        });
        TakingMail::onTaken() = {};
        holder.reset();
        const std::string all = answers.asked.join('|').toStdString();
        EXPECT_EQ(answers.busyBoxes, 1) << all;
        EXPECT_EQ(answers.asked.filter(QStringLiteral("could not be read")).size(), 0) << all;
        EXPECT_EQ(TakingMail::taken(), 3) << "each message goes once";
        ASSERT_EQ(reportsShown.size(), 1) << "no status list: " << all;
        QStringList lines;
        for (const report::Page &p : reportsShown.first().pages)
            for (const report::PageItem &i : p.items)
                lines << i.text;
        EXPECT_EQ(lines.filter(QStringLiteral("@family.example")).size(), 3) << lines.join('|').toStdString();
        // The third went, stamped only after Retry.
        EXPECT_EQ(lines.filter(QStringLiteral("Successful")).size(), retry ? 3 : 2) << lines.join('|').toStdString();
        EXPECT_EQ(other->scalar("SELECT COUNT(*) FROM Family WHERE invoice_date IS NOT NULL").toInt(), retry ? 3 : 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, CatalogBusyWaitsErrors, ::testing::ValuesIn(failingWindows()),
                         [](const ::testing::TestParamInfo<RecordWindow> &param) {
                             return std::string(param.param.name);
                         });

} // namespace zt::test
