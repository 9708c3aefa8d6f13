// The HTML invoice: the fixed fragments byte for byte, the rows that are left
// out, the amount line's cases, the summary, escrow and pay lines, and every
// value from the club's data escaped (names with "&", "<", an apostrophe and
// accents).
#include "invoices/html_invoice.h"
#include "invoices/invoice_captions.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace zt;
using namespace zt::test;

namespace {

// Money made from a double is not rounded to cents: the amount line's cases pass 12.345 and expect
// "$12.345", while 12.5 is filled up to "$12.50".
Money m(double v)
{
    return Money::fromDouble(v);
}

InvoiceRunTexts club()
{
    // The blanks around these texts are deliberate. The box must show the address lines and the
    // phone trimmed, and the third address line, a lone blank, must come out as an empty cell and
    // not drop its row. Tests that change a text work on their own copy.
    InvoiceRunTexts t;
    t.clubAddress = {"   PO Box 9  ", "Springfield, IL 62701", " "};
    t.clubPhone = "  217-555-0100";
    t.categoryDesc = {"Dues", "Meet Fees", "Entry Fee Escrow", " ", " "};
    return t;
}

// One row of the first table of the box.
QString topRow(const QString &box, const QString &birth, const QString &athlete)
{
    // Builds the exact markup, unclosed font tags included, so a changed width or tag in the
    // routine shows up as a mismatch. Nothing is escaped here: callers pass each value as it
    // should look in the HTML, for example "A&amp;B". An empty string and a single blank give
    // different rows, and the tests rely on that difference.
    return "<TR><TD width=5%>&nbsp;</TD><TD width=45% align=left><font face=Verdana size=2>" + box
        + "</TD><TD width=19% align=right><font face=Verdana size=2>" + birth
        + "</TD><TD width=1%>&nbsp;</TD><TD width=30% align=left><font face=Verdana size=2>" + athlete + "</TD></TR>";
}

QString addressRow(const QString &box, const QString &phone)
{
    // The address table has its own cell widths (5, 45, 1, 39 and 10 percent), so its rows cannot
    // be built with topRow. The phone argument includes its caption and the two blanks after it,
    // as in "Home:  555-1".
    return "<TR><TD width=5%>&nbsp;</TD><TD width=45% align=left><font face=Verdana size=2>" + box
        + "</TD><TD width=1%>&nbsp;</TD><TD width=39% align=right><font face=Verdana size=2>" + phone
        + "</TD><TD width=10%>&nbsp;</TD></TR>";
}

class HtmlInvoice : public ::testing::Test
{
protected:
    // The expected dates, such as 9/1/2024, are in the US short form, so the default locale is
    // fixed here and does not depend on the machine. Amounts still carry no thousands separator
    // under this locale.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // The default locale belongs to the whole process, so it is set to the C locale for whatever
    // test runs next. The locale in force before SetUp is not remembered.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

} // namespace

TEST_F(HtmlInvoice, HeadingHoldsTheMessageLinesUpToTheLastOne)
{
    InvoiceRunTexts t;
    // Without any line the heading still opens the page and writes its complete table, with
    // nothing between the font tags.
    EXPECT_EQ(BuildEmailHeading(t),
              "<HTML><BODY><table width=100%><tr><td><font face=verdana,helvetica size=2>"
              "</font></td></tr></table>");
    // The third entry is the last one with text, so the five after it give no line breaks. The
    // blank second entry stays as a bare <br>. Trailing blanks are cut but leading ones stay, so "
    // Dear families,   " keeps its two blanks in front.
    t.emailLines = {"  Dear families,   ", " ", "Thank you & <b>see you</b>", "", "  ", "", "", ""};
    EXPECT_EQ(BuildEmailHeading(t),
              "<HTML><BODY><table width=100%><tr><td><font face=verdana,helvetica size=2>"
              "  Dear families,<br><br>Thank you &amp; &lt;b&gt;see you&lt;/b&gt;<br>"
              "</font></td></tr></table>");
    InvoiceRunTexts m12;
    m12.messageLines[0] = " Pay by the 15th ";
    m12.messageLines[2] = "Thanks";
    EXPECT_EQ(LoadInvoiceMessageLines(m12), QStringList({"Pay by the 15th", "", "Thanks"}));
    EXPECT_TRUE(LoadInvoiceMessageLines(InvoiceRunTexts{}).isEmpty());
}

TEST_F(HtmlInvoice, TopOfTheBoxWithoutAthletesByteForByte)
{
    InvoiceAccount a;
    a.returnName = " Springfield Swim Club ";
    a.mailTo = "Ann Lee";
    a.address1 = "12 Elm Street";
    a.cityStateZip = "Springfield, IL 62701";
    a.acctNo = "57 ";
    a.officePhone = " 217-555-0199 ";
    a.due1 = m(12.5);
    // The "<H>" passed in must still stand at the front of the result, which shows that the
    // routine adds to the text it is given.
    const QString html = AppendInvoiceTop("<H>", club(), a, EnglishInvoiceCaptions(), "$");
    QString expected = "<H><p>&nbsp;<table width=100% border=1 cellpadding=10 cellspacing=0><tr><td>"
                       "<table width=100% border=0 cellpadding=1 cellspacing=0>";
    // Seven rows are expected when there are no athletes: the return name, three address lines, a
    // blank, the club's phone and a blank. The eighth row appears only for a seventh athlete, as
    // the next test shows. The birth date and athlete cells hold a single blank here, not an empty
    // string.
    const QStringList box{"Springfield Swim Club", "PO Box 9", "Springfield, IL 62701", "", " ", "217-555-0100", " "};
    for (const QString &line : box)
        expected += topRow(line, " ", " ");
    expected += "</TABLE><TABLE width=100% border=0 cellpadding=1 cellspacing=0>";
    // The empty second street line gives no row, so the city moves up to third place. Phones go by
    // row: home beside the first, office beside the second, fax beside the third. Here only the
    // office phone is set, so the other two rows get a blank.
    expected += addressRow("Ann Lee", " ") + addressRow("12 Elm Street", "Office:  217-555-0199")
        + addressRow("Springfield, IL 62701", " ");
    expected += "</TABLE><TABLE width=100% border=0 cellpadding=2 cellspacing=0>"
                "<TR><TD width=100% align=center><font face=Verdana size=-1><b>Account#: 57</b></TD></TR>"
                "<TR><TD width=100% align=right><font face=Verdana size=-1><b>Please Pay This Amount: $12.50</b>"
                "</TD></TR></TABLE>";
    EXPECT_EQ(html.toStdString(), expected.toStdString());
}

TEST_F(HtmlInvoice, SevenAthletesSecondStreetAndReference)
{
    InvoiceRunTexts t = club();
    t.doubleSpace = true;
    InvoiceAccount a;
    a.mailTo = "O'Brien & Sons <Zoë>";
    a.address1 = "1 Rue d'Été";
    a.address2 = "Apt <2>";
    a.cityStateZip = "Montréal";
    a.referenceNo = "R-17 ";
    a.acctNo = "1234567890";
    for (int k = 0; k < 7; ++k) {
        // Name and birth date share an index, and slot k lands in row k + 2 of the box because row
        // 1 holds the headings. Kid 1 therefore stands beside "PO Box 9" in row 2, and Kid 7 in
        // row 8.
        a.athleteNames[k] = QStringLiteral("Kid %1 / A&B").arg(k + 1);
        a.athleteBirthDates[k] = QDate(2015, 1, k + 1);
    }
    // Slot 3 falls in row 5, whose box cell is a blank. The blank name and the invalid date both
    // become empty cells, and the athletes after it do not move up.
    a.athleteNames[3] = " ";
    a.athleteBirthDates[3] = QDate();
    a.homePhone = "555-1";
    a.faxPhone = "555-3";
    a.due2 = m(30);
    const QString html = AppendInvoiceTop(QString(), t, a, EnglishInvoiceCaptions(), QString());
    EXPECT_TRUE(html.contains(topRow("", "<b><u>BirthDate</u></b>", "<b><u>Athletes / Group</u></b>")));
    EXPECT_TRUE(html.contains(topRow("PO Box 9", "1/1/2015", "Kid 1 / A&amp;B")));
    EXPECT_TRUE(html.contains(topRow(" ", "", ""))) << "a blank athlete keeps its place";
    EXPECT_TRUE(html.contains(topRow(" ", "1/7/2015", "Kid 7 / A&amp;B"))) << "row 8 holds the seventh athlete";
    // The apostrophe becomes &#39; while accented letters such as ë and É pass through unchanged.
    EXPECT_TRUE(html.contains(addressRow("O&#39;Brien &amp; Sons &lt;Zoë&gt;", "Home:  555-1")));
    EXPECT_TRUE(html.contains(addressRow("1 Rue d&#39;Été", " ")));
    EXPECT_TRUE(html.contains(addressRow("Apt &lt;2&gt;", "Fax:  555-3")));
    EXPECT_TRUE(html.contains(addressRow("Montréal", " ")));
    // The reference number keeps its trailing blank, whereas the account number is trimmed in the
    // test before.
    EXPECT_TRUE(html.contains("<b>Reference Number:  R-17 </b>"));
    EXPECT_TRUE(html.contains("<b>Account#: 1234567890</b>"));
    // The currency symbol passed in is empty, so the amount stands alone. Only the second due
    // amount is set, and it is enough to give a payment line.
    EXPECT_TRUE(html.contains("<b>Please Pay This Amount: 30.00</b>"));
    EXPECT_FALSE(html.contains("<Zo")) << "no raw value reaches the markup";
}

TEST_F(HtmlInvoice, AmountLineCases)
{
    // The amount shown is a + b, so 10 and 20 give $30.00, and a sum of zero or less reads "No
    // Payment Due". When both pay-to texts are filled the row is left out whatever is owed, even
    // nothing; a pay-to of one blank counts as not filled.
    struct Case
    {
        double a, b;
        const char *payTo1, *payTo2;
        const char *line; // nullptr: row 15 left out
    };
    // clang-format off
    const Case cases[] = {
        {12.5, 0, "", "", "Please Pay This Amount: $12.50"},
        {0, 30, "", "", "Please Pay This Amount: $30.00"},
        {12.345, 0, "", "", "Please Pay This Amount: $12.345"},
        {0, 0, "", "", "No Payment Due"},
        {-5, 0, "", "", "No Payment Due"},
        {10, 20, "Pay A", "Pay B", nullptr},
        {0, 0, "Pay A", "Pay B", nullptr},
        // Both owed while the second pay-to is blank: the amount, never "No Payment Due".
        {10, 20, "Pay A", " ", "Please Pay This Amount: $30.00"},
    };
    // clang-format on
    for (const Case &c : cases) {
        InvoiceAccount a;
        a.acctNo = "5";
        a.due1 = m(c.a);
        a.due2 = m(c.b);
        a.payTo1 = c.payTo1;
        a.payTo2 = c.payTo2;
        const QString html = AppendInvoiceTop(QString(), club(), a, EnglishInvoiceCaptions(), "$");
        const QString marker = "<b>Account#: 5</b></TD></TR>";
        // No reference number is set, so what follows the account row is just the amount row, if
        // there is one, and the end of the table.
        const QString tail = html.mid(html.indexOf(marker) + marker.size());
        if (c.line)
            EXPECT_EQ(tail.toStdString(),
                      ("<TR><TD width=100% align=right><font face=Verdana size=-1><b>" + QString(c.line)
                       + "</b></TD></TR></TABLE>")
                          .toStdString())
                << c.a << " " << c.b;
        else
            EXPECT_EQ(tail, "</TABLE>") << c.a << " " << c.b;
    }
}

TEST_F(HtmlInvoice, TextRoutines)
{
    // The parentheses replace the minus sign, and zero gets none. InvoiceAmountText below keeps
    // the minus, so the two are not interchangeable.
    EXPECT_EQ(FormatMoneyParens(m(-0.5)), "(0.50)");
    EXPECT_EQ(FormatMoneyParens(m(7)), "7.00");
    EXPECT_EQ(FormatMoneyParens(m(0)), "0.00");
    EXPECT_EQ(FormatMoneyParens(m(-1234567.89)), "(1234567.89)");
    EXPECT_EQ(InvoiceAmountText(m(-40)), "-40.00");
    EXPECT_EQ(HtmlSpaces(0), "");
    EXPECT_EQ(HtmlSpaces(-3), "");
    EXPECT_EQ(HtmlSpaces(2), "&nbsp;&nbsp;");
    EXPECT_EQ(InvoiceCurrencySymbol("USA"), "$");
    EXPECT_EQ(InvoiceCurrencySymbol("CAN"), "$");
    EXPECT_EQ(InvoiceCurrencySymbol("AUS"), "$");
    EXPECT_EQ(InvoiceCurrencySymbol("RSA"), "R");
    // The country code must match exactly: lower case or a trailing blank gives no symbol at all.
    EXPECT_EQ(InvoiceCurrencySymbol("usa"), "");
    EXPECT_EQ(InvoiceCurrencySymbol("USA "), "");
}

TEST_F(HtmlInvoice, BodyLinesSummaryTotalsAndClosing)
{
    InvoiceRunTexts t = club();
    t.categoryDesc[0] = "Dues & <Fees>";
    InvoiceAccount a;
    a.closeoutDate = QDate(2024, 8, 31);
    // The first category adds up: 12.50 + 100.00 - 25.00 = 87.50. With the -40.00 of the second
    // category the balance total becomes 47.50.
    a.previous[0] = m(12.5);
    a.charges[0] = m(100);
    a.credits[0] = m(25);
    a.current[0] = m(87.5);
    a.dueByCategory[0] = m(87.5);
    a.current[1] = m(-40); // a credit in the second category
    a.escrow = m(15);
    // The Due total follows the two due amounts, 102.50 + 5.00 = 107.50. The Due column itself
    // adds up to 102.50, that is 87.50 + 0.00 + 15.00 of escrow.
    a.due1 = m(102.5);
    a.payTo1 = "Make Check Payable To:   Swim & Dive ";
    a.due2 = m(5);
    // A blank pay-to does not suppress its line while an amount is due: the blank is printed as it
    // stands, followed by " ... $5.00".
    a.payTo2 = " ";
    // The category is trimmed and the description escaped. A zero charge or credit prints as 0.00,
    // and the credit of -25 keeps its minus sign here, while the summary puts a negative balance
    // in parentheses.
    const QList<InvoiceLine> lines{{QDate(2024, 9, 1), " Dues ", "September <dues>", m(100), m(0)},
                                   {QDate(2024, 9, 10), "Dues", "Payment", m(0), m(-25)}};
    QString html;
    // The 3 is the summary row that shows the escrow, so "Add to Escrow" stands where the third
    // category would. The body also closes the box cell that AppendInvoiceTop opens and the BODY
    // and HTML tags that BuildEmailHeading opens, so a complete page needs heading, top and body
    // in that order.
    AppendInvoiceBody(html, t, a, lines, {"Thanks", "", "See you"}, EnglishInvoiceCaptions(), 3, "$");
    // Previous balances are padded to twelve places with &nbsp;, after one fixed &nbsp;: "12.50"
    // gets seven and "0.00" gets eight. The empty middle message line still takes a table row.
    const QString expected =
        "<TABLE width=100% border=1 cellpadding=3 cellspacing=0 rules=cols>"
        "<TR><TH width=17% align=right><font face=Verdana size=-1><u>Posting Date</u></TH>"
        "<TH width=20% align=left><font face=Verdana size=-1><u>Category</u></TH>"
        "<TH width=35% align=left><font face=Verdana size=-1><u>Description</u></TH>"
        "<TH width=14% align=right><font face=Verdana size=-1><u>Charges</u></TH>"
        "<TH width=14% align=right><font face=Verdana size=-1><u>Credits</u></TH></TR>"
        "<TR><TD width=17% align=right><font face=Verdana size=2>9/1/2024</TD>"
        "<TD width=20% align=left><font face=Verdana size=2>Dues</TD>"
        "<TD width=35% align=left><font face=Verdana size=2>September &lt;dues&gt;</TD>"
        "<TD width=14% align=right><font face=Verdana size=2>100.00</TD>"
        "<TD width=14% align=right><font face=Verdana size=2>0.00</TD></TR>"
        "<TR><TD width=17% align=right><font face=Verdana size=2>9/10/2024</TD>"
        "<TD width=20% align=left><font face=Verdana size=2>Dues</TD>"
        "<TD width=35% align=left><font face=Verdana size=2>Payment</TD>"
        "<TD width=14% align=right><font face=Verdana size=2>0.00</TD>"
        "<TD width=14% align=right><font face=Verdana size=2>-25.00</TD></TR>"
        "</TABLE>"
        "<table width=100% border=0 cellpadding=3 cellspacing=0>"
        "<TR><TD align=center><font face=Verdana size=-1><b><u>Summary</u></b></TD></TR></table>"
        "<TABLE width=100% border=1 cellpadding=3 cellspacing=0 rules=cols>"
        "<TR><TH width=30% align=right><font face=Verdana size=-1><u>Previous Balance 8/31/2024</u></TH>"
        "<TH width=15% align=right><font face=Verdana size=-1><u>Charges</u></TH>"
        "<TH width=15% align=right><font face=Verdana size=-1><u>Credits</u></TH>"
        "<TH width=20% align=right><font face=Verdana size=-1><u>Balance</u></TH>"
        "<TH width=20% align=right><font face=Verdana size=-1><u>Due</u></TH></TR>"
        "<TR><TD width=30% align=right><font face=Verdana size=2>Dues &amp; &lt;Fees&gt; ...&nbsp;"
        "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;12.50</TD>"
        "<TD width=15% align=right><font face=Verdana size=2>100.00</TD>"
        "<TD width=15% align=right><font face=Verdana size=2>25.00</TD>"
        "<TD width=20% align=right><font face=Verdana size=2>87.50</TD>"
        "<TD width=20% align=right><font face=Verdana size=2>87.50</TD></TR>"
        "<TR><TD width=30% align=right><font face=Verdana size=2>Meet Fees ...&nbsp;"
        "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;0.00</TD>"
        "<TD width=15% align=right><font face=Verdana size=2>0.00</TD>"
        "<TD width=15% align=right><font face=Verdana size=2>0.00</TD>"
        "<TD width=20% align=right><font face=Verdana size=2>(40.00)</TD>"
        "<TD width=20% align=right><font face=Verdana size=2>0.00</TD></TR>"
        "<TR><TD width=30% align=right><font face=Verdana size=2>Add to Escrow ..."
        "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</TD>"
        "<TD width=15% align=right><font face=Verdana size=2> </TD>"
        "<TD width=15% align=right><font face=Verdana size=2> </TD>"
        "<TD width=20% align=right><font face=Verdana size=2> </TD>"
        "<TD width=20% align=right><font face=Verdana size=2>15.00</TD></TR>"
        "</table>"
        "<TABLE width=100% border=1 cellpadding=3 cellspacing=0 rules=cols>"
        "<TR><TD width=30% align=right><font face=Verdana size=2><b>Totals:&nbsp;&nbsp;12.50</b></TD>"
        "<TD width=15% align=right><font face=Verdana size=2><b>100.00</b></TD>"
        "<TD width=15% align=right><font face=Verdana size=2><b>25.00</b></TD>"
        "<TD width=20% align=right><font face=Verdana size=2><b>47.50</b></TD>"
        "<TD width=20% align=right><font face=Verdana size=2><b>107.50</b></TD></TR>"
        "</table>"
        "<br><table width=100% border=0 cellpadding=4 cellspacing=0>"
        "<TR><TD align=center><font face=Verdana size=-1><b>Make Check Payable To:   Swim &amp; Dive  ... "
        "$102.50</b></TD></TR>"
        "<TR><TD align=center><font face=Verdana size=-1><b>  ... $5.00</b></TD></TR>"
        "<TR><TD align=center><font face=Verdana size=2>Thanks</TD></TR>"
        "<TR><TD align=center><font face=Verdana size=2></TD></TR>"
        "<TR><TD align=center><font face=Verdana size=2>See you</TD></TR>"
        "</table></td></tr></table><p>&nbsp;</BODY></HTML>";
    EXPECT_EQ(html.toStdString(), expected.toStdString());
}

TEST_F(HtmlInvoice, EmptyAccountHasHeadingRowsOnlyAndNoEscrowOutsideItsRow)
{
    InvoiceAccount a;
    // The escrow amount is set but the row number passed below is 0, so it must not appear. The
    // club's third category also has "Escrow" in its name, so the check further down fails as well
    // if a category without amounts gets a row.
    a.escrow = m(15);
    QString html;
    AppendInvoiceBody(html, club(), a, {}, {}, EnglishInvoiceCaptions(), 0, "$");
    EXPECT_TRUE(html.contains("<u>Credits</u></TH></TR></TABLE><table"));
    EXPECT_TRUE(html.contains("<u>Previous Balance </u></TH>")) << "no close-out date: the caption and a blank";
    EXPECT_FALSE(html.contains("Escrow"));
    EXPECT_TRUE(html.contains("<u>Due</u></TH></TR></table>")) << "no category row";
    // With nothing due and no message lines the closing table is empty, but it is still written,
    // followed by the tags that end the box and the page.
    EXPECT_TRUE(html.endsWith("<br><table width=100% border=0 cellpadding=4 cellspacing=0></table></td></tr></table>"
                              "<p>&nbsp;</BODY></HTML>"));
}
