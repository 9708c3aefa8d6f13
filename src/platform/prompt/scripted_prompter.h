#pragma once
// A prompter for tests: it answers every box from a queue of scripted
// answers and records each box it was asked to show. A box that was not
// scripted, or that is answered with a button it does not offer, is a
// failure: it is recorded in failures() and thrown as UnscriptedPrompt.
#include "platform/prompt/prompter.h"

#include <QStringList>

#include <deque>
#include <stdexcept>
#include <variant>

namespace zt::ui {

class UnscriptedPrompt : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

// One box as it was shown.
struct ShownPrompt
{
    enum class Kind {
        Message,
        Input,
        File,
        Folder
    };
    Kind kind = Kind::Message;
    QString title;
    QString text;                  // message text, input prompt, or the file filter
    Buttons buttons = Buttons::Ok; // message boxes only
    Icon icon = Icon::None;        // message boxes only
    Button defaultButton = Button::None;
    QString defaultText; // input default, or a picker's start folder
    FileMode fileMode = FileMode::Open;
};

class ScriptedPrompter final : public Prompter
{
public:
    // Queue answers, in the order the boxes will be shown.
    ScriptedPrompter &press(Button button);        // next message box
    ScriptedPrompter &type(const QString &text);   // next input box
    ScriptedPrompter &choose(const QString &path); // next file or folder picker
    ScriptedPrompter &cancel();                    // next input box or picker

    Button message(const MessageRequest &request) override;
    std::optional<QString> input(const InputRequest &request) override;
    std::optional<QString> file(const FileRequest &request) override;
    std::optional<QString> folder(const FolderRequest &request) override;

    // Every box shown so far, oldest first.
    const QList<ShownPrompt> &shown() const { return m_shown; }
    // Answers queued but not used yet.
    qsizetype pending() const { return qsizetype(m_script.size()); }
    // Descriptions of every unscripted or mis-answered box.
    const QStringList &failures() const { return m_failures; }

private:
    struct Cancel
    { };
    struct Text
    {
        QString value;
    };
    struct Path
    {
        QString value;
    };
    using Answer = std::variant<Button, Text, Path, Cancel>;

    Answer next(const ShownPrompt &shown);
    [[noreturn]] void fail(const QString &what);

    std::deque<Answer> m_script;
    QList<ShownPrompt> m_shown;
    QStringList m_failures;
};

} // namespace zt::ui
