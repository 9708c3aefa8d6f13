#include "invoices/ui/invoice_window.h"

#include "core/error_guard.h"
#include "core/globals.h"
#include "invoices/close_out.h"
#include "invoices/invoice_run.h"
#include "invoices/statement/report_texts.h"
#include "invoices/ui/email_run_window.h"
#include "platform/db/database.h"
#include "platform/db/table_cursor.h"
#include "platform/prompt/prompter.h"
#include "platform/text/val.h"
#include "platform/ui/modal.h"
#include "reports/engine/report_parameters.h"
#include "reports/engine/report_runner.h"
#include "reports/engine/report_state.h"
#include "reports/engine/report_work_db.h"
#include "shell/main_window.h"
#include "shell/menu_commands.h"
#include "shell/window_catalog.h"
#include "shell/window_keys.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace zt {

namespace {

enum Column {
    ColTick,
    ColAcct,
    ColName,
    ColBalance,
    ColEmail,
    ColCount
};

QPushButton *AddButton(QBoxLayout *row, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(name);
    row->addWidget(b);
    return b;
}

} // namespace

namespace {

// The report-parameter row of an invoice run: the return address indented as
// the statements' addresses are, the messages, the category texts.
void WriteInvoiceParameters(db::Database &club)
{
    reports::gInvAddressIndent =
        club.scalar(QStringLiteral("SELECT COALESCE(invoice_addressindent, 0) FROM OPTIONS")).toInt();
    QString teamLine;
    reports::gSetReportParameters(QStringLiteral(" "), QStringLiteral(" "), teamLine, {}, {}, {}, gInvShowAthleteGroups,
                                  false, 0, false, false);
    reports::gInvAddressIndent = 0;
}

} // namespace

void PrintStatements(db::Database &club, const QList<qint32> &built, int sortChoice, const QString &context)
{
    const bool printed = RunHandler(context, [&] {
        WriteInvoiceParameters(club);
        reports::gRunReport(reports::ReportLayoutPath(QStringLiteral("ZTInvoiceMultiple")), QString(), false, true,
                            sortChoice, false);
    });
    reports::gInvAddressIndent = 0;
    // Only statements that went out carry the invoice date.
    if (printed && !built.isEmpty()) {
        RunHandler(context, [&] { StampInvoiceDate(club, built, QDate::currentDate()); });
        commandRegistry().reportDataChanged({DataChange::Kind::AccountFields});
    }
}

void EmailStatements(db::Database &club, QWidget *parent)
{
    const bool written =
        RunHandler(QStringLiteral("frmRptInvoices.CreateIinvoices"), [&] { WriteInvoiceParameters(club); });
    reports::gInvAddressIndent = 0;
    if (written)
        RunInvoiceEmails(club, parent);
}

