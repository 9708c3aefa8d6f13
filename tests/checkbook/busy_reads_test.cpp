// The checkbook's windows and commands while another workstation holds the
// club: its write lock (readers still read) or every reader kept out, for
// longer than this workstation's busy time-out. Each opening read and each
// list read asks once in the error box: Retry (the other workstation gone
// meanwhile) opens the window or reads the list; Ignore and Abort open
// nothing and keep the rows on show; no exception leaves a handler.
#include "books_fixture.h"
#include "checkbook/accounts.h"
#include "checkbook/ui/account_dialogs.h"
#include "checkbook/ui/register_window.h"
#include "checkbook/ui/trans_editor.h"
#include "platform/db/transaction.h"
#include "platform/prompt/scripted_prompter.h"
#include "reports/engine/report_state.h"
#include "shell/ui/main_window.h"
#include "support/club_rows.h"
#include "support/modal_script.h"
#include "support/other_workstation.h"
#include "support/waits_begun.h"

#include <QAbstractButton>
#include <QAction>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <chrono>
#include <optional>

namespace zt::test {
namespace {

using namespace checkbook;

// How long this workstation waits for the other's lock before it asks.
constexpr int kBusyWaitMs = 150;

bool isBusyBox(const QString &text)
{
    return text.contains(QLatin1String("Error Number: 3218"));
}

class CheckbookBusyReads : public BooksFixture
{
protected:
    void SetUp() override
    {
        BooksFixture::SetUp();
        reopenShared();
        club->setBusyTimeout(kBusyWaitMs);
        bank = CreateAccount(*club, "Club Checking", "B", {2026, 1, 1}, M(900));
        CreateAccount(*club, "Savings", "A", {2026, 1, 1}, M(100));
        gLoadInvSubArray(*club);
        save(bank, {2026, 1, 5}, "Pool rent", 40, 0, splits({{13, 40}}), "105");
        save(bank, {2026, 1, 6}, "Office", 20, 0, splits({{12, 20}}), "106");
        club->execute("INSERT INTO ChkMemorizedTran (acct_no, check_desc, debit_amount) VALUES (?, 'Rent', ?)",
                      {bank, QVariant::fromValue(M(500))});
        // Printing needs the report work database, as the program opens it.
        reports::resetReportState();
        ASSERT_TRUE(OpenReportWork(dir.path()));
        reports::gReportPresenter = [this](const report::RenderedReport &, const QString &) { ++reportsShown; };
    }
    void TearDown() override
    {
        reports::resetReportState();
        EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join("; ").toStdString();
        BooksFixture::TearDown();
    }

