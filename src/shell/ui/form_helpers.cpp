/*
 * Sizes, places and pre-draws windows, and tests whether a folder can be written to. Most
 * functions stand alone and act on the widget they are given. LayoutOkCancel is the exception: it
 * positions the buttons once and leaves an event filter on the strip that repeats the same
 * placement at each resize. CheckDiskInDrive likewise builds on FolderReadyForWriting, calling it
 * again after every Yes.
 */
#include "shell/ui/form_helpers.h"

#include "core/error_reporter.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/typing_limit.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStorageInfo>
#include <QStyle>
#include <QTableView>
#include <QTemporaryFile>
#include <QToolButton>
#include <QWidget>

#include <cmath>

namespace zt {

namespace {

// Looks through the whole tree below the form, so the widget may sit inside a panel. Because a
// missing one throws, callers can use the reference without a check.
QWidget &child(QWidget &form, const char *name)
{
    if (auto *w = form.findChild<QWidget *>(QLatin1String(name)))
        return *w;
    throw NumberedError(424, QStringLiteral("Object required: %1").arg(QLatin1String(name)));
}

// The strip's middle is the right edge of OK and the left edge of Cancel. In a strip 401 pixels
// wide with buttons of 73, the middle is floor(200.5) = 200, so OK starts at 127 and Cancel at
// 200.
void placeButtons(QWidget &strip, QWidget &ok, QWidget &cancel)
{
    const int height = TwipsToPixels(360);
    const int width = TwipsToPixels(1100);
    const int top = TwipsToPixels(60);
    const int okLeft = int(std::floor(strip.width() * 0.5)) - width;
    ok.setGeometry(okLeft, top, width, height);
    cancel.setGeometry(okLeft + width, top, width, height);
}

// Lays the buttons out again whenever their strip changes size.
class OkCancelKeeper : public QObject
{
public:
    // The strip is the parent and owns this object, so the keeper does not outlive the strip it
    // refers to. The buttons may be destroyed earlier, hence the guarded pointers for them.
    OkCancelKeeper(QWidget &strip, QWidget &ok, QWidget &cancel)
        : QObject(&strip), m_strip(strip), m_ok(&ok), m_cancel(&cancel)
    {
        // LayoutOkCancel searches for this name to see whether the strip already has a keeper;
        // both places must use the same text.
        setObjectName(QStringLiteral("zt_okCancelKeeper"));
        strip.installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_strip && event->type() == QEvent::Resize && m_ok && m_cancel)
            placeButtons(m_strip, *m_ok, *m_cancel);
        // False lets the event go on to the strip, which still has to handle its own resize.
        return false;
    }

private:
    QWidget &m_strip;
    QPointer<QWidget> m_ok;
    QPointer<QWidget> m_cancel;
};

} // namespace

void WidenColumnsToHeadings(QTableView &grid)
{
    QHeaderView *header = grid.horizontalHeader();
    QAbstractItemModel *model = grid.model();
    if (!header || !model)
        return;
    // Room for the heading's margin on both sides and 4 pixels more: a margin of 4 gives 2 * 4 + 4
    // = 12.
    const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 4;
    for (int c = 0; c < model->columnCount(); ++c) {
        // A hidden or zero-width column must stay out of sight, so it is not widened.
        if (grid.isColumnHidden(c) || header->sectionSize(c) <= 0)
            continue;
        QFont font = header->font();
        // The model may give a heading its own font, such as a bold one, and the text has to be
        // measured in that font to get the right width.
        const QVariant own = model->headerData(c, Qt::Horizontal, Qt::FontRole);
        if (own.canConvert<QFont>())
            font = own.value<QFont>();
        const QFontMetrics metrics(font);
        int widest = 0;
        // A heading may hold line breaks; its longest line decides the width, not the sum of them.
        for (const QString &line :
             model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().split(QLatin1Char('\n')))
            widest = std::max(widest, metrics.horizontalAdvance(line));
        // With margins of 12, a longest line of 90 needs 102: a column of 100 grows to 102, one of
        // 120 stays. An empty heading changes nothing.
        if (widest > 0 && widest + margins > header->sectionSize(c))
            grid.setColumnWidth(c, widest + margins);
    }
}

