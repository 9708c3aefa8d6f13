// Two workstations at one register's work at once: Ctrl+M on the same row
// at both (one template stored, the second told and asked again), and a
// transfer saved from F3 to an account deleted at the other while the
// editor was open (nothing stored until another account is chosen), and
// every checkbook store refusing a category, subcategory or account
// deleted at the other after it was chosen.
#include "books_fixture.h"
#include "checkbook/accounts.h"
#include "checkbook/memorized.h"
#include "checkbook/register_work.h"
#include "checkbook/transfers.h"
#include "checkbook/ui/auto_deposit_dialog.h"
#include "checkbook/ui/memorized_editor.h"
#include "checkbook/ui/register_window.h"
#include "checkbook/ui/trans_editor.h"
#include "core/gone_reference_message.h"
#include "platform/prompt/scripted_prompter.h"
#include "platform/ui/multi_column_combo.h"
#include "shell/code_lists.h"
#include "support/modal_script.h"
#include "transactions/transaction_store.h"
#include "transactions/ui/split_dialog.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>

#include <functional>

namespace zt::test {
namespace {

using namespace checkbook;

// Answers boxes from the script; before answering the first box whose text
// begins with `text`, runs `action` (the other workstation's work while the
// box is up).
class ActAtBox final : public ui::Prompter
{
public:
    // Installs itself for as long as the object lives. The prompter passed as answers is held by
    // reference, so it must outlive this one.
    ActAtBox(ui::Prompter &answers, QString text, std::function<void()> action)
        : m_answers(answers), m_text(std::move(text)), m_action(std::move(action)), m_installed(*this)
    { }
    // Forwards each message box to the wrapped prompter and slips the action in before the answer.
    // The caller is still waiting for its answer at that point, so whatever it read before asking
    // can become outdated.
    ui::Button message(const ui::MessageRequest &request) override
    {
        // The action is moved out of m_action before it is called, so it runs at most once: a
        // second box beginning with the same text, or one raised by the action itself, finds
        // m_action empty.
        if (m_action && request.text.startsWith(m_text))
            std::exchange(m_action, nullptr)();
        // Asked for only after the action has finished, so the scripted answer is given on a club
        // that has already changed.
        return m_answers.message(request);
    }
    // Questions other than message boxes go straight to the wrapped prompter and never trigger the
    // action.
    std::optional<QString> input(const ui::InputRequest &request) override { return m_answers.input(request); }
    std::optional<QString> file(const ui::FileRequest &request) override { return m_answers.file(request); }
    std::optional<QString> folder(const ui::FolderRequest &request) override { return m_answers.folder(request); }

private:
    ui::Prompter &m_answers;
    QString m_text;
    // Empty once it has run, which is how message() knows not to run it again.
    std::function<void()> m_action;
    // Declared last on purpose: members are initialised in order of declaration, so the prompter
    // is installed only when the others are ready, and on destruction this member goes first.
    ui::ScopedPrompter m_installed;
};

const QString kMemorize = QStringLiteral("Memorize selected transaction ?");
// Serves both as the prefix ActAtBox waits for and as the text expected from shownTexts(), so it
// has to equal the box's text up to its first carriage return.
const QString kSamePayee = QStringLiteral("Memorized transaction with same description already exists.");

// Gives each test a shared club with two accounts and one split payment, plus a scripted prompter.
// The other workstation is played by a second Shared connection to the same club path, opened for
// one piece of work and closed at the end of its scope.
class RegisterRaces : public BooksFixture
{
protected:
    void SetUp() override
    {
        BooksFixture::SetUp();
        // Comes before the accounts are created, so that everything the tests use is written
        // through the shared connection.
        reopenShared();
        checking = CreateAccount(*club, "Club Checking", "B", {2026, 1, 1}, M(1000));
        savings = CreateAccount(*club, "Savings", "A", {2026, 1, 1}, M(0));
        gLoadInvSubArray(*club);
        // A payment of 120 in two split rows, category 13 with 100 and category 12 with 20. Tests
        // rely on this order: row 2 is the one they change, and a template of the row must hold 13
        // and then 12.
        rent = save(checking, {2026, 2, 1}, "Rent", 120, 0, splits({{13, 100}, {12, 20}}));
    }
    // Makes the script strict in both directions: the prompter must report no failure, and no
    // scripted answer may be left over, which would mean that an expected box never came up.
    void TearDown() override
    {
        EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join("; ").toStdString();
        EXPECT_EQ(prompts.pending(), 0) << "answers scripted but never asked for";
        BooksFixture::TearDown();
    }
    // The other workstation's Ctrl+M on the same row, answering Yes to Replace.
    void memorizeElsewhere()
    {
        // A connection of its own, closed when this helper returns, so the work is finished before
        // the first workstation goes on.
        db::Database other(club->path(), db::OpenMode::Shared);
        const std::optional<RowToMemorize> row = ReadRowToMemorize(other, checking, rent);
        // A failed ASSERT leaves this helper only; the calling test carries on and fails later on
        // its own checks.
        ASSERT_TRUE(row.has_value());
        const qint32 same = MemorizedOfPayee(other, checking, row->payee);
        // The last argument asks for a replacement when a template of the payee was found, and for
        // an addition when the key is 0. With the 99 template present it replaces; in the test
        // that starts without templates it adds.
        ASSERT_TRUE(MemorizeRow(other, checking, *row, same, same != 0).has_value());
    }
    // The window is created with new and has no parent, so the caller must delete it. The tests do
    // so with a scope guard on reg.
    frmChkRegister &openRegister()
    {
        reg = new frmChkRegister(*club, checking);
        EXPECT_TRUE(reg->IsLoaded());
        EXPECT_TRUE(ShowActive(*reg));
        return *reg;
    }
    QStringList shownTexts() const
    {
        QStringList out;
        // Keeps each text up to its first carriage return, so tests compare the opening sentence
        // and not the explanation after it.
        for (const ui::ShownPrompt &p : prompts.shown())
            out << p.text.section('\r', 0, 0);
        return out;
    }

