// The DOS conversion of a club the size of make_club's (5,000 families,
// 12,000 swimmers, 250,000 transactions, split between open and closed-out
// periods) beside raw SQLite inserting the same rows into a new club
// database in one transaction, opened as the program opens it. Prints the
// ratio line of the medians of three runs of each (wall and CPU time).
// Run by hand:
//   build-dir/bench/bench_dos_conversion
#include "dos_conversion/conversion_run.h"
#include "fixtures/dos/dos_fixture.h"
#include "platform/db/database.h"
#include "schema/new_database.h"

#include "bench_support.h"
#include "raw_sqlite.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace zt;
namespace fx = zt::test::dos;

namespace {

constexpr int kFamilies = 5000, kSwimmers = 12000, kTransactions = 250000;

fx::DosData largeClub()
{
    fx::DosData d;
    auto &fam = d.rows["FAMILY"];
    for (int f = 1; f <= kFamilies; ++f)
        fam.append({{"code_no", QString::number(f)},
                    {"last_name", QStringLiteral("Family%1").arg(f)},
                    {"first_name", "John & Mary"},
                    {"Address", "1 Pool Lane"},
                    {"City", "Springfield"},
                    {"State", "IL"},
                    {"ZIP", "62701"},
                    {"harea", "217"},
                    {"hom_phon", "555-0101"},
                    {"cur_d", "125.50"},
                    {"act", "Y"}});
    auto &sw = d.rows["SWIMMER"];
    for (int s = 1; s <= kSwimmers; ++s)
        sw.append({{"code_no", QString::number((s - 1) % kFamilies + 1)},
                   {"swim_no", QString::number(s)},
                   {"last_name", "Swimmer"},
                   {"first_name", QStringLiteral("S%1").arg(s)},
                   {"Sex", "F"},
                   {"Birth", "20100615"},
                   {"group_no", "5"},
                   {"Regtype", "U"},
                   {"eth_city", "Q"}});
    for (int t = 0; t < kTransactions; ++t) {
        auto &rows = d.rows[t % 5 == 0 ? "TRAN87ON" : "TRANS"];
        rows.append({{"code_no", QString::number(t % kFamilies + 1)},
                     {"a", "D"},
                     {"post_dat", "20240105"},
                     {"entrydate", "20240105"},
                     {"Descript", "Monthly dues"},
                     {"charges", "45.00"},
                     {"taxch", "3.60"}});
    }
    d.rows["GROUP"] = {{{"grname", "Seniors"}, {"GrNum", "5"}, {"one_std", "50"}}};
    return d;
}

void check(int rc, sqlite3 *db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

// The same rows written straight through SQLite: one prepared insert per table, one transaction.
void rawInserts(const QString &path)
{
    sqlite3 *db = bench::openLikeProgram(QFile::encodeName(path).toStdString());
    check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
    sqlite3_stmt *fam = nullptr, *ath = nullptr, *tr = nullptr, *hi = nullptr;
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO Family (acct_no, primary_lastname, primary_firstname1, primary_address1, "
                             "primary_city, primary_state, primary_zip, primary_homephone, curbal_1) "
                             "VALUES (?,?,?,?,?,?,?,?,?)",
                             -1, &fam, nullptr),
          db);
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO AthleteZT (family_no, last_name, first_name, ath_sex, birth_date, "
                             "group_abbr, reg_type, ethnic_choice) VALUES (?,?,?,?,?,?,?,?)",
                             -1, &ath, nullptr),
          db);
    const char *moneySql = "INSERT INTO %s (family_no, posting_date, entered_date, trans_abbr, trans_description, "
                           "tax_amount, debit_amount, credit_amount) VALUES (?,?,?,?,?,?,?,?)";
    char sql[400];
    std::snprintf(sql, sizeof sql, moneySql, "\"Transaction\"");
    check(sqlite3_prepare_v2(db, sql, -1, &tr, nullptr), db);
    std::snprintf(sql, sizeof sql, moneySql, "History");
    check(sqlite3_prepare_v2(db, sql, -1, &hi, nullptr), db);
    for (int f = 1; f <= kFamilies; ++f) {
        const QByteArray last = QStringLiteral("Family%1").arg(f).toUtf8();
        sqlite3_bind_int(fam, 1, f);
        sqlite3_bind_text(fam, 2, last.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(fam, 3, "John", -1, SQLITE_STATIC);
        sqlite3_bind_text(fam, 4, "1 Pool Lane", -1, SQLITE_STATIC);
        sqlite3_bind_text(fam, 5, "Springfield", -1, SQLITE_STATIC);
        sqlite3_bind_text(fam, 6, "IL", -1, SQLITE_STATIC);
        sqlite3_bind_text(fam, 7, "62701", -1, SQLITE_STATIC);
        sqlite3_bind_text(fam, 8, "217-555-0101", -1, SQLITE_STATIC);
        sqlite3_bind_int64(fam, 9, 1255000);
        check(sqlite3_step(fam), db);
        sqlite3_reset(fam);
    }
    for (int s = 1; s <= kSwimmers; ++s) {
        const QByteArray first = QStringLiteral("S%1").arg(s).toUtf8();
        sqlite3_bind_int(ath, 1, (s - 1) % kFamilies + 1);
        sqlite3_bind_text(ath, 2, "Swimmer", -1, SQLITE_STATIC);
        sqlite3_bind_text(ath, 3, first.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ath, 4, "F", -1, SQLITE_STATIC);
        sqlite3_bind_text(ath, 5, "2010-06-15 00:00:00", -1, SQLITE_STATIC);
        sqlite3_bind_text(ath, 6, "G05", -1, SQLITE_STATIC);
        sqlite3_bind_text(ath, 7, "U", -1, SQLITE_STATIC);
        sqlite3_bind_int(ath, 8, 2);
        check(sqlite3_step(ath), db);
        sqlite3_reset(ath);
    }
    for (int t = 0; t < kTransactions; ++t) {
        sqlite3_stmt *s = t % 5 == 0 ? hi : tr;
        sqlite3_bind_int(s, 1, t % kFamilies + 1);
        sqlite3_bind_text(s, 2, "2024-01-05 00:00:00", -1, SQLITE_STATIC);
        sqlite3_bind_text(s, 3, "2024-01-05 00:00:00", -1, SQLITE_STATIC);
        sqlite3_bind_text(s, 4, "D", -1, SQLITE_STATIC);
        sqlite3_bind_text(s, 5, "Monthly dues", -1, SQLITE_STATIC);
        sqlite3_bind_int64(s, 6, 36000);
        sqlite3_bind_int64(s, 7, 486000);
        sqlite3_bind_int64(s, 8, 0);
        check(sqlite3_step(s), db);
        sqlite3_reset(s);
    }
    for (sqlite3_stmt *s : {fam, ath, tr, hi})
        sqlite3_finalize(s);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString source = dir.filePath("DOS");
    std::printf("Writing the DOS tables...\n");
    if (!fx::writeDosFolder(source, largeClub()))
        return 1;

    const QString converted = dir.filePath("Converted.zdb");
    dos::ConversionRequest request;
    request.sourceFolder = source;
    request.tables = dos::DosTablesIn(source, false);
    request.newDatabasePath = converted;
    request.stagingFolder = dir.filePath("work");
    const bench::Samples conversion = bench::timeRuns(
        bench::kRuns, [&] { QFile::remove(converted); },
        [&] {
            const dos::ConversionResult r = dos::ConvertDatabase(request);
            if (!r.ok) {
                std::fprintf(stderr, "conversion failed at %s: %s\n", qPrintable(r.failedStep), qPrintable(r.message));
                std::exit(1);
            }
        });

    // The raw side starts from a new club database made beforehand, outside the timing.
    const QString raw = dir.filePath("Raw.zdb");
    const bench::Samples rawRuns = bench::timeRuns(
        bench::kRuns,
        [&] {
            QFile::remove(raw);
            std::unique_ptr<db::Database> made;
            if (!CreateNewDataDatabase(raw, made))
                std::exit(1);
        },
        [&] { rawInserts(raw); });
    std::printf("DOS conversion of %d families, %d swimmers, %d transactions beside raw SQLite inserting the same "
                "rows, medians of %d runs:\n",
                kFamilies, kSwimmers, kTransactions, bench::kRuns);
    bench::printRatio("DOS conversion", conversion.median(), rawRuns.median(), bench::kGoal);
    return 0;
}
