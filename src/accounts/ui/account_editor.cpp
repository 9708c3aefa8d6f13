/*
 * Builds the dialog in which one account is added or edited, fills it from the club database and
 * writes it back. A caller sets the mode and title first, then calls Form_Load, and shows the
 * window only if that returns true. Form_Load reads the account at gCurAccount together with an
 * image of its row; the boxes pass through LoadFields on the way in and entries() on the way out,
 * and the save hands the image to WriteFamily so that a row changed elsewhere is noticed. An edit
 * closes after a successful save, while an add makes the new account current, empties the boxes
 * and stays open for the next one.
 */
#include "accounts/ui/account_editor.h"

#include "accounts/ui/editor_widgets.h"
#include "core/account_helpers.h"
#include "core/amount_text.h"
#include "core/connections.h"
#include "core/date_text.h"
#include "core/edit_conflict.h"
#include "core/error_guard.h"
#include "core/error_reporter.h"
#include "core/name_text.h"
#include "core/program_folder.h"
#include "core/session_state.h"
#include "platform/db/database.h"
#include "platform/db/transaction.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/multi_column_combo.h"
#include "platform/ui/typing_limit.h"
#include "schema/reference_lists.h"
#include "shell/ui/amount_box.h"
#include "shell/ui/connection.h"
#include "shell/ui/form_helpers.h"
#include "shell/ui/gone_reference_box.h"
#include "shell/ui/pick_lists.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace zt {

namespace {

// A two-column list for the state, country and facility codes. It is made without rows; Form_Load
// fills it before any code is selected in it.
ui::MultiColumnCombo *codeCombo(const QString &name, QWidget *parent)
{
    auto *c = new ui::MultiColumnCombo(parent);
    c->setObjectName(name);
    c->setColWidths(QStringLiteral("3;20"));
    return c;
}

// The label starts empty. The constructor gives it a plain caption, and showParentHeadings later
// adds the first name.
QLabel *heading(const QString &name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    return l;
}

// Joins caption and first name: "Father" with "Ann" gives "Father - Ann", while an empty or
// all-blank name gives just "Father". Trimming serves only the test; the name itself is shown as
// typed.
QString headingText(const QString &who, const QString &firstName)
{
    return firstName.trimmed().isEmpty() ? who : who + QStringLiteral(" - ") + firstName;
}

} // namespace

