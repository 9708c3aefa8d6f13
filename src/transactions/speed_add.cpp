#include "transactions/speed_add.h"

#include "core/account_helpers.h"
#include "core/error_reporter.h"
#include "core/lookups.h"
#include "core/money_text.h"
#include "core/name_text.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "transactions/transaction_store.h"

#include <QHash>

namespace zt {

namespace {

// The WHERE clause of the account list, with its bound values.
QString accountWhere(const SpeedAddFilter &filter, QVariantList &params)
{
    QString where = QStringLiteral(" WHERE family_no <> 0");
    if (filter.status == StatusFilter::ActiveOnly)
        where += QStringLiteral(" AND is_inactive = 0");
    else if (filter.status == StatusFilter::InactiveOnly)
        where += QStringLiteral(" AND is_inactive <> 0");
    if (!filter.facility.trimmed().isEmpty()) {
        where += QStringLiteral(" AND facility_abbr = ?");
        params << filter.facility;
    }
    return where;
}

// Right-aligned in `width`: blanks on the left, only the last characters of a longer text.
QString rightAligned(const QString &text, int width)
{
    return text.size() >= width ? text.right(width) : QString(width - text.size(), QLatin1Char(' ')) + text;
}

void addLine(GridArray &lines, const QString &text, bool bold)
{
    const int row = lines.rowUpper() + 1;
    lines.redimRows(1, row);
    lines.setValue(row, 0, text);
    lines.setValue(row, 1, bold);
}

} // namespace

QString SpeedAddColumn(int userRow)
{
    return QStringLiteral("speedaddamount_") + QString::number(userRow + 1);
}

void ClearSpeedAddAmounts(db::Database &dataDb, int userRow)
{
    dataDb.execute(QStringLiteral("UPDATE Family SET %1 = 0").arg(db::quoteIdent(SpeedAddColumn(userRow))));
}

QList<SpeedAddAccount> SpeedAddAccounts(db::Database &dataDb, const SpeedAddFilter &filter, int userRow)
{
    QVariantList params;
    const QString where = accountWhere(filter, params);
    db::Statement q(dataDb,
                    QStringLiteral("SELECT family_no, acct_no, primary_lastname, primary_firstname1, "
                                   "primary_firstname2, primary_lastname2, is_inactive, facility_abbr, %1 "
                                   "FROM Family%2 ORDER BY primary_lastname, primary_firstname1, family_no")
                        .arg(db::quoteIdent(SpeedAddColumn(userRow)), where));
    q.bindAll(params);
    QList<SpeedAddAccount> accounts;
    QHash<qint32, qsizetype> rowOf;
    while (q.next()) {
        SpeedAddAccount a;
        a.familyNo = qint32(q.int64(0));
        a.acctNo = qint32(q.int64(1));
        a.lastName = q.text(2);
        a.firstName1 = q.text(3);
        a.firstName2 = q.text(4);
        a.lastName2 = q.text(5);
        a.inactive = q.boolean(6);
        a.facility = q.text(7);
        a.amount = q.money(8);
        rowOf.insert(a.familyNo, accounts.size());
        accounts << a;
    }

    // The listed accounts' athletes in one pass, each account's in the order
    // they were entered, so that drawing the grid reads nothing.
    db::Statement athletes(dataDb,
                           QStringLiteral("SELECT family_no, first_name FROM athletezt "
                                          "WHERE family_no IN (SELECT family_no FROM Family%1) "
                                          "ORDER BY family_no, ath_no")
                               .arg(where));
    athletes.bindAll(params);
    QHash<qint32, QStringList> names;
    while (athletes.next())
        names[qint32(athletes.int64(0))] << ProperCaseName(athletes.text(1)).trimmed();
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        const auto row = rowOf.constFind(it.key());
        if (row != rowOf.cend())
            accounts[*row].athletes = it.value().join(QStringLiteral(", "));
    }
    return accounts;
}

QString SpeedAddFirstNames(const SpeedAddAccount &a)
{
    return JoinCoupleNames(ProperCaseName(a.firstName1), ProperCaseName(a.firstName2), ProperCaseName(a.lastName),
                           ProperCaseName(a.lastName2));
}

bool StoreSpeedAddAmount(db::Database &dataDb, qint32 familyNo, int userRow, Money amount)
{
    return dataDb.execute(QStringLiteral("UPDATE Family SET %1 = ? WHERE family_no = ?")
                              .arg(db::quoteIdent(SpeedAddColumn(userRow))),
                          {QVariant::fromValue(amount), familyNo})
        > 0;
}

