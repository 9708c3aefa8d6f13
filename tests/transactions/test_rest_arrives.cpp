// Speed Add and Global Delete read their first screen at once and the rest
// of a long list after it is drawn. Another workstation keeps the rest out
// at opening; the user types an amount, or ticks postings and deletes them;
// the other workstation lets go (and changes the club) while the command's
// box or question is up, and the rest comes in under it. Whatever came in,
// the command acts on the row the user chose, or says that it is gone and
// does nothing.
#include "core/code_list_state.h"
#include "platform/db/transaction.h"
#include "support/other_workstation.h"
#include "trans_fixture.h"
#include "transactions/ui/global_delete_dialog.h"
#include "transactions/ui/speed_add_dialog.h"

#include <QApplication>
#include <QBrush>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <memory>
#include <optional>

namespace zt::test {
namespace {

constexpr int kAccounts = 250; // more than a first screen
const QDate PostingDay(2024, 3, 1);

enum class Command {
    AmountKeptOutThenRetry, // an amount typed while the club is held, Retry once it is free
    AmountRefusedThenFixed, // an amount out of range, then its correction
    TicksThenYes,           // three postings ticked, Delete, Yes
};
enum class Meanwhile {
    Nothing,       // the rest arrives as it was
    RowAdded,      // another workstation added a row that sorts first
    ChosenRowGone, // another workstation deleted the row the user chose
};

struct RestCase
{
    Command command;
    Meanwhile meanwhile;
};

std::string caseName(const ::testing::TestParamInfo<RestCase> &info)
{
    const char *commands[] = {"AmountRetried", "AmountFixed", "TicksDeleted"};
    const char *meanwhile[] = {"RestUnchanged", "RowAdded", "ChosenRowGone"};
    return std::string(commands[int(info.param.command)]) + "_" + meanwhile[int(info.param.meanwhile)];
}

class RestArrives : public TransFixture, public ::testing::WithParamInterface<RestCase>
{
protected:
    void SetUp() override
    {
        TransFixture::SetUp();
        // At the club's one facility, which Speed Add has chosen when it opens.
        const QVariant facility = gPoolArray.size() == 2 ? QVariant(gPoolArray[0].pool_abbr) : QVariant();
        db::Transaction write(*club);
        for (int i = 1; i <= kAccounts; ++i) {
            club->execute("INSERT INTO Family (acct_no, primary_lastname, primary_firstname1, is_inactive, "
                          "facility_abbr) VALUES (?, ?, 'Ann', 0, ?)",
                          {i, QStringLiteral("Acct%1").arg(i, 5, 10, QLatin1Char('0')), facility});
            family << qint32(club->lastInsertRowId());
            postings << addTransaction(family.last(), "D", PostingDay, "10", "0");
        }
        // Each account's balance holds its posting.
        club->execute("UPDATE Family SET curbal_1 = 100000");
        write.commit();
        // Two workstations on the club (multi-user mode): this one's commits
        // wait a short while for the other.
        const QString path = gDataDB->path();
        gDataDB.reset();
        gSingleUser = false;
        gDataDB = std::make_unique<db::Database>(path, db::OpenMode::Shared);
        gDataDB->setBusyTimeout(150);
        club = gDataDB.get();
        other = std::make_unique<db::Database>(path, db::OpenMode::Shared);
    }
    void TearDown() override
    {
        holder.reset();
        other.reset();
        TransFixture::TearDown();
    }

    // The other workstation takes the whole club: the rest is kept out.
    void holdTheClub()
    {
        holder.emplace(gDataDB->path(), OtherWorkstation::KeepingReadersOut, std::chrono::seconds(30));
    }

    // While the command's box is up: the other workstation lets go, makes
    // its change, and the rest of the list comes in.
    void meanwhile(QAbstractItemModel &model, const std::function<void()> &change)
    {
        holder.reset();
        if (change)
            change();
        EXPECT_TRUE(QTest::qWaitFor([&] { return model.rowCount() >= kAccounts - 1; }, 5000))
            << "the rest did not come in while the box was up: " << model.rowCount();
    }

    void showAndLetTheRestBeKeptOut(QDialog &window, QTableView &grid)
    {
        window.resize(1000, 700);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        grid.setFocus();
        // The first screen is drawn and the rest is tried, and kept out.
        QTest::qWait(100);
        ASSERT_LT(grid.model()->rowCount(), kAccounts) << "the rest came in while the club was held";
    }