// Creates and names every control but reads nothing from the database. Arrays sized by contact
// block use 0 for primary and 1 for secondary. Arrays sized by person use 0 and 2 for the primary
// block's father and mother, and 1 and 3 for the secondary block's two parents; LoadFields,
// entries and the swap all rely on this numbering.
frmFamAddEdit::frmFamAddEdit(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFamAddEdit"));
    setWindowFlags(windowFlags() & ~(Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(8.25);
    setFont(f);

    m_lblTitle = new QLabel(this);
    m_lblTitle->setObjectName(QStringLiteral("lblTitle"));
    m_lblTitle->setAlignment(Qt::AlignCenter);
    // The title carries an account's name, so it is kept as plain text; otherwise Qt could take
    // characters in it for markup.
    m_lblTitle->setTextFormat(Qt::PlainText);
    m_lblTitle->setStyleSheet(QStringLiteral("color: darkred; font-weight: bold; font-size: 10pt;"));

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("vsIndexContact"));

    // Both contact blocks share one shape; block 1 has a single last name.
    // The mailing frame and the contact frame stand side by side, so that
    // the window fits a small screen. Controls are made in the order they
    // are read (top to bottom, left frame before right), which is the order
    // Tab visits them.
    for (int b = 0; b < 2; ++b) {
        auto *page = new QWidget(m_tabs);
        auto *pageLayout = new QHBoxLayout(page);
        auto *mailing = new QGroupBox(b == 0 ? QStringLiteral("Primary Mailing Information")
                                             : QStringLiteral("Secondary Mailing Information"),
                                      page);
        auto *mf = new QFormLayout(mailing);
        mf->setVerticalSpacing(4);
        m_lastMr[b] = editorLineEdit(elementName("txtLastNameMr", b), 20, mailing);
        m_firstMr[b] = editorLineEdit(elementName("txtFirstNameMr", b), 20, mailing);
        // Only the primary block has a separate last name for the mother, hence the single
        // m_lastMrs0 beside the arrays. The first-name box for the second person is made inside
        // each branch so that it follows the last name in Tab order.
        if (b == 0) {
            m_lastMrs0 = editorLineEdit(elementName("txtLastNameMrs", 0), 20, mailing);
            m_firstMrs[b] = editorLineEdit(elementName("txtFirstNameMrs", b), 20, mailing);
            mf->addRow(QStringLiteral("Father's Last :"), m_lastMr[0]);
            mf->addRow(QStringLiteral("Father's First :"), m_firstMr[0]);
            mf->addRow(QStringLiteral("Mother's Last :"), m_lastMrs0);
            mf->addRow(QStringLiteral("Mother's First :"), m_firstMrs[0]);
        } else {
            m_firstMrs[b] = editorLineEdit(elementName("txtFirstNameMrs", b), 20, mailing);
            mf->addRow(QStringLiteral("Last Name :"), m_lastMr[1]);
            auto *firsts = new QHBoxLayout;
            firsts->addWidget(m_firstMr[1]);
            firsts->addWidget(m_firstMrs[1]);
            mf->addRow(QStringLiteral("First Names :"), firsts);
        }
        // The address controls are all created before any is added to the layout. Their creation
        // order gives the Tab order, so a new box belongs at its reading position here as well as
        // in the rows below.
        m_address1[b] = editorLineEdit(elementName("txtAddress1", b), 30, mailing);
        m_address2[b] = editorLineEdit(elementName("txtAddress2", b), 30, mailing);
        m_city[b] = editorLineEdit(elementName("txtCity", b), 30, mailing);
        m_state[b] = codeCombo(elementName("CSCboState", b), mailing);
        m_zip[b] = editorLineEdit(elementName("txtZip", b), 10, mailing);
        m_country[b] = codeCombo(elementName("CSCboCountry", b), mailing);
        m_mailTo[b] = editorLineEdit(elementName("txtMailTo", b), 40, mailing);
        auto *address = new QVBoxLayout;
        address->setSpacing(4);
        address->addWidget(m_address1[b]);
        address->addWidget(m_address2[b]);
        mf->addRow(QStringLiteral("Mailing Address :"), address);
        mf->addRow(QStringLiteral("City :"), m_city[b]);
        mf->addRow(QStringLiteral("State :"), m_state[b]);
        mf->addRow(QStringLiteral("Postal Code :"), m_zip[b]);
        mf->addRow(QStringLiteral("Country :"), m_country[b]);
        auto *hint =
            new QLabel(QStringLiteral("Fill in 'Mail To' if different from first names and last name "), mailing);
        hint->setWordWrap(true);
        mf->addRow(hint);
        mf->addRow(QStringLiteral("Mail To :"), m_mailTo[b]);
        if (b == 0) {
            // Only the primary page gets this button, and cmdSwap_Click accordingly works on the
            // indexes 0 and 2 alone.
            m_swap = new QPushButton(QStringLiteral("Swap Mother/Father Names, Telephones, and E-mail"), mailing);
            m_swap->setObjectName(QStringLiteral("cmdSwap"));
            mf->addRow(m_swap);
        }
        pageLayout->addWidget(mailing, 0, Qt::AlignTop);

        auto *contact = new QGroupBox(b == 0 ? QStringLiteral("Primary Contact Information")
                                             : QStringLiteral("Secondary Contact Information"),
                                      page);
        auto *cf = new QFormLayout(contact);
        cf->setVerticalSpacing(4);
        m_homePhone[b] = editorLineEdit(elementName("txtHomePhone", b), 20, contact);
        m_fax[b] = editorLineEdit(elementName("txtFax", b), 20, contact);
        cf->addRow(QStringLiteral("Home Phone :"), m_homePhone[b]);
        cf->addRow(QStringLiteral("FAX :"), m_fax[b]);
        // Picks the pair of option buttons for this block, so that the loop below can fill either
        // pair with the same code.
        QRadioButton **options = b == 0 ? m_primaryEmail : m_secondaryEmail;
        // Person rows: index b (father or parent 1), then b + 2 (mother or parent 2).
        for (int person : {b, b + 2}) {
            m_parent[person] = heading(elementName("lblParent", person), contact);
            m_offPhone[person] = editorLineEdit(elementName("txtOffPhone", person), 20, contact);
            m_cellPhone[person] = editorLineEdit(elementName("txtCellPhone", person), 20, contact);
            auto *option = new QRadioButton(QStringLiteral("Preferred E-Mail"), contact);
            // Converts the person index to a place within the pair: in block 1, person 1 takes
            // option 0 and person 3 takes option 1. Option 1 is therefore the second person in
            // both blocks, which is what LoadFields and entries() expect.
            option->setObjectName(elementName(b == 0 ? "optPrimaryEmail" : "optSecondaryEmail", person == b ? 0 : 1));
            options[person == b ? 0 : 1] = option;
            m_email[person] = editorLineEdit(elementName("txtEmail", person), 50, contact);
            // Tightens the limit of 50 set just above to 40 characters. The test runs once, while
            // the window is built, so gSport must have its value before the editor is constructed.
            if (gSport == 2)
                ui::LimitTyping(m_email[person], 40);
            // An address is seldom longer than this; a longer one scrolls in its box.
            FitBoxToText(*m_email[person], 30);
            cf->addRow(m_parent[person]);
            cf->addRow(QStringLiteral("Office Phone :"), m_offPhone[person]);
            cf->addRow(QStringLiteral("Cell Phone :"), m_cellPhone[person]);
            cf->addRow(option);
            cf->addRow(QStringLiteral("E-Mail Address :"), m_email[person]);
        }
        // The two options of a block (children of its own frame) choose between each other only.
        options[0]->setChecked(true);
        pageLayout->addWidget(contact, 0, Qt::AlignTop);
        m_tabs->addTab(page, b == 0 ? QStringLiteral("&Primary Contact") : QStringLiteral("&Secondary Contact"));
    }
    m_parent[0]->setText(QStringLiteral("Father"));
    m_parent[2]->setText(QStringLiteral("Mother"));
    m_parent[1]->setText(QStringLiteral("Parent 1"));
    m_parent[3]->setText(QStringLiteral("Parent 2"));

    m_comment = new QPlainTextEdit(m_tabs);
    m_comment->setObjectName(QStringLiteral("txtComment"));
    LimitPlainText(m_comment, 240);
    m_tabs->addTab(m_comment, QStringLiteral("&Comments"));

    auto *account = new QGroupBox(this);
    auto *af = new QFormLayout(account);
    m_acctNo = editorLineEdit(QStringLiteral("txtAcctNo"), 7, account);
    // Narrows the box to at most seven digits, so the largest number that can be typed is 9999999.
    // Zero and an empty box still get past this limit and are left to the later checks.
    ui::LimitTyping(m_acctNo, 7, QStringLiteral("[0-9]*"));
    m_facility = codeCombo(elementName("cboFacility", 0), account);
    m_emailBilling = new QCheckBox(account);
    m_emailBilling->setObjectName(QStringLiteral("chkEmailBilling"));
    m_useSecondary = new QCheckBox(account);
    m_useSecondary->setObjectName(QStringLiteral("chkUseSecondary"));
    m_inactive = new QCheckBox(account);
    m_inactive->setObjectName(QStringLiteral("chkInactive"));
    // A stored escrow shows every decimal it has.
    m_escrow = NewAmountBox(QStringLiteral("txtEscrow"), account, {.showsAllDecimals = true});
    m_refNo = editorLineEdit(QStringLiteral("txtRefNo"), 10, account);
    m_startDate = new QLabel(account);
    m_startDate->setObjectName(QStringLiteral("lblStartDate"));
    m_closeOutDate = new QLabel(account);
    m_closeOutDate->setObjectName(QStringLiteral("lblCloseOutDate"));
    m_invoiceDate = new QLabel(account);
    m_invoiceDate->setObjectName(QStringLiteral("lblInvoiceDate"));
    af->addRow(QStringLiteral("Account # :"), m_acctNo);
    af->addRow(QStringLiteral("Facility :"), m_facility);
    af->addRow(QStringLiteral("Email Billing :"), m_emailBilling);
    af->addRow(QStringLiteral("Use Secondary for Billing :"), m_useSecondary);
    af->addRow(QStringLiteral("Inactive :"), m_inactive);
    af->addRow(QStringLiteral("Entry Fee Escrow :"), m_escrow);
    af->addRow(QStringLiteral("Reference # :"), m_refNo);
    af->addRow(m_startDate);
    af->addRow(m_closeOutDate);
    af->addRow(m_invoiceDate);

    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(elementName("cmdSave", 0));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // whichever of them has the focus.
    m_ok->setAutoDefault(false);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(elementName("cmdSave", 1));
    m_cancel->setAutoDefault(false);

    auto *right = new QVBoxLayout;
    right->addWidget(account);
    right->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    right->addLayout(buttons);
    auto *body = new QHBoxLayout;
    body->addWidget(m_tabs, 3);
    body->addLayout(right, 2);
    auto *top = new QVBoxLayout(this);
    top->addWidget(m_lblTitle);
    top->addLayout(body);
    // The size is given in twips, 1440 to the inch: 10155 by 8595 is about 7.05 by 5.97 inches.
    resize(TwipsToPixels(10155), TwipsToPixels(8595));

    // Both buttons share one handler: 0 saves and 1 cancels, matching the numbers in their object
    // names.
    connect(m_ok, &QPushButton::clicked, this, [this] { cmdSave_Click(0); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { cmdSave_Click(1); });
    connect(m_swap, &QPushButton::clicked, this, &frmFamAddEdit::cmdSwap_Click);
    // The account number is checked when its box loses the focus, which eventFilter watches for.
    // QLineEdit's editingFinished would not be the same, as it also fires on Enter while the focus
    // stays in the box.
    m_acctNo->installEventFilter(this);
    ui::setEnterButton(*this);
}

// Places the window on its first showing only. Qt sends a show event again when a hidden window
// returns, and placing it then would undo a move made by the user.
void frmFamAddEdit::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    PlaceForm(*this, 0.5f, 0.5f);
}

// Only observes the event: it is still passed to QDialog after the check, so the box finishes
// losing its focus in the normal way.
bool frmFamAddEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == m_acctNo)
            RunHandler(QStringLiteral("frmFamAddEdit.txtAcctNo_LostFocus"), [this] { txtAcctNo_LostFocus(); });
    }
    return QDialog::eventFilter(watched, event);
}

