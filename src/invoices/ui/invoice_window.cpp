#include "invoices/ui/invoice_window.h"

#include "accounts/ui/browser_grids.h"
#include "core/connections.h"
#include "core/error_guard.h"
#include "core/error_state.h"
#include "core/lookups.h"
#include "core/money_text.h"
#include "core/name_text.h"
#include "core/session_state.h"
#include "core/widest_values.h"
#include "core/workstation_options.h"
#include "invoices/close_out.h"
#include "invoices/invoice_accounts.h"
#include "invoices/invoice_run.h"
#include "invoices/statement/report_texts.h"
#include "invoices/statement/statement_builder.h"
#include "invoices/ui/account_prints.h"
#include "invoices/ui/email_run_window.h"
#include "platform/db/database.h"
#include "platform/db/lock_pauses.h"
#include "platform/grid/column_fit.h"
#include "platform/grid/keyed_query_model.h"
#include "platform/grid/list_focus.h"
#include "platform/grid/paint_when_read.h"
#include "platform/grid/text_cell_delegate.h"
#include "platform/prompt/prompter.h"
#include "platform/text/twips.h"
#include "platform/text/val.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/held_closes.h"
#include "platform/ui/modal.h"
#include "platform/ui/multi_column_combo.h"
#include "platform/ui/progress_display.h"
#include "reports/engine/report_parameters.h"
#include "reports/engine/report_runner.h"
#include "reports/engine/report_state.h"
#include "reports/engine/report_work_db.h"
#include "settings/options_row.h"
#include "setup_lists/ui/invoice_messages_form.h"
#include "shell/ui/filters.h"
#include "shell/ui/form_helpers.h"
#include "shell/ui/main_window.h"
#include "shell/ui/menu_commands.h"
#include "shell/ui/pick_lists.h"
#include "shell/ui/window_catalog.h"
#include "shell/ui/window_keys.h"

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTableView>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace zt {

namespace {

constexpr int kSelectColumn = 1;
// Room left for the title bar and borders the window manager adds.
constexpr int kFrameAllowance = 40;

bool BillsSecondary(const GridRow &r)
{
    return r.flag(QStringLiteral("use_secondaryforbilling"))
        && !r.text(QStringLiteral("sec_lastname")).trimmed().isEmpty();
}

// A balance cell: two decimals, and a blank for nothing due.
QString BalanceCellText(const QVariant &stored)
{
    const QString text = EscrowText(stored);
    return text == QLatin1String("0.00") ? QString() : text;
}

// The 16 columns of the account list: the Select tick in the user's
// selection column, the account's billing contact and its five balances.
QList<GridColumn> InvoiceGridColumns(const QString &selectField)
{
    const auto col = [](const QString &caption, const QString &field, int width, Qt::Alignment align) {
        GridColumn c;
        c.caption = caption;
        c.field = field;
        c.widthTwips = width;
        c.cellAlign = align;
        return c;
    };
    const auto tick = [&](const QString &caption, const QString &field, int width) {
        GridColumn c = col(caption, field, width, Qt::AlignCenter);
        c.checkBox = true;
        return c;
    };
    QList<GridColumn> columns;
    columns << col(QString(), QString(), 150, Qt::AlignCenter);
    columns << tick(QStringLiteral("Select"), selectField, 600);
    GridColumn acctNo = col(QStringLiteral("Acct #"), QStringLiteral("acct_no"), 700, Qt::AlignCenter);
    acctNo.widest = WidestAccountNumberTexts();
    columns << acctNo;
    GridColumn last = col(QStringLiteral("Last Name"), QString(), 1600, Qt::AlignLeft);
    last.text = [](const GridRow &r) {
        return ProperCaseName(
            r.text(BillsSecondary(r) ? QStringLiteral("sec_lastname") : QStringLiteral("primary_lastname")));
    };
    columns << last;
    GridColumn first = col(QStringLiteral("First Name"), QString(), 1900, Qt::AlignLeft);
    first.text = [](const GridRow &r) {
        if (BillsSecondary(r))
            return JoinFirstNames(ProperCaseName(r.text(QStringLiteral("sec_firstname1"))),
                                  ProperCaseName(r.text(QStringLiteral("sec_firstname2"))));
        return AccountFirstNamesText(r);
    };
    columns << first;
    columns << tick(QStringLiteral("Inact"), QStringLiteral("is_inactive"), 500);
    columns << col(QStringLiteral("Facility"), QStringLiteral("facility_abbr"), 600, Qt::AlignCenter);
    GridColumn escrow = col(QStringLiteral("Escrow"), QStringLiteral("entryfee_escrow"), 700, Qt::AlignCenter);
    escrow.text = [](const GridRow &r) { return EscrowText(r.value(QStringLiteral("entryfee_escrow"))); };
    escrow.widest = {EscrowText(WidestShownAmount().raw())};
    columns << escrow;
    columns << tick(QStringLiteral("Email"), QStringLiteral("email_billing"), 500);
    GridColumn email = col(QStringLiteral("Email Address"), QString(), 1800, Qt::AlignLeft);
    email.text = [](const GridRow &r) { return BillingEmailText(r); };
    columns << email;
    for (int n = 1; n <= 5; ++n) {
        const QString abbr = GetInvoiceAbbr(n);
        const QString field = QStringLiteral("curbal_%1").arg(n);
        GridColumn bal = col(abbr.trimmed().isEmpty() ? QStringLiteral(" ") : GetInvoiceReportName(abbr), field, 900,
                             Qt::AlignCenter);
        bal.text = [field](const GridRow &r) { return BalanceCellText(r.value(field)); };
        bal.widest = escrow.widest;
        columns << bal;
    }
    columns << col(QString(), QString(), 45, Qt::AlignCenter);
    return columns;
}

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
    bool shown = false;
    TakenInvoiceNumbers numbered;
    RunHandler(context, [&] {
        // The numbers are taken before the statements are shown and go back
        // when the report cannot be shown.
        shown = ShowNumberedStatements(
            club, *reports::gRptDB,
            [&] {
                WriteInvoiceParameters(club);
                return reports::RunReport({.layoutPath = reports::ReportLayoutPath(QStringLiteral("ZTInvoiceMultiple")),
                                           .invoiceLineOrder = sortChoice});
            },
            &numbered);
    });
    reports::gInvAddressIndent = 0;
    // Only statements that were shown carry the invoice date.
    if (shown && !built.isEmpty()) {
        RunHandler(context, [&] { StampShownStatements(club, built, QDate::currentDate(), numbered); });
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

frmRptInvoices::frmRptInvoices(db::Database &club, QWidget *parent)
    : QDialog(parent), CloseOutBatch(kCloseOutBatchAccounts), m_club(club)
{
    setObjectName(QStringLiteral("frmRptInvoices"));
    setWindowTitle(QStringLiteral("Invoices"));
    m_sortOrder = kInvoiceNameOrder;
    m_selectField = SelectionColumn(gUserRow);
    m_loading = true;
    m_loadedOptions = InvoiceOptionFields();

    auto *top = new QVBoxLayout(this);

    // Tool row: Find, exit, the tick commands and the filters.
    auto *tools = new QHBoxLayout;
    const auto toolButton = [&](int index, const QString &text, const QString &tip) {
        QToolButton *b = MakeToolButton(nullptr, QStringLiteral("SSCTool_%1").arg(index), text, tip);
        tools->addWidget(b);
        return b;
    };
    connect(toolButton(4, QStringLiteral("Find"), QStringLiteral("Find")), &QToolButton::clicked, this,
            [this] { RunHandler(QStringLiteral("frmRptInvoices.SSCTool_Click"), [&] { Find(); }); });
    connect(toolButton(6, QStringLiteral("Exit"), QStringLiteral("Exit this Form")), &QToolButton::clicked, this,
            &QDialog::accept);
    tools->addSpacing(8);
    connect(AddButton(tools, QStringLiteral("cmdSelectAll_0"), QStringLiteral("Select All")), &QPushButton::clicked,
            this, [this] { setAllTicks(true); });
    connect(AddButton(tools, QStringLiteral("cmdSelectAll_1"), QStringLiteral("De-Select All")), &QPushButton::clicked,
            this, [this] { setAllTicks(false); });
    tools->addSpacing(8);
    tools->addWidget(new QLabel(QStringLiteral("Facility")));
    auto *facility = new ui::MultiColumnCombo;
    facility->setObjectName(ControlElementName(kFacilityCombo, 0));
    facility->setMinimumWidth(70);
    tools->addWidget(facility);
    const QString statusCaptions[3] = {QStringLiteral("Active Only"), QStringLiteral("Inactive Only"),
                                       QStringLiteral("Active && Inactive")};
    for (int i = 0; i < 3; ++i) {
        m_status[i] = new QRadioButton(statusCaptions[i]);
        m_status[i]->setObjectName(QStringLiteral("optAcctActive_%1").arg(i));
        tools->addWidget(m_status[i]);
    }
    // The window's other options sit in frames below it; these are a choice apart.
    ui::oneChoice(this, {m_status[0], m_status[1], m_status[2]});
    m_status[0]->setChecked(true);
    tools->addStretch();
    top->addLayout(tools);

    // The list is read once, in the order of the name column (Active Only,
    // Mail && Email, the facility chosen), on a thread of its own while the
    // rest of the window is built and shown; every tick is cleared on each
    // opening, on that thread right after the read, and the rows show their
    // ticks cleared. A clearing kept out by another workstation and passed
    // over leaves the list as read, its ticks as stored.
    RunHandler(QStringLiteral("frmRptInvoices.Form_Load"), [&] { LoadFacilityCombo(*this, 0, true); });
    m_model = new KeyedQueryModel(this);
    // A failure of the list is a guarded statement: Retry repeats it (a
    // failed reading reads the list again, its ticks cleared as at the
    // opening); Abandon closes the window, once the handler has returned.
    const auto runOrClose = [this](const QString &context, const std::function<void()> &step) {
        ErrorGuard guard(context);
        if (guard.step(step) == ErrorGuard::Outcome::Done)
            return true;
        if (guard.abandoned())
            closeSoon();
        return false;
    };
    m_model->setErrorHandling(runOrClose, QStringLiteral("frmRptInvoices.GetFamilies"),
                              QStringLiteral("frmRptInvoices.TDBGridFamily_RowColChange"));
    if (const std::optional<QString> order = InvoiceColumnOrder(3)) {
        m_sortOrder = *order;
        SetFamHeaderColor(3);
    }
    RunHandler(QStringLiteral("frmRptInvoices.GetFamilies"), [&] {
        m_model->setSourceInBackground(
            familySource(0, 2), QStringLiteral("frmRptInvoices.GetFamilies"),
            {[&club = m_club, field = m_selectField] { SetEveryTick(club, field, false); }, m_selectField, 0});
    });
    // A list that another workstation kept from being read, and that Retry
    // did not read, leaves the window nothing to show: it closes whatever
    // the answer, so that no command of it acts on, or tells of, a list
    // that is not there.
    connect(m_model, &KeyedQueryModel::settled, this, [this] {
        if (m_model->readFailed())
            closeSoon();
    });

    // Letter row.
    auto *letters = new QHBoxLayout;
    letters->setSpacing(1);
    for (int i = 0; i < 26; ++i) {
        auto *b = new QPushButton(QString(QChar(u'A' + i)));
        b->setObjectName(QStringLiteral("cmdLetter_%1").arg(i));
        b->setFocusPolicy(Qt::NoFocus);
        b->setMaximumWidth(28);
        letters->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, i] {
            RunHandler(QStringLiteral("frmRptInvoices.cmdLetter_Click"), [&] { cmdLetter_Click(i); });
        });
    }
    letters->addStretch();
    top->addLayout(letters);

    // The account list.
    m_grid = new QTableView;
    m_grid->setObjectName(QStringLiteral("TDBGridFamily"));
    m_grid->setItemDelegate(new TextCellDelegate(m_grid));
    m_grid->setModel(m_model);
    top->addWidget(m_grid, 1);

    // The tabs: the invoice options and commands, and the close-out.
    auto *tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("vsIndexTab"));
    auto *invoicePage = new QWidget;
    invoicePage->setObjectName(QStringLiteral("vsInvoice_0"));
    auto *invoiceLayout = new QGridLayout(invoicePage);
    auto *sortFrame = new QGroupBox(QStringLiteral("Sort"));
    auto *sortLayout = new QVBoxLayout(sortFrame);
    const QString sortCaptions[2] = {QStringLiteral("Invoice Code"), QStringLiteral("Posting Date")};
    for (int i = 0; i < 2; ++i) {
        m_sort[i] = new QRadioButton(sortCaptions[i]);
        m_sort[i]->setObjectName(QStringLiteral("optInvSort_%1").arg(i));
        sortLayout->addWidget(m_sort[i]);
        connect(m_sort[i], &QRadioButton::toggled, this, [i](bool on) {
            if (on)
                gInvSortOrder = qint16(i);
        });
    }
    const QString optionCaptions[5] = {QStringLiteral("Skip if Balance Due is Less Than or Equal To"),
                                       QStringLiteral("Skip if No Transactions and Balance Due is Zero"),
                                       QStringLiteral("Show Athlete Names on Invoice"),
                                       QStringLiteral("Include Message with Invoice"),
                                       QStringLiteral("Include Groups")};
    bool *const optionValues[5] = {&gInvSkipIfBalDueLessThan, &gInvSkipIfNoTrans, &gInvShowAthletes, &gInvInclMsg,
                                   &gInvShowAthleteGroups};
    for (int i = 0; i < 5; ++i) {
        m_option[i] = new QCheckBox(optionCaptions[i]);
        m_option[i]->setObjectName(QStringLiteral("chkInvoice_%1").arg(i));
        m_option[i]->setChecked(*optionValues[i]);
        bool *value = optionValues[i];
        connect(m_option[i], &QCheckBox::toggled, this, [value](bool on) { *value = on; });
    }
    (gInvSortOrder == 1 ? m_sort[1] : m_sort[0])->setChecked(true);
    auto *messageButtons = new QHBoxLayout;
    connect(AddButton(messageButtons, QStringLiteral("cmdSelectMessage"), QStringLiteral("Select Message")),
            &QPushButton::clicked, this, [this] { chooseMessage(false); });
    connect(AddButton(messageButtons, QStringLiteral("cmdSelectEmailMessage"), QStringLiteral("Select Email Message")),
            &QPushButton::clicked, this, [this] { chooseMessage(true); });
    messageButtons->addStretch();
    auto *checks = new QVBoxLayout;
    for (int i : {1, 2, 4, 3})
        checks->addWidget(m_option[i]);
    checks->addLayout(messageButtons);
    auto *methodFrame = new QGroupBox(QStringLiteral("Method"));
    auto *methodLayout = new QVBoxLayout(methodFrame);
    const QString methodCaptions[3] = {QStringLiteral("Mail Only"), QStringLiteral("Email Only"),
                                       QStringLiteral("Mail && Email")};
    for (int i = 0; i < 3; ++i) {
        m_method[i] = new QRadioButton(methodCaptions[i]);
        m_method[i]->setObjectName(QStringLiteral("optEmail_%1").arg(i));
        methodLayout->addWidget(m_method[i]);
    }
    m_method[2]->setChecked(true);
    auto *commands = new QVBoxLayout;
    connect(AddButton(commands, QStringLiteral("cmdPrint_0"), QStringLiteral("Create Report")), &QPushButton::clicked,
            this, [this] { CreateIinvoices(); });
    connect(AddButton(commands, QStringLiteral("cmdPrint_3"), QStringLiteral("&Email Invoices")), &QPushButton::clicked,
            this, [this] { CreateIinvoices(true); });
    connect(AddButton(commands, QStringLiteral("cmdPrint_1"), QStringLiteral("&Close")), &QPushButton::clicked, this,
            &QDialog::accept);
    commands->addStretch();
    auto *status = new QLabel;
    status->setObjectName(QStringLiteral("lblStatus"));
    status->setAlignment(Qt::AlignCenter);
    status->setStyleSheet(QStringLiteral("color: rgb(192, 0, 0);"));
    // In reading order, which is also the Tab order.
    invoiceLayout->addWidget(sortFrame, 0, 0, Qt::AlignTop);
    // The check boxes and the command buttons each read as one column.
    auto *checksColumn = new QWidget;
    checks->setContentsMargins(0, 0, 0, 0);
    checksColumn->setLayout(checks);
    invoiceLayout->addWidget(checksColumn, 0, 1);
    invoiceLayout->addWidget(methodFrame, 0, 2, Qt::AlignTop);
    auto *commandColumn = new QWidget;
    commands->setContentsMargins(0, 0, 0, 0);
    commandColumn->setLayout(commands);
    invoiceLayout->addWidget(commandColumn, 0, 3);
    invoiceLayout->addWidget(status, 1, 0, 1, 4);
    invoiceLayout->setColumnStretch(1, 1);
    tabs->addTab(invoicePage, QStringLiteral("&Invoices"));
    auto *closeOutPage = new QWidget;
    closeOutPage->setObjectName(QStringLiteral("vsInvoice_1"));
    auto *closeOutLayout = new QHBoxLayout(closeOutPage);
    connect(AddButton(closeOutLayout, QStringLiteral("cmdPrint_2"), QStringLiteral("Close-Out Selected Accounts")),
            &QPushButton::clicked, this, [this] { DoCloseOut(); });
    closeOutLayout->addStretch();
    tabs->addTab(closeOutPage, QStringLiteral("Invoice Close-&Out"));
    tabs->setCurrentIndex(0);
    top->addWidget(tabs);

    // Bottom row: the balance threshold, which the invoices and the close-out share.
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_option[0]);
    m_balance = new QLineEdit(QStringLiteral("0.00"));
    m_balance->setObjectName(QStringLiteral("txtInvoiceBal"));
    m_balance->setMaximumWidth(90);
    m_balance->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[ 0-9.\\-]*")), m_balance));
    connect(m_balance, &QLineEdit::editingFinished, this, [this] { normaliseThreshold(); });
    bottom->addWidget(m_balance);
    bottom->addStretch();
    top->addLayout(bottom);

    // Filters query the list again.
    for (QRadioButton *b : {m_status[0], m_status[1], m_status[2], m_method[0], m_method[1], m_method[2]})
        connect(b, &QRadioButton::clicked, this, [this] { GetFamilies(false); });
    connect(facility, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            GetFamilies(false);
    });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
        RunHandler(QStringLiteral("frmRptInvoices.TDBGridFamily_HeadClick"), [&] { FamilyHeaderClick(c); });
    });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { currentCellChanged(current); });

    InstallWindowKeys(this, [this] { accept(); });

    // As tall as the screen less 500 twips and the window's frame, a little left of the centre.
    const QRect screen =
        QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry() : QRect(0, 0, 1024, 768);
    resize(std::min(1000, std::max(640, screen.width() - 20)),
           std::max(480, screen.height() - TwipsToPixels(500) - kFrameAllowance));
    PlaceForm(*this, 0.3f, 0.5f);

    buildGrid();
    if (m_model->isReading())
        PaintWhenRead(*m_grid, m_model, &KeyedQueryModel::settled);
    m_loading = false;
    ui::setEnterButton(*this);
    // The list takes the keys as the window appears, once its rows are in.
    FocusList(*m_grid, [this] { m_model->showRead(); });
}

