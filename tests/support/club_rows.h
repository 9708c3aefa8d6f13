#pragma once
// Rows written straight into a test's club database, the invoice categories
// and report work database that the money and report tests share.
#include "core/code_list_state.h"
#include "platform/db/database.h"
#include "reports/engine/report_work_db.h"

#include <QDate>
#include <QFile>
#include <QStringList>
#include <QVariantMap>

namespace zt::test {

inline Money Amt(double units)
{
    return Money::fromDouble(units);
}

// Inserts a row of `table` with `fields` by column name; returns its key.
// With `doublesAsMoney` a double value is stored as an amount (Amt).
inline qint64 InsertRow(db::Database &club, const QString &table, const QVariantMap &fields,
                        bool doublesAsMoney = false)
{
    QStringList names, marks;
    QVariantList values;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        names.append(db::quoteIdent(it.key()));
        marks.append(QStringLiteral("?"));
        values.append(doublesAsMoney && it.value().typeId() == QMetaType::Double
                          ? QVariant::fromValue(Amt(it.value().toDouble()))
                          : it.value());
    }
    club.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(db::quoteIdent(table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                 values);
    return club.lastInsertRowId();
}

// A line of `table` (Transaction or History) of the account: a debit and a
// credit in units (0 leaves the field empty); returns its key.
inline qint64 PostLine(db::Database &club, qint32 familyNo, QDate day, const char *abbr, double debit, double credit,
                       const QString &desc = QStringLiteral("Posting"),
                       const QString &table = QStringLiteral("Transaction"))
{
    QVariantMap f{{"family_no", familyNo}, {"posting_date", day}, {"trans_abbr", abbr}, {"trans_description", desc}};
    if (debit != 0)
        f["debit_amount"] = debit;
    if (credit != 0)
        f["credit_amount"] = credit;
    return InsertRow(club, table, f, true);
}

// The invoice categories D, E (escrow), T, S, N at rows 1 to 5, the last
// described as `other`.
inline void SetFiveInvoiceCategories(const char *other)
{
    gInvCodeArray = {InvoiceCodeEntry{}};
    const char *codes[] = {"D", "E", "T", "S", "N"};
    const char *descs[] = {"Dues", "Entry Fees", "Travel", "Suits", other};
    for (int row = 1; row <= 5; ++row) {
        InvoiceCodeEntry e;
        e.row_no = qint16(row);
        e.invoice_abbr = QString::fromLatin1(codes[row - 1]);
        e.invoice_desc = QString::fromLatin1(descs[row - 1]);
        e.is_escrow = row == 2;
        gInvCodeArray.append(e);
    }
}

// Opens the report work database in `folder` as the program does, with an
// import rules file of one rule.
inline bool OpenReportWork(const QString &folder)
{
    QFile rules(folder + QStringLiteral("/sximprul.txt"));
    if (!rules.open(QIODevice::WriteOnly))
        return false;
    rules.write("A,Added\n");
    rules.close();
    return reports::CheckReportTables(folder, rules.fileName());
}

} // namespace zt::test
