// The Report Preferences dialog: headings, name punctuation and display
// switches saved and shown again, the workstation's preview and paper
// choices, the printer memory written on OK, and the printer names
// forgotten when both equal the system default.
#include "core/club_options.h"
#include "core/connections.h"
#include "core/printer_state.h"
#include "core/workstation_options.h"
#include "settings/ui/report_prefs_dialog.h"
#include "settings_test_support.h"
#include "shell/ui/printer_choice.h"
#include "shell/ui/startup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace zt::test {
namespace {

// Drives frmReptPref through its child widgets, found by object name, then checks what OK, Cancel
// or Esc left in the OPTIONS and LocalOptions rows, the globals and ztprint.mem. SetUp puts a
// six-line memory file in place, so a test that needs other printers or stored rows must write
// them before open(), when the dialog loads its values. Answers to message boxes are queued on
// prompter before the click that raises the box, because the box is answered inside that click.
// The default printer name is a global and is cleared both before and after a test.
class ReportPreferences : public SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // A default left by another test could match the names in the file, and closing the dialog
        // would then forget printers this test expects to keep.
        gWinDefaultPrinter.clear();
        // A memory file written before the copies line existed.
        writeMemory("Office\r\n\r\nCUPS\r\nLabels\r\n\r\nCUPS\r\n");
    }
    void TearDown() override
    {
        gWinDefaultPrinter.clear();
        SettingsFixture::TearDown();
    }
    // Replaces the whole file, so nothing of an earlier content survives. Line one is the report
    // printer's name, line three its driver and line four the label printer's name; a seventh
    // line, when present, holds the number of copies.
    static void writeMemory(const QByteArray &content)
    {
        QFile file(programFile("ztprint.mem"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    // The split leaves an empty element after the last line break, so a file of six lines gives 7
    // elements and one of seven lines gives 8. Trimming lets a copies line stored with blanks
    // around it compare equal to the bare number.
    static QStringList memoryLines()
    {
        QFile file(programFile("ztprint.mem"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
        for (QString &line : lines)
            line = line.trimmed();
        return lines;
    }
    // The new dialog is built before the old one is destroyed; widget pointers taken from the old
    // one must not be used after this call.
    void open()
    {
        dialog = std::make_unique<frmReptPref>();
        showActive(dialog.get());
    }
    template <class T = QLineEdit> T *ctl(const QString &name)
    {
        T *w = dialog->findChild<T *>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    QString option(const char *field) { return cell(QStringLiteral("SELECT \"%1\" FROM OPTIONS").arg(field)); }
    // Reads the workstation's database, not the club's, and turns Null into a marker text so that
    // it cannot pass for an empty string.
    QString local(const char *field)
    {
        const QVariant v = gSysDB->scalar(QStringLiteral("SELECT \"%1\" FROM LocalOptions").arg(field));
        return v.isNull() ? QStringLiteral("<null>") : v.toString();
    }

    std::unique_ptr<frmReptPref> dialog;
};

// The row is inserted while the dialog opens, not by OK, so Cancel leaves the count at 1.
TEST_F(ReportPreferences, AnEmptyOptionsTableGainsItsRowEvenWhenCancelled)
{
    open();
    EXPECT_EQ(cell("SELECT COUNT(*) FROM OPTIONS"), "1");
    EXPECT_EQ(option("Language"), "English");
    EXPECT_TRUE(ctl<QCheckBox>("chkShowMI")->isChecked()); // the schema's default
    EXPECT_TRUE(ctl<QRadioButton>("optPunct_0")->isChecked());
    ctl<QPushButton>("cmdCancel")->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(cell("SELECT COUNT(*) FROM OPTIONS"), "1");
    EXPECT_EQ(memoryLines().size(), 7); // untouched: six lines and the end
}

// Three choices map to two flags: 0 sets gAthPunct0, 1 sets gAthPunct1 and 2 clears both.
TEST_F(ReportPreferences, EachPunctuationChoiceIsStoredWithItsSettingsInMemory)
{
    struct Case
    {
        int option;
        bool proper, upper;
    };
    for (const Case c : {Case{0, true, false}, Case{1, false, true}, Case{2, false, false}}) {
        open();
        ctl<QRadioButton>(QStringLiteral("optPunct_%1").arg(c.option))->click();
        ctl<QPushButton>("cmdOk")->click();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(option("ath_punctuation"), QString::number(c.option));
        EXPECT_EQ(gAthPunct0, c.proper);
        EXPECT_EQ(gAthPunct1, c.upper);
        // The closed dialog would still show the click, so a fresh one is needed to prove the
        // choice is read back from the row.
        open();
        EXPECT_TRUE(ctl<QRadioButton>(QStringLiteral("optPunct_%1").arg(c.option))->isChecked());
    }
}

TEST_F(ReportPreferences, OkStoresEveryFieldAndWritesThePrinterMemory)
{
    // The stored preview flag runs opposite to the button index: 0 selects optPreview_1, whereas
    // paper size 2 selects optPaper_2.
    gSysDB->execute("INSERT INTO LocalOptions (Preview_First, Paper_size) VALUES (0, 2)");
    gRptCopies = 0; // what a start with such a file could leave in memory
    open();
    EXPECT_TRUE(ctl<QRadioButton>("optPreview_1")->isChecked());
    EXPECT_TRUE(ctl<QRadioButton>("optPaper_2")->isChecked());
    QLineEdit *header = ctl("txtHeader_0");
    header->setFocus();
    QTest::keyClicks(header, QString(41, QLatin1Char('H')));
    EXPECT_EQ(header->text(), QString(40, QLatin1Char('H')));
    ctl("txtHeader_1")->setText("Season 2026");
    ctl<QCheckBox>("chkShowMI")->setChecked(false);
    ctl<QCheckBox>("chkShowClass")->setChecked(true);
    ctl<QCheckBox>("chkUsePrefName")->setChecked(false);
    ctl<QPushButton>("cmdOk")->click();
    EXPECT_FALSE(dialog->isVisible());

    EXPECT_EQ(option("Line1"), QString(40, QLatin1Char('H')));
    EXPECT_EQ(option("Line2"), "Season 2026");
    EXPECT_EQ(option("ShowMI"), "0");
    EXPECT_EQ(option("ShowClass"), "1");
    EXPECT_EQ(option("UseAth_PrefName"), "0");
    // Neither group was touched in the dialog, so the save must write back the 0 and the 2 it
    // loaded.
    EXPECT_EQ(local("Preview_First"), "0");
    EXPECT_EQ(local("Paper_size"), "2");
    EXPECT_FALSE(gShowMI);
    EXPECT_TRUE(gShowClass);
    EXPECT_FALSE(gPreviewFirst);
    EXPECT_EQ(gPaperSize, 2);

    // The file without its copies line did not lock the dialog: one copy is written.
    const QStringList lines = memoryLines();
    ASSERT_GE(lines.size(), 7);
    EXPECT_EQ(lines.mid(0, 7), (QStringList{"Office", "", "CUPS", "Labels", "", "CUPS", "1"}));
}

TEST_F(ReportPreferences, ASaveGonePastKeepsTheDialogOpenAndAnAbandonedOneStillWritesThePrinters)
{
    gDataDB->execute("INSERT INTO OPTIONS (Language, Line1) VALUES ('English', 'Old')");
    // Makes the save fail on demand: the trigger aborts an UPDATE of OPTIONS and leaves the row as
    // it was. The row is inserted beforehand, so opening the dialog has no need to add one.
    gDataDB->execute("CREATE TRIGGER refuse BEFORE UPDATE ON OPTIONS BEGIN SELECT RAISE(ABORT, 'locked'); END");
    open();
    ctl("txtHeader_0")->setText("New");
    prompter.press(ui::Button::Ignore);
    ctl<QPushButton>("cmdOk")->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(ctl<QPushButton>("cmdOk")->isVisible());
    EXPECT_EQ(ctl("txtHeader_0")->text(), "New");
    EXPECT_EQ(option("Line1"), "Old");
    EXPECT_EQ(memoryLines().size(), 7); // nothing written: six lines and the end

    // Abort gives up the row but not the printers: the dialog closes, Line1 stays Old, and the
    // file grows from six lines to at least seven.
    prompter.press(ui::Button::Abort);
    ctl<QPushButton>("cmdOk")->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(option("Line1"), "Old");
    EXPECT_GE(memoryLines().size(), 8); // the copies line now follows the printers
}

TEST_F(ReportPreferences, PrinterNamesEqualToTheDefaultAreForgottenOnClose)
{
    gWinDefaultPrinter = "Office";
    writeMemory("Office\r\n\r\nCUPS\r\nOffice\r\n\r\nCUPS\r\n 2 \r\n");
    open();
    ctl<QPushButton>("cmdOk")->click();
    EXPECT_EQ(gRptPrinter, "");
    EXPECT_EQ(gLblPrinter, "");
    EXPECT_EQ(gRptPrinterDriver, "CUPS");
    EXPECT_EQ(memoryLines().at(3), "Office"); // the file keeps the full names

    // Only the report printer equals the default now, and one match is not enough: both names stay
    // in memory. Since the first close emptied them, finding them again also shows that opening
    // rereads the file.
    writeMemory("Office\r\n\r\nCUPS\r\nLabels\r\n\r\nCUPS\r\n 2 \r\n");
    open();
    QTest::keyClick(ctl("txtHeader_0"), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(gRptPrinter, "Office");
    EXPECT_EQ(gLblPrinter, "Labels");
}

TEST_F(ReportPreferences, EnterInAHeadingOrOnANameOptionMovesOnAndSavesNothing)
{
    gDataDB->execute("INSERT INTO OPTIONS (Language, Line1) VALUES ('English', 'Old')");
    open();
    ctl(QStringLiteral("txtHeader_0"))->setText("New");
    for (QWidget *w : {static_cast<QWidget *>(ctl(QStringLiteral("txtHeader_0"))),
                       static_cast<QWidget *>(ctl<QRadioButton>(QStringLiteral("optPunct_1")))}) {
        w->setFocus();
        // Qt dialogs normally answer Return by pressing their default button, which here would
        // save; the key must move the focus on instead.
        QTest::keyClick(w, Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible()) << w->objectName().toStdString();
        EXPECT_FALSE(w->hasFocus()) << w->objectName().toStdString();
    }
    EXPECT_EQ(option("Line1"), "Old");
}

TEST_F(ReportPreferences, WithoutAnyPrinterTheWindowOpensQuietlySayingNoPrinter)
{
    if (!InstalledPrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer installed";
    QFile::remove(programFile("ztprint.mem"));
    // Together with the removed file this leaves no remembered and no current printer. The source
    // is replaced for the whole process, so it is cleared right after opening, before any check.
    setCurrentPrinterSource([] { return std::optional<PrinterIdentity>(); });
    open(); // any box shown here fails the test
    setCurrentPrinterSource({});
    for (const char *name : {"cboRptPrinter", "cboLblPrinter"}) {
        auto *list = ctl<QComboBox>(name);
        EXPECT_EQ(list->currentText(), "no printer") << name;
        EXPECT_FALSE(list->isEnabled()) << name;
    }
    ctl<QPushButton>("cmdOk")->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(memoryLines().mid(0, 7), (QStringList{"", "", "", "", "", "", "1"}));
}

} // namespace
} // namespace zt::test
