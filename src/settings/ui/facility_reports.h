#pragma once
// The two plain reports of the facility and invoice set-up window: the
// facilities with their return-address names and payees, and the invoice
// categories followed by the invoice return address and parameters as the
// window shows them. The builders give the line list (column 0 text,
// column 1 bold); the print functions hand it to the plain report.
#include "platform/array/grid_array.h"

#include <QString>

namespace zt::settings {

// What the category report takes from the window besides the category list.
struct InvoiceReportFields
{
    QString returnLines[4];
    QString triggerAmount;
    QString salesTax;
    QString invoiceNumber;
    bool showInvoiceNumber = false;
    bool twoPayables = false;
};

// Lines of the facility report from a facility list (rows 1.., columns 0-4).
GridArray FacilityReportLines(const GridArray &facilities, bool twoPayables);
// The 23 lines of the category report from a category list (rows 1-5).
GridArray InvoiceCategoryReportLines(const GridArray &categories, const InvoiceReportFields &fields);

// Print through the plain report, titled by the report language's phrase;
// false when the user abandoned the report at an error (the set-up window
// then closes).
bool CreateFacilityReport(const GridArray &facilities, bool twoPayables);
bool CreateInvoiceCatReport(const GridArray &categories, const InvoiceReportFields &fields);

} // namespace zt::settings
