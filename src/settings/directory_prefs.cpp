/*
 * Reads, checks and stores the four favorite folders kept in the local options row. An area is a
 * number from 0 to 3 that indexes the captions and the field names alike, so both lists must keep
 * the same order. Saving does not run the check, so DirectoryProblem has to be asked first.
 */
#include "settings/directory_prefs.h"

#include "platform/db/database.h"
#include "schema/system_db.h"
#include "settings/options_row.h"

#include <QFileInfo>

namespace zt::settings {

const QStringList &DirectoryAreaCaptions()
{
    static const QStringList captions = {QStringLiteral("Set Import Directory"), QStringLiteral("Set Export Directory"),
                                         QStringLiteral("Set Backup Directory"),
                                         QStringLiteral("Set Restore To Directory")};
    return captions;
}

const QStringList &DirectoryAreaFields()
{
    static const QStringList fields = {QStringLiteral("Import_Dir"), QStringLiteral("Export_Dir"),
                                       QStringLiteral("Backup_Dir"), QStringLiteral("Restore_Dir")};
    return fields;
}

QStringList LoadFavoriteDirectories(db::Database &sysDb)
{
    // A database without the row gets one here, so the read below has a row to find.
    if (!HasSettingsRow(sysDb, sys::LocalOptions))
        AddSettingsRow(sysDb, sys::LocalOptions, {});
    const QVariantMap row = ReadSettingsRow(sysDb, sys::LocalOptions);
    QStringList folders;
    for (const QString &field : DirectoryAreaFields())
        folders << TextOf(FieldOf(row, field));
    return folders;
}

std::optional<QString> DirectoryProblem(int area, const QString &folder)
{
    // Exactly 60 characters pass and 61 are refused, whatever the area.
    if (folder.size() > 60)
        return QStringLiteral("Total path length can not exceed 60 characters.\rPlease select a shorter path.");
    // The restore writes the club database there: the folder must take files.
    if (area == 3) {
        // An empty path or a missing folder fails isDir and is refused, while areas 0 to 2 accept
        // both.
        const QFileInfo info(folder);
        if (!info.isDir() || !info.isWritable())
            return QStringLiteral("The Restore Directory cannot be written to.\rPlease select a different folder.");
    }
    return std::nullopt;
}

void SaveFavoriteDirectory(db::Database &sysDb, int area, const QString &folder)
{
    // The area must be 0 to 3, as at() requires a valid index; area 1, for example, writes
    // Export_Dir.
    WriteSettingsRow(sysDb, sys::LocalOptions, {{DirectoryAreaFields().at(area), folder}});
}

} // namespace zt::settings
