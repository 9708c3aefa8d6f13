// What the register draws beside a row's own fields (its category, from the
// row's first split) changed by another workstation while the register is
// open: the Split window's save there, or the deletion of the account a
// transfer names. Before a command acts on the row, the register shows the
// row as the club holds it, so that the question asked and the window
// opened are about what the treasurer sees; and after it, the register
// still shows it so.
#include "books_fixture.h"
#include "checkbook/accounts.h"
#include "checkbook/ui/register_window.h"
#include "platform/prompt/scripted_prompter.h"
#include "support/modal_script.h"
#include "transactions/ui/split_dialog.h"

#include <QAction>
#include <QMenuBar>
#include <QPointer>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>

#include <sqlite3.h>

#include <tuple>

namespace zt::test {
namespace {

using namespace checkbook;

enum class Command {
    Edit,
    Delete,
    Split,
    Memorize
};
enum class Change {
    SplitSaved,    // the category changed in the row's Split window (its splits alone written)
    AccountDeleted // the account the row transfers to deleted, and the transfer's split with it
};

// Answers boxes from the script, noting the category the register draws on
// its current row as each comes up.
class DrawnAtBox final : public ui::Prompter
{
public:
    DrawnAtBox(ui::Prompter &answers, std::function<QString()> drawn)
        : m_answers(answers), m_drawn(std::move(drawn)), m_installed(*this)
    { }
    ui::Button message(const ui::MessageRequest &request) override
    {
        seen << m_drawn();
        return m_answers.message(request);
    }
    std::optional<QString> input(const ui::InputRequest &request) override { return m_answers.input(request); }
    std::optional<QString> file(const ui::FileRequest &request) override { return m_answers.file(request); }
    std::optional<QString> folder(const ui::FolderRequest &request) override { return m_answers.folder(request); }
    QStringList seen;

private:
    ui::Prompter &m_answers;
    std::function<QString()> m_drawn;
    ui::ScopedPrompter m_installed;
};

class RegisterDrawnElsewhere : public BooksFixture, public ::testing::WithParamInterface<std::tuple<Command, Change>>
{
protected:
    void SetUp() override
    {
        BooksFixture::SetUp();
        reopenShared();
        operating = CreateAccount(*club, "Operating", "B", {2026, 1, 1}, M(1000));
        checking = CreateAccount(*club, "Club Checking", "B", {2026, 1, 1}, M(500));
        gLoadInvSubArray(*club);
        dues = save(operating, {2026, 2, 1}, "Lane rental", 0, 50, splits({{11, 50}}));
        transfer = save(operating, {2026, 2, 2}, "To checking", 100, 0, splits({{-checking, 100}}));
        save(operating, {2026, 2, 3}, "Towel World", 25, 0, splits({{12, 25}}));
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
        if (change == Change::SplitSaved) {
            // As another program's Split save writes it: the splits alone, through plain SQLite.
            sqlite3 *other = nullptr;
            ASSERT_EQ(sqlite3_open_v2(club->path().toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
                      SQLITE_OK);
            sqlite3_busy_timeout(other, 5000);
            const QByteArray sql =
                QStringLiteral("UPDATE ChkSplitTran SET cat_ptr = 13 WHERE splittran_ptr = %1").arg(dues).toUtf8();
            EXPECT_EQ(sqlite3_exec(other, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(other);
            return;
        }
        db::Database other(club->path(), db::OpenMode::Shared);
        DeleteAccount(other, checking);
    }

    ui::ScriptedPrompter prompts;
    qint32 operating = 0;
    qint32 checking = 0;
    qint32 dues = 0;
    qint32 transfer = 0;
};

TEST_P(RegisterDrawnElsewhere, ACommandShowsTheRowsCategoryAsTheClubHoldsItBeforeItActs)
{
    const auto [command, change] = GetParam();
    const qint32 chosen = change == Change::SplitSaved ? dues : transfer;
    const QString before = change == Change::SplitSaved ? QStringLiteral("Dues") : QStringLiteral("[Club Checking]");
    const QString after = change == Change::SplitSaved ? QStringLiteral("Rent") : QString();

    QPointer<frmChkRegister> reg = new frmChkRegister(*club, operating);
    const auto closed = qScopeGuard([&reg] { delete reg.data(); });
    ASSERT_TRUE(reg->IsLoaded());
    ASSERT_TRUE(ShowActive(*reg));
    QTableView &grid = reg->grid();
    RegisterModel &model = reg->model();
    // The treasurer clicks the row and sees its category.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.visualRect(model.index(model.rowOfKey(chosen), RegisterModel::ColPayee)).center());
    ASSERT_EQ(reg->CurrTransPtr(), chosen);
    const auto drawn = [&] {
        return model.index(grid.currentIndex().row(), RegisterModel::ColCategory).data().toString();
    };
    ASSERT_EQ(drawn(), before);

    changeElsewhere(change);

    DrawnAtBox boxes(prompts, drawn);
    ModalScript modals;
    QString drawnInWindow;
    const auto closeWindow = [&](QDialog &d) {
        drawnInWindow = drawn();
        d.reject();
    };
    switch (command) {
    case Command::Edit:
        modals.then(closeWindow);
        QTest::keyClick(&grid, Qt::Key_F4);
        break;
    case Command::Split: {
        modals.then(closeWindow);
        auto *menu = reg->findChild<QMenuBar *>();
        QTest::mouseClick(menu, Qt::LeftButton, {},
                          menu->actionGeometry(reg->findChild<QAction *>(QStringLiteral("mnuSplitCat"))).center());
        break;
    }
    case Command::Delete:
        prompts.press(ui::Button::No);
        QTest::keyClick(&grid, Qt::Key_F7);
        break;
    case Command::Memorize:
        prompts.press(ui::Button::Yes);
        QTest::keyClick(&grid, Qt::Key_M, Qt::ControlModifier);
        break;
    }
    ASSERT_FALSE(reg.isNull());
    EXPECT_EQ(modals.pending(), 0);
    // What the treasurer saw as the question came up or the window opened.
    if (command == Command::Edit || command == Command::Split)
        EXPECT_EQ(drawnInWindow, after);
    else
        EXPECT_EQ(boxes.seen, QStringList{after});
    if (command == Command::Memorize) {
        // The template holds the category shown.
        EXPECT_EQ(club->scalar("SELECT cat_ptr1 FROM ChkMemorizedTran WHERE acct_no = ?", {operating}).toInt(),
                  change == Change::SplitSaved ? 13 : 0);
    }
    // And the register still shows it so, on the row chosen.
    EXPECT_EQ(reg->CurrTransPtr(), chosen);
    EXPECT_EQ(drawn(), after);
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<Command, Change>> &c)
{
    static const char *const commands[] = {"F4", "F7", "Split", "CtrlM"};
    static const char *const changes[] = {"SplitSaved", "AccountDeleted"};
    return std::string(commands[int(std::get<0>(c.param))]) + "_" + changes[int(std::get<1>(c.param))];
}

INSTANTIATE_TEST_SUITE_P(Elsewhere, RegisterDrawnElsewhere,
                         ::testing::Combine(::testing::Values(Command::Edit, Command::Delete, Command::Split,
                                                              Command::Memorize),
                                            ::testing::Values(Change::SplitSaved, Change::AccountDeleted)),
                         caseName);

} // namespace
} // namespace zt::test
