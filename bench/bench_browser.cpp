// Account browser timing on a large club: opening the browser (the account
// query and the first screen of both grids) and moving through 1,000
// accounts, each beside raw SQLite reading the same rows.
//   bench_browser [--benchmark_...]   (runs offscreen; builds its club first)
#include "accounts/account_browser.h"
#include "accounts/browser_grids.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/grid/frozen_columns_view.h"
#include "platform/ui/prompter.h"
#include "schema/new_database.h"
#include "schema/system_db.h"
#include "shell/code_lists.h"
#include "shell/connection.h"
#include "shell/globals.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kAccounts = 5000;
constexpr int kAthletes = 12000;
constexpr int kPostingsPerAccount = 20;
constexpr int kScreenRows = 40;

QTemporaryDir *gDir = nullptr;

// A club database of the real layout with kAccounts accounts, kAthletes
// athletes and their postings, opened as gDataDB.
void buildClub()
{
    gDir = new QTemporaryDir;
    qputenv("ZENTALLY_HOME", gDir->path().toLocal8Bit());
    std::unique_ptr<zt::db::Database> db;
    if (!zt::CreateNewDataDatabase(gDir->filePath(QStringLiteral("Large.zdb")), db))
        qFatal("cannot create the club database");
    static const char *const last[] = {"Smith",  "Jones",  "Brown",  "Garcia",   "Miller", "Davis",
                                       "Wilson", "Moore",  "Taylor", "Anderson", "Thomas", "Jackson",
                                       "White",  "Harris", "Martin", "Thompson", "Young",  "Allen",
                                       "King",   "Wright", "Scott",  "Green",    "Baker"};
    static const char *const first[] = {"Pat", "Sam", "Alex",  "Jo",  "Chris",
                                        "Kim", "Lee", "Robin", "Max", "Ann"};
    QRandomGenerator rng(7);
    zt::db::Transaction tx(*db);
    zt::db::Statement fam(
        *db, QStringLiteral("INSERT INTO Family (acct_no, primary_lastname, primary_firstname1, "
                            "primary_firstname2, primary_city, primary_email, facility_abbr, "
                            "is_inactive, entryfee_escrow, prevbal_1) VALUES (?,?,?,?,?,?,?,?,?,?)"));
    for (int a = 1; a <= kAccounts; ++a) {
        const QString ln = QString::fromLatin1(last[rng.bounded(23)]) + QString::number(a % 97);
        fam.bindAll({a, ln, QString::fromLatin1(first[rng.bounded(10)]),
                     QString::fromLatin1(first[rng.bounded(10)]), QStringLiteral("City %1").arg(a % 50),
                     QStringLiteral("m%1@example.org").arg(a), QStringLiteral("B"), rng.bounded(10) == 0,
                     qint64(rng.bounded(100)) * 10000, qint64(rng.bounded(50000)) * 100})
            .execute();
    }
    zt::db::Statement ath(
        *db, QStringLiteral("INSERT INTO AthleteZT (family_no, last_name, first_name, ath_sex, "
                            "birth_date, ath_Age, group_abbr, facility_abbr) VALUES (?,?,?,?,?,?,?,?)"));
    for (int i = 0; i < kAthletes; ++i) {
        const int family = 1 + int(rng.bounded(kAccounts));
        ath.bindAll({family, QString::fromLatin1(last[rng.bounded(23)]),
                     QString::fromLatin1(first[rng.bounded(10)]),
                     rng.bounded(2) ? QStringLiteral("M") : QStringLiteral("F"),
                     QDate(2005, 1, 1).addDays(rng.bounded(5000)), 10, QStringLiteral("G"),
                     QStringLiteral("B")})
            .execute();
    }
    zt::db::Statement tran(
        *db, QStringLiteral("INSERT INTO \"Transaction\" (family_no, trans_abbr, posting_date, "
                            "trans_description, debit_amount, credit_amount) VALUES (?,?,?,?,?,?)"));
    static const char *const codes[] = {"D", "E", "T", "S", "N", "B"};
    for (int a = 1; a <= kAccounts; ++a)
        for (int p = 0; p < kPostingsPerAccount; ++p)
            tran.bindAll({a, QString::fromLatin1(codes[rng.bounded(6)]),
                          QDate(2024, 1, 1).addDays(rng.bounded(300)), QStringLiteral("Posting"),
                          qint64(rng.bounded(20000)) * 100, qint64(rng.bounded(5000)) * 100})
                .execute();
    tx.commit();
    zt::gDataDB = std::move(db);
    zt::gSysDB = std::make_unique<zt::db::Database>(
        zt::db::Database::create(gDir->filePath(QStringLiteral("ZentallySys.db"))));
    zt::CreateSysLocalOptionsTable(*zt::gSysDB);
    zt::LoadCodeLists(*zt::gDataDB);
}

// Reads what the screen shows: the first rows' cells of a grid.
void readScreen(const zt::KeyedQueryModel &model, int fromRow)
{
    const int last = std::min(model.rowCount(), fromRow + kScreenRows);
    for (int r = fromRow; r < last; ++r)
        for (int c = 0; c < model.columnCount(); ++c)
            benchmark::DoNotOptimize(model.cellText(r, c));
}

