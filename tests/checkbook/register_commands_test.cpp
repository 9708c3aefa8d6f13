// The register's commands on the row the treasurer stands on while another
// workstation deletes that row, renames it, or deletes the row before it
// (which moves its running balance): before the command is given, or while
// the command's question or window is up. The command acts on the row
// shown, by its key, or says that row is gone and does nothing; a template
// follows the payee the club held when Ctrl+M was given; and once the
// command is over the register shows the club's rows.
#include "books_fixture.h"
#include "checkbook/accounts.h"
#include "checkbook/ui/register_window.h"
#include "core/edit_conflict.h"
#include "core/money_text.h"
#include "platform/prompt/scripted_prompter.h"
#include "support/modal_script.h"
#include "transactions/ui/split_dialog.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>

#include <functional>
#include <tuple>

namespace zt::test {
namespace {

using namespace checkbook;

enum class Command {
    Delete,
    Edit,
    Split,
    Memorize
};
enum class Change {
    ChosenDeleted,
    ChosenRenamed,
    NeighbourDeleted
};
enum class When {
    BeforeCommand,
    WhileAsked
};

const QString kGone = QStringLiteral("The check or deposit chosen was deleted or moved at another workstation.\r"
                                     "Nothing was done: choose it again.");

// Answers boxes from the script; before the box whose text is `trigger`
// (the first of it only) another workstation does its work.
class ChangeAtBox final : public ui::Prompter
{
public:
    ChangeAtBox(ui::Prompter &answers, QString trigger, std::function<void()> change)
        : m_answers(answers), m_trigger(std::move(trigger)), m_change(std::move(change)), m_installed(*this)
    { }
    ui::Button message(const ui::MessageRequest &request) override
    {
        if (m_change && request.text == m_trigger)
            std::exchange(m_change, nullptr)();
        return m_answers.message(request);
    }
    std::optional<QString> input(const ui::InputRequest &request) override { return m_answers.input(request); }
    std::optional<QString> file(const ui::FileRequest &request) override { return m_answers.file(request); }
    std::optional<QString> folder(const ui::FolderRequest &request) override { return m_answers.folder(request); }

private:
    ui::Prompter &m_answers;
    QString m_trigger;
    std::function<void()> m_change;
    ui::ScopedPrompter m_installed;
};

class RegisterCommands : public BooksFixture, public ::testing::WithParamInterface<std::tuple<Command, Change, When>>
{
protected:
    void SetUp() override
    {
        BooksFixture::SetUp();
        reopenShared();
        checking = CreateAccount(*club, "Club Checking", "B", {2026, 1, 1}, M(1000));
        gLoadInvSubArray(*club);
        neighbour = save(checking, {2026, 2, 1}, "Bake sale", 0, 120, splits({{11, 120}}));
        chosen = save(checking, {2026, 2, 2}, "Lane rental", 0, 50, splits({{11, 50}}));
        save(checking, {2026, 2, 3}, "Towel World", 25, 0, splits({{12, 25}}));
        for (const auto &[payee, amount] : {std::pair{"Lane rental", 40}, std::pair{"Fun run", 30}})
            club->execute("INSERT INTO ChkMemorizedTran (acct_no, check_desc, credit_amount) VALUES (?, ?, ?)",
                          {checking, payee, QVariant::fromValue(M(amount))});
    }
    void TearDown() override
    {
        EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join("; ").toStdString();
        EXPECT_EQ(prompts.pending(), 0) << "answers scripted but never asked for";
        BooksFixture::TearDown();
    }

    // What the other workstation does, through a connection of its own.
    void changeElsewhere(Change change)
    {
        db::Database other(club->path(), db::OpenMode::Shared);
        if (change == Change::ChosenRenamed) {
            other.execute("UPDATE ChkTrans SET check_desc = 'Fun run' WHERE splittran_ptr = ?", {chosen});
            return;
        }
        const qint32 key = change == Change::ChosenDeleted ? chosen : neighbour;
        other.execute("DELETE FROM ChkSplitTran WHERE splittran_ptr = ?", {key});
        other.execute("DELETE FROM ChkTrans WHERE splittran_ptr = ?", {key});
        gUpdateChkRegBalances(other, checking, 0);
    }

