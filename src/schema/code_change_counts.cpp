/*
 * Keeps a change counter per code table through SQLite triggers, driven by one fixed list of
 * tables and columns. Adding and checking both walk that list against the names in sqlite_master,
 * skip the tables the club lacks and build trigger names the same way, so they agree on what is
 * complete. Reading the counts is a plain select that needs the table of counts to exist already.
 * A code table created after an add gets its triggers from the next add.
 */
#include "schema/code_change_counts.h"

#include "platform/db/database.h"
#include "platform/db/transaction.h"

#include <QSet>

namespace zt {

namespace {

// A counted table and the columns its code list reads: an update of any
// other column (an account's balance, say) leaves the count alone.
struct Counted
{
    const char *table;
    const char *columns;
};
// Trigger names carry the table and the event but not the columns, so a changed column list here
// leaves the update trigger of a club that already has one as it was.
const Counted kCounted[] = {
    {"GroupCodes", "ABBR, DESC, CODE, TYPE"},
    {"PoolCodes", "pool_abbr, pool_name, pool_returnaddrname, pool_payck1, pool_payck2, pool_codeno"},
    {"SpecialPayCodes", "pay_code, std_1, std_2, std_3, std_4, std_5"},
    {"InvoiceCodes",
     "row_no, invoice_abbr, invoice_desc, invoice_reportname1, invoice_reportname2, is_escrow, use_payck2"},
    {"InvoiceSubCategories", "invsub_ptr, invsub_desc, invsubrept_desc, yes_include"},
    {"ChkCategories", "cat_ptr, cat_desc, catrept_desc, income_expense, yes_include"},
    {"ChkSubCategories", "sub_ptr, sub_desc, subrept_desc, yes_include"},
    {"ChkAccount", "acct_no, acct_name, acct_type, yes_include"},
    {"Descriptions", "desc_name"},
};

const char *const kEvents[] = {"insert", "delete", "update"};

// For GroupCodes and insert this gives _zt_code_changes_GroupCodes_insert.
QString triggerName(const char *table, const char *event)
{
    return QStringLiteral("%1_%2_%3")
        .arg(QLatin1String(CodeChangeCountsTable), QLatin1String(table), QLatin1String(event));
}

// The names of the club's tables and triggers, lower-cased.
QSet<QString> schemaNames(db::Database &club)
{
    QSet<QString> names;
    // SQLite matches names without regard to case, so callers must lower-case what they look up in
    // the result.
    const db::ResultSet rs =
        club.select(QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE type IN ('table', 'trigger')"));
    for (const QVariantList &row : rs.rows)
        names.insert(row.value(0).toString());
    return names;
}

} // namespace

const QStringList &CountedCodeTables()
{
    static const QStringList tables = [] {
        QStringList t;
        for (const Counted &c : kCounted)
            t << QLatin1String(c.table);
        return t;
    }();
    return tables;
}

void AddCodeChangeCounts(db::Database &club)
{
    db::Transaction tx(club);
    const QSet<QString> names = schemaNames(club);
    QString script = QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (tbl TEXT PRIMARY KEY, changes INTEGER NOT "
                                    "NULL);\n")
                         .arg(QLatin1String(CodeChangeCountsTable));
    for (const Counted &c : kCounted) {
        if (!names.contains(QString::fromLatin1(c.table).toLower()))
            continue;
        // The first change inserts a row with 1 and later ones meet the tbl key and add 1. SQLite
        // runs triggers per row, so a statement that deletes five rows adds 5.
        const QString countUp = QStringLiteral("INSERT INTO \"%1\" (tbl, changes) VALUES ('%2', 1) "
                                               "ON CONFLICT (tbl) DO UPDATE SET changes = changes + 1; ")
                                    .arg(QLatin1String(CodeChangeCountsTable), QLatin1String(c.table));
        for (const char *event : kEvents) {
            // For Descriptions the update event becomes UPDATE OF desc_name. SQLite fires it when
            // a listed column stands in the SET clause, even if the value stays the same.
            const QString when = qstrcmp(event, "update") == 0
                ? QStringLiteral("UPDATE OF %1").arg(QLatin1String(c.columns))
                : QString::fromLatin1(event).toUpper();
            script += QStringLiteral("CREATE TRIGGER IF NOT EXISTS \"%1\" AFTER %2 ON \"%3\" BEGIN %4END;\n")
                          .arg(triggerName(c.table, event), when, QLatin1String(c.table), countUp);
        }
    }
    club.executeScript(script);
    tx.commit();
}

bool HasCodeChangeCounts(db::Database &club)
{
    const QSet<QString> names = schemaNames(club);
    // Looked up as it stands because the constant is already in lower case.
    if (!names.contains(QString::fromLatin1(CodeChangeCountsTable)))
        return false;
    for (const Counted &c : kCounted) {
        if (!names.contains(QString::fromLatin1(c.table).toLower()))
            continue;
        for (const char *event : kEvents)
            if (!names.contains(triggerName(c.table, event).toLower()))
                return false;
    }
    return true;
}

QHash<QString, qint64> CodeChangeCounts(db::Database &club)
{
    QHash<QString, qint64> counts;
    const db::ResultSet rs =
        club.select(QStringLiteral("SELECT tbl, changes FROM \"%1\"").arg(QLatin1String(CodeChangeCountsTable)));
    for (const QVariantList &row : rs.rows)
        counts.insert(row.value(0).toString(), row.value(1).toLongLong());
    return counts;
}

} // namespace zt
