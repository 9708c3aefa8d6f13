#include "checkbook/ui/register_window.h"

#include "transactions/ui/rest_of_list.h"

#include "checkbook/accounts.h"
#include "checkbook/memorized.h"
#include "checkbook/register_work.h"
#include "checkbook/split_array.h"
#include "checkbook/trans_save.h"
#include "checkbook/transfers.h"
#include "checkbook/ui/account_dialogs.h"
#include "checkbook/ui/auto_deposit_dialog.h"
#include "checkbook/ui/memorized_dialog.h"
#include "checkbook/ui/reconcile_dialogs.h"
#include "checkbook/ui/register_watch.h"
#include "checkbook/ui/trans_editor.h"
#include "core/connections.h"
#include "core/database_settings.h"
#include "core/edit_conflict.h"
#include "core/error_guard.h"
#include "core/lookups.h"
#include "core/money_text.h"
#include "core/widest_values.h"
#include "platform/db/no_lock_wait.h"
#include "platform/db/transaction.h"
#include "platform/grid/column_fit.h"
#include "platform/grid/list_focus.h"
#include "platform/prompt/prompter.h"
#include "platform/text/twips.h"
#include "platform/ui/modal.h"
#include "setup_lists/ui/category_forms.h"
#include "shell/code_lists.h"
#include "shell/ui/connection.h"
#include "shell/ui/database_windows.h"
#include "shell/ui/help_about.h"
#include "shell/ui/main_window.h"
#include "shell/ui/menu_commands.h"
#include "shell/ui/startup.h"
#include "transactions/ui/split_dialog.h"

#include <QAction>
#include <QDate>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace zt {

namespace {

QPointer<frmChkRegister> gOpenRegister;

} // namespace

frmChkRegister *frmChkRegister::instance()
{
    return gOpenRegister;
}

QString frmChkRegister::splitChangedMessage()
{
    return QStringLiteral("This check or deposit was changed at another workstation after you opened it.\r"
                          "Your changes have not been saved: the register shows the check or deposit as it is "
                          "stored. Choose Split again to make your changes.");
}