    // The account's rows as the club holds them: payee, deposit, payment, balance.
    QStringList stored()
    {
        QStringList out;
        db::Statement st(*club,
                         QStringLiteral("SELECT check_desc, credit_amount, debit_amount, check_balance FROM ChkTrans "
                                        "WHERE acct_no = ? ORDER BY ")
                             + QLatin1String(RegisterOrder));
        st.bind(1, checking);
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
        for (int r = 0; r < m.rowCount(); ++r)
            out << QStringLiteral("%1 %2 %3 = %4")
                       .arg(m.index(r, RegisterModel::ColPayee).data().toString(), FormatMoney(m.row(r).credit),
                            FormatMoney(m.row(r).debit), m.index(r, RegisterModel::ColBalance).data().toString());
        return out;
    }
    // The account's templates: payee and deposit.
    QStringList templates()
    {
        QStringList out;
        const db::ResultSet rs = club->select(
            "SELECT check_desc, credit_amount FROM ChkMemorizedTran WHERE acct_no = ? ORDER BY check_desc, mem_ptr",
            {checking});
        for (const QVariantList &r : rs.rows)
            out << r[0].toString() + QLatin1Char(' ') + FormatMoney(Money::fromRaw(r[1].toLongLong()));
        return out;
    }
    QString payeeOf(qint32 key)
    {
        return club->scalar("SELECT check_desc FROM ChkTrans WHERE splittran_ptr = ?", {key}).toString();
    }

    ui::ScriptedPrompter prompts;
    ui::ScopedPrompter scoped{prompts};
    qint32 checking = 0;
    qint32 neighbour = 0;
    qint32 chosen = 0;
};

TEST_P(RegisterCommands, ACommandActsOnTheRowShownOrSaysItIsGoneAndTheRegisterShowsTheClubsRows)
{
    const auto [command, change, when] = GetParam();
    QPointer<frmChkRegister> reg = new frmChkRegister(*club, checking);
    const auto closed = qScopeGuard([&reg] { delete reg.data(); });
    ASSERT_TRUE(reg->IsLoaded());
    ASSERT_TRUE(ShowActive(*reg));
    QTableView &grid = reg->grid();
    // The treasurer clicks the row and sees it.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.visualRect(reg->model().index(reg->model().rowOfKey(chosen), 2)).center());
    ASSERT_EQ(reg->CurrTransPtr(), chosen);
    QCoreApplication::processEvents();
    ASSERT_EQ(reg->model().index(grid.currentIndex().row(), RegisterModel::ColPayee).data().toString(),
              QStringLiteral("Lane rental"));

    const bool before = when == When::BeforeCommand;
    const bool goneBefore = before && change == Change::ChosenDeleted;
    const bool goneWhile = !before && change == Change::ChosenDeleted;
    if (before)
        changeElsewhere(change);
    const QString payeeAtCommand = before && change == Change::ChosenRenamed ? "Fun run" : "Lane rental";

    // The question or window during which the other workstation works.
    QString trigger;
    ModalScript modals;
    QString opened; // the payee of the row a window opened on
    bool refused = false;
    if (!goneBefore) {
        switch (command) {
        case Command::Delete:
            trigger = QStringLiteral("Delete selected check/deposit ?");
            prompts.press(ui::Button::Yes);
            break;
        case Command::Memorize:
            trigger = QStringLiteral("Memorize selected transaction ?");
            prompts.press(ui::Button::Yes);
            // Either payee has a template: replace it.
            prompts.press(ui::Button::Yes);
            break;
        case Command::Edit:
            modals.then([&](QDialog &d) {
                opened = d.findChild<QLineEdit *>(QStringLiteral("txtPayee"))->text();
                if (!before)
                    changeElsewhere(change);
                auto *note = d.findChild<QLineEdit *>(QStringLiteral("txtNote"));
                note->setFocus();
                QTest::keyClicks(note, "counted twice");
                d.findChild<QAbstractButton *>(QStringLiteral("cmdSave_0"))->click();
                if (d.isVisible()) { // refused: the editor shows the club's row; the user closes it
                    refused = true;
                    d.reject();
                }
            });
            break;
        case Command::Split:
            modals.then([&](QDialog &d) {
                opened = payeeOf(static_cast<frmFamTranSplit &>(d).InvTranPtr);
                if (!before)
                    changeElsewhere(change);
                d.findChild<QAbstractButton *>(QStringLiteral("cmdOk"))->click();
            });
            break;
        }
    }
    // The box that tells of the other workstation's work, where it tells.
    QString told;
    if (goneBefore || (goneWhile && (command == Command::Delete || command == Command::Memorize)))
        told = kGone;
    else if (goneWhile)
        told = RowGoneMessage(QStringLiteral("check or deposit"));
    else if (!before && change == Change::ChosenRenamed && command == Command::Edit)
        told = RowChangedMessage(QStringLiteral("check or deposit"));
    else if (!before && change == Change::ChosenRenamed && command == Command::Split)
        told = frmChkRegister::splitChangedMessage();
    if (!told.isEmpty())
        prompts.press(ui::Button::Ok);

    const QStringList templatesBefore = templates();
    const qsizetype boxesBefore = prompts.shown().size();
    {
        ChangeAtBox hook(prompts, before ? QString() : trigger, [&] { changeElsewhere(change); });
        switch (command) {
        case Command::Delete: QTest::keyClick(&grid, Qt::Key_F7); break;
        case Command::Edit: QTest::keyClick(&grid, Qt::Key_F4); break;
        case Command::Memorize: QTest::keyClick(&grid, Qt::Key_M, Qt::ControlModifier); break;
        case Command::Split: {
            // Through the menu bar, as the treasurer clicks it.
            auto *menu = reg->findChild<QMenuBar *>();
            QAction *split = reg->findChild<QAction *>(QStringLiteral("mnuSplitCat"));
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(split).center());
            break;
        }
        }
    }
    ASSERT_FALSE(reg.isNull());
    EXPECT_EQ(modals.pending(), 0);
    QStringList boxes;
    for (qsizetype i = boxesBefore; i < prompts.shown().size(); ++i)
        boxes << prompts.shown()[i].text;
    // Said what happened, and nothing else of the other workstation.
    EXPECT_EQ(boxes.contains(told), !told.isEmpty()) << boxes.join("\n---\n").toStdString();
    EXPECT_TRUE(boxes.filter(QStringLiteral("another workstation")).size() == (told.isEmpty() ? 0 : 1))
        << boxes.join("\n---\n").toStdString();

