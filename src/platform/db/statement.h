#pragma once
// A prepared statement with bound parameters. Prepare once and reuse it in a
// loop (bind, execute or step, reset) for bulk work. Values are bound, never
// pasted into the SQL text.
//
// Stored forms: Currency as an integer count of 1/10,000 (zt::Money), dates
// as text "YYYY-MM-DD HH:MM:SS" (midnight for a date alone), Yes/No as 0/1.
#include "platform/db/database.h"
#include "platform/db/money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

struct sqlite3_stmt;

namespace zt::db {

// The stored text of a date or date-time value, and back; an invalid or
// unreadable text gives an invalid QDate/QDateTime.
QString dateToText(const QDate &date);
QString dateTimeToText(const QDateTime &dateTime);
QDateTime dateTimeFromText(const QString &text);

// A stored date text read as its calendar date and time of day (midnight for
// a date alone), without any time zone. Reading a date this way costs a few
// digit conversions; a local QDateTime looks up the zone's rules each time.
struct StoredDate
{
    QDate date;
    QTime time;
    bool isValid() const { return date.isValid(); }
};
// "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS" ("T" also between the parts); both
// parts invalid when the text is unreadable.
StoredDate storedDateFromText(QStringView text);
// The same of the text's UTF-8 bytes (as the engine hands a column over).
StoredDate storedDateFromText(QByteArrayView text);
// The same as its numbers, without building a QDate (whose parts are worked
// out from a day number each time they are asked for): for a pass over every
// row that needs only the year, month and day. `valid` false when unreadable.
struct StoredDateParts
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool valid = false;
};
StoredDateParts storedDatePartsFromText(QByteArrayView text);
// The calendar date alone; invalid when the text is unreadable.
QDate dateFromText(QStringView text);

class Statement
{
public:
    // Prepares sql on db; throws DbError (3075 for bad SQL, 3078 for a missing table).
    Statement(Database &db, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    Statement(Statement &&) noexcept;
    Statement &operator=(Statement &&) noexcept;

    // Binds a value to the 1-based position of a "?" or to a ":name"
    // parameter (the colon may be left off). A null QVariant binds Null;
    // QString binds text (an empty string stays empty, not Null); bool 0/1;
    // QDate/QDateTime their stored text; zt::Money its raw count; integers
    // and doubles as such; QByteArray as a blob. Throws 3265 for an unknown name.
    Statement &bind(int position, const QVariant &value);
    Statement &bind(const QString &name, const QVariant &value);
    // Binds values to positions 1..n.
    Statement &bindAll(const QVariantList &values);
    // Sets every parameter back to Null.
    void clearBindings();

    // Runs a statement that returns no rows; gives the number of rows it
    // changed and resets it for the next run (bindings stay). Throws 3065
    // when the statement produces a row.
    int execute();

    // Steps to the next row of a query: true when a row is there, false at
    // the end (the statement is then reset for reuse).
    bool next();
    // Ends the current run so the statement can be bound and run again.
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    // Column number by name, case-blind; -1 when absent.
    int columnIndex(const QString &name) const;

    // Reads of the current row. value() gives Null as an invalid QVariant,
    // integers as qlonglong, reals as double, text as QString, blobs as QByteArray.
    QVariant value(int column) const;
    QVariant value(const QString &column) const; // throws 3265 for an unknown column
    bool isNull(int column) const;
    QString text(int column) const;          // Null gives a null QString
    qint64 int64(int column) const;          // Null gives 0
    double real(int column) const;           // Null gives 0
    Money money(int column) const;           // raw 1/10,000 count; Null gives 0
    bool boolean(int column) const;          // never Null: Null and 0 give false
    QDate date(int column) const;            // invalid for Null
    QDateTime dateTime(int column) const;    // local time; invalid for Null
    StoredDate storedDate(int column) const; // date and time of day; invalid for Null

    sqlite3_stmt *handle() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace zt::db
