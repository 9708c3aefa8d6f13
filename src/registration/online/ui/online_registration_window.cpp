/*
 * Lets the user log on to the registration service, choose products, download registrants into a
 * grid and import the ticked ones into the club database. One dialog shows three views, switched
 * by setView: log-in, product choice and registrant grid. productStep fetches and lists the
 * products, registrationsStep then adds a product's rows to m_run, and showRegistrantView displays
 * them. m_run is shared by the download, the grid model, the tick buttons, the report and the
 * import. productStep has to succeed first, since it stores the log-in and the product list that
 * the later steps read.
 */
#include "registration/online/ui/online_registration_window.h"

#include "core/connections.h"
#include "core/error_guard.h"
#include "core/session_state.h"
#include "core/widest_values.h"
#include "platform/grid/column_fit.h"
#include "platform/grid/list_focus.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/date_box.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/multi_column_combo.h"
#include "platform/ui/progress_display.h"
#include "platform/ui/wait_cursor.h"
#include "registration/online/registrant_import.h"
#include "registration/online/registration_report.h"
#include "registration/online/ui/registrant_grid_model.h"
#include "reports/engine/report_parameters.h"
#include "reports/engine/report_runner.h"
#include "reports/engine/report_work_db.h"
#include "settings/secret_store.h"
#include "shell/code_lists.h"
#include "shell/ui/form_helpers.h"
#include "shell/ui/menu_commands.h"
#include "shell/ui/pick_lists.h"

#include <algorithm>
#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QSaveFile>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace zt::online {

namespace {

// Names the dialog and prefixes the handler names given to RunHandler.
// online_registration_commands.cpp registers the window under the same text, so a change belongs
// in both places.
const QString kWindow = QStringLiteral("frmOnlineRegistrationActive");

// Twips of the specified sizes in pixels of this screen.
int px(int twips)
{
    // A twip is 1/1440 inch, and the factor assumes 96 pixels to the inch. Multiplying first keeps
    // the precision that an early integer division would lose: 10450 twips give 1003200 / 1440 =
    // 696 pixels, the fraction dropped.
    return twips * 96 / 1440;
}

QPushButton *button(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false); // Enter belongs to the window (see handleKey)
    return b;
}

QLabel *label(const QString &name, const QString &caption, QWidget *parent)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(name);
    return l;
}

// The service reads dates in the United States form, whatever this
// workstation's regional settings are.
const QLocale &serviceLocale()
{
    static const QLocale us(QLocale::English, QLocale::UnitedStates);
    return us;
}

} // namespace

frmOnlineRegistrationActive::frmOnlineRegistrationActive(std::unique_ptr<RegistrationDownloads> downloads,
                                                         QWidget *parent, const QString &settingsFile)
    : QDialog(parent),
      m_downloads(std::move(downloads)),
      m_settingsFile(settingsFile),
      m_settings(LoadServiceSettings(settingsFile))
{
    setObjectName(kWindow);
    setWindowTitle(QStringLiteral("Team Registration Online"));
    setWindowFlags(windowFlags() & ~Qt::WindowMinimizeButtonHint & ~Qt::WindowContextHelpButtonHint);
    // The downloaded files hold names, addresses and medical data: they live
    // in a private folder that goes when the window closes.
    m_work = std::make_unique<DownloadFolder>();
    // Has to come before the rest of the constructor: the facility list, the dates, setView and
    // the event filter loop all use controls created here.
    buildControls();

    m_run.RegRowCount = 0;
    RunHandler(kWindow + QStringLiteral(".Form_Load"), [&] { LoadFacilityCombo(*this, 0, false); });
    m_facility->setDisplayColumn(1); // the facility's name; its code is the value
    m_ussBody = gRegBody == QLatin1String("USS");
    m_start->setDate(QDate::currentDate().addMonths(-1));
    m_end->setDate(QDate::currentDate());
    if (gSysDB)
        RunHandler(kWindow + QStringLiteral(".Form_Activate"), [&] { m_lookups = LoadRegionLookups(*gSysDB); });
    setView(View::LogIn);

    // The last log-in: the user name from the settings, its password from the keyring.
    m_address->setText(m_settings.baseAddress);
    m_namespace->setText(m_settings.namespaceUri);
    m_user->setText(m_settings.userName);
    // secretKey is built from the stored address and user name, so it is of use only once
    // m_settings is loaded; without a user name there is no password to look for. A missing entry
    // leaves the box empty.
    if (!m_settings.userName.isEmpty())
        m_password->setText(secretStore().read(secretKey()).value_or(QString()));

    // findChildren reaches only the controls that exist now, so a control added later would not
    // pass its keys through eventFilter unless the filter is installed on it too.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    ui::setEnterButton(*this);
}

