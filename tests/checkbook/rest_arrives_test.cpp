// A long register opened while another workstation keeps every reader out,
// so that the rows above its last screen stay blank; the treasurer goes to a
// row not read yet and gives a command on it (or none), and the other
// workstation lets go while the command's box is up, having changed the
// account or not. Whatever it did, the command waits until the row under
// the highlight is shown and acts on that row (nothing of the row was seen
// before: the highlight keeps its place); it never says that a row the
// other workstation left alone is gone; and the register shows the club's
// rows with their balances.
#include "books_fixture.h"
#include "checkbook/accounts.h"
#include "checkbook/ui/register_window.h"
#include "checkbook/ui/trans_editor.h"
#include "core/money_text.h"
#include "platform/db/transaction.h"
#include "platform/prompt/scripted_prompter.h"
#include "support/modal_script.h"
#include "support/other_workstation.h"
#include "transactions/ui/split_dialog.h"

#include <QAction>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>

#include <chrono>
#include <functional>
#include <optional>
#include <tuple>

namespace zt::test {
namespace {

using namespace checkbook;

constexpr int kRows = 402; // the opening row and 401 others
constexpr int kChosen = 5; // Home and Down five times

class RestArrives : public BooksFixture
{
protected:
    void SetUp() override
    {
        BooksFixture::SetUp();
        reopenShared();
        club->setBusyTimeout(150);
        savings = CreateAccount(*club, "Savings", "B", {2020, 1, 1}, M(500));
        gLoadInvSubArray(*club);
        db::Transaction write(*club);
        db::Statement row(*club,
                          "INSERT INTO ChkTrans (acct_no, check_date, check_number, check_desc, credit_amount, "
                          "check_stat, check_note) VALUES (?, ?, 0, ?, ?, ' ', '')");
        for (int i = 1; i < kRows; ++i) {
            // The chosen row and the next share a date: the payee orders them.
            row.bindAll({savings, QDate(2020, 1, 1).addDays(i == kChosen + 1 ? kChosen : i),
                         QStringLiteral("Interest %1").arg(i, 5, 10, QChar('0')), QVariant::fromValue(M(1))});
            row.execute();
        }
        club->execute("INSERT INTO ChkSplitTran (acct_no, splittran_ptr, split_order, cat_ptr, sub_ptr, "
                      "split_amount, trans_fer, trans_link) SELECT acct_no, splittran_ptr, 1, 11, 0, credit_amount, "
                      "0, 0 FROM ChkTrans WHERE acct_no = ? AND check_desc LIKE 'Interest%'",
                      {savings});
        write.commit();
        gUpdateChkRegBalances(*club, savings, 0);
    }
    void TearDown() override
    {
        EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join("; ").toStdString();
        BooksFixture::TearDown();
    }

