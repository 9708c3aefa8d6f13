#include "accounts/ui/account_browser.h"

#include "accounts/account_query.h"
#include "accounts/browser_prefs.h"
#include "accounts/deletions.h"
#include "accounts/ui/account_editor.h"
#include "accounts/ui/athlete_editor.h"
#include "accounts/ui/balance_line_label.h"
#include "accounts/ui/browser_grids.h"
#include "core/club_options.h"
#include "core/database_settings.h"
#include "core/error_guard.h"
#include "core/session_state.h"
#include "core/workstation_options.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/db/no_lock_wait.h"
#include "platform/grid/frozen_columns_view.h"
#include "platform/grid/list_focus.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/multi_column_combo.h"
#include "platform/ui/progress_display.h"
#include "shell/code_lists.h"
#include "shell/ui/connection.h"
#include "shell/ui/database_windows.h"
#include "shell/ui/filters.h"
#include "shell/ui/form_helpers.h"
#include "shell/ui/help_about.h"
#include "shell/ui/main_window.h"
#include "shell/ui/menu_commands.h"
#include "shell/ui/pick_lists.h"
#include "shell/ui/startup.h"
#include "shell/ui/window_catalog.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zt {

namespace {

QPointer<frmFamily> gBrowser;

const QString kNoAccountToEdit = QStringLiteral("No account selected to edit");

QString comboCode(QWidget &window, const QString &name, int element)
{
    ui::MultiColumnCombo &combo = PickList(window, name, element);
    return combo.listIndex() > 0 ? combo.value() : QString();
}

} // namespace

QString frmFamily::letterOf(int index)
{
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    return letters.mid(index < 26 ? index : index - 26, 1);
}

frmFamily *frmFamily::instance()
{
    return gBrowser.data();
}

frmFamily::frmFamily(db::Database &dataDb, db::Database *sysDb, QWidget *parent)
    : QWidget(parent),
      m_db(dataDb),
      m_sysDb(sysDb),
      m_familyModel(new KeyedQueryModel(this)),
      m_lowerModel(new KeyedQueryModel(this))
{
    setObjectName(QStringLiteral("frmFamily"));
    setWindowTitle(QStringLiteral("Accounts Menu"));
    m_loadedOptions = BrowserOptionFields();
    setAttribute(Qt::WA_DeleteOnClose);
    gBrowser = this;
    // It reads through the club connection: a close of the database closes it first.
    RegisterDatabaseWindow(this);
    for (KeyedQueryModel *model : {m_familyModel, m_lowerModel})
        model->setErrorHandling(RunHandler, QStringLiteral("frmFamily.FetchRows"),
                                QStringLiteral("frmFamily.TDBGridAthTran"));
    m_lowerReadAgain = new QTimer(this);
    m_lowerReadAgain->setSingleShot(true);
    m_lowerReadAgain->setTimerType(Qt::PreciseTimer);
    connect(m_lowerReadAgain, &QTimer::timeout, this, &frmFamily::readLowerListAgain);
    buildWindow();
    // Commands installed later turn their buttons on; what a command changed is read again.
    connect(&commandRegistry(), &CommandRegistry::handlersChanged, this, &frmFamily::updateCommandAvailability);
    connect(&commandRegistry(), &CommandRegistry::dataChanged, this, &frmFamily::onDataChanged);
    Form_Load();
}

frmFamily::~frmFamily()
{
    if (gBrowser == this)
        gBrowser = nullptr;
}

// --- the window ---------------------------------------------------------------------

QToolButton *frmFamily::toolButton(const QString &name, int index, const QString &tip)
{
    QToolButton *b = MakeToolButton(this, QStringLiteral("%1_%2").arg(name).arg(index), tip, tip);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); // never cut a caption short
    return b;
}

QMenuBar *frmFamily::buildMenus()
{
    auto *bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("mnuFamilyBar"));
    const auto item = [&](const QString &name, const QString &caption, auto handler) {
        QAction *a = bar->addAction(caption);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, [this, name, handler] {
            RunHandler(QStringLiteral("frmFamily.%1_Click").arg(name), [&] { handler(); });
        });
        return a;
    };
    // Runs a registry command; the item is on while its handler is installed.
    const auto commandItem = [&](QAction *a, CommandId command) {
        m_commandItems.append({a, command});
        return a;
    };
    item(QStringLiteral("mnuAthletes"), QStringLiteral("&Athletes"), [this] { SwitchView(0); });
    item(QStringLiteral("mnuTransactions"), QStringLiteral("&Transactions"), [this] { SwitchView(1); });
    item(QStringLiteral("mnuHistory"), QStringLiteral("&History"), [this] { SwitchView(2); });
    commandItem(item(QStringLiteral("mnuDailyReport"), QStringLiteral("&Daily"), [this] { mnuDailyReport_Click(); }),
                CommandId::DailyReport);
    commandItem(item(QStringLiteral("mnuSpeedAdd"), QStringLiteral("&SpeedAdd"), [this] { mnuSpeedAdd_Click(); }),
                CommandId::SpeedAdd);
    commandItem(item(QStringLiteral("mnuQuickBill"), QStringLiteral("&ZudurArorera"),
                     [this] { runBrowserCommand(CommandId::QuickBill); }),
                CommandId::QuickBill);
    commandItem(item(QStringLiteral("mnuInvoices"), QStringLiteral("&Invoices"), [this] { mnuInvoices_Click(); }),
                CommandId::Invoices);

    QMenu *reports = bar->addMenu(QStringLiteral("&Reports"));
    reports->setObjectName(QStringLiteral("mnuReports"));
    const QString reportCaptions[3] = {QStringLiteral("&Administrative"), QStringLiteral("Account &Financials"),
                                       QStringLiteral("Athlete Re&gistration")};
    // The same report windows as the main window's Reports menu.
    const CommandId reportCommands[3] = {CommandId::ReportAdministrative, CommandId::ReportAccountFinancials,
                                         CommandId::ReportAthleteRegistration};
    for (int i = 0; i < 3; ++i) {
        QAction *a = reports->addAction(reportCaptions[i]);
        a->setObjectName(QStringLiteral("mnuReport_%1").arg(i));
        const CommandId command = reportCommands[i];
        connect(a, &QAction::triggered, this, [this, command] {
            RunHandler(QStringLiteral("frmFamily.mnuReport_Click"), [&] { runBrowserCommand(command); });
        });
        commandItem(a, command);
    }
    commandItem(
        item(QStringLiteral("mnuLabels"), QStringLiteral("&Labels"), [this] { runBrowserCommand(CommandId::Labels); }),
        CommandId::Labels);

    QMenu *view = bar->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("mnuView"));
    const QString viewCaptions[7] = {
        QStringLiteral("Last Account Entered First"), QStringLiteral("Last Athlete Entered First"),
        QStringLiteral("Show Athlete Age"),           QStringLiteral("Show Athlete Birth Date"),
        QStringLiteral("Show Athlete School Year"),   QStringLiteral("Show Reg ID"),
        QStringLiteral("Show Preferred Name")};
    for (int i = 0; i < 7; ++i) {
        QAction *a = view->addAction(viewCaptions[i]);
        a->setObjectName(QStringLiteral("mnuViewList_%1").arg(i));
        a->setCheckable(i >= 2);
        connect(a, &QAction::triggered, this, [this, i] {
            RunHandler(QStringLiteral("frmFamily.mnuViewList_Click"), [&] { mnuViewList_Click(i); });
        });
        m_viewList[i] = a;
    }

    QMenu *global = bar->addMenu(QStringLiteral("&Global"));
    global->setObjectName(QStringLiteral("mnuGlobal"));
    const char *globalNames[3] = {"mnuGlobalDeleteTrans", "mnuGlobalAccountsAthletes", "mnuGlobalRegStatusChange"};
    const QString globalCaptions[3] = {QStringLiteral("&Delete Transactions"), QStringLiteral("&Accounts / Athletes"),
                                       QStringLiteral("&Registration Status")};
    const CommandId globalCommands[3] = {CommandId::GlobalDeleteTransactions, CommandId::GlobalAccountsAthletes,
                                         CommandId::RegistrationStatus};
    for (int i = 0; i < 3; ++i) {
        QAction *a = global->addAction(globalCaptions[i]);
        a->setObjectName(QString::fromLatin1(globalNames[i]));
        const CommandId command = globalCommands[i];
        connect(a, &QAction::triggered, this, [this, command, name = a->objectName()] {
            RunHandler(QStringLiteral("frmFamily.%1_Click").arg(name), [&] { runBrowserCommand(command); });
        });
        commandItem(a, command);
    }
    item(QStringLiteral("mnuHelp"), QStringLiteral("&Help"), [this] { ShowHelpFile(this); });
    return bar;
}

