/*
 * Reads and writes the five balance slots of one account through SQL built at run time, since the
 * two modes name different columns of the same Family row. What LoadStoredBalances returns comes
 * back to SaveStoredBalances as `loaded`, and the differences decide which columns the UPDATE
 * names. Both calls must therefore use the same account and mode, or the amounts are compared with
 * other columns.
 */
#include "transactions/balance_store.h"

#include "accounts/account_balances.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace zt {

StoredBalances LoadStoredBalances(db::Database &dataDb, qint32 familyNo, QChar mode)
{
    const bool current = mode == QLatin1Char('C');
    const QString stem = current ? QStringLiteral("prevbal_") : QStringLiteral("prevbaldayone_");
    QStringList columns;
    for (int n = 1; n <= 5; ++n)
        columns << stem + QString::number(n);
    for (int n = 1; n <= 5; ++n)
        columns << QStringLiteral("curbal_") + QString::number(n);
    // The date goes last, so the positions read below hold in both modes: 0 to 4 the edited
    // balances, 5 to 9 curbal_1 to curbal_5, 10 the date.
    columns << (current ? QStringLiteral("closeout_date") : QStringLiteral("start_date"));
    db::Statement q(dataDb, QStringLiteral("SELECT %1 FROM Family WHERE family_no = ?").arg(columns.join(", ")));
    q.bind(1, familyNo);
    StoredBalances b;
    if (!q.next())
        return b;
    b.found = true;
    for (int n = 0; n < 5; ++n) {
        b.edited[size_t(n)] = q.money(n);
        if (current)
            b.current[size_t(n)] = q.money(5 + n);
    }
    b.date = q.date(10);
    q.reset();
    return b;
}

Money PreviewCurrentBalance(Money newPrevious, Money loadedCurrent, Money loadedPrevious)
{
    // Loaded as 100 previous and 130 current, the activity is 30; a new previous balance of 80
    // previews as 110.
    return newPrevious + (loadedCurrent - loadedPrevious);
}

bool SaveStoredBalances(db::Database &dataDb, qint32 familyNo, QChar mode, const StoredBalances &loaded,
                        const std::array<Money, 5> &amounts, const QDate &date)
{
    db::Transaction tx(dataDb);
    if (!dataDb.scalar(QStringLiteral("SELECT 1 FROM Family WHERE family_no = ?"), {familyNo}).isValid())
        return false;
    const bool current = mode == QLatin1Char('C');
    const bool hasHistory =
        dataDb.scalar(QStringLiteral("SELECT 1 FROM History WHERE family_no = ? LIMIT 1"), {familyNo}).isValid();
    // Each assignment and its value are appended together, because the placeholders are filled by
    // position.
    QStringList sets;
    QVariantList values;
    const QVariant dateValue = date.isValid() ? QVariant(date) : QVariant();
    for (int n = 1; n <= 5; ++n) {
        const Money amount = amounts[size_t(n - 1)];
        if (amount == loaded.edited[size_t(n - 1)])
            continue;
        if (current) {
            sets << QStringLiteral("prevbal_%1 = ?").arg(n);
            values << QVariant::fromValue(amount);
        }
        // Slot 2 edited in mode C without history sets prevbal_2 and prevbaldayone_2 to the same
        // amount.
        if (!current || !hasHistory) {
            sets << QStringLiteral("prevbaldayone_%1 = ?").arg(n);
            values << QVariant::fromValue(amount);
        }
    }
    // Two invalid dates compare equal, so a box that was empty and stays empty writes nothing.
    if (date != loaded.date) {
        if (current) {
            sets << QStringLiteral("closeout_date = ?");
            values << dateValue;
        }
        // An account's start date is never emptied: an empty box (a club that
        // has never closed out shows no close-out date) leaves it as stored.
        if ((!current || !hasHistory) && date.isValid()) {
            sets << QStringLiteral("start_date = ?");
            values << dateValue;
        }
    }
    // Clearing only the date in mode H also leaves `sets` empty, and an UPDATE without assignments
    // is not valid SQL.
    if (!sets.isEmpty()) {
        values << familyNo;
        dataDb.execute(QStringLiteral("UPDATE Family SET %1 WHERE family_no = ?").arg(sets.join(", ")), values);
        // The current balances start from the previous ones: stored with them.
        if (current)
            RecomputeAccountBalances(dataDb, familyNo);
    }
    tx.commit();
    return true;
}

} // namespace zt
