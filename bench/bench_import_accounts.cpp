// Importing a 10,000-athlete roster into the large club, beside raw SQLite
// doing the same reads and writes through its C API in one transaction:
//   add     every athlete new, looked up by identifier and by name, then
//           added with a new account (the account choice answered at once,
//           as by a user who adds every athlete to a new account);
//   update  10,000 of the club's own athletes, each matched by its
//           registration identifier and brought up to date from the roster.
// The club is opened alone (single-user), as a club's only workstation
// opens it, and shared, as one of several workstations opens it (the
// program's side only: its time beside the single-user road's, goal 3). On
// the shared road the add runs twice: with its account choice answered at
// once (its adds land in the scan's short batches, goal 3), and as the
// import window runs it, where the choice asks the user for every new
// athlete and the batch is committed before each question (1,000 athletes:
// the cost per question is printed, beside which the user's answer is
// long). Both sides first bring the athletes' stored match keys up to date,
// as the program does before every import. On the shared road another
// workstation tries a read every 50 ms (read_probe.h); the lines "...:
// longest read refused at another workstation N ms" give the longest time
// such a read could not be had. Five runs of each; the ratios are of the medians, of
// CPU time (the goal) and of wall time; the time per athlete and the program's peak memory are printed beside them. Run
// by hand: build-dir/bench/bench_import_accounts [--club=path] (without --club it writes a large club of its own first;
// make_club with four times its sizes gives the 4x club).
#include "bench_support.h"
#include "import/accounts/import_scan.h"
#include "interchange/interchange_builder.h"
#include "platform/db/database.h"
#include "platform/prompt/scripted_prompter.h"
#include "raw_sqlite.h"
#include "read_probe.h"
#include "real_club.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <unistd.h>
#include <vector>

using namespace zt;