    // The command acted on the row chosen (as the club held it when the window opened), or on nothing.
    if (command == Command::Edit || command == Command::Split) {
        EXPECT_EQ(opened, goneBefore ? QString() : payeeAtCommand);
    }
    const bool acted = !goneBefore && !goneWhile;
    const bool chosenStored = change != Change::ChosenDeleted && !(command == Command::Delete && acted);
    EXPECT_EQ(payeeOf(chosen).isEmpty(), !chosenStored);
    if (command == Command::Edit && chosenStored) {
        const bool saved = acted && !refused;
        EXPECT_EQ(club->scalar("SELECT check_note FROM ChkTrans WHERE splittran_ptr = ?", {chosen}).toString(),
                  saved ? "counted twice" : "");
        EXPECT_EQ(refused, !before && change == Change::ChosenRenamed);
    }
    if (command == Command::Memorize) {
        // The template of the payee the club held at Ctrl+M replaced; no other touched.
        QStringList expected = templatesBefore;
        if (acted)
            expected.replaceInStrings(QRegularExpression(QStringLiteral("^") + payeeAtCommand + QStringLiteral(" .*")),
                                      payeeAtCommand + QStringLiteral(" 50.00"));
        EXPECT_EQ(templates(), expected);
    } else {
        EXPECT_EQ(templates(), templatesBefore);
    }
    EXPECT_TRUE(BooksFaults(*club).isEmpty()) << BooksFaults(*club).join("; ").toStdString();

    // The register shows the club's rows, the highlight on the row chosen while it is there.
    EXPECT_EQ(shown(*reg), stored());
    if (chosenStored) {
        EXPECT_EQ(reg->CurrTransPtr(), chosen);
    }
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<Command, Change, When>> &c)
{
    static const char *const commands[] = {"F7", "F4", "Split", "CtrlM"};
    static const char *const changes[] = {"ChosenDeleted", "ChosenRenamed", "NeighbourDeleted"};
    static const char *const whens[] = {"BeforeCommand", "WhileAsked"};
    return std::string(commands[int(std::get<0>(c.param))]) + "_" + changes[int(std::get<1>(c.param))] + "_"
        + whens[int(std::get<2>(c.param))];
}

INSTANTIATE_TEST_SUITE_P(
    Elsewhere, RegisterCommands,
    ::testing::Combine(::testing::Values(Command::Delete, Command::Edit, Command::Split, Command::Memorize),
                       ::testing::Values(Change::ChosenDeleted, Change::ChosenRenamed, Change::NeighbourDeleted),
                       ::testing::Values(When::BeforeCommand, When::WhileAsked)),
    caseName);

} // namespace
} // namespace zt::test
