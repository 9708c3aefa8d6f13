#pragma once
// Global deletion of account transactions: the list of a posting-date range,
// narrowed to one invoice category and to charges or credits, the deletion
// of the rows the user ticked with their split rows, and the recomputation
// of the current balances of every account that lost a transaction.
#include "platform/db/money.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace zt::db {
class Database;
}

namespace zt {

struct TranDeleteFilter
{
    QDate from;
    QDate to;
    int categoryRow = 0; // 0 every category, 1 to 5 that row's code only
    int kind = 0;        // 0 charges and credits, 1 charges only, 2 credits only
};

// Sort orders of the list, by the column whose heading was clicked.
enum class TranDeleteSort {
    AcctNo = 2,
    AcctName = 3,
    Code = 4,
    PostingDate = 5,
    Description = 6,
    Charge = 7,
    Credit = 8
};

struct TranDeleteRow
{
    qint32 invtranPtr = 0;
    qint32 familyNo = 0;
    qint32 acctNo = 0;
    QString acctName; // "last, first"
    QString code;
    QDate postingDate;
    QString description;
    Money charge;
    Money credit;
};

// The rows of the list, held flat: a few numbers a row, and each text (an
// account's name, a code, a description) kept once however many rows show
// it, so that a list of a million rows takes tens of megabytes rather than
// a string allocation per cell. A row is made whole only when asked for.
class TranDeleteList
{
public:
    void append(const TranDeleteRow &row);
    qsizetype size() const { return qsizetype(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    TranDeleteRow at(qsizetype i) const;
    TranDeleteRow first() const { return at(0); }
    qint32 key(qsizetype i) const { return m_rows[size_t(i)].invtranPtr; }

    // Walks the rows, each made whole as it is reached.
    class Iterator
    {
    public:
        Iterator(const TranDeleteList *list, qsizetype i) : m_list(list), m_i(i) { }
        TranDeleteRow operator*() const { return m_list->at(m_i); }
        Iterator &operator++()
        {
            ++m_i;
            return *this;
        }
        bool operator!=(const Iterator &other) const { return m_i != other.m_i; }

    private:
        const TranDeleteList *m_list;
        qsizetype m_i;
    };
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }

private:
    struct Row
    {
        qint32 invtranPtr;
        qint32 familyNo;
        qint32 acctNo;
        quint32 acctName; // the texts' places in m_texts
        quint32 code;
        quint32 description;
        qint64 postingDay; // Julian day; QDate's for an invalid date
        qint64 charge;     // Money's raw units
        qint64 credit;
    };
    quint32 textId(const QString &text);
    std::vector<Row> m_rows;
    QStringList m_texts;
    QHash<QString, quint32> m_textIds;
};

// The date both boxes start with: the posting date of the transaction
// entered last, or today when there is none or its year lies outside 1980
// to 2049. Throws DbError.
QDate DefaultDeleteDate(db::Database &dataDb);

// The transactions the filter passes whose account exists, in the sort
// order; with `limit`, only the first that many. A To date before the From
// date lists nothing. Throws DbError.
TranDeleteList ListTransactionsToDelete(db::Database &dataDb, const TranDeleteFilter &filter, TranDeleteSort sort,
                                        int limit = 0);

// The keys (invtran_ptr) of the same transactions in the same order: the
// order of a list whose rows are then read in slices. Throws DbError.
QList<qint32> TransactionKeysToDelete(db::Database &dataDb, const TranDeleteFilter &filter, TranDeleteSort sort);

// The rows of `keys` that the filter still passes with their account, in
// the order of `keys`; a key whose row is gone, or no longer passes, is
// left out. Throws DbError.
TranDeleteList TransactionsToDeleteByKey(db::Database &dataDb, const TranDeleteFilter &filter,
                                         const QList<qint32> &keys);

struct TranDeleteOutcome
{
    int deleted = 0;
    QList<qint32> accounts; // accounts that lost a row, in the order first met
};

// Deletes, in one database transaction, the transactions whose keys are in
// `ticked` and that the filter still lists (with their account), together
// with their split rows, then recomputes the balances of each account that
// lost one (RecomputeAccountBalances, nested in the same transaction).
// Nothing else is touched. Throws DbError.
TranDeleteOutcome DeleteTickedTransactions(db::Database &dataDb, const TranDeleteFilter &filter,
                                           const QSet<qint32> &ticked);

} // namespace zt
