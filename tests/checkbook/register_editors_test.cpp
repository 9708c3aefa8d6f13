// The editors the register opens on a row that another workstation changed
// after the register read it: a deposit of 120.00 for Dues, its amount or
// its category changed elsewhere before the editor opens or while it is
// open. The editor shows the row as the club holds it when it opens, and OK
// stores exactly the lines it showed; a row changed while it was open is
// not written over (the edit-conflict box says so).
#include "books_fixture.h"
#include "checkbook/accounts.h"
#include "checkbook/ui/register_window.h"
#include "checkbook/ui/trans_editor.h"
#include "core/edit_conflict.h"
#include "core/money_text.h"
#include "platform/prompt/scripted_prompter.h"
#include "platform/ui/multi_column_combo.h"
#include "support/modal_script.h"
#include "transactions/transaction_store.h"
#include "transactions/ui/split_dialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>

#include <tuple>

namespace zt::test {
namespace {

using namespace checkbook;

enum class Editor {
    Split,
    Edit
};
enum class Change {
    Amount,
    Category
};
enum class When {
    BeforeOpening,
    WhileOpen
};

class RegisterEditors : public BooksFixture, public ::testing::WithParamInterface<std::tuple<Editor, Change, When>>
{
protected:
    void SetUp() override
    {
        BooksFixture::SetUp();
        reopenShared();
        checking = CreateAccount(*club, "Club Checking", "B", {2026, 1, 1}, M(1000));
        gLoadInvSubArray(*club);
        deposit = save(checking, {2026, 2, 1}, "Bake sale", 0, 120, splits({{11, 120}}));
    }
    void TearDown() override
    {
        EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join("; ").toStdString();
        EXPECT_EQ(prompts.pending(), 0) << "answers scripted but never asked for";
        BooksFixture::TearDown();
    }

    // The other workstation: 125.00 in place of 120.00, or Rent in place of Dues.
    void changeElsewhere(Change change)
    {
        db::Database other(club->path(), db::OpenMode::Shared);
        if (change == Change::Amount) {
            other.execute("UPDATE ChkTrans SET credit_amount = ? WHERE splittran_ptr = ?",
                          {QVariant::fromValue(M(125)), deposit});
            other.execute("UPDATE ChkSplitTran SET split_amount = ? WHERE splittran_ptr = ?",
                          {QVariant::fromValue(M(125)), deposit});
            gUpdateChkRegBalances(other, checking, 0);
        } else {
            other.execute("UPDATE ChkSplitTran SET cat_ptr = 13 WHERE splittran_ptr = ?", {deposit});
        }
    }

    // The deposit as stored: its amount, then each split as "category amount".
    QStringList stored()
    {
        QStringList out{FormatMoney(money("SELECT credit_amount FROM ChkTrans WHERE splittran_ptr = ?", {deposit}))};
        const db::ResultSet rs = club->select(
            "SELECT cat_ptr, split_amount FROM ChkSplitTran WHERE splittran_ptr = ? ORDER BY split_order", {deposit});
        for (const QVariantList &r : rs.rows)
            out << name(r[0].toInt()) + QLatin1Char(' ') + FormatMoney(Money::fromRaw(r[1].toLongLong()));
        return out;
    }
    static QString name(qint32 cat)
    {
        switch (cat) {
        case 11: return QStringLiteral("Dues");
        case 12: return QStringLiteral("Supplies");
        case 13: return QStringLiteral("Rent");
        default: return QStringLiteral("Other");
        }
    }
    template <class T> static T *child(QWidget &w, const QString &objectName)
    {
        T *c = w.findChild<T *>(objectName);
        EXPECT_NE(c, nullptr) << objectName.toStdString();
        return c;
    }
    static QString text(QWidget &w, const QString &objectName)
    {
        auto *label = child<QLabel>(w, objectName);
        return label ? label->text().trimmed() : QString();
    }
    // A category as the editors show it, without its income or expense mark.
    static QString bare(const QString &category) { return category.section(QStringLiteral("  ("), 0, 0).trimmed(); }

    // The register shown and active, the row of `key` clicked.
    static void showOn(frmChkRegister &reg, qint32 key)
    {
        ASSERT_TRUE(reg.IsLoaded());
        ASSERT_TRUE(ShowActive(reg));
        QTableView &grid = reg.grid();
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                          grid.visualRect(grid.model()->index(reg.model().rowOfKey(key), 2)).center());
        ASSERT_EQ(reg.CurrTransPtr(), key);
    }

