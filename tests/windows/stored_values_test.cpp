// Every editor that shows stored amounts and dates, opened on stored rows as
// the program opens it and closed by a mouse click on its OK button with
// nothing typed: every amount and date comes back to the database as it was
// stored, the widest amounts, amounts finer than a cent, amounts longer than
// may be typed and dates outside the range a date box takes alike. Typed into
// each box, the widest amounts show whole with their commas and are stored
// exactly; a typed date outside a box's range is still refused.
#include "accounts/ui/account_editor.h"
#include "checkbook/accounts.h"
#include "checkbook/memorized.h"
#include "checkbook/split_array.h"
#include "checkbook/trans_save.h"
#include "checkbook/ui/memorized_editor.h"
#include "checkbook/ui/trans_editor.h"
#include "core/money_text.h"
#include "core/session_state.h"
#include "platform/db/statement.h"
#include "platform/text/date_form.h"
#include "platform/ui/date_box.h"
#include "platform/ui/money_edit.h"
#include "support/user_typing.h"
#include "windows/catalog_fixture.h"

#include <QAbstractButton>
#include <QScopeGuard>

namespace zt::test {

namespace {

// A column an editor shows from its stored rows, and the box it shows it in
// (none where the editor writes the column without a box of its own).
struct Column
{
    const char *table;
    const char *column;
    const char *box;
};

// One editor: how it is opened on the stored rows, its OK button, the
// columns it edits and the stored values they are tried with.
struct Editor
{
    const char *name;
    // Opens the editor over the frame on the stored rows: a catalog entry
    // or, for an editor the catalog opens only to add, as the program
    // opens it on a stored row (the key `seed` gave).
    std::function<QWidget *(frmMDI &, qint32 key)> open;
    const char *ok;
    std::vector<Column> columns;
    std::vector<Money> values;
    // Stores `value` in every column of every stored row (all rows of the
    // tables) and gives the key of the row to open, where the editor needs one.
    std::function<qint32(const Editor &, Money value)> seed;
    bool closesOnOk = true;
};

std::function<QWidget *(frmMDI &, qint32)> fromCatalog(const char *key)
{
    return [key](frmMDI &frame, qint32) { return catalogEntry(QString::fromLatin1(key)).open(frame); };
}

// Every column's stored values, row by row, as the database holds them.
QStringList snapshot(const std::vector<Column> &columns)
{
    QStringList values;
    for (const Column &c : columns) {
        const db::ResultSet rows =
            gDataDB->select(QStringLiteral("SELECT \"%1\" FROM \"%2\" ORDER BY 1")
                                .arg(QString::fromLatin1(c.column), QString::fromLatin1(c.table)));
        for (const QVariantList &row : rows.rows)
            values << QStringLiteral("%1.%2=%3")
                          .arg(QString::fromLatin1(c.table), QString::fromLatin1(c.column),
                               row[0].isNull() ? QStringLiteral("NULL") : row[0].toString());
    }
    return values;
}

qint32 storeInEveryRow(const Editor &editor, const QVariant &value)
{
    for (const Column &c : editor.columns)
        gDataDB->execute(QStringLiteral("UPDATE \"%1\" SET \"%2\" = ?")
                             .arg(QString::fromLatin1(c.table), QString::fromLatin1(c.column)),
                         {value});
    return 0;
}

qint32 storeAmount(const Editor &editor, Money value)
{
    return storeInEveryRow(editor, QVariant::fromValue(value));
}

qint32 firstCheckbookAccount()
{
    qint32 acct =
        gDataDB->scalar(QStringLiteral("SELECT acct_no FROM ChkAccount ORDER BY acct_name, acct_no LIMIT 1")).toInt();
    if (acct == 0)
        acct = checkbook::CreateAccount(*gDataDB, QStringLiteral("Operating"), QStringLiteral("B"), QDate(2024, 9, 1),
                                        Money());
    return acct;
}

qint32 firstExpenseCategory()
{
    return gDataDB->scalar(QStringLiteral("SELECT cat_ptr FROM ChkCategories ORDER BY cat_ptr LIMIT 1")).toInt();
}

// A check for `value` with one category holding all of it, stored by the
// program's own save (the register row, its split and the balances).
qint32 storeCheck(Money value, const QDate &date = QDate(2024, 9, 2))
{
    checkbook::TransInput in;
    in.acctNo = firstCheckbookAccount();
    in.date = date;
    in.checkNumberText = QStringLiteral("123456789"); // longer than the box lets be typed
    in.payee = QStringLiteral("Harbour Pool Authority");
    in.paymentText = PlainAmountText(value);
    in.depositText = QStringLiteral("0");
    checkbook::gNewChkSplitArray(in.splits);
    checkbook::gNewChkSplitArray(in.previous);
    checkbook::setSplitRow(in.splits, 1, firstExpenseCategory(), 0, value);
    return checkbook::SaveTrans(*gDataDB, in, false);
}

QWidget *openCheck(frmMDI &frame, qint32 key)
{
    return new frmChkRegisterAddEdit(*gDataDB, firstCheckbookAccount(), QStringLiteral("B"), key, {}, &frame);
}

const Money kWidest = Money::fromCents(9999999999);
const Money kSubCent = Money::fromRaw(123456);       // 12.3456
const Money kLong = Money::fromCents(12345678912);   // 123,456,789.12: more digits than may be typed
const Money kCommas = Money::fromCents(1234567899);  // 12,345,678.99
const Money kFeeSubCent = Money::fromRaw(123450);    // 12.345
const Money kFeeRoundsUp = Money::fromRaw(99999999); // 9999.9999

std::vector<Editor> editors()
{
    const std::vector<Money> signedValues{kWidest, -kWidest, kSubCent, -kSubCent, kCommas, kLong};
    const std::vector<Money> positiveValues{kWidest, kSubCent, kCommas, kLong};
    std::vector<Editor> list;
    list.push_back({"account editor",
                    fromCatalog("frmFamAddEdit.edit"),
                    "cmdSave_0",
                    {{"Family", "entryfee_escrow", "txtEscrow"}},
                    signedValues,
                    storeAmount});
    list.push_back({"transaction editor",
                    fromCatalog("frmFamAddEditTran.edit"),
                    "cmdSave_0",
                    {{"Transaction", "debit_amount", "txtAmount_0"}, {"Transaction", "credit_amount", "txtAmount_1"}},
                    signedValues,
                    storeAmount});
    // An account that never closed out takes its previous balances as its
    // day-one balances too.
    std::vector<Column> previous, dayOne;
    const char *const prevbal[] = {"prevbal_1", "prevbal_2", "prevbal_3", "prevbal_4", "prevbal_5"};
    const char *const prevbaldayone[] = {"prevbaldayone_1", "prevbaldayone_2", "prevbaldayone_3", "prevbaldayone_4",
                                         "prevbaldayone_5"};
    const char *const boxes[] = {"txtPrevBal_1", "txtPrevBal_2", "txtPrevBal_3", "txtPrevBal_4", "txtPrevBal_5"};
    for (int n = 0; n < 5; ++n) {
        previous.push_back({"Family", prevbal[n], boxes[n]});
        previous.push_back({"Family", prevbaldayone[n], nullptr});
        dayOne.push_back({"Family", prevbaldayone[n], boxes[n]});
    }
    list.push_back({"balances", fromCatalog("frmFamPrevBal"), "cmdSave_0", previous, signedValues, storeAmount});
    list.push_back(
        {"day-one balances", fromCatalog("frmFamPrevBal.history"), "cmdSave_0", dayOne, signedValues, storeAmount});
    list.push_back({"registration preferences",
                    fromCatalog("frmSysRegistration"),
                    "cmdSave_0",
                    {{"OPTIONS", "LSCFee", "MaskEdLSCFee"}, {"OPTIONS", "LSCSeasonalFee", "MaskEdLSCSeasonalFee"}},
                    {kWidest, -kWidest, kSubCent, kFeeSubCent, kFeeRoundsUp, kCommas, kLong},
                    storeAmount});
    // The invoice settings take a trigger of -999.00 to 0.00 and a rate of
    // 0.00 to 25.00 percent: only amounts within those.
    list.push_back({"invoice settings",
                    fromCatalog("frmFacilitySetup"),
                    "cmdSave_0",
                    {{"OPTIONS", "entryfee_trigger", nullptr}},
                    {-kSubCent, Money::fromCents(-99900)},
                    storeAmount,
                    /*closesOnOk=*/false});
    list.push_back({"invoice settings",
                    fromCatalog("frmFacilitySetup"),
                    "cmdSave_0",
                    {{"OPTIONS", "salestax_rate", nullptr}},
                    {Money::fromRaw(82575), Money::fromUnits(25)},
                    storeAmount,
                    /*closesOnOk=*/false});
    // A check and its one split, as the register opens it; the account's
    // balance follows from them.
    list.push_back({"check editor",
                    openCheck,
                    "cmdSave_0",
                    {{"ChkTrans", "debit_amount", "txtAmount_0"},
                     {"ChkTrans", "credit_amount", "txtAmount_1"},
                     {"ChkTrans", "check_number", nullptr},
                     {"ChkTrans", "check_balance", nullptr},
                     {"ChkSplitTran", "split_amount", nullptr},
                     {"ChkAccount", "cur_balance", nullptr}},
                    positiveValues,
                    [](const Editor &, Money value) {
                        gDataDB->execute(QStringLiteral("DELETE FROM ChkTrans"));
                        gDataDB->execute(QStringLiteral("DELETE FROM ChkSplitTran"));
                        return storeCheck(value);
                    }});
    list.push_back({"memorized transaction editor",
                    [](frmMDI &frame, qint32 key) -> QWidget * {
                        return new frmChkMemListAddEdit(*gDataDB, firstCheckbookAccount(), QStringLiteral("B"), key,
                                                        &frame);
                    },
                    "cmdSave_0",
                    {{"ChkMemorizedTran", "debit_amount", "txtAmount_0"},
                     {"ChkMemorizedTran", "credit_amount", "txtAmount_1"},
                     {"ChkMemorizedTran", "split_amt1", nullptr}},
                    positiveValues,
                    [](const Editor &, Money value) {
                        gDataDB->execute(QStringLiteral("DELETE FROM ChkMemorizedTran"));
                        checkbook::MemorizedInput in;
                        in.acctNo = firstCheckbookAccount();
                        in.payee = QStringLiteral("Harbour Pool Authority");
                        in.paymentText = PlainAmountText(value);
                        in.depositText = QStringLiteral("0");
                        checkbook::gNewChkSplitArray(in.splits);
                        checkbook::setSplitRow(in.splits, 1, firstExpenseCategory(), 0, value);
                        return checkbook::SaveMemorized(*gDataDB, in);
                    }});
    return list;
}

class CatalogStoredValues : public CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        startWithNewClub();
        fillClub();
        // An athlete belongs to a facility: the athlete editor saves none without.
        gDataDB->execute(QStringLiteral("UPDATE AthleteZT SET facility_abbr = 'NP'"));
        showMainWindow();
    }