    QList<qint32> family;   // by account number - 1
    QList<qint32> postings; // one each, by account number - 1
    std::unique_ptr<db::Database> other;
    std::optional<OtherWorkstation> holder;
};

QPoint cellIn(QTableView &grid, int row, int column)
{
    return grid.visualRect(grid.model()->index(row, column)).center();
}

// The amounts the grid shows other than 0.00, as "acct #|amount".
QStringList shownAmounts(QAbstractItemModel &model)
{
    QStringList shown;
    for (int r = 0; r < model.rowCount(); ++r)
        if (model.index(r, 2).data().toString() != QLatin1String("0.00"))
            shown << model.index(r, 1).data().toString() + QLatin1Char('|') + model.index(r, 2).data().toString();
    return shown;
}

TEST_P(RestArrives, TheCommandActsOnTheRowTheUserChose)
{
    const RestCase c = GetParam();
    constexpr int kChosen = 5; // the row of Acct00006, in the first screen
    const auto change = [&](qint32 goneFamily, qint32 gonePosting) -> std::function<void()> {
        switch (c.meanwhile) {
        case Meanwhile::Nothing: return {};
        case Meanwhile::RowAdded:
            return [this] {
                // An account and a posting that sort before every listed row.
                other->execute("INSERT INTO Family (acct_no, primary_lastname, primary_firstname1, is_inactive, "
                               "facility_abbr) SELECT 999, 'Acct00000', 'Ann', 0, facility_abbr FROM Family "
                               "WHERE family_no = ?",
                               {family[0]});
                const qint64 added = other->lastInsertRowId();
                other->execute("INSERT INTO \"Transaction\" (family_no, trans_abbr, posting_date, debit_amount, "
                               "credit_amount, trans_description, entered_date) VALUES (?, 'D', ?, 70000, 0, "
                               "'Added', ?)",
                               {added, PostingDay, PostingDay});
            };
        case Meanwhile::ChosenRowGone:
            return [this, goneFamily, gonePosting] {
                if (gonePosting)
                    other->execute("DELETE FROM \"Transaction\" WHERE invtran_ptr = ?", {gonePosting});
                else
                    other->execute("DELETE FROM Family WHERE family_no = ?", {goneFamily});
            };
        }
        return {};
    };
    const bool gone = c.meanwhile == Meanwhile::ChosenRowGone;
    int boxes = 0;

    if (c.command != Command::TicksThenYes) {
        auto *f = new frmFamSpeedAdd;
        const std::unique_ptr<frmFamSpeedAdd> owned(f);
        ASSERT_TRUE(f->load());
        auto *grid = f->findChild<QTableView *>("TDBGridFamily");
        holdTheClub();
        showAndLetTheRestBeKeptOut(*f, *grid);
        ASSERT_EQ(grid->model()->index(kChosen, 3).data().toString(), "Acct00006");
        const PrompterWithHook answering(prompts, [&] {
            if (++boxes == 1)
                meanwhile(*grid->model(), change(family[kChosen], 0));
        });
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellIn(*grid, kChosen, 2));
        QCoreApplication::processEvents();
        auto *editor = grid->viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr) << "the amount cell did not open";
        if (c.command == Command::AmountKeptOutThenRetry) {
            prompts.press(ui::Button::Retry);
            if (gone)
                prompts.press(ui::Button::Ok);
            QTest::keyClicks(editor, "5");
            QTest::keyClick(editor, Qt::Key_Return);
        } else {
            prompts.press(ui::Button::Ok);
            if (gone)
                prompts.press(ui::Button::Ok);
            QTest::keyClicks(editor, "10000");
            QTest::keyClick(editor, Qt::Key_Return);
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // The cell opens again on what was typed, all of it selected.
            auto *again = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            ASSERT_TRUE(again && grid->viewport()->isAncestorOf(again)) << "the refused amount did not open again";
            EXPECT_EQ(grid->currentIndex().row(), grid->model()->index(kChosen, 3).row());
            EXPECT_EQ(grid->model()->index(grid->currentIndex().row(), 3).data().toString(), "Acct00006");
            EXPECT_EQ(again->selectedText(), "10000 ");
            QTest::keyClicks(again, "6");
            QTest::keyClick(again, Qt::Key_Return);
        }
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        const QString typed = c.command == Command::AmountKeptOutThenRetry ? "5.00" : "6.00";
        const QString stored = c.command == Command::AmountKeptOutThenRetry ? "50000" : "60000";
        const QStringList said = boxTexts();
        if (gone) {
            ASSERT_EQ(said.size(), 2) << said.join("\n---\n").toStdString();
            EXPECT_EQ(said[1],
                      "Account # 6 no longer exists: another workstation deleted it. The amount was not "
                      "stored.");
            EXPECT_EQ(rows("SELECT acct_no FROM Family WHERE COALESCE(speedaddamount_1, 0) <> 0"), QStringList{});
            EXPECT_EQ(shownAmounts(*grid->model()), QStringList{});
        } else {
            EXPECT_EQ(said.size(), 1) << said.join("\n---\n").toStdString();
            // Stored once, on the account it was typed for, and shown there.
            EXPECT_EQ(rows("SELECT acct_no || '|' || speedaddamount_1 FROM Family "
                           "WHERE COALESCE(speedaddamount_1, 0) <> 0"),
                      QStringList{"6|" + stored});
            EXPECT_EQ(shownAmounts(*grid->model()), QStringList{"6|" + typed});
        }
        EXPECT_GE(grid->model()->rowCount(), kAccounts);
        f->reject();
        return;
    }

