#include "reports/financial/transaction_lines.h"

#include "core/date_text.h"
#include "core/lookups.h"
#include "invoices/statement/report_texts.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/table_cursor.h"
#include "platform/db/transaction.h"
#include "reports/athlete_rows/report_text.h"
#include "reports/financial/financial_texts.h"
#include "reports/financial/report_words.h"

#include <functional>
#include <QHash>
#include <unordered_map>

namespace zt::financial {

namespace {

struct Posting
{
    qint64 ptr = 0;
    QDate date;
    QString abbr;
    QString storedDesc; // History's category text kept at close-out
    QString description;
    Money tax, debit, credit;
};

struct Split
{
    qint32 subPtr;
    Money amount;
};

using PostingsByAccount = std::unordered_map<qint32, std::vector<Posting>>;

PostingsByAccount readPostings(db::Database &club, const TransListChoice &c, bool history)
{
    PostingsByAccount out;
    db::Statement st(club,
                     QStringLiteral("SELECT family_no, invtran_ptr, posting_date, trans_abbr, %1, "
                                    "trans_description, tax_amount, debit_amount, credit_amount FROM \"%2\" "
                                    "WHERE posting_date >= ? AND posting_date < ? "
                                    "ORDER BY family_no, posting_date, rowid")
                         .arg(history ? QStringLiteral("trans_abbrdesc") : QStringLiteral("''"),
                              history ? QStringLiteral("History") : QStringLiteral("Transaction")));
    st.bindAll(InclusiveRange(c.from, c.to));
    while (st.next()) {
        Posting p;
        p.ptr = st.int64(1);
        p.date = st.date(2);
        p.abbr = st.text(3);
        p.storedDesc = st.text(4);
        p.description = st.text(5);
        p.tax = st.money(6);
        p.debit = st.money(7);
        p.credit = st.money(8);
        out[qint32(st.int64(0))].push_back(std::move(p));
    }
    return out;
}

// The split rows of every posting in the range, by invtran_ptr, in split order.
std::unordered_map<qint64, std::vector<Split>> readSplits(db::Database &club, const TransListChoice &c)
{
    std::unordered_map<qint64, std::vector<Split>> out;
    db::Statement st(club,
                     QStringLiteral("SELECT invtran_ptr, invsub_ptr, split_amount FROM InvoiceSplitTran "
                                    "WHERE invtran_ptr IN (SELECT invtran_ptr FROM \"Transaction\" WHERE "
                                    "posting_date >= ? AND posting_date < ? UNION SELECT invtran_ptr FROM "
                                    "History WHERE posting_date >= ? AND posting_date < ?) "
                                    "ORDER BY invtran_ptr, split_order, rowid"));
    const QVariantList range = InclusiveRange(c.from, c.to);
    st.bindAll(range + range);
    while (st.next())
        out[st.int64(0)].push_back({qint32(st.int64(1)), st.money(2)});
    return out;
}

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
    if (!date.isValid() || y < 1000 || y > 9999)
        return date.toString(QStringLiteral("yyyyMMdd")).leftJustified(8, QLatin1Char(' '));
    // Digit by digit: a date format is parsed anew on every call.
    const char16_t digits[8] = {char16_t(u'0' + y / 1000), char16_t(u'0' + y / 100 % 10), char16_t(u'0' + y / 10 % 10),
                                char16_t(u'0' + y % 10),   char16_t(u'0' + m / 10),       char16_t(u'0' + m % 10),
                                char16_t(u'0' + d / 10),   char16_t(u'0' + d % 10)};
    return QString(reinterpret_cast<const QChar *>(digits), 8);
}

} // namespace

QString TransSortKey(TransListChoice::Sort sort, const QString &acctNo, const QString &nameKey, const QDate &date,
                     const QString &categoryKey)
{
    const QString day = dayKey(date);
    const auto account = [&] { return acctNo.right(10).rightJustified(10, QLatin1Char(' ')); };
    const auto name = [&] { return fit(nameKey, 40); };
    switch (sort) {
    case TransListChoice::ByAccountNo: return account() + day + categoryKey;
    case TransListChoice::ByName: return name() + day + categoryKey;
    case TransListChoice::ByDate: return day + categoryKey + name();
    case TransListChoice::ByCategory: return categoryKey + day + name();
    case TransListChoice::BySubcategory: return (categoryKey + day + name()).left(100);
    }
    return account() + day + categoryKey;
}

