// Every window whose store names a code of the club (an invoice category, a
// facility, a group or subgroup), with that code chosen in the window and
// then deleted at another workstation (a second connection to the same club
// file) before the store: nothing is written, one box names the code as it
// was chosen, and the window stays open with everything typed, so that
// another code can be chosen. A store is one row of the table below.
#include "core/gone_reference_message.h"
#include "import/entry_fees/ui/entry_fee_windows.h"
#include "interchange/interchange_builder.h"
#include "platform/ui/multi_column_combo.h"
#include "transactions/transaction_store.h"
#include "windows/busy_commands.h"
#include "windows/record_windows.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeView>

namespace zt::test {

namespace {

// The row of the named drop-down whose code is `code`, chosen as a user does:
// a click opens the list, the keys go to the row, Return takes it.
void chooseCode(QWidget &w, const char *name, const QString &code)
{
    // The ASSERT macros return only from this helper, so after a failed choice the calling lambda
    // still runs its next steps. The case is reported as failed all the same.
    auto *combo = w.findChild<ui::MultiColumnCombo *>(QLatin1String(name));
    ASSERT_NE(combo, nullptr) << "no drop-down " << name;
    bringForward(*combo);
    QTest::mouseClick(combo, Qt::LeftButton, {}, combo->rect().center());
    settle();
    QTreeView *list = combo->listView();
    ASSERT_TRUE(list && list->isVisible()) << name << " did not open";
    // Column 0 is compared with its blanks trimmed, as is the value at the end, so a padded code
    // matches its bare form. The first match ends the search, and -1 stays when no row has the
    // code.
    int row = -1;
    for (int r = 0; r < combo->listCount() && row < 0; ++r)
        if (combo->column(r, 0).trimmed() == code)
            row = r;
    ASSERT_GE(row, 0) << name << " offers no " << code.toStdString();
    // The list may open above or below the wanted row, so one of the two loops does the walk: from
    // row 1 to row 3 Down is pressed twice and Up not at all. With no current index row() is -1,
    // which this loop also covers. The check after each key stops a walk that would otherwise
    // never end.
    while (list->currentIndex().row() < row) {
        const int before = list->currentIndex().row();
        QTest::keyClick(list, Qt::Key_Down);
        ASSERT_NE(list->currentIndex().row(), before) << "Down did not move in " << name;
    }
    while (list->currentIndex().row() > row) {
        const int before = list->currentIndex().row();
        QTest::keyClick(list, Qt::Key_Up);
        ASSERT_NE(list->currentIndex().row(), before) << "Up did not move in " << name;
    }
    QTest::keyClick(list, Qt::Key_Return);
    settle();
    // A Return that took nothing, or another row, is caught here and not later as a puzzling
    // result of the store.
    ASSERT_EQ(combo->value().trimmed(), code) << name;
}

// The text typed into an editable drop-down, as a user types it.
void typeIntoCombo(QWidget &w, const char *name, const QString &text)
{
    auto *combo = w.findChild<QComboBox *>(QLatin1String(name));
    ASSERT_TRUE(combo && combo->lineEdit()) << "no editable drop-down " << name;
    combo->lineEdit()->setFocus();
    // With the old text selected the first key replaces it, so the box ends up with `text` alone
    // and not with `text` added to what was there.
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), text);
    settle();
}

// Reads a box back as the text that Kept::text is compared with; a button reads as "checked" or
// "not checked".
QString textOf(QWidget &w, const char *name)
{
    QWidget *named = w.findChild<QWidget *>(QLatin1String(name));
    // This cast comes first so that a drop-down that only offers a list gives its trimmed code,
    // not the text it displays. An editable one falls through to the casts below.
    if (auto *combo = qobject_cast<ui::MultiColumnCombo *>(named); combo && !combo->isEditable())
        return combo->value().trimmed();
    if (auto *combo = qobject_cast<QComboBox *>(named))
        return combo->currentText();
    if (auto *line = qobject_cast<QLineEdit *>(named))
        return line->text();
    if (auto *button = qobject_cast<QAbstractButton *>(named))
        return button->isChecked() ? QStringLiteral("checked") : QStringLiteral("not checked");
    // The failure is recorded, yet a string is still returned, so the caller gets one text for
    // each box and its list stays as long as `kept`.
    ADD_FAILURE() << "no box " << name;
    return {};
}

