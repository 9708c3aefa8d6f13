#pragma once
// The preview window of a report: its pages as they will print, one under
// another, with zoom, page moves and a Print button. Pages come from a
// spool and only those on screen are read and drawn (a few kept drawn at
// the current zoom), so a report of tens of thousands of pages opens and
// scrolls in the memory of a few.
//
// Keys: Page Up / Page Down and the arrows scroll (in Whole Page view Page
// Up / Page Down go page by page), Ctrl+Home / Ctrl+End go to the first and
// last page, a page number typed in the page box and Enter goes there (a
// number the report has no page for is refused), Ctrl++ / Ctrl+- zoom,
// Ctrl+P prints, Esc closes.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPrinter;

namespace zt::report {

class PageSpool;
class PageView;

class ReportPreview : public QDialog
{
    Q_OBJECT

public:
    // Shows `pages` (which must outlive the window) and prints them on
    // `printer`, set up for the report's paper here.
    ReportPreview(const PageSpool &pages, QPrinter *printer, QWidget *parent = nullptr);
    ~ReportPreview() override;

    int pageCount() const;
    // The page at the top of the window, 1-based: the page box shows it and
    // Previous and Next Page go one page on from it.
    int currentPage() const;
    // Scrolls page `page` (1-based, kept within the report) to the top.
    void goToPage(int page);
    // Where page `page` (1-based) is drawn in the window's page area.
    QRect pageRect(int page) const;
    // Screen pixels per point of paper, and that in percent of the paper's
    // own size on the screen (100%: as large as the sheet).
    qreal zoom() const;
    qreal zoomPercent() const;
    // One step up or down the zoom steps (8% to 600%).
    void zoomIn();
    void zoomOut();
    // Zoom so that a page's width, or a whole page, fits the window (kept
    // when the window is resized).
    void fitToWidth();
    void fitToPage();
    // Asks for the printer, the pages, copies and order in the print dialog
    // (each print starts from all pages, one copy, in order), then prints
    // with a progress window; false when the user cancelled or the printer
    // could not be started or the file written (then said in a message).
    bool print();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showCurrentPage();
    void goToTypedPage();

    const PageSpool &m_pages;
    QPrinter *m_printer;
    PageView *m_view;
    QLineEdit *m_pageBox;
    QLabel *m_pageOf;
    QLabel *m_zoomText;
};

} // namespace zt::report
