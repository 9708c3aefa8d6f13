#pragma once
// The staging database of a conversion: a scratch SQLite file in the
// program's private temporary folder that holds one table per DOS table,
// named as the DOS file, with the DOS fields as columns (character, memo
// and logical fields as text, numbers as reals, dates as dates), into which
// the DOS tables are copied before the conversion steps read them.
#include "platform/db/database.h"

#include <memory>
#include <QString>
#include <QStringList>

namespace zt::dos {

// The eighteen DOS tables in the order of the table list, and the eight of
// the checkbook among them.
const QStringList &DosTableNames();
bool IsCheckbookTable(const QString &name);
// The four tables without which the conversion cannot go on.
bool IsVitalTable(const QString &name);

// The DOS tables present in `folder` (files "<name>.dbf", matched without
// regard to case), in the order of DosTableNames; only the checkbook tables
// when `checkbookOnly`.
QStringList DosTablesIn(const QString &folder, bool checkbookOnly);

class StagingDatabase
{
public:
    // Makes a new staging file `path`, replacing one an earlier run left.
    // Throws DbError / FileError when it cannot be made.
    explicit StagingDatabase(const QString &path);
    ~StagingDatabase();
    StagingDatabase(const StagingDatabase &) = delete;
    StagingDatabase &operator=(const StagingDatabase &) = delete;

    db::Database &db() { return *m_db; }
    QString path() const { return m_path; }

    // Copies the DOS table `table` of `folder` into a new staging table of
    // the same name, in upper case, and gives the number of rows copied.
    // Throws DbError (3049 naming the file for a file that is no table) or
    // FileError; a table that failed part-way is dropped again.
    int importTable(const QString &folder, const QString &table);
    bool hasTable(const QString &table);

    // An index `name` on the fields of `table`, in their order.
    void addIndex(const QString &table, const QString &name, const QStringList &fields);
    // Adds the field when the table has none of that name (compared without
    // regard to case); it reads as Null in every row.
    void addMissingField(const QString &table, const QString &field);

    // Closes the file and deletes it.
    void discard();

private:
    QString m_path;
    std::unique_ptr<db::Database> m_db;
};

} // namespace zt::dos
