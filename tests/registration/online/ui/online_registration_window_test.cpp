// The Team Registration Online window driven as a user drives it: the
// entry checks, products, the download of several products, the grid's
// sorts and ticks, the report and the import into a small club.
#include "core/connections.h"
#include "core/session_state.h"
#include "core/state_reset.h"
#include "languages/translation_db.h"
#include "platform/prompt/scripted_prompter.h"
#include "platform/report/report_output.h"
#include "platform/ui/date_box.h"
#include "registration/online/soap_service.h"
#include "registration/online/ui/online_registration_window.h"
#include "registration/online/ui/registrant_grid_model.h"
#include "reports/engine/report_state.h"
#include "reports/engine/report_work_db.h"
#include "schema/new_database.h"
#include "settings/secret_store.h"
#include "shell/code_lists.h"
#include "support/real_dialogs.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStyle>
#include <QTableView>

#include <netinet/in.h>
#include <QTest>
#include <sys/socket.h>
#include <unistd.h>

namespace zt::test {
namespace {

using namespace zt::online;

// Canned answers of the service, and what the window asked of it.
struct Service
{
    // Two products, both ticked when the choice view opens, so a plain download asks for 12 and
    // then for 13.
    QList<QPair<QString, QString>> products{{"12", "Fall Season"}, {"13", "Winter Clinic"}};
    // Keyed by product number. A number with no entry is answered with an empty list, which is how
    // product 13 comes back without registrants.
    QMap<QString, QByteArray> documents;
    // Any text here makes the products step fail with that text; empty lets it succeed.
    QString failProducts;
    // Kept in the order of the calls: after a log-in at(0) is the products request and at(1) the
    // first registrations request.
    QStringList asked; // "user|password" for the products, "user|password|start|end|product" for registrations
};

// False when the file can't be opened or takes fewer bytes than given. The file is closed as f
// goes out of scope, so the caller can hand the path on at once.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Stands in for the network behind the window. It holds the test's Service by reference, so
// answers changed after the window is built count from the next call on, and the Service has to
// outlive the window.
class CannedDownloads final : public RegistrationDownloads
{
public:
    explicit CannedDownloads(Service &s) : m_s(s) { }
    StepOutcome products(const LogIn &login, const QString &productsFile) override
    {
        // Noted before the failure is decided, so a refused log-on counts as asked too.
        m_s.asked << login.userName + "|" + login.password;
        if (!m_s.failProducts.isEmpty())
            return {false, false, m_s.failProducts};
        // The names go into the XML as they are, so a product name given to Service has to do
        // without "&" and "<".
        QByteArray x = "<EventList>";
        for (const auto &[number, name] : m_s.products)
            x += "<EventItem EventItemID=\"" + number.toUtf8() + "\"><EventName>" + name.toUtf8()
                + "</EventName></EventItem>";
        return {writeFile(productsFile, x + "</EventList>\r\n"), false, {}};
    }
    StepOutcome registrations(const LogIn &login, const QString &start, const QString &end, const QString &product,
                              const QString &registrationsFile) override
    {
        // Five values in one entry, for example "  coach  |secret1|5/31/2024|8/31/2024 11:59:59
        // PM|12".
        m_s.asked << QStringList{login.userName, login.password, start, end, product}.join('|');
        return {
            writeFile(registrationsFile, m_s.documents.value(product, "<RegistrationInformationList/>")), false, {}};
    }

private:
    Service &m_s;
};

// Builds a registration list from rows of "last,first,sex,birth,medical". The comma separates, so
// no value may contain one, and fields left off the end come out empty. The parent is always Pat
// with the athlete's last name, so a "Cole" row names the same parent as the club's Cole family.
QByteArray registrations(const QStringList &rows)
{
    QByteArray x = "<RegistrationInformationList>";
    for (const QString &r : rows) {
        const QStringList f = r.split(',');
        // One arg() call with all five values fills the places in a single pass, so a "%" in a
        // value is not taken for a place. %1 serves both the athlete's and the parent's last name.
        x += QStringLiteral("<R><LASTNAME>%1</LASTNAME><FIRSTNAME>%2</FIRSTNAME><SEX>%3</SEX><BIRTH>%4</BIRTH>"
                            "<DAYP1>555-0100</DAYP1><PRIMARYLAST>%1</PRIMARYLAST><PRIMARYFIRST1>Pat</PRIMARYFIRST1>"
                            "<MEDCONDITION>%5</MEDCONDITION></R>")
                 .arg(f.value(0), f.value(1), f.value(2), f.value(3), f.value(4))
                 .toUtf8();
    }
    return x + "</RegistrationInformationList>";
}

// Every test gets a fresh club in a temporary folder, with one family (account 40, Cole, Pat) and
// one athlete (Cole, Cy). He is also among the registrants of product 12, so a download brings one
// athlete who is on file and two who are not. Messages are answered from a script and reports are
// collected instead of shown.
class OnlineWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetGlobals();
        reports::resetReportState();
        // A level that may import; the test for report-only users changes it to 3.
        gUserLevel = 1;
        QFile rules(folder.file("sximprul.txt"));
        ASSERT_TRUE(rules.open(QIODevice::WriteOnly));
        rules.write("A,Added\n");
        // Closed here so that the line is written out before CheckReportTables is given the path.
        rules.close();
        ASSERT_TRUE(reports::CheckReportTables(folder.path(), folder.file("sximprul.txt")));
        ASSERT_TRUE(lang::CheckLanguageTables(folder.path()));
        ASSERT_TRUE(CreateNewDataDatabase(folder.file("Club.zdb"), gDataDB));
        gDBOpen = true;
        // A plain pointer into gDataDB, good until TearDown resets that.
        club = gDataDB.get();
        club->execute("INSERT INTO PoolCodes (pool_abbr, pool_name) VALUES ('MAI', 'Main Pool')");
        club->execute("INSERT INTO family (acct_no, primary_lastname, primary_firstname1) VALUES (40, 'Cole', 'Pat')");
        // The row id is that of the family just inserted, so no other insert may come between the
        // two statements.
        club->execute("INSERT INTO athletezt (family_no, last_name, first_name, ath_sex) VALUES (?, 'Cole', 'Cy', 'M')",
                      {club->lastInsertRowId()});
        // Comes after the inserts, so that the pool is in the club when the lists are loaded.
        LoadCodeLists(*club);
        // Takes the place of showing the report: tests read the pages from `shown`. With
        // ZT_REPORT_PDF_DIR set each report is written out as well, and as it is appended first,
        // the numbering starts at online-1.pdf.
        reports::gReportPresenter = [this](const report::RenderedReport &r, const QString &) {
            shown.append(r);
            const QString out = qEnvironmentVariable("ZT_REPORT_PDF_DIR");
            if (!out.isEmpty())
                report::writePdf(r, QDir(out).filePath(QStringLiteral("online-%1.pdf").arg(shown.size())));
        };
        // Each row serves a check: Cole is already in the club, "adams" in small letters shows
        // whether sorting minds the case, and Baker's birth date can't be read.
        service.documents["12"] =
            registrations({"Cole,Cy,M,2009-10-01,", "adams,Amy,F,2010-09-03,Asthma", "Baker,Bo,M,not a date,"});
        // Set before the window is built, because a new window fills its password box from the
        // store.
        setSecretStore(&secrets);
        window = std::make_unique<frmOnlineRegistrationActive>(std::make_unique<CannedDownloads>(service), nullptr,
                                                               settingsFile());
    }
    // The same path for every window of a test, so a second window finds what the first one saved.
    QString settingsFile() const { return folder.file("online.ini"); }
    void TearDown() override
    {
        // The window goes first, while the secret store and the club database it was working with
        // are still there.
        window.reset();
        setSecretStore(nullptr);
        // Checked here for all tests, so none has to ask for itself whether its scripted answers
        // went wrong.
        EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join("; ").toStdString();
        reports::CloseReportDatabase();
        reports::resetReportState();
        lang::resetLanguageState();
        gDataDB.reset();
        resetGlobals();
    }
    // Looks in whatever `window` holds at the time, so it also works after a test has replaced the
    // window. It uses EXPECT because ASSERT can't be used in a function that returns a value; a
    // missing name is reported and null returned.
    template <class T> T *find(const QString &name)
    {
        T *w = window->findChild<T *>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    // Only fills the boxes; nothing is sent before cmdDownload_Click(1). The default user name has
    // blanks around it so that tests can see whether they reach the service.
    void logIn(const QString &user = "  coach  ", const QString &password = "secret1")
    {
        find<QLineEdit>("txtUserName")->setText(user);
        find<QLineEdit>("txtPassword")->setText(password);
    }
    // The grid's text for one column in the present row order, which makes a sort visible as a
    // list.
    QStringList column(int c)
    {
        QStringList l;
        for (int r = 0; r < window->run().RegRowCount; ++r)
            l << window->run().gridText(r, c);
        return l;
    }
    // With ZT_SCREENSHOT_DIR set (a run on a real display), the screen as
    // the user sees the window, taken with the desktop's own tools.
    void shoot(const QString &name)
    {
        const QString dir = qEnvironmentVariable("ZT_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        window->show();
        window->activateWindow();
        // Gives the desktop time to draw the window before the whole screen is captured.
        QTest::qWait(700);
        QProcess::execute("import", {"-window", "root", QDir(dir).filePath(name + ".png")});
    }
    // The last message stays the last until another is shown, so after a step without a message
    // this still returns the earlier one.
    QString lastMessage() const { return prompts.shown().isEmpty() ? QString() : prompts.shown().last().text; }

    // Members are destroyed in reverse order: the window before the service it refers to, `scoped`
    // before `prompts`, and the folder last.
    TempDir folder;
    MemorySecretStore secrets;
    ui::ScriptedPrompter prompts;
    ui::ScopedPrompter scoped{prompts};
    db::Database *club = nullptr;
    Service service;
    QList<report::RenderedReport> shown;
    std::unique_ptr<frmOnlineRegistrationActive> window;
};

TEST_F(OnlineWindow, EntriesAreCheckedBeforeAnythingIsSent)
{
    struct Case
    {
        const char *user, *password;
        QDate start, end;
        const char *message;
    };
    const QDate today = QDate::currentDate();
    // Each case is wrong in one entry only. "abcd" is refused where "abcde" passes, and "  abc  "
    // is refused although it has seven characters with its blanks.
    const Case cases[] = {
        {"abcd", "secret1", today, today, "You must enter a valid User ID"},
        {"abcde", "  abc  ", today, today, "You must enter a valid Password"},
        {"abcde", "secret1", today, today.addDays(-1), "The End Date can not be older than the Start Date"},
    };
    for (const Case &c : cases) {
        logIn(c.user, c.password);
        find<ui::DateBox>("RegDate_0")->setDate(c.start);
        find<ui::DateBox>("RegDate_1")->setDate(c.end);
        // The answer is laid ready beforehand, because the message comes up and is answered inside
        // the call that follows.
        prompts.press(ui::Button::Ok);
        // Index 1 is the log-in step that fetches the products; index 0 downloads the
        // registrations of the ticked ones.
        window->cmdDownload_Click(1);
        EXPECT_EQ(lastMessage(), c.message);
        EXPECT_EQ(window->view(), frmOnlineRegistrationActive::View::LogIn);
    }
    EXPECT_TRUE(service.asked.isEmpty());
    shoot("online-login");

    // Equal dates pass; the blanks around the user name are sent with it.
    logIn();
    // The boxes still hold the last case, whose end date is yesterday, so both are set again.
    find<ui::DateBox>("RegDate_0")->setDate(today);
    find<ui::DateBox>("RegDate_1")->setDate(today);
    window->cmdDownload_Click(1);
    EXPECT_EQ(service.asked, QStringList{"  coach  |secret1"});
    EXPECT_EQ(window->view(), frmOnlineRegistrationActive::View::ProductChoice);
    auto *list = find<QListWidget>("lstEvents");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
    EXPECT_TRUE(find<QLabel>("lblList")->text().startsWith("Your Organization has more than one set"));
    shoot("online-products");

    // The next opening offers the same log-in: the password from the keyring alone.
    QFile ini(settingsFile());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ini.readAll().contains("secret1"));
    {
        // Built on the same settings file and secret store while the first window is still open.
        // Its boxes are looked up directly, as find() searches `window`.
        frmOnlineRegistrationActive again(std::make_unique<CannedDownloads>(service), nullptr, settingsFile());
        EXPECT_EQ(again.findChild<QLineEdit *>("txtUserName")->text(), "  coach  ");
        EXPECT_EQ(again.findChild<QLineEdit *>("txtPassword")->text(), "secret1");
    }

    // Nothing ticked: nothing is asked for.
    window->cmdClearProducts_Click(0);
    // With every product unticked the download has to stop at this message; the count of one
    // request below is the log-in alone.
    prompts.press(ui::Button::Ok);
    window->cmdDownload_Click(0);
    EXPECT_EQ(lastMessage(), "Please select a product");
    EXPECT_EQ(service.asked.size(), 1);
}

TEST_F(OnlineWindow, AFailedLogOnShowsTheServicesTextAndKeepsTheView)
{
    // Reaches the window that is already open, since its downloads refer to this same object.
    service.failProducts = "Invalid Login";
    logIn();
    prompts.press(ui::Button::Ok);
    window->cmdDownload_Click(1);
    EXPECT_EQ(lastMessage(), "Invalid Login");
    EXPECT_EQ(window->view(), frmOnlineRegistrationActive::View::LogIn);
}

TEST_F(OnlineWindow, TheLogInViewHasItsFramesAndKeepsTheTypedServiceAfterAFailedLogIn)
{
    EXPECT_EQ(find<QGroupBox>("SSFrame1")->title(), "Registered Groups");
    EXPECT_EQ(find<QGroupBox>("SSFrame2")->title(), "Team Registration Online Demo");
    EXPECT_EQ(find<QPushButton>("cmdDemo")->text(), "Download Team Registration Online Demo Swimmers");
    EXPECT_TRUE(find<QGroupBox>("SSFrame2")->isAncestorOf(find<QPushButton>("cmdDemo")));
    EXPECT_TRUE(find<QGroupBox>("SSFrame1")->isAncestorOf(find<QLineEdit>("txtUserName")));

    service.failProducts = "Invalid Login";
    find<QLineEdit>("txtServiceAddress")->setText("https://register.example.org");
    find<QLineEdit>("txtNamespace")->setText("urn:register/");
    logIn();
    prompts.press(ui::Button::Ok);
    window->cmdDownload_Click(1);
    EXPECT_EQ(lastMessage(), "Invalid Login");
    // The next opening shows where the service is, as typed.
    window = std::make_unique<frmOnlineRegistrationActive>(std::make_unique<CannedDownloads>(service), nullptr,
                                                           settingsFile());
    // The new window is built before the assignment lets the old one go, so these texts must have
    // been saved by the failed log-in itself and not by the closing of the window.
    EXPECT_EQ(find<QLineEdit>("txtServiceAddress")->text(), "https://register.example.org");
    EXPECT_EQ(find<QLineEdit>("txtNamespace")->text(), "urn:register/");
}

// A service that fails says why: its status when it is not 200, that its
// answer could not be read when it is. The log-in stays as it was, with
// its labels, for the user to try again.
TEST_F(OnlineWindow, AFailingServiceIsNamedByItsStatusOrItsUnreadableAnswer)
{
    SoapServiceFixture soap;
    ASSERT_TRUE(soap.ok());
    // Swaps the canned answers for the real service client, so status codes and unreadable bodies
    // pass through the code that handles them in use.
    window = std::make_unique<frmOnlineRegistrationActive>(
        std::make_unique<ServiceDownloads>(soap.settings(),
                                           std::make_unique<CurlSoapTransport>(soap.transportOptions())),
        nullptr, settingsFile());
    // A label's isVisible() is true only when its window is shown too, so the label checks below
    // depend on this.
    window->show();
    find<QLineEdit>("txtServiceAddress")->setText(soap.settings().baseAddress);
    find<QLineEdit>("txtNamespace")->setText(soap.settings().namespaceUri);
    // A route gives the call, the status and the answer. The 503 and 200 cases send the same
    // unreadable body, so the difference in their messages comes from the status alone.
    const struct
    {
        const char *route;
        const char *shown;
    } cases[] = {
        {"Logon 500 unprefixed_envelope.xml", "Status code of 500 returned from web service."},
        {"Logon 503 not_xml.html", "Status code of 503 returned from web service."},
        {"Logon 200 not_xml.html", "1012: The web service answered, but its answer could not be read."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.route);
        // Routes are set anew for each case, and the labels are checked on each pass, so one
        // failure can't hide behind the next.
        soap.setRoutes({c.route});
        logIn();
        prompts.press(ui::Button::Ok);
        window->cmdDownload_Click(1);
        EXPECT_EQ(lastMessage(), c.shown);
        EXPECT_EQ(window->view(), frmOnlineRegistrationActive::View::LogIn);
        EXPECT_TRUE(find<QLabel>("lblLogin_0")->isVisible());
        EXPECT_EQ(find<QLabel>("lblLogin_0")->text(), "User Name:");
        EXPECT_TRUE(find<QLabel>("lblLogin_1")->isVisible());
        EXPECT_EQ(find<QLabel>("lblLogin_1")->text(), "Password:");
    }
    shoot("online-login-after-failure");

    // Logged on, the product choice shows without them.
    soap.setHappyRoutes();
    // No new logIn(): the entries left from the last failure are sent again, which proves that
    // they survived it.
    window->cmdDownload_Click(1);
    ASSERT_EQ(window->view(), frmOnlineRegistrationActive::View::ProductChoice) << lastMessage().toStdString();
    EXPECT_FALSE(find<QLabel>("lblLogin_0")->isVisible());
    EXPECT_FALSE(find<QLabel>("lblLogin_1")->isVisible());
}

TEST_F(OnlineWindow, AbandonAtAnImportErrorClosesTheWindow)
{
    logIn();
    window->cmdDownload_Click(1);
    // Answers the message that the second product has no athletes.
    prompts.press(ui::Button::Ok);
    window->cmdDownload_Click(0);
    ASSERT_EQ(window->view(), frmOnlineRegistrationActive::View::Registrants);
    // Shown first, so that being hidden at the end means the import closed it.
    window->show();
    // SQLite now refuses every new athlete, so the import runs into an error while the rest of the
    // database still works.
    club->execute("CREATE TRIGGER refuse BEFORE INSERT ON athletezt BEGIN SELECT RAISE(ABORT, 'refused'); END");
    prompts.press(ui::Button::Abort);
    window->OKButton_Click();
    EXPECT_TRUE(lastMessage().contains("frmOnlineRegistrationActive.ImportOnlineRegistrations"))
        << lastMessage().toStdString();
    EXPECT_FALSE(window->isVisible());
    // The one athlete is Cole from SetUp.
    EXPECT_EQ(club->scalar("SELECT COUNT(*) FROM athletezt").toInt(), 1);
}

TEST_F(OnlineWindow, DownloadSortTickReportAndImport)
{
    logIn();
    find<ui::DateBox>("RegDate_0")->setDate(QDate(2024, 5, 31));
    find<ui::DateBox>("RegDate_1")->setDate(QDate(2024, 8, 31));
    window->cmdDownload_Click(1);
    // The second product's list is empty: its message names it, and the first product's registrants show.
    prompts.press(ui::Button::Ok);
    window->cmdDownload_Click(0);
    EXPECT_EQ(lastMessage(), "No athletes returned for selected date range.\r\rWinter Clinic");
    // The end date is sent with the last second of its day, so that registrations made during 8/31
    // fall inside the range.
    EXPECT_EQ(service.asked.at(1), "  coach  |secret1|5/31/2024|8/31/2024 11:59:59 PM|12");
    ASSERT_EQ(window->view(), frmOnlineRegistrationActive::View::Registrants);
    EXPECT_TRUE(QFileInfo(window->workFolder()).isDir());
    // The folder holds personal data, so neither group nor others may read it.
    EXPECT_EQ(QFileInfo(window->workFolder()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
    EXPECT_EQ(find<QLabel>("lblGridCaption")->text(),
              "Athletes Downloaded from Team Registration Online for May-31-2024 through Aug-31-2024");

    // Sorted by last name with that heading yellow.
    auto *table = find<QTableView>("TDBGridReg");
    // The cast holds only while the table uses this model directly; a proxy model in between would
    // break it.
    auto *model = static_cast<RegistrantGridModel *>(table->model());
    // Sorting ignores case: by character code "adams" would come after "Baker" and "Cole".
    EXPECT_EQ(column(GridLastName), (QStringList{"adams", "Baker", "Cole"}));
    EXPECT_EQ(model->headerData(GridLastName, Qt::Horizontal, Qt::BackgroundRole).value<QBrush>().color(),
              QColor(255, 255, 0));
    window->TDBGridReg_HeaderClick(GridFirstName); // not a sorting column
    EXPECT_EQ(model->LastSortColumn(), GridLastName);
    window->TDBGridReg_HeaderClick(GridBirthDate);
    // Oldest first: 2009-10-01, then 2010-09-03, then Baker without a usable date.
    EXPECT_EQ(column(GridLastName), (QStringList{"Cole", "adams", "Baker"}));
    window->TDBGridReg_HeaderClick(GridLastName);
    // The second click on this heading turns its order round, although another heading was clicked
    // in between.
    window->TDBGridReg_HeaderClick(GridBirthDate);
    EXPECT_EQ(column(GridLastName), (QStringList{"adams", "Cole", "Baker"})); // descending, undated last
    EXPECT_FALSE(model->headerData(GridLastName, Qt::Horizontal, Qt::BackgroundRole).isValid());
    // The medical data travels with its row.
    EXPECT_EQ(window->run().text(0, MEDCONDITION), "Asthma");

    // The existing athlete is marked and light red; its box clears with the third button.
    const int cole = 1;
    // Row 1 is Cole only in the order left by the last sort; another sort above would change the
    // row numbers used from here on.
    EXPECT_TRUE(window->run().RegGridArray.value(cole, GridExist).toBool());
    EXPECT_EQ(model->data(model->index(cole, GridExist), Qt::BackgroundRole).value<QBrush>().color(),
              QColor(255, 192, 192));
    window->cmdClear_Click(2);
    EXPECT_EQ(model->data(model->index(cole, GridImport), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // adams is not on file, so the third button leaves the tick alone.
    EXPECT_EQ(model->data(model->index(0, GridImport), Qt::CheckStateRole).toInt(), Qt::Checked);
    // A click on an Import cell flips it once.
    window->show();
    // Lets the shown window be laid out before the position of a cell is asked for.
    QTest::qWait(20);
    const QRect cell = table->visualRect(model->index(0, GridImport));
    // Sent to the viewport, because visualRect() gives its coordinates there.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(model->data(model->index(0, GridImport), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // The second click also puts back the tick that the import below needs to add adams.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(model->data(model->index(0, GridImport), Qt::CheckStateRole).toInt(), Qt::Checked);
    shoot("online-registrants");
    // Esc leaves the window open.
    QTest::keyClick(table, Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());

    // The report lists every registrant, "*" for those not on file.
    window->cmdPrint_Click();
    // ASSERT, since last() on an empty list is not allowed.
    ASSERT_EQ(shown.size(), 1);
    QStringList texts;
    for (const report::Page &p : shown.last().pages)
        texts += p.texts();
    EXPECT_TRUE(texts.contains("*adams, Amy"));
    EXPECT_TRUE(texts.contains("Cole, Cy"));
    EXPECT_TRUE(texts.contains("*Baker, Bo"));

    // The import: adams added, Cole unticked, Baker without a birth date skipped.
    prompts.press(ui::Button::Yes);
    window->OKButton_Click();
    EXPECT_EQ(lastMessage(),
              "Added 1 new Athlete(s).\rEdited 0 Athlete(s).\r\rWould you like to create a report "
              "listing the added/edited athletes and those not added ?");
    // Cole from SetUp and the added adams.
    EXPECT_EQ(club->scalar("SELECT COUNT(*) FROM athletezt").toInt(), 2);
    // No family of that name was in the club, so one was made with the account number after the
    // highest, 40 + 1.
    EXPECT_EQ(club->scalar("SELECT acct_no FROM family WHERE primary_lastname = 'adams'").toInt(), 41);
    // The Yes to the question brought the second report, after the one printed above.
    ASSERT_EQ(shown.size(), 2);
    QStringList lines;
    for (const report::Page &p : shown.last().pages)
        lines += p.texts();
    EXPECT_TRUE(lines.join('\n').contains("Athlete skipped, No athlete birthday"));
    EXPECT_EQ(find<QPushButton>("CancelButton")->text(), "Close");
    EXPECT_FALSE(find<QPushButton>("OKButton")->isVisible());
    shoot("online-imported");

    // The path is read while there is still a window to ask.
    const QString work = window->workFolder();
    window.reset();
    EXPECT_FALSE(QFileInfo::exists(work)); // the downloaded personal data goes with the window
}

TEST_F(OnlineWindow, TheGridShowsLongNamesAndBirthDatesWhole)
{
    service.documents["12"] = registrations({"Fitzgerald-Hernandez,Christopher-Alexa,M,2012-05-28,"});
    logIn();
    window->cmdDownload_Click(1);
    prompts.press(ui::Button::Ok);
    window->cmdDownload_Click(0);
    ASSERT_EQ(window->view(), frmOnlineRegistrationActive::View::Registrants);
    auto *table = find<QTableView>("TDBGridReg");
    // The room the style leaves beside a cell's text: the focus frame margin and one pixel, on
    // both sides.
    const int margin = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
    for (int c : {int(GridLastName), int(GridFirstName), int(GridBirthDate)}) {
        const QString text = table->model()->index(0, c).data().toString();
        // An empty text would fit any column and make the width check say nothing.
        ASSERT_FALSE(text.isEmpty());
        EXPECT_GE(table->columnWidth(c), table->fontMetrics().horizontalAdvance(text) + margin) << text.toStdString();
    }
}

TEST_F(OnlineWindow, ReportOnlyUsersMayLookButNotImport)
{
    logIn();
    window->cmdDownload_Click(1);
    prompts.press(ui::Button::Ok);
    window->cmdDownload_Click(0);
    ASSERT_EQ(window->view(), frmOnlineRegistrationActive::View::Registrants);
    // Changed after the download, so the level has to be read at the moment of the import.
    gUserLevel = 3;
    prompts.press(ui::Button::Ok);
    window->OKButton_Click();
    EXPECT_EQ(lastMessage(), "Access Denied to Report Only Users");
    EXPECT_EQ(club->scalar("SELECT COUNT(*) FROM athletezt").toInt(), 1);
    window->cmdPrint_Click();
    EXPECT_EQ(shown.size(), 1);
}

TEST_F(OnlineWindow, DemonstrationRunNeedsNoLogInAndFetchesTheFirstProduct)
{
    // Goes straight to the registrants, without the log-in boxes being filled or a product chosen.
    window->cmdDemo_Click();
    ASSERT_EQ(window->view(), frmOnlineRegistrationActive::View::Registrants);
    QString problem;
    const std::optional<LogIn> demo = DemoLogIn(&problem);
    ASSERT_TRUE(demo) << problem.toStdString();
    EXPECT_EQ(service.asked.at(0), demo->userName + "|" + demo->password);
    // The start date is fixed and the end is today; the 12 is the first of the two products. The
    // user name and password in front are left out of the comparison.
    EXPECT_TRUE(service.asked.at(1).endsWith(
        "|8/20/2007|" + QLocale(QLocale::English, QLocale::UnitedStates).toString(QDate::currentDate(), "M/d/yyyy")
        + " 11:59:59 PM|12"));
}

// The whole road over HTTPS to the registration service of the tests on the
// loopback address: log-in, products, registrants, import, report.
TEST_F(OnlineWindow, WholeRoadAgainstTheServiceOnTheLoopbackAddress)
{
    SoapServiceFixture soap;
    ASSERT_TRUE(soap.ok());
    soap.setHappyRoutes();
    // The settings given here are empty, so the address and namespace can only come from the boxes
    // of the view.
    window = std::make_unique<frmOnlineRegistrationActive>(
        std::make_unique<ServiceDownloads>(online::ServiceSettings{},
                                           std::make_unique<CurlSoapTransport>(soap.transportOptions())),
        nullptr, settingsFile());
    // The address and namespace are typed into the log-in view.
    find<QLineEdit>("txtServiceAddress")->setText(soap.settings().baseAddress);
    find<QLineEdit>("txtNamespace")->setText(soap.settings().namespaceUri);
    logIn();
    window->cmdDownload_Click(1);
    ASSERT_EQ(window->view(), frmOnlineRegistrationActive::View::ProductChoice) << lastMessage().toStdString();
    auto *list = find<QListWidget>("lstEvents");
    ASSERT_EQ(list->count(), 3);
    // The ampersand is escaped in XML, so seeing it plain shows that the answer was decoded.
    EXPECT_EQ(list->item(2)->text(), "Summer Clinic & Camp");
    window->cmdClearProducts_Click(0);
    list->item(0)->setCheckState(Qt::Checked);
    window->cmdDownload_Click(0);
    ASSERT_EQ(window->view(), frmOnlineRegistrationActive::View::Registrants) << lastMessage().toStdString();
    EXPECT_EQ(column(GridLastName), (QStringList{"O'Neil", "Ortega"}));
    EXPECT_EQ(column(GridBirthDate), (QStringList{"3/5/2007", "11/30/2012"}));
    EXPECT_EQ(window->run().text(0, MEDCONDITION), "Asthma & pollen allergy");

    gRegBody = "USS";
    // Declines the report offered after the import, so the one printed below is the first in
    // `shown`.
    prompts.press(ui::Button::No);
    window->OKButton_Click();
    // O'Neil is added; Ortega's registration names no parent and is skipped.
    EXPECT_EQ(club->scalar("SELECT COUNT(*) FROM athletezt").toInt(), 2);
    // The name is bound as a value, so its apostrophe needs no care in the SQL. The grid's
    // 3/5/2007 is stored as year, month and day with a zero time.
    EXPECT_EQ(club->scalar("SELECT birth_date FROM athletezt WHERE last_name = ?", {"O'Neil"}).toString(),
              "2007-03-05 00:00:00");
    window->cmdPrint_Click(); // hidden after the import, but the report still runs from its code
    ASSERT_EQ(shown.size(), 1);
    QStringList texts;
    for (const report::Page &p : shown.last().pages)
        texts += p.texts();
    EXPECT_TRUE(texts.contains("O'Neil, Mary Ann"));
}

// With the program's real boxes: a step that fails at once (nothing listens
// at the address; the service drops the connection) shows its message as
// the active window, OK closes it, and nothing else stays on the screen.
TEST_F(OnlineWindow, AFailedStepsMessageIsOnTopAndOkClosesIt)
{
    // A port of the loopback address that nothing listens on: taken, then let go.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The port in addr is still zero, so the system picks a free one, and getsockname() then tells
    // which.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len), 0);
    ::close(fd);
    const int port = ntohs(addr.sin_port);
    SoapServiceFixture soap;
    ASSERT_TRUE(soap.ok());
    // Log-in and products succeed and the connection is dropped at the registrations, so the
    // second half fails one step later than the first.
    soap.setRoutes({"Logon 200 logon_two_systems.xml", "SystemConnect 200 connect_ok.xml",
                    "EventsSelect 200 events_three.xml", "RegistrationInformationSelect close -"});
    window = std::make_unique<frmOnlineRegistrationActive>(
        std::make_unique<ServiceDownloads>(soap.settings(),
                                           std::make_unique<CurlSoapTransport>(soap.transportOptions())),
        nullptr, settingsFile());
    window->show();
    window->activateWindow();
    // Stays the same for both halves; only the address is changed between them.
    find<QLineEdit>("txtNamespace")->setText(soap.settings().namespaceUri);
    logIn();

    RealBoxes boxes;
    {
        RealDialogs dialogs;
        // Prepared before the step, since the box holds up the call that opens it. The second half
        // closes its box with the OK button instead.
        dialogs.message(""); // Enter
        find<QLineEdit>("txtServiceAddress")->setText(QStringLiteral("https://127.0.0.1:%1").arg(port));
        RealDialogs::runFromEventLoop([&] { window->cmdDownload_Click(1); });
        // Nothing pending means that the expected box did come up and was dealt with.
        EXPECT_EQ(dialogs.pending(), 0);
        EXPECT_EQ(window->view(), frmOnlineRegistrationActive::View::LogIn);
        EXPECT_TRUE(RealDialogs::visibleWindows(window.get()).isEmpty())
            << RealDialogs::visibleWindows(window.get()).join(", ").toStdString();
    }
    {
        RealDialogs dialogs;
        find<QLineEdit>("txtServiceAddress")->setText(soap.settings().baseAddress);
        // Called directly, as no box is expected when the log-in succeeds.
        window->cmdDownload_Click(1);
        ASSERT_EQ(window->view(), frmOnlineRegistrationActive::View::ProductChoice);
        dialogs.message("", "OK");
        window->cmdClearProducts_Click(0);
        find<QListWidget>("lstEvents")->item(0)->setCheckState(Qt::Checked);
        RealDialogs::runFromEventLoop([&] { window->cmdDownload_Click(0); });
        EXPECT_EQ(dialogs.pending(), 0);
        // A failed download leaves the user at the product choice, still logged on, to try again.
        EXPECT_EQ(window->view(), frmOnlineRegistrationActive::View::ProductChoice);
        EXPECT_TRUE(RealDialogs::visibleWindows(window.get()).isEmpty())
            << RealDialogs::visibleWindows(window.get()).join(", ").toStdString();
    }
}

TEST_F(OnlineWindow, AServiceThatNeverAnswersCanBeWaitedOutAndTheViewStays)
{
    SoapServiceFixture soap;
    ASSERT_TRUE(soap.ok());
    // The log-on is accepted but gets no answer, so the call can end only by giving up on the
    // wait.
    soap.setRoutes({"Logon hang -"});
    window = std::make_unique<frmOnlineRegistrationActive>(
        std::make_unique<ServiceDownloads>(soap.settings(2),
                                           std::make_unique<CurlSoapTransport>(soap.transportOptions(2))),
        nullptr, settingsFile());
    find<QLineEdit>("txtServiceAddress")->setText(soap.settings().baseAddress);
    find<QLineEdit>("txtNamespace")->setText(soap.settings().namespaceUri);
    logIn();
    prompts.press(ui::Button::Ok);
    window->cmdDownload_Click(1);
    EXPECT_EQ(window->view(), frmOnlineRegistrationActive::View::LogIn);
    // The wording is left open here; what counts is that the user is told something.
    EXPECT_FALSE(lastMessage().isEmpty());
}

} // namespace
} // namespace zt::test
