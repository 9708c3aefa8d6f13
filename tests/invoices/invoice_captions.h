#pragma once
// The English captions of the HTML invoice, as a new club's language rows hold them.
#include "invoices/html_invoice.h"

namespace zt::test {

inline InvoiceCaptions EnglishInvoiceCaptions()
{
    InvoiceCaptions c;
    c.referenceNumber = "Reference Number";
    c.pleasePayThisAmount = "Please Pay This Amount";
    c.noPaymentDue = "No Payment Due";
    c.postingDate = "Posting Date";
    c.previousBalance = "Previous Balance";
    c.addToEscrow = "Add to Escrow";
    c.account = "Account";
    c.athletes = "Athletes";
    c.group = "Group";
    c.birthDate = "BirthDate";
    c.home = "Home";
    c.office = "Office";
    c.fax = "Fax";
    c.category = "Category";
    c.description = "Description";
    c.charges = "Charges";
    c.credits = "Credits";
    c.summary = "Summary";
    c.balance = "Balance";
    c.due = "Due";
    c.totals = "Totals";
    return c;
}

} // namespace zt::test
