// What the report windows, the checkbook's report window and the set-up
// lists show and say after the answer to another workstation keeping the
// club's readers out: each command asks once; answered Ignore or Abort, a
// window whose opening read was kept out is not shown, a command says that
// it was not done (never that there are no accounts, athletes, categories,
// messages or amounts while the club has them), and amounts already shown
// stay; answered Retry (the other workstation gone meanwhile), the work is
// done once.
#include "checkbook/reports/ui/chk_reports_form.h"
#include "core/code_list_state.h"
#include "core/error_guard.h"
#include "platform/text/date_form.h"
#include "platform/ui/date_box.h"
#include "platform/ui/multi_column_combo.h"
#include "setup_lists/invoice_messages_store.h"
#include "shell/ui/menu_commands.h"
#include "windows/busy_commands.h"

#include <QLabel>
#include <QTableWidget>

namespace zt::test {

namespace {

const ui::Button kAnswers[] = {ui::Button::Ignore, ui::Button::Abort, ui::Button::Retry};

std::string answerName(ui::Button answer)
{
    return answer == ui::Button::Retry ? "Retry" : answer == ui::Button::Ignore ? "Ignore" : "Abort";
}

// Answers the lock's box with `answer` after letting the other workstation
// go; every other box as a user who only looks. Keeps every text shown.
class LockAnswers final : public ui::Prompter
{
public:
    ui::Button message(const ui::MessageRequest &request) override
    {
        if (!isBusyBox(request.text))
            return looking.message(request);
        said << request.text;
        ++busyBoxes;
        if (other)
            other->gone();
        return answer;
    }
    std::optional<QString> input(const ui::InputRequest &request) override { return looking.input(request); }
    std::optional<QString> file(const ui::FileRequest &request) override { return looking.file(request); }
    std::optional<QString> folder(const ui::FolderRequest &request) override { return looking.folder(request); }

    // Every text shown, the lock's box among them.
    QStringList texts() const { return said + looking.asked; }

    ui::Button answer = ui::Button::Retry;
    OtherWorkstation *other = nullptr;
    LookingPrompter looking;
    QStringList said;
    int busyBoxes = 0;
};

// What a command said while the club's readers were kept out.
struct Said
{
    int busyBoxes = 0;
    QStringList texts;
    bool contains(const char *text) const
    {
        for (const QString &t : texts)
            if (t.contains(QLatin1String(text)))
                return true;
        return false;
    }
    std::string all() const { return texts.join(QStringLiteral("\n---\n")).toStdString(); }
};

class CatalogBusyAnswersReports : public CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        startWithNewClub();
        fillClub();
        other = openClubForTwoWorkstations();
        showMainWindow();
        gDataDB->setBusyTimeout(kBusyWaitMs);
        lookingOn.emplace(looking);
        // Each dialog that runModal shows is handed to the step named for
        // it, else cancelled; the names are kept in order.
        driving.emplace([this](QDialog &d) {
            opened << d.objectName();
            const auto step = steps.find(d.objectName());
            if (step == steps.end())
                return int(QDialog::Rejected);
            d.show();
            settle();
            const int result = step->second(d);
            d.hide();
            return result;
        });
    }
    void TearDown() override
    {
        driving.reset();
        lookingOn.reset();
        other.reset();
        CatalogTest::TearDown();
    }

    // Runs `command` while another workstation keeps every reader of the
    // club out, answering the lock's box with `answer`.
    Said readersKeptOut(ui::Button answer, const std::function<void()> &command)
    {
        LockAnswers answers;
        answers.answer = answer;
        const ui::ScopedPrompter answering(answers);
        {
            OtherWorkstation holder(gDataDB->path(), OtherWorkstation::KeepingReadersOut, std::chrono::seconds(3));
            answers.other = &holder;
            command();
        }
        return {answers.busyBoxes, answers.texts()};
    }

    // The rows of `table` as another workstation reads them.
    int rowsOf(const char *table)
    {
        return other->scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(QLatin1String(table))).toInt();
    }

    std::unique_ptr<db::Database> other;
    std::optional<ui::ScopedPrompter> lookingOn; // outside the lock, boxes are answered as by a looking user
    std::optional<ui::ScopedModalDriver> driving;
    std::map<QString, std::function<int(QDialog &)>> steps;
    QStringList opened;
};

