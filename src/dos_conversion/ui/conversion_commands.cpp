/*
 * Connects the DOS conversion to the shell: one handler for the menu command and two entries in
 * the window catalog. The command runs the conversion window modally, while the catalog entries
 * create windows on the heap with the frame as parent. The backup window's entry first builds a
 * small sample archive, so it has something to show.
 */
#include "conversion_commands.h"

#include "core/program_folder.h"
#include "dos_conversion/ui/convert_restore_dialog.h"
#include "dos_conversion/ui/convert_window.h"
#include "platform/ui/modal.h"
#include "platform/zip/zip_archive.h"
#include "shell/ui/connection.h"
#include "shell/ui/main_window.h"
#include "shell/ui/menu_commands.h"
#include "shell/ui/window_catalog.h"

#include <QFile>

namespace zt {

void RegisterConversionCommands()
{
    // The refusals (report-only users, multi-user mode) are the command's access rule.
    commandRegistry().setHandler(CommandId::ConvertDosDatabase, [](const CommandContext &c) {
        {
            // The inner block destroys the form before the badge is refreshed.
            frmZTConvert form(c.owner());
            form.SearchDosFolders();
            ui::runModal(form);
        }
        // The badge tells the club the run leaves open: the converted one, or the one open before.
        if (c.window)
            c.window->RefreshBadge();
    });
    registerWindow(
        {QStringLiteral("frmZTConvert"), [](frmMDI &frame) -> QWidget * { return new frmZTConvert(&frame); }, {}});
    // The DOS backup window as it shows a backup made for the purpose.
    registerWindow({QStringLiteral("frmZTConvertRestore"),
                    [](frmMDI &frame) -> QWidget * {
                        // Static, so the two folders outlast this function: the returned form has
                        // been given paths inside them. Later openings use the same folders and
                        // write the sample again.
                        static WorkFolder sample(QStringLiteral("ZentallyConvertSample"));
                        static WorkFolder unzip(QStringLiteral("WINZTTEMP"));
                        const QString marker = sample.file(QStringLiteral("obbackup.txt"));
                        QFile file(marker);
                        if (file.open(QIODevice::WriteOnly)) {
                            // The padding follows the columns ReadDosBackupMarker reads: 4 + 24
                            // characters put the user at column 29, then come the date at 79, the
                            // time at 89 and, after 60 blanks, the comments at 161, 201 and 241.
                            QByteArray text = "SWZT" + QByteArray(24, ' ');
                            text += QByteArray("Club Treasurer").leftJustified(50, ' ');
                            text += QByteArray("05/01/2003").leftJustified(10, ' ');
                            text += QByteArray("10:15:00").leftJustified(12, ' ') + QByteArray(60, ' ');
                            text += QByteArray("End of the summer season").leftJustified(40, ' ');
                            text += QByteArray("Before the new treasurer").leftJustified(40, ' ') + QByteArray(40, ' ');
                            file.write(text);
                        }
                        // Closing writes out buffered bytes, so it must come before the marker is
                        // packed.
                        file.close();
                        const QString archive = sample.file(QStringLiteral("OBBACKUP.ZIP"));
                        zip::WriteArchive(archive, {marker});
                        auto *form = new frmZTConvertRestore(unzip.path(), DefaultDatabaseFolder(), &frame);
                        // The archive has to be written before the form is prepared from it.
                        form->PrepareFor(archive);
                        return form;
                    },
                    {}});
}

} // namespace zt
