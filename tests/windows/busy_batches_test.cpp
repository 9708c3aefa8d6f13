// A command that commits more than once, kept waiting by a read that
// another workstation takes after the command's first commit: the Invoices
// window's close-out of every account, one account to a batch, with the
// read taken while the second batch is being written and held across its
// commit for longer than the busy time-out. One box for the run, answered
// Retry, Ignore and Abort: the first batch stays closed out whatever the
// answer; Retry goes on with the accounts not yet moved, each closed out
// once; the box and, after Ignore and Abort, the ending say what was moved
// and that the rest was not.
#include "invoices/ui/invoice_window.h"
#include "platform/db/database.h"
#include "platform/prompt/prompter.h"
#include "support/other_workstation.h"
#include "windows/record_windows.h"

#include <QTabWidget>

#include <algorithm>
#include <optional>
#include <sqlite3.h>

namespace zt::test {

namespace {

// How long the window's connection waits for the other's read to end.
constexpr int kBatchBusyWaitMs = 150;

bool isLockBox(const QString &text)
{
    return text.contains(QLatin1String("Error Number: 3218"));
}

// Answers the lock's box with `answer`, after running `whileShown`; every
// other box as a user who goes on. Records every box.
class BatchAnswers final : public ui::Prompter
{
public:
    ui::Button message(const ui::MessageRequest &request) override
    {
        asked << request.text;
        if (!isLockBox(request.text))
            return ui::offers(request.buttons, ui::Button::Yes) ? ui::Button::Yes : ui::Button::Ok;
        ++lockBoxes;
        if (whileShown)
            whileShown();
        return answer;
    }
    std::optional<QString> input(const ui::InputRequest &request) override
    {
        asked << request.prompt;
        return std::nullopt;
    }
    std::optional<QString> file(const ui::FileRequest &) override { return std::nullopt; }
    std::optional<QString> folder(const ui::FolderRequest &) override { return std::nullopt; }