namespace {

// Makes the lines in account order and hands each to `sink` as it is made.
void makeLines(db::Database &club, const TransListChoice &c, const std::function<void(TransLine &&)> &sink)
{
    const SqlFilter where = reports::gAccountFilterWhere(c.filter, true);
    const db::ResultSet accounts = club.select(QStringLiteral("SELECT family_no, acct_no FROM Family") + where.sql
                                                   + QStringLiteral(" ORDER BY primary_lastname, primary_firstname1"),
                                               where.params);
    if (accounts.isEmpty())
        return;
    const bool current = c.source != TransListChoice::HistoryOnly;
    const bool history = c.source != TransListChoice::CurrentOnly;
    const PostingsByAccount currentPostings = current ? readPostings(club, c, false) : PostingsByAccount();
    const PostingsByAccount historyPostings = history ? readPostings(club, c, true) : PostingsByAccount();
    const bool expandSplits = c.sort == TransListChoice::BySubcategory;
    const auto splits = expandSplits ? readSplits(club, c) : decltype(readSplits(club, c))();
    const QString searchUpper = c.search.toUpper();
    const bool searching = !c.search.trimmed().isEmpty();
    const QString other = reports::FinancialWord(QStringLiteral("l_other"));
    // Each code's category row and description, looked up once.
    QHash<QString, std::pair<int, QString>> categories;
    const auto category = [&](const QString &abbr) -> const std::pair<int, QString> & {
        auto found = categories.find(abbr);
        if (found == categories.end())
            found = categories.insert(abbr, {GetInvoiceRow(abbr), GetInvoiceDesc(abbr)});
        return *found;
    };

    db::TableCursor family(club, QStringLiteral("Family"), QStringLiteral("familyno"));
    for (const QVariantList &a : accounts.rows) {
        const qint32 familyNo = qint32(a[0].toLongLong());
        const auto cur = currentPostings.find(familyNo);
        const auto hist = historyPostings.find(familyNo);
        if (cur == currentPostings.end() && hist == historyPostings.end())
            continue;
        if (!family.seek(db::SeekOp::Equal, {familyNo}))
            continue;
        QString name, nameKey;
        gAccountName(family, name, nameKey, false, false);
        const QString acctNo = a[1].toString();

        const auto addFrom = [&](const std::vector<Posting> &postings, const QString &mark) {
            for (const Posting &p : postings) {
                const auto &[row, currentDesc] = category(p.abbr);
                if (c.categoryRow != 0 && row != c.categoryRow)
                    continue;
                if (searching && !p.description.toUpper().contains(searchUpper))
                    continue;
                const Money debitTotal = c.kind == TransListChoice::CreditsOnly ? Money() : p.debit;
                const Money creditTotal = c.kind == TransListChoice::ChargesOnly ? Money() : p.credit;
                if (debitTotal.isZero() && creditTotal.isZero() && c.kind != TransListChoice::ChargesAndCredits)
                    continue;
                const QString categoryDesc =
                    mark == QLatin1String("H") && !p.storedDesc.trimmed().isEmpty() ? p.storedDesc : currentDesc;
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
                const auto found = expandSplits ? splits.find(p.ptr) : splits.end();
                if (found == splits.end() || found->second.empty()) {
                    write(categoryDesc, 30, row == 4 ? p.tax : Money(), debitTotal, creditTotal);
                    continue;
                }
                const bool charge = !debitTotal.isZero();
                const QString head = categoryDesc.trimmed().left(25) + QStringLiteral(" - ");
                Money sum;
                for (const Split &s : found->second) {
                    if (s.subPtr == 0)
                        continue;
                    sum += s.amount;
                    QString subText = GetCategoryDesc(s.subPtr, true, QStringLiteral("I"), false);
                    if (subText.trimmed().isEmpty())
                        subText = other;
                    write(head + subText.left(35), 63, Money(), charge ? s.amount : Money(),
                          charge ? Money() : s.amount);
                }
                const Money total = charge ? debitTotal : creditTotal;
                if (sum != total)
                    write(head + other, 63, Money(), charge ? total - sum : Money(), charge ? Money() : total - sum);
            }
        };
        if (cur != currentPostings.end())
            addFrom(cur->second, QStringLiteral("C"));
        if (hist != historyPostings.end())
            addFrom(hist->second, QStringLiteral("H"));
    }
}

const QString &insertLineSql()
{
    static const QString sql = QStringLiteral(
        "INSERT INTO RTRANSACTION (family_no, posting_date, trans_abbr, trans_abbrdesc, trans_description, "
        "tax_amount, debit_amount, credit_amount, acct_no, sort_field, mail_to, curr_hist) "
        "VALUES (?,?,?,?,?,?,?,?,?,?,?,?)");
    return sql;
}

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
    makeLines(club, c, [&out](TransLine &&l) { out.push_back(std::move(l)); });
    return out;
}

void WriteTransactionLines(db::Database &work, const std::vector<TransLine> &lines)
{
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
    makeLines(club, c, [&](TransLine &&l) {
        insertLine(insert, l);
        ++count;
    });
    tx.commit();
    return count;
}

} // namespace zt::financial