    ui::ScriptedPrompter prompts;
    ui::ScopedPrompter scoped{prompts};
    qint32 bank = 0;
    int reportsShown = 0;
};

// What a case opened besides the dialogs (a register), and the rows of the
// list it read or stood on, after it.
struct Outcome
{
    QStringList opened;
    int rows = -1;
};

TEST_F(CheckbookBusyReads, EveryWindowAsksOnceAndOpensOnRetryOnly)
{
    frmMDI window;
    struct Case
    {
        const char *name;
        // What opens when the read succeeds; and the rows of the list read.
        QStringList opens;
        int rows;
        // Made before the other workstation takes the club.
        std::function<void(std::unique_ptr<QWidget> &)> before;
        // The command, run while it holds the club.
        std::function<Outcome(QWidget *)> run;
    };
    const auto registerOpen = [this](std::unique_ptr<QWidget> &w) {
        auto *reg = new frmChkRegister(*club, bank);
        reg->setAttribute(Qt::WA_DeleteOnClose, false);
        reg->show();
        reg->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(reg));
        w.reset(reg);
    };
    const auto listOpen = [this](std::unique_ptr<QWidget> &w) {
        auto *list = new frmChkAccount(*club, bank);
        list->show();
        w.reset(list);
    };
    const auto registerRows = [](QWidget *w) { return static_cast<frmChkRegister *>(w)->model().rowCount(); };
    const auto listRows = [](QWidget *w) {
        return w->findChild<QTableWidget *>(QStringLiteral("TDBGridAcct"))->rowCount();
    };
    // Each dialog that opens is looked at and closed: its rows show.
    ModalScript *modals = nullptr;
    const auto closing = [&modals](int times = 1) {
        for (int i = 0; i < times; ++i)
            modals->then([](QDialog &d) { d.reject(); });
    };
    const auto trigger = [](QWidget *w, const char *action) {
        QAction *a = w->findChild<QAction *>(QLatin1String(action));
        EXPECT_NE(a, nullptr) << action;
        if (a)
            a->trigger();
    };
    const std::vector<Case> cases = {
        {"Checkbook command: the account list",
         {"frmChkAccount"},
         -1,
         nullptr,
         [&](QWidget *) {
             modals->then([](QDialog &list) {
                 EXPECT_EQ(list.findChild<QTableWidget *>(QStringLiteral("TDBGridAcct"))->rowCount(), 2);
                 list.reject();
             });
             ShowCheckbookRegister(window);
             return Outcome{};
         }},
        {"the register opened",
         {"frmChkRegister"},
         -1,
         nullptr,
         [&](QWidget *) {
             Outcome out;
             if (frmChkRegister *reg = OpenCheckbookRegister(window, bank)) {
                 out.opened << reg->objectName();
                 EXPECT_EQ(reg->model().rowCount(), 3);
                 delete reg;
             }
             return out;
         }},
        {"the register's list read again",
         {},
         3,
         registerOpen,
         [&](QWidget *w) {
             static_cast<frmChkRegister *>(w)->GetTrans();
             return Outcome{{}, registerRows(w)};
         }},
        {"F4 on a row",
         {"frmChkRegisterAddEdit"},
         3,
         registerOpen,
         [&](QWidget *w) {
             closing();
             QTest::keyClick(&static_cast<frmChkRegister *>(w)->grid(), Qt::Key_F4);
             return Outcome{{}, registerRows(w)};
         }},
        {"Add Transaction",
         {"frmChkRegisterAddEdit"},
         3,
         registerOpen,
         [&](QWidget *w) {
             closing();
             trigger(w, "SSCTool_mnuAdd");
             return Outcome{{}, registerRows(w)};
         }},
        {"Reconcile",
         {"frmChkReconcile"},
         3,
         registerOpen,
         [&](QWidget *w) {
             closing();
             trigger(w, "mnuReconcile");
             return Outcome{{}, registerRows(w)};
         }},
        {"Memorized",
         {"frmChkMemList"},
         3,
         registerOpen,
         [&](QWidget *w) {
             closing();
             trigger(w, "mnuMemorized");
             return Outcome{{}, registerRows(w)};
         }},
        {"Checkbook Accounts > Edit",
         {"frmChkAccountAddEdit"},
         2,
         listOpen,
         [&](QWidget *w) {
             closing();
             w->findChild<QAbstractButton *>(QStringLiteral("SSCTool_1"))->click();
             return Outcome{{}, listRows(w)};
         }},
        {"Checkbook Accounts' list read again",
         {},
         2,
         listOpen,
         [&](QWidget *w) {
             static_cast<frmChkAccount *>(w)->GetAccts();
             return Outcome{{}, listRows(w)};
         }},
        {"Checkbook Accounts > Print",
         {},
         2,
         listOpen,
         [&](QWidget *w) {
             w->findChild<QAbstractButton *>(QStringLiteral("SSCTool_5"))->click();
             return Outcome{{}, listRows(w)};
         }},
    };
    for (const Case &c : cases) {
        for (const auto holding : {OtherWorkstation::Writing, OtherWorkstation::KeepingReadersOut}) {
            const bool readersOut = holding == OtherWorkstation::KeepingReadersOut;
            for (const ui::Button answer : {ui::Button::Retry, ui::Button::Ignore, ui::Button::Abort}) {
                // A write lock keeps no reader out: one answer says it all.
                if (!readersOut && answer != ui::Button::Retry)
                    continue;
                SCOPED_TRACE(std::string(c.name) + (readersOut ? ", readers kept out, " : ", writing, ")
                             + (answer == ui::Button::Retry        ? "Retry"
                                    : answer == ui::Button::Ignore ? "Ignore"
                                                                   : "Abort"));
                std::unique_ptr<QWidget> open;
                if (c.before)
                    c.before(open);
                const int reportsBefore = reportsShown;
                ModalScript script;
                modals = &script;
                const qsizetype boxesBefore = prompts.shown().size();
                std::optional<Outcome> outcome;
                {
                    OtherWorkstation other(club->path(), holding, std::chrono::seconds(30));
                    PrompterWithHook hook(prompts, [&] {
                        if (answer == ui::Button::Retry)
                            other.gone(); // the other workstation is done when the user retries
                    });
                    if (readersOut)
                        prompts.press(answer);
                    EXPECT_NO_THROW(outcome = c.run(open.get()));
                }
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                const bool opens = !readersOut || answer == ui::Button::Retry;
                QStringList boxes;
                for (qsizetype i = boxesBefore; i < prompts.shown().size(); ++i)
                    boxes << prompts.shown()[i].text;
                ASSERT_EQ(boxes.size(), readersOut ? 1 : 0) << boxes.join("\n---\n").toStdString();
                if (readersOut) {
                    EXPECT_TRUE(isBusyBox(boxes[0])) << boxes[0].toStdString();
                }
                const QStringList opened = script.opened() + (outcome ? outcome->opened : QStringList());
                EXPECT_EQ(opened, opens ? c.opens : QStringList()) << opened.join(',').toStdString();
                if (opens) {
                    EXPECT_EQ(script.pending(), 0);
                }
                // A list is full after Retry and as it was after Ignore and Abort.
                if (c.rows >= 0 && outcome) {
                    EXPECT_EQ(outcome->rows, c.rows);
                }
                if (QLatin1String(c.name) == QLatin1String("Checkbook Accounts > Print")) {
                    EXPECT_EQ(reportsShown - reportsBefore, opens ? 1 : 0);
                }
                modals = nullptr;
            }
        }
    }
    EXPECT_EQ(prompts.pending(), 0);
}

// A check typed and saved while another workstation keeps every reader
// out: the save's first statement, a read (is the check number taken?), is
// kept out. The box says that the transaction was not saved, not that a
// list could not be read; Ignore and Abort keep the editor with what was
// typed and nothing stored; Retry saves it once.
TEST_F(CheckbookBusyReads, ASaveWhoseFirstReadIsKeptOutSaysTheTransactionWasNotSaved)
{
    for (const ui::Button answer : {ui::Button::Ignore, ui::Button::Abort, ui::Button::Retry}) {
        const bool retry = answer == ui::Button::Retry;
        SCOPED_TRACE(retry ? "Retry" : answer == ui::Button::Ignore ? "Ignore" : "Abort");
        frmChkRegisterAddEdit editor(*club, bank, QStringLiteral("B"), 0, QDate(2026, 2, 1));
        editor.show();
        editor.findChild<QLineEdit *>(QStringLiteral("txtPayee"))->setText(QStringLiteral("Lane ropes"));
        editor.findChild<QLineEdit *>(QStringLiteral("txtCheckNo"))->setText(QStringLiteral("107"));
        editor.findChild<QLineEdit *>(QStringLiteral("txtAmount_0"))->setText(QStringLiteral("75"));
        const qsizetype boxesBefore = prompts.shown().size();
        bool saved = false;
        {
            OtherWorkstation other(club->path(), OtherWorkstation::KeepingReadersOut, std::chrono::seconds(30));
            PrompterWithHook hook(prompts, [&] { other.gone(); });
            prompts.press(answer);
            saved = editor.SaveTrans();
        }
        EXPECT_EQ(saved, retry);
        ASSERT_EQ(prompts.shown().size(), boxesBefore + 1);
        const QString box = prompts.shown().last().text;
        EXPECT_TRUE(isBusyBox(box)) << box.toStdString();
        EXPECT_TRUE(box.contains("Error Description: Could not update; currently locked by another user. The "
                                 "transaction was not saved.\n"))
            << box.toStdString();
        EXPECT_FALSE(box.contains("could not be read")) << box.toStdString();
        EXPECT_EQ(club->scalar("SELECT COUNT(*) FROM ChkTrans WHERE check_desc = 'Lane ropes'").toInt(), retry ? 1 : 0);
        if (!retry) {
            EXPECT_TRUE(editor.isVisible());
            EXPECT_EQ(editor.findChild<QLineEdit *>(QStringLiteral("txtPayee"))->text(), QStringLiteral("Lane ropes"));
        }
    }
}

// A register longer than the grid measures as it opens, scrolled while
// another workstation keeps every reader out for longer than the busy
// time-out: the screen's thread never waits for the lock. Each key, paint
// and turn of the event loop (the register's own redraws among them) is
// over at once; a payee not read yet paints blank and fills in once the
// other workstation is done; Esc closes the register at once.
TEST_F(CheckbookBusyReads, ALongRegisterPaintsAndClosesAtOnceWhileReadersAreKeptOut)
{
    constexpr int kRows = 25000;
    constexpr qint64 kBusyMs = 5000; // the program's own busy time-out
    {
        db::Transaction write(*club);
        db::Statement row(*club,
                          "INSERT INTO ChkTrans (acct_no, check_date, check_number, check_desc, debit_amount, "
                          "check_stat, check_balance) VALUES (?, ?, ?, ?, ?, ' ', 0)");
        for (int i = 0; i < kRows; ++i) {
            row.bindAll({bank, QDate(2026, 2, 1).addDays(i / 10), 1000 + i, QStringLiteral("Payee %1").arg(i),
                         QVariant::fromValue(M(1))});
            row.execute();
        }
        club->execute("INSERT INTO ChkSplitTran (acct_no, splittran_ptr, split_order, cat_ptr, sub_ptr, split_amount, "
                      "trans_fer, trans_link) SELECT acct_no, splittran_ptr, 1, 13, 0, debit_amount, 0, 0 "
                      "FROM ChkTrans WHERE acct_no = ? AND check_number >= 1000",
                      {bank});
        write.commit();
    }
    club->setBusyTimeout(int(kBusyMs));
    QPointer<frmChkRegister> reg = new frmChkRegister(*club, bank);
    const auto leftOpen = qScopeGuard([&reg] { delete reg.data(); });
    ASSERT_TRUE(reg->IsLoaded());
    reg->resize(1024, 700);
    reg->show();
    reg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(reg));
    QTableView &grid = reg->grid();
    RegisterModel &model = reg->model();
    ASSERT_EQ(model.rowCount(), kRows + 3);
    const auto payeeOf = [&](int r) { return QStringLiteral("Payee %1").arg(model.row(r).number - 1000); };
    const auto shownPayee = [&](int r) { return model.index(r, RegisterModel::ColPayee).data().toString(); };