    auto *d = new frmFamGlobalTranDelete;
    const std::unique_ptr<frmFamGlobalTranDelete> owned(d);
    ASSERT_TRUE(d->load());
    auto *grid = d->findChild<QTableView *>("TDBGridTran");
    holdTheClub();
    showAndLetTheRestBeKeptOut(*d, *grid);
    // Three postings ticked by clicks in the Select column.
    QList<qint32> ticked;
    for (int row : {2, 4, 6}) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellIn(*grid, row, 1));
        QCoreApplication::processEvents();
        ticked << d->model()->rows().key(row);
    }
    ASSERT_EQ(d->model()->ticked, (QSet<qint32>{ticked[0], ticked[1], ticked[2]}));
    const QSet<qint32> before(postings.cbegin(), postings.cend());
    const PrompterWithHook answering(prompts, [&] {
        if (++boxes == 1)
            meanwhile(*grid->model(), change(0, ticked[1]));
    });
    prompts.press(ui::Button::Yes);
    if (gone)
        prompts.press(ui::Button::Ok);
    QTest::mouseClick(d->findChild<QPushButton *>("cmdDelete_0"), Qt::LeftButton);
    const QStringList said = boxTexts();
    ASSERT_GE(said.size(), 1);
    EXPECT_EQ(said[0], "Are you sure you want to delete the selected transactions ?");
    if (gone) {
        ASSERT_EQ(said.size(), 2) << said.join("\n---\n").toStdString();
        EXPECT_EQ(said[1],
                  "1 of the 3 selected transactions was not deleted: another workstation deleted it or "
                  "changed it since the list was read.");
    } else {
        EXPECT_EQ(said.size(), 1) << said.join("\n---\n").toStdString();
    }
    // The postings ticked are gone, and only they (and the one the other
    // workstation deleted); the one it added is there.
    QSet<qint32> expected = before;
    for (qint32 key : ticked)
        expected.remove(key);
    QSet<qint32> left;
    for (const QString &key : rows("SELECT invtran_ptr FROM \"Transaction\" WHERE trans_description = 'Fee'"))
        left.insert(key.toInt());
    EXPECT_EQ(left, expected);
    EXPECT_EQ(cell("SELECT COUNT(*) FROM \"Transaction\" WHERE trans_description = 'Added'"),
              c.meanwhile == Meanwhile::RowAdded ? "1" : "0");
    // Each account that lost its posting here has its balance recomputed;
    // the one whose posting the other workstation deleted is left as it was.
    for (int row : {2, 4, 6})
        EXPECT_EQ(cell("SELECT COALESCE(curbal_1, 0) FROM Family WHERE acct_no = ?", {row + 1}),
                  gone && row == 4 ? "100000" : "0")
            << row;
    d->reject();
}

class SortHeading : public TransFixture
{ };

// The heading of the sort column is yellow: "Acct Name" at opening, then
// the heading clicked among "Acct #" to "Credit"; a click on "Select"
// changes nothing.
TEST_F(SortHeading, GlobalDeleteMarksTheSortColumnYellow)
{
    const qint32 a = addAccount(1, "Adams");
    addTransaction(a, "D", PostingDay, "10", "0");
    frmFamGlobalTranDelete d;
    ASSERT_TRUE(d.load());
    d.resize(1000, 600);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    auto *grid = d.findChild<QTableView *>("TDBGridTran");
    const auto yellow = [&] {
        QList<int> marked;
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            const QVariant brush = grid->model()->headerData(c, Qt::Horizontal, Qt::BackgroundRole);
            if (brush.canConvert<QBrush>() && brush.value<QBrush>().color() == QColor(Qt::yellow))
                marked << c;
        }
        return marked;
    };
    EXPECT_EQ(yellow(), QList<int>{3});
    QHeaderView *header = grid->horizontalHeader();
    const auto clickHeading = [&](int column) {
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2));
        QCoreApplication::processEvents();
    };
    clickHeading(5);
    EXPECT_EQ(yellow(), QList<int>{5});
    clickHeading(1);
    EXPECT_EQ(yellow(), QList<int>{5});
    clickHeading(8);
    EXPECT_EQ(yellow(), QList<int>{8});
}

INSTANTIATE_TEST_SUITE_P(Lists, RestArrives,
                         ::testing::Values(RestCase{Command::AmountKeptOutThenRetry, Meanwhile::Nothing},
                                           RestCase{Command::AmountKeptOutThenRetry, Meanwhile::RowAdded},
                                           RestCase{Command::AmountKeptOutThenRetry, Meanwhile::ChosenRowGone},
                                           RestCase{Command::AmountRefusedThenFixed, Meanwhile::Nothing},
                                           RestCase{Command::AmountRefusedThenFixed, Meanwhile::RowAdded},
                                           RestCase{Command::AmountRefusedThenFixed, Meanwhile::ChosenRowGone},
                                           RestCase{Command::TicksThenYes, Meanwhile::Nothing},
                                           RestCase{Command::TicksThenYes, Meanwhile::RowAdded},
                                           RestCase{Command::TicksThenYes, Meanwhile::ChosenRowGone}),
                         caseName);

} // namespace
} // namespace zt::test