frmOnlineRegistrationActive::~frmOnlineRegistrationActive() = default;

QString frmOnlineRegistrationActive::workFolder() const
{
    return m_work->path();
}

// Builds both panels once, with the controls of all three views; setView then only shows and hides
// them. The registered groups' frame is a grid of numbered rows, so its controls can be created in
// any order: user, password and dates in rows 0 to 3, the product caption and list in rows 4 to 6,
// the service boxes in rows 9 and 10.
void frmOnlineRegistrationActive::buildControls()
{
    auto *outer = new QVBoxLayout(this);

    // The log-in and product panel: the frame of the registered groups (log-in,
    // dates, products) beside the frame of the demonstration run.
    m_top = new QFrame(this);
    m_top->setObjectName(QStringLiteral("sspTop"));
    m_top->setFrameShape(QFrame::StyledPanel);
    auto *topLayout = new QVBoxLayout(m_top);
    auto *frames = new QHBoxLayout;
    auto *groupsFrame = new QGroupBox(QStringLiteral("Registered Groups"), m_top);
    groupsFrame->setObjectName(QStringLiteral("SSFrame1"));
    auto *top = new QGridLayout(groupsFrame);
    m_userLabel = label(ControlElementName(QStringLiteral("lblLogin"), 0), QStringLiteral("User Name:"), groupsFrame);
    m_user = new QLineEdit(groupsFrame);
    m_user->setObjectName(QStringLiteral("txtUserName"));
    m_user->setMaxLength(40);
    FitBoxToText(*m_user);
    m_passwordLabel =
        label(ControlElementName(QStringLiteral("lblLogin"), 1), QStringLiteral("Password:"), groupsFrame);
    m_password = new QLineEdit(groupsFrame);
    m_password->setObjectName(QStringLiteral("txtPassword"));
    m_password->setMaxLength(40);
    FitBoxToText(*m_password);
    m_password->setEchoMode(QLineEdit::Password);
    m_userLabel->setBuddy(m_user);
    m_passwordLabel->setBuddy(m_password);
    auto serviceBox = [&](const QString &name, const QString &caption, int row) {
        QLabel *l = label(name.startsWith(QLatin1String("txtServiceAddress")) ? QStringLiteral("lblServiceAddress")
                                                                              : QStringLiteral("lblNamespace"),
                          caption, groupsFrame);
        auto *box = new QLineEdit(groupsFrame);
        box->setObjectName(name);
        box->setMaxLength(80);
        // An address scrolls in its box: about half of the longest shows.
        FitBoxToText(*box, 40);
        l->setBuddy(box);
        top->addWidget(l, row, 0);
        top->addWidget(box, row, 1, 1, 3);
        return box;
    };
    m_address = serviceBox(QStringLiteral("txtServiceAddress"), QStringLiteral("Service &Address:"), 9);
    m_namespace = serviceBox(QStringLiteral("txtNamespace"), QStringLiteral("&Namespace:"), 10);
    top->addWidget(m_userLabel, 0, 0);
    top->addWidget(m_user, 0, 1, 1, 3);
    top->addWidget(m_passwordLabel, 1, 0);
    top->addWidget(m_password, 1, 1, 1, 3);

    auto dateBox = [&](int i, const QString &caption, int row) {
        QLabel *l = label(ControlElementName(QStringLiteral("Label1"), i), caption, groupsFrame);
        auto *d = new ui::DateBox(QDate(1990, 1, 1), QDate(2099, 12, 31), groupsFrame);
        d->setObjectName(ControlElementName(QStringLiteral("RegDate"), i));
        l->setBuddy(d);
        top->addWidget(l, row, 0);
        top->addWidget(d, row, 1);
        return d;
    };
    m_start = dateBox(0, QStringLiteral("Start Date"), 2);
    m_end = dateBox(1, QStringLiteral("End Date"), 3);

    auto *demo = new QGroupBox(QStringLiteral("Team Registration Online Demo"), m_top);
    demo->setObjectName(QStringLiteral("SSFrame2"));
    auto *demoLayout = new QVBoxLayout(demo);
    m_demoButton =
        button(QStringLiteral("cmdDemo"), QStringLiteral("Download Team Registration Online Demo Swimmers"), demo);
    demoLayout->addWidget(m_demoButton);
    demoLayout->addStretch();

    m_list = label(QStringLiteral("lblList"), QString(), groupsFrame);
    m_list->setWordWrap(true);
    m_list->setStyleSheet(QStringLiteral("color: rgb(128, 0, 0);"));
    top->addWidget(m_list, 4, 0, 1, 4);
    m_events = new QListWidget(groupsFrame);
    m_events->setObjectName(QStringLiteral("lstEvents"));
    top->addWidget(m_events, 5, 0, 2, 3);
    m_selectAll =
        button(ControlElementName(QStringLiteral("cmdClearProducts"), 1), QStringLiteral("Select All"), groupsFrame);
    m_clearAll =
        button(ControlElementName(QStringLiteral("cmdClearProducts"), 0), QStringLiteral("Clear All "), groupsFrame);
    top->addWidget(m_selectAll, 5, 3);
    top->addWidget(m_clearAll, 6, 3, Qt::AlignTop);
    top->setColumnStretch(1, 1);
    top->setColumnStretch(2, 1);
    frames->addWidget(groupsFrame, 3);
    frames->addWidget(demo, 1);
    topLayout->addLayout(frames);

    m_info = label(QStringLiteral("SSPInfo"), QString(), m_top);
    m_info->setFrameShape(QFrame::Panel);
    m_info->setAlignment(Qt::AlignCenter);
    topLayout->addWidget(m_info);

    auto *buttons = new QHBoxLayout;
    m_downloadOnline = button(ControlElementName(QStringLiteral("cmdDownload"), 1),
                              QStringLiteral("Download Team Registration &Online"), m_top);
    m_download = button(ControlElementName(QStringLiteral("cmdDownload"), 0),
                        QStringLiteral("Download Team &Registration"), m_top);
    m_cancel0 = button(ControlElementName(QStringLiteral("cmdCancel"), 0), QStringLiteral("&Cancel"), m_top);
    buttons->addStretch();
    buttons->addWidget(m_downloadOnline);
    buttons->addWidget(m_download);
    buttons->addWidget(m_cancel0);
    buttons->addStretch();
    topLayout->addLayout(buttons);
    outer->addWidget(m_top);

    // The registrant grid and its buttons.
    m_grid = new QFrame(this);
    m_grid->setObjectName(QStringLiteral("vsTop"));
    auto *grid = new QVBoxLayout(m_grid);
    grid->setContentsMargins(0, 0, 0, 0);
    m_caption = label(QStringLiteral("lblGridCaption"), QString(), m_grid);
    m_caption->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255); font-weight: bold;"));
    m_caption->setAlignment(Qt::AlignCenter);
    grid->addWidget(m_caption);
    m_table = new QTableView(m_grid);
    m_table->setObjectName(QStringLiteral("TDBGridReg"));
    m_model = new RegistrantGridModel(m_run, this);
    m_table->setModel(m_model);
    m_table->verticalHeader()->setVisible(false);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_table->setStyleSheet(QStringLiteral("QTableView { gridline-color: rgb(64, 64, 64); }"));
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->horizontalHeader()->setSectionsClickable(true);
    // The specified widths, widened where a heading would not fit this screen's font.
    const QFontMetrics heading(m_table->horizontalHeader()->font());
    // A column takes the larger of its specified width and its heading plus two average characters
    // and 8 pixels. For 900 twips (60 pixels) and a heading 70 pixels wide with 7-pixel
    // characters, that is 70 + 14 + 8 = 92 pixels.
    for (int c = 0; c <= kGridLastColumn; ++c) {
        const QString caption = m_model->headerData(c, Qt::Horizontal).toString();
        m_table->setColumnWidth(c,
                                qMax(px(RegistrantGridModel::columnTwips(c)),
                                     heading.horizontalAdvance(caption) + 2 * heading.averageCharWidth() + 8));
    }
    m_table->horizontalHeader()->setStretchLastSection(false);
    grid->addWidget(m_table, 1);
    auto *clears = new QHBoxLayout;
    const QString clearCaptions[3] = {QStringLiteral("Clear All Import Boxes"),
                                      QStringLiteral("Select All Import Boxes"),
                                      QStringLiteral("Clear Import Boxes for Existing Athletes")};
    for (int i = 0; i < 3; ++i) {
        m_clear[i] = button(ControlElementName(QStringLiteral("cmdClear"), i), clearCaptions[i], m_grid);
        clears->addWidget(m_clear[i]);
    }
    m_print = button(QStringLiteral("cmdPrint"), QStringLiteral("Create Re&port"), m_grid);
    clears->addWidget(m_print);
    grid->addLayout(clears);
    auto *import = new QHBoxLayout;
    m_facilityLabel = label(ControlElementName(QStringLiteral("lblFilter"), 0),
                            QStringLiteral("Assign New Athletes to &Facility"), m_grid);
    m_facility = new ui::MultiColumnCombo(m_grid);
    m_facility->setObjectName(ControlElementName(QStringLiteral("cboFacility"), 0));
    m_facility->setMinimumWidth(160);
    m_facilityLabel->setBuddy(m_facility);
    m_ok = button(QStringLiteral("OKButton"), QStringLiteral("&Import Selected Athletes"), m_grid);
    m_cancelButton = button(QStringLiteral("CancelButton"), QStringLiteral("Cancel"), m_grid);
    import->addWidget(m_facilityLabel);
    import->addWidget(m_facility);
    import->addStretch();
    import->addWidget(m_ok);
    import->addWidget(m_cancelButton);
    import->addStretch(0); // centres "Close" once the import controls are gone
    m_importRow = import;
    grid->addLayout(import);
    outer->addWidget(m_grid, 1);

    connect(m_downloadOnline, &QPushButton::clicked, this, [this] { cmdDownload_Click(1); });
    connect(m_download, &QPushButton::clicked, this, [this] { cmdDownload_Click(0); });
    connect(m_demoButton, &QPushButton::clicked, this, [this] { cmdDemo_Click(); });
    connect(m_cancel0, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_selectAll, &QPushButton::clicked, this, [this] { cmdClearProducts_Click(1); });
    connect(m_clearAll, &QPushButton::clicked, this, [this] { cmdClearProducts_Click(0); });
    for (int i = 0; i < 3; ++i)
        connect(m_clear[i], &QPushButton::clicked, this, [this, i] { cmdClear_Click(i); });
    connect(m_print, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int c) { TDBGridReg_HeaderClick(c); });
    // One click on an "Import" cell flips its tick once.
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (index.column() == GridImport)
            m_model->flipImport(index.row());
    });

    // Each call places its second control right after its first, so the pairs form one chain; a
    // control put in between needs a call to each of its neighbours.
    setTabOrder(m_user, m_password);
    setTabOrder(m_password, m_start);
    setTabOrder(m_start, m_end);
    // The registered groups' frame top to bottom, then the demonstration's frame beside it.
    setTabOrder(m_end, m_events);
    setTabOrder(m_events, m_selectAll);
    setTabOrder(m_selectAll, m_clearAll);
    setTabOrder(m_clearAll, m_address);
    setTabOrder(m_address, m_namespace);
    setTabOrder(m_namespace, m_demoButton);
    setTabOrder(m_demoButton, m_downloadOnline);
    setTabOrder(m_downloadOnline, m_download);
    setTabOrder(m_download, m_cancel0);
}

