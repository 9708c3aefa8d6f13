/*
 * Answers boxes from a first-in, first-out queue that a test fills beforehand through chained
 * calls. Each box is described as a ShownPrompt and passed to next(), which records it and takes
 * one answer off the queue; the box's own method then checks that the answer is of its kind. A
 * mismatch ends in fail(), which throws, so a script must match the boxes in both order and kind.
 */
#include "platform/prompt/scripted_prompter.h"

namespace zt::ui {

ScriptedPrompter &ScriptedPrompter::press(Button button)
{
    m_script.emplace_back(button);
    return *this;
}

ScriptedPrompter &ScriptedPrompter::type(const QString &text)
{
    // Wrapped in its own type, since a typed text and a path are both strings and the variant
    // tells them apart by type.
    m_script.emplace_back(Text{text});
    return *this;
}

ScriptedPrompter &ScriptedPrompter::choose(const QString &path)
{
    m_script.emplace_back(Path{path});
    return *this;
}

ScriptedPrompter &ScriptedPrompter::cancel()
{
    m_script.emplace_back(Cancel{});
    return *this;
}

void ScriptedPrompter::fail(const QString &what)
{
    // Recorded before the throw, so the failure can still be seen if the code under test catches
    // the exception.
    m_failures << what;
    throw UnscriptedPrompt(what.toStdString());
}

ScriptedPrompter::Answer ScriptedPrompter::next(const ShownPrompt &shown)
{
    // Recorded before the queue is looked at, so an unscripted box also appears in shown().
    m_shown << shown;
    if (m_script.empty())
        fail(QStringLiteral("unscripted box \"%1\": %2").arg(shown.title, shown.text));
    // Copied out before the pop destroys it; an answer of the wrong kind is used up as well.
    Answer answer = m_script.front();
    m_script.pop_front();
    return answer;
}

Button ScriptedPrompter::message(const MessageRequest &request)
{
    ShownPrompt s;
    s.kind = ShownPrompt::Kind::Message;
    s.title = request.title;
    s.text = request.text;
    s.buttons = request.buttons;
    s.icon = request.icon;
    s.defaultButton = request.defaultButton;
    const Answer answer = next(s);
    const Button *b = std::get_if<Button>(&answer);
    // An answer queued with cancel() fails here too: a message box is cancelled with
    // press(Button::Cancel).
    if (!b)
        fail(QStringLiteral("message box \"%1\" met a scripted answer for another kind of box").arg(request.text));
    // Pressing Yes on an Ok box fails, and Button::None fails on every box, as no set holds it.
    if (!offers(request.buttons, *b))
        fail(QStringLiteral("message box \"%1\" has no %2 button").arg(request.text, buttonText(*b)));
    return *b;
}

std::optional<QString> ScriptedPrompter::input(const InputRequest &request)
{
    ShownPrompt s;
    s.kind = ShownPrompt::Kind::Input;
    s.title = request.title;
    s.text = request.prompt;
    s.defaultText = request.defaultText;
    const Answer answer = next(s);
    if (std::holds_alternative<Cancel>(answer))
        return std::nullopt;
    // An empty typed text comes back as an empty string, distinct from the nullopt of a cancel.
    if (const Text *t = std::get_if<Text>(&answer))
        return t->value;
    fail(QStringLiteral("input box \"%1\" met a scripted answer for another kind of box").arg(request.prompt));
}

std::optional<QString> ScriptedPrompter::file(const FileRequest &request)
{
    ShownPrompt s;
    s.kind = ShownPrompt::Kind::File;
    s.title = request.title;
    s.text = request.filter;
    s.defaultText = request.start;
    s.fileMode = request.mode;
    const Answer answer = next(s);
    if (std::holds_alternative<Cancel>(answer))
        return std::nullopt;
    if (const Path *p = std::get_if<Path>(&answer))
        return p->value;
    fail(QStringLiteral("file picker \"%1\" met a scripted answer for another kind of box").arg(request.title));
}

std::optional<QString> ScriptedPrompter::folder(const FolderRequest &request)
{
    ShownPrompt s;
    // A folder request has no prompt or filter, so the recorded text stays empty.
    s.kind = ShownPrompt::Kind::Folder;
    s.title = request.title;
    s.defaultText = request.start;
    const Answer answer = next(s);
    if (std::holds_alternative<Cancel>(answer))
        return std::nullopt;
    if (const Path *p = std::get_if<Path>(&answer))
        return p->value;
    fail(QStringLiteral("folder picker \"%1\" met a scripted answer for another kind of box").arg(request.title));
}

} // namespace zt::ui
