#pragma once
// File > Web Browser: the window "frmWebBrowser", a small browser over Qt
// WebEngine with an address list of the pages visited while it is open, a
// toolbar, and the favourite sites of the web database. Downloads go to the
// user's Downloads folder; when the window closes, an update package saved
// there while it was open is offered to Install Update, which checks it as
// any other package.
#include <QDateTime>
#include <QDialog>
#include <QStringList>

class QComboBox;
class QGroupBox;
class QLabel;
class QTableWidget;
class QToolBar;
class QWebEngineView;
class QWebEngineDownloadRequest;

namespace zt {

class frmWebBrowser : public QDialog
{
    Q_OBJECT
public:
    explicit frmWebBrowser(QWidget *parent = nullptr, const QString &startingAddress = {});
    ~frmWebBrowser() override;

    // The maker's pages: 0 the update page, 1 the site's root.
    QStringList OmbrelPages;
    QString StartingAddress;
    // Where downloads are saved and the update package is looked for.
    QString DownloadFolder;

    // Whether an address needs no place in the address list (the program
    // folder, the maker's pages, a favourite).
    bool IsKnownPage(const QString &address) const;
    void navigate(const QString &address);
    QWebEngineView *view() const { return brwWebBrowser; }

protected:
    void done(int result) override;

private:
    void pageLoaded(bool ok);
    void addFavorite();
    void deleteFavorite();
    void loadFavorites();
    void favoriteChosen(int row);
    void download(QWebEngineDownloadRequest *request);
    void PrintPage();
    void offerUpdate();

    QDateTime m_loadTime;
    QString m_programFolder;
    QToolBar *tbToolBar;
    QComboBox *cboAddress;
    QWebEngineView *brwWebBrowser;
    QGroupBox *FrameFav;
    QToolBar *FavToolBar;
    QTableWidget *TDBGFav;
    QLabel *lblLoading;
    bool m_offered = false;
};

} // namespace zt