namespace {

static_assert(bench::kClubPageCacheKiB == db::ClubPageCacheKiB);

constexpr int kAthletes = 10000;
constexpr double kGoal = 1.5;       // program CPU time at most 1.5 times raw SQLite's
constexpr double kSharedGoal = 3.0; // the shared road at most 3 times the single-user road's wall time
const QDate kToday(2024, 9, 1);
QString gClub;
QTemporaryDir *gWork = nullptr;
double gProgramPeakMb = 0;

// ---------------------------------------------------------------------------
// The rosters

// One athlete of a roster: what the D1, D2, D5, D6 and DB lines carry.
struct RosterAthlete
{
    QString sex, last, first, regId;
};

QStringList rosterOf(const QList<RosterAthlete> &athletes)
{
    test::InterchangeBuilder b(InterchangeKind::Ob3);
    b.ob3A1(3, QStringLiteral("WIN-SX 2.1"));
    b.line(QStringLiteral("C1"), {{3, QStringLiteral("RIV")}, {8, QStringLiteral("Riverside")}});
    for (const RosterAthlete &a : athletes) {
        b.line(QStringLiteral("D1"),
               {{3, a.sex}, {9, a.last}, {29, a.first}, {70, a.regId}, {89, QStringLiteral("05142010")}});
        b.line(QStringLiteral("D2"), {{3, QStringLiteral("12 Main St")}, {63, QStringLiteral("Riverside")}});
        b.line(QStringLiteral("D5"), {{3, QStringLiteral("Pat ") + a.last}});
        b.line(QStringLiteral("D6"), {{3, QStringLiteral("Dr Who")}});
        b.line(QStringLiteral("DB"), {{3, QStringLiteral("Parent ") + a.last}, {23, QStringLiteral("Pat")}});
    }
    return b.lines();
}

// `count` new athletes: 700 last names, every first name its own.
QStringList newAthletes(int count)
{
    QList<RosterAthlete> athletes;
    for (int i = 0; i < count; ++i)
        athletes.append({QStringLiteral("F"), QStringLiteral("Imported%1").arg(i % 700),
                         QStringLiteral("First%1").arg(i), QStringLiteral("ID%1").arg(i)});
    return rosterOf(athletes);
}

const QStringList &newRoster()
{
    static const QStringList lines = newAthletes(kAthletes);
    return lines;
}

// The first 1,000 new athletes: the shared road's add with a question for
// every athlete, each committed on its own (no batch is held open while a
// dialog waits), is timed on these.
constexpr int kAskedAdds = 1000;
const QStringList &askedAddRoster()
{
    static const QStringList lines = newAthletes(kAskedAdds);
    return lines;
}

// The first 10,000 athletes of the club (with a registration identifier).
QStringList gKnownRoster;

// ---------------------------------------------------------------------------
// The program

// A fresh copy of the club for one run, on the disk before the run starts:
// otherwise the first commit of the run, whichever road it is, waits for the
// whole copy to be written out (a gigabyte at sixteen times the large club).
QString freshCopy()
{
    const QString path = gWork->filePath(QStringLiteral("run.zdb"));
    QFile::remove(path);
    QFile::remove(path + QStringLiteral(".lck"));
    QFile::copy(gClub, path);
    QFile copy(path);
    if (!copy.open(QIODevice::ReadOnly) || ::fsync(copy.handle()) != 0)
        std::fprintf(stderr, "cannot write the copy of the club out: %s\n", qPrintable(path));
    return path;
}

// The longest a read at another workstation was refused during each run
// on the shared road (read_probe.h), in ms, by the road.
std::map<std::string, std::vector<qint64>> gRefusedMs;

// `asked`: the account choice stands for a dialog that waits for the user.
// On the shared road another workstation tries a read every 50 ms.
void runProgram(benchmark::State &state, const QStringList &lines, ImportOption option, qsizetype expected,
                db::OpenMode mode = db::OpenMode::Exclusive, bool asked = false)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString copy = freshCopy();
        db::Database club(copy, mode);
        club.setPageCache(db::ClubPageCacheKiB);
        bench::resetPeakMemory();
        std::optional<bench::ReadProbe> other;
        if (mode == db::OpenMode::Shared)
            other.emplace(copy);
        state.ResumeTiming();
        ImportScanInput input{lines, QStringLiteral("RIV"), option,
                              ImportSettings{QStringLiteral("SX"), false, false, 0, kToday}, asked};
        const ImportScanResult r =
            RunAccountImportScan(club, input, [&club](const ImportAthleteRecord &rec, const ImportSettings &s) {
                NewAthleteChoice c;
                c.facility = QStringLiteral("MAI");
                AddImportedAthlete(club, rec, c, s);
                return ChoiceOutcome::Added;
            });
        state.PauseTiming();
        if (other)
            gRefusedMs[option == ImportOption::UpdateOnly ? "account import Update, shared"
                           : asked                        ? "account import Add, shared, every athlete asked"
                                                          : "account import Add, shared"]
                .push_back(other->stop());
        gProgramPeakMb = std::max(gProgramPeakMb, bench::peakMemoryMb());
        if (r.added + r.updated != expected)
            state.SkipWithError("not every athlete was imported");
        state.ResumeTiming();
    }
}

void BM_ProgramAdd(benchmark::State &state)
{
    runProgram(state, newRoster(), ImportOption::AddAndUpdate, kAthletes);
}

void BM_ProgramUpdate(benchmark::State &state)
{
    runProgram(state, gKnownRoster, ImportOption::UpdateOnly, kAthletes);
}

void BM_SharedAdd(benchmark::State &state)
{
    runProgram(state, newRoster(), ImportOption::AddAndUpdate, kAthletes, db::OpenMode::Shared);
}

void BM_SharedAddAsked(benchmark::State &state)
{
    runProgram(state, askedAddRoster(), ImportOption::AddAndUpdate, kAskedAdds, db::OpenMode::Shared, true);
}

