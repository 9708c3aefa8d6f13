// The account browser's commands: the editors and dialogs it opens, the
// toolbar buttons, the letter buttons, sorting by a heading and switching
// the lower list's view; and the main window's Accounts menu.
#include "accounts/ui/account_browser.h"

#include "accounts/account_query.h"
#include "accounts/browser_prefs.h"
#include "accounts/deletions.h"
#include "accounts/ui/account_editor.h"
#include "accounts/ui/athlete_editor.h"
#include "accounts/ui/browser_grids.h"
#include "accounts/ui/browser_prefs_dialog.h"
#include "core/connections.h"
#include "core/error_guard.h"
#include "core/session_state.h"
#include "core/workstation_options.h"
#include "platform/grid/frozen_columns_view.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/modal.h"
#include "platform/ui/multi_column_combo.h"
#include "platform/ui/wait_strip.h"
#include "shell/code_lists.h"
#include "shell/ui/connection.h"
#include "shell/ui/database_windows.h"
#include "shell/ui/filters.h"
#include "shell/ui/help_about.h"
#include "shell/ui/main_window.h"
#include "shell/ui/menu_commands.h"
#include "shell/ui/pick_lists.h"
#include "shell/ui/startup.h"
#include "shell/ui/window_catalog.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QToolButton>

