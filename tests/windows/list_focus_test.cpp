// The list that a window centres on, in every window of the program's
// catalog that names one (WindowEntry::list), opened as the program opens it
// and pressed with no click, as a user presses keys as the window appears:
// - the list has the focus;
// - Down moves its current row, End makes its last row current and Home its
//   first;
// - Down, Down and Space press no button, ask nothing and leave the window
//   open;
// - Enter opens the current row where the window says so
//   (WindowEntry::listEnterOpens), else does nothing.
// - Tab and Shift+Tab leave the list for the window's next and previous
//   control and change no tick or other stored value (moving the current
//   cell into a tick column would tick its row); the other of the two keys
//   comes back to the list, changing nothing either.
// A window that shows a list of rows and names none is one of those that
// centre on something else (kNotPressed), so a window added later is looked
// at too. A key pressed as the window appears, while its list is still being
// read, acts on the rows once they are in.
#include "core/session_state.h"
#include "platform/db/background_work.h"
#include "platform/db/lock_pauses.h"
#include "platform/ui/input_during_waits.h"
#include "platform/ui/modal.h"
#include "reports/engine/report_work_db.h"
#include "windows/catalog_fixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <qpa/qwindowsysteminterface.h>
#include <QScopeGuard>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace zt::test {

namespace {

// Windows that show a list of rows and whose list the check does not press,
// with the reason.
struct NotPressed
{
    const char *window;
    const char *why;
};
const NotPressed kNotPressed[] = {
    // Grids of boxes to type into: their keys move from cell to cell as the
    // window's own rules say, and a row is nothing to open.
    {"frmAgeGroups", "a grid of ages typed in, cell by cell"},
    {"frmFamSpeedAdd", "a grid of amounts typed in after the transaction's code, date and description"},
    {"frmFamTranSplit.invoice", "a grid of split amounts typed in"},
    {"frmFamTranSplit.checkbook", "a grid of split amounts typed in"},
    {"frmChkBudgetEdit", "a grid of monthly amounts typed in"},
    {"frmLanguage", "a grid of translations typed in"},
    // Empty until the user searches the disk for the DOS data folders.
    {"frmZTConvert", "its list of DOS data folders is filled by a search"},
};

const NotPressed *notPressed(const QString &key)
{
    for (const NotPressed &n : kNotPressed)
        if (key == QLatin1String(n.window))
            return &n;
    return nullptr;
}

// The lists of rows that `w` shows (not the headings of a grid, nor the
// drop-down of a combo box).
QList<QAbstractItemView *> shownLists(QWidget &w)
{
    QList<QAbstractItemView *> lists;
    for (QAbstractItemView *v : w.findChildren<QAbstractItemView *>()) {
        if (!v->isVisible() || qobject_cast<QHeaderView *>(v))
            continue;
        bool inCombo = false;
        for (QWidget *p = v->parentWidget(); p && p != &w; p = p->parentWidget())
            inCombo = inCombo || qobject_cast<QComboBox *>(p);
        if (!inCombo)
            lists << v;
    }
    return lists;
}

// The widget that gets the keys in `w` as it stands: the application's
// focus, or, in a work window inside the main window that is not active
// (the offscreen platform activates none), the control the window gives the
// focus to when it is.
QWidget *keyTarget(QWidget &w)
{
    QWidget *focus = QApplication::focusWidget();
    if (focus && (focus == &w || w.isAncestorOf(focus)))
        return focus;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w.parentWidget())) {
        if (QMdiArea *area = sub->mdiArea())
            area->setActiveSubWindow(sub);
        settle();
        focus = QApplication::focusWidget();
        if (focus && w.isAncestorOf(focus))
            return focus;
        return w.focusWidget();
    }
    return focus;
}

std::string nameOf(const QWidget *w)
{
    if (!w)
        return "nothing";
    return (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName())
        .toStdString();
}

// The list that `focus` is in, or null: the view itself, or the view that a
// grid of frozen columns (a widget of that name holding two views) shows
// beside another.
QAbstractItemView *listOf(QWidget *focus)
{
    for (QWidget *p = focus; p; p = p->parentWidget())
        if (auto *v = qobject_cast<QAbstractItemView *>(p))
            return v;
    return nullptr;
}

bool inNamedList(QWidget &w, QWidget *focus, const QString &list)
{
    for (QWidget *p = focus; p && p != &w; p = p->parentWidget())
        if (p->objectName() == list)
            return true;
    return false;
}

} // namespace