void frmFamily::buildWindow()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->setMenuBar(buildMenus());
    layout->addWidget(buildAccountToolbar());
    layout->addWidget(buildLetterBars());

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("SSSplitter"));
    m_familyGrid = new FrozenColumnsView(splitter);
    m_familyGrid->setObjectName(QStringLiteral("TDBGridFamily"));
    buildLowerPanel(splitter);
    layout->addWidget(splitter, 1);

    connectGridEvents();
    installShortcuts();
}

// The account toolbar: the account buttons, the facility filter and the
// account activity pair.
QWidget *frmFamily::buildAccountToolbar()
{
    auto *tools = new QWidget(this);
    tools->setObjectName(QStringLiteral("vsETools"));
    auto *toolLayout = new QHBoxLayout(tools);
    toolLayout->setContentsMargins(0, 0, 0, 0);
    const QString tips[7] = {QStringLiteral("Add New Account"),
                             QStringLiteral("Edit Current Account"),
                             QStringLiteral("Delete Current Account"),
                             QString(),
                             QStringLiteral("Find"),
                             QStringLiteral("Print"),
                             QStringLiteral("Exit this Form")};
    for (int i = 0; i < 7; ++i) {
        if (i == 3)
            continue;
        m_tool[i] = toolButton(QStringLiteral("SSCTool"), i, tips[i]);
        toolLayout->addWidget(m_tool[i]);
        connect(m_tool[i], &QToolButton::clicked, this,
                [this, i] { RunHandler(QStringLiteral("frmFamily.SSCTool_Click"), [&] { SSCTool_Click(i); }); });
    }
    toolLayout->addSpacing(12);
    toolLayout->addWidget(new QLabel(QStringLiteral("Facility"), tools));
    auto *facility0 = new ui::MultiColumnCombo(tools);
    facility0->setObjectName(ControlElementName(kFacilityCombo, 0));
    toolLayout->addWidget(facility0);
    const QString activeCaptions[2] = {QStringLiteral("Active Only"), QStringLiteral("Inactive Only")};
    for (int i = 0; i < 2; ++i) {
        m_famActive[i] = new QCheckBox(activeCaptions[i], tools);
        m_famActive[i]->setObjectName(QStringLiteral("chkFamActive_%1").arg(i));
        toolLayout->addWidget(m_famActive[i]);
        connect(m_famActive[i], &QCheckBox::clicked, this, [this, i] { pairClicked(m_famActive, i, 0, true); });
    }
    connect(facility0, &QComboBox::currentIndexChanged, this, [this] { filterChanged(true); });
    toolLayout->addStretch();
    return tools;
}

// The two letter bars: the accounts' above the grids and the athletes' (placed
// in the lower panel, m_athLetters); returns the accounts'.
QWidget *frmFamily::buildLetterBars()
{
    auto *letters = new QWidget(this);
    letters->setObjectName(QStringLiteral("vsELetters"));
    auto *letterLayout = new QHBoxLayout(letters);
    letterLayout->setContentsMargins(0, 0, 0, 0);
    letterLayout->setSpacing(1);
    auto *athLetters = new QWidget(this);
    athLetters->setObjectName(QStringLiteral("vsAthLetters"));
    auto *athLetterLayout = new QHBoxLayout(athLetters);
    athLetterLayout->setContentsMargins(0, 0, 0, 0);
    athLetterLayout->setSpacing(1);
    m_athLetters = athLetters;
    for (int i = 0; i < 52; ++i) {
        auto *b = new QPushButton(letterOf(i), i < 26 ? letters : athLetters);
        b->setObjectName(QStringLiteral("cmdLetter_%1").arg(i));
        b->setFocusPolicy(Qt::NoFocus);
        b->setMaximumWidth(28);
        (i < 26 ? letterLayout : athLetterLayout)->addWidget(b);
        connect(b, &QPushButton::clicked, this,
                [this, i] { RunHandler(QStringLiteral("frmFamily.cmdLetter_Click"), [&] { cmdLetter_Click(i); }); });
    }
    letterLayout->addStretch();
    athLetterLayout->addStretch();
    return letters;
}

