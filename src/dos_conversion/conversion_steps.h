#pragma once
// The conversion steps: each reads staging tables of the DOS data and writes
// the club database. They run inside the driver's transaction on the club
// database (see conversion_run.h), throw DbError on any failure and leave
// the reporting to the driver.
#include "dos_conversion/staging.h"
#include "platform/db/database.h"

#include <functional>
#include <optional>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QStringList>

namespace zt::dos {

// What every step works with.
struct ConversionContext
{
    StagingDatabase &staging;
    db::Database &club;
    QDateTime now = QDateTime::currentDateTime(); // "the day of the conversion"
    // The DOS data folder, where the settings files are read.
    QString sourceFolder;
    // What the user is told after the run about data that did not convert as it stood.
    QStringList notes;
    // Called at fixed points of long steps; lets the window repaint and the
    // user cancel (the callback then throws).
    std::function<void()> tick;

    QDate today() const { return now.date(); }
};

// One DOS group as converted: the new code, its description, the DOS number.
struct GroupListRow
{
    QString code;
    QString desc;
    int number = 0;
};
using GroupList = QList<GroupListRow>;

// Groups into GroupCodes (type 0) and their standard fees into
// GroupPayCodes; gives the list of DOS numbers and codes. A group whose
// name matches an existing group's description (trimmed, any case) takes its
// code. Throws DbError 3022 naming the group when no letter is left for its
// number.
GroupList ConvertGroups(ConversionContext &c);
// The code of the first row with that DOS number; a single blank when none.
QString GroupAbbrFromNumber(const GroupList &list, int number);
void ConvertPayRates(ConversionContext &c);
void ConvertItemCodes(ConversionContext &c);
void ConvertDescriptions(ConversionContext &c);

// Settings kept from POOLMEM.MEM for the club settings.
struct PoolMemValues
{
    QString twoPayee;              // first character of POOLTWO
    QString secondPayeeCategories; // first 4 characters of POOLCK2
};
// Facilities from POOLMEM.MEM into PoolCodes (replacing them only when the
// file was read).
PoolMemValues LoadPoolMemData(ConversionContext &c);
// Club settings from SWIMTEAM.MEM into OPTIONS, InvoiceMsg and InvoiceCodes;
// gives the DOS USA setting ("T", "F" or empty when the file is missing).
QString LoadBaseMemData(ConversionContext &c, const PoolMemValues &pool);

// Families into accounts, swimmers into athletes, with each account's
// transactions, history and edit records. `progress` is called after every
// `stride` accounts (at most 13 times).
void ConvertFamiliesAthletes(ConversionContext &c, const GroupList &groups, const QString &usaFlag,
                             const std::function<void()> &progress = {});

// (DOS number, new key) pairs of the checkbook; unset when the DOS table had no rows.
using NumberTable = std::optional<QList<QPair<qint32, qint32>>>;
// The new key of a DOS category, subcategory or (negative) transfer account number; 0 when unknown.
qint32 MapCategoryNumber(const NumberTable &table, const NumberTable &accounts, qint32 number);
NumberTable ConvertCheckCategories(ConversionContext &c);
NumberTable ConvertCheckSubcategories(ConversionContext &c);
NumberTable ConvertCheckbook(ConversionContext &c, const NumberTable &cats, const NumberTable &subs);
void ConvertPayrollTables(ConversionContext &c, const NumberTable &cats, const NumberTable &accounts,
                          const NumberTable &subs);

// The checkbook tables of the club database in the order the checkbook-only
// conversion empties them.
const QStringList &CheckbookTables();

} // namespace zt::dos
