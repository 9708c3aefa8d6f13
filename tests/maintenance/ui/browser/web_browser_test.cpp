// The built-in web browser on a page served from the loopback address: the
// address list, the favourites, and the pick-up of an update package that
// was downloaded while the window was open.
#include "app/treasurer_fixture.h"
#include "core/program_folder.h"
#include "maintenance/ui/browser/web_browser_window.h"
#include "maintenance/ui/update_context.h"
#include "maintenance/update_fixture.h"
#include "maintenance/web_pages.h"
#include "support/help_captions.h"

#include <QAction>
#include <QDir>
#include <QProcess>
#include <QTableWidget>
#include <QTest>
#include <QWebEngineView>

namespace zt::test {

namespace {

// A plain web server on the loopback address over a folder.
class PageServer
{
public:
    explicit PageServer(const QString &folder)
    {
        m_process.setWorkingDirectory(folder);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"), QStringLiteral("0"),
                         QStringLiteral("--bind"), QStringLiteral("127.0.0.1")});
        QByteArray out;
        while (!out.contains("port") && m_process.waitForReadyRead(10000))
            out += m_process.readAll();
        const qsizetype at = out.indexOf("port ");
        if (at >= 0)
            m_port = out.mid(at + 5).split(' ').first().toInt();
    }
    ~PageServer()
    {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    QString url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(path); }
    bool ok() const { return m_port > 0; }

private:
    QProcess m_process;
    int m_port = 0;
};

class WebBrowser : public TreasurerTest
{
protected:
    static QAction *action(QWidget &w, const char *name) { return w.findChild<QAction *>(QLatin1String(name)); }
};

} // namespace

TEST_F(WebBrowser, PagesFavouritesAndThePackagePickUp)
{
    TempDir site, downloads, install;
    writeAll(site.file(QStringLiteral("index.html")),
             "<html><head><title>Harbour Swim Club</title></head><body><a "
             "href='Zentallyupdate.zip'>update</a></body></html>");
    SigningKey key;
    TrustedKeyScope trusted(key.publicKey());
    ASSERT_TRUE(writeUpdatePackage(site.file(QStringLiteral("Zentallyupdate.zip")), {}, key));
    PageServer server(site.path());
    ASSERT_TRUE(server.ok());

    const UpdateContext saved = updateContext();
    maintenance::InstallTarget target;
    target.programFolder = install.file(QStringLiteral("home"));
    target.programFile = install.file(QStringLiteral("zentally"));
    target.resourcesFolder = install.file(QStringLiteral("resources"));
    updateContext().installTarget = [target] { return target; };
    startWithNewClub();
    ASSERT_TRUE(maintenance::CheckWebPagesDatabase(programFolder()));

    frmWebBrowser browser(window.get(), server.url(QStringLiteral("index.html")));
    browser.DownloadFolder = downloads.path();
    browser.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser.windowTitle() == QLatin1String("Harbour Swim Club"); }, 60000))
        << browser.windowTitle().toStdString();
    auto *address = browser.findChild<QComboBox *>(QStringLiteral("cboAddress"));
    ASSERT_EQ(address->count(), 1) << "a page that is no known page joins the address list";

    // Its help page names only what the window, with its favourites shown
    // too, and the menu to it show.
    WindowCaptions captions;
    captions.add(browser);
    captions.addMenus(window->menuBar()->actions());
    action(browser, "Favorites")->trigger();
    captions.add(browser);
    EXPECT_EQ(captionsNotFound(QStringLiteral("frmWebBrowser.html"), captions), QStringList());

    // Add the page to the favourites, once.
    action(browser, "Add")->trigger();
    const QString page = server.url(QStringLiteral("index.html"));
    EXPECT_TRUE(maintenance::IsFavorite(programFolder(), page));
    auto *grid = browser.findChild<QTableWidget *>(QStringLiteral("TDBGFav"));
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("Harbour Swim Club"));
    prompts.press(ui::Button::Ok);
    action(browser, "Add")->trigger();
    EXPECT_EQ(prompts.shown().last().text, QStringLiteral("This site is already available on a toolbar button."));

    // Use it, then delete it.
    browser.navigate(QStringLiteral("about:blank"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return browser.view()->url().toString() == QLatin1String("about:blank"); }, 20000));
    grid->selectRow(0);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(0, 1)).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser.windowTitle() == QLatin1String("Harbour Swim Club"); }, 20000));
    prompts.press(ui::Button::Yes);
    action(browser, "Delete")->trigger();
    EXPECT_EQ(prompts.shown().last().text, QStringLiteral("Delete Harbour Swim Club at %1?").arg(page));
    EXPECT_EQ(prompts.shown().last().title, QStringLiteral("Zentally Web Browser"));
    EXPECT_FALSE(maintenance::IsFavorite(programFolder(), page));
    EXPECT_EQ(grid->rowCount(), 0);

    // Download the package; closing the window offers it to Install Update,
    // which checks it and shows it.
    QTest::qWait(1100); // the package's time must be after the window's load time
    browser.navigate(server.url(QStringLiteral("Zentallyupdate.zip")));
    const QString saved_ = downloads.file(QStringLiteral("Zentallyupdate.zip"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return readAll(saved_) == readAll(site.file(QStringLiteral("Zentallyupdate.zip"))); }, 30000));
    prompts.press(ui::Button::Yes); // "Do you want to install the Zentally update you downloaded to ... ?"
    bool shownUpdate = false;
    modals.on(QStringLiteral("frmRestore"), [&](QWidget &d) {
        shownUpdate = d.windowTitle() == QLatin1String("Install Zentally Update");
        click(d, QStringLiteral("cmdDoBackup_1"));
    });
    action(browser, "Close")->trigger();
    EXPECT_TRUE(shownUpdate);
    EXPECT_TRUE(prompts.shown().last().text.startsWith(
        QStringLiteral("Do you want to install the Zentally update you downloaded to ")));
    updateContext() = saved;
}

} // namespace zt::test