void BM_SharedUpdate(benchmark::State &state)
{
    runProgram(state, gKnownRoster, ImportOption::UpdateOnly, kAthletes, db::OpenMode::Shared);
}

// ---------------------------------------------------------------------------
// Raw SQLite

void exec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "raw SQLite: %s in %s\n", error, sql);
        sqlite3_free(error);
    }
}

sqlite3_stmt *prepare(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
        std::fprintf(stderr, "raw SQLite: %s in %s\n", sqlite3_errmsg(db), sql);
    return s;
}

void bindText(sqlite3_stmt *s, int at, const QByteArray &text)
{
    sqlite3_bind_text(s, at, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

void step(sqlite3_stmt *s)
{
    while (sqlite3_step(s) == SQLITE_ROW) {
    }
    sqlite3_reset(s);
}

// A field of a fixed-column line, trimmed, as UTF-8.
QByteArray field(const QString &line, int first, int width)
{
    return QStringView(line).mid(first - 1, width).trimmed().toUtf8();
}

// The look-ups of the match, as the program makes them; true when the
// athlete is in the club (by identifier with its last name and sex).
struct RawLookups
{
    sqlite3_stmt *byId, *byName, *account;

    qint64 match(const QByteArray &regKey, const QByteArray &lastKey, const QByteArray &firstKey, const QByteArray &sex,
                 qint64 &familyNo)
    {
        qint64 athNo = 0;
        if (!regKey.isEmpty()) {
            bindText(byId, 1, regKey);
            if (sqlite3_step(byId) == SQLITE_ROW
                && QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(byId, 2))) == lastKey
                && QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(byId, 3))) == sex) {
                athNo = sqlite3_column_int64(byId, 0);
                familyNo = sqlite3_column_int64(byId, 1);
            }
            sqlite3_reset(byId);
        }
        if (athNo == 0) {
            bindText(byName, 1, lastKey);
            bindText(byName, 2, firstKey);
            while (sqlite3_step(byName) == SQLITE_ROW) {
                if (athNo == 0 && QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(byName, 3))) == sex) {
                    athNo = sqlite3_column_int64(byName, 0);
                    familyNo = sqlite3_column_int64(byName, 1);
                }
            }
            sqlite3_reset(byName);
        }
        if (athNo > 0 && familyNo > 0) {
            sqlite3_bind_int64(account, 1, familyNo);
            step(account);
        }
        return athNo;
    }
};

// The family columns a new account gets (text ones after the first six).
const char *const kFamilyInsert =
    "INSERT INTO Family (start_date, facility_abbr, acct_no, is_inactive, reference_no, entryfee_escrow, "
    "primary_lastname, Primary_lastname2, primary_firstname1, Primary_firstname2, primary_MailTo, "
    "primary_address1, primary_address2, primary_city, primary_state, primary_zip, primary_country, primary_email, "
    "primary_homephone, primary_offphone, primary_faxphone, sec_lastname, sec_firstname1, sec_firstname2, "
    "sec_MailTo, sec_address1, sec_address2, sec_city, sec_state, sec_zip, sec_country, sec_email, sec_homephone, "
    "sec_offphone, sec_faxphone, primary_cellphone, primary_offphonep2, primary_cellphonep2, sec_cellphone, "
    "sec_offphonep2, sec_cellphonep2, primary_emailp2, sec_emailp2) VALUES ('2024-09-01 00:00:00', 'MAI', ?1, 0, "
    "' ', 0, ?2, '', ?3, '', ?4, ?5, '', ?6, '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', "
    "'', '', '', '', '', '', '', '', '', '', '', '')";