// Create Report of a report window, opened by its menu command with the
// club free, after `choose` has set its options: run while the readers are
// kept out.
class CatalogBusyAnswersReportsCreate : public CatalogBusyAnswersReports
{
protected:
    Said createReport(const char *menu, const char *form, ui::Button answer,
                      const std::function<void(QWidget &)> &choose)
    {
        Said said;
        steps[QLatin1String(form)] = [&](QDialog &d) {
            choose(d);
            said = readersKeptOut(answer, [&] { clickOn(d, "cmdPrint_0"); });
            return int(QDialog::Rejected);
        };
        trigger(menu);
        settle();
        EXPECT_TRUE(opened.contains(QLatin1String(form))) << form;
        return said;
    }
};

TEST_F(CatalogBusyAnswersReportsCreate, AReportWhoseRowsWereKeptOutSaysItWasNotMade)
{
    // Active accounts and athletes of the facility the report windows choose
    // as they open (the club's one facility), as the reports select them.
    ASSERT_FALSE(gPoolArray.isEmpty());
    const QString facility = gPoolArray.first().pool_abbr;
    gDataDB->execute(QStringLiteral("UPDATE Family SET is_inactive = 0, facility_abbr = ?"), {facility});
    gDataDB->execute(QStringLiteral("UPDATE AthleteZT SET is_inactive = 0, facility_abbr = ?"), {facility});
    const struct
    {
        const char *name;
        const char *menu;
        const char *form;
        std::function<void(QWidget &)> choose;
        const char *notMade;
        const char *none; // what the report says when the filter selects nothing
    } reports[] = {
        {"Administrative, Contact Information for accounts", "mnuReport_0", "frmRptAthletes",
         [](QWidget &d) {
             clickOption(d, "optList_0");
             clickOption(d, "optAddressStyle_0");
         },
         "The report was not made: the accounts could not be read.", "No Accounts meet the Filter criteria"},
        {"Administrative, Contact Information for athletes", "mnuReport_0", "frmRptAthletes",
         [](QWidget &d) {
             clickOption(d, "optList_0");
             clickOption(d, "optAddressStyle_1");
         },
         "The report was not made: the athletes could not be read.", "No Athletes meet the Filter criteria"},
        {"Account Financials, Athlete Balances", "mnuReport_1", "frmRptFinancial",
         [](QWidget &d) { clickOption(d, "optAcctBal_2"); }, "The report was not made: the athletes could not be read.",
         "No Athletes meet the Filter criteria"},
    };
    for (const auto &r : reports) {
        for (const ui::Button answer : kAnswers) {
            SCOPED_TRACE(std::string(r.name) + ", " + answerName(answer));
            const qsizetype shownBefore = reportsShown.size();
            opened.clear();
            const Said said = createReport(r.menu, r.form, answer, r.choose);
            EXPECT_EQ(said.busyBoxes, 1) << said.all();
            EXPECT_FALSE(said.contains(r.none)) << said.all();
            if (answer == ui::Button::Retry) {
                EXPECT_FALSE(said.contains(r.notMade)) << said.all();
                EXPECT_EQ(reportsShown.size() - shownBefore, 1);
            } else {
                EXPECT_TRUE(said.contains(r.notMade)) << said.all();
                EXPECT_EQ(reportsShown.size(), shownBefore);
            }
        }
    }
}

// Set-up > Favorites: the windows whose opening reads the list.
TEST_F(CatalogBusyAnswersReports, AListWindowWhoseListWasKeptOutIsNotShown)
{
    const qint32 favourite =
        StoreInvoiceMessage(*gDataDB, true, nullptr, QStringLiteral("Spring dues"), {QStringLiteral("Pay by May")});
    StoreInvoiceMessage(*gDataDB, true, nullptr, QStringLiteral("Autumn dues"), {QStringLiteral("Pay by Oct")});
    gInvEmailMsgPtr = favourite;
    const struct
    {
        const char *name;
        const char *menu;
        const char *form;
        const char *list;
        const char *table;
        const char *favourite; // the caption of the current favourite, where the window shows one
    } windows[] = {
        {"Invoice Email Messages", "mnuFavorites_2", "frmInvMessage", "TDBGridMsg", "InvoiceEmailMsg", "Spring dues"},
        {"Invoice Messages", "mnuFavorites_1", "frmInvMessage", "TDBGridMsg", "InvoiceMsg", nullptr},
        {"Favorite Filters", "mnuFavorites_0", "frmFav", "TDBGFav", "FAVORITES", nullptr},
    };
    for (const auto &w : windows) {
        for (const ui::Button answer : kAnswers) {
            SCOPED_TRACE(std::string(w.name) + ", " + answerName(answer));
            opened.clear();
            int rows = -1;
            QString label;
            steps[QLatin1String(w.form)] = [&](QDialog &d) {
                if (auto *list = d.findChild<QTableWidget *>(QLatin1String(w.list)))
                    rows = list->rowCount();
                if (auto *shown = d.findChild<QLabel *>(QStringLiteral("lblFavorite")))
                    label = shown->text();
                return int(QDialog::Rejected);
            };
            const Said said = readersKeptOut(answer, [&] { trigger(w.menu); });
            settle();
            EXPECT_EQ(said.busyBoxes, 1) << said.all();
            if (answer != ui::Button::Retry) {
                EXPECT_TRUE(opened.isEmpty()) << opened.join(',').toStdString();
                continue;
            }
            EXPECT_EQ(opened, QStringList{QLatin1String(w.form)});
            EXPECT_EQ(rows, rowsOf(w.table));
            if (w.favourite) {
                EXPECT_EQ(label, QLatin1String(w.favourite));
            }
        }
    }
}