// Sets the visible controls and the window size for a view; it does not fetch or fill anything.
// ProductChoice keeps the user, password and date boxes of the log-in panel on show, so only the
// parts that differ are switched.
void frmOnlineRegistrationActive::setView(View v)
{
    m_view = v;
    const bool registrants = v == View::Registrants;
    m_top->setVisible(!registrants);
    m_grid->setVisible(registrants);
    const bool products = v == View::ProductChoice;
    m_events->setVisible(products);
    m_list->setVisible(products);
    m_selectAll->setVisible(products);
    m_clearAll->setVisible(products);
    m_downloadOnline->setVisible(v == View::LogIn);
    // The log-in's labels go with the log-in: a failed one leaves the user
    // in the log-in view to type again.
    m_userLabel->setVisible(v == View::LogIn);
    m_passwordLabel->setVisible(v == View::LogIn);
    m_download->setVisible(products);
    m_info->setVisible(false);
    if (registrants) {
        // The window is at least 696 pixels wide and grows with the columns. Columns totalling 800
        // pixels, a table frame of 1 pixel a side and a 16-pixel scroll bar ask for 800 + 2 + 16 +
        // 40 = 858.
        int columns = 0;
        for (int c = 0; c <= kGridLastColumn; ++c)
            columns += m_table->columnWidth(c);
        const int frame = m_table->frameWidth() * 2 + m_table->verticalScrollBar()->sizeHint().width() + 40;
        resize(std::max({px(10450), columns + frame, sizeHint().width()}), px(8400));
    } else
        resize(qMax(px(10335), sizeHint().width()), qMax(px(5050), sizeHint().height()));
}

