#pragma once
// Adding and editing a facility (PoolCodes) and editing an invoice category
// (InvoiceCodes): the entry rules, the uniqueness of the code, the write of
// the row and, when an existing code changes, carrying the new code into
// every row that holds the old one, all in one transaction.
#include "settings/invoice_settings.h"

#include <QString>

#include <functional>
#include <optional>

namespace zt::db {
class Database;
}

namespace zt::settings {

// The editor's boxes: 0 code, 1 name or description, 2 return-address name
// or report name 1, 3 payee or report name 2, 4 second payee.
struct CodeEntry
{
    QString boxes[5];
    bool escrow = false;
    bool secondPayee = false;
};

// The first failing entry rule of a facility ("F") or category ("I") entry,
// with the box to focus (objectName "txtDesc_<n>"); nullopt when all pass.
std::optional<EntryProblem> CheckCodeEntry(const QString &editType, const CodeEntry &entry, bool yesTwoCks);

// What a save came to.
enum class CodeSave {
    Saved,      // the row is written and the code carried over where needed
    Duplicate,  // another row holds the code: "That code already exists."
    RowGone,    // the row being edited no longer exists (deleted, or its code
                // changed, at another workstation): nothing written
    RowChanged, // the code was changed here and at another workstation since
                // the editor loaded the row: nothing written
};

inline const QString kDuplicateCode = QStringLiteral("That code already exists.");

// The row of a facility (`dataRow` its code) or category (`dataRow` its row
// number) as the editor loads it; nullopt when there is none. Throws DbError.
std::optional<CodeEntry> LoadCodeEntry(db::Database &dataDb, const QString &editType, const QString &dataRow);

// Writes a facility: a new row when `forEdit` is false; else, into the
// facility whose code is exactly the code of `loaded` (the entry as the editor
// showed it when it loaded), only the fields that `entry` changes, so that
// what another workstation stored meanwhile into the others stays. The
// trimmed code must not be held by another facility (compared without
// regard to case). When an edit changes the code (the new code differs from
// the loaded one upper-cased: a change of letter case that is more than
// typing a lower-case code in capitals counts), every account and athlete
// holding the loaded code takes the new one; a blank loaded code only when
// `confirmBlankCarry` answers true (it is asked after the duplicate test).
// Throws DbError; on a throw nothing is written.
CodeSave SaveFacility(db::Database &dataDb, bool forEdit, const CodeEntry &loaded, const CodeEntry &entry,
                      const std::function<bool()> &confirmBlankCarry = {});

// Writes into the category of row `rowNo` the fields that `entry` changes
// from `loaded` (as the editor showed it when it loaded). The trimmed code
// must not be held by another category of any row (compared without regard
// to case). When the code changes (compared as for a facility), the current
// transactions, history and audit rows holding the loaded code take the new
// one, and so does the list of codes owed to the second payee
// (OPTIONS.secnd_paytoabbr and gSecondPayToAbbr); a blank loaded code only
// when `confirmBlankCarry` answers true. A code changed here while another
// workstation changed it too gives RowChanged. Throws DbError; on a throw
// nothing is written.
CodeSave SaveCategory(db::Database &dataDb, int rowNo, const CodeEntry &loaded, const CodeEntry &entry,
                      const std::function<bool()> &confirmBlankCarry = {});

} // namespace zt::settings