// The windows that commands open over a read of the club, reached as the
// user reaches them: answered Ignore or Abort, the read kept out opens
// nothing; answered Retry, the window opens once. The Registration Report
// then shows the last batch exported, never a 0 it could not read.
TEST_F(CatalogBusyAnswersReports, AWindowWhoseOpeningReadWasKeptOutIsNotOpened)
{
    gDataDB->execute(
        QStringLiteral("UPDATE AthleteZT SET batch_no = 1 WHERE rowid = (SELECT MIN(rowid) FROM AthleteZT)"));
    QString lastBatch;
    steps[QStringLiteral("frmRptRegistration")] = [&](QDialog &d) {
        if (auto *batch = d.findChild<QLabel *>(QStringLiteral("lblBatch")))
            lastBatch = batch->text();
        return int(QDialog::Rejected);
    };
    const auto command = [this](CommandId id) {
        return [this, id] {
            CommandContext context;
            context.window = window.get();
            runCommand(id, context);
        };
    };
    const struct
    {
        const char *name;
        const char *form;
        std::function<void()> open;
    } windows[] = {
        {"Invoice Subcategories", "frmInvSubCat", command(CommandId::InvoiceSubcategories)},
        {"Checkbook Categories", "frmInvSubCat", command(CommandId::CheckbookCategories)},
        {"Daily Report", "frmRptDailyReport", command(CommandId::DailyReport)},
        {"Export Registration", "frmExportAthletes", command(CommandId::ExportRegistration)},
        {"Athlete Registration report", "frmRptRegistration", command(CommandId::ReportAthleteRegistration)},
    };
    for (const auto &w : windows) {
        for (const ui::Button answer : kAnswers) {
            SCOPED_TRACE(std::string(w.name) + ", " + answerName(answer));
            opened.clear();
            lastBatch.clear();
            const Said said = readersKeptOut(answer, w.open);
            settle();
            EXPECT_EQ(said.busyBoxes, 1) << said.all();
            EXPECT_EQ(opened, answer == ui::Button::Retry ? QStringList{QLatin1String(w.form)} : QStringList())
                << said.all();
            if (opened.contains(QStringLiteral("frmRptRegistration"))) {
                EXPECT_EQ(lastBatch, QStringLiteral("1"));
            }
        }
    }
}

