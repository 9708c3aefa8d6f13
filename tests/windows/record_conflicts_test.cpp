// Every window that saves records of a list, opened on workstation 2 while
// workstation 1 (a second connection to the same club file) changes the row
// it shows: a save after one edit through the window's own boxes and buttons
// keeps workstation 1's change (or refuses with the row-changed message and
// writes nothing); a save without an edit writes nothing; a save of a row
// that workstation 1 deleted meanwhile is refused with the row-gone message
// and stores nothing. A window is one row of the table below.
#include "core/edit_conflict.h"
#include "platform/prompt/prompter.h"
#include "windows/catalog_fixture.h"

#include <QLineEdit>
#include <QTableView>

#include <deque>

namespace zt::test {

namespace {

// What a query on workstation 1's connection gives after the save.
struct Stored
{
    const char *query;
    QVariant value;
};

struct RecordWindow
{
    const char *name; // the case's name in the test's output
    const char *key;  // the window of the catalog that the user opens
    const char *what; // the row's word in the window's messages
    // The row the test works on, put in place before the window opens.
    std::vector<const char *> prepare;
    // From the window as it opens to the editor of the row: the clicks that
    // choose the row and open its editor (a dialog of its own or a panel of
    // the window).
    std::function<void(QWidget &)> begin;
    // Workstation 1's change, made while the editor shows the row.
    std::vector<const char *> other;
    // One value typed or clicked in the editor, and the buttons that save it.
    std::function<void(QWidget &)> edit;
    std::vector<const char *> save;
    // The stored values after the edited save; after the save without an
    // edit, the same queries give what workstation 1 left.
    std::vector<Stored> afterEdit;
    std::vector<Stored> afterOther;
    // Workstation 1 deletes the row (nothing when the window has no row to
    // lose), and the query that counts the list's rows.
    const char *gone = nullptr;
    const char *count = nullptr;
    // The window refuses a save over another workstation's change instead of
    // keeping it.
    bool refuses = false;
};

std::ostream &operator<<(std::ostream &out, const RecordWindow &w)
{
    return out << w.name;
}

const auto none = [](QWidget &) {};

// The cell of the age list that shows `low`-`high`, column 1 or 2, made
// current by a click (which opens it) and given `text` and Enter.
void typeAge(QWidget &w, const QString &pair, int column, const QString &text)
{
    auto *view = w.findChild<QTableView *>(QStringLiteral("TDBGridMultiAge"));
    ASSERT_NE(view, nullptr);
    const QAbstractItemModel *model = view->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        const QString shown = model->data(model->index(r, 1)).toString().trimmed() + QLatin1Char('-')
            + model->data(model->index(r, 2)).toString().trimmed();
        if (shown != pair)
            continue;
        const QModelIndex cell = model->index(r, column);
        view->scrollTo(cell);
        settle();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
        settle();
        QLineEdit *editor = nullptr;
        for (QLineEdit *e : w.findChildren<QLineEdit *>(QStringLiteral("txtAgeCell")))
            if (e->isVisible())
                editor = e;
        ASSERT_NE(editor, nullptr) << "no age cell opened";
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
        return;
    }
    ADD_FAILURE() << "the age list shows no group " << pair.toStdString();
}

// A category list of one kind: the row "Meet fees" of its table, edited in
// the list's editor.
RecordWindow categoryList(const char *name, const char *key, const char *what, const char *table,
                          const char *descColumn, const char *reptColumn)
{
    static std::deque<std::string> texts; // the statements, kept for the table's lifetime
    const auto keep = [](const QString &s) {
        texts.push_back(s.toStdString());
        return texts.back().c_str();
    };
    const QString t = QString::fromLatin1(table), d = QString::fromLatin1(descColumn),
                  r = QString::fromLatin1(reptColumn);
    const QString row = QStringLiteral(" WHERE %1 IN ('Meet fees', 'Meet costs')").arg(d);
    const char *kind = QLatin1String(table) == QLatin1String("ChkCategories") ? ", income_expense" : "";
    const char *kindValue = QLatin1String(table) == QLatin1String("ChkCategories") ? ", 'X'" : "";
    return {name,
            key,
            what,
            {keep(QStringLiteral("DELETE FROM %1%2").arg(t, row)),
             keep(QStringLiteral("INSERT INTO %1 (%2, %3%4) VALUES ('Meet fees', 'Meet entry fees'%5)")
                      .arg(t, d, r, QLatin1String(kind), QLatin1String(kindValue)))},
            [](QWidget &w) {
                clickRow(w, "TDBGridInvSubCodes", QStringLiteral("Meet fees"));
                clickOn(w, "SSCTool_1");
            },
            {keep(QStringLiteral("UPDATE %1 SET %2 = 'Fees of swim meets'%3").arg(t, r, row))},
            [](QWidget &w) { typeInto(w, "txtDesc", QStringLiteral("Meet costs")); },
            {"cmdSave_0"},
            {{keep(QStringLiteral("SELECT %1 FROM %2%3").arg(d, t, row)), QStringLiteral("Meet costs")},
             {keep(QStringLiteral("SELECT %1 FROM %2%3").arg(r, t, row)), QStringLiteral("Fees of swim meets")}},
            {{keep(QStringLiteral("SELECT %1 FROM %2%3").arg(d, t, row)), QStringLiteral("Meet fees")},
             {keep(QStringLiteral("SELECT %1 FROM %2%3").arg(r, t, row)), QStringLiteral("Fees of swim meets")}},
            keep(QStringLiteral("DELETE FROM %1%2").arg(t, row)),
            keep(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t))};
}

