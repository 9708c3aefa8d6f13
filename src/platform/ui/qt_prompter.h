#pragma once
// The prompter of the running program: modal Qt dialogs over the active window.
#include "platform/prompt/prompter.h"

namespace zt::ui {

// Pixels that a window manager's title bar takes beside the title: the
// window's icon and the frame's buttons. A box is kept at least as wide as
// its bold title and these.
inline constexpr int kTitleBarExtras = 110;

class QtPrompter final : public Prompter
{
public:
    Button message(const MessageRequest &request) override;
    std::optional<QString> input(const InputRequest &request) override;
    std::optional<QString> file(const FileRequest &request) override;
    std::optional<QString> folder(const FolderRequest &request) override;
};

// Makes a QtPrompter, kept for the run, the default prompter: the program's
// boxes are modal Qt dialogs whenever no other prompter is installed.
void useQtPrompterByDefault();

} // namespace zt::ui
