/*
 * Works out the five category balances of an account from its previous balances and its open
 * Transaction rows, and corrects the stored ones that disagree. One reader gathers recomputed and
 * stored values side by side. The single-account path uses it first without the write lock and
 * again under it, while the bulk path reads and writes many accounts in one transaction. Rows are
 * assigned through the invoice categories in memory, so that list has to be loaded first.
 */
#include "accounts/account_balances.h"

#include "core/code_list_state.h"
#include "core/lookups.h"
#include "core/money_text.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QHash>

namespace zt {

namespace {

// Gives curbal_3 for the stem curbal and row 3. A column name cannot be bound as a parameter, so
// the result goes into the SQL text itself.
QString balanceColumn(const char *stem, int row)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(stem)).arg(row);
}

// What the account's rows say: the balances by the balance rule and the
// stored ones beside them.
struct BalanceReading
{
    bool found = false;
    CategoryBalances recomputed{};
    CategoryBalances stored{};
    // Kept beside the values because a Null column has to be written even where the recomputed
    // balance is 0.
    std::array<bool, 5> storedNull{};

    bool differs(int n) const { return storedNull[size_t(n)] || stored[size_t(n)] != recomputed[size_t(n)]; }
    bool anyDiffers() const
    {
        for (int n = 0; n < 5; ++n)
            if (differs(n))
                return true;
        return false;
    }
};

// Starts each balance at prevbal_n, then adds the open debits less credits: 100.00 with a debit of
// 25.00 and a credit of 10.00 ends at 115.00. It runs two queries and opens no transaction, so the
// caller must hold one for both to see the same state.
BalanceReading readBalances(db::Database &dataDb, qint32 familyNo)
{
    BalanceReading reading;
    db::Statement account(dataDb,
                          QStringLiteral("SELECT prevbal_1, prevbal_2, prevbal_3, prevbal_4, prevbal_5, "
                                         "curbal_1, curbal_2, curbal_3, curbal_4, curbal_5 "
                                         "FROM Family WHERE family_no = ?"));
    account.bind(1, familyNo);
    if (!account.next())
        return reading;
    reading.found = true;
    for (int n = 0; n < 5; ++n) {
        reading.recomputed[size_t(n)] = account.money(n);
        reading.storedNull[size_t(n)] = account.isNull(5 + n);
        reading.stored[size_t(n)] = account.money(5 + n);
    }
    account.reset();

    db::Statement open(dataDb,
                       QStringLiteral("SELECT trans_abbr, debit_amount, credit_amount "
                                      "FROM \"Transaction\" WHERE family_no = ?"));
    open.bind(1, familyNo);
    while (open.next()) {
        // Category rows count from 1 and the arrays from 0, hence row - 1 below; the range test
        // also keeps that index valid.
        const int row = GetInvoiceRow(open.text(0));
        if (row < 1 || row > 5)
            continue; // no category: counts toward no balance
        reading.recomputed[size_t(row - 1)] += open.money(1) - open.money(2);
    }
    return reading;
}

} // namespace

BalanceRecomputation ReadAccountBalances(db::Database &dataDb, qint32 familyNo)
{
    BalanceReading reading;
    {
        // One state of the file for both reads; no write lock is taken.
        db::ReadTransaction read(dataDb);
        reading = readBalances(dataDb, familyNo);
    }
    BalanceRecomputation result;
    result.found = reading.found;
    result.balances = reading.recomputed;
    result.storedDiffers = reading.found && reading.anyDiffers();
    return result;
}

BalanceRecomputation RecomputeAccountBalances(db::Database &dataDb, qint32 familyNo)
{
    // Most accounts are right as stored: a read finds that without the
    // write lock, which another workstation may be holding for a while.
    BalanceRecomputation result = ReadAccountBalances(dataDb, familyNo);
    if (!result.storedDiffers)
        return result;

    db::Transaction tx(dataDb);
    // Read again under the lock: the write goes from what is stored now.
    const BalanceReading reading = readBalances(dataDb, familyNo);
    result.found = reading.found;
    result.balances = reading.recomputed;
    // Clears the flag left by the unlocked read, because the stored columns agree once this call
    // commits.
    result.storedDiffers = false;
    // The account can disappear between the two reads; nothing has been written at this point.
    if (!reading.found)
        return result;
    // Both lists grow in step, one placeholder for each value. If rows 2 and 5 differ, the text is
    // "curbal_2 = ?, curbal_5 = ?" and the values are those two balances, then familyNo for the
    // WHERE.
    QStringList sets;
    QVariantList values;
    for (int n = 0; n < 5; ++n) {
        if (reading.differs(n)) {
            sets << balanceColumn("curbal", n + 1) + QStringLiteral(" = ?");
            values << QVariant::fromValue(reading.recomputed[size_t(n)]);
        }
    }
    // Empty when another workstation corrected the columns between the two reads; an UPDATE
    // without a SET list would be a syntax error.
    if (!sets.isEmpty()) {
        values << familyNo;
        dataDb.execute(QStringLiteral("UPDATE Family SET %1 WHERE family_no = ?").arg(sets.join(QStringLiteral(", "))),
                       values);
        result.columnsWritten = int(sets.size());
    }
    tx.commit();
    return result;
}

