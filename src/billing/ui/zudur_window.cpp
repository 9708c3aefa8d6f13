#include "billing/ui/zudur_window.h"

#include "billing/fee_pricing.h"
#include "billing/fee_schedules.h"
#include "billing/ui/billing_list_model.h"
#include "billing/ui/posting_list_dialog.h"
#include "billing/ui/zudur_window_parts.h"
#include "core/amount_text.h"
#include "core/connections.h"
#include "core/date_text.h"
#include "core/error_guard.h"
#include "core/error_state.h"
#include "core/lookups.h"
#include "core/money_text.h"
#include "core/selection_grids.h"
#include "core/session_state.h"
#include "core/widest_values.h"
#include "languages/report_db_text.h"
#include "platform/db/database.h"
#include "platform/grid/column_fit.h"
#include "platform/grid/grid_array_model.h"
#include "platform/grid/list_focus.h"
#include "platform/grid/text_cell_delegate.h"
#include "platform/prompt/prompter.h"
#include "platform/text/twips.h"
#include "platform/ui/date_box.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/enter_moves_focus.h"
#include "platform/ui/modal.h"
#include "platform/ui/money_edit.h"
#include "platform/ui/multi_column_combo.h"
#include "platform/ui/progress_display.h"
#include "reports/engine/report_runner.h"
#include "reports/engine/report_work_db.h"
#include "setup_lists/ui/groups_select.h"
#include "shell/access_rules.h"
#include "shell/code_lists.h"
#include "shell/ui/connection.h"
#include "shell/ui/form_helpers.h"
#include "shell/ui/main_window.h"
#include "shell/ui/menu_commands.h"
#include "shell/ui/pick_lists.h"
#include "shell/ui/window_catalog.h"

#include <algorithm>
#include <climits>
#include <utility>

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableView>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zt {

namespace {

const QString kNoAccounts = QStringLiteral("No Accounts available.");

} // namespace

namespace zudur {

QString name(const char *control, int index)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(control)).arg(index);
}

QRadioButton *radio(QWidget *parent, const QString &caption, const QString &objectName)
{
    auto *r = new QRadioButton(caption, parent);
    r->setObjectName(objectName);
    return r;
}

QString phrase(const QString &column, const QString &english)
{
    return lang::ReportDbText(reports::gRptDB.get(), QStringLiteral("Phrases"), column, english);
}

} // namespace zudur

using namespace zudur;

frmZudurArorera::frmZudurArorera(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmZudurArorera"));
    setWindowTitle(QStringLiteral("ZudurArorera"));
    setWindowFlags((windowFlags() | Qt::WindowMaximizeButtonHint) & ~Qt::WindowContextHelpButtonHint);

    m_listPanel = buildListPanel();
    // The accounts (every tick of this user cleared first) are read on a
    // thread of their own while the rest of the window is built; the window
    // is shown once they are in (LoadList).
    LoadFacilityCombo(*this, 0, true);
    GetList(true, true);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("vsIndexTab"));
    m_tabs->addTab(buildBillingTab(0), QStringLiteral("QuickBill &Fees"));
    m_tabs->addTab(buildBillingTab(1), QStringLiteral("&Transaction by Account"));
    m_tabs->addTab(buildBillingTab(2), QStringLiteral("Transaction by &Athlete"));
    m_tabs->addTab(buildStdFeesTab(), QStringLiteral("&Standard Fees"));
    m_tabs->addTab(buildSpecFeesTab(), QStringLiteral("S&pecial Fees"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_listPanel, 1);
    layout->addWidget(m_tabs);
    ShowListPanels(true);

    // Opening: the lists of codes, the remembered group choice, today's dates.
    for (int k = 0; k < 3; ++k) {
        LoadInvoiceCodeCombo(*this, k);
        m_tab[k].desc->setText(GetInvoiceDesc(m_tab[k].code->value()));
        m_tab[k].date->setDate(QDate::currentDate());
    }
    LoadGroupCombo(*this, 0);
    LoadGroupSelectGrid(0, GroupSelArray);
    LoadGroupSelection(GroupSelArray, 0, kBillingContext);
    LoadGroupSelectGrid(1, SubgroupSelArray);
    LoadGroupSelection(SubgroupSelArray, 1, kBillingContext);
    // The account layout, ordered by last name with that header marked.
    ConfigureListGrid(false);
    m_famHeadCol = 3;
    m_listModel->markHeader(m_famHeadCol);
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int tab) {
        runOrClose(QStringLiteral("frmZudurArorera.vsIndexTab_Click"), [&] { tabChanged(tab); });
        // A tab whose list or schedule could not be read is not shown: the
        // window stays on the tab it was on, with what that tab showed.
        if (!m_abandoned && m_lastTab != tab) {
            const QSignalBlocker quiet(m_tabs);
            m_tabs->setCurrentIndex(m_lastTab);
        }
    });
    m_loading = false;

    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    resize(std::min(TwipsToPixels(11520), screen.width()), std::max(480, screen.height() - TwipsToPixels(500)));
    ui::setEnterButton(*this);
    // Enter in a code list goes on to the next control.
    ui::InstallEnterMovesFocus({m_facility, m_tab[0].code, m_tab[1].code, m_tab[2].code, m_feeGroup});
    // The list takes the keys as the window appears, once its rows are in.
    FocusList(*m_list, [this] { m_listModel->showRead(); });
}

