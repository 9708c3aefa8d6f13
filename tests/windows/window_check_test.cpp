// Opens every window of the program's catalog on a sample club, over the
// main window maximized on the test's screen (1024 x 768 or 1280 x 800, set
// by the screen file CTest gives the offscreen platform), and fails where a
// user would have to move, widen or guess: a window or button off the
// screen, a cut-off text, an entry box too narrow for what it holds, a grid
// column of dates or amounts narrower than the widest of them, a name or
// note cut in a grid that has the room for it, an amount shown without its
// thousands separators, a Tab order
// that jumps about, a dialog that Esc does not close, a button that Enter
// presses where the window gives Enter no button. A picture of
// each window goes to the folder named by ZT_WINDOW_SHOTS.
#include "checkbook/balances.h"
#include "core/connections.h"
#include "core/session_state.h"
#include "platform/ui/modal.h"
#include "platform/ui/multi_column_combo.h"
#include "shell/ui/connection.h"
#include "shell/ui/help_about.h"
#include "shell/ui/startup.h"
#include "support/help_captions.h"
#include "support/help_sentences.h"
#include "transactions/ui/speed_add_dialog.h"
#include "windows/catalog_fixture.h"
#include "windows/window_rules.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

#include <deque>

namespace zt::test {

namespace {

QString shotsFolder()
{
    const QString folder = QString::fromLocal8Bit(qgetenv("ZT_WINDOW_SHOTS"));
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    return folder;
}

// Every window class that the sources declare (class frmXxx : public ...).
QStringList declaredWindows()
{
    QStringList names;
    const QString source = QString::fromLocal8Bit(qgetenv("ZT_SOURCE_DIR"));
    QDirIterator it(source + QStringLiteral("/src"), {QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    const QRegularExpression declared(QStringLiteral("^class (frm\\w+)\\s*:\\s*public"),
                                      QRegularExpression::MultilineOption);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto m = declared.globalMatch(text); m.hasNext();)
            names << m.next().captured(1);
    }
    return names;
}

} // namespace

class WindowCheck : public CatalogTest
{
protected:
    // The sample club with the widest values of its text and amount
    // columns: balances of eight places, and in the checkbook's first
    // account a payment and a deposit as large, so that its register's
    // amounts and balances reach eight places too. The first account (the
    // one the editors open, first by name in the account browser) has the
    // widest account number, names, address, e-mail and phones as long as
    // their fields, a posting described in 50 characters, and owes eight
    // places in every category, so that the browser's views and the invoice
    // list show them; the fee schedules hold the largest fee typed and fees
    // stored larger still.
    void fillClub()
    {
        db::Database &club = *gDataDB;
        const QVariant owed = QVariant::fromValue(Money::fromCents(-9999999999LL));
        club.execute(
            QStringLiteral(
                "INSERT INTO Family (acct_no, primary_lastname, primary_firstname1, primary_firstname2, "
                "primary_address1, primary_address2, primary_city, primary_email, primary_homephone, "
                "primary_offphone, primary_faxphone, facility_abbr, prevbal_1, prevbal_2, prevbal_3, prevbal_4, "
                "prevbal_5, curbal_1, curbal_2, curbal_3, curbal_4, curbal_5) "
                "VALUES (9999999, 'Abernathy-Whitcombes', 'Alexandrina-Josefine', 'Christabel-Henrietta', "
                "'1234 Northwest Cedar Mill Blvd', 'Apartment 1207B, Building West', 'Rancho Santa Margarita Heights', "
                "'maximilian.abernathy-whitcombe@harbourswimclub.org', '(503) 555-0199 x1234', "
                "'(503) 555-0198 x1234', '(503) 555-0197 x1234', 'NP', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {owed, owed, owed, owed, owed, owed, owed, owed, owed, owed});
        const qint64 widest = club.lastInsertRowId();
        club.execute(QStringLiteral("INSERT INTO AthleteZT (family_no, last_name, first_name, pref_name, ath_sex, "
                                    "birth_date, ath_Age) VALUES (?, 'Abernathy-Whitcombes', 'Alexandrina-Josefine', "
                                    "'Christabel-Henrietta', 'F', ?, 12)"),
                     {widest, QDate(2012, 4, 3)});
        club.execute(QStringLiteral("INSERT INTO \"Transaction\" (family_no, trans_abbr, posting_date, debit_amount, "
                                    "credit_amount, trans_description, entered_date) VALUES (?, 'D', ?, ?, 0, "
                                    "'SPRING SEASON POOL LEASE, LANES ONE TO EIGHT, 2026', ?)"),
                     {widest, QDate(2024, 9, 2), QVariant::fromValue(Money::fromCents(1)), QDate(2024, 9, 2)});
        // The largest fee typed (9,999.99) and fees stored from elsewhere larger still.
        const auto fee = [](qint64 cents) { return QVariant::fromValue(Money::fromCents(cents)); };
        const QVariantList fees = {fee(999999), fee(1234567), fee(9999999999LL), fee(0), fee(550)};
        club.execute(QStringLiteral("INSERT INTO GroupPayCodes (group_abbr, subgroup_abbr, std_1, std_2, std_3, "
                                    "std_4, std_5) VALUES ('G', ' ', ?, ?, ?, ?, ?)"),
                     fees);
        club.execute(QStringLiteral("UPDATE SpecialPayCodes SET std_1 = ?, std_2 = ?, std_3 = ?, std_4 = ?, std_5 = ? "
                                    "WHERE pay_code = 'SKP'"),
                     fees);
        CatalogTest::fillClub();
        club.execute(QStringLiteral("UPDATE Family SET curbal_1 = ?"),
                     {QVariant::fromValue(Money::fromCents(-9999999999LL))});
        const QVariant chk = club.scalar(QStringLiteral("SELECT acct_no FROM ChkAccount ORDER BY acct_name, acct_no"));
        // A payee and a note as long as their fields beside short ones, and
        // no category: the register's text columns share the width by need.
        const QString insert = QStringLiteral(
            "INSERT INTO ChkTrans (acct_no, check_date, check_number, check_desc, debit_amount, credit_amount, "
            "check_stat, check_note) VALUES (?, ?, ?, ?, ?, ?, 'C', ?)");
        club.execute(insert,
                     {chk, QDate(2024, 9, 3), 2147483647, QStringLiteral("Northwest Regional Aquatics Complex"),
                      QVariant::fromValue(Money::fromCents(9999999999LL)), QVariant::fromValue(Money()),
                      QStringLiteral("Spring invitational lane rental 003")});
        club.execute(insert,
                     {chk, QDate(2024, 9, 4), QVariant(), QStringLiteral("Meet fees"), QVariant::fromValue(Money()),
                      QVariant::fromValue(Money::fromCents(8888888888LL)), QStringLiteral("September")});
        // The running balances as the register's own postings leave them.
        checkbook::gUpdateChkRegBalances(club, chk.toInt());
    }

    // The rows of checkbook account `chk` from 2025 on replaced by
    // `payments` and then `deposits` of the largest amount typed
    // (99,999,999.99), a day apart and not cleared; the caller recomputes
    // the balances.
    void putLargestRows(const QVariant &chk, int payments, int deposits)
    {
        db::Database &club = *gDataDB;
        const QVariant largest = QVariant::fromValue(Money::fromCents(9999999999LL));
        const QVariant none = QVariant::fromValue(Money());
        club.execute(QStringLiteral("DELETE FROM ChkTrans WHERE acct_no = ? AND check_date >= ?"),
                     {chk, QDate(2025, 1, 1)});
        for (int i = 0; i < payments + deposits; ++i) {
            const bool payment = i < payments;
            club.execute(QStringLiteral("INSERT INTO ChkTrans (acct_no, check_date, check_number, check_desc, "
                                        "debit_amount, credit_amount, check_stat) VALUES (?, ?, ?, ?, ?, ?, ' ')"),
                         {chk, QDate(2025, 1, 1).addDays(i), payment ? 1000 + i : 0,
                          payment ? QStringLiteral("Builder") : QStringLiteral("Grant"), payment ? largest : none,
                          payment ? none : largest});
        }
    }
};

TEST_F(WindowCheck, EveryWindowFitsTheScreenShowsItsTextsAndTabsInReadingOrder)
{
    startWithNewClub();
    fillClub();
    modals.stop();
    ui::ScopedPrompter answering(looking);
    window->showMaximized();
    settle();

    const QRect available = window->screen()->availableGeometry();
    // Editing grids whose every column is typed into, and the downloaded
    // registrants, whose import tick and "Exist" tick at either end are read
    // together, show all their columns without scrolling sideways.
    const QStringList allColumnsInView{QStringLiteral("frmFamTranSplit"), QStringLiteral("frmChkBudgetEdit"),
                                       QStringLiteral("frmOnlineRegistrationActive")};
    const QString shots = shotsFolder();
    QStringList listed;
    for (const WindowEntry &entry : windowCatalog()) {
        listed << entry.key.section(QLatin1Char('.'), 0, 0);
        SCOPED_TRACE(entry.key.toStdString());
        // Esc in the log-in means "Do Not Open Database", which forgets the path.
        const QString openPath = gDBPath;
        const auto restore = qScopeGuard([&] { gDBPath = openPath; });
        openAndLook(entry, [&](QWidget &w) {
            // The window as it opens, then each further page of its tab controls.
            const auto look = [&](const QString &page) {
                const std::string where = (entry.key + page).toStdString();
                QStringList problems;
                problems << placementProblems(w, available) << clippedTexts(w) << narrowBoxes(w) << narrowAmountBoxes(w)
                         << narrowGridColumns(w) << cutTextsWithRoom(w) << amountsWithoutSeparators(w)
                         << readOnlyBoxesThatLookTyped(w) << frameButtonProblems(w)
                         << tabOrderProblems(w, entry.tabOrderExceptions);
                if (allColumnsInView.contains(entry.key.section(QLatin1Char('.'), 0, 0)))
                    problems << columnsOutOfView(w);
                // Enter presses no button of a dialog but the one the window
                // names for it (CatalogKeys presses it in every box).
                if (qobject_cast<QDialog *>(&w)) {
                    for (QPushButton *b : w.findChildren<QPushButton *>()) {
                        if (b->isVisible() && b->objectName() != entry.enterPresses
                            && (b->isDefault() || b->autoDefault()))
                            problems << QStringLiteral("Enter presses %1").arg(b->objectName());
                    }
                }
                EXPECT_TRUE(problems.isEmpty()) << where << " at " << available.width() << "x" << available.height()
                                                << ":\n  " << problems.join(QStringLiteral("\n  ")).toStdString();
                if (!shots.isEmpty()) {
                    QWidget *pictured = &w;
                    if (auto *sub = qobject_cast<QMdiSubWindow *>(w.parentWidget()))
                        pictured = sub->window();
                    pictured->grab().save(shots + QLatin1Char('/') + entry.key + page + QStringLiteral(".png"));
                }
            };
            look(QString());
            for (QTabWidget *tabs : w.findChildren<QTabWidget *>()) {
                if (!tabs->isVisible())
                    continue;
                const int first = tabs->currentIndex();
                for (int i = 0; i < tabs->count(); ++i) {
                    if (i == first || !tabs->isTabEnabled(i))
                        continue;
                    tabs->setCurrentIndex(i);
                    settle();
                    QString page = tabs->tabText(i).remove(QLatin1Char('&'));
                    page.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
                    look(QLatin1Char('-') + page);
                }
                tabs->setCurrentIndex(first);
            }
        });
    }

    // A window class of the sources that no subsystem lists is never looked at.
    // Two are looked at by their own tests instead: the web browser, whose
    // library (the web engine) only the program links, and the update
    // download window, which starts the version query as it is shown.
    const QStringList ownTests{QStringLiteral("frmWebBrowser"), QStringLiteral("frmZTFTPDownload")};
    for (const QString &declared : declaredWindows()) {
        if (!ownTests.contains(declared)) {
            EXPECT_TRUE(listed.contains(declared)) << declared.toStdString() << " is not in the window catalog";
        }
    }
    EXPECT_TRUE(listed.contains(QStringLiteral("frmHelp")));
}

namespace {

// The texts of `column` of `grid` that its cells do not show whole as the
// grid draws them: the cell's rect leaves out the grid line, and the text
// keeps a margin on each side.
QStringList cutCells(QTableView &grid, int column)
{
    const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    const QFontMetricsF drawn(grid.font());
    QStringList cut;
    for (int r = 0; r < grid.model()->rowCount(); ++r) {
        const QModelIndex cell = grid.model()->index(r, column);
        const QString text = cell.data().toString();
        if (drawn.horizontalAdvance(text) > grid.visualRect(cell).width() - 2 * margin)
            cut << text;
    }
    return cut;
}

// Whether `column` of `grid` lies whole in its viewport.
bool inView(QTableView &grid, int column)
{
    const QHeaderView *heading = grid.horizontalHeader();
    return heading->sectionViewportPosition(column) >= 0
        && heading->sectionViewportPosition(column) + heading->sectionSize(column) <= grid.viewport()->width();
}

} // namespace

// The register of an account whose running balances reach nine and ten
// places before the point: every balance shows whole in its cell as the
// grid draws it, with the balance column in view. Each case is a register
// whose widest balances have one length: 14 characters of digits (as many
// as the widest amount, -99,999,999.99, and wider), 15 with a minus, 16.
TEST_F(WindowCheck, TheRegisterShowsBalancesOfNineAndTenPlacesWhole)
{
    startWithNewClub();
    fillClub();
    db::Database &club = *gDataDB;
    const QVariant chk = club.scalar(QStringLiteral("SELECT acct_no FROM ChkAccount ORDER BY acct_name, acct_no"));
    modals.stop();
    ui::ScopedPrompter answering(looking);
    window->showMaximized();
    settle();
    const QString shots = shotsFolder();
    const struct
    {
        const char *name;
        int payments, deposits; // of 99,999,999.99 each, after the sample club's rows
        const char *widest;     // a balance the register then shows
    } cases[] = {
        {"digits14", 0, 6, "588,888,888.83"},
        {"minus15", 2, 0, "-211,111,111.09"},
        {"digits16", 0, 12, "1,188,888,888.77"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        putLargestRows(chk, c.payments, c.deposits);
        checkbook::gUpdateChkRegBalances(club, chk.toInt());
        openAndLook(catalogEntry(QStringLiteral("frmChkRegister")), [&](QWidget &w) {
            auto *grid = w.findChild<QTableView *>(QStringLiteral("TDBGridChk"));
            ASSERT_NE(grid, nullptr);
            constexpr int balance = 8; // the Balance column
            ASSERT_EQ(grid->model()->headerData(balance, Qt::Horizontal).toString(), QStringLiteral("Balance"));
            QStringList shown;
            for (int r = 0; r < grid->model()->rowCount(); ++r)
                shown << grid->model()->index(r, balance).data().toString();
            EXPECT_TRUE(shown.contains(QLatin1String(c.widest))) << shown.join(QLatin1Char(' ')).toStdString();
            EXPECT_EQ(cutCells(*grid, balance), QStringList()) << "cut at " << grid->columnWidth(balance) << " px";
            EXPECT_TRUE(inView(*grid, balance)) << "the balance is off the window";
            const QStringList problems = narrowGridColumns(w);
            EXPECT_TRUE(problems.isEmpty()) << problems.join(QStringLiteral("\n  ")).toStdString();
            if (!shots.isEmpty())
                w.window()->grab().save(shots + QStringLiteral("/frmChkRegister-") + QLatin1String(c.name)
                                        + QStringLiteral(".png"));
        });
    }
}

// A bank account whose open rows reach totals of 16 and 17 characters
// (deposits gathered from members' payments of ten and eleven places
// beside many of the largest typed): the account list shows its balance
// whole, the register every payment, deposit and balance, and the Reconcile List, every row ticked with
// the keyboard, shows every amount and all nine totals whole, on the screen.
TEST_F(WindowCheck, TheReconcileListAndTheRegisterShowTotalsOfSixteenAndSeventeenCharactersWhole)
{
    startWithNewClub();
    fillClub();
    db::Database &club = *gDataDB;
    const QVariant chk = club.scalar(QStringLiteral("SELECT acct_no FROM ChkAccount ORDER BY acct_name, acct_no"));
    club.execute(QStringLiteral("UPDATE ChkAccount SET acct_type = 'B' WHERE acct_no = ?"), {chk});
    modals.stop();
    ui::ScopedPrompter answering(looking);
    window->showMaximized();
    settle();
    const QRect available = window->screen()->availableGeometry();
    const QString shots = shotsFolder();
    const struct
    {
        const char *name;
        int deposits, checks; // of 99,999,999.99 each
        qint64 gathered;      // one deposit more, in cents
        const char *credits, *charges, *net;
    } cases[] = {
        {"sixteen", 12, 2, 199999999980LL, "3,199,999,999.68", "-199,999,999.98", "2,999,999,999.70"},
        {"seventeen", 2, 12, 1199999999988LL, "12,199,999,999.86", "-1,199,999,999.88", "10,999,999,999.98"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        putLargestRows(chk, c.checks, c.deposits);
        club.execute(
            QStringLiteral("INSERT INTO ChkTrans (acct_no, check_date, check_number, check_desc, "
                           "debit_amount, credit_amount, check_stat) VALUES (?, ?, 0, 'Auto Deposit', ?, ?, ' ')"),
            {chk, QDate(2025, 3, 1), QVariant::fromValue(Money()), QVariant::fromValue(Money::fromCents(c.gathered))});
        checkbook::gUpdateChkRegBalances(club, chk.toInt());

        openAndLook(catalogEntry(QStringLiteral("frmChkAccount")), [&](QWidget &w) {
            auto *grid = w.findChild<QTableView *>(QStringLiteral("TDBGridAcct"));
            ASSERT_NE(grid, nullptr);
            EXPECT_EQ(cutCells(*grid, 2), QStringList()) << "cut at " << grid->columnWidth(2) << " px";
            EXPECT_TRUE(inView(*grid, 2)) << "the balance is off the window";
        });
        openAndLook(catalogEntry(QStringLiteral("frmChkRegister")), [&](QWidget &w) {
            auto *grid = w.findChild<QTableView *>(QStringLiteral("TDBGridChk"));
            ASSERT_NE(grid, nullptr);
            for (const char *heading : {"Payment", "Deposit", "Balance"}) {
                int column = 0;
                while (column < grid->model()->columnCount()
                       && grid->model()->headerData(column, Qt::Horizontal).toString() != QLatin1String(heading))
                    ++column;
                ASSERT_LT(column, grid->model()->columnCount()) << heading;
                EXPECT_EQ(cutCells(*grid, column), QStringList())
                    << heading << " cut at " << grid->columnWidth(column) << " px";
                EXPECT_TRUE(inView(*grid, column)) << heading << " is off the window";
            }
            const QStringList problems = narrowGridColumns(w);
            EXPECT_TRUE(problems.isEmpty()) << problems.join(QStringLiteral("\n  ")).toStdString();
            if (!shots.isEmpty())
                w.window()->grab().save(shots + QStringLiteral("/frmChkRegister-") + QLatin1String(c.name)
                                        + QStringLiteral(".png"));
        });

        openAndLook(catalogEntry(QStringLiteral("frmChkReconcileList")), [&](QWidget &w) {
            auto *grid = w.findChild<QTableView *>(QStringLiteral("TDBGridRec"));
            ASSERT_NE(grid, nullptr);
            ASSERT_EQ(grid->model()->rowCount(), c.deposits + c.checks + 1);
            // Every row ticked as the user ticks with the keyboard: Space, then Down.
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
            for (int r = 0; r < grid->model()->rowCount(); ++r) {
                QTest::keyClick(grid, Qt::Key_Space);
                QTest::keyClick(grid, Qt::Key_Down);
            }
            settle();
            const auto shown = [&](int i) {
                auto *label = w.findChild<QLabel *>(QStringLiteral("lblAmount_%1").arg(i));
                return label ? label->text() : QString();
            };
            EXPECT_EQ(shown(0), QLatin1String(c.credits));
            EXPECT_EQ(shown(1), QLatin1String(c.charges));
            EXPECT_EQ(shown(2), QLatin1String(c.net));
            EXPECT_EQ(shown(8), QLatin1String(c.net)); // both bank balances 0.00
            EXPECT_EQ(cutCells(*grid, 3), QStringList()) << "cut at " << grid->columnWidth(3) << " px";
            EXPECT_TRUE(inView(*grid, 3)) << "the Amount column is off the window";
            QStringList problems;
            problems << placementProblems(w, available) << clippedTexts(w) << narrowGridColumns(w);
            EXPECT_TRUE(problems.isEmpty()) << problems.join(QStringLiteral("\n  ")).toStdString();
            if (!shots.isEmpty())
                w.grab().save(shots + QStringLiteral("/frmChkReconcileList-") + QLatin1String(c.name)
                              + QStringLiteral(".png"));
        });
    }
}

} // namespace zt::test

namespace zt::test {

// F1 in every window of the catalog, wherever the focus is as the window
// opens, shows the help at its contents, and the contents lead to a page of
// the window's own.
TEST_F(WindowCheck, F1InEveryWindowOpensTheContentsWithItsOwnPage)
{
    startWithNewClub();
    fillClub();
    modals.stop();
    ui::ScopedPrompter answering(looking);
    window->showMaximized();
    settle();

    for (const WindowEntry &entry : windowCatalog()) {
        SCOPED_TRACE(entry.key.toStdString());
        const QString openPath = gDBPath;
        const auto restore = qScopeGuard([&] { gDBPath = openPath; });
        openAndLook(entry, [&](QWidget &w) {
            QWidget *focus = w.focusWidget() ? w.focusWidget() : &w;
            QTest::keyClick(focus, Qt::Key_F1);
            settle();
            HelpWindow *help = currentHelpWindow();
            if (!help)
                help = qobject_cast<HelpWindow *>(&w);
            ASSERT_NE(help, nullptr) << "F1 opened no help";
            EXPECT_EQ(help->browser()->source(), helpContentsUrl());
            // The contents link the window's page: titled, and more than a heading.
            const QString page = entry.key.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".html");
            EXPECT_TRUE(help->browser()->toHtml().contains(QStringLiteral("href=\"%1\"").arg(page)))
                << "the contents do not lead to " << page.toStdString();
            const QUrl target = help->browser()->source().resolved(QUrl(page));
            EXPECT_EQ(target, QUrl(QStringLiteral("qrc:/help/") + page));
            help->browser()->setSource(target);
            EXPECT_FALSE(help->browser()->documentTitle().isEmpty());
            EXPECT_GT(help->browser()->toPlainText().size(), 200);
            if (help != &w)
                delete help;
            settle();
        });
    }
}

} // namespace zt::test

namespace zt::test {

// The help describes the windows as they are: every window class and every
// window of the catalog has its page, every caption a page names in bold or
// in quotes is one its window shows (or one of the menus that lead to it),
// the pages that are about no one window name only captions the program
// shows somewhere, and the contents name every menu of the menu bar.
TEST_F(WindowCheck, HelpPagesNameOnlyWhatTheirWindowsShow)
{
    startWithNewClub();
    fillClub();
    modals.stop();
    ui::ScopedPrompter answering(looking);
    window->showMaximized();
    settle();

    for (const QString &declared : declaredWindows())
        EXPECT_FALSE(helpPageSource(declared + QStringLiteral(".html")).isEmpty())
            << declared.toStdString() << " has no help page";

    WindowCaptions road;
    road.addMenus(window->menuBar()->actions());
    QMap<QString, WindowCaptions> byPage;
    for (const WindowEntry &entry : windowCatalog()) {
        const QString openPath = gDBPath;
        const auto restore = qScopeGuard([&] { gDBPath = openPath; });
        const QString page = entry.key.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".html");
        EXPECT_FALSE(helpPageSource(page).isEmpty()) << entry.key.toStdString() << " has no help page";
        openAndLook(entry, [&](QWidget &w) {
            WindowCaptions &found = byPage[page];
            found.add(w);
            // Captions on each page of the tab controls (a tab control on a
            // page of another with that page in front), and those that change
            // with the tab in front (a button's "Create Labels").
            for (QTabWidget *tabs : w.findChildren<QTabWidget *>()) {
                bringForward(*tabs);
                const int first = tabs->currentIndex();
                for (int i = 0; i < tabs->count(); ++i) {
                    if (tabs->isTabEnabled(i)) {
                        tabs->setCurrentIndex(i);
                        settle();
                        found.add(w);
                    }
                }
                tabs->setCurrentIndex(first);
            }
            // A work window's own menus take the menu bar's place while it is
            // current; they lead to the windows it opens.
            road.addMenus(window->menuBar()->actions());
        });
    }
    // On the way to a window the user finds the menu paths, and the items of
    // the main window's menu bar by themselves.
    road.captions.clear();
    for (QAction *menu : window->menuBar()->actions())
        road.captions << readCaption(menu->text());
    WindowCaptions anywhere = road;
    for (auto it = byPage.begin(); it != byPage.end(); ++it) {
        anywhere.unite(it.value());
        it.value().unite(road);
        const QStringList missing = captionsNotFound(it.key(), it.value());
        EXPECT_TRUE(missing.isEmpty()) << it.key().toStdString() << " names what its window does not show: \""
                                       << missing.join(QStringLiteral("\", \"")).toStdString() << "\"";
    }
    // The contents and the pages of the menus and of the help as a whole.
    const QDir pages(QStringLiteral(":/help"));
    const QStringList windowClasses = declaredWindows();
    for (const QString &page : pages.entryList({QStringLiteral("*.html")})) {
        if (byPage.contains(page) || windowClasses.contains(page.section(QLatin1Char('.'), 0, 0)))
            continue;
        const QStringList missing = captionsNotFound(page, anywhere);
        EXPECT_TRUE(missing.isEmpty()) << page.toStdString() << " names what the program does not show: \""
                                       << missing.join(QStringLiteral("\", \"")).toStdString() << "\"";
    }

    // The contents' list of the menus.
    const QString contents = helpPageSource(QStringLiteral("index.html"));
    const qsizetype from = contents.indexOf(QStringLiteral("<h2>The menus</h2>"));
    ASSERT_GE(from, 0);
    const QString menus = contents.mid(from, contents.indexOf(QStringLiteral("<h2>"), from + 4) - from);
    QSet<QString> listed;
    static const QRegularExpression item(QStringLiteral("<li><a [^>]*>([^<]*)</a>"));
    for (auto m = item.globalMatch(menus); m.hasNext();)
        listed << readCaption(QTextDocumentFragment::fromHtml(m.next().captured(1)).toPlainText(), false);
    for (QAction *menu : window->menuBar()->actions()) {
        if (!menu->text().isEmpty()) {
            EXPECT_TRUE(listed.contains(readCaption(menu->text())))
                << "the contents do not list the menu " << menu->text().toStdString();
        }
    }
}

} // namespace zt::test

namespace zt::test {

// The caption check places each quote by the words around it, and fails on
// a caption, quoted or written as a menu path, that the window lacks.
TEST_F(WindowCheck, HelpCheckReadsQuotesAndPathsByTheirWords)
{
    WindowCaptions found;
    for (const char *caption : {"&Post", "Notes", "Add To :", "Reconcile...", "Totals"})
        found.captions << readCaption(QString::fromUtf8(caption));
    found.menuPaths << readMenuPath(QStringLiteral("File > Import"))
                    << readMenuPath(QStringLiteral("Set-up > Options > Import Picture"));
    const struct
    {
        const char *html;
        QStringList missing;
    } cases[] = {
        {"<p>Press the &quot;Post&quot; button, then the \u201cNotes\u201d tab.</p>", {}},
        {"<p>The club&#39;s &#39;Notes&#39; tab, the members&#39; &#39;Balance&#39; column.</p>",
         {QStringLiteral("Balance")}},
        {"<p>Press the &quot;Post All&quot; button.</p>", {QStringLiteral("Post All")}},
        {"<p>The \u201cMemo\u201d column and the button &quot;Reconcile&quot;.</p>", {QStringLiteral("Memo")}},
        {"<p>Its amounts read &quot;Reduce&quot; and &quot;Add To&quot;.</p>", {QStringLiteral("Reduce")}},
        {"<p>It asks &quot;Delete this account?&quot;; type a name such as &quot;Pool rental&quot;.</p>", {}},
        {"<p>You see &quot;Saved.&quot; or, when the two differ, &quot;Not saved. Try again.&quot;</p>", {}},
        {"<p>A quote nothing places is a caption: &quot;Subtotals&quot;.</p>", {QStringLiteral("Subtotals")}},
        {"<p>Find it under File &gt; Import (or File &gt; Export &gt; Athletes).</p>",
         {QStringLiteral("File > Export > Athletes")}},
        // The road in a window's directions is followed by the directions check instead.
        {"<p>Open it from <b>Reports &gt; Administrative &gt; Athlete Rosters</b>. Press <b>Totals</b>.</p>", {}},
        {"<dl><dt>Options &gt; Import Picture</dt><dd>Puts a picture.</dd></dl>", {}},
        {"<p><b>F1</b> and <b>Ctrl+O</b> are keys; <b>Totals</b> is shown, <b>Balance</b> and <b>Delete</b> are "
         "not.</p>",
         {QStringLiteral("Balance"), QStringLiteral("Delete")}},
    };
    for (const auto &c : cases) {
        const QString html = QString::fromUtf8(c.html);
        EXPECT_EQ(captionsNotFound(QStringLiteral("test.html"), html, found), c.missing) << c.html;
    }
}

} // namespace zt::test

namespace zt::test {

// The check of texts finds a label whose text runs on past the edge of its
// window, though the label is as wide as its text; one that shows whole, or
// that a scroll area holds, passes.
TEST_F(WindowCheck, ClippedTextsFindLabelsRunningPastTheWindowsEdge)
{
    const QString line = QStringLiteral(" |  Dues:  99,999,999.99 CR  |  No Tax Sales:  99,999,999.99 CR");
    const struct
    {
        int x; // where the label stands in a window 400 px wide
        bool scrolled;
        bool cut;
    } cases[] = {{0, false, false}, {150, false, true}, {150, true, false}};
    for (const auto &c : cases) {
        QWidget form;
        form.resize(400, 80);
        QWidget *holder = &form;
        if (c.scrolled) {
            auto *area = new QScrollArea(&form);
            area->setGeometry(form.rect());
            auto *content = new QWidget;
            content->resize(800, 60);
            area->setWidget(content);
            holder = content;
        }
        auto *label = new QLabel(line, holder);
        label->setObjectName(QStringLiteral("lblBalances_1"));
        label->move(c.x, 10);
        label->resize(label->sizeHint());
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        const QStringList problems = clippedTexts(form);
        EXPECT_EQ(problems.join(QLatin1Char('\n')).contains(QLatin1String("lblBalances_1")), c.cut)
            << c.x << (c.scrolled ? " scrolled: " : ": ") << problems.join(QLatin1Char('\n')).toStdString();
    }
}

namespace {

// The part of `w` that its ancestors up to `top` leave in sight, in w's
// coordinates.
QRect partInSight(const QWidget &w, const QWidget &top)
{
    QRect r = w.rect();
    QPoint offset(0, 0);
    for (const QWidget *p = &w; p && p != &top; p = p->parentWidget()) {
        offset += p->pos();
        const QWidget *parent = p->parentWidget();
        if (!parent)
            break;
        r = r.intersected(parent->rect().translated(-offset));
    }
    return r;
}

// The pixels a line box leaves for its text, as it lays its text out: its
// contents less its text margins and two pixels either side.
int textRoom(const QLineEdit &box)
{
    QStyleOptionFrame frame;
    frame.initFrom(&box);
    frame.lineWidth = box.hasFrame() ? box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, &box) : 0;
    frame.midLineWidth = 0;
    frame.state |= QStyle::State_Sunken;
    const QRect contents = box.style()->subElementRect(QStyle::SE_LineEditContents, &frame, &box);
    return contents.marginsRemoved(box.textMargins()).width() - 2 * 2;
}

} // namespace

// A message line of 79 of the widest characters is read whole in both
// invoice message windows without Edit: its box is as wide as its text, and
// the window shows the whole box, or scrolls sideways to each part of it
// with a scroll bar that works while the boxes are closed to typing.
TEST_F(WindowCheck, InvoiceMessageLinesOfTheWidestCharactersReadWholeWithoutEdit)
{
    startWithNewClub();
    fillClub();
    showMainWindow();
    ui::ScopedPrompter answering(looking);
    const QList<std::pair<QString, QString>> messages = {{QStringLiteral("Widest W"), QString(79, u'W')},
                                                         {QStringLiteral("Widest M"), QString(79, u'M')}};
    for (const auto &[table, count] :
         {std::pair{QStringLiteral("InvoiceMsg"), 12}, std::pair{QStringLiteral("InvoiceEmailMsg"), 8}}) {
        for (const auto &[name, line] : messages) {
            QStringList columns{QStringLiteral("msg_name")};
            QVariantList values{name};
            for (int i = 1; i <= count; ++i) {
                columns << QStringLiteral("msgline_%1").arg(i);
                values << line;
            }
            gDataDB->execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                 .arg(table, columns.join(QLatin1Char(',')),
                                      QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                             values);
        }
    }

    for (const char *key : {"frmInvMessage.print", "frmInvMessage.email"}) {
        SCOPED_TRACE(key);
        openAndLook(catalogEntry(QLatin1String(key)), [&](QWidget &w) {
            for (const auto &[name, line] : messages) {
                SCOPED_TRACE(name.toStdString());
                clickRow(w, "TDBGridMsg", name);
                int boxes = 0;
                for (QLineEdit *box : w.findChildren<QLineEdit *>()) {
                    if (!box->objectName().startsWith(QLatin1String("txtMsg_"))
                        || box->objectName() == QLatin1String("txtMsg_0") || !box->isVisibleTo(&w))
                        continue;
                    SCOPED_TRACE(box->objectName().toStdString());
                    ++boxes;
                    EXPECT_FALSE(box->isEnabled()) << "open to typing without Edit";
                    EXPECT_EQ(box->text(), line);
                    const int need = box->fontMetrics().horizontalAdvance(line) + 1;
                    EXPECT_GE(textRoom(*box), need) << "the box cuts its line";

                    // The parts of the box in sight as the panel scrolls from one end to the other.
                    QScrollArea *area = nullptr;
                    for (QWidget *p = box->parentWidget(); p && p != &w; p = p->parentWidget())
                        if (auto *a = qobject_cast<QScrollArea *>(p))
                            area = a;
                    QScrollBar *bar = area ? area->horizontalScrollBar() : nullptr;
                    if (bar && bar->maximum() > bar->minimum()) {
                        EXPECT_TRUE(bar->isVisible() && bar->isEnabled() && area->isEnabled())
                            << "the panel cannot be scrolled";
                    }
                    std::vector<bool> seen(size_t(std::max(0, box->width())), false);
                    const int from = bar ? bar->minimum() : 0;
                    const int to = bar ? bar->maximum() : 0;
                    const int step = bar ? std::max(1, bar->pageStep()) : 1;
                    for (int at = from;; at = std::min(at + step, to)) {
                        if (bar) {
                            bar->setValue(at);
                            settle();
                        }
                        const QRect shows = partInSight(*box, w);
                        EXPECT_EQ(shows.height(), box->height()) << "the box is cut below or above";
                        for (int x = std::max(0, shows.left()); x <= shows.right() && x < box->width(); ++x)
                            seen[size_t(x)] = true;
                        if (at >= to)
                            break;
                    }
                    if (bar)
                        bar->setValue(bar->minimum());
                    EXPECT_EQ(std::count(seen.cbegin(), seen.cend(), false), 0)
                        << "pixels of the box never in sight, of " << box->width();
                }
                EXPECT_EQ(boxes, QLatin1String(key).endsWith(QLatin1String("email")) ? 8 : 12);
                // Pictures of the window scrolled to either end, where ZT_WINDOW_SHOTS says.
                if (const QString shots = shotsFolder(); !shots.isEmpty()) {
                    auto *area = w.findChild<QScrollArea *>();
                    QScrollBar *bar = area ? area->horizontalScrollBar() : nullptr;
                    for (const char *end : {"start", "end"}) {
                        if (bar) {
                            bar->setValue(QByteArray(end) == "start" ? bar->minimum() : bar->maximum());
                            settle();
                        }
                        w.grab().save(QStringLiteral("%1/%2-%3-%4.png")
                                          .arg(shots, QLatin1String(key), name.right(1), QLatin1String(end)));
                    }
                    if (bar)
                        bar->setValue(bar->minimum());
                }
            }
        });
    }
}

namespace {

// Where a key sentence's place is in `w`: a password box, any box, one of
// its lists (a drop-down or a list of rows), or, with no place or in the
// window's list, the control that has the focus as the window opens. Null
// when the window has no such place.
QWidget *placeToPress(QWidget &w, const QString &place)
{
    if (place.isEmpty() || place == QLatin1String("list")) {
        QWidget *focus = QApplication::focusWidget();
        if (focus && (focus == &w || w.isAncestorOf(focus)))
            return focus;
        return w.focusWidget() ? w.focusWidget() : &w;
    }
    for (QWidget *c : w.findChildren<QWidget *>()) {
        if (!c->isVisible() || !c->isEnabled() || c->focusPolicy() == Qt::NoFocus)
            continue;
        auto *edit = qobject_cast<QLineEdit *>(c);
        const bool inBox =
            qobject_cast<QComboBox *>(c->parentWidget()) || qobject_cast<QAbstractSpinBox *>(c->parentWidget());
        // A password box masks what is typed, by its echo mode or by masking of its own.
        const bool password = edit
            && (edit->echoMode() != QLineEdit::Normal
                || c->objectName().contains(QLatin1String("password"), Qt::CaseInsensitive));
        if (place == QLatin1String("password box") && password)
            return c;
        if (place == QLatin1String("lists") && (qobject_cast<QComboBox *>(c) || qobject_cast<QAbstractItemView *>(c)))
            return c;
        if (place == QLatin1String("box")
            && ((edit && !inBox) || qobject_cast<QComboBox *>(c) || qobject_cast<QAbstractSpinBox *>(c)))
            return c;
    }
    return nullptr;
}

// The key of a key sentence's name ("Esc", "Enter", "Alt+C") as QTest presses it.
std::pair<Qt::Key, Qt::KeyboardModifiers> keyOf(const QString &name)
{
    if (name == QLatin1String("Esc"))
        return {Qt::Key_Escape, Qt::NoModifier};
    if (name == QLatin1String("Enter"))
        return {Qt::Key_Return, Qt::NoModifier};
    if (name == QLatin1String("Home"))
        return {Qt::Key_Home, Qt::NoModifier};
    if (name == QLatin1String("End"))
        return {Qt::Key_End, Qt::NoModifier};
    const QChar letter = name.back().toUpper();
    return {Qt::Key(letter.unicode()), Qt::AltModifier};
}

// Whether `w` is a list (a drop-down or a list of rows) or inside one.
bool inList(QWidget *w)
{
    for (; w; w = w->parentWidget())
        if (qobject_cast<QAbstractItemView *>(w) || qobject_cast<QComboBox *>(w))
            return true;
    return false;
}

// Whether a control of `w` that shows has `letter` underlined.
bool underlines(QWidget &w, QChar letter)
{
    const QRegularExpression mnemonic(QStringLiteral("(?<!&)&%1").arg(QRegularExpression::escape(QString(letter))),
                                      QRegularExpression::CaseInsensitiveOption);
    for (QWidget *c : w.findChildren<QWidget *>()) {
        if (!c->isVisible())
            continue;
        QString text;
        if (auto *b = qobject_cast<QAbstractButton *>(c))
            text = b->text();
        else if (auto *l = qobject_cast<QLabel *>(c))
            text = l->buddy() ? l->text() : QString();
        else if (auto *g = qobject_cast<QGroupBox *>(c))
            text = g->title();
        else if (auto *tabs = qobject_cast<QTabBar *>(c)) {
            for (int i = 0; i < tabs->count(); ++i)
                text += tabs->tabText(i) + QLatin1Char(' ');
        }
        if (mnemonic.match(text).hasMatch())
            return true;
    }
    return false;
}

} // namespace

// The help's sentences about Esc, Enter, Home, End and the Alt keys are
// what the keys do: each is pressed in every window of the catalog whose
// page says it, as the window opens, and the window closes, stays, fires the
// button, moves the focus or makes its list's first or last row current as
// the page says. A key of the window's list works as the window opens, with
// no click: the list has the focus. A window whose Esc does not close it,
// or whose Enter presses a button, has a page that says so.
TEST_F(WindowCheck, HelpKeySentencesHoldInTheirWindows)
{
    using Effect = KeySentence::Effect;
    startWithNewClub();
    fillClub();
    modals.stop();
    ui::ScopedPrompter answering(looking);
    // A window that a key opens is cancelled, as a looking user does.
    ui::ScopedModalDriver cancelling([](QDialog &) { return int(QDialog::Rejected); });
    window->showMaximized();
    settle();

    int pressed = 0;
    for (const WindowEntry &entry : windowCatalog()) {
        SCOPED_TRACE(entry.key.toStdString());
        const QString page = entry.key.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".html");
        const QList<KeySentence> sentences = keySentences(helpPageSource(page));
        const auto names = [&](const QString &key) {
            return std::any_of(sentences.begin(), sentences.end(),
                               [&](const KeySentence &s) { return s.keys.contains(key); });
        };
        if (!entry.escCloses) {
            EXPECT_TRUE(names(QStringLiteral("Esc"))) << page.toStdString() << " does not say what Esc does";
        }
        if (!entry.enterPresses.isEmpty()) {
            EXPECT_TRUE(names(QStringLiteral("Enter"))) << page.toStdString() << " does not say what Enter does";
        }

        for (const KeySentence &sentence : sentences) {
            for (const QString &key : sentence.keys) {
                const std::string said = page.toStdString() + ": \"" + sentence.text.toStdString() + "\"";
                if (sentence.effect == Effect::Unread) {
                    ADD_FAILURE() << said << " is in none of the forms the help check reads";
                    continue;
                }
                const QString openPath = gDBPath;
                const auto restore = qScopeGuard([&] { gDBPath = openPath; });
                openAndLook(entry, [&](QWidget &w) {
                    if (sentence.effect == Effect::Underlined) {
                        EXPECT_TRUE(underlines(w, key.back()))
                            << said << ": no control shows " << key.back().toLatin1() << " underlined";
                        return;
                    }
                    // Keys go to the active window (its underlined letters too).
                    if (auto *sub = qobject_cast<QMdiSubWindow *>(w.parentWidget()))
                        sub->mdiArea()->setActiveSubWindow(sub);
                    w.window()->activateWindow();
                    EXPECT_TRUE(QTest::qWaitForWindowActive(w.window(), 1000));
                    settle();
                    QWidget *target = placeToPress(w, sentence.place);
                    if (!target) {
                        ADD_FAILURE() << said << ": the window has no " << sentence.place.toStdString();
                        return;
                    }
                    QAbstractButton *button = nullptr;
                    if (sentence.effect == Effect::Presses) {
                        for (QAbstractButton *b : w.findChildren<QAbstractButton *>())
                            if (b->isVisible() && readCaption(b->text()) == sentence.button)
                                button = b;
                        if (!button) {
                            EXPECT_TRUE(sentence.whereShown)
                                << said << ": the window shows no button " << sentence.button.toStdString();
                            return;
                        }
                    }
                    // The window's list takes its keys as the window opens, with no click.
                    const bool ownList =
                        sentence.place == QLatin1String("list") || sentence.effect == Effect::FirstLast;
                    if (ownList && !inList(target)) {
                        ADD_FAILURE() << said << ": the focus is on "
                                      << (target ? target->objectName().toStdString() : std::string("nothing"))
                                      << ", not in the list, as the window opens";
                    }
                    if (target != QApplication::focusWidget()) {
                        target->setFocus(Qt::TabFocusReason);
                        settle();
                    }
                    // The lists that have rows to go to; before the key to the
                    // first row each stands on its last, before the key to the
                    // last row on its first.
                    QList<QAbstractItemView *> lists;
                    for (QAbstractItemView *v : w.findChildren<QAbstractItemView *>())
                        if (v->isVisible() && v->model() && v->model()->rowCount() >= 2)
                            lists << v;
                    const bool toFirst = sentence.effect == Effect::FirstLast && key == sentence.keys.front();
                    if (sentence.effect == Effect::FirstLast) {
                        for (QAbstractItemView *v : lists)
                            v->setCurrentIndex(v->model()->index(toFirst ? v->model()->rowCount() - 1 : 0, 0));
                        settle();
                    }
                    const FiredButtons fired(*w.window());
                    QPointer<QWidget> alive(&w), from(target);
                    const auto [code, modifiers] = keyOf(key);
                    // Where the page says the key closes the window, a question
                    // the window asks first is answered as to close it.
                    looking.agree = sentence.effect == Effect::Closes;
                    const auto answerAsBefore = qScopeGuard([&] { looking.agree = false; });
                    QTest::keyClick(target, code, modifiers);
                    // An underlined letter clicks its button after a short press
                    // animation: wait for the key's effect, or as long for none.
                    const auto closedNow = [&] { return !alive || !w.isVisible(); };
                    (void)QTest::qWaitFor([&] { return closedNow() || !fired.isEmpty(); }, 400);
                    settle();
                    ++pressed;
                    const bool closed = closedNow();
                    const std::string saw = " (" + key.toStdString() + (closed ? " closed the window" : " left it open")
                        + ", fired: " + fired.names().join(QLatin1Char(',')).toStdString() + ")";
                    switch (sentence.effect) {
                    case Effect::Closes: EXPECT_TRUE(closed) << said << saw; break;
                    case Effect::StaysOpen: EXPECT_FALSE(closed) << said << saw; break;
                    case Effect::NoButton: EXPECT_TRUE(!closed && fired.isEmpty()) << said << saw; break;
                    case Effect::Presses: EXPECT_TRUE(fired.contains(button)) << said << saw; break;
                    case Effect::NextBox:
                        EXPECT_TRUE(!closed && fired.isEmpty() && from && QApplication::focusWidget()
                                    && QApplication::focusWidget() != from)
                            << said << saw;
                        break;
                    case Effect::FirstLast: {
                        EXPECT_FALSE(lists.isEmpty()) << said << ": no list with two rows or more to try it on";
                        bool moved = false;
                        for (QAbstractItemView *v : lists) {
                            const int row = v->currentIndex().row();
                            moved = moved || row == (toFirst ? 0 : v->model()->rowCount() - 1);
                        }
                        EXPECT_TRUE(!closed && moved)
                            << said << saw << ": the list's " << (toFirst ? "first" : "last") << " row is not current";
                        break;
                    }
                    case Effect::Underlined:
                    case Effect::Unread: break;
                    }
                });
            }
        }
    }
    EXPECT_GT(pressed, 100);
}

// Every page of the help, of a window or not, says that reports and
// labels open in the preview, and no page that they go to the screen or a
// printer as Report Preferences choose.
TEST_F(WindowCheck, HelpPagesSendEveryReportToThePreview)
{
    const QDir pages(QStringLiteral(":/help"));
    for (const QString &page : pages.entryList({QStringLiteral("*.html")})) {
        const QStringList wrong = wrongOutputSentences(helpPageSource(page));
        EXPECT_TRUE(wrong.isEmpty()) << page.toStdString() << " says reports go elsewhere than the preview: \""
                                     << wrong.join(QStringLiteral("\", \"")).toStdString() << "\"";
    }
}

// The key and output sentences as the help check reads them.
TEST_F(WindowCheck, HelpCheckReadsKeyAndOutputSentences)
{
    using Effect = KeySentence::Effect;
    const auto key = [](QStringList keys, Effect effect, QString button = {}, bool whereShown = false,
                        QString place = {}) {
        KeySentence s;
        s.keys = std::move(keys);
        s.effect = effect;
        s.button = std::move(button);
        s.whereShown = whereShown;
        s.place = std::move(place);
        return s;
    };
    const QStringList escC{QStringLiteral("Esc"), QStringLiteral("Alt+C")};
    const QStringList esc{QStringLiteral("Esc")}, enter{QStringLiteral("Enter")};
    const struct
    {
        const char *html;
        QList<KeySentence> read;
    } keyCases[] = {
        {"<p>Esc or Alt+C closes the window; F1 opens the help contents.</p>", {key(escC, Effect::Closes)}},
        {"<p>Enter presses no button; Esc or Alt+C cancels.</p>",
         {key(enter, Effect::NoButton), key(escC, Effect::Closes)}},
        {"<p>Alt+O presses OK, Alt+C cancels and Enter does nothing.</p>",
         {key({QStringLiteral("Alt+O")}, Effect::Presses, QStringLiteral("ok")),
          key({QStringLiteral("Alt+C")}, Effect::Closes), key(enter, Effect::NoButton)}},
        {"<p>Enter in a password box presses OK; Esc presses Cancel when it is there.</p>",
         {key(enter, Effect::Presses, QStringLiteral("ok"), false, QStringLiteral("password box")),
          key(esc, Effect::Presses, QStringLiteral("cancel"), true)}},
        {"<p>Enter in one of the lists moves to the next box and presses no button.</p>",
         {key(enter, Effect::NextBox, {}, false, QStringLiteral("lists"))}},
        {"<p>Alt+C cancels. Esc does not close this window, so a\nslip of the key loses no ages.</p>",
         {key({QStringLiteral("Alt+C")}, Effect::Closes), key(esc, Effect::StaysOpen)}},
        {"<p>Enter in the list closes the list and opens the chosen account in the register; Home and End go to "
         "the first and last account.</p>",
         {key(enter, Effect::Closes, {}, false, QStringLiteral("list")),
          key({QStringLiteral("Home"), QStringLiteral("End")}, Effect::FirstLast)}},
        // Home and End in any other form are unread.
        {"<p>Home and End scroll the page.</p>",
         {key({QStringLiteral("Home"), QStringLiteral("End")}, Effect::Unread)}},
        // Alt+ with an effect of its own says that the letter is underlined.
        {"<p>Alt+A goes to the address; Esc closes the window.</p>",
         {key({QStringLiteral("Alt+A")}, Effect::Underlined), key(esc, Effect::Closes)}},
        // Esc and Enter in any other form are unread, and the check says so.
        {"<p>Esc means Do Not Open Database. Enter opens the chosen account.</p>",
         {key(esc, Effect::Unread), key(enter, Effect::Unread)}},
        // Not claims: a key after "press", in a parenthesis' aside, in bold
        // captions, F-keys and Ctrl keys.
        {"<p>Type a page number and press Enter to go to that page. Esc or Alt+C closes the window (or cancels a "
         "run). <b>Enter Comments for the Backup</b> is kept. F3 adds, F4 edits; Ctrl+Q exits.</p>",
         {key(escC, Effect::Closes)}},
        {"<p>The underlined letters press the buttons (Alt+C cancels).</p>",
         {key({QStringLiteral("Alt+C")}, Effect::Closes)}},
    };
    for (const auto &c : keyCases) {
        const QList<KeySentence> read = keySentences(QString::fromUtf8(c.html));
        EXPECT_EQ(read.size(), c.read.size()) << c.html;
        for (qsizetype i = 0; i < std::min(read.size(), c.read.size()); ++i)
            EXPECT_TRUE(read[i] == c.read[i])
                << c.html << " sentence " << i << ": \"" << read[i].text.toStdString() << "\" read as "
                << int(read[i].effect) << " " << read[i].button.toStdString() << " in " << read[i].place.toStdString();
    }

    const struct
    {
        const char *html;
        QStringList wrong;
    } outputCases[] = {
        {"<p>To the screen or the printer, as Report Preferences say. Nothing is changed.</p>",
         {QStringLiteral("To the screen or the printer, as Report Preferences say")}},
        {"<p>The chosen labels go to the label printer (or the screen).</p>",
         {QStringLiteral("The chosen labels go to the label printer (or the screen)")}},
        {"<p>Invoices go to the preview (Report Preferences decide); e-mailed ones leave.</p>",
         {QStringLiteral("Invoices go to the preview (Report Preferences decide)")}},
        {"<p><b>Preview to screen first</b> or <b>Print directly to printer</b>.</p>", {}},
        {"<p>Every report opens in the preview, from which Print sends it to the report printer.</p>", {}},
        {"<p>Labels open in the preview; printed from there they go to the label printer.</p>",
         {QStringLiteral("printed from there they go to the label printer")}},
        {"<p>Print opens the print dialog, where you choose the printer. The pages on screen are drawn.</p>", {}},
    };
    for (const auto &c : outputCases)
        EXPECT_EQ(wrongOutputSentences(QString::fromUtf8(c.html)), c.wrong) << c.html;
}

} // namespace zt::test

