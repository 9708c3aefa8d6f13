/*
 * Builds the HTML text of one invoice e-mail from the run's texts, an account row and that
 * account's transactions. The heading, message lines and captions belong to the whole run and can
 * be made once; the account is then read and its transactions gathered. AppendInvoiceTop starts
 * from the heading and leaves its outer table open, and AppendInvoiceBody goes on with that same
 * string and closes everything, so the two must run in that order. Free text from tables and
 * captions is kept plain in the structs and escaped with HtmlValue where it enters the markup.
 * Nothing is remembered between calls; the only state that moves is the transaction cursor.
 */
#include "invoices/html_invoice.h"

#include "core/date_text.h"
#include "core/money_text.h"
#include "languages/translation_db.h"
#include "platform/db/table_cursor.h"

namespace zt {

namespace {

// Strips trailing blanks only: leading blanks stay, and so does any other white space at the end,
// which trimmed() would remove.
QString rtrim(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.left(end);
}

// Null, empty and white-space-only texts all count as blank.
bool blank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// A NULL column becomes an empty caption, so the markup around it is still built.
QString caption(const lang::LanguageRow &row, const char *column)
{
    const QVariant v = row.value(QString::fromLatin1(column));
    return v.isNull() ? QString() : v.toString();
}

// An invalid date gives an empty text, which leaves its table cell empty instead of failing.
QString dateText(const QDate &date)
{
    return date.isValid() ? FormatShortDate(date) : QString();
}

} // namespace

// Both rows have the same type, so swapped arguments would still compile and look each column up
// in the wrong row.
InvoiceCaptions LoadInvoiceCaptions(const lang::LanguageRow &words, const lang::LanguageRow &phrases)
{
    InvoiceCaptions c;
    c.referenceNumber = caption(phrases, "l_ReferenceNumber");
    c.pleasePayThisAmount = caption(phrases, "l_PleasePayThisAmount");
    c.noPaymentDue = caption(phrases, "l_NoPaymentDue");
    c.postingDate = caption(phrases, "l_Postingdate");
    c.previousBalance = caption(phrases, "l_PreviousBalance");
    c.addToEscrow = caption(phrases, "l_AddToEscrow");
    c.account = caption(words, "l_Account");
    c.athletes = caption(words, "l_athletes");
    c.group = caption(words, "l_group");
    c.birthDate = caption(words, "l_birthdate");
    c.home = caption(words, "l_home");
    c.office = caption(words, "l_office");
    c.fax = caption(words, "l_fax");
    c.category = caption(words, "l_category");
    c.description = caption(words, "l_description");
    c.charges = caption(words, "l_charges");
    c.credits = caption(words, "l_credits");
    c.summary = caption(words, "l_Summary");
    c.balance = caption(words, "l_balance");
    c.due = caption(words, "l_due");
    c.totals = caption(words, "l_Totals");
    return c;
}

// Reads the row the cursor stands on, so the caller checks hasRow() first, as SendEmails does.
// Columns count from 1 and the arrays from 0: emailmsgline_1 lands in emailLines[0].
InvoiceRunTexts ReadInvoiceRunTexts(const db::TableCursor &p)
{
    InvoiceRunTexts t;
    for (int n = 1; n <= 8; ++n)
        t.emailLines[n - 1] = p.text(QStringLiteral("emailmsgline_%1").arg(n));
    for (int n = 1; n <= 3; ++n)
        t.clubAddress[n - 1] = p.text(QStringLiteral("invoice_addr%1").arg(n));
    t.clubPhone = p.text(QStringLiteral("invoice_phone"));
    t.doubleSpace = p.boolean(QStringLiteral("Double_space"));
    for (int n = 1; n <= 5; ++n)
        t.categoryDesc[n - 1] = p.text(QStringLiteral("invoice_abbrdesc%1").arg(n));
    for (int n = 1; n <= 12; ++n)
        t.messageLines[n - 1] = p.text(QStringLiteral("msgline_%1").arg(n));
    t.subject = p.text(QStringLiteral("invoice_emailsubject"));
    return t;
}

// Copies the current row without moving the cursor; stepping is the caller's work. The invoice
// number read here may be replaced before the message is built, as SendEmails does when it takes a
// fresh number.
InvoiceAccount ReadInvoiceAccount(const db::TableCursor &r)
{
    InvoiceAccount a;
    a.familyNo = qint32(r.int64(QStringLiteral("family_no")));
    a.returnName = r.text(QStringLiteral("returnaddress_name"));
    a.mailTo = r.text(QStringLiteral("mail_to"));
    a.address1 = r.text(QStringLiteral("address_1"));
    a.address2 = r.text(QStringLiteral("address_2"));
    a.cityStateZip = r.text(QStringLiteral("city_statezip"));
    a.referenceNo = r.text(QStringLiteral("reference_no"));
    a.acctNo = r.text(QStringLiteral("acct_no"));
    a.invoiceNo = r.int64(QStringLiteral("invoice_no"));
    a.email = r.text(QStringLiteral("e_mail"));
    a.homePhone = r.text(QStringLiteral("home_phone"));
    a.officePhone = r.text(QStringLiteral("off_phone"));
    a.faxPhone = r.text(QStringLiteral("fax_phone"));
    // The two amounts and the two payees belong together by number: due1 is owed to payTo1 and
    // due2 to payTo2. AppendInvoiceBody prints them in those pairs.
    a.due1 = r.money(QStringLiteral("finalbaldue_total"));
    a.due2 = r.money(QStringLiteral("finalbaldue_2ndCktotal"));
    a.payTo1 = r.text(QStringLiteral("PayCheckTo_1"));
    a.payTo2 = r.text(QStringLiteral("PayCheckTo_2"));
    for (int k = 1; k <= 7; ++k) {
        a.athleteNames[k - 1] = r.text(QStringLiteral("athname_%1").arg(k));
        a.athleteBirthDates[k - 1] = r.date(QStringLiteral("athbirth_%1").arg(k));
    }
    a.closeoutDate = r.date(QStringLiteral("closeout_date"));
    // The same index stands for the same category in all five arrays and in
    // InvoiceRunTexts::categoryDesc; the summary rows rely on it.
    for (int n = 1; n <= 5; ++n) {
        a.previous[n - 1] = r.money(QStringLiteral("prevbal_%1").arg(n));
        a.charges[n - 1] = r.money(QStringLiteral("totcharges_%1").arg(n));
        a.credits[n - 1] = r.money(QStringLiteral("totcredits_%1").arg(n));
        a.current[n - 1] = r.money(QStringLiteral("curbal_%1").arg(n));
        a.dueByCategory[n - 1] = r.money(QStringLiteral("baldue_%1").arg(n));
    }
    a.escrow = r.money(QStringLiteral("escrow_amount"));
    return a;
}

// The cursor must be ordered by family number, as SendEmails opens it: the seek finds the
// account's first line and the loop stops at the first line of another account, so in any other
// order lines would be left out. The cursor ends up past the account's lines, but each call seeks
// afresh, so accounts may be asked for in any order. An account without lines gives an empty list.
QList<InvoiceLine> GatherInvoiceTransactions(db::TableCursor &lines, qint32 familyNo)
{
    QList<InvoiceLine> list;
    if (!lines.seek(db::SeekOp::Equal, {familyNo}))
        return list;
    for (; lines.hasRow() && lines.int64(QStringLiteral("family_no")) == familyNo; lines.moveNext())
        list.append({lines.date(QStringLiteral("posting_date")), lines.text(QStringLiteral("trans_abbrdesc")),
                     lines.text(QStringLiteral("trans_description")), lines.money(QStringLiteral("debit_amount")),
                     lines.money(QStringLiteral("credit_amount"))});
    return list;
}

// The padding is worked out from the text just made, so it must be given that same text. No
// currency symbol is included; callers that want one put it in front.
QString InvoiceAmountText(Money amount)
{
    const QString text = PlainAmountText(amount);
    return text + DecimalPadding(text);
}

// The amount is negated before it is formatted, so the parentheses stand in place of a minus sign:
// -12.5 shows the text of 12.5 in parentheses. Zero has none.
QString FormatMoneyParens(Money amount)
{
    if (amount >= Money())
        return InvoiceAmountText(amount);
    return QLatin1Char('(') + InvoiceAmountText(-amount) + QLatin1Char(')');
}

// Zero and negative counts give an empty text, so a caller can pass "width minus length" without
// checking it. Non-breaking spaces are needed because HTML folds a run of ordinary blanks into
// one.
QString HtmlSpaces(int n)
{
    return n > 0 ? QStringLiteral("&nbsp;").repeated(n) : QString();
}

// Works in one pass over the original characters, so the ampersands of the entities it writes are
// not escaped again. Apply it once per value: a second call would escape those ampersands and the
// reader would see the entities as text.
QString HtmlValue(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}

// The codes are compared exactly, including case. Any other code gives an empty symbol, and
// amounts are then printed without one.
QString InvoiceCurrencySymbol(const QString &countryCode)
{
    if (countryCode == QLatin1String("USA") || countryCode == QLatin1String("AUS")
        || countryCode == QLatin1String("CAN"))
        return QStringLiteral("$");
    if (countryCode == QLatin1String("RSA"))
        return QStringLiteral("R");
    return QString();
}

// Returns plain text, not markup: SendEmails also puts it in the message subject, where entities
// would show as such. AppendInvoiceTop escapes it for the invoice.
QString InvoiceAccountLabel(const InvoiceCaptions &captions, const QString &acctNo)
{
    return captions.account + QStringLiteral("#: ") + acctNo.trimmed();
}

// Opens the document and body elements that AppendInvoiceBody closes at its end.
QString BuildEmailHeading(const InvoiceRunTexts &texts)
{
    int n = 0;
    for (int i = 8; i >= 1 && n == 0; --i)
        if (!blank(texts.emailLines[i - 1]))
            n = i;
    QString html = QStringLiteral("<HTML><BODY><table width=100%><tr><td><font face=verdana,helvetica size=2>");
    for (int i = 1; i <= n; ++i)
        html += HtmlValue(rtrim(texts.emailLines[i - 1])) + QStringLiteral("<br>");
    html += QStringLiteral("</font></td></tr></table>");
    return html;
}

QStringList LoadInvoiceMessageLines(const InvoiceRunTexts &texts)
{
    int m = 0;
    for (int n = 12; n >= 1 && m == 0; --n)
        if (!blank(texts.messageLines[n - 1]))
            m = n;
    QStringList lines;
    for (int n = 1; n <= m; ++n)
        lines << texts.messageLines[n - 1].trimmed();
    return lines;
}

QString InvoiceNumberLabel(qint64 invoiceNo)
{
    return QStringLiteral("Invoice #: ") + QString::number(invoiceNo);
}

// Lays the invoice head out as numbered lines: box holds the left column (1 to 12) and the centred
// or right-aligned lines (13 to 15), athletes and births the columns beside it. Entries with the
// same number share a table row. The single blank stands for "nothing here" and is what the row
// loops test for.
QString AppendInvoiceTop(const QString &heading, const InvoiceRunTexts &texts, const InvoiceAccount &a,
                         const InvoiceCaptions &c, const QString &currency)
{
    const QString space = QStringLiteral(" ");
    // Lines 1 to 15 of the box, index 0 unused; values escaped here.
    std::array<QString, 16> box;
    box[1] = HtmlValue(a.returnName.trimmed());
    for (int i = 0; i < 3; ++i)
        box[2 + i] = HtmlValue(texts.clubAddress[i].trimmed());
    box[5] = space;
    box[6] = HtmlValue(texts.clubPhone.trimmed());
    box[7] = space;
    box[8] = space;
    box[9] = HtmlValue(a.mailTo.trimmed());
    box[10] = HtmlValue(a.address1.trimmed());
    const bool noSecondStreet = blank(a.address2);
    box[11] = HtmlValue(noSecondStreet ? a.cityStateZip.trimmed() : a.address2.trimmed());
    box[12] = noSecondStreet ? space : HtmlValue(a.cityStateZip.trimmed());
    box[13] =
        blank(a.referenceNo) ? space : HtmlValue(c.referenceNumber) + QStringLiteral(":  ") + HtmlValue(a.referenceNo);
    box[14] = HtmlValue(InvoiceAccountLabel(c, a.acctNo));
    const QString pay = HtmlValue(c.pleasePayThisAmount) + QStringLiteral(": ") + HtmlValue(currency);
    const bool twoPayees = !blank(a.payTo1) && !blank(a.payTo2);
    const Money zero;
    // The order of the tests matters. The first two catch exactly one positive amount: 50 and -20
    // show 50, the credit is not taken off. The test for two payees must come before the sum, or
    // 30 and 20 owed to different payees would be shown as a single 50. The sum is reached only
    // when at most one payee is named.
    if (a.due1 > zero && a.due2 <= zero)
        box[15] = pay + InvoiceAmountText(a.due1);
    else if (a.due1 <= zero && a.due2 > zero)
        box[15] = pay + InvoiceAmountText(a.due2);
    else if (twoPayees)
        box[15] = space; // the pay lines below say what each payee is owed
    else if (a.due1 > zero && a.due2 > zero)
        box[15] = pay + InvoiceAmountText(a.due1 + a.due2); // money is due: never "No Payment Due"
    else
        box[15] = HtmlValue(c.noPaymentDue);

    std::array<QString, 13> athletes, births;
    athletes.fill(space);
    births.fill(space);
    QString joined;
    for (const QString &name : a.athleteNames)
        joined += name;
    if (!blank(joined)) {
        births[1] = QStringLiteral("<b><u>") + HtmlValue(c.birthDate) + QStringLiteral("</u></b>");
        // Here doubleSpace only decides whether the group caption joins the heading; it does not
        // change the spacing of the lines.
        athletes[1] = QStringLiteral("<b><u>") + HtmlValue(c.athletes)
            + (texts.doubleSpace ? QStringLiteral(" / ") + HtmlValue(c.group) : QString()) + QStringLiteral("</u></b>");
        for (int k = 1; k <= 7; ++k) {
            athletes[k + 1] = HtmlValue(a.athleteNames[k - 1].trimmed());
            births[k + 1] = HtmlValue(dateText(a.athleteBirthDates[k - 1]));
        }
    }
    // Each number has a fixed line, so a missing one leaves a gap and the others do not move up.
    const auto phone = [&](int line, const QString &label, const QString &number) {
        if (!blank(number))
            athletes[line] = HtmlValue(label) + QStringLiteral(":  ") + HtmlValue(number.trimmed());
    };
    phone(9, c.home, a.homePhone);
    phone(10, c.office, a.officePhone);
    phone(11, c.fax, a.faxPhone);

    QString html = heading;
    html += QStringLiteral("<p>&nbsp;<table width=100% border=1 cellpadding=10 cellspacing=0><tr><td>"
                           "<table width=100% border=0 cellpadding=1 cellspacing=0>");
    for (int i = 1; i <= 8; ++i) {
        if (i == 8 && blank(athletes[8]))
            continue;
        html += QStringLiteral("<TR><TD width=5%>&nbsp;</TD><TD width=45% align=left><font face=Verdana size=2>")
            + box[i] + QStringLiteral("</TD><TD width=19% align=right><font face=Verdana size=2>") + births[i]
            + QStringLiteral("</TD><TD width=1%>&nbsp;</TD><TD width=30% align=left><font face=Verdana size=2>")
            + athletes[i] + QStringLiteral("</TD></TR>");
    }
    html += QStringLiteral("</TABLE><TABLE width=100% border=0 cellpadding=1 cellspacing=0>");
    for (int i = 9; i <= 12; ++i) {
        if (i == 12 && blank(box[12]) && blank(athletes[12]))
            continue;
        html += QStringLiteral("<TR><TD width=5%>&nbsp;</TD><TD width=45% align=left><font face=Verdana size=2>")
            + box[i]
            + QStringLiteral("</TD><TD width=1%>&nbsp;</TD><TD width=39% align=right><font face=Verdana size=2>")
            + athletes[i] + QStringLiteral("</TD><TD width=10%>&nbsp;</TD></TR>");
    }
    html += QStringLiteral("</TABLE><TABLE width=100% border=0 cellpadding=2 cellspacing=0>");
    for (int i = 13; i <= 15; ++i) {
        if (blank(box[i]))
            continue;
        html += (i == 15 ? QStringLiteral("<TR><TD width=100% align=right><font face=Verdana size=-1><b>")
                         : QStringLiteral("<TR><TD width=100% align=center><font face=Verdana size=-1><b>"))
            + box[i] + QStringLiteral("</b></TD></TR>");
        if (i == 14 && a.invoiceNo > 0)
            html += QStringLiteral("<TR><TD width=100% align=center><font face=Verdana size=-1><b>")
                + InvoiceNumberLabel(a.invoiceNo) + QStringLiteral("</b></TD></TR>");
    }
    html += QStringLiteral("</TABLE>");
    return html;
}

// Appends to the string AppendInvoiceTop returned; the document is complete afterwards and nothing
// may follow. An escrowRow outside 1 to 5, such as the 0 SendInvoiceEmails uses for a NULL option,
// prints no escrow line.
void AppendInvoiceBody(QString &html, const InvoiceRunTexts &texts, const InvoiceAccount &a,
                       const QList<InvoiceLine> &lines, const QStringList &messageLines, const InvoiceCaptions &c,
                       int escrowRow, const QString &currency)
{
    const QString ruled = QStringLiteral("<TABLE width=100% border=1 cellpadding=3 cellspacing=0 rules=cols>");
    html += ruled;
    html += QStringLiteral("<TR><TH width=17% align=right><font face=Verdana size=-1><u>") + HtmlValue(c.postingDate)
        + QStringLiteral("</u></TH><TH width=20% align=left><font face=Verdana size=-1><u>") + HtmlValue(c.category)
        + QStringLiteral("</u></TH><TH width=35% align=left><font face=Verdana size=-1><u>") + HtmlValue(c.description)
        + QStringLiteral("</u></TH><TH width=14% align=right><font face=Verdana size=-1><u>") + HtmlValue(c.charges)
        + QStringLiteral("</u></TH><TH width=14% align=right><font face=Verdana size=-1><u>") + HtmlValue(c.credits)
        + QStringLiteral("</u></TH></TR>");
    // An account without transactions still gets the table with its column headings. Parentheses
    // for negative amounts are used only from the summary on.
    for (const InvoiceLine &l : lines)
        html += QStringLiteral("<TR><TD width=17% align=right><font face=Verdana size=2>") + HtmlValue(dateText(l.date))
            + QStringLiteral("</TD><TD width=20% align=left><font face=Verdana size=2>")
            + HtmlValue(l.category.trimmed())
            + QStringLiteral("</TD><TD width=35% align=left><font face=Verdana size=2>")
            + HtmlValue(l.description.trimmed())
            + QStringLiteral("</TD><TD width=14% align=right><font face=Verdana size=2>") + InvoiceAmountText(l.charge)
            + QStringLiteral("</TD><TD width=14% align=right><font face=Verdana size=2>") + InvoiceAmountText(l.credit)
            + QStringLiteral("</TD></TR>");
    html += QStringLiteral("</TABLE><table width=100% border=0 cellpadding=3 cellspacing=0>"
                           "<TR><TD align=center><font face=Verdana size=-1><b><u>")
        + HtmlValue(c.summary) + QStringLiteral("</u></b></TD></TR></table>");
    html += ruled;
    html += QStringLiteral("<TR><TH width=30% align=right><font face=Verdana size=-1><u>")
        + HtmlValue(c.previousBalance) + QStringLiteral(" ") + HtmlValue(dateText(a.closeoutDate))
        + QStringLiteral("</u></TH><TH width=15% align=right><font face=Verdana size=-1><u>") + HtmlValue(c.charges)
        + QStringLiteral("</u></TH><TH width=15% align=right><font face=Verdana size=-1><u>") + HtmlValue(c.credits)
        + QStringLiteral("</u></TH><TH width=20% align=right><font face=Verdana size=-1><u>") + HtmlValue(c.balance)
        + QStringLiteral("</u></TH><TH width=20% align=right><font face=Verdana size=-1><u>") + HtmlValue(c.due)
        + QStringLiteral("</u></TH></TR>");

    // The first argument is inserted as ready markup because it carries non-breaking spaces, so
    // callers must escape the texts in it themselves.
    const auto row = [&](const QString &first, const QString &charges, const QString &credits, const QString &current,
                         const QString &due) {
        html += QStringLiteral("<TR><TD width=30% align=right><font face=Verdana size=2>") + first
            + QStringLiteral("</TD><TD width=15% align=right><font face=Verdana size=2>") + charges
            + QStringLiteral("</TD><TD width=15% align=right><font face=Verdana size=2>") + credits
            + QStringLiteral("</TD><TD width=20% align=right><font face=Verdana size=2>") + current
            + QStringLiteral("</TD><TD width=20% align=right><font face=Verdana size=2>") + due
            + QStringLiteral("</TD></TR>");
    };
    const Money zero;
    Money totPrevious, totCharges, totCredits, totCurrent;
    for (int n = 1; n <= 5; ++n) {
        const int i = n - 1;
        // Each amount is tested by itself, not their sum: charges of 40 against credits of 40
        // leave a zero balance, yet the row must be shown. Skipped rows hold only zeros, so
        // leaving them out of the totals changes nothing.
        if (a.previous[i] != zero || a.charges[i] != zero || a.credits[i] != zero || a.dueByCategory[i] != zero
            || a.current[i] != zero) {
            totPrevious += a.previous[i];
            totCharges += a.charges[i];
            totCredits += a.credits[i];
            totCurrent += a.current[i];
            const QString p = FormatMoneyParens(a.previous[i]);
            // Pads the amount to 12 characters: a text of 8 gets 4 spaces in front, one of 12 or
            // more gets none.
            row(HtmlValue(texts.categoryDesc[i].trimmed()) + QStringLiteral(" ...&nbsp;")
                    + HtmlSpaces(12 - int(p.size())) + p,
                FormatMoneyParens(a.charges[i]), FormatMoneyParens(a.credits[i]), FormatMoneyParens(a.current[i]),
                FormatMoneyParens(a.dueByCategory[i]));
        }
        // Stands outside the test above so that the escrow line appears even when the category in
        // that position has no row. Its 13 spaces match the one space and 12 characters that a
        // category row has after its dots.
        if (n == escrowRow && a.escrow > zero) {
            const QString space = QStringLiteral(" ");
            row(HtmlValue(c.addToEscrow.trimmed()) + QStringLiteral(" ...") + HtmlSpaces(13), space, space, space,
                InvoiceAmountText(a.escrow));
        }
    }
    html += QStringLiteral("</table>");
    html += ruled;
    // The column widths must equal those of the summary table (30, 15, 15, 20, 20), since this
    // separate table only lines up with it that way. The last figure is not added up from the
    // rows: it is due1 + due2, so 50 and -20 give 30.
    html += QStringLiteral("<TR><TD width=30% align=right><font face=Verdana size=2><b>") + HtmlValue(c.totals)
        + QStringLiteral(":&nbsp;&nbsp;") + FormatMoneyParens(totPrevious)
        + QStringLiteral("</b></TD><TD width=15% align=right><font face=Verdana size=2><b>")
        + FormatMoneyParens(totCharges)
        + QStringLiteral("</b></TD><TD width=15% align=right><font face=Verdana size=2><b>")
        + FormatMoneyParens(totCredits)
        + QStringLiteral("</b></TD><TD width=20% align=right><font face=Verdana size=2><b>")
        + FormatMoneyParens(totCurrent)
        + QStringLiteral("</b></TD><TD width=20% align=right><font face=Verdana size=2><b>")
        + FormatMoneyParens(a.due1 + a.due2) + QStringLiteral("</b></TD></TR>");
    html += QStringLiteral("</table><br><table width=100% border=0 cellpadding=4 cellspacing=0>");
    // A payee who is owed nothing or is in credit gets no line.
    const auto payLine = [&](const QString &payTo, Money amount) {
        if (amount > zero)
            html += QStringLiteral("<TR><TD align=center><font face=Verdana size=-1><b>") + HtmlValue(payTo)
                + QStringLiteral(" ... ") + HtmlValue(currency) + InvoiceAmountText(amount)
                + QStringLiteral("</b></TD></TR>");
    };
    payLine(a.payTo1, a.due1);
    payLine(a.payTo2, a.due2);
    // An empty message line still makes a table row, which keeps the spacing the club entered.
    for (const QString &line : messageLines)
        html += QStringLiteral("<TR><TD align=center><font face=Verdana size=2>") + HtmlValue(line)
            + QStringLiteral("</TD></TR>");
    // Closes in reverse order of opening: this table, the cell, row and outer table from
    // AppendInvoiceTop, then the body and document from BuildEmailHeading. A change to the opening
    // markup there must be matched here.
    html += QStringLiteral("</table></td></tr></table><p>&nbsp;</BODY></HTML>");
}

} // namespace zt