    // The account's rows as the club holds them: payee, amount and balance.
    QStringList stored()
    {
        QStringList out;
        db::Statement st(*club,
                         QStringLiteral("SELECT check_desc, credit_amount, debit_amount, check_balance FROM ChkTrans "
                                        "WHERE acct_no = ? ORDER BY ")
                             + QLatin1String(RegisterOrder));
        st.bind(1, savings);
        while (st.next())
            out << QStringLiteral("%1 %2 %3 = %4")
                       .arg(st.text(0), FormatMoney(st.money(1)), FormatMoney(st.money(2)),
                            AddThousandsCommas(FormatMoney(st.money(3))));
        return out;
    }
    // The same as the register shows them.
    static QStringList shown(frmChkRegister &reg)
    {
        QStringList out;
        RegisterModel &m = reg.model();
        for (int r = 0; r < m.rowCount(); ++r) {
            const RegisterRow &row = m.row(r);
            out << QStringLiteral("%1 %2 %3 = %4")
                       .arg(m.payee(r), FormatMoney(row.credit), FormatMoney(row.debit),
                            m.index(r, RegisterModel::ColBalance).data().toString());
        }
        return out;
    }
    qint32 keyOf(const QString &payee)
    {
        return qint32(club->scalar("SELECT splittran_ptr FROM ChkTrans WHERE check_desc = ?", {payee}).toLongLong());
    }
    // What the other workstation does before it lets go.
    void addDeposit(db::Database &other)
    {
        other.execute("INSERT INTO ChkTrans (acct_no, check_date, check_number, check_desc, credit_amount, "
                      "check_stat, check_note) VALUES (?, ?, 0, 'Late deposit', ?, ' ', '')",
                      {savings, QDate(2020, 1, 1), QVariant::fromValue(M(5))});
        gUpdateChkRegBalances(other, savings, 0);
    }
    // A payee changed so that the row after the chosen one, of the same
    // date and number, comes before it: only the payees tell their order.
    void reorderTie(db::Database &other, const QString &payee)
    {
        other.execute("UPDATE ChkTrans SET check_desc = ? WHERE check_desc = ?",
                      {payee.left(payee.size() - 1) + QStringLiteral("0 moved"), nextPayee(payee)});
        gUpdateChkRegBalances(other, savings, 0);
    }
    static QString nextPayee(const QString &payee)
    {
        return QStringLiteral("Interest %1").arg(payee.section(' ', 1).toInt() + 1, 5, 10, QChar('0'));
    }
    void deleteRow(db::Database &other, const QString &payee)
    {
        other.execute("DELETE FROM ChkTrans WHERE check_desc = ?", {payee});
        other.execute("DELETE FROM ChkSplitTran WHERE splittran_ptr = ?", {keyOf(payee)});
        gUpdateChkRegBalances(other, savings, 0);
    }

