#include "platform/ui/qt_prompter.h"

#include "platform/ui/progress_display.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace zt::ui {

namespace {

QMessageBox::StandardButton toQt(Button b)
{
    switch (b) {
    case Button::Ok: return QMessageBox::Ok;
    case Button::Cancel: return QMessageBox::Cancel;
    case Button::Yes: return QMessageBox::Yes;
    case Button::No: return QMessageBox::No;
    case Button::Retry: return QMessageBox::Retry;
    case Button::Abort: return QMessageBox::Abort;
    case Button::Ignore: return QMessageBox::Ignore;
    case Button::None: break;
    }
    return QMessageBox::NoButton;
}

QMessageBox::Icon toQt(Icon icon)
{
    switch (icon) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Information: return QMessageBox::Information;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Exclamation: return QMessageBox::Warning;
    case Icon::Stop: return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// The window a box stands over: the active modal one, else the active one;
// a window hidden meanwhile (a progress window) hands on to its parent's.
QWidget *dialogParent()
{
    QWidget *w = QApplication::activeModalWidget();
    if (!w || !w->isVisible())
        w = QApplication::activeWindow();
    while (w && !w->isVisible())
        w = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    return w;
}

// Messages break their lines with CR (alone or before LF), which a Qt label
// does not take for a line break; each becomes a line feed.
QString displayLines(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// A box too narrow for its title gets the title cut in the window
// manager's title bar ("Ze...lly"): it is kept as wide as the bold title
// with the frame's icon and buttons beside it.
int titleRoom(const QString &title)
{
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + kTitleBarExtras;
}

// A message box's width follows its grid: a spacer across it holds the room.
void keepTitleWhole(QMessageBox &box)
{
    const int need = titleRoom(box.windowTitle());
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(need, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

} // namespace

Button QtPrompter::message(const MessageRequest &request)
{
    ProgressDisplay::Suspend progressHidden;
    QMessageBox box(toQt(request.icon), request.title, displayLines(request.text), QMessageBox::NoButton,
                    dialogParent());
    keepTitleWhole(box);
    const QList<Button> set = buttonsOf(request.buttons);
    for (Button b : set)
        box.addButton(toQt(b));
    const Button def = request.defaultButton != Button::None && set.contains(request.defaultButton)
        ? request.defaultButton
        : set.value(0);
    box.setDefaultButton(toQt(def));
    box.exec();
    QAbstractButton *clicked = box.clickedButton();
    if (!clicked)
        return Button::None;
    const auto pressed = box.standardButton(clicked);
    for (Button b : set)
        if (toQt(b) == pressed)
            return b;
    return Button::None;
}

std::optional<QString> QtPrompter::input(const InputRequest &request)
{
    ProgressDisplay::Suspend progressHidden;
    QInputDialog box(dialogParent());
    box.setWindowTitle(request.title);
    box.setLabelText(displayLines(request.prompt));
    box.setTextEchoMode(request.secret ? QLineEdit::Password : QLineEdit::Normal);
    box.setTextValue(request.defaultText);
    // A short prompt makes a box too narrow for its title ("Edit S...e Code").
    // The box takes its size from its controls, so its text box holds the room.
    if (auto *edit = box.findChild<QLineEdit *>())
        edit->setMinimumWidth(titleRoom(request.title));
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}

std::optional<QString> QtPrompter::file(const FileRequest &request)
{
    ProgressDisplay::Suspend progressHidden;
    const QString path = request.mode == FileMode::Open
        ? QFileDialog::getOpenFileName(dialogParent(), request.title, request.start, request.filter)
        : QFileDialog::getSaveFileName(dialogParent(), request.title, request.start, request.filter, nullptr,
                                       request.confirmOverwrite ? QFileDialog::Options()
                                                                : QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> QtPrompter::folder(const FolderRequest &request)
{
    ProgressDisplay::Suspend progressHidden;
    const QString path = QFileDialog::getExistingDirectory(dialogParent(), request.title, request.start);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

void useQtPrompterByDefault()
{
    static QtPrompter instance;
    setDefaultPrompter(&instance);
}

} // namespace zt::ui