frmZudurArorera::~frmZudurArorera() = default;

QWidget *frmZudurArorera::buildListPanel()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("ListPanel"));
    auto *find = MakeToolButton(panel, QStringLiteral("SSCTool_4"), QStringLiteral("Find"), QStringLiteral("Find"));
    auto *exit =
        MakeToolButton(panel, QStringLiteral("SSCTool_6"), QStringLiteral("Exit"), QStringLiteral("Exit this Form"));
    auto *all = new QPushButton(QStringLiteral("Select All"), panel);
    all->setObjectName(QStringLiteral("cmdSelectAll_0"));
    auto *none = new QPushButton(QStringLiteral("De-Select All"), panel);
    none->setObjectName(QStringLiteral("cmdSelectAll_1"));
    m_facility = new ui::MultiColumnCombo(panel);
    m_facility->setObjectName(QStringLiteral("cboFacility_0"));
    m_facility->setMinimumContentsLength(14);
    const char *actives[3] = {"Active Only", "Inactive Only", "Active && Inactive"};
    auto *tools = new QHBoxLayout;
    tools->addWidget(find);
    tools->addWidget(exit);
    tools->addWidget(all);
    tools->addWidget(none);
    tools->addSpacing(12);
    tools->addWidget(new QLabel(QStringLiteral("Facility"), panel));
    tools->addWidget(m_facility);
    for (int i = 0; i < 3; ++i) {
        m_active[i] = radio(panel, QString::fromLatin1(actives[i]), name("optAcctActive", i));
        tools->addWidget(m_active[i]);
        connect(m_active[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on && !m_loading)
                runOrClose(QStringLiteral("frmZudurArorera.optAcctActive_Click"), [this] { GetList(false); });
        });
    }
    m_active[0]->setChecked(true);
    tools->addStretch();

    auto *letters = new QHBoxLayout;
    letters->setSpacing(1);
    for (int i = 0; i < 26; ++i) {
        auto *b = MakeToolButton(panel, name("cmdLetter", i), QString(QChar(u'A' + i)), QString());
        b->setFocusPolicy(Qt::NoFocus);
        letters->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, i] {
            m_listModel->settle();
            if (m_listModel->unread()) {
                ui::msgBox(kListNotRead);
                return;
            }
            const int row = m_listModel->findName(QString(QChar(u'A' + i)));
            if (row >= 0)
                m_list->selectRow(row);
        });
    }
    letters->addStretch();

    m_list = new QTableView(panel);
    m_list->setObjectName(QStringLiteral("TDBGridFamily"));
    m_list->setItemDelegate(new TextCellDelegate(m_list));
    m_listModel = new billing::BillingListModel(m_list);
    m_list->setModel(m_listModel);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setTabKeyNavigation(false);
    m_list->verticalHeader()->setVisible(false);
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 6);
    // Space toggles the current row's tick, as a click on the tick does.
    m_list->installEventFilter(this);
    // A click on a header orders the list by that column; the "Select" cell
    // ticks its row the moment it becomes current, by mouse or by keys.
    m_list->horizontalHeader()->setSectionsClickable(true);
    m_list->horizontalHeader()->setHighlightSections(false);
    connect(m_list->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        runOrClose(QStringLiteral("frmZudurArorera.TDBGridFamily_HeadClick"), [&] { listHeaderClicked(column); });
    });
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { listCurrentChanged(current); });

    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(tools);
    layout->addLayout(letters);
    layout->addWidget(m_list, 1);

    connect(exit, &QToolButton::clicked, this, &QDialog::accept);
    // Select All and De-Select All set the ticks of the whole table, hidden
    // rows too, but only over a list on show: none over one not read.
    const auto tickAll = [this](bool tick) {
        m_listModel->settle();
        if (m_listModel->unread()) {
            ui::msgBox(kListNotRead);
            return;
        }
        RunHandler(QStringLiteral("frmZudurArorera.cmdSelectAll_Click"), [this, tick] { m_listModel->tickAll(tick); });
    };
    connect(all, &QPushButton::clicked, this, [tickAll] { tickAll(true); });
    connect(none, &QPushButton::clicked, this, [tickAll] { tickAll(false); });
    connect(m_facility, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            runOrClose(QStringLiteral("frmZudurArorera.cboFacility_Click"), [this] { GetList(false); });
    });
    connect(find, &QToolButton::clicked, this, [this] {
        m_listModel->settle();
        if (m_listModel->unread()) {
            ui::msgBox(kListNotRead);
            return;
        }
        if (m_listModel->rowCount() == 0) {
            ui::msgBox(kNoAccounts);
            return;
        }
        const std::optional<QString> answer =
            ui::inputBox(QStringLiteral("Enter the Account Name to look for: "), QStringLiteral("Find"));
        // Cancel or an empty answer goes to the first row that has a last name.
        const int row = m_listModel->findName(answer ? answer->trimmed() : QString());
        if (row >= 0)
            m_list->selectRow(row);
    });
    return panel;
}