struct Kept
{
    const char *box;
    // The text as the window holds it at the end, which need not be as it was typed: an amount
    // typed as 25 is expected back as 25.00.
    QString text;
};

// The rows are brace-initialised, so the order of these members is the order of the values in each
// row. A new member in the middle shifts the values after it.
struct GoneCase
{
    // Also the last part of the generated test's name, so it must be unique and hold only letters,
    // digits and underscores.
    const char *name;
    const char *key; // the window of the catalog
    // Run before the window opens, so that its lists and records already have these rows when they
    // are read.
    std::vector<const char *> prepare;
    // The code chosen, and whatever else is typed, in the window.
    std::function<void(QWidget &)> choose;
    // Workstation 1 deletes the chosen code.
    const char *gone;
    // The store: the clicks that save, given the deletion to run just before
    // the last of them (a billing run deletes while its posting list shows).
    std::function<void(QWidget &, const std::function<void()> &)> save;
    // What the store would have written, counted.
    const char *written;
    // The box names the code as chosen.
    const char *what;
    // Code, two blanks and description, as in "WP  West Pool"; a subcategory has just its
    // description.
    QString chosen;
    // The window still holds what was typed.
    std::vector<Kept> kept;
};

// Googletest prints the parameter of a failed case with this; without it the output would be a
// dump of the object's bytes.
std::ostream &operator<<(std::ostream &out, const GoneCase &c)
{
    return out << c.name;
}

// The deletion, then the clicks on the buttons.
std::function<void(QWidget &, const std::function<void()> &)> clicking(std::vector<const char *> buttons)
{
    // The list is captured by copy, because the argument of clicking() is gone by the time the
    // case runs.
    return [buttons](QWidget &w, const std::function<void()> &deleteNow) {
        deleteNow();
        for (const char *b : buttons)
            clickOn(w, b);
    };
}

const char *const kWestPool = "INSERT INTO PoolCodes (pool_abbr, pool_name) VALUES ('WP', 'West Pool')";
// TYPE separates the two kinds: Seniors (0) is chosen as a group, Masters (1) as a subgroup. DESC
// is an SQL keyword and needs its quotes, as does Transaction below.
const char *const kSeniors = "INSERT INTO GroupCodes (ABBR, \"DESC\", TYPE) VALUES ('SNR', 'Seniors', 0)";
const char *const kMasters = "INSERT INTO GroupCodes (ABBR, \"DESC\", TYPE) VALUES ('MST', 'Masters', 1)";
const char *const kTravelGone = "DELETE FROM InvoiceCodes WHERE invoice_abbr = 'T'";
const char *const kTransactions = "SELECT COUNT(*) FROM \"Transaction\"";
// Joins four fields of one athlete, so a change to any of them shows. In SQL a NULL makes the
// whole joined text NULL, hence IFNULL; facility_abbr goes without, as the cases set it first. An
// athlete with nothing but the facility NP reads "NP|||".
const char *const kFirstAthlete = "SELECT facility_abbr || '|' || IFNULL(group_abbr, '') || '|' || "
                                  "IFNULL(subgroup_abbr, '') || '|' || IFNULL(ath_phone, '') FROM AthleteZT "
                                  "WHERE ath_no = (SELECT MIN(ath_no) FROM AthleteZT)";

// The athlete editor with the code of `combo` chosen and a phone typed.
GoneCase athleteCase(const char *name, const char *combo, const char *code, const char *gone, const char *what,
                     const QString &chosen)
{
    // Every athlete starts at NP, so choosing WP is a real change. `combo` and `code` are kept as
    // bare pointers, which holds as long as the callers pass string literals.
    return {name,
            "frmFamAddEditAth.edit",
            {kWestPool, kSeniors, kMasters, "UPDATE AthleteZT SET facility_abbr = 'NP'"},
            [combo, code](QWidget &w) {
                chooseCode(w, combo, QString::fromLatin1(code));
                typeInto(w, "txtAthPhone", QStringLiteral("503-555-0123"));
            },
            gone,
            clicking({"cmdSave_0"}),
            kFirstAthlete,
            what,
            chosen,
            {{combo, QString::fromLatin1(code)}, {"txtAthPhone", QStringLiteral("503-555-0123")}}};
}

