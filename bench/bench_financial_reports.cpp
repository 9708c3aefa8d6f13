// The account balances as of a day and the transaction list of every account
// of the large club (make_club's 5,000 accounts and 250,000 postings), each
// beside raw SQLite (the sqlite3 C API) reading the same rows and writing the
// same work-table rows and columns in one transaction into a work database of
// its own; then the transaction list rendered to PDF once. Prints the
// medians of five runs of each side, their ratios (goal: 1.5) and the pages
// per second of the rendering (goal: more than 50). Run by hand:
//   build-dir/bench/bench_financial_reports [--club=<path of a make_club club>] [--no-render]
// Without --club a club of make_club's default size is written first.
#include "bench_support.h"
#include "peak_memory.h"
#include "raw_sqlite.h"
#include "real_club.h"

#include "core/lookups.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/table_schema.h"
#include "platform/db/transaction.h"
#include "platform/prompt/scripted_prompter.h"
#include "platform/report/layout.h"
#include "platform/report/report_output.h"
#include "reports/engine/report_tables.h"
#include "reports/financial/account_balances.h"
#include "reports/financial/transaction_lines.h"
#include "shell/code_lists.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <string>
#include <unordered_map>

using namespace zt;

namespace {

const QDate kAsOf(2024, 6, 30);

// The club's lists the program holds in memory from the open on (category
// rows and descriptions, facility names), copied once for the raw side.
struct Lists
{
    std::unordered_map<std::string, int> row;                                      // trans_abbr -> category row 1..5
    std::unordered_map<std::string, std::string> desc;                             // trans_abbr -> description
    std::unordered_map<std::string, std::pair<std::string, std::string>> facility; // name, return name
    std::string abbr[6];
};

Lists copyLists(db::Database &club)
{
    Lists l;
    for (int n = 1; n <= 5; ++n)
        l.abbr[n] = GetInvoiceAbbr(n).toStdString();
    db::Statement codes(club,
                        QStringLiteral("SELECT DISTINCT trans_abbr FROM \"Transaction\" UNION SELECT DISTINCT "
                                       "trans_abbr FROM History"));
    while (codes.next()) {
        const QString abbr = codes.text(0);
        l.row[abbr.toStdString()] = GetInvoiceRow(abbr);
        l.desc[abbr.toStdString()] = GetInvoiceDesc(abbr).toStdString();
    }
    db::Statement facilities(club, QStringLiteral("SELECT DISTINCT COALESCE(facility_abbr, '') FROM Family"));
    while (facilities.next()) {
        const QString code = facilities.text(0);
        l.facility[code.toStdString()] = {GetFacilityName(code).toStdString(),
                                          GetFacilityReturnName(code).toStdString()};
    }
    return l;
}

// Up to `width` characters of UTF-8 text, as the program counts them (one
// for each character of the sample club's names).
std::string_view cut(std::string_view t, size_t width)
{
    size_t chars = 0, end = 0;
    for (; end < t.size(); ++end) {
        if ((static_cast<unsigned char>(t[end]) & 0xC0) == 0x80)
            continue; // a continuation byte stays with its character
        if (chars == width)
            break;
        ++chars;
    }
    return t.substr(0, end);
}

// `width` characters: the text cut, or filled with blanks.
std::string padded(std::string_view t, size_t width)
{
    std::string s(cut(t, width));
    const auto chars = size_t(
        std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    s.append(width - chars, ' ');
    return s;
}

// "yyyyMMdd" of a stored "yyyy-MM-dd ..." day.
std::string dayKey(std::string_view stored)
{
    if (stored.size() < 10)
        return std::string(8, ' ');
    return std::string(stored.substr(0, 4)).append(stored.substr(5, 2)).append(stored.substr(8, 2));
}

// The balances as of a day, as the program builds them: every account in
// name order with its day-one balances, the postings of both tables up to the
// day summed by account and code, then per account its RACCOUNT row (address
// block, sort key, facility, balances as of the day) and its RTRANSACTION
// lines (starting balances, its postings of both tables up to the day in date
// order, or a no-activity line), the totals set afterwards; one transaction.
qint64 rawBalancesAsOf(bench::RawDb &club, bench::RawDb &work, const Lists &lists, const char *dayAfter,
                       const char *asOfText)
{
    work.exec("BEGIN");
    work.exec("DELETE FROM RACCOUNT");
    work.exec("DELETE FROM RTRANSACTION");
    std::vector<std::int64_t> accounts;
    {
        bench::RawStmt list(club,
                            "SELECT family_no, curbal_1, prevbaldayone_1, curbal_2, prevbaldayone_2, curbal_3, "
                            "prevbaldayone_3, curbal_4, prevbaldayone_4, curbal_5, prevbaldayone_5 FROM Family "
                            "WHERE family_no <> 0 ORDER BY primary_lastname, primary_firstname1");
        while (list.next())
            accounts.push_back(list.int64(0));
    }
    std::unordered_map<std::int64_t, std::array<std::int64_t, 6>> sums;
    for (const char *sql :
         {"SELECT family_no, trans_abbr, SUM(COALESCE(debit_amount,0)), SUM(COALESCE(credit_amount,0)) "
          "FROM History WHERE posting_date < ? GROUP BY family_no, trans_abbr",
          "SELECT family_no, trans_abbr, SUM(COALESCE(debit_amount,0)), SUM(COALESCE(credit_amount,0)) "
          "FROM \"Transaction\" WHERE posting_date < ? GROUP BY family_no, trans_abbr"}) {
        bench::RawStmt st(club, sql);
        st.bind(1, std::string_view(dayAfter));
        while (st.next()) {
            const auto row = lists.row.find(std::string(st.text(1)));
            if (row == lists.row.end() || row->second < 1 || row->second > 5)
                continue;
            sums[st.int64(0)][size_t(row->second)] += st.int64(2) - st.int64(3);
        }
    }
    bench::RawStmt family(club,
                          "SELECT family_no, acct_no, primary_mailto, primary_lastname, primary_firstname1, "
                          "primary_firstname2, primary_address1, primary_address2, primary_city, primary_state, "
                          "primary_zip, primary_email, useprimarymother_email, primary_emailp2, primary_homephone, "
                          "primary_offphone, primary_faxphone, facility_abbr, is_inactive, entryfee_escrow, "
                          "closeout_date, invoice_date, reference_no, start_date, prevbaldayone_1, prevbaldayone_2, "
                          "prevbaldayone_3, prevbaldayone_4, prevbaldayone_5 FROM Family WHERE family_no = ?");
    bench::RawStmt postings(club,
                            "SELECT posting_date, trans_abbr, trans_description, debit_amount, credit_amount, 'H' AS "
                            "mark, 0 AS part FROM History WHERE family_no = ? AND posting_date < ? UNION ALL SELECT "
                            "posting_date, trans_abbr, trans_description, debit_amount, credit_amount, 'C', 1 FROM "
                            "\"Transaction\" WHERE family_no = ? AND posting_date < ? ORDER BY 1, 7");
    bench::RawStmt account(work,
                           "INSERT INTO RACCOUNT (family_no, acct_no, mail_to, address_1, address_2, city_statezip, "
                           "e_mail, home_phone, off_phone, fax_phone, sort_field, facility_abbr, facility_name, "
                           "ReturnAddress_Name, is_inactive, entryfee_escrow, closeout_date, invoice_date, "
                           "reference_no, prevbal_total, curbal_total, finalbaldue_total, finalbaldue_2ndCktotal, "
                           "curbal_1, curbal_2, curbal_3, curbal_4, curbal_5) "
                           "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,0,0,0,0,?,?,?,?,?)");
    bench::RawStmt line(work,
                        "INSERT INTO RTRANSACTION (family_no, posting_date, trans_abbr, trans_description, "
                        "debit_amount, credit_amount, curr_hist) VALUES (?,?,?,?,?,?,?)");
    bench::RawStmt start(work,
                         "INSERT INTO RTRANSACTION (family_no, posting_date, trans_abbr, trans_abbrdesc, "
                         "trans_description, debit_amount, credit_amount) VALUES (?,?,?,?,'Starting Balance',?,?)");
    bench::RawStmt none(work,
                        "INSERT INTO RTRANSACTION (family_no, posting_date, trans_abbr, trans_description, "
                        "debit_amount, credit_amount) VALUES (?,?,' ','No Activity',0,0)");
    std::string text, key;
    qint64 lines = 0;
    for (const std::int64_t familyNo : accounts) {
        family.bind(1, familyNo);
        if (!family.next())
            continue;
        const auto &s = sums[familyNo];
        account.bind(1, familyNo).bind(2, std::to_string(family.int64(1)));
        const std::string_view mailTo = bench::trimmed(family.text(2));
        if (!mailTo.empty()) {
            account.bind(3, mailTo);
        } else {
            text.assign(bench::trimmed(family.text(4)));
            if (const std::string_view second = bench::trimmed(family.text(5)); !second.empty())
                text.append(" & ").append(second);
            text.append(" ").append(bench::trimmed(family.text(3)));
            account.bind(3, cut(text, 40));
        }
        // The address lines, phones and reference as text (Null as the empty
        // text) and the escrow as an amount (Null as 0), as the program writes them.
        const auto textOf = [&family](int c) {
            const std::string_view t = family.text(c);
            return t.data() ? t : std::string_view("");
        };
        account.bind(4, textOf(6)).bind(5, textOf(7));
        text.assign(bench::trimmed(family.text(8)));
        if (const std::string_view state = bench::trimmed(family.text(9)); !state.empty())
            text.append(text.empty() ? "" : ", ").append(state);
        if (const std::string_view zip = bench::trimmed(family.text(10)); !zip.empty())
            text.append(" ").append(zip);
        account.bind(6, std::string_view(text));
        const bool second = family.int64(12) != 0 || bench::trimmed(family.text(11)).empty();
        account.bindColumn(7, family.handle(), second ? 13 : 11);
        for (int c = 0; c < 3; ++c)
            account.bind(8 + c, textOf(14 + c));
        std::string acct = std::to_string(family.int64(1));
        acct = acct.size() > 8 ? acct.substr(acct.size() - 8) : std::string(8 - acct.size(), ' ') + acct;
        key = padded(family.text(3), 20) + padded(family.text(4), 20) + acct;
        // Upper case as the program makes it, for ASCII and for the Latin-1
        // letters of the sample's names ("é", UTF-8 C3 A9, becomes "É", C3 89).
        for (size_t i = 0; i < key.size(); ++i) {
            const auto b = static_cast<unsigned char>(key[i]);
            if (b == 0xC3 && i + 1 < key.size()) {
                const auto next = static_cast<unsigned char>(key[i + 1]);
                if (next >= 0xA0 && next <= 0xBE && next != 0xB7)
                    key[i + 1] = char(next - 0x20);
                ++i;
            } else {
                key[i] = char(std::toupper(b));
            }
        }
        account.bind(11, std::string_view(key));
        const std::string_view facility = family.text(17);
        const auto names = lists.facility.find(std::string(facility));
        account.bind(12, facility);
        account.bind(13, names == lists.facility.end() ? std::string_view() : std::string_view(names->second.first));
        account.bind(14, names == lists.facility.end() ? std::string_view() : std::string_view(names->second.second));
        account.bindColumn(15, family.handle(), 18)
            .bind(16, family.int64(19))
            .bindColumn(17, family.handle(), 20)
            .bindColumn(18, family.handle(), 21)
            .bind(19, textOf(22));
        for (int n = 1; n <= 5; ++n)
            account.bind(19 + n, family.int64(23 + n) + s[size_t(n)]);
        account.run();
        // Its starting balances, then its postings up to the day.
        bool any = false;
        for (int n = 1; n <= 5; ++n) {
            const std::int64_t dayOne = family.int64(23 + n);
            if (dayOne == 0)
                continue;
            const std::string &abbr = lists.abbr[n];
            const auto desc = lists.desc.find(abbr);
            start.bind(1, familyNo).bindColumn(2, family.handle(), 23).bind(3, std::string_view(abbr));
            start.bind(4, desc == lists.desc.end() ? std::string_view() : std::string_view(desc->second));
            start.bind(5, dayOne > 0 ? dayOne : std::int64_t(0)).bind(6, dayOne > 0 ? std::int64_t(0) : -dayOne);
            start.run();
            any = true;
            ++lines;
        }
        family.reset();
        postings.bind(1, familyNo)
            .bind(2, std::string_view(dayAfter))
            .bind(3, familyNo)
            .bind(4, std::string_view(dayAfter));
        while (postings.next()) {
            line.bind(1, familyNo).bindColumn(2, postings.handle(), 0).bind(3, cut(postings.text(1), 1));
            line.bind(4, cut(postings.text(2), 50)).bindColumn(5, postings.handle(), 3);
            line.bindColumn(6, postings.handle(), 4).bindColumn(7, postings.handle(), 5);
            line.run();
            any = true;
            ++lines;
        }
        if (!any) {
            none.bind(1, familyNo).bind(2, std::string_view(asOfText)).run();
            ++lines;
        }
    }
    work.exec("UPDATE RACCOUNT SET curbal_total = COALESCE(curbal_1,0) + COALESCE(curbal_2,0) + COALESCE(curbal_3,0) "
              "+ COALESCE(curbal_4,0) + COALESCE(curbal_5,0)");
    work.exec("COMMIT");
    return lines;
}

// The transaction list by name: the postings of both tables in the range
// with their account's number and names (accounts in name order), each made
// into a line with its category description, the account's billing name and
// sort key and written to RTRANSACTION in one transaction. The billing name
// and key are the program's: the secondary contact's when the account bills
// it and it has a Mail To name or a last name, its stored Mail To name when
// there is one, else its first names joined and its last name.
qint64 rawTransactionList(bench::RawDb &club, bench::RawDb &work, const Lists &lists, const char *from,
                          const char *dayAfterTo)
{
    work.exec("BEGIN");
    work.exec("DELETE FROM RTRANSACTION");
    bench::RawStmt line(work,
                        "INSERT INTO RTRANSACTION (family_no, posting_date, trans_abbr, trans_abbrdesc, "
                        "trans_description, tax_amount, debit_amount, credit_amount, acct_no, sort_field, mail_to, "
                        "curr_hist) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)");
    std::string name, key, acct;
    qint64 rows = 0;
    for (const char *sql :
         {"SELECT t.family_no, t.posting_date, t.trans_abbr, '', t.trans_description, t.tax_amount, t.debit_amount, "
          "t.credit_amount, f.acct_no, f.primary_lastname, f.primary_firstname1, 'C', f.primary_mailto, "
          "f.use_secondaryforbilling, f.sec_mailto, f.sec_lastname, f.sec_firstname1, f.sec_firstname2, "
          "f.primary_firstname2, f.primary_lastname2 FROM \"Transaction\" t JOIN "
          "Family f ON f.family_no = t.family_no WHERE f.family_no <> 0 AND t.posting_date >= ? AND t.posting_date < ? "
          "ORDER BY f.primary_lastname, f.primary_firstname1, t.family_no, t.posting_date, t.rowid",
          "SELECT t.family_no, t.posting_date, t.trans_abbr, t.trans_abbrdesc, t.trans_description, t.tax_amount, "
          "t.debit_amount, t.credit_amount, f.acct_no, f.primary_lastname, f.primary_firstname1, 'H', "
          "f.primary_mailto, f.use_secondaryforbilling, f.sec_mailto, f.sec_lastname, f.sec_firstname1, "
          "f.sec_firstname2, f.primary_firstname2, f.primary_lastname2 FROM History t "
          "JOIN Family f ON f.family_no = t.family_no WHERE f.family_no <> 0 AND t.posting_date >= ? AND "
          "t.posting_date < ? ORDER BY f.primary_lastname, f.primary_firstname1, t.family_no, t.posting_date, "
          "t.rowid"}) {
        bench::RawStmt read(club, sql);
        read.bind(1, std::string_view(from)).bind(2, std::string_view(dayAfterTo));
        const auto blank = [&read](int c) { return bench::trimmed(read.text(c)).empty(); };
        while (read.next()) {
            const std::string_view abbr = read.text(2);
            const auto found = lists.desc.find(std::string(abbr));
            const auto row = lists.row.find(std::string(abbr));
            std::string_view desc = read.text(3);
            if (bench::trimmed(desc).empty())
                desc = found == lists.desc.end() ? std::string_view() : std::string_view(found->second);
            const bool secondary = read.int64(13) != 0 && (!blank(14) || !blank(15));
            const int mailTo = secondary ? 14 : 12, last = secondary ? 15 : 9, first1 = secondary ? 16 : 10,
                      first2 = secondary ? 17 : 18;
            if (!blank(mailTo)) {
                name.assign(read.text(mailTo));
            } else {
                // The first names joined ("A & B"), then the last name; two
                // different last names each after their first name.
                const std::string_view a = bench::trimmed(read.text(first1));
                name.assign(a.empty() ? bench::trimmed(read.text(first2)) : a);
                const auto upper = [](std::string_view t) {
                    std::string u(bench::trimmed(t));
                    for (char &ch : u)
                        ch = char(std::toupper(static_cast<unsigned char>(ch)));
                    return u;
                };
                const bool two = !secondary && !blank(19) && upper(read.text(19)) != upper(read.text(last));
                if (two) {
                    name.assign(read.text(first1)).append(" ").append(read.text(last));
                    name.append(" & ").append(read.text(first2)).append(" ").append(read.text(19));
                } else {
                    if (!a.empty() && !blank(first2))
                        name.append(" & ").append(read.text(first2));
                    name.append(" ").append(read.text(last));
                }
                name.assign(cut(name, 40));
            }
            key = padded(read.text(last), 20) + padded(read.text(first1), 20) + dayKey(read.text(1)) + padded(desc, 30);
            acct = std::to_string(read.int64(8));
            const bool tax = row != lists.row.end() && row->second == 4;
            line.bindColumn(1, read.handle(), 0).bindColumn(2, read.handle(), 1).bind(3, cut(abbr, 1));
            line.bind(4, cut(desc, 63)).bind(5, cut(read.text(4), 50));
            if (tax)
                line.bindColumn(6, read.handle(), 5);
            else
                line.bind(6, std::int64_t(0));
            line.bindColumn(7, read.handle(), 6).bindColumn(8, read.handle(), 7);
            line.bind(9, cut(acct, 10))
                .bind(10, cut(key, 100))
                .bind(11, cut(name, 40))
                .bindColumn(12, read.handle(), 11);
            line.run();
            ++rows;
        }
    }
    work.exec("COMMIT");
    return rows;
}

} // namespace

int main(int argc, char **argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QString clubPath;
    std::vector<char *> args = bench::takeClubOption(argc, argv, clubPath);
    // --no-render: the row building alone (for an instruction count under callgrind).
    const auto noRender =
        std::find_if(args.begin(), args.end(), [](const char *a) { return std::strcmp(a, "--no-render") == 0; });
    const bool render = noRender == args.end();
    if (!render)
        args.erase(noRender);
    int count = int(args.size());
    QApplication app(count, args.data());
    ui::ScriptedPrompter prompts;
    ui::ScopedPrompter scoped(prompts);
    try {
        QTemporaryDir dir;
        if (clubPath.isEmpty()) {
            clubPath = dir.filePath(QStringLiteral("Big.zdb"));
            std::printf("writing a large club to %s ...\n", qPrintable(clubPath));
            bench::makeRealClub(clubPath, bench::RealClubSize{});
        }
        db::Database club(clubPath, db::OpenMode::Exclusive);
        club.setPageCache(db::ClubPageCacheKiB); // as the program's club connection
        LoadCodeLists(club);
        db::Database work = db::Database::create(dir.filePath(QStringLiteral("ZTReports.db")));
        for (const char *t : {"RACCOUNT", "RTRANSACTION"})
            db::createTable(work, reports::reportTableDef(QString::fromLatin1(t)));
        // The raw side writes a work database of its own: both keep their
        // connections open through the runs.
        const QString rawWorkPath = dir.filePath(QStringLiteral("RawReports.db"));
        {
            db::Database made = db::Database::create(rawWorkPath);
            for (const char *t : {"RACCOUNT", "RTRANSACTION"})
                db::createTable(made, reports::reportTableDef(QString::fromLatin1(t)));
        }
        const Lists lists = copyLists(club);
        // The raw side opens the club as the program does: in exclusive
        // locking mode (the lock taken at the first read is kept, so no lock
        // is checked before each statement) with the club's page cache. Both
        // only read the club, so both keep a shared lock on it; each has its
        // own cache, filled by its own runs alone, so that neither side's
        // run leaves the other's pages in a cache they share.
        bench::RawDb rawClub(clubPath.toStdString());
        bench::RawDb rawWork(rawWorkPath.toStdString(), true, bench::kScratchPageCache);

        financial::BalancesChoice balances;
        balances.customDate = true;
        balances.asOfDate = kAsOf;
        balances.filter.accountStatus = reports::ReportFilter::ActiveAndInactive;
        financial::TransListChoice list;
        list.from = QDate(1990, 1, 1);
        list.to = QDate(2049, 12, 31);
        list.sort = financial::TransListChoice::ByName;
        list.filter.accountStatus = reports::ReportFilter::ActiveAndInactive;

        bench::Samples ourBalances, rawBalances, ourList, rawList;
        std::vector<double> rendered;
        qint64 rawBalanceRows = 0, rawListRows = 0, ourListRows = 0;
        int pages = 0;
        const report::Layout layout = report::readLayout(QDir(QStringLiteral(ZT_BENCH_SOURCE_DIR "/resources/reports"))
                                                             .filePath(QStringLiteral("ZTTransactions.ztr")));
        // The two sides in turn, the raw side first in every other run, as
        // the other benchmarks alternate them.
        for (int run = 0; run < bench::kRuns; ++run) {
            const bool rawFirst = run % 2 == 1;
            const auto rawBalanceRun = [&] {
                rawBalances.add(bench::timeOnce([&] {
                    rawBalanceRows =
                        rawBalancesAsOf(rawClub, rawWork, lists, "2024-07-01 00:00:00", "2024-06-30 00:00:00");
                }));
            };
            const auto ourBalanceRun = [&] {
                ourBalances.add(bench::timeOnce(
                    [&] { financial::BuildAccountBalances(club, work, balances, QDate::currentDate()); }));
            };
            if (rawFirst)
                rawBalanceRun();
            ourBalanceRun();
            if (!rawFirst)
                rawBalanceRun();
            const qint64 ourBalanceRows = work.scalar(QStringLiteral("SELECT COUNT(*) FROM RTRANSACTION")).toLongLong();

            const auto rawListRun = [&] {
                rawList.add(bench::timeOnce([&] {
                    rawListRows =
                        rawTransactionList(rawClub, rawWork, lists, "1990-01-01 00:00:00", "2050-01-01 00:00:00");
                }));
            };
            if (rawFirst)
                rawListRun();
            ourList.add(bench::timeOnce([&] { ourListRows = financial::FillTransactionList(club, work, list); }));
            if (!rawFirst)
                rawListRun();
            if (run == 0)
                std::printf("balance lines: program %lld, raw %lld; list lines: program %lld, raw %lld\n",
                            static_cast<long long>(ourBalanceRows), static_cast<long long>(rawBalanceRows),
                            static_cast<long long>(ourListRows), static_cast<long long>(rawListRows));
        }
        // The peak memory of one more run of each side: the process's high-water
        // mark set back to what it holds now, then read after the run (and its
        // growth over what the process held at the start of the run).
        double rawListPeak = 0, ourListPeak = 0, rawListGrowth = 0, ourListGrowth = 0;
        {
            const bench::PeakMemory peak;
            rawTransactionList(rawClub, rawWork, lists, "1990-01-01 00:00:00", "2050-01-01 00:00:00");
            rawListPeak = bench::PeakMemory::highWaterMb();
            rawListGrowth = peak.grownMb();
        }
        {
            const bench::PeakMemory peak;
            financial::FillTransactionList(club, work, list);
            ourListPeak = bench::PeakMemory::highWaterMb();
            ourListGrowth = peak.grownMb();
        }
        // The rendering is timed once, after the runs: a rate held to its own
        // goal, and one run of 6,000 pages is long enough to read it from.
        if (render) {
            report::ReportData data;
            const db::ResultSet set = work.select(QStringLiteral("SELECT * FROM RTRANSACTION ORDER BY sort_field"));
            auto columns = std::make_shared<report::Record::Columns>();
            for (int i = 0; i < set.columns.size(); ++i)
                columns->insert(set.columns.at(i).toLower(), i);
            for (const QVariantList &r : set.rows)
                data.rows.append(report::Record(columns, r));
            QString error;
            rendered.push_back(bench::timeOnce([&] {
                                   if (!report::writeReportPdf(
                                           layout, data, {}, dir.filePath(QStringLiteral("list.pdf")), &error, &pages))
                                       throw std::runtime_error(error.toStdString());
                               }).wallMs);
        }
        const double p = bench::medianOf(rendered);
        std::printf("The machine may be busy with other work: re-run on a quiet machine for figures to quote.\n");
        std::printf("%lld accounts\n",
                    static_cast<long long>(work.scalar(QStringLiteral("SELECT COUNT(*) FROM RACCOUNT")).toLongLong()));
        // Both sides' work tables hold the last run's rows: the balances'
        // accounts and the transaction list's lines.
        // The order of the lines is the sort key's, not the order written.
        for (const char *table : {"RACCOUNT", "RTRANSACTION"})
            std::printf("%s rows that differ between the two sides: %lld\n", table,
                        static_cast<long long>(bench::differingRows(work.handle(), rawWork.handle(), table, true)));
        bench::printRatio("balances as of 2024-06-30", ourBalances.median(), rawBalances.median(), bench::kGoal);
        bench::printRatio("transaction list by name", ourList.median(), rawList.median(), bench::kGoal);
        std::printf("transaction list peak memory of the process: program %.0f MiB, raw %.0f MiB\n", ourListPeak,
                    rawListPeak);
        std::printf("transaction list memory grown during the run: program %.1f MiB, raw %.1f MiB\n", ourListGrowth,
                    rawListGrowth);
        if (render)
            std::printf("render (one run): %d pages in %.1f ms, %.0f pages per second (goal more than 50)\n", pages, p,
                        pages / (p / 1000.0));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_financial_reports: %s\n", e.what());
        return 1;
    }
    return 0;
}
