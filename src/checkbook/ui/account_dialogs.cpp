#include "checkbook/ui/account_dialogs.h"

#include "checkbook/accounts.h"
#include "core/edit_conflict.h"
#include "core/error_guard.h"
#include "core/error_reporter.h"
#include "core/money_text.h"
#include "core/widest_values.h"
#include "platform/db/db_error.h"
#include "platform/grid/column_fit.h"
#include "platform/grid/list_focus.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/date_box.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/modal.h"
#include "platform/ui/money_edit.h"
#include "reports/engine/report_runner.h"
#include "setup_lists/ui/form_support.h"
#include "shell/code_lists.h"
#include "shell/ui/amount_box.h"
#include "shell/ui/form_helpers.h"
#include "shell/ui/help_about.h"
#include "shell/ui/window_keys.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace zt {

frmChkAccountAddEdit::frmChkAccountAddEdit(db::Database &club, qint32 acctPtr, QWidget *parent)
    : QDialog(parent), m_club(club), m_acctPtr(acctPtr)
{
    setObjectName(QStringLiteral("frmChkAccountAddEdit"));
    auto *form = new QFormLayout;
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("txtAcctName"));
    m_name->setMaxLength(35);
    FitBoxToText(*m_name);
    m_type = new QComboBox;
    m_type->setObjectName(QStringLiteral("cboAcctType"));
    m_type->addItem(QStringLiteral("Asset"), QStringLiteral("A"));
    m_type->addItem(QStringLiteral("Bank"), QStringLiteral("B"));
    m_type->addItem(QStringLiteral("Liability"), QStringLiteral("L"));
    m_type->setCurrentIndex(1);
    // Leaving the box cuts the amount to two decimals.
    m_amount = NewAmountBox(QStringLiteral("txtBalance"));
    m_date = new ui::DateBox(QDate(1960, 1, 1), QDate(2050, 1, 1));
    m_date->setObjectName(QStringLiteral("SSDateBegin"));
    m_date->setDate(QDate::currentDate());
    form->addRow(QStringLiteral("Account Name :"), m_name);
    form->addRow(QStringLiteral("Account Type :"), m_type);
    form->addRow(QStringLiteral("Beginning Balance :"), m_amount);
    form->addRow(QStringLiteral("Beginning Balance Date :"), m_date);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (SaveAcct())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    ui::setEnterButton(*this);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    if (acctPtr == 0) {
        setWindowTitle(QStringLiteral("Add New Account"));
    } else {
        setWindowTitle(QStringLiteral("Edit Account Name"));
        // A name that cannot be read (another workstation holding the club)
        // is reported; Retry reads it again, any other answer opens nothing.
        ErrorGuard guard(QStringLiteral("frmChkAccountAddEdit.LoadFields"));
        const std::optional<db::ResultSet> read = guard.value<db::ResultSet>([&] {
            return club.select(QStringLiteral("SELECT acct_name FROM ChkAccount WHERE acct_no = ?"), {acctPtr});
        });
        if (!read) {
            m_opened = false;
            return;
        }
        const db::ResultSet &account = *read;
        if (account.isEmpty()) {
            // Gone meanwhile: said at once; the dialog shows empty, and only Cancel leads anywhere.
            ui::msgBox(QStringLiteral("Account not found"));
            return;
        }
        m_loadedName = account.rows[0][0].toString();
        m_loaded = true;
        m_name->setText(m_loadedName);
        for (int r = 1; r < form->rowCount(); ++r)
            form->setRowVisible(r, false);
    }
}

bool frmChkAccountAddEdit::SaveAcct()
{
    if (m_name->text().trimmed().isEmpty()) {
        ui::msgBox(QStringLiteral("Account Name is required !"));
        m_name->setFocus();
        return false;
    }
    // An empty date box opens the account today; a date that does not read is refused.
    if (m_acctPtr == 0 && !m_date->CheckDate())
        return false;
    // The amount as the box shows it once left: two decimals, further ones cut.
    m_amount->reformat();
    const Money amount = m_amount->amount();
    // The write is one transaction: Retry runs it again, any other answer
    // keeps the editor with what was typed in it.
    ErrorGuard guard(QStringLiteral("frmChkAccountAddEdit.SaveAcct"));
    // A name saved as it was loaded stores nothing, and the code lists in
    // memory already hold it: they are not read again.
    const bool changed = m_acctPtr == 0 || m_name->text() != m_loadedName;
    bool renamed = true;
    const auto written = guard.step([&] {
        SayingOutcome(QStringLiteral("The checkbook account was not saved."), [&] {
            if (m_acctPtr == 0)
                m_acctPtr = checkbook::CreateAccount(m_club, m_name->text(), m_type->currentData().toString(),
                                                     m_date->date(), amount);
            else
                renamed = checkbook::RenameAccount(m_club, m_acctPtr, m_loadedName, m_name->text());
        });
    });
    if (written != ErrorGuard::Outcome::Done)
        return false;
    if (!renamed) {
        if (!m_loaded) {
            ui::msgBox(QStringLiteral("Account not found"));
            return false;
        }
        // Deleted at another workstation since the editor opened: there is
        // nothing left to rename.
        ui::msgBox(RowGoneMessage(QStringLiteral("checkbook account")), ui::Buttons::Ok, ui::Icon::Exclamation);
        reject();
        return false;
    }
    if (changed)
        guard.step([&] { gLoadInvSubArray(m_club); });
    return true;
}

