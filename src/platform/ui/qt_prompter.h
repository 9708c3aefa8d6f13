#pragma once
// The prompter of the running program: modal Qt dialogs over the active window.
#include "platform/ui/prompter.h"

namespace zt::ui {

class QtPrompter final : public Prompter
{
public:
    Button message(const MessageRequest &request) override;
    std::optional<QString> input(const InputRequest &request) override;
    std::optional<QString> file(const FileRequest &request) override;
    std::optional<QString> folder(const FolderRequest &request) override;
};

} // namespace zt::ui
