#include "billing/fee_schedules.h"

#include "billing/fee_pricing.h"
#include "core/amount_text.h"
#include "core/code_list_state.h"
#include "core/money_text.h"
#include "platform/db/case_fold.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace zt::billing {

namespace {

const QString kBlank = QStringLiteral(" ");

QString feeText(const QVariant &stored)
{
    const Money m = stored.isValid() ? Money::fromRaw(stored.toLongLong()) : Money();
    return FormatMoney(m > Money() ? m : Money());
}

QString codeAndDesc(const GroupCodeEntry &g)
{
    return g.Abbr + u' ' + g.Desc;
}

QList<GroupCodeEntry> codesOfType(quint8 type)
{
    QList<GroupCodeEntry> out;
    for (const GroupCodeEntry &g : gGroupArray) {
        if (g.Type == type && !g.Abbr.isEmpty())
            out.append(g);
    }
    return out;
}

QString rightIn(const QString &text, int width)
{
    return text.size() >= width ? text.right(width) : QString(width - text.size(), u' ') + text;
}

QString leftIn(const QString &text, int width)
{
    return (text + QString(width, u' ')).left(width);
}

GridArray linesWith(const QString &heading, const QString &rule, int n)
{
    GridArray lines(1, n + 2, 0, 1);
    lines.setValue(1, 0, heading);
    lines.setValue(1, 1, true);
    lines.setValue(2, 0, rule);
    lines.setValue(2, 1, true);
    return lines;
}

QString cellText(const GridArray &a, int r, int c)
{
    return c <= a.colUpper() ? a.value(r, c).toString() : QString();
}

} // namespace

std::optional<Money> ParseFeeEntry(const QString &text)
{
    const QString t = text.trimmed();
    QString number;
    for (QChar c : t) {
        if (c.isDigit() && c.unicode() < 128)
            number += c;
        else if (c == u'.')
            number += c;
    }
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
    GridArray fees(1, std::max<int>(1, int(pairs.size())), 0, 10);
    for (int r = 1; r <= fees.rowUpper(); ++r) {
        for (int c : {0, 1, 7, 8, 9, 10})
            fees.setValue(r, c, kBlank);
        for (int c = 2; c <= 6; ++c)
            fees.setValue(r, c, QStringLiteral("0.00"));
    }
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
    const QString field = QStringLiteral("std_%1").arg(std::clamp(rank, 1, 5));
    const QString sub = subgroup.trimmed().isEmpty() ? kBlank : subgroup;
    db::Transaction tx(dataDb);
    const int changed = dataDb.execute(
        QStringLiteral("UPDATE GroupPayCodes SET %1 = ? WHERE group_abbr = ? AND subgroup_abbr = ?").arg(field),
        {QVariant::fromValue(fee), group, sub});
    if (changed == 0)
        dataDb.execute(
            QStringLiteral("INSERT INTO GroupPayCodes (group_abbr, subgroup_abbr, %1) VALUES (?, ?, ?)").arg(field),
            {group, sub, QVariant::fromValue(fee)});
    tx.commit();
}

bool StoreSpecFee(db::Database &dataDb, const QString &code, int rank, Money fee)
{
    if (code.trimmed().isEmpty())
        return false;
    const QString field = QStringLiteral("std_%1").arg(std::clamp(rank, 1, 5));
    return dataDb.execute(QStringLiteral("UPDATE SpecialPayCodes SET %1 = ? WHERE pay_code = ?").arg(field),
                          {QVariant::fromValue(fee), code})
        > 0;
}

QString SpecialCodeFromAnswer(const QString &answer)
{
    return db::upperCase((answer + QStringLiteral("    ")).left(4).trimmed());
}

QString SpecialCodeRefusal(const QString &code, const QStringList &loadedCodes, int editedRow)
{
    for (int i = 0; i < loadedCodes.size(); ++i) {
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
    const QString fiveRules = QStringLiteral(" ------").repeated(5);
    const QString heads = QStringLiteral("  Ath 1  Ath 2  Ath 3  Ath 4  Ath 5");
    GridArray lines = showSubgroups ? linesWith(QStringLiteral("Group") + QString(21, u' ') + QStringLiteral("Subgroup")
                                                    + QString(17, u' ') + heads,
                                                QString(25, u'-') + u' ' + QString(25, u'-') + fiveRules, n)
                                    : linesWith(QString(7, u' ') + QStringLiteral("Group") + QString(25, u' ') + heads,
                                                QString(7, u' ') + QString(30, u'-') + fiveRules, n);
    for (int i = 1; i <= n; ++i) {
        QString line = showSubgroups ? leftIn(cellText(fees, i, 0), 25) + u' ' + leftIn(cellText(fees, i, 1), 25)
                                     : QString(7, u' ') + leftIn(cellText(fees, i, 0), 30);
        for (int c = 2; c <= 6; ++c)
            line += rightIn(cellText(fees, i, c), 7);
        lines.setValue(i + 2, 0, line);
        lines.setValue(i + 2, 1, false);
    }
    return lines;
}

GridArray SpecFeeReportLines(const GridArray &fees)
{
    const int n = fees.hasRows() ? fees.rowUpper() : 0;
    GridArray lines = linesWith(QString(8, u' ') + QStringLiteral("Code")
                                    + QStringLiteral("   Ath 1   Ath 2   Ath 3   Ath 4   Ath 5"),
                                QString(8, u' ') + QString(4, u'-') + QStringLiteral(" -------").repeated(5), n);
    for (int i = 1; i <= n; ++i) {
        QString line = QString(8, u' ') + rightIn(cellText(fees, i, 0), 4);
        for (int c = 1; c <= 5; ++c)
            line += rightIn(cellText(fees, i, c), 8);
        lines.setValue(i + 2, 0, line);
        lines.setValue(i + 2, 1, false);
    }
    return lines;
}

} // namespace zt::billing