frmChkAccount::frmChkAccount(db::Database &club, qint32 acctPtr, QWidget *parent)
    : QDialog(parent), m_club(club), m_current(acctPtr)
{
    setObjectName(QStringLiteral("frmChkAccount"));
    setWindowTitle(QStringLiteral("Checkbook Accounts"));
    auto *menu = new QMenuBar(this);
    menu->setNativeMenuBar(false);
    // A command that fails past its own guards is reported, never thrown into the event loop.
    const auto guarded = [this](const char *name, void (frmChkAccount::*command)()) {
        return [this, name, command] {
            RunHandler(QStringLiteral("frmChkAccount.") + QLatin1String(name), [&] { (this->*command)(); });
        };
    };
    addMenuCommand(*menu, QStringLiteral("mnuAdd"), QStringLiteral("&Add"),
                   guarded("mnuAdd_Click", &frmChkAccount::AddAcct));
    addMenuCommand(*menu, QStringLiteral("mnuEdit"), QStringLiteral("&Edit"),
                   guarded("mnuEdit_Click", &frmChkAccount::EditAcct));
    addMenuCommand(*menu, QStringLiteral("mnuDelete"), QStringLiteral("&Delete"),
                   guarded("mnuDelete_Click", &frmChkAccount::DeleteAcct));
    addMenuCommand(*menu, QStringLiteral("mnuHelp"), QStringLiteral("&Help"), [this] { ShowHelpFile(this); });

    // The toolbar strip; its buttons keep the numbers of the register's
    // toolbar for the same commands (5 prints, 6 closes).
    auto *tools = new QHBoxLayout;
    const struct
    {
        int index;
        const char *text, *tip;
        void (frmChkAccount::*command)();
    } buttons[] = {
        {0, "Add", "Add New Code", &frmChkAccount::AddAcct},
        {1, "Edit", "Edit Selected Code", &frmChkAccount::EditAcct},
        {2, "Delete", "Delete Selected Code", &frmChkAccount::DeleteAcct},
        {5, "Print", "Create Report", &frmChkAccount::CreateReport},
        {6, "Exit", "Exit this Form", nullptr},
    };
    for (const auto &b : buttons) {
        QToolButton *button = makeToolButton(this, b.index, QString::fromLatin1(b.text), QString::fromLatin1(b.tip));
        tools->addWidget(button);
        if (b.command)
            connect(button, &QToolButton::clicked, this, guarded("SSCTool_Click", b.command));
        else
            connect(button, &QToolButton::clicked, this, &QDialog::reject);
    }
    tools->addStretch();

    m_grid = makeListGrid(this, QStringLiteral("TDBGridAcct"));
    m_grid->setColumnCount(3);
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("Account Name"), QStringLiteral("Type"), QStringLiteral("Ending Balance")});
    m_grid->horizontalHeaderItem(2)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_grid->setColumnWidth(1, 90);
    m_grid->setColumnWidth(2, 120);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, guarded("TDBGridAcct_DblClick", &frmChkAccount::PickAcct));
    m_grid->installEventFilter(this);
    // Esc and Alt+C close without a choice; F1 opens the help.
    InstallWindowKeys(this, [this] { reject(); });

    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addLayout(tools);
    layout->addWidget(m_grid);
    resize(TwipsToPixels(6315), TwipsToPixels(6405));
    m_loaded = GetAccts();
    ui::setEnterButton(*this);
    // The list takes Enter, Home and End as the window opens.
    FocusList(*m_grid);
}

