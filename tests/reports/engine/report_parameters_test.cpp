// The report-parameter row: one row, overwritten by every report, carrying
// the club's headings, the invoice set-up and the producer's lines.
#include "core/workstation_options.h"
#include "engine_fixture.h"

#include "reports/engine/report_parameters.h"

using namespace zt;
using namespace zt::reports;

namespace {

class ParameterRow : public test::EngineFixture
{
protected:
    // gSetReportParameters shortens the team line it is given in place, so write takes its own
    // copy by value and keeps the result in lastTeamLine for the tests.
    void write(const QString &title = "Title", QString teamLine = " ", const QString &sortBy = " ")
    {
        gSetReportParameters(title, sortBy, teamLine, "", "", "", true, false, 2, false, true);
        lastTeamLine = teamLine;
    }
    QVariant param(const QString &field)
    {
        // Needs no WHERE clause, because the table never holds more than one row after a write.
        return rpt().scalar(QStringLiteral("SELECT %1 FROM \"RPTWINSX\"").arg(db::quoteIdent(field)));
    }
    QString lastTeamLine;
};

TEST_F(ParameterRow, EveryReportOverwritesTheOneRow)
{
    write("First");
    write("  Second report  ");
    EXPECT_EQ(rpt().scalar("SELECT count(*) FROM \"RPTWINSX\"").toInt(), 1);
    EXPECT_EQ(param("Title").toString(), "Second report");
    EXPECT_EQ(param("header1").toString(), "Riverside Swim Club");
    EXPECT_EQ(param("header2").toString(), "Est. 1971");
    EXPECT_TRUE(param("Double_space").toBool());
    EXPECT_EQ(param("Incl_lastpayment").toInt(), 2);
    EXPECT_EQ(param("Total1").toInt(), 0);
    // Unset numbers are stored as 0, but an unset date stays NULL.
    EXPECT_TRUE(param("rev_date").isNull());
}

TEST_F(ParameterRow, TitleAndTeamLineAreCutToTheirFields)
{
    // The title is trimmed first and cut second, which gives 78 letters. Cutting first would spend
    // two of the 78 places on the leading blanks and leave 76 letters.
    write(QStringLiteral("  ") + QString(100, 'T') + QStringLiteral("  "), QString(120, 'L'));
    EXPECT_EQ(param("Title").toString(), QString(78, 'T'));
    EXPECT_EQ(param("TeamLine").toString(), QString(108, 'L'));
    EXPECT_EQ(lastTeamLine, QString(108, 'L'));
    // Other lines are the caller's to keep short: an 11-character layout code fails.
    EXPECT_THROW(write("Title", " ", "ABCDEFGHIJK"), DbError);
}

TEST_F(ParameterRow, ReturnAddressSkipsBlankLinesAndTakesTheInvoiceIndent)
{
    // The second address line holds only blanks, so Springfield moves up into its place and the
    // third field is left with a single blank.
    club->execute("UPDATE \"OPTIONS\" SET \"invoice_addr1\" = '12 Pool Lane', \"invoice_addr2\" = '  ', "
                  "\"invoice_addr3\" = 'Springfield', \"invoice_phone\" = '555-0100'");
    // Two blanks go in front of each filled address line and of the phone number. An empty line
    // stays one blank and is not indented.
    gInvAddressIndent = 2;
    write();
    EXPECT_EQ(param("invoice_addr1").toString(), "  12 Pool Lane");
    EXPECT_EQ(param("invoice_addr2").toString(), "  Springfield");
    EXPECT_EQ(param("invoice_addr3").toString(), " ");
    EXPECT_EQ(param("invoice_phone").toString(), "  555-0100");
    gInvAddressIndent = 0;
    write();
    EXPECT_EQ(param("invoice_addr1").toString(), "12 Pool Lane");
}

TEST_F(ParameterRow, CategoriesAndMessagesFollowTheCurrentChoices)
{
    // The second category has an empty abbreviation, so its slot prints as a blank even though it
    // has a description.
    club->execute(
        "INSERT INTO \"InvoiceCodes\" (\"row_no\", \"invoice_abbr\", \"invoice_desc\", \"invoice_reportname1\", "
        "\"invoice_reportname2\") VALUES (1, 'D', 'Dues', 'Monthly', 'Dues'), (2, '', 'Unused', 'x', 'y')");
    club->execute("INSERT INTO \"InvoiceMsg\" (\"msg_name\", \"msgline_1\") VALUES ('Spring', 'Thank you')");
    club->execute("INSERT INTO \"InvoiceEmailMsg\" (\"msg_name\", \"msgline_1\") VALUES ('Your statement', 'Hello')");
    // The keys are assigned by the database, so they are read back instead of assumed.
    const qint32 msg = club->scalar("SELECT \"msg_ptr\" FROM \"InvoiceMsg\"").toInt();
    const qint32 email = club->scalar("SELECT \"msg_ptr\" FROM \"InvoiceEmailMsg\"").toInt();

    gInvMsgPtr = msg;
    gInvEmailMsgPtr = email;
    // A message is chosen but switched off, so its line is blank. The flag has no effect on the
    // e-mail message.
    gInvInclMsg = false;
    write();
    EXPECT_EQ(param("invoice_abbrdesc1").toString(), "Dues");
    EXPECT_EQ(param("invoice_desctop1").toString(), "Monthly");
    EXPECT_EQ(param("invoice_abbrdesc2").toString(), " ");
    EXPECT_EQ(param("msgline_1").toString(), " ");
    EXPECT_EQ(param("emailmsgline_1").toString(), "Hello");
    EXPECT_EQ(param("invoice_emailsubject").toString(), "Your statement");

    gInvInclMsg = true;
    // Pointer 0 means that no e-mail message is chosen. Its text is blanked, but the subject
    // column is left as the previous write set it, since the row is updated in place.
    gInvEmailMsgPtr = 0;
    write();
    EXPECT_EQ(param("msgline_1").toString(), "Thank you");
    EXPECT_EQ(param("emailmsgline_1").toString(), " ");
    // No e-mail message chosen: the subject of the earlier report stays.
    EXPECT_EQ(param("invoice_emailsubject").toString(), "Your statement");
}

} // namespace