// Prepares the window and returns whether it may be shown. The mode and title must be set
// beforehand because both are used here. A repeated call after success returns true at once,
// leaving typed text alone; after a failed read m_loaded is still false, so another call reads
// again.
bool frmFamAddEdit::Form_Load()
{
    if (m_loaded)
        return true;
    m_lblTitle->setText(AmpersandToAnd(m_title));
    // The code lists are filled before anything else touches them: SetDefaults and LoadFields
    // select codes in them, and emptyBoxes decides on a facility by the number of rows.
    LoadCountryStateCombos();
    LoadFacilityCombo(*this, 0, true);
    db::Database &club = editorDataDb();
    if (!m_forEdit) {
        setWindowTitle(QStringLiteral("Add New Account"));
        // The next account number and the club's defaults, read before the
        // window shows: a window without them is not shown.
        struct Opening
        {
            qint32 lastAcctNo = 0;
            std::optional<AddressDefaults> defaults;
        };
        ErrorGuard guard(QStringLiteral("frmFamAddEdit.Form_Load"));
        const std::optional<Opening> read = guard.value<Opening>([&] {
            return Opening{GetLastAccountNumber(club), ReadAddressDefaults(club)};
        });
        if (!read)
            return false;
        // Emptying comes first, since it also clears the number box and the cities that the next
        // lines fill. With a highest number of 1041 the box then proposes 1042.
        emptyBoxes();
        m_lastAcctNo = read->lastAcctNo;
        m_acctNo->setText(QString::number(m_lastAcctNo + 1));
        SetDefaults(read->defaults);
        m_loaded = true;
        return true;
    }
    setWindowTitle(QStringLiteral("Edit Account Information"));
    // The row, its image (for the save's check) and the highest account
    // number are read together, before the window shows.
    ErrorGuard guard(QStringLiteral("frmFamAddEdit.LoadFields"));
    // The results go into locals and reach the members only after the whole read is done, so a
    // failed read leaves m_image and m_lastAcctNo as they were.
    std::optional<LoadedFamily> row;
    db::RowImage image;
    qint32 lastAcctNo = 0;
    const ErrorGuard::Outcome read = guard.step([&] {
        db::ReadTransaction reading(club);
        row = ReadFamily(club, gCurAccount);
        image = ReadFamilyImage(club, gCurAccount);
        lastAcctNo = GetLastAccountNumber(club);
    });
    if (read != ErrorGuard::Outcome::Done)
        return false;
    // The image stands for the row as it was when the boxes were filled. SaveFamily passes it to
    // WriteFamily, so it has to be replaced whenever the boxes are loaded again, as loadStored
    // does.
    m_image = std::move(image);
    m_lastAcctNo = lastAcctNo;
    // An account gone meanwhile: said, and the window opens without it.
    if (row)
        LoadFields(*row);
    else
        ui::msgBox(QStringLiteral("Account not found"));
    m_loaded = true;
    return true;
}

