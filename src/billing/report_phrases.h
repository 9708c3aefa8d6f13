#pragma once
// Captions of the billing window that follow the report language.
#include <QString>

namespace zt::db {
class Database;
}

namespace zt::billing {

// The phrase in `column` of the report work database's Phrases row, trimmed;
// `english` when there is no database, no such table or column, or no text.
QString ReportPhrase(db::Database *rpt, const QString &column, const QString &english);

} // namespace zt::billing
