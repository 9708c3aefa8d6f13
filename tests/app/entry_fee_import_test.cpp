// A meet's entry fees charged through File > Import > Entry Fees: the meet
// file chosen, its one team taken, the fee questions answered, an account
// number typed for the swimmer the club could not match, the fee list
// printed and posted, with the charges and balances checked in the club
// database; for a track club, the same from a TDX file with the typed fees.
#include "core/connections.h"
#include "core/session_state.h"
#include "treasurer_fixture.h"

#include "import/driver/import_driver.h"
#include "interchange/interchange_builder.h"
#include "platform/db/database.h"
#include "platform/db/money.h"
#include "platform/report/report_output.h"
#include "support/user_typing.h"

#include <QAbstractItemView>
#include <QFileInfo>
#include <QLabel>
#include <QTableWidget>
#include <QTest>

namespace zt::test {
namespace {

using ui::Button;

class EntryFeeImport : public TreasurerTest
{
protected:
    QStringList column(const QString &sql) const
    {
        QStringList out;
        for (const QVariantList &r : gDataDB->select(sql).rows) {
            QStringList cells;
            for (const QVariant &v : r)
                cells << v.toString();
            out << cells.join('|');
        }
        return out;
    }
    // The account cell's editor that is open now (a closed one may linger until deleted).
    static QLineEdit *openEditor(QTableWidget &grid)
    {
        QApplication::processEvents();
        QApplication::processEvents();
        for (QLineEdit *e : grid.viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                return e;
        return nullptr;
    }
    static QStringList gridRow(QTableWidget &grid, int row)
    {
        QStringList cells;
        for (int c = 0; c < 10; ++c)
            cells << grid.item(row, c)->text();
        return cells;
    }
};

TEST_F(EntryFeeImport, ChargesAMeetsEntryFeesFromTheFileMenu)
{
    startWithNewClub();
    ASSERT_TRUE(gDataDB);
    gDataDB->execute("INSERT INTO Family (family_no, acct_no, primary_lastname, primary_firstname1, curbal_2) "
                     "VALUES (1, 101, 'Smith', 'Pat', 20000), (2, 102, 'Jones', 'Kim', 0)");
    gDataDB->execute("INSERT INTO athletezt (ath_no, family_no, last_name, first_name, initial, ath_sex) "
                     "VALUES (1, 1, 'Smith', 'John', 'A', 'M'), (2, 2, 'Jones', 'Mary', ' ', 'F')");

    // An entries file of one team: Smith (matched) with two events, and
    // Jones under a first name the club does not have.
    InterchangeBuilder b(InterchangeKind::Ob3);
    b.ob3A1(2)
        .line("B1", {{3, "Spring Invitational"}})
        .line("B2", {{101, "  5.00"}})
        .line("C1", {{3, "RSC  "}, {8, "Riverside Swim Club"}})
        .line("D1", {{3, "M"}, {4, "00042"}, {9, "Smith"}, {29, "John"}, {69, "A"}})
        .line("E1", {{3, "M00042Smith"}, {33, "  6.00"}, {39, "   1"}})
        .line("E1", {{3, "M00042Smith"}, {33, "  6.00"}, {39, "   2"}})
        .line("D1", {{3, "F"}, {4, "00043"}, {9, "Jones"}, {29, "Maryann"}})
        .line("E1", {{3, "F00043Jones"}, {33, "  6.00"}, {39, "   3"}});
    const QString path = dataFolder() + "/spring.ob3";
    b.write(path);
    prompts.choose(path);

    modals.on("frmDXDisplay", [](QWidget &d) { click(d, "cmdOk"); });
    modals.on("frmImpSelectTeam", [](QWidget &d) {
        auto *grid = child<QTableWidget>(d, "TDBGridList");
        ASSERT_EQ(grid->rowCount(), 1);
        EXPECT_EQ(grid->item(0, 1)->text(), "RSC  ");
        EXPECT_EQ(grid->item(0, 0)->checkState(), Qt::Checked); // the only team comes ticked
        click(d, "cmdPost_0");
    });
    modals.on("frmImpEntryFeeQuestions", [](QWidget &d) {
        EXPECT_EQ(child<QLineEdit>(d, "txtAmt_0")->text(), "5.00"); // the file's surcharge
        EXPECT_EQ(child<QLineEdit>(d, "txtAmt_1")->text(), "6.00"); // the file's event fee
        type(d, "txtAmt_3", "1.505");
        emit child<QLineEdit>(d, "txtAmt_3")->editingFinished();
        EXPECT_EQ(child<QLineEdit>(d, "txtAmt_3")->text(), "1.50"); // cut, not rounded
        click(d, "cmdSave_0");
    });
    QString pdf;
    modals.on("frmImpEntryFee", [&](QWidget &w) {
        auto *grid = child<QTableWidget>(w, "TDBGridList");
        ASSERT_EQ(grid->rowCount(), 2);
        EXPECT_EQ(gridRow(*grid, 0),
                  (QStringList{"1", "?", "Jones, Maryann", "5.00", "1", "6.00", "0", "0.00", "1.50", "12.50"}));
        EXPECT_EQ(gridRow(*grid, 1),
                  (QStringList{"2", "101", "Smith, John A", "5.00", "2", "12.00", "0", "0.00", "1.50", "18.50"}));
        EXPECT_EQ(child<QLineEdit>(w, "txtTran")->text().trimmed(), "Spring Invitational");

        // A number that is no account is refused; 102 has no Maryann, taken after Yes.
        grid->setCurrentCell(0, 1);
        QLineEdit *editor = openEditor(*grid);
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, "999");
        prompts.press(Button::Ok); // "Invalid Account #."
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(grid->item(0, 1)->text(), "?");
        editor = openEditor(*grid);
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, " 0102");
        prompts.press(Button::Yes); // proceed with this account anyway
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(grid->item(0, 1)->text(), "102");

        click(w, "SSCTool_5"); // Print
        ASSERT_EQ(reportsShown.size(), 1);
        pdf = dataFolder() + "/fee_list.pdf";
        EXPECT_TRUE(report::writePdf(reportsShown[0], pdf));

        prompts.press(Button::Ok); // the counts message
        click(w, "cmdPost_0");
    });
    trigger("mnuImport_1");
    QApplication::processEvents();