namespace zt::test {

// An address typed into the address box and ended with Enter (or the
// keypad's Enter) is the page the browser goes to; Enter presses no button
// of the window, such as the logo that leads to the maker's home page.
TEST_F(WebBrowser, EnterInTheAddressBoxGoesToTheTypedAddress)
{
    TempDir site;
    writeAll(site.file(QStringLiteral("index.html")),
             "<html><head><title>Harbour Swim Club</title></head><body>Home</body></html>");
    writeAll(site.file(QStringLiteral("meets.html")),
             "<html><head><title>Meet Results</title></head><body>Meets</body></html>");
    PageServer server(site.path());
    ASSERT_TRUE(server.ok());
    startWithNewClub();
    ASSERT_TRUE(maintenance::CheckWebPagesDatabase(programFolder()));

    frmWebBrowser browser(window.get(), server.url(QStringLiteral("index.html")));
    browser.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser.windowTitle() == QLatin1String("Harbour Swim Club"); }, 60000));
    auto *address = browser.findChild<QComboBox *>(QStringLiteral("cboAddress"));
    ASSERT_NE(address, nullptr);
    QStringList pressed;
    for (QAbstractButton *b : browser.findChildren<QAbstractButton *>())
        QObject::connect(b, &QAbstractButton::clicked, &browser, [&pressed, b] { pressed << b->objectName(); });

    const struct
    {
        const char *page, *title;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {{"meets.html", "Meet Results", Qt::Key_Return, Qt::NoModifier},
                 {"index.html", "Harbour Swim Club", Qt::Key_Enter, Qt::KeypadModifier}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page);
        pressed.clear();
        const QString typed = server.url(QString::fromLatin1(c.page));
        address->lineEdit()->setFocus();
        address->lineEdit()->selectAll();
        QTest::keyClicks(address->lineEdit(), typed);
        QTest::keyClick(address->lineEdit(), c.key, c.modifiers);
        EXPECT_EQ(pressed, QStringList());
        EXPECT_TRUE(QTest::qWaitFor([&] { return browser.windowTitle() == QLatin1String(c.title); }, 20000))
            << browser.windowTitle().toStdString();
        EXPECT_EQ(browser.view()->url().toString(), typed);
        EXPECT_EQ(address->currentText(), typed);
    }
}

} // namespace zt::test
