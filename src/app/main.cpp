// Zentally: the business side of a sports club.
#include "platform/ui/prompter.h"
#include "shell/background.h"
#include "shell/main_window.h"
#include "shell/program_folder.h"

#include <QApplication>

#include <exception>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zentally"));
    QApplication::setOrganizationName(QStringLiteral("Zentally"));

    // Every box goes through the Qt prompter (the default when none is installed).
    zt::ui::setPrompter(nullptr);

    try {
        zt::installDefaultBackground(zt::programFolder());
    } catch (const std::exception &) {
        // No program folder: the window shows without a picture.
    }

    zt::frmMDI window;
    window.ShowNoDatabaseCaption();
    window.showMaximized();
    return app.exec();
}
