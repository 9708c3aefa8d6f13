/*
 * Moves fee schedules between the database, the text grids shown on screen and the printed lists.
 * Typed text becomes a Money value, a store function writes that one fee, and a load function
 * reads the tables back as formatted text. The report functions take such a loaded grid and read
 * it by column position, so a change to the grid layout has to be made in both places. A new
 * special code is first normalised, then compared with the loaded codes, and only then added or
 * renamed.
 */
#include "billing/fee_schedules.h"

#include "billing/fee_pricing.h"
#include "core/amount_text.h"
#include "core/code_list_state.h"
#include "core/lookups.h"
#include "core/money_text.h"
#include "platform/db/case_fold.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <algorithm>

namespace zt::billing {

namespace {

// A single blank, not an empty string, is the stored subgroup key of a group's own fees. Loading
// and storing both use it, so changing it would hide the existing rows.
const QString kBlank = QStringLiteral(" ");

// The stored value is a raw Money integer. A missing, null or negative one is shown as zero.
QString feeText(const QVariant &stored)
{
    const Money m = stored.isValid() ? Money::fromRaw(stored.toLongLong()) : Money();
    return FormatMoney(m > Money() ? m : Money());
}

QString codeAndDesc(const GroupCodeEntry &g)
{
    return g.Abbr + u' ' + g.Desc;
}

// Type 0 gives the groups and type 1 the subgroups. Entries without an abbreviation are dropped,
// because the abbreviation is the key into the fee table.
QList<GroupCodeEntry> codesOfType(quint8 type)
{
    QList<GroupCodeEntry> out;
    for (const GroupCodeEntry &g : GroupCodeRows()) {
        if (g.Type == type && !g.Abbr.isEmpty())
            out.append(g);
    }
    return out;
}

// Text that is too long loses its left end here, while leftIn cuts the right end. The callers
// therefore measure their columns first, so that no figure is cut.
QString rightIn(const QString &text, int width)
{
    return text.size() >= width ? text.right(width) : QString(width - text.size(), u' ') + text;
}

QString leftIn(const QString &text, int width)
{
    return (text + QString(width, u' ')).left(width);
}

// Only the upper column bound is checked, so the caller must pass a row that exists.
QString cellText(const GridArray &a, int r, int c)
{
    return c <= a.colUpper() ? a.value(r, c).toString() : QString();
}

// The width of column `c`'s longest text on the printed rows (from 1;
// trailing blanks left out), at least `least`.
int widestIn(const GridArray &a, int c, int least)
{
    int widest = least;
    if (a.hasRows() && c <= a.colUpper())
        for (int r = std::max(1, a.rowLower()); r <= a.rowUpper(); ++r) {
            QString t = a.value(r, c).toString();
            while (t.endsWith(u' '))
                t.chop(1);
            widest = std::max(widest, int(t.size()));
        }
    return widest;
}

// A fee as printed: with the thousands separators of every other amount.
QString feeIn(const GridArray &a, int r, int c)
{
    return AddThousandsCommas(cellText(a, r, c).trimmed());
}

// The width of the five fee columns from `first`: the longest fee and a
// blank before it, at least `least`.
int feeColumnWidth(const GridArray &a, int first, int least)
{
    // The blank is left out while measuring and added back at the end. With a least width of 7,
    // fees up to "999.99" give 7, and "1,250.00" with its eight characters gives 9.
    int widest = least - 1;
    for (int r = 1; a.hasRows() && r <= a.rowUpper(); ++r)
        for (int c = first; c < first + 5; ++c)
            widest = std::max(widest, int(feeIn(a, r, c).size()));
    return widest + 1;
}

// Rows 1 and 2 are filled and marked bold here; the n rows after them are left for the caller to
// fill.
GridArray linesWith(const QString &heading, const QString &rule, int n)
{
    GridArray lines(1, n + 2, 0, 1);
    lines.setValue(1, 0, heading);
    lines.setValue(1, 1, true);
    lines.setValue(2, 0, rule);
    lines.setValue(2, 1, true);
    return lines;
}

} // namespace

std::optional<Money> ParseFeeEntry(const QString &text)
{
    const QString t = text.trimmed();
    QString number;
    for (QChar c : t) {
        // isDigit also accepts the digits of other scripts, so the limit of 128 keeps only 0 to 9.
        if (c.isDigit() && c.unicode() < 128)
            number += c;
        else if (c == u'.')
            number += c;
    }
    // "1.2.3" is refused rather than guessed at, while a lone "." counts as nothing typed and
    // gives zero.
    if (number.count(u'.') > 1)
        return std::nullopt;
    if (number.isEmpty() || number == QLatin1String("."))
        return Money();
    const std::optional<Money> value = CurrencyFromText(number);
    if (!value || *value > kFeeMax)
        return std::nullopt;
    return value;
}

GridArray LoadStdFees(db::Database &dataDb, const QString &groupCode, bool showSubgroups)
{
    struct Pair
    {
        QString group, subgroup, groupText, subText;
    };
    // Each entry becomes one grid row, in this order. Two groups and three subgroups give 2 x (1 +
    // 3) = 8 rows, with each group's own row ahead of its subgroup rows.
    QList<Pair> pairs;
    const QList<GroupCodeEntry> subgroups = codesOfType(1);
    const auto addGroup = [&](const QString &code, const QString &text) {
        pairs.append({code, kBlank, text, kBlank});
        if (showSubgroups) {
            for (const GroupCodeEntry &s : subgroups)
                pairs.append({code, s.Abbr, text, codeAndDesc(s)});
        }
    };
    const QString g = groupCode.trimmed();
    if (!g.isEmpty()) {
        // A chosen group that is not in the code list still gets its row, only with no description
        // after the code.
        QString desc;
        for (const GroupCodeEntry &e : codesOfType(0)) {
            if (db::sameApartFromCase(e.Abbr, g))
                desc = e.Desc;
        }
        addGroup(g, g + u' ' + desc);
    } else {
        for (const GroupCodeEntry &e : codesOfType(0))
            addGroup(e.Abbr, codeAndDesc(e));
    }
    // With no pairs the grid still has one row. The loop that fills the rows runs over the pairs,
    // so that row keeps its blanks and zero fees.
    GridArray fees(1, std::max<int>(1, int(pairs.size())), 0, 10);
    for (int r = 1; r <= fees.rowUpper(); ++r) {
        for (int c : {0, 1, 7, 8, 9, 10})
            fees.setValue(r, c, kBlank);
        for (int c = 2; c <= 6; ++c)
            fees.setValue(r, c, QStringLiteral("0.00"));
    }
    // One statement is bound again for each pair. A pair without a stored row keeps the "0.00"
    // texts set above.
    db::Statement seek(dataDb,
                       QStringLiteral("SELECT std_1, std_2, std_3, std_4, std_5 FROM GroupPayCodes "
                                      "WHERE group_abbr = ? AND subgroup_abbr = ?"));
    for (int i = 0; i < pairs.size(); ++i) {
        const Pair &p = pairs[i];
        const int r = i + 1;
        fees.setValue(r, 0, p.groupText);
        fees.setValue(r, 1, p.subText);
        fees.setValue(r, 9, p.group);
        fees.setValue(r, 10, p.subgroup);
        seek.bindAll({p.group, p.subgroup});
        if (seek.next()) {
            for (int k = 0; k < 5; ++k)
                fees.setValue(r, 2 + k, feeText(seek.value(k)));
            seek.reset();
        }
    }
    return fees;
}

GridArray LoadSpecFees(db::Database &dataDb)
{
    const db::ResultSet rs = dataDb.select(
        QStringLiteral("SELECT pay_code, std_1, std_2, std_3, std_4, std_5 FROM SpecialPayCodes ORDER BY pay_code"));
    GridArray fees(1, std::max<int>(1, int(rs.size())), 0, 7);
    for (int r = 1; r <= fees.rowUpper(); ++r) {
        for (int c : {0, 6, 7})
            fees.setValue(r, c, kBlank);
        for (int c = 1; c <= 5; ++c)
            fees.setValue(r, c, QStringLiteral("0.00"));
    }
    for (int i = 0; i < rs.size(); ++i) {
        fees.setValue(i + 1, 0, rs.rows[i][0].toString());
        for (int k = 0; k < 5; ++k)
            fees.setValue(i + 1, 1 + k, feeText(rs.rows[i][1 + k]));
    }
    return fees;
}

void StoreStdFee(db::Database &dataDb, const QString &group, const QString &subgroup, int rank, Money fee)
{
    // A column name cannot be a bound value, so it is put into the SQL text. The clamp limits it
    // to std_1 to std_5: rank 0 writes std_1 and rank 9 writes std_5.
    const QString field = QStringLiteral("std_%1").arg(std::clamp(rank, 1, 5));
    const QString sub = subgroup.trimmed().isEmpty() ? kBlank : subgroup;
    db::Transaction tx(dataDb);
    const int changed = dataDb.execute(
        QStringLiteral("UPDATE GroupPayCodes SET %1 = ? WHERE group_abbr = ? AND subgroup_abbr = ?").arg(field),
        {QVariant::fromValue(fee), group, sub});
    // No row was updated, so the pair is new. The insert names only the edited fee and leaves the
    // other four to the table's defaults. Both statements share one transaction.
    if (changed == 0)
        dataDb.execute(
            QStringLiteral("INSERT INTO GroupPayCodes (group_abbr, subgroup_abbr, %1) VALUES (?, ?, ?)").arg(field),
            {group, sub, QVariant::fromValue(fee)});
    tx.commit();
}

bool StoreSpecFee(db::Database &dataDb, const QString &code, int rank, Money fee)
{
    // Unlike StoreStdFee, this never adds a row; a code without one gives false.
    if (code.trimmed().isEmpty())
        return false;
    const QString field = QStringLiteral("std_%1").arg(std::clamp(rank, 1, 5));
    return dataDb.execute(QStringLiteral("UPDATE SpecialPayCodes SET %1 = ? WHERE pay_code = ?").arg(field),
                          {QVariant::fromValue(fee), code})
        > 0;
}

QString SpecialCodeFromAnswer(const QString &answer)
{
    // The cut to four characters comes before the trim, so leading blanks use up places: " abcd"
    // gives "ABC".
    return db::upperCase((answer + QStringLiteral("    ")).left(4).trimmed());
}

QString SpecialCodeRefusal(const QString &code, const QStringList &loadedCodes, int editedRow)
{
    for (int i = 0; i < loadedCodes.size(); ++i) {
        // The list counts from 0 and editedRow from 1, so the row being renamed is skipped and may
        // keep its code or change only its letter case. An editedRow of 0 matches no row, so every
        // code is compared.
        if (i + 1 != editedRow && db::sameApartFromCase(loadedCodes[i].trimmed(), code))
            return QStringLiteral("The ") + code + QStringLiteral(" Special Fee Code is already being used.");
    }
    return {};
}

void AddSpecialCode(db::Database &dataDb, const QString &code)
{
    dataDb.execute(QStringLiteral("INSERT INTO SpecialPayCodes (pay_code, std_1, std_2, std_3, std_4, std_5) "
                                  "VALUES (?, 0, 0, 0, 0, 0)"),
                   {code});
}

bool RenameSpecialCode(db::Database &dataDb, const QString &oldCode, const QString &newCode)
{
    db::Transaction tx(dataDb);
    // The fee row comes first: when it is not found, the function leaves before touching the
    // athletes. Sharing one transaction keeps athletes from being left with a code whose fee row
    // has already been renamed.
    if (dataDb.execute(QStringLiteral("UPDATE SpecialPayCodes SET pay_code = ? WHERE pay_code = ?"), {newCode, oldCode})
        == 0)
        return false;
    // The athletes' codes are matched apart from letter case, as billing
    // reads them.
    dataDb.execute(QStringLiteral("UPDATE athletezt SET pay_code = ? WHERE foldcase(pay_code) = foldcase(?)"),
                   {newCode, oldCode});
    tx.commit();
    return true;
}

bool DeleteSpecialCode(db::Database &dataDb, const QString &code)
{
    return dataDb.execute(QStringLiteral("DELETE FROM SpecialPayCodes WHERE pay_code = ?"), {code}) > 0;
}

GridArray StdFeeReportLines(const GridArray &fees, bool showSubgroups)
{
    const int n = fees.hasRows() ? fees.rowUpper() : 0;
    // The group texts get their column's width, or more when one is longer
    // (a code and a description of 30 characters), and each fee a blank
    // before it however large it is: a line keeps every figure whole and apart.
    const int groupWidth = widestIn(fees, 0, showSubgroups ? 25 : 30);
    const int subWidth = showSubgroups ? widestIn(fees, 1, 25) : 0;
    // At the least widths a line with subgroups takes 25 + 1 + 25 + 5 x 7 = 86 characters, and one
    // without takes 7 + 30 + 35 = 72. Headings, rules and fee lines all use these same widths,
    // which keeps the columns aligned.
    const int feeWidth = feeColumnWidth(fees, 2, 7);
    QString heads, rules;
    for (int k = 1; k <= 5; ++k) {
        heads += rightIn(QStringLiteral("Ath %1").arg(k), feeWidth);
        // One blank and feeWidth - 1 dashes fill exactly one fee column, so the rule shows the
        // same gap that stands before each fee.
        rules += u' ' + QString(feeWidth - 1, u'-');
    }
    GridArray lines = showSubgroups ? linesWith(leftIn(QStringLiteral("Group"), groupWidth) + u' '
                                                    + leftIn(QStringLiteral("Subgroup"), subWidth) + heads,
                                                QString(groupWidth, u'-') + u' ' + QString(subWidth, u'-') + rules, n)
                                    : linesWith(QString(7, u' ') + leftIn(QStringLiteral("Group"), groupWidth) + heads,
                                                QString(7, u' ') + QString(groupWidth, u'-') + rules, n);
    for (int i = 1; i <= n; ++i) {
        QString line = showSubgroups
            ? leftIn(cellText(fees, i, 0), groupWidth) + u' ' + leftIn(cellText(fees, i, 1), subWidth)
            : QString(7, u' ') + leftIn(cellText(fees, i, 0), groupWidth);
        for (int c = 2; c <= 6; ++c)
            line += rightIn(feeIn(fees, i, c), feeWidth);
        // The heading and the rule hold rows 1 and 2, so fee row i goes to row i + 2.
        lines.setValue(i + 2, 0, line);
        lines.setValue(i + 2, 1, false);
    }
    return lines;
}

GridArray SpecFeeReportLines(const GridArray &fees)
{
    const int n = fees.hasRows() ? fees.rowUpper() : 0;
    // Codes are right-aligned, so the column grows with the longest one and rightIn never cuts a
    // code's front.
    const int codeWidth = widestIn(fees, 0, 4);
    const int feeWidth = feeColumnWidth(fees, 1, 8);
    QString heads, rules;
    for (int k = 1; k <= 5; ++k) {
        heads += rightIn(QStringLiteral("Ath %1").arg(k), feeWidth);
        rules += u' ' + QString(feeWidth - 1, u'-');
    }
    GridArray lines = linesWith(QString(8, u' ') + rightIn(QStringLiteral("Code"), codeWidth) + heads,
                                QString(8, u' ') + QString(codeWidth, u'-') + rules, n);
    for (int i = 1; i <= n; ++i) {
        QString line = QString(8, u' ') + rightIn(cellText(fees, i, 0), codeWidth);
        for (int c = 1; c <= 5; ++c)
            line += rightIn(feeIn(fees, i, c), feeWidth);
        lines.setValue(i + 2, 0, line);
        lines.setValue(i + 2, 1, false);
    }
    return lines;
}

} // namespace zt::billing