namespace zt {

namespace {

const QString kNoAccounts = QStringLiteral("No Accounts available.");
const QString kNoAthletes = QStringLiteral("No Athletes available.");
const QString kNoTransactions = QStringLiteral("There are no Transactions.");
const QString kAddAccountFirst = QStringLiteral("Must add an account first");
const QString kNoAthleteToEdit = QStringLiteral("No athlete selected to edit");

// A criterion "name >= text" as the old engine evaluated it: case-blind,
// never satisfied by an empty (Null) name.
bool notBefore(const QVariant &name, const QString &text)
{
    if (name.isNull())
        return false;
    return QString::compare(name.toString(), text, Qt::CaseInsensitive) >= 0;
}

} // namespace

// --- commands ------------------------------------------------------------------------------

QString frmFamily::accountField(const QString &field) const
{
    const int row = familyRow();
    if (row < 0)
        return {};
    const QVariant v = m_familyModel->field(row, field);
    return v.isNull() ? QString() : v.toString();
}

void frmFamily::runBrowserCommand(CommandId command, qint32 transaction)
{
    CommandContext context;
    context.window = mainWindow();
    context.parent = this;
    context.account = gCurAccount;
    context.athlete = gCurAthlete;
    context.transaction = transaction;
    runCommand(command, context);
}

void frmFamily::onDataChanged(const DataChange &change)
{
    switch (change.kind) {
    case DataChange::Kind::Transactions:
        // The athletes view shows no transactions and no balance line.
        if (m_viewType == 0)
            return;
        // A list kept out (reported) stays as shown, and so does the balance line.
        if (!GetFamilies(true))
            return;
        // A run over many accounts: the grid is laid out again for its new rows.
        if (change.account == 0)
            ConfigureTranGrid();
        ShowAccountBalances();
        break;
    case DataChange::Kind::Balances:
        // The athletes view shows no balance line: switching to a
        // transaction view reads the balances then. A close-out moved the
        // current transactions to history: both transaction views read
        // their list again before the balance line, which then matches it.
        if (m_viewType == 0)
            return;
        if (!GetFamilies(true))
            return;
        ShowAccountBalances();
        break;
    case DataChange::Kind::AccountFields:
        // The rows shown read their flags and escrow again; the lists keep their rows.
        m_familyModel->refetch();
        if (m_viewType == 0)
            m_lowerModel->refetch();
        break;
    }
}

CommandId frmFamily::lowerPrintCommand(int viewType)
{
    switch (viewType) {
    case 0: return CommandId::AthleteListPrint;
    case 1: return CommandId::CreateInvoice;
    default: return CommandId::HistoryReport;
    }
}

void frmFamily::openAccountEditor(bool forEdit)
{
    frmFamAddEdit editor(this);
    editor.setForEdit(forEdit);
    editor.setTitleForForm(forEdit ? AccountTitle(m_db, gCurAccount) : QStringLiteral(" "));
    // An editor whose opening read was kept out is not shown, and the lists stay.
    if (!editor.Form_Load())
        return;
    ui::runModal(editor);
    afterEditor(true);
}

void frmFamily::openAthleteEditor(bool forEdit, qint32 familyNo)
{
    frmFamAddEditAth editor(this);
    editor.setForEdit(forEdit);
    editor.setFamilyNo(familyNo);
    if (!forEdit)
        editor.setFamilyLastName(accountField(QStringLiteral("primary_lastname")));
    editor.setTitleForForm(AccountTitle(m_db, familyNo));
    if (!editor.Form_Load())
        return;
    ui::runModal(editor);
    afterEditor(false);
}

void frmFamily::afterEditor(bool accountList)
{
    // The athlete current when the editor opened (or the one it saved) was
    // on show: it is searched for in the lists read again even where an
    // earlier list lacked it.
    m_athleteNotFound = false;
    if (!GetFamilies(!accountList) || accountList || m_viewType != 0)
        return;
    // An athlete edited from a list of every athlete brings the account
    // list to his account, as choosing him does.
    accountFollowsAthlete(lowerRow());
}

void frmFamily::openTransactionEntry(bool forEdit)
{
    qint32 tranPtr = 0;
    if (forEdit) {
        const int row = lowerRow();
        if (row < 0)
            return;
        tranPtr = qint32(m_lowerModel->key(row));
    }
    // The lists and the balance line follow through onDataChanged.
    runBrowserCommand(CommandId::TransactionEntry, tranPtr);
}

void frmFamily::showBalancesEditor()
{
    if (gCurAccount == 0) {
        ui::msgBox(kAddAccountFirst);
        return;
    }
    runBrowserCommand(m_viewType == 2 ? CommandId::StartingBalances : CommandId::PreviousBalances);
}

void frmFamily::mnuDailyReport_Click()
{
    if (m_familyModel->rowCount() == 0) {
        ui::msgBox(kNoAccounts);
        return;
    }
    runBrowserCommand(CommandId::DailyReport);
}

void frmFamily::mnuSpeedAdd_Click()
{
    if (!commandRegistry().hasHandler(CommandId::SpeedAdd))
        return;
    if (m_familyModel->rowCount() == 0) {
        ui::msgBox(kNoAccounts);
        return;
    }
    runBrowserCommand(CommandId::SpeedAdd);
}

void frmFamily::mnuInvoices_Click()
{
    runBrowserCommand(CommandId::Invoices);
    // A close-out there moved transactions to history and carried the
    // balances forward: the transaction and history views read both lists again.
    if (m_viewType != 0)
        GetFamilies(false);
}

void frmFamily::findByName(bool accounts, const QString &prompt)
{
    // A cancelled box searches with an empty answer. The answer is compared
    // in memory, so no quote in it reaches SQL.
    const QString answer = ui::inputBox(prompt, ui::programTitle()).value_or(QString());
    KeyedQueryModel &model = accounts ? *m_familyModel : *m_lowerModel;
    const int row = model.findFirst([&](int r) { return notBefore(model.searchValue(r, 0), answer); });
    if (row < 0)
        return;
    accounts ? selectFamilyRow(row, 1) : selectLowerRow(row, 1);
}

void frmFamily::SSCTool_Click(int index)
{
    if (index != 0 && index != 6 && m_familyModel->rowCount() == 0) {
        ui::msgBox(kNoAccounts);
        return;
    }
    switch (index) {
    case 0: openAccountEditor(false); break;
    case 1: openAccountEditor(true); break;
    case 2: {
        if (!DeletionAllowedInThisMode(true))
            return;
        const int row = familyRow();
        const qint32 familyNo = gCurAccount;
        if (DeleteOneFamily(m_db, familyNo, accountField(QStringLiteral("primary_lastname")),
                            accountField(QStringLiteral("primary_firstname1")))) {
            // Back on the account that followed the deleted one.
            const int next = row + 1 < m_familyModel->rowCount() ? row + 1 : row - 1;
            gCurAccount = next >= 0 ? qint32(m_familyModel->key(next)) : 0;
            GetFamilies(false);
        }
        break;
    }
    case 4: findByName(true, QStringLiteral("Enter the Account Name to look for: ")); break;
    case 5: runBrowserCommand(CommandId::AccountListPrint); break;
    case 6:
        SaveFamilyPreferences();
        close();
        break;
    default: break;
    }
}

void frmFamily::SSCAthTool_Click(int index)
{
    if (index < 0 || index > 7 || !m_athTool[index]->isEnabled())
        return;
    const bool needsRows = index == 1 || index == 2 || index == 4 || index == 5 || index == 7;
    if (needsRows && m_lowerModel->rowCount() == 0) {
        if (!(index == 5 && m_viewType == 1)) {
            ui::msgBox(m_viewType == 0 ? kNoAthletes : kNoTransactions);
            return;
        }
        if (m_familyModel->rowCount() == 0) {
            ui::msgBox(kNoAccounts);
            return;
        }
    }
    switch (index) {
    case 0:
        if (gCurAccount == 0) {
            ui::msgBox(kAddAccountFirst);
            return;
        }
        if (m_viewType == 0)
            openAthleteEditor(false, gCurAccount);
        else if (m_viewType == 1)
            openTransactionEntry(false);
        break;
    case 1:
        if (m_viewType == 1)
            openTransactionEntry(true);
        if (m_viewType != 0)
            return;
        if (gCurAthlete == 0) {
            ui::msgBox(kNoAthleteToEdit);
            return;
        }
        // The athlete's own account, so that an edit never moves it to the
        // account selected above.
        openAthleteEditor(true, qint32(m_lowerModel->searchValue(lowerRow(), 1).toLongLong()));
        break;
    case 2:
        if (m_viewType == 0) {
            if (!DeletionAllowedInThisMode(false))
                return;
            const int row = lowerRow();
            const auto text = [&](const char *f) {
                const QVariant v = m_lowerModel->field(row, QString::fromLatin1(f));
                return v.isNull() ? QString() : v.toString();
            };
            if (DeleteOneAthlete(m_db, gCurAthlete, text("last_name"), text("first_name"), text("Initial"))) {
                const int next = row + 1 < m_lowerModel->rowCount() ? row + 1 : row - 1;
                gCurAthlete = next >= 0 ? qint32(m_lowerModel->key(next)) : 0;
                GetFamilies(true);
            }
        } else if (m_viewType == 1) {
            const int row = lowerRow();
            if (row < 0)
                return;
            bool abandoned = false;
            const bool deleted = DeleteOneTransaction(m_db, qint32(m_lowerModel->key(row)), &abandoned);
            if (abandoned) {
                // Abandoning the deletion in its error box closes the browser.
                close();
                return;
            }
            if (deleted) {
                const int next = row + 1 < m_lowerModel->rowCount() ? row + 1 : row - 1;
                gCurTransaction = next >= 0 ? qint32(m_lowerModel->key(next)) : 0;
                GetFamilies(true);
                ShowAccountBalances();
            }
        }
        break;
    case 3:
        if (m_viewType != 0)
            showBalancesEditor();
        break;
    case 4:
        if (m_viewType == 0)
            findByName(false, QStringLiteral("Enter the Athlete Name to look for: "));
        break;
    case 5: runBrowserCommand(lowerPrintCommand(m_viewType)); break;
    case 6: runBrowserCommand(CommandId::AthleteRegistration); break;
    case 7:
        if (m_viewType == 2) {
            frmFamHistPref prefs(m_sysDb, this);
            ui::runModal(prefs);
        }
        break;
    default: break;
    }
}

void frmFamily::cmdLetter_Click(int index)
{
    const QString letter = letterOf(index);
    if (index < 26) {
        const int row =
            m_familyModel->findFirst([&](int r) { return notBefore(m_familyModel->searchValue(r, 0), letter); });
        if (row >= 0)
            selectFamilyRow(row, familyRow() >= 0 ? m_familyGrid->mainView()->currentIndex().column() : 1);
    } else {
        const int row =
            m_lowerModel->findFirst([&](int r) { return notBefore(m_lowerModel->searchValue(r, 0), letter); });
        if (row >= 0)
            selectLowerRow(row, lowerRow() >= 0 ? m_lowerGrid->mainView()->currentIndex().column() : 1);
    }
}

void frmFamily::FamilyHeaderClick(int column)
{
    if (const auto order = FamilySortOrder(column)) {
        m_familyOrder = *order;
        m_familySortCol = column;
        m_familyModel->setHighlightedColumn(column);
    }
    GetFamilies(false);
}

void frmFamily::LowerHeaderClick(int column)
{
    if (m_viewType == 0) {
        if (const auto order = AthleteSortOrder(column, m_toggles)) {
            m_athleteOrder = *order;
            m_athleteSortCol = column;
            m_lowerModel->setHighlightedColumn(column);
        }
    } else {
        if (const auto order = TranSortOrder(column))
            m_tranOrder = *order;
        if (column != 5) {
            m_tranSortCol = column;
            m_lowerModel->setHighlightedColumn(column);
        }
    }
    GetFamilies(true);
}

void frmFamily::mnuViewList_Click(int index)
{
    if (index == 0) {
        m_familyOrder = kNewestAccountOrder;
        m_familySortCol = 0;
        m_familyModel->setHighlightedColumn(-1);
        GetFamilies(false);
        if (m_familyModel->rowCount() > 0)
            selectFamilyRow(0, 1);
        return;
    }
    if (m_viewType != 0) {
        if (index >= 2)
            m_viewList[index]->setChecked(!m_viewList[index]->isChecked()); // the tick stays as it was
        return;
    }
    if (index == 1) {
        m_athleteOrder = kNewestAthleteOrder;
        m_athleteSortCol = 0;
        m_lowerModel->setHighlightedColumn(-1);
        GetFamilies(true);
        if (m_lowerModel->rowCount() > 0)
            selectLowerRow(0, 1);
        return;
    }
    bool *flags[5] = {&gBrowseShowAges, &gBrowseShowBirthDate, &gBrowseShowClassYear, &gBrowseShowRegID,
                      &gBrowseShowPrefName};
    bool &flag = *flags[index - 2];
    flag = !flag;
    m_viewList[index]->setChecked(flag);
    GetFamilies(true);
    ConfigureAthGrid();
}

void frmFamily::SwitchView(int viewType)
{
    const int before = m_viewType;
    const qint32 athlete = gCurAthlete;
    const QString athleteOrder = m_athleteOrder;
    const QString tranOrder = m_tranOrder;
    if (viewType != 0)
        gCurAthlete = 0;
    m_viewType = viewType;
    if (viewType == 0)
        m_athleteOrder = kDefaultAthleteOrder;
    else
        m_tranOrder = kDefaultTranOrder;
    if (!GetFamilies(true)) {
        // The new view's list was kept out (reported): the browser stays in
        // the view whose list it shows, under that view's caption. A list
        // taken away meanwhile is read again in that view, on the athlete
        // that was current.
        m_viewType = before;
        m_athleteOrder = athleteOrder;
        m_tranOrder = tranOrder;
        if (m_lowerUnread) {
            m_athleteAfterRead = athlete;
            gCurAthlete = 0;
        } else {
            gCurAthlete = athlete;
        }
        setLowerCaption();
        return;
    }
    // The toolbars follow once the new view's rows are in: while its read
    // waits, and after it was kept out, they stay those of the view shown.
    SetToolbarForView(viewType == 0);
    if (viewType == 0) {
        m_athleteSortCol = 1;
        ConfigureAthGrid();
        m_lowerModel->setHighlightedColumn(1);
    } else {
        m_tranSortCol = 0;
        ConfigureTranGrid();
        ShowAccountBalances();
        m_lowerModel->setHighlightedColumn(0);
    }
}

// --- the main window's Accounts menu -------------------------------------------------------

frmFamily *ShowAccountBrowser(frmMDI &window)
{
    if (frmFamily *open = frmFamily::instance()) {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(open->parentWidget()))
            window.mdiArea()->setActiveSubWindow(sub);
        return open;
    }
    if (!gDataDB)
        return nullptr;
    auto *browser = new frmFamily(*gDataDB, gSysDB.get());
    if (!browser->IsLoaded()) {
        // Its opening read was kept out (reported): no browser is shown.
        delete browser;
        return nullptr;
    }
    window.SetPictureVisible(false);
    QMdiSubWindow *sub = window.mdiArea()->addSubWindow(browser);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(browser, &QObject::destroyed, sub, &QWidget::close);
    sub->showMaximized();
    // Its accounts were read meanwhile: it returns standing on its account.
    browser->familyModel().settle();
    if (!browser->IsLoaded()) {
        // The accounts were kept out and not read again on Retry: the
        // browser goes rather than show an empty list.
        browser->close();
        return nullptr;
    }
    return browser;
}

