#pragma once
// The e-mail address lists for a mail program's address book: CSV files of
// five quoted values per row (quotes inside a value doubled), CR LF after
// every row, in Windows-1252.
#include "interchange/export/export_athletes.h"
#include "platform/db/database.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace zt::exp {

struct AccountEmailFilters
{
    QString facility; // empty: every facility
    StatusFilter status = StatusFilter::ActiveOnly;
};

// One CSV row of the values, each quoted with its quotes doubled.
QString CsvRow(const QStringList &values);

// The account list: the header, then up to four rows per account that has
// an address (primary first name, primary second name, secondary first
// name, secondary second name). nullopt when no account has an address.
// Throws DbError.
std::optional<QStringList> AccountEmailLines(db::Database &db, const AccountEmailFilters &filters);

// The athlete list: the header, then one row per athlete with an address.
// The gender choice of the filters is not applied. nullopt when no athlete
// has an address. Throws DbError.
std::optional<QStringList> AthleteEmailLines(db::Database &db, const ExportFilters &filters);

// The runs: the first free "Zentally-AcctEmail"/"Zentally-AthleteEmail"
// name of `folder`, the file, the closing message. True when a file was written.
bool ExportAccountEmail(db::Database &db, const AccountEmailFilters &filters, const QString &folder);
bool ExportAthleteEmail(db::Database &db, const ExportFilters &filters, const QString &folder);

} // namespace zt::exp
