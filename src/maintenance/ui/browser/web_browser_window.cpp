/*
 * Shows web pages in a dialog with an address box, a list of favorites kept through the program
 * folder, downloads and printing. An address from the box, the logo button or a favorite goes
 * through navigate to the web view, and pageLoaded then copies the view's title and final address
 * back into the window. IsKnownPage decides both whether a visited address joins the box's list
 * and whether it may become a favorite. Downloads go to DownloadFolder, and when the window
 * closes, done looks there once for an update package saved since the window opened.
 */
#include "maintenance/ui/browser/web_browser_window.h"

#include "core/program_folder.h"
#include "maintenance/ui/maintenance_commands.h"
#include "maintenance/web_pages.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/modal.h"
#include "shell/ui/main_window.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace zt {

namespace {

// The exception's bytes are read in the system's local encoding, so accented letters in a system
// message stay readable where that encoding is the one used.
QString errorText(const std::exception &e)
{
    return QString::fromLocal8Bit(e.what());
}

} // namespace

// Builds the window in a fixed order: folders and addresses, then widgets, then signal
// connections, and last the favorites and the first page. An empty startingAddress means the
// second entry of OmbrelPages.
frmWebBrowser::frmWebBrowser(QWidget *parent, const QString &startingAddress) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmWebBrowser"));
    setWindowTitle(QStringLiteral("Zentally Web Browser"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    // Taken before anything can be downloaded, because offerUpdate compares file times with it to
    // tell a package saved during this session from an older one.
    m_loadTime = QDateTime::currentDateTime();
    // A failure here doesn't stop the window from opening. After the message m_programFolder stays
    // empty, a state that IsKnownPage tests for.
    try {
        m_programFolder = programFolder();
    } catch (const std::exception &e) {
        ui::msgBox(QStringLiteral("Form_Load: ") + errorText(e));
    }
    // The order matters: entry 1 is the home page used for the default address, the logo button
    // and its tool tip. Both entries also count as known pages in IsKnownPage.
    OmbrelPages = {QStringLiteral("https://www.ombrel.example/swim/winzt/ztupdates.html"),
                   QStringLiteral("https://www.ombrel.example/")};
    StartingAddress = startingAddress.isEmpty() ? OmbrelPages[1] : startingAddress;
    DownloadFolder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);

    tbToolBar = new QToolBar;
    tbToolBar->setObjectName(QStringLiteral("tbToolBar"));
    tbToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    brwWebBrowser = new QWebEngineView;
    brwWebBrowser->setObjectName(QStringLiteral("brwWebBrowser"));
    // Used for both toolbars. The key becomes the action's object name and may differ from the
    // caption: the favorites bar's Close is named CloseFavorites, so a lookup by name can tell it
    // from the window's own Close.
    const auto button = [](QToolBar *bar, const QString &caption, const QString &key, const QString &tip, auto slot) {
        QAction *a = bar->addAction(caption);
        a->setObjectName(key);
        a->setToolTip(tip);
        QObject::connect(a, &QAction::triggered, bar, slot);
        return a;
    };
    button(tbToolBar, QStringLiteral("Back"), QStringLiteral("Back"), QStringLiteral("Back"),
           [this] { brwWebBrowser->back(); });
    button(tbToolBar, QStringLiteral("Forward"), QStringLiteral("Forward"), QStringLiteral("Forward"),
           [this] { brwWebBrowser->forward(); });
    // loadStarted has replaced the title with "Working on Loading...", so stopping puts the page's
    // own title back.
    button(tbToolBar, QStringLiteral("Stop"), QStringLiteral("Stop"), QStringLiteral("Stop"), [this] {
        brwWebBrowser->stop();
        setWindowTitle(brwWebBrowser->title());
    });
    button(tbToolBar, QStringLiteral("Reload"), QStringLiteral("Refresh"), QStringLiteral("Refresh"),
           [this] { brwWebBrowser->reload(); });
    button(tbToolBar, QStringLiteral("Print"), QStringLiteral("Print"), QStringLiteral("Print Current Page"),
           [this] { PrintPage(); });
    button(tbToolBar, QStringLiteral("Favorites"), QStringLiteral("Favorites"), QStringLiteral("View Favorite Sites"),
           [this] { FrameFav->show(); });
    // reject() ends in done(), so this button also leads to the update offer; hiding the window
    // directly would skip it.
    button(tbToolBar, QStringLiteral("Close"), QStringLiteral("Close"), QStringLiteral("Close Web Browser"),
           [this] { reject(); });

    auto *lblAddress = new QLabel(QStringLiteral("&Address:"));
    lblAddress->setObjectName(QStringLiteral("lblAddress"));
    cboAddress = new QComboBox;
    cboAddress->setObjectName(QStringLiteral("cboAddress"));
    cboAddress->setEditable(true);
    // Typed text isn't added to the list when Enter is pressed. pageLoaded adds the address once
    // the load has ended, which is the final one after any redirect.
    cboAddress->setInsertPolicy(QComboBox::NoInsert);
    cboAddress->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    lblAddress->setBuddy(cboAddress);
    connect(cboAddress->lineEdit(), &QLineEdit::returnPressed, this, [this] { navigate(cboAddress->currentText()); });
    // activated fires only when the user picks an entry. currentIndexChanged would also fire when
    // pageLoaded adds the first item to the empty list, and would load the page again.
    connect(cboAddress, &QComboBox::activated, this, [this](int index) { navigate(cboAddress->itemText(index)); });
    auto *logo = new QPushButton(QStringLiteral("Ombrel"));
    logo->setObjectName(QStringLiteral("picOmbrel"));
    logo->setFlat(true);
    logo->setToolTip(OmbrelPages[1]);
    connect(logo, &QPushButton::clicked, this, [this] { navigate(OmbrelPages[1]); });
    auto *address = new QHBoxLayout;
    address->addWidget(lblAddress);
    address->addWidget(cboAddress, 1);
    address->addWidget(logo);

    FrameFav = new QGroupBox(QStringLiteral("Favorite Web Sites"));
    FrameFav->setObjectName(QStringLiteral("FrameFav"));
    FavToolBar = new QToolBar;
    FavToolBar->setObjectName(QStringLiteral("FavToolBar"));
    FavToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button(FavToolBar, QStringLiteral("Add"), QStringLiteral("Add"),
           QStringLiteral("Save Current Web Page to Favorites"), [this] { addFavorite(); });
    button(FavToolBar, QStringLiteral("Delete"), QStringLiteral("Delete"),
           QStringLiteral("Delete Selected Page from Favorites"), [this] { deleteFavorite(); });
    button(FavToolBar, QStringLiteral("Close"), QStringLiteral("CloseFavorites"), QStringLiteral("Close Favorites"),
           [this] { FrameFav->hide(); });
    TDBGFav = new QTableWidget(0, 2);
    TDBGFav->setObjectName(QStringLiteral("TDBGFav"));
    TDBGFav->setHorizontalHeaderLabels({QStringLiteral("Web Site Name"), QStringLiteral("Web Site Address (URL)")});
    TDBGFav->horizontalHeader()->setStretchLastSection(true);
    TDBGFav->setColumnWidth(0, 220);
    TDBGFav->setSelectionBehavior(QAbstractItemView::SelectRows);
    TDBGFav->setSelectionMode(QAbstractItemView::SingleSelection);
    TDBGFav->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Activation covers the keyboard and cellClicked a single mouse click; both lead to
    // favoriteChosen with the row.
    connect(TDBGFav, &QTableWidget::cellActivated, this, [this](int row, int) { favoriteChosen(row); });
    connect(TDBGFav, &QTableWidget::cellClicked, this, [this](int row, int) { favoriteChosen(row); });
    lblLoading = new QLabel(QStringLiteral("Loading Web Site...."));
    lblLoading->setObjectName(QStringLiteral("lblLoading"));
    lblLoading->hide();
    auto *fav = new QVBoxLayout(FrameFav);
    fav->addWidget(FavToolBar);
    fav->addWidget(TDBGFav);
    fav->addWidget(lblLoading);
    FrameFav->setMaximumHeight(220);
    FrameFav->hide();

    // The widgets were created without a parent. Adding them to this layout makes the dialog their
    // parent, so they are deleted with it and need no cleanup of their own.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tbToolBar);
    layout->addLayout(address);
    layout->addWidget(FrameFav);
    layout->addWidget(brwWebBrowser, 1);

    // The loading label sits inside the favorites box, so it is turned on only while that box is
    // open. pageLoaded hides it again in either case.
    connect(brwWebBrowser, &QWebEngineView::loadStarted, this, [this] {
        setWindowTitle(QStringLiteral("Working on Loading..."));
        if (FrameFav->isVisible())
            lblLoading->show();
    });
    connect(brwWebBrowser, &QWebEngineView::loadFinished, this, &frmWebBrowser::pageLoaded);
    // The signal comes from the profile, which can outlive this window. Naming this window as the
    // receiver ends the connection when the window is destroyed.
    connect(brwWebBrowser->page()->profile(), &QWebEngineProfile::downloadRequested, this, &frmWebBrowser::download);
    // A page process the engine could not start or lost: the window says so
    // instead of staying blank.
    connect(brwWebBrowser->page(), &QWebEnginePage::renderProcessTerminated, this,
            [](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
                // A normal end of the page process is routine and stays silent. Otherwise the
                // status becomes a word beside the exit code, for example "(crashed, code 11)".
                if (status == QWebEnginePage::NormalTerminationStatus)
                    return;
                ui::msgBox(QStringLiteral("The web page could not be shown: the web engine's page process ended "
                                          "(%1, code %2).")
                               .arg(status == QWebEnginePage::CrashedTerminationStatus ? QStringLiteral("crashed")
                                        : status == QWebEnginePage::KilledTerminationStatus
                                        ? QStringLiteral("stopped by the system")
                                        : QStringLiteral("failed"))
                               .arg(code),
                           ui::Buttons::Ok, ui::Icon::Exclamation);
            });

    // Needs both m_programFolder and the TDBGFav table, so it can't move above them. The first
    // page is requested after this, when the load handlers are connected and can't miss its
    // signals.
    loadFavorites();
    resize(1000, 700);
    cboAddress->setEditText(StartingAddress);
    brwWebBrowser->setUrl(QUrl::fromUserInput(StartingAddress));
    ui::setEnterButton(*this);
}

