// Charging a 5,000-swimmer meet's entry fees to the accounts of the large
// club: building the fee list from the meet file (one athlete look-up per
// swimmer), and posting it (one charge and one balance update per swimmer,
// one database transaction) beside raw SQLite doing the same look-ups and
// writes. Prints the times and the posting's ratio (goal at most 1.5), and
// the longest a read at another workstation was refused while the posting
// ran on a shared open of the club. Run by hand:
// build-dir/bench/bench_entry_fees [--club=path]
#include "bench_support.h"
#include "core/lookups.h"
#include "import/entry_fees/fee_list.h"
#include "import/entry_fees/fee_posting.h"
#include "interchange/interchange_builder.h"
#include "platform/db/database.h"
#include "platform/db/money.h"
#include "platform/prompt/scripted_prompter.h"
#include "raw_sqlite.h"
#include "read_probe.h"
#include "real_club.h"
#include "shell/code_lists.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace zt;

namespace {

constexpr int kSwimmers = 5000;
QString gClub;
QTemporaryDir *gWork = nullptr;
QList<qint32> gAccounts;    // the account numbers the swimmers belong to
QString gCode;              // the entry-fee category's code
QStringList gMeet;          // the meet file's lines
FeeList gList;              // the fee list built from it
QHash<QString, qint32> gBy; // first name -> account number

// A fresh copy of the large club for one posting.
QString freshCopy()
{
    const QString path = gWork->filePath(QStringLiteral("run.zdb"));
    QFile::remove(path);
    QFile::remove(path + QStringLiteral(".lck"));
    QFile::copy(gClub, path);
    return path;
}

void makeMeet()
{
    test::InterchangeBuilder b(InterchangeKind::Ob3);
    b.ob3A1(2).line(QStringLiteral("B1"), {{3, QStringLiteral("Big Meet")}});
    b.line(QStringLiteral("C1"), {{3, QStringLiteral("RSC")}});
    for (int i = 0; i < kSwimmers; ++i) {
        const QString number = QString::number(i).rightJustified(5, u'0');
        const QString key = QStringLiteral("F") + number + QStringLiteral("Swimm");
        b.line(QStringLiteral("D1"),
               {{3, QStringLiteral("F")},
                {4, number},
                {9, QStringLiteral("Swimmer")},
                {29, QStringLiteral("First") + number}});
        for (int e = 1; e <= 3; ++e)
            b.line(QStringLiteral("E1"), {{3, key}, {33, QStringLiteral("  6.00")}, {39, QString::number(e)}});
        gBy.insert(QStringLiteral("First") + number, gAccounts[i % gAccounts.size()]);
    }
    gMeet = b.lines();
}

EntryFeeOptions options()
{
    EntryFeeOptions o;
    o.fileType = QStringLiteral("OB3");
    o.maker = QStringLiteral("SX");
    o.teamAbbr = QStringLiteral("RSC");
    o.surcharge = Money::fromCents(500);
    o.processFee = Money::fromCents(150);
    return o;
}

FeeList buildList()
{
    return BuildSwimmingFeeList(gMeet, options(),
                                [](const QString &, const QString &, const QString &first, const QString &,
                                   const QString &) { return std::optional<qint32>(gBy.value(first.trimmed())); });
}

void BM_BuildList(benchmark::State &state)
{
    for (auto _ : state) {
        const FeeList list = buildList();
        if (list.rows.size() != kSwimmers)
            state.SkipWithError("not every swimmer has a row");
    }
}

void BM_Post_Layer(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        db::Database club(freshCopy(), db::OpenMode::Exclusive);
        club.setPageCache(db::ClubPageCacheKiB);
        state.ResumeTiming();
        const FeePostingResult r = PostEntryFees(
            club, gList, FeePosting{gCode, QDate(2025, 3, 20), QStringLiteral("Big Meet")}, QDate(2025, 3, 21));
        if (r.posted != kSwimmers)
            state.SkipWithError("not every charge was posted");
    }
}

// The longest a read at another workstation was refused during each
// posting (read_probe.h), in ms: the posting is one transaction, which a
// posting made again would repeat.
std::vector<qint64> gRefusedMs;

// The posting on a shared open of the club, as a workstation opens it,
// while another workstation reads every 50 ms.
void BM_Post_ReadRefused(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString copy = freshCopy();
        db::Database club(copy, db::OpenMode::Shared);
        club.setPageCache(db::ClubPageCacheKiB);
        bench::ReadProbe other(copy);
        state.ResumeTiming();
        const FeePostingResult r = PostEntryFees(
            club, gList, FeePosting{gCode, QDate(2025, 3, 20), QStringLiteral("Big Meet")}, QDate(2025, 3, 21));
        state.PauseTiming();
        gRefusedMs.push_back(other.stop());
        state.ResumeTiming();
        if (r.posted != kSwimmers)
            state.SkipWithError("not every charge was posted");
    }
}

