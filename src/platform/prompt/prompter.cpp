#include "platform/prompt/prompter.h"

#include <stdexcept>

namespace zt::ui {

namespace {
Prompter *g_current = nullptr;
Prompter *g_default = nullptr;

// Stands in when the program installed no prompter at all: a question that
// nobody can answer is a fault of the caller, not something to guess.
class NoPrompter final : public Prompter
{
    // Never returns, which is why the overrides below need no return statement.
    [[noreturn]] static void refuse(const QString &what)
    {
        throw std::logic_error("No prompter is installed to show: " + what.toStdString());
    }

public:
    Button message(const MessageRequest &request) override { refuse(request.text); }
    std::optional<QString> input(const InputRequest &request) override { refuse(request.prompt); }
    std::optional<QString> file(const FileRequest &request) override { refuse(request.title); }
    std::optional<QString> folder(const FolderRequest &request) override { refuse(request.title); }
};

Prompter &fallback()
{
    // Built on first use and kept until the program ends, so the reference handed out stays valid.
    static NoPrompter none;
    return g_default ? *g_default : static_cast<Prompter &>(none);
}
} // namespace

QString programTitle()
{
    return QStringLiteral("Zentally");
}

QList<Button> buttonsOf(Buttons set)
{
    switch (set) {
    case Buttons::Ok: return {Button::Ok};
    case Buttons::OkCancel: return {Button::Ok, Button::Cancel};
    case Buttons::YesNo: return {Button::Yes, Button::No};
    case Buttons::YesNoCancel: return {Button::Yes, Button::No, Button::Cancel};
    case Buttons::RetryCancel: return {Button::Retry, Button::Cancel};
    case Buttons::AbortRetryIgnore: return {Button::Abort, Button::Retry, Button::Ignore};
    }
    // Reached only by a value outside the enum; the empty list makes offers() false for every
    // button.
    return {};
}

bool offers(Buttons set, Button button)
{
    return buttonsOf(set).contains(button);
}

QString buttonText(Button button)
{
    switch (button) {
    case Button::None: return QStringLiteral("(none)");
    case Button::Ok: return QStringLiteral("OK");
    case Button::Cancel: return QStringLiteral("Cancel");
    case Button::Yes: return QStringLiteral("Yes");
    case Button::No: return QStringLiteral("No");
    case Button::Retry: return QStringLiteral("Retry");
    case Button::Abort: return QStringLiteral("Abort");
    case Button::Ignore: return QStringLiteral("Ignore");
    }
    return {};
}

Prompter::~Prompter() = default;

Prompter &prompter()
{
    // Looked up anew for each box, so a prompter installed between two boxes answers the second.
    return g_current ? *g_current : fallback();
}

void setDefaultPrompter(Prompter *p)
{
    g_default = p;
}

void setPrompter(Prompter *p)
{
    g_current = p;
}

ScopedPrompter::ScopedPrompter(Prompter &p) : m_previous(g_current)
{
    // Guards nest when they end in reverse order of creation: each puts back the pointer it found,
    // which may be null. A setPrompter() call made while a guard lives is undone when the guard
    // ends.
    g_current = &p;
}

ScopedPrompter::~ScopedPrompter()
{
    g_current = m_previous;
}

Button msgBox(const QString &text, Buttons buttons, Icon icon, const QString &title)
{
    // The default button stays None, so Enter presses the first of the set: Yes for YesNo.
    MessageRequest request;
    request.text = text;
    request.title = title;
    request.buttons = buttons;
    request.icon = icon;
    return prompter().message(request);
}

std::optional<QString> inputBox(const QString &prompt, const QString &title, const QString &defaultText)
{
    InputRequest request;
    request.prompt = prompt;
    request.title = title;
    request.defaultText = defaultText;
    return prompter().input(request);
}

std::optional<QString> passwordBox(const QString &prompt, const QString &title)
{
    InputRequest request;
    request.prompt = prompt;
    request.title = title;
    // No default text is passed along, so a password box starts empty.
    request.secret = true;
    return prompter().input(request);
}

namespace {
std::optional<QString> fileBox(FileMode mode, const QString &title, const QString &filter, const QString &start)
{
    // The overwrite question keeps its default of true, so a caller who wants to replace files
    // unasked must fill a FileRequest and call the prompter directly.
    FileRequest request;
    request.mode = mode;
    request.title = title;
    request.filter = filter;
    request.start = start;
    return prompter().file(request);
}
} // namespace

std::optional<QString> openFileBox(const QString &title, const QString &filter, const QString &start)
{
    return fileBox(FileMode::Open, title, filter, start);
}

std::optional<QString> saveFileBox(const QString &title, const QString &filter, const QString &start)
{
    return fileBox(FileMode::Save, title, filter, start);
}

std::optional<QString> folderBox(const QString &title, const QString &start)
{
    FolderRequest request;
    request.title = title;
    request.start = start;
    return prompter().folder(request);
}

} // namespace zt::ui