    // Each step is checked for the waits for the lock it began on the
    // screen's thread (one would last the busy time-out), not for how long
    // it took, which a loaded machine stretches.
    std::optional<WaitsBegun> waits;
    const auto timed = [&waits](const std::function<void()> &step) { waits->step(QStringLiteral("a step"), step); };
    // Rows beyond those measured at opening and far from its last screen: not read yet.
    const int far = model.rowCount() - 1000;
    int top = -1;
    {
        OtherWorkstation other(club->path(), OtherWorkstation::KeepingReadersOut, std::chrono::seconds(60));
        waits.emplace();
        timed([&] {
            grid.setCurrentIndex(model.index(far, RegisterModel::ColPayee));
            grid.scrollTo(model.index(far, RegisterModel::ColPayee), QAbstractItemView::PositionAtTop);
            grid.viewport()->repaint();
        });
        QElapsedTimer held;
        held.start();
        while (held.elapsed() < 2500) {
            timed([&] {
                QTest::keyClick(&grid, Qt::Key_PageUp);
                grid.viewport()->repaint();
            });
            timed([] { QCoreApplication::processEvents(); });
            QTest::qSleep(50);
        }
        EXPECT_EQ(waits->count(), 0) << "the screen waited for the other workstation's lock";
        top = grid.rowAt(0);
        ASSERT_GT(top, 0);
        EXPECT_EQ(shownPayee(top), QString());
    }
    // The other workstation is done: the rows on screen fill in (the
    // give-up only ends a run that fails).
    QSignalSpy redrawn(&model, &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(redrawn.wait(60000));
    EXPECT_EQ(shownPayee(top), payeeOf(top));

    // Held again, on rows not read yet: Esc closes the register at once.
    OtherWorkstation other(club->path(), OtherWorkstation::KeepingReadersOut, std::chrono::seconds(60));
    waits.emplace();
    timed([&] {
        grid.scrollTo(model.index(far + 500, RegisterModel::ColPayee), QAbstractItemView::PositionAtTop);
        grid.viewport()->repaint();
        QTest::keyClick(&grid, Qt::Key_Escape);
    });
    EXPECT_EQ(waits->count(), 0) << "the screen waited for the other workstation's lock";
    EXPECT_FALSE(reg && reg->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&reg] { return reg.isNull(); }, 60000));
}

} // namespace
} // namespace zt::test