frmRptInvoices::frmRptInvoices(db::Database &club, QWidget *parent) : QDialog(parent), m_club(club)
{
    setObjectName(QStringLiteral("frmRptInvoices"));
    setWindowTitle(QStringLiteral("Invoices"));
    m_selectField = QStringLiteral("IsSelected_%1").arg(std::clamp(gUserRow + 1, 1, 9));

    auto *top = new QVBoxLayout(this);
    m_model = new QStandardItemModel(0, ColCount, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Sel"), QStringLiteral("Acct#"), QStringLiteral("Name"),
                                        QStringLiteral("Balance"), QStringLiteral("E-mail")});
    m_grid = new QTableView;
    m_grid->setObjectName(QStringLiteral("TDBGridFamily"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    top->addWidget(m_grid, 1);

    auto *tickRow = new QHBoxLayout;
    connect(AddButton(tickRow, QStringLiteral("cmdSelectAll"), QStringLiteral("&Select All")), &QPushButton::clicked,
            this, [this] { setAllTicks(true); });
    connect(AddButton(tickRow, QStringLiteral("cmdDeselectAll"), QStringLiteral("&De-Select All")),
            &QPushButton::clicked, this, [this] { setAllTicks(false); });
    tickRow->addStretch();
    top->addLayout(tickRow);

    auto *options = new QGroupBox(QStringLiteral("Invoice Options"));
    auto *grid = new QGridLayout(options);
    m_skipBalance = new QCheckBox(QStringLiteral("Skip if Balance Due is Less Than or Equal To"));
    m_skipBalance->setObjectName(QStringLiteral("chkInvoice_0"));
    m_skipBalance->setChecked(gInvSkipIfBalDueLessThan);
    m_balance = new QLineEdit(QStringLiteral("0.00"));
    m_balance->setObjectName(QStringLiteral("txtInvoiceBal"));
    m_balance->setMaximumWidth(90);
    m_skipNoTrans = new QCheckBox(QStringLiteral("Skip if No Transactions and Balance Due is Zero"));
    m_skipNoTrans->setObjectName(QStringLiteral("chkInvoice_1"));
    m_skipNoTrans->setChecked(gInvSkipIfNoTrans);
    m_sortCode = new QRadioButton(QStringLiteral("Invoice Code"));
    m_sortCode->setObjectName(QStringLiteral("optInvSort_0"));
    m_sortDate = new QRadioButton(QStringLiteral("Posting Date"));
    m_sortDate->setObjectName(QStringLiteral("optInvSort_1"));
    (gInvSortOrder == 0 ? m_sortCode : m_sortDate)->setChecked(true);
    m_showAthletes = new QCheckBox(QStringLiteral("Show Athletes"));
    m_showAthletes->setObjectName(QStringLiteral("chkShowAthletes"));
    m_showAthletes->setChecked(gInvShowAthletes);
    m_showGroups = new QCheckBox(QStringLiteral("Include Groups"));
    m_showGroups->setObjectName(QStringLiteral("chkShowGroups"));
    m_showGroups->setChecked(gInvShowAthleteGroups);
    // In reading order, which is also the Tab order.
    grid->addWidget(m_skipBalance, 0, 0);
    grid->addWidget(m_balance, 0, 1);
    grid->addWidget(m_skipNoTrans, 1, 0, 1, 2);
    grid->addWidget(m_showAthletes, 2, 0);
    grid->addWidget(m_showGroups, 2, 1);
    auto *sortRow = new QHBoxLayout;
    sortRow->addWidget(new QLabel(QStringLiteral("Sort lines by:")));
    sortRow->addWidget(m_sortCode);
    sortRow->addWidget(m_sortDate);
    sortRow->addStretch();
    grid->addLayout(sortRow, 3, 0, 1, 2);
    grid->setColumnStretch(2, 1);
    top->addWidget(options);

    auto *commands = new QHBoxLayout;
    connect(AddButton(commands, QStringLiteral("cmdPrint_0"), QStringLiteral("Create &Report")), &QPushButton::clicked,
            this, [this] { CreateIinvoices(); });
    connect(AddButton(commands, QStringLiteral("cmdPrint_3"), QStringLiteral("&Email Invoices")), &QPushButton::clicked,
            this, [this] { CreateIinvoices(true); });
    connect(AddButton(commands, QStringLiteral("cmdCloseOut"), QStringLiteral("Close-&Out Selected Accounts")),
            &QPushButton::clicked, this, [this] { DoCloseOut(); });
    commands->addStretch();
    connect(AddButton(commands, QStringLiteral("cmdExit"), QStringLiteral("&Close")), &QPushButton::clicked, this,
            &QDialog::accept);
    top->addLayout(commands);

    connect(m_model, &QStandardItemModel::itemChanged, this, [this](QStandardItem *item) {
        if (item->column() == ColTick)
            onItemChanged(item->row());
    });
    InstallWindowKeys(this, [this] { accept(); });
    connect(this, &QDialog::finished, this, [this] { takeOptions(); });
    resize(760, 560);
    loadAccounts();
}

void frmRptInvoices::loadAccounts()
{
    m_loading = true;
    m_model->removeRows(0, m_model->rowCount());
    RunHandler(QStringLiteral("frmRptInvoices.GetFamilies"), [&] {
        db::TableCursor family(m_club, QStringLiteral("Family"), QStringLiteral("familyno"));
        QList<QList<QStandardItem *>> rows;
        for (; family.hasRow(); family.moveNext()) {
            const qint32 familyNo = qint32(family.int64(QStringLiteral("family_no")));
            if (familyNo == 0 || family.boolean(QStringLiteral("is_inactive")))
                continue;
            QString name;
            QString key;
            gAccountName(family, name, key, true, true);
            Money balance;
            for (int n = 1; n <= 5; ++n)
                balance += family.money(QStringLiteral("curbal_%1").arg(n));
            auto *tick = new QStandardItem;
            tick->setCheckable(true);
            tick->setCheckState(family.boolean(m_selectField) ? Qt::Checked : Qt::Unchecked);
            tick->setData(familyNo, Qt::UserRole);
            auto *acct = new QStandardItem(QString::number(family.int64(QStringLiteral("acct_no"))));
            acct->setData(key, Qt::UserRole);
            auto *bal = new QStandardItem(QString::number(balance.toDouble(), 'f', 2));
            bal->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            rows.append({tick, acct, new QStandardItem(name), bal,
                         new QStandardItem(family.text(QStringLiteral("primary_email")))});
        }
        std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) {
            return a[ColAcct]->data(Qt::UserRole).toString().toUpper()
                < b[ColAcct]->data(Qt::UserRole).toString().toUpper();
        });
        for (const auto &r : rows)
            m_model->appendRow(r);
    });
    m_grid->resizeColumnsToContents();
    m_grid->setColumnWidth(ColName, std::max(m_grid->columnWidth(ColName), 240));
    m_loading = false;
}

