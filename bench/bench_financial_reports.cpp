// The account balances as of a day and the transaction list of every account
// of the large club (make_club's 5,000 accounts and 250,000 postings), each
// beside raw SQLite reading the same rows and writing the same number of
// work-table rows; then the transaction list rendered to PDF. Prints the
// median of three runs of each side, their ratio (goal: at most 2) and the
// pages per second of the rendering (goal: more than 50). Run by hand:
//   build-dir/bench/bench_financial_reports [--club=<path of a make_club club>]
// Without --club a club of make_club's default size is written first.
#include "bench_support.h"
#include "real_club.h"

#include "core/globals.h"
#include "core/lookups.h"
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
#include <cstdio>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <unordered_map>

using namespace zt;

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

const QDate kAsOf(2024, 6, 30);

// Every account in name order with its day-one balances, every posting of
// both tables up to the day summed by account and category, one RACCOUNT row
// per account and one RTRANSACTION row per posting.
qint64 rawBalancesAsOf(db::Database &club, db::Database &work)
{
    db::Transaction tx(work);
    work.execute(QStringLiteral("DELETE FROM RACCOUNT"));
    work.execute(QStringLiteral("DELETE FROM RTRANSACTION"));
    std::unordered_map<qint64, std::array<qint64, 6>> sums;
    db::Statement line(work,
                       QStringLiteral("INSERT INTO RTRANSACTION (family_no, posting_date, trans_abbr, "
                                      "trans_description, debit_amount, credit_amount, curr_hist) "
                                      "VALUES (?,?,?,?,?,?,?)"));
    qint64 rows = 0;
    for (const char *table : {"History", "Transaction"}) {
        db::Statement read(club,
                           QStringLiteral("SELECT family_no, posting_date, trans_abbr, trans_description, "
                                          "debit_amount, credit_amount FROM \"%1\" WHERE posting_date < ? "
                                          "ORDER BY family_no, posting_date")
                               .arg(QLatin1String(table)));
        read.bindAll({kAsOf.addDays(1)});
        while (read.next()) {
            const QString abbr = read.text(2);
            const int row = GetInvoiceRow(abbr);
            if (row > 0)
                sums[read.int64(0)][size_t(row)] += read.money(4).raw() - read.money(5).raw();
            line.bindAll({read.value(0), read.value(1), abbr, read.value(3), read.value(4), read.value(5),
                          QLatin1String(table[0] == 'H' ? "H" : "C")});
            line.execute();
            ++rows;
        }
    }
    db::Statement accounts(club,
                           QStringLiteral("SELECT family_no, acct_no, primary_lastname, prevbaldayone_1, "
                                          "prevbaldayone_2, prevbaldayone_3, prevbaldayone_4, "
                                          "prevbaldayone_5 FROM Family WHERE family_no <> 0 "
                                          "ORDER BY primary_lastname, primary_firstname1"));
    db::Statement account(work,
                          QStringLiteral("INSERT INTO RACCOUNT (family_no, acct_no, mail_to, curbal_1, curbal_2, "
                                         "curbal_3, curbal_4, curbal_5) VALUES (?,?,?,?,?,?,?,?)"));
    while (accounts.next()) {
        const auto &s = sums[accounts.int64(0)];
        QVariantList v{accounts.value(0), accounts.value(1), accounts.value(2)};
        for (int n = 1; n <= 5; ++n)
            v << QVariant::fromValue(accounts.money(2 + n) + Money::fromRaw(s[size_t(n)]));
        account.bindAll(v);
        account.execute();
    }
    tx.commit();
    return rows;
}

// The postings of both tables in the range with their account's number and
// names, each made into a line with its sort key and written to RTRANSACTION.
qint64 rawTransactionList(db::Database &club, db::Database &work, const QDate &from, const QDate &to)
{
    db::Transaction tx(work);
    work.execute(QStringLiteral("DELETE FROM RTRANSACTION"));
    db::Statement line(work,
                       QStringLiteral("INSERT INTO RTRANSACTION (family_no, posting_date, trans_abbr, "
                                      "trans_abbrdesc, trans_description, tax_amount, debit_amount, "
                                      "credit_amount, acct_no, sort_field, mail_to, curr_hist) "
                                      "VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"));
    qint64 rows = 0;
    for (const char *table : {"Transaction", "History"}) {
        db::Statement read(club,
                           QStringLiteral("SELECT t.family_no, t.posting_date, t.trans_abbr, t.trans_description, "
                                          "t.tax_amount, t.debit_amount, t.credit_amount, f.acct_no, "
                                          "f.primary_lastname, f.primary_firstname1 FROM \"%1\" t JOIN Family f "
                                          "ON f.family_no = t.family_no WHERE t.posting_date >= ? AND "
                                          "t.posting_date < ? ORDER BY f.primary_lastname, "
                                          "f.primary_firstname1, t.family_no, t.posting_date")
                               .arg(QLatin1String(table)));
        read.bindAll({from, to.addDays(1)});
        while (read.next()) {
            const QString desc = GetInvoiceDesc(read.text(2));
            const QString name = read.text(9) + QLatin1Char(' ') + read.text(8);
            const QString key = read.text(8).leftJustified(20, QLatin1Char(' '), true)
                + read.text(9).leftJustified(20, QLatin1Char(' '), true)
                + read.date(1).toString(QStringLiteral("yyyyMMdd")) + desc.leftJustified(30, QLatin1Char(' '), true);
            line.bindAll({read.value(0), read.value(1), read.value(2), desc, read.value(3), read.value(4),
                          read.value(5), read.value(6), read.value(7), key, name.left(40),
                          QLatin1String(table[0] == 'H' ? "H" : "C")});
            line.execute();
            ++rows;
        }
    }
    tx.commit();
    return rows;
}

} // namespace

