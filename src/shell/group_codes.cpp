/*
 * Carries a changed group code into the tables that store it as text, and adds codes that are not
 * yet listed. A small table maps the group type to its columns, and both update functions do
 * nothing for a type outside 0 to 4. Changing a code here leaves its GroupCodes row alone.
 */
#include "shell/group_codes.h"

#include "core/error_guard.h"
#include "core/lookups.h"
#include "platform/db/database.h"
#include "platform/db/transaction.h"
#include "shell/code_lists.h"

namespace zt {

namespace {

// The columns that hold a group code of one type.
struct CodeColumns
{
    const char *athlete;  // AthleteZT
    const char *favorite; // FAVORITES, or nullptr
    const char *feeTable; // GroupPayCodes, or nullptr
};

// The group type is the index, so the order of the rows must follow the type numbers.
const CodeColumns *columnsOf(int groupType)
{
    static const CodeColumns byType[] = {
        {"group_abbr", "FavGroup", "group_abbr"}, {"subgroup_abbr", "FavSubGr", "subgroup_abbr"},
        {"sxgroup_abbr", nullptr, nullptr},       {"sxsubgroup_abbr", nullptr, nullptr},
        {"class_year", "FavClass", nullptr},
    };
    if (groupType < 0 || groupType > 4)
        return nullptr;
    return &byType[groupType];
}

// UPDATE <table> SET <column> = ? WHERE <column> = ?; the column's NOCASE
// collation makes the match blind to case.
void replaceCode(db::Database &db, const char *table, const char *column, const QString &newCode,
                 const QString &oldCode)
{
    // Table and column names cannot be bound as parameters, so they are quoted into the text,
    // while the codes are bound, new before old.
    const QString t = db::quoteIdent(QString::fromLatin1(table));
    const QString c = db::quoteIdent(QString::fromLatin1(column));
    db.execute(QStringLiteral("UPDATE ") + t + QStringLiteral(" SET ") + c + QStringLiteral(" = ? WHERE ") + c
                   + QStringLiteral(" = ?"),
               {newCode, oldCode});
}

} // namespace

// True means the step finished, even if no row held the old code.
bool UpdateCodes(db::Database &dataDb, int groupType, const QString &oldCode, const QString &newCode)
{
    const CodeColumns *cols = columnsOf(groupType);
    if (!cols)
        return false;
    // A cleared code becomes empty text, never Null.
    const QString replacement = newCode.isNull() ? QStringLiteral("") : newCode;

    ErrorGuard guard(QStringLiteral("basUtil.UpdateCodes"));
    const auto outcome = guard.step([&] {
        // The transaction is opened inside the step, so a retry starts a new one and repeats all
        // the updates.
        db::Transaction tx(dataDb);
        CarryGroupCode(dataDb, groupType, oldCode, replacement);
        tx.commit();
    });
    return outcome == ErrorGuard::Outcome::Done;
}

// Opens no transaction and reports no errors itself; a caller that needs the tables to change
// together must wrap it, as UpdateCodes does. Type 4 changes class_year and FavClass but no fee
// table, and type 2 only sxgroup_abbr.
void CarryGroupCode(db::Database &dataDb, int groupType, const QString &oldCode, const QString &newCode)
{
    const CodeColumns *cols = columnsOf(groupType);
    if (!cols)
        return;
    const QString replacement = newCode.isNull() ? QStringLiteral("") : newCode;
    replaceCode(dataDb, "AthleteZT", cols->athlete, replacement, oldCode);
    if (cols->favorite)
        replaceCode(dataDb, "FAVORITES", cols->favorite, replacement, oldCode);
    if (cols->feeTable)
        replaceCode(dataDb, "GroupPayCodes", cols->feeTable, replacement, oldCode);
}

void EnsureGroupCode(db::Database &dataDb, const QString &code, const QString &description, int groupType)
{
    if (code.isEmpty())
        return;
    if (!GetGroupDesc(code, groupType).trimmed().isEmpty())
        return;
    AddGroupCode(dataDb, code, description, groupType);
    // The lookup above reads the list in memory, so without this reload a second call would miss
    // the new code and try to insert it again.
    GetGroups(dataDb);
}

// Neither looks for an existing row nor reloads the list; EnsureGroupCode does both.
void AddGroupCode(db::Database &dataDb, const QString &code, const QString &description, int groupType)
{
    dataDb.execute(QStringLiteral("INSERT INTO \"GroupCodes\" (\"ABBR\", \"DESC\", \"TYPE\") VALUES (?, ?, ?)"),
                   {code, description, groupType});
}

} // namespace zt
