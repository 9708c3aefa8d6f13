// Groups, pay codes, item codes and canned descriptions from the DOS tables.
#include "dos_conversion/conversion_steps.h"
#include "dos_conversion/staging_rows.h"
#include "dos_conversion/value_rules.h"
#include "platform/db/case_fold.h"
#include "schema/club_tables.h"

#include <QSet>

namespace zt::dos {

using db::quoteIdent;

namespace {

// Reads the five fees of the current row in the order of the std_1 to std_5 columns. The field
// names are passed in because the two DOS tables name them differently.
QList<QVariant> fees(StagingRows &r, const char *const names[5])
{
    QList<QVariant> v;
    for (int i = 0; i < 5; ++i)
        v.append(QVariant::fromValue(dosPositiveMoney(r[names[i]])));
    return v;
}

} // namespace

// The first row with the number wins. An unknown number gives a single space and not an empty
// string, so a caller must not test the result with isEmpty.
QString GroupAbbrFromNumber(const GroupList &list, int number)
{
    for (const GroupListRow &row : list)
        if (row.number == number)
            return row.code;
    return QStringLiteral(" ");
}

// Gives each named DOS group a code and returns the list that GroupAbbrFromNumber searches. A
// group whose description the club already has keeps that code; otherwise a new one is made and
// stored. The list is never empty: without usable groups it holds UNK under number 1, which is not
// written to the club.
GroupList ConvertGroups(ConversionContext &c)
{
    GroupList list;
    if (!c.staging.hasTable(QStringLiteral("GROUP")))
        return {{QStringLiteral("UNK"), QStringLiteral("Unknown"), 1}};

    // The type 0 codes already there: their codes (taken) and descriptions (to reuse).
    QSet<QString> taken;
    QList<QPair<QString, QString>> existing; // (Abbr, Desc) in stored order
    {
        db::Statement s(c.club,
                        QStringLiteral("SELECT ABBR, \"DESC\" FROM %1 WHERE TYPE = 0 ORDER BY rowid")
                            .arg(quoteIdent(club::GroupCodes)));
        while (s.next()) {
            // Codes are compared trimmed and in capitals, while the list beside it keeps the
            // stored spelling, so that fees are filed under the code exactly as the club has it.
            taken.insert(s.text(0).trimmed().toUpper());
            existing.append({s.text(0), s.text(1)});
        }
    }
    db::Statement addCode(
        c.club,
        QStringLiteral("INSERT INTO %1 (ABBR, \"DESC\", TYPE) VALUES (?, ?, 0)").arg(quoteIdent(club::GroupCodes)));
    // Removes the fee row of the group itself, the one with a blank subgroup. Fees of its
    // subgroups stay.
    db::Statement dropFees(c.club,
                           QStringLiteral("DELETE FROM %1 WHERE group_abbr = ? AND subgroup_abbr = ' '")
                               .arg(quoteIdent(club::GroupPayCodes)));
    db::Statement addFees(c.club,
                          QStringLiteral("INSERT INTO %1 (group_abbr, subgroup_abbr, std_1, std_2, std_3, "
                                         "std_4, std_5) VALUES (?, ' ', ?, ?, ?, ?, ?)")
                              .arg(quoteIdent(club::GroupPayCodes)));
    static const char *const feeNames[5] = {"one_std", "two_std", "three_std", "four_std", "five_std"};

    StagingRows rows(c.staging.db(), QStringLiteral("SELECT * FROM \"GROUP\" ORDER BY GrNum, rowid"));
    while (rows.next()) {
        // A group without a name gets no list entry, so its number later yields the blank code.
        const QString name = dosText(rows["grname"]).trimmed();
        if (name.isEmpty())
            continue;
        // Narrowed to 16 bits: 70000 would become 4464.
        const int number = qint16(dosWholeNumber(rows["GrNum"]));
        GroupListRow row;
        // The first match in stored order is taken. Groups added by this loop are in the list too,
        // so two DOS groups whose names differ only in case share one code, each under its own
        // number.
        for (const auto &e : std::as_const(existing)) {
            if (e.second.trimmed().compare(name, Qt::CaseInsensitive) == 0) {
                row = {e.first, e.second, number};
                break;
            }
        }
        // No match was found, or the matching group has an empty code; both get a new one.
        if (row.code.isEmpty()) {
            const QString code = NewGroupCode(number, taken);
            // The exception ends the whole conversion. The message shows the last two digits,
            // padded with a zero: group 7 gives 07 and group 112 gives 12.
            if (code.isEmpty())
                throw DbError(dberr::DuplicateKey,
                              QStringLiteral("The DOS group \"%1\" (number %2) cannot have a group code: all 26 "
                                             "letters are taken for the digits %3.")
                                  .arg(name)
                                  .arg(number)
                                  .arg((QStringLiteral("00") + QString::number(number)).right(2)));
            addCode.bindAll({code, name}).execute();
            // Without this the next new group could be offered the same code.
            taken.insert(code);
            existing.append({code, name});
            row = {code, name, number};
        }
        list.append(row);
        // Deleting first leaves one fee row for the group. When two DOS groups share a code, the
        // fees of the later one remain.
        dropFees.bind(1, row.code).execute();
        addFees.bindAll(QVariantList{row.code} + fees(rows, feeNames)).execute();
    }
    if (list.isEmpty())
        list.append({QStringLiteral("UNK"), QStringLiteral("Unknown"), 1});
    return list;
}

// Tries an update first and inserts only when no row was changed. An update keeps the stored
// spelling of the code, and a code that occurs twice in the DOS table ends with the fees of its
// last row.
void ConvertPayRates(ConversionContext &c)
{
    if (!c.staging.hasTable(QStringLiteral("PAYRATE")))
        return;
    static const char *const feeNames[5] = {"one", "two", "three", "four", "five"};
    // Codes are compared exactly; the table's key ignores case, so a code
    // that differs from a stored one only in case replaces that one's fees.
    db::Statement update(c.club,
                         QStringLiteral("UPDATE %1 SET std_1 = ?, std_2 = ?, std_3 = ?, std_4 = ?, std_5 = ? "
                                        "WHERE pay_code = ? COLLATE NOCASE")
                             .arg(quoteIdent(club::SpecialPayCodes)));
    db::Statement add(c.club,
                      QStringLiteral("INSERT INTO %1 (pay_code, std_1, std_2, std_3, std_4, std_5) "
                                     "VALUES (?, ?, ?, ?, ?, ?)")
                          .arg(quoteIdent(club::SpecialPayCodes)));
    StagingRows rows(c.staging.db(), QStringLiteral("SELECT * FROM PAYRATE ORDER BY rowid"));
    while (rows.next()) {
        const QString code = dosText(rows["Level"]).trimmed();
        if (code.isEmpty())
            continue;
        const QList<QVariant> f = fees(rows, feeNames);
        // The code is bound last for the update, where it stands in the WHERE clause, and first
        // for the insert.
        if (update.bindAll(f + QVariantList{code}).execute() == 0)
            add.bindAll(QVariantList{code} + f).execute();
    }
}

// Adds to the item codes the club already has. A row that would break a uniqueness rule of the
// table is passed over without an error, so the row stored earlier keeps its name and cost.
void ConvertItemCodes(ConversionContext &c)
{
    if (!c.staging.hasTable(QStringLiteral("CHARCODE")))
        return;
    db::Statement add(c.club,
                      QStringLiteral("INSERT OR IGNORE INTO %1 (item_no, item_name, item_cost) "
                                     "VALUES (?, ?, ?)")
                          .arg(quoteIdent(club::ItemCodes)));
    StagingRows rows(c.staging.db(), QStringLiteral("SELECT * FROM CHARCODE ORDER BY rowid"));
    while (rows.next()) {
        const int number = qint16(dosWholeNumber(rows["descnum"]));
        const QString name = dosText(rows["desctitl"]).trimmed();
        // Tested after the narrowing to 16 bits, so it is the number as it would be stored that
        // must not be 0.
        if (number == 0 || name.isEmpty())
            continue;
        add.bindAll({number, name, QVariant::fromValue(dosPositiveMoney(rows["desccost"]))}).execute();
    }
}

// Adds the missing descriptions to the club's list and removes none.
void ConvertDescriptions(ConversionContext &c)
{
    if (!c.staging.hasTable(QStringLiteral("DESLIST")))
        return;
    // The list keeps each description once, whatever the case of its
    // letters: the folded names already there, and those added, are held
    // here, so that each row costs one look-up however long the list grows.
    QSet<QString> taken;
    db::Statement stored(c.club, QStringLiteral("SELECT desc_name FROM %1").arg(quoteIdent(club::Descriptions)));
    while (stored.next())
        taken.insert(db::foldCase(stored.text(0)));
    db::Statement add(c.club,
                      QStringLiteral("INSERT INTO %1 (desc_name) VALUES (?)").arg(quoteIdent(club::Descriptions)));
    StagingRows rows(c.staging.db(), QStringLiteral("SELECT * FROM DESLIST ORDER BY rowid"));
    while (rows.next()) {
        const QString name = dosText(rows["DescName"]).trimmed();
        if (name.isEmpty())
            continue;
        const QString folded = db::foldCase(name);
        if (taken.contains(folded))
            continue;
        // The folded form serves only for comparing; the club gets the spelling met first. With
        // "Dues" followed by "DUES", just "Dues" is added.
        taken.insert(folded);
        add.bind(1, name).execute();
    }
}

} // namespace zt::dos