frmChkRegister::frmChkRegister(db::Database &club, qint32 acctNo, QWidget *parent)
    : QWidget(parent), m_club(club), m_acctNo(acctNo)
{
    setObjectName(QStringLiteral("frmChkRegister"));
    setWindowTitle(QStringLiteral("Checkbook Register"));
    setAttribute(Qt::WA_DeleteOnClose);
    gOpenRegister = this;
    gFormOpenFlags[1] = true;

    auto *menu = new QMenuBar;
    menu->setNativeMenuBar(false);
    auto *tools = new QToolBar;
    tools->setObjectName(QStringLiteral("vsETools"));
    const auto command = [&](const QString &name, const QString &caption, const QKeySequence &key, auto handler,
                             const QString &tip = {}) {
        // A command that fails past its own guards is reported, never thrown into the event loop.
        const auto slot = [this, handler,
                           context = QStringLiteral("frmChkRegister.") + name + QStringLiteral("_Click")] {
            ++m_commandsRunning;
            const auto done = qScopeGuard([this] { --m_commandsRunning; });
            RunHandler(context, handler);
        };
        auto *a = new QAction(caption, this);
        a->setObjectName(name);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        connect(a, &QAction::triggered, this, slot);
        addAction(a);
        if (!caption.isEmpty())
            menu->addAction(a);
        if (!tip.isEmpty()) {
            auto *b = new QAction(tip, this);
            b->setObjectName(QStringLiteral("SSCTool_") + name);
            connect(b, &QAction::triggered, this, slot);
            tools->addAction(b);
        }
        return a;
    };
    command(
        QStringLiteral("mnuAdd"), QStringLiteral("&Add"), QKeySequence(Qt::Key_F3), [this] { AddTrans(); },
        QStringLiteral("Add Transaction"));
    command(
        QStringLiteral("mnuEdit"), QStringLiteral("&Edit"), QKeySequence(Qt::Key_F4), [this] { EditTrans(); },
        QStringLiteral("Edit Transaction"));
    command(
        QStringLiteral("mnuDelete"), QStringLiteral("&Delete"), QKeySequence(Qt::Key_F7), [this] { DeleteTrans(); },
        QStringLiteral("Delete Transaction"));
    command(QStringLiteral("mnuCategories"), QStringLiteral("Cate&gories"), {},
            [this] { ShowCategories(QStringLiteral("C")); });
    command(QStringLiteral("mnuSubCategories"), QStringLiteral("&Subcategories"), {},
            [this] { ShowCategories(QStringLiteral("S")); });
    command(QStringLiteral("mnuSplitCat"), QStringLiteral("S&plit"), {}, [this] { SplitView(); });
    command(QStringLiteral("mnuMemorized"), QStringLiteral("&Memorized"), {}, [this] { ShowMemorized(); });
    command(
        QStringLiteral("mnuReports"), QStringLiteral("&Reports"), {}, [this] { ShowReports(); },
        QStringLiteral("Print"));
    command(QStringLiteral("mnuAccounts"), QStringLiteral("Accoun&ts"), {}, [this] { SwitchAccount(); });
    command(QStringLiteral("mnuReconcile"), QStringLiteral("Rec&oncile"), {}, [this] { Reconcile(); });
    command(QStringLiteral("mnuAutoDeposit"), QStringLiteral("Au&toDeposit"), {}, [this] { AutoDeposit(); });
    command(QStringLiteral("mnuHelp"), QStringLiteral("&Help"), QKeySequence(Qt::Key_F1),
            [this] { ShowHelpFile(this); });
    command(QStringLiteral("mnuMemorize"), QString(), QKeySequence(Qt::CTRL | Qt::Key_M), [this] { MemorizeTrans(); });
    command(
        QStringLiteral("mnuExit"), QString(), QKeySequence(Qt::Key_Escape), [this] { close(); },
        QStringLiteral("Exit this Form"));
    command(QStringLiteral("mnuExitAlt"), QString(), QKeySequence(Qt::ALT | Qt::Key_C), [this] { close(); });
    // Home and End go to the register's first and last row.
    const auto goToRow = [this](bool last) {
        if (m_model->rowCount() == 0)
            return;
        const QModelIndex at = m_model->index(last ? m_model->rowCount() - 1 : 0, m_grid->currentIndex().column());
        m_grid->setCurrentIndex(at);
        m_grid->scrollTo(at);
    };
    command(QStringLiteral("keyHome"), QString(), QKeySequence(Qt::Key_Home), [goToRow] { goToRow(false); });
    command(QStringLiteral("keyEnd"), QString(), QKeySequence(Qt::Key_End), [goToRow] { goToRow(true); });

    m_caption = new QLabel;
    m_caption->setObjectName(QStringLiteral("lblCaption"));
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setStyleSheet(QStringLiteral("font-weight: bold; color: rgb(0,0,255)"));
    m_model = new checkbook::RegisterModel(club, this);
    m_grid = new QTableView;
    m_grid->setObjectName(QStringLiteral("TDBGridChk"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setAlternatingRowColors(false);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { font-weight: bold; color: rgb(128,0,0) }"));
    m_grid->setStyleSheet(QStringLiteral("QTableView::item:selected { background: rgb(224,224,224); color: black }"));
    connect(m_grid, &QTableView::doubleClicked, this, [this] {
        ++m_commandsRunning;
        const auto done = qScopeGuard([this] { --m_commandsRunning; });
        RunHandler(QStringLiteral("frmChkRegister.TDBGridChk_DblClick"), [this] { EditTrans(); });
    });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { currentChanged(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menu);
    layout->addWidget(tools);
    layout->addWidget(m_caption);
    layout->addWidget(m_grid, 1);

    // A long register is read last screen first (GetTrans); the rows before
    // it once that screen is drawn.
    m_rest = new RestOfList(
        m_grid->viewport(), m_club, [this] { readTowardsChosen(); }, [this] { return m_model->restPending(); });
    // Rows replaced by the rest's reading take the current row away: the
    // register stands again on the row the user chose, found by its key;
    // where that row is gone, or was not read yet (nothing of it was
    // shown), on the row in its place.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        const QModelIndex current = m_grid->currentIndex();
        m_keyBeforeReset = current.isValid() && m_model->isRead(current.row()) ? m_model->row(current.row()).key : 0;
        m_rowBeforeReset = current.row();
        m_resetting = true;
    });
    connect(m_model, &checkbook::RegisterModel::sliceRead, this, [this](int first, int end) {
        fitAmountColumns(first, end);
        currentChanged(); // a current row among those just read gets its key
    });
    connect(m_model, &checkbook::RegisterModel::restRead, this, [this](bool replaced) {
        if (!replaced)
            return;
        m_resetting = false;
        fitAmountColumns();
        const int at = m_keyBeforeReset > 0 ? m_model->rowOfKey(m_keyBeforeReset) : -1;
        if (at >= 0)
            m_currTransPtr = m_model->row(at).key;
        else
            m_currTransPtr = m_model->rowCount() > 0
                ? m_model->row(std::clamp(m_rowBeforeReset, 0, m_model->rowCount() - 1)).key
                : 0;
        standOnCurrent();
    });

    // A command on a row not read yet goes on once the slices up to it are
    // read (showChosen), after the events that came meanwhile.
    m_resume = new QTimer(this);
    m_resume->setSingleShot(true);
    m_resume->setInterval(0);
    connect(m_resume, &QTimer::timeout, this, [this] {
        if (const std::function<void()> resumed = std::exchange(m_resumeCommand, {}))
            RunHandler(m_resumeContext, resumed);
    });

    m_loaded = GetTrans(true);
    FocusList(*m_grid);

    // Idle, the register follows what other workstations commit.
    checkbook::RegisterWatch::Hooks hooks;
    hooks.mayRead = [this] { return m_commandsRunning == 0 && !m_resetting; };
    hooks.readRows = [this] { return followClub(); };
    hooks.namesMoved = [this] {
        // The account's own name as the freshened lists hold it (a name
        // that is not there, as of an account deleted, leaves the caption).
        const ListsOnlyLookups listsOnly;
        if (GetCategoryType(m_acctNo, QStringLiteral("A")) != QLatin1String(" "))
            showCaption(GetCategoryDesc(m_acctNo, true, QStringLiteral("A"), false));
    };
    hooks.account = [this] { return m_acctNo; };
    m_watch = new checkbook::RegisterWatch(m_club, *m_model, *this, std::move(hooks), this);
}

frmChkRegister::~frmChkRegister()
{
    gFormOpenFlags[1] = false;
}

bool frmChkRegister::GetTrans(bool newAccount)
{
    // The rows shown stay until the new ones are read: Retry reads again,
    // any other answer keeps the register as it was.
    ErrorGuard guard(QStringLiteral("frmChkRegister.GetTrans"));
    qint32 lastCheck = gLastCheckNumber;
    const auto read = guard.step([&] {
        if (newAccount)
            lastCheck = checkbook::GetLastCheckNumber(m_club, m_acctNo);
        // An account opened stands on its last row: the rows a screen can
        // hold before it are read now, the rest once they are drawn.
        m_model->reload(m_acctNo,
                        newAccount ? RowsReadFirst(*m_grid) : 0); // last: it changes the rows only once all is read
    });
    if (read != ErrorGuard::Outcome::Done)
        return false;
    m_resetting = false; // the rows read stand; the current row is set below
    if (newAccount) {
        gLastCheckNumber = lastCheck;
        showCaption(m_model->accountName());
        ConfigureChkGrid();
        m_currTransPtr = m_model->rowCount() > 0 ? m_model->row(m_model->rowCount() - 1).key : 0;
    } else {
        fitAmountColumns();
    }
    standOnCurrent();
    return true;
}

void frmChkRegister::showCaption(const QString &name)
{
    const QString word = m_model->accountType() == QLatin1String("A") ? QStringLiteral("Asset")
        : m_model->accountType() == QLatin1String("L")                ? QStringLiteral("Liability")
        : m_model->accountType() == QLatin1String(" ")                ? QStringLiteral(" ")
                                                                      : QStringLiteral("Bank");
    m_caption->setText(word + QStringLiteral(" Account Name:  ") + name);
}

bool frmChkRegister::followClub()
{
    // Where the user stands and what the screen shows: the row by its key
    // (by its place when it is gone), and its height on the screen.
    const QModelIndex current = m_grid->currentIndex();
    const qint32 key = current.isValid() && current.row() >= m_model->firstReadRow() ? m_currTransPtr : 0;
    const int place = current.isValid() ? current.row() : 0;
    const int column = current.isValid() ? current.column() : 0;
    const int height = current.isValid() ? m_grid->rowViewportPosition(current.row()) : 0;
    QScrollBar *scroll = m_grid->verticalScrollBar();
    const int scrolled = scroll->value();
    try {
        const db::NoLockWait noWait(m_club); // kept out: looked at again a moment later
        m_model->reload(m_acctNo);
    } catch (const db::DbError &) {
        m_resetting = false;
        return false;
    }
    m_resetting = false;
    fitAmountColumns();
    if (m_model->rowCount() > 0) {
        int at = key > 0 ? m_model->rowOfKey(key) : -1;
        if (at < 0)
            at = std::clamp(place, 0, m_model->rowCount() - 1);
        m_grid->selectionModel()->setCurrentIndex(m_model->index(at, column),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // The row stands where it stood on the screen, as far as the rows allow.
        scroll->setValue(scrolled);
        const int moved = m_grid->rowViewportPosition(at) - height;
        if (moved != 0 && current.isValid()) {
            const int step = m_grid->verticalScrollMode() == QAbstractItemView::ScrollPerPixel
                ? 1
                : std::max(m_grid->rowHeight(at), 1);
            scroll->setValue(scroll->value() + moved / step);
        }
    }
    currentChanged();
    return true;
}

void frmChkRegister::standOnCurrent()
{
    int at = m_model->rowOfKey(m_currTransPtr);
    if (at < 0)
        at = 0;
    if (m_model->rowCount() > 0) {
        m_grid->setCurrentIndex(m_model->index(at, 0));
        m_grid->scrollTo(m_model->index(at, 0));
    }
    currentChanged();
}

void frmChkRegister::fitAmountColumns(int first, int end)
{
    // Each column of amounts holds at least the widest amount a check or
    // deposit takes, and every amount on the register whole, whatever it is:
    // a balance is a sum of many amounts, and so is a deposit that gathers
    // members' payments. The columns are sized for the largest magnitude of
    // each, in every digit (digits may differ in width), with a minus where
    // any is negative: one pass over the rows, no text made for each.
    using M = checkbook::RegisterModel;
    struct Widest
    {
        int column;
        Money largest;
        bool negative = false;
    } widest[] = {{M::ColPayment, {}}, {M::ColDeposit, {}}, {M::ColBalance, {}}};
    // Only the rows read so far; the others as they come in (sliceRead).
    for (int r = std::max(first, 0); r < std::min(end, m_model->rowCount()); ++r) {
        if (!m_model->isRead(r)) {
            r = m_model->firstReadRow() - 1; // on past the rows not read yet
            continue;
        }
        const checkbook::RegisterRow &row = m_model->row(r);
        const std::pair<bool, Money> shown[] = {
            {row.debitNull, row.debit}, {row.creditNull, row.credit}, {row.balanceNull, row.balance}};
        for (int i = 0; i < 3; ++i) {
            if (shown[i].first)
                continue;
            const Money size = AddMagnitude(Money(), shown[i].second);
            widest[i].largest = std::max(widest[i].largest, size);
            widest[i].negative = widest[i].negative || shown[i].second.isNegative();
        }
    }
    for (const Widest &w : widest)
        WidenColumnFor(*m_grid, w.column,
                       QStringList{FormatBalance(WidestShownAmount(), false)}
                           + WidestAmountTexts(w.largest, w.negative));
}

void frmChkRegister::ConfigureChkGrid()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int screenTwips = PixelsToTwips(screen ? screen->geometry().width() : 1024);
    const bool wide = screenTwips > 12500;
    const int extra = (screenTwips - 12000) / 3;
    const int twips[checkbook::RegisterModel::ColumnCount] = {
        1000, 800, wide ? extra + 2600 : 2500, wide ? extra + 2200 : 2200, wide ? extra + 1400 : 1400, 250, 1000, 1000,
        1000, 45};
    for (int c = 0; c < checkbook::RegisterModel::ColumnCount; ++c)
        m_grid->setColumnWidth(c, std::max(TwipsToPixels(twips[c]), c == checkbook::RegisterModel::ColStatus ? 22 : 8));
    // Amounts and balances show whole (fitAmountColumns), dates (day,
    // month's short name, two-digit year) at the widest of the locale's
    // months (not the wider dates of four-digit years it does not show):
    // what is left goes to the payee, category and note.
    fitAmountColumns();
    QStringList dates;
    for (int month = 1; month <= 12; ++month)
        dates << QLocale().toString(QDate(2024, month, 28), QStringLiteral("dd-MMM-yy")); // as the register shows them
    WidenColumnFor(*m_grid, checkbook::RegisterModel::ColDate, dates);
    m_grid->setColumnWidth(
        checkbook::RegisterModel::ColNumber,
        std::max(m_grid->columnWidth(checkbook::RegisterModel::ColNumber),
                 m_grid->horizontalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("Check #")) + 16));
    // Check numbers show whole up to the largest a check can hold (the editor
    // takes eight digits; a stored number may be longer).
    WidenColumnFor(*m_grid, checkbook::RegisterModel::ColNumber, {QStringLiteral("2147483647")});
    m_grid->horizontalHeader()->setMinimumSectionSize(8);
    m_grid->setColumnHidden(checkbook::RegisterModel::ColStatus, !m_model->isBank());
    // Payee, category and note share the width the other columns leave by
    // what their texts need, again as the rows change or the window is resized.
    using M = checkbook::RegisterModel;
    KeepColumnsSharedByNeed(*m_grid, {M::ColPayee, M::ColCategory, M::ColNote});
}

