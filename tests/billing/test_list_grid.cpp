// The account and athlete lists of the billing window as the user sees them:
// the columns of each layout, the texts in their cells, the orders that a
// click on a header gives (with the marked header), and the "Select" cell
// that ticks its row when it becomes current.
#include "billing/ui/billing_list_model.h"
#include "billing/ui/zudur_window.h"
#include "billing/ui/zudur_window_parts.h"
#include "billing_fixture.h"
#include "core/date_text.h"
#include "core/lookups.h"
#include "platform/db/transaction.h"
#include "platform/ui/input_during_waits.h"
#include "support/other_workstation.h"
#include "support/told_wait_input.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QTableView>
#include <QTabWidget>

using namespace zt;
using namespace zt::test;

namespace {

class ListGrid : public BillingFixture
{
protected:
    void open()
    {
        // In the club's one facility, which the window chooses at opening.
        club->execute("UPDATE Family SET facility_abbr = (SELECT MIN(pool_abbr) FROM PoolCodes)");
        club->execute("UPDATE athletezt SET facility_abbr = (SELECT MIN(pool_abbr) FROM PoolCodes)");
        window = std::make_unique<frmZudurArorera>();
        window->show();
        grid = window->findChild<QTableView *>(QStringLiteral("TDBGridFamily"));
        ASSERT_NE(grid, nullptr);
        // The list is read while the window shows itself: its rows are there a moment later.
        auto *list = qobject_cast<billing::BillingListModel *>(grid->model());
        ASSERT_TRUE(test::runEventsUntil([&] { return !list->isReading(); }));
        QCoreApplication::processEvents();
    }

    void showTab(int tab) { window->findChild<QTabWidget *>(QStringLiteral("vsIndexTab"))->setCurrentIndex(tab); }

    QStringList captions() const
    {
        QStringList out;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            out << grid->model()->headerData(c, Qt::Horizontal).toString();
        return out;
    }

    // The texts of `column`, one per row, top to bottom.
    QStringList column(int c) const
    {
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->model()->index(r, c).data().toString();
        return out;
    }

    QStringList row(int r, std::initializer_list<int> columns) const
    {
        QStringList out;
        for (int c : columns)
            out << grid->model()->index(r, c).data().toString();
        return out;
    }

    int markedHeader() const
    {
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (grid->model()->headerData(c, Qt::Horizontal, Qt::BackgroundRole).isValid())
                return c;
        return -1;
    }

    void clickHeader(int c) { emit grid->horizontalHeader()->sectionClicked(c); }

    std::unique_ptr<frmZudurArorera> window;
    QTableView *grid = nullptr;
};

} // namespace