void FitBoxToText(QLineEdit &box, int chars)
{
    // With neither a count nor a typing limit there is nothing to measure by, and the box keeps
    // its minimum width.
    const int count = chars > 0 ? chars : ui::TypingLimit(box);
    if (count <= 0)
        return;
    if (chars > 0)
        box.setProperty("visibleChars", chars); // the width it states, for whoever checks the window
    // Twenty characters averaging 7 pixels give 20 * 7 + 8 = 148. Only the minimum is set, so a
    // layout may still make the box wider.
    box.setMinimumWidth(count * box.fontMetrics().averageCharWidth() + 8);
}

void FitTitle(QWidget &window)
{
    QFont font = QApplication::font();
    font.setBold(true);
    const int need = QFontMetrics(font).horizontalAdvance(window.windowTitle()) + 110;
    // The larger value wins, so a minimum width set earlier is never reduced. The title must be
    // set before this is called, since it is measured here.
    window.setMinimumWidth(std::max(window.minimumWidth(), need));
}

QPoint PlacedPosition(const QSize &screen, const QSize &form, float fx, float fy)
{
    // A form 400 wide on a screen 1920 wide with fx 0.5 lands at (1920 - 400) * 0.5 = 760. A form
    // larger than the screen gets a negative offset.
    return QPoint(int(std::lround((screen.width() - form.width()) * double(fx))),
                  int(std::lround((screen.height() - form.height()) * double(fy))));
}

void PlaceForm(QWidget &form, float fx, float fy)
{
    QScreen *screen = form.screen() ? form.screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect();
    // A form placed before it is first shown has not taken its size from
    // its layout yet; it takes it now, so the place is worked out from the
    // size it will show with.
    if (!form.isVisible() && !form.testAttribute(Qt::WA_Resized) && form.layout())
        form.adjustSize();
    const QSize size = form.frameGeometry().size();
    // The screen's own corner is added because a second monitor does not start at 0, 0.
    form.move(area.topLeft() + PlacedPosition(area.size(), size, fx, fy));
}

void DrawOffScreen(QWidget &form)
{
    // A form not yet shown may have a layout still waiting to run; activating it first gives the
    // children their places before they are drawn.
    if (form.layout())
        form.layout()->activate();
    QPixmap ahead(form.size());
    form.render(&ahead);
}

void LayoutOkCancel(QWidget &form)
{
    QWidget &strip = child(form, "vsBottBott");
    QWidget &ok = child(form, "cmdOk");
    QWidget &cancel = child(form, "cmdCancel");
    strip.setFixedHeight(TwipsToPixels(480));
    placeButtons(strip, ok, cancel);
    // A second call on the same form places the buttons again but adds no second filter.
    if (!strip.findChild<QObject *>(QStringLiteral("zt_okCancelKeeper"), Qt::FindDirectChildrenOnly))
        new OkCancelKeeper(strip, ok, cancel);
}

bool FolderReadyForWriting(const QString &folder, qint64 neededBytes)
{
    if (folder.isEmpty() || !QDir(folder).exists())
        return false;
    // The cheap questions about the file system come first, so that the test file is tried only
    // where it has a chance.
    const QStorageInfo storage(folder);
    if (!storage.isValid() || !storage.isReady() || storage.isReadOnly())
        return false;
    if (storage.bytesAvailable() < neededBytes)
        return false;
    // The permission bits do not tell everything (a full quota, a medium
    // that refuses writes): make a file there and let it go.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".zt-write-test-XXXXXX")));
    // The temporary file is removed when the probe goes out of scope, so nothing stays in the
    // folder.
    return probe.open();
}

bool CheckDiskInDrive(const QString &folder, qint64 neededBytes)
{
    // Paths tell capitals from small letters here, so the folder is shown as given.
    const QString shown = QDir::toNativeSeparators(folder);
    // There is no limit on the tries: the loop ends only when the folder is ready or the answer is
    // anything but Yes.
    for (;;) {
        if (FolderReadyForWriting(folder, neededBytes))
            return true;
        const QString text = QStringLiteral("There is not a disk in drive ") + shown + QLatin1Char('\n')
            + QStringLiteral("If you wish to continue you must put a disk in ") + shown
            + QStringLiteral(". and then press 'Y'.") + QLatin1Char('\n') + QStringLiteral("Do you wish to continue?");
        if (ui::msgBox(text, ui::Buttons::YesNo, ui::Icon::None) != ui::Button::Yes)
            return false;
    }
}

QToolButton *MakeToolButton(QWidget *parent, const QString &objectName, const QString &text, const QString &toolTip)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(objectName);
    b->setText(text);
    b->setToolTip(toolTip);
    return b;
}

} // namespace zt