const std::vector<RecordWindow> &recordWindows()
{
    static const std::vector<RecordWindow> windows = {
        {"Facility",
         "frmFacilitySetup",
         "facility",
         {"UPDATE PoolCodes SET pool_payck1 = 'Harbour Swim Club' WHERE pool_abbr = 'NP'"},
         [](QWidget &w) {
             clickRow(w, "TDBGridFacility", QStringLiteral("NP"));
             clickOn(w, "SSCTool_1");
         },
         {"UPDATE PoolCodes SET pool_payck1 = 'Harbour Aquatics Inc' WHERE pool_abbr = 'NP'"},
         [](QWidget &w) { typeInto(w, "txtDesc_1", QStringLiteral("North Pool East")); },
         {"cmdSave_0"},
         {{"SELECT pool_name FROM PoolCodes WHERE pool_abbr = 'NP'", QStringLiteral("North Pool East")},
          {"SELECT pool_payck1 FROM PoolCodes WHERE pool_abbr = 'NP'", QStringLiteral("Harbour Aquatics Inc")}},
         {{"SELECT pool_name FROM PoolCodes WHERE pool_abbr = 'NP'", QStringLiteral("North Pool")},
          {"SELECT pool_payck1 FROM PoolCodes WHERE pool_abbr = 'NP'", QStringLiteral("Harbour Aquatics Inc")}},
         "DELETE FROM PoolCodes WHERE pool_abbr = 'NP'",
         "SELECT COUNT(*) FROM PoolCodes"},
        {"InvoiceCategory",
         "frmFacilitySetup",
         "invoice category",
         {"UPDATE InvoiceCodes SET invoice_desc = 'Dues', invoice_reportname2 = 'Dues' WHERE row_no = 1"},
         [](QWidget &w) {
             clickRow(w, "TDBGridInvoice", QStringLiteral("Dues"), 2);
             clickOn(w, "SSCInvTool_1");
         },
         {"UPDATE InvoiceCodes SET invoice_reportname2 = 'Mo. Dues' WHERE row_no = 1"},
         [](QWidget &w) { typeInto(w, "txtDesc_1", QStringLiteral("Monthly Dues")); },
         {"cmdSave_0"},
         {{"SELECT invoice_desc FROM InvoiceCodes WHERE row_no = 1", QStringLiteral("Monthly Dues")},
          {"SELECT invoice_reportname2 FROM InvoiceCodes WHERE row_no = 1", QStringLiteral("Mo. Dues")}},
         {{"SELECT invoice_desc FROM InvoiceCodes WHERE row_no = 1", QStringLiteral("Dues")},
          {"SELECT invoice_reportname2 FROM InvoiceCodes WHERE row_no = 1", QStringLiteral("Mo. Dues")}},
         "DELETE FROM InvoiceCodes WHERE row_no = 1",
         "SELECT COUNT(*) FROM InvoiceCodes"},
        // The ticks of the category list are stored as they are clicked.
        {"InvoiceCategoryTick",
         "frmFacilitySetup",
         "invoice category",
         {"UPDATE InvoiceCodes SET is_escrow = 0 WHERE row_no = 1"},
         none,
         {"UPDATE InvoiceCodes SET invoice_desc = 'Club Dues' WHERE row_no = 1"},
         [](QWidget &w) {
             auto *view = w.findChild<QTableView *>(QStringLiteral("TDBGridInvoice"));
             ASSERT_NE(view, nullptr);
             const QModelIndex escrow = view->model()->index(0, 5);
             QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(escrow).center());
             settle();
         },
         {},
         {{"SELECT is_escrow <> 0 FROM InvoiceCodes WHERE row_no = 1", 1},
          {"SELECT invoice_desc FROM InvoiceCodes WHERE row_no = 1", QStringLiteral("Club Dues")}},
         {}},
        {"InvoiceMessage",
         "frmInvMessage.print",
         "invoice message",
         {"DELETE FROM InvoiceMsg WHERE msg_name = 'Spring'",
          "INSERT INTO InvoiceMsg (msg_name, msgline_1, msgline_5) VALUES ('Spring', 'Pay by the 10th', ' ')"},
         [](QWidget &w) {
             clickRow(w, "TDBGridMsg", QStringLiteral("Spring"));
             clickOn(w, "SSCTool_1");
         },
         {"UPDATE InvoiceMsg SET msgline_1 = '10% off when paid by the 10th' WHERE msg_name = 'Spring'"},
         [](QWidget &w) { typeInto(w, "txtMsg_5", QStringLiteral("Thank you")); },
         {"cmdOk"},
         {{"SELECT msgline_1 FROM InvoiceMsg WHERE msg_name = 'Spring'",
           QStringLiteral("10% off when paid by the 10th")},
          {"SELECT msgline_5 FROM InvoiceMsg WHERE msg_name = 'Spring'", QStringLiteral("Thank you")}},
         {{"SELECT msgline_1 FROM InvoiceMsg WHERE msg_name = 'Spring'",
           QStringLiteral("10% off when paid by the 10th")},
          {"SELECT msgline_5 FROM InvoiceMsg WHERE msg_name = 'Spring'", QStringLiteral(" ")}},
         "DELETE FROM InvoiceMsg WHERE msg_name = 'Spring'",
         "SELECT COUNT(*) FROM InvoiceMsg"},
        {"InvoiceEmailMessage",
         "frmInvMessage.email",
         "invoice e-mail message",
         {"DELETE FROM InvoiceEmailMsg WHERE msg_name = 'Spring dues'",
          "INSERT INTO InvoiceEmailMsg (msg_name, msgline_1, msgline_5) VALUES ('Spring dues', 'Pay by the 10th', ' "
          "')"},
         [](QWidget &w) {
             clickRow(w, "TDBGridMsg", QStringLiteral("Spring dues"));
             clickOn(w, "SSCTool_1");
         },
         {"UPDATE InvoiceEmailMsg SET msgline_1 = '10% off when paid by the 10th' WHERE msg_name = 'Spring dues'"},
         [](QWidget &w) { typeInto(w, "txtMsg_5", QStringLiteral("Thank you")); },
         {"cmdOk"},
         {{"SELECT msgline_1 FROM InvoiceEmailMsg WHERE msg_name = 'Spring dues'",
           QStringLiteral("10% off when paid by the 10th")},
          {"SELECT msgline_5 FROM InvoiceEmailMsg WHERE msg_name = 'Spring dues'", QStringLiteral("Thank you")}},
         {{"SELECT msgline_1 FROM InvoiceEmailMsg WHERE msg_name = 'Spring dues'",
           QStringLiteral("10% off when paid by the 10th")},
          {"SELECT msgline_5 FROM InvoiceEmailMsg WHERE msg_name = 'Spring dues'", QStringLiteral(" ")}},
         "DELETE FROM InvoiceEmailMsg WHERE msg_name = 'Spring dues'",
         "SELECT COUNT(*) FROM InvoiceEmailMsg"},
        {"GroupCode",
         "frmCodes",
         "group code",
         {"DELETE FROM GroupCodes WHERE ABBR = 'SEN'",
          "INSERT INTO GroupCodes (ABBR, \"DESC\", TYPE) VALUES ('SEN', 'Seniors', 0)"},
         [](QWidget &w) {
             clickRow(w, "TDBGCodes", QStringLiteral("SEN"));
             clickOn(w, "SSCTool_1");
         },
         // Moved to the subgroups at workstation 1.
         {"UPDATE GroupCodes SET TYPE = 1 WHERE ABBR = 'SEN'"},
         [](QWidget &w) { typeInto(w, "txtDesc", QStringLiteral("Senior Squad")); },
         {"cmdSave_0"},
         {{"SELECT \"DESC\" FROM GroupCodes WHERE ABBR = 'SEN'", QStringLiteral("Senior Squad")},
          {"SELECT TYPE FROM GroupCodes WHERE ABBR = 'SEN'", 1}},
         {{"SELECT \"DESC\" FROM GroupCodes WHERE ABBR = 'SEN'", QStringLiteral("Seniors")},
          {"SELECT TYPE FROM GroupCodes WHERE ABBR = 'SEN'", 1}},
         "DELETE FROM GroupCodes WHERE ABBR = 'SEN'",
         "SELECT COUNT(*) FROM GroupCodes"},
        {"Favorite",
         "frmFav",
         "favorite",
         {"DELETE FROM FAVORITES WHERE FavName IN ('Sharks', 'Sharky')",
          "INSERT INTO FAVORITES (FavName, FavGroup, FavSubGr, FavClass, FavSXGroup, FavSXSubGr) "
          "VALUES ('Sharks', '', '', '', '', '')"},
         [](QWidget &w) {
             clickRow(w, "TDBGFav", QStringLiteral("Sharks"));
             clickOn(w, "SSCTool_1");
         },
         {"UPDATE FAVORITES SET FavSubGr = 'A' WHERE FavName = 'Sharks'"},
         [](QWidget &w) { typeInto(w, "txtFavorite", QStringLiteral("Sharky")); },
         {"cmdSave_0"},
         {{"SELECT FavSubGr FROM FAVORITES WHERE FavName = 'Sharky'", QStringLiteral("A")},
          {"SELECT COUNT(*) FROM FAVORITES WHERE FavName = 'Sharks'", 0}},
         {{"SELECT FavSubGr FROM FAVORITES WHERE FavName = 'Sharks'", QStringLiteral("A")}},
         "DELETE FROM FAVORITES WHERE FavName = 'Sharks'",
         "SELECT COUNT(*) FROM FAVORITES"},
        categoryList("InvoiceSubcategory", "frmInvSubCat.invoice", "invoice subcategory", "InvoiceSubCategories",
                     "invsub_desc", "invsubrept_desc"),
        categoryList("CheckbookCategory", "frmInvSubCat.checkbook", "checkbook category", "ChkCategories", "cat_desc",
                     "catrept_desc"),
        categoryList("CheckbookSubcategory", "frmInvSubCat.checkbookSub", "checkbook subcategory", "ChkSubCategories",
                     "sub_desc", "subrept_desc"),
        {"TransactionDescription",
         "frmFamilySetupTranDesc",
         "description",
         {"DELETE FROM Descriptions WHERE desc_name IN ('Pool rent', 'Pool rental', 'Lane fee')",
          "INSERT INTO Descriptions (desc_name) VALUES ('Pool rent')"},
         [](QWidget &w) {
             clickRow(w, "TDBGridDesc", QStringLiteral("Pool rent"));
             clickOn(w, "SSCTool_1");
         },
         {"INSERT INTO Descriptions (desc_name) VALUES ('Lane fee')"},
         [](QWidget &w) { typeInto(w, "txtDesc", QStringLiteral("Pool rental")); },
         {"cmdSave_0"},
         {{"SELECT group_concat(desc_name, ',') FROM (SELECT desc_name FROM Descriptions "
           "WHERE desc_name IN ('Pool rent', 'Pool rental', 'Lane fee') ORDER BY desc_name)",
           QStringLiteral("Lane fee,Pool rental")}},
         {{"SELECT group_concat(desc_name, ',') FROM (SELECT desc_name FROM Descriptions "
           "WHERE desc_name IN ('Pool rent', 'Pool rental', 'Lane fee') ORDER BY desc_name)",
           QStringLiteral("Lane fee,Pool rent")}},
         "DELETE FROM Descriptions WHERE desc_name = 'Pool rent'",
         "SELECT COUNT(*) FROM Descriptions"},
        // An account's previous balances, which a close-out at another
        // workstation moves while the balances editor is open.
        {"AccountBalances",
         "frmFamPrevBal",
         "account",
         {"UPDATE Family SET prevbal_1 = 1000000, prevbal_2 = 2000000, curbal_1 = 1000000, curbal_2 = 2000000 "
          "WHERE family_no = (SELECT MIN(family_no) FROM Family)"},
         none,
         {"UPDATE Family SET prevbal_2 = 5550000 WHERE family_no = (SELECT MIN(family_no) FROM Family)"},
         [](QWidget &w) { typeInto(w, "txtPrevBal_1", QStringLiteral("75")); },
         {"cmdSave_0"},
         {{"SELECT prevbal_1 || ' ' || prevbal_2 FROM Family WHERE family_no = (SELECT MIN(family_no) FROM Family)",
           QStringLiteral("750000 5550000")}},
         {{"SELECT prevbal_1 || ' ' || prevbal_2 FROM Family WHERE family_no = (SELECT MIN(family_no) FROM Family)",
           QStringLiteral("1000000 5550000")}},
         "DELETE FROM Family WHERE family_no = (SELECT MIN(family_no) FROM Family)",
         "SELECT COUNT(*) FROM Family"},
        // The groups are the rows: workstation 1 adds one and deletes
        // another while workstation 2 changes a third.
        {"AgeGroups",
         "frmAgeGroups",
         "age group",
         {"DELETE FROM AGEGROUPS", "INSERT INTO AGEGROUPS (low_age, high_age) VALUES (0, 10), (11, 12), (19, 99)"},
         none,
         {"INSERT INTO AGEGROUPS (low_age, high_age) VALUES (40, 44)",
          "DELETE FROM AGEGROUPS WHERE low_age = 0 AND high_age = 10"},
         [](QWidget &w) { typeAge(w, QStringLiteral("11-12"), 2, QStringLiteral("13")); },
         {"cmdOk"},
         {{"SELECT group_concat(low_age || '-' || high_age, ' ') FROM "
           "(SELECT low_age, high_age FROM AGEGROUPS ORDER BY high_age, low_age)",
           QStringLiteral("11-13 40-44 19-99")}},
         {{"SELECT group_concat(low_age || '-' || high_age, ' ') FROM "
           "(SELECT low_age, high_age FROM AGEGROUPS ORDER BY high_age, low_age)",
           QStringLiteral("11-12 40-44 19-99")}}},
    };
    return windows;
}

} // namespace