// Export Registration reads the last batch again at each activation. The
// box of a read kept out gives the activation back as it closes: while the
// club is held, that activation must not bring the box again (answered
// Ignore, it would come back at every answer), and the number shown stays.
TEST_F(CatalogBusyAnswersReports, ExportRegistrationAsksOnceAsTheBoxGivesTheActivationBack)
{
    gDataDB->execute(
        QStringLiteral("UPDATE AthleteZT SET batch_no = 4 WHERE rowid = (SELECT MIN(rowid) FROM AthleteZT)"));
    // Answers the lock's box Ignore and keeps the club held.
    struct : ui::Prompter
    {
        ui::Button message(const ui::MessageRequest &request) override
        {
            if (!isBusyBox(request.text))
                return looking.message(request);
            ++boxes;
            return ui::Button::Ignore;
        }
        std::optional<QString> input(const ui::InputRequest &r) override { return looking.input(r); }
        std::optional<QString> file(const ui::FileRequest &r) override { return looking.file(r); }
        std::optional<QString> folder(const ui::FolderRequest &r) override { return looking.folder(r); }
        LookingPrompter looking;
        int boxes = 0;
    } ignoring;
    QString shown;
    steps[QStringLiteral("frmExportAthletes")] = [&](QDialog &d) {
        {
            const ui::ScopedPrompter answering(ignoring);
            const OtherWorkstation holder(gDataDB->path(), OtherWorkstation::KeepingReadersOut,
                                          std::chrono::seconds(20));
            // Activated from elsewhere, then again as the box closes.
            for (int i = 0; i < 2; ++i) {
                QEvent activate(QEvent::WindowActivate);
                QApplication::sendEvent(&d, &activate);
            }
        }
        if (auto *batch = d.findChild<QLabel *>(QStringLiteral("lblBatch")))
            shown = batch->text();
        return int(QDialog::Rejected);
    };
    CommandContext context;
    context.window = window.get();
    runCommand(CommandId::ExportRegistration, context);
    settle();
    EXPECT_EQ(opened, QStringList{QStringLiteral("frmExportAthletes")});
    EXPECT_EQ(ignoring.boxes, 1);
    EXPECT_EQ(shown, QStringLiteral("4"));
}

// The custom age groups of the report windows: the editor whose stored
// groups were kept out is not opened, and the report window stays.
TEST_F(CatalogBusyAnswersReports, TheAgeGroupEditorKeptOutIsNotOpened)
{
    const struct
    {
        const char *menu;
        const char *form;
    } windows[] = {{"mnuReport_0", "frmRptAthletes"}, {"mnuReport_1", "frmRptFinancial"}};
    for (const auto &w : windows) {
        for (const ui::Button answer : kAnswers) {
            SCOPED_TRACE(std::string(w.form) + ", " + answerName(answer));
            opened.clear();
            Said said;
            steps[QLatin1String(w.form)] = [&](QDialog &d) {
                said = readersKeptOut(answer, [&] { clickOn(d, "cmdCustomAgeGroups"); });
                EXPECT_TRUE(d.isVisible());
                return int(QDialog::Rejected);
            };
            trigger(w.menu);
            settle();
            EXPECT_EQ(said.busyBoxes, 1) << said.all();
            const QStringList editor =
                answer == ui::Button::Retry ? QStringList{QStringLiteral("frmAgeGroups")} : QStringList();
            EXPECT_EQ(opened, QStringList{QLatin1String(w.form)} + editor) << said.all();
        }
    }
}

// Opens the catalog's `key` as the program opens it (at the boundary of a
// command) and shows it with exec(), as a user meets it; `look` runs on the
// shown dialog, which is then closed. A dialog that is not shown within a
// few seconds is a failure, and its run is ended.
QWidget *openAndExec(frmMDI &frame, const QString &key, const std::function<void(QDialog &)> &look)
{
    QWidget *w = nullptr;
    RunHandler(QStringLiteral("frmMDI.") + key, [&] { w = catalogEntry(key).open(frame); });
    auto *dialog = qobject_cast<QDialog *>(w);
    if (!dialog)
        return w;
    bool looked = false;
    QTimer::singleShot(0, dialog, [&, dialog] {
        settle();
        if (!dialog->isVisible())
            return;
        looked = true;
        look(*dialog);
        dialog->done(QDialog::Rejected);
    });
    QTimer::singleShot(5000, dialog, [&, dialog] {
        if (looked)
            return;
        ADD_FAILURE() << key.toStdString() << " was run without being shown";
        // Shown and hidden again: the run ends.
        dialog->show();
        dialog->done(QDialog::Rejected);
    });
    dialog->exec();
    EXPECT_TRUE(looked) << key.toStdString() << " was not shown";
    delete dialog;
    return w;
}

TEST_F(CatalogBusyAnswersReports, CheckbookReportsReadBeforeTheyShow)
{
    for (const ui::Button answer : kAnswers) {
        SCOPED_TRACE(answerName(answer));
        QWidget *shown = nullptr;
        const Said said = readersKeptOut(answer, [&] {
            shown =
                openAndExec(*window, QStringLiteral("frmChkReports"), [](QDialog &d) { EXPECT_TRUE(d.isVisible()); });
        });
        EXPECT_EQ(said.busyBoxes, 1) << said.all();
        EXPECT_EQ(shown != nullptr, answer == ui::Button::Retry);
        ASSERT_TRUE(window->isVisible());
    }
}