void frmRptInvoices::onItemChanged(int row)
{
    if (m_loading)
        return;
    QStandardItem *tick = m_model->item(row, ColTick);
    if (m_busy) {
        // A run is working on the ticks: the click does not count.
        m_loading = true;
        tick->setCheckState(tick->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        m_loading = false;
        return;
    }
    RunHandler(QStringLiteral("frmRptInvoices.TDBGridFamily_RowColChange"), [&] {
        m_club.execute(QStringLiteral("UPDATE Family SET \"%1\" = ? WHERE family_no = ?").arg(m_selectField),
                       {tick->checkState() == Qt::Checked, tick->data(Qt::UserRole)});
    });
}

void frmRptInvoices::setAllTicks(bool on)
{
    RunHandler(QStringLiteral("frmRptInvoices.SelectAll"), [&] {
        m_club.execute(
            QStringLiteral("UPDATE Family SET \"%1\" = ? WHERE family_no <> 0 AND NOT is_inactive").arg(m_selectField),
            {on});
    });
    loadAccounts();
}

QList<qint32> frmRptInvoices::tickedAccounts() const
{
    QList<qint32> ticked;
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (m_model->item(r, ColTick)->checkState() == Qt::Checked)
            ticked << m_model->item(r, ColTick)->data(Qt::UserRole).toInt();
    return ticked;
}

bool frmRptInvoices::checkTicks(const QList<qint32> &ticked)
{
    if (m_model->rowCount() == 0) {
        ui::msgBox(QStringLiteral("No Accounts available."));
        return false;
    }
    if (ticked.isEmpty()) {
        ui::msgBox(QStringLiteral("No Accounts selected."));
        return false;
    }
    return true;
}

void frmRptInvoices::takeOptions()
{
    gInvSkipIfBalDueLessThan = m_skipBalance->isChecked();
    gInvSkipIfNoTrans = m_skipNoTrans->isChecked();
    gInvSortOrder = m_sortDate->isChecked() ? 1 : 0;
    gInvShowAthletes = m_showAthletes->isChecked();
    gInvShowAthleteGroups = m_showGroups->isChecked();
}

void frmRptInvoices::CreateIinvoices(bool forEmail)
{
    const QList<qint32> ticked = tickedAccounts();
    if (!checkTicks(ticked) || !reports::gRptDB)
        return;
    if (forEmail && gInvEmailMsgPtr == 0) {
        ui::msgBox(QStringLiteral("You must select an Invoice Email Message as your Favorite."));
        return;
    }
    takeOptions();
    m_busy = true;
    const InvoiceRestrictions restrictions{m_skipBalance->isChecked(), Val(m_balance->text()),
                                           m_skipNoTrans->isChecked()};
    const InvoiceRunResult run = CreateInvoiceStatements(m_club, *reports::gRptDB, ticked, restrictions, gInvSortOrder);
    for (int i = 0; i < run.missing.size(); ++i)
        ui::msgBox(QStringLiteral("Problem getting account information"));
    if (run.qualified == 0) {
        m_busy = false;
        ui::msgBox(QStringLiteral("None of the accounts selected meet the invoice restrictions."));
        loadAccounts();
        return;
    }
    if (forEmail)
        EmailStatements(m_club, this);
    else
        PrintStatements(m_club, run.built, m_sortDate->isChecked() ? 1 : 0,
                        QStringLiteral("frmRptInvoices.CreateIinvoices"));
    m_busy = false;
}

void frmRptInvoices::DoCloseOut()
{
    const QList<qint32> ticked = tickedAccounts();
    if (!checkTicks(ticked))
        return;
    if (ui::msgBox(QStringLiteral("Are you sure you want to close-out accounts ?\n\n"
                                  "It is recommended that you create a backup before doing a Close-Out."),
                   ui::Buttons::YesNo, ui::Icon::Question)
        != ui::Button::Yes)
        return;
    m_busy = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const CloseOutResult result =
        CloseOutAccounts(m_club, ticked, m_skipBalance->isChecked(), Val(m_balance->text()), QDate::currentDate());
    QApplication::restoreOverrideCursor();
    m_busy = false;
    ui::msgBox(CloseOutMessage(result));
    loadAccounts();
    commandRegistry().reportDataChanged({DataChange::Kind::Balances});
    if (result.abandoned)
        reject();
}

void OpenInvoicesWindow(QWidget *parent)
{
    if (!gDataDB)
        return;
    frmRptInvoices window(*gDataDB, parent);
    ui::runModal(window);
}

void RegisterInvoiceCommands()
{
    commandRegistry().setHandler(CommandId::Invoices,
                                 [](const CommandContext &c) { OpenInvoicesWindow(c.parent ? c.parent : c.owner()); });
    // The account browser's print in its transactions view: the current
    // account's statement on the invoice layout.
    commandRegistry().setHandler(CommandId::CreateInvoice, [](const CommandContext &c) {
        const qint32 account = c.account ? c.account : gCurAccount;
        if (!gDataDB || !reports::gRptDB || !account)
            return;
        const InvoiceRunResult run = CreateInvoiceStatements(*gDataDB, *reports::gRptDB, {account}, {}, 1);
        if (run.built.isEmpty()) {
            ui::msgBox(QStringLiteral("Problem getting account information"));
            return;
        }
        PrintStatements(*gDataDB, run.built, gInvSortOrder, QStringLiteral("frmFamily.PrintAccountReport"));
    });
    registerWindow({QStringLiteral("frmRptInvoices"),
                    [](frmMDI &frame) -> QWidget * { return gDataDB ? new frmRptInvoices(*gDataDB, &frame) : nullptr; },
                    {}});
}

} // namespace zt