class CatalogRecordConflicts : public CatalogTest, public ::testing::WithParamInterface<RecordWindow>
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
        prompter.agree = true; // the user goes on where asked
        answering.emplace(prompter);
    }
    void TearDown() override
    {
        answering.reset();
        other.reset();
        CatalogTest::TearDown();
    }

    void run(const std::vector<const char *> &statements)
    {
        for (const char *sql : statements)
            other->execute(QString::fromUtf8(sql));
    }

    // Opens the window on the prepared row and goes to its editor; there
    // workstation 1 runs `change` and the user does `act`.
    void openEditor(const RecordWindow &rw, const std::vector<const char *> &change,
                    const std::function<void(QWidget &)> &act)
    {
        run(rw.prepare);
        const WindowEntry &e = catalogEntry(QLatin1String(rw.key));
        if (e.key.isEmpty())
            return;
        bool acted = false;
        const auto inEditor = [&](QWidget &editor) {
            acted = true;
            run(change);
            act(editor);
        };
        openAndLook(e, [&](QWidget &w) {
            // An editor that opens as a dialog of its own is driven where the
            // window shows it.
            ui::ScopedModalDriver driver([&](QDialog &dialog) {
                if (acted)
                    return int(QDialog::Rejected); // a further dialog: not this check's
                dialog.setResult(QDialog::Rejected);
                dialog.show();
                settle();
                inEditor(dialog);
                dialog.hide();
                return dialog.result();
            });
            rw.begin(w);
            if (!acted)
                inEditor(w);
        });
        EXPECT_TRUE(acted) << "the editor did not open";
    }

    void expectStored(const std::vector<Stored> &stored, const char *after)
    {
        for (const Stored &s : stored) {
            const QVariant value = other->scalar(QString::fromUtf8(s.query));
            EXPECT_EQ(value.toString(), s.value.toString()) << after << ": " << s.query;
        }
    }

    static void saveWith(QWidget &editor, const std::vector<const char *> &buttons)
    {
        for (const char *b : buttons)
            clickOn(editor, b);
    }

    std::unique_ptr<db::Database> other;
    LookingPrompter prompter;
    std::optional<ui::ScopedPrompter> answering;
};