// The athlete columns a new athlete gets.
const char *const kAthleteInsert =
    "INSERT INTO athletezt (family_no, facility_abbr, is_inactive, team_no, begin_date, pay_code, sxgroup_abbr, "
    "sxsubgroup_abbr, last_name, first_name, Initial, Pref_name, ath_sex, ath_age, birth_date, middle_name, "
    "ath_email, ath_phone, class_year, reg_id, citizen_of, school_name, DoctorName, DoctorPhone, EmerContact, "
    "EmerPhone, MedCondition, Medication, last_name_key, first_name_key, reg_id_key, CusPrompt1, CusPrompt2, "
    "CusPrompt3, is_Blind, is_Deaf, has_Physicaldisab, is_Cognitive, is_FinaFed, dual_citizen, hsgrad_year) "
    "VALUES (?1, 'MAI', 0, 0, '2024-09-01 00:00:00', 'STD', '', '', ?2, ?3, '', '', ?4, 14, "
    "'2010-05-14 00:00:00', '', '', '', '', ?5, '', '', ?6, '', '', '', '', '', ?7, ?8, ?9, '', '', '', 0, 0, 0, "
    "0, 0, 0, 0)";

void runRaw(benchmark::State &state, const QStringList &lines, bool update)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray path = freshCopy().toUtf8();
        sqlite3 *db = bench::openLikeProgram(path.toStdString());
        sqlite3_create_function_v2(db, "ucase", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, bench::rawUcase,
                                   nullptr, nullptr, nullptr);
        state.ResumeTiming();
        exec(db, "BEGIN IMMEDIATE");
        exec(db,
             "UPDATE athletezt SET last_name_key = ucase(trim(last_name)), first_name_key = "
             "ucase(trim(first_name)), reg_id_key = ucase(trim(reg_id)) WHERE last_name_key IS NOT "
             "ucase(trim(last_name)) COLLATE BINARY OR first_name_key IS NOT ucase(trim(first_name)) COLLATE "
             "BINARY OR reg_id_key IS NOT ucase(trim(reg_id)) COLLATE BINARY");
        RawLookups find{prepare(db,
                                "SELECT ath_no, family_no, last_name_key, ath_sex FROM athletezt WHERE "
                                "reg_id_key = ? ORDER BY ath_no LIMIT 1"),
                        prepare(db,
                                "SELECT ath_no, family_no, initial, ath_sex FROM athletezt WHERE last_name_key "
                                "= ? AND first_name_key = ? ORDER BY initial IS NOT NULL, ucase(trim(initial)), "
                                "ath_no"),
                        prepare(db, "SELECT acct_no FROM family WHERE family_no = ?")};
        sqlite3_stmt *maxAcct = prepare(db, "SELECT MAX(acct_no) FROM Family");
        sqlite3_stmt *family = prepare(db, kFamilyInsert);
        sqlite3_stmt *athlete = prepare(db, kAthleteInsert);
        sqlite3_stmt *hasFamily = prepare(db, "SELECT 1 FROM family WHERE family_no = ?");
        sqlite3_stmt *familyUpdate =
            prepare(db,
                    "UPDATE Family SET primary_lastname = ?, primary_firstname1 = ?, primary_MailTo = ?, "
                    "primary_address1 = ?, primary_city = ? WHERE family_no = ?");
        sqlite3_stmt *athleteUpdate =
            prepare(db,
                    "UPDATE athletezt SET ath_sex = ?, birth_date = '2010-05-14 00:00:00', ath_age = 14, "
                    "reg_id = ?, DoctorName = ?, reg_id_key = ?, is_Blind = 0, is_Deaf = 0, "
                    "has_Physicaldisab = 0, is_Cognitive = 0, is_FinaFed = 0, dual_citizen = 0, hsgrad_year = 0 "
                    "WHERE ath_no = ?");
        qsizetype imported = 0;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString &l = lines[i];
            if (!l.startsWith(QLatin1String("D1")))
                continue;
            // The athlete's lines: D1, D2, D5, D6, DB.
            const QString &d2 = lines[i + 1], &d5 = lines[i + 2], &d6 = lines[i + 3], &dB = lines[i + 4];
            const QByteArray sex = field(l, 3, 1), last = field(l, 9, 20), first = field(l, 29, 20),
                             regId = field(l, 70, 14), address = field(d2, 3, 30), city = field(d2, 63, 20),
                             mailTo = field(d5, 3, 40), doctor = field(d6, 3, 30), parent = field(dB, 3, 20),
                             parentFirst = field(dB, 23, 20);
            const QByteArray lastKey = QString::fromUtf8(last).toUpper().toUtf8(),
                             firstKey = QString::fromUtf8(first).toUpper().toUtf8(),
                             regKey = QString::fromUtf8(regId).toUpper().toUtf8();
            qint64 familyNo = 0;
            const qint64 athNo = find.match(regKey, lastKey, firstKey, sex, familyNo);
            if (update) {
                if (athNo == 0)
                    continue;
                sqlite3_bind_int64(hasFamily, 1, familyNo);
                step(hasFamily);
                bindText(familyUpdate, 1, parent);
                bindText(familyUpdate, 2, parentFirst);
                bindText(familyUpdate, 3, mailTo);
                bindText(familyUpdate, 4, address);
                bindText(familyUpdate, 5, city);
                sqlite3_bind_int64(familyUpdate, 6, familyNo);
                step(familyUpdate);
                bindText(athleteUpdate, 1, sex);
                bindText(athleteUpdate, 2, regId);
                bindText(athleteUpdate, 3, doctor);
                bindText(athleteUpdate, 4, regKey);
                sqlite3_bind_int64(athleteUpdate, 5, athNo);
                step(athleteUpdate);
            } else {
                if (athNo != 0)
                    continue;
                sqlite3_step(maxAcct);
                const qint64 acct = sqlite3_column_int64(maxAcct, 0) + 1;
                sqlite3_reset(maxAcct);
                sqlite3_bind_int64(family, 1, acct);
                bindText(family, 2, parent);
                bindText(family, 3, parentFirst);
                bindText(family, 4, mailTo);
                bindText(family, 5, address);
                bindText(family, 6, city);
                step(family);
                sqlite3_bind_int64(athlete, 1, sqlite3_last_insert_rowid(db));
                bindText(athlete, 2, last);
                bindText(athlete, 3, first);
                bindText(athlete, 4, sex);
                bindText(athlete, 5, regId);
                bindText(athlete, 6, doctor);
                bindText(athlete, 7, lastKey);
                bindText(athlete, 8, firstKey);
                bindText(athlete, 9, regKey);
                step(athlete);
            }
            ++imported;
        }
        exec(db, "COMMIT");
        for (sqlite3_stmt *s :
             {find.byId, find.byName, find.account, maxAcct, family, athlete, hasFamily, familyUpdate, athleteUpdate})
            sqlite3_finalize(s);
        sqlite3_close(db);
        if (imported != kAthletes)
            state.SkipWithError("not every athlete was imported");
    }
}

