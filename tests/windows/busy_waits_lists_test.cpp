// The lazy lists while another workstation keeps every reader out
// (window_busy_waits): every list of the program that reads its rows a
// block at a time as they come on screen (the lists over the shared keyed
// model) scrolled, sent to a row by a letter, Find or a key, and told that
// its rows changed elsewhere, on a club long enough that the rows reached
// were never read, while the other workstation holds the club for longer
// than this workstation's busy time-out. The lock's box is answered Ignore,
// so the other workstation is still there for everything after it.
//
// While the club is held: no paint of the list, no data() of a cell on
// screen and no turn of the event loop begins a wait for the other
// workstation (one would last the busy time-out; what is counted is the
// waits begun, not how long a step took, which a loaded machine stretches);
// the command asks at most once. Once the other workstation is done, every
// row on screen fills in by itself and the list shows what the same command
// shows with the club free.
//
// Lists left out, with the reason:
//  - the billing window's list (frmZudurArorera): it reads every row with
//    the list; painting reads nothing (its own tests);
//  - the checkbook register (frmChkRegister): a model of its own whose
//    lookups for drawing never wait for a lock, timed by the checkbook's
//    own busy check.
#include "core/session_state.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/grid/frozen_columns_view.h"
#include "shell/ui/menu_commands.h"
#include "support/waits_begun.h"
#include "windows/busy_commands.h"

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QThread>
#include <QWheelEvent>

namespace zt::test {
namespace {

// This workstation's busy time-out: a paint that waited for the lock would
// take all of it.
constexpr int kHeldBusyMs = 1000;

// How long the other workstation holds on while the lists try again by
// themselves: many of their tries, which come a few milliseconds apart.
constexpr int kHeldAcrossTriesMs = 400;

constexpr int kAccounts = 1500;
constexpr int kPostings = 300; // of the first account, current and in history

// Answers the lock's box Ignore (the other workstation stays), Find's box
// with `findText`, every other box as a user who only looks.
class IgnoringAnswers final : public ui::Prompter
{
public:
    ui::Button message(const ui::MessageRequest &request) override
    {
        said << request.text;
        if (request.text.contains(QLatin1String("Error Number:"))) {
            ++errorBoxes;
            if (ui::offers(request.buttons, ui::Button::Ignore))
                return ui::Button::Ignore;
        }
        return looking.message(request);
    }
    std::optional<QString> input(const ui::InputRequest &request) override
    {
        said << request.prompt;
        return findText;
    }
    std::optional<QString> file(const ui::FileRequest &) override { return std::nullopt; }
    std::optional<QString> folder(const ui::FolderRequest &) override { return std::nullopt; }

