/*
 * Builds the net worth report in two passes over the candidate accounts. The first gathers name,
 * class and balance for each account and sorts them so that assets precede liabilities; the second
 * walks the sorted rows, opens and closes a block where the class changes, and adds up the totals.
 * The lines are collected as text with a bold flag and copied into the grid at the end, when their
 * number is known.
 */
#include "checkbook/reports/net_worth.h"

#include "checkbook/balances.h"
#include "core/money_text.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"

#include <algorithm>
#include <vector>

namespace zt::checkbook {

namespace {

// A full line is 18 + 38 + 18 = 74 characters. The rules are built from the same widths, so they
// follow when a width changes.
const QString kMargin(18, QLatin1Char(' '));
constexpr int kCaptionWidth = 38;
// The amount column holds the widest balance and total a club's checkbook
// reaches ("-9,999,999,999.99") behind a blank, so that an account's name
// prints whole beside it.
constexpr int kAmountWidth = 18;

struct AccountRow
{
    QString name;
    QString cls;
    Money balance;
    QString sortKey;
};

// The caption column and the amount column side by side. A caption is cut
// only past its column, never for the amount: an amount wider still than its
// column is kept whole behind a blank and runs on to the right.
QString captionAndAmount(const QString &caption, Money amount)
{
    return caption.left(kCaptionWidth).leftJustified(kCaptionWidth, QLatin1Char(' '))
        + AmountColumnText(AddThousandsCommas(FormatMoney(amount)), kAmountWidth);
}

} // namespace

QString AmountColumn(Money amount, int width)
{
    return AmountColumnText(AddThousandsCommas(FormatMoney(amount)), width);
}

Money BalanceAsOf(db::Database &club, qint32 acctNo, const QDate &asOf)
{
    // The newest row comes first when every term of RegisterOrder is reversed: "a, b" becomes "a
    // DESC, b DESC". This works only while its terms are plain columns, separated by a comma and a
    // blank, with no direction of their own.
    db::Statement st(club,
                     QStringLiteral("SELECT check_balance FROM ChkTrans WHERE acct_no = ? AND check_date < ? "
                                    "ORDER BY ")
                         + QString::fromLatin1(RegisterOrder).replace(QLatin1String(", "), QLatin1String(" DESC, "))
                         + QStringLiteral(" DESC LIMIT 1"));
    st.bind(1, acctNo);
    // The bound is the start of the next day and is exclusive, so a row stored with a time of day
    // on the asked date still counts.
    st.bind(2, asOf.addDays(1));
    return st.next() ? st.money(0) : Money();
}

GridArray AccountBalanceLines(db::Database &club, const QList<qint32> &accounts, const QDate &asOf)
{
    GridArray lines;
    if (accounts.isEmpty())
        return lines;
    std::vector<AccountRow> rows;
    db::Statement find(club, QStringLiteral("SELECT acct_name, acct_type FROM ChkAccount WHERE acct_no = ?"));
    for (qint32 no : accounts) {
        find.bind(1, no);
        if (!find.next())
            continue;
        AccountRow r;
        r.name = find.text(0);
        // Only type "L" is a liability; any other type, an empty one too, counts as an asset.
        r.cls = find.text(1) == QLatin1String("L") ? QStringLiteral("Liabilities") : QStringLiteral("Assets");
        find.reset();
        r.balance = BalanceAsOf(club, no, asOf);
        // Both parts are padded to a fixed width so that the class decides first and the name
        // second. Names alike in their first 35 characters keep the order of the candidate list.
        r.sortKey =
            r.cls.left(20).leftJustified(20, QLatin1Char(' ')) + r.name.left(35).leftJustified(35, QLatin1Char(' '));
        rows.push_back(r);
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const AccountRow &a, const AccountRow &b) { return a.sortKey < b.sortKey; });

    std::vector<std::pair<QString, bool>> out;
    Money classTotal, netWorth;
    // A blank matches neither class, so the first row always opens a heading.
    QString previous = QStringLiteral(" ");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const AccountRow &r = rows[i];
        if (r.cls != previous) {
            out.push_back({QStringLiteral(" "), false});
            out.push_back({kMargin + r.cls, true});
            out.push_back({kMargin + QString(kCaptionWidth + kAmountWidth, QLatin1Char('-')), true});
            classTotal = Money();
        }
        out.push_back({kMargin + captionAndAmount(r.name, r.balance), false});
        classTotal += r.balance;
        // Liability balances are added within their own class but taken from the net worth: assets
        // of 500.00 and liabilities of 120.00 give totals of 500.00 and 120.00 and a net worth of
        // 380.00.
        if (r.cls == QLatin1String("Assets"))
            netWorth += r.balance;
        else
            netWorth -= r.balance;
        const bool last = i + 1 == rows.size();
        if (last || rows[i + 1].cls != r.cls) {
            // 40 blanks and 16 dashes end at character 56, the right edge of the amount column.
            out.push_back(
                {kMargin + QString(kCaptionWidth + 2, QLatin1Char(' ')) + QString(kAmountWidth - 2, QLatin1Char('-')),
                 true});
            out.push_back({kMargin + captionAndAmount(QStringLiteral("Total ") + r.cls, classTotal), true});
        }
        if (last) {
            out.push_back({QStringLiteral(" "), false});
            out.push_back({kMargin + captionAndAmount(QStringLiteral("Total Net Worth"), netWorth), true});
        }
        previous = r.cls;
    }
    if (out.empty())
        return lines;
    lines.redim(1, int(out.size()), 0, 1);
    for (std::size_t i = 0; i < out.size(); ++i) {
        lines.setValue(int(i) + 1, 0, out[i].first);
        lines.setValue(int(i) + 1, 1, out[i].second);
    }
    return lines;
}

} // namespace zt::checkbook
