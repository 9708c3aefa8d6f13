// The invoice settings of the facility and invoice set-up window: the box
// checks, the load and save of every field through the window's controls,
// the keyring-held mail password, the close checks and the save prompt.
#include "core/club_options.h"
#include "core/connections.h"
#include "core/session_state.h"
#include "invoices/invoice_run.h"
#include "settings/invoice_settings.h"
#include "settings/options_row.h"
#include "settings/ui/facility_setup_window.h"
#include "settings_test_support.h"
#include "support/screen_shot.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTableWidget>
#include <QTest>

namespace zt::test {
namespace {

using settings::CheckInvoiceBox;

// One row of the check table: a control name, what the user typed, and either the expected refusal
// or the expected rewritten text. The shown text is compared only when the message is empty.
struct BoxCase
{
    const char *control;
    const char *typed;
    const char *message; // empty when the check passes
    const char *shown;   // what the box shows after a passed check
};

TEST(InvoiceBoxChecks, RangesAndShownText)
{
    // The cases sit on both sides of each limit: a tax of 25 passes and 25.01 is refused, a
    // trigger of -999 passes and -999.01 is refused. An empty trigger becomes 0.00, while an empty
    // row number stays empty. 7.125 is shown as 7.12, so the half cent is not rounded up.
    const BoxCase cases[] = {
        {"txtAddressIndent", "10", "", "10"},
        {"txtAddressIndent", "11", "The Address Indent cannot be greater than 10 spaces.", ""},
        {"txtSalesTax", "25", "", "25.00"},
        {"txtSalesTax", "7.125", "", "7.12"},
        {"txtSalesTax", "25.01", "The Sales Tax amount must be from 0.00% to 25.00%", ""},
        {"txtSalesTax", "-1", "The Sales Tax amount must be from 0.00% to 25.00%", ""},
        {"txtSalesTax", "-100", "The Sales Tax amount must be from 0.00% to 25.00%", ""},
        {"txtTriggerAmt", "-999", "", "-999.00"},
        {"txtTriggerAmt", "", "", "0.00"},
        {"txtTriggerAmt", "-999.01", "The Entry Fee Trigger amount must be from -999.00 to 0.00", ""},
        {"txtTriggerAmt", "0.01", "The Entry Fee Trigger amount must be from -999.00 to 0.00", ""},
        {"txtEntryFeeRow", "", "", ""},
        {"txtEntryFeeRow", "5", "", "5"},
        {"txtEntryFeeRow", "55", "The Category Row # for Entry Fee must be from 1 to 5.", ""},
    };
    for (const BoxCase &c : cases) {
        // The control name selects the rule, so the names in the table must match those the check
        // knows.
        const auto check = CheckInvoiceBox(QString::fromLatin1(c.control), QString::fromLatin1(c.typed));
        SCOPED_TRACE(std::string(c.control) + " '" + c.typed + "'");
        // An empty message marks a passing case. ASSERT guards the optional before it is
        // dereferenced for its message.
        if (*c.message) {
            ASSERT_TRUE(check.problem.has_value());
            EXPECT_EQ(check.problem->message, QString::fromLatin1(c.message));
        } else {
            EXPECT_FALSE(check.problem.has_value());
            EXPECT_EQ(check.shownText, QString::fromLatin1(c.shown));
        }
    }
}

TEST(InvoiceBoxChecks, LeadingNumberOfTypedText)
{
    // Blanks inside the number are skipped and reading stops at the first character that cannot
    // continue it: " 1 2.5x" gives 12.5, or 1250 cents, and "-12.5-3" stops at the second minus
    // sign. Text with no leading number counts as zero.
    EXPECT_EQ(settings::LeadingAmount(" 1 2.5x"), Money::fromCents(1250));
    EXPECT_EQ(settings::LeadingAmount("-12.5-3"), Money::fromCents(-1250));
    EXPECT_EQ(settings::LeadingAmount("abc"), Money());
    EXPECT_EQ(settings::LeadingWhole("2.5"), 2);
    EXPECT_EQ(settings::LeadingWhole(""), 0);
}

// Drives the real window through its controls by object name. A test inserts its OPTIONS row
// before open(), then compares what the boxes show, what the database holds and which prompts
// appeared.
class FacilitySetupWindow : public SettingsFixture
{
protected:
    // Each call builds a fresh window, so reopening shows what was stored and not what was left in
    // the boxes. The new window is constructed before the assignment destroys the old one; a test
    // that needs the old one gone first calls window.reset().
    void open()
    {
        window = std::make_unique<frmFacilitySetup>();
        showActive(window.get());
    }
    // Finds a child control by object name, as a QLineEdit unless another type is given. A wrong
    // name or type is reported with the name that was asked for.
    template <class T = QLineEdit> T *ctl(const char *name)
    {
        T *w = window->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Selecting everything first makes the keys replace the old text. An empty string would send
    // no keys at all, so Delete clears the selection instead. Taking the focus also makes the box
    // that had it run its leaving check.
    void type(const char *name, const QString &text)
    {
        QLineEdit *e = ctl(name);
        e->setFocus();
        e->selectAll();
        if (text.isEmpty())
            QTest::keyClick(e, Qt::Key_Delete);
        else
            QTest::keyClicks(e, text);
    }
    void click(const char *name) { QTest::mouseClick(ctl<QPushButton>(name), Qt::LeftButton); }
    // Reads one OPTIONS column as text straight from the database, bypassing the window. A null
    // column comes back as "<null>", which the tests tell apart from an empty string.
    QString option(const char *field) { return cell(QStringLiteral("SELECT \"%1\" FROM OPTIONS").arg(field)); }

    std::unique_ptr<frmFacilitySetup> window;
};

TEST_F(FacilitySetupWindow, AnUntouchedRowShowsTheDefaultsAndClosingOffersToStoreTheEntryFeeRowShown)
{
    // Just Language is given, so the other columns keep what the table supplies by default, such
    // as 0 for EntryFeeEscrow_row.
    gDataDB->execute("INSERT INTO OPTIONS (Language) VALUES ('English')");
    open();
    EXPECT_EQ(ctl("txtAddressIndent")->text(), "0");
    EXPECT_EQ(ctl("txtEntryFeeRow")->text(), "2");
    EXPECT_EQ(ctl("txtTriggerAmt")->text(), "0.00");
    EXPECT_EQ(ctl("txtSalesTax")->text(), "0.00");
    EXPECT_EQ(ctl("txtInvNumber")->text(), "");
    EXPECT_EQ(ctl("txtReturn_9")->text(), "25");
    EXPECT_FALSE(ctl<QCheckBox>("chkLogin_0")->isChecked());
    EXPECT_FALSE(ctl("txtReturn_8")->isEnabled());

    // Invoices read no entry-fee escrow from the stored 0 while the window
    // shows row 2: closing offers to store it; No writes nothing at all.
    const QString question = "Invoice Return Address or Invoice Parameter data has changed.\rSave it now ?";
    // The answer has to be set before the click, because the prompt opens and is answered while
    // the click is still being handled.
    prompter.press(ui::Button::No);
    click("cmdSave_1");
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(boxTexts(), QStringList{question});
    EXPECT_EQ(option("EntryFeeEscrow_row"), "0");

    // Yes stores the row and the port shown for none stored, and nothing
    // else the user did not type.
    open();
    prompter.press(ui::Button::Yes);
    click("cmdSave_1");
    // boxTexts() gathers the prompts of the whole test, so the second close adds the same question
    // to the first instead of replacing it.
    EXPECT_EQ(boxTexts(), (QStringList{question, question}));
    EXPECT_EQ(option("EntryFeeEscrow_row"), "2");
    EXPECT_EQ(option("invoice_emailport"), "25");
    // A box left empty by the user is not written as an empty string: the column stays null.
    EXPECT_EQ(option("invoice_addr1"), "<null>");

    // Stored now: the next close asks nothing.
    open();
    click("cmdSave_1");
    EXPECT_EQ(boxTexts(), (QStringList{question, question}));
}

TEST_F(FacilitySetupWindow, AnInvoiceRunOnAnotherWorkstationKeepsItsNumbersThroughASaveAndAClose)
{
    gDataDB->execute("INSERT INTO OPTIONS (Language, show_invoicenumber, invoice_number, invoice_phone) "
                     "VALUES ('English', 1, 280, '503-555-0100')");
    // The club open on two workstations.
    gDataDB.reset();
    gDataDB = std::make_unique<db::Database>(gDBPath, db::OpenMode::Shared);
    db::Database workstation1(gDBPath, db::OpenMode::Shared);
    open();
    EXPECT_EQ(ctl("txtInvNumber")->text(), "280");

    // The call returns the first number of the block and moves the stored one past it: taking 2
    // from 280 leaves 282. The open window still shows 280 from when it was loaded.
    EXPECT_EQ(TakeInvoiceNumbers(workstation1, 2), 280); // invoices 280 and 281
    type("txtReturn_3", "503-555-0199");
    click("cmdSave_0");
    EXPECT_EQ(option("invoice_phone"), "503-555-0199");
    // Saving the phone must not write back the stale 280 in the number box. If it did, invoices
    // 280 and 281 would be handed out a second time.
    EXPECT_EQ(option("invoice_number"), "282");
    EXPECT_EQ(TakeInvoiceNumbers(workstation1, 1), 282);

    // Closed without a further edit: nothing asked, nothing written.
    click("cmdSave_1");
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(boxTexts(), QStringList());
    // The single number taken after the save moved the counter from 282 to 283, and the close
    // leaves it there.
    EXPECT_EQ(option("invoice_number"), "283");
}

TEST_F(FacilitySetupWindow, EveryHeadingOfBothListsShowsWhole)
{
    // Two payees are switched on so that the column hidden for a single payee is measured too.
    gDataDB->execute("INSERT INTO OPTIONS (Language, two_invoicepayto) VALUES ('English', 1)");
    open();
    // A picture of the whole screen with the window, where ZT_FACILITY_SHOT says.
    if (qEnvironmentVariableIsSet("ZT_FACILITY_SHOT")) {
        // Gives the desktop time to paint the window before the screen is grabbed.
        QTest::qWait(800);
        QGuiApplication::primaryScreen()->grabWindow(0).save(qEnvironmentVariable("ZT_FACILITY_SHOT"));
    }
    for (const char *name : {"TDBGridFacility", "TDBGridInvoice"}) {
        QTableWidget *grid = ctl<QTableWidget>(name);
        QHeaderView *header = grid->horizontalHeader();
        ASSERT_GE(grid->currentRow(), 0) << "a row is selected, as when the window opens";
        // A heading over a selected row is drawn bold where sections are highlighted.
        QFont font = header->font();
        // Bold text is usually wider, so measuring in the plain font could pass a heading that is
        // cut off once its row is selected.
        font.setBold(header->highlightSections());
        for (int c = 0; c < grid->columnCount(); ++c) {
            const QString heading = grid->horizontalHeaderItem(c) ? grid->horizontalHeaderItem(c)->text() : QString();
            // Hidden columns and columns without a heading have nothing to be cut off.
            if (grid->isColumnHidden(c) || heading.isEmpty())
                continue;
            // The section must hold the measured text plus 4 pixels to spare.
            EXPECT_GE(header->sectionSize(c), QFontMetrics(font).horizontalAdvance(heading) + 4)
                << name << " " << heading.toStdString();
        }
    }
}

// A full round trip: type into the boxes, save, compare the stored columns, then reopen and
// compare the boxes. The password takes a separate path through the secret store.
TEST_F(FacilitySetupWindow, EveryFieldIsSavedAndShownAgain)
{
    gDataDB->execute("INSERT INTO OPTIONS (Language) VALUES ('English')");
    open();
    type("txtReturn_0", "Bay Swim Club");
    type("txtReturn_1", "PO Box 12");
    type("txtReturn_2", "Bayside, CA 90000");
    type("txtReturn_3", "555-0100");
    type("txtAddressIndent", "4");
    type("txtEntryFeeRow", "3");
    type("txtTriggerAmt", "-12.5");
    type("txtSalesTax", "6");
    type("txtInvNumber", "1001");
    ctl<QCheckBox>("chkShowInvNumber")->setChecked(true);
    type("txtReturn_4", "treasurer@bay.example");
    type("txtReturn_5", "smtp.bay.example");
    ctl<QCheckBox>("chkLogin_0")->click();
    type("txtReturn_6", "treasurer");
    type("txtReturn_7", "s3cret'pw");
    type("txtReturn_9", "587");
    click("cmdSave_0");
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join('|').toStdString();

    EXPECT_EQ(option("invoice_addr1"), "Bay Swim Club");
    EXPECT_EQ(option("invoice_phone"), "555-0100");
    EXPECT_EQ(option("invoice_addressindent"), "4");
    EXPECT_EQ(option("EntryFeeEscrow_row"), "3");
    // Amounts are stored as ten-thousandths: -12.5 becomes -125000 and a rate of 6 becomes 60000.
    EXPECT_EQ(option("entryfee_trigger"), "-125000");
    EXPECT_EQ(option("salestax_rate"), "60000");
    EXPECT_EQ(option("invoice_number"), "1001");
    EXPECT_EQ(option("show_invoicenumber"), "1");
    EXPECT_EQ(option("invoice_emaillogin"), "1");
    EXPECT_EQ(option("invoice_emailport"), "587");
    // A save also refreshes the values the running program holds in globals, so they match the new
    // row without the club being reopened.
    EXPECT_EQ(gSalesTaxRate, Money::fromUnits(6));
    EXPECT_EQ(gEntryFeeTrigger, Money::fromCents(-1250));

    // The password is in the secret store only, and the box never shows it.
    EXPECT_TRUE(QStringList({"", "<null>"}).contains(option("invoice_emailpassword")))
        << option("invoice_emailpassword").toStdString();
    // The secret is filed under the club's database path, the server and the user name together,
    // so a change to one of them means another key. The apostrophe in the password must survive as
    // typed.
    EXPECT_EQ(secrets.read(InvoiceMailSecretKey(gDBPath, "smtp.bay.example", "treasurer")), QString("s3cret'pw"));
    // After the save the box holds a fixed mask of eight asterisks, whatever the length of the
    // password. The typed one had nine characters.
    EXPECT_EQ(ctl("txtReturn_7")->text(), "********");

    // Nothing differs now: closing asks nothing.
    click("cmdSave_1");
    EXPECT_FALSE(window->isVisible());

    open();
    EXPECT_EQ(ctl("txtReturn_2")->text(), "Bayside, CA 90000");
    // Amounts return in two-decimal form, so the -12.5 that was typed reads -12.50.
    EXPECT_EQ(ctl("txtTriggerAmt")->text(), "-12.50");
    EXPECT_EQ(ctl("txtSalesTax")->text(), "6.00");
    EXPECT_EQ(ctl("txtEntryFeeRow")->text(), "3");
    EXPECT_EQ(ctl("txtInvNumber")->text(), "1001");
    EXPECT_EQ(ctl("txtReturn_7")->text(), "********");
    EXPECT_TRUE(ctl("txtReturn_7")->isEnabled());
    EXPECT_FALSE(ctl("txtReturn_8")->isEnabled());

    // Another user name takes the kept password along and leaves no copy behind.
    type("txtReturn_6", "office");
    // The password box still holds just the mask at this point. The save has to carry the real
    // secret from the old key to the new one, not store the asterisks.
    click("cmdSave_0");
    EXPECT_EQ(secrets.read(InvoiceMailSecretKey(gDBPath, "smtp.bay.example", "office")), QString("s3cret'pw"));
    EXPECT_FALSE(secrets.read(InvoiceMailSecretKey(gDBPath, "smtp.bay.example", "treasurer")).has_value());
}

TEST_F(FacilitySetupWindow, OutOfRangeValuesAreRefusedWhenSavedNotOnlyWhenLeft)
{
    // The stored 50000 is a rate of 5.00 percent, a known value to find unchanged after the
    // refused save.
    gDataDB->execute("INSERT INTO OPTIONS (Language, salestax_rate) VALUES ('English', 50000)");
    open();
    // Set the text without leaving the box, then save at once.
    ctl("txtSalesTax")->setText("30");
    prompter.press(ui::Button::Ok);
    click("cmdSave_0");
    EXPECT_EQ(boxTexts(), QStringList{"The Sales Tax amount must be from 0.00% to 25.00%"});
    EXPECT_EQ(option("salestax_rate"), "50000");

    // The tax goes back to a valid value so that the save gets past that check and reaches the one
    // for the row number.
    ctl("txtSalesTax")->setText("5");
    ctl("txtEntryFeeRow")->setText("7");
    prompter.press(ui::Button::Ok);
    click("cmdSave_0");
    EXPECT_EQ(boxTexts().last(), "The Category Row # for Entry Fee must be from 1 to 5.");
    // One refused box stops the save, so the row keeps its old 0.
    EXPECT_EQ(option("EntryFeeEscrow_row"), "0");

    // An emptied row box reads as row 2, which the save stores: the club had none.
    ctl("txtEntryFeeRow")->setText("");
    click("cmdSave_0");
    // The box check passes empty text through unchanged; it is the save that turns it into 2 and
    // shows that in the box.
    EXPECT_EQ(ctl("txtEntryFeeRow")->text(), "2");
    EXPECT_EQ(option("EntryFeeEscrow_row"), "2");
    EXPECT_EQ(option("salestax_rate"), "50000");
}

TEST_F(FacilitySetupWindow, LeavingABoxChecksAndRewritesIt)
{
    gDataDB->execute("INSERT INTO OPTIONS (Language) VALUES ('English')");
    open();
    type("txtSalesTax", "7.125");
    // Moving the focus to another box is what triggers the check of the one being left.
    ctl("txtInvNumber")->setFocus();
    EXPECT_EQ(ctl("txtSalesTax")->text(), "7.12");

    // A refused value opens its message during the focus change, so the answer is set before
    // anything is typed.
    prompter.press(ui::Button::Ok);
    type("txtAddressIndent", "11");
    ctl("txtInvNumber")->setFocus();
    EXPECT_EQ(boxTexts(), QStringList{"The Address Indent cannot be greater than 10 spaces."});
    // The refused text stays in the box for the user to correct. A passed check, by contrast,
    // rewrites the text, as with 7.125 above.
    EXPECT_EQ(ctl("txtAddressIndent")->text(), "11");
}

TEST_F(FacilitySetupWindow, LogInChecksKeepTheWindowOpenAndEscClosesWithoutThem)
{
    // The entry-fee row and the port are stored as the window would show them, so these defaults
    // do not count as changes when the window closes.
    gDataDB->execute(
        "INSERT INTO OPTIONS (Language, EntryFeeEscrow_row, invoice_emailport) VALUES ('English', 2, '25')");
    open();
    ctl<QCheckBox>("chkLogin_1")->click();
    // Ticking the POP login enables the POP3 server box, which is disabled without it.
    EXPECT_TRUE(ctl("txtReturn_8")->isEnabled());
    // The messages are listed in the order the checks run. Each failed close reports the first
    // problem still left, not all of them at once.
    const QStringList expected = {
        "When using a login, the Username and Password cannot be blank.",
        "When using a login, you must provide an SMTP Server address.",
        "When using a POP login, you must provide a POP3 Server address.",
    };
    type("txtReturn_6", "club");
    type("txtReturn_7", "x"); // one character is a password too
    prompter.press(ui::Button::Ok);
    click("cmdSave_1");
    EXPECT_TRUE(window->isVisible());
    // With the server filled in, the next close gets as far as the POP3 check, since that box is
    // still blank.
    type("txtReturn_5", "smtp.example");
    prompter.press(ui::Button::Ok);
    click("cmdSave_1");
    EXPECT_TRUE(window->isVisible());
    // mid(1) drops the first message: the user name and password were filled in before the first
    // close, so that check passed both times.
    EXPECT_EQ(boxTexts(), expected.mid(1));

    // Esc discards the unsaved changes without checks or prompt.
    QTest::keyClick(ctl("txtReturn_5"), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    // The POP login ticked in the window never reached the database.
    EXPECT_EQ(option("invoice_emailpoplogin"), "0");
}

TEST_F(FacilitySetupWindow, AClearedPasswordBoxFailsTheLogInCheck)
{
    gDataDB->execute("INSERT INTO OPTIONS (Language, EntryFeeEscrow_row, invoice_emailport, invoice_emaillogin, "
                     "invoice_smtpserver, invoice_emailusername) VALUES ('English', 2, '25', 1, 'smtp.x', 'me')");
    // The secret is written under the same server and user name as the row, before the window
    // opens, so that the window finds it and shows the mask.
    secrets.write(InvoiceMailSecretKey(gDBPath, "smtp.x", "me"), "pw");
    open();
    EXPECT_EQ(ctl("txtReturn_7")->text(), "********");
    // Typing an empty text deletes the selected mask. The window must take that as a blank
    // password and not as one left unchanged, so the log-in check fails although a secret is still
    // stored.
    type("txtReturn_7", "");
    prompter.press(ui::Button::Ok);
    click("cmdSave_1");
    EXPECT_EQ(boxTexts(), QStringList{"When using a login, the Username and Password cannot be blank."});
    EXPECT_TRUE(window->isVisible());
}

TEST_F(FacilitySetupWindow, SecondPayeeCodesFollowTheSplitBoxAndTheFlags)
{
    gDataDB->execute(
        "INSERT INTO OPTIONS (Language, EntryFeeEscrow_row, invoice_emailport) VALUES ('English', 2, '25')");
    // Flags two categories for the second payee directly in the table, before the window loads its
    // list.
    gDataDB->execute("UPDATE InvoiceCodes SET use_payck2 = 1 WHERE invoice_abbr IN ('D', 'T')");
    open();
    auto *grid = ctl<QTableWidget>("TDBGridInvoice");
    // Column 6 holds the second-payee flags and is hidden until the split box is ticked.
    EXPECT_TRUE(grid->isColumnHidden(6));
    ctl<QCheckBox>("chkTwoPayables")->click();
    EXPECT_FALSE(grid->isColumnHidden(6));
    click("cmdSave_0");
    // The stored code is the abbreviations of the flagged categories run together: D and T give
    // "DT". The global copy has to follow the same save.
    EXPECT_EQ(option("secnd_paytoabbr"), "DT");
    EXPECT_EQ(gSecondPayToAbbr, "DT");

    ctl<QCheckBox>("chkTwoPayables")->click();
    click("cmdSave_0");
    // With the split off the code is emptied, not left at "DT", so the stored row names no
    // category for a second payee.
    EXPECT_EQ(option("secnd_paytoabbr"), "");
    EXPECT_FALSE(gTwoInvoicePayTo);
}

// A keyring that is not there: what is written stays in memory for the run only.
class NoKeyring : public MemorySecretStore
{
public:
    // The secret is kept and can be read back, but the result is false. Callers take that as not
    // stored for good and tell the user.
    bool write(const QString &key, const QString &secret) override
    {
        MemorySecretStore::write(key, secret);
        return false;
    }
};

TEST_F(FacilitySetupWindow, WithoutAKeyringTheSetUpSaysThePasswordLastsOnlyThisRun)
{
    NoKeyring forgetful;
    // Replaces the fixture's store with a local one, which has to be taken out again before this
    // test returns.
    setSecretStore(&forgetful);
    gDataDB->execute(
        "INSERT INTO OPTIONS (Language, EntryFeeEscrow_row, invoice_emailport) VALUES ('English', 2, '25')");
    open();
    type("txtReturn_5", "smtp.bay.example");
    ctl<QCheckBox>("chkLogin_0")->click();
    type("txtReturn_6", "treasurer");
    type("txtReturn_7", "s3cret");
    prompter.press(ui::Button::Ok);
    click("cmdSave_0");
    // The save goes through with a notice. The password is usable for the run, and the message
    // says that it will not outlast it.
    EXPECT_EQ(boxTexts(), QStringList{settings::PasswordKeptForThisRunMessage()});
    EXPECT_TRUE(boxTexts().value(0).contains("kept only until Zentally ends"));
    EXPECT_EQ(forgetful.read(InvoiceMailSecretKey(gDBPath, "smtp.bay.example", "treasurer")), QString("s3cret"));
    EXPECT_TRUE(QStringList({"", "<null>"}).contains(option("invoice_emailpassword")))
        << option("invoice_emailpassword").toStdString();
    // A later save that does not touch the password says nothing again.
    type("txtReturn_0", "Bay Swim Club");
    click("cmdSave_0");
    // Still one message: the second save left the password alone, so the notice is not repeated.
    EXPECT_EQ(boxTexts().size(), 1);
    // The window goes first, while its store still exists. Then the fixture's store is put back,
    // before the local one is destroyed at the end of the test.
    window.reset();
    setSecretStore(&secrets);
}

// The program's own keyring store on a computer without a session bus: what
// it is given lasts in its memory, for as long as the store does.
class NoSessionBus
{
public:
    // The old bus address is saved in the initializer list, before the body overwrites it. The
    // store is created last, so that it already starts under the address that leads nowhere.
    NoSessionBus() : m_bus(qgetenv("DBUS_SESSION_BUS_ADDRESS"))
    {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zt-no-session-bus");
        restart();
    }
    // Takes the store out of use before the member that owns it is destroyed, then puts the bus
    // address back for the tests that follow.
    ~NoSessionBus()
    {
        setSecretStore(nullptr);
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus);
    }
    // A new start of the program: nothing kept in memory.
    void restart()
    {
        // The new store starts empty, so a password held just in the memory of the previous one is
        // gone, as after a real restart.
        m_store = std::make_unique<KeyringSecretStore>();
        setSecretStore(m_store.get());
    }

private:
    QByteArray m_bus;
    std::unique_ptr<KeyringSecretStore> m_store;
};

TEST_F(FacilitySetupWindow, WithoutAKeyringAnOlderClubsPasswordStaysInTheClubDatabase)
{
    // The doubled quote is SQL escaping: the stored password is old'pw, in clear text as an older
    // club would have it.
    gDataDB->execute("INSERT INTO OPTIONS (Language, EntryFeeEscrow_row, invoice_emailport, invoice_smtpserver, "
                     "invoice_emailusername, invoice_emailpassword, invoice_emaillogin) "
                     "VALUES ('English', 2, '25', 'smtp.bay.example', 'treasurer', 'old''pw', 1)");
    {
        // Lives for this block alone. Its destructor leaves no store installed, which is why the
        // fixture's store is set again right after the block.
        NoSessionBus noKeyring;
        // Opening the window is itself what shows the message, so the answer is set before open().
        prompter.press(ui::Button::Ok);
        open();
        EXPECT_EQ(boxTexts(), QStringList{settings::PasswordStaysInClubDatabaseMessage()});
        // With nowhere lasting to move it, the password must stay in the column. Clearing it here
        // would lose it at the next start.
        EXPECT_EQ(option("invoice_emailpassword"), "old'pw");
        EXPECT_EQ(ctl("txtReturn_7")->text(), "********");
        ShootScreen(*window, QStringLiteral("facility-setup-without-keyring"));
        // A save and a close leave it there and say nothing more.
        click("cmdSave_0");
        click("cmdSave_1");
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(option("invoice_emailpassword"), "old'pw");
        EXPECT_EQ(boxTexts().size(), 1);

        // The next start finds it again: the log-in check passes and the window closes.
        window.reset();
        noKeyring.restart();
        prompter.press(ui::Button::Ok);
        open();
        EXPECT_EQ(ctl("txtReturn_7")->text(), "********");
        click("cmdSave_1");
        EXPECT_FALSE(window->isVisible());
        // One message for each start of the program: the first from the opening above, the second
        // from this one.
        EXPECT_EQ(boxTexts().size(), 2);
        EXPECT_EQ(option("invoice_emailpassword"), "old'pw");

        // A new password typed without a keyring lasts for this run only: the
        // old one is no longer kept in clear.
        window.reset();
        // No answer is set for this opening, since the same start has already shown its message.
        open();
        type("txtReturn_7", "new-pw");
        prompter.press(ui::Button::Ok);
        click("cmdSave_0");
        EXPECT_EQ(boxTexts().last(), settings::PasswordKeptForThisRunMessage());
        // The old password is removed even though the new one lasts only for this run. Keeping it
        // would leave a password that no longer applies in clear text.
        EXPECT_TRUE(QStringList({"", "<null>"}).contains(option("invoice_emailpassword")))
            << option("invoice_emailpassword").toStdString();
        // Destroys the window while the store is still installed, before the block ends and takes
        // the store away.
        window.reset();
    }
    setSecretStore(&secrets);

    // With a keyring it moves there and leaves the club database.
    gDataDB->execute("UPDATE OPTIONS SET invoice_emailpassword = 'old''pw'");
    open();
    EXPECT_TRUE(QStringList({"", "<null>"}).contains(option("invoice_emailpassword")))
        << option("invoice_emailpassword").toStdString();
    EXPECT_EQ(secrets.read(InvoiceMailSecretKey(gDBPath, "smtp.bay.example", "treasurer")), QString("old'pw"));
    // Moving the password into a working keyring is silent. The three messages are the two
    // openings and the save without a keyring.
    EXPECT_EQ(boxTexts().size(), 3);
}

TEST_F(FacilitySetupWindow, TheEmailRunAsksForAMissingPasswordAndKeepsItForTheRun)
{
    settings::InvoiceSettingsEntry entry;
    entry.smtpServer = "smtp.bay.example";
    entry.userName = "treasurer";
    gDataDB->execute("INSERT INTO OPTIONS (Language) VALUES ('English')");

    // None kept (a new start without a keyring): asked, then kept for the run.
    prompter.type("typed-pw");
    EXPECT_EQ(settings::InvoiceMailPasswordForRun(*gDataDB, gDBPath, entry), QString("typed-pw"));
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_EQ(prompter.shown()[0].kind, ui::ShownPrompt::Kind::Input);
    EXPECT_TRUE(prompter.shown()[0].text.contains("treasurer on smtp.bay.example"));
    // No answer is set for this second call: the password has to come from what the first one
    // kept.
    EXPECT_EQ(settings::InvoiceMailPasswordForRun(*gDataDB, gDBPath, entry), QString("typed-pw"));
    EXPECT_EQ(prompter.shown().size(), 1) << "kept: not asked twice";

    // Cancelled: no password, no run.
    entry.userName = "office";
    prompter.cancel();
    // No value at all means the user cancelled and the run must not start. That differs from the
    // empty string below, which means a run without a log-in.
    EXPECT_EQ(settings::InvoiceMailPasswordForRun(*gDataDB, gDBPath, entry), std::nullopt);

    // No user name: no log-in, nothing to ask.
    entry.userName.clear();
    EXPECT_EQ(settings::InvoiceMailPasswordForRun(*gDataDB, gDBPath, entry), QString());
    // The two prompts are the one answered and the one cancelled; the call without a user name
    // added none.
    EXPECT_EQ(prompter.shown().size(), 2);
}

} // namespace
} // namespace zt::test

namespace zt::test {
namespace {

// Calls the settings functions directly, with no window open, to show that the move belongs to
// reading the password and not to the window.
TEST_F(FacilitySetupWindow, AClearTextPasswordMovesIntoTheKeyringOnItsFirstRead)
{
    gDataDB->execute("INSERT INTO OPTIONS (Language, invoice_smtpserver, invoice_emailusername, "
                     "invoice_emailpassword) VALUES ('English', 'smtp.x', 'me', 'old''pw')");
    const settings::InvoiceSettingsEntry entry = settings::LoadInvoiceSettings(*gDataDB);
    EXPECT_EQ(settings::LoadInvoiceMailPassword(*gDataDB, gDBPath, entry), "old'pw");
    // The secret is filed under the server and user name of the loaded row, with the apostrophe
    // intact.
    EXPECT_EQ(secrets.read(InvoiceMailSecretKey(gDBPath, "smtp.x", "me")), QString("old'pw"));
    EXPECT_TRUE(QStringList({"", "<null>"}).contains(option("invoice_emailpassword")))
        << option("invoice_emailpassword").toStdString();
    // Read again, it comes from the keyring.
    EXPECT_EQ(settings::LoadInvoiceMailPassword(*gDataDB, gDBPath, entry), "old'pw");
}

TEST_F(FacilitySetupWindow, TheServerWithoutTlsIsAllowedByNameAfterItsWarning)
{
    // This permission is kept in the program's own settings, not in the club database, so an entry
    // from an earlier run could remain. Clearing it gives the test a known start.
    settings::SetServerWithoutTls("smtp.lan", false);
    gDataDB->execute("INSERT INTO OPTIONS (Language, EntryFeeEscrow_row, invoice_emailport, invoice_smtpserver) "
                     "VALUES ('English', 2, '25', 'smtp.lan')");
    open();
    auto *box = ctl<QCheckBox>("chkNoTls");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), settings::kAllowWithoutTlsCaption);
    EXPECT_FALSE(box->isChecked());
    // No to the warning leaves it off.
    prompter.press(ui::Button::No);
    box->click();
    // The click ticks the box before the warning is answered, so a No has to untick it again.
    EXPECT_FALSE(box->isChecked());
    EXPECT_TRUE(boxTexts().value(0).startsWith("Warning: without encryption"));
    EXPECT_TRUE(boxTexts().value(0).contains("Send to smtp.lan without encryption ?"));
    prompter.press(ui::Button::Yes);
    box->click();
    EXPECT_TRUE(box->isChecked());
    click("cmdSave_0");
    // The name is matched without regard to case or surrounding blanks: " SMTP.lan " finds the
    // entry stored as smtp.lan.
    EXPECT_TRUE(settings::IsServerWithoutTls(" SMTP.lan "));
    EXPECT_TRUE(QSettings().value("InvoiceMail/ServersWithoutTls").toStringList().contains("smtp.lan"));

    open();
    EXPECT_TRUE(ctl<QCheckBox>("chkNoTls")->isChecked());
    ctl<QCheckBox>("chkNoTls")->click(); // turning it off asks nothing
    click("cmdSave_0");
    // Saving with the box off removes the server from the list, which also leaves the settings
    // without this entry for later runs.
    EXPECT_FALSE(settings::IsServerWithoutTls("smtp.lan"));
}

} // namespace
} // namespace zt::test
