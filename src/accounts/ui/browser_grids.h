#pragma once
// The account browser's two grids: the column layouts of the account grid
// and of the lower grid's three views, and the texts of their computed cells.
#include "platform/grid/keyed_query_model.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

namespace zt {

class FrozenColumnsView;

// --- computed cells ------------------------------------------------------------

// The account's first names: both primary first names joined with " & ",
// then the second last name when it differs from the first (all proper-cased).
QString AccountFirstNamesText(const GridRow &row);
// The e-mail address invoices go to (primary, the mother's, or the
// secondary contact's, by the account's choices).
QString BillingEmailText(const GridRow &row);
// An escrow amount's text with two decimals at least and thousands
// separators (12.5 -> "12.50", -12345678.99 -> "-12,345,678.99").
QString EscrowText(const QVariant &stored);
// A charge or credit with two decimals and thousands commas; "0.00" when empty.
QString GridAmountText(const QVariant &stored);

// --- layouts -------------------------------------------------------------------

// The 17 columns of the account grid (3 frozen).
QList<GridColumn> FamilyGridColumns();
// The 18 columns of the athletes view (5 frozen); the optional columns
// follow gBrowseShowRegID, gBrowseShowBirthDate, gBrowseShowAges,
// gBrowseShowClassYear and gBrowseShowPrefName; ages count on `today`.
QList<GridColumn> AthleteGridColumns(const QDate &today = QDate::currentDate());
// The 7 columns of the transaction views; Category is the stored text in
// the history view (2) and the category's report name otherwise.
QList<GridColumn> TranGridColumns(int viewType);

// Lays `columns` out on `model` and `view`: `frozen` columns in the left
// pane, widths, hidden columns and the grid's look.
void ConfigureGrid(FrozenColumnsView &view, KeyedQueryModel &model, const QList<GridColumn> &columns, int frozen);

} // namespace zt