namespace {

// Holds back the keys and clicks a user gives the program while a window's
// list is read before the window shows: the keys are kept for the window's
// list, the clicks and the shortcuts (a command's key, an access key: any of
// them could start another command meanwhile) dropped. A box on screen (the
// read kept out) takes its own input. What was given while another
// workstation's lock kept the read waiting never gets here: the program's
// rule for input given during such waits has dropped it and said so, since
// the reading counts as a wait for the program's own worker.
class InputHeldBack final : public QObject
{
public:
    InputHeldBack() { qApp->installEventFilter(this); }
    ~InputHeldBack() override { qApp->removeEventFilter(this); }

    // Posts the keys held back to `to`, in the order they were typed.
    void giveKeysTo(QWidget &to)
    {
        for (const Key &k : std::as_const(m_keys))
            QCoreApplication::postEvent(&to, new QKeyEvent(k.type, k.key, k.modifiers, k.text, k.autoRepeat));
        m_keys.clear();
    }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (QApplication::activeModalWidget())
            return false;
        // A shortcut goes to the object that made it (a shortcut's own, an
        // action's), not always to a widget.
        if (event->type() == QEvent::Shortcut)
            return true;
        if (!receiver->isWidgetType())
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto *key = static_cast<QKeyEvent *>(event);
            m_keys.append({event->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat()});
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ShortcutOverride: return true;
        default: return false;
        }
    }

