// The codes a drawing missed in the lists, asked for in the club just after
// it: a look another workstation's lock keeps out is tried again a few
// milliseconds later, as every read kept out is, and the code is named in
// the first gap the lock leaves.
#include "core/connections.h"
#include "core/lookups.h"
#include "settings_fixture.h"
#include "shell/code_lists.h"
#include "shell/ui/code_misses.h"
#include "support/other_workstation.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>

using namespace zt;

namespace {

class CodeMissesTest : public zt::test::ClubFixture
{
protected:
    void SetUp() override
    {
        ClubFixture::SetUp();
        const QString path = club->path();
        club.reset();
        gDataDB = std::make_unique<db::Database>(path, db::OpenMode::Shared);
        LoadCodeLists(*gDataDB);
        gReportWordReader = [](const QString &column) { return column == "l_other" ? QString("Other") : QString(); };
    }
    void TearDown() override
    {
        gReportWordReader = nullptr;
        ClubFixture::TearDown();
    }
};

TEST_F(CodeMissesTest, ALookKeptOutIsTriedAgainSoonAndNamesTheCodeOnceLetGo)
{
    {
        db::Database other(gDataDB->path(), db::OpenMode::Shared);
        other.execute("INSERT INTO ChkAccount (acct_name, acct_type) VALUES ('Club Savings', 'A')");
    }
    const qint32 savings = qint32(gDataDB->scalar("SELECT MAX(acct_no) FROM ChkAccount").toInt());
    const auto drawn = [savings] {
        ListsOnlyLookups listsOnly;
        const QString text = GetCategoryDesc(savings, false, "A", false);
        if (listsOnly.missed())
            AskKeptCodesAfterDrawing();
        return text;
    };
    {
        zt::test::OtherWorkstation holding(gDataDB->path(), zt::test::OtherWorkstation::KeepingReadersOut,
                                           std::chrono::minutes(1));
        EXPECT_EQ(drawn(), "Other");
        // Held on for a while: the look is tried again and again meanwhile,
        // the code stays kept (no drawing asks for it again).
        QElapsedTimer held;
        held.start();
        while (held.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        EXPECT_FALSE(gCodeLists.keptMisses.isEmpty()) << "the code missed was dropped while kept out";
    }
    // Let go: the next try reads it, with no drawing to ask again.
    QElapsedTimer waited;
    waited.start();
    while (!gCodeLists.keptMisses.isEmpty() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_TRUE(gCodeLists.keptMisses.isEmpty());
    ListsOnlyLookups listsOnly;
    EXPECT_EQ(GetCategoryDesc(savings, false, "A", false), "[Club Savings]");
    EXPECT_FALSE(listsOnly.missed());
}

} // namespace