    ui::Button answer = ui::Button::Retry;
    std::function<void()> whileShown;
    QStringList asked;
    int lockBoxes = 0;
};

// Called by a trigger on History for each row the close-out writes: at
// the second row (the second account's batch, one line to an account)
// another workstation takes its read, once.
struct ReadTakenAt
{
    QString club;
    int rows = 0;
    std::optional<OtherWorkstation> reader;
};

void takeRead(sqlite3_context *context, int, sqlite3_value **)
{
    auto *at = static_cast<ReadTakenAt *>(sqlite3_user_data(context));
    if (++at->rows == 2)
        at->reader.emplace(at->club, OtherWorkstation::Reading, std::chrono::seconds(30));
    sqlite3_result_null(context);
}

const RecordWindow kCloseOutEveryAccount{"CloseOut", "frmRptInvoices", "account", {}, {}, {}, {}, {}, {}, {}};

} // namespace

class CatalogBusyBatches : public CatalogRecordConflicts
{ };

TEST_P(CatalogBusyBatches, AReadTakenAfterTheFirstCommitAsksOnceAndRetryGoesOn)
{
    const QString club = gDataDB->path();
    gDataDB->setBusyTimeout(kBatchBusyWaitMs);
    const WindowEntry &entry = catalogEntry(QLatin1String(GetParam().key));
    for (const ui::Button answer : {ui::Button::Ignore, ui::Button::Abort, ui::Button::Retry}) {
        const bool retry = answer == ui::Button::Retry;
        SCOPED_TRACE(retry ? "Retry" : answer == ui::Button::Ignore ? "Ignore" : "Abort");
        // Each of the three accounts with one open line, nothing closed out.
        run({"DELETE FROM History", "DELETE FROM \"Transaction\"",
             "INSERT INTO \"Transaction\" (family_no, trans_abbr, posting_date, debit_amount, credit_amount, "
             "trans_description) SELECT family_no, 'D', '2024-09-01 00:00:00', 1250000, 0, 'September dues' "
             "FROM Family WHERE acct_no IN (101, 102, 103)",
             "UPDATE Family SET closeout_date = NULL, prevbal_1 = 0, facility_abbr = 'B'"});
        ReadTakenAt at;
        at.club = club;
        ASSERT_EQ(sqlite3_create_function_v2(gDataDB->handle(), "zt_test_take_read", 0, SQLITE_UTF8, &at, &takeRead,
                                             nullptr, nullptr, nullptr),
                  SQLITE_OK);
        gDataDB->execute(QStringLiteral("CREATE TEMP TRIGGER zt_test_read AFTER INSERT ON History "
                                        "BEGIN SELECT zt_test_take_read(); END"));
        BatchAnswers answers;
        answers.answer = answer;
        qint64 historyAtTheBox = -1;
        answers.whileShown = [&] {
            // The first batch has landed and stays; the club is free.
            db::Database third(club, db::OpenMode::Shared);
            third.setBusyTimeout(0);
            historyAtTheBox = third.scalar(QStringLiteral("SELECT COUNT(*) FROM History")).toLongLong();
            at.reader.reset();
        };
        const ui::ScopedPrompter answeringBatches(answers);
        openAndLook(entry, [&](QWidget &w) {
            listsRead(w);
            auto *invoices = dynamic_cast<frmRptInvoices *>(&w);
            ASSERT_NE(invoices, nullptr);
            invoices->CloseOutBatch = 1;
            for (const char *acct : {"101", "102", "103"})
                clickCell(w, "TDBGridFamily", QString::fromLatin1(acct), 1);
            if (auto *tabs = w.findChild<QTabWidget *>(QStringLiteral("vsIndexTab")))
                tabs->setCurrentIndex(1);
            settle();
            clickOn(w, "cmdPrint_2");
            listsRead(w);
        });
        at.reader.reset();
        gDataDB->execute(QStringLiteral("DROP TRIGGER zt_test_read"));

        EXPECT_EQ(answers.lockBoxes, 1) << answers.asked.join('|').toStdString();
        EXPECT_EQ(historyAtTheBox, 1);
        const auto box = std::find_if(answers.asked.cbegin(), answers.asked.cend(), isLockBox);
        ASSERT_NE(box, answers.asked.cend());
        // The box mid-run says what the first batch moved, never that nothing was saved.
        EXPECT_TRUE(
            box->contains(QLatin1String("1 accounts had 1 transactions moved to history before this, and that "
                                        "stays saved; the other accounts selected have not been closed out yet.")))
            << box->toStdString();
        EXPECT_FALSE(box->contains(QLatin1String("Nothing was saved."))) << box->toStdString();
        const QStringList afterBox(box == answers.asked.cend() ? box : box + 1, answers.asked.cend());
        EXPECT_EQ(afterBox,
                  QStringList{retry ? QStringLiteral("3 accounts had 3 transactions moved to history.")
                                    : QStringLiteral("The close-out was not finished: 1 accounts had 1 transactions "
                                                     "moved to history, and the other accounts selected were left "
                                                     "as they were.")});
        // Each account closed out once, or left whole.
        EXPECT_EQ(other->scalar(QStringLiteral("SELECT COUNT(*) FROM History")).toInt(), retry ? 3 : 1);
        EXPECT_EQ(other->scalar(QStringLiteral("SELECT COUNT(DISTINCT family_no) FROM History")).toInt(),
                  retry ? 3 : 1);
        EXPECT_EQ(other->scalar(QStringLiteral("SELECT COUNT(*) FROM \"Transaction\"")).toInt(), retry ? 0 : 2);
        EXPECT_EQ(other->scalar(QStringLiteral("SELECT COUNT(*) FROM Family WHERE closeout_date IS NOT NULL")).toInt(),
                  retry ? 3 : 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, CatalogBusyBatches, ::testing::Values(kCloseOutEveryAccount),
                         [](const ::testing::TestParamInfo<RecordWindow> &param) {
                             return std::string(param.param.name);
                         });

} // namespace zt::test
