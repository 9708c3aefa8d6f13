#pragma once
// Lays a report out: sorts and groups the rows, places the bands of the
// layout page by page (headers, groups with keep-together and new pages,
// totals, label sheets, monospace plain lines with look-ahead and page
// breaks) and returns the pages. Needs no window and no printer.
#include "platform/report/layout.h"
#include "platform/report/page_model.h"
#include "platform/report/report_data.h"

#include <optional>

namespace zt::report {

struct RenderOptions
{
    QString title;                            // the report's title (report.title)
    bool groupPerPage = false;                // each first-level group starts a page
    std::optional<QList<SortKey>> sortOverride; // replaces the layout's record sort
};

RenderedReport renderReport(const Layout &layout, const ReportData &data, const RenderOptions &options = {});

// Expands a text template against a record and the report's rows (exposed for
// the engine's captions; page references give empty text here).
QString expandTemplate(const QString &text, const Record &row, const ReportData &data);

} // namespace zt::report