int main(int argc, char **argv)
{
    QString clubPath;
    std::vector<char *> args = bench::takeClubOption(argc, argv, clubPath);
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
        LoadCodeLists(club);
        db::Database work = db::Database::create(dir.filePath(QStringLiteral("ZTReports.db")));
        for (const char *t : {"RACCOUNT", "RTRANSACTION"})
            db::createTable(work, reports::reportTableDef(QString::fromLatin1(t)));

        financial::BalancesChoice balances;
        balances.customDate = true;
        balances.asOfDate = kAsOf;
        balances.filter.accountStatus = reports::ReportFilter::ActiveAndInactive;
        financial::TransListChoice list;
        list.from = QDate(1990, 1, 1);
        list.to = QDate(2049, 12, 31);
        list.sort = financial::TransListChoice::ByName;
        list.filter.accountStatus = reports::ReportFilter::ActiveAndInactive;

        std::vector<double> ourBalances, rawBalances, ourList, rawList, rendered;
        qint64 rawBalanceRows = 0, rawListRows = 0, ourListRows = 0;
        int pages = 0;
        const report::Layout layout = report::readLayout(QDir(QStringLiteral(ZT_BENCH_SOURCE_DIR "/resources/reports"))
                                                             .filePath(QStringLiteral("ZTTransactions.ztr")));
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer t;
            t.start();
            rawBalanceRows = rawBalancesAsOf(club, work);
            rawBalances.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            financial::BuildAccountBalances(club, work, balances, QDate::currentDate());
            ourBalances.push_back(t.nsecsElapsed() / 1e6);

            t.restart();
            rawListRows = rawTransactionList(club, work, list.from, list.to);
            rawList.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            const std::vector<financial::TransLine> lines = financial::BuildTransactionLines(club, list);
            financial::WriteTransactionLines(work, lines);
            ourList.push_back(t.nsecsElapsed() / 1e6);
            ourListRows = qint64(lines.size());

            report::ReportData data;
            const db::ResultSet set = work.select(QStringLiteral("SELECT * FROM RTRANSACTION ORDER BY sort_field"));
            auto columns = std::make_shared<report::Record::Columns>();
            for (int i = 0; i < set.columns.size(); ++i)
                columns->insert(set.columns.at(i).toLower(), i);
            for (const QVariantList &r : set.rows)
                data.rows.append(report::Record(columns, r));
            t.restart();
            QString error;
            if (!report::writeReportPdf(layout, data, {}, dir.filePath(QStringLiteral("list.pdf")), &error, &pages))
                throw std::runtime_error(error.toStdString());
            rendered.push_back(t.nsecsElapsed() / 1e6);
        }
        const double ob = median(ourBalances), rb = median(rawBalances), ol = median(ourList), rl = median(rawList),
                     p = median(rendered);
        std::printf("The machine may be busy with other work: re-run on a quiet machine for figures to quote.\n");
        std::printf("balances as of %s: %lld accounts, lines: raw side %lld, %.1f ms, raw SQLite %.1f ms, "
                    "ratio %.2f (goal at most 2)\n",
                    qPrintable(kAsOf.toString(Qt::ISODate)),
                    static_cast<long long>(work.scalar(QStringLiteral("SELECT COUNT(*) FROM RACCOUNT")).toLongLong()),
                    static_cast<long long>(rawBalanceRows), ob, rb, ob / rb);
        std::printf("transaction list: %lld lines (raw side %lld), %.1f ms, raw SQLite %.1f ms, ratio %.2f (goal at "
                    "most 2)\n",
                    static_cast<long long>(ourListRows), static_cast<long long>(rawListRows), ol, rl, ol / rl);
        std::printf("render: %d pages in %.1f ms, %.0f pages per second (goal more than 50)\n", pages, p,
                    pages / (p / 1000.0));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_financial_reports: %s\n", e.what());
        return 1;
    }
    return 0;
}