class CatalogListFocus : public CatalogCancellingTest
{
protected:
    void SetUp() override
    {
        CatalogCancellingTest::SetUp();
        // Rows enough in each list for a key to move: three of each kind
        // the sample club lists fewer of.
        db::Database &club = *gDataDB;
        club.execute(QStringLiteral("INSERT INTO PoolCodes (pool_abbr, pool_name) VALUES ('SP', 'South Pool')"));
        club.execute(QStringLiteral("INSERT INTO FAVORITES (FavName, FavGroup) VALUES ('Seniors', ''), "
                                    "('Juniors', ''), ('Masters', '')"));
        club.execute(QStringLiteral("INSERT INTO InvoiceMsg (msg_name, msgline_1) VALUES ('Spring', 'Pay by the "
                                    "10th'), ('Summer', 'Pay by the 1st')"));
        club.execute(QStringLiteral("INSERT INTO InvoiceEmailMsg (msg_name, msgline_1) VALUES ('Spring dues', 'Pay "
                                    "by the 10th'), ('Summer dues', 'Pay by the 1st')"));
        club.execute(QStringLiteral("INSERT INTO Descriptions (desc_name) VALUES ('Uniform'), ('Meet entry')"));
        const QVariant account =
            club.scalar(QStringLiteral("SELECT acct_no FROM ChkAccount ORDER BY acct_name, acct_no LIMIT 1"));
        for (const char *payee : {"Harbour Pool Rentals", "Lane Line Supply", "Coaches Association"}) {
            club.execute(QStringLiteral("INSERT INTO ChkMemorizedTran (acct_no, check_desc) VALUES (?, ?)"),
                         {account, QString::fromLatin1(payee)});
            club.execute(
                QStringLiteral("INSERT INTO ChkTrans (acct_no, check_date, check_desc, debit_amount) "
                               "VALUES (?, ?, ?, ?)"),
                {account, QDate(2024, 9, 2), QString::fromLatin1(payee), QVariant::fromValue(Money::fromCents(4500))});
            // Paid as a salary: the payee is an employee of the payroll list.
            club.execute(
                QStringLiteral("INSERT INTO ChkSplitTran (acct_no, splittran_ptr, cat_ptr, sub_ptr) SELECT ?, "
                               "(SELECT splittran_ptr FROM ChkTrans WHERE rowid = last_insert_rowid()), "
                               "COALESCE((SELECT cat_ptr FROM ChkCategories WHERE upper(cat_desc) LIKE '%PAYROLL%' "
                               "LIMIT 1), 0), (SELECT sub_ptr FROM ChkSubCategories WHERE upper(sub_desc) LIKE "
                               "'%SALARY%' LIMIT 1)"),
                {account});
        }
    }

    // Dialogs that a key opens are counted and cancelled.
    int dialogsOpened = 0;
};