TEST_F(ListGrid, AccountLayoutShowsItsCellTextsAndOrdersByTheClickedHeader)
{
    // Two contacts with one last name; a second contact with another; names typed in capitals.
    const qint32 lee = addAccount(57, "LEE", "PAT", false, "Sam", "Lee");
    const qint32 mcdo = addAccount(7, "mcdonald", "Jo", false, "Al", "Smith");
    addAccount(12, "Ash", "Kim", false);
    club->execute(
        "UPDATE Family SET curbal_1 = ?, curbal_4 = ?, entryfee_escrow = ? WHERE family_no = ?",
        {QVariant::fromValue(Amt("0.5")), QVariant::fromValue(Amt("40")), QVariant::fromValue(Amt("12.5")), lee});
    club->execute("UPDATE Family SET curbal_4 = ?, is_inactive = 0 WHERE family_no = ?",
                  {QVariant::fromValue(Amt("90")), mcdo});
    open();

    const QStringList shown = captions();
    ASSERT_EQ(shown.size(), 14);
    EXPECT_EQ(shown.mid(0, 8),
              (QStringList{"", "Select", "Acct #", "Last Name", "First Name", "Inact", "Facility", "Escrow"}));
    for (int r = 1; r <= 5; ++r)
        EXPECT_EQ(shown[7 + r], GetInvoiceReportName(GetInvoiceAbbr(r)).trimmed()) << r;
    // Opened in last-name order with "Last Name" marked.
    EXPECT_EQ(markedHeader(), 3);
    EXPECT_EQ(column(2), (QStringList{"12", "57", "7"}));
    EXPECT_EQ(row(1, {3, 4, 7, 8, 11}), (QStringList{"Lee", "Pat & Sam", "12.50", "0.50", "40.00"}));
    // A zero balance is blank; a zero escrow shows 0.00; a differing second last name follows the first names.
    EXPECT_EQ(row(2, {3, 4, 7, 8}), (QStringList{"mcdonald", "Jo & Al Smith", "0.00", " "}));
    // The names the window fits its name columns to are the cells' own, in
    // both layouts (asked before the rows' cells are made, and after).
    addAthlete(lee, "o'NEIL", "mary-KATE", 9);
    for (bool athletes : {false, true}) {
        billing::BillingList list = qobject_cast<billing::BillingListModel *>(grid->model())->list();
        list.athletes = athletes;
        list.facility.clear();
        list.orderBy.clear();
        billing::BillingListModel fresh;
        fresh.load(*club, list);
        ASSERT_GT(fresh.rowCount(), 0);
        QStringList names;
        for (int r = 0; r < fresh.rowCount(); ++r)
            names << fresh.shownName(r, 3) << fresh.shownName(r, 4);
        QStringList cells;
        for (int r = 0; r < fresh.rowCount(); ++r)
            cells << fresh.index(r, 3).data().toString() << fresh.index(r, 4).data().toString();
        EXPECT_EQ(names, cells) << athletes;
        EXPECT_EQ(fresh.shownName(0, 4), cells[1]);
        EXPECT_EQ(fresh.shownName(0, 2), "");
    }

    // The fourth balance column: largest balance first, its header marked.
    clickHeader(11);
    EXPECT_EQ(column(2), (QStringList{"7", "57", "12"}));
    EXPECT_EQ(markedHeader(), 11);
    // "Inact" orders nothing and keeps the mark.
    clickHeader(5);
    EXPECT_EQ(column(2), (QStringList{"7", "57", "12"}));
    EXPECT_EQ(markedHeader(), 11);
    clickHeader(2);
    EXPECT_EQ(column(2), (QStringList{"7", "12", "57"}));
}