void exec(sqlite3 *db, const char *sql)
{
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// The same look-ups and writes straight through SQLite, one transaction.
void BM_Post_Raw(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray path = freshCopy().toUtf8();
        sqlite3 *db = bench::openLikeProgram(path.toStdString());
        state.ResumeTiming();
        sqlite3_stmt *account, *insert, *update;
        sqlite3_prepare_v2(db, "SELECT family_no FROM Family WHERE acct_no = ?", -1, &account, nullptr);
        sqlite3_prepare_v2(db,
                           "INSERT INTO \"Transaction\" (family_no, posting_date, trans_abbr, trans_description, "
                           "tax_amount, debit_amount, credit_amount, entered_date) "
                           "VALUES (?, '2025-03-20 00:00:00', ?, ?, 0, ?, 0, '2025-03-21 00:00:00')",
                           -1, &insert, nullptr);
        const QByteArray column = QStringLiteral("curbal_%1").arg(GetInvoiceRow(gCode)).toUtf8();
        const QByteArray updateSql =
            "UPDATE Family SET " + column + " = COALESCE(" + column + ", 0) + ? WHERE family_no = ?";
        sqlite3_prepare_v2(db, updateSql.constData(), -1, &update, nullptr);
        const QByteArray code = gCode.toUtf8();
        exec(db, "BEGIN IMMEDIATE");
        for (const FeeRow &row : gList.rows) {
            sqlite3_bind_int(account, 1, row.accountText.toInt());
            if (sqlite3_step(account) != SQLITE_ROW) {
                sqlite3_reset(account);
                continue;
            }
            const sqlite3_int64 family = sqlite3_column_int64(account, 0);
            sqlite3_reset(account);
            const QByteArray description = (QStringLiteral("Big Meet for ") + row.impFirst.trimmed()).toUtf8();
            const sqlite3_int64 amount = row.total().raw();
            sqlite3_bind_int64(insert, 1, family);
            sqlite3_bind_text(insert, 2, code.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, description.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert, 4, amount);
            sqlite3_step(insert);
            sqlite3_reset(insert);
            sqlite3_bind_int64(update, 1, amount);
            sqlite3_bind_int64(update, 2, family);
            sqlite3_step(update);
            sqlite3_reset(update);
        }
        exec(db, "COMMIT");
        for (sqlite3_stmt *s : {account, insert, update})
            sqlite3_finalize(s);
        sqlite3_close(db);
    }
}

BENCHMARK(BM_BuildList)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Post_Layer)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Post_Raw)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Post_ReadRefused)->Unit(benchmark::kMillisecond)->Iterations(1);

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
    try {
        if (club.isEmpty()) {
            club = work.filePath(QStringLiteral("BigClub.zdb"));
            bench::RealClubSize size;
            size.postings = 20000; // the posting reads no postings
            std::printf("writing a large club to %s ...\n", qPrintable(club));
            bench::makeRealClub(club, size);
        }
        gClub = club;
        db::Database d(club, db::OpenMode::Exclusive);
        LoadCodeLists(d);
        gCode = GetInvoiceAbbr(2).trimmed();
        for (const QVariantList &r : d.select(QStringLiteral("SELECT acct_no FROM Family ORDER BY acct_no")).rows)
            gAccounts << r.value(0).toInt();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_entry_fees: %s\n", e.what());
        return 1;
    }
    if (gAccounts.isEmpty() || gCode.isEmpty()) {
        std::fprintf(stderr, "bench_entry_fees: the club has no accounts or no second invoice category\n");
        return 1;
    }
    makeMeet();
    gList = buildList();

    bench::RatioReporter reporter;
    zt::bench::runRounds(reporter);
    std::printf("\n%d swimmers, 3 events each\n", kSwimmers);
    if (reporter.has("BM_BuildList"))
        std::printf("fee list from the meet file      %10.2f ms\n", reporter.median("BM_BuildList").wallMs);
    bench::printRatio("entry-fee posting", reporter.median("BM_Post_Layer"), reporter.median("BM_Post_Raw"),
                      bench::kGoal);
    if (!gRefusedMs.empty()) {
        std::sort(gRefusedMs.begin(), gRefusedMs.end());
        std::printf("entry-fee posting: longest read refused at another workstation %lld ms\n",
                    static_cast<long long>(gRefusedMs[gRefusedMs.size() / 2]));
    }
    benchmark::Shutdown();
    return 0;
}
