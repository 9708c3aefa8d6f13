/*
 * Builds and runs the modal window for a club's facilities, its five invoice categories and its
 * invoice and mail settings. The constructor makes the widgets, loads the settings and both lists,
 * then keeps a copy of the shown values in m_loaded as the baseline for spotting edits. The boxes
 * are gathered by entry() and stored only on a save, while a category tick, a facility deletion
 * and the editor dialog act at once and the list is then redrawn or reloaded. An ordinary close
 * passes through closeEvent, which checks the mail fields and offers to save; closeUnchecked skips
 * both. The shared flags m_loading, m_passwordTyped, m_unchecked and m_closed decide which
 * handlers act.
 */
#include "settings/ui/facility_setup_window.h"

#include "platform/grid/list_focus.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/modal.h"
#include "shell/ui/form_helpers.h"

#include "core/connections.h"
#include "core/error_guard.h"
#include "core/session_state.h"
#include "platform/db/database.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/typing_limit.h"
#include "settings/facility_lists.h"
#include "settings/options_row.h"
#include "settings/secret_store.h"
#include "settings/ui/facility_editor_dialog.h"
#include "settings/ui/facility_reports.h"
#include "shell/code_lists.h"
#include "shell/ui/connection.h"
#include "shell/ui/window_keys.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace zt {

namespace {

// What the password box shows while a password is kept: never the password
// nor its length.
const QString kPasswordPlaceholder = QStringLiteral("********");

// Window sizes and column widths are written in twips, 1440 to the inch, so at 96 pixels to the
// inch 15 twips make one pixel: 9135 gives 609. The division drops the remainder, so 100 gives 6.
int px(int twips)
{
    return twips / 15;
}

// The object name is more than a label: checkBoxOnLeave passes it to the check to tell which box
// it is, and SaveOptions finds a faulty box by it. The box has no parent until a layout takes it
// in.
QLineEdit *box(const QString &name, int maxLength, const char *accepted = nullptr)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    ui::LimitTyping(edit, maxLength, accepted ? QString::fromLatin1(accepted) : QString());
    return edit;
}

// Both lists are read-only tables with whole-row, single selection. Ticks are changed by flipTick
// and everything else by the editor dialog, so in-place editing stays off.
QTableWidget *listGrid(const QString &name)
{
    auto *grid = new QTableWidget;
    grid->setObjectName(name);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab goes on to the next control, never into a tick column.
    LeaveListOnTab(*grid);
    grid->verticalHeader()->hide();
    // Headings stay in the plain font they are measured in: a heading drawn
    // bold over the selected row would be cut.
    grid->horizontalHeader()->setHighlightSections(false);
    grid->setStyleSheet(QStringLiteral("QTableWidget::item:selected { background: blue; color: white; }"));
    // The row height follows the font plus 8 pixels of room; showFiveRows multiplies this same
    // height, so the two stay in step.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 8);
    return grid;
}

// Room for five rows (the five categories, and as many facilities) under
// the headings, measured once the headings are set.
void showFiveRows(QTableWidget *grid)
{
    // Twice the frame width covers the top and bottom edges, and 4 pixels are spare. With a 24
    // pixel heading, 25 pixel rows and a 1 pixel frame this gives 24 + 125 + 2 + 4 = 155.
    grid->setMinimumHeight(grid->horizontalHeader()->sizeHint().height()
                           + 5 * grid->verticalHeader()->defaultSectionSize() + 2 * grid->frameWidth() + 4);
}

QLabel *caption(const QString &text)
{
    auto *label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("color: blue; font-weight: bold"));
    return label;
}

} // namespace

// The order matters: the boxes and captions must exist before the two tab builders place them, and
// settings and lists must be loaded before the baseline is taken. The caller has to ask IsLoaded()
// before showing the window, since a failed load leaves it built but unfilled.
frmFacilitySetup::frmFacilitySetup(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFacilitySetup"));
    setWindowTitle(QStringLiteral("Facility and Invoice Setup"));
    resize(px(9135), px(8040));

    QHBoxLayout *facilityBar = buildFacilityList();
    QHBoxLayout *categoryBar = buildCategoryList();
    // Makes the m_return boxes and m_lblInv captions that both tab builders below put into their
    // grids, so it has to run before them.
    buildInvoiceBoxes();
    QWidget *params = buildParametersTab();
    QWidget *mail = buildEmailTab();
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("tabInvoice"));
    m_tabs->addTab(params, QStringLiteral("Invoice Parameters"));
    m_tabs->addTab(mail, QStringLiteral("Emailing Invoices"));
    QHBoxLayout *strip = buildButtonStrip();

    auto *main = new QVBoxLayout(this);
    main->addLayout(facilityBar);
    main->addWidget(caption(QStringLiteral(" Facilities")));
    main->addWidget(m_facilityGrid, 1);
    main->addLayout(categoryBar);
    main->addWidget(caption(QStringLiteral(" Invoice Categories")));
    main->addWidget(m_categoryGrid, 1);
    main->addWidget(m_tabs);
    main->addLayout(strip);
    // The callback given to the window keys leaves through closeUnchecked, so that way out neither
    // checks the mail fields nor offers to save.
    InstallWindowKeys(
        this, [this] { closeUnchecked(); }, WindowKeySet{.help = HelpKey::Contents});

    ui::setEnterButton(*this);
    m_isLoaded = LoadFields();
    if (m_isLoaded) {
        ErrorGuard guard(QStringLiteral("frmFacilitySetup.Form_Load"));
        // The lists are read under the guard, so an outcome other than Done turns m_isLoaded off
        // and the window is not shown with half its data.
        m_isLoaded = guard.step([this] {
            LoadFacilityGrid();
            LoadInvGrid();
        }) == ErrorGuard::Outcome::Done;
    }
    if (!m_isLoaded) {
        // Not shown: nothing to check or save as it goes.
        m_unchecked = true;
        return;
    }
    ConfigFacilityGrid();
    ConfigInvGrid();
    // The baseline is read back through the same entry() that later comparisons use, so untouched
    // boxes compare equal. It needs m_categories loaded, because entry() works out the
    // second-payee codes from it.
    m_loaded = entry();
    // A row the club never stored is shown as 2 and is the window's to
    // store: invoices read the stored field, where 0 means no entry-fee escrow.
    if (m_entryFeeRowDefaulted) {
        // The box shows 2 while the baseline says 0, so the two differ even if the user touches
        // nothing, and the row counts as a value still to be stored.
        m_loaded.entryFeeRow = QStringLiteral("0");
        m_loaded.entryFeeRowDefaulted = true;
    }
    // So is the port 25 shown for none stored.
    if (m_portDefaulted) {
        m_loaded.port.clear();
        m_loaded.portDefaulted = true;
    }
    // Until here the tick and two-payables handlers ignore their signals; from now on a change of
    // current cell in a tick column writes to the database.
    m_loading = false;
    FocusList(*m_facilityGrid);
}

