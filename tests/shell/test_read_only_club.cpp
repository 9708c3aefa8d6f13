// A club that this user may only read (its file, or its folder, refuses the
// user's writes), opened by a second process of another account while this
// one keeps it open: the user is told why before the log-in, the club opens
// for reading, every save is refused with the same words, and nothing is
// written into the club's folder.
#include "connection_fixture.h"
#include "core/connections.h"
#include "core/session_state.h"

#include "core/error_guard.h"
#include "platform/db/beside_files.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zt::test {
namespace {

using ui::Button;

// Checks how a club opens for an account without write permission, which takes two accounts at
// once. The test process runs as root, makes the club and sets the modes of file and folder.
// openAsAnotherUser then forks a child that changes to the other account, runs the start-up, tries
// a save and counts the rows. The child sends its findings through a pipe as lines of text, and
// the parent turns them into a Seen for the tests to compare with the expected words and the state
// on disk.
constexpr uid_t kNobody = 65534;

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void setMode(const QString &path, mode_t mode)
{
    // An explicit chmod is not narrowed by the process's umask, as the mode of a newly created
    // file is.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

class ReadOnlyClub : public ConnectionTest
{
protected:
    void SetUp() override
    {
        ConnectionTest::SetUp();
        // Only root may change to another account. The skip leaves SetUp and the test body is not
        // run.
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to act as a second account";
        folder = dir.file(QStringLiteral("clubs"));
        ASSERT_TRUE(QDir().mkpath(folder));
        // The other account must be able to pass through the temporary folder, or it would not
        // reach the club at all.
        setMode(dir.path(), 0755);
    }

    // What the other account's process saw and found.
    struct Seen
    {
        bool opened = false;
        bool readOnly = false;
        // Stays -1 when no count was made, which differs from an empty table.
        int rows = -1;
        QStringList boxes;
    };

    // Runs the open road (look, log-in, open) as the account "nobody" in a
    // child process, then tries a save and a read.
    Seen openAsAnotherUser(const QString &club)
    {
        // The pipe must exist before the fork, so that both processes hold its ends.
        int pipeFds[2];
        EXPECT_EQ(::pipe(pipeFds), 0);
        // The child works on a copy of the whole process: what it does to globals, hooks and
        // prompts does not reach the parent, so the pipe is the only way back.
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeFds[0]);
            QStringList out;
            prompts.press(Button::Ok).press(Button::Abort); // the read-only word, then the refused save
            // The group must change first; once the root user id is given up, the process may no
            // longer change its group.
            if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                ::_exit(2);
            try {
                // Of the hooks set here only the log-in gives a canned answer. The others call the
                // real functions, so the logged-on mark is really attempted.
                StartupDeps &d = startupDeps();
                d.loadPasswordFile = [](const QString &path) { return LoadPasswordFile(path); };
                d.logIn = [](const QString &, const PasswordArray &) {
                    return LogInOutcome{1, QStringLiteral("Staff 1"), 1, -1};
                };
                d.setPermissionLevel = [](int slot) { SetPermissionLevel(slot); };
                d.openLocalDB = [] { return OpenLocalDB(); };
                d.markLoggedOn = [](const QString &pxx, int slot, const QString &pc, int stale) {
                    return MarkLoggedOn(pxx, slot, pc, stale);
                };
                gDBPath = club;
                RunSetup(true, {}, QFileInfo(club).absolutePath());
                // The order of the lines is fixed, as the parent reads them by position: opened,
                // read-only, row count, then one line for each box.
                out << QString::number(gDBOpen) << QString::number(gDataDB && gDataDB->isReadOnly());
                int rows = -1;
                if (gDataDB) {
                    // The guard turns the refused update into a message box, so control goes on to
                    // the count; an error thrown past it would skip the count.
                    ErrorGuard save(QStringLiteral("frmFamAddEdit.SaveFamily"));
                    save.step([] { gDataDB->execute(QStringLiteral("UPDATE Family SET comment_1 = 'mine'")); });
                    rows = gDataDB->scalar(QStringLiteral("SELECT COUNT(*) FROM Family")).toInt();
                }
                out << QString::number(rows);
                for (const ui::ShownPrompt &p : prompts.shown())
                    out << QString(p.text).replace(QLatin1Char('\n'), QLatin1Char(' '));
                // Closed by hand, because _exit runs no destructors.
                gDataDB.reset();
            } catch (const std::exception &e) {
                // An exception must not leave the child's branch, or the child would go on as a
                // second test runner.
                out << QStringLiteral("exception: ") + QString::fromUtf8(e.what());
            }
            const QByteArray bytes = out.join(QLatin1Char('\n')).toUtf8();
            // A partial write counts as failed and gives exit status 3.
            const bool written = ::write(pipeFds[1], bytes.constData(), size_t(bytes.size())) == bytes.size();
            ::_exit(written ? 0 : 3);
        }
        ::close(pipeFds[1]);
        // The parent has closed its own writing end; while that stayed open, read would not report
        // the end and the loop would hang.
        QByteArray bytes;
        char buffer[4096];
        for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, n);
        ::close(pipeFds[0]);
        // Waits only after the pipe is drained, since a child blocked on a full pipe could not
        // exit.
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
        Seen seen;
        EXPECT_GE(lines.size(), 3) << bytes.toStdString();
        // Guards the three indexed reads below when the child stopped early.
        if (lines.size() < 3)
            return seen;
        seen.opened = lines[0] == QLatin1String("1");
        seen.readOnly = lines[1] == QLatin1String("1");
        seen.rows = lines[2].toInt();
        seen.boxes = lines.mid(3);
        return seen;
    }

    QString club(const QString &name)
    {
        const QString path = makeClub(QDir(QStringLiteral("clubs")).filePath(name));
        // This exclusive connection closes on return, before the tests open the club again.
        db::Database d(path, db::OpenMode::Exclusive);
        d.execute(QStringLiteral("INSERT INTO Family (acct_no, primary_lastname) VALUES (1, 'Ames'), (2, 'Bell')"));
        return path;
    }

    QString folder;
};

