// The Invoices window driven from the account browser of the wired program on
// a fixture club: printed statements (one page per account, addresses, lines,
// totals) and a close-out, with what lands in the club database.
#include "accounts/ui/account_browser.h"
#include "app/treasurer_fixture.h"
#include "core/connections.h"
#include "core/lookups.h"
#include "core/printer_state.h"
#include "core/session_state.h"
#include "core/workstation_options.h"
#include "invoices/ui/invoice_window.h"
#include "platform/db/database.h"
#include "platform/db/money.h"
#include "platform/grid/frozen_columns_view.h"
#include "platform/grid/keyed_query_model.h"
#include "platform/report/report_output.h"
#include "setup_lists/ui/invoice_messages_form.h"
#include "shell/ui/menu_commands.h"
#include "support/other_workstation.h"
#include "support/window_system_input.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QValidator>

#include <optional>
#include <thread>

using namespace zt;
using namespace zt::test;

namespace {

class InvoiceWindow : public TreasurerTest
{
protected:
    void addFixtureClub()
    {
        db::Database &club = *gDataDB;
        // A new club's first invoice category is D, Dues.
        ASSERT_EQ(GetInvoiceAbbr(1), "D");
        const auto account = [&](int acct, const char *last, const char *first, const char *street, double bal) {
            club.execute("INSERT INTO Family (acct_no, primary_lastname, primary_firstname1, primary_address1, "
                         "primary_city, primary_state, primary_zip, curbal_1, facility_abbr) VALUES (?, ?, ?, ?, "
                         "'Springfield', 'IL', '62701', ?, 'B')",
                         {acct, QString::fromLatin1(last), QString::fromLatin1(first), QString::fromLatin1(street),
                          QVariant::fromValue(Money::fromDouble(bal))});
            return qint32(club.lastInsertRowId());
        };
        // The club's one facility is chosen in the Invoices window: the accounts are its.
        ASSERT_EQ(club.scalar("SELECT COUNT(*) FROM PoolCodes").toInt(), 1);
        lee = account(57, "Lee", "Ann", "12 Elm Street", 75);
        ash = account(7, "Ash", "Zed", "4 Oak Road", 20);
        const auto post = [&](qint32 f, QDate d, const char *desc, double debit, double credit) {
            club.execute("INSERT INTO \"Transaction\" (family_no, posting_date, trans_abbr, trans_description, "
                         "debit_amount, credit_amount) VALUES (?, ?, 'D', ?, ?, ?)",
                         {f, d, QString::fromLatin1(desc),
                          debit ? QVariant::fromValue(Money::fromDouble(debit)) : QVariant(),
                          credit ? QVariant::fromValue(Money::fromDouble(credit)) : QVariant()});
        };
        post(lee, QDate(2024, 9, 1), "September dues", 100, 0);
        post(lee, QDate(2024, 9, 10), "Payment, thank you", 0, 25);
        post(ash, QDate(2024, 9, 1), "September dues", 20, 0);
    }

    // Opens the Invoices window from the account browser, runs `step` on it
    // and closes it with "&Close" (unless the step closed it itself).
    void openInvoices(const std::function<void(QWidget &)> &step, bool closeWithButton = true)
    {
        trigger("mnuFamily");
        auto *browser = window->findChild<frmFamily *>();
        ASSERT_NE(browser, nullptr);
        auto *command = browser->findChild<QAction *>(QStringLiteral("mnuInvoices"));
        ASSERT_NE(command, nullptr);
        ASSERT_TRUE(command->isEnabled());
        bool opened = false;
        modals.on(QStringLiteral("frmRptInvoices"), [&](QWidget &w) {
            opened = true;
            step(w);
            if (closeWithButton)
                click(w, QStringLiteral("cmdPrint_1"));
        });
        command->trigger();
        EXPECT_TRUE(opened);
    }

    static void tickAll(QWidget &w) { click(w, QStringLiteral("cmdSelectAll_0")); }

    // The club opened again for several workstations; its path.
    QString openShared()
    {
        const QString path = gDataDB->path();
        gDataDB.reset();
        gDataDB = std::make_unique<db::Database>(path, db::OpenMode::Shared);
        return path;
    }

    qint64 ticksStored() const
    {
        return gDataDB->scalar("SELECT COUNT(*) FROM Family WHERE IsSelected_1 <> 0").toLongLong();
    }

    // A click on the "Select" cell of `row`: the current cell moves there.
    static void clickSelect(QWidget &w, int row)
    {
        auto *grid = child<QTableView>(w, QStringLiteral("TDBGridFamily"));
        grid->setCurrentIndex(grid->model()->index(row, 1));
    }