// Checks what both download buttons need and stops at the first problem. The five-character
// minimum counts the trimmed text, so four letters with blanks around them are refused, but the
// log-in itself is passed on as typed. The dates are compared only once both are known to be
// valid, and equal dates pass.
bool frmOnlineRegistrationActive::entryChecks()
{
    if (m_user->text().trimmed().size() < 5) {
        ui::msgBox(QStringLiteral("You must enter a valid User ID"));
        m_user->setFocus();
        return false;
    }
    if (m_password->text().trimmed().size() < 5) {
        ui::msgBox(QStringLiteral("You must enter a valid Password"));
        m_password->setFocus();
        return false;
    }
    if (!m_start->date().isValid() || !m_end->date().isValid()) {
        ui::msgBox(QStringLiteral("You must enter a valid Start Date and End Date"));
        return false;
    }
    if (m_end->date() < m_start->date()) {
        ui::msgBox(QStringLiteral("The End Date can not be older than the Start Date"));
        m_start->setFocus();
        return false;
    }
    return true;
}

QString frmOnlineRegistrationActive::startDateText() const
{
    return ServiceStartDateText(m_start->date());
}

QString frmOnlineRegistrationActive::endDateText() const
{
    return ServiceEndDateText(m_end->date());
}

StepOutcome frmOnlineRegistrationActive::runStep(const std::function<StepOutcome()> &step)
{
    // A step that takes a while shows its progress and can be cancelled;
    // its window is gone when the step ends, before any message about it.
    ui::ProgressDisplay progress(this, windowTitle(), QStringLiteral("Waiting for the registration service..."));
    m_downloads->setProgress(progress.progress());
    // Locals are destroyed in reverse order, so the downloads object lets go of the progress
    // callback before the ProgressDisplay behind it is gone, also when step() throws.
    const auto detach = qScopeGuard([this] { m_downloads->setProgress({}); });
    ui::WaitCursor wait;
    return step();
}