    EXPECT_TRUE(prompts.shown().size() >= 4);
    EXPECT_TRUE(std::any_of(prompts.shown().begin(), prompts.shown().end(),
                            [](const ui::ShownPrompt &p) { return p.text == "2 charges posted and 0 Skipped."; }));
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    EXPECT_EQ(
        column("SELECT f.acct_no, t.trans_abbr, t.trans_description, t.debit_amount FROM \"Transaction\" t "
               "JOIN Family f ON f.family_no = t.family_no ORDER BY f.acct_no"),
        (QStringList{"101|E|Spring Invitational for John|185000", "102|E|Spring Invitational for Maryann|125000"}));
    EXPECT_EQ(column("SELECT acct_no, curbal_2 FROM Family ORDER BY acct_no"),
              (QStringList{"101|205000", "102|125000"}));
}

// A DX2 entries file: its producer is checked before the header, it is
// certified after it, and its swimmers are charged the typed fees.
TEST_F(EntryFeeImport, ChargesADx2MeetFileAfterItsCertification)
{
    startWithNewClub();
    ASSERT_TRUE(gDataDB);
    gDataDB->execute("INSERT INTO Family (family_no, acct_no, primary_lastname, primary_firstname1) "
                     "VALUES (1, 101, 'Smith', 'Pat'), (2, 102, 'Jones', 'Kim')");
    gDataDB->execute("INSERT INTO athletezt (ath_no, family_no, last_name, first_name, initial, ath_sex) "
                     "VALUES (1, 1, 'Smith', 'John', 'A', 'M'), (2, 2, 'Jones', 'Mary', '', 'F')");

    // The certifiable meet file as meet entries from the roster program.
    QStringList lines = InterchangeBuilder::certifiableSdif(InterchangeKind::Dx2).lines();
    lines[0].replace(149, 4, "SX41");
    lines[0] = InterchangeBuilder::withCheck(InterchangeKind::Dx2, lines[0]);
    InterchangeBuilder file(InterchangeKind::Dx2);
    for (const QString &l : lines)
        file.raw(l);
    const QString path = dataFolder() + "/open.dx2";
    file.write(path);
    prompts.choose(path);

    modals.on("frmDXDisplay", [](QWidget &d) {
        QStringList texts;
        for (const QLabel *l : d.findChildren<QLabel *>())
            texts << l->text();
        EXPECT_TRUE(texts.contains("DEXLINE II File Information")) << texts.join('|').toStdString();
        click(d, "cmdOk");
    });
    modals.on("frmImpSelectTeam", [](QWidget &d) {
        EXPECT_EQ(child<QTableWidget>(d, "TDBGridList")->item(0, 1)->text(), "RSC  ");
        click(d, "cmdPost_0");
    });
    modals.on("frmImpEntryFeeQuestions", [](QWidget &d) {
        type(d, "txtAmt_1", "4.00"); // individual event
        type(d, "txtAmt_2", "8.00"); // relay
        click(d, "cmdSave_0");
    });
    modals.on("frmImpEntryFee", [&](QWidget &w) {
        auto *grid = child<QTableWidget>(w, "TDBGridList");
        ASSERT_EQ(grid->rowCount(), 2);
        EXPECT_EQ(gridRow(*grid, 0),
                  (QStringList{"1", "102", "Jones, Mary", "0.00", "1", "4.00", "0", "0.00", "0.00", "4.00"}));
        EXPECT_EQ(gridRow(*grid, 1),
                  (QStringList{"2", "101", "Smith, John A", "0.00", "1", "4.00", "1", "2.00", "0.00", "6.00"}));
        prompts.press(Button::Ok); // the counts message
        click(w, "cmdPost_0");
    });
    trigger("mnuImport_1");
    QApplication::processEvents();
    EXPECT_EQ(column("SELECT acct_no, curbal_2 FROM Family ORDER BY acct_no"), (QStringList{"101|60000", "102|40000"}));
}

// What the entry-fee road refuses, each with the one message it gives: an
// SDIF file (never certified, so its faults do not matter), a file of
// another purpose (before any header), a backup archive, and no file.
TEST_F(EntryFeeImport, RefusalsOfTheEntryFeeRoad)
{
    startWithNewClub();
    ASSERT_TRUE(gDataDB);
    InterchangeBuilder::certifiableSdif().write(dataFolder() + "/meet.sd3");
    // The same SDIF file with its terminator's counts wrong.
    QStringList badCounts = InterchangeBuilder::certifiableSdif().lines();
    badCounts.removeAt(1); // the B1 line
    InterchangeBuilder bad(InterchangeKind::Sd3);
    for (const QString &l : badCounts)
        bad.raw(l);
    bad.write(dataFolder() + "/counts.sd3");
    InterchangeBuilder(InterchangeKind::Ob3).ob3A1(3, "WIN-SX 2.1").write(dataFolder() + "/roster.ob3");

    struct Case
    {
        QString chosen; // empty: the file dialog cancelled
        QStringList messages;
    };
    const QString sd3 = "SD3 files are not eligible for Entry Fee import.\rOnly OB3 or DX2 Files can be imported.";
    const QString none = "A valid entry fee import file was not selected.";
    const Case cases[] = {
        {dataFolder() + "/meet.sd3", {sd3}},
        {dataFolder() + "/counts.sd3", {sd3}},
        {dataFolder() + "/roster.ob3", {"OB3 Files must be Meet Results from HD or Meet Entries from SX."}},
        {dataFolder() + "/SWHDBK2024.zip",
         {"The file you selected is a OMBREL HEATDESK for Windows Backup file.\r1. If you have Swim HD, Restore "
          "this backup and then export entry fees for your club to import into Zentally. \r\r2. Contact the "
          "meet host and ask them to provide you with the Entry Fees Export instead of a Database Backup.",
          none}},
        {QString(), {none}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        resetImportDriverState(); // as at a program start: no earlier import
        if (c.chosen.isEmpty())
            prompts.cancel();
        else
            prompts.choose(c.chosen);
        for (qsizetype i = 0; i < c.messages.size(); ++i)
            prompts.press(Button::Ok);
        const qsizetype before = prompts.shown().size();
        trigger("mnuImport_1");
        QApplication::processEvents();
        QStringList texts;
        for (qsizetype i = before; i < prompts.shown().size(); ++i)
            if (prompts.shown()[i].kind == ui::ShownPrompt::Kind::Message)
                texts << prompts.shown()[i].text;
        EXPECT_EQ(texts, c.messages);
    }
}

TEST_F(EntryFeeImport, ChargesATrackMeetsTypedFees)
{
    startWithNewClub();
    ASSERT_TRUE(gDataDB);
    gSport = 2; // a track club
    gDataDB->execute("INSERT INTO Family (family_no, acct_no, primary_lastname, primary_firstname1, curbal_2) "
                     "VALUES (1, 101, 'Smith', 'Pat', 0)");
    gDataDB->execute("INSERT INTO athletezt (ath_no, family_no, last_name, first_name, initial, ath_sex) "
                     "VALUES (1, 1, 'Smith', 'John', 'A', 'M')");

    // An entries file from the roster program: Smith in two events and a
    // relay of four.
    InterchangeBuilder b(InterchangeKind::Tdx);
    b.tdxA1(2)
        .line("B1", {{3, "Track Classic"}})
        .line("C1", {{3, "RTC"}, {7, "Riverside Track Club"}})
        .line("D1", {{3, "M"}, {4, "00042"}, {9, "Smith"}, {24, "John"}, {36, "A"}})
        .line("E1", {{3, "M00042Smith"}})
        .line("E1", {{3, "M00042Smith"}})
        .line("F1")
        .line("F3", {{3, "M00042Smith"}, {15, "4"}});
    const QString path = dataFolder() + "/classic.tdx";
    b.write(path);
    prompts.choose(path);

    modals.on("frmDXDisplay", [](QWidget &d) { click(d, "cmdOk"); });
    modals.on("frmImpSelectTeam", [](QWidget &d) { click(d, "cmdPost_0"); });
    modals.on("frmImpEntryFeeQuestions", [](QWidget &d) {
        type(d, "txtAmt_0", "2.00"); // surcharge
        type(d, "txtAmt_1", "4.00"); // individual event
        type(d, "txtAmt_2", "7.50"); // relay
        click(d, "cmdSave_0");
    });
    modals.on("frmImpEntryFee", [&](QWidget &w) {
        auto *grid = child<QTableWidget>(w, "TDBGridList");
        ASSERT_EQ(grid->rowCount(), 1);
        EXPECT_EQ(gridRow(*grid, 0),
                  (QStringList{"1", "101", "Smith, John A", "2.00", "2", "8.00", "1", "1.87", "0.00", "11.87"}));
        EXPECT_EQ(child<QLineEdit>(w, "txtTran")->text(), "Track Classic");

        // The posting date as typed: a day that cannot be is refused as the
        // box is left and again at Post, an empty box is refused at Post,
        // and nothing is posted until a date reads.
        auto *date = child<QWidget>(w, "SSDPostingDate");
        prompts.press(Button::Ok).press(Button::Ok);
        TypeAsUser(*date, "2/30/2026");
        click(w, "cmdPost_0");
        EXPECT_TRUE(prompts.shown().last().text.startsWith("\"2/30/2026\" is not a valid date."));
        prompts.press(Button::Ok);
        TypeAsUser(*date, "");
        click(w, "cmdPost_0");
        EXPECT_EQ(prompts.shown().last().text, "Please enter a transaction date.");
        EXPECT_EQ(column("SELECT COUNT(*) FROM \"Transaction\""), QStringList{"0"});
        TypeAsUser(*date, "3/14/26");
        prompts.press(Button::Ok); // the counts message
        click(w, "cmdPost_0");
    });
    trigger("mnuImport_1");
    QApplication::processEvents();

    EXPECT_EQ(column("SELECT acct_no, curbal_2 FROM Family"), (QStringList{"101|118700"}));
    EXPECT_EQ(column("SELECT substr(posting_date, 1, 10) FROM \"Transaction\""), QStringList{"2026-03-14"});

    // A DX2 file through the track road never reaches a window.
    InterchangeBuilder::certifiableSdif(InterchangeKind::Dx2).write(dataFolder() + "/meet.dx2");
    prompts.choose(dataFolder() + "/meet.dx2");
    prompts.press(Button::Ok); // the reader's refusal
    prompts.press(Button::Ok); // "A valid entry fee import file was not selected."
    trigger("mnuImport_1");
    ASSERT_FALSE(prompts.shown().isEmpty());
    EXPECT_EQ(prompts.shown().last().text, "A valid entry fee import file was not selected.");
}

} // namespace
} // namespace zt::test