TEST_P(CatalogRecordConflicts, AnEditSavedOverAnotherWorkstationsChangeKeepsItOrIsRefused)
{
    const RecordWindow &rw = GetParam();
    openEditor(rw, rw.other, [&](QWidget &editor) {
        rw.edit(editor);
        saveWith(editor, rw.save);
    });
    expectStored(rw.afterEdit, "after the edited save");
    const QString changed = RowChangedMessage(QString::fromUtf8(rw.what));
    if (rw.refuses)
        EXPECT_TRUE(prompter.asked.contains(changed)) << prompter.asked.join('|').toStdString();
    else
        EXPECT_EQ(prompter.asked.filter(QStringLiteral("another workstation")), QStringList());
}

TEST_P(CatalogRecordConflicts, ASaveWithoutAnEditWritesNothing)
{
    const RecordWindow &rw = GetParam();
    if (rw.save.empty())
        GTEST_SKIP() << "the window stores each click at once";
    openEditor(rw, rw.other, [&](QWidget &editor) { saveWith(editor, rw.save); });
    expectStored(rw.afterOther, "after a save without an edit");
    EXPECT_EQ(prompter.asked, QStringList());
}

TEST_P(CatalogRecordConflicts, ASaveOfARowDeletedMeanwhileIsRefused)
{
    const RecordWindow &rw = GetParam();
    if (!rw.gone)
        GTEST_SKIP() << "the window has no row that another workstation could take away";
    qint64 left = -1;
    openEditor(rw, {rw.gone}, [&](QWidget &editor) {
        left = other->scalar(QString::fromUtf8(rw.count)).toLongLong();
        rw.edit(editor);
        saveWith(editor, rw.save);
    });
    EXPECT_EQ(other->scalar(QString::fromUtf8(rw.count)).toLongLong(), left) << "the deleted row was stored again";
    EXPECT_TRUE(prompter.asked.contains(RowGoneMessage(QString::fromUtf8(rw.what))))
        << prompter.asked.join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Windows, CatalogRecordConflicts, ::testing::ValuesIn(recordWindows()),
                         [](const ::testing::TestParamInfo<RecordWindow> &param) {
                             return std::string(param.param.name);
                         });

} // namespace zt::test