TEST_F(CatalogListFocus, ListKeysActOnTheListAsTheWindowOpens)
{
    ui::ScopedPrompter answering(looking);
    cancelling.reset();
    cancelling.emplace([this](QDialog &) {
        ++dialogsOpened;
        return int(QDialog::Rejected);
    });
    int pressed = 0;
    for (const WindowEntry &entry : windowCatalog()) {
        SCOPED_TRACE(entry.key.toStdString());
        const QString openPath = gDBPath;
        const auto restore = qScopeGuard([&] { gDBPath = openPath; });
        if (entry.list.isEmpty()) {
            // A window that shows a list and names none centres on something else.
            openAndLook(entry, [&](QWidget &w) {
                if (notPressed(entry.key))
                    return;
                for (QAbstractItemView *v : shownLists(w))
                    ADD_FAILURE() << "shows the list " << nameOf(v)
                                  << " but names no list that it centres on, and is not among the windows "
                                     "whose list is not pressed";
            });
            continue;
        }
        EXPECT_EQ(notPressed(entry.key), nullptr) << "names its list and is among those not pressed";
        // Each walk of keys in a window opened afresh: Enter may close it.
        bool onList = true;
        for (const char *walk : {"Down End Home", "Down Down Space", "Enter"}) {
            SCOPED_TRACE(walk);
            openAndLook(entry, [&](QWidget &w) {
                QWidget *target = keyTarget(w);
                onList = inNamedList(w, target, entry.list);
                EXPECT_TRUE(onList) << "the focus is on " << nameOf(target) << ", not in the list "
                                    << entry.list.toStdString() << ", as the window opens";
                QAbstractItemView *view = listOf(target);
                if (!onList || !view || !view->model())
                    return;
                const QPointer<QWidget> alive(&w);
                const FiredButtons fired(*w.window());
                looking.asked.clear();
                dialogsOpened = 0;
                const auto press = [&](Qt::Key key) {
                    // To the control with the focus, wherever it is by now.
                    QWidget *to = keyTarget(w);
                    QTest::keyClick(to ? to : target, key);
                    settle();
                    ++pressed;
                };
                const auto row = [&] { return view->currentIndex().row(); };
                const QString walked = QString::fromLatin1(walk);
                if (walked == QLatin1String("Down End Home")) {
                    const int rows = view->model()->rowCount(view->rootIndex());
                    ASSERT_GE(rows, 2) << "the sample club gives the list " << entry.list.toStdString()
                                       << " too few rows to try the keys on";
                    // A list that opens on its last row (the newest entry) is
                    // taken to its first before Down.
                    if (row() == rows - 1) {
                        press(Qt::Key_Home);
                        EXPECT_EQ(row(), 0) << "Home did not make the list's first row current";
                    }
                    const int before = row();
                    press(Qt::Key_Down);
                    EXPECT_NE(row(), before) << "Down did not move the list's current row";
                    press(Qt::Key_End);
                    EXPECT_EQ(row(), rows - 1) << "End did not make the list's last row current";
                    press(Qt::Key_Home);
                    EXPECT_EQ(row(), 0) << "Home did not make the list's first row current";
                } else if (walked == QLatin1String("Down Down Space")) {
                    press(Qt::Key_Down);
                    press(Qt::Key_Down);
                    press(Qt::Key_Space);
                } else {
                    press(Qt::Key_Return);
                    if (entry.listEnterOpens) {
                        EXPECT_TRUE(dialogsOpened > 0 || !alive || !w.isVisible())
                            << "Enter in the list opened nothing";
                    } else {
                        EXPECT_EQ(dialogsOpened, 0) << "Enter in the list opened a window";
                        EXPECT_TRUE(alive && w.isVisible()) << "Enter in the list closed the window";
                    }
                }
                EXPECT_EQ(fired.names(), QStringList()) << "buttons pressed by " << walk;
                if (walked != QLatin1String("Enter")) {
                    EXPECT_EQ(looking.asked, QStringList()) << "asked after " << walk;
                    EXPECT_EQ(dialogsOpened, 0) << "a window opened after " << walk;
                    EXPECT_TRUE(alive && w.isVisible()) << walk << " closed the window";
                }
            });
            if (!onList)
                break; // once is enough to say so
        }
    }
    EXPECT_GT(pressed, 100);
}

