#pragma once
// Helpers for the report tests: the shipped layouts, plain-report rows and
// the text pdftotext reads back from a PDF.
#include "platform/report/layout.h"
#include "platform/report/report_data.h"

#include <QDir>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>

namespace zt::test {

inline QString shippedLayout(const QString &name)
{
    const QString root = qEnvironmentVariable("ZT_SOURCE_DIR", QStringLiteral(ZT_TEST_SOURCE_DIR));
    return QDir(root + QStringLiteral("/resources/reports")).filePath(name + QStringLiteral(".ztr"));
}

inline report::Record plainLine(const QString &text, bool bold = false, int lookAhead = 0)
{
    report::Record r;
    r.set("text_line", text);
    r.set("is_bold", bold);
    r.set("look_ahead", lookAhead);
    return r;
}

// The text of a PDF as pdftotext lays it out (pages separated by form feeds).
inline QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct Word
{
    QString text;
    QRectF box; // points from the sheet's top-left corner
};

struct PdfLayout
{
    QSizeF page;
    QList<Word> words; // first page
};

// Where pdftotext finds the words of a PDF's first page.
inline PdfLayout pdfLayout(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
             QStringLiteral("1"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    PdfLayout out;
    static const QRegularExpression page(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\""));
    const auto pm = page.match(html);
    if (pm.hasMatch())
        out.page = QSizeF(pm.captured(1).toDouble(), pm.captured(2).toDouble());
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out.words.append({m.captured(5),
                          QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                 QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return out;
}

} // namespace zt::test