void BM_BrowserOpen(benchmark::State &state)
{
    for (auto _ : state) {
        zt::gCurAccount = 0;
        auto *browser = new zt::frmFamily(*zt::gDataDB, zt::gSysDB.get());
        readScreen(browser->familyModel(), 0);
        readScreen(browser->lowerModel(), 0);
        state.PauseTiming();
        browser->close();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BrowserOpen)->Unit(benchmark::kMillisecond);

// The same rows straight from SQLite: the ordered account list, the first
// screen of accounts and the first account's athletes.
void BM_RawOpen(benchmark::State &state)
{
    sqlite3 *h = zt::gDataDB->handle();
    for (auto _ : state) {
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(h,
                           "SELECT family_no, primary_lastname FROM Family WHERE family_no <> 0 "
                           "ORDER BY primary_lastname, primary_firstname1",
                           -1, &s, nullptr);
        qint64 firstKey = 0;
        int rows = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            if (rows++ == 0)
                firstKey = sqlite3_column_int64(s, 0);
            benchmark::DoNotOptimize(sqlite3_column_text(s, 1));
        }
        sqlite3_finalize(s);
        sqlite3_prepare_v2(h,
                           "SELECT * FROM Family WHERE family_no <> 0 ORDER BY primary_lastname, "
                           "primary_firstname1 LIMIT 40",
                           -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(s); ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(s, c));
        sqlite3_finalize(s);
        sqlite3_prepare_v2(
            h, "SELECT * FROM AthleteZT WHERE ath_no <> 0 AND family_no = ? ORDER BY last_name, first_name",
            -1, &s, nullptr);
        sqlite3_bind_int64(s, 1, firstKey);
        while (sqlite3_step(s) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(s); ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(s, c));
        sqlite3_finalize(s);
    }
}
BENCHMARK(BM_RawOpen)->Unit(benchmark::kMillisecond);

// Moving down 1,000 accounts: each move rebuilds the athletes below and the
// screen is read.
void BM_BrowserWalk1000(benchmark::State &state)
{
    zt::gCurAccount = 0;
    auto *browser = new zt::frmFamily(*zt::gDataDB, zt::gSysDB.get());
    for (auto _ : state) {
        for (int r = 0; r < 1000; ++r) {
            browser->selectFamilyRow(r);
            readScreen(browser->familyModel(), std::max(0, r - kScreenRows + 1));
            readScreen(browser->lowerModel(), 0);
        }
    }
    browser->close();
    QApplication::processEvents();
}
BENCHMARK(BM_BrowserWalk1000)->Unit(benchmark::kMillisecond);

void BM_RawWalk1000(benchmark::State &state)
{
    sqlite3 *h = zt::gDataDB->handle();
    std::vector<qint64> keys;
    {
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(h,
                           "SELECT family_no FROM Family WHERE family_no <> 0 ORDER BY primary_lastname, "
                           "primary_firstname1",
                           -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW)
            keys.push_back(sqlite3_column_int64(s, 0));
        sqlite3_finalize(s);
    }
    sqlite3_stmt *fam = nullptr, *ath = nullptr;
    sqlite3_prepare_v2(h, "SELECT * FROM Family WHERE family_no = ?", -1, &fam, nullptr);
    sqlite3_prepare_v2(
        h, "SELECT * FROM AthleteZT WHERE ath_no <> 0 AND family_no = ? ORDER BY last_name, first_name", -1,
        &ath, nullptr);
    for (auto _ : state) {
        for (int r = 0; r < 1000; ++r) {
            for (sqlite3_stmt *s : {fam, ath}) {
                sqlite3_bind_int64(s, 1, keys[size_t(r)]);
                while (sqlite3_step(s) == SQLITE_ROW)
                    for (int c = 0; c < sqlite3_column_count(s); ++c)
                        benchmark::DoNotOptimize(sqlite3_column_text(s, c));
                sqlite3_reset(s);
            }
        }
    }
    sqlite3_finalize(fam);
    sqlite3_finalize(ath);
}
BENCHMARK(BM_RawWalk1000)->Unit(benchmark::kMillisecond);

// Every box is answered at once: a benchmark never waits for a user.
class SilentPrompter final : public zt::ui::Prompter
{
public:
    zt::ui::Button message(const zt::ui::MessageRequest &) override { return zt::ui::Button::Ok; }
    std::optional<QString> input(const zt::ui::InputRequest &) override { return std::nullopt; }
    std::optional<QString> file(const zt::ui::FileRequest &) override { return std::nullopt; }
    std::optional<QString> folder(const zt::ui::FolderRequest &) override { return std::nullopt; }
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SilentPrompter prompter;
    zt::ui::setPrompter(&prompter);
    benchmark::Initialize(&argc, argv);
    buildClub();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    zt::gDataDB.reset();
    zt::gSysDB.reset();
    zt::ui::setPrompter(nullptr);
    delete gDir;
    return 0;
}