const std::vector<GoneCase> &goneCases()
{
    static const std::vector<GoneCase> cases = {
        {"AddTransactionCode",
         "frmFamAddEditTran.add",
         {},
         [](QWidget &w) {
             chooseCode(w, "cboInvCode_0", QStringLiteral("T"));
             typeIntoCombo(w, "cboTranDesc", QStringLiteral("Pool party"));
             typeInto(w, "txtAmount_0", QStringLiteral("25"));
         },
         kTravelGone,
         clicking({"cmdSave_0"}),
         kTransactions,
         "invoice code",
         QStringLiteral("T  Travel Fund"),
         {{"cboInvCode_0", QStringLiteral("T")},
          {"cboTranDesc", QStringLiteral("Pool party")},
          {"txtAmount_0", QStringLiteral("25.00")}}},
        // A split over the subcategory "Uniforms", accepted in the split
        // editor; the subcategory is deleted before the transaction's OK.
        {"AddTransactionSplitSubcategory",
         "frmFamAddEditTran.add",
         {},
         [](QWidget &w) {
             typeIntoCombo(w, "cboTranDesc", QStringLiteral("Team kit"));
             typeInto(w, "txtAmount_0", QStringLiteral("40"));
             bool split = false;
             // The driver must be in place before cmdSave_2 is clicked, since the split editor is
             // modal and its steps run inside that click. Any other dialog is rejected without
             // setting `split`, and the check after the click then fails.
             const ui::ScopedModalDriver splitEditor([&](QDialog &dialog) {
                 if (dialog.objectName() != QLatin1String("frmFamTranSplit"))
                     return int(QDialog::Rejected);
                 split = true;
                 dialog.show();
                 settle();
                 typeInCell(dialog, "TDBGridDesc", QStringLiteral("1"), SplitColSubcat, QStringLiteral("Uniforms"));
                 // The order of the two cells matters: this call names the row by the subcategory
                 // that the call above has just typed. The 40 equals the transaction's amount.
                 typeInCell(dialog, "TDBGridDesc", QStringLiteral("Uniforms"), SplitColAmount, QStringLiteral("40"));
                 clickOn(dialog, "cmdOk");
                 return dialog.result();
             });
             clickOn(w, "cmdSave_2");
             EXPECT_TRUE(split) << "the split editor did not open";
         },
         "DELETE FROM InvoiceSubCategories WHERE invsub_desc = 'Uniforms'",
         clicking({"cmdSave_0"}),
         "SELECT (SELECT COUNT(*) FROM \"Transaction\") || '|' || (SELECT COUNT(*) FROM InvoiceSplitTran)",
         "subcategory",
         QStringLiteral("Uniforms"),
         {{"cboTranDesc", QStringLiteral("Team kit")}, {"txtAmount_0", QStringLiteral("40.00")}}},
        {"SpeedAddCode",
         "frmFamSpeedAdd",
         {"UPDATE Family SET facility_abbr = 'B' WHERE acct_no = 101"},
         [](QWidget &w) {
             // The figure compared for this case joins speedaddamount_1 of account 101 to the
             // number of transactions, so a post that cleared or changed the stored amount would
             // show even if it added no charge.
             typeInCell(w, "TDBGridFamily", QStringLiteral("101"), 2, "70");
             chooseCode(w, "cboInvCode_0", QStringLiteral("T"));
             typeIntoCombo(w, "cboTranDesc", QStringLiteral("Meet fee"));
         },
         kTravelGone,
         clicking({"cmdPost_0"}),
         "SELECT (SELECT COUNT(*) FROM \"Transaction\") || '|' || speedaddamount_1 FROM Family WHERE acct_no = 101",
         "invoice code",
         QStringLiteral("T  Travel Fund"),
         {{"cboInvCode_0", QStringLiteral("T")}, {"cboTranDesc", QStringLiteral("Meet fee")}}},
        // The billing run by account: the code deleted while the posting
        // list shows, Post pressed there.
        {"BillingByAccountCode",
         "frmZudurArorera",
         {"UPDATE Family SET facility_abbr = 'B' WHERE acct_no = 101"},
         [](QWidget &w) {
             // The tab is turned to first, because the mouse click on the grid needs it to be in
             // view.
             if (auto *tabs = w.findChild<QTabWidget *>(QStringLiteral("vsIndexTab")))
                 tabs->setCurrentIndex(1);
             settle();
             clickCell(w, "TDBGridFamily", QStringLiteral("101"), 1);
             chooseCode(w, "cboInvCode_1", QStringLiteral("T"));
             typeInto(w, "txtTran_1", QStringLiteral("Pool rent"));
             typeInto(w, "txtAmount_1", QStringLiteral("25.00"));
         },
         kTravelGone,
         [](QWidget &w, const std::function<void()> &deleteNow) {
             bool listed = false;
             // The deletion can't go ahead of the first click as clicking() does it: the run has
             // to build its list with the code still there. It therefore happens inside the modal
             // dialog, between its showing and Post.
             const ui::ScopedModalDriver postingList([&](QDialog &dialog) {
                 if (dialog.objectName() != QLatin1String("frmQuickBillChargeList"))
                     return int(QDialog::Rejected);
                 listed = true;
                 dialog.show();
                 settle();
                 deleteNow();
                 clickOn(dialog, "cmdPost_0");
                 return dialog.result();
             });
             clickOn(w, "cmdPrint_1");
             EXPECT_TRUE(listed) << "the run showed no posting list";
         },
         kTransactions,
         "invoice code",
         QStringLiteral("T  Travel Fund"),
         {{"cboInvCode_1", QStringLiteral("T")},
          {"txtTran_1", QStringLiteral("Pool rent")},
          {"txtAmount_1", QStringLiteral("25.00")}}},
        {"GlobalChangeFacility",
         "frmFamGlobal",
         {kWestPool, "UPDATE Family SET is_inactive = 0, facility_abbr = 'WP'"},
         [](QWidget &w) {
             // All accounts were made active and moved to WP beforehand, so the count of inactive
             // ones starts at 0 and a single changed account would raise it.
             clickOption(w, "optList_1");
             chooseCode(w, "cboFacility_0", QStringLiteral("WP"));
         },
         "DELETE FROM PoolCodes WHERE pool_abbr = 'WP'",
         clicking({"cmdPrint_0"}),
         "SELECT COUNT(*) FROM Family WHERE is_inactive <> 0",
         "facility",
         QStringLiteral("WP  West Pool"),
         {{"cboFacility_0", QStringLiteral("WP")}, {"optList_1", QStringLiteral("checked")}}},
        {"GlobalChangeGroup",
         "frmFamGlobal",
         {kSeniors, "UPDATE AthleteZT SET is_inactive = 0, group_abbr = 'SNR'"},
         [](QWidget &w) {
             // As for the facility, but with athletes: all are active and in SNR, and the count of
             // inactive athletes must stay at 0.
             clickOption(w, "optList_4");
             chooseCode(w, "CSCboGroup_0", QStringLiteral("SNR"));
         },
         "DELETE FROM GroupCodes WHERE ABBR = 'SNR'",
         clicking({"cmdPrint_0"}),
         "SELECT COUNT(*) FROM AthleteZT WHERE is_inactive <> 0",
         "group",
         QStringLiteral("SNR  Seniors"),
         {{"CSCboGroup_0", QStringLiteral("SNR")}, {"optList_4", QStringLiteral("checked")}}},
        {"AccountFacility",
         "frmFamAddEdit.edit",
         {kWestPool},
         [](QWidget &w) {
             chooseCode(w, "cboFacility_0", QStringLiteral("WP"));
             // The phone has no tie to the deleted code. A store that left out the facility but
             // wrote the rest would change the compared text through it.
             typeInto(w, "txtHomePhone_0", QStringLiteral("503-555-0199"));
         },
         "DELETE FROM PoolCodes WHERE pool_abbr = 'WP'",
         clicking({"cmdSave_0"}),
         "SELECT facility_abbr || '|' || IFNULL(primary_homephone, '') FROM Family "
         "WHERE family_no = (SELECT MIN(family_no) FROM Family)",
         "facility",
         QStringLiteral("WP  West Pool"),
         {{"cboFacility_0", QStringLiteral("WP")}, {"txtHomePhone_0", QStringLiteral("503-555-0199")}}},
        athleteCase("AthleteFacility", "cboFacility_0", "WP", "DELETE FROM PoolCodes WHERE pool_abbr = 'WP'",
                    "facility", QStringLiteral("WP  West Pool")),
        athleteCase("AthleteGroup", "CSCboGroup_0", "SNR", "DELETE FROM GroupCodes WHERE ABBR = 'SNR'", "group",
                    QStringLiteral("SNR  Seniors")),
        athleteCase("AthleteSubgroup", "CSCboGroup_1", "MST", "DELETE FROM GroupCodes WHERE ABBR = 'MST'", "subgroup",
                    QStringLiteral("MST  Masters")),
    };
    return cases;
}