// The lower panel of the splitter: its toolbar, the athlete filters, the
// athletes' letter bar, the caption and the lower grid.
void frmFamily::buildLowerPanel(QSplitter *splitter)
{
    auto *lower = new QWidget(splitter);
    auto *lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->setSpacing(2);
    lowerLayout->addWidget(buildLowerToolbar(lower));
    lowerLayout->addWidget(buildAthleteFilterBar(lower));
    lowerLayout->addWidget(m_athLetters);

    m_lowerCaption = new QLabel(lower);
    m_lowerCaption->setObjectName(QStringLiteral("lblLowerCaption"));
    m_lowerCaption->setStyleSheet(QStringLiteral("color: rgb(128,0,0); font-weight: bold;"));
    lowerLayout->addWidget(m_lowerCaption);
    m_lowerGrid = new FrozenColumnsView(lower);
    m_lowerGrid->setObjectName(QStringLiteral("TDBGridAthTran"));
    // Tab goes on to the athlete buttons below, as it leaves the account list.
    LeaveListOnTab(*m_lowerGrid->frozenView());
    lowerLayout->addWidget(m_lowerGrid, 1);
}

// The lower toolbar: the athlete buttons (placed by the view), the athlete
// filter ticks and the balance line.
QWidget *frmFamily::buildLowerToolbar(QWidget *lower)
{
    auto *bottom = new QWidget(lower);
    bottom->setObjectName(QStringLiteral("vsEToolsBott"));
    auto *bottomRows = new QVBoxLayout(bottom);
    bottomRows->setContentsMargins(0, 0, 0, 0);
    bottomRows->setSpacing(2);
    auto *bottomLayout = new QHBoxLayout;
    bottomRows->addLayout(bottomLayout);
    m_athToolLayout = new QHBoxLayout;
    m_athToolLayout->setSpacing(2);
    bottomLayout->addLayout(m_athToolLayout);
    const QString athTips[8] = {QStringLiteral("Add New Athlete"),
                                QStringLiteral("Edit Current Athlete"),
                                QStringLiteral("Delete Current Athlete"),
                                QStringLiteral("Show Balances"),
                                QStringLiteral("Find"),
                                QStringLiteral("Print"),
                                QStringLiteral("Athlete Registration"),
                                QStringLiteral("History Report Prefenences")};
    for (int i = 0; i < 8; ++i) {
        m_athTool[i] = toolButton(QStringLiteral("SSCAthTool"), i, athTips[i]);
        connect(m_athTool[i], &QToolButton::clicked, this,
                [this, i] { RunHandler(QStringLiteral("frmFamily.SSCAthTool_Click"), [&] { SSCAthTool_Click(i); }); });
    }
    // The tick boxes have a row of their own under the buttons, so that the
    // window fits a small screen.
    auto *ticks = new QHBoxLayout;
    bottomRows->addLayout(ticks);
    m_showAllAth = new QCheckBox(QStringLiteral("Show All Athletes"), bottom);
    m_showAllAth->setObjectName(QStringLiteral("chkShowAllAth"));
    ticks->addWidget(m_showAllAth);
    connect(m_showAllAth, &QCheckBox::clicked, this, [this](bool ticked) {
        m_prefs[1] = ticked ? QStringLiteral("-1") : QStringLiteral("0");
        GetFamilies(true);
    });
    const QString activeCaptions[2] = {QStringLiteral("Active Only"), QStringLiteral("Inactive Only")};
    const QString genderCaptions[2] = {QStringLiteral("Female Only"), QStringLiteral("Male Only")};
    for (int i = 0; i < 2; ++i) {
        m_athActive[i] = new QCheckBox(activeCaptions[i], bottom);
        m_athActive[i]->setObjectName(QStringLiteral("chkAthActive_%1").arg(i));
        ticks->addWidget(m_athActive[i]);
        connect(m_athActive[i], &QCheckBox::clicked, this, [this, i] { pairClicked(m_athActive, i, 2, false); });
    }
    for (int i = 0; i < 2; ++i) {
        m_athGender[i] = new QCheckBox(genderCaptions[i], bottom);
        m_athGender[i]->setObjectName(QStringLiteral("chkAthGender_%1").arg(i));
        ticks->addWidget(m_athGender[i]);
        connect(m_athGender[i], &QCheckBox::clicked, this, [this, i] { pairClicked(m_athGender, i, 3, false); });
    }
    m_balances[0] = new QLabel(QStringLiteral(" Balances : "), bottom);
    m_balances[0]->setObjectName(QStringLiteral("lblBalances_0"));
    m_balances[0]->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    m_balances[1] = new BalanceLineLabel(QStringLiteral(" Dues : "), bottom);
    m_balances[1]->setObjectName(QStringLiteral("lblBalances_1"));
    m_balances[1]->setStyleSheet(QStringLiteral("color: darkred; font-weight: bold;"));
    // The balance line has a row of its own under the buttons: five
    // categories with their amounts are wider than what the buttons leave,
    // and at their widest wider than a small screen, where the line goes on
    // to a second line.
    bottomLayout->addStretch();
    ticks->addStretch();
    auto *balanceRow = new QHBoxLayout;
    balanceRow->addWidget(m_balances[0], 0, Qt::AlignTop);
    balanceRow->addWidget(m_balances[1], 1);
    bottomRows->addLayout(balanceRow);
    return bottom;
}

// The athlete filter bar: facility, the four group codes and the age range.
QWidget *frmFamily::buildAthleteFilterBar(QWidget *lower)
{
    m_athCombos = new QWidget(lower);
    m_athCombos->setObjectName(QStringLiteral("vsAthCombos"));
    auto *comboLayout = new QHBoxLayout(m_athCombos);
    comboLayout->setContentsMargins(0, 0, 0, 0);
    comboLayout->addWidget(new QLabel(QStringLiteral("Facility"), m_athCombos));
    auto *facility1 = new ui::MultiColumnCombo(m_athCombos);
    facility1->setObjectName(ControlElementName(kFacilityCombo, 1));
    comboLayout->addWidget(facility1);
    const QString groupCaptions[4] = {QStringLiteral("Group"), QStringLiteral("Subgroup"), QStringLiteral("SX Group"),
                                      QStringLiteral("SX Subgroup")};
    for (int i = 0; i < 4; ++i) {
        comboLayout->addWidget(new QLabel(groupCaptions[i], m_athCombos));
        auto *group = new ui::MultiColumnCombo(m_athCombos);
        group->setObjectName(ControlElementName(kGroupCombo, i));
        comboLayout->addWidget(group);
        connect(group, &QComboBox::currentIndexChanged, this, [this] { filterChanged(false); });
    }
    const QString ageCaptions[2] = {QStringLiteral("Low Age"), QStringLiteral("High Age")};
    for (int i = 0; i < 2; ++i) {
        comboLayout->addWidget(new QLabel(ageCaptions[i], m_athCombos));
        m_age[i] = new QLineEdit(m_athCombos);
        m_age[i]->setObjectName(QStringLiteral("txtAge_%1").arg(i));
        m_age[i]->setMaximumWidth(40);
        comboLayout->addWidget(m_age[i]);
        // Enter and leaving the box both re-run the lower list.
        connect(m_age[i], &QLineEdit::returnPressed, this, [this] { GetFamilies(true); });
        m_age[i]->installEventFilter(this);
    }
    comboLayout->addStretch();
    connect(facility1, &QComboBox::currentIndexChanged, this, [this] { filterChanged(false); });
    return m_athCombos;
}