// Uses m_settings as it stands at the moment of the call. The address and user name just used
// therefore have to be in m_settings before a password is written, or it is filed under the former
// ones.
QString frmOnlineRegistrationActive::secretKey() const
{
    return OnlineServiceSecretKey(gDBPath, m_settings.baseAddress, m_settings.userName);
}

void frmOnlineRegistrationActive::applyServiceBoxes()
{
    m_settings.baseAddress = m_address->text().trimmed();
    m_settings.namespaceUri = m_namespace->text().trimmed();
    m_downloads->setService(m_settings);
    // Where the service is stays as typed for the next opening, whether
    // the log-in works or not: a failed log-in is often a wrong password,
    // and the user should not have to type the address again.
    ServiceSettings stored = LoadServiceSettings(m_settingsFile);
    // The file was read afresh and only its two service fields are changed, so the saved user name
    // stays as it is until a log-in succeeds. Nothing is written when both fields are unchanged.
    if (stored.baseAddress != m_settings.baseAddress || stored.namespaceUri != m_settings.namespaceUri) {
        stored.baseAddress = m_settings.baseAddress;
        stored.namespaceUri = m_settings.namespaceUri;
        RunHandler(kWindow + QStringLiteral(".SaveLogIn"), [&] { SaveServiceSettings(stored, m_settingsFile); });
    }
}