// Makes the facility tool buttons and the facility table, and returns the button row for the
// constructor to place. Each button passes its index to facilityTool, so the order of the texts
// here must match the cases of that switch.
QHBoxLayout *frmFacilitySetup::buildFacilityList()
{
    auto *facilityBar = new QHBoxLayout;
    const QString facilityTips[5] = {QStringLiteral("Add New Facility"), QStringLiteral("Edit Selected Facility"),
                                     QStringLiteral("Delete Selected Facility"), QStringLiteral("Create Report"),
                                     QStringLiteral("Exit this Form")};
    const QString facilityTexts[5] = {QStringLiteral("Add"), QStringLiteral("Edit"), QStringLiteral("Delete"),
                                      QStringLiteral("Report"), QStringLiteral("Exit")};
    // The index is captured by value in both lambdas, since the loop variable is gone by the time
    // a button is clicked.
    for (int i = 0; i < 5; ++i) {
        m_facilityTool[i] =
            MakeToolButton(nullptr, QStringLiteral("SSCTool_%1").arg(i), facilityTexts[i], facilityTips[i]);
        facilityBar->addWidget(m_facilityTool[i]);
        connect(m_facilityTool[i], &QToolButton::clicked, this, [this, i] {
            RunHandler(QStringLiteral("frmFacilitySetup.SSCTool_Click"), [this, i] { facilityTool(i); });
        });
    }
    facilityBar->addStretch();
    m_facilityGrid = listGrid(QStringLiteral("TDBGridFacility"));
    connect(m_facilityGrid, &QTableWidget::cellDoubleClicked, this, [this] {
        RunHandler(QStringLiteral("frmFacilitySetup.TDBGridFacility_DblClick"), [this] { editFacility(true); });
    });
    return facilityBar;
}

// Makes the category buttons and table and wires the ways a tick can be flipped: moving onto a
// tick cell, pressing the cell that is already current, and, through eventFilter, typing on it.
QHBoxLayout *frmFacilitySetup::buildCategoryList()
{
    auto *categoryBar = new QHBoxLayout;
    m_categoryTool[0] = MakeToolButton(nullptr, QStringLiteral("SSCInvTool_1"), QStringLiteral("Edit"),
                                       QStringLiteral("Edit Selected Category"));
    m_categoryTool[1] = MakeToolButton(nullptr, QStringLiteral("SSCInvTool_3"), QStringLiteral("Report"),
                                       QStringLiteral("Create Report"));
    for (int i = 0; i < 2; ++i) {
        // Two buttons carry the numbers 1 and 3, matching their object names; categoryTool tests
        // for these numbers, not for the array positions 0 and 1.
        const int index = i == 0 ? 1 : 3;
        categoryBar->addWidget(m_categoryTool[i]);
        connect(m_categoryTool[i], &QToolButton::clicked, this, [this, index] {
            RunHandler(QStringLiteral("frmFacilitySetup.SSCInvTool_Click"), [this, index] { categoryTool(index); });
        });
    }
    categoryBar->addStretch();
    m_categoryGrid = listGrid(QStringLiteral("TDBGridInvoice"));
    // A double-click anywhere on the list, a tick cell too, edits the category.
    connect(m_categoryGrid, &QTableWidget::cellDoubleClicked, this, [this] {
        RunHandler(QStringLiteral("frmFacilitySetup.TDBGridInvoice_DblClick"), [this] { editCategory(); });
    });
    connect(m_categoryGrid, &QTableWidget::currentCellChanged, this, [this](int row, int column, int, int) {
        // The row is negative when the table loses its current cell, as when it is cleared.
        // Columns 5 and 6 are the tick columns, Escrow and For 2nd Ck.
        if (m_loading || row < 0 || (column != 5 && column != 6))
            return;
        // Qt moves the current cell before it reports the press, so one click on a new tick cell
        // raises both signals. The flag lets the press handler see that this click has already
        // flipped the tick; without it the tick would flip twice and end where it began. An arrow
        // key moves the cell with no button down, so the flag stays off.
        m_pressMovedCell = QApplication::mouseButtons() != Qt::NoButton;
        RunHandler(QStringLiteral("frmFacilitySetup.TDBGridInvoice_RowColChange"),
                   [this, row, column] { flipTick(row, column); });
    });
    connect(m_categoryGrid, &QTableWidget::cellPressed, this, [this](int row, int column) {
        // The flag is read and cleared at once, so it counts for one press. A second click on the
        // same tick cell moves nothing, finds the flag off and flips the tick here.
        const bool moved = m_pressMovedCell;
        m_pressMovedCell = false;
        if (moved || (column != 5 && column != 6))
            return;
        RunHandler(QStringLiteral("frmFacilitySetup.TDBGridInvoice_BeforeColEdit"),
                   [this, row, column] { flipTick(row, column); });
    });
    // Sends the table's key presses through eventFilter, where typing on a tick cell flips it.
    m_categoryGrid->installEventFilter(this);
    return categoryBar;
}