    // Opens the editor, shows it as the active window and gives it; nullptr
    // (a failure) when it does not open.
    QWidget *open(const Editor &editor, qint32 key)
    {
        QWidget *w = editor.open(*window, key);
        if (!w) {
            ADD_FAILURE() << editor.name << " did not open";
            return nullptr;
        }
        w->show();
        w->activateWindow();
        QApplication::setActiveWindow(w);
        settle();
        return w;
    }

    // Clicks the editor's OK button with the mouse and lets it save.
    void clickOk(QWidget &w, const Editor &editor)
    {
        auto *ok = w.findChild<QAbstractButton *>(QString::fromLatin1(editor.ok));
        ASSERT_TRUE(ok) << editor.name << " has no " << editor.ok;
        ASSERT_TRUE(ok->isVisible() && ok->isEnabled()) << editor.name;
        QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
        settle();
        if (editor.closesOnOk) {
            EXPECT_FALSE(w.isVisible()) << editor.name << ": OK did not save; asked "
                                        << looking.asked.join('|').toStdString();
        }
    }

    static void close(QWidget *w)
    {
        if (!w)
            return;
        w->close();
        delete w;
        settle();
    }
};

} // namespace

TEST_F(CatalogStoredValues, APlainOkKeepsEveryStoredAmount)
{
    ui::ScopedPrompter answering(looking);
    for (const Editor &editor : editors()) {
        for (Money value : editor.values) {
            SCOPED_TRACE(std::string(editor.name) + " with " + PlainAmountText(value).toStdString());
            const qint32 key = editor.seed(editor, value);
            const QStringList before = snapshot(editor.columns);
            looking.asked.clear();
            QWidget *w = open(editor, key);
            if (!w)
                continue;
            clickOk(*w, editor);
            close(w);
            EXPECT_EQ(snapshot(editor.columns), before);
            EXPECT_EQ(looking.asked, QStringList()) << "a plain OK asks nothing";
        }
    }
}

