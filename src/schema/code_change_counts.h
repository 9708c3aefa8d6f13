#pragma once
// The club's own count of the changes to its code tables (the groups,
// facilities, special fee codes, invoice categories and subcategories,
// checkbook categories, subcategories and accounts, and the canned
// transaction descriptions): a table of the program's own (table -> count)
// moved by triggers, in the same transaction as every insert, delete or
// update of a column the code lists read, whichever workstation or
// connection writes it. A workstation that read its lists at one count
// knows with one look-up whether they still stand.
#include <QHash>
#include <QString>
#include <QStringList>

namespace zt::db {
class Database;
}

namespace zt {

// The name of the table of counts (a table without a row has count 0).
inline constexpr const char *CodeChangeCountsTable = "_zt_code_changes";

// The code tables whose changes are counted, by their names in the club.
const QStringList &CountedCodeTables();

// Makes the table of counts and the triggers of every counted code table
// the club has, where they are missing; the counts start at 0. Nothing
// changes on a club that has them all. One transaction. Throws DbError.
void AddCodeChangeCounts(db::Database &club);

// Whether the club has the table of counts and every trigger of each
// counted code table it has. Reads only. Throws DbError.
bool HasCodeChangeCounts(db::Database &club);

// Every count the club holds, by table name as counted (a table never
// changed has no entry). Throws DbError (also where the club keeps none).
QHash<QString, qint64> CodeChangeCounts(db::Database &club);

} // namespace zt