    QString findText = QStringLiteral("M");
    QStringList said;
    int errorBoxes = 0;
    LookingPrompter looking;
};

// The view of the named list that scrolls: the right part of a grid with
// frozen columns.
QTableView *scrollingView(QWidget &w, const char *list)
{
    if (auto *frozen = w.findChild<FrozenColumnsView *>(QLatin1String(list)))
        return frozen->mainView();
    return w.findChild<QTableView *>(QLatin1String(list));
}

// The view of the named list that takes the keys (the frozen part, where there is one).
QTableView *keyedView(QWidget &w, const char *list)
{
    if (auto *frozen = w.findChild<FrozenColumnsView *>(QLatin1String(list)))
        return frozen->frozenColumnCount() > 0 ? frozen->frozenView() : frozen->mainView();
    return w.findChild<QTableView *>(QLatin1String(list));
}

// Every view of the window over a lazy list (both parts of a grid with frozen columns).
QList<QTableView *> lazyViews(QWidget &w)
{
    QList<QTableView *> views;
    for (QTableView *v : w.findChildren<QTableView *>())
        if (v->isVisible() && qobject_cast<KeyedQueryModel *>(v->model()))
            views << v;
    return views;
}

// The rows of `view` on screen.
std::pair<int, int> rowsOnScreen(const QTableView &view)
{
    const int rows = view.model()->rowCount();
    if (rows == 0)
        return {0, -1};
    const int top = std::max(0, view.rowAt(0));
    const int bottom = view.rowAt(view.viewport()->height() - 1);
    return {top, bottom < 0 ? rows - 1 : bottom};
}

// What a row shows, all its cells.
QString rowText(const QAbstractItemModel &model, int row)
{
    QStringList cells;
    for (int c = 0; c < model.columnCount(); ++c)
        cells << model.index(row, c).data().toString();
    return cells.join(QLatin1Char('|'));
}

// The rows of every lazy list of the window on screen that show nothing
// ("list:row"); empty when every one shows its cells.
QStringList blankRows(QWidget &w)
{
    QStringList blank;
    for (QTableView *view : lazyViews(w)) {
        const auto [top, bottom] = rowsOnScreen(*view);
        for (int r = top; r <= bottom; ++r)
            if (rowText(*view->model(), r).remove(QLatin1Char('|')).trimmed().isEmpty())
                blank << QStringLiteral("%1:%2").arg(view->parentWidget()->objectName()).arg(r);
    }
    return blank;
}

// Whether every row on screen of every lazy list of the window has its
// fields in memory, asking the lists for nothing (a paint or a cell's data()
// asks for the rows it lacks; here the lists must fill in by themselves). A
// row counts once any field of its shown columns was read: every row of the
// club made here has a name or a description.
bool rowsOnScreenRead(QWidget &w)
{
    for (QTableView *view : lazyViews(w)) {
        const auto *model = qobject_cast<KeyedQueryModel *>(view->model());
        QStringList fields;
        for (const GridColumn &column : model->columns())
            if (!column.field.isEmpty())
                fields << column.field;
        const auto [top, bottom] = rowsOnScreen(*view);
        for (int r = top; r <= bottom; ++r)
            if (std::none_of(fields.cbegin(), fields.cend(),
                             [&](const QString &field) { return model->loadedField(r, field).isValid(); }))
                return false;
    }
    return true;
}

// What the list shows: its current row and the rows on screen.
struct Shown
{
    int current = -1;
    QStringList rows;
};

Shown shownBy(QWidget &w, const char *list)
{
    Shown shown;
    QTableView *view = scrollingView(w, list);
    shown.current = view->currentIndex().row();
    const auto [top, bottom] = rowsOnScreen(*view);
    for (int r = top; r <= bottom; ++r)
        shown.rows << rowText(*view->model(), r);
    return shown;
}

void clickButton(QWidget &w, const char *name)
{
    if (QAbstractButton *b = buttonIn(w, name)) {
        ASSERT_TRUE(b->isVisible() && b->isEnabled()) << name;
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    }
}

void triggerItem(QWidget &w, const char *name)
{
    auto *a = w.findChild<QAction *>(QLatin1String(name));
    ASSERT_NE(a, nullptr) << name;
    a->trigger();
}

// The browser in the athletes view, with or without all athletes.
void athletesView(QWidget &w, bool all)
{
    triggerItem(w, "mnuAthletes");
    settle();
    auto *box = w.findChild<QCheckBox *>(QStringLiteral("chkShowAllAth"));
    ASSERT_NE(box, nullptr);
    if (box->isChecked() != all)
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->height() / 2, box->height() / 2));
}

struct ListCase
{
    const char *name;
    const char *window; // its key in the catalog
    const char *list;   // the list the command acts on
    // With the club free, before the command.
    std::function<void(QWidget &)> prepare;
    // The command, run while the club is held (and with it free).
    std::function<void(QWidget &)> command;
    // Whether the rows on screen before the command are on screen after it
    // (they must go on showing what they showed while the club is held).
    bool rowsStay = false;
};

std::function<void(QWidget &)> letter(const char *button)
{
    return [button](QWidget &w) { clickButton(w, button); };
}

std::function<void(QWidget &)> key(const char *list, Qt::Key k)
{
    return [list, k](QWidget &w) { QTest::keyClick(keyedView(w, list), k); };
}