// Fills the boxes again from the stored account, replacing whatever was typed. Abandoning the read
// closes the dialog; any other failure, or an account that is no longer there, leaves the boxes as
// they are. It returns true only when the fields were loaded.
bool frmFamAddEdit::loadStored()
{
    ErrorGuard guard(QStringLiteral("frmFamAddEdit.LoadFields"));
    std::optional<LoadedFamily> row;
    // The row and its image are read together, so the save compares with
    // exactly what the boxes show.
    guard.step([&] {
        db::ReadTransaction read(editorDataDb());
        row = ReadFamily(editorDataDb(), gCurAccount);
        m_image = ReadFamilyImage(editorDataDb(), gCurAccount);
    });
    if (guard.abandoned()) {
        reject();
        return false;
    }
    if (guard.failed())
        return false;
    if (!row) {
        ui::msgBox(QStringLiteral("Account not found"));
        return false;
    }
    LoadFields(*row);
    return true;
}

// Ends a save that met a row different from the loaded one. If the account is gone, the dialog
// closes. Otherwise the stored values and a new image are loaded, so the user sees the other
// change, enters his own again, and the next OK compares with the new image.
void frmFamAddEdit::storedRowChanged(bool gone)
{
    if (gone) {
        ui::msgBox(RowGoneMessage(QStringLiteral("account")), ui::Buttons::Ok, ui::Icon::Exclamation);
        reject();
        return;
    }
    ui::msgBox(RowChangedMessage(QStringLiteral("account")), ui::Buttons::Ok, ui::Icon::Exclamation);
    loadStored();
}