frmWebBrowser::~frmWebBrowser() = default;

// The single way to a new page for the address box, logo and favorites. fromUserInput accepts what
// people type, so an address without a scheme gets one.
void frmWebBrowser::navigate(const QString &address)
{
    cboAddress->setEditText(address);
    brwWebBrowser->setUrl(QUrl::fromUserInput(address));
}

// The success flag is ignored, so a failed load also clears the loading label and the "Working on
// Loading..." title.
void frmWebBrowser::pageLoaded(bool)
{
    lblLoading->hide();
    setWindowTitle(brwWebBrowser->title());
    const QString address = brwWebBrowser->url().toString();
    cboAddress->setEditText(address);
    if (!IsKnownPage(address))
        cboAddress->addItem(address);
}

// True for a page of the program folder, one of OmbrelPages or a stored favorite. The two checks
// in memory come first, and the favorites are consulted only when both fail.
bool frmWebBrowser::IsKnownPage(const QString &address) const
{
    // The empty test is needed because every string contains the empty string: without it, each
    // address would count as known after programFolder() had failed.
    if (!m_programFolder.isEmpty() && address.contains(m_programFolder))
        return true;
    // Unlike the folder check, this compares whole addresses, so a page further down the same site
    // is not known.
    if (OmbrelPages.contains(address.trimmed()))
        return true;
    try {
        return maintenance::IsFavorite(m_programFolder, address);
    } catch (...) {
        // A failed lookup counts as unknown and shows no message, since this runs after each page
        // load and would otherwise interrupt browsing every time.
        return false;
    }
}