// Downloads the product file, parses it and fills the tick list. True means that m_products and
// m_events match row for row, which cmdDownload_Click relies on when it uses a ticked row as an
// index into m_products. The log-in button, the demonstration and the window check's sample all
// pass through here; changing the view is left to them.
bool frmOnlineRegistrationActive::productStep(const LogIn &login)
{
    applyServiceBoxes();
    // Kept for registrationsStep, so the registrants are asked for with the log-in that listed the
    // products, even if the boxes are edited in between.
    m_downloadLogin = login;
    const StepOutcome outcome = runStep([&] { return m_downloads->products(login, m_work->productsFile()); });
    if (!outcome.ok) {
        if (!outcome.cancelled && !outcome.message.isEmpty())
            ui::msgBox(outcome.message);
        return false;
    }
    // The file is parsed into a local list, so one that cannot be read leaves m_products and the
    // tick list as they were, still matching each other.
    QList<Product> products;
    QString message;
    m_info->setText(QStringLiteral("Processing Team Registration Information"));
    m_info->show();
    // The parsing runs on this thread and holds up the event loop, so repaint() draws the notice
    // at once; a queued update would come only after the notice is hidden again.
    m_info->repaint();
    const bool listed = ParseProductFile(m_work->productsFile(), &products, &message);
    m_info->hide();
    if (!listed) {
        ui::msgBox(message);
        return false;
    }
    m_products = products;
    m_events->clear();
    for (const Product &p : m_products) {
        auto *item = new QListWidgetItem(p.name, m_events);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    m_list->setText(ProductListCaption(m_products.size()).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    return true;
}

// Downloads one product's registrants for the dates in the boxes and adds them to m_run. The
// return value tells whether the step ran, gotRows whether it brought anything, and isEmpty helps
// the caller choose its message when it did not. When the download itself fails, both flags keep
// what the caller put in, so callers start them at false.
bool frmOnlineRegistrationActive::registrationsStep(const QString &product, bool &gotRows, bool &isEmpty)
{
    const QString path = m_work->registrationsFile();
    const StepOutcome outcome = runStep(
        [&] { return m_downloads->registrations(m_downloadLogin, startDateText(), endDateText(), product, path); });
    if (!outcome.ok) {
        if (!outcome.cancelled && !outcome.message.isEmpty())
            ui::msgBox(outcome.message);
        return false;
    }
    m_info->setText(QStringLiteral("Processing Team Registration Online  Information"));
    m_info->show();
    m_info->repaint();
    // m_run collects the rows of several products, so this product's share shows only as a rise in
    // the count: from 40 to 55 gotRows becomes true, from 40 to 40 it is false.
    const qint32 before = m_run.RegRowCount;
    isEmpty = false;
    // The club's athletes are read to mark those it holds already: a read
    // kept out adds no row, and the box has said that the list was not read
    // (not that the file was empty or of another kind).
    const bool read = RunHandler(kWindow + QStringLiteral(".ParseXMLFileActive"), [&] {
        ui::WaitCursor wait;
        ParseXMLFileActive(m_run, path, m_lookups, gDataDB.get(), isEmpty);
    });
    m_info->hide();
    gotRows = m_run.RegRowCount > before;
    return read;
}

// Button 1 logs in and lists the products; button 0, on show only in the product choice view,
// downloads the registrants of each ticked product. Both go through entryChecks first. The views
// are changed here, after the steps have succeeded.
void frmOnlineRegistrationActive::cmdDownload_Click(int index)
{
    if (!entryChecks())
        return;
    if (index == 1) {
        if (productStep(LogIn{m_user->text(), m_password->text()})) {
            // Kept for the next opening: the user name in the settings, the
            // password in the keyring (never in a file or the club database).
            m_settings.userName = m_user->text();
            // secretKey reads the user name from m_settings, which is why that was set first. The
            // settings are saved before the password in one handler, so an exception from the
            // first leaves the keyring untouched.
            RunHandler(kWindow + QStringLiteral(".SaveLogIn"), [&] {
                SaveServiceSettings(m_settings, m_settingsFile);
                secretStore().write(secretKey(), m_password->text());
            });
            setView(View::ProductChoice);
        }
        return;
    }
    QList<int> ticked;
    for (int i = 0; i < m_events->count(); ++i)
        if (m_events->item(i)->checkState() == Qt::Checked)
            ticked.append(i);
    if (ticked.isEmpty()) {
        ui::msgBox(QStringLiteral("Please select a product"));
        return;
    }
    bool any = false;
    // A product without rows gets its own message and the loop goes on, so one empty product does
    // not hide the registrants of the others. Three products bringing 12, 0 and 5 rows give one
    // message, and then the grid with 17 more rows.
    for (int i : ticked) {
        bool gotRows = false, isEmpty = false;
        if (!registrationsStep(m_products.value(i).number, gotRows, isEmpty))
            return;
        if (gotRows) {
            any = true;
            continue;
        }
        ui::msgBox((isEmpty ? QStringLiteral("No athletes returned for selected date range.")
                            : QStringLiteral("This is not a Ombrel Product file and can not be imported into "
                                             "Zentally."))
                   + QStringLiteral("\r\r") + m_products.value(i).name);
    }
    if (any)
        showRegistrantView();
    else
        ui::msgBox(QStringLiteral("No registrations returned for selected date ranges."));
}

// Logs in with what DemoLogIn returns instead of the boxes and takes the first product without
// showing the choice. The date boxes are set after the products are listed and before
// registrationsStep, which reads its range from them; entryChecks is not called, as the user name,
// password and dates do not come from the user. On an empty list, value(0) gives a default Product
// instead of failing.
void frmOnlineRegistrationActive::cmdDemo_Click()
{
    m_demo = true;
    QString problem;
    const std::optional<LogIn> demo = DemoLogIn(&problem);
    if (!demo)
        ui::msgBox(problem);
    else if (productStep(*demo)) {
        m_start->setDate(QDate(2007, 8, 20));
        m_end->setDate(QDate::currentDate());
        bool gotRows = false, isEmpty = false;
        if (registrationsStep(m_products.value(0).number, gotRows, isEmpty) && gotRows)
            showRegistrantView();
    }
    // The download buttons always log on with what the user typed.
    m_demo = false;
}

// Takes the same path as a real download, with an empty log-in and whatever downloads object the
// constructor was given. The || chain stops at the first step that fails, so registrationsStep
// never runs without a product list. False means that the grid view was not opened.
bool frmOnlineRegistrationActive::ShowSampleRegistrants()
{
    bool gotRows = false, isEmpty = false;
    if (!productStep(LogIn{}) || !registrationsStep(m_products.value(0).number, gotRows, isEmpty) || !gotRows)
        return false;
    showRegistrantView();
    return true;
}

void frmOnlineRegistrationActive::cmdClearProducts_Click(int index)
{
    for (int i = 0; i < m_events->count(); ++i)
        m_events->item(i)->setCheckState(index == 1 ? Qt::Checked : Qt::Unchecked);
}

void frmOnlineRegistrationActive::showRegistrantView()
{
    // Month names in the caption come out in English whatever the workstation's language, as in
    // Aug-20-2007.
    const QLocale us = serviceLocale();
    m_caption->setText(QStringLiteral("Athletes Downloaded from Team Registration Online for ")
                       + us.toString(m_start->date(), QStringLiteral("MMM-dd-yyyy")) + QStringLiteral(" through ")
                       + us.toString(m_end->date(), QStringLiteral("MMM-dd-yyyy")));
    // The names are measured through the model, so it has to show the downloaded rows before the
    // columns are widened.
    m_model->reload();
    // The name columns widen to the longest names on show and the birth date
    // to the locale's longest date, so that none is cut.
    for (int c : {int(GridLastName), int(GridFirstName), int(GridPrefName)}) {
        QStringList names;
        for (int r = 0; r < m_model->rowCount(); ++r)
            names << m_model->index(r, c).data().toString();
        WidenColumnFor(*m_table, c, names);
    }
    WidenColumnFor(*m_table, GridBirthDate, WidestDateTexts());
    // The view sizes the window to the columns as widened, so that the
    // "Exist" ticks at the right stay in sight.
    setView(View::Registrants);
    TDBGridReg_HeaderClick(GridLastName);
    FocusList(*m_table);
}

// Sorts m_run by one of four columns; a click on another heading does nothing. Only the birth date
// alternates: the first click gives ASC, the next DESC, then ASC again. Its direction is
// remembered across other sorts, so clicking birth date, last name and birth date ends in DESC.
// showRegistrantView calls this as well, for the opening order.
void frmOnlineRegistrationActive::TDBGridReg_HeaderClick(int column)
{
    if (column != GridLastName && column != GridGen && column != GridBirthDate && column != GridFacility)
        return;
    bool descending = false;
    if (column == GridBirthDate) {
        m_birthSortOrder = m_birthSortOrder.isEmpty() || m_birthSortOrder == QLatin1String("DESC")
            ? QStringLiteral("ASC")
            : QStringLiteral("DESC");
        descending = m_birthSortOrder == QLatin1String("DESC");
    }
    SortRegistrants(m_run, column, descending);
    m_model->reload();
    m_model->SetHeaderColor(column);
}

// Index 0 unticks every row, 1 ticks every row, and 2 unticks only the rows marked as existing,
// leaving the other ticks as the user set them. The values go straight into m_run, past the model,
// so reload() has to follow.
void frmOnlineRegistrationActive::cmdClear_Click(int index)
{
    for (int r = 0; r < m_run.RegRowCount; ++r) {
        if (index == 0)
            m_run.RegGridArray.setValue(r, GridImport, false);
        else if (index == 1)
            m_run.RegGridArray.setValue(r, GridImport, true);
        else if (m_run.RegGridArray.value(r, GridExist).toBool())
            m_run.RegGridArray.setValue(r, GridImport, false);
    }
    m_model->reload();
}

void frmOnlineRegistrationActive::cmdPrint_Click()
{
    ErrorGuard guard(QStringLiteral("basReport.OnlineRegistrationReport"));
    guard.step([&] {
        // Both databases are dereferenced just below; a missing one is raised as an error inside
        // the step, so that the guard deals with it.
        if (!gDataDB || !reports::gRptDB)
            throw NumberedError(91, QStringLiteral("The club or report database is not open."));
        FillOnlineRegistrationReport(*gDataDB, *reports::gRptDB, m_run);
    });
    // After the fill either flag stops the report, while after the parameter step only abandoned()
    // does.
    if (guard.abandoned() || guard.failed())
        return;
    QString teamLine;
    guard.step([&] {
        reports::gSetReportParameters(kOnlineReportTitle, OnlineReportSortBy(), teamLine, QString(), QString(),
                                      QString(), false, false, 0, false, false);
    });
    if (guard.abandoned())
        return;
    reports::RunReport({.layoutPath = reports::ReportLayoutPath(kOnlineReportLayout), .title = kOnlineReportTitle});
}

void frmOnlineRegistrationActive::OKButton_Click()
{
    const QString facility = m_facility->value().trimmed();
    if (facility.isEmpty()) {
        ui::msgBox(QString::fromLatin1(kNoFacilityMessage));
        return;
    }
    // Report-only users can open this window from the menu bar, so the refusal has to come here,
    // before anything is written.
    if (!MayImportOnline()) {
        ui::msgBox(QString::fromLatin1(kImportReportOnlyRefusal));
        return;
    }
    OnlineImportSummary summary;
    bool done = false;
    RunHandler(kWindow + QStringLiteral(".OKButton_Click"),
               [&] { done = ImportOnlineRegistrations(*gDataDB, m_run, facility, m_ussBody, summary); });
    // Comes before the abandoned test, because rows imported up to an error stay in the database:
    // with 3 added and then an abandon, the change is still announced.
    if (summary.added + summary.edited > 0)
        commandRegistry().reportDataChanged({DataChange::Kind::AccountFields});
    if (summary.codesOffered)
        RunHandler(kWindow + QStringLiteral(".GetGroups"), [&] { GetGroups(*gDataDB); });
    if (summary.abandoned) {
        // Abandoned at an error: the window closes; what was imported stays.
        reject();
        return;
    }
    if (done && ui::msgBox(ImportSummaryQuestion(summary), ui::Buttons::YesNo, ui::Icon::Question) == ui::Button::Yes)
        reports::RunReport({.kind = reports::ReportKind::ImportList,
                            .title = QStringLiteral("Online Import of Accounts/Athletes"),
                            .lines = summary.list});

    // From here on the import controls go, so the same rows cannot be sent again with the button;
    // the grid stays for reading.
    m_cancelButton->setText(QStringLiteral("Close"));
    // The row holds six entries, with the stretches at positions 2 and 5. Hidden widgets take no
    // room, so equal factors on the two stretches centre the one button left between them.
    for (int i = 0; i < m_importRow->count(); ++i)
        if (m_importRow->itemAt(i)->spacerItem())
            m_importRow->setStretch(i, 1);
    for (QWidget *w :
         {static_cast<QWidget *>(m_ok), static_cast<QWidget *>(m_print), static_cast<QWidget *>(m_clear[0]),
          static_cast<QWidget *>(m_clear[1]), static_cast<QWidget *>(m_clear[2]),
          static_cast<QWidget *>(m_facilityLabel), static_cast<QWidget *>(m_facility)})
        w->hide();
    m_cancelButton->setFocus();
}

// True means the key is used up and goes no further; false lets the focused control or QDialog
// treat it as usual. eventFilter calls this for a focused child, and keyPressEvent for keys that
// reach the dialog itself.
bool frmOnlineRegistrationActive::handleKey(QKeyEvent *key)
{
    // The keypad flag is dropped so that Ctrl with the keypad's Enter compares equal to Ctrl alone
    // in the tests below.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_Escape: return true; // the window stays open
    case Qt::Key_C:
        if (mods == Qt::AltModifier) {
            reject();
            return true;
        }
        return false;
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
    case Qt::Key_Home:
    case Qt::Key_End:
        // Scrolls the grid while another control, such as a button, has the focus; a focused table
        // handles these keys itself. The current cell does not move, and false is returned so that
        // the focused control gets the key too.
        if (m_grid->isVisible() && QApplication::focusWidget() != m_table) {
            QScrollBar *bar = m_table->verticalScrollBar();
            if (key->key() == Qt::Key_PageDown)
                bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
            else if (key->key() == Qt::Key_PageUp)
                bar->triggerAction(QAbstractSlider::SliderPageStepSub);
            else if (key->key() == Qt::Key_Home)
                m_table->scrollToTop();
            else
                m_table->scrollToBottom();
        }
        return false;
    case Qt::Key_Space:
        // The keyboard's way to flip the current row's "Import" tick.
        if (QApplication::focusWidget() == m_table && m_table->currentIndex().column() == GridImport) {
            m_model->flipImport(m_table->currentIndex().row());
            return true;
        }
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods == Qt::ControlModifier)
            return true;
        // The product list is hidden in the log-in view, so Enter presses the button there; with
        // several products listed, or in the registrant view, it does nothing. The key is used up
        // in each case, so it does not go on to the focused control.
        if (m_top->isVisible() && (!m_events->isVisible() || m_events->count() == 1))
            m_downloadOnline->click(); // hidden in the product choice view, and still pressed
        return true;
    default: return false;
    }
}

bool frmOnlineRegistrationActive::eventFilter(QObject *watched, QEvent *event)
{
    // The window sees each key once, as the control with the focus gets it
    // (a key a control passes on reaches its parents too).
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() && watched == QApplication::focusWidget()
        && static_cast<QWidget *>(watched)->window() == this) {
        bool handled = false;
        RunHandler(kWindow + QStringLiteral(".Form_KeyDown"),
                   [&] { handled = handleKey(static_cast<QKeyEvent *>(event)); });
        return handled;
    }
    return QDialog::eventFilter(watched, event);
}

// Takes keys that reach the dialog itself, as when no child has the focus. Unused ones go on to
// QDialog; Escape is used up before that, since QDialog would close the window on it.
void frmOnlineRegistrationActive::keyPressEvent(QKeyEvent *event)
{
    bool handled = false;
    RunHandler(kWindow + QStringLiteral(".Form_KeyDown"), [&] { handled = handleKey(event); });
    if (!handled)
        QDialog::keyPressEvent(event);
}

} // namespace zt::online
