// A checkbook account or a category added at another workstation after this
// one read its code lists, with a transaction that names it: the register,
// its editor and the transaction list printed here name it as the club
// holds it, not as "Other".
#include "books_fixture.h"
#include "checkbook/accounts.h"
#include "checkbook/reports/transaction_list.h"
#include "checkbook/ui/register_window.h"
#include "platform/prompt/scripted_prompter.h"
#include "platform/ui/multi_column_combo.h"
#include "support/modal_script.h"

#include <QAbstractButton>
#include <QPointer>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>

namespace zt::test {
namespace {

using namespace checkbook;

enum class Added {
    Account,
    Category,
};

class CodesAddedElsewhere : public BooksFixture, public ::testing::WithParamInterface<Added>
{
protected:
    void SetUp() override
    {
        BooksFixture::SetUp();
        reopenShared();
        checking = CreateAccount(*club, "Club Checking", "B", {2026, 1, 1}, M(1000));
        gLoadInvSubArray(*club);
        save(checking, {2026, 2, 1}, "Bake sale", 0, 120, splits({{11, 120}}));
    }
    void TearDown() override
    {
        EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join("; ").toStdString();
        BooksFixture::TearDown();
    }

    // The other workstation adds the code and a payment of 75.00 that names
    // it; returns the payment's key. Its own lists are its own: this
    // workstation's are not read again by what it does.
    qint32 addElsewhere(Added added)
    {
        CodeMissReader *const ours = gCodeMissReader;
        gCodeMissReader = nullptr;
        const auto restore = qScopeGuard([&] { gCodeMissReader = ours; });
        db::Database other(club->path(), db::OpenMode::Shared);
        TransInput in;
        in.acctNo = checking;
        in.date = QDate(2026, 2, 3);
        in.paymentText = QStringLiteral("75.00");
        in.depositText = QStringLiteral("0.00");
        gNewChkSplitArray(in.splits);
        if (added == Added::Account) {
            const qint32 savings = CreateAccount(other, "Club Savings", "A", {2026, 1, 1}, M(0));
            in.payee = QStringLiteral("To savings");
            setSplitRow(in.splits, 1, -savings, 0, M(75));
        } else {
            other.execute("INSERT INTO ChkCategories (cat_desc, income_expense) VALUES ('Trophies', 'X')");
            const qint32 cat = qint32(other.lastInsertRowId());
            other.execute("INSERT INTO ChkSubCategories (sub_desc) VALUES ('Engraving')");
            const qint32 sub = qint32(other.lastInsertRowId());
            in.payee = QStringLiteral("Medal shop");
            setSplitRow(in.splits, 1, cat, sub, M(75));
        }
        return SaveTrans(other, in, true);
    }

    ui::ScriptedPrompter prompts;
    ui::ScopedPrompter scoped{prompts};
    qint32 checking = 0;
};

TEST_P(CodesAddedElsewhere, TheRegisterItsEditorAndTheTransactionListNameIt)
{
    const Added added = GetParam();
    const QString cell = added == Added::Account ? "[Club Savings]" : "Trophies:Engraving";
    const QString picked = added == Added::Account ? "[Club Savings]  (Transfer)" : "Trophies  (Expense)";

    QPointer<frmChkRegister> reg = new frmChkRegister(*club, checking);
    const auto closed = qScopeGuard([&reg] { delete reg.data(); });
    ASSERT_TRUE(reg->IsLoaded());
    reg->resize(1000, 600);
    reg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(reg));

    const qint32 payment = addElsewhere(added);
    ASSERT_TRUE(reg->GetTrans());
    const int row = reg->model().rowOfKey(payment);
    ASSERT_GE(row, 0);
    // The cell as the grid draws it: asked for in the club just after the
    // drawing, then drawn with the name.
    QTableView &grid = reg->grid();
    grid.viewport()->repaint();
    const auto shownCell = [&] { return reg->model().index(row, RegisterModel::ColCategory).data().toString(); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownCell() == cell; }, 5000)) << shownCell().toStdString();
    EXPECT_EQ(reg->model().categoryText(payment), cell);

    // F4 on the row: the editor's category shows it.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.visualRect(grid.model()->index(row, RegisterModel::ColPayee)).center());
    ASSERT_EQ(reg->CurrTransPtr(), payment);
    QString shown;
    ModalScript modals;
    modals.then([&](QDialog &d) {
        auto *combo = d.findChild<ui::MultiColumnCombo *>(QStringLiteral("cboChkCat_0"));
        ASSERT_NE(combo, nullptr);
        shown = combo->currentText();
        if (added == Added::Category) {
            auto *sub = d.findChild<ui::MultiColumnCombo *>(QStringLiteral("cboChkCat_1"));
            ASSERT_NE(sub, nullptr);
            shown += ':' + sub->currentText();
        }
        d.reject();
    });
    QTest::keyClick(&grid, Qt::Key_F4);
    EXPECT_EQ(modals.pending(), 0);
    EXPECT_EQ(shown, added == Added::Account ? picked : picked + ":Engraving");

    // The transaction list printed from the register names it too.
    ChkReportChoice choice;
    choice.acctNo = checking;
    choice.from = QDate(2026, 1, 1);
    choice.to = QDate(2026, 12, 31);
    QStringList listed;
    for (const TransListRow &r : BuildTransactionList(*club, choice))
        listed << r.payee + ' ' + r.catName;
    EXPECT_TRUE(listed.contains((added == Added::Account ? "To savings " : "Medal shop ") + cell))
        << listed.join("; ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Codes, CodesAddedElsewhere, ::testing::Values(Added::Account, Added::Category),
                         [](const ::testing::TestParamInfo<Added> &param) {
                             return std::string(param.param == Added::Account ? "CheckbookAccount" : "Category");
                         });

} // namespace
} // namespace zt::test
