// The financial summary by facility and the daily report over the whole
// large club (5,000 accounts, 250,000 open and closed-out postings), each
// beside raw SQLite (the sqlite3 C API) reading the same rows and totalling
// or laying them out the same way; the daily report's two sides each write
// every line into RPLAIN of a work database of their own as it is made, in
// one transaction, as the dialog does. Prints the ratios (goal: at most
// 1.5), how many of the two sides' lines differ, and the process's peak
// memory during one more run of each side. Run by hand:
//   build-dir/bench/bench_daily_reports [--club=<path>] [--benchmark_filter=...]
#include "bench_support.h"
#include "core/code_list_state.h"
#include "core/lookups.h"
#include "peak_memory.h"
#include "platform/db/database.h"
#include "platform/db/table_schema.h"
#include "platform/prompt/scripted_prompter.h"
#include "raw_sqlite.h"
#include "real_club.h"
#include "reports/engine/report_tables.h"
#include "reports/financial/daily_report.h"
#include "reports/financial/facility_summary.h"
#include "reports/financial/report_words.h"
#include "shell/code_lists.h"

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

using namespace zt;

namespace {

std::unique_ptr<db::Database> g_club;
const QDate kStart(1990, 1, 1);
const QDate kEnd(2040, 12, 31);

QByteArray sqlDate(const QDate &d)
{
    return d.toString(Qt::ISODate).toLatin1() + " 00:00:00";
}

void BM_FacilitySummary(benchmark::State &state)
{
    reports::FacilitySummaryRequest r;
    r.choice = reports::FacilitySummaryChoice::ChargesAndCredits;
    r.from = kStart;
    r.to = kEnd;
    for (auto _ : state)
        benchmark::DoNotOptimize(reports::SumFacilityTotals(*g_club, r));
}
BENCHMARK(BM_FacilitySummary)->Unit(benchmark::kMillisecond);

// Raw: the accounts' codes and balances in name order, then each posting
// table's range summed per account and exact code (the same grouped reads);
// each code's category row looked up in the loaded category list (codes of
// no category row 1 to 5 counted apart), each facility named from the
// loaded facility list with its sort key, and the facilities sorted by it.
void BM_RawFacilitySummary(benchmark::State &state)
{
    struct Facility
    {
        std::string code;
        std::string sortKey;
        std::array<qint64, 23> sums{}; // charges, credits, due, escrow per row; tax; other charges, credits
    };
    std::unordered_map<std::string, int> rowOfCode;
    const QList<InvoiceCodeEntry> categories = InvoiceCategorySlots();
    for (qsizetype i = 1; i < categories.size(); ++i)
        rowOfCode.emplace(categories[i].invoice_abbr.trimmed().toStdString(), categories[i].row_no);
    std::unordered_map<std::string, std::string> nameOfFacility;
    for (const FacilityEntry &f : FacilityRows())
        nameOfFacility.emplace(f.pool_abbr.trimmed().toStdString(), f.pool_name.toUpper().toStdString());
    const auto trimmed = [](const char *t) {
        std::string_view v(t ? t : "");
        while (!v.empty() && v.front() == ' ')
            v.remove_prefix(1);
        while (!v.empty() && v.back() == ' ')
            v.remove_suffix(1);
        return std::string(v);
    };
    sqlite3 *h = g_club->handle();
    sqlite3_stmt *accounts = nullptr, *sums[2] = {};
    sqlite3_prepare_v2(h,
                       "SELECT family_no, facility_abbr, curbal_1, curbal_2, curbal_3, curbal_4, curbal_5 FROM "
                       "family ORDER BY primary_lastname, primary_firstname1",
                       -1, &accounts, nullptr);
    const char *tables[2] = {"\"Transaction\"", "\"History\""};
    for (int t = 0; t < 2; ++t)
        sqlite3_prepare_v2(
            h,
            (std::string("SELECT family_no, trans_abbr, SUM(COALESCE(debit_amount, 0)), "
                         "SUM(COALESCE(credit_amount, 0)), SUM(COALESCE(tax_amount, 0)) FROM ")
             + tables[t]
             + " WHERE posting_date >= ? AND posting_date < ? GROUP BY family_no, trans_abbr COLLATE BINARY")
                .c_str(),
            -1, &sums[t], nullptr);
    const QByteArray from = sqlDate(kStart), to = sqlDate(kEnd.addDays(1));
    for (auto _ : state) {
        std::vector<Facility> facilities;
        std::unordered_map<std::string, std::size_t> facilityOfCode;
        std::unordered_map<qint64, std::size_t> ofAccount;
        while (sqlite3_step(accounts) == SQLITE_ROW) {
            const char *c = reinterpret_cast<const char *>(sqlite3_column_text(accounts, 1));
            const std::string code(c ? c : "");
            auto it = facilityOfCode.find(code);
            if (it == facilityOfCode.end()) {
                it = facilityOfCode.emplace(code, facilities.size()).first;
                const auto name = nameOfFacility.find(trimmed(c));
                std::string key = name == nameOfFacility.end() ? std::string(" ") : name->second;
                key.resize(23, ' ');
                facilities.push_back({code, std::move(key), {}});
            }
            ofAccount[sqlite3_column_int64(accounts, 0)] = it->second;
            auto &f = facilities[it->second].sums;
            for (int k = 0; k < 5; ++k) {
                const qint64 b = sqlite3_column_int64(accounts, 2 + k);
                if (b != 0)
                    f[std::size_t(b > 0 ? 4 * k + 2 : 4 * k + 3)] += b;
            }
        }
        sqlite3_reset(accounts);
        for (sqlite3_stmt *s : sums) {
            sqlite3_bind_text(s, 1, from.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(s, 2, to.constData(), -1, SQLITE_STATIC);
            while (sqlite3_step(s) == SQLITE_ROW) {
                const auto account = ofAccount.find(sqlite3_column_int64(s, 0));
                if (account == ofAccount.end())
                    continue;
                auto &f = facilities[account->second].sums;
                const auto row = rowOfCode.find(trimmed(reinterpret_cast<const char *>(sqlite3_column_text(s, 1))));
                const int k = row == rowOfCode.end() ? 0 : row->second;
                if (k < 1 || k > 5) {
                    f[21] += sqlite3_column_int64(s, 2);
                    f[22] += sqlite3_column_int64(s, 3);
                    continue;
                }
                f[std::size_t(4 * k - 4)] += sqlite3_column_int64(s, 2);
                f[std::size_t(4 * k - 3)] += sqlite3_column_int64(s, 3);
                if (k == 4)
                    f[20] += sqlite3_column_int64(s, 4);
            }
            sqlite3_reset(s);
        }
        std::stable_sort(facilities.begin(), facilities.end(),
                         [](const Facility &x, const Facility &y) { return x.sortKey < y.sortKey; });
        benchmark::DoNotOptimize(facilities);
    }
    sqlite3_finalize(accounts);
    for (sqlite3_stmt *s : sums)
        sqlite3_finalize(s);
}
BENCHMARK(BM_RawFacilitySummary)->Unit(benchmark::kMillisecond);

// The report work databases of the two sides: each writes its own RPLAIN.
std::unique_ptr<db::Database> g_work;
std::unique_ptr<bench::RawDb> g_rawWork;

reports::DailyReportRequest everyPosting()
{
    reports::DailyReportRequest r;
    r.from = kStart;
    r.to = kEnd;
    return r;
}

// The program's side as the dialog runs it: each line written into the
// plain report's work table as it is made.
void BM_DailyReport(benchmark::State &state)
{
    const reports::DailyReportRequest r = everyPosting();
    for (auto _ : state)
        benchmark::DoNotOptimize(reports::FillDailyReport(*g_club, *g_work, r));
}
BENCHMARK(BM_DailyReport)->Unit(benchmark::kMillisecond);

// What the raw side copies from the program once, before its runs: the
// category report names and rows, the column words and the date format.
struct RawLists
{
    std::unordered_map<std::string, std::pair<QString, int>> category; // code -> report name, row 1..5
    QString categoryName[5];
    QString acctNo, name, date, category_, description, charges, credits, balanceDue, escrow, other;
    QString dateFormat;
};

RawLists copyRawLists()
{
    RawLists l;
    const QList<InvoiceCodeEntry> categories = InvoiceCategorySlots();
    for (qsizetype i = 1; i < categories.size(); ++i) {
        const InvoiceCodeEntry &e = categories[i];
        l.category.emplace(e.invoice_abbr.trimmed().toStdString(), std::make_pair(e.invoice_reportname, e.row_no));
    }
    for (int row = 1; row <= 5; ++row)
        l.categoryName[row - 1] = GetInvoiceReportName(GetInvoiceAbbr(row));
    const auto w = [](const char *c) { return reports::FinancialWord(QLatin1String(c)); };
    l.acctNo = w("l_acctno");
    l.name = w("l_name");
    l.date = w("l_date");
    l.category_ = w("l_category");
    l.description = w("l_description");
    l.charges = w("l_charges");
    l.credits = w("l_credits");
    l.escrow = w("l_escrow");
    l.other = w("l_other");
    l.balanceDue = reports::FinancialPhrase(QStringLiteral("l_balancedue"));
    l.dateFormat = QLocale().dateFormat(QLocale::ShortFormat);
    if (!l.dateFormat.contains(QLatin1String("yyyy")))
        l.dateFormat.replace(QRegularExpression(QStringLiteral("y+")), QStringLiteral("yyyy"));
    return l;
}

// A stored amount (ten-thousandths) as the report prints it: two decimals
// cut, not rounded, and thousands commas.
QString rawMoney(qint64 raw)
{
    const quint64 magnitude = raw < 0 ? quint64(0) - quint64(raw) : quint64(raw);
    const quint64 cents = magnitude / 100;
    QString whole = QString::number(cents / 100);
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(','));
    const QString text = whole + QLatin1Char('.') + QString::number(cents % 100).rightJustified(2, QLatin1Char('0'));
    return raw < 0 ? QLatin1Char('-') + text : text;
}

// Raw: the same work through the sqlite3 C API: the balances summed per
// category, the open and closed-out postings in one query sorted by the
// same key, one fixed-column line per posting written into RPLAIN of a work
// database of its own as it is made (the account name from the row's
// names), in one transaction, then the totals and the category summary.
qint64 rawDailyReport(bench::RawDb &club, bench::RawDb &work, const RawLists &l)
{
    const QByteArray from = sqlDate(kStart), to = sqlDate(kEnd.addDays(1));
    const auto blanks = [](int n) { return QString(n, QLatin1Char(' ')); };
    const auto dashes = [](int n) { return QString(n, QLatin1Char('-')); };
    const auto left = [&](const QString &x, int n) { return (x + blanks(n)).left(n); };
    const auto right = [&](const QString &x, int n) { return (blanks(n) + x).right(n); };
    const auto word = [&](const QString &x, int n) { return right(x.left(n).trimmed(), n); };
    const auto amount = [](qint64 m) { return rawMoney(m).rightJustified(16, QLatin1Char(' ')); };
    const QString amountDashes = blanks(2) + dashes(14);
    const auto text = [](const bench::RawStmt &s, int c) {
        const std::string_view v = s.text(c);
        return QString::fromUtf8(v.data(), qsizetype(v.size()));
    };

    work.exec("BEGIN IMMEDIATE");
    work.exec("DELETE FROM \"RPLAIN\"");
    bench::RawStmt insert(work, "INSERT INTO \"RPLAIN\" (\"text_line\", \"is_bold\", \"look_ahead\") VALUES (?, ?, ?)");
    qint64 lines = 0;
    QString heldText;
    int heldBold = 0, heldLookAhead = 0;
    bool holding = false;
    const auto flush = [&] {
        if (!holding)
            return;
        insert.bind(1, std::string_view(heldText.toUtf8()))
            .bind(2, std::int64_t(heldBold))
            .bind(3, std::int64_t(heldLookAhead));
        insert.run();
        holding = false;
        ++lines;
    };
    const auto add = [&](const QString &t, bool bold, int lookAhead) {
        flush();
        heldText = t;
        heldBold = bold ? 1 : 0;
        heldLookAhead = lookAhead;
        holding = true;
    };

    qint64 due[5] = {}, escrow[5] = {}, charges[5] = {}, credits[5] = {}, otherCharges = 0, otherCredits = 0;
    bool hasOther = false;
    {
        bench::RawStmt balances(club,
                                "SELECT curbal_1, curbal_2, curbal_3, curbal_4, curbal_5 FROM family "
                                "WHERE family_no <> 0");
        while (balances.next())
            for (int k = 0; k < 5; ++k) {
                const qint64 b = balances.int64(k);
                (b > 0 ? due[k] : escrow[k]) += b;
            }
    }
    const char *blanks20 = "'                    '";
    const std::string columns = "rowid AS r, family_no, posting_date, trans_abbr, trans_description, debit_amount, "
                                "credit_amount FROM ";
    const std::string range = " WHERE entered_date >= ?1 AND entered_date < ?2";
    const std::string sql =
        "SELECT p.posting_date, p.trans_abbr, p.trans_description, p.debit_amount, p.credit_amount, f.acct_no, "
        "f.primary_lastname, f.primary_firstname1, f.primary_firstname2 FROM (SELECT 0 AS src, entered_date AS "
        "entered, "
        + columns + "\"Transaction\"" + range + " UNION ALL SELECT 1, NULL, " + columns + "\"History\"" + range
        + ") p INNER JOIN family f ON p.family_no = f.family_no ORDER BY substr(raw_ucase(COALESCE(f.primary_lastname, "
          "'')) || "
        + blanks20 + ", 1, 20) || substr(raw_ucase(COALESCE(f.primary_firstname1, '')) || " + blanks20
        + ", 1, 20) || CASE WHEN typeof(p.posting_date) = 'text' THEN substr(p.posting_date, 1, 4) || "
          "substr(p.posting_date, 6, 2) || substr(p.posting_date, 9, 2) ELSE '        ' END || "
          "COALESCE(p.trans_abbr, '') COLLATE BINARY, p.src, f.primary_lastname, f.primary_firstname1, "
          "p.posting_date, p.trans_abbr, p.entered, p.r";
    bench::RawStmt postings(club, sql.c_str());
    sqlite3_bind_text(postings.handle(), 1, from.constData(), -1, SQLITE_STATIC);
    sqlite3_bind_text(postings.handle(), 2, to.constData(), -1, SQLITE_STATIC);
    const QLocale locale;
    qint64 listed = 0;
    while (postings.next()) {
        if (listed++ == 0) {
            add(word(l.acctNo, 7) + ' ' + left(l.name, 24) + ' ' + left(l.date, 11) + ' ' + left(l.category_, 15) + ' '
                    + left(l.description, 38) + ' ' + word(l.charges, 15) + word(l.credits, 16),
                true, 2);
            add(dashes(7) + ' ' + dashes(24) + ' ' + dashes(11) + ' ' + dashes(15) + ' ' + dashes(38) + amountDashes
                    + amountDashes + ' ',
                true, 0);
        }
        const std::string_view posted = postings.text(0);
        const QDate date = posted.size() >= 10 ? QDate(std::atoi(std::string(posted.substr(0, 4)).c_str()),
                                                       std::atoi(std::string(posted.substr(5, 2)).c_str()),
                                                       std::atoi(std::string(posted.substr(8, 2)).c_str()))
                                               : QDate();
        const auto category = l.category.find(std::string(bench::trimmed(postings.text(1))));
        const QString first1 = text(postings, 7).trimmed(), first2 = text(postings, 8);
        const QString firsts = first1.isEmpty() ? first2.trimmed()
            : first2.trimmed().isEmpty()        ? first1
                                                : first1 + QStringLiteral(" & ") + first2;
        const QString name = (text(postings, 6).trimmed() + QStringLiteral(", ") + firsts).left(40);
        const qint64 debit = postings.int64(3), credit = postings.int64(4);
        add(right(text(postings, 5), 7) + ' ' + left(name, 24) + ' '
                + left(date.isValid() ? locale.toString(date, l.dateFormat) : QString(), 11) + ' '
                + left(category == l.category.end() ? QStringLiteral(" ") : category->second.first, 15) + ' '
                + left(text(postings, 2), 38) + amount(debit) + amount(credit),
            false, 1);
        const int k = category == l.category.end() ? 0 : category->second.second;
        if (k >= 1 && k <= 5) {
            charges[k - 1] += debit;
            credits[k - 1] += credit;
        } else {
            otherCharges += debit;
            otherCredits += credit;
            hasOther = true;
        }
    }
    qint64 chargesTotal = otherCharges, creditsTotal = otherCredits, dueTotal = 0, escrowTotal = 0;
    for (int k = 0; k < 5; ++k) {
        chargesTotal += charges[k];
        creditsTotal += credits[k];
        dueTotal += due[k];
        escrowTotal += escrow[k];
    }
    if (listed == 0) {
        add(QStringLiteral("> No Transactions posted during the period selected."), true, 1);
    } else {
        heldLookAhead = 4;
        const int before = 7 + 1 + 24 + 1 + 11 + 1 + 15 + 1 + 38;
        add(blanks(before) + amountDashes + amountDashes, true, 0);
        add(blanks(before) + amount(chargesTotal) + amount(creditsTotal) + ' ', true, 0);
    }
    add(QStringLiteral(" "), false, 0);
    const QString margin = blanks(18);
    add(margin + word(l.charges, 16) + word(l.credits, 16) + blanks(2) + left(l.category_, 21) + word(l.balanceDue, 16)
            + word(l.escrow, 16),
        true, 10);
    add(margin + amountDashes + amountDashes + blanks(2) + dashes(21) + amountDashes + amountDashes, true, 0);
    for (int k = 0; k < 5; ++k)
        add(margin + amount(charges[k]) + amount(credits[k]) + blanks(2) + left(l.categoryName[k], 21) + amount(due[k])
                + amount(escrow[k]),
            false, 0);
    if (hasOther)
        add(margin + amount(otherCharges) + amount(otherCredits) + blanks(2) + left(l.other, 21), false, 0);
    add(margin + amountDashes + amountDashes + blanks(2) + blanks(21) + amountDashes + amountDashes, true, 0);
    add(margin + amount(chargesTotal) + amount(creditsTotal) + blanks(2) + blanks(21) + amount(dueTotal)
            + amount(escrowTotal),
        true, 0);
    flush();
    work.exec("COMMIT");
    return lines;
}

const RawLists &rawLists()
{
    static const RawLists lists = copyRawLists();
    return lists;
}

void BM_RawDailyReport(benchmark::State &state)
{
    bench::RawDb club(g_club->handle());
    for (auto _ : state)
        benchmark::DoNotOptimize(rawDailyReport(club, *g_rawWork, rawLists()));
}
BENCHMARK(BM_RawDailyReport)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ui::ScriptedPrompter prompts;
    ui::setPrompter(&prompts);
    QString clubPath;
    std::vector<char *> args = bench::takeClubOption(argc, argv, clubPath);
    QTemporaryDir scratch;
    if (clubPath.isEmpty()) {
        clubPath = scratch.filePath(QStringLiteral("Big.zdb"));
        std::printf("writing a large club to %s ...\n", qPrintable(clubPath));
        bench::makeRealClub(clubPath, bench::RealClubSize{});
    }
    // Opened as the program opens its club in single-user mode (exclusive,
    // with the club's page cache); both sides work on this connection.
    g_club = std::make_unique<db::Database>(clubPath, db::OpenMode::Exclusive);
    g_club->setPageCache(db::ClubPageCacheKiB);
    LoadCodeLists(*g_club);
    // The raw side's own upper case for its sort key, under a name of its own
    // on the club connection both sides share.
    sqlite3_create_function_v2(g_club->handle(), "raw_ucase", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               bench::rawUcase, nullptr, nullptr, nullptr);
    // The work databases as the program makes its own, RPLAIN in each.
    const QString rawWorkPath = scratch.filePath(QStringLiteral("RawReports.db"));
    g_work = std::make_unique<db::Database>(db::Database::create(scratch.filePath(QStringLiteral("ZTReports.db"))));
    db::createTable(*g_work, reports::reportTableDef(QStringLiteral("RPLAIN")));
    {
        db::Database made = db::Database::create(rawWorkPath);
        db::createTable(made, reports::reportTableDef(QStringLiteral("RPLAIN")));
    }
    g_rawWork = std::make_unique<bench::RawDb>(rawWorkPath.toStdString(), true, bench::kScratchPageCache);
    rawLists();
    int n = int(args.size());
    zt::bench::initialize(n, args.data());
    bench::RatioReporter reporter;
    zt::bench::runRounds(reporter);
    bench::printRatio("facility summary, whole club", reporter.median("BM_FacilitySummary"),
                      reporter.median("BM_RawFacilitySummary"), bench::kGoal);
    if (reporter.has("BM_DailyReport") && reporter.has("BM_RawDailyReport")) {
        bench::printRatio("daily report, every posting", reporter.median("BM_DailyReport"),
                          reporter.median("BM_RawDailyReport"), bench::kGoal);
        // The peak memory of one more run of each side: the process's
        // high-water mark set back to what it holds now, then read after the
        // run (and its growth over what the process held at its start).
        double ourPeak = 0, rawPeak = 0, ourGrowth = 0, rawGrowth = 0;
        {
            const bench::PeakMemory peak;
            bench::RawDb club(g_club->handle());
            rawDailyReport(club, *g_rawWork, rawLists());
            rawPeak = bench::PeakMemory::highWaterMb();
            rawGrowth = peak.grownMb();
        }
        {
            const bench::PeakMemory peak;
            reports::FillDailyReport(*g_club, *g_work, everyPosting());
            ourPeak = bench::PeakMemory::highWaterMb();
            ourGrowth = peak.grownMb();
        }
        // Both work tables hold the last run's lines, in the order written.
        bench::RawStmt rawCount(*g_rawWork, "SELECT COUNT(*) FROM RPLAIN");
        const long long rawLines = rawCount.next() ? static_cast<long long>(rawCount.int64(0)) : 0;
        rawCount.reset();
        std::printf("daily report lines: program %lld, raw %lld; lines that differ between the two sides: %lld\n",
                    static_cast<long long>(g_work->scalar(QStringLiteral("SELECT COUNT(*) FROM RPLAIN")).toLongLong()),
                    rawLines,
                    static_cast<long long>(bench::differingRows(g_work->handle(), g_rawWork->handle(), "RPLAIN")));
        std::printf("daily report peak memory of the process: program %.0f MiB, raw %.0f MiB\n", ourPeak, rawPeak);
        std::printf("daily report memory grown during the run: program %.1f MiB, raw %.1f MiB\n", ourGrowth, rawGrowth);
    }
    g_rawWork.reset();
    g_work.reset();
    g_club.reset();
    return 0;
}
