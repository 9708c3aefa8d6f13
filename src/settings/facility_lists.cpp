/*
 * Reads PoolCodes and InvoiceCodes into grid arrays and makes the small changes offered on those
 * lists. The facility grid grows with its table and is sorted by a key column, while the category
 * grid has five fixed rows that table rows are placed into by number. Deleting a facility first
 * runs the in-use test within its own transaction.
 */
#include "settings/facility_lists.h"

#include "platform/array/xarray_sort.h"
#include "platform/db/case_fold.h"
#include "platform/db/database.h"
#include "platform/db/transaction.h"
#include "schema/club_tables.h"
#include "settings/options_row.h"

namespace zt::settings {

GridArray LoadFacilityGrid(db::Database &dataDb)
{
    GridArray list(1, 1, 0, 6);
    for (int c = 0; c <= 6; ++c)
        list.setValue(1, c, QString());
    const db::ResultSet rs = dataDb.select(
        QStringLiteral(
            "SELECT pool_abbr, pool_name, pool_returnaddrname, pool_payck1, pool_payck2 FROM %1 ORDER BY rowid")
            .arg(db::quoteIdent(club::PoolCodes)));
    int k = 0;
    for (const QVariantList &row : rs.rows) {
        ++k;
        // The first facility goes into the blank row made above; only later ones enlarge the grid.
        if (k > 1)
            list.redimRows(1, k);
        // The second trim removes a blank that the cut can leave at the end: " AB C" becomes "AB
        // C", then "AB ", then "AB".
        QString code = TextOf(row.at(0)).trimmed().left(3).trimmed();
        if (code.isEmpty())
            code = QStringLiteral(" ");
        const QString name = TextOf(row.at(1));
        list.setValue(k, 0, code);
        list.setValue(k, 1, name);
        list.setValue(k, 2, TextOf(row.at(2)));
        list.setValue(k, 3, TextOf(row.at(3)));
        list.setValue(k, 4, TextOf(row.at(4)));
        // Upper-casing makes the sort ignore case, and padding gives the keys equal length: "Main"
        // becomes "MAIN" and 19 blanks. Names alike in their first 23 characters get equal keys.
        list.setValue(k, 5, (db::upperCase(name) + QString(23, QLatin1Char(' '))).left(23));
        list.setValue(k, 6, QString());
    }
    if (k > 1)
        XArraySort().Sort(list, 5);
    return list;
}

GridArray LoadInvGrid(db::Database &dataDb)
{
    GridArray list(1, 5, 0, 8);
    // Rows are filled beforehand so that a category missing from the table still shows its number,
    // which also serves as its order number.
    for (int r = 1; r <= 5; ++r) {
        for (int c = 0; c <= 8; ++c)
            list.setValue(r, c, QString());
        list.setValue(r, 0, QString::number(r));
        list.setValue(r, 7, QString::number(r));
    }
    const db::ResultSet rs = dataDb.select(
        QStringLiteral("SELECT row_no, invoice_abbr, invoice_desc, invoice_reportname1, invoice_reportname2, "
                       "is_escrow, use_payck2, order_no FROM %1 ORDER BY row_no")
            .arg(db::quoteIdent(club::InvoiceCodes)));
    for (const QVariantList &row : rs.rows) {
        const qint64 n = WholeOf(row.at(0));
        // Tested before the number is narrowed to int and used as a grid row; other rows are left
        // out.
        if (n < 1 || n > 5)
            continue;
        const int r = int(n);
        QString code = TextOf(row.at(1)).left(1);
        if (code.isEmpty())
            code = QStringLiteral(" ");
        list.setValue(r, 1, code);
        list.setValue(r, 2, TextOf(row.at(2)));
        list.setValue(r, 3, TextOf(row.at(3)));
        list.setValue(r, 4, TextOf(row.at(4)));
        list.setValue(r, 5, FlagOf(row.at(5)));
        list.setValue(r, 6, FlagOf(row.at(6)));
        list.setValue(r, 7, QString::number(WholeOf(row.at(7))));
    }
    return list;
}

bool FacilityInUse(db::Database &dataDb, const QString &code)
{
    const QString key = code.trimmed();
    for (const QString &table : {club::Family, club::AthleteZT}) {
        const QVariant found =
            dataDb.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE foldcase(facility_abbr) = foldcase(?) LIMIT 1")
                              .arg(db::quoteIdent(table)),
                          {key});
        if (found.isValid())
            return true;
    }
    return false;
}

FacilityDeletion DeleteFacility(db::Database &dataDb, const QString &code)
{
    db::Transaction tx(dataDb);
    if (FacilityInUse(dataDb, code))
        return FacilityDeletion::InUse;
    // The subquery picks a single rowid, so when two codes differ only in case or outer blanks,
    // just the earlier row goes.
    const int deleted = dataDb.execute(
        QStringLiteral(
            "DELETE FROM %1 WHERE rowid = (SELECT rowid FROM %1 WHERE foldcase(trim(pool_abbr)) = foldcase(trim(?)) "
            "ORDER BY rowid LIMIT 1)")
            .arg(db::quoteIdent(club::PoolCodes)),
        {code});
    tx.commit();
    return deleted > 0 ? FacilityDeletion::Deleted : FacilityDeletion::NotFound;
}

bool SetCategoryFlag(db::Database &dataDb, int rowNo, int column, bool on)
{
    // Every column other than 5 selects use_payck2, so callers must pass 5 or 6.
    const QString field = column == 5 ? QStringLiteral("is_escrow") : QStringLiteral("use_payck2");
    // SQLite counts a matched row even when the flag already had this value, so false means no
    // such row.
    return dataDb.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE row_no = ?")
                              .arg(db::quoteIdent(club::InvoiceCodes), db::quoteIdent(field)),
                          {on, rowNo})
        > 0;
}

} // namespace zt::settings