void frmFamily::connectGridEvents()
{
    m_familyGrid->setModel(m_familyModel);
    m_lowerGrid->setModel(m_lowerModel);
    connect(m_familyGrid->mainView()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &c, const QModelIndex &p) {
                RunHandler(QStringLiteral("frmFamily.TDBGridFamily_RowColChange"), [&] { familyRowChanged(c, p); });
            });
    connect(m_lowerGrid->mainView()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &c, const QModelIndex &p) {
                RunHandler(QStringLiteral("frmFamily.TDBGridAthTran_RowColChange"), [&] { lowerRowChanged(c, p); });
            });
    for (QTableView *t : {m_familyGrid->frozenView(), m_familyGrid->mainView()}) {
        connect(t, &QTableView::clicked, this, [this](const QModelIndex &i) { familyClicked(i); });
        connect(t, &QTableView::doubleClicked, this, [this] {
            RunHandler(QStringLiteral("frmFamily.TDBGridFamily_DblClick"), [&] { familyDoubleClicked(); });
        });
        connect(t->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
            RunHandler(QStringLiteral("frmFamily.TDBGridFamily_HeadClick"), [&] { FamilyHeaderClick(c); });
        });
        t->installEventFilter(this);
    }
    for (QTableView *t : {m_lowerGrid->frozenView(), m_lowerGrid->mainView()}) {
        connect(t, &QTableView::clicked, this, [this](const QModelIndex &i) { lowerClicked(i); });
        connect(t, &QTableView::doubleClicked, this, [this] {
            RunHandler(QStringLiteral("frmFamily.TDBGridAthTran_DblClick"), [&] { lowerDoubleClicked(); });
        });
        connect(t->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
            RunHandler(QStringLiteral("frmFamily.TDBGridAthTran_HeadClick"), [&] { LowerHeaderClick(c); });
        });
        t->installEventFilter(this);
    }
}

// Keys: the window sees them before the focused control.
void frmFamily::installShortcuts()
{
    const auto shortcut = [this](const QKeySequence &key, auto handler) {
        auto *s = new QShortcut(key, this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this,
                [this, handler] { RunHandler(QStringLiteral("frmFamily.Form_KeyDown"), [&] { handler(); }); });
    };
    shortcut(QKeySequence(Qt::Key_Escape), [this] { SSCTool_Click(6); });
    shortcut(QKeySequence(Qt::ALT | Qt::Key_C), [this] { SSCTool_Click(6); });
    shortcut(QKeySequence(Qt::Key_F3), [this] { SSCAthTool_Click(0); });
    shortcut(QKeySequence(Qt::Key_F4), [this] { SSCAthTool_Click(1); });
    shortcut(QKeySequence(Qt::Key_F7), [this] { SSCAthTool_Click(2); });
}

// --- opening and closing --------------------------------------------------------------

void frmFamily::Form_Load()
{
    ui::ProgressDisplay wait(this, ui::ProgressDisplay::waitOnly(QStringLiteral("Opening Athletes...")));
    gFormOpenFlags[0] = true;
    m_curAcctNoText = QStringLiteral(" ");

    m_viewType = 0;
    SetToolbarForView(true);
    m_familyOrder = kDefaultFamilyOrder;
    m_athleteOrder = kDefaultAthleteOrder;
    m_tranOrder = kDefaultTranOrder;
    const bool shown[5] = {gBrowseShowAges, gBrowseShowBirthDate, gBrowseShowClassYear, gBrowseShowRegID,
                           gBrowseShowPrefName};
    for (int i = 0; i < 5; ++i)
        m_viewList[i + 2]->setChecked(shown[i]);

    m_loading = true;
    // A browser whose opening read was kept out is not shown: the read of
    // the descriptions is the first to meet another workstation's lock.
    bool read = false;
    const bool loaded = RunHandler(QStringLiteral("frmFamily.Form_Load"), [&] {
        LoadGroupCombos(*this, false);
        LoadFacilityCombo(*this, 0, true);
        LoadFacilityCombo(*this, 1, true);
        read = gLoadTranDescArray(m_db);
        if (read && !gFavorite.isEmpty())
            ApplyFavoriteGroups(*this, false, true, true, true, true);
    });
    if (!loaded || !read) {
        m_closing = true;
        gFormOpenFlags[0] = false;
        return;
    }
    LoadFamilyPreferences();
    if (m_closing)
        return;
    m_toggles = AthleteSortToggles{};
    m_familySortCol = m_athleteSortCol = m_tranSortCol = 0;

    ConfigureFamilyGrid();
    ConfigureAthGrid();
    m_loading = false;
    // Sorting by name builds both lists and marks both name headings.
    m_familyOrder = *FamilySortOrder(1);
    m_familySortCol = 1;
    m_familyModel->setHighlightedColumn(1);
    m_athleteSortCol = 1;
    m_lowerModel->setHighlightedColumn(1);
    // The accounts are read on a thread of their own while the window is put
    // on screen; finishOpening() places the list on its account and reads
    // that account's athletes once they are in.
    RunHandler(QStringLiteral("frmFamily.GetFamilies"), [&] {
        m_familyModel->setSourceInBackground(AccountListSource(m_db, accountFilter(), m_familyOrder),
                                             QStringLiteral("frmFamily.GetFamilies"));
    });
    if (m_familyModel->isReading()) {
        // Until then a row made current as the rows come in (a list that has
        // the focus stands on its first row) is no choice of the user's: the
        // browser returns to the account last worked on.
        m_opening = true;
        connect(m_familyModel, &KeyedQueryModel::settled, this, &frmFamily::finishOpening, Qt::SingleShotConnection);
    } else
        GetFamilies(false);
    // The account list takes the keys as the window appears, once its rows
    // are in; the part of it that shows the current column has the focus.
    FocusList(
        *m_familyGrid->frozenView(), [this] { m_familyModel->showRead(); }, HomeEndKeys::WindowsOwn);
}