void frmFacilitySetup::buildInvoiceBoxes()
{
    // Captions 0 to 4 go beside the return address boxes, 5 to 8 beside the parameters and 9 to 14
    // on the email tab. The tab builders give them their texts.
    for (int i = 0; i < 15; ++i) {
        m_lblInv[i] = new QLabel;
        m_lblInv[i]->setObjectName(QStringLiteral("lblInv_%1").arg(i));
        m_lblInv[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // The position in m_return fixes the meaning: 0 to 3 are the return address lines, 4 the
    // sender, 5 the SMTP server, 6 the user name, 7 the password, 8 the POP3 server and 9 the
    // port. LoadFields, entry() and the email tab rely on the same numbers.
    const int returnLengths[10] = {30, 30, 30, 20, 60, 60, 60, 60, 60, 4};
    for (int i = 0; i < 10; ++i)
        m_return[i] = box(QStringLiteral("txtReturn_%1").arg(i), returnLengths[i]);
    // Addresses and server names show 40 characters; longer ones scroll.
    for (int i = 4; i < 9; ++i)
        FitBoxToText(*m_return[i], 40);
    m_return[7]->setEchoMode(QLineEdit::Password);
    // The password box needs the filter because it may hold the placeholder, which the first typed
    // character has to replace as a whole.
    m_return[7]->installEventFilter(this);
    // The patterns limit which characters are accepted, not whether the value makes sense: digits,
    // dots and minus signs in a wrong order would still fit the amount boxes. The values are
    // judged by CheckInvoiceBox on leaving and CheckInvoiceSettings on saving.
    m_indent = box(QStringLiteral("txtAddressIndent"), 2, "[ 0-9]*");
    m_entryFeeRow = box(QStringLiteral("txtEntryFeeRow"), 6, "[ 1-5]*");
    m_trigger = box(QStringLiteral("txtTriggerAmt"), 7, "[ 0-9.-]*");
    m_salesTax = box(QStringLiteral("txtSalesTax"), 5, "[ 0-9.-]*");
    m_invNumber = box(QStringLiteral("txtInvNumber"), 6, "[ 0-9]*");
    m_showInvNumber = new QCheckBox(QStringLiteral("Show Invoice # on Invoices :"));
    m_showInvNumber->setObjectName(QStringLiteral("chkShowInvNumber"));
    m_twoPayables = new QCheckBox(QStringLiteral("Split Invoice into 2 Ck Payables :"));
    m_twoPayables->setObjectName(QStringLiteral("chkTwoPayables"));
    // These four are checked each time editing ends. The starting invoice number is not among them
    // and is left to the check made on saving.
    for (QLineEdit *checked : {m_indent, m_entryFeeRow, m_trigger, m_salesTax})
        connect(checked, &QLineEdit::editingFinished, this, [this, checked] { checkBoxOnLeave(checked); });
    connect(m_twoPayables, &QCheckBox::clicked, this, [this] {
        if (m_loading)
            return;
        RunHandler(QStringLiteral("frmFacilitySetup.chkTwoPayables_Click"), [this] {
            // The tick decides whether the second-payee columns show and how wide the others are,
            // so both tables are set up afresh. The lists are read again first; the tick itself is
            // not stored until a save.
            LoadFacilityGrid();
            ConfigFacilityGrid();
            LoadInvGrid();
            ConfigInvGrid();
        });
    });
}

QWidget *frmFacilitySetup::buildParametersTab()
{
    // The return address and the parameters stand side by side, each with
    // its own columns of captions and boxes.
    auto *params = new QWidget;
    auto *paramsRow = new QHBoxLayout(params);
    auto *leftBlock = new QWidget(params);
    auto *rightBlock = new QWidget(params);
    auto *leftGrid = new QGridLayout(leftBlock);
    auto *rightGrid = new QGridLayout(rightBlock);
    leftGrid->setContentsMargins(0, 0, 0, 0);
    rightGrid->setContentsMargins(0, 0, 0, 0);
    paramsRow->addWidget(leftBlock, 0, Qt::AlignTop);
    paramsRow->addWidget(rightBlock, 0, Qt::AlignTop);
    auto *left = new QLabel(QStringLiteral("Invoice Return Address"));
    auto *right = new QLabel(QStringLiteral("Invoice Parameters"));
    for (QLabel *heading : {left, right})
        heading->setStyleSheet(QStringLiteral("color: darkred; font-weight: bold"));
    leftGrid->addWidget(left, 0, 0, 1, 2);
    rightGrid->addWidget(right, 0, 0, 1, 2);
    const char *leftCaptions[5] = {"Address Line 1 :", "Address Line 2 :", "City, State, Zip :", "Phone Number :",
                                   "Spaces to Indent Invoice Address (0-10) :"};
    QLineEdit *leftBoxes[5] = {m_return[0], m_return[1], m_return[2], m_return[3], m_indent};
    // Grid row 0 holds the heading, so box i goes on row i + 1: the phone number, i = 3, stands on
    // row 4.
    for (int i = 0; i < 5; ++i) {
        m_lblInv[i]->setText(QString::fromLatin1(leftCaptions[i]));
        leftGrid->addWidget(m_lblInv[i], i + 1, 0);
        // The indent is two digits: its box stays small, at the left of its column.
        leftGrid->addWidget(leftBoxes[i], i + 1, 1, i == 4 ? Qt::AlignLeft : Qt::Alignment());
        FitBoxToText(*leftBoxes[i]);
    }
    const char *rightCaptions[4] = {"Category Row # for Entry Fee :", "Entry Fee Trigger Amount :",
                                    "State Sales Tax Rate Percent :", "Starting Invoice # :"};
    QLineEdit *rightBoxes[4] = {m_entryFeeRow, m_trigger, m_salesTax, m_invNumber};
    // Rows 4 and 6 are left free for the two tick boxes placed after the loop. The starting
    // invoice number, i = 3, therefore stands on row 5, right under the tick that shows it on
    // invoices.
    const int rightRows[4] = {1, 2, 3, 5};
    for (int i = 0; i < 4; ++i) {
        m_lblInv[5 + i]->setText(QString::fromLatin1(rightCaptions[i]));
        rightGrid->addWidget(m_lblInv[5 + i], rightRows[i], 0);
        rightGrid->addWidget(rightBoxes[i], rightRows[i], 1);
        FitBoxToText(*rightBoxes[i], 10);
    }
    rightGrid->addWidget(m_showInvNumber, 4, 1);
    rightGrid->addWidget(m_twoPayables, 6, 1);
    rightGrid->setColumnStretch(1, 1);
    // Tab follows the rows: the invoice-number tick stands above its box.
    QWidget::setTabOrder(m_salesTax, m_showInvNumber);
    QWidget::setTabOrder(m_showInvNumber, m_invNumber);
    QWidget::setTabOrder(m_invNumber, m_twoPayables);
    return params;
}

// Lays out the mail boxes made by buildInvoiceBoxes and adds the login and encryption ticks. The
// captions are not numbered in screen order: 14, the port, stands left of 13, the POP3 server, on
// the same row.
QWidget *frmFacilitySetup::buildEmailTab()
{
    auto *mail = new QWidget;
    auto *mailGrid = new QGridLayout(mail);
    m_login[0] = new QCheckBox(QStringLiteral("Login"));
    m_login[0]->setObjectName(QStringLiteral("chkLogin_0"));
    m_login[1] = new QCheckBox(QStringLiteral("POP Login"));
    m_login[1]->setObjectName(QStringLiteral("chkLogin_1"));
    for (QCheckBox *login : m_login)
        connect(login, &QCheckBox::clicked, this, [this] { EnableLoginFields(); });
    m_lblInv[9]->setText(QStringLiteral("Sender Email :"));
    m_lblInv[10]->setText(QStringLiteral("SMTP Server :"));
    m_lblInv[11]->setText(QStringLiteral("Username :"));
    m_lblInv[12]->setText(QStringLiteral("Password :"));
    m_lblInv[13]->setText(QStringLiteral("POP3 Server :"));
    m_lblInv[14]->setText(QStringLiteral("SMTP Port (normally 25) :"));
    auto *rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    mailGrid->addWidget(m_lblInv[9], 0, 0);
    mailGrid->addWidget(m_return[4], 0, 1, 1, 3);
    mailGrid->addWidget(rule, 1, 0, 1, 4);
    mailGrid->addWidget(m_lblInv[10], 2, 0);
    mailGrid->addWidget(m_return[5], 2, 1, 1, 3);
    mailGrid->addWidget(m_login[0], 3, 0);
    mailGrid->addWidget(m_lblInv[11], 3, 2);
    mailGrid->addWidget(m_return[6], 3, 3);
    mailGrid->addWidget(m_login[1], 4, 0);
    mailGrid->addWidget(m_lblInv[12], 4, 2);
    mailGrid->addWidget(m_return[7], 4, 3);
    mailGrid->addWidget(m_lblInv[14], 5, 0);
    mailGrid->addWidget(m_return[9], 5, 1);
    mailGrid->addWidget(m_lblInv[13], 5, 2);
    mailGrid->addWidget(m_return[8], 5, 3);
    // Invoices go out over TLS; a server that cannot encrypt is allowed only
    // by name, on purpose, after the warning.
    m_noTls = new QCheckBox(settings::kAllowWithoutTlsCaption);
    m_noTls->setObjectName(QStringLiteral("chkNoTls"));
    mailGrid->addWidget(m_noTls, 6, 0, 1, 4);
    // Qt sends clicked for a user's click but not for setChecked. So LoadFields can restore a
    // stored tick without the warning, and taking the tick back below does not call this handler
    // again.
    connect(m_noTls, &QCheckBox::clicked, this, [this](bool on) {
        if (!on)
            return;
        // The question names the server as typed at this moment, saved or not; an empty box
        // becomes "this server". Any answer but Yes takes the tick off again.
        const QString server = m_return[5]->text().trimmed();
        if (ui::msgBox(QStringLiteral("Warning: without encryption the invoices, the addresses and the mail password "
                                      "cross the network as plain text, where others can read them.\n\n"
                                      "Allow this only for a mail server on your own network that cannot use TLS.\n\n"
                                      "Send to %1 without encryption ?")
                           .arg(server.isEmpty() ? QStringLiteral("this server") : server),
                       ui::Buttons::YesNo, ui::Icon::Exclamation, QStringLiteral("No Encryption"))
            != ui::Button::Yes)
            m_noTls->setChecked(false);
    });
    return mail;
}

QHBoxLayout *frmFacilitySetup::buildButtonStrip()
{
    auto *close = new QPushButton(QStringLiteral("&Close"));
    close->setObjectName(QStringLiteral("cmdSave_1"));
    auto *save = new QPushButton(QStringLiteral("&Save Invoice Data"));
    save->setObjectName(QStringLiteral("cmdSave_0"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a text box
    // could then press one of them.
    close->setAutoDefault(false);
    save->setAutoDefault(false);
    // The local variable close hides the member function of that name, so the call has to go
    // through this.
    connect(close, &QPushButton::clicked, this, [this] { this->close(); });
    connect(save, &QPushButton::clicked, this,
            [this] { RunHandler(QStringLiteral("frmFacilitySetup.cmdSave_Click"), [this] { SaveOptions(); }); });
    auto *strip = new QHBoxLayout;
    strip->addWidget(close);
    strip->addWidget(save);
    strip->addStretch();
    return strip;
}

// Fills the boxes from the stored settings and the kept password. Returns false when either could
// not be read; both are fetched before the first box is filled, so a failure leaves the boxes
// untouched.
bool frmFacilitySetup::LoadFields()
{
    ErrorGuard guard(QStringLiteral("frmFacilitySetup.LoadFields"));
    const auto loaded = guard.value<settings::InvoiceSettingsEntry>([] {
        // With no open database the load is turned into a numbered error, which the guard takes
        // like any other failure of this step, instead of following a null pointer.
        if (!gDataDB)
            throw NumberedError(91, QStringLiteral("Object variable or With block variable not set"));
        return settings::LoadInvoiceSettings(*gDataDB);
    });
    if (!loaded)
        return false;
    const settings::InvoiceSettingsEntry &e = *loaded;
    // Set by the password load when the password could not be moved out of the club database; the
    // user is told further down, after the load has succeeded.
    bool stayedInClubDatabase = false;
    // A password kept out stops the opening as the settings do: nothing
    // further is read, and the window is not shown without it.
    const ErrorGuard::Outcome password = guard.step(
        [&] { m_storedPassword = settings::LoadInvoiceMailPassword(*gDataDB, gDBPath, e, &stayedInClubDatabase); });
    if (password != ErrorGuard::Outcome::Done)
        return false;
    for (int i = 0; i < 4; ++i)
        m_return[i]->setText(e.returnLines[i]);
    m_indent->setText(e.addressIndent);
    m_entryFeeRow->setText(e.entryFeeRow);
    m_entryFeeRowDefaulted = e.entryFeeRowDefaulted;
    m_portDefaulted = e.portDefaulted;
    m_return[4]->setText(e.senderEmail);
    m_return[5]->setText(e.smtpServer);
    m_return[6]->setText(e.userName);
    // Said once: from now on the password is also kept in memory for the run.
    if (stayedInClubDatabase)
        ui::msgBox(settings::PasswordStaysInClubDatabaseMessage(), ui::Buttons::Ok, ui::Icon::Information);
    // The key is made from the database path, server and user name. It is remembered so that
    // SaveOptions can tell when server or user has changed and remove the entry under the old key.
    m_secretKey = InvoiceMailSecretKey(gDBPath, e.smtpServer, e.userName);
    // m_keptPassword stands in for the box while nothing has been typed, and m_storedPassword is
    // what a later change is measured against. They start equal.
    m_keptPassword = m_storedPassword;
    m_return[7]->setText(m_keptPassword.isEmpty() ? QString() : kPasswordPlaceholder);
    m_passwordTyped = false;
    m_return[8]->setText(e.pop3Server);
    m_return[9]->setText(e.port);
    m_login[0]->setChecked(e.login);
    m_login[1]->setChecked(e.popLogin);
    m_noTls->setChecked(e.allowWithoutTls);
    // setChecked does not send clicked, so the login boxes have to be enabled or greyed explicitly
    // after the ticks are restored.
    EnableLoginFields();
    m_trigger->setText(e.triggerAmount);
    m_salesTax->setText(e.salesTax);
    m_showInvNumber->setChecked(e.showInvoiceNumber);
    m_invNumber->setText(e.invoiceNumber);
    m_twoPayables->setChecked(e.twoPayables);
    return true;
}

// Collects what the boxes show now. The password is left out and travels separately through
// passwordNow(). The two defaulted flags are not set here either; the constructor puts them on the
// baseline alone.
settings::InvoiceSettingsEntry frmFacilitySetup::entry() const
{
    settings::InvoiceSettingsEntry e;
    for (int i = 0; i < 4; ++i)
        e.returnLines[i] = m_return[i]->text();
    e.addressIndent = m_indent->text();
    e.entryFeeRow = m_entryFeeRow->text();
    e.triggerAmount = m_trigger->text();
    e.salesTax = m_salesTax->text();
    e.invoiceNumber = m_invNumber->text();
    e.showInvoiceNumber = m_showInvNumber->isChecked();
    e.twoPayables = m_twoPayables->isChecked();
    e.senderEmail = m_return[4]->text();
    e.smtpServer = m_return[5]->text();
    e.userName = m_return[6]->text();
    e.pop3Server = m_return[8]->text();
    e.port = m_return[9]->text();
    e.login = m_login[0]->isChecked();
    e.popLogin = m_login[1]->isChecked();
    e.allowWithoutTls = m_noTls->isChecked();
    // This comes from the category list and not from a box, so a flipped For 2nd Ck tick or the
    // two-payables tick can change the result.
    e.secondPayTo = settings::SecondPayToCodes(m_categories, e.twoPayables);
    return e;
}

// Until m_passwordTyped is set the box holds only the placeholder or nothing, so its text must not
// be taken for the password.
QString frmFacilitySetup::passwordNow() const
{
    return m_passwordTyped ? m_return[7]->text() : m_keptPassword;
}

void frmFacilitySetup::EnableLoginFields()
{
    // Either login needs a user name and password, but only the POP login needs the POP3 server.
    // With POP Login alone ticked, all three are enabled; with Login alone, the POP3 server stays
    // grey.
    const bool any = m_login[0]->isChecked() || m_login[1]->isChecked();
    const bool pop = m_login[1]->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{m_lblInv[10], m_return[5], m_login[0], m_login[1]})
        w->setEnabled(true);
    for (QWidget *w : std::initializer_list<QWidget *>{m_lblInv[11], m_return[6], m_lblInv[12], m_return[7]})
        w->setEnabled(any);
    m_lblInv[13]->setEnabled(pop);
    m_return[8]->setEnabled(pop);
}

// Checks one box as the user leaves it. A problem is reported and the focus brought back with the
// text left as typed; otherwise the box takes the form the check returns, for instance a tidied
// number.
void frmFacilitySetup::checkBoxOnLeave(QLineEdit *edit)
{
    const settings::BoxCheck check = settings::CheckInvoiceBox(edit->objectName(), edit->text());
    if (check.problem) {
        ui::msgBox(check.problem->message);
        edit->setFocus();
        return;
    }
    // The text is set only when it differs, so an unchanged box keeps its cursor and undo history.
    if (check.shownText != edit->text())
        edit->setText(check.shownText);
}

// Checks and stores the boxes, then makes them the new baseline. Returns true only when the save
// went through; AskToSaveChanges passes the result on, so false keeps a closing window open.
bool frmFacilitySetup::SaveOptions()
{
    const settings::InvoiceSettingsEntry e = entry();
    if (const auto problem = settings::CheckInvoiceSettings(e)) {
        ui::msgBox(problem->message);
        // The check names the faulty box by its object name, so renaming a control here without
        // changing the check would lose the jump to it.
        if (auto *w = findChild<QWidget *>(problem->control))
            w->setFocus();
        return false;
    }
    // An entry-fee row of 0 is replaced by 2 in the box itself, before entry() is read again
    // below, so the window and the stored value agree. That is why e is used for the check and
    // saved for the writing.
    if (settings::LeadingWhole(e.entryFeeRow) == 0)
        m_entryFeeRow->setText(QStringLiteral("2"));
    const QString password = passwordNow();
    const settings::InvoiceSettingsEntry saved = entry();
    ErrorGuard guard(QStringLiteral("frmFacilitySetup.SaveOptions"));
    bool keptForGood = true;
    guard.step([&] { keptForGood = settings::SaveInvoiceSettings(*gDataDB, gDBPath, m_loaded, saved, password); });
    // The guard may have decided that the window has to close. It then leaves without asking about
    // changes, since asking would only lead back into the save that failed.
    if (guard.closesWindow()) {
        closeUnchecked();
        return false;
    }
    // Going on past a failed save stored nothing: say so to the caller, so
    // that a close that asked to save first keeps the window and its edits.
    if (guard.failed())
        return false;
    // Without a keyring a new password lives only as long as this run: said once, when it is typed.
    if (!keptForGood && m_passwordTyped)
        ui::msgBox(settings::PasswordKeptForThisRunMessage(), ui::Buttons::Ok, ui::Icon::Information);
    // A password kept for a server or user no longer in use is forgotten.
    const QString key = InvoiceMailSecretKey(gDBPath, m_return[5]->text(), m_return[6]->text());
    if (key != m_secretKey)
        secretStore().remove(m_secretKey);
    m_secretKey = key;
    // The stored values become the new baseline, so closing right after a save finds nothing
    // changed. The typed flag is cleared only here because the keyring message above still needs
    // it.
    m_loaded = saved;
    m_keptPassword = m_storedPassword = password;
    m_passwordTyped = false;
    m_return[7]->setText(password.isEmpty() ? QString() : kPasswordPlaceholder);
    return true;
}

// The check gets the text of the password box, not the password itself: the placeholder is enough
// to show that one is kept.
bool frmFacilitySetup::EmailFieldsOK()
{
    if (const auto problem = settings::EmailFieldsProblem(entry(), m_return[7]->text())) {
        ui::msgBox(*problem);
        return false;
    }
    return true;
}

// Returns whether the close may go on. It does when nothing changed, when the comparison failed
// and when the user declines to save; only a save that did not go through holds the window.
bool frmFacilitySetup::AskToSaveChanges()
{
    ErrorGuard guard(QStringLiteral("frmFacilitySetup.AskToSaveChanges"));
    const auto changed = guard.value<bool>([&] {
        // The baseline is brought in line with the database before the comparison, because
        // settings may have been stored since the window read them.
        if (gDataDB)
            settings::FollowStoredSettings(*gDataDB, m_loaded);
        return settings::InvoiceSettingsChanged(m_loaded, entry(), passwordNow(), m_storedPassword);
    });
    if (!changed || !*changed)
        return true;
    if (ui::msgBox(QStringLiteral("Invoice Return Address or Invoice Parameter data has changed.\rSave it now ?"),
                   ui::Buttons::YesNo, ui::Icon::Question)
        != ui::Button::Yes)
        return true;
    return SaveOptions();
}

void frmFacilitySetup::closeUnchecked()
{
    // Set before reject(), so that a close event raised on the way out finds the checks already
    // switched off.
    m_unchecked = true;
    reject();
}

// Every close() call arrives here: the Close and Exit buttons and an abandoned report. The base
// class then calls reject(), which ends in done().
void frmFacilitySetup::closeEvent(QCloseEvent *event)
{
    if (!m_unchecked && !m_closed) {
        // Starts as false so that checks cut short by an error before the assignment leave the
        // window open. EmailFieldsOK comes first: with a mail problem the question about saving is
        // not asked.
        bool ok = false;
        RunHandler(QStringLiteral("frmFacilitySetup.Form_QueryUnload"),
                   [&] { ok = EmailFieldsOK() && AskToSaveChanges(); });
        if (!ok) {
            event->ignore();
            return;
        }
    }
    m_unchecked = true;
    QDialog::closeEvent(event);
}

// The common end of the accepted and rejected ways out. It reads the facility and invoice code
// lists again, so the rest of the program sees what was changed here; m_closed is set first so
// that a second call does not repeat this.
void frmFacilitySetup::done(int result)
{
    if (!m_closed) {
        m_closed = true;
        if (gDataDB) {
            GetPools(*gDataDB);
            GetInvoiceCodes(*gDataDB);
        }
    }
    QDialog::done(result);
}

bool frmFacilitySetup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_return[7]) {
        // The selection waits until the event loop runs again, because the mouse press that gave
        // the focus would otherwise place the cursor and clear it. The box is the timer's context,
        // so nothing runs if it is destroyed first.
        if (event->type() == QEvent::FocusIn && !m_passwordTyped)
            QTimer::singleShot(0, m_return[7], [edit = m_return[7]] { edit->selectAll(); });
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (!key->text().isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) {
                // With the cursor in the middle of the placeholder, typing "a" would give
                // asterisks around an a. Selecting everything first lets the key replace the whole
                // placeholder, leaving just "a".
                if (!m_passwordTyped && m_return[7]->selectedText().size() != m_return[7]->text().size())
                    m_return[7]->selectAll();
                m_passwordTyped = true;
            }
        }
    }
    if (watched == m_categoryGrid && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int column = m_categoryGrid->currentColumn();
        // Any key that would begin an edit of the current tick cell (a
        // character or F2) flips it; no cell is ever edited in place.
        const bool beginsEdit = key->key() == Qt::Key_F2
            || (!key->text().isEmpty() && key->text().front().isPrint()
                && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)));
        if (beginsEdit && (column == 5 || column == 6)) {
            const int row = m_categoryGrid->currentRow();
            RunHandler(QStringLiteral("frmFacilitySetup.TDBGridInvoice_BeforeColEdit"),
                       [this, row, column] { flipTick(row, column); });
            // The key is used up here; passed on, a printable character would also start the
            // table's own search by typing and could move the current cell.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// --- the lists -------------------------------------------------------------------

void frmFacilitySetup::LoadFacilityGrid()
{
    // Only the array is refreshed. ConfigFacilityGrid has to follow, or the table goes on showing
    // the old rows; the category pair below works the same way.
    m_facilities = settings::LoadFacilityGrid(*gDataDB);
}
void frmFacilitySetup::LoadInvGrid()
{
    m_categories = settings::LoadInvGrid(*gDataDB);
}

// Rebuilds the whole table from m_facilities, since clear() drops headings and cells alike. The
// array counts its rows from 1 and the table from 0, so table row 0 shows array row 1. The
// selection goes back to the first row.
void frmFacilitySetup::ConfigFacilityGrid()
{
    const bool two = m_twoPayables->isChecked();
    QTableWidget *grid = m_facilityGrid;
    grid->clear();
    grid->setColumnCount(7);
    grid->setRowCount(m_facilities.rowCount());
    grid->setHorizontalHeaderLabels({QStringLiteral("Code"), QStringLiteral("Facility Name"),
                                     QStringLiteral("Return Address Name"), QStringLiteral("Check Payable To"),
                                     QStringLiteral("2nd Check Payable To"), QString(), QString()});
    for (int r = 0; r < m_facilities.rowCount(); ++r)
        for (int c = 0; c < 7; ++c) {
            auto *item = new QTableWidgetItem(m_facilities.value(r + 1, c).toString());
            item->setToolTip(item->text());
            if (c == 0)
                item->setTextAlignment(Qt::AlignCenter);
            grid->setItem(r, c, item);
        }
    const int widths[7] = {600, two ? 2000 : 2300, two ? 2150 : 2600, two ? 2100 : 2600, 1600, 0, 100};
    for (int c = 0; c < 7; ++c)
        grid->setColumnWidth(c, px(widths[c]));
    // The second payee shows only when invoices are split; the other columns are narrowed above to
    // make room for it. Column 5 is filled but stays hidden.
    grid->setColumnHidden(4, !two);
    grid->setColumnHidden(5, true);
    WidenColumnsToHeadings(*grid);
    showFiveRows(grid);
    if (grid->rowCount() > 0)
        grid->setCurrentCell(0, 0);
}

void frmFacilitySetup::ConfigInvGrid()
{
    const bool two = m_twoPayables->isChecked();
    // The earlier value is put back at the end rather than set to false: during construction the
    // flag is already on and has to stay on until the constructor has finished.
    const bool loading = m_loading;
    m_loading = true; // building the grid moves its current cell: no flips meanwhile
    QTableWidget *grid = m_categoryGrid;
    grid->clear();
    grid->setColumnCount(9);
    grid->setRowCount(5);
    grid->setHorizontalHeaderLabels({QStringLiteral("Row"), QStringLiteral("Code"), QStringLiteral("Description"),
                                     QStringLiteral("Report Desc1"), QStringLiteral("Report Desc2"),
                                     QStringLiteral("Escrow"), QStringLiteral("For 2nd Ck"), QStringLiteral("Order"),
                                     QString()});
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 9; ++c) {
            const QVariant value = m_categories.value(r + 1, c);
            auto *item = new QTableWidgetItem;
            if (c == 5 || c == 6) {
                // Without this flag Qt does not toggle the box by itself on a click or the space
                // bar, so flipTick stays the one place where a tick changes.
                item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
                // A check state is given only where the list holds a true or false; any other
                // value leaves the cell without a tick box.
                if (value.typeId() == QMetaType::Bool)
                    item->setCheckState(value.toBool() ? Qt::Checked : Qt::Unchecked);
            } else {
                item->setText(value.toString());
                item->setToolTip(item->text());
            }
            if (c == 0 || c == 1 || c == 5 || c == 6 || c == 7)
                item->setTextAlignment(Qt::AlignCenter);
            grid->setItem(r, c, item);
        }
    const int widths[9] = {500, 600, 2300, 1200, 1200, 800, 950, 600, 100};
    for (int c = 0; c < 9; ++c)
        grid->setColumnWidth(c, px(widths[c]));
    grid->setColumnHidden(6, !two);
    WidenColumnsToHeadings(*grid);
    showFiveRows(grid);
    grid->setCurrentCell(0, 0);
    m_loading = loading;
}

