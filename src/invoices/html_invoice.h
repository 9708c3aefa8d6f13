#pragma once
// The invoice as an HTML document, the body of each invoice e-mail: the
// e-mail message once per run, then per account the bordered box with the
// return address beside the athletes, the billing address beside the phones,
// the reference, account and amount lines, the posting lines, the summary
// per invoice category, the totals, the pay lines and the invoice message.
// The fixed fragments are written exactly as mail readers have always been
// given them; every value from the club's data or the language rows is
// HTML-escaped on the way in.
#include "platform/db/money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace zt::db {
class TableCursor;
}
namespace zt::lang {
struct LanguageRow;
}

namespace zt {

// The captions the document uses, from the report language's word and phrase rows.
struct InvoiceCaptions
{
    // phrases
    QString referenceNumber, pleasePayThisAmount, noPaymentDue, postingDate, previousBalance, addToEscrow;
    // words
    QString account, athletes, group, birthDate, home, office, fax, category, description, charges, credits, summary,
        balance, due, totals;
};
InvoiceCaptions LoadInvoiceCaptions(const lang::LanguageRow &words, const lang::LanguageRow &phrases);

// What the run reads once from the report-parameter row.
struct InvoiceRunTexts
{
    std::array<QString, 8> emailLines;    // emailmsgline_1..8
    std::array<QString, 3> clubAddress;   // invoice_addr1..3
    QString clubPhone;                    // invoice_phone
    bool doubleSpace = false;             // athletes heading names the group too
    std::array<QString, 5> categoryDesc;  // invoice_abbrdesc1..5
    std::array<QString, 12> messageLines; // msgline_1..12
    QString subject;                      // invoice_emailsubject
};
InvoiceRunTexts ReadInvoiceRunTexts(const db::TableCursor &parameters);

// One account's statement row as the document reads it.
struct InvoiceAccount
{
    qint32 familyNo = 0;
    QString returnName, mailTo, address1, address2, cityStateZip, referenceNo, acctNo, email;
    QString homePhone, officePhone, faxPhone;
    Money due1, due2; // finalbaldue_total, finalbaldue_2ndCktotal
    QString payTo1, payTo2;
    std::array<QString, 7> athleteNames;
    std::array<QDate, 7> athleteBirthDates;
    QDate closeoutDate;
    std::array<Money, 5> previous, charges, credits, current, dueByCategory;
    Money escrow;
    qint64 invoiceNo = 0; // 0: the statement carries no number
};
InvoiceAccount ReadInvoiceAccount(const db::TableCursor &account);
// The line that numbers a statement: "Invoice #: 1001".
QString InvoiceNumberLabel(qint64 invoiceNo);

// One posting line of the statement.
struct InvoiceLine
{
    QDate date;
    QString category, description;
    Money charge, credit;
};
// The account's lines, in the order they stand in RTRANSACTION (index familyno).
QList<InvoiceLine> GatherInvoiceTransactions(db::TableCursor &lines, qint32 familyNo);

// The amount with two decimals at least, no separators: 25 -> "25.00",
// 12.345 -> "12.345", -3 -> "-3.00".
QString InvoiceAmountText(Money amount);
// A negative amount in parentheses: -0.5 -> "(0.50)".
QString FormatMoneyParens(Money amount);
// n non-breaking spaces; none when n <= 0.
QString HtmlSpaces(int n);
// The value as element text: & < > " and ' escaped.
QString HtmlValue(const QString &text);

// The currency symbol of the country code: "$" for exactly "USA", "AUS" or
// "CAN", "R" for "RSA", else none.
QString InvoiceCurrencySymbol(const QString &countryCode);
// "Account#: " and the trimmed account number, in the report language.
QString InvoiceAccountLabel(const InvoiceCaptions &captions, const QString &acctNo);

// The opening of every message of the run: the page start and the e-mail message lines.
QString BuildEmailHeading(const InvoiceRunTexts &texts);
// The invoice message lines up to the last non-blank one, trimmed.
QStringList LoadInvoiceMessageLines(const InvoiceRunTexts &texts);
// The heading followed by the top of the account's box.
QString AppendInvoiceTop(const QString &heading, const InvoiceRunTexts &texts, const InvoiceAccount &account,
                         const InvoiceCaptions &captions, const QString &currency);
// Appends the posting lines, the summary, the totals, the pay lines, the
// message lines and the end of the page. `escrowRow` is the invoice category
// row of the entry-fee escrow (0 for none).
void AppendInvoiceBody(QString &html, const InvoiceRunTexts &texts, const InvoiceAccount &account,
                       const QList<InvoiceLine> &lines, const QStringList &messageLines,
                       const InvoiceCaptions &captions, int escrowRow, const QString &currency);

} // namespace zt