void frmFamily::finishOpening()
{
    m_opening = false;
    // A list that could not be read (reported) leaves the browser to be closed by its opener.
    if (!m_familyModel->readFailed())
        showLists([this] { FindCurrentAccount(); });
}

bool frmFamily::IsLoaded() const
{
    return !m_closing && !m_familyModel->readFailed();
}

void frmFamily::closeEvent(QCloseEvent *event)
{
    m_closing = true;
    gFormOpenFlags[0] = false;
    if (frmMDI *main = mainWindow())
        main->SetPictureVisible(true);
    // The settings are written on the way out; a failure is reported and the
    // window closes all the same.
    if (m_sysDb)
        RunHandler(QStringLiteral("frmFamily.SaveBrowserOptions"),
                   [&] { SaveBrowserOptions(*m_sysDb, m_loadedOptions); });
    SaveFamilyPreferences();
    event->accept();
}

void frmFamily::LoadFamilyPreferences()
{
    ErrorGuard guard(QStringLiteral("frmFamily.LoadFamilyPreferences"));
    m_prefs = DefaultFamilyPrefs();
    guard.step([&] { m_prefs = LoadFamilyPrefsFile(FamilyPrefsPath()); });
    if (guard.abandoned()) {
        m_closing = true;
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    const auto setPair = [](QCheckBox *boxes[2], const QString &state) {
        const auto [first, second] = PairTicks(state);
        boxes[0]->setChecked(first);
        boxes[1]->setChecked(second);
    };
    setPair(m_famActive, m_prefs[0]);
    m_showAllAth->setChecked(ShowAllTicked(m_prefs[1]));
    setPair(m_athActive, m_prefs[2]);
    setPair(m_athGender, m_prefs[3]);
}

void frmFamily::SaveFamilyPreferences()
{
    RunHandler(QStringLiteral("frmFamily.SaveFamilyPreferences"),
               [&] { SaveFamilyPrefsFile(FamilyPrefsPath(), m_prefs); });
}

// --- filters -------------------------------------------------------------------------

void frmFamily::pairClicked(QCheckBox *boxes[2], int which, int prefIndex, bool accountList)
{
    if (boxes[which]->isChecked())
        boxes[1 - which]->setChecked(false);
    m_prefs[size_t(prefIndex)] = PairState(boxes[0]->isChecked(), boxes[1]->isChecked());
    GetFamilies(!accountList);
}

void frmFamily::filterChanged(bool accountList)
{
    if (m_loading)
        return;
    GetFamilies(!accountList);
}

bool frmFamily::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && (watched == m_age[0] || watched == m_age[1])) {
        if (!m_loading && !m_closing)
            RunHandler(QStringLiteral("frmFamily.txtAge_LostFocus"), [&] { GetFamilies(true); });
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    auto *view = qobject_cast<QTableView *>(watched);
    if (!view)
        return false;
    const bool family = view == m_familyGrid->frozenView() || view == m_familyGrid->mainView();
    KeyedQueryModel &model = family ? *m_familyModel : *m_lowerModel;
    if (key->key() == Qt::Key_Home || key->key() == Qt::Key_End) {
        if (model.rowCount() > 0) {
            const int row = key->key() == Qt::Key_Home ? 0 : model.rowCount() - 1;
            const int column = view->currentIndex().isValid() ? view->currentIndex().column() : 1;
            family ? selectFamilyRow(row, column) : selectLowerRow(row, column);
        }
        return true;
    }
    // Space in an Inact cell ticks or clears it; moving onto the cell never does.
    if (key->key() == Qt::Key_Space) {
        const QModelIndex current = view->currentIndex();
        if (family && current.isValid() && current.column() == 3) {
            RunHandler(QStringLiteral("frmFamily.TDBGridFamily_BeforeColEdit"),
                       [&] { toggleFamilyInact(current.row()); });
            return true;
        }
        if (!family && m_viewType == 0 && current.isValid() && current.column() == 5) {
            RunHandler(QStringLiteral("frmFamily.TDBGridAthTran_BeforeColEdit"),
                       [&] { toggleLowerInact(current.row()); });
            return true;
        }
    }
    return false;
}

// --- the lists ------------------------------------------------------------------------

bool frmFamily::GetFamilies(bool lowerListOnly)
{
    if (lowerListOnly)
        return showLists({});
    return showLists([this] { buildAccountList(); });
}

