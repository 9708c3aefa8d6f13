#pragma once
// The account browser's prints of one account: its statement on the invoice
// layout, or its history report.
#include <QtGlobal>

namespace zt {

// Prints the statement (mode 1, kStatementInvoice) or the history report
// (mode 2, kStatementHistory) of account `familyNo` of the open club and,
// once the report was shown, stamps the account with today's invoice date.
// A statement takes its invoice number as it is shown, and gives it back
// when it cannot be shown (ShowNumberedStatements).
// The history layout follows gHistSortOrder: 1 by posting date, anything
// else by category.
void PrintAccountReport(qint32 familyNo, int mode);

} // namespace zt