    qint32 lee = 0;
    qint32 ash = 0;
};

KeyedQueryModel &listOf(QWidget &w)
{
    return *qobject_cast<KeyedQueryModel *>(w.findChild<QTableView *>(QStringLiteral("TDBGridFamily"))->model());
}

QList<qint32> listedAccounts(QWidget &w)
{
    QList<qint32> keys;
    for (int r = 0; r < listOf(w).rowCount(); ++r)
        keys << qint32(listOf(w).key(r));
    return keys;
}

int currentRow(QWidget &w)
{
    return w.findChild<QTableView *>(QStringLiteral("TDBGridFamily"))->currentIndex().row();
}

QStringList pageTexts(const report::Page &p)
{
    QStringList texts;
    for (const report::PageItem &i : p.items)
        texts << i.text.trimmed();
    return texts;
}

TEST_F(InvoiceWindow, PrintsOneStatementPerTickedAccountAndStampsThem)
{
    startWithNewClub();
    addFixtureClub();
    openInvoices([&](QWidget &w) {
        prompts.press(ui::Button::Ok); // "No Accounts selected."
        click(w, QStringLiteral("cmdPrint_0"));
        tickAll(w);
        // A picture of the whole screen with the window, where ZT_INVOICE_SHOT says.
        if (qEnvironmentVariableIsSet("ZT_INVOICE_SHOT")) {
            QTest::qWait(800);
            QGuiApplication::primaryScreen()->grabWindow(0).save(qEnvironmentVariable("ZT_INVOICE_SHOT"));
        }
        click(w, QStringLiteral("cmdPrint_0"));
    });
    QStringList boxes;
    for (const ui::ShownPrompt &p : prompts.shown())
        boxes << p.text;
    EXPECT_TRUE(boxes.contains("No Accounts selected.")) << boxes.join('|').toStdString();
    ASSERT_EQ(reportsShown.size(), 1);
    const report::RenderedReport &r = reportsShown.first();
    ASSERT_EQ(r.pages.size(), 2);
    // Sorted by name: Ash first, then Lee.
    const QStringList ashPage = pageTexts(r.pages[0]);
    const QStringList leePage = pageTexts(r.pages[1]);
    for (const char *t : {"Zed Ash", "4 Oak Road", "Springfield, IL 62701", "September dues", "20.00"})
        EXPECT_TRUE(ashPage.contains(QString::fromLatin1(t))) << t << "\n" << ashPage.join('|').toStdString();
    for (const char *t : {"Ann Lee", "12 Elm Street", "September dues", "Payment, thank you", "100.00", "25.00",
                          "75.00", "Please Pay This Amount"})
        EXPECT_TRUE(leePage.contains(QString::fromLatin1(t))) << t << "\n" << leePage.join('|').toStdString();
    EXPECT_FALSE(leePage.contains("Zed Ash"));
    EXPECT_EQ(gDataDB->scalar("SELECT COUNT(*) FROM Family WHERE invoice_date IS NOT NULL").toInt(), 2);

    // The pages as a reader sees them, kept where ZT_INVOICE_PDF_DIR says.
    TempDir scratch;
    const QString dir =
        qEnvironmentVariableIsSet("ZT_INVOICE_PDF_DIR") ? qEnvironmentVariable("ZT_INVOICE_PDF_DIR") : scratch.path();
    ASSERT_TRUE(report::writePdf(r, dir + QStringLiteral("/invoices.pdf")));
    EXPECT_GT(QFileInfo(dir + QStringLiteral("/invoices.pdf")).size(), 1000);
}

TEST_F(InvoiceWindow, NumberedInvoicesCarryTheNextNumbersAndTheStoredNumberMovesOn)
{
    startWithNewClub();
    addFixtureClub();
    const auto storedNumber = [] { return gDataDB->scalar("SELECT invoice_number FROM OPTIONS").toLongLong(); };
    const auto numberOn = [](const report::Page &page) {
        const QStringList texts = pageTexts(page);
        const qsizetype label = texts.indexOf("Invoice #:");
        return label < 0 ? QString() : texts.value(label + 1);
    };

    // Not ticked: no number, and the stored one stays.
    gDataDB->execute("UPDATE OPTIONS SET show_invoicenumber = 0, invoice_number = 1001");
    openInvoices([&](QWidget &w) {
        tickAll(w);
        click(w, QStringLiteral("cmdPrint_0"));
    });
    ASSERT_EQ(reportsShown.size(), 1);
    EXPECT_EQ(numberOn(reportsShown[0].pages[0]), "");
    EXPECT_EQ(storedNumber(), 1001);

    // Ticked: each statement the next number, in run order (Ash, Lee), and
    // the next run goes on where this one ended.
    gDataDB->execute("UPDATE OPTIONS SET show_invoicenumber = 1");
    for (const auto &expected : {QStringList{"1001", "1002"}, QStringList{"1003", "1004"}}) {
        openInvoices([&](QWidget &w) {
            tickAll(w);
            click(w, QStringLiteral("cmdPrint_0"));
        });
        const report::RenderedReport &r = reportsShown.last();
        ASSERT_EQ(r.pages.size(), 2);
        EXPECT_EQ(QStringList({numberOn(r.pages[0]), numberOn(r.pages[1])}), expected);
        EXPECT_EQ(storedNumber(), expected.last().toLongLong() + 1);
        if (qEnvironmentVariableIsSet("ZT_INVOICE_PDF_DIR"))
            report::writePdf(r, qEnvironmentVariable("ZT_INVOICE_PDF_DIR") + QStringLiteral("/numbered.pdf"));
    }

    // The account browser's statement is numbered as well.
    CommandContext c;
    c.account = lee;
    runCommand(CommandId::CreateInvoice, c);
    EXPECT_EQ(numberOn(reportsShown.last().pages.first()), "1005");
    EXPECT_EQ(storedNumber(), 1006);
}

// A report whose pages cannot be written (here: the temporary folder is a
// file) is said and nothing opens; no account is stamped and no invoice
// number is used, for one statement or twenty, from the window or from the
// account browser. The report shown afterwards uses each number once.
TEST_F(InvoiceWindow, AReportThatCouldNotBeShownStampsNothingAndUsesNoNumber)
{
    startWithNewClub();
    addFixtureClub();
    for (int i = 0; i < 18; ++i)
        gDataDB->execute(
            "INSERT INTO Family (acct_no, primary_lastname, curbal_1, facility_abbr) VALUES (?, ?, ?, 'B')",
            {100 + i, QStringLiteral("Moss%1").arg(i, 2, 10, QLatin1Char('0')),
             QVariant::fromValue(Money::fromDouble(10 + i))});
    gDataDB->execute("UPDATE OPTIONS SET show_invoicenumber = 1, invoice_number = 215");
    const auto storedNumber = [] { return gDataDB->scalar("SELECT invoice_number FROM OPTIONS").toLongLong(); };
    const auto stampedCount = [] {
        return gDataDB->scalar("SELECT COUNT(*) FROM Family WHERE invoice_date IS NOT NULL").toInt();
    };
    TempDir scratch;
    QFile plain(scratch.file("plain file"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", plain.fileName().toUtf8());

    const auto createReport = [&](const std::function<void(QWidget &)> &tick) {
        openInvoices([&](QWidget &w) {
            tick(w);
            QTest::mouseClick(child<QPushButton>(w, QStringLiteral("cmdPrint_0")), Qt::LeftButton);
        });
    };
    const auto tickFirst = [](QWidget &w) {
        // The "Select" cell of the first account, clicked.
        auto *grid = child<QTableView>(w, QStringLiteral("TDBGridFamily"));
        const QRect cell = grid->visualRect(grid->model()->index(0, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    };
    const auto tickEvery = [](QWidget &w) {
        QTest::mouseClick(child<QPushButton>(w, QStringLiteral("cmdSelectAll_0")), Qt::LeftButton);
    };
    const struct
    {
        const char *what;
        std::function<void()> print;
    } cases[] = {
        {"one statement", [&] { createReport(tickFirst); }},
        {"twenty statements", [&] { createReport(tickEvery); }},
        {"the account browser's statement",
         [&] {
             CommandContext c;
             c.account = lee;
             runCommand(CommandId::CreateInvoice, c);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const qsizetype shownBefore = prompts.shown().size();
        prompts.press(ui::Button::Ok);
        c.print();
        ASSERT_EQ(prompts.shown().size(), shownBefore + 1);
        const QString box = prompts.shown().last().text;
        EXPECT_TRUE(box.startsWith("The report's pages could not be written to a temporary file in ")
                    && box.endsWith(": Not a directory"))
            << box.toStdString();
        EXPECT_TRUE(reportsShown.isEmpty());
        EXPECT_EQ(storedNumber(), 215);
        EXPECT_EQ(stampedCount(), 0);
    }
    qputenv("TMPDIR", oldTemp);

    createReport(tickEvery);
    ASSERT_EQ(reportsShown.size(), 1);
    QStringList numbers;
    for (const report::Page &page : reportsShown.first().pages) {
        const QStringList texts = pageTexts(page);
        numbers << texts.value(texts.indexOf("Invoice #:") + 1);
    }
    QStringList expected;
    for (int n = 215; n < 235; ++n)
        expected << QString::number(n);
    EXPECT_EQ(numbers, expected);
    EXPECT_EQ(storedNumber(), 235);
    EXPECT_EQ(stampedCount(), 20);
}

// Labels go to the label printer; a report and invoices printed after them
// go to the report printer when one is chosen, else to the system's default
// printer (""), never to the printer the labels left behind.
TEST_F(InvoiceWindow, ReportsAfterLabelsGoToTheReportPrinterOrTheSystemDefault)
{
    startWithNewClub();
    addFixtureClub();
    QStringList printers;
    reports::gReportPresenter = [&](const report::RenderedReport &r, const QString &printer) {
        reportsShown << r;
        printers << printer;
    };
    trigger("mnuFamily");
    auto *browser = window->findChild<frmFamily *>();
    ASSERT_NE(browser, nullptr);
    const auto printLabels = [&] {
        // A sheet of account labels from the account browser's Labels command.
        modals.on(QStringLiteral("frmRptAthletes"), [](QWidget &w) {
            EXPECT_EQ(child<QTabWidget>(w, QStringLiteral("vsIndexTab"))->currentIndex(), 3);
            QTest::mouseClick(child<QRadioButton>(w, QStringLiteral("SSOLabels_1")), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(w, QStringLiteral("cmdPrint_0")), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(w, QStringLiteral("cmdPrint_1")), Qt::LeftButton);
        });
        browser->findChild<QAction *>(QStringLiteral("mnuLabels"))->trigger();
    };
    const auto printAccountList = [&] {
        modals.on(QStringLiteral("frmRptAthletes"), [&](QWidget &w) {
            prompts.press(ui::Button::No); // "Include Primary Address Information?"
            QTest::mouseClick(child<QPushButton>(w, QStringLiteral("cmdPrint_0")), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(w, QStringLiteral("cmdPrint_1")), Qt::LeftButton);
        });
        browser->SSCTool_Click(5);
    };
    const auto printInvoices = [&] {
        openInvoices([](QWidget &w) {
            tickAll(w);
            QTest::mouseClick(child<QPushButton>(w, QStringLiteral("cmdPrint_0")), Qt::LeftButton);
        });
    };
    const struct
    {
        const char *reportPrinter;
        QStringList expected; // labels, account list, invoices
    } cases[] = {
        {"", {"Zebra Labels", "", ""}},
        {"Office Laser", {"Zebra Labels", "Office Laser", "Office Laser"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reportPrinter);
        gLblPrinter = QStringLiteral("Zebra Labels");
        gRptPrinter = QString::fromLatin1(c.reportPrinter);
        printers.clear();
        reportsShown.clear();
        printLabels();
        printAccountList();
        printInvoices();
        ASSERT_EQ(reportsShown.size(), 3);
        EXPECT_EQ(reportsShown[0].pages.first().texts().filter("Ann Lee").size(), 1);
        EXPECT_TRUE(pageTexts(reportsShown[2].pages.first()).contains("Please Pay This Amount"));
        EXPECT_EQ(printers, c.expected);
    }
}

TEST_F(InvoiceWindow, BrowserPrintsTheCurrentAccountsStatement)
{
    startWithNewClub();
    addFixtureClub();
    CommandContext c;
    c.account = lee;
    runCommand(CommandId::CreateInvoice, c);
    ASSERT_EQ(reportsShown.size(), 1);
    ASSERT_EQ(reportsShown.first().pages.size(), 1);
    const QStringList page = pageTexts(reportsShown.first().pages.first());
    EXPECT_TRUE(page.contains("Ann Lee")) << page.join('|').toStdString();
    EXPECT_FALSE(page.contains("Zed Ash"));
    EXPECT_FALSE(gDataDB->scalar("SELECT invoice_date FROM Family WHERE family_no = ?", {lee}).isNull());
    EXPECT_TRUE(gDataDB->scalar("SELECT invoice_date FROM Family WHERE family_no = ?", {ash}).isNull());
}

TEST_F(InvoiceWindow, ClosesOutTheTickedAccounts)
{
    startWithNewClub();
    addFixtureClub();
    openInvoices([&](QWidget &w) {
        // Tick Lee only (the list is sorted by name: Ash, Lee).
        clickSelect(w, 1);
        prompts.press(ui::Button::No);
        click(w, QStringLiteral("cmdPrint_2"));
        EXPECT_EQ(gDataDB->scalar("SELECT COUNT(*) FROM History").toInt(), 0);
        prompts.press(ui::Button::Yes).press(ui::Button::Ok);
        click(w, QStringLiteral("cmdPrint_2"));
    });
    EXPECT_EQ(prompts.shown().last().text, "1 accounts had 2 transactions moved to history.");
    EXPECT_EQ(gDataDB->scalar("SELECT COUNT(*) FROM History WHERE family_no = ?", {lee}).toInt(), 2);
    EXPECT_EQ(gDataDB->scalar("SELECT COUNT(*) FROM \"Transaction\"").toInt(), 1);
    EXPECT_EQ(gDataDB->scalar("SELECT prevbal_1 FROM Family WHERE family_no = ?", {lee}).toLongLong(), 750000);
    EXPECT_EQ(gDataDB->scalar("SELECT IsSelected_1 FROM Family WHERE family_no = ?", {lee}).toInt(), 1);
}

// The list is read while the window shows itself: a click the moment it
// opens waits for the reading, and the list then shows what the click did.
TEST_F(InvoiceWindow, SelectAllAsTheWindowOpensTicksTheListedAccounts)
{
    startWithNewClub();
    addFixtureClub();
    gDataDB->execute("UPDATE Family SET IsSelected_1 = 1 WHERE family_no = ?", {lee});
    frmRptInvoices invoices(*gDataDB);
    invoices.show();
    QTest::mouseClick(invoices.findChild<QPushButton *>(QStringLiteral("cmdSelectAll_0")), Qt::LeftButton);
    EXPECT_EQ(gDataDB->scalar("SELECT COUNT(*) FROM Family WHERE family_no IN (?, ?) AND IsSelected_1 = 1", {ash, lee})
                  .toInt(),
              2);
    QCoreApplication::processEvents();
    ASSERT_EQ(listedAccounts(invoices), (QList<qint32>{ash, lee}));
    for (int r = 0; r < 2; ++r)
        EXPECT_EQ(listOf(invoices).data(listOf(invoices).index(r, 1), Qt::CheckStateRole).toInt(), Qt::Checked);
}

// Another workstation holds the club as the window opens, so the list is
// still being read when a command is pressed: each command waits for the
// list and acts on all of it.
TEST_F(InvoiceWindow, CommandsPressedWhileTheListIsReadWaitForIt)
{
    startWithNewClub();
    addFixtureClub();
    const QString path = openShared();
    struct Command
    {
        const char *name;
        const char *button;
        std::function<void()> answers;
        std::function<void(QWidget &)> check;
    };
    const auto noneSelected = [&] { prompts.press(ui::Button::Ok); };
    const auto saysNoneSelected = [&](QWidget &) { EXPECT_EQ(prompts.shown().last().text, "No Accounts selected."); };
    const QList<Command> commands{
        {"Find", "SSCTool_4", [&] { prompts.type("lee"); },
         [&](QWidget &w) {
             EXPECT_EQ(prompts.shown().last().text, "Enter the Account Name to look for: ");
             EXPECT_EQ(currentRow(w), 1);
         }},
        {"letter L", "cmdLetter_11", {}, [&](QWidget &w) { EXPECT_EQ(currentRow(w), 1); }},
        {"Create Report", "cmdPrint_0", noneSelected, saysNoneSelected},
        {"Email Invoices", "cmdPrint_3", noneSelected, saysNoneSelected},
        {"Close-Out", "cmdPrint_2", noneSelected, saysNoneSelected},
        {"Select All",
         "cmdSelectAll_0",
         {},
         [&](QWidget &w) {
             // The rows on show read their ticks again when the event loop runs.
             for (int r = 0; r < 2; ++r)
                 EXPECT_TRUE(runEventsUntil([&] {
                     return listOf(w).data(listOf(w).index(r, 1), Qt::CheckStateRole).toInt() == Qt::Checked;
                 })) << r;
             EXPECT_EQ(ticksStored(), 2);
         }},
    };
    for (const Command &c : commands) {
        SCOPED_TRACE(c.name);
        gDataDB->execute("UPDATE Family SET IsSelected_1 = 1"); // ticks from before, which the opening clears
        const OtherWorkstation other(path, OtherWorkstation::KeepingReadersOut, std::chrono::milliseconds(300));
        frmRptInvoices invoices(*gDataDB);
        invoices.show();
        ASSERT_TRUE(listOf(invoices).isReading());
        const qsizetype boxes = prompts.shown().size();
        if (c.answers)
            c.answers();
        click(invoices, QString::fromLatin1(c.button));
        EXPECT_EQ(prompts.shown().size(), boxes + (c.answers ? 1 : 0));
        EXPECT_EQ(listedAccounts(invoices), (QList<qint32>{ash, lee}));
        c.check(invoices);
    }
}

// Select All and then De-Select All, clicked while the screen is busy: the
// first waits for another workstation's write lock when it runs, and the
// second, given before that wait began, runs after it (nothing stays ticked).
TEST_F(InvoiceWindow, ClicksGivenBeforeAWriteWaitsForTheLockRunAfterIt)
{
    startWithNewClub();
    addFixtureClub();
    const QString path = openShared();
    frmRptInvoices invoices(*gDataDB);
    invoices.show();
    invoices.activateWindow();
    ASSERT_TRUE(runEventsUntil([&] { return !listOf(invoices).isReading() && invoices.isActiveWindow(); }));
    auto *selectAll = child<QPushButton>(invoices, QStringLiteral("cmdSelectAll_0"));
    auto *deselectAll = child<QPushButton>(invoices, QStringLiteral("cmdSelectAll_1"));
    int deselected = 0;
    QObject::connect(deselectAll, &QPushButton::clicked, [&deselected] { ++deselected; });
    const auto at = [&](QPushButton *b) {
        return invoices.windowHandle()->mapFromGlobal(b->mapToGlobal(QPointF(b->rect().center())));
    };
    // The pointer was on the window before (a click on its edge, taken at
    // once): the program knows the window system's clock.
    windowSystemClick(invoices.windowHandle(), QPointF(1, 1));
    {
        OtherWorkstation other(path, OtherWorkstation::Writing, std::chrono::milliseconds(1500));
        queueClick(invoices.windowHandle(), at(selectAll));
        queueClick(invoices.windowHandle(), at(deselectAll));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(runEventsUntil([&] { return deselected == 1; }, 10000)) << "De-Select All was dropped";
    }
    EXPECT_EQ(ticksStored(), 0);
    for (int r = 0; r < 2; ++r)
        EXPECT_EQ(listOf(invoices).data(listOf(invoices).index(r, 1), Qt::CheckStateRole).toInt(), Qt::Unchecked);
}

// Another workstation keeps every reader out for longer than the busy
// time-out as the window opens, and lets go while the failure is on screen:
// the failed read is reported once, and the ticks it was to clear are not
// written after it. The window has no list to show: Ignore closes it as
// Abort does (never an empty list on which a run says there are no
// accounts).
TEST_F(InvoiceWindow, AFailedReadIsReportedOnceAndNothingIsWrittenAfterIt)
{
    startWithNewClub();
    addFixtureClub();
    const QString path = openShared();
    gDataDB->execute("UPDATE Family SET IsSelected_1 = 1");
    gDataDB->setBusyTimeout(200);
    for (const ui::Button answer : {ui::Button::Ignore, ui::Button::Abort}) {
        SCOPED_TRACE(int(answer));
        OtherWorkstation other(path, OtherWorkstation::KeepingReadersOut, std::chrono::seconds(20));
        const PrompterWithHook hooked(prompts, [&] { other.letGo(); });
        const qsizetype boxes = prompts.shown().size();
        prompts.press(answer);
        frmRptInvoices invoices(*gDataDB);
        invoices.show();
        EXPECT_TRUE(test::runEventsUntil([&] { return !listOf(invoices).isReading(); }));
        // Time for a write after the read to wait out its time-out and fail.
        QElapsedTimer waited;
        waited.start();
        test::runEventsUntil([&] { return waited.elapsed() > 600; });
        listOf(invoices).settle();
        ASSERT_EQ(prompts.shown().size(), boxes + 1);
        EXPECT_TRUE(prompts.shown().last().text.contains("Error Source: frmRptInvoices.GetFamilies\n"));
        EXPECT_TRUE(prompts.shown().last().text.contains("Error Number: 3218\n"));
        EXPECT_EQ(listOf(invoices).rowCount(), 0);
        EXPECT_FALSE(invoices.isVisible());
        EXPECT_EQ(ticksStored(), 2);
    }
}

// Another workstation keeps the readers out for a moment as the Invoices
// command is chosen: the window shows once its list is read, and the keys
// the user typed meanwhile, at the account browser under it, move in its
// list; the browser's list stays where it was.
TEST_F(InvoiceWindow, KeysTypedWhileTheListIsReadMoveInItOnceShown)
{
    startWithNewClub();
    addFixtureClub();
    const QString path = openShared();
    gDataDB->setBusyTimeout(5000);
    trigger("mnuFamily");
    auto *browser = window->findChild<frmFamily *>();
    ASSERT_NE(browser, nullptr);
    auto *command = browser->findChild<QAction *>(QStringLiteral("mnuInvoices"));
    ASSERT_NE(command, nullptr);
    auto *browserGrid = window->findChild<FrozenColumnsView *>(QStringLiteral("TDBGridFamily"));
    ASSERT_NE(browserGrid, nullptr);
    QAbstractItemView *browserList = browserGrid->mainView();
    ASSERT_NE(browserList, nullptr);
    const int browserRow = browserList->currentIndex().row();
    const OtherWorkstation other(path, OtherWorkstation::KeepingReadersOut, std::chrono::milliseconds(400));
    QTimer::singleShot(50, browserList, [browserList] {
        QTest::keyClick(browserList, Qt::Key_Down);
        QTest::keyClick(browserList, Qt::Key_Down);
    });
    bool opened = false;
    int shownRow = -1;
    modals.on(QStringLiteral("frmRptInvoices"), [&](QWidget &w) {
        opened = true;
        QCoreApplication::processEvents();
        shownRow = currentRow(w);
        EXPECT_EQ(listedAccounts(w), (QList<qint32>{ash, lee}));
        click(w, QStringLiteral("cmdPrint_1"));
    });
    command->trigger();
    EXPECT_TRUE(opened);
    EXPECT_EQ(shownRow, 1);
    EXPECT_EQ(browserList->currentIndex().row(), browserRow);
}

// Another workstation holds the club's write lock for longer than the busy
// time-out as the window opens, and lets go while the failure is on screen:
// the list is read and shows, and only the clearing of the ticks is kept
// out, with one box. Ignore passes the clearing over: the list stays whole,
// its ticks as stored (an earlier session's), and a run acts on the tick
// shown. Abort closes the window. Either way the tick stays stored.
TEST_F(InvoiceWindow, TicksKeptFromClearingLeaveTheListWholeWithTheTicksStored)
{
    startWithNewClub();
    addFixtureClub();
    const QString path = openShared();
    gDataDB->setBusyTimeout(200);
    for (const ui::Button answer : {ui::Button::Ignore, ui::Button::Abort}) {
        SCOPED_TRACE(answer == ui::Button::Ignore ? "Ignore" : "Abort");
        gDataDB->execute("UPDATE Family SET IsSelected_1 = (family_no = ?)", {lee});
        std::optional<OtherWorkstation> other;
        other.emplace(path, OtherWorkstation::Writing, std::chrono::seconds(20));
        const PrompterWithHook hooked(prompts, [&] { other->letGo(); });
        const qsizetype boxes = prompts.shown().size();
        prompts.press(answer);
        frmRptInvoices invoices(*gDataDB);
        invoices.show();
        EXPECT_TRUE(test::runEventsUntil([&] { return prompts.shown().size() > boxes; }));
        listOf(invoices).settle();
        QCoreApplication::processEvents();
        other.reset();
        ASSERT_EQ(prompts.shown().size(), boxes + 1);
        EXPECT_TRUE(prompts.shown().last().text.contains("Error Source: frmRptInvoices.GetFamilies\n"));
        EXPECT_TRUE(prompts.shown().last().text.contains("Error Number: 3218\n"));
        EXPECT_EQ(ticksStored(), 1);
        if (answer == ui::Button::Abort) {
            EXPECT_FALSE(invoices.isVisible());
            continue;
        }
        EXPECT_TRUE(invoices.isVisible());
        ASSERT_EQ(listedAccounts(invoices), (QList<qint32>{ash, lee}));
        EXPECT_EQ(listOf(invoices).data(listOf(invoices).index(0, 1), Qt::CheckStateRole).toInt(), Qt::Unchecked);
        EXPECT_EQ(listOf(invoices).data(listOf(invoices).index(1, 1), Qt::CheckStateRole).toInt(), Qt::Checked);
        click(invoices, QStringLiteral("cmdPrint_0"));
        EXPECT_EQ(prompts.shown().size(), boxes + 1);
        ASSERT_EQ(reportsShown.size(), 1);
        EXPECT_EQ(reportsShown.last().pages.size(), 1);
        EXPECT_EQ(
            gDataDB->scalar("SELECT group_concat(family_no) FROM Family WHERE invoice_date IS NOT NULL").toString(),
            QString::number(lee));
    }
}

// Accounts ticked in an earlier session, and another workstation holding
// the club past the busy time-out as the window opens (its write lock, or
// every reader kept out), then letting go while the failure is on screen.
// Retry reads the list again and clears the ticks as an opening does: the
// list shows every account unticked, a command finds them, and a run finds
// nothing ticked. Find pressed as the window appears waits for the list,
// is answered by the same one box and then asks for the name.
TEST_F(InvoiceWindow, RetryAfterAFailedReadReadsTheListAgainAndClearsTheTicks)
{
    startWithNewClub();
    addFixtureClub();
    const QString path = openShared();
    gDataDB->setBusyTimeout(200);
    for (const auto holding : {OtherWorkstation::Writing, OtherWorkstation::KeepingReadersOut}) {
        for (const bool findAtOnce : {false, true}) {
            SCOPED_TRACE(std::string(holding == OtherWorkstation::Writing ? "write lock" : "readers kept out")
                         + (findAtOnce ? ", Find at once" : ""));
            gDataDB->execute("UPDATE Family SET IsSelected_1 = 1");
            OtherWorkstation other(path, holding, std::chrono::seconds(20));
            const PrompterWithHook hooked(prompts, [&] { other.letGo(); });
            const qsizetype boxes = prompts.shown().size();
            prompts.press(ui::Button::Retry);
            frmRptInvoices invoices(*gDataDB);
            invoices.show();
            if (findAtOnce) {
                prompts.type("lee");
                click(invoices, QStringLiteral("SSCTool_4"));
                ASSERT_EQ(prompts.shown().size(), boxes + 2);
                EXPECT_EQ(prompts.shown().last().text, "Enter the Account Name to look for: ");
                EXPECT_EQ(currentRow(invoices), 1);
            } else {
                EXPECT_TRUE(test::runEventsUntil([&] { return prompts.shown().size() > boxes; }));
                listOf(invoices).settle();
            }
            ASSERT_GT(prompts.shown().size(), boxes);
            EXPECT_TRUE(prompts.shown()[boxes].text.contains("Error Source: frmRptInvoices.GetFamilies\n"));
            EXPECT_TRUE(prompts.shown()[boxes].text.contains("Error Number: 3218\n"));
            EXPECT_TRUE(invoices.isVisible());
            EXPECT_EQ(listedAccounts(invoices), (QList<qint32>{ash, lee}));
            for (int r = 0; r < 2; ++r)
                EXPECT_EQ(listOf(invoices).data(listOf(invoices).index(r, 1), Qt::CheckStateRole).toInt(),
                          Qt::Unchecked);
            EXPECT_EQ(ticksStored(), 0);
            // A filter click lists the accounts again, none ticked; a run acts on none.
            click(invoices, QStringLiteral("optAcctActive_2"));
            EXPECT_EQ(listedAccounts(invoices), (QList<qint32>{ash, lee}));
            prompts.press(ui::Button::Ok);
            click(invoices, QStringLiteral("cmdPrint_0"));
            EXPECT_EQ(prompts.shown().last().text, "No Accounts selected.");
            EXPECT_EQ(prompts.shown().size(), boxes + (findAtOnce ? 3 : 2));
            EXPECT_TRUE(reportsShown.isEmpty());
        }
    }
}

// Another workstation holds the write lock: the list shows, and the clearing
// of the ticks waits for the lock. Esc closes the window at once (no wait
// for the lock, also not as the window goes), and the clearing's failure is
// said; the ticks stay as stored.
TEST_F(InvoiceWindow, ClosedWhileItsTicksWaitForALockItGoesAtOnceAndSaysSo)
{
    startWithNewClub();
    addFixtureClub();
    const QString path = openShared();
    gDataDB->execute("UPDATE Family SET IsSelected_1 = 1");
    gDataDB->setBusyTimeout(20000);
    const OtherWorkstation other(path, OtherWorkstation::Writing, std::chrono::seconds(30));
    auto invoices = std::make_unique<frmRptInvoices>(*gDataDB);
    invoices->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(invoices.get()));
    EXPECT_TRUE(test::runEventsUntil([&] { return !listOf(*invoices).isReading(); }));
    EXPECT_EQ(listedAccounts(*invoices), (QList<qint32>{ash, lee}));
    const qsizetype boxes = prompts.shown().size();
    prompts.press(ui::Button::Ignore);
    QElapsedTimer closing;
    closing.start();
    // Pressed where the keys go: the list has the focus.
    ASSERT_NE(invoices->focusWidget(), nullptr);
    EXPECT_EQ(invoices->focusWidget()->objectName(), "TDBGridFamily");
    QTest::keyClick(invoices->focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(invoices->isVisible());
    invoices.reset();
    EXPECT_LT(closing.elapsed(), test::kAtOnceMs);
    ASSERT_EQ(prompts.shown().size(), boxes + 1);
    EXPECT_TRUE(prompts.shown().last().text.contains("Error Source: frmRptInvoices.GetFamilies\n"));
    EXPECT_TRUE(prompts.shown().last().text.contains("Error Number: 3218\n"));
    EXPECT_EQ(ticksStored(), 2);
}

// Another workstation reads across the close-out's commit: the user is
// asked once; Abort gives the close-out up whole, says that nothing was
// moved and keeps the window with its ticks for another try.
TEST_F(InvoiceWindow, ACloseOutGivenUpWhileAReadHoldsItsCommitSaysSoAndKeepsTheWindow)
{
    startWithNewClub();
    addFixtureClub();
    const QString path = openShared();
    gDataDB->setBusyTimeout(200);
    frmRptInvoices invoices(*gDataDB);
    invoices.show();
    tickAll(invoices);
    const OtherWorkstation other(path, OtherWorkstation::Reading, std::chrono::seconds(30));
    const qsizetype boxes = prompts.shown().size();
    prompts.press(ui::Button::Yes).press(ui::Button::Abort).press(ui::Button::Ok);
    click(invoices, QStringLiteral("cmdPrint_2"));
    EXPECT_TRUE(invoices.isVisible());
    ASSERT_EQ(prompts.shown().size(), boxes + 3);
    EXPECT_EQ(prompts.shown().at(boxes + 1).title, "Program Error");
    EXPECT_TRUE(prompts.shown().at(boxes + 1).text.contains("Error Source: frmRptInvoices.DoCloseOut\n"));
    EXPECT_EQ(prompts.shown().last().text, "The close-out was not done: nothing was moved to history.");
    EXPECT_FALSE(gDataDB->inTransaction());
    EXPECT_EQ(gDataDB->scalar("SELECT COUNT(*) FROM History").toInt(), 0);
    EXPECT_EQ(gDataDB->scalar("SELECT COUNT(*) FROM \"Transaction\"").toInt(), 3);
}

// Another workstation holds the club's write lock: the close-out asks once
// for the run, never once per ticked account; Ignore and Abort say that
// nothing was moved (not that there was nothing to move) and keep the
// window; Retry, once the lock is gone, closes every ticked account out.
TEST_F(InvoiceWindow, ACloseOutUnderAnotherWorkstationsWriteLockAsksOnceForTheRun)
{
    startWithNewClub();
    addFixtureClub();
    const QString path = openShared();
    gDataDB->setBusyTimeout(200);
    frmRptInvoices invoices(*gDataDB);
    invoices.show();
    for (const ui::Button answer : {ui::Button::Ignore, ui::Button::Abort, ui::Button::Retry}) {
        SCOPED_TRACE(int(answer));
        const bool retry = answer == ui::Button::Retry;
        // One account to a batch: each ticked account would otherwise ask again.
        invoices.CloseOutBatch = 1;
        tickAll(invoices);
        std::optional<OtherWorkstation> writer;
        writer.emplace(path, OtherWorkstation::Writing, std::chrono::seconds(30));
        // The other workstation lets go while the busy box is up (the second
        // box, after the close-out's own question).
        int asked = 0;
        const PrompterWithHook hooked(prompts, [&] {
            if (retry && ++asked == 2)
                writer->gone();
        });
        const qsizetype boxes = prompts.shown().size();
        prompts.press(ui::Button::Yes).press(answer).press(ui::Button::Ok);
        click(invoices, QStringLiteral("cmdPrint_2"));
        writer.reset();
        EXPECT_TRUE(invoices.isVisible());
        ASSERT_EQ(prompts.shown().size(), boxes + 3);
        EXPECT_TRUE(prompts.shown().at(boxes + 1).text.contains("Error Source: frmRptInvoices.DoCloseOut\n"));
        EXPECT_TRUE(prompts.shown().at(boxes + 1).text.contains("Error Number: 3218\n"));
        EXPECT_EQ(prompts.shown().last().text,
                  retry ? "2 accounts had 3 transactions moved to history."
                        : "The close-out was not done: nothing was moved to history.");
        EXPECT_EQ(gDataDB->scalar("SELECT COUNT(*) FROM History").toInt(), retry ? 3 : 0);
        EXPECT_EQ(gDataDB->scalar("SELECT COUNT(*) FROM \"Transaction\"").toInt(), retry ? 0 : 3);
    }
}

// The account browser's transactions view after a close-out in the
// Invoices window it opened: both lists are read again, so the closed-out
// charge is gone from the list; F7 finds nothing to delete, and the
// charge's split rows stay with it in History.
TEST_F(InvoiceWindow, TheBrowserReadsItsListsAgainAfterACloseOut)
{
    startWithNewClub();
    addFixtureClub();
    // Ash's one charge, 20.00 split 12.00 + 8.00.
    const qint64 charge =
        gDataDB->scalar("SELECT invtran_ptr FROM \"Transaction\" WHERE family_no = ?", {ash}).toLongLong();
    for (const auto &[order, amount] : {std::pair{1, 12.0}, std::pair{2, 8.0}})
        gDataDB->execute("INSERT INTO InvoiceSplitTran (invtran_ptr, split_order, split_amount) VALUES (?, ?, ?)",
                         {charge, order, QVariant::fromValue(Money::fromDouble(amount))});
    trigger("mnuFamily");
    auto *browser = window->findChild<frmFamily *>();
    ASSERT_NE(browser, nullptr);
    browser->selectFamilyRow(browser->familyModel().rowOfKey(ash));
    browser->SwitchView(1);
    ASSERT_EQ(browser->lowerModel().rowCount(), 1);
    browser->selectLowerRow(0);

    openInvoices([&](QWidget &w) {
        clickSelect(w, 0); // Ash
        prompts.press(ui::Button::Yes).press(ui::Button::Ok);
        click(w, QStringLiteral("cmdPrint_2"));
    });
    EXPECT_EQ(prompts.shown().last().text, "1 accounts had 1 transactions moved to history.");
    EXPECT_EQ(browser->ViewType(), 1);
    EXPECT_EQ(browser->familyModel().key(browser->familyRow()), ash);
    EXPECT_EQ(browser->lowerModel().rowCount(), 0);

    prompts.press(ui::Button::Ok);
    browser->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(browser));
    QTableView *lower = browser->lowerGrid().mainView();
    lower->setFocus();
    QTest::keyClick(lower, Qt::Key_F7);
    EXPECT_EQ(prompts.shown().last().text, "There are no Transactions.");
    EXPECT_EQ(gDataDB->scalar("SELECT COUNT(*) FROM History WHERE invtran_ptr = ?", {charge}).toInt(), 1);
    EXPECT_EQ(gDataDB->scalar("SELECT COUNT(*) FROM InvoiceSplitTran WHERE invtran_ptr = ?", {charge}).toInt(), 2);
    browser->SwitchView(2);
    EXPECT_EQ(browser->lowerModel().rowCount(), 1);
}

TEST_F(InvoiceWindow, ListFiltersOrdersFindsAndTicks)
{
    startWithNewClub();
    addFixtureClub();
    db::Database &club = *gDataDB;
    club.execute("INSERT INTO Family (acct_no, primary_lastname, primary_firstname1, is_inactive, curbal_3, "
                 "facility_abbr) VALUES (20, 'Best', 'Bo', 1, 90000, 'B')");
    const qint32 best = qint32(club.lastInsertRowId());
    club.execute("INSERT INTO Family (acct_no, primary_lastname, primary_firstname1, email_billing, "
                 "use_secondaryforbilling, sec_lastname, sec_firstname1, sec_email, facility_abbr) "
                 "VALUES (30, 'O''Brien', 'Al', 1, 1, 'KELLY', 'PAT', 'pat@example.org', 'B')");
    const qint32 obrien = qint32(club.lastInsertRowId());
    club.execute("UPDATE Family SET IsSelected_1 = 1");
    club.execute("UPDATE Family SET IsSelected_2 = 1 WHERE family_no = ?", {ash});
    openInvoices([&](QWidget &w) {
        auto &invoices = static_cast<frmRptInvoices &>(w);
        KeyedQueryModel &list = listOf(w);
        // Opening clears this user's ticks everywhere, and only this user's.
        EXPECT_EQ(club.scalar("SELECT COUNT(*) FROM Family WHERE IsSelected_1").toInt(), 0);
        EXPECT_EQ(club.scalar("SELECT IsSelected_2 FROM Family WHERE family_no = ?", {ash}).toInt(), 1);
        // Active accounts by last name, the Last Name heading marked.
        EXPECT_EQ(listedAccounts(w), (QList<qint32>{ash, lee, obrien}));
        EXPECT_EQ(list.highlightedColumn(), 3);
        // Billing to the secondary contact shows that contact; a zero balance is blank, a zero escrow "0.00".
        const int o = list.rowOfKey(obrien);
        EXPECT_EQ(list.cellText(o, 3), "Kelly");
        EXPECT_EQ(list.cellText(o, 4), "Pat");
        EXPECT_EQ(list.cellText(o, 9), "pat@example.org");
        EXPECT_EQ(list.cellText(o, 7), "0.00");
        EXPECT_EQ(list.cellText(o, 10), "");
        EXPECT_EQ(list.cellText(list.rowOfKey(lee), 10), "75.00");

        QHeaderView *header = child<QTableView>(w, QStringLiteral("TDBGridFamily"))->horizontalHeader();
        emit header->sectionClicked(2);
        EXPECT_EQ(invoices.sortOrder(), "acct_no");
        EXPECT_EQ(listedAccounts(w), (QList<qint32>{ash, obrien, lee}));
        emit header->sectionClicked(12);
        EXPECT_EQ(invoices.sortOrder(), "curbal_3 DESC,primary_lastname");
        EXPECT_EQ(list.highlightedColumn(), 12);
        emit header->sectionClicked(1); // the Select heading sorts nothing
        EXPECT_EQ(invoices.sortOrder(), "curbal_3 DESC,primary_lastname");
        EXPECT_EQ(list.highlightedColumn(), 12);
        emit header->sectionClicked(3);

        // The club's one facility is chosen at opening; the first entry stands for every facility.
        auto *facility = child<QComboBox>(w, QStringLiteral("cboFacility_0"));
        EXPECT_EQ(facility->currentIndex(), 1);
        EXPECT_EQ(invoices.accountQuery().params, QVariantList{QStringLiteral("B")});
        facility->setCurrentIndex(0);
        EXPECT_TRUE(invoices.accountQuery().params.isEmpty());
        // Inactive accounts billed by e-mail: none.
        click(w, QStringLiteral("optAcctActive_1"));
        click(w, QStringLiteral("optEmail_1"));
        EXPECT_EQ(invoices.accountQuery().sql,
                  "select * from family where family_no <> 0 and is_inactive and email_billing");
        EXPECT_TRUE(listedAccounts(w).isEmpty());
        prompts.press(ui::Button::Ok);
        click(w, QStringLiteral("SSCTool_4"));
        EXPECT_EQ(prompts.shown().last().text, "No Accounts available.");
        click(w, QStringLiteral("cmdLetter_0"));
        clickSelect(w, 0);
        click(w, QStringLiteral("optEmail_0"));
        EXPECT_EQ(listedAccounts(w), (QList<qint32>{best}));
        click(w, QStringLiteral("optAcctActive_2"));
        click(w, QStringLiteral("optEmail_2"));
        EXPECT_EQ(listedAccounts(w), (QList<qint32>{ash, best, lee, obrien}));

        // Each click on a Select cell flips the tick once, stored at once; so does an arrow key into it.
        const int l = list.rowOfKey(lee);
        clickSelect(w, l);
        EXPECT_EQ(club.scalar("SELECT IsSelected_1 FROM Family WHERE family_no = ?", {lee}).toInt(), 1);
        clickSelect(w, l);
        EXPECT_EQ(club.scalar("SELECT IsSelected_1 FROM Family WHERE family_no = ?", {lee}).toInt(), 0);
        auto *grid = child<QTableView>(w, QStringLiteral("TDBGridFamily"));
        grid->setCurrentIndex(list.index(l, 0));
        QTest::keyClick(grid, Qt::Key_Right);
        EXPECT_EQ(club.scalar("SELECT IsSelected_1 FROM Family WHERE family_no = ?", {lee}).toInt(), 1);
        EXPECT_EQ(grid->currentIndex().column(), 0);

        // Letters and Find go to the first last name at or after the text; an apostrophe is just a letter.
        click(w, QStringLiteral("cmdLetter_11")); // L
        EXPECT_EQ(currentRow(w), l);
        prompts.type(QStringLiteral("o'b"));
        click(w, QStringLiteral("SSCTool_4"));
        EXPECT_EQ(currentRow(w), list.rowOfKey(obrien));
        prompts.cancel();
        click(w, QStringLiteral("SSCTool_4"));
        EXPECT_EQ(currentRow(w), 0);

        // Select All reaches accounts the filters hide; the runs take only listed ones.
        click(w, QStringLiteral("cmdSelectAll_0"));
        click(w, QStringLiteral("optAcctActive_0"));
        EXPECT_EQ(club.scalar("SELECT COUNT(*) FROM Family WHERE IsSelected_1").toInt(), 4);
        click(w, QStringLiteral("cmdPrint_0"));
        click(w, QStringLiteral("cmdSelectAll_1"));
        EXPECT_EQ(club.scalar("SELECT COUNT(*) FROM Family WHERE IsSelected_1").toInt(), 0);
    });
    ASSERT_EQ(reportsShown.size(), 1);
    EXPECT_EQ(reportsShown.first().pages.size(), 3); // Ash, Lee, O'Brien: not the inactive Best
    EXPECT_TRUE(club.scalar("SELECT invoice_date FROM Family WHERE family_no = ?", {best}).isNull());
}

TEST_F(InvoiceWindow, OptionsAreKeptForTheWorkstation)
{
    startWithNewClub();
    addFixtureClub();
    // A new installation: nothing ticked, "Invoice Code", the threshold "0.00".
    openInvoices(
        [&](QWidget &w) {
            for (int i = 0; i < 5; ++i)
                EXPECT_FALSE(child<QCheckBox>(w, QStringLiteral("chkInvoice_%1").arg(i))->isChecked()) << i;
            EXPECT_TRUE(child<QRadioButton>(w, QStringLiteral("optInvSort_0"))->isChecked());
            EXPECT_TRUE(child<QRadioButton>(w, QStringLiteral("optEmail_2"))->isChecked());
            auto *threshold = child<QLineEdit>(w, QStringLiteral("txtInvoiceBal"));
            EXPECT_EQ(threshold->text(), "0.00");
            int pos = 0;
            QString letters = QStringLiteral("12a");
            EXPECT_EQ(threshold->validator()->validate(letters, pos), QValidator::Invalid);
            // clang-format off
            const std::pair<const char *, const char *> typed[] = {
                {"-5", "-5.00"}, {"-", "0.00"}, {"12.5", "12.50"}, {"", "0.00"}, {" 7.125", "7.12"}};
            // clang-format on
            for (const auto &[text, shown] : typed) {
                type(w, QStringLiteral("txtInvoiceBal"), QString::fromLatin1(text));
                emit threshold->editingFinished();
                EXPECT_EQ(threshold->text(), QString::fromLatin1(shown)) << text;
            }
            click(w, QStringLiteral("chkInvoice_2"));
            click(w, QStringLiteral("optInvSort_1"));
            EXPECT_TRUE(gInvShowAthletes); // at once, before the window closes
            EXPECT_EQ(gInvSortOrder, 1);
            // The message buttons open the message window for printed and for e-mailed invoices.
            for (const char *button : {"cmdSelectMessage", "cmdSelectEmailMessage"}) {
                const bool forEmail = QString::fromLatin1(button).contains("Email");
                modals.on(QStringLiteral("frmInvMessage"), [forEmail](QWidget &d) {
                    EXPECT_EQ(static_cast<frmInvMessage &>(d).ForEmail(), forEmail);
                    static_cast<QDialog &>(d).reject();
                });
                click(w, QString::fromLatin1(button));
            }
            QTest::keyClick(&w, Qt::Key_Escape);
        },
        false);
    EXPECT_EQ(gSysDB->scalar("SELECT InvShow_Athletes FROM LocalOptions").toInt(), 1);
    EXPECT_EQ(gSysDB->scalar("SELECT InvSort_Order FROM LocalOptions").toInt(), 1);
    // Read back after a restart of the program.
    exitProgram();
    // The second start opens the recent database after the log-in, with the values read afresh.
    logInAs(0);
    startProgram();
    ASSERT_TRUE(gDBOpen);
    EXPECT_TRUE(gInvShowAthletes);
    openInvoices([&](QWidget &w) {
        EXPECT_TRUE(child<QCheckBox>(w, QStringLiteral("chkInvoice_2"))->isChecked());
        EXPECT_TRUE(child<QRadioButton>(w, QStringLiteral("optInvSort_1"))->isChecked());
        EXPECT_EQ(child<QLineEdit>(w, QStringLiteral("txtInvoiceBal"))->text(), "0.00");
    });
}

TEST_F(InvoiceWindow, BrowserPrintsTheHistoryReport)
{
    startWithNewClub();
    addFixtureClub();
    const QDate today = QDate::currentDate();
    const auto history = [&](qint32 f, int daysAgo, const char *category, const char *desc, double debit,
                             double credit) {
        gDataDB->execute("INSERT INTO History (family_no, posting_date, trans_abbr, trans_abbrdesc, trans_description, "
                         "debit_amount, credit_amount) VALUES (?, ?, 'D', ?, ?, ?, ?)",
                         {f, today.addDays(-daysAgo), QString::fromLatin1(category), QString::fromLatin1(desc),
                          debit ? QVariant::fromValue(Money::fromDouble(debit)) : QVariant(),
                          credit ? QVariant::fromValue(Money::fromDouble(credit)) : QVariant()});
    };
    history(lee, 40, "Travel", "Bus to the county meet", 30, 0);
    history(lee, 20, "Dues", "Summer dues", 120, 0);
    history(lee, 10, "Dues", "Payment, thank you", 0, 50);
    history(lee, 500, "Dues", "Before the since date", 999, 0);

    trigger("mnuFamily");
    auto *browser = window->findChild<frmFamily *>();
    ASSERT_NE(browser, nullptr);
    // Ash, first in the list, has no history: the print is refused.
    browser->SwitchView(2);
    prompts.press(ui::Button::Ok);
    browser->SSCAthTool_Click(5);
    EXPECT_EQ(prompts.shown().last().text, "There are no Transactions.");
    EXPECT_TRUE(reportsShown.isEmpty());

    gCurAccount = lee;
    for (const int order : {0, 1}) {
        gHistSortOrder = qint16(order);
        browser->SwitchView(2);
        browser->SSCAthTool_Click(5);
    }
    ASSERT_EQ(reportsShown.size(), 2);
    for (int order : {0, 1}) {
        const report::RenderedReport &r = reportsShown[order];
        ASSERT_EQ(r.pages.size(), 1);
        const QStringList page = pageTexts(r.pages.first());
        for (const char *t :
             {"History Transactions", "Ann Lee", "12 Elm Street", "Summer dues", "120.00", "50.00", "150.00"})
            EXPECT_TRUE(page.contains(QString::fromLatin1(t))) << t << "\n" << page.join('|').toStdString();
        EXPECT_FALSE(page.contains("Before the since date"));
        // By category: the dues before the earlier travel line; by date the other way round.
        const qsizetype travel = page.indexOf("Bus to the county meet");
        const qsizetype dues = page.indexOf("Summer dues");
        EXPECT_EQ(order == 0, dues < travel) << order;
        TempDir scratch;
        const QString dir = qEnvironmentVariableIsSet("ZT_INVOICE_PDF_DIR") ? qEnvironmentVariable("ZT_INVOICE_PDF_DIR")
                                                                            : scratch.path();
        ASSERT_TRUE(report::writePdf(r, dir + QStringLiteral("/history%1.pdf").arg(order)));
    }
    EXPECT_FALSE(gDataDB->scalar("SELECT invoice_date FROM Family WHERE family_no = ?", {lee}).isNull());
    EXPECT_TRUE(gDataDB->scalar("SELECT invoice_date FROM Family WHERE family_no = ?", {ash}).isNull());
}

TEST_F(InvoiceWindow, BrowserPrintsTheAccountList)
{
    startWithNewClub();
    addFixtureClub();
    trigger("mnuFamily");
    auto *browser = window->findChild<frmFamily *>();
    ASSERT_NE(browser, nullptr);
    // The account toolbar's print opens the reports window on its lists, which prints the accounts.
    modals.on(QStringLiteral("frmRptAthletes"), [&](QWidget &w) {
        EXPECT_EQ(child<QTabWidget>(w, QStringLiteral("vsIndexTab"))->currentIndex(), 0);
        prompts.press(ui::Button::Yes); // "Include Primary Address Information?"
        click(w, QStringLiteral("cmdPrint_0"));
        static_cast<QDialog &>(w).reject();
    });
    browser->SSCTool_Click(5);
    ASSERT_EQ(reportsShown.size(), 1);
    const QString all = pageTexts(reportsShown.first().pages.first()).join('|');
    EXPECT_TRUE(all.contains("Lee")) << all.toStdString();
    EXPECT_TRUE(all.contains("Ash")) << all.toStdString();
    TempDir scratch;
    const QString dir =
        qEnvironmentVariableIsSet("ZT_INVOICE_PDF_DIR") ? qEnvironmentVariable("ZT_INVOICE_PDF_DIR") : scratch.path();
    ASSERT_TRUE(report::writePdf(reportsShown.first(), dir + QStringLiteral("/accountlist.pdf")));
}

} // namespace

// Create Report with numbered invoices, and another workstation holding the
// club (its write lock, or every reader kept out) from the moment the
// statements are shown: the stamp of the invoice date is kept out, and its
// one box, answered Ignore, says that the date was not saved and that the
// numbers given to the statements stay taken, not that nothing was saved.
// The next run goes on after them.
TEST_F(InvoiceWindow, AStampKeptOutAfterNumberingSaysTheNumbersStayTaken)
{
    startWithNewClub();
    addFixtureClub();
    const QString path = openShared();
    gDataDB->setBusyTimeout(200);
    gDataDB->execute("UPDATE OPTIONS SET show_invoicenumber = 1, invoice_number = 215");
    std::optional<OtherWorkstation> other;
    OtherWorkstation::Holding holding = OtherWorkstation::Writing;
    const auto presenter = reports::gReportPresenter;
    reports::gReportPresenter = [&](const report::RenderedReport &r, const QString &title) {
        presenter(r, title);
        other.emplace(path, holding, std::chrono::seconds(20));
    };
    const struct
    {
        OtherWorkstation::Holding holding;
        const char *says;
    } cases[] = {
        {OtherWorkstation::Writing, "invoice numbers 215 to 216, given to the statements shown, stay taken."},
        {OtherWorkstation::KeepingReadersOut, "invoice numbers 217 to 218, given to the statements shown, stay taken."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.says);
        holding = c.holding;
        const PrompterWithHook hooked(prompts, [&] {
            if (other)
                other->letGo();
        });
        const qsizetype boxes = prompts.shown().size();
        prompts.press(ui::Button::Ignore);
        openInvoices([&](QWidget &w) {
            tickAll(w);
            click(w, QStringLiteral("cmdPrint_0"));
        });
        other.reset();
        ASSERT_EQ(prompts.shown().size(), boxes + 1);
        const QString box = prompts.shown().last().text;
        EXPECT_TRUE(box.contains("Error Number: 3218\n")) << box.toStdString();
        EXPECT_TRUE(box.contains("The invoice date was not saved; " + QString::fromLatin1(c.says)))
            << box.toStdString();
        EXPECT_FALSE(box.contains("Nothing was saved")) << box.toStdString();
        EXPECT_EQ(gDataDB->scalar("SELECT COUNT(*) FROM Family WHERE invoice_date IS NOT NULL").toInt(), 0);
    }
    EXPECT_EQ(gDataDB->scalar("SELECT invoice_number FROM OPTIONS").toInt(), 219);
}