void frmZudurArorera::ShowListPanels(bool show)
{
    m_listPanel->setVisible(show);
    // The billing tabs sit at a fixed height below the list; a fee tab fills the window.
    m_tabs->setMaximumHeight(show ? TwipsToPixels(2805) + m_tabs->tabBar()->sizeHint().height() : QWIDGETSIZE_MAX);
}

bool frmZudurArorera::GetList(bool clearTicks, bool inBackground)
{
    if (!gDataDB)
        return false;
    billing::BillingList list;
    list.athletes = m_tabs && m_tabs->currentIndex() == 2;
    for (int i = 0; i < 3; ++i) {
        if (m_active[i]->isChecked())
            list.activeChoice = i;
    }
    list.facility = m_facility->value().trimmed();
    list.userSlot = gUserRow + 1;
    list.orderBy = list.athletes ? m_athOrderBy : m_famOrderBy;
    // A failure is reported under the list's own context: Retry repeats the
    // failing step (the reading in the background is read again with its
    // clearing), Abandon closes the window.
    const QString context = QStringLiteral("frmZudurArorera.GetList");
    if (inBackground) {
        m_listModel->loadInBackground(*gDataDB, list, clearTicks, [this, context](const std::function<void()> &step) {
            // One box for the opening; a list kept out (Ignore, Abort, or
            // Retry given up) leaves the window unshown.
            ErrorGuard guard(context);
            guard.step(step);
            m_listKeptOut = guard.failed();
            if (guard.abandoned() && isVisible())
                abandon();
        });
        connect(
            m_listModel, &billing::BillingListModel::settled, this, [this] { fitNameColumns(); },
            Qt::SingleShotConnection);
        return true;
    }
    // The ticks are cleared in the table before the one read of the list.
    ErrorGuard guard(context);
    bool cleared = false, read = false;
    if (clearTicks)
        guard.step([&] {
            billing::BillingListModel::clearEveryTick(*gDataDB, list);
            cleared = true;
        });
    // Ticks not cleared: the list is not read either (one box for the
    // command), and the list on show stays as stored.
    if (cleared || !clearTicks)
        guard.step([&] {
            m_listModel->load(*gDataDB, list);
            read = true;
        });
    if (read) {
        fitNameColumns();
    } else {
        // The list on show stays, and so do the choices it was read with; a
        // clearing that landed shows on it.
        if (cleared)
            m_listModel->showTicksCleared(list);
        showListChoices();
    }
    if (guard.abandoned())
        abandon();
    return read;
}

void frmZudurArorera::showListChoices()
{
    const billing::BillingList &shown = m_listModel->list();
    const QSignalBlocker quiet0(m_active[0]), quiet1(m_active[1]), quiet2(m_active[2]), quietFacility(m_facility);
    m_active[std::clamp(shown.activeChoice, 0, 2)]->setChecked(true);
    for (int row = 0; row < m_facility->count() && m_facility->value().trimmed() != shown.facility; ++row)
        m_facility->setListIndex(row);
}