TEST_F(ListGrid, SelectCellTicksItsRowWhenItBecomesCurrent)
{
    const qint32 a = addAccount(1, "Ash", "Kim", false);
    addAccount(2, "Bell", "Bo", false);
    open();
    const auto ticked = [&] {
        return club->scalar("SELECT IsSelected_1 FROM Family WHERE family_no = ?", {a}).toBool();
    };
    grid->setCurrentIndex(grid->model()->index(0, 1));
    EXPECT_TRUE(ticked());
    EXPECT_EQ(grid->model()->index(0, 1).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(grid->currentIndex().column(), 0);       // back to the resting column
    grid->setCurrentIndex(grid->model()->index(0, 1)); // the same cell again
    EXPECT_FALSE(ticked());
    EXPECT_EQ(grid->model()->index(0, 1).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // Other columns tick nothing.
    grid->setCurrentIndex(grid->model()->index(1, 3));
    EXPECT_EQ(club->scalar("SELECT COUNT(*) FROM Family WHERE IsSelected_1 <> 0").toInt(), 0);
}

TEST_F(ListGrid, OpeningClearsTheUsersStoredTicksWhateverTheyHeldAndLeavesOtherUsersAlone)
{
    const qint32 a = addAccount(1, "Ash", "Kim", true);
    const qint32 b = addAccount(2, "Bell", "Bo", false);
    const qint32 c = addAccount(3, "Cole", "Cy", true);
    club->execute("UPDATE Family SET IsSelected_2 = 1 WHERE family_no = ?", {a});
    club->execute("UPDATE Family SET IsSelected_1 = NULL WHERE family_no = ?", {b});
    // Inactive: not listed, its tick cleared all the same.
    club->execute("UPDATE Family SET is_inactive = 1 WHERE family_no = ?", {c});
    open();
    const auto stored = [&](const char *column) {
        QStringList out;
        for (qint32 f : {a, b, c}) {
            const QVariant v = club->scalar(
                QStringLiteral("SELECT %1 FROM Family WHERE family_no = ?").arg(QLatin1String(column)), {f});
            out << (v.isNull() ? QStringLiteral("null") : v.toString());
        }
        return out;
    };
    EXPECT_EQ(stored("IsSelected_1"), (QStringList{"0", "0", "0"}));
    EXPECT_EQ(stored("IsSelected_2").first(), "1");
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        EXPECT_EQ(grid->model()->index(r, 1).data(Qt::CheckStateRole).toInt(), Qt::Unchecked) << r;
}

TEST_F(ListGrid, AthleteLayoutShowsAccountAndAgeAndTogglesItsDirections)
{
    const qint32 f = addAccount(31, "Lee", "Pat", false);
    addAthlete(f, "LEE", "ANN", 16);
    addAthlete(f, "Lee", "Bo", 0);      // no birth date
    addAthlete(999, "Orphan", "Cy", 9); // its account row is missing
    club->execute("UPDATE athletezt SET ath_age = 16 WHERE first_name = 'ANN'");
    club->execute("UPDATE athletezt SET ath_age = 9 WHERE first_name = 'Cy'");
    club->execute("UPDATE athletezt SET ath_age = 0 WHERE first_name = 'Bo'");
    open();
    showTab(2);
    const QStringList shown = captions();
    EXPECT_EQ(shown,
              (QStringList{"", "Select", "Acct #", "Last Name", "First Name", "Mid", "Gen", "Inact", "Facility",
                           "PayCode", "Birth", "Age", "Group", "Subgrp", "SXgrp", "SXsub", ""}));
    EXPECT_EQ(markedHeader(), -1); // a rebuilt layout has no mark
    const int age = AgeOnDate(QVariant(QDate(2024 - 16, 3, 1)), QVariant(QDateTime::currentDateTime()));
    EXPECT_EQ(row(0, {2, 3, 4, 11}), (QStringList{"31", "Lee", "Ann", QString::number(age)}));
    EXPECT_EQ(row(1, {2, 3, 4, 11}), (QStringList{"31", "Lee", "Bo", "0"}));
    EXPECT_EQ(row(2, {2, 3, 11}).first(), QString());

    // "Birth", "Age", "Birth": birth date descending, age ascending, birth date descending.
    clickHeader(10);
    EXPECT_EQ(column(4), (QStringList{"Cy", "Ann", "Bo"}));
    EXPECT_EQ(markedHeader(), 10);
    clickHeader(11);
    EXPECT_EQ(column(4), (QStringList{"Bo", "Cy", "Ann"}));
    clickHeader(10);
    EXPECT_EQ(column(4), (QStringList{"Cy", "Ann", "Bo"}));
    // "Acct #" re-reads without changing the order or the mark.
    clickHeader(2);
    EXPECT_EQ(column(4), (QStringList{"Cy", "Ann", "Bo"}));
    EXPECT_EQ(markedHeader(), 10);
}

TEST(ListOrders, HeaderClicksGiveTheirOrderClauses)
{
    using billing::AccountListOrder;
    EXPECT_EQ(AccountListOrder(3).value_or(""), QStringLiteral("primary_lastname, primary_firstname1"));
    EXPECT_EQ(AccountListOrder(12).value_or(""), QStringLiteral("curbal_5 DESC, primary_lastname"));
    for (int c : {0, 1, 5, 13})
        EXPECT_FALSE(AccountListOrder(c).has_value()) << c;

    billing::AthleteOrderFlags flags;
    EXPECT_EQ(billing::AthleteListOrder(6, flags).value_or(""), QStringLiteral("ath_sex, last_name, first_name"));
    EXPECT_EQ(billing::AthleteListOrder(6, flags).value_or(""), QStringLiteral("ath_sex DESC, last_name, first_name"));
    EXPECT_EQ(billing::AthleteListOrder(13, flags).value_or(""),
              QStringLiteral("TRIM(COALESCE(subgroup_abbr, '')), TRIM(COALESCE(group_abbr, '')), last_name, "
                             "first_name"));
    for (int c : {0, 1, 2, 7, 16})
        EXPECT_FALSE(billing::AthleteListOrder(c, flags).has_value()) << c;
}

TEST_F(ListGrid, FindAsksForTheAccountNameAndCancelGoesToTheFirstRow)
{
    open();
    auto *find = window->findChild<QAbstractButton *>(QStringLiteral("SSCTool_4"));
    ASSERT_NE(find, nullptr);
    // An empty list: said at once, nothing asked.
    prompts.press(ui::Button::Ok);
    find->click();
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.shown().last().text, QStringLiteral("No Accounts available."));
    window.reset();

    addAccount(1, "Ash", "Kim", false);
    addAccount(2, "O'Brien", "Bo", false);
    addAccount(3, "Wu", "Al", false);
    open();
    find = window->findChild<QAbstractButton *>(QStringLiteral("SSCTool_4"));
    prompts.type(QStringLiteral("o'b"));
    find->click();
    EXPECT_EQ(prompts.shown().last().text, QStringLiteral("Enter the Account Name to look for: "));
    EXPECT_EQ(grid->currentIndex().row(), 1);
    // Cancel stands on the first row that has a last name.
    prompts.cancel();
    find->click();
    EXPECT_EQ(grid->currentIndex().row(), 0);
}

TEST_F(ListGrid, TextsBeyondPlainLettersAndEmptyTextsStayInTheirOwnCellsAndRows)
{
    // Letters beyond ASCII, a missing first name and an empty one between
    // plain rows: each row's texts show whole, in their own cells.
    addAccount(1, QStringLiteral("Åberg"), QStringLiteral("Zoë"), false, QStringLiteral("Jürgen"));
    addAccount(2, "Bell", QString(), false);
    addAccount(3, QStringLiteral("Čapek"), "", false, QString(), QStringLiteral("Núñez"));
    addAccount(4, "Dunn", "Al", false);
    const qint32 f = addAccount(5, "Eto", "Mai", false);
    addAthlete(f, QStringLiteral("Ōta"), QStringLiteral("Léa"), 10, QStringLiteral("PAYÉ"), QStringLiteral("GRÜ"),
               QStringLiteral("sub"));
    addAthlete(f, "Eto", "Ken", 12, "STD", "AG", "S2");
    club->execute(QStringLiteral("UPDATE athletezt SET initial = 'É', ath_sex = 'F', sxgroup_abbr = 'x1', "
                                 "sxsubgroup_abbr = 'ÿ2' WHERE first_name = 'Léa'"));
    open();
    const QString facility = club->scalar("SELECT MIN(pool_abbr) FROM PoolCodes").toString();
    // In the stored names' order: letters beyond ASCII after the plain ones.
    const QList<QStringList> accounts = {
        {"2", "Bell", "", facility},
        {"4", "Dunn", "Al", facility},
        {"5", "Eto", "Mai", facility},
        {"1", QStringLiteral("Åberg"), QStringLiteral("Zoë & Jürgen"), facility},
        {"3", QStringLiteral("Čapek"), QStringLiteral(" Núñez"), facility},
    };
    ASSERT_EQ(grid->model()->rowCount(), int(accounts.size()));
    for (int r = 0; r < accounts.size(); ++r)
        EXPECT_EQ(row(r, {2, 3, 4, 6}), accounts[r]) << r;
    // The letter buttons and Find go to the first stored last name at or after their text.
    window->findChild<QAbstractButton *>(QStringLiteral("cmdLetter_3"))->click();
    EXPECT_EQ(grid->currentIndex().row(), 1);
    prompts.type(QStringLiteral("č"));
    window->findChild<QAbstractButton *>(QStringLiteral("SSCTool_4"))->click();
    EXPECT_EQ(grid->currentIndex().row(), 4);

    showTab(2);
    ASSERT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(row(0, {3, 4, 5, 6, 8, 9, 12, 13, 14, 15}),
              (QStringList{"Eto", "Ken", "", "", facility, "STD", "AG", "S2", "", ""}));
    EXPECT_EQ(row(1, {3, 4, 5, 6, 8, 9, 12, 13, 14, 15}),
              (QStringList{QStringLiteral("Ōta"), QStringLiteral("Léa"), QStringLiteral("É"), "F", facility,
                           QStringLiteral("PAYÉ"), QStringLiteral("GRÜ"), "sub", "x1", QStringLiteral("ÿ2")}));
}

// A list whose reading fails past its first screen of rows with an error
// that is no lock (a damaged page of the name index): the window opens on
// its first rows, which go with the failure, answered Ignore. The window
// then acts on nothing it does not show: Find, a letter, Select All and
// Start Billing say that the list could not be read (never that there are
// no accounts), and no tick is stored.
TEST_F(ListGrid, AListWhoseReadingFailsPastItsFirstScreenIsSaidNotReadAndNothingActsOnIt)
{
    {
        db::Transaction tx(*club);
        for (int i = 1; i <= 1500; ++i)
            addAccount(i, QStringLiteral("Name%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("Ann"), false);
        tx.commit();
    }
    club->execute("UPDATE Family SET facility_abbr = (SELECT MIN(pool_abbr) FROM PoolCodes)");
    // The last leaf page of each index that orders the accounts by name.
    const int pageSize = club->scalar("PRAGMA page_size").toInt();
    QList<qint64> damaged;
    const db::ResultSet leaves =
        club->select("SELECT s.pageno FROM sqlite_master m JOIN dbstat s ON s.name = m.name "
                     "WHERE m.type = 'index' AND m.tbl_name = 'Family' AND m.sql LIKE '%primary_lastname%' "
                     "AND s.pagetype = 'leaf' AND s.path = (SELECT MAX(d.path) FROM dbstat d "
                     "WHERE d.name = m.name AND d.pagetype = 'leaf')");
    for (const QVariantList &r : leaves.rows)
        damaged << r.value(0).toLongLong();
    ASSERT_FALSE(damaged.isEmpty());
    const QString path = club->path();
    gDataDB.reset();
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        for (const qint64 page : std::as_const(damaged))
            ASSERT_TRUE(file.seek((page - 1) * pageSize) && file.write(QByteArray(1, '\0')) == 1);
    }
    gDataDB = std::make_unique<db::Database>(path, db::OpenMode::Exclusive);
    club = gDataDB.get();

    window = std::make_unique<frmZudurArorera>();
    grid = window->findChild<QTableView *>(QStringLiteral("TDBGridFamily"));
    auto *list = qobject_cast<billing::BillingListModel *>(grid->model());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(window->LoadList()) << "the window opens on its first screen of rows";
    EXPECT_GE(list->rowCount(), billing::BillingListModel::kFirstRows);
    prompts.press(ui::Button::Ignore);
    window->show();
    ASSERT_TRUE(test::runEventsUntil([&] { return !list->isReading(); }));
    list->settle();
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_TRUE(prompts.shown().last().text.contains(QStringLiteral("Error Number: 3049")))
        << prompts.shown().last().text.toStdString();
    EXPECT_EQ(list->rowCount(), 0);

    const struct
    {
        const char *name;
        const char *button;
    } commands[] = {
        {"Find", "SSCTool_4"},
        {"a letter", "cmdLetter_13"},
        {"Select All", "cmdSelectAll_0"},
        {"De-Select All", "cmdSelectAll_1"},
        {"Start Billing", "cmdPrint_0"},
    };
    for (const auto &c : commands) {
        SCOPED_TRACE(c.name);
        auto *button = window->findChild<QAbstractButton *>(QLatin1String(c.button));
        ASSERT_NE(button, nullptr);
        const qsizetype before = prompts.shown().size();
        prompts.press(ui::Button::Ok);
        button->click();
        ASSERT_EQ(prompts.shown().size(), before + 1);
        EXPECT_EQ(prompts.shown().last().text, zudur::kListNotRead);
        EXPECT_EQ(gDataDB->scalar("SELECT COUNT(*) FROM Family WHERE IsSelected_1 <> 0").toInt(), 0);
    }
    window.reset();
}

namespace {

// The window shows its first screen of rows as soon as the worker has read
// them, and waits for them until then (another workstation keeps the read
// out): what the user gives meanwhile is dropped, as in every wait.
TEST_F(BillingFixture, InputGivenWhileTheFirstRowsAreAwaitedIsDropped)
{
    ui::DropInputGivenDuringWaits();
    addAccount(1, "Ash", "Kim", false);
    const QString path = club->path();
    gDataDB.reset();
    gDataDB = std::make_unique<db::Database>(path, db::OpenMode::Shared);
    club = gDataDB.get();
    billing::BillingList list;
    list.orderBy = *billing::AccountListOrder(3);
    billing::BillingListModel model;
    test::OtherWorkstation other(path, test::OtherWorkstation::KeepingReadersOut, std::chrono::seconds(30));
    model.loadInBackground(*club, list, false, [](const std::function<void()> &step) { step(); });
    test::InputLog log;
    EXPECT_EQ(test::inputAroundToldWait(
                  log, [&] { model.showFirstRows(); }, [&] { other.letGo(); }),
              "+A -A +C -C");
    EXPECT_EQ(model.rowCount(), 1);
}

// A reading in the background: the rows shown when the loop runs (or at once
// by settle()) with the ticks cleared, which the same thread clears right
// after; a failure of either handed on with the list left empty.
TEST_F(BillingFixture, TheListReadInTheBackgroundShowsItsRowsOrItsFailure)
{
    const qint32 ash = addAccount(1, "Ash", "Kim", false);
    addAccount(2, "Bell", "Bo", false);
    club->execute("UPDATE Family SET IsSelected_1 = 1");
    billing::BillingListModel model;
    int settled = 0;
    QObject::connect(&model, &billing::BillingListModel::settled, [&] { ++settled; });
    QStringList failures;
    // Reports each failure once, with no Retry.
    const auto failed = [&](const std::function<void()> &step) {
        try {
            step();
        } catch (const std::exception &error) {
            failures << QString::fromUtf8(error.what());
        }
    };
    billing::BillingList list;
    list.orderBy = *billing::AccountListOrder(3);
    model.loadInBackground(*club, list, true, failed);
    EXPECT_EQ(model.rowCount(), 0);
    ASSERT_TRUE(test::runEventsUntil([&] { return settled == 1; }));
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.keyAt(0), ash);
    EXPECT_FALSE(model.tickedAt(0));
    EXPECT_EQ(club->scalar("SELECT COUNT(*) FROM Family WHERE IsSelected_1 = 1").toInt(), 0);

    // Ticks that cannot be cleared: the rows that showed them cleared go.
    club->execute("UPDATE Family SET IsSelected_1 = 1");
    club->execute("CREATE TRIGGER Held BEFORE UPDATE ON Family BEGIN SELECT RAISE(ABORT, 'held'); END");
    model.loadInBackground(*club, list, true, failed);
    ASSERT_TRUE(test::runEventsUntil([&] { return settled == 2; }));
    model.settle();
    EXPECT_EQ(failures.size(), 1);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(club->scalar("SELECT COUNT(*) FROM Family WHERE IsSelected_1 = 1").toInt(), 2);
    club->execute("DROP TRIGGER Held");
    club->execute("UPDATE Family SET IsSelected_1 = 0");
    failures.clear();

    // A tick waits for a reading still running.
    model.loadInBackground(*club, list, false, failed);
    model.toggleTick(0);
    EXPECT_TRUE(model.tickedAt(0));
    EXPECT_EQ(club->scalar("SELECT IsSelected_1 FROM Family WHERE family_no = ?", {ash}).toInt(), 1);

    club->execute("ALTER TABLE Family RENAME TO Gone");
    model.loadInBackground(*club, list, false, failed);
    model.settle();
    EXPECT_EQ(failures.size(), 1);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(settled, 4);
    club->execute("ALTER TABLE Gone RENAME TO Family");
}

} // namespace
