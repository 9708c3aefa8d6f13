/*
 * Keeps two parallel tables in step, the full registrant fields and the ten grid columns, and
 * turns their cells into the texts, ticks and dates that the import reads. Rows are appended to
 * both tables together and sorted as whole rows, so one row number serves both. The importer walks
 * the columns by number, asks which club table each one feeds, and takes the field name from the
 * name list at the same index. Sorting by birthday uses the same date reader as the import, so
 * both judge a date text alike.
 */
#include "registration/online/registrant_array.h"

#include <QRegularExpression>

#include <algorithm>
#include <numeric>

namespace zt::online {

namespace {

// clang-format off
const char *const kNames[kRegLastColumn + 1] = {
    "",
    "ATH_SEX", "PRIMARY_ZIP", "SEC_ZIP", "LAST_NAME", "PREF_NAME", "PRIMARY_ADDRESS1", "PRIMARY_CITY",
    "FIRST_NAME", "BIRTH_DATE", "PRIMARY_STATE", "PRIMARY_COUNTRY", "PRIMARY_HOMEPHONE", "PRIMARY_OFFPHONE",
    "PRIMARY_FAXPHONE", "PRIMARY_EMAIL", "SEC_ADDRESS1", "SEC_CITY", "SEC_HOMEPHONE", "SEC_OFFPHONE",
    "SEC_FAXPHONE", "SEC_CELLPHONE", "PRIMARY_CELLPHONE", "SEC_EMAIL", "PRIMARY_MAILTO", "MIDDLE_NAME",
    "INITIAL", "SEC_STATE", "SEC_COUNTRY", "PRIMARY_ADDRESS2", "PRIMARY_OFFPHONEP2", "SEC_OFFPHONEP2",
    "SEC_MAILTO", "SEC_ADDRESS2", "SEC_CELLPHONEP2", "PRIMARY_CELLPHONEP2", "PRIMARY_EMAILP2", "SEC_EMAILP2",
    "ATH_PHONE", "ATH_EMAIL", "PRIMARY_LASTNAME", "PRIMARY_FIRSTNAME1", "PRIMARY_FIRSTNAME2", "MEDCONDITION",
    "MEDICATION", "DOCTORNAME", "DOCTORPHONE", "EMERCONTACT", "EMERPHONE", "SEC_LASTNAME", "SEC_FIRSTNAME1",
    "SEC_FIRSTNAME2", "PRIMARY_LASTNAME2", "GROUP", "SUBGR", "IS_BLIND", "IS_DEAF", "HAS_PHYSICALDISAB",
    "IS_COGNITIVE", "SEASONAL_CODE", "NRCDX_STATUS", "ETHNIC_CHOICE", "IS_FINAFED", "FINAFEDCNTRY",
    "CITIZEN_OF", "FACILITY_ABBR",
};
// clang-format on

QString cellText(const GridArray &a, int row, int column)
{
    const QVariant &v = a.value(row, column);
    // Unset, Null and empty cells all come out as empty text, so callers need only isEmpty() to
    // detect an unanswered field.
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

} // namespace

RegTarget RegColumnTarget(int column)
{
    switch (column) {
    case ATH_SEX:
    case LAST_NAME:
    case PREF_NAME:
    case FIRST_NAME:
    case BIRTH_DATE:
    case MIDDLE_NAME:
    case INITIAL:
    case ATH_PHONE:
    case ATH_EMAIL:
    case MEDCONDITION:
    case MEDICATION:
    case DOCTORNAME:
    case DOCTORPHONE:
    case EMERCONTACT:
    case EMERPHONE:
    case IS_BLIND:
    case IS_DEAF:
    case HAS_PHYSICALDISAB:
    case IS_COGNITIVE:
    case SEASONAL_CODE:
    case NRCDX_STATUS:
    case ETHNIC_CHOICE:
    case IS_FINAFED:
    case FINAFEDCNTRY:
    case CITIZEN_OF: return RegTarget::Athlete;
    // The importer picks these two out by column number before it looks at the target, and writes
    // them to athlete fields under other names.
    case GROUP:
    case SUBGR: return RegTarget::None;
    case FACILITY_ABBR: return RegTarget::Both;
    // Every column not listed above counts as an account column, so a new athlete column must get
    // its own case or its answers go to family. Column 0 and numbers past the last column give
    // None.
    default: return column >= 1 && column <= kRegLastColumn ? RegTarget::Account : RegTarget::None;
    }
}

// The position in kNames must equal the RegColumn value, because the import writes cell j to the
// field named at index j; two swapped names would put answers in the wrong fields.
QStringList InitializeArray()
{
    QStringList names;
    names.reserve(kRegLastColumn + 1);
    for (const char *n : kNames)
        names.append(QString::fromLatin1(n));
    return names;
}

QString RegistrantRun::text(int row, int column) const
{
    return cellText(RegistrantArray, row, column);
}

QString RegistrantRun::gridText(int row, int column) const
{
    return cellText(RegGridArray, row, column);
}

bool RegistrantRun::ticked(int row) const
{
    const QVariant &v = RegGridArray.value(row, GridImport);
    if (!v.isValid() || v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString t = v.toString();
    // Any other text counts as ticked: "True", "1" and "-1" do, while "0", "false" and an empty
    // text do not.
    return t != QLatin1String("0") && t.compare(QLatin1String("False"), Qt::CaseInsensitive) != 0 && !t.isEmpty();
}

int RegistrantRun::appendRow()
{
    // Rows are added at the end in place (amortised constant time): a
    // re-dimension would copy every row each time, and a download of
    // thousands of registrants would take minutes.
    const auto append = [](GridArray &array, int lastColumn) {
        // With no rows yet, the upper bound -1 makes the insert below create row 0.
        if (!array.hasRows() || array.colLower() != 0 || array.colUpper() != lastColumn)
            array.redim(0, array.hasRows() ? array.rowUpper() : -1, 0, lastColumn);
        array.insertRows(array.rowUpper() + 1);
    };
    append(RegistrantArray, kRegLastColumn);
    append(RegGridArray, kGridLastColumn);
    // RegRowCount is left unchanged, so the caller has to update it; sorting and the import look
    // only at rows below that count.
    return RegistrantArray.rowUpper();
}

QDate ServiceDate(const QString &text)
{
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[T ].*)?$"));
    static const QRegularExpression us(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})(?: .*)?$"));
    const QString t = text.trimmed();
    // A text of ISO shape is decided here: "2007-02-30" gives an invalid date and the second
    // pattern is not tried.
    if (const QRegularExpressionMatch m = iso.match(t); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (const QRegularExpressionMatch m = us.match(t); m.hasMatch())
        return QDate(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
    return {};
}

void SortRegistrants(RegistrantRun &run, int gridColumn, bool descending)
{
    const int n = run.RegRowCount;
    if (n < 2)
        return;
    const auto size = static_cast<std::size_t>(n);
    std::vector<int> order(size);
    // order[r] is the old row that moves to position r: ascending texts "b", "A", "c" give 1, 0,
    // 2.
    std::iota(order.begin(), order.end(), 0);
    std::vector<QString> keys(size);
    std::vector<QDate> dates(size);
    for (int r = 0; r < n; ++r) {
        keys[std::size_t(r)] = run.gridText(r, gridColumn);
        if (gridColumn == GridBirthDate)
            dates[std::size_t(r)] = ServiceDate(keys[std::size_t(r)]);
    }
    auto less = [&](int a, int b) {
        const auto ia = std::size_t(a), ib = std::size_t(b);
        // Undated rows fall through to the text comparison below.
        if (gridColumn == GridBirthDate && dates[ia].isValid() != dates[ib].isValid())
            return dates[ia].isValid(); // dated rows first, whichever the direction
        if (gridColumn == GridBirthDate && dates[ia].isValid()) {
            if (dates[ia] != dates[ib])
                return descending ? dates[ia] > dates[ib] : dates[ia] < dates[ib];
            return false;
        }
        const int c = keys[ia].compare(keys[ib], Qt::CaseInsensitive);
        // Descending swaps the comparison instead of reversing the result, so equal rows keep
        // their order in both directions.
        return descending ? c > 0 : c < 0;
    };
    std::stable_sort(order.begin(), order.end(), less);

    // The sorted rows go into copies while run still holds the old ones; in place, writing row 0
    // could destroy a row that is needed later.
    GridArray registrants = run.RegistrantArray;
    GridArray grid = run.RegGridArray;
    for (int r = 0; r < n; ++r) {
        const int from = order[std::size_t(r)];
        for (int c = 0; c <= kRegLastColumn; ++c)
            registrants.setValue(r, c, run.RegistrantArray.value(from, c));
        for (int c = 0; c <= kGridLastColumn; ++c)
            grid.setValue(r, c, run.RegGridArray.value(from, c));
    }
    run.RegistrantArray = std::move(registrants);
    run.RegGridArray = std::move(grid);
}

} // namespace zt::online