void frmChkRegister::currentChanged()
{
    if (m_resetting)
        return; // the rows are being replaced: the row chosen is found again after
    const QModelIndex current = m_grid->currentIndex();
    if (current.isValid() && !m_model->isRead(current.row())) {
        // A row not read yet: its key comes with the rest of the rows
        // (read now, never waiting for another workstation; a command
        // given meanwhile reads up to it first, see showChosen).
        m_currTransPtr = 0;
        m_rest->readAfterEvents();
        return;
    }
    m_currTransPtr = current.isValid() ? m_model->row(current.row()).key : 0;
}

void frmChkRegister::readTowardsChosen()
{
    // A row chosen near the register's top (Home) has the top read at
    // once, a screen past it: one short read, not the whole rest before
    // the rows held. Elsewhere the next slice of the rest, towards it.
    const QModelIndex current = m_grid->currentIndex();
    const int screen = RowsReadFirst(*m_grid);
    if (current.isValid() && !m_model->isRead(current.row()) && current.row() < m_model->headReadRow() + screen)
        m_model->readHead(current.row() + screen);
    else
        m_model->readRest();
}

bool frmChkRegister::showChosen(const QString &context, const std::function<void()> &again)
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return true;
    ErrorGuard guard(context);
    if (!m_model->isRead(current.row())) {
        // The rows up to the one chosen, a slice at a time, each a read that
        // waits for another workstation and asks as any read does; between
        // two, the events that came meanwhile are taken, so the screen is
        // never held for the whole rest. The command goes on once the row
        // is read (rows that changed meanwhile are read anew and replace
        // those shown, the highlight kept in its place).
        if (guard.step([this] { readTowardsChosen(); }) != ErrorGuard::Outcome::Done)
            return false;
        const QModelIndex now = m_grid->currentIndex();
        if (now.isValid() && !m_model->isRead(now.row())) {
            m_resumeContext = context;
            m_resumeCommand = again;
            m_resume->start();
            return false;
        }
        if (!now.isValid())
            return true;
    }
    // Its texts too: a cell drawn while another workstation kept them out
    // is blank until drawn again.
    const int r = m_grid->currentIndex().row();
    return guard.step([&] {
        m_model->payee(r);
        m_model->categoryText(m_model->row(r).key);
    }) == ErrorGuard::Outcome::Done;
}

