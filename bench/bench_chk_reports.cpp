// The checkbook summary and transaction list of an account with 50,000 rows
// over its whole range, beside raw SQLite reading the same rows and splits
// and totalling or listing them the same way. Prints the ratios (goal: at
// most 1.5). Run by hand:
//   build-dir/bench/bench_chk_reports [--benchmark_filter=...]
#include "bench_support.h"
#include "checkbook/reports/summary.h"
#include "checkbook/reports/transaction_list.h"
#include "platform/db/database.h"
#include "platform/db/money.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "schema/new_database.h"
#include "shell/code_lists.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <unordered_map>

using namespace zt;

namespace {

// Read by makeClub alone. At 8 rows a day the last row falls 6,249 days after kStart, on 9
// February 2017, so this count could nearly double before rows would pass kEnd and drop out of the
// reports.
constexpr int Rows = 50000;
// Filled by makeClub and shared by all four benchmarks. Its file lives inside g_work, so main
// resets it before deleting the directory.
std::unique_ptr<db::Database> g_club;
QTemporaryDir *g_work = nullptr;
qint32 g_acct = 0;
const QDate kStart(2000, 1, 1);
const QDate kEnd(2030, 12, 31);

// Has to run once before any benchmark, since they read g_club and g_acct without checking them.
// Aborts if the database can't be created.
void makeClub()
{
    g_work = new QTemporaryDir;
    std::unique_ptr<db::Database> club;
    if (!CreateNewDataDatabase(g_work->filePath(QStringLiteral("Big.zdb")), club))
        std::abort();
    g_club = std::move(club);
    // One transaction around all the inserts. Without it SQLite would commit each of the 100,000
    // row and split inserts on its own, which is far slower.
    db::Transaction tx(*g_club);
    // Clears whatever categories the new database holds, so that numbers 1 to 15 are free and are
    // the whole list. Every third one is income (I), the others expense (X).
    g_club->execute(QStringLiteral("DELETE FROM ChkCategories"));
    for (int c = 1; c <= 15; ++c)
        g_club->execute(
            QStringLiteral("INSERT INTO ChkCategories (cat_ptr, cat_desc, income_expense) VALUES (?,?,?)"),
            {c, QStringLiteral("Category %1").arg(c), c % 3 == 0 ? QStringLiteral("I") : QStringLiteral("X")});
    g_club->execute(QStringLiteral("INSERT INTO ChkAccount (acct_name, acct_type) VALUES ('Operating', 'B')"));
    g_acct = qint32(g_club->lastInsertRowId());
    db::Statement row(*g_club,
                      QStringLiteral("INSERT INTO ChkTrans (acct_no, check_date, check_number, check_desc, "
                                     "debit_amount, credit_amount, check_stat, check_note) "
                                     "VALUES (?,?,?,?,?,?,' ','')"));
    db::Statement split(*g_club,
                        QStringLiteral("INSERT INTO ChkSplitTran (acct_no, splittran_ptr, split_order, cat_ptr, "
                                       "sub_ptr, split_amount) VALUES (?,?,1,?,0,?)"));
    // Row i falls on day i / 8 and has an amount from 10.00 to 909.99. Row 1, for example, is
    // check 1001 of 10.37 on 1 January 2000, to Payee 1 in category 2.
    for (int i = 0; i < Rows; ++i) {
        // Every fifth row is a deposit: it has number 0 and fills credit_amount, where a check
        // fills debit_amount. Deposits land in categories 1, 6 and 11 and checks in the other
        // twelve, so both types receive both kinds of row.
        const bool deposit = i % 5 == 0;
        const Money amount = Money::fromCents(1000 + (i * 37) % 90000);
        row.bindAll({g_acct, kStart.addDays(i / 8), deposit ? 0 : 1000 + i, QStringLiteral("Payee %1").arg(i % 400),
                     deposit ? QVariant() : QVariant::fromValue(amount),
                     deposit ? QVariant::fromValue(amount) : QVariant()});
        row.execute();
        // Each transaction gets one split for its whole amount. The row id must be taken here,
        // after the row's insert and before the split's own insert replaces it.
        split.bindAll({g_acct, g_club->lastInsertRowId(), 1 + i % 15, QVariant::fromValue(amount)});
        split.execute();
    }
    tx.commit();
    // Loaded once after the commit, so the benchmarks' timed loops don't include it.
    LoadCodeLists(*g_club);
}

// Call only after makeClub has set g_acct. The dates reach beyond the last row, so every
// transaction is chosen.
checkbook::ChkReportChoice wholeRange()
{
    checkbook::ChkReportChoice c;
    c.acctNo = g_acct;
    c.from = kStart;
    c.to = kEnd;
    return c;
}

void BM_Summary(benchmark::State &state)
{
    // Built outside the loop, so only the report itself is timed.
    const checkbook::ChkReportChoice c = wholeRange();
    for (auto _ : state)
        benchmark::DoNotOptimize(checkbook::BuildSummary(*g_club, c));
}
// The function's name is also the key main uses to look up the median, so renaming one means
// renaming the other.
BENCHMARK(BM_Summary)->Unit(benchmark::kMillisecond);

// Raw: the same two reads (the rows, then their splits), the totals by
// category and kind in a map, the category names and types from one read.
void BM_RawSummary(benchmark::State &state)
{
    sqlite3 *h = g_club->handle();
    sqlite3_stmt *rows = nullptr, *splits = nullptr, *cats = nullptr;
    // The statements are prepared once, outside the timed loop; each pass only binds, steps and
    // resets them.
    sqlite3_prepare_v2(h,
                       "SELECT splittran_ptr, debit_amount, credit_amount FROM ChkTrans WHERE acct_no IN (?) AND "
                       "check_date >= ? AND check_date < ?",
                       -1, &rows, nullptr);
    sqlite3_prepare_v2(h,
                       "SELECT splittran_ptr, cat_ptr, sub_ptr, split_amount FROM ChkSplitTran WHERE splittran_ptr "
                       "IN (SELECT splittran_ptr FROM ChkTrans WHERE acct_no IN (?) AND check_date >= ? AND "
                       "check_date < ?) ORDER BY splittran_ptr, split_order, rowid",
                       -1, &splits, nullptr);
    sqlite3_prepare_v2(h, "SELECT cat_ptr, cat_desc, income_expense FROM ChkCategories", -1, &cats, nullptr);
    const QByteArray from = kStart.toString(Qt::ISODate).toLatin1() + " 00:00:00";
    // The end is midnight of the day after kEnd and is compared with <, so any time on the last
    // day still counts. The comparison is between texts, which works because year, month and day
    // come in that order at fixed widths.
    const QByteArray to = kEnd.addDays(1).toString(Qt::ISODate).toLatin1() + " 00:00:00";
    for (auto _ : state) {
        std::unordered_map<qint64, std::pair<std::string, char>> names;
        // The name is copied into a std::string because SQLite's text pointer is good only until
        // the next step.
        while (sqlite3_step(cats) == SQLITE_ROW)
            names[sqlite3_column_int64(cats, 0)] = {reinterpret_cast<const char *>(sqlite3_column_text(cats, 1)),
                                                    *reinterpret_cast<const char *>(sqlite3_column_text(cats, 2))};
        sqlite3_reset(cats);
        // SQLITE_STATIC makes SQLite keep the pointers without copying, so from and to must
        // outlive the stepping; they are declared outside the loop. A statement must also have
        // been reset before it is bound again, hence the reset after each read.
        for (sqlite3_stmt *s : {rows, splits}) {
            sqlite3_bind_int(s, 1, g_acct);
            sqlite3_bind_text(s, 2, from.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(s, 3, to.constData(), -1, SQLITE_STATIC);
        }
        std::vector<std::tuple<qint64, qint64, qint64>> trans;
        // A NULL amount reads as 0, so the later tests for > 0 tell which side is filled.
        while (sqlite3_step(rows) == SQLITE_ROW)
            trans.emplace_back(sqlite3_column_int64(rows, 0), sqlite3_column_int64(rows, 1),
                               sqlite3_column_int64(rows, 2));
        sqlite3_reset(rows);
        std::unordered_map<qint64, std::vector<std::pair<qint64, qint64>>> bySplit;
        while (sqlite3_step(splits) == SQLITE_ROW)
            bySplit[sqlite3_column_int64(splits, 0)].emplace_back(sqlite3_column_int64(splits, 1),
                                                                  sqlite3_column_int64(splits, 3));
        sqlite3_reset(splits);
        std::map<std::pair<qint64, char>, qint64> totals;
        for (const auto &[ptr, debit, credit] : trans) {
            for (const auto &[cat, amount] : bySplit[ptr]) {
                const char kind = names[cat].second;
                // Money moving against the category's type lowers its total. Row 0 is a deposit of
                // 10.00 in category 1, an expense, so it counts as -10.00; row 2 is a check in
                // category 3, an income category, and is negated too.
                const bool negate = (kind == 'I' && debit > 0) || (kind == 'X' && credit > 0);
                totals[{cat, kind}] += negate ? -amount : amount;
            }
        }
        benchmark::DoNotOptimize(totals);
    }
    sqlite3_finalize(rows);
    sqlite3_finalize(splits);
    sqlite3_finalize(cats);
}
BENCHMARK(BM_RawSummary)->Unit(benchmark::kMillisecond);

void BM_TransactionList(benchmark::State &state)
{
    const checkbook::ChkReportChoice c = wholeRange();
    for (auto _ : state)
        benchmark::DoNotOptimize(checkbook::BuildTransactionList(*g_club, c));
}
BENCHMARK(BM_TransactionList)->Unit(benchmark::kMillisecond);

// Raw: the same two reads (the splits of the range, then the rows in date
// order), and per row what the program keeps: the date read from its text,
// the check number, payee, note and status texts, the sort field (date,
// number right-aligned in 12, payee upper-cased in 35), and the category
// text (its name from one read of the categories, "Split" for several) with
// the amount placed by the category's type letter.
void BM_RawTransactionList(benchmark::State &state)
{
    struct Row
    {
        QDate date;
        QString number, payee, note, category, status, sortField;
        qint64 debit = 0, credit = 0;
    };
    sqlite3 *h = g_club->handle();
    sqlite3_stmt *rows = nullptr, *splits = nullptr, *cats = nullptr;
    sqlite3_prepare_v2(h,
                       "SELECT splittran_ptr, check_date, check_number, check_desc, check_note, check_stat, "
                       "debit_amount, credit_amount FROM ChkTrans WHERE acct_no = ? AND check_date >= ? AND "
                       "check_date < ? ORDER BY check_date, check_number, check_desc",
                       -1, &rows, nullptr);
    sqlite3_prepare_v2(h,
                       "SELECT splittran_ptr, cat_ptr, sub_ptr, split_amount FROM ChkSplitTran WHERE splittran_ptr "
                       "IN (SELECT splittran_ptr FROM ChkTrans WHERE acct_no = ? AND check_date >= ? AND "
                       "check_date < ?) ORDER BY splittran_ptr, split_order, rowid",
                       -1, &splits, nullptr);
    sqlite3_prepare_v2(h, "SELECT cat_ptr, cat_desc, income_expense FROM ChkCategories", -1, &cats, nullptr);
    const QByteArray from = kStart.toString(Qt::ISODate).toLatin1() + " 00:00:00";
    const QByteArray to = kEnd.addDays(1).toString(Qt::ISODate).toLatin1() + " 00:00:00";
    // Copies the text, since SQLite's buffer lasts only until the next step or reset. A NULL
    // column gives an empty string.
    const auto text = [](sqlite3_stmt *s, int c) {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, c)), sqlite3_column_bytes(s, c));
    };
    for (auto _ : state) {
        std::unordered_map<qint64, std::pair<QString, char>> categories;
        while (sqlite3_step(cats) == SQLITE_ROW) {
            // A category without a type gets a space, which the placing of amounts below treats as
            // neither income nor expense.
            const auto *type = reinterpret_cast<const char *>(sqlite3_column_text(cats, 2));
            categories[sqlite3_column_int64(cats, 0)] = {text(cats, 1), type ? type[0] : ' '};
        }
        sqlite3_reset(cats);
        for (sqlite3_stmt *s : {rows, splits}) {
            sqlite3_bind_int(s, 1, g_acct);
            sqlite3_bind_text(s, 2, from.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(s, 3, to.constData(), -1, SQLITE_STATIC);
        }
        // All splits are gathered before the rows are read, so each row can be finished in a
        // single pass.
        std::unordered_map<qint64, std::vector<std::pair<qint64, qint64>>> bySplit;
        while (sqlite3_step(splits) == SQLITE_ROW)
            bySplit[sqlite3_column_int64(splits, 0)].emplace_back(sqlite3_column_int64(splits, 1),
                                                                  sqlite3_column_int64(splits, 3));
        sqlite3_reset(splits);
        std::vector<Row> out;
        out.reserve(bySplit.size());
        while (sqlite3_step(rows) == SQLITE_ROW) {
            // The row is added before it is filled, so the early continues below still leave it in
            // the list.
            Row &r = out.emplace_back();
            const auto *d = reinterpret_cast<const char *>(sqlite3_column_text(rows, 1));
            // Reads n digits at a fixed place without checking them: "2000-01-01 00:00:00" gives
            // 2000, 1 and 1. The pointer d stays good while other columns of the same row are
            // read.
            const auto digits = [d](int at, int n) {
                int v = 0;
                for (int i = 0; i < n; ++i)
                    v = v * 10 + (d[at + i] - '0');
                return v;
            };
            r.date = QDate(digits(0, 4), digits(5, 2), digits(8, 2));
            const qint64 number = sqlite3_column_int64(rows, 2);
            // Deposits have number 0 and show a single space; in the sort field they become 12
            // spaces.
            r.number = number > 0 ? QString::number(number) : QStringLiteral(" ");
            r.payee = text(rows, 3);
            r.note = text(rows, 4);
            r.status = text(rows, 5).left(1);
            r.debit = sqlite3_column_int64(rows, 6);
            r.credit = sqlite3_column_int64(rows, 7);
            // 55 is 8 characters of date, 12 of number and 35 of payee.
            r.sortField.reserve(55);
            r.sortField.append(QLatin1StringView(d, 4))
                .append(QLatin1StringView(d + 5, 2))
                .append(QLatin1StringView(d + 8, 2));
            const QString numberText = number > 0 ? r.number : QString();
            // Right-aligning makes numbers sort by value as text, as a space comes before any
            // digit: 1001 gets 8 spaces in front. A number longer than 12 digits gets no padding
            // and is not cut.
            r.sortField.append(QString(qMax(qsizetype(0), 12 - numberText.size()), QLatin1Char(' ')))
                .append(numberText);
            // Upper-casing comes before the cut because it can lengthen a text, as when ß becomes
            // SS.
            r.sortField.append(r.payee.toUpper().left(35).leftJustified(35));
            const auto found = bySplit.find(sqlite3_column_int64(rows, 0));
            // A row without splits keeps an empty category and its own debit and credit.
            if (found == bySplit.end() || found->second.empty())
                continue;
            // With several splits the transaction's own debit and credit stand, as no single
            // category can place them.
            if (found->second.size() > 1) {
                r.category = QStringLiteral("Split");
                continue;
            }
            const auto &[cat, amount] = found->second.front();
            // An unknown category is added here with an empty name and a zero type, which leaves
            // both amounts at 0.
            const auto &[name, type] = categories[cat];
            r.category = name;
            // Must be read before r.debit is overwritten, as the credit line depends on it too.
            // Row 1, a check of 10.37 in category 2 of type X, ends with debit 10.37 and credit 0.
            const bool check = r.debit > 0;
            r.debit = type == 'I' || type == 'X' ? (check ? amount : 0) : 0;
            r.credit = type == 'I' || type == 'X' ? (check ? 0 : amount) : 0;
        }
        sqlite3_reset(rows);
        benchmark::DoNotOptimize(out);
    }
    // Open statements would keep the connection from closing fully, so they end here, before main
    // resets g_club.
    sqlite3_finalize(rows);
    sqlite3_finalize(splits);
    sqlite3_finalize(cats);
}
BENCHMARK(BM_RawTransactionList)->Unit(benchmark::kMillisecond);

} // namespace

// Builds the data first so that filling it is not timed, then runs the rounds, and only then asks
// the reporter for the medians that make up each ratio.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    makeClub();
    zt::bench::initialize(argc, argv);
    bench::RatioReporter reporter;
    zt::bench::runRounds(reporter);
    bench::printRatio("checkbook summary", reporter.median("BM_Summary"), reporter.median("BM_RawSummary"),
                      bench::kGoal);
    bench::printRatio("checkbook transaction list", reporter.median("BM_TransactionList"),
                      reporter.median("BM_RawTransactionList"), bench::kGoal);
    std::printf("peak memory %.0f MiB\n", bench::peakMemoryMiB());
    // The order matters: the database goes before the temporary directory that holds its file.
    // Left to the end of the program, g_club would be destroyed after its directory was gone.
    g_club.reset();
    delete g_work;
    return 0;
}