bool frmChkAccount::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_grid || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() & ~Qt::KeypadModifier)
        return QDialog::eventFilter(watched, event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        PickAcct();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool frmChkAccount::GetAccts()
{
    // The rows shown stay until the new ones are read: Retry reads again,
    // any other answer keeps the list as it was.
    ErrorGuard guard(QStringLiteral("frmChkAccount.GetAccts"));
    const std::optional<db::ResultSet> read = guard.value<db::ResultSet>([this] {
        return m_club.select(QStringLiteral("SELECT acct_no, acct_name, acct_type, cur_balance FROM "
                                            "ChkAccount ORDER BY acct_name, acct_no"));
    });
    if (!read)
        return false;
    const db::ResultSet &rs = *read;
    m_grid->setRowCount(int(rs.size()));
    int at = 0;
    Money largest;
    bool negative = false;
    for (int r = 0; r < int(rs.size()); ++r) {
        auto *name = new QTableWidgetItem(rs.rows[r][1].toString());
        name->setData(Qt::UserRole, rs.rows[r][0]);
        m_grid->setItem(r, 0, name);
        m_grid->setItem(r, 1, new QTableWidgetItem(checkbook::accountTypeWord(rs.rows[r][2].toString())));
        const Money balance = Money::fromRaw(rs.rows[r][3].toLongLong());
        largest = std::max(largest, AddMagnitude(Money(), balance));
        negative = negative || balance.isNegative();
        auto *bal = new QTableWidgetItem(FormatBalance(balance, false));
        bal->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // A balance below 0 stands out in red on white; any other in
        // dark red on light cyan, as the register shows balances.
        bal->setForeground(balance.isNegative() ? QColor(255, 0, 0) : QColor(64, 0, 0));
        bal->setBackground(balance.isNegative() ? QColor(255, 255, 255) : QColor(192, 255, 255));
        m_grid->setItem(r, 2, bal);
        if (rs.rows[r][0].toInt() == m_current)
            at = r;
    }
    // Every balance whole: a balance is a sum of many amounts, wider than
    // any one of them.
    WidenColumnFor(*m_grid, 2,
                   QStringList{FormatBalance(WidestShownAmount(), false)} + WidestAmountTexts(largest, negative));
    if (m_grid->rowCount() > 0)
        m_grid->selectRow(at);
    return true;
}

qint32 frmChkAccount::currentKey() const
{
    const int r = m_grid->currentRow();
    return r < 0 || !m_grid->item(r, 0) ? 0 : m_grid->item(r, 0)->data(Qt::UserRole).toInt();
}

void frmChkAccount::AddAcct()
{
    frmChkAccountAddEdit editor(m_club, 0, this);
    if (ui::runModal(editor) == QDialog::Accepted)
        m_current = editor.AcctPtr();
    GetAccts();
}

void frmChkAccount::EditAcct()
{
    const qint32 key = currentKey();
    if (key == 0) {
        ui::msgBox(QStringLiteral("Nothing to edit !"));
        return;
    }
    frmChkAccountAddEdit editor(m_club, key, this);
    if (!editor.IsLoaded())
        return;
    ui::runModal(editor);
    m_current = key;
    GetAccts();
}

void frmChkAccount::DeleteAcct()
{
    const qint32 key = currentKey();
    if (key == 0) {
        ui::msgBox(QStringLiteral("Nothing to delete !"));
        return;
    }
    const QString name = m_grid->item(m_grid->currentRow(), 0)->text();
    if (ui::msgBox(QStringLiteral("Delete account named ") + name + QStringLiteral(" ?"), ui::Buttons::YesNo)
        != ui::Button::Yes)
        return;
    if (ui::msgBox(QStringLiteral("This deletes all checks, deposits and related transfer categories\r\r"
                                  "Are you absolutely positive ?"),
                   ui::Buttons::YesNo)
        != ui::Button::Yes)
        return;
    const int row = m_grid->currentRow();
    // One transaction: Retry deletes again, any other answer deletes nothing.
    ErrorGuard guard(QStringLiteral("frmChkAccount.DeleteAcct"));
    if (guard.step([&] { checkbook::DeleteAccount(m_club, key); }) != ErrorGuard::Outcome::Done)
        return;
    guard.step([&] { gLoadInvSubArray(m_club); });
    // The next account by name takes the deleted one's place, or the last.
    m_current = 0;
    if (row + 1 < m_grid->rowCount())
        m_current = m_grid->item(row + 1, 0)->data(Qt::UserRole).toInt();
    else if (row > 0)
        m_current = m_grid->item(row - 1, 0)->data(Qt::UserRole).toInt();
    GetAccts();
}

void frmChkAccount::PickAcct()
{
    const qint32 key = currentKey();
    if (key == 0)
        return;
    m_current = key;
    m_accept = true;
    accept();
}

void frmChkAccount::CreateReport()
{
    if (m_grid->rowCount() == 0) {
        ui::msgBox(QStringLiteral("Nothing to print !"));
        return;
    }
    // Retry reads the accounts again and prints; any other answer prints nothing.
    ErrorGuard guard(QStringLiteral("frmChkAccount.CreateReport"));
    guard.step([this] {
        reports::RunReport({.kind = reports::ReportKind::PlainLines,
                            .title = QStringLiteral("Checkbook Accounts"),
                            .lines = checkbook::AccountReportLines(m_club)});
    });
}

} // namespace zt
