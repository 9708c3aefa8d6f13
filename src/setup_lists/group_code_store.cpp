/*
 * Lists, checks, saves and deletes the rows of GroupCodes, keeping the places that use a code in
 * step with it. The editor's path is ReadGroupCode for the loaded state, CheckGroupCode for the
 * refusals, then SaveGroupCode, which compares the stored row with that loaded state before it
 * writes. Saving a changed code and deleting one both go through CarryGroupCode inside the same
 * transaction as the row itself. Deleting also touches shared memory, the gFav codes of the
 * current favourite, but only after the commit.
 */
#include "setup_lists/group_code_store.h"

#include "core/club_options.h"
#include "platform/db/case_fold.h"
#include "platform/db/database.h"
#include "platform/db/row_image.h"
#include "platform/db/settings_fields.h"
#include "platform/db/transaction.h"
#include "shell/group_codes.h"

namespace zt {

QString groupTypeFilterCaption(int type)
{
    static const char *const captions[] = {"Groups",        "Subgroups ",   " SX Groups",
                                           " SX Subgroups", "School Year ", "All"};
    // The range test guards the array; the filter has a sixth entry, "All", which groupTypeName
    // does not have.
    return (type >= 0 && type <= 5) ? QString::fromLatin1(captions[type]) : QString();
}

QString groupTypeName(int type)
{
    static const char *const names[] = {"Group", "Subgroup", "SX Group", "SX Subgroup", "School Year"};
    return (type >= 0 && type <= 4) ? QString::fromLatin1(names[type]) : QString();
}

db::ResultSet ReadGroupCodeList(db::Database &dataDb, int typeFilter, const QString &sortOrder)
{
    QString sql = QStringLiteral("SELECT * FROM \"GroupCodes\"");
    QVariantList params;
    // A value outside 0 to 4, not just 5, adds no WHERE clause and so lists every type.
    if (typeFilter >= 0 && typeFilter < 5) {
        sql += QStringLiteral(" WHERE \"TYPE\" = ?");
        params << typeFilter;
    }
    return dataDb.select(sql + QStringLiteral(" ORDER BY ") + sortOrder, params);
}

QString groupCodeCheckMessage(GroupCodeCheck check)
{
    switch (check) {
    case GroupCodeCheck::Ok: return {};
    case GroupCodeCheck::NoType: return QStringLiteral("You must enter a Code Type");
    case GroupCodeCheck::NoCode: return QStringLiteral("You must enter a Code");
    case GroupCodeCheck::NoDescription: return QStringLiteral("You must enter a Description");
    case GroupCodeCheck::Duplicate: return QStringLiteral("That Code/Type combination already exists.");
    }
    return {};
}

bool isGroupCodeChange(const GroupCodeEdit &edit, const GroupCodeInput &input)
{
    // False for an add, and false when "abc" becomes "ABC": such an edit carries nothing to other
    // tables, though SaveGroupCode still writes the new spelling into the row.
    return edit.forEdit && !db::sameApartFromCase(input.code.trimmed(), edit.oldCode);
}

GroupCodeCheck CheckGroupCode(db::Database &dataDb, const GroupCodeEdit &edit, const GroupCodeInput &input)
{
    if (input.type < 0 || input.type > 4)
        return GroupCodeCheck::NoType;
    const QString code = input.code.trimmed();
    if (code.isEmpty())
        return GroupCodeCheck::NoCode;
    if (input.description.trimmed().isEmpty())
        return GroupCodeCheck::NoDescription;
    // An edit of the description alone, or of letter case alone, leaves the pair as it was and
    // passes without a query.
    const bool moves = !edit.forEdit || isGroupCodeChange(edit, input) || input.type != edit.oldType;
    if (!moves)
        return GroupCodeCheck::Ok;
    // Codes compare without regard to case (the key's NOCASE folds only A-Z,
    // so the test folds by itself); the row being edited does not count
    // against itself.
    const QVariant other =
        dataDb.scalar(QStringLiteral("SELECT \"CODE\" FROM \"GroupCodes\" WHERE foldcase(\"ABBR\") = "
                                     "foldcase(?) AND \"TYPE\" = ? AND \"CODE\" <> ? LIMIT 1"),
                      {code, input.type, edit.forEdit ? edit.key : -1});
    return other.isValid() ? GroupCodeCheck::Duplicate : GroupCodeCheck::Ok;
}

qint32 SaveGroupCode(db::Database &dataDb, const GroupCodeEdit &edit, const GroupCodeInput &input)
{
    const QString code = input.code.trimmed();
    const QString desc = input.description.trimmed();
    db::Transaction tx(dataDb);
    if (!edit.forEdit) {
        dataDb.execute(QStringLiteral("INSERT INTO \"GroupCodes\" (\"ABBR\", \"DESC\", \"TYPE\") VALUES (?, ?, ?)"),
                       {code, desc, input.type});
        // Read straight after the INSERT, before any other statement could change the last row id.
        const qint32 key = qint32(dataDb.lastInsertRowId());
        tx.commit();
        return key;
    }
    // Read inside the transaction, so that the comparison below and the writes that follow belong
    // to one unit.
    const std::optional<GroupCodeEdit> stored = ReadGroupCode(dataDb, edit.key);
    if (!stored)
        throw db::RowChangedError(true);
    const bool codeChange = isGroupCodeChange(edit, input);
    // Only an edit that changes the code or type is stopped by a foreign change to them. If the
    // user altered just the description while another workstation renamed the code, the save goes
    // on and that rename stays.
    if ((codeChange || input.type != edit.oldType)
        && (stored->oldCode != edit.oldCode || stored->oldType != edit.oldType))
        throw db::RowChangedError(false);
    // The code is carried into the columns of the type it has from now
    // on: a code moved to another list with a new code renames the uses
    // of the old code in that list.
    if (codeChange)
        CarryGroupCode(dataDb, input.type, edit.oldCode, code);
    // The old values are trimmed like the new ones, so stored outer blanks alone cause no write.
    db::WriteEditedRow(
        dataDb, QStringLiteral("GroupCodes"), QStringLiteral("\"CODE\" = ?"), {edit.key},
        {{QStringLiteral("ABBR"), edit.oldCode.trimmed()},
         {QStringLiteral("DESC"), edit.oldDescription.trimmed()},
         {QStringLiteral("TYPE"), edit.oldType}},
        {{QStringLiteral("ABBR"), code}, {QStringLiteral("DESC"), desc}, {QStringLiteral("TYPE"), input.type}});
    tx.commit();
    return edit.key;
}

std::optional<GroupCodeEdit> ReadGroupCode(db::Database &dataDb, qint32 key)
{
    const db::ResultSet rs = dataDb.select(
        QStringLiteral("SELECT \"ABBR\", \"TYPE\", \"DESC\" FROM \"GroupCodes\" WHERE \"CODE\" = ?"), {key});
    if (rs.isEmpty())
        return std::nullopt;
    GroupCodeEdit row;
    row.forEdit = true;
    row.key = key;
    row.oldCode = rs.rows.first().at(0).toString();
    row.oldType = rs.rows.first().at(1).toInt();
    row.oldDescription = rs.rows.first().at(2).toString();
    return row;
}

void DeleteGroupCode(db::Database &dataDb, qint32 key, const QString &code, int type)
{
    {
        db::Transaction tx(dataDb);
        // The uses are emptied before the row goes; if either step throws, the transaction is
        // never committed.
        CarryGroupCode(dataDb, type, code, QStringLiteral(""));
        dataDb.execute(QStringLiteral("DELETE FROM \"GroupCodes\" WHERE \"CODE\" = ?"), {key});
        tx.commit();
    }
    // The inner block has ended the transaction by now, so a failed delete leaves the in-memory
    // favourite codes untouched.
    if (gFavorite.isEmpty())
        return;
    // The position in this array is the type number: 0 is the group, 4 the school year. Reordering
    // it would clear the wrong code.
    QString *const favCodes[] = {&gFavGroup, &gFavSubGr, &gFavSXGroup, &gFavSXSubGr, &gFavClass};
    if (type >= 0 && type <= 4 && db::sameApartFromCase(*favCodes[type], code))
        favCodes[type]->clear();
}

} // namespace zt