bool frmZudurArorera::LoadList()
{
    // Drawn while the list is read, so that its first paint once the rows
    // are in is quick.
    if (m_listModel->isReading())
        DrawOffScreen(*this);
    // The window shows once the first screen of rows is read (the rest can
    // no longer be kept out then, and follow while it paints), or once the
    // reading has failed and its box was answered.
    m_listModel->showFirstRows();
    if (!m_listKeptOut)
        fitNameColumns();
    return !m_listKeptOut;
}

void frmZudurArorera::fitNameColumns()
{
    // The name columns widen to the names on show (within reason: two first
    // names of 20 letters each and a long last name), so a long name is
    // read whole rather than cut.
    const QFontMetrics cells(m_list->font());
    // Names repeat down a list (families, couples): each is measured once.
    QHash<QString, int> measured;
    for (int c : {billing::BillingListModel::kLastNameColumn, billing::BillingListModel::kFirstNameColumn}) {
        int widest = 0;
        for (int r = 0; r < std::min(m_listModel->rowCount(), 200); ++r) {
            const QString name = m_listModel->shownName(r, c);
            auto width = measured.constFind(name);
            if (width == measured.constEnd())
                width = measured.insert(name, cells.horizontalAdvance(name) + 12);
            widest = std::max(widest, *width);
        }
        m_list->setColumnWidth(c, std::max(m_list->columnWidth(c), std::min(widest, 320)));
    }
}

void frmZudurArorera::ConfigureListGrid(bool athletes)
{
    // The layout is put up anew (its header mark cleared); the rows read for
    // it stay.
    if (m_listModel->columnCount() == 0 || m_listModel->athletes() != athletes)
        m_listModel->configure(athletes);
    else
        m_listModel->markHeader(-1);
    // The layout's widths, widened where a heading would not fit.
    const QFontMetrics heading(m_list->horizontalHeader()->font());
    for (int c = 0; c < m_listModel->columnCount(); ++c) {
        const QString caption = m_listModel->headerData(c, Qt::Horizontal).toString();
        const int fit = caption.isEmpty() ? 0 : heading.horizontalAdvance(caption) + 16;
        m_list->setColumnWidth(c, std::max(TwipsToPixels(m_listModel->columnTwips(c)), fit));
        // Escrow amounts, the five balances, birth dates and account numbers
        // show whole at their widest.
        const bool balance = !athletes && c >= billing::BillingListModel::kFirstBalanceColumn
            && c < billing::BillingListModel::kFirstBalanceColumn + 5;
        if (balance)
            WidenColumnFor(*m_list, c, {FormatBalance(WidestShownAmount(), false)});
        else if (caption == QLatin1String("Escrow"))
            WidenColumnFor(*m_list, c, {FormatBalance(WidestShownAmount(), false)});
        else if (caption == QLatin1String("Birth"))
            WidenColumnFor(*m_list, c, WidestDateTexts());
        else if (caption == QLatin1String("Acct #"))
            WidenColumnFor(*m_list, c, WidestAccountNumberTexts());
    }
}

void frmZudurArorera::listHeaderClicked(int column)
{
    if (m_tabs->currentIndex() > 2)
        return;
    const bool athletes = m_tabs->currentIndex() == 2;
    const QString famOrderBy = m_famOrderBy, athOrderBy = m_athOrderBy;
    const int famHeadCol = m_famHeadCol, athHeadCol = m_athHeadCol, marked = m_listModel->markedHeader();
    if (!athletes) {
        if (const std::optional<QString> order = billing::AccountListOrder(column)) {
            m_famOrderBy = *order;
            m_famHeadCol = column;
            m_listModel->markHeader(column);
        }
    } else if (const std::optional<QString> order = billing::AthleteListOrder(column, m_athOrderFlags)) {
        m_athOrderBy = *order;
        m_athHeadCol = column;
        m_listModel->markHeader(column);
    }
    if (!GetList(false)) {
        // The list stays in the order it was read in, with its header marked.
        m_famOrderBy = famOrderBy;
        m_athOrderBy = athOrderBy;
        m_famHeadCol = famHeadCol;
        m_athHeadCol = athHeadCol;
        m_listModel->markHeader(marked);
    }
}

