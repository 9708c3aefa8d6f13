#pragma once
// The rendered form of a report: pages of positioned text, lines and boxes in
// points (1/72 inch) from the page's top-left corner. The renderer builds it
// once; the preview, the printer and the PDF writer all paint the same pages.
#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QString>

namespace zt::report {

struct PageItem
{
    enum Kind {
        Text,
        Line,
        Box
    };
    Kind kind = Text;
    QRectF rect; // Text and Box: the area; Line: from topLeft to bottomRight
    QString text;
    QString fontFamily;
    qreal pointSize = 9;
    bool bold = false;
    bool monospace = false;
    int alignment = 0; // Qt::Alignment flags
    qreal lineWidth = 0.5;
};

struct Page
{
    QList<PageItem> items;

    // The texts of the page's text items, in the order they were placed.
    QStringList texts() const;
};

struct RenderedReport
{
    QString title;
    QPageLayout pageLayout; // page size, orientation and margins
    QList<Page> pages;

    // Page width and height in points (orientation applied).
    QSizeF pageSizePoints() const;
};

} // namespace zt::report
