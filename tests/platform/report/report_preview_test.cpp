// Pages kept in a spool file come back as they were drawn, and the preview
// window reads and draws only the pages on screen while it is driven from
// the keyboard (page moves, a typed page number, zoom).
#include "report_test_util.h"

#include "platform/report/page_spool.h"
#include "platform/report/renderer.h"
#include "platform/report/report_preview.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QTest>

using namespace zt;
using namespace zt::report;

namespace {

ReportData numberedLines(int count)
{
    ReportData d;
    d.params.set("Title", "Spooled");
    for (int i = 0; i < count; ++i)
        d.rows.append(test::plainLine(QStringLiteral("Line %1 Größe ½ \"quoted\"").arg(i)));
    return d;
}

TEST(PageSpool, GivesBackEveryPageAsDrawn)
{
    const Layout layout = readLayout(test::shippedLayout("ZTSimple"));
    const ReportData data = numberedLines(400);
    RenderOptions options;
    options.title = "Spooled";
    const RenderedReport whole = renderReport(layout, data, options);
    PageSpool pages("Spooled");
    ASSERT_EQ(renderReport(layout, data, options, pages), whole.pages.size());
    ASSERT_GT(pages.pageCount(), 3);
    EXPECT_EQ(pages.pageLayout(), whole.pageLayout);
    // Read in no particular order: each page is found by where it starts.
    for (int n : {pages.pageCount() - 1, 0, 2, 1, 2}) {
        const QList<PageItem> got = pages.page(n).items, want = whole.pages.at(n).items;
        ASSERT_EQ(got.size(), want.size()) << "page " << n;
        for (qsizetype i = 0; i < got.size(); ++i) {
            const PageItem &a = got.at(i), &b = want.at(i);
            EXPECT_TRUE(a.kind == b.kind && a.rect == b.rect && a.text == b.text && a.fontFamily == b.fontFamily
                        && a.pointSize == b.pointSize && a.bold == b.bold && a.monospace == b.monospace
                        && a.alignment == b.alignment && a.lineWidth == b.lineWidth)
                << "page " << n << " item " << i << ": " << a.text.toStdString();
        }
    }
    EXPECT_TRUE(pages.page(pages.pageCount()).items.isEmpty());
    EXPECT_EQ(pages.toRenderedReport().pages.size(), whole.pages.size());
}

class Preview : public ::testing::Test
{
protected:
    void SetUp() override
    {
        renderReport(readLayout(test::shippedLayout("ZTSimple")), numberedLines(6000), {}, pages);
        ASSERT_GT(pages.pageCount(), 60);
        preview = std::make_unique<ReportPreview>(pages, &printer);
        preview->resize(800, 600);
        preview->show();
        preview->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(preview.get()));
        pageBox = preview->findChild<QLineEdit *>("pageBox");
        zoomText = preview->findChild<QLabel *>("zoomText");
        ASSERT_TRUE(pageBox && zoomText);
    }

    // Paints the window as the screen would and gives the pages read so far.
    int readAfterPainting()
    {
        preview->grab();
        return pages.pagesRead();
    }

    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    }

    PageSpool pages;
    QPrinter printer;
    std::unique_ptr<ReportPreview> preview;
    QLineEdit *pageBox = nullptr;
    QLabel *zoomText = nullptr;
};

TEST_F(Preview, ReadsOnlyThePagesOnScreenAsItIsDrivenFromTheKeyboard)
{
    EXPECT_EQ(preview->windowTitle(), "Report");
    EXPECT_EQ(preview->pageCount(), pages.pageCount());
    EXPECT_EQ(preview->currentPage(), 1);
    EXPECT_EQ(pageBox->text(), "1");
    const int opened = readAfterPainting();
    EXPECT_GE(opened, 1);
    EXPECT_LE(opened, 2);

    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(preview->currentPage(), pages.pageCount());
    EXPECT_EQ(pageBox->text(), QString::number(pages.pageCount()));
    EXPECT_LE(readAfterPainting() - opened, 2);

    key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(preview->currentPage(), 1);
    const int before = readAfterPainting();
    key(Qt::Key_PageDown);
    key(Qt::Key_PageDown);
    EXPECT_GT(preview->currentPage(), 1);
    EXPECT_LE(readAfterPainting() - before, 2);

    // A page number typed in the page box and Enter goes there.
    pageBox->setFocus();
    pageBox->selectAll();
    QTest::keyClicks(pageBox, "37");
    QTest::keyClick(pageBox, Qt::Key_Return);
    EXPECT_EQ(preview->currentPage(), 37);
    EXPECT_EQ(pageBox->text(), "37");

    // Zoom in and out from the keyboard; the page on screen stays.
    const qreal fitted = preview->zoom();
    const QString shown = zoomText->text();
    key(Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_NEAR(preview->zoom(), fitted * 1.25, 1e-9);
    EXPECT_NE(zoomText->text(), shown);
    EXPECT_EQ(preview->currentPage(), 37);
    key(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_NEAR(preview->zoom(), fitted, 1e-9);
    EXPECT_EQ(zoomText->text(), shown);

    // Every page was passed on the way; only a handful were ever read.
    EXPECT_LE(readAfterPainting(), 16);
}

TEST_F(Preview, FitsAPageOrItsWidthAndKeepsItWhenResized)
{
    const QSizeF paper = pages.pageLayout().fullRectPoints().size();
    preview->fitToPage();
    const qreal whole = preview->zoom();
    EXPECT_LT(paper.height() * whole, preview->height());
    preview->fitToWidth();
    EXPECT_GT(preview->zoom(), whole);
    EXPECT_LT(paper.width() * preview->zoom(), preview->width());
    EXPECT_GT(paper.width() * preview->zoom(), preview->width() * 0.8);
    const qreal wide = preview->zoom();
    preview->resize(1000, 600);
    QApplication::processEvents();
    EXPECT_GT(preview->zoom(), wide);
}

} // namespace