void frmWebBrowser::loadFavorites()
{
    // Cleared before the read, so if LoadFavorites throws the table is empty instead of showing
    // rows that may no longer be stored.
    TDBGFav->setRowCount(0);
    try {
        const QList<maintenance::FavoriteSite> sites = maintenance::LoadFavorites(m_programFolder);
        // The rows must exist before they are filled, because setItem does nothing for a row
        // outside the table. Column 0 holds the name and column 1 the address, which
        // favoriteChosen and deleteFavorite read back.
        TDBGFav->setRowCount(int(sites.size()));
        for (int row = 0; row < sites.size(); ++row) {
            TDBGFav->setItem(row, 0, new QTableWidgetItem(sites[row].comment));
            TDBGFav->setItem(row, 1, new QTableWidgetItem(sites[row].url));
        }
    } catch (const std::exception &e) {
        ui::msgBox(QStringLiteral("Form_Load: ") + errorText(e));
    }
}

void frmWebBrowser::favoriteChosen(int row)
{
    if (QTableWidgetItem *item = TDBGFav->item(row, 1))
        navigate(item->text());
}

void frmWebBrowser::addFavorite()
{
    // Stored favorites are known pages too, so they normally stop here. The check uses the address
    // of the page shown, while AddFavorite takes the text of the address box, which pageLoaded
    // sets to that same address.
    if (IsKnownPage(brwWebBrowser->url().toString())) {
        ui::msgBox(QStringLiteral("This site is already available on a toolbar button."));
        return;
    }
    try {
        if (!maintenance::AddFavorite(m_programFolder, cboAddress->currentText(), brwWebBrowser->title())) {
            ui::msgBox(QStringLiteral("This site is already one of your favorites."));
            return;
        }
    } catch (const std::exception &e) {
        ui::msgBox(QStringLiteral("FavToolBar_ButtonClick: ") + errorText(e));
        return;
    }
    loadFavorites();
    // The reload can leave the table empty after an error, and then there is no last row to
    // select.
    if (TDBGFav->rowCount() > 0) {
        TDBGFav->selectRow(TDBGFav->rowCount() - 1);
        TDBGFav->scrollToBottom();
    }
}

