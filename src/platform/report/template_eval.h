#pragma once
// The values a report prints: references in text templates ("{ref}",
// "{ref:format}") resolved against the row being printed, the report's
// parameters, words and phrases, its totals and the page being drawn;
// conditions tested on them; the totals kept as rows go by.
#include "platform/report/layout.h"
#include "platform/report/renderer.h"
#include "platform/report/report_data.h"

#include <QHash>
#include <QVariant>

#include <optional>

namespace zt::report {

// What a template may ask of the page being drawn: "page.number",
// "page.count", "page.groupNumber", "page.groupCount" (the name given in
// lower case), and whether a group's heading repeats on a new page.
class PageReferences
{
public:
    virtual ~PageReferences() = default;
    // The value of `name`; nothing when it names no page value.
    virtual std::optional<QVariant> pageValue(const QString &name) const = 0;
    virtual bool continued() const = 0;
};

// A value in one of the layouts' formats ("money", "moneyCR", "date",
// "int", "number", "upper", "trim", or one of `formats`' named formats),
// plain text for an empty or unknown format.
QString applyFormat(const QVariant &v, const QString &format, const ValueFormats &formats);

class TemplateEvaluator
{
public:
    // `page` may be null where no page is drawn (page references give nothing).
    TemplateEvaluator(const Layout &layout, const ReportData &data, const RenderOptions &options,
                      const PageReferences *page);

    // The row that references without a prefix read from.
    void setRow(const Record &row) { m_row = &row; }

    QVariant resolve(const QString &ref);
    QString expand(const QString &text);
    bool test(const Condition &cond);

    // Adds the row to the running totals.
    void accumulate(const Record &row);
    // Puts the totals of a scope (a group's name; empty: the whole report)
    // back to their start, read from the scope's first row.
    void resetTotals(const QString &scope, const Record &firstRow);

private:
    QVariant totalValue(const QString &name);

    const Layout &L;
    const ReportData &D;
    const RenderOptions &O;
    const PageReferences *m_page;
    const Record *m_row = nullptr;
    QHash<QString, QVariant> m_totals;
};

} // namespace zt::report
