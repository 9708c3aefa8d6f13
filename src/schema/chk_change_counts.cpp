#include "schema/chk_change_counts.h"

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QString>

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

QString trigger(const char *name, const char *event, const QString &body)
{
    return QStringLiteral("CREATE TRIGGER IF NOT EXISTS \"%1_%2\" AFTER %3 ON \"ChkTrans\" BEGIN %4END;\n")
        .arg(QLatin1String(ChkChangeCountsTable), QLatin1String(name), QLatin1String(event), body);
}

} // namespace

void AddChkChangeCounts(db::Database &club)
{
    const QString newAcct = QStringLiteral("NEW.acct_no");
    const QString oldAcct = QStringLiteral("OLD.acct_no");
    db::Transaction tx(club);
    club.executeScript(
        QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (acct_no INTEGER PRIMARY KEY, changes INTEGER NOT NULL);\n")
            .arg(QLatin1String(ChkChangeCountsTable))
        + trigger("insert", "INSERT", countUp(newAcct)) + trigger("delete", "DELETE", countUp(oldAcct))
        + trigger("update", "UPDATE",
                  countUp(newAcct) + countUp(oldAcct, QStringLiteral("OLD.acct_no IS NOT NEW.acct_no"))));
    tx.commit();
}

bool HasChkChangeCounts(db::Database &club)
{
    const QString name = QLatin1String(ChkChangeCountsTable);
    return club.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE (type = 'table' AND name = ?) OR "
                                      "(type = 'trigger' AND name IN (?, ?, ?))"),
                       {name, name + QStringLiteral("_insert"), name + QStringLiteral("_delete"),
                        name + QStringLiteral("_update")})
               .toInt()
        == 4;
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