private:
    struct Key
    {
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        bool autoRepeat;
    };
    QList<Key> m_keys;
};

} // namespace

bool frmRptInvoices::LoadList()
{
    if (m_model->isReading() || m_model->isWriting()) {
        const QPointer<frmRptInvoices> alive(this);
        // The program stays painted while the list is read and its ticks
        // cleared; what the user types meanwhile goes to the list once the
        // window shows. A close from the window system (of the main window,
        // of the window that opened this one) waits until both are done and
        // what a lock kept out has been answered: the window shows only then,
        // whether the list waited for another workstation (the club held
        // whole) or only the clearing did (its write lock held), so that a
        // close given during either wait reaches the window it was given to.
        InputHeldBack heldBack;
        const ui::WaitHoldsCloses closesHeld;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Drawn meanwhile, so that its first paint once the rows are in is quick.
        DrawOffScreen(*this);
        {
            // The program waits for its worker here, as in a wait on its
            // thread: while the worker waits for another workstation's lock,
            // the keys, clicks and shortcuts given are dropped and the line
            // over the window says so, before they reach the filter above.
            const db::ToldWait waitingForTheList(db::WaitFor::OwnWorker);
            QEventLoop reading;
            connect(m_model, &KeyedQueryModel::settled, &reading, &QEventLoop::quit);
            connect(m_model, &KeyedQueryModel::writeSettled, &reading, &QEventLoop::quit);
            while (alive && (m_model->isReading() || m_model->isWriting()))
                reading.exec();
        }
        QApplication::restoreOverrideCursor();
        if (!alive)
            return false;
        // The clearing's failure, if any, is asked about here, before the
        // window shows.
        m_model->settle();
        if (!alive)
            return false;
        if (!m_model->readFailed())
            heldBack.giveKeysTo(*m_grid);
    }
    // An answer that abandoned the list closes the window: it is not shown.
    return !m_model->readFailed() && !m_closeQueued;
}

