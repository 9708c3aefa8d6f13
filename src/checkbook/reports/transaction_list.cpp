/*
 * Reads one account's transactions in a date range with their splits, turns them into report rows
 * and stores such rows in the work table. BuildTransactionList first gathers the splits by
 * splittran_ptr, then walks the transactions in the chosen order and decides for each whether it
 * gives one row, one per chosen split or none. The two Place functions pick the debit or credit
 * side of a split, and a CategoryTexts object keeps looked-up names for the length of one build.
 * WriteTransactionRows is a separate step on the finished rows and replaces what the table held.
 */
#include "checkbook/reports/transaction_list.h"

#include "core/lookups.h"
#include "core/selection_grids.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QHash>

#include <unordered_map>

namespace zt::checkbook {

namespace {

// The sign of catPtr tells what the split points to: above 0 a category, below 0 another account
// with its number negated, 0 nothing. subPtr is used only with a positive catPtr.
struct Split
{
    qint32 catPtr;
    qint32 subPtr;
    Money amount;
};

QString wordOther()
{
    // The word reader is an optional hook; without one, or when it gives only blanks, the English
    // word stands in.
    const QString w = gReportWordReader ? gReportWordReader(QStringLiteral("l_other")) : QString();
    return w.trimmed().isEmpty() ? QStringLiteral("Other") : w;
}

// A catPtr of 12 looks up category 12 and -12 looks up account 12, while 0 leaves the first part
// empty. The subcategory follows after a colon unless its text is the word for "other", compared
// without regard to case.
QString categoryText(qint32 catPtr, qint32 subPtr, const QString &other)
{
    QString text;
    if (catPtr > 0)
        text = GetCategoryDesc(catPtr, false, QStringLiteral("C"), false);
    else if (catPtr < 0)
        text = GetCategoryDesc(-catPtr, false, QStringLiteral("A"), false);
    const QString sub = GetCategoryDesc(subPtr, false, QStringLiteral("S"), false);
    if (sub.compare(other, Qt::CaseInsensitive) != 0)
        text += QLatin1Char(':') + sub;
    return text;
}

// The category texts and types of one list, each looked up once: a list of
// many rows names few categories.
class CategoryTexts
{
public:
    const QString &text(qint32 catPtr, qint32 subPtr, bool split)
    {
        if (split)
            return m_split;
        // Both pointers go through quint32 first, so a negative one cannot spread its sign bits
        // into the other half of the key. Category 5 with subcategory 7 gives 5 in the upper 32
        // bits and 7 in the lower.
        const quint64 key = (quint64(quint32(catPtr)) << 32) | quint32(subPtr);
        auto it = m_texts.constFind(key);
        if (it == m_texts.constEnd())
            it = m_texts.insert(key, categoryText(catPtr, subPtr, m_other));
        // The reference points into the hash and may dangle after a later insert, so callers copy
        // or use it before the next lookup.
        return *it;
    }
    const QString &type(qint32 catPtr)
    {
        auto it = m_types.constFind(catPtr);
        if (it == m_types.constEnd())
            it = m_types.insert(catPtr, GetCategoryType(catPtr, QStringLiteral("C")));
        return *it;
    }

private:
    const QString m_other = wordOther();
    const QString m_split = QStringLiteral("Split");
    QHash<quint64, QString> m_texts;
    QHash<qint32, QString> m_types;
};

// The sort field of a row, built in one buffer: the date as yyyyMMdd (empty
// for none), the check number right-aligned in 12 (nothing for none, longer
// numbers whole) and the payee upper-cased, cut or padded to 35, the payee
// first when the list is by payee.
QString sortField(const QDate &date, const QString &number, const QString &payee, bool byDate)
{
    constexpr qsizetype kNumberWidth = 12;
    constexpr qsizetype kPayeeWidth = 35;
    QString out;
    // Room for the usual full length, 8 + 12 + 35 = 55 characters, or more when the number is
    // longer than 12.
    out.reserve(8 + qMax(kNumberWidth, number.size()) + kPayeeWidth);
    const auto addDate = [&] {
        int y = 0, m = 0, d = 0;
        date.getDate(&y, &m, &d);
        // The digit path below needs a valid four-digit year; other dates go through toString,
        // which gives an empty string for an invalid one.
        if (!date.isValid() || y < 1000 || y > 9999) {
            out += date.toString(QStringLiteral("yyyyMMdd"));
            return;
        }
        for (const int digit : {y / 1000, y / 100 % 10, y / 10 % 10, y % 10, m / 10, m % 10, d / 10, d % 10})
            out += QChar(u'0' + digit);
    };
    const auto addNumber = [&] {
        // Padding on the left makes numbers sort by value as text: 95 gets ten blanks and 1234
        // eight, so 95 comes first. The lower bound of 0 keeps a longer number from being cut.
        out.resize(out.size() + qMax(qsizetype(0), kNumberWidth - number.size()), QLatin1Char(' '));
        out += number;
    };
    const auto addPayee = [&] {
        // Upper-casing comes before the cut because it can lengthen a text, as with the German
        // sharp s, and the part must end at exactly 35 characters.
        const QString upper = payee.toUpper();
        const QStringView part = QStringView(upper).left(kPayeeWidth);
        out += part;
        out.resize(out.size() + kPayeeWidth - part.size(), QLatin1Char(' '));
    };
    if (byDate) {
        addDate();
        addNumber();
        addPayee();
    } else {
        addPayee();
        addDate();
        addNumber();
    }
    return out;
}

} // namespace

// The letter only decides whether the amount counts at all; the side comes from check alone. An
// "I" split of 40.00 on a check gives debit 40.00 and credit 0, not a credit.
std::pair<Money, Money> PlaceCategorySplit(const QString &typeLetter, bool check, Money splitAmount)
{
    QString letter = typeLetter.trimmed();
    if (letter.isEmpty())
        letter = check ? QStringLiteral("X") : QStringLiteral("I");
    if (letter != QLatin1String("I") && letter != QLatin1String("X"))
        return {Money(), Money()};
    return check ? std::pair{splitAmount, Money()} : std::pair{Money(), splitAmount};
}

// A negative amount changes sides and loses its sign, so neither result is below 0. On a check,
// 25.00 is a debit of 25.00 and -25.00 a credit of 25.00; on a deposit the sides are the other way
// round.
std::pair<Money, Money> PlaceTransferSplit(bool check, Money splitAmount)
{
    const bool negative = splitAmount < Money();
    if (check)
        return negative ? std::pair{Money(), -splitAmount} : std::pair{splitAmount, Money()};
    return negative ? std::pair{-splitAmount, Money()} : std::pair{Money(), splitAmount};
}

std::vector<TransListRow> BuildTransactionList(db::Database &club, const ChkReportChoice &choice)
{
    const QVariantList range = DateRangeParams(choice.from, choice.to);
    // The upper bound is exclusive. Both queries share this condition and its parameters, so the
    // splits loaded belong to the same transactions that are listed.
    const QString where = QStringLiteral(" WHERE acct_no = ? AND check_date >= ? AND check_date < ?");
    const QVariantList params{choice.acctNo, range[0], range[1]};

    // Loading the splits in one query spares a query per transaction. Within a transaction they
    // keep split_order, with rowid settling ties.
    std::unordered_map<qint64, std::vector<Split>> splits;
    {
        db::Statement st(club,
                         QStringLiteral("SELECT splittran_ptr, cat_ptr, sub_ptr, split_amount FROM ChkSplitTran "
                                        "WHERE splittran_ptr IN (SELECT splittran_ptr FROM ChkTrans")
                             + where + QStringLiteral(") ORDER BY splittran_ptr, split_order, rowid"));
        st.bindAll(params);
        while (st.next())
            splits[st.int64(0)].push_back({qint32(st.int64(1)), qint32(st.int64(2)), st.money(3)});
    }

    db::Statement st(club,
                     QStringLiteral("SELECT splittran_ptr, check_date, check_number, check_desc, check_note, "
                                    "check_stat, debit_amount, credit_amount FROM ChkTrans")
                         + where
                         + (choice.byDate ? QStringLiteral(" ORDER BY check_date, check_number, check_desc")
                                          : QStringLiteral(" ORDER BY check_desc, check_date, check_number")));
    st.bindAll(params);
    std::vector<TransListRow> out;
    out.reserve(splits.size());
    CategoryTexts categories;
    const QString blank = QStringLiteral(" ");
    while (st.next()) {
        TransListRow base;
        base.checkDate = st.date(1);
        const qint64 number = st.int64(2);
        base.checkNumber = number > 0 ? QString::number(number) : blank;
        base.payee = st.text(3);
        base.note = st.text(4);
        base.status = st.text(5).left(1);
        if (base.status.isEmpty())
            base.status = blank;
        const Money debit = st.money(6), credit = st.money(7);
        // A transaction counts as a check when its debit is above 0; anything else, including one
        // with both amounts 0, is handled as a deposit.
        const bool check = debit > Money();
        base.sortField =
            sortField(base.checkDate, number > 0 ? base.checkNumber : QString(), base.payee, choice.byDate);

        // Starts each row as a copy of the transaction's common fields, so rows from one
        // transaction share their date, payee and sort field.
        const auto write = [&](qint32 cat, qint32 sub, Money d, Money c, bool split) {
            TransListRow &row = out.emplace_back(base);
            row.catName = categories.text(cat, sub, split);
            row.debit = d;
            row.credit = c;
        };
        const auto found = splits.find(st.int64(0));
        // With chosen categories a transaction without splits has nothing to match and gives no
        // row.
        if (found == splits.end() || found->second.empty()) {
            if (!choice.selectedCategories)
                write(0, 0, debit, credit, false);
            continue;
        }
        const std::vector<Split> &rows = found->second;
        if (!choice.selectedCategories) {
            // One row per transaction: its only split placed as such, or
            // "Split" with the whole amounts when it has more than one.
            std::vector<const Split *> real;
            // Empty placeholder splits, with no category and a 0 amount, do not count towards
            // "Split". One such row beside a single category split still shows that category. The
            // pointers stay good because the split vectors are not changed in this loop.
            for (const Split &s : rows)
                if (!(s.catPtr == 0 && s.amount.isZero()))
                    real.push_back(&s);
            if (real.size() > 1) {
                // With the split flag set the text is "Split" whatever the pointers are, and the
                // debit and credit are the transaction's own.
                write(real.front()->catPtr, 0, debit, credit, true);
            } else if (real.empty() || real.front()->catPtr == 0) {
                write(0, 0, debit, credit, false);
            } else {
                const Split &s = *real.front();
                const qint32 sub = s.catPtr > 0 && choice.showSubcategories ? s.subPtr : 0;
                const auto [d, c] = s.catPtr > 0 ? PlaceCategorySplit(categories.type(s.catPtr), check, s.amount)
                                                 : PlaceTransferSplit(check, s.amount);
                write(s.catPtr, sub, d, c, false);
            }
            continue;
        }
        for (const Split &s : rows) {
            if (s.catPtr == 0)
                continue; // uncategorised splits are never chosen
            const qint32 sub = s.catPtr > 0 && choice.showSubcategories ? s.subPtr : 0;
            // A split is chosen through its category or account, or through its subcategory when
            // those are shown. Two chosen splits of one transaction give two rows, each with its
            // own amount.
            const bool chosen = (s.catPtr > 0 ? IsGridRowSelected(choice.catSel, QStringLiteral("C%1").arg(s.catPtr))
                                              : IsGridRowSelected(choice.catSel, QStringLiteral("A%1").arg(-s.catPtr)))
                || (choice.showSubcategories && s.catPtr > 0
                    && IsGridRowSelected(choice.catSel, QStringLiteral("S%1").arg(s.subPtr)));
            if (!chosen)
                continue;
            const auto [d, c] = s.catPtr > 0 ? PlaceCategorySplit(categories.type(s.catPtr), check, s.amount)
                                             : PlaceTransferSplit(check, s.amount);
            write(s.catPtr, sub, d, c, false);
        }
    }
    return out;
}

void WriteTransactionRows(db::Database &work, const std::vector<TransListRow> &rows)
{
    // The delete and the inserts commit together, so the old rows are not given up before the new
    // ones are in.
    db::Transaction tx(work);
    work.execute(QStringLiteral("DELETE FROM rChkTransaction"));
    db::Statement ins(work,
                      QStringLiteral("INSERT INTO rChkTransaction (check_date, check_number, check_desc, "
                                     "check_note, cat_name, check_stat, debit_amount, credit_amount, "
                                     "sort_field) VALUES (?,?,?,?,?,?,?,?,?)"));
    for (const TransListRow &r : rows) {
        // The category text is cut to 71 characters only for the table; the row in memory keeps it
        // whole.
        ins.bindAll({r.checkDate, r.checkNumber, r.payee, r.note, r.catName.left(71), r.status,
                     QVariant::fromValue(r.debit), QVariant::fromValue(r.credit), r.sortField});
        ins.execute();
    }
    tx.commit();
}

} // namespace zt::checkbook