namespace zt::test {

namespace {

// The menu paths a window's help page gives as the way to open it: each path
// ("Reports > Administrative > Athlete Rosters > Create Custom Age Groups")
// written in its "Open it from ..." (or "with") sentence, step by step.
QList<QStringList> openingPaths(const QString &html)
{
    static const QString joining = QStringLiteral("(?:for|and|of|to|on|by|the|a|an|in) ");
    static const QString word = QStringLiteral("[A-Z][\\w'-]*");
    static const QString step = QStringLiteral("%1(?:(?: / |/| )(?:%2)*%1)*").arg(word, joining);
    static const QRegularExpression path(QStringLiteral("%1(?: > %1)+").arg(step));
    static const QRegularExpression sentence(QStringLiteral("Open it (?:from|with) (.*?)(?:\\.(?:\\s|$)|$)"),
                                             QRegularExpression::DotMatchesEverythingOption);
    const QString text = QTextDocumentFragment::fromHtml(html).toPlainText().simplified();
    QList<QStringList> paths;
    for (auto s = sentence.globalMatch(text); s.hasNext();) {
        const QString said = s.next().captured(1);
        for (auto p = path.globalMatch(said); p.hasNext();)
            paths << p.next().captured(0).split(QStringLiteral(" > "));
    }
    return paths;
}

// Roads a page names that the check cannot take to their end, and why.
const struct
{
    const char *path, *why;
} kRoadsNotFollowed[] = {
    {"File > Install Update", "asks which road to take, then for an update package, before any window shows"},
    {"File > Restore", "asks for a backup file before the window shows, then opens the club again"},
    {"File > Web Browser", "the web browser module is loaded only by the program itself"},
    {"File > Unzip File", "asks for the zip file before the window shows"},
};

bool followed(const QStringList &path)
{
    return std::none_of(std::begin(kRoadsNotFollowed), std::end(kRoadsNotFollowed),
                        [&](const auto &road) { return path.join(QStringLiteral(" > ")) == QLatin1String(road.path); });
}

} // namespace

// A question a window asks on its way out is one its page tells of: Speed
// Add's Exit after an amount was typed, answered No, keeps the window.
TEST_F(WindowCheck, HelpSpeedAddTellsOfItsExitQuestion)
{
    startWithNewClub();
    fillClub();
    showMainWindow();
    ui::ScopedPrompter answering(looking);
    QStringList asked;
    openAndLook(catalogEntry(QStringLiteral("frmFamSpeedAdd")), [&](QWidget &w) {
        auto *speedAdd = qobject_cast<frmFamSpeedAdd *>(&w);
        ASSERT_NE(speedAdd, nullptr);
        w.findChild<ui::MultiColumnCombo *>(QStringLiteral("cboFacility_0"))->setListIndex(0);
        ASSERT_TRUE(speedAdd->enterAmount(0, QStringLiteral("12.00")));
        looking.asked.clear();
        QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("SSCTool_6")), Qt::LeftButton);
        settle();
        asked = looking.asked;
        EXPECT_TRUE(w.isVisible()) << "No keeps the window open";
        // The Esc that closes the window asks again: Yes.
        looking.agree = true;
    });
    looking.agree = false;
    ASSERT_EQ(asked.size(), 1);
    const QString page = QTextDocumentFragment::fromHtml(helpPageSource(QStringLiteral("frmFamSpeedAdd.html")))
                             .toPlainText()
                             .simplified();
    EXPECT_TRUE(page.contains(QString(asked.first()).replace(QLatin1Char('\r'), QLatin1Char(' ')).simplified()))
        << asked.first().toStdString();
}