// The club shared by two workstations; this one's user goes on where asked.
class TwoWorkstationsClub : public CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        startWithNewClub();
        fillClub();
        other = openClubForTwoWorkstations();
        modals.stop();
        window->showMaximized();
        settle();
        // Questions met on the way to a store are answered yes; a refusal could end the store
        // early and leave nothing written for the wrong reason.
        prompter.agree = true;
        answering.emplace(prompter);
    }
    void TearDown() override
    {
        // The scoped prompter goes first, as it was built on `prompter`, and the second connection
        // is let go before the base class takes down the club.
        answering.reset();
        other.reset();
        CatalogTest::TearDown();
    }

    void run(const std::vector<const char *> &statements)
    {
        // These run on `other`, so to the window under test both the preparation and the deletion
        // are changes made elsewhere.
        for (const char *sql : statements)
            other->execute(QString::fromUtf8(sql));
    }

    // Also reads the counts, so the tests compare what another workstation finds in the file, not
    // what may be pending on the window's own connection.
    std::unique_ptr<db::Database> other;
    // Must stay declared ahead of `answering`, which is built from it: members are destroyed in
    // reverse order.
    LookingPrompter prompter;
    std::optional<ui::ScopedPrompter> answering;
};

// Adds just the parameter to the fixture; the entry-fee test uses TwoWorkstationsClub directly, as
// it has no row in the table.
class CatalogGoneReferences : public TwoWorkstationsClub, public ::testing::WithParamInterface<GoneCase>
{ };

