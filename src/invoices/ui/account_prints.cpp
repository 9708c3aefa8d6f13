#include "invoices/ui/account_prints.h"

#include "core/connections.h"
#include "core/error_reporter.h"
#include "core/workstation_options.h"
#include "invoices/invoice_run.h"
#include "invoices/statement/statement_builder.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/prompt/prompter.h"
#include "reports/engine/report_parameters.h"
#include "reports/engine/report_runner.h"
#include "reports/engine/report_state.h"
#include "reports/engine/report_work_db.h"
#include "shell/ui/menu_commands.h"

#include <QApplication>

#include <functional>

namespace zt {

namespace {

// A step of the print: a failure is shown as "Error: " and its description,
// and the print goes on with its next step.
void Step(const std::function<void()> &step)
{
    try {
        step();
    } catch (const std::exception &) {
        ShowErrorMessage(runErrorOf(std::current_exception()));
    }
}

} // namespace

void PrintAccountReport(qint32 familyNo, int mode)
{
    if (!gDataDB || !reports::gRptDB)
        return;
    const bool statement = mode == kStatementInvoice;
    const QString layout = statement ? QStringLiteral("ZTInvoiceMultiple")
        : gHistSortOrder == 1        ? QStringLiteral("ZTTranHistoryByDate")
                                     : QStringLiteral("ZTTranHistory");
    const QString title = statement ? QStringLiteral(" ") : QStringLiteral("History Transactions");
    if (!BuildAccountReport(*gDataDB, *reports::gRptDB, familyNo, mode)) {
        ui::msgBox(QStringLiteral("Problem getting account information"));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool shown = false;
    TakenInvoiceNumbers numbered;
    const auto show = [&] {
        // The club's return address on a statement is indented as its address block is.
        reports::gInvAddressIndent = statement
            ? gDataDB->scalar(QStringLiteral("SELECT COALESCE(invoice_addressindent, 0) FROM OPTIONS")).toInt()
            : 0;
        QString teamLine;
        reports::gSetReportParameters(title, QStringLiteral(" "), teamLine, {}, {}, {}, false, false, 0, false, false);
        reports::gInvAddressIndent = 0;
        return reports::RunReport({.layoutPath = reports::ReportLayoutPath(layout),
                                   .invoiceLineOrder = statement ? std::optional<int>(gInvSortOrder) : std::nullopt});
    };
    Step([&] {
        // A statement's number is taken before it is shown and goes back
        // when it cannot be shown.
        shown = statement ? ShowNumberedStatements(*gDataDB, *reports::gRptDB, show, &numbered) : show();
    });
    reports::gInvAddressIndent = 0;
    QApplication::restoreOverrideCursor();
    // The account carries the day of the last report shown for it.
    if (!shown)
        return;
    Step([&] { StampShownStatements(*gDataDB, {familyNo}, QDate::currentDate(), numbered); });
    commandRegistry().reportDataChanged({DataChange::Kind::AccountFields, familyNo});
}

} // namespace zt
