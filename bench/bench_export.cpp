// Times the export of every athlete of the large club (12,000 athletes of
// 5,000 accounts) to an OB3 roster with account and address lines and to a
// registration batch, each from the query to the finished zip, beside raw
// SQLite reading the same rows of the same join. Prints the median of three
// runs of each and the ratios (goal: at most 2). Run by hand:
//   build-dir/bench/bench_export [--club=file.zdb]
// With --club the file is copied first: the registration run writes batch
// numbers into its copy.
#include "core/globals.h"
#include "interchange/export/export_athletes.h"
#include "platform/db/database.h"
#include "platform/prompt/prompter.h"
#include "real_club.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace zt;

namespace {

// Answers every box with OK and says nothing.
class SilentPrompter final : public ui::Prompter
{
public:
    ui::Button message(const ui::MessageRequest &) override { return ui::Button::Ok; }
    std::optional<QString> input(const ui::InputRequest &) override { return std::nullopt; }
    std::optional<QString> file(const ui::FileRequest &) override { return std::nullopt; }
    std::optional<QString> folder(const ui::FolderRequest &) override { return std::nullopt; }
};

double medianMs(int runs, const std::function<void()> &before, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        before();
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Raw SQLite: the same join over the athletes and their accounts, every
// column of every row read as the writers read them.
qint64 rawRead(sqlite3 *db)
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT a.*, f.* FROM AthleteZT a INNER JOIN Family f ON f.family_no = a.family_no "
                       "WHERE a.ath_no > 0 ORDER BY a.last_name, a.first_name, a.initial, a.ath_no",
                       -1, &st, nullptr);
    qint64 bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const int n = sqlite3_column_count(st);
        for (int c = 0; c < n; ++c) {
            const unsigned char *text = sqlite3_column_text(st, c);
            if (text)
                bytes += sqlite3_column_bytes(st, c);
        }
    }
    sqlite3_finalize(st);
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString source;
    for (int i = 1; i < argc; ++i) {
        if (qstrncmp(argv[i], "--club=", 7) == 0)
            source = QString::fromLocal8Bit(argv[i] + 7);
    }
    QTemporaryDir work;
    qputenv("ZENTALLY_HOME", work.filePath(QStringLiteral("home")).toUtf8());
    const QString path = work.filePath(QStringLiteral("Large.zdb"));
    if (source.isEmpty()) {
        bench::RealClubSize size;
        size.postings = 1000; // the export reads no postings
        bench::makeRealClub(path, size);
    } else {
        QFile::copy(source, path);
    }
    SilentPrompter silent;
    ui::ScopedPrompter scope(silent);
    db::Database club(path, db::OpenMode::Exclusive);
    // Every athlete active and ready for registration.
    club.execute(QStringLiteral("UPDATE AthleteZT SET is_inactive = 0, NRCDX_status = 'N', "
                                "reg_date = '2024-09-01 00:00:00'"));
    gRegBody = QStringLiteral("OTH"); // no address test: every athlete is written
    exp::ClubInfo info;
    info.teamAbbr = QStringLiteral("BIG");
    info.teamName = QStringLiteral("Large Club");
    info.ussRegistration = false;
    const QString out = work.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    auto emptyOut = [&] {
        QDir d(out);
        for (const QString &f : d.entryList(QDir::Files))
            d.remove(f);
    };
    qint64 athletes = club.scalar(QStringLiteral("SELECT COUNT(*) FROM AthleteZT")).toLongLong();

    qint64 rawBytes = 0;
    const double raw = medianMs(
        3, [] {}, [&] { rawBytes = rawRead(club.handle()); });
    // The parts of the roster run: the rows, then the lines.
    std::vector<exp::ExportRow> rows;
    const double load = medianMs(
        3, [] {}, [&] { rows = exp::LoadExportAthletes(club, exp::ExportFilters{}); });
    exp::RosterOptions lineOptions;
    lineOptions.club = info;
    QStringList lines;
    const double build = medianMs(
        3, [] {}, [&] { lines = exp::Ob3RosterLines(rows, lineOptions); });
    exp::RosterOptions roster;
    roster.club = info;
    int written = 0;
    const double ob3 = medianMs(
        3, emptyOut, [&] { written = exp::ExportRoster(club, exp::ExportFilters{}, roster, true, out).exported; });
    exp::RegistrationOptions reg;
    reg.club = info;
    reg.statuses = QStringLiteral("NRCD");
    int registered = 0;
    const double batch = medianMs(
        3,
        [&] {
            emptyOut();
            club.execute(QStringLiteral("UPDATE AthleteZT SET batch_no = 0"));
        },
        [&] { registered = exp::ExportRegistration(club, exp::ExportFilters{}, reg, out).exported; });

    std::printf("athletes in the club: %lld; OB3 roster wrote %d, registration batch %d\n", athletes, written,
                registered);
    std::printf("raw SQLite read of the join:   %8.1f ms (median of 3, %lld bytes of text)\n", raw, rawBytes);
    std::printf("  export rows of the join:     %8.1f ms  ratio %.2f\n", load, load / raw);
    std::printf("  OB3 lines of those rows:     %8.1f ms (%lld lines)\n", build, qint64(lines.size()));
    std::printf("OB3 roster with addresses:     %8.1f ms  ratio %.2f\n", ob3, ob3 / raw);
    std::printf("registration batch with stamp: %8.1f ms  ratio %.2f\n", batch, batch / raw);
    return 0;
}
