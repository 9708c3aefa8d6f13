#pragma once
// Message boxes, input boxes and file pickers behind one interface, so that
// the program asks the user through real dialogs and the tests answer from a
// script. Every box of the program goes through the current prompter.
#include <QList>
#include <QString>

#include <optional>

namespace zt::ui {

// The button sets a message box can offer.
enum class Buttons {
    Ok,
    OkCancel,
    YesNo,
    YesNoCancel,
    RetryCancel,
    AbortRetryIgnore
};

// The icon shown beside a message box's text.
enum class Icon {
    None,
    Information,
    Question,
    Exclamation,
    Stop
};

// One button of a message box; None means "no button was pressed" (a box
// closed by the window manager counts as its escape button instead).
enum class Button {
    None,
    Ok,
    Cancel,
    Yes,
    No,
    Retry,
    Abort,
    Ignore
};

// The title of every box that names none of its own.
QString programTitle();

// The buttons of a set, in the order they are shown.
QList<Button> buttonsOf(Buttons set);

// Whether `button` belongs to `set`.
bool offers(Buttons set, Button button);

// Display text of a button ("OK", "Cancel", "Abort", ...).
QString buttonText(Button button);

struct MessageRequest
{
    QString text;
    QString title = programTitle();
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    // The button that Enter presses; None picks the first of the set.
    Button defaultButton = Button::None;
};

struct InputRequest
{
    QString prompt;
    QString title = programTitle();
    QString defaultText;
    bool secret = false; // a password: what is typed is not shown
};

enum class FileMode {
    Open,
    Save
};

struct FileRequest
{
    FileMode mode = FileMode::Open;
    QString title = programTitle();
    // Name filters as Qt writes them, ";;" between them: "Zip files (*.zip);;All files (*)".
    QString filter;
    // Folder (or file path) the picker starts in.
    QString start;
    // Save mode: whether choosing an existing file asks before replacing it.
    bool confirmOverwrite = true;
};

struct FolderRequest
{
    QString title = programTitle();
    QString start;
};

// Asks the user. Every call blocks until answered; a cancelled input box or
// picker answers std::nullopt.
class Prompter
{
public:
    virtual ~Prompter();

    // Shows a message box and returns the button pressed.
    virtual Button message(const MessageRequest &request) = 0;
    // Shows an input box; the typed text, or nullopt when cancelled.
    virtual std::optional<QString> input(const InputRequest &request) = 0;
    // Shows a file picker; the chosen path, or nullopt when cancelled.
    virtual std::optional<QString> file(const FileRequest &request) = 0;
    // Shows a folder picker; the chosen folder, or nullopt when cancelled.
    virtual std::optional<QString> folder(const FolderRequest &request) = 0;
};

// The process-wide current prompter: the one last installed, else the
// default one (the program's dialogs, see useQtPrompterByDefault in
// platform/ui/qt_prompter.h). With neither, every box throws
// std::logic_error: this library has no windows of its own.
Prompter &prompter();

// Installs `p` as the current prompter (nullptr restores the default one).
// The caller keeps ownership and must keep `p` alive while it is installed.
void setPrompter(Prompter *p);
// Sets the prompter used while none is installed; same ownership rule.
void setDefaultPrompter(Prompter *p);

// Installs a prompter for the lifetime of the guard and restores the
// previous one afterwards (test fixtures, nested scripts).
class ScopedPrompter
{
public:
    explicit ScopedPrompter(Prompter &p);
    ~ScopedPrompter();
    ScopedPrompter(const ScopedPrompter &) = delete;
    ScopedPrompter &operator=(const ScopedPrompter &) = delete;

private:
    Prompter *m_previous;
};

// Shorthands for the common boxes through the current prompter.
Button msgBox(const QString &text, Buttons buttons = Buttons::Ok, Icon icon = Icon::None,
              const QString &title = programTitle());
std::optional<QString> inputBox(const QString &prompt, const QString &title = programTitle(),
                                const QString &defaultText = {});
// An input box for a password: the typed characters are not shown.
std::optional<QString> passwordBox(const QString &prompt, const QString &title = programTitle());
std::optional<QString> openFileBox(const QString &title, const QString &filter, const QString &start = {});
std::optional<QString> saveFileBox(const QString &title, const QString &filter, const QString &start = {});
std::optional<QString> folderBox(const QString &title, const QString &start = {});

} // namespace zt::ui