void frmFamAddEdit::LoadCountryStateCombos()
{
    // The workstation's system database; opened here by its path when the
    // program has not kept it open.
    std::unique_ptr<db::Database> own;
    // When the system database is not already open, own holds one for the length of this function.
    // The rows are copied into the lists before it closes, so nothing depends on it afterwards.
    db::Database *sys = gSysDB.get();
    if (!sys) {
        own = std::make_unique<db::Database>(programFile(QStringLiteral("ZentallySys.db")), db::OpenMode::Shared);
        sys = own.get();
    }
    // Reads a table once and gives the same rows to the lists of both contact blocks. A blank row
    // comes first and is selected, so "no code" can be chosen: a table of 50 codes makes a list of
    // 51 rows, with the codes at indexes 1 to 50.
    const auto fill = [&](const QString &table, ui::MultiColumnCombo *a, ui::MultiColumnCombo *b) {
        const QList<QPair<QString, QString>> rows = ReadReferenceList(*sys, table);
        for (ui::MultiColumnCombo *combo : {a, b}) {
            combo->clearRows();
            combo->addRow(QStringList{QString(), QString()});
            for (const auto &[code, name] : rows)
                combo->addRow(QStringList{code, name});
            combo->setListIndex(0);
        }
    };
    fill(QStringLiteral("Country"), m_country[0], m_country[1]);
    fill(QStringLiteral("States"), m_state[0], m_state[1]);
}

// Puts the club's usual state, country and city into both contact blocks. A default that is empty
// is skipped and leaves its control as it stands. It has to run after emptyBoxes, which would
// clear the city again.
void frmFamAddEdit::SetDefaults(const std::optional<AddressDefaults> &defaults)
{
    if (!defaults)
        return;
    for (int b = 0; b < 2; ++b) {
        if (!defaults->state.isEmpty())
            SelectExactCode(*m_state[b], defaults->state);
        if (!defaults->country.isEmpty())
            SelectExactCode(*m_country[b], defaults->country);
        if (!defaults->city.isEmpty())
            m_city[b]->setText(defaults->city);
    }
}

// Clears the boxes for a new account, both at opening and after each added account. The state and
// country lists and the preferred e-mail options are not touched, so they keep their selection
// from one added account to the next.
void frmFamAddEdit::emptyBoxes()
{
    for (int b = 0; b < 2; ++b) {
        for (QLineEdit *e : {m_lastMr[b], m_firstMr[b], m_firstMrs[b], m_mailTo[b], m_address1[b], m_address2[b],
                             m_city[b], m_zip[b], m_homePhone[b], m_fax[b]})
            e->clear();
    }
    m_lastMrs0->clear();
    for (int p = 0; p < 4; ++p) {
        m_email[p]->clear();
        m_offPhone[p]->clear();
        m_cellPhone[p]->clear();
    }
    m_acctNo->clear();
    m_inactive->setChecked(false);
    m_useSecondary->setChecked(false);
    m_emailBilling->setChecked(false);
    // With exactly two rows the second is selected, at index 1; with one row, or three and more,
    // the first is. A list without rows is skipped, since there is no index to select.
    if (m_facility->listCount() > 0)
        m_facility->setListIndex(m_facility->listCount() == 2 ? 1 : 0);
    m_escrow->setAmount(Money());
    m_comment->clear();
    m_refNo->clear();
    m_startDate->clear();
    m_closeOutDate->clear();
    m_invoiceDate->clear();
}

// Readies the window for the next account after an add has been written. savedAcctNo is used only
// in the message for a failed read, which has to tell the user that the save itself succeeded, or
// he might enter the same account again.
void frmFamAddEdit::ClearForm(const QString &savedAcctNo)
{
    emptyBoxes();
    // The account has landed: the boxes are empty for the next one whatever
    // becomes of this read, and its box says so.
    ErrorGuard guard(QStringLiteral("frmFamAddEdit.ClearForm"));
    const auto read = guard.step([&] {
        SayingOutcome(QStringLiteral("The account was saved as account # %1; the next account number could not "
                                     "be read.")
                          .arg(savedAcctNo),
                      [&] { m_lastAcctNo = GetLastAccountNumber(editorDataDb()); });
    });
    // After a failed read the number box stays empty as emptyBoxes left it. A number worked out
    // from the old m_lastAcctNo could be the one just used.
    if (read == ErrorGuard::Outcome::Done)
        m_acctNo->setText(QString::number(m_lastAcctNo + 1));
}