TEST_F(CatalogStoredValues, TypedAmountsShowWholeWithCommasAndAreStoredExactly)
{
    ui::ScopedPrompter answering(looking);
    const struct
    {
        const char *typed;
        const char *shown;
        Money stored;
    } typings[] = {
        {"-99999999.99", "-99,999,999.99", -kWidest},
        {"99999999.99", "99,999,999.99", kWidest},
        {"12345678.99", "12,345,678.99", kCommas},
        {"12.345", "12.34", Money::fromCents(1234)}, // what the box shows is what is stored
    };
    for (const Editor &editor : editors()) {
        for (const Column &column : editor.columns) {
            if (!column.box)
                continue;
            for (const auto &t : typings) {
                const bool negative = QByteArray(t.typed).startsWith('-');
                SCOPED_TRACE(std::string(editor.name) + " " + column.box + " typed " + t.typed);
                const qint32 key = editor.seed(editor, Money::fromCents(500));
                QWidget *w = open(editor, key);
                if (!w)
                    continue;
                auto *box = w->findChild<ui::MoneyEdit *>(QString::fromLatin1(column.box));
                if (!box) {
                    ADD_FAILURE() << "no amount box " << column.box;
                    close(w);
                    continue;
                }
                // A box for amounts above 0 drops the minus as it is typed.
                const bool minusDropped = negative && !box->allowedCharacters().contains(QLatin1Char('-'));
                TypeAsUser(*box, QString::fromLatin1(t.typed));
                EXPECT_EQ(box->text(), QString::fromLatin1(t.shown).mid(minusDropped ? 1 : 0));
                clickOk(*w, editor);
                close(w);
                const QStringList after = snapshot({column});
                const Money expected = minusDropped ? -t.stored : t.stored;
                const QString expectedCell =
                    QStringLiteral("%1.%2=%3")
                        .arg(QString::fromLatin1(column.table), QString::fromLatin1(column.column))
                        .arg(expected.raw());
                EXPECT_TRUE(after.contains(expectedCell)) << after.join(' ').toStdString();
            }
        }
    }
}

