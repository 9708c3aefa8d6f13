#include "platform/ui/one_line_boxes.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>

#include <algorithm>

namespace zt::ui {

namespace {

bool breaksTheLine(QChar c)
{
    return c == u'\t' || c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

const char *const kKept = "zt_oneLine";

// Gives every one-line box the rule before it is first shown.
class OneLineBoxes final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish)
            if (auto *edit = qobject_cast<QLineEdit *>(watched))
                KeepOnOneLine(edit);
        return false;
    }
};

} // namespace

QString OnOneLine(const QString &text)
{
    QString line;
    line.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!breaksTheLine(c)) {
            line += c;
            continue;
        }
        line += u' ';
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
    }
    return line;
}

void KeepOnOneLine(QLineEdit *edit)
{
    if (!edit || edit->property(kKept).toBool())
        return;
    edit->setProperty(kKept, true);
    // Read when the editing is done, after every handler of the window's own
    // has seen it: the text as it then stands is the one made one line.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit] {
        const QString text = edit->text();
        if (std::none_of(text.cbegin(), text.cend(), breaksTheLine))
            return;
        const QString line = OnOneLine(text);
        const int cursor = edit->cursorPosition() - int(text.size() - line.size());
        edit->setText(line);
        edit->setCursorPosition(qBound(0, cursor, int(line.size())));
    });
}

void KeepEveryBoxOnOneLine()
{
    QCoreApplication *app = QCoreApplication::instance();
    const QString name = QStringLiteral("zt_oneLineBoxes");
    if (!app || app->findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
        return;
    auto *filter = new OneLineBoxes(app);
    filter->setObjectName(name);
    app->installEventFilter(filter);
}

} // namespace zt::ui