// Copies a stored account into the boxes, and is the counterpart of entries(): a field added to
// one must be added to the other, or an edit would not carry the stored value through to the save.
// The three dates are only shown and have no place in entries().
void frmFamAddEdit::LoadFields(const LoadedFamily &row)
{
    const FamilyEntries &e = row.entries;
    m_lastMr[0]->setText(e.primary_lastname);
    m_firstMr[0]->setText(e.primary_firstname1);
    m_lastMrs0->setText(e.primary_lastname2);
    m_firstMrs[0]->setText(e.primary_firstname2);
    m_mailTo[0]->setText(e.primary_mailto);
    m_address1[0]->setText(e.primary_address1);
    m_address2[0]->setText(e.primary_address2);
    m_city[0]->setText(e.primary_city);
    m_zip[0]->setText(e.primary_zip);
    m_email[0]->setText(e.primary_email);
    m_email[2]->setText(e.primary_emailp2);
    m_offPhone[0]->setText(e.primary_offphone);
    m_offPhone[2]->setText(e.primary_offphonep2);
    m_cellPhone[0]->setText(e.primary_cellphone);
    m_cellPhone[2]->setText(e.primary_cellphonep2);
    m_homePhone[0]->setText(e.primary_homephone);
    m_fax[0]->setText(e.primary_faxphone);
    SelectExactCode(*m_state[0], e.primary_state);
    SelectExactCode(*m_country[0], e.primary_country);
    m_lastMr[1]->setText(e.sec_lastname);
    m_firstMr[1]->setText(e.sec_firstname1);
    m_firstMrs[1]->setText(e.sec_firstname2);
    m_mailTo[1]->setText(e.sec_mailto);
    m_address1[1]->setText(e.sec_address1);
    m_address2[1]->setText(e.sec_address2);
    m_city[1]->setText(e.sec_city);
    m_zip[1]->setText(e.sec_zip);
    m_email[1]->setText(e.sec_email);
    m_email[3]->setText(e.sec_emailp2);
    m_offPhone[1]->setText(e.sec_offphone);
    m_offPhone[3]->setText(e.sec_offphonep2);
    m_cellPhone[1]->setText(e.sec_cellphone);
    m_cellPhone[3]->setText(e.sec_cellphonep2);
    m_homePhone[1]->setText(e.sec_homephone);
    m_fax[1]->setText(e.sec_faxphone);
    SelectExactCode(*m_state[1], e.sec_state);
    SelectExactCode(*m_country[1], e.sec_country);
    // The headings are built from the first-name boxes, so this must come after those have been
    // filled.
    showParentHeadings();
    // The flag picks which button to switch on, index 1 for the second person. Switching it on
    // releases the other one, because buttons under the same parent exclude each other; unchecking
    // a button would not select its partner.
    m_primaryEmail[e.useprimarymother_email ? 1 : 0]->setChecked(true);
    m_secondaryEmail[e.usesecmother_email ? 1 : 0]->setChecked(true);
    SelectExactCode(*m_facility, e.facility_abbr);
    m_acctNo->setText(e.acct_no);
    m_refNo->setText(e.reference_no);
    m_comment->setPlainText(e.comment_1);
    // A date that was never set leaves the whole label empty, so no caption stands there without a
    // value.
    const auto dateLabel = [](QLabel *label, const QString &caption, const QDate &date) {
        label->setText(date.isValid() ? caption + FormatShortDate(date) : QString());
    };
    dateLabel(m_startDate, QStringLiteral("Account Start Date : "), row.start_date);
    dateLabel(m_closeOutDate, QStringLiteral("Last Close-Out Date : "), row.closeout_date);
    dateLabel(m_invoiceDate, QStringLiteral("Last Invoice Date : "), row.invoice_date);
    m_inactive->setChecked(e.is_inactive);
    m_useSecondary->setChecked(e.use_secondaryforbilling);
    m_emailBilling->setChecked(e.email_billing);
    m_escrow->setAmount(AmountBoxAmount(e.entryfee_escrow));
}

// Works from the text in the boxes, not from the stored row. It is called only when an account is
// loaded, so typing a first name does not change the heading at once.
void frmFamAddEdit::showParentHeadings()
{
    m_parent[0]->setText(headingText(QStringLiteral("Father"), m_firstMr[0]->text()));
    m_parent[2]->setText(headingText(QStringLiteral("Mother"), m_firstMrs[0]->text()));
    m_parent[1]->setText(headingText(QStringLiteral("Parent 1"), m_firstMr[1]->text()));
    m_parent[3]->setText(headingText(QStringLiteral("Parent 2"), m_firstMrs[1]->text()));
}