// A meet's entries for the three athletes of the sample club, one event each.
test::InterchangeBuilder clubEntries()
{
    test::InterchangeBuilder b(InterchangeKind::Ob3);
    b.ob3A1(2).line("B1", {{3, "Spring Meet"}}).line("B2", {{101, "  5.00"}});
    b.line("C1", {{3, "HSC  "}, {8, "Harbour Swim Club"}});
    int id = 41;
    for (const char *last : {"Fitzgerald-Hernandez", "Okafor", "Lindqvist"}) {
        // Gives 00041, 00042 and 00043; the text stays five characters long only while `id` has
        // two digits.
        const QString athlete = QStringLiteral("000%1").arg(id++);
        b.line("D1", {{3, "F"}, {4, athlete}, {9, QString::fromLatin1(last)}, {29, "Samantha"}});
        // Repeats the F, the number and the first five letters of the last name, as in
        // "F00041Fitzg", so that the entry agrees with the D1 line above it.
        b.line("E1",
               {{3, QStringLiteral("F") + athlete + QString::fromLatin1(last).left(5)}, {33, "  6.00"}, {39, "   1"}});
    }
    return b;
}

} // namespace

// The entry-fee posting window, outside the catalog (File > Import opens it
// over an entries file): the code deleted before Post.
TEST_F(TwoWorkstationsClub, TheEntryFeePostingOfACodeDeletedMeanwhilePostsNothingAndKeepsTheWindow)
{
    EntryFeeOptions options;
    options.fileType = QStringLiteral("OB3");
    options.teamAbbr = QStringLiteral("HSC");
    EntryFeePostingWindow posting(clubEntries().lines(), options, window.get());
    posting.show();
    settle();
    auto *code = posting.findChild<QComboBox *>(QStringLiteral("cboInvCode_0"));
    ASSERT_NE(code, nullptr);
    code->setFocus();
    // Walks down from the current entry to T. At the end of the list Down no longer changes the
    // index, and the check ends the test instead of looping forever.
    while (code->currentText() != QLatin1String("T")) {
        const int before = code->currentIndex();
        QTest::keyClick(code, Qt::Key_Down);
        ASSERT_NE(code->currentIndex(), before) << "the Code box offers no T";
    }
    typeInto(posting, "txtTran", QStringLiteral("Spring Meet"));
    const QString before = other->scalar(QString::fromUtf8(kTransactions)).toString();
    run({kTravelGone});
    clickOn(posting, "cmdPost_0");
    EXPECT_EQ(other->scalar(QString::fromUtf8(kTransactions)).toString(), before) << "charges were posted";
    // The box is expected to name the bare T that this Code box shows, where the catalog's windows
    // give the code with its description.
    EXPECT_EQ(prompter.asked.filter(QStringLiteral("another workstation")),
              QStringList{GoneReferenceMessage(QStringLiteral("invoice code"), QStringLiteral("T"))})
        << prompter.asked.join('|').toStdString();
    EXPECT_TRUE(posting.isVisible()) << "the window closed";
    EXPECT_FALSE(posting.posted());
    EXPECT_EQ(code->currentText(), QStringLiteral("T"));
}

