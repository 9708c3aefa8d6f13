// Preview and printer place every text where the PDF file does: the pages
// carry the layout's margins in their positions, so no device may add them
// again. Measured on what each road writes (a printer set to PDF output).
#include "report_test_util.h"

#include "platform/report/page_spool.h"
#include "platform/report/renderer.h"
#include "platform/report/report_output.h"
#include "platform/report/report_preview.h"
#include "platform/ui/modal.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <QDialog>
#include <QPrinter>
#include <QTest>

using namespace zt;
using namespace zt::report;

namespace {

QRectF boxOf(const test::PdfLayout &l, const QString &text)
{
    for (const test::Word &w : l.words)
        if (w.text == text)
            return w.box;
    ADD_FAILURE() << text.toStdString() << " not found";
    return {};
}

class PrintPositions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ReportData d;
        d.params.set("Title", "Checkbook Accounts");
        d.words.set("l_Page", "Page");
        d.phrases.set("l_PrintedOn", "Printed");
        for (int i = 0; i < 40; ++i)
            d.rows.append(test::plainLine(QStringLiteral("Line%1 %2 RightEnd%1").arg(i).arg(QString(90, QChar('x')))));
        report = renderReport(readLayout(test::shippedLayout("ZTSimple")), d);
        ASSERT_TRUE(writePdf(report, dir.file("file.pdf")));
        reference = test::pdfLayout(dir.file("file.pdf"));
        ASSERT_FALSE(reference.words.isEmpty());
    }

    void expectSamePlaces(const test::PdfLayout &printed)
    {
        EXPECT_NEAR(printed.page.width(), reference.page.width(), 0.5);
        EXPECT_NEAR(printed.page.height(), reference.page.height(), 0.5);
        for (const QString &w : {QStringLiteral("Checkbook"), QStringLiteral("Line0"), QStringLiteral("RightEnd0"),
                                 QStringLiteral("RightEnd39"), QStringLiteral("Printed"), QStringLiteral("Page")}) {
            const QRectF want = boxOf(reference, w), got = boxOf(printed, w);
            EXPECT_NEAR(got.left(), want.left(), 1.0) << w.toStdString();
            EXPECT_NEAR(got.top(), want.top(), 1.0) << w.toStdString();
        }
        // Nothing runs past the right margin, and the footing keeps its distance from the bottom.
        for (const test::Word &w : printed.words)
            EXPECT_LE(w.box.right(), printed.page.width() - 36 + 0.5) << w.text.toStdString();
        EXPECT_GE(printed.page.height() - boxOf(printed, "Printed").bottom(), 20);
    }

    // The report's pages in a spool, as the program prints and previews them.
    std::unique_ptr<PageSpool> spooled() const
    {
        auto pages = std::make_unique<PageSpool>(report.title);
        pages->begin(report.pageLayout);
        for (const Page &page : report.pages)
            pages->addPage(Page(page));
        return pages;
    }

    test::TempDir dir;
    RenderedReport report;
    test::PdfLayout reference;
};

TEST_F(PrintPositions, PrintedPagesMatchThePdfFile)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.file("printed.pdf"));
    ASSERT_TRUE(printPages(*spooled(), printer));
    expectSamePlaces(test::pdfLayout(dir.file("printed.pdf")));
}

TEST_F(PrintPositions, PreviewPagesMatchThePdfFile)
{
    const std::unique_ptr<PageSpool> pages = spooled();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.file("previewed.pdf"));
    ReportPreview preview(*pages, &printer);
    preview.show();
    preview.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&preview));
    // Ctrl+P asks in the print dialog; OK there prints what the preview shows.
    int asked = 0;
    ui::ScopedModalDriver driver([&](QDialog &) {
        ++asked;
        return int(QDialog::Accepted);
    });
    QTest::keyClick(&preview, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(asked, 1);
    expectSamePlaces(test::pdfLayout(dir.file("previewed.pdf")));
}

} // namespace