// Gathers what the boxes hold at the moment of the call, texts untrimmed and lists by their code.
// SaveFamily calls it twice, once for the rules and once for the write, and the second call picks
// up the escrow as reformatted in between.
FamilyEntries frmFamAddEdit::entries() const
{
    FamilyEntries e;
    e.primary_lastname = m_lastMr[0]->text();
    e.primary_firstname1 = m_firstMr[0]->text();
    e.primary_lastname2 = m_lastMrs0->text();
    e.primary_firstname2 = m_firstMrs[0]->text();
    e.primary_mailto = m_mailTo[0]->text();
    e.primary_address1 = m_address1[0]->text();
    e.primary_address2 = m_address2[0]->text();
    e.primary_city = m_city[0]->text();
    e.primary_zip = m_zip[0]->text();
    e.primary_email = m_email[0]->text();
    e.primary_offphone = m_offPhone[0]->text();
    e.primary_homephone = m_homePhone[0]->text();
    e.primary_faxphone = m_fax[0]->text();
    e.primary_state = m_state[0]->value();
    e.primary_country = m_country[0]->value();
    e.primary_emailp2 = m_email[2]->text();
    e.primary_offphonep2 = m_offPhone[2]->text();
    e.primary_cellphone = m_cellPhone[0]->text();
    e.primary_cellphonep2 = m_cellPhone[2]->text();
    e.sec_lastname = m_lastMr[1]->text();
    e.sec_firstname1 = m_firstMr[1]->text();
    e.sec_firstname2 = m_firstMrs[1]->text();
    e.sec_mailto = m_mailTo[1]->text();
    e.sec_address1 = m_address1[1]->text();
    e.sec_address2 = m_address2[1]->text();
    e.sec_city = m_city[1]->text();
    e.sec_zip = m_zip[1]->text();
    e.sec_email = m_email[1]->text();
    e.sec_offphone = m_offPhone[1]->text();
    e.sec_homephone = m_homePhone[1]->text();
    e.sec_faxphone = m_fax[1]->text();
    e.sec_state = m_state[1]->value();
    e.sec_country = m_country[1]->value();
    e.sec_emailp2 = m_email[3]->text();
    e.sec_offphonep2 = m_offPhone[3]->text();
    e.sec_cellphone = m_cellPhone[1]->text();
    e.sec_cellphonep2 = m_cellPhone[3]->text();
    e.is_inactive = m_inactive->isChecked();
    e.use_secondaryforbilling = m_useSecondary->isChecked();
    e.email_billing = m_emailBilling->isChecked();
    e.useprimarymother_email = m_primaryEmail[1]->isChecked();
    e.usesecmother_email = m_secondaryEmail[1]->isChecked();
    e.facility_abbr = m_facility->value();
    e.comment_1 = m_comment->toPlainText();
    e.entryfee_escrow = AmountBoxSaveText(*m_escrow);
    e.acct_no = m_acctNo->text();
    e.reference_no = m_refNo->text();
    return e;
}

// Exchanges the father's and mother's details in the primary block. Home phone, fax, address and
// Mail To belong to the household and stay. Only the boxes change; nothing is stored until OK, and
// Cancel drops the swap.
void frmFamAddEdit::cmdSwap_Click()
{
    const QString father = m_firstMr[0]->text();
    m_firstMr[0]->setText(m_firstMrs[0]->text());
    m_firstMrs[0]->setText(father);
    m_parent[0]->setText(QStringLiteral("Father - ") + m_firstMr[0]->text());
    m_parent[2]->setText(QStringLiteral("Mother - ") + m_firstMrs[0]->text());
    const auto swapText = [](QLineEdit *a, QLineEdit *b) {
        const QString t = a->text();
        a->setText(b->text());
        b->setText(t);
    };
    swapText(m_lastMr[0], m_lastMrs0);
    swapText(m_offPhone[0], m_offPhone[2]);
    swapText(m_cellPhone[0], m_cellPhone[2]);
    swapText(m_email[0], m_email[2]);
}

// Checks the number as soon as the user leaves the box, ahead of the save. WriteFamily reports the
// same two problems again at the save, because another workstation can take the number in between.
void frmFamAddEdit::txtAcctNo_LostFocus()
{
    // Leaving the box for Cancel checks nothing.
    if (QApplication::focusWidget() == m_cancel || m_cancel->isDown())
        return;
    // The last argument is the account being edited, or 0 for an add, when gCurAccount still
    // points to some other account.
    switch (CheckAccountNumber(editorDataDb(), m_acctNo->text(), m_forEdit ? gCurAccount : 0)) {
    case AccountNumberCheck::Free: return;
    case AccountNumberCheck::Zero: ui::msgBox(AccountNumberZeroMessage()); break;
    case AccountNumberCheck::Taken:
        // The number proposed is read now: the one read when the window
        // opened or last saved may be taken since (by this window's own save
        // whose next read was kept out, or by another workstation).
        m_lastAcctNo = GetLastAccountNumber(editorDataDb());
        ui::msgBox(AccountNumberTakenMessage(m_lastAcctNo + 1));
        break;
    }
    // Reached only for a zero or taken number, since a free one has returned above. The focus goes
    // back so that the number can be corrected.
    m_acctNo->setFocus();
}