// Flips one tick in the list, the table and the database together. The table row counts from 0 and
// the array row from 1; an absent cell is ignored.
void frmFacilitySetup::flipTick(int row, int column)
{
    QTableWidgetItem *item = m_categoryGrid->item(row, column);
    if (!item)
        return;
    const bool on = !m_categories.value(row + 1, column).toBool();
    const auto show = [&](bool value) {
        m_categories.setValue(row + 1, column, value);
        item->setCheckState(value ? Qt::Checked : Qt::Unchecked);
    };
    show(on);
    // The database row is named by the number in column 0 of the list, not by the position in the
    // table.
    const int rowNo = m_categories.value(row + 1, 0).toString().toInt();
    try {
        settings::SetCategoryFlag(*gDataDB, rowNo, column, on);
    } catch (...) {
        // The write failed: the list goes on showing what is stored.
        show(!on);
        // Thrown on after the tick is put back, so that RunHandler, which wraps each call of this
        // method, still learns of the failure.
        throw;
    }
}

// The index is the button's place in buildFacilityList. Exit and an abandoned report use the
// ordinary close, so the mail check and the offer to save still apply.
void frmFacilitySetup::facilityTool(int index)
{
    switch (index) {
    case 0: editFacility(false); break;
    case 1: editFacility(true); break;
    case 2: deleteFacility(); break;
    case 3:
        // Abandoned at an error: the window closes as it always does.
        if (!settings::CreateFacilityReport(m_facilities, m_twoPayables->isChecked()))
            close();
        break;
    case 4: close(); break;
    }
}