TEST_F(CatalogListFocus, TabAndShiftTabLeaveTheListAndChangeNothing)
{
    ui::ScopedPrompter answering(looking);
    cancelling.reset();
    cancelling.emplace([this](QDialog &) {
        ++dialogsOpened;
        return int(QDialog::Rejected);
    });
    // Every stored row: the club's, and the report work database's (the
    // label ticks live there).
    const auto stored = [] {
        QMap<QString, QStringList> rows = clubRows();
        if (reports::gRptDB) {
            const QMap<QString, QStringList> work = clubRows(reports::gRptDB.get());
            for (auto it = work.cbegin(); it != work.cend(); ++it)
                rows.insert(QStringLiteral("work.") + it.key(), it.value());
        }
        return rows;
    };
    int left = 0;
    for (const WindowEntry &entry : windowCatalog()) {
        if (entry.list.isEmpty())
            continue;
        SCOPED_TRACE(entry.key.toStdString());
        const QString openPath = gDBPath;
        const auto restore = qScopeGuard([&] { gDBPath = openPath; });
        for (const bool back : {false, true}) {
            SCOPED_TRACE(back ? "Shift+Tab" : "Tab");
            openAndLook(entry, [&](QWidget &w) {
                // Keys go to the active window.
                w.window()->activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(w.window(), 1000));
                settle();
                QWidget *target = keyTarget(w);
                ASSERT_TRUE(inNamedList(w, target, entry.list))
                    << "the focus is on " << nameOf(target) << ", not in the list, as the window opens";
                const QPointer<QWidget> alive(&w);
                const FiredButtons fired(*w.window());
                const auto focus = [&] {
                    QWidget *f = QApplication::focusWidget();
                    return f ? f : w.window()->focusWidget();
                };
                const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
                    QWidget *to = focus();
                    QTest::keyClick(to ? to : target, key, modifiers);
                    settle();
                };
                // Shift+Tab comes as the platform sends it: Backtab with Shift.
                const auto tab = [&](bool backwards) {
                    if (backwards)
                        press(Qt::Key_Backtab, Qt::ShiftModifier);
                    else
                        press(Qt::Key_Tab, Qt::NoModifier);
                };
                press(Qt::Key_Home, Qt::NoModifier);
                const auto before = stored();
                looking.asked.clear();
                dialogsOpened = 0;

                // A window whose list is its one control that Tab stops at
                // (its buttons on a tool bar) keeps the focus in the list.
                bool otherStop = false;
                for (QWidget *c : w.findChildren<QWidget *>())
                    otherStop = otherStop
                        || (c->isVisible() && c->isEnabled() && (c->focusPolicy() & Qt::TabFocus) && !c->focusProxy()
                            && !inNamedList(w, c, entry.list));
                tab(back);
                ++left;
                QWidget *now = focus();
                EXPECT_EQ(inNamedList(w, now, entry.list), !otherStop)
                    << "the focus is on " << nameOf(now) << (otherStop ? ", in the list" : ", out of the list");
                EXPECT_TRUE(now && w.isAncestorOf(now)) << "the focus went to " << nameOf(now) << ", out of the window";
                EXPECT_EQ(changedTables(before, stored()), QStringList()) << "leaving the list changed what is stored";
                if (alive && w.isVisible() && otherStop) {
                    tab(!back);
                    EXPECT_TRUE(inNamedList(w, focus(), entry.list))
                        << "the other key went on to " << nameOf(focus()) << ", not back to the list";
                    EXPECT_EQ(changedTables(before, stored()), QStringList())
                        << "coming back to the list changed what is stored";
                }
                EXPECT_EQ(fired.names(), QStringList()) << "buttons pressed";
                EXPECT_EQ(looking.asked, QStringList());
                EXPECT_EQ(dialogsOpened, 0) << "a window opened";
                EXPECT_TRUE(alive && w.isVisible()) << "the window closed";
            });
        }
    }
    EXPECT_GT(left, 40);
}

namespace {

// The list `entry` names in the window it opened, where it stands once
// every pending event has run, and its row count then.
struct Opened
{
    QPointer<QWidget> window;
    QPointer<QAbstractItemView> list;
};

Opened openShown(const WindowEntry &entry, frmMDI &frame)
{
    Opened o;
    o.window = entry.open(frame);
    if (!o.window)
        return o;
    // Shown and made the active window as the program shows it, with no
    // other event run yet: a list read while the window appears is still
    // being read as the keys can reach it.
    if (!o.window->isVisible())
        o.window->show();
    if (auto *sub = qobject_cast<QMdiSubWindow *>(o.window->parentWidget()))
        sub->mdiArea()->setActiveSubWindow(sub);
    QApplication::setActiveWindow(o.window->window());
    QWidget *focus = QApplication::focusWidget();
    if (inNamedList(*o.window, focus, entry.list))
        o.list = listOf(focus);
    return o;
}

void closeOpened(Opened &o)
{
    settle();
    if (!o.window)
        return;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(o.window->parentWidget()))
        sub->close();
    else if (auto *dialog = qobject_cast<QDialog *>(o.window.data()))
        dialog->reject();
    else
        o.window->close();
    settle();
    delete o.window.data();
}

} // namespace

