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

QString TransSortKey(TransListChoice::Sort sort, const QString &acctNo, const QString &nameKey, const QDate &date,
                     const QString &categoryKey)
{
    const QString account = acctNo.right(10).rightJustified(10, QLatin1Char(' '));
    const QString name = fit(nameKey, 40);
    const QString day = date.toString(QStringLiteral("yyyyMMdd")).leftJustified(8, QLatin1Char(' '));
    switch (sort) {
    case TransListChoice::ByAccountNo: return account + day + categoryKey;
    case TransListChoice::ByName: return name + day + categoryKey;
    case TransListChoice::ByDate: return day + categoryKey + name;
    case TransListChoice::ByCategory: return categoryKey + day + name;
    case TransListChoice::BySubcategory: return (categoryKey + day + name).left(100);
    }
    return account + day + categoryKey;
}

std::vector<TransLine> BuildTransactionLines(db::Database &club, const TransListChoice &c)
{
    std::vector<TransLine> out;
    const SqlFilter where = reports::gAccountFilterWhere(c.filter, true);
    const db::ResultSet accounts = club.select(QStringLiteral("SELECT family_no, acct_no FROM Family") + where.sql
                                                   + QStringLiteral(" ORDER BY primary_lastname, primary_firstname1"),
                                               where.params);
    if (accounts.isEmpty())
        return out;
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
                    out.push_back(std::move(l));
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
    return out;
}

void WriteTransactionLines(db::Database &work, const std::vector<TransLine> &lines)
{
    db::Transaction tx(work);
    work.execute(QStringLiteral("DELETE FROM RTRANSACTION"));
    db::Statement ins(work,
                      QStringLiteral("INSERT INTO RTRANSACTION (family_no, posting_date, trans_abbr, "
                                     "trans_abbrdesc, trans_description, tax_amount, debit_amount, "
                                     "credit_amount, acct_no, sort_field, mail_to, curr_hist) "
                                     "VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (const TransLine &l : lines) {
        ins.bindAll({l.familyNo, l.postingDate, l.abbr, l.abbrDesc, l.description.left(50), QVariant::fromValue(l.tax),
                     QVariant::fromValue(l.debit), QVariant::fromValue(l.credit), l.acctNo.left(10),
                     l.sortField.left(100), l.mailTo.left(40), l.currHist});
        ins.execute();
    }
    tx.commit();
}

} // namespace zt::financial