std::optional<qint32> frmChkRegister::shownKey(const QString &context, const std::function<void()> &again)
{
    if (!showChosen(context, again))
        return std::nullopt; // not read: the command does not go on
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid() || m_model->rowCount() == 0)
        return 0;
    const qint32 key = m_model->row(current.row()).key;
    ErrorGuard guard(context);
    const std::optional<checkbook::RegisterModel::Stored> stored =
        guard.value<checkbook::RegisterModel::Stored>([&] { return m_model->storedAs(current.row()); });
    if (!stored)
        return std::nullopt; // not known: the command does not go on
    switch (*stored) {
    case checkbook::RegisterModel::Stored::AsShown: break;
    case checkbook::RegisterModel::Stored::Gone: sayChosenGone(); return std::nullopt;
    case checkbook::RegisterModel::Stored::Changed:
        // The command goes on with the rows shown as the club holds them.
        m_currTransPtr = key;
        if (!GetTrans())
            return std::nullopt; // not read: the command does not go on
        if (m_model->rowOfKey(key) < 0) {
            sayChosenGone(false); // gone meanwhile
            return std::nullopt;
        }
        break;
    }
    return key;
}

void frmChkRegister::sayChosenGone(bool showAnew)
{
    ui::msgBox(QStringLiteral("The check or deposit chosen was deleted or moved at another workstation.\r"
                              "Nothing was done: choose it again."),
               ui::Buttons::Ok, ui::Icon::Exclamation);
    if (showAnew)
        GetTrans(); // the register shows the account as it now stands
}

