#pragma once
// The windows and commands that store at a click, as the checks of a save
// kept waiting by another workstation walk them (window_busy_commits: a read
// held across the commit; window_busy_writers: the club's write lock or the
// whole club held): the table of the commands beside record_windows.h's
// windows, the boxes' answers, and the fixture that saves one row of either.
#include "core/club_options.h"
#include "core/workstation_options.h"
#include "invoices/ui/email_run_window.h"
#include "platform/db/database.h"
#include "platform/net/smtp_client.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/modal.h"
#include "support/failing_disk.h"
#include "support/other_workstation.h"
#include "windows/record_windows.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>

#include <algorithm>
#include <optional>

namespace zt::test {

// How long the window's connection waits for the other workstation.
inline constexpr int kBusyWaitMs = 150;

inline bool isBusyBox(const QString &text)
{
    return text.contains(QLatin1String("Error Number: 3218"));
}

// Answers the busy commit's box with `answer`, after running `whileShown`
// the first time it shows; every other box as a user who goes on.
class BusyAnswers final : public ui::Prompter
{
public:
    BusyAnswers() { going.agree = true; }
    ui::Button message(const ui::MessageRequest &request) override
    {
        if (!isBusyBox(request.text))
            return going.message(request);
        asked << request.text;
        if (++busyBoxes == 1 && whileShown)
            whileShown();
        return answer;
    }
    std::optional<QString> input(const ui::InputRequest &request) override { return going.input(request); }
    std::optional<QString> file(const ui::FileRequest &request) override { return going.file(request); }
    std::optional<QString> folder(const ui::FolderRequest &request) override { return going.folder(request); }

    ui::Button answer = ui::Button::Retry;
    std::function<void()> whileShown;
    LookingPrompter going;
    QStringList &asked = going.asked; // every box and prompt, in order
    int busyBoxes = 0;
};

// What the boxes of a window show, by name.
inline QMap<QString, QString> boxTexts(QWidget &w)
{
    QMap<QString, QString> texts;
    for (QLineEdit *box : w.findChildren<QLineEdit *>())
        if (!box->objectName().isEmpty())
            texts.insert(box->objectName(), box->text());
    return texts;
}

// What a command's save goes on to, where it is more than its buttons: the
// dialog that opens on the way to the commit and the button pressed in it,
// and what the command says when Ignore or Abort left it not done.
struct FollowUp
{
    const char *name;
    const char *dialog;
    const char *button;
    const char *notDone;
};
inline const FollowUp kFollowUps[] = {
    {"BillingByAccount", "frmQuickBillChargeList", "cmdPost_0",
     "The billing run was not made: the club is busy at another workstation. Nothing was posted."},
    {"CloseOut", nullptr, nullptr, "The close-out was not done: nothing was moved to history."},
    {"RegistrationStatusUpdate", nullptr, nullptr, "The changes have not been made.\n\nNo athlete was changed."},
};

inline const FollowUp *followUpOf(const RecordWindow &rw)
{
    for (const FollowUp &f : kFollowUps)
        if (QLatin1String(f.name) == QLatin1String(rw.name))
            return &f;
    return nullptr;
}

// Installs in `driver` the answer to the dialog that `rw`'s save opens on
// the way to its commit, as the user gives it; nothing where the save opens
// none.
inline void driveFollowUp(std::optional<ui::ScopedModalDriver> &driver, const RecordWindow &rw)
{
    const FollowUp *followUp = followUpOf(rw);
    if (!followUp || !followUp->dialog)
        return;
    driver.emplace([followUp](QDialog &dialog) {
        if (dialog.objectName() != QLatin1String(followUp->dialog))
            return int(QDialog::Rejected);
        dialog.setResult(QDialog::Rejected);
        dialog.show();
        settle();
        clickOn(dialog, followUp->button);
        dialog.hide();
        return dialog.result();
    });
}

// Presses the command's save buttons in `editor`, answering the dialog that
// opens on the way to the commit (kFollowUps) as the user does.
inline void saveAnsweringFollowUp(const RecordWindow &rw, QWidget &editor)
{
    std::optional<ui::ScopedModalDriver> driver;
    driveFollowUp(driver, rw);
    for (const char *b : rw.save)
        clickOn(editor, b);
}

// A click on the mark of the named option button (its middle may lie beyond
// its caption, where a click does nothing).
inline void clickOption(QWidget &w, const char *name)
{
    if (QAbstractButton *b = buttonIn(w, name)) {
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(b->height() / 2, b->height() / 2));
        settle();
        EXPECT_TRUE(b->isChecked()) << name;
    }
}

