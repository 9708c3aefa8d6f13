/*
 * Lets the user edit the report headings, the athlete-name display and the printers, and stores
 * them on OK. The constructor builds the controls, then calls LoadFields, which fills them and
 * takes two snapshots: m_shown, the controls as they stood after loading, and m_loaded, the same
 * plus the marks for empty stored fields. SaveOptions passes both to SaveReportPrefs along with
 * the present entries. Printer picks take another path: they go into the gRpt and gLbl globals as
 * soon as they are made, and onOk saves them after the preferences.
 */
#include "settings/ui/report_prefs_dialog.h"

#include "core/connections.h"
#include "core/error_guard.h"
#include "core/printer_state.h"
#include "platform/db/database.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/enter_moves_focus.h"
#include "platform/ui/modal.h"
#include "platform/ui/typing_limit.h"
#include "shell/ui/connection.h"
#include "shell/ui/printer_choice.h"
#include "shell/ui/window_keys.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace zt {

namespace {

// The group, not the parent widget, decides which buttons exclude each other. That matters for the
// preview and paper buttons, which share one parent: without their own groups Qt would treat the
// five as a single set, and choosing a paper size would clear the preview choice.
QRadioButton *option(const QString &caption, const QString &name, QButtonGroup *group)
{
    auto *button = new QRadioButton(caption);
    button->setObjectName(name);
    group->addButton(button);
    return button;
}

} // namespace

frmReptPref::frmReptPref(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmReptPref"));
    setWindowTitle(QStringLiteral("Report Preferences"));

    auto *headers = new QGroupBox(QStringLiteral("Report Headers"));
    auto *headersForm = new QFormLayout(headers);
    for (int i = 0; i < 2; ++i) {
        m_header[i] = new QLineEdit;
        m_header[i]->setObjectName(QStringLiteral("txtHeader_%1").arg(i));
        ui::LimitTyping(m_header[i], 40);
        headersForm->addRow(QStringLiteral("Header %1 :").arg(i + 1), m_header[i]);
    }

    auto *punctuation = new QGroupBox(QStringLiteral("Punctuation"));
    auto *names = new QGroupBox(QStringLiteral("Names"));
    auto *namesBox = new QVBoxLayout(names);
    auto *punctGroup = new QButtonGroup(this);
    const QString punctCaptions[3] = {QStringLiteral("Upper/ Lower Case"), QStringLiteral("UPPERCASE Only"),
                                      QStringLiteral("As keyed/imported")};
    for (int i = 0; i < 3; ++i) {
        m_punct[i] = option(punctCaptions[i], QStringLiteral("optPunct_%1").arg(i), punctGroup);
        namesBox->addWidget(m_punct[i]);
    }
    m_showMI = new QCheckBox(QStringLiteral("Show athlete middle initial"));
    m_showMI->setObjectName(QStringLiteral("chkShowMI"));
    m_showClass = new QCheckBox(QStringLiteral("Show athlete school year"));
    m_showClass->setObjectName(QStringLiteral("chkShowClass"));
    m_usePrefName = new QCheckBox(QStringLiteral("Use athlete preferred name"));
    m_usePrefName->setObjectName(QStringLiteral("chkUsePrefName"));
    auto *checks = new QVBoxLayout;
    checks->addWidget(m_showMI);
    checks->addWidget(m_showClass);
    checks->addWidget(m_usePrefName);
    auto *punctRow = new QHBoxLayout(punctuation);
    punctRow->addWidget(names);
    punctRow->addLayout(checks);

    auto *printers = new QGroupBox(QStringLiteral("Printer Set-up"));
    auto *printersRow = new QHBoxLayout(printers);
    auto *rptFrame = new QGroupBox(QStringLiteral("Report Printer"));
    m_rptPrinter = new QComboBox;
    m_rptPrinter->setObjectName(QStringLiteral("cboRptPrinter"));
    (new QVBoxLayout(rptFrame))->addWidget(m_rptPrinter);
    auto *lblFrame = new QGroupBox(QStringLiteral("Label Printer"));
    m_lblPrinter = new QComboBox;
    m_lblPrinter->setObjectName(QStringLiteral("cboLblPrinter"));
    (new QVBoxLayout(lblFrame))->addWidget(m_lblPrinter);
    printersRow->addWidget(rptFrame);
    printersRow->addWidget(lblFrame);

    // The preview, paper and copies choices stay hidden, as they always were.
    auto *previewGroup = new QButtonGroup(this);
    m_preview = option(QStringLiteral("Preview to screen first"), QStringLiteral("optPreview_0"), previewGroup);
    m_direct = option(QStringLiteral("Print directly to printer"), QStringLiteral("optPreview_1"), previewGroup);
    auto *paperGroup = new QButtonGroup(this);
    const QString paperCaptions[3] = {QStringLiteral("8 1/2 x 11"), QStringLiteral("8 1/2 x 14"), QStringLiteral("A4")};
    for (int i = 0; i < 3; ++i)
        m_paper[i] = option(paperCaptions[i], QStringLiteral("optPaper_%1").arg(i), paperGroup);
    m_copies = new QSpinBox;
    m_copies->setObjectName(QStringLiteral("txtCopies"));
    // Zero can be entered here on purpose of the check in onOk, which refuses it with a message.
    m_copies->setRange(0, 999);
    // Hidden controls still carry values: LoadFields sets them and entries() reads them back, so
    // the stored preview and paper choices go through a save unchanged.
    auto *hidden = new QWidget;
    hidden->setObjectName(QStringLiteral("fraHidden"));
    auto *hiddenRow = new QHBoxLayout(hidden);
    for (QWidget *w : std::initializer_list<QWidget *>{m_preview, m_direct, m_paper[0], m_paper[1], m_paper[2]})
        hiddenRow->addWidget(w);
    hiddenRow->addWidget(new QLabel(QStringLiteral("Number of copies to Report Printer :")));
    hiddenRow->addWidget(m_copies);
    hidden->hide();

    m_ok = new QPushButton(QStringLiteral("OK"));
    m_ok->setObjectName(QStringLiteral("cmdOk"));
    m_cancel = new QPushButton(QStringLiteral("&Cancel"));
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_ok->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    auto *strip = new QHBoxLayout;
    strip->addStretch();
    strip->addWidget(m_ok);
    strip->addWidget(m_cancel);
    strip->addStretch();

    auto *main = new QVBoxLayout(this);
    main->addWidget(headers);
    main->addWidget(punctuation);
    main->addWidget(printers);
    main->addWidget(hidden);
    main->addLayout(strip);

    // A false result from RunHandler closes the dialog as Cancel does; onOk itself calls accept()
    // when it gets to its end.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (!RunHandler(QStringLiteral("frmReptPref.cmdOk_Click"), [this] { onOk(); }))
            reject();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    InstallWindowKeys(
        this, [this] { reject(); }, WindowKeySet{.help = HelpKey::Contents});
    ui::InstallEnterMovesFocus({m_header[0], m_header[1], m_punct[0], m_punct[1], m_punct[2]});

    ui::setEnterButton(*this);
    // The load comes after the controls exist, since it writes into them. When it fails, the
    // constructor stops here with the printer lists empty and their handlers unconnected, and
    // ShowReportPreferences does not run the dialog.
    m_isLoaded = LoadFields();
    if (!m_isLoaded)
        return;
    // This comes before the copies box and the printer lists are filled, because both are filled
    // from the gRpt and gLbl globals.
    gGetZTPrinterInfo();
    // A count below one (an old or hand-edited file) is taken as one copy.
    m_copies->setValue(qMax<int>(1, gRptCopies));
    fillPrinterLists();

    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // filling the lists leaves the globals alone. The three parts are device, port and driver, in
    // the order fillPrinterLists stores them; the "no printer" row carries no data, gives an empty
    // list and is passed over.
    connect(m_rptPrinter, &QComboBox::activated, this, [this](int index) {
        const QStringList parts = m_rptPrinter->itemData(index).toStringList();
        if (parts.size() == 3) {
            gRptPrinter = parts.at(0);
            gRptPrinterPort = parts.at(1);
            gRptPrinterDriver = parts.at(2);
        }
    });
    connect(m_lblPrinter, &QComboBox::activated, this, [this](int index) {
        const QStringList parts = m_lblPrinter->itemData(index).toStringList();
        if (parts.size() == 3) {
            gLblPrinter = parts.at(0);
            gLblPrinterPort = parts.at(1);
            gLblPrinterDriver = parts.at(2);
        }
    });
}