TEST_F(ReadOnlyClub, AFileTheUserMayNotWriteOpensForReadingAndSaysWhy)
{
    const QString path = club(QStringLiteral("Team.zdb"));
    // The folder is open to everyone and only the files refuse writes, so the reason must be
    // FileReadOnly.
    setMode(folder, 0777);
    setMode(path, 0644);
    setMode(PasswordFilePath(path), 0644);
    const QByteArray users = fileBytes(PasswordFilePath(path));
    db::Database mine(path, db::OpenMode::Shared); // this workstation has it open meanwhile

    const Seen seen = openAsAnotherUser(path);
    const QString why = db::readOnlyDescription(path, db::WriteAccess::FileReadOnly);
    EXPECT_TRUE(seen.opened);
    EXPECT_TRUE(seen.readOnly);
    EXPECT_EQ(seen.rows, 2);
    ASSERT_EQ(seen.boxes.size(), 2) << seen.boxes.join(" | ").toStdString();
    EXPECT_EQ(seen.boxes[0], QString(why).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    EXPECT_TRUE(seen.boxes[1].contains(why)) << seen.boxes[1].toStdString();
    EXPECT_TRUE(seen.boxes[1].contains(QStringLiteral("3027"))) << seen.boxes[1].toStdString();
    // Read through the connection held open all along, so a write by the child would show here.
    EXPECT_EQ(mine.scalar(QStringLiteral("SELECT COUNT(*) FROM Family WHERE comment_1 = 'mine'")).toInt(), 0);
    EXPECT_EQ(fileBytes(PasswordFilePath(path)), users); // no logged-on mark either
}

TEST_F(ReadOnlyClub, AFolderTheUserMayNotWriteGetsNoFilesAndSaysWhy)
{
    const QString path = club(QStringLiteral("Team.zdb"));
    // Password and lock files go, so that the child would have to create them in a folder that
    // refuses it.
    QFile::remove(PasswordFilePath(path));
    QFile::remove(path + QStringLiteral(".lck"));
    // The reverse of the test above: the file itself may be written, but nothing can be created
    // beside it.
    setMode(path, 0666);
    setMode(folder, 0755);
    const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden);

    const Seen seen = openAsAnotherUser(path);
    const QString why = db::readOnlyDescription(path, db::WriteAccess::FolderReadOnly);
    EXPECT_TRUE(seen.opened);
    EXPECT_TRUE(seen.readOnly);
    EXPECT_EQ(seen.rows, 2);
    ASSERT_EQ(seen.boxes.size(), 2) << seen.boxes.join(" | ").toStdString();
    EXPECT_EQ(seen.boxes[0], QString(why).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    EXPECT_TRUE(seen.boxes[1].contains(why)) << seen.boxes[1].toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), before);
    // Opened only after the folder listing is compared, so files of this connection cannot enter
    // it.
    db::Database look(path, db::OpenMode::Shared);
    EXPECT_EQ(look.scalar(QStringLiteral("SELECT COUNT(*) FROM Family WHERE comment_1 = 'mine'")).toInt(), 0);
}

} // namespace
} // namespace zt::test
