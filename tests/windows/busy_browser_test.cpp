// The account browser's two lists while another workstation keeps every
// reader out (window_busy_waits): the account list moved by a letter, by
// Find and by a row change whose read of the lower list is kept out, the
// box answered Ignore and Abort, in each view of the lower list. The account
// highlighted and the rows under it belong together at every moment: every
// athlete, current transaction and history row shown is the highlighted
// account's (or the list shows nothing while its rows cannot be read), and
// once the other workstation is done the highlighted account's own rows are
// there without another box.
#include "accounts/ui/account_browser.h"
#include "core/session_state.h"
#include "platform/db/transaction.h"
#include "platform/grid/frozen_columns_view.h"
#include "platform/grid/keyed_query_model.h"
#include "windows/busy_commands.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QThread>

namespace zt::test {
namespace {

// Answers the lock's box with `answer` and Find's question with `findText`;
// every other box as a user who only looks.
class BrowserAnswers final : public ui::Prompter
{
public:
    ui::Button message(const ui::MessageRequest &request) override
    {
        said << request.text;
        if (isBusyBox(request.text)) {
            ++busyBoxes;
            return answer;
        }
        return looking.message(request);
    }
    std::optional<QString> input(const ui::InputRequest &request) override
    {
        said << request.prompt;
        return findText;
    }
    std::optional<QString> file(const ui::FileRequest &) override { return std::nullopt; }
    std::optional<QString> folder(const ui::FolderRequest &) override { return std::nullopt; }

    ui::Button answer = ui::Button::Ignore;
    QString findText = QStringLiteral("G");
    QStringList said;
    int busyBoxes = 0;
    LookingPrompter looking;
};

struct Move
{
    const char *name;
    std::function<void(frmFamily &)> act;
};

const Move kMoves[] = {
    {"letter G", [](frmFamily &b) { clickOn(b, "cmdLetter_6"); }},
    {"Find G", [](frmFamily &b) { clickOn(b, "SSCTool_4"); }},
    {"row change by Down", [](frmFamily &b) { QTest::keyClick(b.familyGrid().frozenView(), Qt::Key_Down); }},
};

struct View
{
    const char *name;
    const char *item; // the browser's menu item that shows it
    int type;
};

const View kViews[] = {
    {"athletes", "mnuAthletes", 0},
    {"current transactions", "mnuTransactions", 1},
    {"history", "mnuHistory", 2},
};

// The account of each row the lower list shows.
QList<qint64> lowerAccounts(const frmFamily &b)
{
    QList<qint64> accounts;
    const KeyedQueryModel &lower = b.lowerModel();
    for (int r = 0; r < lower.rowCount(); ++r)
        accounts << lower.searchValue(r, b.ViewType() == 0 ? 1 : 0).toLongLong();
    return accounts;
}

qint64 accountOf(const char *lastName)
{
    return gDataDB
        ->scalar(QStringLiteral("SELECT family_no FROM Family WHERE primary_lastname = ?"), {QLatin1String(lastName)})
        .toLongLong();
}

qint64 highlighted(const frmFamily &b)
{
    return b.familyRow() < 0 ? 0 : b.familyModel().key(b.familyRow());
}

// The highlighted account is the current one, every row under it is its
// own, and the commands of the lower list act on a row shown.
void expectTogether(const frmFamily &b, const char *when)
{
    SCOPED_TRACE(when);
    const qint64 account = highlighted(b);
    EXPECT_EQ(gCurAccount, account) << "the commands act on another account than the one highlighted";
    for (const qint64 shown : lowerAccounts(b))
        EXPECT_EQ(shown, account) << "a row of another account under the highlighted one";
    if (b.ViewType() == 0 && gCurAthlete != 0) {
        EXPECT_GE(b.lowerModel().rowOfKey(gCurAthlete), 0) << "the current athlete is not one shown";
    }
    if (b.ViewType() != 0) {
        const auto *caption = b.findChild<QLabel *>(QStringLiteral("lblLowerCaption"));
        const QString number = b.familyModel().field(b.familyRow(), QStringLiteral("acct_no")).toString();
        EXPECT_TRUE(caption->text().endsWith(QLatin1String("# ") + number)) << caption->text().toStdString();
    }
}

} // namespace

class CatalogBusyWaitsBrowser : public CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        startWithNewClub();
        fillAccounts();
        openClubForTwoWorkstations();
        showMainWindow();
        gDataDB->setBusyTimeout(kBusyWaitMs);
        cancelling.emplace([](QDialog &) { return int(QDialog::Rejected); });
    }
    void TearDown() override
    {
        cancelling.reset();
        CatalogTest::TearDown();
    }

    // Abbott (first in the list, two athletes), Garcia (first under G) and
    // Moreno, each with postings current and in history.
    static void fillAccounts()
    {
        db::Database &club = *gDataDB;
        db::Transaction write(club);
        club.execute(QStringLiteral("INSERT INTO PoolCodes (pool_abbr, pool_name, pool_returnaddrname) "
                                    "VALUES ('NP', 'North Pool', 'Harbour Swim Club North')"));
        const struct
        {
            int acct;
            const char *last;
            int athletes;
        } accounts[] = {{1, "Abbott", 2}, {7, "Garcia", 1}, {9, "Moreno", 1}};
        for (const auto &a : accounts) {
            club.execute(QStringLiteral("INSERT INTO Family (acct_no, primary_lastname, primary_firstname1, "
                                        "primary_city, facility_abbr) VALUES (?, ?, 'Robin', 'Portland', 'NP')"),
                         {a.acct, QString::fromLatin1(a.last)});
            const qint64 family = club.lastInsertRowId();
            for (int i = 0; i < a.athletes; ++i)
                club.execute(QStringLiteral("INSERT INTO AthleteZT (family_no, last_name, first_name, ath_sex, "
                                            "birth_date, ath_Age) VALUES (?, ?, ?, 'F', ?, 12)"),
                             {family, QString::fromLatin1(a.last),
                              i == 0 ? QStringLiteral("Sam") : QStringLiteral("Jo"), QDate(2012, 4, 3)});
            for (const char *table : {"\"Transaction\"", "History"})
                club.execute(QStringLiteral("INSERT INTO %1 (family_no, trans_abbr, posting_date, debit_amount, "
                                            "credit_amount, trans_description, entered_date) "
                                            "VALUES (?, 'D', ?, ?, ?, 'Dues', ?)")
                                 .arg(QLatin1String(table)),
                             {family, QDate(2024, 9, 1), QVariant::fromValue(Money::fromCents(12500)),
                              QVariant::fromValue(Money()), QDate(2024, 9, 1)});
        }
        write.commit();
        // The browser's facility filter reads the facilities again.
        GetPools(club);
    }

    std::optional<ui::ScopedModalDriver> cancelling;
};