bool frmFamily::showLists(const std::function<void()> &accounts)
{
    if (m_closing)
        return false;
    // One question for both lists: a list whose read was kept out stays as
    // it was shown, and the other is not read after it.
    ErrorGuard guard(QStringLiteral("frmFamily.GetFamilies"));
    const bool wasLoading = m_loading;
    m_loading = true;
    bool read = true;
    bool keptOut = false;
    // Notes whether a read failed because another workstation kept it out.
    const auto noting = [&keptOut](const std::function<void()> &reading) {
        return [&keptOut, reading] {
            try {
                reading();
            } catch (const DbError &e) {
                keptOut = e.number() == dberr::Locked;
                throw;
            }
        };
    };
    if (accounts)
        read = guard.step(noting(accounts)) == ErrorGuard::Outcome::Done;
    if (read)
        read = guard.step(noting([&] { buildLowerList(); })) == ErrorGuard::Outcome::Done;
    // Rows kept from before are taken away where they may no longer be the
    // club's (another workstation kept their read out: whatever changed
    // since, a close-out or a save, is not in them) or the selected account's.
    if (!read && (keptOut || m_lowerAccount != lowerListAccount()))
        takeLowerListAway();
    m_loading = wasLoading;
    // The account list was read again (an account added, edited, deleted or
    // filtered out): the account it stands on is found without a row change,
    // so the transaction views' caption and balance line follow it here.
    if (accounts && read && m_viewType != 0)
        ShowLowerCaption();
    // Abandoned at another workstation's lock, the browser stays with what it showed.
    if (guard.closesWindow()) {
        m_closing = true;
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
    return read;
}

AccountFilter frmFamily::accountFilter()
{
    AccountFilter filter;
    filter.activity = ActivityOfState(PairState(m_famActive[0]->isChecked(), m_famActive[1]->isChecked()));
    filter.facility = comboCode(*this, kFacilityCombo, 0);
    return filter;
}

void frmFamily::buildAccountList()
{
    m_familyModel->setSource(AccountListSource(m_db, accountFilter(), m_familyOrder));
    FindCurrentAccount();
}

void frmFamily::buildLowerList()
{
    const qint32 n = gCurAccount;
    if (m_viewType == 0) {
        AthleteFilter filter;
        filter.showAll = m_showAllAth->isChecked();
        filter.familyNo = n;
        filter.sex = m_athGender[1]->isChecked() ? QStringLiteral("M")
            : m_athGender[0]->isChecked()        ? QStringLiteral("F")
                                                 : QString();
        filter.activity = ActivityOfState(PairState(m_athActive[0]->isChecked(), m_athActive[1]->isChecked()));
        filter.lowAge = m_age[0]->text();
        filter.highAge = m_age[1]->text();
        filter.asOf = gAsOfDate.isValid() ? gAsOfDate : QDate::currentDate();
        for (int i = 0; i < 4; ++i)
            filter.groups[size_t(i)] = comboCode(*this, kGroupCombo, i);
        filter.facility = comboCode(*this, kFacilityCombo, 1);
        m_lowerModel->setSource(AthleteListSource(m_db, filter, m_athleteOrder));
        m_lowerAccount = filter.showAll ? kEveryAccount : n;
        m_lowerUnread = false;
        m_athleteAfterRead = 0;
        m_lowerReadAgain->stop();
        m_lowerSpacing.reset();
        FindCurrentAthlete();
        return;
    }
    // The current transactions, or the history, under a caption that names
    // the account; the balances always come from the current transactions
    // (ShowAccountBalances reads them itself).
    readAcctNo();
    const bool history = m_viewType == 2;
    m_lowerModel->setSource(TransactionListSource(m_db, n, history, m_tranOrder));
    m_lowerAccount = n;
    m_lowerUnread = false;
    m_lowerReadAgain->stop();
    m_lowerSpacing.reset();
    if (!history)
        FindCurrentTransaction();
    else
        syncLower();
}

qint64 frmFamily::lowerListAccount() const
{
    return m_viewType == 0 && m_showAllAth->isChecked() ? kEveryAccount : gCurAccount;
}

void frmFamily::takeLowerListAway()
{
    if (m_closing)
        return;
    // The rows go, rather than stand under an account or a view they do
    // not belong to or show what the club no longer holds, and the commands
    // below act on no row of them. The athlete that was current is found
    // again when the same account's list is read.
    m_athleteAfterRead = m_viewType == 0 && m_lowerAccount == lowerListAccount() ? gCurAthlete : 0;
    const bool silent = m_silent;
    m_silent = true;
    m_lowerModel->clear();
    m_silent = silent;
    m_lowerAccount = 0;
    m_lowerUnread = true;
    syncLower();
    setLowerCaption();
    m_balances[1]->setText(QStringLiteral(" "));
    // Tried again as every read kept out by another workstation is
    // (LockRetry): a few milliseconds later, at random within a small
    // spread, so that it gets in at the first gap the other's commits leave.
    // A try kept out changes nothing on screen: the list is drawn only once
    // it is read.
    m_lowerReadAgain->start(m_lowerSpacing.nextMs());
}

void frmFamily::readLowerListAgain()
{
    if (m_closing || !m_lowerUnread)
        return;
    // The connection is busy with other work (a worker's read, a command's
    // transaction, a statement that runs or waits for a lock below this
    // read): a moment later.
    if (db::isRunningHere(m_db) || db::isLentToWorker(m_db) || m_db.inTransaction()) {
        m_lowerReadAgain->start(kConnectionBusyMs);
        return;
    }
    const bool wasLoading = m_loading;
    m_loading = true;
    bool keptOut = false;
    bool failed = false;
    const qint32 athlete = gCurAthlete;
    try {
        // Read without waiting for the other workstation: the screen stays
        // live, and the list stays blank until it can be read.
        const db::NoLockWait noWait(m_db);
        if (m_viewType == 0 && gCurAthlete == 0)
            gCurAthlete = m_athleteAfterRead;
        buildLowerList();
    } catch (const DbError &e) {
        keptOut = e.number() == dberr::Locked;
        failed = !keptOut;
        // No athlete is current while none is shown.
        gCurAthlete = athlete;
    }
    m_loading = wasLoading;
    if (keptOut) {
        m_lowerReadAgain->start(m_lowerSpacing.nextMs());
        return;
    }
    if (failed) {
        // Any other failure is asked about as every read of the lists is.
        GetFamilies(true);
        return;
    }
    if (m_viewType != 0)
        ShowLowerCaption();
}

void frmFamily::placeFamily(int row, int column)
{
    QItemSelectionModel *sel = m_familyGrid->mainView()->selectionModel();
    if (row < 0 || row >= m_familyModel->rowCount()) {
        sel->clear();
        return;
    }
    const QModelIndex index = m_familyModel->index(row, column);
    sel->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    (column < m_familyGrid->frozenColumnCount() ? m_familyGrid->frozenView() : m_familyGrid->mainView())
        ->scrollTo(index);
}

void frmFamily::placeLower(int row, int column)
{
    QItemSelectionModel *sel = m_lowerGrid->mainView()->selectionModel();
    if (row < 0 || row >= m_lowerModel->rowCount()) {
        sel->clear();
        return;
    }
    const QModelIndex index = m_lowerModel->index(row, column);
    sel->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    (column < m_lowerGrid->frozenColumnCount() ? m_lowerGrid->frozenView() : m_lowerGrid->mainView())->scrollTo(index);
}

int frmFamily::familyRow() const
{
    const QModelIndex c = m_familyGrid->mainView()->selectionModel()->currentIndex();
    return c.isValid() ? c.row() : -1;
}

int frmFamily::lowerRow() const
{
    const QModelIndex c = m_lowerGrid->mainView()->selectionModel()->currentIndex();
    return c.isValid() ? c.row() : -1;
}

void frmFamily::selectFamilyRow(int row, int column)
{
    placeFamily(row, column);
}

void frmFamily::selectLowerRow(int row, int column)
{
    placeLower(row, column);
}

// Takes the selected account from the account list without the row-change work.
void frmFamily::syncAccount()
{
    const int row = familyRow();
    if (row < 0) {
        gCurAccount = 0;
        m_curAcctNoText = QStringLiteral(" ");
        m_acctNoUnread = false;
        return;
    }
    gCurAccount = qint32(m_familyModel->key(row));
    // A row change reads nothing of its own: the account number comes with
    // the row's fields where they were read (the rows on show), otherwise
    // with the next read of the lower list, which shows it.
    const QVariant acctNo = m_familyModel->loadedField(row, QStringLiteral("acct_no"));
    m_acctNoUnread = !acctNo.isValid();
    m_curAcctNoText = m_acctNoUnread ? QStringLiteral(" ") : acctNo.toString();
}

void frmFamily::readAcctNo()
{
    if (!m_acctNoUnread)
        return;
    m_curAcctNoText = AccountNumberText(m_db, gCurAccount);
    m_acctNoUnread = false;
}

QString frmFamily::CurAcctNoText() const
{
    // Read for the caller where the row change left it to a later read.
    if (m_acctNoUnread)
        const_cast<frmFamily *>(this)->readAcctNo();
    return m_curAcctNoText;
}

void frmFamily::syncLower()
{
    const int row = lowerRow();
    if (m_viewType == 0)
        gCurAthlete = row < 0 ? 0 : qint32(m_lowerModel->key(row));
    else if (m_viewType == 1 && row >= 0)
        gCurTransaction = qint32(m_lowerModel->key(row));
}

void frmFamily::FindCurrentAccount()
{
    const bool silent = m_silent;
    m_silent = true;
    int row = m_familyModel->rowCount() > 0 ? 0 : -1;
    if (gCurAccount > 0 && row == 0) {
        const int found = m_familyModel->rowOfKey(gCurAccount);
        row = found >= 0 ? found : 0;
    }
    placeFamily(row, 1);
    m_silent = silent;
    syncAccount();
}

void frmFamily::FindCurrentAthlete()
{
    const bool silent = m_silent;
    m_silent = true;
    int row = m_lowerModel->rowCount() > 0 ? 0 : -1;
    if (row == 0 && gCurAthlete > 0 && !m_athleteNotFound) {
        row = m_lowerModel->rowOfKey(gCurAthlete);
        if (row < 0) {
            m_athleteNotFound = true;
            row = 0;
        }
    }
    placeLower(row, 1);
    m_silent = silent;
    syncLower();
}

void frmFamily::FindCurrentTransaction()
{
    const bool silent = m_silent;
    m_silent = true;
    int row = m_lowerModel->rowCount() > 0 ? 0 : -1;
    if (row == 0 && gCurTransaction > 0) {
        const int found = m_lowerModel->rowOfKey(gCurTransaction);
        row = found >= 0 ? found : 0;
    }
    placeLower(row, 0);
    m_silent = silent;
    syncLower();
}

// --- grid events ------------------------------------------------------------------------

void frmFamily::familyRowChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (m_silent || m_loading || m_closing || m_opening)
        return;
    const qint32 before = gCurAccount;
    syncAccount();
    if (!current.isValid())
        return;
    m_athleteNotFound = false;
    const bool changed = before != gCurAccount;
    if (m_viewType == 0) {
        if (!changed)
            return;
        // A list of every athlete is only searched; one that holds a single
        // account's athletes (or none, still to be read) is read again.
        if (!m_showAllAth->isChecked() || m_lowerAccount != kEveryAccount) {
            GetFamilies(true);
        } else if (m_lowerModel->rowCount() > 0) {
            int row = m_lowerModel->findFirst(
                [&](int r) { return m_lowerModel->searchValue(r, 1).toLongLong() == gCurAccount; });
            if (row < 0) {
                m_athleteNotFound = true;
                row = 0;
            }
            m_silent = true;
            placeLower(row, std::max(0, lowerRow() >= 0 ? m_lowerGrid->mainView()->currentIndex().column() : 1));
            m_silent = false;
            syncLower();
        }
        return;
    }
    // Transaction views: every row or column change reads the lower list
    // again. A read kept out (reported) leaves the list, its caption and the
    // balance line on the account they showed: the row change asks once.
    Q_UNUSED(previous);
    if (GetFamilies(true) && changed)
        ShowLowerCaption();
}

