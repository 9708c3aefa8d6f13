#pragma once
// Qt's warnings about a grid's cell editors, collected while the object
// lives: an editor committed or closed after the grid let it go ("commitData
// called with an editor that does not belong to this view", "closeEditor
// ..."), or an edit that could not start. Each is a sign that one edit was
// ended twice, which can store a cell twice or lose what was typed.
#include <QStringList>
#include <QtGlobal>

namespace zt::test {

class EditorWarnings
{
public:
    EditorWarnings() : m_previous(qInstallMessageHandler(&EditorWarnings::collect)) { s_current = this; }
    ~EditorWarnings()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    EditorWarnings(const EditorWarnings &) = delete;
    EditorWarnings &operator=(const EditorWarnings &) = delete;

    const QStringList &seen() const { return m_seen; }

private:
    static void collect(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (s_current && type == QtWarningMsg
            && (text.contains(QLatin1String("editor"), Qt::CaseInsensitive) || text.startsWith(QLatin1String("edit:"))))
            s_current->m_seen << text;
        if (s_current && s_current->m_previous)
            s_current->m_previous(type, context, text);
    }

    inline static EditorWarnings *s_current = nullptr;
    QtMessageHandler m_previous;
    QStringList m_seen;
};

} // namespace zt::test