// Turns of the mouse wheel over the list: it scrolls, the current row stays.
std::function<void(QWidget &)> wheel(const char *list, int notches)
{
    return [list, notches](QWidget &w) {
        QWidget *port = scrollingView(w, list)->viewport();
        const QPointF at = QRectF(port->rect()).center();
        QWheelEvent turn(at, port->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(port, &turn);
    };
}

const std::vector<ListCase> &listCases()
{
    static const std::vector<ListCase> cases = {
        {"account list: letter M", "frmFamily", "TDBGridFamily", [](QWidget &w) { athletesView(w, false); },
         letter("cmdLetter_12")},
        {"account list: Find", "frmFamily", "TDBGridFamily", [](QWidget &w) { athletesView(w, false); },
         letter("SSCTool_4")},
        {"account list: End", "frmFamily", "TDBGridFamily", [](QWidget &w) { athletesView(w, false); },
         key("TDBGridFamily", Qt::Key_End)},
        {"account list: the wheel", "frmFamily", "TDBGridFamily", [](QWidget &w) { athletesView(w, false); },
         wheel("TDBGridFamily", 100)},
        {"account list: fields changed elsewhere", "frmFamily", "TDBGridFamily",
         [](QWidget &w) {
             athletesView(w, true);
             settle();
             wheel("TDBGridFamily", 100)(w);
             wheel("TDBGridAthTran", 120)(w);
         },
         [](QWidget &) {
             commandRegistry().reportDataChanged({DataChange::Kind::AccountFields, 0});
         },
         true},
        {"athlete list (all): letter M", "frmFamily", "TDBGridAthTran", [](QWidget &w) { athletesView(w, true); },
         letter("cmdLetter_38")},
        {"athlete list (all): Find", "frmFamily", "TDBGridAthTran", [](QWidget &w) { athletesView(w, true); },
         letter("SSCAthTool_4")},
        {"athlete list (all): End", "frmFamily", "TDBGridAthTran", [](QWidget &w) { athletesView(w, true); },
         key("TDBGridAthTran", Qt::Key_End)},
        {"athlete list (all): the wheel", "frmFamily", "TDBGridAthTran", [](QWidget &w) { athletesView(w, true); },
         wheel("TDBGridAthTran", 100)},
        {"transaction view: account letter M", "frmFamily.transactions", "TDBGridFamily", nullptr,
         letter("cmdLetter_12")},
        {"transaction list: End", "frmFamily.transactions", "TDBGridAthTran", nullptr,
         key("TDBGridAthTran", Qt::Key_End)},
        {"history list: End", "frmFamily", "TDBGridAthTran", [](QWidget &w) { triggerItem(w, "mnuHistory"); },
         key("TDBGridAthTran", Qt::Key_End)},
        {"Invoices list: letter M", "frmRptInvoices", "TDBGridFamily", nullptr, letter("cmdLetter_12")},
        {"Invoices list: Find", "frmRptInvoices", "TDBGridFamily", nullptr, letter("SSCTool_4")},
        {"Invoices list: End", "frmRptInvoices", "TDBGridFamily", nullptr, key("TDBGridFamily", Qt::Key_End)},
        {"Invoices list: the wheel", "frmRptInvoices", "TDBGridFamily", nullptr, wheel("TDBGridFamily", 100)},
    };
    return cases;
}

} // namespace