void BM_RawAdd(benchmark::State &state)
{
    runRaw(state, newRoster(), false);
}

void BM_RawUpdate(benchmark::State &state)
{
    runRaw(state, gKnownRoster, true);
}

#define IMPORT_BENCHMARK(fn) BENCHMARK(fn)->Unit(benchmark::kMillisecond)->Iterations(1)->ReportAggregatesOnly(true)
IMPORT_BENCHMARK(BM_ProgramAdd);
IMPORT_BENCHMARK(BM_RawAdd);
IMPORT_BENCHMARK(BM_ProgramUpdate);
IMPORT_BENCHMARK(BM_RawUpdate);
IMPORT_BENCHMARK(BM_SharedAdd);
IMPORT_BENCHMARK(BM_SharedUpdate);
IMPORT_BENCHMARK(BM_SharedAddAsked);

} // namespace

int main(int argc, char **argv)
{
    QString club;
    std::vector<char *> rest = bench::takeClubOption(argc, argv, club);
    int restCount = int(rest.size());
    QCoreApplication app(restCount, rest.data());
    zt::bench::initialize(restCount, rest.data());
    ui::ScriptedPrompter prompts;
    ui::setPrompter(&prompts);
    QTemporaryDir work;
    gWork = &work;
    qputenv("ZENTALLY_HOME", work.path().toLocal8Bit());
    qint64 clubAthletes = 0;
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
        clubAthletes = d.scalar(QStringLiteral("SELECT COUNT(*) FROM athletezt")).toLongLong();
        const db::ResultSet known = d.select(
            QStringLiteral("SELECT ath_sex, last_name, first_name, reg_id FROM athletezt WHERE reg_id IS NOT NULL "
                           "ORDER BY ath_no LIMIT %1")
                .arg(kAthletes));
        QList<RosterAthlete> athletes;
        for (const QVariantList &r : known.rows)
            athletes.append({r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString()});
        gKnownRoster = rosterOf(athletes);
        if (athletes.size() < kAthletes)
            std::fprintf(stderr, "the club has only %lld athletes with an identifier\n", qlonglong(athletes.size()));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_import_accounts: %s\n", e.what());
        return 1;
    }
    gClub = club;
    bench::RatioReporter reporter;
    zt::bench::runRounds(reporter);
    std::printf("\nclub of %lld athletes, roster of %d athletes, medians of %d runs\n", qlonglong(clubAthletes),
                kAthletes, bench::kRuns);
    for (const char *kind : {"Add", "Update"}) {
        const std::string program = std::string("BM_Program") + kind, raw = std::string("BM_Raw") + kind;
        const double cpu = reporter.median(program).cpuMs, rawCpu = reporter.median(raw).cpuMs;
        const double wall = reporter.median(program).wallMs, rawWall = reporter.median(raw).wallMs;
        std::printf("%-6s program %.0f ms CPU (%.3f ms per athlete), %.0f ms wall; raw SQLite %.0f ms CPU, %.0f ms "
                    "wall; ratio %.2f CPU (goal at most %.1f), %.2f wall\n",
                    kind, cpu, cpu / kAthletes, wall, rawCpu, rawWall, rawCpu > 0 ? cpu / rawCpu : 0.0, kGoal,
                    rawWall > 0 ? wall / rawWall : 0.0);
    }
    // The shared road beside the single-user one, per athlete.
    for (const char *kind : {"Add", "Update"}) {
        const bench::Timing shared = reporter.median(std::string("BM_Shared") + kind),
                            alone = reporter.median(std::string("BM_Program") + kind);
        if (!shared.valid() || !alone.valid())
            continue;
        const double perShared = shared.wallMs / kAthletes, perAlone = alone.wallMs / kAthletes;
        std::printf("%-6s shared %.0f ms wall for %d athletes (%.3f ms per athlete), single-user %.3f ms per "
                    "athlete; ratio %.2f (goal at most %.1f: %s)\n",
                    kind, shared.wallMs, kAthletes, perShared, perAlone, perShared / perAlone, kSharedGoal,
                    perShared <= kSharedGoal * perAlone ? "within goal" : "OVER GOAL");
    }
    for (auto &[name, refused] : gRefusedMs) {
        std::sort(refused.begin(), refused.end());
        std::printf("%s: longest read refused at another workstation %lld ms\n", name.c_str(),
                    static_cast<long long>(refused[refused.size() / 2]));
    }
    // Each athlete asked about is committed before the next question.
    if (const bench::Timing asked = reporter.median("BM_SharedAddAsked"); asked.valid())
        std::printf("Add    shared, every athlete asked: %.0f ms wall for %d athletes (%.3f ms per question)\n",
                    asked.wallMs, kAskedAdds, asked.wallMs / kAskedAdds);
    std::printf("program's peak memory during an import: %.0f MB\n", gProgramPeakMb);
    if (!prompts.shown().isEmpty())
        std::fprintf(stderr, "a message box was shown: %s\n", qPrintable(prompts.shown().first().text));
    benchmark::Shutdown();
    return 0;
}
