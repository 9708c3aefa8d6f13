// Every window that saves records of a list, saved while another
// workstation holds a read of the club across its commit: the commit waits
// its busy time-out, gives up with nothing stored and asks; while the box is
// up a third workstation reads the club, and writes it once the read has
// ended. The box is answered Retry, Ignore and Abort in turn: Retry stores
// the edit; Ignore and Abort store nothing, keep what was typed in the
// window and show no further message. A window is one row of the table of
// record_windows.h, a command one of busyCommands() below.
#include "windows/busy_commands.h"

#include "platform/ui/multi_column_combo.h"

#include <QRegularExpression>

namespace zt::test {

void CatalogBusyCommits::checkBusySave(const RecordWindow &param, OtherWorkstation::Holding holding)
{
    RecordWindow rw = param;
    const QString club = gDataDB->path();
    // Retry last: it is the one that stores.
    for (ui::Button answer : {ui::Button::Ignore, ui::Button::Abort, ui::Button::Retry}) {
        const bool retry = answer == ui::Button::Retry;
        SCOPED_TRACE(retry ? "Retry" : answer == ui::Button::Ignore ? "Ignore" : "Abort");
        // After the first answer the row and workstation 1's change are put
        // in place before the window opens; a statement whose row is there
        // already has nothing to do.
        std::vector<const char *> change = rw.refuses ? std::vector<const char *>{} : param.other;
        if (answer != ui::Button::Ignore) {
            std::vector<const char *> statements = param.prepare;
            statements.insert(statements.end(), change.begin(), change.end());
            for (const char *sql : statements)
                try {
                    other->execute(QString::fromUtf8(sql));
                } catch (const db::DbError &) {
                }
            rw.prepare.clear();
            change.clear();
        }
        TakingMail::taken() = 0;
        BusyAnswers answers;
        answers.answer = answer;
        const ui::ScopedPrompter answeringBusy(answers);
        QMap<QString, QStringList> before;
        QStringList said;
        std::optional<OtherWorkstation> reader;
        bool thirdRead = false, thirdWrote = false;
        answers.whileShown = [&] {
            // A writing workstation is let go first: then nothing of this
            // workstation's may keep the third out.
            if (holding != OtherWorkstation::Reading)
                reader->gone();
            db::Database third(club, db::OpenMode::Shared);
            third.setBusyTimeout(0);
            try {
                third.scalar(QStringLiteral("SELECT COUNT(*) FROM AthleteZT"));
                thirdRead = true;
                reader->gone();
                third.execute(QStringLiteral("UPDATE Family SET primary_city = primary_city"));
                thirdWrote = true;
            } catch (const std::exception &e) {
                ADD_FAILURE() << "a third workstation was kept out while the box was shown: " << e.what();
            }
        };
        // Workstation 1's change is made while the editor shows the row, as
        // in the record conflict check, so that the table's stored values
        // hold after Retry; a window that refuses a save over it is saved
        // without it.
        openEditor(rw, change, [&](QWidget &editor) {
            const QPointer<QWidget> alive(&editor);
            before = clubRows(other.get());
            // Held longer than the busy time-out; a writer for a few
            // seconds only, should the save never ask.
            reader.emplace(club, holding,
                           holding == OtherWorkstation::Reading ? std::chrono::seconds(30) : std::chrono::seconds(3));
            const QMap<QString, QString> shown = boxTexts(editor);
            rw.edit(editor);
            const QMap<QString, QString> typed = alive ? boxTexts(editor) : QMap<QString, QString>();
            {
                // A dialog on the way to the commit is answered as the user does.
                const auto *followUp = followUpOf(rw);
                std::optional<ui::ScopedModalDriver> driver;
                if (followUp && followUp->dialog)
                    driver.emplace([followUp](QDialog &dialog) {
                        if (dialog.objectName() != QLatin1String(followUp->dialog))
                            return int(QDialog::Rejected);
                        dialog.setResult(QDialog::Rejected);
                        dialog.show();
                        settle();
                        clickOn(dialog, followUp->button);
                        dialog.hide();
                        return dialog.result();
                    });
                saveWith(editor, rw.save);
            }
            listsRead(*window);
            // What the save said (the window's own exit question as the
            // test closes it aside).
            said = answers.asked;
            // Ignore and Abort keep the window with what was typed in it
            // (Abort may close a window in which nothing was typed).
            if (!retry && !rw.save.empty()) {
                if (answer == ui::Button::Ignore || typed != shown) {
                    EXPECT_TRUE(alive && editor.isVisible()) << "the window closed with what was typed";
                }
                if (alive && editor.isVisible()) {
                    EXPECT_EQ(boxTexts(editor), typed) << "the window lost what was typed";
                }
            }
        });
        reader.reset();
        EXPECT_EQ(answers.busyBoxes, 1) << answers.asked.join('|').toStdString();
        EXPECT_TRUE(thirdRead && thirdWrote);
        // Nothing said after the answer: neither a saved nor a nothing-to-do
        // message (what the save asked before it wrote is the window's own).
        const auto box = std::find_if(said.cbegin(), said.cend(), isBusyBox);
        QStringList afterBox(box == said.cend() ? box : box + 1, said.cend());
        const auto *followUp = followUpOf(rw);
        if (!retry && followUp && followUp->notDone) {
            EXPECT_EQ(afterBox, QStringList{QString::fromUtf8(followUp->notDone)});
        } else if (!retry) {
            EXPECT_EQ(afterBox, QStringList());
        } else {
            // Retry stores: what the command says when it is done aside,
            // nothing asks or fails again.
            EXPECT_EQ(std::count_if(afterBox.cbegin(), afterBox.cend(), isBusyBox), 0);
        }
        // The message says the work was not done, never that there was
        // nothing to do.
        for (const QString &text : std::as_const(said))
            for (const char *misleading : {"have any charges", "transactions to move", "No Accounts available."})
                EXPECT_FALSE(text.contains(QLatin1String(misleading))) << text.toStdString();
        // An e-mail run sends each message once at most, and once after Retry.
        if (QByteArray(rw.name).startsWith("EmailRun")) {
            if (retry)
                EXPECT_EQ(TakingMail::taken(), 1) << "messages sent";
            else
                EXPECT_LE(TakingMail::taken(), 1) << "messages sent";
        }
        const QStringList changed = changedTables(before, clubRows(other.get()));
        if (retry) {
            EXPECT_FALSE(changed.isEmpty()) << "Retry stored nothing";
            if (!rw.refuses)
                expectStored(rw.afterEdit, "after Retry");
        } else {
            EXPECT_EQ(changed, QStringList()) << "something was stored";
        }
    }
}

TEST_P(CatalogBusyCommits, ASaveKeptWaitingByAReadAsksWithTheClubFreeAndIsAnsweredRetryIgnoreAbort)
{
    checkBusySave(GetParam(), OtherWorkstation::Reading);
}

namespace {

// The Invoices window's e-mail run to a ticked account: its message goes,
// and the account's invoice date is stamped; with numbered invoices the
// number is taken as the message goes.
RecordWindow emailRun(const char *name, bool numbered)
{
    return {name,
            "frmRptInvoices",
            "account",
            {numbered ? "UPDATE OPTIONS SET invoice_smtpserver = '127.0.0.1', invoice_emailport = '2525', "
                        "invoice_email = 'treasurer@club.example', invoice_emaillogin = 0, show_invoicenumber = 1, "
                        "invoice_number = 500"
                      : "UPDATE OPTIONS SET invoice_smtpserver = '127.0.0.1', invoice_emailport = '2525', "
                        "invoice_email = 'treasurer@club.example', invoice_emaillogin = 0",
             "DELETE FROM InvoiceEmailMsg",
             "INSERT INTO InvoiceEmailMsg (msg_name, msgline_1) VALUES ('October statement', 'Dear families,')",
             "UPDATE Family SET facility_abbr = 'B', primary_email = 'chris@family.example', invoice_date = NULL "
             "WHERE acct_no = 101"},
            [](QWidget &w) {
                gInvEmailMsgPtr = gDataDB->scalar(QStringLiteral("SELECT MAX(msg_ptr) FROM InvoiceEmailMsg")).toInt();
                clickCell(w, "TDBGridFamily", QStringLiteral("101"), 1);
            },
            {},
            [](QWidget &) {},
            {"cmdPrint_3"},
            numbered ? std::vector<Stored>{{"SELECT invoice_date IS NOT NULL FROM Family WHERE acct_no = 101", 1},
                                           {"SELECT invoice_number FROM OPTIONS", 501}}
                     : std::vector<Stored>{{"SELECT invoice_date IS NOT NULL FROM Family WHERE acct_no = 101", 1}},
            {}};
}

} // namespace

// Commands that store at a click of their own, beside the table's windows.
// Left out, as they are no windows of the catalog: the account import and
// the entry fee import open from File > Import through a file dialog and the
// file's own dialogs. The account import's batch commit kept waiting by a
// read is checked with two connections by ImportTest; the entry fee posting
// is one transaction run as a handler, which Retry runs again whole. The
// checkbook's automatic deposit is left out too: it posts only a day's
// payments sorted into deposit categories, which this club has none of; its
// posting is one transaction in a guarded step, as the checkbook's other
// writes that are rows here.
const std::vector<RecordWindow> &busyCommands()
{
    static const std::vector<RecordWindow> commands = {
        {"FavoriteDefault",
         "frmFav",
         "favorite",
         {"DELETE FROM FAVORITES WHERE FavName = 'Sharks'",
          "INSERT INTO FAVORITES (FavName, FavGroup, FavSubGr, FavClass, FavSXGroup, FavSXSubGr) "
          "VALUES ('Sharks', '', '', '', '', '')",
          "UPDATE OPTIONS SET Favorite = ''"},
         [](QWidget &w) {
             gFavorite.clear();
             clickRow(w, "TDBGFav", QStringLiteral("Sharks"));
         },
         {},
         [](QWidget &) {},
         {"SSCTool_3"},
         {{"SELECT Favorite FROM OPTIONS", QStringLiteral("Sharks")}},
         {}},
        {"FavoriteClear",
         "frmFav",
         "favorite",
         {"DELETE FROM FAVORITES WHERE FavName = 'Sharks'",
          "INSERT INTO FAVORITES (FavName, FavGroup, FavSubGr, FavClass, FavSXGroup, FavSXSubGr) "
          "VALUES ('Sharks', '', '', '', '', '')",
          "UPDATE OPTIONS SET Favorite = 'Sharks'"},
         [](QWidget &w) {
             // The club's default as the program read it when the club opened.
             gFavorite = QStringLiteral("Sharks");
             clickRow(w, "TDBGFav", QStringLiteral("Sharks"));
         },
         {},
         [](QWidget &) {},
         {"SSCTool_4"},
         {{"SELECT Favorite FROM OPTIONS", QString()}},
         {}},
        // A group code renamed: the new code is carried into the athletes
        // that have the old one, in the same commit.
        {"GroupCodeRename",
         "frmCodes",
         "group code",
         {"DELETE FROM GroupCodes WHERE ABBR IN ('SEN', 'SNR')",
          "INSERT INTO GroupCodes (ABBR, \"DESC\", TYPE) VALUES ('SEN', 'Seniors', 0)",
          "UPDATE AthleteZT SET group_abbr = 'SEN'"},
         [](QWidget &w) {
             clickRow(w, "TDBGCodes", QStringLiteral("SEN"));
             clickOn(w, "SSCTool_1");
         },
         {},
         [](QWidget &w) { typeInto(w, "txtCode", QStringLiteral("SNR")); },
         {"cmdSave_0"},
         {{"SELECT ABBR FROM GroupCodes WHERE \"DESC\" = 'Seniors'", QStringLiteral("SNR")},
          {"SELECT COUNT(*) FROM AthleteZT WHERE group_abbr = 'SNR'", 3}},
         {},
         nullptr,
         nullptr,
         false,
         "frmCodMt"},
        // Speed Add: an amount typed for an account and posted.
        {"SpeedAddPost",
         "frmFamSpeedAdd",
         "account",
         {"UPDATE Family SET facility_abbr = 'B' WHERE acct_no = 101"},
         [](QWidget &w) {
             typeInCell(w, "TDBGridFamily", QStringLiteral("101"), 2, "70");
             if (auto *combo = w.findChild<QComboBox *>(QStringLiteral("cboTranDesc")))
                 combo->setEditText(QStringLiteral("Meet fee"));
         },
         {},
         [](QWidget &) {},
         {"cmdPost_0"},
         {{"SELECT COUNT(*) FROM \"Transaction\" WHERE trans_description = 'Meet fee'", 1}},
         {}},
        // Global deletion of a ticked transaction.
        {"GlobalDelete",
         "frmFamGlobalTranDelete",
         "transaction",
         {},
         [](QWidget &w) { clickCell(w, "TDBGridTran", QStringLiteral("101"), 1); },
         {},
         [](QWidget &) {},
         {"cmdDelete_0"},
         {{"SELECT COUNT(*) FROM \"Transaction\"", 2}},
         {}},
        // The billing window's run by account: a ticked account billed an
        // amount through the posting list.
        {"BillingByAccount",
         "frmZudurArorera",
         "account",
         {"UPDATE Family SET facility_abbr = 'B' WHERE acct_no = 101"},
         [](QWidget &w) {
             if (auto *tabs = w.findChild<QTabWidget *>(QStringLiteral("vsIndexTab")))
                 tabs->setCurrentIndex(1);
             settle();
             clickCell(w, "TDBGridFamily", QStringLiteral("101"), 1);
         },
         {},
         [](QWidget &w) {
             typeInto(w, "txtTran_1", QStringLiteral("Pool rent"));
             typeInto(w, "txtAmount_1", QStringLiteral("25.00"));
         },
         {"cmdPrint_1"},
         {{"SELECT COUNT(*) FROM \"Transaction\" WHERE trans_description LIKE 'Pool rent%'", 1}},
         {}},
        // Finished in a reconciliation that balances: the account's
        // statement date and balance are stored.
        {"ReconcileFinish",
         "frmChkReconcileList",
         "check or deposit",
         {"UPDATE ChkAccount SET begin_date = '2026-01-01 00:00:00', begin_balance = 0"},
         [](QWidget &) {},
         {},
         [](QWidget &) {},
         {"cmdOk"},
         {{"SELECT COUNT(*) FROM ChkAccount WHERE begin_date <> '2026-01-01 00:00:00'", 1}},
         {}},
        // A check of the register deleted by F7.
        {"CheckDelete",
         "frmChkRegister",
         "check or deposit",
         {"INSERT INTO ChkTrans (acct_no, check_date, check_number, check_desc, debit_amount, credit_amount, "
          "check_stat, check_note) SELECT 1, '2026-03-02 00:00:00', 101, 'Harbour Hardware', 250000, 0, ' ', 'paint' "
          "WHERE NOT EXISTS (SELECT 1 FROM ChkTrans WHERE check_desc = 'Harbour Hardware')"},
         [](QWidget &w) { clickCell(w, "TDBGridChk", QStringLiteral("Harbour Hardware"), 0); },
         {},
         [](QWidget &w) { clickTool(w, "SSCTool_mnuDelete"); },
         {},
         {{"SELECT COUNT(*) FROM ChkTrans WHERE check_desc = 'Harbour Hardware'", 0}},
         {}},
        emailRun("EmailRun", false),
        emailRun("EmailRunNumbered", true),
        // The online registrants' import, from the sample registrants.
        {"OnlineImport",
         "frmOnlineRegistrationActive.registrants",
         "athlete",
         {},
         [](QWidget &) {},
         {},
         [](QWidget &) {},
         {"OKButton"},
         {},
         {}},
        // Global change: every account of the window's facility inactivated.
        {"GlobalChange",
         "frmFamGlobal",
         "account",
         {"UPDATE Family SET is_inactive = 0, facility_abbr = 'B'"},
         [](QWidget &w) { clickOption(w, "optList_1"); },
         {},
         [](QWidget &) {},
         {"cmdPrint_0"},
         {{"SELECT COUNT(*) FROM Family WHERE is_inactive <> 0", 3}},
         {}},
        // The registration status update: every new athlete of the window's
        // facility renewed.
        {"RegistrationStatusUpdate",
         "frmRegStatusUpdate",
         "athlete",
         {"UPDATE AthleteZT SET NRCDX_status = 'N', facility_abbr = 'B'"},
         [](QWidget &w) {
             clickOption(w, "SSOFrom_1");
             clickOption(w, "SSOTo_2");
         },
         {},
         [](QWidget &) {},
         {"cmdUpdate_0"},
         {{"SELECT COUNT(*) FROM AthleteZT WHERE NRCDX_status = 'R'", 3}},
         {}},
        // Paper invoices of a ticked account: the statement shown, the
        // account's invoice date is stamped.
        {"InvoicesCreateReport",
         "frmRptInvoices",
         "account",
         {"UPDATE Family SET facility_abbr = 'B', invoice_date = NULL WHERE acct_no = 101"},
         [](QWidget &w) { clickCell(w, "TDBGridFamily", QStringLiteral("101"), 1); },
         {},
         [](QWidget &) {},
         {"cmdPrint_0"},
         {{"SELECT invoice_date IS NOT NULL FROM Family WHERE acct_no = 101", 1}},
         {}},
        // Accounts > Add New Account: a family typed and OK; the window is
        // then cleared for the next account.
        {"AddNewAccount",
         "frmFamAddEdit.add",
         "account",
         {"DELETE FROM Family WHERE primary_lastname = 'Quillfeather'"},
         [](QWidget &) {},
         {},
         [](QWidget &w) {
             typeInto(w, "txtLastNameMr_0", QStringLiteral("Quillfeather"));
             if (auto *facility = w.findChild<ui::MultiColumnCombo *>(QStringLiteral("cboFacility_0"));
                 facility && facility->value().trimmed().isEmpty())
                 facility->setListIndex(1);
         },
         {"cmdSave_0"},
         {{"SELECT COUNT(*) FROM Family WHERE primary_lastname = 'Quillfeather'", 1}},
         {}},
        // The Invoices window's close-out of a ticked account.
        {"CloseOut",
         "frmRptInvoices",
         "account",
         {"UPDATE Family SET facility_abbr = 'B' WHERE acct_no = 101"},
         [](QWidget &w) {
             clickCell(w, "TDBGridFamily", QStringLiteral("101"), 1);
             if (auto *tabs = w.findChild<QTabWidget *>(QStringLiteral("vsIndexTab")))
                 tabs->setCurrentIndex(1);
             settle();
         },
         {},
         [](QWidget &) {},
         {"cmdPrint_2"},
         {{"SELECT COUNT(*) FROM History", 1}},
         {}},
    };
    return commands;
}

// The e-mail run of three ticked accounts, with numbered invoices, whose
// read is taken after the run's first two stamps have landed: the third
// account's stamp waits, then one box asks with the club let go. Whatever
// the answer the status list shows every account, no invoice number is
// given twice and no message goes twice; Retry stamps the third account.
TEST_F(CatalogBusyCommits, AnEmailRunWhoseThirdStampIsKeptWaitingAsksOnce)
{
    const QString club = gDataDB->path();
    const auto prepared = [] {
        std::vector<const char *> statements = emailRun("", true).prepare;
        statements.push_back("UPDATE Family SET facility_abbr = 'B', invoice_date = NULL, "
                             "primary_email = 'family' || acct_no || '@family.example'");
        return statements;
    };
    RecordWindow rw = emailRun("EmailRunThirdStamp", true);
    rw.begin = [](QWidget &w) {
        gInvEmailMsgPtr = gDataDB->scalar(QStringLiteral("SELECT MAX(msg_ptr) FROM InvoiceEmailMsg")).toInt();
        for (const char *account : {"101", "102", "103"})
            clickCell(w, "TDBGridFamily", QString::fromLatin1(account), 1);
    };
    for (ui::Button answer : {ui::Button::Ignore, ui::Button::Abort, ui::Button::Retry}) {
        const bool retry = answer == ui::Button::Retry;
        SCOPED_TRACE(retry ? "Retry" : answer == ui::Button::Ignore ? "Ignore" : "Abort");
        // Each run starts over: accounts unstamped, numbering from 500.
        rw.prepare = prepared();
        TakingMail::taken() = 0;
        TakingMail::bodies().clear();
        reportsShown.clear();
        BusyAnswers answers;
        answers.answer = answer;
        const ui::ScopedPrompter answeringBusy(answers);
        std::optional<OtherWorkstation> reader;
        // The read is taken as the third message goes: the first two stamps
        // have landed by then.
        TakingMail::onTaken() = [&](int count) {
            if (count == 3)
                reader.emplace(club, OtherWorkstation::Reading, std::chrono::seconds(30));
        };
        answers.whileShown = [&] { reader->gone(); };
        openEditor(rw, {}, [&](QWidget &editor) {
            saveWith(editor, rw.save);
            listsRead(*window);
        });
        TakingMail::onTaken() = {};
        reader.reset();
        EXPECT_EQ(answers.busyBoxes, 1) << answers.asked.join('|').toStdString();
        EXPECT_EQ(TakingMail::taken(), 3) << "each message goes once";
        QStringList numbers;
        for (const QString &html : std::as_const(TakingMail::bodies()))
            numbers << QRegularExpression(QStringLiteral("Invoice #: (\\d+)")).match(html).captured(1);
        EXPECT_EQ(numbers, (QStringList{"500", "501", "502"})) << "an invoice number given twice or skipped";
        EXPECT_EQ(other->scalar("SELECT invoice_number FROM OPTIONS").toInt(), 503);
        // The status list, with every account.
        ASSERT_EQ(reportsShown.size(), 1) << "no status list";
        QStringList lines;
        for (const report::Page &p : reportsShown.first().pages)
            for (const report::PageItem &i : p.items)
                lines << i.text;
        EXPECT_TRUE(lines.contains(QStringLiteral("Email Status"))) << lines.join('|').toStdString();
        EXPECT_EQ(lines.filter(QStringLiteral("@family.example")).size(), 3) << lines.join('|').toStdString();
        // The third went unstamped unless Retry stamped it.
        EXPECT_EQ(lines.filter(QStringLiteral("Successful")).size(), retry ? 3 : 2) << lines.join('|').toStdString();
        EXPECT_EQ(other->scalar("SELECT COUNT(*) FROM Family WHERE invoice_date IS NOT NULL").toInt(), retry ? 3 : 2);
    }
}

namespace {

// What a box may not say once the command's first commit has landed.
const char *const kNothingDone[] = {"Nothing was saved",  "nothing was moved",  "was not made",
                                    "have not been made", "Nothing was posted", "No athlete was changed",
                                    "could not be read."};

} // namespace

// A command of busyCommands() whose next read or write, right after its
// first commit has landed, another workstation keeps out; the box is
// answered Retry, Ignore or Abort (one test each, on a club of its own).
class CatalogBusyAfterCommit : public CatalogBusyCommits
{
protected:
    void checkAfterFirstCommit(ui::Button answer)
    {
        const RecordWindow &rw = GetParam();
        TakingMail::taken() = 0;
        BusyAnswers answers;
        answers.answer = answer;
        const ui::ScopedPrompter answeringBusy(answers);
        std::optional<TakenAfterFirstCommit> holder;
        answers.whileShown = [&] { holder->letGo(); };
        QStringList said;
        openEditor(rw, {}, [&](QWidget &editor) {
            holder.emplace(*gDataDB);
            rw.edit(editor);
            saveAnsweringFollowUp(rw, editor);
            listsRead(*window);
            said = answers.asked;
        });
        const bool taken = holder && holder->taken();
        holder.reset();
        // The landed write is there once: Retry does the rest of the work,
        // after Ignore and Abort no count is past what the work stores.
        if (answer == ui::Button::Retry) {
            expectStored(rw.afterEdit, "after Retry");
        } else {
            for (const Stored &stored : rw.afterEdit) {
                bool number = false;
                const qlonglong most = stored.value.toString().toLongLong(&number);
                if (number) {
                    EXPECT_LE(other->scalar(QString::fromUtf8(stored.query)).toLongLong(), most) << stored.query;
                }
            }
        }
        if (QByteArray(rw.name).startsWith("EmailRun")) {
            EXPECT_EQ(TakingMail::taken(), 1) << "messages sent";
        }
        // What was kept out was asked about once, and nothing says that
        // the work was not done.
        EXPECT_EQ(answers.busyBoxes, taken ? 1 : 0) << said.join('|').toStdString();
        const auto box = std::find_if(said.cbegin(), said.cend(), isBusyBox);
        if (box != said.cend()) {
            EXPECT_TRUE(box->contains(QLatin1String("saved")))
                << "the box does not say what landed: " << box->toStdString();
        }
        for (const QString &text : std::as_const(said))
            for (const char *nothing : kNothingDone)
                EXPECT_FALSE(text.contains(QLatin1String(nothing)) && !text.contains(QLatin1String("stays saved"))
                             && !text.contains(QLatin1String(" was saved")))
                    << text.toStdString();
    }
};

TEST_P(CatalogBusyAfterCommit, AReadKeptOutAfterTheFirstCommitAnsweredRetryNeverRepeatsIt)
{
    checkAfterFirstCommit(ui::Button::Retry);
}

TEST_P(CatalogBusyAfterCommit, AReadKeptOutAfterTheFirstCommitAnsweredIgnoreSaysWhatLanded)
{
    checkAfterFirstCommit(ui::Button::Ignore);
}

TEST_P(CatalogBusyAfterCommit, AReadKeptOutAfterTheFirstCommitAnsweredAbortSaysWhatLanded)
{
    checkAfterFirstCommit(ui::Button::Abort);
}

INSTANTIATE_TEST_SUITE_P(Commands, CatalogBusyAfterCommit, ::testing::ValuesIn(busyCommands()),
                         [](const ::testing::TestParamInfo<RecordWindow> &param) {
                             return std::string(param.param.name);
                         });

INSTANTIATE_TEST_SUITE_P(Commands, CatalogBusyCommits, ::testing::ValuesIn(busyCommands()),
                         [](const ::testing::TestParamInfo<RecordWindow> &param) {
                             return std::string(param.param.name);
                         });

INSTANTIATE_TEST_SUITE_P(Windows, CatalogBusyCommits, ::testing::ValuesIn(recordWindows()),
                         [](const ::testing::TestParamInfo<RecordWindow> &param) {
                             return std::string(param.param.name);
                         });

} // namespace zt::test
