/*
 * Registers two window factories, each building its window only when called and parenting it to
 * the main frame. The preview factory renders a made-up report first, so it needs the ZTSimple
 * layout but no club data; the save dialog needs an open club database.
 */
#include "reports/ui/report_windows.h"

#include "core/connections.h"
#include "platform/report/page_spool.h"
#include "platform/report/report_preview.h"
#include "reports/engine/report_runner.h"
#include "reports/ui/memorized_reports.h"
#include "shell/ui/main_window.h"
#include "shell/ui/window_catalog.h"

#include <QPrinter>

namespace zt {

namespace {

// The preview window over a sample report of a few pages, owning its pages
// and printer as the report runner does for the time it is shown.
struct SamplePages
{
    SamplePages() : pages(QStringLiteral("Sample Report"))
    {
        report::ReportData data;
        data.params.set(QStringLiteral("Title"), QStringLiteral("Sample Report"));
        // Enough lines to run over several pages, so the preview has something to page through.
        for (int i = 1; i <= 200; ++i) {
            report::Record line;
            line.set(QStringLiteral("text_line"), QStringLiteral("Sample line %1").arg(i));
            data.rows.append(line);
        }
        const report::Layout layout = report::readLayout(reports::ReportLayoutPath(QStringLiteral("ZTSimple")));
        report::RenderOptions options;
        options.title = pages.title();
        report::renderReport(layout, data, options, pages);
    }
    report::PageSpool pages;
    QPrinter printer;
};

// The order of the bases matters: SamplePages comes first, so the pages and printer exist before
// ReportPreview receives them and are destroyed after it.
class SamplePreview : private SamplePages, public report::ReportPreview
{
public:
    explicit SamplePreview(QWidget *parent) : SamplePages(), report::ReportPreview(pages, &printer, parent) { }
};

} // namespace

void RegisterReportWindows()
{
    registerWindow({QStringLiteral("ReportPreview"),
                    [](frmMDI &frame) -> QWidget * { return new SamplePreview(&frame); },
                    {},
                    true});
    registerWindow({QStringLiteral("frmRptSaveCustom"),
                    [](frmMDI &frame) -> QWidget * {
                        // Tested at each opening, not at registration, since the dialog takes a
                        // reference to the database and reads its names while being built.
                        if (!gDataDB)
                            return nullptr;
                        return new reports::frmRptSaveCustom(*gDataDB, 1, QStringLiteral("Account Financials"), {},
                                                             QStringLiteral("Monthly balances"), &frame);
                    },
                    {}});
}

} // namespace zt