void frmChkRegister::showClubsRows(const QString &context)
{
    ErrorGuard guard(context);
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return;
    const std::optional<checkbook::RegisterModel::Stored> stored =
        guard.value<checkbook::RegisterModel::Stored>([&] { return m_model->storedAs(current.row()); });
    if (stored && *stored != checkbook::RegisterModel::Stored::AsShown)
        GetTrans();
}

bool frmChkRegister::accountGone(bool say, const QString &context)
{
    ErrorGuard guard(context);
    const std::optional<bool> exists = guard.value<bool>([this] { return checkbook::AccountExists(m_club, m_acctNo); });
    if (!exists)
        return true; // not known: the command does not go on
    if (*exists)
        return false;
    if (say)
        ui::msgBox(QStringLiteral("Account not found"));
    close();
    return true;
}

bool frmChkRegister::refuseMirror(qint32 key, const QString &context)
{
    if (key <= 0)
        return false;
    ErrorGuard guard(context);
    const std::optional<bool> mirror =
        guard.value<bool>([&] { return checkbook::IsTransferChild(m_club, m_acctNo, key); });
    if (!mirror)
        return true;
    if (*mirror)
        ui::msgBox(checkbook::transferChildMessage());
    return *mirror;
}

void frmChkRegister::AddTrans()
{
    const QString context = QStringLiteral("frmChkRegister.AddTrans");
    if (accountGone(true, context))
        return;
    // The date of the row chosen, once shown; today when there is none.
    if (!showChosen(context, [this] { AddTrans(); }))
        return;
    const QModelIndex current = m_grid->currentIndex();
    const QDate start =
        current.isValid() && m_model->rowCount() > 0 ? m_model->row(current.row()).date : QDate::currentDate();
    frmChkRegisterAddEdit editor(m_club, m_acctNo, m_model->accountType(), 0, start, this);
    if (!editor.IsLoaded())
        return;
    ui::runModal(editor);
    if (editor.Accept()) {
        m_currTransPtr = editor.SplitPtrNew();
        GetTrans();
    }
}

