#pragma once
// Helpers for the report tests: the shipped layouts, plain-report rows and
// the text pdftotext reads back from a PDF.
#include "platform/report/layout.h"
#include "platform/report/report_data.h"

#include <QDir>
#include <QProcess>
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

} // namespace zt::test