void frmFamily::lowerRowChanged(const QModelIndex &current, const QModelIndex &)
{
    if (m_silent || m_loading || m_closing)
        return;
    syncLower();
    if (!current.isValid() || m_viewType != 0)
        return;
    if (!m_athleteNotFound)
        accountFollowsAthlete(current.row());
}

void frmFamily::accountFollowsAthlete(int lowerRow)
{
    if (m_familyModel->rowCount() == 0 || lowerRow < 0)
        return;
    const qint64 family = m_lowerModel->searchValue(lowerRow, 1).toLongLong();
    int row = m_familyModel->rowOfKey(family);
    if (row < 0)
        row = 0;
    if (row != familyRow()) {
        m_silent = true;
        placeFamily(row, 1);
        m_silent = false;
        syncAccount();
    }
}

void frmFamily::familyClicked(const QModelIndex &index)
{
    if (index.isValid() && index.column() == 3)
        RunHandler(QStringLiteral("frmFamily.TDBGridFamily_BeforeColEdit"), [&] { toggleFamilyInact(index.row()); });
}

void frmFamily::lowerClicked(const QModelIndex &index)
{
    if (m_viewType == 0 && index.isValid() && index.column() == 5)
        RunHandler(QStringLiteral("frmFamily.TDBGridAthTran_BeforeColEdit"), [&] { toggleLowerInact(index.row()); });
}

void frmFamily::toggleFamilyInact(int row)
{
    try {
        m_familyModel->ToggleFlag(row, 3);
    } catch (...) {
        // The list goes on showing what is stored.
        m_familyModel->refetch();
        throw;
    }
    m_silent = true;
    placeFamily(row, 1);
    m_silent = false;
}

void frmFamily::toggleLowerInact(int row)
{
    try {
        m_lowerModel->ToggleFlag(row, 5);
    } catch (...) {
        m_lowerModel->refetch();
        throw;
    }
    m_silent = true;
    placeLower(row, 1);
    m_silent = false;
}

void frmFamily::familyDoubleClicked()
{
    if (gCurAccount == 0) {
        ui::msgBox(kNoAccountToEdit);
        return;
    }
    openAccountEditor(true);
}

void frmFamily::lowerDoubleClicked()
{
    if (m_viewType == 1) {
        if (m_lowerModel->rowCount() > 0 && commandRegistry().hasHandler(CommandId::TransactionEntry))
            openTransactionEntry(true);
        return;
    }
    if (m_viewType != 0 || gCurAthlete == 0)
        return;
    const int row = lowerRow();
    openAthleteEditor(true, row >= 0 ? qint32(m_lowerModel->searchValue(row, 1).toLongLong()) : gCurAccount);
}

// --- layouts, toolbar, captions, balances ----------------------------------------------------

void frmFamily::ConfigureFamilyGrid()
{
    ErrorGuard guard(QStringLiteral("frmFamily.ConfigureFamilyGrid"));
    guard.step([&] { ConfigureGrid(*m_familyGrid, *m_familyModel, FamilyGridColumns(), 3); });
}

