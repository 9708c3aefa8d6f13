#pragma once
// The pick-list loaders: they fill the multi-column drop-downs of a window
// from the code lists in memory (shell/globals.h), from the system database's
// reference tables or, for checkbook transfers, from the checkbook accounts.
// Each drop-down is found on the window by its fixed object name; an element
// n of a control array is named "<name>_<n>" (CSCboGroup_0 ... CSCboGroup_4,
// cboFacility_0, cboPayCode_0, cboInvCode_0, cboChkCat_0, cboChkCat_1); the
// single controls are cboTranDesc, CSCboCountry, CSCboState and CSCboLSC.
// A window without the named control makes the loader throw NumberedError
// (340 for a missing element, 424 for a missing single control).
#include "core/code_list_state.h"

#include <QList>
#include <QString>

#include <functional>

class QComboBox;
class QWidget;

namespace zt::db {
class Database;
}
namespace zt::ui {
class MultiColumnCombo;
}

namespace zt {

// Object names of the drop-downs the loaders fill.
inline const QString kGroupCombo = QStringLiteral("CSCboGroup");
inline const QString kFacilityCombo = QStringLiteral("cboFacility");
inline const QString kPayCodeCombo = QStringLiteral("cboPayCode");
inline const QString kInvCodeCombo = QStringLiteral("cboInvCode");
inline const QString kChkCatCombo = QStringLiteral("cboChkCat");
inline const QString kTranDescCombo = QStringLiteral("cboTranDesc");
inline const QString kCountryCombo = QStringLiteral("CSCboCountry");
inline const QString kStateCombo = QStringLiteral("CSCboState");
inline const QString kLSCCombo = QStringLiteral("CSCboLSC");

// The object name of element n of a control array: "<name>_<n>".
QString ControlElementName(const QString &name, int element);

// Every drop-down these loaders fill from the code lists in memory is filled
// again, from the lists as they stand, when the user opens it, steps it or
// types into it after its list was read anew (another workstation changed
// the club: platform/ui/refill_on_open.h, which also keeps the text typed
// into an editable box); the loader's rows are put in place of those it added,
// the window's own rows stay, and the choice is kept by its code (a
// checkbook category's by its pointer) where it still exists (else row 0 is
// chosen, and the window hears of the change).

// A plain drop-down a window fills itself from the code lists, its rows
// carrying their codes as item data: `fill` puts its rows in the emptied
// box now, and again the same way when the user opens, steps or types into
// it after one of `lists` was read anew. The choice is kept by its item data where it still
// exists; else the first row is chosen, and the window hears of the change.
void FillFromCodeLists(QComboBox &combo, const QList<CodeList> &lists, std::function<void(QComboBox &)> fill);

// A multi-column drop-down a window fills itself from the code lists: the
// rows `rows` makes (each as its columns) are appended now, and put again in
// their place, made anew, when the user opens the drop-down after one of
// `lists` was read anew; the window's own rows stay, and the choice is kept
// by the code in its column `keyColumn`, as for the loaders' rows.
void FillFromCodeLists(ui::MultiColumnCombo &combo, const QList<CodeList> &lists,
                       std::function<QList<QStringList>()> rows, int keyColumn = 0);

// The drop-down `name` (element < 0) or its element `element` on `window`.
// Throws NumberedError 424 / 340 when the window has no such control.
ui::MultiColumnCombo &PickList(QWidget &window, const QString &name, int element = -1);

// Group-code types, which are also the elements of CSCboGroup.
enum GroupType {
    GroupTypeGroup = 0,
    GroupTypeSubgroup = 1,
    GroupTypeSXGroup = 2,
    GroupTypeSXSubgroup = 3,
    GroupTypeSchoolYear = 4
};

// CSCboGroup elements 0 to 3 (0 to 4 with the school year): each gets the
// blank row " ; " and then the codes of its type as "Abbr;Desc", in the
// list's order; row 0 selected. Appends to what the drop-downs hold.
void LoadGroupCombos(QWidget &window, bool withSchoolYear);
// CSCboGroup element n alone, the same way.
void LoadGroupCombo(QWidget &window, int element);
// CSCboGroup elements 0 to 2 with a wider drop-down.
void LoadGroupCombos3(QWidget &window);

// cboFacility element: the blank row " ; " when `withBlank`, then every
// facility as "pool_abbr;pool_name". Row 0 selected, or the facility's row
// when the club has exactly one.
void LoadFacilityCombo(QWidget &window, int element, bool withBlank);

// cboPayCode element: "STD" and then every special fee code; row 0 selected.
void LoadPayCodeCombo(QWidget &window, int element);

// cboInvCode element: the invoice categories of rows 1 to 5 as
// "invoice_abbr;invoice_desc", empty rows included; row 0 selected.
void LoadInvoiceCodeCombo(QWidget &window, int element);

// cboChkCat element n: the row ";0", then for n = 0 every checkbook category
// ("desc  (Income)" or "desc  (Expense)" and its pointer) followed by one
// transfer row per checkbook account other than `currentAccount`
// ("[name]  (Transfer)" and the negated account number), in account-name
// order; for n = 1 every checkbook subcategory. The opened list shows the
// names only; the pointer is the value. Row 0 selected. Appends;
// callers that reload empty the drop-down first. Throws DbError when the
// accounts cannot be read.
void LoadChkCategoryCombo(QWidget &window, int element, qint32 currentAccount, db::Database &dataDb);

// cboTranDesc: every canned transaction description; row 0 selected.
void LoadTranDescCombo(QWidget &window);

// CSCboCountry, CSCboState and CSCboLSC, each only when its flag is set:
// emptied, an empty row, then "Code;Name" for every row of the system table
// Country, States or LSC in stored order. Opens its own shared connection to
// the system database (`sysDbPath`, by default ZentallySys.db in the program
// folder). Errors go to the error reporter as "basUtil.LoadSysCombos"; by the
// answer the step is retried, skipped or the loader leaves.
void LoadSysCombos(QWidget &window, bool states, bool countries, bool lscs, const QString &sysDbPath = {});

} // namespace zt