TEST_F(CatalogBusyAnswersReports, TheBudgetEditorKeptOutSaysNothingOfCategories)
{
    const int categories = rowsOf("ChkCategories");
    ASSERT_GT(categories, 0);
    for (const ui::Button answer : kAnswers) {
        SCOPED_TRACE(answerName(answer));
        opened.clear();
        int rows = -1;
        steps[QStringLiteral("frmChkBudgetEdit")] = [&](QDialog &d) {
            rows = d.findChild<QTableWidget *>(QStringLiteral("TDBGridBudget"))->rowCount();
            return int(QDialog::Rejected);
        };
        Said said;
        openAndExec(*window, QStringLiteral("frmChkReports"), [&](QDialog &d) {
            d.findChild<QTabWidget *>(QStringLiteral("vsIndexTab"))->setCurrentIndex(frmChkReports::BudgetTab);
            settle();
            said = readersKeptOut(answer, [&] { clickOn(d, "cmdEditBudgetAmounts"); });
        });
        EXPECT_EQ(said.busyBoxes, 1) << said.all();
        EXPECT_FALSE(said.contains("There are no categories")) << said.all();
        if (answer == ui::Button::Retry) {
            EXPECT_EQ(opened, QStringList{QStringLiteral("frmChkBudgetEdit")});
            EXPECT_EQ(rows, categories);
        } else {
            EXPECT_TRUE(opened.isEmpty()) << opened.join(',').toStdString();
        }
    }
}

// Auto Deposit open on the sums of its dates and facility; the facility
// changed while the readers are kept out.
TEST_F(CatalogBusyAnswersReports, AutoDepositKeepsItsAmountsAndPostsNothingItCouldNotRead)
{
    // Every account in the club's first facility.
    ASSERT_FALSE(gPoolArray.isEmpty());
    gDataDB->execute(QStringLiteral("UPDATE Family SET facility_abbr = ?"), {gPoolArray.first().pool_abbr});
    const qint64 family =
        gDataDB->scalar(QStringLiteral("SELECT family_no FROM Family WHERE acct_no = 101")).toLongLong();
    gDataDB->execute(
        QStringLiteral("INSERT INTO \"Transaction\" (family_no, trans_abbr, posting_date, debit_amount, "
                       "credit_amount, trans_description, entered_date) VALUES (?, 'D', ?, ?, ?, 'Payment', ?)"),
        {family, QDate(2024, 9, 2), QVariant::fromValue(Money()), QVariant::fromValue(Money::fromCents(35900)),
         QDate(2024, 9, 2)});
    for (const ui::Button answer : kAnswers) {
        SCOPED_TRACE(answerName(answer));
        const int deposits = rowsOf("ChkTrans");
        QString amount, total;
        Said said;
        openAndExec(*window, QStringLiteral("frmChkDailyDeposit"), [&](QDialog &d) {
            d.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            const auto shown = [&d](const char *label) {
                return d.findChild<QLabel *>(QLatin1String(label))->text().trimmed();
            };
            auto *facility = d.findChild<ui::MultiColumnCombo *>(QStringLiteral("cboFacility_0"));
            // The accounts' facility chosen with the club free (the first after the blank row).
            facility->setListIndex(1);
            settle();
            EXPECT_EQ(shown("lblAmt_1"), QStringLiteral("359.00"));
            facility->setFocus(Qt::MouseFocusReason);
            settle();
            said = readersKeptOut(answer, [&] {
                // Every facility: the same payments.
                QTest::keyClick(facility, Qt::Key_Up);
                settle();
                amount = shown("lblAmt_1");
                total = shown("lblAmt_6");
                clickOn(d, "cmdPost_0");
            });
        });
        EXPECT_EQ(said.busyBoxes, 1) << said.all();
        EXPECT_FALSE(said.contains("There are no amounts to post.")) << said.all();
        EXPECT_EQ(amount, QStringLiteral("359.00"));
        EXPECT_EQ(total, QStringLiteral("359.00"));
        if (answer == ui::Button::Retry) {
            EXPECT_TRUE(said.contains("Automatic Deposit posted")) << said.all();
            EXPECT_EQ(rowsOf("ChkTrans"), deposits + 1);
        } else {
            // The amounts on show are not those of the facility shown: nothing is posted.
            EXPECT_TRUE(said.contains("The deposit was not posted")) << said.all();
            EXPECT_EQ(rowsOf("ChkTrans"), deposits);
        }
    }
}

} // namespace

} // namespace zt::test
