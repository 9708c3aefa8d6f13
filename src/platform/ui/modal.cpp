#include "platform/ui/modal.h"

#include "platform/ui/progress_display.h"

#include <QDialog>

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
