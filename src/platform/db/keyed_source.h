#pragma once
// Where a keyed list reads its rows: a key query (the keys in display order,
// with the columns searched on) and a row query for a block of keys. The
// grid's KeyedQueryModel shows such a source; building one needs no window.
#include <QString>
#include <QVariantList>

namespace zt::db {

class Database;

struct KeyedSource
{
    Database *db = nullptr;
    QString table;    // the table written by key
    QString keyField; // its key field
    QString keySql;   // SELECT key, search columns ... WHERE ... ORDER BY ...
    QVariantList params;
    QString rowSql; // SELECT key, fields ... WHERE <key> IN (%1)
};

} // namespace zt::db