void frmZudurArorera::listCurrentChanged(const QModelIndex &current)
{
    if (m_ticking || !current.isValid() || current.column() != billing::BillingListModel::kSelectColumn
        || m_listModel->rowCount() == 0 || m_tabs->currentIndex() > 2)
        return;
    m_ticking = true;
    RunHandler(QStringLiteral("frmZudurArorera.TDBGridFamily_RowColChange"),
               [&] { m_listModel->toggleTick(current.row()); });
    // The current cell goes back to the resting column, so the next click on
    // the same "Select" cell flips the tick again.
    m_list->setCurrentIndex(m_listModel->index(current.row(), 0));
    m_ticking = false;
}

void frmZudurArorera::done(int result)
{
    QDialog::done(result);
    m_listModel->stopReading();
}

void frmZudurArorera::runOrClose(const QString &context, const std::function<void()> &handler)
{
    if (!RunHandler(context, handler) && gErrAnswer == kErrAbandon)
        abandon();
}

void frmZudurArorera::abandon()
{
    m_abandoned = true;
    reject();
}

void frmZudurArorera::tabChanged(int tab)
{
    if (tab <= 2) {
        // The list of the tab is read before the list is laid out for it: a
        // read kept out leaves the window on the tab it was on, with its list.
        if (!GetList(true))
            return;
        ShowListPanels(true);
        ConfigureListGrid(tab == 2);
        fitNameColumns();
    } else {
        // The schedule is read before the tab is laid out for it: a read
        // kept out leaves the window as it was.
        GridArray fees = tab == 3
            ? billing::LoadStdFees(*gDataDB, m_feeGroup->value().trimmed(), m_showSubgroups->isChecked())
            : billing::LoadSpecFees(*gDataDB);
        QCoreApplication::processEvents();
        ShowListPanels(false);
        m_fees = std::move(fees);
        ConfigFeeGrid(tab == 4);
    }
    m_lastTab = tab;
}

void frmZudurArorera::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_C && event->modifiers() == Qt::AltModifier) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event); // Esc closes
}

bool frmZudurArorera::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space && m_list->currentIndex().isValid()) {
        const int row = m_list->currentIndex().row();
        RunHandler(QStringLiteral("frmZudurArorera.TDBGridFamily_KeyPress"), [&] { m_listModel->toggleTick(row); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace zt

namespace zt {

void OpenZudurArorera(QWidget *parent, qint32 account)
{
    Q_UNUSED(account); // the window lists the whole club; the caller's account needs no special place
    if (const auto refused = checkAccess(CommandId::QuickBill)) {
        ui::msgBox(*refused);
        return;
    }
    if (!gDataDB)
        return;
    frmZudurArorera window(parent);
    if (window.LoadList())
        ui::runModal(window);
}

void RegisterBillingCommands()
{
    // One handler serves the main menu and the account browser's command.
    commandRegistry().setHandler(CommandId::QuickBill, [](const CommandContext &c) {
        OpenZudurArorera(c.owner(), c.account ? c.account : gCurAccount);
        commandRegistry().reportDataChanged({DataChange::Kind::Transactions});
    });

    // Both windows join the window check; the posting list shows a sample
    // line of each kind, for neighbouring accounts of the widest numbers.
    registerWindow({.key = QStringLiteral("frmZudurArorera"),
                    .open = [](frmMDI &frame) -> QWidget * {
                        if (!gDataDB)
                            return nullptr;
                        return openedIfLoaded(new frmZudurArorera(&frame), &frmZudurArorera::LoadList);
                    },
                    .list = QStringLiteral("TDBGridFamily")});
    registerWindow({.key = QStringLiteral("frmQuickBillChargeList"),
                    .open = [](frmMDI &frame) -> QWidget * {
                        static GridArray sample(1, 2, 0, 9);
                        const QStringList a = {"1234567", "100.00", "Abernathy-Whitcombe, Maximilian  12",
                                               "AG",      "STD",    " "};
                        const QStringList b = {"1234568", "-30.00", " ", " ", " ", "Adjust - Max Charge"};
                        for (int c = 0; c < 6; ++c) {
                            sample.setValue(1, c, a[c]);
                            sample.setValue(2, c, b[c]);
                        }
                        auto *d = new frmQuickBillChargeList(&frame);
                        d->TransDesc = QStringLiteral("Transaction Description :  Dues | 9/1/2024 | Monthly dues");
                        d->ListArray = &sample;
                        d->prepare();
                        return d;
                    },
                    .escCloses = false,
                    .list = QStringLiteral("TDBGridList")});
}

} // namespace zt