void frmFacilitySetup::categoryTool(int index)
{
    if (index == 1)
        editCategory();
    else if (index == 3) {
        settings::InvoiceReportFields fields;
        // The report takes the boxes as they stand, so edits not yet saved are printed too.
        for (int i = 0; i < 4; ++i)
            fields.returnLines[i] = m_return[i]->text();
        fields.triggerAmount = m_trigger->text();
        fields.salesTax = m_salesTax->text();
        fields.invoiceNumber = m_invNumber->text();
        fields.showInvoiceNumber = m_showInvNumber->isChecked();
        fields.twoPayables = m_twoPayables->isChecked();
        if (!settings::CreateInvoiceCatReport(m_categories, fields))
            close();
    }
}

// Runs the editor for a new facility or for the selected one, then reloads the list whatever the
// outcome, which moves the selection back to the first row.
void frmFacilitySetup::editFacility(bool forEdit)
{
    frmFacilityAddEdit editor(this);
    editor.ForEdit = forEdit;
    editor.EditType = QStringLiteral("F");
    editor.YesTwoCks = m_twoPayables->isChecked();
    if (forEdit) {
        // currentRow() is -1 when nothing is selected; qMax turns that into the first row. Table
        // row 0 then becomes array row 1, whose code tells the editor what to open.
        const int row = qMax(0, m_facilityGrid->currentRow());
        editor.DataRow = m_facilities.value(row + 1, 0).toString().trimmed();
    }
    editor.Prepare();
    ui::runModal(editor);
    LoadFacilityGrid();
    ConfigFacilityGrid();
}

