// Importing a 10,000-athlete roster into the large club (every athlete new,
// each added with a new account, after its match look-ups), beside raw
// SQLite doing the same look-ups and inserts with one transaction per
// athlete on the same club file. Prints both times and the ratio (goal at
// most 2). Run by hand: build-dir/bench/bench_import_accounts [--club=path]
#include "bench_support.h"
#include "core/globals.h"
#include "import/accounts/import_scan.h"
#include "interchange/interchange_builder.h"
#include "platform/prompt/scripted_prompter.h"
#include "real_club.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <map>

using namespace zt;

namespace {

constexpr int kAthletes = 10000;
QString gClub;
QTemporaryDir *gWork = nullptr;

const QStringList &roster()
{
    static const QStringList lines = [] {
        test::InterchangeBuilder b(InterchangeKind::Ob3);
        b.ob3A1(3, QStringLiteral("WIN-SX 2.1"));
        b.line(QStringLiteral("C1"), {{3, QStringLiteral("RIV")}, {8, QStringLiteral("Riverside")}});
        for (int i = 0; i < kAthletes; ++i) {
            b.line(QStringLiteral("D1"),
                   {{3, QStringLiteral("F")},
                    {9, QStringLiteral("Imported%1").arg(i % 700)},
                    {29, QStringLiteral("First%1").arg(i)},
                    {70, QStringLiteral("ID%1").arg(i)},
                    {89, QStringLiteral("05142010")}});
            b.line(QStringLiteral("D2"), {{3, QStringLiteral("12 Main St")}, {63, QStringLiteral("Riverside")}});
            b.line(QStringLiteral("D5"), {{3, QStringLiteral("Pat Imported%1").arg(i)}});
            b.line(QStringLiteral("D6"), {{3, QStringLiteral("Dr Who")}});
            b.line(QStringLiteral("DB"), {{3, QStringLiteral("Parent%1").arg(i)}, {23, QStringLiteral("Pat")}});
        }
        return b.lines();
    }();
    return lines;
}

// A fresh copy of the large club for one run.
QString freshCopy()
{
    const QString path = gWork->filePath(QStringLiteral("run.zdb"));
    QFile::remove(path);
    QFile::remove(path + QStringLiteral(".lck"));
    QFile::copy(gClub, path);
    return path;
}

void BM_ProgramImport(benchmark::State &state)
{
    const QStringList &lines = roster();
    for (auto _ : state) {
        state.PauseTiming();
        db::Database club(freshCopy(), db::OpenMode::Exclusive);
        club.setPageCache(db::ClubPageCacheKiB);
        state.ResumeTiming();
        ImportScanInput input{lines, QStringLiteral("RIV"), ImportOption::AddAndUpdate,
                              ImportSettings{QStringLiteral("SX"), false, false, 0, QDate(2024, 9, 1)}};
        const ImportScanResult r =
            RunAccountImportScan(club, input, [&club](const ImportAthleteRecord &rec, const ImportSettings &s) {
                NewAthleteChoice c;
                c.facility = QStringLiteral("MAI");
                AddImportedAthlete(club, rec, c, s);
                return ChoiceOutcome::Added;
            });
        if (r.added != kAthletes)
            state.SkipWithError("not every athlete was added");
    }
}

void exec(sqlite3 *db, const char *sql)
{
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// The same look-ups and inserts straight through SQLite: for each athlete
// the identifier and name look-ups, the highest account number, the
// account row and the athlete row, one transaction each.
void BM_RawImport(benchmark::State &state)
{
    const QStringList &lines = roster();
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray path = freshCopy().toUtf8();
        sqlite3 *db = nullptr;
        sqlite3_open(path.constData(), &db);
        exec(db, "PRAGMA synchronous=FULL");
        exec(db, "PRAGMA cache_size=-65536");
        state.ResumeTiming();
        sqlite3_stmt *byId, *byName, *maxAcct, *family, *athlete;
        sqlite3_prepare_v2(db, "SELECT ath_no, last_name, ath_sex FROM athletezt WHERE reg_id = ?", -1, &byId, nullptr);
        sqlite3_prepare_v2(db,
                           "SELECT ath_no, family_no, ath_sex, initial FROM athletezt WHERE last_name = ? AND "
                           "first_name >= ? ORDER BY last_name, first_name, initial LIMIT 20",
                           -1, &byName, nullptr);
        sqlite3_prepare_v2(db, "SELECT MAX(acct_no) FROM Family", -1, &maxAcct, nullptr);
        sqlite3_prepare_v2(db,
                           "INSERT INTO Family (start_date, facility_abbr, acct_no, is_inactive, reference_no, "
                           "entryfee_escrow, primary_lastname, primary_firstname1, primary_mailto, primary_address1, "
                           "primary_city) VALUES ('2024-09-01 00:00:00', 'MAI', ?, 0, ' ', 0, ?, 'Pat', ?, "
                           "'12 Main St', 'Riverside')",
                           -1, &family, nullptr);
        sqlite3_prepare_v2(db,
                           "INSERT INTO athletezt (family_no, facility_abbr, is_inactive, team_no, begin_date, "
                           "pay_code, last_name, first_name, ath_sex, ath_age, birth_date, reg_id, DoctorName) "
                           "VALUES (?, 'MAI', 0, 0, '2024-09-01 00:00:00', 'STD', ?, ?, 'F', 14, "
                           "'2010-05-14 00:00:00', ?, 'Dr Who')",
                           -1, &athlete, nullptr);
        for (const QString &l : lines) {
            if (!l.startsWith(QLatin1String("D1")))
                continue;
            const QByteArray last = l.mid(8, 20).trimmed().toUtf8(), first = l.mid(28, 20).trimmed().toUtf8(),
                             id = l.mid(69, 14).trimmed().toUtf8(), parent = (QByteArray("Parent") + first);
            exec(db, "BEGIN IMMEDIATE");
            sqlite3_bind_text(byId, 1, id.constData(), -1, SQLITE_TRANSIENT);
            while (sqlite3_step(byId) == SQLITE_ROW) {
            }
            sqlite3_reset(byId);
            sqlite3_bind_text(byName, 1, last.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(byName, 2, first.constData(), -1, SQLITE_TRANSIENT);
            while (sqlite3_step(byName) == SQLITE_ROW) {
            }
            sqlite3_reset(byName);
            sqlite3_step(maxAcct);
            const int acct = sqlite3_column_int(maxAcct, 0) + 1;
            sqlite3_reset(maxAcct);
            sqlite3_bind_int(family, 1, acct);
            sqlite3_bind_text(family, 2, parent.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(family, 3, parent.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(family);
            sqlite3_reset(family);
            sqlite3_bind_int64(athlete, 1, sqlite3_last_insert_rowid(db));
            sqlite3_bind_text(athlete, 2, last.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(athlete, 3, first.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(athlete, 4, id.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(athlete);
            sqlite3_reset(athlete);
            exec(db, "COMMIT");
        }
        for (sqlite3_stmt *s : {byId, byName, maxAcct, family, athlete})
            sqlite3_finalize(s);
        sqlite3_close(db);
    }
}

BENCHMARK(BM_ProgramImport)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_RawImport)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    QString club;
    std::vector<char *> rest = bench::takeClubOption(argc, argv, club);
    int restCount = int(rest.size());
    QCoreApplication app(restCount, rest.data());
    benchmark::Initialize(&restCount, rest.data());
    ui::ScriptedPrompter prompts;
    ui::setPrompter(&prompts);
    QTemporaryDir work;
    gWork = &work;
    qputenv("ZENTALLY_HOME", work.path().toLocal8Bit());
    try {
        if (club.isEmpty()) {
            club = work.filePath(QStringLiteral("BigClub.zdb"));
            bench::RealClubSize size;
            size.postings = 20000; // the import reads no postings
            std::printf("writing a large club to %s ...\n", qPrintable(club));
            bench::makeRealClub(club, size);
        }
        db::Database d(club, db::OpenMode::Exclusive);
        d.execute(QStringLiteral("INSERT OR IGNORE INTO PoolCodes (pool_abbr, pool_name) VALUES ('MAI', 'Main Pool')"));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_import_accounts: %s\n", e.what());
        return 1;
    }
    gClub = club;
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double a = reporter.medians["BM_ProgramImport"], b = reporter.medians["BM_RawImport"];
    std::printf("\nimporting %d new athletes: program %.0f ms, raw SQLite %.0f ms, ratio %.2f (goal at most 2)\n",
                kAthletes, a, b, b > 0 ? a / b : 0.0);
    if (!prompts.shown().isEmpty())
        std::fprintf(stderr, "a message box was shown: %s\n", qPrintable(prompts.shown().first().text));
    benchmark::Shutdown();
    return 0;
}