// Puts the installed printers in both lists and selects the ones held in the globals. A printer
// matches when device, port and driver agree together, so the same device name on another port is
// not taken for it. With three printers where the report printer is the second and the label
// printer is not installed, rptRow ends as 1 and lblRow as -1.
void frmReptPref::fillPrinterLists()
{
    m_rptPrinter->clear();
    m_lblPrinter->clear();
    int rptRow = -1;
    int lblRow = -1;
    const QList<PrinterIdentity> printers = InstalledPrinters();
    for (int n = 0; n < printers.size(); ++n) {
        const PrinterIdentity &p = printers.at(n);
        const QStringList choice = {p.device, p.port, p.driver};
        m_rptPrinter->addItem(p.device, choice);
        m_lblPrinter->addItem(p.device, choice);
        if (p == PrinterIdentity{gRptPrinter, gRptPrinterPort, gRptPrinterDriver})
            rptRow = n;
        if (p == PrinterIdentity{gLblPrinter, gLblPrinterPort, gLblPrinterDriver})
            lblRow = n;
    }
    // A combo box selects its first item by itself when it is filled from empty. Setting the index
    // even when it is -1 clears that, so a printer that is no longer installed shows as no choice
    // instead of as the first in the list.
    m_rptPrinter->setCurrentIndex(rptRow);
    m_lblPrinter->setCurrentIndex(lblRow);
    // Without any printer the lists say so; reports still preview and go to PDF files.
    const bool none = printers.isEmpty();
    // The text row is added after the indexes are set; being the first item of an empty list, it
    // becomes the one shown. Disabling the list keeps it from being picked.
    for (QComboBox *list : {m_rptPrinter, m_lblPrinter}) {
        if (none)
            list->addItem(QStringLiteral("no printer"));
        list->setEnabled(!none);
    }
}

