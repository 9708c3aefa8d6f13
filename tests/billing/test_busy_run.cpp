// A billing run started while another workstation holds the club for
// longer than the busy time-out: one question for the run; Ignore and Abort
// say that the run was not made because the club was busy (never that the
// accounts have no charges) and post nothing; Retry, once the club is free,
// makes the run once.
#include "billing/ui/billing_list_model.h"
#include "billing/ui/zudur_window.h"
#include "billing_fixture.h"
#include "platform/ui/modal.h"
#include "support/other_workstation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTabWidget>

#include <optional>

using namespace zt;
using namespace zt::test;

namespace {

const QString kNotMade =
    QStringLiteral("The billing run was not made: the club is busy at another workstation. Nothing was posted.");

class BusyBillingRun : public BillingFixture, public ::testing::WithParamInterface<OtherWorkstation::Holding>
{ };

TEST_P(BusyBillingRun, AsksOnceAndSaysTheRunWasNotMade)
{
    // Two accounts with an athlete each: each account gets one line.
    addAthlete(addAccount(1, "Ash", "Kim", false), "Ash", "Kim", 10);
    addAthlete(addAccount(2, "Bell", "Bo", false), "Bell", "Bo", 12);
    club->execute("UPDATE Family SET facility_abbr = (SELECT MIN(pool_abbr) FROM PoolCodes)");
    const QString path = club->path();
    // Two workstations on one club.
    gDataDB.reset();
    gSingleUser = false;
    gDataDB = std::make_unique<db::Database>(path, db::OpenMode::Shared);
    club = gDataDB.get();
    club->setBusyTimeout(150);

    for (const ui::Button answer : {ui::Button::Ignore, ui::Button::Abort, ui::Button::Retry}) {
        SCOPED_TRACE(int(answer));
        frmZudurArorera window;
        window.show();
        window.findChild<QTabWidget *>(QStringLiteral("vsIndexTab"))->setCurrentIndex(1);
        auto *grid = window.findChild<QTableView *>(QStringLiteral("TDBGridFamily"));
        ASSERT_NE(grid, nullptr);
        auto *list = qobject_cast<billing::BillingListModel *>(grid->model());
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        ASSERT_TRUE(test::runEventsUntil([&] { return !list->isReading(); }));
        QCoreApplication::processEvents();
        ASSERT_EQ(list->rowCount(), 2);
        list->toggleTick(0);
        list->toggleTick(1);
        ASSERT_TRUE(list->tickedAt(0) && list->tickedAt(1));
        window.findChild<QLineEdit *>(QStringLiteral("txtTran_1"))->setText(QStringLiteral("Pool rent"));
        window.findChild<QLineEdit *>(QStringLiteral("txtAmount_1"))->setText(QStringLiteral("25.00"));

        std::optional<OtherWorkstation> holder;
        holder.emplace(path, GetParam(), std::chrono::seconds(30));
        const bool retry = answer == ui::Button::Retry;
        const PrompterWithHook hooked(prompts, [&] {
            if (retry)
                holder->gone();
        });
        // The posting list, when the run gets there, is posted.
        int postingLists = 0;
        const ui::ScopedModalDriver driver([&](QDialog &dialog) {
            ++postingLists;
            dialog.show();
            dialog.findChild<QAbstractButton *>(QStringLiteral("cmdPost_0"))->click();
            return dialog.result();
        });
        const qsizetype before = prompts.shown().size();
        prompts.press(answer).press(ui::Button::Ok);
        window.findChild<QAbstractButton *>(QStringLiteral("cmdPrint_1"))->click();
        holder.reset();

        QStringList said;
        for (qsizetype i = before; i < prompts.shown().size(); ++i)
            said << prompts.shown().at(i).text;
        ASSERT_GE(said.size(), 1);
        EXPECT_TRUE(said.first().contains(QStringLiteral("Error Number: 3218"))) << said.first().toStdString();
        EXPECT_EQ(said.mid(1), QStringList{retry ? QStringLiteral("2 transactions posted.") : kNotMade});
        // Under a write lock the run is built and listed, and stopped at its posting.
        EXPECT_EQ(postingLists, retry || GetParam() == OtherWorkstation::Writing ? 1 : 0);
        EXPECT_EQ(
            club->scalar("SELECT COUNT(*) FROM \"Transaction\" WHERE trans_description LIKE 'Pool rent%'").toInt(),
            retry ? 2 : 0);
        window.close();
    }
}

// Holding the write lock (a long write begun elsewhere) stops the posting;
// holding the club outright stops the run's first read.
INSTANTIATE_TEST_SUITE_P(Holding, BusyBillingRun,
                         ::testing::Values(OtherWorkstation::Writing, OtherWorkstation::KeepingReadersOut),
                         [](const ::testing::TestParamInfo<OtherWorkstation::Holding> &param) {
                             return std::string(param.param == OtherWorkstation::Writing ? "WriteLock" : "Exclusive");
                         });

} // namespace