int RecomputeBalancesOfAccounts(db::Database &dataDb, const QList<qint32> &accounts)
{
    if (accounts.isEmpty())
        return 0;
    QByteArray list("[");
    for (qint32 familyNo : accounts)
        list.append(QByteArray::number(familyNo)).append(',');
    // Accounts 7 and 12 give "[7,12," and the last comma becomes the closing bracket. The early
    // return for no accounts keeps this from overwriting the opening one.
    list.back() = ']';
    const QString listed = QString::fromLatin1(list);

    db::Transaction tx(dataDb);
    QHash<qint32, BalanceReading> readings;
    readings.reserve(accounts.size());
    db::Statement family(dataDb,
                         QStringLiteral("SELECT family_no, prevbal_1, prevbal_2, prevbal_3, prevbal_4, prevbal_5, "
                                        "curbal_1, curbal_2, curbal_3, curbal_4, curbal_5 FROM Family "
                                        "WHERE family_no IN (SELECT value FROM json_each(?))"));
    family.bind(1, listed);
    while (family.next()) {
        // Only accounts found in Family get an entry, so a missing one is neither written nor
        // counted, and one listed twice is handled once.
        BalanceReading &reading = readings[qint32(family.int64(0))];
        reading.found = true;
        for (int n = 0; n < 5; ++n) {
            // family_no takes column 0 here, so the previous balances start at 1 and the current
            // ones at 6.
            reading.recomputed[size_t(n)] = family.money(1 + n);
            reading.storedNull[size_t(n)] = family.isNull(6 + n);
            reading.stored[size_t(n)] = family.money(6 + n);
        }
    }
    // One pass over the rows of every account, each code's category row
    // looked up once.
    db::Statement open(dataDb,
                       QStringLiteral("SELECT family_no, trans_abbr, debit_amount, credit_amount FROM \"Transaction\" "
                                      "WHERE family_no IN (SELECT value FROM json_each(?))"));
    open.bind(1, listed);
    QHash<QString, int> rowOfCode;
    while (open.next()) {
        const auto reading = readings.find(qint32(open.int64(0)));
        if (reading == readings.end())
            continue;
        const QString code = open.text(1);
        auto row = rowOfCode.constFind(code);
        if (row == rowOfCode.constEnd())
            row = rowOfCode.insert(code, GetInvoiceRow(code));
        if (*row < 1 || *row > 5)
            continue; // no category: counts toward no balance
        reading->recomputed[size_t(*row - 1)] += open.money(2) - open.money(3);
    }
    // Sets all five columns even if a single one differs, so one prepared statement serves every
    // account.
    db::Statement write(dataDb,
                        QStringLiteral("UPDATE Family SET curbal_1 = ?, curbal_2 = ?, curbal_3 = ?, "
                                       "curbal_4 = ?, curbal_5 = ? WHERE family_no = ?"));
    int written = 0;
    for (auto it = readings.cbegin(); it != readings.cend(); ++it) {
        if (!it->anyDiffers())
            continue;
        for (int n = 0; n < 5; ++n)
            write.bind(1 + n, QVariant::fromValue(it->recomputed[size_t(n)]));
        write.bind(6, it.key());
        write.execute();
        ++written;
    }
    tx.commit();
    return written;
}

QString BalanceLine(const CategoryBalances &balances)
{
    QString line;
    for (int n = 1; n <= 5; ++n) {
        const QString caption = InvoiceCategoryAt(n).invoice_reportname.trimmed();
        line += (n == 1 ? QStringLiteral(" |  ") : QStringLiteral("  |  ")) + caption + QStringLiteral(":  ")
            + FormatBalance(balances[size_t(n - 1)], true);
    }
    return line;
}

} // namespace zt
