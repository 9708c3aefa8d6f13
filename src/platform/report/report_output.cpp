#include "platform/report/report_output.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>

namespace zt::report {

void paintPage(QPainter &painter, const Page &page)
{
    const qreal f = painter.device()->logicalDpiX() / 72.0;
    const qreal fy = painter.device()->logicalDpiY() / 72.0;
    auto scaled = [&](const QRectF &r) { return QRectF(r.x() * f, r.y() * fy, r.width() * f, r.height() * fy); };
    painter.save();
    for (const PageItem &it : page.items) {
        switch (it.kind) {
        case PageItem::Line: {
            QPen pen(Qt::black);
            pen.setWidthF(it.lineWidth * f);
            painter.setPen(pen);
            painter.drawLine(QPointF(it.rect.left() * f, it.rect.top() * fy),
                             QPointF(it.rect.right() * f, it.rect.bottom() * fy));
            break;
        }
        case PageItem::Box: {
            QPen pen(Qt::black);
            pen.setWidthF(it.lineWidth * f);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(scaled(it.rect));
            break;
        }
        case PageItem::Text: {
            QFont font(it.fontFamily);
            if (it.monospace)
                font.setStyleHint(QFont::TypeWriter);
            font.setPointSizeF(it.pointSize);
            font.setBold(it.bold);
            painter.setFont(font);
            painter.setPen(Qt::black);
            int flags = it.alignment | Qt::AlignTop | Qt::TextSingleLine;
            if (it.monospace)
                flags |= Qt::TextDontClip;
            painter.drawText(scaled(it.rect), flags, it.text);
            break;
        }
        }
    }
    painter.restore();
}

bool writePdf(const RenderedReport &report, const QString &path, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    {
        QPdfWriter writer(&file);
        writer.setTitle(report.title);
        writer.setCreator(QStringLiteral("Zentally"));
        writer.setResolution(600);
        QPageLayout layout = report.pageLayout;
        layout.setMinimumMargins(QMarginsF());
        layout.setMargins(QMarginsF());
        writer.setPageLayout(layout);
        QPainter painter;
        if (!painter.begin(&writer)) {
            file.cancelWriting();
            if (error)
                *error = QStringLiteral("The PDF file could not be started.");
            return false;
        }
        for (qsizetype i = 0; i < report.pages.size(); ++i) {
            if (i > 0)
                writer.newPage();
            paintPage(painter, report.pages.at(i));
        }
        painter.end();
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

void printReport(const RenderedReport &report, QPrinter &printer)
{
    printer.setFullPage(true);
    printer.setPageLayout(report.pageLayout);
    printer.setDocName(report.title);
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    int from = printer.fromPage() > 0 ? printer.fromPage() : 1;
    int to = printer.toPage() > 0 ? printer.toPage() : int(report.pages.size());
    to = std::min(to, int(report.pages.size()));
    for (int n = from; n <= to; ++n) {
        if (n > from)
            printer.newPage();
        paintPage(painter, report.pages.at(n - 1));
    }
    painter.end();
}

void choosePrinter(QPrinter &printer, const QString &printerName)
{
    if (!printerName.isEmpty()) {
        const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
        if (!info.isNull()) {
            printer.setPrinterName(info.printerName());
            return;
        }
    }
    const QPrinterInfo def = QPrinterInfo::defaultPrinter();
    if (!def.isNull())
        printer.setPrinterName(def.printerName());
}

QPrintPreviewDialog *createPreview(const RenderedReport &report, QPrinter *printer, QWidget *parent)
{
    printer->setFullPage(true);
    printer->setPageLayout(report.pageLayout);
    printer->setDocName(report.title);
    auto *dialog = new QPrintPreviewDialog(printer, parent);
    dialog->setWindowTitle(report.title.isEmpty() ? QStringLiteral("Report") : report.title);
    const RenderedReport copy = report;
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
                     [copy](QPrinter *p) { printReport(copy, *p); });
    return dialog;
}

} // namespace zt::report
