#include "platform/ui/typing_limit.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTextCursor>

#include <algorithm>
#include <memory>

namespace zt::ui {

namespace {

// Takes back an edit by the user that leaves the text longer than the limit
// and longer than it was. A validator cannot do this: it also judges the
// program's own setText, and a text it calls invalid there makes the line
// edit stop undoing invalid typing altogether.
class LengthGuard : public QObject
{
public:
    LengthGuard(QLineEdit *edit, int maxTyped) : QObject(edit), m_edit(edit), m_maxTyped(maxTyped), m_text(edit->text())
    {
        setObjectName(QStringLiteral("typingLimit"));
        // The box's own text, not the signal's: a change taken back inside
        // textEdited is still announced afterwards with the refused text.
        connect(edit, &QLineEdit::textChanged, this, [this] {
            m_before = m_text;
            m_text = m_edit->text();
        });
        connect(edit, &QLineEdit::textEdited, this, [this](const QString &text) { edited(text); });
    }

private:
    void edited(const QString &text)
    {
        // textChanged may come before or after textEdited.
        const QString previous = m_text == text ? m_before : m_text;
        if (m_maxTyped <= 0 || text.size() <= m_maxTyped || text.size() <= previous.size())
            return;
        const int cursor = m_edit->cursorPosition() - int(text.size() - previous.size());
        m_edit->setText(previous);
        m_edit->setCursorPosition(std::clamp(cursor, 0, int(previous.size())));
        m_edit->setModified(true);
    }

    QLineEdit *m_edit;
    int m_maxTyped;
    QString m_text;
    QString m_before;
};

} // namespace

void LimitTyping(QLineEdit *edit, int maxTyped, const QString &pattern)
{
    edit->setMaxLength(32767);
    edit->setProperty("typingLimit", maxTyped);
    delete edit->findChild<LengthGuard *>(QStringLiteral("typingLimit"), Qt::FindDirectChildrenOnly);
    new LengthGuard(edit, maxTyped);
    if (!pattern.isEmpty()) {
        const QValidator *old = edit->validator();
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
        if (old && old->parent() == edit)
            delete old;
    }
}

int TypingLimit(const QLineEdit &edit)
{
    const QVariant limit = edit.property("typingLimit");
    if (limit.isValid())
        return limit.toInt();
    return edit.maxLength() < 32767 ? edit.maxLength() : 0;
}

void LimitTyping(QPlainTextEdit *edit, int maxChars)
{
    auto shown = std::make_shared<qsizetype>(edit->toPlainText().size());
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, maxChars, shown] {
        const QString text = edit->toPlainText();
        // The program's setPlainText loads its text with the undo history
        // switched off: that text is kept whole. Typing is undoable.
        const bool loaded = !edit->document()->isUndoRedoEnabled();
        if (loaded || text.size() <= maxChars || text.size() <= *shown) {
            *shown = text.size();
            return;
        }
        const qsizetype keep = std::max<qsizetype>(maxChars, *shown);
        edit->setPlainText(text.left(keep));
        QTextCursor cursor = edit->textCursor();
        cursor.movePosition(QTextCursor::End);
        edit->setTextCursor(cursor);
    });
}

void ShowAsReadOnlyField(QLineEdit *edit)
{
    edit->setReadOnly(true);
    QPalette readOnly = edit->palette();
    readOnly.setColor(QPalette::Base, readOnly.color(QPalette::Window));
    edit->setPalette(readOnly);
}

} // namespace zt::ui