    ui::ScriptedPrompter prompts;
    ui::ScopedPrompter scoped{prompts};
    qint32 savings = 0;
};

enum class Change {
    None,
    RowAdded,
    ChosenDeleted,
    TieReordered
};
enum class Command {
    NoCommand,
    Delete,
    Edit,
    Split
};

class RestArrivesCase : public RestArrives, public ::testing::WithParamInterface<std::tuple<Command, Change>>
{ };

TEST_P(RestArrivesCase, ACommandOnARowNotReadYetWaitsUntilItIsShownThenActsOnIt)
{
    const auto [command, change] = GetParam();
    const QString gone = QStringLiteral("The check or deposit chosen was deleted or moved at another workstation.");
    const QStringList before = stored();

    QPointer<frmChkRegister> reg = new frmChkRegister(*club, savings);
    const auto closed = qScopeGuard([&reg] { delete reg.data(); });
    ASSERT_TRUE(reg->IsLoaded());
    reg->model().setSliceRows(50); // the rest in several slices
    // Right after the opening read the other workstation holds the club.
    std::optional<OtherWorkstation> other;
    other.emplace(club->path(), OtherWorkstation::KeepingReadersOut, std::chrono::seconds(30));
    ASSERT_TRUE(ShowActive(*reg));
    QCoreApplication::processEvents();
    QTableView &grid = reg->grid();
    QTest::keyClick(&grid, Qt::Key_Home);
    for (int i = 0; i < kChosen; ++i)
        QTest::keyClick(&grid, Qt::Key_Down);
    ASSERT_EQ(grid.currentIndex().row(), kChosen);
    ASSERT_GT(reg->model().firstReadRow(), kChosen) << "the chosen row was read already";

    // The other workstation does its work and lets go.
    const auto letGo = [&] {
        other.reset();
        db::Database elsewhere(club->path(), db::OpenMode::Shared);
        if (change == Change::RowAdded)
            addDeposit(elsewhere);
        else if (change == Change::ChosenDeleted)
            deleteRow(elsewhere, before[kChosen].section(' ', 0, 1));
        else if (change == Change::TieReordered)
            reorderTie(elsewhere, before[kChosen].section(' ', 0, 1));
    };
    // The payee under the highlight as the user sees it: blank while not read.
    const auto highlighted = [&] {
        return reg->model().index(grid.currentIndex().row(), RegisterModel::ColPayee).data().toString();
    };
    ModalScript modals;
    QString asked;  // the payee shown under the highlight when the command asked or opened its window
    QString opened; // the payee of the row a window opened on
    const qsizetype boxesBefore = prompts.shown().size();
    {
        // The command's first read is kept out: its box is up when the other workstation lets go.
        PrompterWithHook hook(prompts, [&] {
            if (other)
                letGo();
            else if (asked.isEmpty())
                asked = highlighted();
        });
        if (command != Command::NoCommand) {
            prompts.press(ui::Button::Retry);
            if (command == Command::Delete)
                prompts.press(ui::Button::Yes); // Delete selected check/deposit ?
            else
                modals.then([&](QDialog &d) {
                    asked = highlighted();
                    opened = command == Command::Edit
                        ? d.findChild<QLineEdit *>(QStringLiteral("txtPayee"))->text()
                        : club->scalar("SELECT check_desc FROM ChkTrans WHERE splittran_ptr = ?",
                                       {static_cast<frmFamTranSplit &>(d).InvTranPtr})
                              .toString();
                    d.reject();
                });
        }
        switch (command) {
        case Command::NoCommand:
            letGo();
            ASSERT_TRUE(QTest::qWaitFor([&reg] { return !reg->model().restPending(); }, 5000));
            break;
        case Command::Delete: QTest::keyClick(&grid, Qt::Key_F7); break;
        case Command::Edit: QTest::keyClick(&grid, Qt::Key_F4); break;
        case Command::Split: reg->findChild<QAction *>(QStringLiteral("mnuSplitCat"))->trigger(); break;
        }
    }
    ASSERT_FALSE(reg.isNull());
    EXPECT_EQ(prompts.pending(), 0);
    EXPECT_EQ(modals.pending(), 0);
    QStringList boxes;
    for (qsizetype i = boxesBefore; i < prompts.shown().size(); ++i)
        boxes << prompts.shown()[i].text;
    EXPECT_TRUE(boxes.filter(gone).isEmpty()) << boxes.join("\n---\n").toStdString();

    // The highlight kept its place; the command asked about the row shown
    // there, and acted on that row.
    EXPECT_EQ(grid.currentIndex().row(), kChosen);
    const QStringList now = stored();
    if (command != Command::NoCommand) {
        EXPECT_TRUE(asked.startsWith(QStringLiteral("Interest"))) << "asked over a blank row: " << asked.toStdString();
        if (command == Command::Edit || command == Command::Split) {
            EXPECT_EQ(opened, asked);
        } else {
            EXPECT_EQ(keyOf(asked), 0) << "the row asked about was not deleted";
        }
    }
    // Nothing else changed than what the other workstation and the command did.
    const int changeRows = change == Change::RowAdded ? 1 : change == Change::ChosenDeleted ? -1 : 0;
    EXPECT_EQ(now.size(), kRows + changeRows - (command == Command::Delete ? 1 : 0));
    EXPECT_EQ(now.filter(QStringLiteral("Opening Balance")).size(), 1) << "the opening row was deleted";
    EXPECT_TRUE(BooksFaults(*club).isEmpty()) << BooksFaults(*club).join("; ").toStdString();
    // The register shows the club's rows.
    EXPECT_EQ(shown(*reg), now);
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<Command, Change>> &c)
{
    static const char *const commandNames[] = {"NoCommand", "F7", "F4", "Split"};
    static const char *const changeNames[] = {"RestUnchanged", "RowAddedElsewhere", "ChosenDeletedElsewhere",
                                              "TieReorderedElsewhere"};
    return std::string(commandNames[int(std::get<0>(c.param))]) + "_" + changeNames[int(std::get<1>(c.param))];
}

INSTANTIATE_TEST_SUITE_P(
    Commands, RestArrivesCase,
    ::testing::Combine(::testing::Values(Command::NoCommand, Command::Delete, Command::Edit, Command::Split),
                       ::testing::Values(Change::None, Change::RowAdded, Change::ChosenDeleted, Change::TieReordered)),
    caseName);

} // namespace
} // namespace zt::test