void frmFacilitySetup::editCategory()
{
    frmFacilityAddEdit editor(this);
    editor.ForEdit = true;
    editor.EditType = QStringLiteral("I");
    editor.YesTwoCks = m_twoPayables->isChecked();
    // Unlike a facility, which is passed by its code, a category is passed by its row number from
    // column 0. Here too no selection means the first row.
    const int row = qMax(0, m_categoryGrid->currentRow());
    editor.DataRow = m_categories.value(row + 1, 0).toString();
    editor.Prepare();
    ui::runModal(editor);
    LoadInvGrid();
    ConfigInvGrid();
}

// Refuses to delete the last facility or one in use, then asks before deleting. The list is
// reloaded even when the deletion is refused, so it shows what is stored.
void frmFacilitySetup::deleteFacility()
{
    // Rows count from 1, so an upper bound of 1 means a single facility is left.
    if (m_facilities.rowUpper() <= 1) {
        ui::msgBox(QStringLiteral("Cannot delete the only facility code."));
        return;
    }
    const int row = qMax(0, m_facilityGrid->currentRow());
    const QString code = m_facilities.value(row + 1, 0).toString();
    if (settings::FacilityInUse(*gDataDB, code)) {
        ui::msgBox(QStringLiteral("Cannot delete this facility while it is assigned to an account or athlete."));
        return;
    }
    if (ui::msgBox(QStringLiteral("Are you sure you want to delete the facility code ") + code + QStringLiteral(" ?"),
                   ui::Buttons::YesNo, ui::Icon::Question)
        != ui::Button::Yes)
        return;
    // Use is tested again at the deletion: the code may have been assigned while the question
    // stood open, and the first test above would not have seen it.
    if (settings::DeleteFacility(*gDataDB, code) == settings::FacilityDeletion::InUse)
        ui::msgBox(QStringLiteral("Cannot delete this facility while it is assigned to an account or athlete."));
    LoadFacilityGrid();
    ConfigFacilityGrid();
}

void ShowFacilitySetup(QWidget *parent)
{
    frmFacilitySetup window(parent);
    // When loading failed the window is dropped without being shown. Otherwise runModal holds this
    // function until the user is done, which keeps the local window alive for as long as it is
    // open.
    if (window.IsLoaded())
        ui::runModal(window);
}

} // namespace zt
