/*
 * Asks for a database name in a loop until it is usable, and turns it into the full path of a .zdb
 * file in the given folder. Nothing is created here; only the path is returned.
 */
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
    // Each refusal starts the loop again with defaultName, not with what was typed. Only a
    // cancelled or blank answer leaves without a path.
    for (;;) {
        const std::optional<QString> answer =
            ui::inputBox(prompt, QStringLiteral("Change Database Name before Conversion"), defaultName);
        if (!answer || answer->trimmed().isEmpty())
            return {};
        QString name = answer->trimmed();
        // The characters first, over the whole name; then its length.
        if (dos::HasForbiddenNameCharacter(name)) {
            ui::msgBox(QStringLiteral("Invalid character in file name.  The file name can not include spaces, "
                                      "slashes, periods, quotes, apostrophes, dashes ..."));
            continue;
        }
        if (name.size() > dos::kMaxNewDatabaseName) {
            // The shortened name is used only on Yes; any other answer asks again.
            const QString shorter = name.left(dos::kMaxNewDatabaseName);
            if (ui::msgBox(QStringLiteral("The name you gave is over 50 characters.\r\n\r\nTruncated to 50 characters "
                                          "it would be: \r\n")
                               + shorter + QStringLiteral("\r\n\r\nDo you want to use this shorter name?"),
                           ui::Buttons::YesNo, ui::Icon::None, QStringLiteral("Database Name Truncated"))
                != ui::Button::Yes)
                continue;
            name = shorter;
        }
        const QString path = QDir(dataFolder).filePath(name + QStringLiteral(".zdb"));
        // Tested last, on the final name, because a shortened name can match an existing database
        // when the full one did not. With "Hawks" the file looked for is Hawks.zdb in dataFolder.
        if (QFileInfo::exists(path)) {
            ui::msgBox(QDir::toNativeSeparators(path)
                       + QStringLiteral(" database already exists. Please choose a different name."));
            continue;
        }
        return path;
    }
}

} // namespace zt