void frmChkRegister::EditTrans()
{
    const QString context = QStringLiteral("frmChkRegister.EditTrans");
    if (accountGone(true, context))
        return;
    if (m_model->rowCount() == 0) {
        ui::msgBox(QStringLiteral("Nothing to edit !"));
        return;
    }
    const std::optional<qint32> key = shownKey(context, [this] { EditTrans(); });
    if (!key || *key == 0 || refuseMirror(*key, context))
        return;
    frmChkRegisterAddEdit editor(m_club, m_acctNo, m_model->accountType(), *key, {}, this);
    if (!editor.IsLoaded())
        return;
    ui::runModal(editor);
    // Saved, or told that another workstation changed or deleted the row:
    // the register shows the club's rows.
    if (editor.Accept() || editor.ToldChangedElsewhere()) {
        m_currTransPtr = *key;
        GetTrans();
    }
}

void frmChkRegister::DeleteTrans()
{
    const QString context = QStringLiteral("frmChkRegister.DeleteTrans");
    if (accountGone(true, context))
        return;
    if (m_model->rowCount() == 0)
        return;
    // The row chosen, shown and held by its key across every question below.
    const std::optional<qint32> key = shownKey(context, [this] { DeleteTrans(); });
    if (!key || *key == 0 || refuseMirror(*key, context))
        return;
    if (ui::msgBox(QStringLiteral("Delete selected check/deposit ?"), ui::Buttons::YesNo) != ui::Button::Yes)
        return;
    ErrorGuard guard(context);
    // Cleared as the club holds the row now: another workstation may have
    // cleared or uncleared it since the register read it, and the deletion
    // moves the beginning balance by what is stored.
    const std::optional<bool> cleared = guard.value<bool>([&] { return checkbook::IsStoredCleared(m_club, *key); });
    if (!cleared)
        return;
    if (*cleared
        && ui::msgBox(QStringLiteral("Warning!\rCleared check/deposit will be deleted.\r"
                                     "This changes the beginning balance on the next bank reconciliation.\r\r"
                                     "Proceed with deletion ?"),
                      ui::Buttons::YesNo)
            != ui::Button::Yes)
        return;
    // One transaction: Retry deletes again, any other answer deletes nothing.
    // A transfer whose mirror another account has reconciled goes from
    // there too, only on Yes; No leaves everything as stored.
    const std::optional<QString> question =
        guard.value<QString>([&] { return checkbook::DeleteMirrorQuestion(m_club, m_acctNo, *key); });
    if (!question || (!question->isEmpty() && ui::msgBox(*question, ui::Buttons::YesNo) != ui::Button::Yes))
        return;
    bool gone = false; // deleted or moved at another workstation while asked
    const auto deleted = guard.step([&] {
        try {
            m_currTransPtr = checkbook::DeleteTrans(m_club, m_acctNo, *key);
        } catch (const db::RowChangedError &) {
            gone = true;
        }
    });
    if (gone) {
        sayChosenGone();
        return;
    }
    if (deleted == ErrorGuard::Outcome::Done)
        GetTrans();
}