namespace {

// The first account and athlete of the open club, made current as a click
// in the browser makes them; false when the club has none.
bool pickFirstAccount()
{
    if (!gDataDB)
        return false;
    const std::optional<FirstAccount> first = FirstAccountOf(*gDataDB);
    if (!first)
        return false;
    gCurAccount = first->familyNo;
    if (first->athNo)
        gCurAthlete = *first->athNo;
    return true;
}

QWidget *openAccountEditor(frmMDI &frame, bool forEdit)
{
    if (forEdit && !pickFirstAccount())
        return nullptr;
    auto *editor = new frmFamAddEdit(&frame);
    editor->setForEdit(forEdit);
    editor->setTitleForForm(forEdit ? AccountTitle(*gDataDB, gCurAccount) : QStringLiteral(" "));
    return openedIfLoaded(editor, &frmFamAddEdit::Form_Load);
}

QWidget *openAthleteEditor(frmMDI &frame, bool forEdit)
{
    if (!pickFirstAccount())
        return nullptr;
    auto *editor = new frmFamAddEditAth(&frame);
    editor->setForEdit(forEdit);
    editor->setFamilyNo(gCurAccount);
    if (!forEdit)
        editor->setFamilyLastName(AccountLastName(*gDataDB, gCurAccount));
    editor->setTitleForForm(AccountTitle(*gDataDB, gCurAccount));
    return openedIfLoaded(editor, &frmFamAddEditAth::Form_Load);
}

void registerAccountWindows()
{
    registerWindow({.key = QStringLiteral("frmFamily"),
                    .open = [](frmMDI &frame) -> QWidget * { return ShowAccountBrowser(frame); },
                    .list = QStringLiteral("TDBGridFamily")});
    // The transactions view, with the account's balance line under the list.
    registerWindow({.key = QStringLiteral("frmFamily.transactions"),
                    .open = [](frmMDI &frame) -> QWidget * {
                        frmFamily *browser = ShowAccountBrowser(frame);
                        if (browser)
                            browser->SwitchView(1);
                        return browser;
                    },
                    .list = QStringLiteral("TDBGridFamily")});
    registerWindow(
        {QStringLiteral("frmFamAddEdit.add"), [](frmMDI &frame) { return openAccountEditor(frame, false); }, {}});
    registerWindow(
        {QStringLiteral("frmFamAddEdit.edit"), [](frmMDI &frame) { return openAccountEditor(frame, true); }, {}});
    registerWindow(
        {QStringLiteral("frmFamAddEditAth.add"), [](frmMDI &frame) { return openAthleteEditor(frame, false); }, {}});
    registerWindow(
        {QStringLiteral("frmFamAddEditAth.edit"), [](frmMDI &frame) { return openAthleteEditor(frame, true); }, {}});
    registerWindow({QStringLiteral("frmFamHistPref"),
                    [](frmMDI &frame) -> QWidget * { return new frmFamHistPref(gSysDB.get(), &frame); },
                    {}});
}

} // namespace

void RegisterAccountCommands()
{
    registerAccountWindows();
    commandRegistry().setHandler(CommandId::Accounts, [](const CommandContext &c) {
        if (!c.window)
            return;
        static QSet<frmMDI *> withShutdownStep;
        if (!withShutdownStep.contains(c.window)) {
            withShutdownStep.insert(c.window);
            // The browser writes its settings when the program ends with it open.
            c.window->AddShutdownStep([] {
                if (frmFamily *open = frmFamily::instance())
                    open->close();
            });
        }
        ShowAccountBrowser(*c.window);
    });
}

} // namespace zt