TEST_F(CatalogBusyWaitsBrowser, TheHighlightedAccountAndTheRowsUnderItBelongTogether)
{
    for (const View &view : kViews)
        for (const Move &move : kMoves)
            for (const ui::Button answer : {ui::Button::Ignore, ui::Button::Abort}) {
                SCOPED_TRACE(std::string(view.name) + ", " + move.name + ", "
                             + (answer == ui::Button::Ignore ? "Ignore" : "Abort"));
                gCurAccount = gCurAthlete = gCurTransaction = 0;
                BrowserAnswers answers;
                answers.answer = answer;
                const ui::ScopedPrompter answering(answers);
                openAndLook(catalogEntry(QStringLiteral("frmFamily")), [&](QWidget &w) {
                    auto &browser = static_cast<frmFamily &>(w);
                    listsRead(w);
                    auto *item = w.findChild<QAction *>(QLatin1String(view.item));
                    ASSERT_NE(item, nullptr);
                    item->trigger();
                    settle();
                    ASSERT_EQ(browser.ViewType(), view.type);
                    ASSERT_EQ(highlighted(browser), accountOf("Abbott"))
                        << browser.familyRow() << " of " << browser.familyModel().rowCount() << " " << gCurAccount;
                    ASSERT_EQ(lowerAccounts(browser).size(), view.type == 0 ? 2 : 1);
                    expectTogether(browser, "with the club free");
                    {
                        OtherWorkstation holder(gDataDB->path(), OtherWorkstation::KeepingReadersOut,
                                                std::chrono::seconds(30));
                        move.act(browser);
                        settle();
                        EXPECT_EQ(answers.busyBoxes, 1) << answers.said.join(QLatin1String(" | ")).toStdString();
                        expectTogether(browser, "the other workstation still there");
                        // Held on for a try or two of the browser's own to read what it lacks.
                        QElapsedTimer holding;
                        holding.start();
                        while (holding.elapsed() < 2 * KeyedQueryModel::kKeptOutRetryMs) {
                            QApplication::processEvents();
                            QThread::msleep(20);
                        }
                        expectTogether(browser, "the other workstation still there, a moment later");
                    }
                    // Once the other workstation is done the highlighted
                    // account's own rows are read, without a box.
                    const int asked = answers.busyBoxes;
                    EXPECT_TRUE(runEventsUntil([&] {
                        const QList<qint64> shown = lowerAccounts(browser);
                        return !shown.isEmpty() && shown.first() == highlighted(browser);
                    })) << "the highlighted account's rows are not read once the club is free";
                    expectTogether(browser, "the other workstation done");
                    EXPECT_EQ(answers.busyBoxes, asked) << "asked once the club was free";
                    EXPECT_TRUE(highlighted(browser) == accountOf("Abbott")
                                || highlighted(browser) == accountOf("Garcia"))
                        << "highlighted account " << highlighted(browser);
                });
            }
}

} // namespace zt::test
