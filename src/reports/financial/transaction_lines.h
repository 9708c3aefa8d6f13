#pragma once
// The financial transaction list: the postings of the chosen accounts whose
// posting date lies in a range, from the open period, history or both,
// filtered by category, by charge or credit and by a text in their
// description, one RTRANSACTION row per line with its sort key. Under the
// "Subcategory" sort a split posting becomes one line per subcategory and a
// remainder line for what the splits leave uncovered.
#include "platform/db/money.h"
#include "reports/athlete_rows/report_filter.h"

#include <QDate>
#include <QString>

#include <vector>

namespace zt::db {
class Database;
}

namespace zt::financial {

struct TransListChoice
{
    QDate from, to;
    enum Source {
        Both = 0,
        CurrentOnly = 1,
        HistoryOnly = 2
    };
    Source source = Both;
    int categoryRow = 0; // 0 all categories, else only postings of invoice category row 1 to 5
    enum Kind {
        ChargesAndCredits = 0,
        ChargesOnly = 1,
        CreditsOnly = 2
    };
    Kind kind = ChargesAndCredits;
    QString search; // as typed; blanks count when it is not blank
    enum Sort {
        ByAccountNo = 0,
        ByName = 1,
        ByDate = 2,
        ByCategory = 3,
        BySubcategory = 4
    };
    Sort sort = ByAccountNo;
    reports::ReportFilter filter; // account facility and status
};

struct TransLine
{
    qint32 familyNo = 0;
    QDate postingDate;
    QString abbr;
    QString abbrDesc; // category, or "category - subcategory" on a split line
    QString description;
    Money tax, debit, credit;
    QString acctNo;
    QString sortField;
    QString mailTo;
    QString currHist; // "C" or "H"
    bool operator==(const TransLine &) const = default;
};

inline constexpr auto kNoTransactionsInRange =
    "None of the accounts have transactions within the date range and filter criteria selected.";

// "ZTTransactions", or "ZTTransactionsByCat" for the two category sorts.
QString TransactionListLayout(const TransListChoice &choice);
// "Transaction List - 3/1/2026 to 3/31/2026".
QString TransactionListTitle(const TransListChoice &choice);
// The account filters' caption and "  -  Search String: " with the trimmed text.
QString TransactionListCaption(const TransListChoice &choice);

// The sort key of a line from its parts (account key 10, name key 40, date
// key 8, category key 30 or 63). "Subcategory" orders by the 63-character
// category key, the date and the first 29 characters of the name key.
QString TransSortKey(TransListChoice::Sort sort, const QString &acctNo, const QString &nameKey, const QDate &date,
                     const QString &categoryKey);

// The lines in account order (primary last and first name), each account's
// current lines before its history lines. Throws DbError.
std::vector<TransLine> BuildTransactionLines(db::Database &club, const TransListChoice &choice);

// Empties RTRANSACTION of `work` and writes the lines, in one transaction.
void WriteTransactionLines(db::Database &work, const std::vector<TransLine> &lines);

// Both at once: empties RTRANSACTION of `work` and writes each line as it is
// made, in one transaction, without holding the lines; the number of lines.
// Throws DbError, RTRANSACTION then as it was.
qint64 FillTransactionList(db::Database &club, db::Database &work, const TransListChoice &choice);

} // namespace zt::financial