// The roads a page's directions give, alternatives apart, the other
// sentences of the page left out.
TEST_F(WindowCheck, HelpDirectionsAreReadStepByStep)
{
    const struct
    {
        const char *html;
        QList<QStringList> paths;
    } cases[] = {
        {"<p>Sets them. Open it from <b>Set-up &gt; Language Preferences &gt; Words</b> or\n<b>Set-up &gt; "
         "Language Preferences &gt; Phrases</b>. Then File &gt; Backup.</p>",
         {{"Set-up", "Language Preferences", "Words"}, {"Set-up", "Language Preferences", "Phrases"}}},
        {"<p>Open it with <b>File &gt; Backup</b> (Ctrl+B).</p>", {{"File", "Backup"}}},
        {"<p>Open it from <b>File &gt; Export &gt; Account Email Addresses for Outlook</b>, <b>Accounts &gt; "
         "Athlete Registration</b> (the button) or Reports &gt; Account Financials &gt; Athlete Posting Lists.</p>",
         {{"File", "Export", "Account Email Addresses for Outlook"},
          {"Accounts", "Athlete Registration"},
          {"Reports", "Account Financials", "Athlete Posting Lists"}}},
        {"<p>Open it with <b>ZudurArorera</b> on the menu bar.</p>", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(openingPaths(QString::fromUtf8(c.html)), c.paths) << c.html;
}

// Each window's help page says where to open it; following those steps
// through the menus, the tabs and the buttons, as a user does, opens that
// window and no other.
TEST_F(WindowCheck, HelpDirectionsLeadToTheirWindows)
{
    startWithNewClub();
    fillClub();
    showMainWindow();
    ui::ScopedPrompter answering(looking);
    // A swimming club registered with the national body: every menu item is
    // on, also after a road that opens the club again.
    const QString club = gDBPath;
    gDataDB->execute(QStringLiteral("UPDATE OPTIONS SET default_RegType = 'USS'"));
    const auto everyMenuOn = [&] {
        gRegBody = QStringLiteral("USS");
        gSport = 0;
        window->ActivateMainMenu(true);
        window->EnableMenusForSport(true);
        window->EnableFileMenu(true);
    };
    everyMenuOn();

    std::deque<QString> pending;
    QStringList opened;
    QList<QPointer<QWidget>> leftOpen;
    std::function<void(QWidget &)> followIn;
    // Every window a step opens is noted; the steps left are taken in it.
    ui::ScopedModalDriver driving([&](QDialog &d) {
        opened << d.objectName();
        if (!pending.empty()) {
            d.show();
            settle();
            followIn(d);
        }
        return int(QDialog::Rejected);
    });
    // Takes the next steps in `w`: items of its menu bar and their menus,
    // the pages of its tab controls, its buttons.
    followIn = [&](QWidget &w) {
        QList<QAction *> items;
        const auto menuBarOf = [&] {
            if (auto *main = qobject_cast<QMainWindow *>(&w))
                return main->menuBar()->actions();
            QList<QAction *> onBar;
            for (QMenuBar *bar : w.findChildren<QMenuBar *>())
                onBar << bar->actions();
            return onBar;
        };
        items = menuBarOf();
        while (!pending.empty()) {
            const QString step = readCaption(pending.front(), false);
            const auto match = [&](const QString &caption) { return readCaption(caption) == step; };
            const auto item = std::find_if(items.begin(), items.end(), [&](QAction *a) { return match(a->text()); });
            const QWidgetList before = QApplication::topLevelWidgets();
            const auto afterwards = [&] {
                settle();
                // A window left open by the step (a work window inside the
                // main window, a list of its own beside it) takes the steps left.
                QWidget *shown = nullptr;
                if (QMdiSubWindow *sub = window->mdiArea()->activeSubWindow(); sub && sub->widget())
                    shown = sub->widget();
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (!shown && top->isVisible() && !before.contains(top))
                        shown = top;
                if (!shown || opened.contains(shown->objectName()))
                    return;
                opened << shown->objectName();
                leftOpen << shown;
                if (!pending.empty())
                    followIn(*shown);
            };
            if (item != items.end()) {
                pending.pop_front();
                if (QMenu *menu = (*item)->menu()) {
                    EXPECT_TRUE((*item)->isEnabled()) << (*item)->text().toStdString() << " is off";
                    items = menu->actions();
                    continue;
                }
                EXPECT_TRUE((*item)->isEnabled()) << (*item)->text().toStdString() << " is off";
                (*item)->trigger();
                afterwards();
                return;
            }
            bool turned = false;
            for (QTabWidget *tabs : w.findChildren<QTabWidget *>())
                for (int i = 0; i < tabs->count() && !turned; ++i)
                    if (tabs->isVisibleTo(&w) && match(tabs->tabText(i))) {
                        tabs->setCurrentIndex(i);
                        turned = true;
                    }
            if (turned) {
                pending.pop_front();
                settle();
                items = menuBarOf();
                continue;
            }
            QAbstractButton *button = nullptr;
            for (QAbstractButton *b : w.findChildren<QAbstractButton *>())
                if (!button && b->isVisibleTo(&w) && b->isEnabled() && match(b->text()))
                    button = b;
            if (!button) {
                ADD_FAILURE() << "no step \"" << pending.front().toStdString() << "\" in "
                              << w.objectName().toStdString();
                pending.clear();
                return;
            }
            pending.pop_front();
            button->click();
            afterwards();
            return;
        }
    };

    int roads = 0;
    const QDir pages(QStringLiteral(":/help"));
    for (const QString &page : pages.entryList({QStringLiteral("frm*.html")})) {
        const QString windowClass = page.section(QLatin1Char('.'), 0, 0);
        for (const QStringList &path : openingPaths(helpPageSource(page))) {
            if (!followed(path))
                continue;
            SCOPED_TRACE((page + QStringLiteral(": ") + path.join(QStringLiteral(" > "))).toStdString());
            opened.clear();
            pending.assign(path.begin(), path.end());
            followIn(*window);
            settle();
            EXPECT_TRUE(pending.empty()) << "steps left over";
            EXPECT_EQ(opened.value(opened.size() - 1), windowClass)
                << "opened: " << opened.join(QStringLiteral(", ")).toStdString()
                << "; asked: " << looking.asked.join(QStringLiteral(" / ")).toStdString();
            looking.asked.clear();
            ++roads;
            for (const QPointer<QWidget> &w : std::as_const(leftOpen))
                if (w && w->isWindow())
                    w->close();
            leftOpen.clear();
            window->mdiArea()->closeAllSubWindows();
            settle();
            // A road that closes the club on its way (a restore, an update)
            // leaves it closed: opened again for the next.
            if (!gDBOpen) {
                gDBPath = club;
                ASSERT_TRUE(OpenLocalDB());
                LoadDatabaseSettings();
                everyMenuOn();
            }
        }
    }
    EXPECT_GT(roads, 20);
}

} // namespace zt::test