void frmFamily::ConfigureAthGrid()
{
    ErrorGuard guard(QStringLiteral("frmFamily.ConfigureAthGrid"));
    guard.step([&] {
        const qint64 key = m_lowerModel->key(lowerRow());
        const bool silent = m_silent;
        m_silent = true;
        ConfigureGrid(*m_lowerGrid, *m_lowerModel, AthleteGridColumns(), 5);
        const int row = m_lowerModel->rowOfKey(key);
        placeLower(row >= 0 ? row : (m_lowerModel->rowCount() > 0 ? 0 : -1), 1);
        m_silent = silent;
        m_lowerCaption->setText(QStringLiteral("       Athletes"));
    });
}

void frmFamily::ConfigureTranGrid()
{
    ErrorGuard guard(QStringLiteral("frmFamily.ConfigureTranGrid"));
    guard.step([&] {
        const qint64 key = m_lowerModel->key(lowerRow());
        const bool silent = m_silent;
        m_silent = true;
        ConfigureGrid(*m_lowerGrid, *m_lowerModel, TranGridColumns(m_viewType), 0);
        const int row = m_lowerModel->rowOfKey(key);
        placeLower(row >= 0 ? row : (m_lowerModel->rowCount() > 0 ? 0 : -1), 0);
        m_silent = silent;
        setLowerCaption();
    });
}

void frmFamily::setLowerCaption()
{
    if (m_viewType == 0)
        m_lowerCaption->setText(QStringLiteral("       Athletes"));
    else if (m_viewType == 1)
        m_lowerCaption->setText(QStringLiteral("       Current Transactions for Account # ") + m_curAcctNoText);
    else if (m_viewType == 2)
        m_lowerCaption->setText(QStringLiteral("      History Transactions for Account # ") + m_curAcctNoText);
}

void frmFamily::ShowLowerCaption()
{
    setLowerCaption();
    ShowAccountBalances();
}

void frmFamily::ShowAccountBalances()
{
    m_balances[1]->setText(QStringLiteral(" "));
    // Showing the balances reads: it waits for no other workstation's write.
    // A failed read can be retried and then shows the balances.
    ErrorGuard guard(QStringLiteral("frmFamily.ShowAccountBalances"));
    std::optional<BalanceRecomputation> shown;
    guard.step([&] {
        SayingOutcome(QStringLiteral("The balances could not be read."),
                      [&] { shown = ReadAccountBalances(m_db, gCurAccount); });
    });
    if (!shown || !shown->found)
        return;
    m_curBalances = shown->balances;
    m_balances[1]->setText(BalanceLine(shown->balances));
    // Only stored balances that disagree are written; the line shows the
    // right figures whether or not that write gets through.
    if (shown->storedDiffers && !guard.abandoned())
        guard.step([&] { RecomputeAccountBalances(m_db, gCurAccount); });
}

void frmFamily::SetToolbarForView(bool showAthleteBars)
{
    m_balances[0]->setVisible(!showAthleteBars);
    m_balances[1]->setVisible(!showAthleteBars);
    for (QCheckBox *box : {m_athGender[0], m_athGender[1], m_athActive[0], m_athActive[1], m_showAllAth})
        box->setVisible(showAthleteBars);
    m_athCombos->setVisible(showAthleteBars);
    m_athLetters->setVisible(showAthleteBars);

    const bool registration = gRegBody == QLatin1String("USS") && gSport == 0;
    QList<int> order;
    switch (m_viewType) {
    case 0:
        order = registration ? QList<int>{0, 1, 2, 4, 6, 5} : QList<int>{0, 1, 2, 4, 5};
        m_athTool[0]->setToolTip(QStringLiteral("F3 Add Athlete"));
        m_athTool[1]->setToolTip(QStringLiteral("F4 Edit Selected Athlete"));
        m_athTool[2]->setToolTip(QStringLiteral("F7 Delete Selected Athlete"));
        m_athTool[5]->setToolTip(QStringLiteral("Print"));
        break;
    case 1:
        order = {0, 1, 2, 3, 5};
        m_athTool[0]->setToolTip(QStringLiteral("F3 Add Transaction"));
        m_athTool[1]->setToolTip(QStringLiteral("F4 Edit Selected Transaction"));
        m_athTool[2]->setToolTip(QStringLiteral("F7 Delete Selected Transaction"));
        m_athTool[5]->setToolTip(QStringLiteral("Create Invoice"));
        break;
    default:
        order = {7, 3, 5};
        m_athTool[5]->setToolTip(QStringLiteral("Create History Report"));
        break;
    }
    while (m_athToolLayout->count() > 0)
        delete m_athToolLayout->takeAt(0);
    for (QToolButton *b : m_athTool)
        b->setVisible(false);
    if (m_viewType == 2)
        m_athToolLayout->addSpacing(2 * m_athTool[0]->sizeHint().width());
    for (int i : order) {
        m_athToolLayout->addWidget(m_athTool[i]);
        m_athTool[i]->setVisible(true);
    }
    for (int i = 0; i < 8; ++i)
        m_athTool[i]->setText(m_athTool[i]->toolTip());
    updateCommandAvailability();
}

// A button or item whose command has no handler (its subsystem is not part
// of the program) stays off. In the history view Add, Edit and Delete are
// hidden and only give their refusals when their key is pressed.
void frmFamily::updateCommandAvailability()
{
    const CommandRegistry &registry = commandRegistry();
    const bool athletes = m_viewType == 0;
    const bool entry = m_viewType != 1 || registry.hasHandler(CommandId::TransactionEntry);
    // Athlete registration belongs to one registration body and sport.
    const bool registration = gRegBody == QLatin1String("USS") && gSport == 0;
    m_athTool[0]->setEnabled(entry);
    m_athTool[1]->setEnabled(entry);
    m_athTool[2]->setEnabled(true);
    m_athTool[3]->setEnabled(
        !athletes && registry.hasHandler(m_viewType == 2 ? CommandId::StartingBalances : CommandId::PreviousBalances));
    m_athTool[4]->setEnabled(athletes);
    m_athTool[5]->setEnabled(registry.hasHandler(lowerPrintCommand(m_viewType)));
    m_athTool[6]->setEnabled(registry.hasHandler(CommandId::AthleteRegistration));
    m_athTool[7]->setEnabled(m_viewType == 2);
    m_tool[5]->setEnabled(registry.hasHandler(CommandId::AccountListPrint));
    for (const auto &[action, command] : m_commandItems) {
        const bool forRegistration =
            command == CommandId::ReportAthleteRegistration || command == CommandId::RegistrationStatus;
        action->setEnabled(registry.hasHandler(command) && (registration || !forRegistration));
    }
}

} // namespace zt