class CatalogBusyWaitsLists : public CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        startWithNewClub();
        fillLongLists();
        openClubForTwoWorkstations();
        showMainWindow();
        gDataDB->setBusyTimeout(kHeldBusyMs);
        cancelling.emplace([](QDialog &) { return int(QDialog::Rejected); });
    }
    void TearDown() override
    {
        cancelling.reset();
        CatalogTest::TearDown();
    }

    // Accounts named from A to Z, an athlete each, and the first account's
    // postings, current and in history: each list many blocks long.
    static void fillLongLists()
    {
        db::Database &club = *gDataDB;
        db::Transaction write(club);
        club.execute(QStringLiteral("INSERT INTO PoolCodes (pool_abbr, pool_name, pool_returnaddrname) "
                                    "VALUES ('NP', 'North Pool', 'Harbour Swim Club North')"));
        db::Statement account(club,
                              QStringLiteral("INSERT INTO Family (acct_no, primary_lastname, primary_firstname1, "
                                             "primary_city, facility_abbr) VALUES (?, ?, 'Robin', 'Portland', "
                                             "'NP')"));
        db::Statement athlete(club,
                              QStringLiteral("INSERT INTO AthleteZT (family_no, last_name, first_name, ath_sex, "
                                             "birth_date, ath_Age) VALUES (?, ?, 'Sam', 'F', ?, 12)"));
        for (int i = 0; i < kAccounts; ++i) {
            const QString name =
                QStringLiteral("%1name%2").arg(QChar(u'A' + i * 26 / kAccounts)).arg(i, 4, 10, QLatin1Char('0'));
            account.bindAll({1000 + i, name});
            account.execute();
            athlete.bindAll({club.lastInsertRowId(), name, QDate(2012, 4, 3)});
            athlete.execute();
        }
        const qint64 first =
            club.scalar(QStringLiteral("SELECT family_no FROM Family ORDER BY primary_lastname LIMIT 1")).toLongLong();
        for (const char *table : {"\"Transaction\"", "History"}) {
            db::Statement posting(
                club,
                QStringLiteral("INSERT INTO %1 (family_no, trans_abbr, posting_date, debit_amount, credit_amount, "
                               "trans_description, entered_date) VALUES (?, 'D', ?, ?, ?, ?, ?)")
                    .arg(QLatin1String(table)));
            for (int i = 0; i < kPostings; ++i) {
                const QDate on = QDate(2024, 1, 1).addDays(i);
                posting.bindAll({first, on, QVariant::fromValue(Money::fromCents(1000 + i)),
                                 QVariant::fromValue(Money()), QStringLiteral("Dues %1").arg(i), on});
                posting.execute();
            }
        }
        write.commit();
        // The windows that filter by facility read the facilities again.
        GetPools(club);
    }

    // Opens the case's window on its first account, prepares it, runs the
    // command (while the club is held, with `held`) and gives what the list
    // shows once every row on screen is filled in.
    Shown run(const ListCase &c, bool held)
    {
        Shown shown;
        gCurAccount = gCurAthlete = gCurTransaction = 0;
        IgnoringAnswers answers;
        const ui::ScopedPrompter answering(answers);
        openAndLook(catalogEntry(QString::fromLatin1(c.window)), [&](QWidget &w) {
            listsRead(w);
            if (c.prepare)
                c.prepare(w);
            listsRead(w);
            QTableView *view = scrollingView(w, c.list);
            ASSERT_NE(view, nullptr) << c.list;
            ASSERT_GT(view->model()->rowCount(), 4 * KeyedQueryModel::kBlockRows) << "not a long list";
            ASSERT_TRUE(runEventsUntil([&] { return blankRows(w).isEmpty(); })) << "rows not filled in, club free";
            EXPECT_EQ(answers.errorBoxes, 0) << answers.said.join(QLatin1String(" | ")).toStdString();
            const Shown before = shownBy(w, c.list);
            std::optional<OtherWorkstation> holder;
            if (held)
                holder.emplace(gDataDB->path(), OtherWorkstation::KeepingReadersOut, std::chrono::seconds(30));
            c.command(w);
            if (held) {
                // Held on across many of the lists' own tries to read what
                // they lack. Each step is checked for the waits it began.
                WaitsBegun waits;
                int paints = 0;
                QElapsedTimer holding;
                holding.start();
                while (holding.elapsed() < kHeldAcrossTriesMs) {
                    waits.step(QStringLiteral("a turn of the event loop"), [] { QApplication::processEvents(); });
                    for (QTableView *v : lazyViews(w)) {
                        waits.step(QStringLiteral("a paint"), [v] { v->viewport()->repaint(); });
                        ++paints;
                        const auto [top, bottom] = rowsOnScreen(*v);
                        for (int r = top; r <= bottom; ++r)
                            for (int col = 0; col < v->model()->columnCount(); ++col)
                                for (const int role : {int(Qt::DisplayRole), int(Qt::CheckStateRole)})
                                    waits.step(QStringLiteral("data()"), [&] { v->model()->index(r, col).data(role); });
                    }
                    QThread::msleep(20);
                }
                EXPECT_GT(paints, 0);
                EXPECT_EQ(waits.count(), 0)
                    << waits.firstWaiting().toStdString() << " waited for the other workstation";
                EXPECT_LE(answers.errorBoxes, 1) << answers.said.join(QLatin1String(" | ")).toStdString();
                if (c.rowsStay) {
                    EXPECT_EQ(blankRows(w), QStringList()) << "rows shown went blank";
                    EXPECT_EQ(shownBy(w, c.list).rows, before.rows);
                }
                holder.reset();
                // The lists fill in by themselves: nothing here asks for their
                // rows meanwhile. The give-up only ends a run that fails.
                runEventsUntil([&] { return rowsOnScreenRead(w); }, 60000);
                EXPECT_EQ(blankRows(w), QStringList()) << "rows still blank once the other workstation is done";
            }
            const int asked = answers.errorBoxes;
            EXPECT_TRUE(runEventsUntil([&] { return blankRows(w).isEmpty(); })) << "rows not filled in";
            EXPECT_EQ(answers.errorBoxes, asked) << "asked once the club was free";
            shown = shownBy(w, c.list);
        });
        if (!held) {
            EXPECT_EQ(answers.errorBoxes, 0) << answers.said.join(QLatin1String(" | ")).toStdString();
        }
        return shown;
    }

    std::optional<ui::ScopedModalDriver> cancelling;
};

TEST_F(CatalogBusyWaitsLists, EveryLazyListPaintsAtOnceAsksOnceAndFillsIn)
{
    for (const ListCase &c : listCases()) {
        SCOPED_TRACE(c.name);
        const Shown free = run(c, false);
        const Shown held = run(c, true);
        EXPECT_EQ(held.current, free.current) << "not on the row the command goes to";
        EXPECT_EQ(held.rows, free.rows) << "not what the club free shows";
    }
}

} // namespace zt::test
