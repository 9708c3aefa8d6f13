// The close-out of every account of a club on a disk that fills part way:
// the run's time, its commits, the tries the disk refused, the boxes, and
// the accounts and pages of each batch that landed. Run by hand on a copy of
// a club (make_club) on a small disk of its own, such as a loop-mounted
// ext4 image made without blocks reserved for the administrator:
//   close_out_full_disk CLUB.zdb [--fill-after-first] [--keep BYTES] [--free-at-box BYTES]
//                       [--room-of FOLDER]
// With --fill-after-first, once the first batch has landed a file beside the
// club takes all of the disk's room but --keep bytes (default 64 KiB), so
// that the disk fills in the second batch; at the first box --free-at-box
// bytes of that file are given back (all of it when not given) and the box
// is answered Retry, any box after that Abort. The file is removed at the
// end. Without --fill-after-first the disk is left as it is (a disk nearly
// full from the start is filled beforehand by hand). With --room-of, the room
// the close-out is told is that of the disk under FOLDER (the disk that
// holds the image, say), as a share or a user's quota reports more room than
// it gives.
#include "core/code_list_state.h"
#include "invoices/close_out.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/prompt/prompter.h"
#include "shell/code_lists.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

using namespace zt;

namespace {

struct Filler
{
    QString path;
    int fd = -1;
    qint64 size = 0;

    // Takes all of the room of the disk it lies on but `keep` bytes. The
    // room is asked of the file itself (not of its folder by name, which a
    // shim may answer as a share would).
    bool fill(qint64 keep)
    {
        fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        if (fd < 0)
            return false;
        struct statvfs disk;
        if (::fstatvfs(fd, &disk) != 0)
            return false;
        const qint64 room = qint64(disk.f_bavail) * qint64(disk.f_frsize);
        size = std::max<qint64>(0, room - keep);
        // The file's own extent blocks take a little: give up a block at a
        // time until the rest fits.
        while (size > 0 && ::posix_fallocate(fd, 0, size) != 0)
            size -= 4096;
        ::fsync(fd);
        return true;
    }
    void give(qint64 bytes)
    {
        if (fd < 0)
            return;
        size = bytes < 0 ? 0 : std::max<qint64>(0, size - bytes);
        if (::ftruncate(fd, size) == 0)
            ::fsync(fd);
    }
    ~Filler()
    {
        if (fd >= 0) {
            ::close(fd);
            QFile::remove(path);
        }
    }
};

class RetryOnce final : public ui::Prompter
{
public:
    explicit RetryOnce(Filler &filler, qint64 freeAtBox) : m_filler(filler), m_free(freeAtBox) { }
    int boxes = 0;
    ui::Button message(const ui::MessageRequest &request) override
    {
        std::fprintf(stderr, "box: %s\n", request.text.left(200).toLocal8Bit().constData());
        if (++boxes > 1)
            return ui::Button::Abort;
        m_filler.give(m_free);
        return ui::Button::Retry;
    }
    std::optional<QString> input(const ui::InputRequest &) override { return std::nullopt; }
    std::optional<QString> file(const ui::FileRequest &) override { return std::nullopt; }
    std::optional<QString> folder(const ui::FolderRequest &) override { return std::nullopt; }

private:
    Filler &m_filler;
    qint64 m_free;
};

struct Tries
{
    int commits = 0;
    int rollbacks = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr,
                     "close_out_full_disk CLUB.zdb [--fill-after-first] [--keep BYTES] "
                     "[--free-at-box BYTES] [--room-of FOLDER]\n");
        return 2;
    }
    const QString path = QFileInfo(args.first()).absoluteFilePath();
    const bool fillAfterFirst = args.contains(QStringLiteral("--fill-after-first"));
    qint64 keep = 64 * 1024;
    qint64 freeAtBox = -1;
    QString roomOf;
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QStringLiteral("--keep"))
            keep = args.at(i + 1).toLongLong();
        if (args.at(i) == QStringLiteral("--free-at-box"))
            freeAtBox = args.at(i + 1).toLongLong();
        if (args.at(i) == QStringLiteral("--room-of"))
            roomOf = args.at(i + 1);
    }

    db::Database club(path, db::OpenMode::Shared);
    club.setPageCache(db::ClubPageCacheKiB);
    LoadCodeLists(club);
    QList<qint32> accounts;
    {
        db::Statement all(club, QStringLiteral("SELECT family_no FROM Family"));
        while (all.next())
            accounts << qint32(all.int64(0));
    }

    Filler filler{QFileInfo(path).absoluteDir().filePath(QStringLiteral("filler.bin"))};
    RetryOnce prompts(filler, freeAtBox);
    ui::ScopedPrompter scoped(prompts);
    Tries tries;
    sqlite3_commit_hook(
        club.handle(),
        [](void *data) {
            ++static_cast<Tries *>(data)->commits;
            return 0;
        },
        &tries);
    sqlite3_rollback_hook(
        club.handle(), [](void *data) { ++static_cast<Tries *>(data)->rollbacks; }, &tries);

    struct Landed
    {
        qint64 accounts;
        qint64 pages;
    };
    std::vector<Landed> landed;
    qint64 doneBefore = 0;
    qint64 pagesBefore = club.pageWrites().written;
    const Progress progress([&](const Progress::State &state) {
        const qint64 pages = club.pageWrites().written;
        landed.push_back({state.done - doneBefore, pages - pagesBefore});
        doneBefore = state.done;
        pagesBefore = pages;
        if (fillAfterFirst && filler.fd < 0 && !filler.fill(keep))
            std::fprintf(stderr, "could not fill the disk\n");
        return true;
    });

    QElapsedTimer clock;
    clock.start();
    const RoomSource room =
        roomOf.isEmpty() ? RoomSource(FolderRoom) : RoomSource([&](const QString &) { return FolderRoom(roomOf); });
    const CloseOutResult r = CloseOutAccounts(club, accounts, false, Money(), QDate(2025, 9, 30), progress,
                                              kCloseOutBatchAccounts, kCloseOutCacheKiB, room);
    const qint64 ms = clock.elapsed();
    sqlite3_commit_hook(club.handle(), nullptr, nullptr);
    sqlite3_rollback_hook(club.handle(), nullptr, nullptr);

    std::printf("time %lld ms; accounts closed %d of %lld, lines moved %lld; commits %d, refused tries %d, "
                "boxes %d%s\n",
                static_cast<long long>(ms), r.accountsClosed, static_cast<long long>(accounts.size()),
                static_cast<long long>(r.transactionsMoved), tries.commits, tries.rollbacks - prompts.boxes,
                prompts.boxes, r.notDone ? ", not done" : "");
    std::printf("landed batches (accounts/pages):");
    for (const Landed &l : landed)
        std::printf(" %lld/%lld", static_cast<long long>(l.accounts), static_cast<long long>(l.pages));
    std::printf("\n");
    return r.notDone ? 1 : 0;
}
