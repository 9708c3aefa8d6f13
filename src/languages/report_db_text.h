#pragma once
// Captions read from the report work database's language rows, the rows
// every layout takes its words and phrases from. Windows whose printed
// titles must match the layouts' captions read them here, not from the
// translation rows held in memory: the two differ until the chosen language
// is applied to the report work database after a club opens, and the report
// rows hold only the columns their tables have.
#include <QString>

namespace zt::db {
class Database;
}

namespace zt::lang {

// The text in `column` of the first row of the report work database's
// `table` ("Words" or "Phrases"), trimmed; `english` when there is no
// database, no such table or column, or no text there.
QString ReportDbText(db::Database *reportDb, const QString &table, const QString &column, const QString &english);

} // namespace zt::lang