    ui::ScriptedPrompter prompts;
    ui::ScopedPrompter scoped{prompts};
    qint32 checking = 0;
    qint32 deposit = 0;
};

TEST_P(RegisterEditors, TheEditorShowsTheClubsRowAndStoresTheLinesItShowed)
{
    const auto [editor, change, when] = GetParam();
    QPointer<frmChkRegister> reg = new frmChkRegister(*club, checking);
    const auto closed = qScopeGuard([&reg] { delete reg.data(); });
    ASSERT_NO_FATAL_FAILURE(showOn(*reg, deposit));
    QTableView &grid = reg->grid();

    if (when == When::BeforeOpening)
        changeElsewhere(change);
    // What the editor shows as it opens, what it shows when OK is pressed
    // (the deposit's amount, then its lines).
    QStringList opened, accepted;
    const QString amountThen = change == Change::Amount && when == When::BeforeOpening ? "125.00" : "120.00";
    const QString categoryThen = change == Change::Category && when == When::BeforeOpening ? "Rent" : "Dues";
    ModalScript modals;
    if (editor == Editor::Split)
        prompts.press(ui::Button::Yes); // the total does not equal the amount: Proceed anyway ?
    if (when == When::WhileOpen)
        prompts.press(ui::Button::Ok); // the edit-conflict box
    if (editor == Editor::Split) {
        // The line shown is cut to 100.00, the difference left uncategorised.
        modals.then([&](QDialog &d) {
            d.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
            auto *lines = child<QTableView>(d, "TDBGridDesc");
            const auto shown = [&] {
                QStringList out{text(d, "lblAmount_0")};
                for (int r = 0; r < lines->model()->rowCount(); ++r) {
                    const QString amount = lines->model()->index(r, SplitColAmount).data().toString().trimmed();
                    if (amount != QLatin1String("0.00"))
                        out << bare(lines->model()->index(r, SplitColCategory).data().toString()) + ' ' + amount;
                }
                const QString difference = text(d, "lblAmount_2");
                if (difference != QLatin1String("0.00"))
                    out << QStringLiteral("Other ") + difference;
                return out;
            };
            opened = shown();
            if (when == When::WhileOpen)
                changeElsewhere(change);
            // A double click in the first line's amount, through the window as a real mouse's.
            QTest::mouseDClick(
                d.windowHandle(), Qt::LeftButton, {},
                lines->viewport()->mapTo(&d, lines->visualRect(lines->model()->index(0, SplitColAmount)).center()));
            QWidget *box = QApplication::focusWidget();
            ASSERT_TRUE(box && lines->viewport()->isAncestorOf(box)) << "no cell editor has the focus";
            QTest::keyClicks(box, "100");
            QTest::keyClick(box, Qt::Key_Return);
            QCoreApplication::processEvents();
            accepted = shown();
            child<QAbstractButton>(d, "cmdOk")->click();
        });
        reg->findChild<QAction *>(QStringLiteral("mnuSplitCat"))->trigger();
    } else {
        // A note typed, then OK.
        modals.then([&](QDialog &d) {
            const auto shown = [&] {
                const QString amount = child<QLineEdit>(d, "txtAmount_1")->text().trimmed();
                return QStringList{amount,
                                   bare(child<ui::MultiColumnCombo>(d, "cboChkCat_0")->currentText()) + ' ' + amount};
            };
            opened = shown();
            if (when == When::WhileOpen)
                changeElsewhere(change);
            auto *note = child<QLineEdit>(d, "txtNote");
            note->setFocus();
            QTest::keyClicks(note, "counted twice");
            accepted = shown();
            child<QAbstractButton>(d, "cmdSave_0")->click();
            if (d.isVisible()) // refused: the user closes the editor
                d.reject();
        });
        QTest::keyClick(&grid, Qt::Key_F4);
    }
    ASSERT_FALSE(reg.isNull());
    EXPECT_EQ(modals.pending(), 0);

    // The editor opened on the club's row, not the register's.
    EXPECT_EQ(opened, (QStringList{amountThen, categoryThen + ' ' + amountThen}));
    if (when == When::BeforeOpening) {
        // OK stored exactly what the editor showed.
        EXPECT_EQ(stored(), accepted);
    } else {
        // The row changed while the editor was open: the other workstation's row stands.
        // The box says what the user sees: the editor showing the stored
        // row, or, the split window having closed, the register.
        const QString told = editor == Editor::Edit ? RowChangedMessage(QStringLiteral("check or deposit"))
                                                    : frmChkRegister::splitChangedMessage();
        EXPECT_TRUE(prompts.shown().size() >= 1 && prompts.shown().last().text == told)
            << (prompts.shown().isEmpty() ? std::string() : prompts.shown().last().text.toStdString());
        const QString amountNow = change == Change::Amount ? "125.00" : "120.00";
        EXPECT_EQ(stored(), (QStringList{amountNow, (change == Change::Category ? "Rent " : "Dues ") + amountNow}));
    }
    EXPECT_TRUE(BooksFaults(*club).isEmpty()) << BooksFaults(*club).join("; ").toStdString();
    // The register shows the row as stored, also after an editor that told
    // of the other workstation's change was closed without a save.
    const int row = reg->model().rowOfKey(deposit);
    ASSERT_GE(row, 0);
    EXPECT_EQ(reg->model().index(row, RegisterModel::ColDeposit).data().toString(), stored().first());
    EXPECT_EQ(reg->model().index(row, RegisterModel::ColCategory).data().toString(), stored().at(1).section(' ', 0, 0));
}

// Delete warns of a cleared row by what the club holds when F7 is pressed:
// cleared or uncleared at another workstation after the register read it.
TEST_F(RegisterEditors, DeleteWarnsOfAClearedRowAsTheClubHoldsItNow)
{
    const QString warning = QStringLiteral("Warning!\rCleared check/deposit will be deleted.\r"
                                           "This changes the beginning balance on the next bank reconciliation.\r\r"
                                           "Proceed with deletion ?");
    const auto beginBalance = [&] {
        return money("SELECT begin_balance FROM ChkAccount WHERE acct_no = ?", {checking});
    };
    for (const bool clearedElsewhere : {true, false}) {
        SCOPED_TRACE(clearedElsewhere ? "cleared elsewhere" : "uncleared elsewhere");
        const qint32 row = save(checking, {2026, 2, 2}, "Car wash", 0, 80, splits({{11, 80}}));
        club->execute("UPDATE ChkTrans SET check_stat = ? WHERE splittran_ptr = ?",
                      {clearedElsewhere ? QString() : QStringLiteral("C"), row});
        QPointer<frmChkRegister> reg = new frmChkRegister(*club, checking);
        const auto closed = qScopeGuard([&reg] { delete reg.data(); });
        ASSERT_NO_FATAL_FAILURE(showOn(*reg, row));
        QTableView &grid = reg->grid();
        {
            db::Database other(club->path(), db::OpenMode::Shared);
            other.execute("UPDATE ChkTrans SET check_stat = ? WHERE splittran_ptr = ?",
                          {clearedElsewhere ? QStringLiteral("C") : QString(), row});
        }
        const Money before = beginBalance();
        const qsizetype shown = prompts.shown().size();
        prompts.press(ui::Button::Yes); // Delete selected check/deposit ?
        if (clearedElsewhere)
            prompts.press(ui::Button::No); // the warning: nothing is deleted
        QTest::keyClick(&grid, Qt::Key_F7);
        const bool warned = prompts.shown().size() > shown + 1 && prompts.shown().at(shown + 1).text == warning;
        EXPECT_EQ(warned, clearedElsewhere);
        EXPECT_EQ(club->scalar("SELECT COUNT(*) FROM ChkTrans WHERE splittran_ptr = ?", {row}).toInt(),
                  clearedElsewhere ? 1 : 0);
        EXPECT_EQ(beginBalance(), before);
        EXPECT_TRUE(BooksFaults(*club).isEmpty()) << BooksFaults(*club).join("; ").toStdString();
        if (clearedElsewhere) // left for the next case's own row
            club->execute("UPDATE ChkTrans SET check_stat = NULL WHERE splittran_ptr = ?", {row});
    }
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<Editor, Change, When>> &c)
{
    static const char *const editors[] = {"Split", "F4"};
    static const char *const changes[] = {"AmountChanged", "CategoryChanged"};
    static const char *const whens[] = {"BeforeOpening", "WhileOpen"};
    return std::string(editors[int(std::get<0>(c.param))]) + "_" + changes[int(std::get<1>(c.param))] + "_"
        + whens[int(std::get<2>(c.param))];
}

INSTANTIATE_TEST_SUITE_P(ChangedElsewhere, RegisterEditors,
                         ::testing::Combine(::testing::Values(Editor::Split, Editor::Edit),
                                            ::testing::Values(Change::Amount, Change::Category),
                                            ::testing::Values(When::BeforeOpening, When::WhileOpen)),
                         caseName);

} // namespace
} // namespace zt::test