// SaveFamily calls this before it collects the entries to write, so that the stored amount comes
// from the reformatted box.
void frmFamAddEdit::txtEscrow_LostFocus()
{
    m_escrow->reformat();
}

// Checks and writes the account, and returns true only when the row has been stored. Each refusal
// is shown to the user here, so the caller has nothing to report and simply leaves the window as
// it is. The rules that need no database are tested first.
bool frmFamAddEdit::SaveFamily()
{
    switch (CheckFamilyRules(entries())) {
    case FamilyRule::FatherLastName:
        ui::msgBox(FatherLastNameMessage());
        // The box is on the first page, which may be hidden behind another tab; the page is
        // brought forward before the box takes the focus.
        m_tabs->setCurrentIndex(0);
        m_lastMr[0]->setFocus();
        return false;
    case FamilyRule::Facility: ui::msgBox(FacilityRequiredMessage()); return false;
    case FamilyRule::Passed: break;
    }

    // The escrow box may still hold what was typed when OK is pressed by its key.
    txtEscrow_LostFocus();
    ErrorGuard guard(QStringLiteral("frmFamAddEdit.SaveFamily"));
    FamilySaveResult result;
    std::optional<bool> changedElsewhere; // set when the stored account is no longer the one loaded: gone or not
    // Kept out, the save says what that means to the user: the account was
    // not saved.
    // A facility deleted elsewhere after it was chosen: the club refuses the
    // row, and the box names the facility as it was chosen here.
    std::optional<GoneReference> gone;
    const QString chosenFacility = ChosenCodeText(*m_facility);
    const auto outcome = guard.step([&] {
        SayingOutcome(QStringLiteral("The account was not saved."), [&] {
            // A row changed elsewhere is caught inside the guarded step, so it is not reported as
            // a failed save. The step then counts as done although nothing was written, and the
            // same goes for a refused facility. Both cases must therefore be handled below before
            // result.status is read, as result has not been filled in.
            try {
                gone = RefusedReference([&] {
                    result =
                        WriteFamily(editorDataDb(), entries(), m_forEdit, gCurAccount, QDate::currentDate(), &m_image);
                });
            } catch (const db::RowChangedError &e) {
                changedElsewhere = e.gone();
            }
        });
    });
    if (guard.closesWindow()) {
        reject();
        return false;
    }
    // Tests whether a value was set, not what the value is. For a row that changed but still
    // exists the optional holds false, and this branch is still taken, with false passed on to
    // reload the boxes.
    if (changedElsewhere) {
        storedRowChanged(*changedElsewhere);
        return false;
    }
    if (gone) {
        // Links the refused column to its caption, the text chosen before the write, and the list
        // it came from. A further code column that the club can refuse needs its own entry here.
        ShowGoneReference(*gone,
                          {{QStringLiteral("facility_abbr"), QStringLiteral("facility"), chosenFacility, m_facility}});
        return false;
    }
    if (outcome != ErrorGuard::Outcome::Done)
        return false; // the row was not written: nothing to report as saved
    switch (result.status) {
    case FamilySaveResult::Status::ZeroNumber:
        ui::msgBox(AccountNumberZeroMessage());
        m_acctNo->setFocus();
        return false;
    case FamilySaveResult::Status::NumberTaken:
        // The number suggested comes from the write's own result, not from m_lastAcctNo, which
        // dates from the last time this window read it.
        ui::msgBox(AccountNumberTakenMessage(result.nextNumber));
        m_acctNo->setFocus();
        return false;
    case FamilySaveResult::Status::Saved: break;
    }
    // An added account becomes the current one, so whoever opened the editor finds it selected
    // afterwards. After several adds in a row, the last one saved is current. An edit leaves
    // gCurAccount as it was.
    if (!m_forEdit)
        gCurAccount = result.family_no;
    return true;
}

// Index 1 cancels without checking anything; accounts already added while the window was open
// remain stored. Any other index saves, and a save that fails keeps the typed text unless the
// failure itself closed or reloaded the window.
void frmFamAddEdit::cmdSave_Click(int index)
{
    if (index == 1) {
        reject();
        return;
    }
    RunHandler(QStringLiteral("frmFamAddEdit.cmdSave_Click"), [this] {
        // The number the account is saved under, as the engine reads the box.
        const QString typed = m_acctNo->text().trimmed();
        if (!SaveFamily())
            return;
        // An edit is finished after one save and closes. An add goes on below with an empty form,
        // so a series of accounts can be entered without reopening the window.
        if (m_forEdit) {
            accept();
            return;
        }
        // The number was copied before the save because ClearForm empties its box. A box left
        // blank is named as 0 in the message.
        ClearForm(typed.isEmpty() ? QStringLiteral("0") : typed);
        m_tabs->setCurrentIndex(0);
        m_lastMr[0]->setFocus();
    });
}

} // namespace zt
