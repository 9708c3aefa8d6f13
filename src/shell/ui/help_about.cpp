/*
 * Shows the help pages in one reused window, opens them on F1 throughout the program, and builds
 * the About and Tech Support boxes. Each request for a page ends in showHelpPage, which decides
 * whether to reuse, re-parent or create the window. The window deletes itself on close, and the
 * guarded global pointer then turns null, so the next request creates a new one. The F1 filter
 * works only after installHelpKey has run with an application object in place. Both boxes are put
 * together by the same helpers, in order: frame, lines, Close button, position.
 */
#include "shell/ui/help_about.h"

#include "core/date_text.h"
#include "core/session_state.h"
#include "core/version_text.h"
#include "platform/ui/dialog_buttons.h"
#include "shell/ui/background.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace zt {

namespace {

// Guarded because the window is deleted by its own close or along with its parent; a plain pointer
// would be left dangling.
QPointer<HelpWindow> g_helpWindow;

// The maker's contacts shown by the two boxes.
const QString kSalesContact = QStringLiteral("Sales: (555) 010-4400   sales@ombrel.example");
const QString kWebAddress = QStringLiteral("www.ombrel.example");
const QString kSupportPhone = QStringLiteral("(555) 010-4401");
const QString kSupportEmail = QStringLiteral("support@ombrel.example");

// Gives back the window that shows the page. The owner may be null, and the help window then has
// no parent; otherwise it belongs to the owner's top-level window, not to the single control that
// had the focus.
HelpWindow *showHelpPage(QWidget *owner, const QUrl &page)
{
    QWidget *top = owner ? owner->window() : nullptr;
    if (auto *help = qobject_cast<HelpWindow *>(top)) {
        // F1 in the help window: the contents, in the same window.
        help->showPage(page);
        return help;
    }
    if (!g_helpWindow) {
        g_helpWindow = new HelpWindow(top);
    } else if (top != g_helpWindow && g_helpWindow->parentWidget() != top) {
        // Over a modal dialog the help window must belong to that dialog,
        // or the dialog would block it.
        g_helpWindow->setParent(top, Qt::Window);
    }
    // Changing the parent hides a window, so the show() inside showPage is also what makes a moved
    // help window visible again.
    g_helpWindow->showPage(page);
    return g_helpWindow;
}

// Installed on the application, so it sees the events of every object before the object does. One
// press of F1 passes through twice: first as a ShortcutOverride, which is only claimed, then as
// the KeyPress that opens the help.
class HelpKeyFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool press = event->type() == QEvent::KeyPress;
        // Events also arrive for objects that are not widgets; letting those go here is what makes
        // the cast to QWidget further down valid.
        if ((!press && event->type() != QEvent::ShortcutOverride) || !watched->isWidgetType())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // The keypad flag is ignored, but F1 together with Shift, Ctrl or Alt is left to the
        // window.
        if (key->key() != Qt::Key_F1 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        if (!press) {
            // Claim F1 before any window's own shortcut or menu item for it,
            // so that it opens the help at its contents in every window alike.
            event->accept();
            return true;
        }
        ShowHelpFile(static_cast<QWidget *>(watched));
        // The key press ends here, so the widget does not act on F1 as well.
        return true;
    }
};

// A box: a dialog with a title bar and a close button (so that it can be
// moved and closed as any window), a panel holding its lines and a centred
// Close button (Esc and Alt+C close it as well).
QVBoxLayout *buildBox(QDialog *box, const QString &name, int widthTwips, int heightTwips)
{
    box->setObjectName(name);
    box->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The fixed size is in force before the box is shown, and placeBox relies on that when it
    // works out the position.
    box->setFixedSize(TwipsToPixels(widthTwips), TwipsToPixels(heightTwips));
    auto *outer = new QVBoxLayout(box);
    auto *panel = new QFrame(box);
    panel->setObjectName(QStringLiteral("SSPanelMain"));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    outer->addWidget(panel);
    auto *lines = new QVBoxLayout(panel);
    // The caller fills this layout from top to bottom; the panel owns it, and the box owns the
    // panel.
    return lines;
}

QLabel *addLine(QVBoxLayout *lines, const QString &name, const QString &text)
{
    // Made without a parent: adding it to the layout hands it to the panel, which then deletes it.
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    // Lets the user mark and copy a line, such as a telephone number or the version.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lines->addWidget(label);
    return label;
}

void addCloseButton(QDialog *box, QVBoxLayout *lines)
{
    auto *close = new QPushButton(QStringLiteral("&Close"));
    close->setObjectName(QStringLiteral("cmdClose"));
    QObject::connect(close, &QPushButton::clicked, box, &QDialog::accept);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(close);
    row->addStretch();
    // The stretch takes up the spare height and so keeps the button at the bottom; lines added
    // after this call would appear below the button.
    lines->addStretch();
    lines->addLayout(row);
    ui::setEnterButton(*box);
}

void placeBox(QDialog *box)
{
    const QScreen *screen = box->screen() ? box->screen() : QGuiApplication::primaryScreen();
    // Without any screen the box keeps the position it has.
    if (!screen)
        return;
    const QRect area = screen->geometry();
    box->move(area.topLeft() + boxPosition(area.size(), box->size()));
}

} // namespace

QUrl helpContentsUrl()
{
    return QUrl(QStringLiteral("qrc:/help/index.html"));
}

QUrl releaseNotesUrl()
{
    return QUrl(QStringLiteral("qrc:/help/releasenotes.html"));
}

