#pragma once
// The program's help: the help window with the help pages (opened by F1 at
// the page about the window in use, by the Help menu at their contents), and
// the About and technical-support boxes.
#include <QDateTime>
#include <QDialog>
#include <QUrl>

class QTextBrowser;

namespace zt {

// The help pages shipped with the program.
QUrl helpContentsUrl(); // the contents page
QUrl releaseNotesUrl(); // the release notes

// The program's help window: one per run, over the window that asked.
class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *parent = nullptr);
    QTextBrowser *browser() const { return m_browser; }
    // Shows `page` and brings the window to the front.
    void showPage(const QUrl &page);

private:
    QTextBrowser *m_browser;
};

// Opens the help window at its contents, owned by the window of `owner`
// (so that it stays usable over a modal dialog). Returns the help window.
HelpWindow *ShowHelpFile(QWidget *owner);
// Opens the help window at the release notes.
HelpWindow *ShowReleaseNotes(QWidget *owner);
// The help window when one is open, else nullptr.
HelpWindow *currentHelpWindow();

// Makes F1 open the help at its contents in every window of the program.
void installHelpKey();

// The About box's notice line; it ends with the year of the revision date.
QString aboutNoticeLine(const QDateTime &revisionDate);
// "Revision Date : " and the revision date in the medium date form.
QString revisionDateLine(const QDateTime &revisionDate);
// The revision date to show: gRevDate when the start-up has set it, else
// the last change of the program file.
QDateTime revisionDate();

// Places a box centred across the screen and in its upper part: left =
// (screen width - box width) / 2, top = (screen height - box height) / 5.
QPoint boxPosition(const QSize &screen, const QSize &box);

// A small box that Esc and Alt+C close, whichever control has the focus.
class CloseKeyBox : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// The About box: program name, version, revision date and the maker's contacts.
class frmHelpAbout : public CloseKeyBox
{
    Q_OBJECT
public:
    explicit frmHelpAbout(QWidget *parent = nullptr);
};

// The technical-support box: telephone and e-mail of the support desk.
class frmTechSupport : public CloseKeyBox
{
    Q_OBJECT
public:
    explicit frmTechSupport(QWidget *parent = nullptr);
};

} // namespace zt