// A mail server that takes every message, and counts them.
class TakingMail final : public net::MailTransport
{
public:
    bool connect(QString &) override { return true; }
    bool send(const net::MailMessage &message, QString &) override
    {
        ++taken();
        bodies().append(message.html);
        if (onTaken())
            onTaken()(taken());
        return true;
    }
    void disconnect() override { }
    // The messages taken since the count was last set to 0, and their bodies.
    static int &taken()
    {
        static int count = 0;
        return count;
    }
    static QStringList &bodies()
    {
        static QStringList texts;
        return texts;
    }
    // Told of each message as it is taken, with the count so far.
    static std::function<void(int)> &onTaken()
    {
        static std::function<void(int)> hook;
        return hook;
    }
};

// Windows of the catalog left out of the busy walks, with the reason.
struct LeftOutWindow
{
    const char *key; // a key of the catalog, or a window's name for all its keys
    const char *why;
};
inline const LeftOutWindow kWindowsLeftOut[] = {
    {"frmLogIn", "opens the club database again (the log-in has tests of its own)"},
    {"frmBackup", "closes the club database to copy it"},
    {"frmRestore", "closes the club database to replace it"},
    {"frmZTGroupsSelect",
     "the catalog's opener reads the codes itself; in the program the window that opens the "
     "picker hands it the codes it has read"},
    {"frmFacilityAddEdit.editFacility",
     "the catalog's opener picks the first row itself; in the program the "
     "editor opens from its list (frmFacilitySetup, walked) on a row read there"},
    {"frmFacilityAddEdit.editCategory", "as editFacility"},
};

// Why the window of `key` is left out of the busy walks, or nullptr.
inline const char *leftOut(const QString &key)
{
    for (const auto &w : kWindowsLeftOut)
        if (key == QLatin1String(w.key) || baseName(key) == QLatin1String(w.key))
            return w.why;
    return nullptr;
}

// Commands that store at a click of their own, beside the table's windows
// (busy_commits_test.cpp, with the reasons of those left out).
const std::vector<RecordWindow> &busyCommands();

// The command of busyCommands() of that name (a failure of the test when
// there is none).
inline const RecordWindow &busyCommandNamed(const char *name)
{
    for (const RecordWindow &rw : busyCommands())
        if (QLatin1String(rw.name) == QLatin1String(name))
            return rw;
    static const RecordWindow none{};
    ADD_FAILURE() << "no command " << name;
    return none;
}

class CatalogBusyCommits : public CatalogRecordConflicts
{
protected:
    void SetUp() override
    {
        CatalogRecordConflicts::SetUp();
        gDataDB->setBusyTimeout(kBusyWaitMs);
        setMailTransportFactory([](const net::SmtpSettings &) -> std::unique_ptr<net::MailTransport> {
            return std::make_unique<TakingMail>();
        });
    }
    void TearDown() override
    {
        TakingMail::onTaken() = {};
        setMailTransportFactory({});
        CatalogRecordConflicts::TearDown();
    }

    // Opens `param`'s window on its row, edits it and saves it while another
    // workstation holds the club as `holding` says, once for each answer to
    // the one box: Ignore, Abort, then Retry (the other workstation lets go
    // while the box is shown).
    void checkBusySave(const RecordWindow &param, OtherWorkstation::Holding holding);
};

// The same with the club's connections through a disk that the test can
// fail (FailingDisk); it is healed after each test.
class CatalogFailingDiskCommits : public CatalogBusyCommits
{
protected:
    void SetUp() override
    {
        // Before the club is opened: its connections go through the layer.
        FailingDisk::install();
        CatalogBusyCommits::SetUp();
    }
    void TearDown() override
    {
        FailingDisk::heal();
        CatalogBusyCommits::TearDown();
    }
};

} // namespace zt::test