HelpWindow::HelpWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Zentally Help"));
    // Closing destroys the window together with its page history, so callers must not keep the
    // pointer they were given beyond a close.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(720, 560);

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("txtHelp"));
    // Links to outside addresses are not handed to the system's web browser.
    m_browser->setOpenExternalLinks(false);

    auto *contents = new QPushButton(QStringLiteral("C&ontents"), this);
    contents->setObjectName(QStringLiteral("cmdContents"));
    auto *back = new QPushButton(QStringLiteral("&Back"), this);
    back->setObjectName(QStringLiteral("cmdBack"));
    auto *close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    connect(contents, &QPushButton::clicked, this, [this] { showPage(helpContentsUrl()); });
    connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    // The signal reports changes in the history, so the button's state before the first page has
    // to be set by hand, as is done below.
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    back->setEnabled(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(contents);
    buttons->addWidget(back);
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_browser);
}

void HelpWindow::showPage(const QUrl &page)
{
    // The page is loaded before the window appears. The three calls that follow also serve a
    // window already open: they bring it to the front and give it the keyboard.
    m_browser->setSource(page);
    show();
    raise();
    activateWindow();
}

HelpWindow *ShowHelpFile(QWidget *owner)
{
    return showHelpPage(owner, helpContentsUrl());
}

HelpWindow *ShowReleaseNotes(QWidget *owner)
{
    return showHelpPage(owner, releaseNotesUrl());
}

HelpWindow *currentHelpWindow()
{
    // Null when no help window is open, including after the last one was closed and deleted.
    return g_helpWindow;
}

void installHelpKey()
{
    // The application owns the filter. A repeated call does nothing while it lives, so F1 is not
    // handled twice; without an application object nothing is installed and a later call can still
    // do it.
    static QPointer<HelpKeyFilter> filter;
    if (filter || !qApp)
        return;
    filter = new HelpKeyFilter(qApp);
    qApp->installEventFilter(filter);
}

QString aboutNoticeLine(const QDateTime &revisionDate)
{
    // The year follows the revision, not the clock; the current year is used only when there is no
    // valid revision date.
    const int year = revisionDate.isValid() ? revisionDate.date().year() : QDate::currentDate().year();
    return QStringLiteral("Copyright \u00A9 Ombrel, all rights reserved, ") + QString::number(year);
}

QString revisionDateLine(const QDateTime &revisionDate)
{
    return QStringLiteral("Revision Date : ") + FormatShortDate(revisionDate.date());
}

QDateTime revisionDate()
{
    // A date set in the session state takes precedence; otherwise the time the program file was
    // last modified stands for the revision.
    if (gRevDate.isValid())
        return gRevDate;
    return QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
}

QPoint boxPosition(const QSize &screen, const QSize &box)
{
    // Centred from left to right, with a fifth of the spare height above. On a screen of 1920 x
    // 1080 a box of 400 x 430 goes to (1920 - 400) / 2 = 760 and (1080 - 430) / 5 = 130.
    return QPoint((screen.width() - box.width()) / 2, (screen.height() - box.height()) / 5);
}

void CloseKeyBox::keyPressEvent(QKeyEvent *event)
{
    // Alt must be the only modifier apart from the keypad flag, so Ctrl+Alt+C does not close the
    // box. The result is the same as from the Close button: accepted.
    if (event->key() == Qt::Key_C && (event->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier) {
        accept();
        return;
    }
    // Other keys keep their usual meaning in a dialog; Esc, for one, rejects it.
    QDialog::keyPressEvent(event);
}

frmHelpAbout::frmHelpAbout(QWidget *parent) : CloseKeyBox(parent)
{
    QVBoxLayout *lines = buildBox(this, QStringLiteral("frmHelpAbout"), 6435, 6690);
    setWindowTitle(QStringLiteral("About Zentally"));
    QLabel *title = addLine(lines, QStringLiteral("lblTitle"), QStringLiteral("Zentally"));
    QFont big = title->font();
    // Scaled from the label's own font, so the title follows the user's settings: 9 points become
    // 9 * 2 + 4 = 22.
    big.setPointSize(big.pointSize() * 2 + 4);
    big.setBold(true);
    title->setFont(big);
    lines->addSpacing(12);
    // Read once, so the notice and the revision line are made from the same date.
    const QDateTime revised = revisionDate();
    addLine(lines, QStringLiteral("lblNotice"), aboutNoticeLine(revised));
    addLine(lines, QStringLiteral("lblVersion"), QStringLiteral("Version ") + QString::fromLatin1(kVersionText));
    addLine(lines, QStringLiteral("lblRevision"), revisionDateLine(revised));
    lines->addSpacing(12);
    addLine(lines, QStringLiteral("lblSales"), kSalesContact);
    addLine(lines, QStringLiteral("lblWeb"), kWebAddress);
    addCloseButton(this, lines);
    placeBox(this);
}

frmTechSupport::frmTechSupport(QWidget *parent) : CloseKeyBox(parent)
{
    // Built in the same order as the About box: the frame first, because the lines need its
    // layout, and the position last, because it needs the final size.
    QVBoxLayout *lines = buildBox(this, QStringLiteral("frmTechSupport"), 7005, 3165);
    setWindowTitle(QStringLiteral("Tech Support Options"));
    QLabel *title = addLine(lines, QStringLiteral("lblTitle"), QStringLiteral("Tech Support Options"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    title->setFont(bold);
    addLine(lines, QStringLiteral("lblPhone"), QStringLiteral("Telephone :  ") + kSupportPhone);
    addLine(lines, QStringLiteral("lblEmail"), QStringLiteral("E-Mail :  ") + kSupportEmail);
    addCloseButton(this, lines);
    placeBox(this);
}

} // namespace zt