    // Declared before scoped, so it exists before it is installed and is destroyed only after it
    // has been uninstalled.
    ui::ScriptedPrompter prompts;
    ui::ScopedPrompter scoped{prompts};
    // A QPointer turns null if the window is destroyed elsewhere, and the guards' delete of a null
    // pointer then does nothing.
    QPointer<frmChkRegister> reg;
    // Keys filled in by SetUp. The last test sets savings again when it has to create that account
    // anew.
    qint32 checking = 0, savings = 0, rent = 0;
};

TEST_F(RegisterRaces, CtrlMAtTwoWorkstationsAtOnceStoresOneTemplateAndTheSecondIsAskedAgain)
{
    // A template of 99 without categories stands from the start, so Ctrl+M leads to the question
    // of Replace. Its amount differs from the row's 120, which shows afterwards whether it was
    // replaced.
    club->execute("INSERT INTO ChkMemorizedTran (acct_no, check_desc, debit_amount) VALUES (?, 'Rent', ?)",
                  {checking, QVariant::fromValue(M(99))});
    frmChkRegister &r = openRegister();
    // Deletes the window on every way out, including the early return of a failed ASSERT, and
    // before TearDown runs.
    const auto closed = qScopeGuard([this] { delete reg.data(); });
    QTableView &grid = r.grid();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.visualRect(r.model().index(r.model().rowOfKey(rent), RegisterModel::ColPayee)).center());
    // Ctrl+M is sent to the grid without naming a row, so the click must really have made the rent
    // row current.
    ASSERT_EQ(r.CurrTransPtr(), rent);
    // While the question of Replace is up here, the other workstation
    // memorizes the row and replaces the template.
    ActAtBox boxes(prompts, kSamePayee, [this] { memorizeElsewhere(); });
    // Answers are taken in the order they are queued, one for each of the four boxes expected
    // below.
    prompts.press(ui::Button::Yes); // Memorize selected transaction ?
    prompts.press(ui::Button::Yes); // Replace
    prompts.press(ui::Button::Ok);  // told that the template changed
    prompts.press(ui::Button::Yes); // asked again: Replace
    QTest::keyClick(&grid, Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(shownTexts(),
              (QStringList{kMemorize, kSamePayee,
                           QStringLiteral("The memorized transaction with the same description was "
                                          "changed at another workstation meanwhile."),
                           kSamePayee}));
    // One template of the payee, holding the row.
    const db::ResultSet mem = club->select("SELECT debit_amount, cat_ptr1, cat_ptr2 FROM ChkMemorizedTran WHERE "
                                           "acct_no = ? AND check_desc = 'Rent'",
                                           {checking});
    // Both workstations replaced the template of 99 and neither added one, so a single row is
    // left.
    ASSERT_EQ(mem.size(), 1);
    EXPECT_EQ(Money::fromRaw(mem.rows[0][0].toLongLong()), M(120));
    // The template keeps the categories in the order of the split rows, 13 first and 12 second.
    EXPECT_EQ(mem.rows[0][1].toInt(), 13);
    EXPECT_EQ(mem.rows[0][2].toInt(), 12);
}

// Where none stood when asked and one was stored meanwhile, the store is
// refused the same way (the register then asks about the one stored).
TEST_F(RegisterRaces, AStoreWhereNoneStoodAndOneDoesNowIsRefused)
{
    const std::optional<RowToMemorize> row = ReadRowToMemorize(*club, checking, rent);
    ASSERT_TRUE(row.has_value());
    const qint32 asked = MemorizedOfPayee(*club, checking, row->payee);
    // Key 0 means that no template of this payee exists; it is the state the store below claims to
    // have seen.
    ASSERT_EQ(asked, 0);
    memorizeElsewhere();
    // The caller says 0 while a template now stands, so the store returns an empty optional and
    // the count stays at 1. Asking again gives the key of the standing template, and with that the
    // same addition succeeds and the count becomes 2.
    EXPECT_FALSE(MemorizeRow(*club, checking, *row, asked, false).has_value());
    EXPECT_EQ(club->scalar("SELECT COUNT(*) FROM ChkMemorizedTran").toInt(), 1);
    // Add, answered about the one that stands, adds.
    EXPECT_TRUE(MemorizeRow(*club, checking, *row, MemorizedOfPayee(*club, checking, row->payee), false).has_value());
    EXPECT_EQ(club->scalar("SELECT COUNT(*) FROM ChkMemorizedTran").toInt(), 2);
}

TEST_F(RegisterRaces, ATransferToAnAccountDeletedWhileF3IsOpenIsNotStoredUntilAnotherAccountIsChosen)
{
    frmChkRegister &r = openRegister();
    const auto closed = qScopeGuard([this] { delete reg.data(); });
    // Read before the editor opens, so the check at the end measures the effect of the saved
    // payment alone.
    const Money checkingBalance = money("SELECT cur_balance FROM ChkAccount WHERE acct_no = ?", {checking});
    bool stayedOpen = false;
    // Starts at -1 so that a script which stopped early cannot pass for a count of 0.
    qint64 storedWhileRefused = -1;
    ModalScript modals;
    // Queued now and run while the key press further down is still held up by the editor's modal
    // loop. Results are handed out through the captured variables, because a failed ASSERT in here
    // leaves only the lambda.
    modals.then([&](QDialog &d) {
        auto *payee = d.findChild<QLineEdit *>(QStringLiteral("txtPayee"));
        auto *amount = d.findChild<QLineEdit *>(QStringLiteral("txtAmount_0"));
        auto *cat = d.findChild<ui::MultiColumnCombo *>(QStringLiteral("cboChkCat_0"));
        ASSERT_TRUE(payee && amount && cat);
        payee->setFocus();
        payee->insert(QStringLiteral("To savings"));
        amount->setFocus();
        // Selecting the old content first makes the 40 replace it instead of being added to it.
        amount->selectAll();
        amount->insert(QStringLiteral("40"));
        // Column 1 of the list holds the key of each entry: a category by its number, a transfer
        // by the negative account number. If no entry matches, the selection stays as it was.
        const auto choose = [&](qint32 ptr) {
            for (int i = 0; i < cat->listCount(); ++i)
                if (cat->column(i, 1).toLongLong() == ptr)
                    cat->setListIndex(i);
        };
        choose(-savings);
        // The entry reads "[Savings]  (Transfer)", and cutting at the double space leaves
        // "[Savings]". This proves that the account was still on offer when it was chosen.
        ASSERT_EQ(cat->currentText().trimmed().section("  ", 0, 0), "[Savings]");
        // The other workstation deletes the account meanwhile.
        {
            db::Database other(club->path(), db::OpenMode::Shared);
            DeleteAccount(other, savings);
        }
        prompts.press(ui::Button::Ok);
        // click() returns after the save has been tried and its box answered, so the visibility
        // read next tells whether the editor refused to close.
        d.findChild<QAbstractButton *>(QStringLiteral("cmdSave_0"))->click();
        stayedOpen = d.isVisible();
        // Adds up the transactions of this payee and the split rows naming the deleted account.
        // The sum is 0 only when neither half of the transfer was stored.
        storedWhileRefused = club->scalar("SELECT COUNT(*) FROM ChkTrans WHERE check_desc = 'To savings'").toLongLong()
            + club->scalar("SELECT COUNT(*) FROM ChkSplitTran WHERE cat_ptr = ?", {-savings}).toLongLong();
        // Another category chosen: saved.
        choose(11);
        // No answer is queued for this save, since a valid category must be stored without another
        // box.
        d.findChild<QAbstractButton *>(QStringLiteral("cmdSave_0"))->click();
        // If the second save is refused as well, the editor is closed here, so the modal loop ends
        // and the test fails instead of hanging.
        if (d.isVisible())
            d.reject();
    });
    // Returns only after the editor has closed, so the checks that follow see the final state.
    QTest::keyClick(&r.grid(), Qt::Key_F3);
    EXPECT_EQ(modals.pending(), 0);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(storedWhileRefused, 0);
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.shown()[0].text, TransferAccountGoneMessage(QStringLiteral("[Savings]")));
    EXPECT_TRUE(prompts.shown()[0].text.startsWith(QLatin1String("Account not found\r")));
    const qint32 key = club->scalar("SELECT splittran_ptr FROM ChkTrans WHERE check_desc = 'To savings'").toInt();
    ASSERT_GT(key, 0);
    // One split row: row 1, category 11, amount 40. Nothing of the refused transfer is left beside
    // it.
    EXPECT_EQ(splitRows(key), QStringList{"1:11:40"});
    EXPECT_EQ(money("SELECT cur_balance FROM ChkAccount WHERE acct_no = ?", {checking}), checkingBalance - M(40));
    EXPECT_EQ(BooksFaults(*club), QStringList());
    // The register shows the row saved, with its category.
    EXPECT_EQ(r.model().categoryText(key), "Dues");
}

// The register's Split window's save refuses the same way, storing nothing.
TEST_F(RegisterRaces, TheSplitViewsSaveOfATransferToAnAccountDeletedMeanwhileStoresNothing)
{
    // The transaction as it stood when the view was loaded, handed to the save together with the
    // split rows of the same moment.
    const db::RowImage loaded = ReadChkTransImage(*club, checking, rent);
    GridArray previous;
    gNewChkSplitArray(previous);
    gLoadChkSplitArray(*club, previous, checking, rent);
    // previous stays as loaded and working takes the edit, so the save is given both the old and
    // the new rows.
    GridArray working = previous;
    // Row 2 held category 12 with 20 and becomes a transfer of the same 20, so the split still
    // adds up to 120 and the deleted account is the one thing wrong with it.
    setSplitRow(working, 2, -savings, 0, M(20));
    {
        db::Database other(club->path(), db::OpenMode::Shared);
        DeleteAccount(other, savings);
    }
    // Read after the deletion, so a difference found later can come only from the refused save.
    const QStringList before = splitRows(rent);
    EXPECT_THROW(SaveSplitView(*club, checking, rent, previous, working, loaded), TransferAccountGone);
    EXPECT_EQ(splitRows(rent), before);
    EXPECT_EQ(BooksFaults(*club), QStringList());
}

// Chooses the entry of a drop-down that stands for `ptr`, as a click on it does.
void choose(ui::MultiColumnCombo &box, qint32 ptr)
{
    // Column 1 holds the key, negative for a transfer account. The first match is taken, and a
    // missing entry fails the test instead of leaving an earlier choice in place.
    for (int i = 0; i < box.listCount(); ++i)
        if (box.column(i, 1).toLongLong() == ptr) {
            box.setFocus();
            box.setListIndex(i);
            return;
        }
    ADD_FAILURE() << "no entry for " << ptr;
}

// Each checkbook store, with a category, subcategory or transfer account it
// names deleted at the other workstation between the choice and OK: nothing
// is written, one box names the item as it was chosen, and the window stays
// open with what was typed, for another choice.
TEST_F(RegisterRaces, EveryCheckbookStoreRefusesAnItemDeletedAtAnotherWorkstationAfterItWasChosen)
{
    // Category 14 is an expense and 15 an income, as the windows need them: the entry and split
    // windows take 14, the automatic deposit takes 15.
    club->execute("INSERT INTO ChkCategories (cat_ptr, cat_desc, income_expense) VALUES (14, 'Trophies W2', 'X'), "
                  "(15, 'Gala W2', 'I')");
    club->execute("INSERT INTO ChkSubCategories (sub_ptr, sub_desc) VALUES (22, 'Medals W2')");
    // A member's payment for the automatic deposit to post.
    club->execute("INSERT INTO Family (family_no) VALUES (1)");
    club->execute("INSERT INTO \"Transaction\" (family_no, trans_abbr, credit_amount, debit_amount, entered_date, "
                  "posting_date) VALUES (1, 'D', ?, 0, '2026-03-02 00:00:00', '2026-03-02 00:00:00')",
                  {QVariant::fromValue(M(50))});
    LoadCodeLists(*club);
    gLoadInvSubArray(*club);
    // Returns a function and does no work yet. The connection is opened when that function is
    // called, in the middle of a store's window, and closed before the OK click.
    const auto elsewhere = [this](const QString &sql) {
        return [this, sql] {
            db::Database other(club->path(), db::OpenMode::Shared);
            other.execute(sql);
        };
    };
    // Reads savings when it is called, so it deletes the account of the current round even if that
    // was created anew under another number.
    const auto deleteSavings = [this] {
        db::Database other(club->path(), db::OpenMode::Shared);
        DeleteAccount(other, savings);
    };
    // What a store's window did: whether it stayed open, and what it shows.
    struct Seen
    {
        // The defaults make a run that gives up early fail the checks at the end of the loop.
        bool open = false;
        QString kept;
    };
    // An entry window (F3 or the memorized editor): payee, payment 40, a
    // category and a subcategory chosen, the deletion, then OK.
    const auto entry = [&](QDialog &d, qint32 cat, qint32 sub, const std::function<void()> &act) {
        Seen seen;
        // Shown without a modal loop, so this function can type, delete and click in plain
        // sequence, with no ModalScript.
        d.show();
        auto *payee = d.findChild<QLineEdit *>(QStringLiteral("txtPayee"));
        auto *amount = d.findChild<QLineEdit *>(QStringLiteral("txtAmount_0"));
        const std::array<ui::MultiColumnCombo *, 2> boxes{
            d.findChild<ui::MultiColumnCombo *>(QStringLiteral("cboChkCat_0")),
            d.findChild<ui::MultiColumnCombo *>(QStringLiteral("cboChkCat_1"))};
        // The lambda returns a value, so ASSERT cannot be used in it; the failure is recorded and
        // the function left before a null pointer is used.
        if (!payee || !amount || !boxes[0] || !boxes[1]) {
            ADD_FAILURE() << "entry boxes missing";
            return seen;
        }
        payee->setFocus();
        QTest::keyClicks(payee, QStringLiteral("Trophy order"));
        amount->setFocus();
        amount->selectAll();
        QTest::keyClicks(amount, QStringLiteral("40"));
        choose(*boxes[0], cat);
        choose(*boxes[1], sub);
        // Takes the focus off the subcategory box, so both choices are complete before the
        // deletion happens.
        payee->setFocus();
        act();
        d.findChild<QAbstractButton *>(QStringLiteral("cmdSave_0"))->click();
        seen.open = d.isVisible();
        // Read after the refusal and before reject(), as payee, category and subcategory joined by
        // bars.
        seen.kept = payee->text() + QLatin1Char('|') + boxes[0]->currentText().trimmed() + QLatin1Char('|')
            + boxes[1]->currentText().trimmed();
        d.reject();
        return seen;
    };
    const QString typed = QStringLiteral("Trophy order|Trophies W2  (Expense)|Medals W2");
    struct Store
    {
        const char *name;
        // Runs one window from opening to refusal, calling act between the choice and OK. which is
        // 0 for the category, 1 for the subcategory and 2 for the transfer account.
        std::function<Seen(const std::function<void()> &act, int which)> run;
        // May contain %1, which the loop fills with the current number of the savings account.
        QString written;   // counts what the store would write
        QString kept[3];   // what its window shows afterwards, per deletion
        int deletions = 3; // the category, the subcategory, the transfer account
    };
    // The first two deletions leave the same three texts, since category 14 and subcategory 22 are
    // chosen in both. The third run chooses the savings transfer instead of the category.
    const QString entryKept[3] = {typed, typed, QStringLiteral("Trophy order|[Savings]  (Transfer)|Medals W2")};
    const Store stores[] = {
        {"the check and deposit editor (F3)",
         [&](const std::function<void()> &act, int which) {
             frmChkRegisterAddEdit d(*club, checking, QStringLiteral("B"), 0, QDate(2026, 3, 2));
             return entry(d, which == 2 ? -savings : 14, 22, act);
         },
         QStringLiteral("SELECT COUNT(*) FROM ChkTrans WHERE check_desc = 'Trophy order'"),
         {entryKept[0], entryKept[1], entryKept[2]}},
        {"the memorized transaction editor",
         [&](const std::function<void()> &act, int which) {
             frmChkMemListAddEdit d(*club, checking, QStringLiteral("B"), 0);
             return entry(d, which == 2 ? -savings : 14, 22, act);
         },
         QStringLiteral("SELECT COUNT(*) FROM ChkMemorizedTran WHERE check_desc = 'Trophy order'"),
         {entryKept[0], entryKept[1], entryKept[2]}},
        {"the register's Split window",
         [&](const std::function<void()> &act, int which) {
             Seen seen;
             frmChkRegister &r = openRegister();
             // The register is deleted at the end of each run, so the next deletion starts with a
             // newly loaded one.
             const auto closed = qScopeGuard([this] { delete reg.data(); });
             QTableView &grid = r.grid();
             QTest::mouseClick(
                 grid.viewport(), Qt::LeftButton, {},
                 grid.visualRect(r.model().index(r.model().rowOfKey(rent), RegisterModel::ColPayee)).center());
             ModalScript modals;
             modals.then([&](QDialog &d) {
                 // An unchecked cast: it holds only as long as the first modal window SplitView
                 // opens is the split window.
                 auto &split = static_cast<frmFamTranSplit &>(d);
                 // Row 2 (Supplies, 20.00) takes the item instead.
                 if (which == 1)
                     split.commitCell(2, SplitColSubcat, QStringLiteral("Medals W2"));
                 else
                     split.commitCell(2, SplitColCategory,
                                      which == 2 ? QStringLiteral("Savings") : QStringLiteral("Trophies W2 X"));
                 act();
                 d.findChild<QAbstractButton *>(QStringLiteral("cmdOk"))->click();
                 seen.open = d.isVisible();
                 // Reads the window's own array after the refusal, which shows that the edited row
                 // was neither reset nor cleared.
                 seen.kept = split.InvSub->value(2, SplitColCategory).toString().trimmed() + QLatin1Char('|')
                     + split.InvSub->value(2, SplitColSubcat).toString().trimmed();
                 d.reject();
             });
             // Holds until the scripted reject() closes the split window; seen has been filled in
             // by then.
             r.SplitView();
             EXPECT_EQ(modals.pending(), 0);
             return seen;
         },
         QStringLiteral("SELECT COUNT(*) FROM ChkSplitTran WHERE cat_ptr IN (14, -%1) OR sub_ptr = 22"),
         {QStringLiteral("Trophies W2  (Expense)|Other"), QStringLiteral("Supplies  (Expense)|Medals W2"),
          QStringLiteral("[Savings]|Other")}},
        {"the automatic deposit",
         [&](const std::function<void()> &act, int which) {
             Seen seen;
             // Built before the family is updated, because the facility has to be read from the
             // window's own box. LoadData comes after the update, so that it can find the member's
             // payment.
             frmChkDailyDeposit d(*club, checking);
             // The member's account at the facility the window offers first.
             club->execute("UPDATE Family SET facility_abbr = ?",
                           {d.findChild<ui::MultiColumnCombo *>(QStringLiteral("cboFacility_0"))->value()});
             EXPECT_TRUE(d.LoadData());
             d.show();
             auto *cat = d.findChild<ui::MultiColumnCombo *>(QStringLiteral("cboChkCat_1"));
             if (!cat) {
                 ADD_FAILURE() << "no category box";
                 return seen;
             }
             choose(*cat, 15);
             act();
             d.findChild<QAbstractButton *>(QStringLiteral("cmdPost_0"))->click();
             // A window that is visible but can no longer post would not allow another choice, so
             // the button must be enabled as well.
             seen.open = d.isVisible() && d.findChild<QAbstractButton *>(QStringLiteral("cmdPost_0"))->isEnabled();
             seen.kept = cat->currentText().trimmed();
             return seen;
         },
         QStringLiteral("SELECT COUNT(*) FROM ChkTrans WHERE check_desc = 'Automatic Deposit'"),
         {QStringLiteral("Gala W2")},
         1}, // an income category only
    };
    for (const Store &store : stores) {
        const int deletions = store.deletions;
        for (int which = 0; which < deletions; ++which) {
            SCOPED_TRACE(std::string(store.name) + " " + std::to_string(which));
            // Each deletion on a club that holds the item again.
            club->execute("INSERT OR IGNORE INTO ChkCategories (cat_ptr, cat_desc, income_expense) VALUES "
                          "(14, 'Trophies W2', 'X'), (15, 'Gala W2', 'I')");
            // OR IGNORE puts the row back only if an earlier round deleted it and otherwise leaves
            // it as it is.
            club->execute("INSERT OR IGNORE INTO ChkSubCategories (sub_ptr, sub_desc) VALUES (22, 'Medals W2')");
            // A SELECT 1 that finds no row gives an invalid QVariant, so the account is created
            // again only when it is gone.
            if (!club->scalar("SELECT 1 FROM ChkAccount WHERE acct_no = ?", {savings}).isValid())
                savings = CreateAccount(*club, "Savings", "A", {2026, 1, 1}, M(0));
            // Loaded again after the rows are restored and before the next window is opened.
            gLoadInvSubArray(*club);
            // Built in each round because savings may have a new number: with 8, "-%1" becomes
            // "-8". arg() is skipped where there is no marker, as Qt warns about an argument
            // without a place.
            const QString written =
                store.written.contains(QLatin1String("%1")) ? store.written.arg(savings) : store.written;
            const qint64 before = club->scalar(written).toLongLong();
            // A store with a single deletion loses category 15. The others lose category 14,
            // subcategory 22 or the savings account, in the order of which.
            const std::function<void()> act = deletions == 1 ? elsewhere("DELETE FROM ChkCategories WHERE cat_ptr = 15")
                : which == 0                                 ? elsewhere("DELETE FROM ChkCategories WHERE cat_ptr = 14")
                : which == 1 ? elsewhere("DELETE FROM ChkSubCategories WHERE sub_ptr = 22")
                             : std::function<void()>(deleteSavings);
            // shown() keeps the boxes of the earlier rounds too, so this marks where the current
            // round begins.
            const qsizetype shownBefore = prompts.shown().size();
            prompts.press(ui::Button::Ok);
            const Seen seen = store.run(act, which);
            EXPECT_EQ(club->scalar(written).toLongLong(), before) << "something was written";
            EXPECT_TRUE(seen.open);
            EXPECT_EQ(seen.kept, store.kept[which]);
            const QString expected = deletions == 1 ? GoneReferenceMessage("category", "Gala W2")
                : which == 0                        ? GoneReferenceMessage("category", "Trophies W2")
                : which == 1                        ? GoneReferenceMessage("subcategory", "Medals W2")
                                                    : TransferAccountGoneMessage("[Savings]");
            QStringList boxes;
            for (qsizetype i = shownBefore; i < prompts.shown().size(); ++i)
                boxes << prompts.shown()[i].text;
            // Comparing whole lists demands exactly one box: a missing one, a second one or a
            // wrong item name all fail.
            EXPECT_EQ(boxes, QStringList{expected});
            EXPECT_EQ(BooksFaults(*club), QStringList());
        }
    }
}

} // namespace
} // namespace zt::test