TEST_P(CatalogGoneReferences, AStoreNamingACodeDeletedMeanwhileWritesNothingAndKeepsTheWindowWithItsInput)
{
    const GoneCase &c = GetParam();
    run(c.prepare);
    const WindowEntry &e = catalogEntry(QLatin1String(c.key));
    ASSERT_FALSE(e.key.isEmpty()) << c.key;
    QString before;
    // These are filled inside the callback, while the window exists, and judged after openAndLook
    // has returned.
    bool looked = false;
    bool stillOpen = false;
    std::vector<QString> shown;
    openAndLook(e, [&](QWidget &w) {
        looked = true;
        listsRead(w);
        c.choose(w);
        // Read after the typing and before the store, so that whatever the preparation or the
        // typing itself stored is not counted against the store.
        before = other->scalar(QString::fromUtf8(c.written)).toString();
        // The deletion is passed as a function because each case picks its moment: before the
        // first button, or while the posting list shows.
        c.save(w, [&] { run({c.gone}); });
        stillOpen = w.isVisible();
        for (const Kept &k : c.kept)
            shown.push_back(textOf(w, k.box));
    });
    ASSERT_TRUE(looked) << "the window did not open";
    EXPECT_EQ(other->scalar(QString::fromUtf8(c.written)).toString(), before) << "the store wrote";
    const QString box = GoneReferenceMessage(QString::fromLatin1(c.what), c.chosen);
    // Other questions may have been asked and agreed to, so only boxes that mention another
    // workstation are compared. The list must equal exactly one text: a missing, repeated or
    // differently worded box fails.
    EXPECT_EQ(prompter.asked.filter(QStringLiteral("another workstation")), QStringList{box})
        << prompter.asked.join('|').toStdString();
    EXPECT_TRUE(stillOpen) << "the window closed";
    // Fatal on purpose, as the loop below uses one index for both lists.
    ASSERT_EQ(shown.size(), c.kept.size());
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i], c.kept[i].text) << c.kept[i].box;
}

// Each row becomes a test of its own, ending in the row's name, such as AddTransactionCode, in
// place of a running number.
INSTANTIATE_TEST_SUITE_P(Stores, CatalogGoneReferences, ::testing::ValuesIn(goneCases()),
                         [](const ::testing::TestParamInfo<GoneCase> &param) { return std::string(param.param.name); });

} // namespace zt::test
