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

QString trigger(const char *table, const char *name, const char *event, const QString &body, const char *when = "AFTER")
{
    return QStringLiteral("CREATE TRIGGER IF NOT EXISTS \"%1_%2\" %6 %3 ON \"%4\" BEGIN %5END;\n")
        .arg(QLatin1String(ChkChangeCountsTable), QLatin1String(name), QLatin1String(event), QLatin1String(table), body,
             QLatin1String(when));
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

// A row about to be written under the key `key` (an SQL expression of the
// trigger's NEW row) of a row another account holds: an INSERT OR REPLACE
// or UPDATE OR REPLACE removes that row, and SQLite runs no delete trigger
// for it (unless recursive triggers are on), so the account holding the key
// is counted before the write. Where the write is refused or ignored
// instead, the statement's rollback takes the count back, or the account
// is counted once more than it changed, which only has its rows read again.
QString holderCountUp(const QString &holder, const QString &besides)
{
    return countUp(holder, QStringLiteral("%1 IS NOT NULL AND %2").arg(holder, besides));
}

QString rowReplaceCountUp(const char *event)
{
    const QString holder = rowAcct(QStringLiteral("NEW.splittran_ptr"));
    // An update keeping its key holds it itself: counted after the write.
    return holderCountUp(holder,
                         QLatin1String(event) == QLatin1String("UPDATE")
                             ? QStringLiteral("%1 IS NOT NEW.acct_no AND %1 IS NOT OLD.acct_no "
                                              "AND NEW.splittran_ptr IS NOT OLD.splittran_ptr")
                                   .arg(holder)
                             : QStringLiteral("%1 IS NOT NEW.acct_no").arg(holder));
}

// The same for a split written under the rowid of another split: that
// split's account and its row's account are counted as its deletion would
// count them.
QString splitReplaceCountUp(const char *event)
{
    const QString held =
        QStringLiteral("(SELECT %2 FROM \"ChkSplitTran\" WHERE rowid = NEW.rowid%1)")
            .arg(QLatin1String(event) == QLatin1String("UPDATE") ? QStringLiteral(" AND NEW.rowid IS NOT OLD.rowid")
                                                                 : QString());
    const QString acct = held.arg(QStringLiteral("acct_no"));
    const QString owner = rowAcct(held.arg(QStringLiteral("splittran_ptr")));
    return holderCountUp(acct, QStringLiteral("1"))
        + holderCountUp(owner, QStringLiteral("%1 IS NOT %2").arg(owner, acct));
}

// The names of the triggers, as AddChkChangeCounts makes them.
const char *const kTriggers[] = {
    "insert",       "delete",       "update",       "replace_insert",       "replace_update",
    "split_insert", "split_delete", "split_update", "split_replace_insert", "split_replace_update"};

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
                      countUp(newAcct) + countUp(oldAcct, QStringLiteral("OLD.acct_no IS NOT NEW.acct_no")))
            + trigger("ChkTrans", "replace_insert", "INSERT", rowReplaceCountUp("INSERT"), "BEFORE")
            + trigger("ChkTrans", "replace_update", "UPDATE", rowReplaceCountUp("UPDATE"), "BEFORE");
    // The register draws a row's category from its first split: a split
    // written moves the count as a write of its row does.
    if (club.hasTable(QStringLiteral("ChkSplitTran")))
        script += trigger("ChkSplitTran", "split_insert", "INSERT", splitCountUp("NEW"))
            + trigger("ChkSplitTran", "split_delete", "DELETE", splitCountUp("OLD"))
            + trigger("ChkSplitTran", "split_update", "UPDATE", splitUpdateCountUp())
            + trigger("ChkSplitTran", "split_replace_insert", "INSERT", splitReplaceCountUp("INSERT"), "BEFORE")
            + trigger("ChkSplitTran", "split_replace_update", "UPDATE", splitReplaceCountUp("UPDATE"), "BEFORE");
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