bool frmReptPref::LoadFields()
{
    ErrorGuard guard(QStringLiteral("frmReptPref.LoadFields"));
    settings::ReportPrefs p;
    // One step: after a read kept out nothing further is read (one box),
    // and Retry makes the rows sure and reads them again.
    const ErrorGuard::Outcome read = guard.step([&] {
        // Throwing inside the step lets the guard treat a closed database like a failed read, so
        // the caller just gets false.
        if (!gDataDB || !gSysDB)
            throw NumberedError(91, QStringLiteral("Object variable or With block variable not set"));
        settings::EnsureReportPrefsRows(*gDataDB, *gSysDB);
        p = settings::LoadReportPrefs(*gDataDB, *gSysDB);
    });
    if (read != ErrorGuard::Outcome::Done)
        return false;
    m_header[0]->setText(p.line1);
    m_header[1]->setText(p.line2);
    // A negative number means no matching choice is held; the buttons are then left as they are,
    // and entries() gives -1 again if none is checked.
    if (p.punctuation >= 0)
        m_punct[p.punctuation]->setChecked(true);
    m_showMI->setChecked(p.showMI);
    m_showClass->setChecked(p.showClass);
    m_usePrefName->setChecked(p.usePrefName);
    (p.previewFirst ? m_preview : m_direct)->setChecked(true);
    if (p.paperSize >= 0)
        m_paper[p.paperSize]->setChecked(true);
    // The snapshot is read back through entries() rather than copied from p, so a later comparison
    // sets control values against control values.
    m_shown = entries();
    // An option chosen for a field that holds nothing is the window's to store.
    m_loaded = m_shown;
    m_loaded.punctuationEmpty = p.punctuationEmpty;
    m_loaded.paperEmpty = p.paperEmpty;
    return true;
}

// Reads the controls without checking them. It leaves punctuationEmpty and paperEmpty at their
// defaults, which is why LoadFields adds them to m_loaded afterwards. An index of -1 stands for a
// group with no button checked.
settings::ReportPrefs frmReptPref::entries() const
{
    settings::ReportPrefs p;
    p.line1 = m_header[0]->text();
    p.line2 = m_header[1]->text();
    p.punctuation = -1;
    for (int i = 0; i < 3; ++i)
        if (m_punct[i]->isChecked())
            p.punctuation = i;
    p.showMI = m_showMI->isChecked();
    p.showClass = m_showClass->isChecked();
    p.usePrefName = m_usePrefName->isChecked();
    p.previewFirst = m_preview->isChecked();
    p.paperSize = -1;
    for (int i = 0; i < 3; ++i)
        if (m_paper[i]->isChecked()) {
            p.paperSize = i;
            break;
        }
    return p;
}

// Hides OK first, so that the save cannot be started a second time while it runs or while an error
// box is open. On failure the button stays hidden, and onOk shows it again if the window is to
// stay open.
bool frmReptPref::SaveOptions()
{
    m_ok->hide();
    const settings::ReportPrefs p = entries();
    ErrorGuard guard(QStringLiteral("frmReptPref.SaveOptions"));
    guard.step([&] { settings::SaveReportPrefs(*gDataDB, *gSysDB, m_loaded, p, m_shown); });
    if (guard.failed()) {
        // Tells onOk which of the two failures it has: true means the window should close, false
        // means it stays open for another try.
        m_abandonedSave = guard.closesWindow();
        return false;
    }
    // The spin box ends at 999, so the count fits in a qint16; the lower bound of 1 holds even if
    // SaveOptions is called without the check in onOk.
    gRptCopies = qint16(qMax(1, m_copies->value()));
    return true;
}

// Runs in a fixed order: the copies check, the preferences, the printer choices, then accept(). A
// refused count returns before anything is stored or hidden.
void frmReptPref::onOk()
{
    if (m_copies->value() < 1) {
        ui::msgBox(QStringLiteral("Number of copies to printer must be greater than zero !"));
        return;
    }
    if (!SaveOptions() && !m_abandonedSave) {
        // Going on past a failed save stored nothing: keep the window open
        // with the entries in it instead of closing as if they were saved.
        m_ok->show();
        return;
    }
    // An abandoned save still writes the printer choices and closes.
    gSaveZTPrinterInfo();
    accept();
}

// OK, Cancel and closing the window all end here. The m_closed flag makes the printer clean-up run
// once even if done() is called again.
void frmReptPref::done(int result)
{
    if (!m_closed) {
        m_closed = true;
        settings::ForgetDefaultPrinterChoices();
    }
    QDialog::done(result);
}

// The dialog lives on the stack, so it is gone when the modal run returns; a failed load ends here
// without a window.
void ShowReportPreferences(QWidget *parent)
{
    frmReptPref dialog(parent);
    if (dialog.IsLoaded())
        ui::runModal(dialog);
}

} // namespace zt