void frmChkRegister::MemorizeTrans()
{
    const QString context = QStringLiteral("frmChkRegister.MemorizeTrans");
    if (accountGone(true, context))
        return;
    if (m_model->rowCount() == 0) {
        ui::msgBox(QStringLiteral("Nothing to memorize !"));
        return;
    }
    const std::optional<qint32> key = shownKey(context, [this] { MemorizeTrans(); });
    if (!key || *key == 0)
        return;
    // The row as the club holds it as the command is taken (the register
    // shows it so, see shownKey): the question and the template follow its
    // payee, whatever another workstation does to it meanwhile.
    ErrorGuard guard(context);
    std::optional<checkbook::RowToMemorize> row;
    if (guard.step([&] { row = checkbook::ReadRowToMemorize(m_club, m_acctNo, *key); }) != ErrorGuard::Outcome::Done)
        return;
    if (!row) {
        sayChosenGone();
        return;
    }
    if (ui::msgBox(QStringLiteral("Memorize selected transaction ?"), ui::Buttons::YesNo) != ui::Button::Yes)
        return;
    bool gone = false; // deleted or moved at another workstation while asked
    for (;;) {
        const std::optional<qint32> samePayee =
            guard.value<qint32>([&] { return checkbook::MemorizedOfPayee(m_club, m_acctNo, row->payee); });
        if (!samePayee)
            return;
        // Yes replaces the template the question was about: none other.
        const bool replace = *samePayee != 0
            && ui::msgBox(QStringLiteral("Memorized transaction with same description already exists.\r\r"
                                         "Yes = Replace\r No = Add"),
                          ui::Buttons::YesNo)
                == ui::Button::Yes;
        std::optional<qint32> stored;
        const auto done = guard.step([&] {
            try {
                stored = checkbook::MemorizeRow(m_club, m_acctNo, *row, *samePayee, replace);
            } catch (const db::RowChangedError &) {
                gone = true;
            }
        });
        if (gone || done != ErrorGuard::Outcome::Done || stored)
            break;
        // Another workstation stored or replaced a template of this payee
        // since the question: nothing was stored, the question is asked
        // again about the templates as they now stand.
        ui::msgBox(QStringLiteral("The memorized transaction with the same description was changed at another "
                                  "workstation meanwhile.\rNothing was saved: answer again."),
                   ui::Buttons::Ok, ui::Icon::Exclamation);
    }
    if (gone)
        sayChosenGone();
    else
        showClubsRows(context); // the template is not in the register; rows changed meanwhile are
}

void frmChkRegister::SplitView()
{
    const QString context = QStringLiteral("frmChkRegister.mnuSplitCat_Click");
    if (accountGone(true, context))
        return;
    if (m_model->rowCount() == 0)
        return;
    const std::optional<qint32> chosenKey = shownKey(context, [this] { SplitView(); });
    if (!chosenKey || *chosenKey == 0 || refuseMirror(*chosenKey, context))
        return;
    // The row as the club holds it now, not as the register read it: the
    // editor shows its amount and splits, and the save compares with them.
    const qint32 key = *chosenKey;
    checkbook::SplitViewRow row;
    ErrorGuard guard(context);
    if (guard.step([&] { row = checkbook::ReadSplitViewRow(m_club, m_acctNo, key); }) != ErrorGuard::Outcome::Done)
        return;
    if (!row.found) {
        // Deleted at another workstation since it was chosen.
        sayChosenGone();
        return;
    }
    const GridArray previous = row.splits;
    GridArray working = previous;
    frmFamTranSplit split(this);
    split.FormType = QStringLiteral("C");
    split.AcctNo = m_acctNo;
    split.DebitAmount = row.debit;
    split.CreditAmount = row.credit;
    split.InvTranPtr = key;
    split.InvSub = &working;
    // OK stores the splits while the window is up: a category, subcategory
    // or transfer account deleted at another workstation meanwhile is said
    // and the window stays with the splits as typed, for another choice.
    bool declined = false;
    std::optional<bool> changedElsewhere; // set when the row is no longer as read: gone or not
    split.StoreOnOk = [&]() -> bool {
        // A transfer that the other account has reconciled is replaced there
        // only on Yes; No keeps the splits as they are stored.
        const std::optional<QString> question =
            guard.value<QString>([&] { return checkbook::SplitViewMirrorQuestion(m_club, key, previous, working); });
        if (!question || (!question->isEmpty() && ui::msgBox(*question, ui::Buttons::YesNo) != ui::Button::Yes)) {
            declined = true;
            return true;
        }
        // One transaction: Retry stores it again, any other answer stores nothing.
        QString refused;
        guard.step([&] {
            refused.clear();
            try {
                checkbook::SaveSplitView(m_club, m_acctNo, key, previous, working, row.image);
            } catch (const db::RowChangedError &e) {
                changedElsewhere = e.gone();
            } catch (const checkbook::SplitReferenceGone &e) {
                refused = e.message();
            }
        });
        if (refused.isEmpty())
            return true;
        ui::msgBox(refused, ui::Buttons::Ok, ui::Icon::Exclamation);
        return false;
    };
    split.load();
    ui::runModal(split);
    if (!split.Accept) {
        showClubsRows(context);
        return;
    }
    if (declined)
        return;
    if (changedElsewhere) {
        // Another workstation changed or deleted the row while its splits
        // were shown. The split window has closed: the register shows the
        // row as stored (or no longer), and Split shows it again.
        ui::msgBox(*changedElsewhere ? RowGoneMessage(QStringLiteral("check or deposit")) : splitChangedMessage(),
                   ui::Buttons::Ok, ui::Icon::Exclamation);
    }
    m_currTransPtr = key;
    GetTrans();
}