// The windows that show a stored date in a date box with a range: the date
// stored outside the range, the editor opened on it and OK clicked.
TEST_F(CatalogStoredValues, APlainOkKeepsStoredDatesOutsideTheBoxRange)
{
    ui::ScopedPrompter answering(looking);
    const auto storeDate = [](const Editor &editor, const QDate &date) {
        return storeInEveryRow(editor, QVariant(date));
    };
    const struct
    {
        Editor editor;
        QDate stored;
    } cases[] = {
        // The join date box takes 1960 to 2050; the athlete's other data must still save.
        {{"athlete editor",
          fromCatalog("frmFamAddEditAth.edit"),
          "cmdSave_0",
          {{"AthleteZT", "begin_date", "SSDateStartDate"}},
          {},
          nullptr},
         {1959, 12, 31}},
        {{"transaction editor",
          fromCatalog("frmFamAddEditTran.edit"),
          "cmdSave_0",
          {{"Transaction", "posting_date", "SSDPostingDate"}},
          {},
          nullptr},
         {1959, 12, 31}},
        // Never closed out: the close-out date is the start date too.
        {{"balances",
          fromCatalog("frmFamPrevBal"),
          "cmdSave_0",
          {{"Family", "closeout_date", "SSDateTrans"}, {"Family", "start_date", nullptr}},
          {},
          nullptr},
         {1979, 12, 31}},
        {{"day-one balances",
          fromCatalog("frmFamPrevBal.history"),
          "cmdSave_0",
          {{"Family", "start_date", "SSDateTrans"}},
          {},
          nullptr},
         {2050, 6, 30}},
        {{"registration preferences",
          fromCatalog("frmSysRegistration"),
          "cmdSave_0",
          {{"OPTIONS", "RegDate", "SSDRegistration"}},
          {},
          nullptr},
         {2050, 6, 30}},
        {{"registration form",
          fromCatalog("frmRegis"),
          "cmdSave_0",
          {{"AthleteZT", "reg_date", "SSDateCombo1"}},
          {},
          nullptr},
         {2050, 6, 30}},
        {{"check editor", openCheck, "cmdSave_0", {{"ChkTrans", "check_date", "SSDPostingDate"}}, {}, nullptr},
         {1959, 12, 31}},
    };
    for (const auto &c : cases) {
        const Editor &editor = c.editor;
        SCOPED_TRACE(std::string(editor.name) + " with " + c.stored.toString(Qt::ISODate).toStdString());
        qint32 key = 0;
        if (QByteArray(editor.columns.front().table) == "ChkTrans") {
            gDataDB->execute(QStringLiteral("DELETE FROM ChkTrans"));
            gDataDB->execute(QStringLiteral("DELETE FROM ChkSplitTran"));
            key = storeCheck(kSubCent, c.stored);
        } else {
            storeDate(editor, c.stored);
        }
        const QStringList before = snapshot(editor.columns);
        looking.asked.clear();
        QWidget *w = open(editor, key);
        if (!w)
            continue;
        auto *box = w->findChild<ui::DateBox *>(QString::fromLatin1(editor.columns.front().box));
        ASSERT_TRUE(box) << editor.columns.front().box;
        EXPECT_EQ(box->text(), FormatShortDate(c.stored)) << "the stored date shows as stored";
        clickOk(*w, editor);
        close(w);
        EXPECT_EQ(snapshot(editor.columns), before);
        EXPECT_FALSE(looking.asked.join('|').contains(QStringLiteral("is not a valid date")))
            << looking.asked.join('|').toStdString();

        // Typed, the same date is held to the range: refused, and nothing saved.
        w = open(editor, key);
        if (!w)
            continue;
        box = w->findChild<ui::DateBox *>(QString::fromLatin1(editor.columns.front().box));
        ASSERT_TRUE(box);
        const QString typed = FormatShortDate(c.stored.addDays(-1));
        looking.asked.clear();
        TypeAsUser(*box, typed);
        EXPECT_TRUE(looking.asked.join('|').contains(QStringLiteral("is not a valid date")))
            << looking.asked.join('|').toStdString();
        close(w);
        EXPECT_EQ(snapshot(editor.columns), before);
    }
}

