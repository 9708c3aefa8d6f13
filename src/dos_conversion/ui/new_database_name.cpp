#include "new_database_name.h"

#include "dos_conversion/dos_folders.h"
#include "platform/prompt/prompter.h"

#include <QDir>
#include <QFileInfo>

namespace zt {

QString AskNewDatabasePath(const QString &defaultName, const QString &dataFolder)
{
    const QString prompt =
        QStringLiteral("Before conversion begins, you can change the Zentally name to something more meaningful.\r\n"
                       "Do not include slashes, colons, or other special characters.\r\n\r\n"
                       "Example: HurricanesZentallyData\r\r"
                       "Then click OK to start the Conversion.");
    for (;;) {
        const std::optional<QString> answer =
            ui::inputBox(prompt, QStringLiteral("Change Database Name before Conversion"), defaultName);
        if (!answer || answer->trimmed().isEmpty())
            return {};
        const QString name = answer->trimmed();
        if (!dos::IsValidNewDatabaseName(name)) {
            ui::msgBox(QStringLiteral("\"%1\" cannot be used as a database name: use at most 50 characters, and no "
                                      "blanks, quotes, slashes, colons, vertical bars, periods or dashes.")
                           .arg(name));
            continue;
        }
        const QString path = QDir(dataFolder).filePath(name + QStringLiteral(".zdb"));
        if (QFileInfo::exists(path)) {
            ui::msgBox(QDir::toNativeSeparators(path)
                       + QStringLiteral(" database already exists. Please choose a different name."));
            continue;
        }
        return path;
    }
}

} // namespace zt
