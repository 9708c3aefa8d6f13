#include "schema/chk_change_counts.h"

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <iterator>

namespace zt {

namespace {

// One more change of the account `acct` (an SQL expression of the trigger's
// row), when `when` holds: its count made 1 or moved up by one. An account
// number that is not a whole number (the program never writes one) counts
// as its whole part, so that no write is ever refused for the count's sake.
QString countUp(const QString &acct, const QString &when = QStringLiteral("1"))
{
    return QStringLiteral("INSERT INTO \"%1\" (acct_no, changes) SELECT CAST(IFNULL(%2, 0) AS INTEGER), 1 WHERE %3 "
                          "ON CONFLICT (acct_no) DO UPDATE SET changes = changes + 1; ")
        .arg(QLatin1String(ChkChangeCountsTable), acct, when);
}

QString trigger(const char *table, const char *name, const char *event, const QString &body)
{
    return QStringLiteral("CREATE TRIGGER IF NOT EXISTS \"%1_%2\" AFTER %3 ON \"%4\" BEGIN %5END;\n")
        .arg(QLatin1String(ChkChangeCountsTable), QLatin1String(name), QLatin1String(event), QLatin1String(table),
             body);
}

// The account of the register row a split belongs to (`ptr`: an SQL
// expression of its key); NULL when no row has that key.
QString rowAcct(const QString &ptr)
{
    return QStringLiteral("(SELECT acct_no FROM \"ChkTrans\" WHERE splittran_ptr = %1)").arg(ptr);
}

// A split written: a change of its own account (whose register draws it)
// and of the account of its row where that differs.
QString splitCountUp(const char *row)
{
    const QString acct = QStringLiteral("%1.acct_no").arg(QLatin1String(row));
    const QString owner = rowAcct(QStringLiteral("%1.splittran_ptr").arg(QLatin1String(row)));
    return countUp(acct) + countUp(owner, QStringLiteral("%1 IS NOT NULL AND %1 IS NOT %2").arg(owner, acct));
}

// A split changed: each account it touches before and after (its own, its
// row's) moved once.
QString splitUpdateCountUp()
{
    const QString newOwner = rowAcct(QStringLiteral("NEW.splittran_ptr"));
    const QString oldOwner = rowAcct(QStringLiteral("OLD.splittran_ptr"));
    return countUp(QStringLiteral("NEW.acct_no"))
        + countUp(QStringLiteral("OLD.acct_no"), QStringLiteral("OLD.acct_no IS NOT NEW.acct_no"))
        + countUp(newOwner,
                  QStringLiteral("%1 IS NOT NULL AND %1 IS NOT NEW.acct_no AND %1 IS NOT OLD.acct_no").arg(newOwner))
        + countUp(oldOwner,
                  QStringLiteral("OLD.splittran_ptr IS NOT NEW.splittran_ptr AND %1 IS NOT NULL AND %1 IS NOT "
                                 "NEW.acct_no AND %1 IS NOT OLD.acct_no AND %1 IS NOT %2")
                      .arg(oldOwner, newOwner));
}

// The names of the triggers, as AddChkChangeCounts makes them.
const char *const kTriggers[] = {"insert", "delete", "update", "split_insert", "split_delete", "split_update"};

} // namespace

void AddChkChangeCounts(db::Database &club)
{
    const QString newAcct = QStringLiteral("NEW.acct_no");
    const QString oldAcct = QStringLiteral("OLD.acct_no");
    db::Transaction tx(club);
    QString script =
        QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (acct_no INTEGER PRIMARY KEY, changes INTEGER NOT NULL);\n")
            .arg(QLatin1String(ChkChangeCountsTable));
    if (club.hasTable(QStringLiteral("ChkTrans")))
        script += trigger("ChkTrans", "insert", "INSERT", countUp(newAcct))
            + trigger("ChkTrans", "delete", "DELETE", countUp(oldAcct))
            + trigger("ChkTrans", "update", "UPDATE",
                      countUp(newAcct) + countUp(oldAcct, QStringLiteral("OLD.acct_no IS NOT NEW.acct_no")));
    // The register draws a row's category from its first split: a split
    // written moves the count as a write of its row does.
    if (club.hasTable(QStringLiteral("ChkSplitTran")))
        script += trigger("ChkSplitTran", "split_insert", "INSERT", splitCountUp("NEW"))
            + trigger("ChkSplitTran", "split_delete", "DELETE", splitCountUp("OLD"))
            + trigger("ChkSplitTran", "split_update", "UPDATE", splitUpdateCountUp());
    club.executeScript(script);
    tx.commit();
}

bool HasChkChangeCounts(db::Database &club)
{
    const QString name = QLatin1String(ChkChangeCountsTable);
    QStringList names{name};
    for (const char *t : kTriggers)
        names << name + QLatin1Char('_') + QLatin1String(t);
    QVariantList args;
    for (const QString &n : names)
        args << n;
    return club.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE (type = 'table' AND name = ?) OR "
                                      "(type = 'trigger' AND name IN (%1))")
                           .arg(QStringLiteral("?, ").repeated(int(std::size(kTriggers)) - 1) + QLatin1Char('?')),
                       args)
               .toInt()
        == int(names.size());
}

qint64 ChkChangeCount(db::Database &club, qint32 acctNo)
{
    db::Statement st(
        club, QStringLiteral("SELECT changes FROM \"%1\" WHERE acct_no = ?").arg(QLatin1String(ChkChangeCountsTable)));
    st.bind(1, acctNo);
    qint64 changes = 0;
    if (st.next()) {
        changes = st.int64(0);
        st.reset();
    }
    return changes;
}

} // namespace zt