// The balances of an account that has never closed out: no close-out date to
// show, and Accept with the date box left empty keeps the account's start date.
TEST_F(CatalogStoredValues, BalancesLeftWithoutACloseOutDateKeepTheStartDate)
{
    ui::ScopedPrompter answering(looking);
    gDataDB->execute(QStringLiteral("UPDATE Family SET closeout_date = NULL, start_date = ?"), {QDate(2010, 1, 4)});
    gDataDB->execute(QStringLiteral("DELETE FROM History"));
    const Editor editor{"balances",  fromCatalog("frmFamPrevBal"),
                        "cmdSave_0", {{"Family", "start_date", nullptr}, {"Family", "closeout_date", nullptr}},
                        {},          nullptr};
    const QStringList before = snapshot(editor.columns);
    QWidget *w = open(editor, 0);
    ASSERT_TRUE(w);
    auto *box = w->findChild<ui::DateBox *>(QStringLiteral("SSDateTrans"));
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->text().isEmpty());
    clickOk(*w, editor);
    close(w);
    EXPECT_EQ(snapshot(editor.columns), before);
}

// Every amount box of every window of the catalog takes the widest amounts
// typed and shows them whole with their commas (a box for amounts above 0
// drops the minus as it is typed).
TEST_F(CatalogStoredValues, EveryAmountBoxTakesTheWidestAmounts)
{
    ui::ScopedPrompter answering(looking);
    int boxes = 0;
    for (const WindowEntry &entry : windowCatalog()) {
        SCOPED_TRACE(entry.key.toStdString());
        const QString openPath = gDBPath;
        const auto restorePath = qScopeGuard([&] { gDBPath = openPath; });
        openAndLook(entry, [&](QWidget &w) {
            for (ui::MoneyEdit *box : w.findChildren<ui::MoneyEdit *>()) {
                if (!box->isVisible() || !box->isEnabled() || box->isReadOnly())
                    continue;
                SCOPED_TRACE(box->objectName().toStdString());
                ++boxes;
                const QString shown = box->text();
                const bool takesMinus = box->allowedCharacters().contains(QLatin1Char('-'));
                const std::pair<const char *, const char *> typings[] = {{"-99999999.99", "-99,999,999.99"},
                                                                         {"99999999.99", "99,999,999.99"},
                                                                         {"12345678.99", "12,345,678.99"}};
                for (const auto &[typed, shownAfter] : typings) {
                    TypeAsUser(*box, QString::fromLatin1(typed));
                    QString expected = QString::fromLatin1(shownAfter);
                    if (!takesMinus)
                        expected.remove(QLatin1Char('-'));
                    EXPECT_EQ(box->text(), expected) << typed;
                }
                box->setText(shown);
            }
        });
    }
    EXPECT_GT(boxes, 0);
}

} // namespace zt::test
