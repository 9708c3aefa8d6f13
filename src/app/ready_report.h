#pragma once
// A benchmark hook. When the environment variable ZENTALLY_REPORT_READY is
// set, the program answers its log-in for the first user slot in
// single-user mode (the dialog's own password check still applies), and
// once the main window is shown with a club database open and its menus on,
// prints "zentally-peak-memory <KiB>" (the most resident memory the process
// has held since its start, in KiB) and "zentally-ready <path of the club>"
// on its standard output, closes the way File > Exit does without asking,
// and quits. A message box or any other dialog in the way ends the run with
// "zentally-not-ready <name>" and exit status 1 instead. The start-up
// benchmark times the program from its exec to the ready line and takes the
// peak memory of the start from the line before it; a user never sets the
// variable.
#include "core/connections.h"
#include "core/process_memory.h"
#include "core/session_state.h"
#include "shell/ui/connection.h"
#include "shell/ui/main_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>

#include <cstdio>

namespace zt {

inline void InstallReadyReport(frmMDI &window)
{
    if (!qEnvironmentVariableIsSet("ZENTALLY_REPORT_READY"))
        return;
    auto *poll = new QTimer(&window);
    poll->setInterval(1);
    QObject::connect(poll, &QTimer::timeout, &window, [poll, &window] {
        if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
            if (modal->objectName() != QLatin1String("frmLogIn")) {
                std::printf("zentally-not-ready %s\n", qPrintable(modal->objectName()));
                std::fflush(stdout);
                std::_Exit(1);
            }
            if (!modal->property("readyReportAnswered").toBool()) {
                modal->setProperty("readyReportAnswered", true);
                // Clicked outside this slot, so that the dialog's own loop ends on OK.
                QTimer::singleShot(0, modal, [modal] {
                    for (const char *name : {"OptUserName_0", "optOpenDatabaseMethod_0", "cmdOk"})
                        if (auto *b = modal->findChild<QAbstractButton *>(QLatin1String(name)))
                            b->click();
                });
            }
            return;
        }
        const QMenu *files = window.findChild<QMenu *>(QStringLiteral("mnuFiles"));
        if (!files || !files->menuAction()->isEnabled() || !window.isVisible() || !gDBOpen || !gDataDB)
            return;
        poll->stop();
        std::printf("zentally-peak-memory %lld\n", PeakResidentKiB());
        std::printf("zentally-ready %s\n", qPrintable(gDataDB->path()));
        std::fflush(stdout);
        QTimer::singleShot(0, &window, [&window] {
            window.UnloadWithoutQuestion();
            QCoreApplication::quit();
        });
    });
    poll->start();
}

} // namespace zt