void frmRptInvoices::closeSoon()
{
    if (!std::exchange(m_closeQueued, true))
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

void frmRptInvoices::buildGrid()
{
    RunHandler(QStringLiteral("frmRptInvoices.ConfigureFamilyGrid"), [&] {
        m_model->setColumns(InvoiceGridColumns(m_selectField));
        m_grid->setFont(QFont(QStringLiteral("Arial"), 8));
        m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
        m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
        m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_grid->verticalHeader()->hide();
        m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
        m_grid->horizontalHeader()->setSectionsClickable(true);
        m_grid->horizontalHeader()->setHighlightSections(false);
        m_grid->setWordWrap(false);
        const QList<GridColumn> &columns = m_model->columns();
        SizeLayoutColumns(*m_grid, columns, 0, int(columns.size()));
        // The widths are the layout's; a heading wider than its column widens
        // it, and amounts show whole at their widest.
        WidenColumnsToHeadings(*m_grid);
        // The names and the e-mail address show whole, up to a width that
        // leaves the balances room (the list scrolls sideways to them).
        KeepColumnsWideEnough(*m_grid, {3, 4, 9}, 240);
    });
}

void frmRptInvoices::GetFamilies(bool clearTicks)
{
    const bool loading = m_loading;
    m_loading = true;
    // Each statement is retried by itself; Abandon closes the window.
    ErrorGuard guard(QStringLiteral("frmRptInvoices.GetFamilies"));
    if (clearTicks)
        guard.step([&] { SetEveryTick(m_club, m_selectField, false); });
    guard.step([&] {
        m_model->setSource(familySource(m_status[1]->isChecked()       ? 1
                                            : m_status[2]->isChecked() ? 2
                                                                       : 0,
                                        m_method[0]->isChecked()       ? 0
                                            : m_method[1]->isChecked() ? 1
                                                                       : 2));
    });
    m_loading = loading;
    if (guard.abandoned())
        closeSoon();
}

db::KeyedSource frmRptInvoices::familySource(int status, int method)
{
    m_familySql =
        InvoiceAccountQuery(AccountStatusFilter(status), BillingMethodFilter(method), FacilityFilterSql(*this, 0));
    KeyedQueryModel::Source source;
    source.db = &m_club;
    source.table = QStringLiteral("Family");
    source.keyField = QStringLiteral("family_no");
    source.keySql =
        QStringLiteral("SELECT family_no, primary_lastname FROM (%1) ORDER BY %2").arg(m_familySql.sql, m_sortOrder);
    source.params = m_familySql.params;
    source.rowSql = QStringLiteral("SELECT family_no, * FROM Family WHERE family_no IN (%1)");
    return source;
}

void frmRptInvoices::FamilyHeaderClick(int column)
{
    if (const std::optional<QString> order = InvoiceColumnOrder(column)) {
        m_sortOrder = *order;
        SetFamHeaderColor(column);
    }
    GetFamilies(false);
}

void frmRptInvoices::SetFamHeaderColor(int column)
{
    m_sortColumn = column;
    m_model->setHighlightedColumn(column);
}

void frmRptInvoices::currentCellChanged(const QModelIndex &current)
{
    if (m_busy || m_loading || !current.isValid() || current.column() != kSelectColumn || m_model->rowCount() == 0)
        return;
    RunHandler(QStringLiteral("frmRptInvoices.TDBGridFamily_RowColChange"), [&] {
        try {
            m_model->ToggleFlag(current.row(), kSelectColumn);
        } catch (...) {
            // The list goes on showing what is stored.
            m_model->refetch();
            throw;
        }
    });
    // Back to column 0, so a second click on the same cell flips the tick again.
    const bool loading = m_loading;
    m_loading = true;
    m_grid->setCurrentIndex(m_model->index(current.row(), 0));
    m_loading = loading;
}

void frmRptInvoices::selectRow(int row)
{
    if (row < 0)
        return;
    const bool loading = m_loading;
    m_loading = true;
    m_grid->setCurrentIndex(m_model->index(row, 0));
    m_grid->scrollTo(m_model->index(row, 0), QAbstractItemView::PositionAtTop);
    m_loading = loading;
}

namespace {

// Whether a primary last name sorts at or after `text`, as the list's
// search compares them (without regard to case); Null never does.
bool NameNotBefore(const QVariant &name, const QString &text)
{
    return !name.isNull() && QString::compare(name.toString(), text, Qt::CaseInsensitive) >= 0;
}

} // namespace

void frmRptInvoices::cmdLetter_Click(int index)
{
    // Every command acts on the whole list: one still being read is waited for.
    m_model->settle();
    const QString letter = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ").mid(index, 1);
    selectRow(m_model->findFirst([&](int r) { return NameNotBefore(m_model->searchValue(r, 0), letter); }));
}

void frmRptInvoices::Find()
{
    m_model->settle();
    if (m_model->rowCount() == 0) {
        ui::msgBox(QStringLiteral("No Accounts available."));
        return;
    }
    // A cancelled box searches with an empty answer. The answer is compared
    // in memory, so an apostrophe in it is just a character.
    const QString answer =
        ui::inputBox(QStringLiteral("Enter the Account Name to look for: "), ui::programTitle()).value_or(QString());
    selectRow(m_model->findFirst([&](int r) { return NameNotBefore(m_model->searchValue(r, 0), answer); }));
}

void frmRptInvoices::setAllTicks(bool on)
{
    m_model->settle();
    RunHandler(QStringLiteral("frmRptInvoices.cmdSelectAll_Click"), [&] { SetEveryTick(m_club, m_selectField, on); });
    m_model->refetch();
}

void frmRptInvoices::normaliseThreshold()
{
    m_balance->setText(FormatMoney(settings::LeadingAmount(m_balance->text())));
}

void frmRptInvoices::chooseMessage(bool forEmail)
{
    ShowInvoiceMessages(forEmail, this);
}

bool frmRptInvoices::SaveOptions()
{
    if (!gSysDB)
        return true;
    ErrorGuard guard(QStringLiteral("frmRptInvoices.SaveOptions"));
    guard.step([&] { SaveInvoiceOptions(*gSysDB, m_loadedOptions); });
    return !guard.abandoned();
}

void frmRptInvoices::done(int result)
{
    // Every close keeps the options, whichever way the window is closed.
    if (!m_saved) {
        m_saved = true;
        SaveOptions();
    }
    QDialog::done(result);
    // A list still being read (its ticks still being cleared) is settled at
    // once: a wait for another workstation's lock is cut short and said.
    m_model->stopReading();
}

QList<qint32> frmRptInvoices::tickedAccounts()
{
    m_model->settle();
    QList<qint32> ticked;
    m_ticksUnread = !RunHandler(QStringLiteral("frmRptInvoices.GetFamilies"), [&] {
        ticked = TickedInvoiceAccounts(m_club, m_familySql, m_selectField, m_sortOrder);
    });
    return ticked;
}

bool frmRptInvoices::checkTicks(const QList<qint32> &ticked)
{
    // Ticks that could not be read (another workstation holding the club):
    // the box has said so, and the command is not done; it is no choice of
    // the user's to be told about.
    if (m_ticksUnread)
        return false;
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

void frmRptInvoices::CreateIinvoices(bool forEmail)
{
    const QList<qint32> ticked = tickedAccounts();
    if (!checkTicks(ticked) || !reports::gRptDB)
        return;
    if (forEmail && gInvEmailMsgPtr == 0) {
        ui::msgBox(QStringLiteral("You must select an Invoice Email Message as your Favorite."));
        return;
    }
    m_busy = true;
    const InvoiceRestrictions restrictions{m_option[0]->isChecked(), settings::LeadingAmount(m_balance->text()),
                                           m_option[1]->isChecked()};
    const InvoiceRunResult run = CreateInvoiceStatements(m_club, *reports::gRptDB, ticked, restrictions, gInvSortOrder);
    for (int i = 0; i < run.missing.size(); ++i)
        ui::msgBox(QStringLiteral("Problem getting account information"));
    if (run.qualified == 0) {
        m_busy = false;
        ui::msgBox(QStringLiteral("None of the accounts selected meet the invoice restrictions."));
        m_model->refetch();
        return;
    }
    if (forEmail)
        EmailStatements(m_club, this);
    else
        PrintStatements(m_club, run.built, m_sort[1]->isChecked() ? 1 : 0,
                        QStringLiteral("frmRptInvoices.CreateIinvoices"));
    m_busy = false;
}

void frmRptInvoices::DoCloseOut()
{
    const QList<qint32> ticked = tickedAccounts();
    if (m_ticksUnread) {
        // Another workstation kept the ticks from being read and the box has
        // been answered: the close-out says it was not done, as when its
        // first batch is kept out.
        CloseOutResult notDone;
        notDone.notDone = true;
        ui::msgBox(CloseOutMessage(notDone));
        return;
    }
    if (!checkTicks(ticked))
        return;
    if (ui::msgBox(QStringLiteral("Are you sure you want to close-out accounts ?\n\n"
                                  "It is recommended that you create a backup before doing a Close-Out."),
                   ui::Buttons::YesNo, ui::Icon::Question)
        != ui::Button::Yes)
        return;
    m_busy = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CloseOutResult result;
    {
        // The wait strip is up from the start: a batch kept waiting by
        // another workstation's write waits inside the engine, where the
        // window cannot repaint. The prompter takes it down while a box is
        // shown.
        ui::ProgressDisplay strip(this, ui::ProgressDisplay::waitOnly(QStringLiteral("Closing out accounts...")));
        result = CloseOutAccounts(m_club, ticked, m_option[0]->isChecked(), settings::LeadingAmount(m_balance->text()),
                                  QDate::currentDate(), strip.progress(), CloseOutBatch);
    }
    QApplication::restoreOverrideCursor();
    m_busy = false;
    // What landed is said whatever the answer; abandoned in an error box,
    // the close-out then ends with the window.
    ui::msgBox(CloseOutMessage(result));
    m_model->refetch();
    // The rows on screen are read again as part of the close-out: a read
    // kept out by another workstation is asked about here, once, and the
    // rows show what they showed until it lands.
    if (!result.abandoned) {
        const int bottom = m_grid->rowAt(m_grid->viewport()->height() - 1);
        m_model->readRows(std::max(0, m_grid->rowAt(0)), bottom < 0 ? m_model->rowCount() - 1 : bottom);
    }
    commandRegistry().reportDataChanged({DataChange::Kind::Balances});
    if (result.abandoned)
        reject();
}

void OpenInvoicesWindow(QWidget *parent)
{
    if (!gDataDB)
        return;
    // On the heap and looked at through a guard: its list is read in an
    // event loop, and the window that opened it may go meanwhile.
    const QPointer<frmRptInvoices> window = new frmRptInvoices(*gDataDB, parent);
    // The list is read while the window is built; a window whose list was
    // kept out is not shown (nothing to act on).
    if (!window->LoadList()) {
        delete window.data();
        return;
    }
    ui::runOpenedModal(window);
}

void RegisterInvoiceCommands()
{
    commandRegistry().setHandler(CommandId::Invoices,
                                 [](const CommandContext &c) { OpenInvoicesWindow(c.parent ? c.parent : c.owner()); });
    // The account browser's print in its two transaction views: the current
    // account's statement, or its history report.
    commandRegistry().setHandler(CommandId::CreateInvoice, [](const CommandContext &c) {
        PrintAccountReport(c.account ? c.account : gCurAccount, kStatementInvoice);
    });
    commandRegistry().setHandler(CommandId::HistoryReport, [](const CommandContext &c) {
        PrintAccountReport(c.account ? c.account : gCurAccount, kStatementHistory);
    });
    registerWindow({.key = QStringLiteral("frmRptInvoices"),
                    .open = [](frmMDI &frame) -> QWidget * {
                        if (!gDataDB)
                            return nullptr;
                        return openedIfLoaded(new frmRptInvoices(*gDataDB, &frame), &frmRptInvoices::LoadList);
                    },
                    .list = QStringLiteral("TDBGridFamily")});
}

} // namespace zt