TEST_F(CatalogListFocus, AKeyPressedWhileTheListIsReadActsOnItsRows)
{
    ui::ScopedPrompter answering(looking);
    for (const WindowEntry &entry : windowCatalog()) {
        if (entry.list.isEmpty())
            continue;
        SCOPED_TRACE(entry.key.toStdString());
        const QString openPath = gDBPath;
        const auto restore = qScopeGuard([&] { gDBPath = openPath; });
        // Where the list stands once its rows are in, no key pressed.
        Opened untouched = openShown(entry, *window);
        ASSERT_TRUE(untouched.list) << "opens without the focus in its list";
        settle();
        const int standing = untouched.list->currentIndex().row();
        const int rows = untouched.list->model()->rowCount(untouched.list->rootIndex());
        // Its rows in, the list stands on one of them, however fast they came.
        if (rows > 0) {
            EXPECT_GE(standing, 0) << "the list stands on no row once its rows are in";
        }
        closeOpened(untouched);
        window->SetPictureVisible(true);
        looking.asked.clear();

        // Down as the window appears, before its list may be read.
        Opened pressed = openShown(entry, *window);
        ASSERT_TRUE(pressed.list);
        {
            const FiredButtons fired(*pressed.window->window());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            settle();
            EXPECT_EQ(fired.names(), QStringList());
        }
        ASSERT_TRUE(pressed.list) << "Down closed the window";
        const int expected = standing < 0 ? 0 : std::min(standing + 1, rows - 1);
        EXPECT_EQ(pressed.list->currentIndex().row(), expected)
            << "Down as the window appeared, with the list standing on row " << standing << " of " << rows;
        EXPECT_EQ(looking.asked, QStringList());
        looking.asked.clear();
        closeOpened(pressed);
        window->SetPictureVisible(true);
    }
}

// Alone on the club, Down given eight times 40 ms apart as the window
// opens, while the program's thread waits for its own work on the club (a
// worker holding the connection): the program's own work is no wait for
// another workstation, so every Down is type-ahead that acts on the list
// once its rows are in, and no line says that input was not taken.
TEST_F(CatalogListFocus, DownsGivenWhileTheProgramDoesItsOwnWorkAllAct)
{
    using namespace std::chrono_literals;
    ui::DropInputGivenDuringWaits();
    ui::detail::setInputClock(nullptr);
    ui::ScopedPrompter answering(looking);
    // Rows enough for every Down to move.
    for (int i = 0; i < 12; ++i)
        gDataDB->execute(QStringLiteral("INSERT INTO Family (acct_no, primary_lastname, primary_firstname1, "
                                        "facility_abbr) VALUES (?, ?, 'Robin', 'NP')"),
                         {2001 + i, QStringLiteral("Walker%1").arg(QChar(QLatin1Char(char('A' + i))))});
    constexpr int kDowns = 8;
    for (const char *key : {"frmFamily", "frmRptInvoices", "frmZudurArorera"}) {
        SCOPED_TRACE(key);
        const WindowEntry &entry = catalogEntry(QLatin1String(key));
        const QString openPath = gDBPath;
        const auto restore = qScopeGuard([&] { gDBPath = openPath; });
        // Where the list stands once its rows are in, no key pressed.
        Opened untouched = openShown(entry, *window);
        ASSERT_TRUE(untouched.list) << "opens without the focus in its list";
        settle();
        const int standing = untouched.list->currentIndex().row();
        const int rows = untouched.list->model()->rowCount(untouched.list->rootIndex());
        ASSERT_GT(rows, kDowns + 1);
        closeOpened(untouched);
        window->SetPictureVisible(true);

        Opened pressed = openShown(entry, *window);
        ASSERT_TRUE(pressed.list);
        QWindow *keys = pressed.window->window()->windowHandle();
        ASSERT_NE(keys, nullptr);
        // The program's own work on the club: a worker holds the connection
        // until every Down is given, and the program's thread waits for it.
        std::promise<void> given;
        std::optional<db::BackgroundWork> work;
        work.emplace(*gDataDB, [done = given.get_future().share()] { done.wait(); });
        const long long waitsBefore = db::toldWaitsBegun();
        std::thread giver([&] {
            while (db::toldWaitsBegun() == waitsBefore)
                std::this_thread::sleep_for(1ms);
            for (int i = 0; i < kDowns; ++i) {
                for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
                    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
                        keys, type, Qt::Key_Down, Qt::NoModifier);
                std::this_thread::sleep_for(40ms);
            }
            given.set_value();
        });
        work->wait();
        giver.join();
        work.reset();
        settle();
        ASSERT_TRUE(pressed.list) << "the Downs closed the window";
        EXPECT_EQ(pressed.list->currentIndex().row(),
                  std::min(std::max(standing, 0) + kDowns - (standing < 0), rows - 1))
            << "Down " << kDowns << " times from row " << standing << " of " << rows;
        EXPECT_EQ(ui::detail::droppedInputLine(), QString());
        EXPECT_EQ(looking.asked, QStringList());
        looking.asked.clear();
        closeOpened(pressed);
        window->SetPictureVisible(true);
    }
}

} // namespace zt::test
