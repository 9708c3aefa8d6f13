// The printer choices of this workstation in "ztprint.mem": reading, the
// first start without the file, and the round trip.
#include "shell/ui/printer_choice.h"

#include "core/printer_state.h"
#include "core/state_reset.h"
#include "platform/prompt/scripted_prompter.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace zt;

namespace {

// Drives the reading and saving of the printer choices through the memory file on disk and the
// global printer variables. The file holds seven lines ended by CR LF: name, port and driver of
// the report printer, the same three for the label printer, then the number of copies. The current
// printer comes from a replaceable function, so the tests need no installed printer. File and
// globals outlive a single test, which is why the fixture clears both before and after.
class PrinterChoiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetGlobals();
        QFile::remove(PrinterMemoryPath());
        setCurrentPrinterSource([] { return std::optional<PrinterIdentity>({"Office Laser", "", "CUPS"}); });
    }
    void TearDown() override
    {
        setCurrentPrinterSource({});
        QFile::remove(PrinterMemoryPath());
        resetGlobals();
    }
    static void writeMem(const QByteArray &bytes)
    {
        // The QFile closes when the helper returns, so the bytes are on disk before the loader
        // reads them.
        QFile f(PrinterMemoryPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray readMem()
    {
        QFile f(PrinterMemoryPath());
        // A fatal ASSERT can be used only in a function returning void, so this helper reports
        // with EXPECT.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    ui::ScriptedPrompter prompts;
    ui::ScopedPrompter scoped{prompts};
};

TEST_F(PrinterChoiceTest, WithoutTheFileBothPrintersAreTheCurrentOneAndTheFileIsWritten)
{
    gRptCopies = 4;
    gGetZTPrinterInfo();
    EXPECT_EQ(gRptPrinter, QStringLiteral("Office Laser"));
    EXPECT_EQ(gLblPrinter, QStringLiteral("Office Laser"));
    EXPECT_EQ(gRptPrinterDriver, QStringLiteral("CUPS"));
    EXPECT_EQ(gRptCopies, 1);
    // An empty port still takes its line, because the values are known by position. The number has
    // a blank on each side.
    EXPECT_EQ(readMem(), QByteArray("Office Laser\r\n\r\nCUPS\r\nOffice Laser\r\n\r\nCUPS\r\n 1 \r\n"));
}

TEST_F(PrinterChoiceTest, CopiesLine)
{
    struct Case
    {
        const char *line;
        qint16 copies;
    };
    // Halves round to the even number, so 2.5 gives 2 and 3.5 gives 4. Text after a leading number
    // is ignored, zero or no number gives 1, and a negative number is kept.
    const Case cases[] = {
        {"0", 1}, {"abc", 1}, {"", 1}, {"  3  ", 3}, {"2.5", 2}, {"3.5", 4}, {"-2", -2}, {"7 copies", 7},
    };
    for (const Case &c : cases) {
        // No case expects 9, so a value that was merely left over fails the comparison.
        gRptCopies = 9;
        writeMem(QByteArray("R\r\n\r\nCUPS\r\nL\r\n\r\nCUPS\r\n") + c.line + "\r\n");
        gGetZTPrinterInfo();
        EXPECT_EQ(gRptCopies, c.copies) << c.line;
    }
}

TEST_F(PrinterChoiceTest, ShortFileKeepsWhatItDoesNotName)
{
    gLblPrinter = QStringLiteral("Label Writer");
    gRptCopies = 2;
    // Three lines cover the report printer only. The label printer and the copies keep their
    // values, unlike a missing file, which sets the copies to 1.
    writeMem("  Front Desk  \r\nlpt\r\nCUPS\r\n");
    gGetZTPrinterInfo();
    EXPECT_EQ(gRptPrinter, QStringLiteral("Front Desk"));
    EXPECT_EQ(gRptPrinterPort, QStringLiteral("lpt"));
    EXPECT_EQ(gLblPrinter, QStringLiteral("Label Writer"));
    EXPECT_EQ(gRptCopies, 2);
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(PrinterChoiceTest, SaveAndReadGiveBackTheSameValues)
{
    gRptPrinter = QStringLiteral("Front Desk");
    gRptPrinterDriver = QStringLiteral("CUPS");
    gLblPrinter = QStringLiteral("Label Writer");
    gLblPrinterDriver = QStringLiteral("CUPS");
    gRptCopies = 3;
    gSaveZTPrinterInfo();
    EXPECT_EQ(readMem(), QByteArray("Front Desk\r\n\r\nCUPS\r\nLabel Writer\r\n\r\nCUPS\r\n 3 \r\n"));

    // Empties the globals, so the values compared below can only come from the file.
    resetGlobals();
    gGetZTPrinterInfo();
    EXPECT_EQ(gRptPrinter, QStringLiteral("Front Desk"));
    EXPECT_EQ(gRptPrinterPort, QString());
    EXPECT_EQ(gRptPrinterDriver, QStringLiteral("CUPS"));
    EXPECT_EQ(gLblPrinter, QStringLiteral("Label Writer"));
    EXPECT_EQ(gLblPrinterDriver, QStringLiteral("CUPS"));
    EXPECT_EQ(gRptCopies, 3);
}

TEST_F(PrinterChoiceTest, NoPrinterInstalledLeavesTheChoicesEmptyWithoutAWord)
{
    setCurrentPrinterSource([] { return std::optional<PrinterIdentity>(); });
    gRptPrinter = QStringLiteral("Old");
    gRptCopies = 5;
    gGetZTPrinterInfo();
    EXPECT_TRUE(prompts.shown().isEmpty());
    EXPECT_EQ(gRptPrinter, QString());
    EXPECT_EQ(gLblPrinter, QString());
    EXPECT_EQ(gRptCopies, 1);
    EXPECT_FALSE(QFile::exists(PrinterMemoryPath())) << "the first printer installed is taken up later";
}

} // namespace