GridArray SpeedAddPostingLines(const QList<SpeedAddAccount> &accounts)
{
    GridArray lines(1, 0, 0, 1);
    addLine(lines, QStringLiteral("     Acct#     Amount  Name"), true);
    addLine(lines, QStringLiteral("    ------  ---------  ") + QString(44, QLatin1Char('-')), true);
    Money total;
    for (const SpeedAddAccount &a : accounts) {
        if (a.amount.isZero())
            continue;
        addLine(lines,
                rightAligned(QString::number(a.acctNo), 10) + rightAligned(FormatMoney(a.amount), 11)
                    + QStringLiteral("  ") + SpeedAddFirstNames(a) + QLatin1Char(' ') + a.lastName,
                false);
        total += a.amount;
    }
    addLine(lines, QString(12, QLatin1Char(' ')) + QStringLiteral("---------"), false);
    addLine(lines, rightAligned(FormatMoney(total), 21), false);
    return lines;
}

QString PostingCheckMessage(PostingCheck check)
{
    switch (check) {
    case PostingCheck::NoAmounts: return QStringLiteral("None of the Accounts have any amounts entered.");
    case PostingCheck::NoCode: return QStringLiteral("Please enter a transaction code.");
    case PostingCheck::NoDate: return QStringLiteral("Please enter a transaction date.");
    case PostingCheck::NoDescription: return QStringLiteral("Please enter a transaction description.");
    case PostingCheck::DescriptionTooLong:
        return QStringLiteral("The transaction description may be at most 50 characters long.");
    case PostingCheck::Ready: break;
    }
    return {};
}

PostingCheck CheckSpeedAddPosting(const QList<SpeedAddAccount> &accounts, const SpeedAddPosting &posting)
{
    const bool anyAmount =
        std::any_of(accounts.begin(), accounts.end(), [](const SpeedAddAccount &a) { return !a.amount.isZero(); });
    if (!anyAmount)
        return PostingCheck::NoAmounts;
    const QString code = posting.code.trimmed();
    if (code.isEmpty() || GetInvoiceRow(code) < 1)
        return PostingCheck::NoCode;
    if (!posting.postingDate.isValid())
        return PostingCheck::NoDate;
    if (posting.description.trimmed().isEmpty())
        return PostingCheck::NoDescription;
    if (posting.description.size() > 50)
        return PostingCheck::DescriptionTooLong;
    return PostingCheck::Ready;
}

int PostSpeedAdd(db::Database &dataDb, const SpeedAddFilter &filter, int userRow, const SpeedAddPosting &posting,
                 const Progress &progress)
{
    const int row = GetInvoiceRow(posting.code.trimmed());
    if (row < 1 || row > 5)
        throw NumberedError(3265, QStringLiteral("The code %1 is not an invoice category.").arg(posting.code));
    const QDate today = QDate::currentDate();

    db::Transaction tx(dataDb);
    QVariantList params;
    const QString where = accountWhere(filter, params);
    db::Statement accounts(dataDb,
                           QStringLiteral("SELECT family_no, %1 FROM Family%2 AND COALESCE(%1, 0) <> 0 "
                                          "ORDER BY primary_lastname, primary_firstname1, family_no")
                               .arg(db::quoteIdent(SpeedAddColumn(userRow)), where));
    accounts.bindAll(params);
    db::Statement add(dataDb,
                      QStringLiteral("INSERT INTO \"Transaction\" (family_no, posting_date, trans_abbr, "
                                     "trans_description, tax_amount, debit_amount, credit_amount, "
                                     "entered_date) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    // Read the list first: the pass then writes the same rows it walked.
    QList<std::pair<qint32, Money>> toPost;
    while (accounts.next())
        toPost.append({qint32(accounts.int64(0)), accounts.money(1)});
    int count = 0;
    for (const auto &[familyNo, amount] : toPost) {
        const Money tax = posting.credit ? Money() : ChargeTax(amount, row);
        add.bindAll({familyNo, posting.postingDate, posting.code, posting.description, QVariant::fromValue(tax),
                     QVariant::fromValue(posting.credit ? Money() : amount),
                     QVariant::fromValue(posting.credit ? amount : Money()), today});
        add.execute();
        gUpdateBalances(dataDb, familyNo, row, posting.credit ? -amount : amount);
        ++count;
        progress.step(count, toPost.size());
    }
    ClearSpeedAddAmounts(dataDb, userRow);
    tx.commit();
    return count;
}

QString PostedMessage(int count)
{
    return QString::number(count)
        + (count == 1 ? QStringLiteral(" transaction posted.") : QStringLiteral(" transactions posted."));
}

} // namespace zt