void frmChkRegister::ShowMemorized()
{
    if (accountGone(true, QStringLiteral("frmChkRegister.mnuMemorized_Click")))
        return;
    frmChkMemList list(m_club, m_acctNo, false, this);
    if (list.IsLoaded())
        ui::runModal(list);
}

void frmChkRegister::ShowReports()
{
    CommandContext context;
    context.parent = this;
    context.account = m_acctNo;
    runCommand(CommandId::CheckbookReports, context);
}

void frmChkRegister::ShowCategories(const QString &catType)
{
    ShowCategoryList(catType, this);
    GetTrans();
}

void frmChkRegister::SwitchAccount()
{
    frmChkAccount list(m_club, m_acctNo, this);
    if (!list.IsLoaded())
        return;
    ui::runModal(list);
    const QString context = QStringLiteral("frmChkRegister.mnuAccounts_Click");
    if (list.Accept() && list.CurrAcctNo() > 0) {
        // The register stays on its account until the chosen one is read.
        const qint32 shown = m_acctNo;
        m_acctNo = list.CurrAcctNo();
        if (!GetTrans(true))
            m_acctNo = shown;
    } else if (!accountGone(false, context)) { // deleted in the list: the register goes with it
        GetTrans();                            // the list may have rebalanced accounts
    }
}

void frmChkRegister::Reconcile()
{
    if (accountGone(true, QStringLiteral("frmChkRegister.mnuReconcile_Click")))
        return;
    if (!m_model->isBank()) {
        ui::msgBox(QStringLiteral("Only Bank Accounts can be reconciled."));
        return;
    }
    frmChkReconcile dialog(m_club, m_acctNo, this);
    if (!dialog.IsLoaded())
        return;
    ui::runModal(dialog);
    GetTrans();
}

void frmChkRegister::AutoDeposit()
{
    if (accountGone(true, QStringLiteral("frmChkRegister.mnuAutoDeposit_Click")))
        return;
    if (!m_model->isBank()) {
        ui::msgBox(QStringLiteral("Auto Deposit is only available for Bank Accounts."));
        return;
    }
    frmChkDailyDeposit dialog(m_club, m_acctNo, this);
    if (!dialog.IsLoaded())
        return;
    ui::runModal(dialog);
    if (dialog.Accept())
        GetTrans(true);
}

frmChkRegister *ShowCheckbookRegister(frmMDI &window)
{
    if (!gDataDB)
        return nullptr;
    frmChkRegister *open = frmChkRegister::instance();
    frmChkAccount list(*gDataDB, open ? open->CurrAcctNo() : 0, &window);
    if (!list.IsLoaded())
        return open;
    ui::runModal(list);
    // A register whose account was deleted in the list goes with its account.
    if (open) {
        ErrorGuard guard(QStringLiteral("frmMDI.Checkbook"));
        const std::optional<bool> exists =
            guard.value<bool>([&] { return checkbook::AccountExists(*gDataDB, open->CurrAcctNo()); });
        if (!exists)
            return open;
        if (!*exists) {
            open->close();
            open = nullptr;
        }
    }
    if (!list.Accept() || list.CurrAcctNo() <= 0)
        return open;
    if (open) {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(open->parentWidget()))
            window.mdiArea()->setActiveSubWindow(sub);
        if (open->CurrAcctNo() != list.CurrAcctNo())
            open->close();
        else
            return open;
    }
    return OpenCheckbookRegister(window, list.CurrAcctNo());
}

frmChkRegister *OpenCheckbookRegister(frmMDI &window, qint32 acctNo)
{
    auto *reg = new frmChkRegister(*gDataDB, acctNo);
    if (!reg->IsLoaded()) {
        // Its account could not be read: no register is shown.
        delete reg;
        return nullptr;
    }
    window.SetPictureVisible(false);
    RegisterDatabaseWindow(reg);
    QMdiSubWindow *sub = window.mdiArea()->addSubWindow(reg);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowFlags(sub->windowFlags() & ~Qt::WindowMinimizeButtonHint);
    QObject::connect(reg, &QObject::destroyed, sub, &QWidget::close);
    QObject::connect(reg, &QObject::destroyed, &window, [&window] {
        if (window.mdiArea()->subWindowList().size() <= 1)
            window.SetPictureVisible(true);
    });
    sub->showMaximized();
    return reg;
}

} // namespace zt
