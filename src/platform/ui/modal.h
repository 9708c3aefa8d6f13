#pragma once
// The one seam through which the program shows its modal dialogs. By
// default runModal calls QDialog::exec(); a test installs a driver that gets
// each dialog instead, acts on it as a user would (fills boxes, presses
// buttons) and returns its result, so every dialog is driven the same way
// and no test waits on a timer. Message boxes, input boxes and pickers go
// through the prompter instead (prompter.h).
#include <functional>

class QDialog;

namespace zt::ui {

// Gets a dialog that runModal would show and returns its result code
// (QDialog::Accepted, QDialog::Rejected or what the dialog's done() gave).
using ModalDriver = std::function<int(QDialog &)>;

// Shows `dialog` modally through the installed driver, else with exec();
// returns the result code. Every progress display is hidden meanwhile.
int runModal(QDialog &dialog);

// Shows `dialog`, made on the heap and its opening read done, through
// runModal and deletes it after. Where a close of a window it lies in (the
// window that opened it, the main window) was held while it was read, that
// close is carried out first, and the dialog shows after it only while the
// window it lies in is still on screen (held_closes.h).
void runOpenedModal(QDialog *dialog);

// Installs `driver` as the current driver (an empty one restores exec()).
void setModalDriver(ModalDriver driver);

// Installs a driver for the lifetime of the guard and restores the previous
// one afterwards.
class ScopedModalDriver
{
public:
    explicit ScopedModalDriver(ModalDriver driver);
    ~ScopedModalDriver();
    ScopedModalDriver(const ScopedModalDriver &) = delete;
    ScopedModalDriver &operator=(const ScopedModalDriver &) = delete;

private:
    ModalDriver m_previous;
};

} // namespace zt::ui
