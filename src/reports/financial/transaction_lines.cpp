/*
 * Turns the postings of the filtered accounts into report lines and stores them in RTRANSACTION.
 * One generator, makeLines, walks accounts, postings and splits row by row and hands each finished
 * line to a callback; one public function collects the lines in a vector, another inserts them at
 * once. Every line carries a sort key of fixed-width parts, so a plain text comparison of the keys
 * gives the chosen order. The insert text and the binding helper are shared by both writers, which
 * empty and refill the table in one transaction.
 */
#include "reports/financial/transaction_lines.h"

#include "core/date_text.h"
#include "core/lookups.h"
#include "invoices/statement/report_texts.h"
#include "platform/db/case_fold.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/table_cursor.h"
#include "platform/db/transaction.h"
#include "reports/athlete_rows/report_text.h"
#include "reports/financial/financial_texts.h"
#include "reports/financial/report_words.h"

#include <functional>
#include <optional>
#include <QHash>

namespace zt::financial {

namespace {

struct Posting
{
    // Links the posting to its InvoiceSplitTran rows through invtran_ptr.
    qint64 ptr = 0;
    QDate date;
    QString abbr;
    QString storedDesc; // History's category text kept at close-out
    QString description;
    Money tax, debit, credit;
};

// One account's postings of the range from the open period or from history,
// in date order; prepared once and bound per account, so that the list is
// made account by account without holding the range's postings at once.
class AccountPostings
{
public:
    // Both tables are read through one column order: the open period selects a constant in place
    // of trans_abbrdesc, so the column numbers in next() hold for either. The rowid breaks ties
    // between postings of one date.
    AccountPostings(db::Database &club, const TransListChoice &c, bool history)
        : m_st(club,
               QStringLiteral("SELECT invtran_ptr, posting_date, trans_abbr, %1, trans_description, tax_amount, "
                              "debit_amount, credit_amount FROM \"%2\" "
                              "WHERE family_no = ? AND posting_date >= ? AND posting_date < ? "
                              "ORDER BY posting_date, rowid")
                   .arg(history ? QStringLiteral("trans_abbrdesc") : QStringLiteral("''"),
                        history ? QStringLiteral("History") : QStringLiteral("Transaction")))
    {
        // The range is bound once here as parameters 2 and 3; start() changes only parameter 1 for
        // each account.
        const QVariantList range = InclusiveRange(c.from, c.to);
        m_st.bind(2, range[0]).bind(3, range[1]);
    }
    // Call this before the first next() of an account, and read one account to its end before
    // starting another.
    void start(qint32 familyNo) { m_st.bind(1, familyNo); }
    // The account's next posting; false after its last one.
    bool next(Posting &p)
    {
        if (!m_st.next())
            return false;
        // Every field is overwritten, so one Posting can be reused for all rows without values
        // left over from the previous one.
        p.ptr = m_st.int64(0);
        p.date = m_st.date(1);
        p.abbr = m_st.text(2);
        p.storedDesc = m_st.text(3);
        p.description = m_st.text(4);
        p.tax = m_st.money(5);
        p.debit = m_st.money(6);
        p.credit = m_st.money(7);
        return true;
    }

private:
    db::Statement m_st;
};

// Returns exactly `width` characters, so that the parts after it in a sort key begin at the same
// position in every line: "Dues" at width 6 becomes "Dues" and two blanks.
QString fit(const QString &text, int width)
{
    return text.left(width).leftJustified(width, QLatin1Char(' '));
}

} // namespace

QString TransactionListLayout(const TransListChoice &choice)
{
    return choice.sort == TransListChoice::ByCategory || choice.sort == TransListChoice::BySubcategory
        ? QStringLiteral("ZTTransactionsByCat")
        : QStringLiteral("ZTTransactions");
}

QString TransactionListTitle(const TransListChoice &choice)
{
    return reports::FinancialPhrase(QStringLiteral("l_TransactionList")) + QStringLiteral(" - ")
        + FormatShortDate(choice.from) + QStringLiteral(" to ") + FormatShortDate(choice.to);
}

QString TransactionListCaption(const TransListChoice &choice)
{
    QString caption = AccountFilterCaption(choice.filter);
    // Trimmed for display only; the match in makeLines uses the text with its blanks.
    if (!choice.search.trimmed().isEmpty())
        caption += QStringLiteral("  -  Search String: ") + choice.search.trimmed();
    return caption;
}

namespace {

// "yyyyMMdd" of the date, or eight blanks for none.
QString dayKey(const QDate &date)
{
    int y = 0, m = 0, d = 0;
    date.getDate(&y, &m, &d);
    // The digit arithmetic below holds for four-digit years only. An invalid date formats to
    // nothing and becomes eight blanks, which sort before any digit.
    if (!date.isValid() || y < 1000 || y > 9999)
        return date.toString(QStringLiteral("yyyyMMdd")).leftJustified(8, QLatin1Char(' '));
    // Digit by digit: a date format is parsed anew on every call.
    const char16_t digits[8] = {char16_t(u'0' + y / 1000), char16_t(u'0' + y / 100 % 10), char16_t(u'0' + y / 10 % 10),
                                char16_t(u'0' + y % 10),   char16_t(u'0' + m / 10),       char16_t(u'0' + m % 10),
                                char16_t(u'0' + d / 10),   char16_t(u'0' + d % 10)};
    // March 5, 2026 gives 2, 0, 2, 6, 0, 3, 0, 5, hence "20260305". The cast works because QChar
    // is one UTF-16 unit, and the string copies the characters, so the local array may go out of
    // scope.
    return QString(reinterpret_cast<const QChar *>(digits), 8);
}

} // namespace

QString TransSortKey(TransListChoice::Sort sort, const QString &acctNo, const QString &nameKey, const QDate &date,
                     const QString &categoryKey)
{
    const QString day = dayKey(date);
    // Right-aligned so that numbers of different length compare by value: "42" gets eight leading
    // blanks and sorts before "105" with seven. Of a longer number the last ten characters count.
    const auto account = [&] { return acctNo.right(10).rightJustified(10, QLatin1Char(' ')); };
    const auto name = [&] { return fit(nameKey, 40); };
    switch (sort) {
    case TransListChoice::ByAccountNo: return account() + day + categoryKey;
    case TransListChoice::ByName: return name() + day + categoryKey;
    case TransListChoice::ByDate: return day + categoryKey + name();
    case TransListChoice::ByCategory: return categoryKey + day + name();
    // With a 63-character category key the parts add up to 63 + 8 + 40 = 111, so the cut to 100
    // takes the last 11 characters of the name key. It matches the cut insertLine makes for
    // sort_field.
    case TransListChoice::BySubcategory: return (categoryKey + day + name()).left(100);
    }
    // Reached only by a value outside the enumerators, which then sorts like the account number
    // choice.
    return account() + day + categoryKey;
}

namespace {

// Makes the lines in account order and hands each to `sink` as it is made.
// The accounts, their postings and a split posting's splits are read row by
// row, so what is held at once does not grow with the club.
void makeLines(db::Database &club, const TransListChoice &c, const std::function<void(TransLine &&)> &sink)
{
    const SqlFilter where = reports::gAccountFilterWhere(c.filter, true);
    db::Statement accounts(club,
                           QStringLiteral("SELECT family_no, acct_no FROM Family") + where.sql
                               + QStringLiteral(" ORDER BY primary_lastname, primary_firstname1"));
    accounts.bindAll(where.params);
    const bool current = c.source != TransListChoice::HistoryOnly;
    const bool history = c.source != TransListChoice::CurrentOnly;
    // Each is filled only when its source was chosen; the tests at the end of the account loop
    // rely on that.
    std::optional<AccountPostings> currentPostings, historyPostings;
    if (current)
        currentPostings.emplace(club, c, false);
    if (history)
        historyPostings.emplace(club, c, true);
    // Splits are looked up only for this sort; under the others a split posting stays one line
    // with its full amount.
    const bool expandSplits = c.sort == TransListChoice::BySubcategory;
    // A posting's split rows in split order.
    std::optional<db::Statement> splits;
    if (expandSplits)
        splits.emplace(club,
                       QStringLiteral("SELECT invsub_ptr, split_amount FROM InvoiceSplitTran "
                                      "WHERE invtran_ptr = ? ORDER BY split_order, rowid"));
    // Folded once for all postings and not trimmed: " fee" finds "Late fee" but not "Feeder". The
    // trimmed test below only decides whether to search at all, so a box of blanks filters
    // nothing.
    const QString searchFolded = db::foldCase(c.search);
    const bool searching = !c.search.trimmed().isEmpty();
    const QString other = reports::FinancialWord(QStringLiteral("l_other"));
    // Each code's category row and description, looked up once.
    QHash<QString, std::pair<int, QString>> categories;
    // The reference points into the hash and may dangle after the next insertion, so use it only
    // until the next call. The loop below asks once per posting and is done with the result before
    // it moves on.
    const auto category = [&](const QString &abbr) -> const std::pair<int, QString> & {
        auto found = categories.find(abbr);
        if (found == categories.end())
            found = categories.insert(abbr, {GetInvoiceRow(abbr), GetInvoiceDesc(abbr)});
        return *found;
    };

    db::TableCursor family(club, QStringLiteral("Family"), QStringLiteral("familyno"));
    Posting p;
    while (accounts.next()) {
        const qint32 familyNo = qint32(accounts.int64(0));
        const QString acctNo = accounts.text(1);
        // The account's name and key, read at its first posting in the range;
        // an account without one in the Family index is left out.
        enum {
            Unread,
            Found,
            Missing
        } account = Unread;
        QString name, nameKey;
        // The seek waits for the first posting, so accounts with none in the range cost no lookup.
        // The three states make a failed seek count as done too; it is not repeated for the
        // account's other postings or for its history.
        const auto accountFound = [&] {
            if (account == Unread) {
                account = family.seek(db::SeekOp::Equal, {familyNo}) ? Found : Missing;
                if (account == Found)
                    gAccountName(family, name, nameKey, false, false);
            }
            return account == Found;
        };

        // Filters one source's postings of the current account and writes their lines. It is
        // called for both sources in turn and shares `p` and the account state with them.
        const auto addFrom = [&](AccountPostings &postings, const QString &mark) {
            postings.start(familyNo);
            while (postings.next(p)) {
                if (!accountFound())
                    continue; // steps the statement to its end
                const auto &[row, currentDesc] = category(p.abbr);
                if (c.categoryRow != 0 && row != c.categoryRow)
                    continue;
                if (searching && !db::foldCase(p.description).contains(searchFolded))
                    continue;
                // The unwanted side is blanked first, then a posting with nothing left is skipped.
                // Under ChargesOnly a pure credit of 50.00 becomes 0.00 and 0.00 and drops out.
                // With both kinds chosen, even a posting of zero amounts is listed.
                const Money debitTotal = c.kind == TransListChoice::CreditsOnly ? Money() : p.debit;
                const Money creditTotal = c.kind == TransListChoice::ChargesOnly ? Money() : p.credit;
                if (debitTotal.isZero() && creditTotal.isZero() && c.kind != TransListChoice::ChargesAndCredits)
                    continue;
                // A history line keeps the category text it was closed out with, even if the
                // category has been renamed since; the current text serves where none was stored.
                const QString categoryDesc =
                    mark == QLatin1String("H") && !p.storedDesc.trimmed().isEmpty() ? p.storedDesc : currentDesc;
                // Builds one line from the posting in `p`, with description and amounts supplied
                // by the caller. `keyWidth` pads or cuts the description inside the sort key only;
                // the printed one is limited to 63 characters.
                const auto write = [&](const QString &desc, int keyWidth, Money tax, Money debit, Money credit) {
                    TransLine l;
                    l.familyNo = familyNo;
                    l.postingDate = p.date;
                    l.abbr = p.abbr.left(1);
                    l.abbrDesc = desc.left(63);
                    l.description = p.description;
                    l.tax = tax;
                    l.debit = debit;
                    l.credit = credit;
                    l.acctNo = acctNo;
                    l.sortField = TransSortKey(c.sort, acctNo, nameKey, p.date, fit(desc, keyWidth));
                    l.mailTo = name.left(40);
                    l.currHist = mark;
                    sink(std::move(l));
                };
                bool split = false;
                if (splits) {
                    splits->bind(1, p.ptr);
                    // A split row has a single amount and no side of its own, so the posting
                    // decides: with a debit left after the filter its splits are charges,
                    // otherwise credits.
                    const bool charge = !debitTotal.isZero();
                    // At most 25 characters of category and 3 of separator leave 63 - 28 = 35 for
                    // the subcategory, which is why its text is cut there.
                    const QString head = categoryDesc.trimmed().left(25) + QStringLiteral(" - ");
                    Money sum;
                    while (splits->next()) {
                        // Set before the pointer is tested, so a posting whose split rows all lack
                        // a subcategory still counts as split. Their amounts stay out of `sum` and
                        // so end up in the remainder line.
                        split = true;
                        const auto subPtr = qint32(splits->int64(0));
                        if (subPtr == 0)
                            continue;
                        const Money amount = splits->money(1);
                        sum += amount;
                        QString subText = GetCategoryDesc(subPtr, true, QStringLiteral("I"), false);
                        if (subText.trimmed().isEmpty())
                            subText = other;
                        write(head + subText.left(35), 63, Money(), charge ? amount : Money(),
                              charge ? Money() : amount);
                    }
                    // A charge of 100.00 with splits of 60.00 and 25.00 gets an "other" line of
                    // 15.00. Splits that exceed the posting give a negative remainder, so the
                    // lines still add up to the total.
                    const Money total = charge ? debitTotal : creditTotal;
                    if (split && sum != total)
                        write(head + other, 63, Money(), charge ? total - sum : Money(),
                              charge ? Money() : total - sum);
                }
                // Also taken under the Subcategory sort by a posting without split rows. Tax is
                // shown for category row 4 only; split lines carry none.
                if (!split)
                    write(categoryDesc, 30, row == 4 ? p.tax : Money(), debitTotal, creditTotal);
            }
        };
        if (currentPostings)
            addFrom(*currentPostings, QStringLiteral("C"));
        if (historyPostings)
            addFrom(*historyPostings, QStringLiteral("H"));
    }
}

// The column order here must agree with the parameter numbers bound in insertLine.
const QString &insertLineSql()
{
    static const QString sql = QStringLiteral(
        "INSERT INTO RTRANSACTION (family_no, posting_date, trans_abbr, trans_abbrdesc, trans_description, "
        "tax_amount, debit_amount, credit_amount, acct_no, sort_field, mail_to, curr_hist) "
        "VALUES (?,?,?,?,?,?,?,?,?,?,?,?)");
    return sql;
}

// Cuts the texts to the lengths stored in the table. Lines from BuildTransactionLines may be
// longer, for instance in the description, which is shortened only here.
void insertLine(db::Statement &insert, const TransLine &l)
{
    insert.bind(1, l.familyNo)
        .bind(2, l.postingDate)
        .bind(3, l.abbr)
        .bind(4, l.abbrDesc)
        .bind(5, l.description.left(50))
        .bind(6, QVariant::fromValue(l.tax))
        .bind(7, QVariant::fromValue(l.debit))
        .bind(8, QVariant::fromValue(l.credit))
        .bind(9, l.acctNo.left(10))
        .bind(10, l.sortField.left(100))
        .bind(11, l.mailTo.left(40))
        .bind(12, l.currHist);
    insert.execute();
}

} // namespace

std::vector<TransLine> BuildTransactionLines(db::Database &club, const TransListChoice &c)
{
    std::vector<TransLine> out;
    // The sink receives a line that makeLines no longer needs, so it can be moved into the vector.
    makeLines(club, c, [&out](TransLine &&l) { out.push_back(std::move(l)); });
    return out;
}

void WriteTransactionLines(db::Database &work, const std::vector<TransLine> &lines)
{
    // Opened before the delete, so that the old rows are lost only once the new ones are complete.
    db::Transaction tx(work);
    work.execute(QStringLiteral("DELETE FROM RTRANSACTION"));
    db::Statement insert(work, insertLineSql());
    for (const TransLine &l : lines)
        insertLine(insert, l);
    tx.commit();
}

qint64 FillTransactionList(db::Database &club, db::Database &work, const TransListChoice &c)
{
    db::Transaction tx(work);
    work.execute(QStringLiteral("DELETE FROM RTRANSACTION"));
    db::Statement insert(work, insertLineSql());
    qint64 count = 0;
    // Each line is inserted before the next is made. An exception from reading `club` also leaves
    // this function ahead of the commit, so the emptied table is not kept.
    makeLines(club, c, [&](TransLine &&l) {
        insertLine(insert, l);
        ++count;
    });
    // Commits even when no line was made: the count is then 0 and the table is left empty.
    tx.commit();
    return count;
}

} // namespace zt::financial
