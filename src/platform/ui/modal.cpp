#include "platform/ui/modal.h"

#include "platform/ui/held_closes.h"
#include "platform/ui/progress_display.h"

#include <QDialog>
#include <QPointer>

namespace zt::ui {

namespace {
ModalDriver &currentDriver()
{
    static ModalDriver driver;
    return driver;
}
} // namespace

int runModal(QDialog &dialog)
{
    // A copy: the driver may install another one while the dialog runs.
    const ModalDriver driver = currentDriver();
    // No progress window covers a dialog the work waits on.
    ProgressDisplay::Suspend progressHidden;
    if (driver)
        return driver(dialog);
    return dialog.exec();
}

void runOpenedModal(QDialog *dialog)
{
    const QPointer<QDialog> window(dialog);
    const auto show = [window] {
        if (!window)
            return;
        const QWidget *over = window->parentWidget();
        if (!over || over->window()->isVisible())
            runModal(*window);
        // Its parent may have taken it along meanwhile.
        delete window.data();
    };
    if (window && CloseHeldOver(*window))
        AfterHeldCloses(window, show);
    else
        show();
}

void setModalDriver(ModalDriver driver)
{
    currentDriver() = std::move(driver);
}

ScopedModalDriver::ScopedModalDriver(ModalDriver driver) : m_previous(std::move(currentDriver()))
{
    currentDriver() = std::move(driver);
}

ScopedModalDriver::~ScopedModalDriver()
{
    currentDriver() = std::move(m_previous);
}

} // namespace zt::ui