void frmWebBrowser::deleteFavorite()
{
    // currentRow() is -1 when no row is current, for example in an empty list.
    const int row = TDBGFav->currentRow();
    if (row < 0 || !TDBGFav->item(row, 1)) {
        ui::msgBox(QStringLiteral("FavToolBar_ButtonClick: No current record."));
        return;
    }
    const QString url = TDBGFav->item(row, 1)->text();
    const QString name = TDBGFav->item(row, 0) ? TDBGFav->item(row, 0)->text() : QString();
    // Both texts go into one arg() call, so a "%1" inside a site's name is shown as it is and not
    // replaced by the address. Any answer but Yes, including closing the box, keeps the favorite.
    if (ui::msgBox(QStringLiteral("Delete %1 at %2?").arg(name, url), ui::Buttons::YesNo, ui::Icon::None,
                   QStringLiteral("Zentally Web Browser"))
        != ui::Button::Yes)
        return;
    try {
        maintenance::DeleteFavorite(m_programFolder, url);
    } catch (const std::exception &e) {
        ui::msgBox(QStringLiteral("FavToolBar_ButtonClick: ") + errorText(e));
    }
    // Runs after a failed delete as well, so the table shows what is really stored.
    loadFavorites();
    if (TDBGFav->rowCount() > 0)
        TDBGFav->selectRow(0);
}

// Saves a download without asking where. mkpath creates missing parent folders and also succeeds
// when the folder exists; if there is no usable folder the request is cancelled.
void frmWebBrowser::download(QWebEngineDownloadRequest *request)
{
    if (DownloadFolder.isEmpty() || !QDir().mkpath(DownloadFolder)) {
        request->cancel();
        return;
    }
    // The folder must be set before accept(), after which the engine no longer lets it change.
    request->setDownloadDirectory(DownloadFolder);
    request->accept();
}

void frmWebBrowser::PrintPage()
{
    // Shared ownership is needed because printing goes on after this method returns: the handler
    // for printFinished holds a second reference. The dialog is declared after the printer it
    // points to, so it is destroyed first. If the user cancels, the printer is freed on return.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer.get(), this);
    if (ui::runModal(dialog) != QDialog::Accepted)
        return;
    // The printer lives until the page has been printed.
    connect(
        brwWebBrowser, &QWebEngineView::printFinished, this,
        [printer](bool ok) {
            if (!ok)
                ui::msgBox(QStringLiteral("Print command Error: the page could not be printed."));
        },
        Qt::SingleShotConnection);
    // Starts only after the handler is connected. The single-shot connection drops the handler,
    // and the printer with it, after one result, so a later print doesn't report through an old
    // handler.
    brwWebBrowser->print(printer.get());
}

// Closing by the toolbar, Escape or the window frame all arrive here through reject().
void frmWebBrowser::done(int result)
{
    if (!m_offered) {
        // Set before the offer, because its message box runs an event loop: a second done() during
        // it closes the window without asking again.
        m_offered = true;
        offerUpdate();
    }
    QDialog::done(result);
}

// An update package saved in the download folder while the window was open
// is offered to Install Update, which checks its signature and members and
// refuses it as any other package.
void frmWebBrowser::offerUpdate()
{
    // An empty path would make QDir mean the current directory, and the search would look in an
    // unrelated folder.
    if (DownloadFolder.isEmpty())
        return;
    // The pattern has no wildcard, so a copy saved under a numbered name isn't found. A folder
    // that doesn't exist gives an empty list.
    const QStringList found = QDir(DownloadFolder).entryList({QStringLiteral("Zentallyupdate.zip")}, QDir::Files);
    for (const QString &name : found) {
        const QString path = QDir(DownloadFolder).filePath(name);
        // Skips files dated in the future and those not at least a full second newer than the
        // window. With the window opened at 10:00:00 and closed at 10:06:00, a file from 10:05:00
        // gives 60 and 300 and is offered; one from 09:00:00 gives -3600 in the second test and is
        // skipped.
        if (QFileInfo(path).lastModified().secsTo(QDateTime::currentDateTime()) < 0
            || m_loadTime.secsTo(QFileInfo(path).lastModified()) <= 0)
            continue;
        if (ui::msgBox(QStringLiteral("Do you want to install the Zentally update you downloaded to %1 ?")
                           .arg(QDir::toNativeSeparators(DownloadFolder)),
                       ui::Buttons::YesNo)
            == ui::Button::Yes)
            InstallFoundUpdate(this, path, true);
        // One question per closing: after either answer no further match is offered.
        return;
    }
}

} // namespace zt
