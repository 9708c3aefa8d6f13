// Pages kept in a spool file come back as they were drawn, and the preview
// window reads and draws only the pages on screen while it is driven from
// the keyboard (page moves, a typed page number, zoom). Printing from it
// goes through the print dialog as a user fills it in: the pages, copies and
// order chosen there are those that land in the PDF file.
#include "report_test_util.h"

#include "platform/prompt/scripted_prompter.h"
#include "platform/report/page_spool.h"
#include "platform/report/renderer.h"
#include "platform/report/report_output.h"
#include "platform/report/report_preview.h"
#include "support/modal_script.h"
#include "support/peak_memory.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <iostream>
#include <optional>

#include <sys/stat.h>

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
    explicit Preview(int lines = 6000) : m_lines(lines) { }

    void SetUp() override
    {
        renderReport(readLayout(test::shippedLayout("ZTSimple")), numberedLines(m_lines), {}, pages);
        ASSERT_GT(pages.pageCount(), 60);
        preview = std::make_unique<ReportPreview>(pages, &printer);
        // As wide as its tool bar, whose every button is then on screen.
        preview->resize(std::max(800, preview->findChild<QToolBar *>()->sizeHint().width()), 600);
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

    // Clicks the tool bar button that says `text`.
    void click(const QString &text)
    {
        for (QToolButton *b : preview->findChildren<QToolButton *>()) {
            if (b->text() == text && b->isVisible()) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        }
        ADD_FAILURE() << "no button " << text.toStdString() << preview->width() << " "
                      << preview->findChild<QToolBar *>()->width() << " "
                      << preview->findChild<QToolBar *>()->sizeHint().width();
    }

    // Types `text` in the page box and presses Enter.
    void typePage(const QString &text)
    {
        QTest::mouseClick(pageBox, Qt::LeftButton);
        QTest::keyClick(pageBox, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(pageBox, Qt::Key_Delete);
        QTest::keyClicks(pageBox, text);
        QTest::keyClick(pageBox, Qt::Key_Return);
    }

    int scrolledTo() const { return preview->findChild<QAbstractScrollArea *>()->verticalScrollBar()->value(); }

    int m_lines;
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

    // Zoom in and out from the keyboard, a step at a time; the page on screen stays.
    const qreal fitted = preview->zoom();
    const QString shown = zoomText->text();
    key(Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_GT(preview->zoom(), fitted);
    EXPECT_NE(zoomText->text(), shown);
    EXPECT_EQ(preview->currentPage(), 37);
    key(Qt::Key_Minus, Qt::ControlModifier);
    key(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_LT(preview->zoom(), fitted);
    EXPECT_EQ(preview->currentPage(), 37);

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
    preview->resize(preview->width() + 200, 600);
    QApplication::processEvents();
    EXPECT_GT(preview->zoom(), wide);
}

// At the largest zoom a page drawn whole would take over a hundred MB: the
// preview keeps what it has drawn within a size, so paging through the
// report there takes no more memory than at any other zoom.
TEST_F(Preview, PagingAtTheLargestZoomKeepsItsMemory)
{
    for (int i = 0; i < 12; ++i)
        key(Qt::Key_Plus, Qt::ControlModifier);
    ASSERT_EQ(zoomText->text(), "600%");
    test::PeakMemory peak;
    if (!peak.ok())
        GTEST_SKIP() << "the system does not let the peak memory be measured";
    for (int i = 0; i < 40; ++i) {
        key(Qt::Key_PageDown);
        preview->grab();
    }
    EXPECT_GT(preview->currentPage(), 3);
    EXPECT_LT(peak.grownMb(), 100);
}

// In Whole Page view Page Down and Page Up go from one page's top to the
// next, however far the window is paged: no page is cut in two.
TEST_F(Preview, WholePageViewPagesPageByPage)
{
    typePage("3");
    click("Whole Page");
    EXPECT_EQ(preview->currentPage(), 3);
    typePage("1");
    for (int page = 2; page <= 32; ++page) {
        key(Qt::Key_PageDown);
        ASSERT_EQ(preview->currentPage(), page);
        ASSERT_EQ(pageBox->text(), QString::number(page));
    }
    // Where 31 presses have come is where the page box takes one: page 32 at the top.
    const int paged = scrolledTo();
    typePage("1");
    typePage("32");
    EXPECT_EQ(scrolledTo(), paged);
    for (int page = 31; page >= 1; --page) {
        key(Qt::Key_PageUp);
        ASSERT_EQ(preview->currentPage(), page);
    }
    EXPECT_EQ(scrolledTo(), 0);
}

// A number typed into the page box and left without Enter is not where the
// view is: every move by a button names the page then shown.
TEST_F(Preview, ThePageBoxNamesThePageShownAfterEveryMove)
{
    const QString last = QString::number(pages.pageCount());
    const struct
    {
        std::function<void()> move;
        QString shown;
    } moves[] = {
        {[this] { click("Last Page"); }, last},
        {[this] { click("Previous Page"); }, QString::number(pages.pageCount() - 1)},
        {[this] { click("First Page"); }, "1"},
        {[this] { click("Next Page"); }, "2"},
        {[this] { click("Last Page"); }, last},
    };
    for (const auto &m : moves) {
        SCOPED_TRACE(m.shown.toStdString());
        QTest::mouseClick(pageBox, Qt::LeftButton);
        QTest::keyClick(pageBox, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(pageBox, "50");
        m.move();
        QApplication::processEvents();
        EXPECT_EQ(QString::number(preview->currentPage()), m.shown);
        EXPECT_EQ(pageBox->text(), m.shown);
    }
    // Enter after a move goes to the page the box names.
    QTest::keyClick(pageBox, Qt::Key_Return);
    EXPECT_EQ(QString::number(preview->currentPage()), last);
}

// At a small zoom, where several pages share the window, Last Page shows the
// last page in the page box, and Next and Previous Page move from there.
TEST_F(Preview, LastPageAtASmallZoomIsTheLastPage)
{
    for (int i = 0; i < 7; ++i)
        key(Qt::Key_Minus, Qt::ControlModifier);
    ASSERT_LE(zoomText->text().chopped(1).toInt(), 25);
    const QString last = QString::number(pages.pageCount()), beforeLast = QString::number(pages.pageCount() - 1);
    click("Last Page");
    EXPECT_EQ(pageBox->text(), last);
    EXPECT_EQ(preview->currentPage(), pages.pageCount());
    click("Next Page");
    EXPECT_EQ(pageBox->text(), last);
    click("Previous Page");
    EXPECT_EQ(pageBox->text(), beforeLast);
    click("Next Page");
    EXPECT_EQ(pageBox->text(), last);
    click("First Page");
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(pageBox->text(), last);
}

// A report of a few hundred pages, driven by the tool bar's buttons at a
// zoom where a dozen pages share the window, at one where two do and at the
// paper's own size: the page box names the page at the top of the window,
// and First, Previous, Next and Last Page move from it by one page.
class PreviewOfALongReport : public Preview
{
protected:
    PreviewOfALongReport() : Preview(21000) { }

    // Clicks Zoom In or Zoom Out until the zoom reads `percent`.
    void zoomTo(int percent)
    {
        for (int i = 0; i < 20 && zoomText->text() != QStringLiteral("%1%").arg(percent); ++i)
            click(zoomText->text().chopped(1).toInt() < percent ? QStringLiteral("Zoom In")
                                                                : QStringLiteral("Zoom Out"));
        ASSERT_EQ(zoomText->text(), QStringLiteral("%1%").arg(percent));
    }

    // What the page box says, as "N of M".
    QString pageBoxSays() const
    {
        return pageBox->text() + QLatin1Char(' ') + preview->findChild<QLabel *>("pageOf")->text().trimmed();
    }

    // The page drawn at the top of the window, from the picture: the top edge
    // of the page area crosses the sheet of that page or the gap above it,
    // and the sheet is drawn white where it is said to be.
    int pageAtTop()
    {
        auto *area = preview->findChild<QAbstractScrollArea *>();
        const QImage shot = area->viewport()->grab().toImage();
        // The gap between two sheets, which belongs to the page below it.
        const int gap = preview->pageRect(2).top() - preview->pageRect(1).bottom() - 1;
        for (int page = 1; page <= preview->pageCount(); ++page) {
            const QRect sheet = preview->pageRect(page);
            if (page < preview->pageCount() && preview->pageRect(page + 1).top() - gap <= 0)
                continue;
            const QPoint inside = QPoint(sheet.center().x(), std::max(sheet.top(), 0) + 1);
            EXPECT_EQ(shot.pixelColor(inside), QColor(Qt::white)) << "page " << page << " is not drawn where it is";
            if (sheet.top() > 1) {
                EXPECT_NE(shot.pixelColor(sheet.center().x(), sheet.top() - 2), QColor(Qt::white));
            }
            return page;
        }
        return 0;
    }
};

TEST_F(PreviewOfALongReport, PageButtonsMoveOnePageFromThePageAtTheTopAtEveryZoom)
{
    const int count = pages.pageCount();
    ASSERT_GE(count, 200);
    ASSERT_LE(count, 600);
    const QString of = QStringLiteral(" of %1").arg(count);
    for (const int percent : {8, 25, 100}) {
        SCOPED_TRACE(percent);
        zoomTo(percent);
        const qreal sheet = pages.pageLayout().fullRectPoints().height() * preview->zoom();
        const int shown = preview->findChild<QAbstractScrollArea *>()->viewport()->height();
        // How many pages share the window: many at 8%, two or more at 25%, part of one at 100%.
        if (percent == 8) {
            EXPECT_GT(shown / sheet, 4);
        }
        if (percent == 100) {
            EXPECT_LT(shown / sheet, 1);
        }

        click(QStringLiteral("Last Page"));
        EXPECT_EQ(pageBoxSays(), QString::number(count) + of);
        EXPECT_EQ(pageAtTop(), count);
        for (int page = count - 1; page >= count - 3; --page) {
            click(QStringLiteral("Previous Page"));
            EXPECT_EQ(pageBoxSays(), QString::number(page) + of);
            EXPECT_EQ(pageAtTop(), page);
        }
        click(QStringLiteral("Next Page"));
        EXPECT_EQ(pageBoxSays(), QString::number(count - 2) + of);
        EXPECT_EQ(pageAtTop(), count - 2);

        click(QStringLiteral("First Page"));
        EXPECT_EQ(pageBoxSays(), QStringLiteral("1") + of);
        EXPECT_EQ(pageAtTop(), 1);
        click(QStringLiteral("Previous Page"));
        EXPECT_EQ(pageBoxSays(), QStringLiteral("1") + of);
        EXPECT_EQ(pageAtTop(), 1);
        for (int page = 2; page <= 4; ++page) {
            click(QStringLiteral("Next Page"));
            EXPECT_EQ(pageBoxSays(), QString::number(page) + of);
            EXPECT_EQ(pageAtTop(), page);
        }
        // A page typed in the box comes to the top; Next goes on from it.
        typePage(QString::number(count / 2));
        EXPECT_EQ(pageAtTop(), count / 2);
        click(QStringLiteral("Next Page"));
        EXPECT_EQ(pageBoxSays(), QString::number(count / 2 + 1) + of);
        EXPECT_EQ(pageAtTop(), count / 2 + 1);
        click(QStringLiteral("Last Page"));
        click(QStringLiteral("Next Page"));
        EXPECT_EQ(pageBoxSays(), QString::number(count) + of);
        EXPECT_EQ(pageAtTop(), count);
    }
}

// A page number the report has no page for is refused: the window stays
// where it is and the box shows its page again.
TEST_F(Preview, ATypedPageTheReportHasNotIsRefused)
{
    typePage("5");
    ASSERT_EQ(preview->currentPage(), 5);
    const int at = scrolledTo();
    for (const QString &typed :
         {QStringLiteral("0"), QString::number(pages.pageCount() + 1), QStringLiteral("999999999"), QString()}) {
        typePage(typed);
        EXPECT_EQ(pageBox->text(), "5") << typed.toStdString();
        EXPECT_EQ(preview->currentPage(), 5) << typed.toStdString();
        EXPECT_EQ(scrolledTo(), at) << typed.toStdString();
    }
    // The box keeps the focus for another number.
    EXPECT_TRUE(pageBox->hasFocus());
    EXPECT_EQ(pageBox->selectedText(), "5");
    QTest::keyClicks(pageBox, QString::number(pages.pageCount()));
    QTest::keyClick(pageBox, Qt::Key_Return);
    EXPECT_EQ(preview->currentPage(), pages.pageCount());
}

// What a user sets in the print dialog; what is left unset stays as the
// dialog shows it.
struct PrintChoices
{
    QString file{}; // the PDF file, typed in the upper part
    // Under "Options >>":
    int from = 0, to = 0; // "Pages from" ... "to"
    int copies = 0;
    std::optional<bool> collate{}, reverse{};
};

// What the print dialog showed under "Options >>" when it opened.
struct OptionsShown
{
    bool allPages = false;
    int copies = 0;
    bool reverse = false;
};

template <class W> W *dialogChild(QDialog &dialog, const char *name)
{
    W *w = dialog.findChild<W *>(QLatin1String(name));
    if (!w)
        ADD_FAILURE() << "the print dialog has no " << name;
    return w;
}

QPushButton *dialogButton(QDialog &dialog, const QString &text)
{
    for (QPushButton *b : dialog.findChildren<QPushButton *>())
        if (b->text().startsWith(text) && b->isVisible())
            return b;
    ADD_FAILURE() << "the print dialog has no button " << text.toStdString();
    return nullptr;
}

void typeNumber(QSpinBox *box, int value)
{
    if (!box)
        return;
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, QString::number(value));
}

void setTicked(QCheckBox *box, bool ticked)
{
    if (box && box->isChecked() != ticked)
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
}

// Fills in the print dialog as the user does and presses Print.
void fillPrintDialog(QDialog &dialog, const PrintChoices &c, OptionsShown *shown)
{
    ASSERT_NE(qobject_cast<QPrintDialog *>(&dialog), nullptr);
    auto *printers = dialogChild<QComboBox>(dialog, "printers");
    auto *file = dialogChild<QLineEdit>(dialog, "filename");
    ASSERT_TRUE(printers && file);
    const int pdf = printers->findText("Print to File (PDF)");
    ASSERT_GE(pdf, 0);
    printers->setCurrentIndex(pdf);
    QTest::mouseClick(file, Qt::LeftButton);
    QTest::keyClick(file, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(file, c.file);
    auto *all = dialogChild<QRadioButton>(dialog, "printAll");
    auto *copies = dialogChild<QSpinBox>(dialog, "copies");
    auto *reverse = dialogChild<QCheckBox>(dialog, "reverse");
    ASSERT_TRUE(all && copies && reverse);
    if (shown)
        *shown = {all->isChecked(), copies->value(), reverse->isChecked()};
    if (c.from || c.copies || c.collate || c.reverse) {
        QTest::mouseClick(dialogButton(dialog, "&Options >>"), Qt::LeftButton);
        if (c.from) {
            auto *range = dialogChild<QRadioButton>(dialog, "printRange");
            ASSERT_TRUE(range && range->isVisible());
            QTest::mouseClick(range, Qt::LeftButton, {}, QPoint(5, range->height() / 2));
            typeNumber(dialogChild<QSpinBox>(dialog, "from"), c.from);
            typeNumber(dialogChild<QSpinBox>(dialog, "to"), c.to);
        }
        if (c.copies)
            typeNumber(copies, c.copies);
        if (c.collate) {
            auto *collate = dialogChild<QCheckBox>(dialog, "collate");
            ASSERT_TRUE(collate && collate->isVisible());
            setTicked(collate, *c.collate);
        }
        if (c.reverse)
            setTicked(reverse, *c.reverse);
    }
    QTest::mouseClick(dialogButton(dialog, "&Print"), Qt::LeftButton);
}

class PreviewPrinting : public Preview
{
protected:
    void SetUp() override
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        Preview::SetUp();
        // Each page is known by the first numbered line on it.
        for (int n = 0; n < pages.pageCount(); ++n)
            pageOfLine.insert(firstLine(pages.page(n).texts().join('\n')), n + 1);
    }

    static int firstLine(const QString &text)
    {
        static const QRegularExpression line(QStringLiteral("Line (\\d+)"));
        return line.match(text).captured(1).toInt();
    }

    // Ctrl+P in the preview, the dialog filled in with `c`; the report pages
    // (1-based) the PDF file then holds, in its order.
    QList<int> print(const PrintChoices &c, OptionsShown *shown = nullptr)
    {
        test::ModalScript dialogs;
        dialogs.then([&](QDialog &d) { fillPrintDialog(d, c, shown); });
        // Back in the preview after the last print's dialog.
        preview->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(preview.get()));
        QTest::keyClick(preview.get(), Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(dialogs.opened().size(), 1);
        QList<int> printed;
        const QStringList texts = test::pdfText(c.file).split(QChar('\f'), Qt::SkipEmptyParts);
        for (const QString &text : texts)
            if (!text.trimmed().isEmpty())
                printed.append(pageOfLine.value(firstLine(text)));
        return printed;
    }

    static QList<int> pagesFromTo(int from, int to)
    {
        QList<int> list;
        for (int n = from; n <= to; ++n)
            list.append(n);
        return list;
    }

    test::TempDir dir;
    QHash<int, int> pageOfLine;
};

// A range chosen for one print applies to that print alone: the next one,
// with the options left folded, prints every page, and its dialog shows
// "Print all" behind "Options >>".
TEST_F(PreviewPrinting, TheRangeChosenForOnePrintIsNotKeptForTheNext)
{
    EXPECT_EQ(print({.file = dir.file("range.pdf"), .from = 10, .to = 12}), pagesFromTo(10, 12));
    OptionsShown shown;
    EXPECT_EQ(print({.file = dir.file("all.pdf")}, &shown), pagesFromTo(1, pages.pageCount()));
    EXPECT_TRUE(shown.allPages);
}

// A report holds members' data: printed to a PDF file under the usual
// umask, the file is its owner's alone, as is one written straight to PDF.
TEST_F(PreviewPrinting, APdfFileIsItsOwnersAloneUnderTheUsualUmask)
{
    const mode_t umaskBefore = ::umask(022);
    const auto restore = qScopeGuard([&] { ::umask(umaskBefore); });
    const QString printed = dir.file("printed.pdf");
    EXPECT_EQ(print({.file = printed, .from = 1, .to = 1}), QList<int>{1});
    const QString written = dir.file("written.pdf");
    ASSERT_TRUE(writeReportPdf(readLayout(test::shippedLayout("ZTSimple")), numberedLines(10), {}, written));
    for (const QString &file : {printed, written}) {
        struct stat st
        { };
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0) << file.toStdString();
        EXPECT_EQ(st.st_mode & 0777, 0600u) << file.toStdString();
    }
}

// A report whose title holds a date with slashes ("as of 12/15/2026", the
// short date of some locales): the print job carries the title with dashes,
// the name the print dialog proposes for the file to print to (with the
// slashes it named folders that do not exist, and the dialog refused it).
TEST(PreviewPrintName, ATitleWithADatesSlashesNamesItsPrintJobWithDashes)
{
    const QString title = QStringLiteral("Account Balances as of 12/15/2026");
    PageSpool pages(title);
    renderReport(readLayout(test::shippedLayout("ZTSimple")), numberedLines(10), {}, pages);
    QPrinter printer;
    ReportPreview preview(pages, &printer);
    EXPECT_EQ(preview.windowTitle(), title);
    EXPECT_EQ(printer.docName(), "Account Balances as of 12-15-2026");
}

// Copies, collated or not, and the reverse order land in the PDF file as chosen.
TEST_F(PreviewPrinting, CopiesAndReverseOrderAreHonoured)
{
    struct Case
    {
        int copies;
        bool collate, reverse;
        QList<int> pages;
    };
    const Case cases[] = {
        {2, true, false, {10, 11, 12, 10, 11, 12}},
        {2, false, false, {10, 10, 11, 11, 12, 12}},
        {1, true, true, {12, 11, 10}},
        {2, true, true, {12, 11, 10, 12, 11, 10}},
        {3, false, true, {12, 12, 12, 11, 11, 11, 10, 10, 10}},
    };
    int n = 0;
    for (const Case &c : cases) {
        const QString file = dir.file(QStringLiteral("copies%1.pdf").arg(++n));
        EXPECT_EQ(
            print({.file = file, .from = 10, .to = 12, .copies = c.copies, .collate = c.collate, .reverse = c.reverse}),
            c.pages)
            << c.copies << " copies, collate " << c.collate << ", reverse " << c.reverse;
    }
    // The next print starts again from one copy in order.
    OptionsShown shown;
    EXPECT_EQ(print({.file = dir.file("again.pdf")}, &shown), pagesFromTo(1, pages.pageCount()));
    EXPECT_EQ(shown.copies, 1);
    EXPECT_FALSE(shown.reverse);
}

// A PDF file that cannot be written whole is said and not left behind half
// written.
TEST_F(PreviewPrinting, APdfFileThatCannotBeWrittenIsSaidAndLeftNoPart)
{
    ui::ScriptedPrompter prompts;
    ui::ScopedPrompter scoped(prompts);
    prompts.press(ui::Button::Ok);
    const QString file = dir.file("full.pdf");
    {
        test::FileSizeLimit full(4000);
        print({.file = file});
    }
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.shown().first().text,
              "The report could not be printed on " + QDir::toNativeSeparators(file) + ": File too large");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

} // namespace
