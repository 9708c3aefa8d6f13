/*
 * Shows one athlete's registration, lets the user edit it, and prints or saves it. FormLoad reads
 * the row together with an image of it, setEntries puts the values into the controls, and entries
 * reads them back for printing and saving. The save hands the image back, so a row altered
 * elsewhere is noticed and shown afresh by storedRowChanged. Two flags link the handlers:
 * m_loading marks changes made by code, and m_changed records the user's own, which decides
 * whether OK asks about the export batch. The address dialog runs when the newsletter is ticked
 * with no address entered.
 */
#include "registration/ui/registration_form_dialog.h"

#include "core/connections.h"
#include "core/edit_conflict.h"
#include "core/error_guard.h"
#include "core/ethnicity_codes.h"
#include "core/session_state.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/date_box.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/modal.h"
#include "platform/ui/multi_column_combo.h"
#include "registration/ui/registration_report_window.h"
#include "shell/ui/menu_commands.h"
#include "shell/ui/pick_lists.h"
#include "shell/ui/window_keys.h"

#include <algorithm>
#include <optional>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace zt {

using namespace registration;

namespace {

QString element(const char *name, int index)
{
    return ControlElementName(QString::fromLatin1(name), index);
}

// The parent matters beyond ownership: Qt makes radio buttons with the same parent exclude one
// another, so a separate question needs a separate parent widget.
QRadioButton *option(const QString &caption, const QString &name, QWidget *parent)
{
    auto *b = new QRadioButton(caption, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

// ---------------------------------------------------------------- frmUSSEmail

frmUSSEmail::frmUSSEmail(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmUSSEmail"));
    setWindowTitle(QStringLiteral("Family Email Option"));
    auto *frame = new QGroupBox(QStringLiteral("EMail Export Options"), this);
    frame->setObjectName(QStringLiteral("SSFrame2"));
    auto *options = new QVBoxLayout(frame);
    const QStringList captions = {
        "Athlete's Email",           "Father's Email", "Mother's Email", "Secondary Parent1's Email",
        "Secondary Parent2's Email", "Enter by hand"};
    // The position in captions is also the number stored in m_chosen and passed to
    // FamilyEmailChoice, so the captions cannot be reordered on their own. "Mother's Email", for
    // example, is choice 2.
    for (int i = 0; i < 6; ++i) {
        m_option[size_t(i)] = option(captions.at(i), element("optEmail", i), frame);
        options->addWidget(m_option[size_t(i)]);
        connect(m_option[size_t(i)], &QRadioButton::clicked, this, [this, i] { m_chosen = i; });
    }
    // setChecked does not emit clicked, so this line leaves m_chosen alone; the button checked
    // here has to agree with the member's initial value of 5.
    m_option[5]->setChecked(true);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(element("cmdSave", 0));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(element("cmdSave", 1));
    connect(ok, &QPushButton::clicked, this, [this] { cmdSave_Click(0); });
    connect(cancel, &QPushButton::clicked, this, [this] { cmdSave_Click(1); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    // Wide enough for the caption in the title bar.
    setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) * 2 + 120);
    // The window keys take the same path as Cancel, which leaves Email empty.
    InstallWindowKeys(this, [this] { cmdSave_Click(1); });
    ui::setEnterButton(*this);
}

// Index 0 is OK and anything else is Cancel. OK with choices 0 to 4 looks up the matching address
// of gCurAthlete; choice 5 needs no lookup, because the address is to be typed on the registration
// form.
void frmUSSEmail::cmdSave_Click(int index)
{
    // Cancel takes no address: the user backed out of the choice.
    if (index == 0 && m_chosen != 5) {
        // If the lookup does not complete, Email keeps its empty value and the dialog still closes
        // as accepted, so the caller sees the same result as for entering the address by hand.
        RunHandler(QStringLiteral("frmUSSEmail.cmdSave_Click"),
                   [&] { Email = FamilyEmailChoice(*gDataDB, gCurAthlete, m_chosen); });
    }
    if (index == 0)
        accept();
    else
        reject();
}

// ---------------------------------------------------------------- frmRegis

frmRegis::frmRegis(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRegis"));
    setWindowTitle(QStringLiteral("Athlete Registration"));
    buildControls();
    InstallWindowKeys(this, [this] { reject(); });
    ui::setEnterButton(*this);
}

frmRegis::~frmRegis() = default;

// Creates the controls, connects them and lays them out; their values come later from FormLoad.
// The widgets belong to their Qt parents, so the member pointers own nothing and must not be
// deleted.
void frmRegis::buildControls()
{
    auto *athleteLabel = new QLabel(QStringLiteral("Athlete:"), this);
    athleteLabel->setObjectName(element("lblAth", 1));
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("lblAthlete"));
    QFont bold = m_heading->font();
    bold.setBold(true);
    m_heading->setFont(bold);

    m_date = new ui::DateBox(QDate(1900, 1, 1), QDate(2050, 1, 1), this);
    m_date->setObjectName(QStringLiteral("SSDateCombo1"));
    m_country = new ui::MultiColumnCombo(this);
    m_country->setObjectName(kCountryCombo);
    m_batch = new QLabel(this);
    m_batch->setObjectName(QStringLiteral("lblBatch"));

    auto *top = new QGridLayout;
    top->addWidget(athleteLabel, 0, 0);
    top->addWidget(m_heading, 0, 1, 1, 3);
    auto *dateLabel = new QLabel(QStringLiteral("Registration Date:"), this);
    dateLabel->setObjectName(element("lblAth", 0));
    dateLabel->setBuddy(m_date);
    top->addWidget(dateLabel, 1, 0);
    top->addWidget(m_date, 1, 1);
    auto *batchLabel = new QLabel(QStringLiteral("Exported in Batch:"), this);
    batchLabel->setObjectName(element("lblAth", 2));
    top->addWidget(batchLabel, 1, 2);
    top->addWidget(m_batch, 1, 3);
    auto *countryLabel = new QLabel(QStringLiteral("Citizen of:"), this);
    countryLabel->setObjectName(element("lblAth", 12));
    countryLabel->setBuddy(m_country);
    top->addWidget(countryLabel, 2, 0);
    top->addWidget(m_country, 2, 1, 1, 3);
    top->setColumnStretch(1, 1);
    top->setColumnStretch(3, 1);

    auto *seasonal = new QGroupBox(QStringLiteral("Seasonal"), this);
    seasonal->setObjectName(QStringLiteral("SSFSeasonal"));
    auto *seasonLayout = new QVBoxLayout(seasonal);
    for (int i = 0; i < 4; ++i) {
        m_season[size_t(i)] = option(SeasonCaption(i), element("SSOSeason", i), seasonal);
        seasonLayout->addWidget(m_season[size_t(i)]);
        connect(m_season[size_t(i)], &QRadioButton::clicked, this, &frmRegis::markChanged);
    }
    // A first choice is made here so that the group has one from the start; later code only moves
    // it to another button.
    m_season[0]->setChecked(true);

    auto *statusFrame = new QGroupBox(QStringLiteral("Status"), this);
    statusFrame->setObjectName(QStringLiteral("SSFrame2"));
    auto *statusLayout = new QVBoxLayout(statusFrame);
    for (int i = 0; i < 5; ++i) {
        m_status[size_t(i)] = option(StatusCaption(i), element("SSOStatus", i), statusFrame);
        statusLayout->addWidget(m_status[size_t(i)]);
        connect(m_status[size_t(i)], &QRadioButton::clicked, this, &frmRegis::markChanged);
    }
    m_status[0]->setChecked(true);

    auto *fina = new QGroupBox(QStringLiteral("FINA Federation"), this);
    fina->setObjectName(QStringLiteral("SSFrame1"));
    auto *finaLayout = new QGridLayout(fina);
    auto *memberLabel = new QLabel(QStringLiteral("Are you a member of another FINA Federation ?"), fina);
    memberLabel->setObjectName(QStringLiteral("Label1"));
    memberLabel->setWordWrap(true);
    // The two Yes/No questions each get a panel of their own. Directly inside the group box the
    // four buttons would form one exclusive set, and answering the second question would clear the
    // first.
    auto *memberPanel = new QWidget(fina);
    auto *memberLayout = new QHBoxLayout(memberPanel);
    memberLayout->setContentsMargins(0, 0, 0, 0);
    // Yes sits at index 1 and No at index 0, so that setEntries can turn a bool straight into an
    // index, whatever the order on screen.
    m_finaYesNo[1] = option(QStringLiteral("Yes"), element("SSOFina", 1), memberPanel);
    m_finaYesNo[0] = option(QStringLiteral("No"), element("SSOFina", 0), memberPanel);
    memberLayout->addWidget(m_finaYesNo[1]);
    memberLayout->addWidget(m_finaYesNo[0]);
    m_fina = new ui::MultiColumnCombo(fina);
    m_fina->setObjectName(QStringLiteral("cboFina"));
    m_fina->setListBoxWidth(200);
    m_fina->setMinimumWidth(m_fina->fontMetrics().horizontalAdvance(QStringLiteral("GBR  Great Britain  ")));
    auto *federationLabel = new QLabel(QStringLiteral("Federation"), fina);
    federationLabel->setObjectName(QStringLiteral("Label2"));
    federationLabel->setBuddy(m_fina);
    auto *competeLabel =
        new QLabel(QStringLiteral("Have you represented that Federation at international competition ?"), fina);
    competeLabel->setObjectName(QStringLiteral("Label3"));
    competeLabel->setWordWrap(true);
    auto *competePanel = new QWidget(fina);
    competePanel->setObjectName(QStringLiteral("SSPanel1"));
    auto *competeLayout = new QHBoxLayout(competePanel);
    competeLayout->setContentsMargins(0, 0, 0, 0);
    m_competeYesNo[1] = option(QStringLiteral("Yes"), element("SSOFinaCompete", 1), competePanel);
    m_competeYesNo[0] = option(QStringLiteral("No"), element("SSOFinaCompete", 0), competePanel);
    competeLayout->addWidget(m_competeYesNo[1]);
    competeLayout->addWidget(m_competeYesNo[0]);
    m_finaYesNo[0]->setChecked(true);
    m_competeYesNo[0]->setChecked(true);
    for (QRadioButton *b : {m_finaYesNo[0], m_finaYesNo[1], m_competeYesNo[0], m_competeYesNo[1]})
        connect(b, &QRadioButton::clicked, this, &frmRegis::markChanged);
    finaLayout->addWidget(memberLabel, 0, 0);
    finaLayout->addWidget(memberPanel, 0, 1);
    finaLayout->addWidget(federationLabel, 1, 0);
    finaLayout->addWidget(m_fina, 1, 1);
    finaLayout->addWidget(competeLabel, 2, 0);
    finaLayout->addWidget(competePanel, 2, 1);
    finaLayout->setColumnStretch(0, 1);

    auto *ethnic = new QGroupBox(QStringLiteral("Ethnicity"), this);
    ethnic->setObjectName(element("SSFEthnic", 0));
    auto *ethnicLayout = new QVBoxLayout(ethnic);
    // Box numbers index m_ethnic directly, without an offset. The array has nine slots, so
    // kLastBox may not go above 8 unless the array grows with it, and entries and setEntries run
    // over the same range.
    for (int box = ethnicity::kFirstBox; box <= ethnicity::kLastBox; ++box) {
        m_ethnic[size_t(box)] = new QCheckBox(ethnicity::CaptionOfBox(box), ethnic);
        m_ethnic[size_t(box)]->setObjectName(element("SSCEthnic", box));
        ethnicLayout->addWidget(m_ethnic[size_t(box)]);
        connect(m_ethnic[size_t(box)], &QCheckBox::clicked, this, &frmRegis::markChanged);
    }

    auto *disability = new QGroupBox(QStringLiteral("Disablity"), this);
    disability->setObjectName(QStringLiteral("SSFDis"));
    auto *disabilityLayout = new QVBoxLayout(disability);
    const QStringList disabilities = {"A. Blind or Visually Impaired", "B. Deaf or Hearing Impaired",
                                      "C. Physical Disability such as amputation, cerebral palsy",
                                      "D. Cognitive Disability such as mental retardation"};
    for (int i = 0; i < 4; ++i) {
        m_disability[size_t(i)] = new QCheckBox(disabilities.at(i), disability);
        m_disability[size_t(i)]->setObjectName(element("SSCDis", i));
        disabilityLayout->addWidget(m_disability[size_t(i)]);
        connect(m_disability[size_t(i)], &QCheckBox::clicked, this, &frmRegis::markChanged);
    }
    disabilityLayout->addStretch();

    m_donation = new QCheckBox(QStringLiteral("Check to learn more about USA Swimming Foundation's Initiatives"), this);
    m_donation->setObjectName(QStringLiteral("chkDonation"));
    connect(m_donation, &QCheckBox::clicked, this, &frmRegis::markChanged);
    m_newsletter = new QCheckBox(
        QStringLiteral("Check if you would like to receive the electronic USA Swimming Newsletter "), this);
    m_newsletter->setObjectName(QStringLiteral("chkNewsletter"));
    connect(m_newsletter, &QCheckBox::clicked, this, &frmRegis::chkNewsletter_Click);
    auto *newsletterNote = new QLabel(
        QStringLiteral("(must be 13 years of age or older)  and then enter an E-Mail Address in the box below. "),
        this);
    newsletterNote->setObjectName(element("lblAth", 4));
    newsletterNote->setIndent(20);
    m_emailLabel = new QLabel(QStringLiteral("Family/Household E-Mail Address :"), this);
    m_emailLabel->setObjectName(QStringLiteral("lblEmail"));
    m_email = new QLineEdit(this);
    m_email->setObjectName(QStringLiteral("txtRegEmail"));
    m_email->setMaxLength(50);
    m_emailLabel->setBuddy(m_email);
    auto *gradLabel = new QLabel(QStringLiteral("Year of high school graduation :"), this);
    gradLabel->setObjectName(element("lblAth", 3));
    m_gradYear = new QLineEdit(this);
    m_gradYear->setObjectName(QStringLiteral("txtYear"));
    // The validator only limits typing to four digits or spaces, so an empty box or "20 5" gets
    // through. Whether the year makes sense is decided by checkGraduationYear when the box loses
    // the focus.
    m_gradYear->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]{0,4}")), m_gradYear));
    m_gradYear->setMaximumWidth(m_gradYear->fontMetrics().horizontalAdvance(QStringLiteral("00000000")));
    gradLabel->setBuddy(m_gradYear);
    // Sends the box's events through eventFilter, which is where leaving the box is noticed.
    m_gradYear->installEventFilter(this);
    // textChanged is also emitted when setEntries fills the box, unlike the clicked signals of the
    // buttons, so text set during a load must not count as the user's change.
    connect(m_gradYear, &QLineEdit::textChanged, this, [this] {
        if (!m_loading)
            markChanged();
    });
    // This signal also fires when code fills the list or selects a row; the m_loading test in
    // markChanged keeps that from counting as a change.
    connect(m_country, &QComboBox::currentIndexChanged, this, &frmRegis::markChanged);

    auto *yearFrame = new QWidget(this);
    auto *yearLayout = new QHBoxLayout(yearFrame);
    yearLayout->setContentsMargins(0, 0, 0, 0);
    // The captions stay blank until FormLoad has worked out the years. The choice is passed to the
    // printed form but not to the save, so it is not connected to markChanged.
    for (int i = 0; i < 2; ++i) {
        m_year[size_t(i)] = option(QString(), element("optYear", i), yearFrame);
        yearLayout->addWidget(m_year[size_t(i)]);
    }
    yearLayout->addStretch();

    auto *print = new QPushButton(QStringLiteral("Print Form"), this);
    print->setObjectName(QStringLiteral("cmdPrint"));
    print->setToolTip(QStringLiteral("Print Recruiting Report"));
    // Without this, a focused Print or Cancel button would become the dialog's default, and Enter
    // would press it in place of OK.
    print->setAutoDefault(false);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(element("cmdSave", 0));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(element("cmdSave", 1));
    cancel->setAutoDefault(false);
    connect(print, &QPushButton::clicked, this, &frmRegis::cmdPrint_Click);
    connect(ok, &QPushButton::clicked, this, [this] { cmdSave_Click(0); });
    connect(cancel, &QPushButton::clicked, this, [this] { cmdSave_Click(1); });

    auto *options = new QHBoxLayout;
    options->addWidget(seasonal);
    options->addWidget(statusFrame);
    options->addWidget(fina, 1);
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(ethnic);
    boxes->addWidget(disability);
    auto *email = new QHBoxLayout;
    email->addWidget(m_emailLabel);
    email->addWidget(m_email, 1);
    auto *grad = new QHBoxLayout;
    grad->addWidget(gradLabel);
    grad->addWidget(m_gradYear);
    grad->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(yearFrame);
    buttons->addSpacing(12);
    buttons->addWidget(print);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(options);
    layout->addLayout(boxes);
    layout->addWidget(m_donation);
    layout->addWidget(m_newsletter);
    layout->addWidget(newsletterNote);
    layout->addLayout(email);
    layout->addLayout(grad);
    layout->addLayout(buttons);
}

// Runs in a fixed order: year options, defaults, stored row, lists, then the values. The row needs
// the defaults to be turned into entries, and the values need the lists to be found in. m_loading
// stays set throughout and is cleared on both ways out.
bool frmRegis::FormLoad(const QDate &today)
{
    m_loading = true;
    m_years = YearOptionsFor(today);
    for (int i = 0; i < 2; ++i)
        m_year[size_t(i)]->setText(m_years.caption(i));
    // Both calls are needed for either choice. Qt refuses to uncheck the checked button of an
    // exclusive group, so when the second year is chosen, it is checking the second button that
    // clears the first.
    m_year[0]->setChecked(m_years.firstChosen);
    m_year[1]->setChecked(!m_years.firstChosen);
    m_year[0]->setEnabled(m_years.firstEnabled);
    m_year[1]->setEnabled(m_years.secondEnabled);

    m_defaults = {};
    m_defaults.regDate = today;
    // The number is copied once, so that printing, saving and reloading stay with the athlete
    // loaded here even if gCurAthlete moves on while the form is open.
    m_athNo = gCurAthlete;
    std::optional<QVariantMap> row;
    // The row is read only after the defaults were read. read is false when either step failed,
    // while a missing athlete leaves read true and row empty; only that second case is reported as
    // "Athlete not found" below.
    const bool read = RunHandler(QStringLiteral("frmRegis.Form_Load"),
                                 [&] { m_defaults = ReadRegistrationDefaults(*gDataDB, today); })
        && loadStored(row);
    m_found = read && row.has_value();
    if (!m_found) {
        if (read)
            ui::msgBox(QStringLiteral("Athlete not found"));
        // There is no row to show, so the address is locked, and both flags are cleared before
        // leaving so that the form does not stay in its loading state.
        m_email->setEnabled(false);
        m_emailLabel->setEnabled(false);
        m_changed = false;
        m_loading = false;
        return false;
    }

    // The lists have to be filled before showStored. chooseCode searches them, and with empty
    // lists it would add a stored code as an extra row without its name.
    LoadSysCombos(*this, false, true, false);
    // The federations are a copy of the country rows. The copy is made before the stored values
    // are shown, because chooseCode may then add an unlisted citizenship code to the country list,
    // which should not turn up among the federations.
    m_fina->clearRows();
    for (int i = 0; i < m_country->listCount(); ++i)
        m_fina->addRow(m_country->list(i));
    m_fina->setListIndex(-1);

    // Showing the values runs as a guarded step of its own. If it is abandoned the form is to
    // close, but callers run the dialog only after FormLoad returns, so the reject is queued with
    // a zero timer and takes effect once events are processed. The result is still true, because
    // the athlete was found.
    ErrorGuard guard(QStringLiteral("frmRegis.LoadFields"));
    guard.step([&] { showStored(*row); });
    if (guard.abandoned()) {
        QTimer::singleShot(0, this, &QDialog::reject);
    }
    m_changed = false;
    m_loading = false;
    return true;
}

bool frmRegis::loadStored(std::optional<QVariantMap> &row)
{
    // The row and its image are read together, so that the save compares
    // with exactly what the form shows.
    return RunHandler(QStringLiteral("frmRegis.Form_Load"), [&] {
        // Both results are handed over only after the read has returned, so a read that breaks off
        // leaves row and m_image as they were. A missing athlete is not a failure: the call
        // succeeds and row stays empty.
        StoredRegistration stored = ReadStoredRegistration(*gDataDB, m_athNo);
        row = std::move(stored.row);
        m_image = std::move(stored.image);
    });
}

// Used by the first load and by the reload after a conflict. It relies on m_defaults from FormLoad
// to turn the row into entries, so it cannot run before the defaults are read.
void frmRegis::showStored(const QVariantMap &row)
{
    m_heading->setText(RegistrationHeading(row));
    m_batch->setText(BatchText(row));
    setEntries(EntriesOfRow(row, m_defaults));
}

void frmRegis::storedRowChanged(bool gone)
{
    if (gone) {
        ui::msgBox(RowGoneMessage(QStringLiteral("athlete")), ui::Buttons::Ok, ui::Icon::Exclamation);
        reject();
        return;
    }
    ui::msgBox(RowChangedMessage(QStringLiteral("athlete")), ui::Buttons::Ok, ui::Icon::Exclamation);
    // Reading again also replaces m_image, so the next OK compares with the row now shown and does
    // not report the same conflict twice. The user's unsaved entries give way to the stored ones.
    // If the row cannot be read or is gone by now, the form closes.
    std::optional<QVariantMap> row;
    if (!loadStored(row) || !row) {
        reject();
        return;
    }
    // Filling the controls must not look like editing; m_changed is cleared because the form now
    // shows exactly what is stored.
    m_loading = true;
    showStored(*row);
    m_changed = false;
    m_loading = false;
}

bool frmRegis::secondYearChosen() const
{
    return m_year[1]->isChecked();
}

// Collects what the controls show at this moment, without checking it; the callers pass the result
// to CheckEntries. A list with no row selected gives an empty code.
RegistrationEntries frmRegis::entries() const
{
    RegistrationEntries e;
    e.citizenOf = m_country->listIndex() >= 0 ? m_country->value().trimmed() : QString();
    e.finaFed = m_finaYesNo[1]->isChecked();
    e.finaCountry = m_fina->listIndex() >= 0 ? m_fina->value().trimmed() : QString();
    e.finaCompeted = m_competeYesNo[1]->isChecked();
    // Only the first three buttons are tested, so 3 stands for the fourth and is also the answer
    // if none is checked. With the second button checked, the loop stops at i = 1 and the season
    // is 1.
    e.season = 3;
    for (int i = 0; i < 3; ++i)
        if (m_season[size_t(i)]->isChecked()) {
            e.season = i;
            break;
        }
    e.regDate = m_date->date();
    // -1 means that no status is chosen, a value setEntries accepts and leaves without effect.
    e.status = -1;
    for (int i = 0; i < 5; ++i)
        if (m_status[size_t(i)]->isChecked()) {
            e.status = i;
            break;
        }
    for (int box = ethnicity::kFirstBox; box <= ethnicity::kLastBox; ++box)
        e.ethnic[size_t(box)] = m_ethnic[size_t(box)]->isChecked();
    for (size_t i = 0; i < 4; ++i)
        e.disability[i] = m_disability[i]->isChecked();
    e.donation = m_donation->isChecked();
    e.newsletter = m_newsletter->isChecked();
    // The address is taken even while the box is disabled, so clearing the newsletter tick does
    // not by itself remove it from the entries.
    e.regEmail = m_email->text();
    e.gradYear = m_gradYear->text();
    return e;
}

namespace {

// Chooses the row of `code`; none for a blank code. A code the list does not
// hold is added as a row of its own, so that OK keeps it as it was.
void chooseCode(ui::MultiColumnCombo *combo, const QString &code)
{
    // Stored codes may carry padding or differ in case, so both sides are trimmed and compared
    // without regard to case: "gbr " finds the row "GBR".
    const QString wanted = code.trimmed();
    if (wanted.isEmpty()) {
        combo->setListIndex(-1);
        return;
    }
    for (int i = 0; i < combo->listCount(); ++i)
        if (combo->column(i, 0).trimmed().compare(wanted, Qt::CaseInsensitive) == 0) {
            combo->setListIndex(i);
            return;
        }
    // The new row carries the code with a blank second column and is selected as the last one:
    // added to a list of three rows, it gets index 3, which is the new count of 4 less 1.
    combo->addRow(QStringList{wanted, QString()});
    combo->setListIndex(combo->listCount() - 1);
}

} // namespace

// Puts the values into the controls without marking the form as changed. The earlier m_loading is
// kept and put back at the end: called from FormLoad it stays true until that load is finished,
// and called on its own it returns to false.
void frmRegis::setEntries(const RegistrationEntries &e)
{
    const bool loading = m_loading;
    m_loading = true;
    chooseCode(m_country, e.citizenOf);
    m_finaYesNo[e.finaFed ? 1 : 0]->setChecked(true);
    // The federation and the competition answer only have meaning for a member. An entry with
    // finaFed false and finaCountry "GBR" is shown with no federation selected and the competition
    // question at No.
    chooseCode(m_fina, e.finaFed ? e.finaCountry : QString());
    m_competeYesNo[e.finaFed && e.finaCompeted ? 1 : 0]->setChecked(true);
    m_date->setDate(e.regDate);
    // The clamp keeps the index inside the four buttons: a season of 7 selects the last one and -1
    // the first.
    m_season[size_t(std::clamp(e.season, 0, 3))]->setChecked(true);
    // A status outside 0 to 4 has no button, so the one already checked stays; on a new form that
    // is the first.
    if (e.status >= 0 && e.status < 5)
        m_status[size_t(e.status)]->setChecked(true);
    for (int box = ethnicity::kFirstBox; box <= ethnicity::kLastBox; ++box)
        m_ethnic[size_t(box)]->setChecked(e.ethnic[size_t(box)]);
    for (size_t i = 0; i < 4; ++i)
        m_disability[i]->setChecked(e.disability[i]);
    m_donation->setChecked(e.donation);
    m_newsletter->setChecked(e.newsletter);
    m_email->setText(e.regEmail);
    // setChecked does not emit clicked, so chkNewsletter_Click does not run here and the address
    // box has to be enabled or disabled to match.
    m_email->setEnabled(e.newsletter);
    m_emailLabel->setEnabled(e.newsletter);
    m_gradYear->setText(e.gradYear);
    m_loading = loading;
}

void frmRegis::markChanged()
{
    if (!m_loading)
        m_changed = true;
}

void frmRegis::changeEvent(QEvent *event)
{
    // Each time the form becomes the active window again, what was changed
    // before no longer counts (the batch question is asked again).
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        // Qt sends ActivationChange both when the window gains activation and when it loses it;
        // the isActiveWindow test lets only the gain through.
        m_changed = false;
        m_loading = false;
    }
    QDialog::changeEvent(event);
}

// Keeps the address box in step with the tick. Ticking with an empty box offers the stored
// addresses; an address already there is left alone, and unticking disables the box without
// emptying it.
void frmRegis::chkNewsletter_Click()
{
    if (m_loading)
        return;
    const bool on = m_newsletter->isChecked();
    m_email->setEnabled(on);
    m_emailLabel->setEnabled(on);
    if (on && m_email->text().isEmpty()) {
        frmUSSEmail choice(this);
        ui::runModal(choice);
        // Cancel and "Enter by hand" both return an empty address, so the box simply stays empty
        // and enabled for typing.
        m_email->setText(choice.Email);
        // The form becomes active again once the choice closes.
        m_changed = false;
    }
}

// Checks the year when its box loses the focus, but not during a load or while the form is hidden,
// when a message would be out of place. The event is then passed on, so the box still handles its
// own loss of focus.
bool frmRegis::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_gradYear && event->type() == QEvent::FocusOut && !m_loading && isVisible())
        checkGraduationYear();
    return QDialog::eventFilter(watched, event);
}

bool frmRegis::checkGraduationYear()
{
    if (GraduationYearValid(m_gradYear->text(), QDate::currentDate().year()))
        return true;
    ui::msgBox(kGradYearRefused);
    // The focus is still on its way to another control at this point, so it is brought back only
    // after the current event is finished. With m_gradYear as the timer's context, the call is
    // dropped if the box is destroyed first.
    QTimer::singleShot(0, m_gradYear, [edit = m_gradYear] { edit->setFocus(); });
    return false;
}

// True means stop: the entries were refused and the user has been told why. None gives false and
// shows nothing. For a federation problem the focus also moves to the list that needs an answer.
bool frmRegis::refuse(EntryRefusal refusal)
{
    if (refusal == EntryRefusal::None)
        return false;
    ui::msgBox(RefusalMessage(refusal));
    if (refusal == EntryRefusal::Federation)
        m_fina->setFocus();
    return true;
}

void frmRegis::cmdPrint_Click()
{
    // A date the box cannot read is refused, not printed or stored as no date.
    if (!m_date->CheckDate() || refuse(CheckEntries(entries(), false)))
        return;
    // The entries come from the controls, so the printed form carries edits that are not saved
    // yet.
    PrintApplicationForm(m_athNo, entries(), m_years, secondYearChosen(), m_year[0]->isChecked());
}

// Index 0 is OK, and any other value closes without saving. The date is checked first, because
// entries takes whatever date the box yields. The form closes only on some outcomes of the save; a
// refused entry leaves it open for correction.
void frmRegis::cmdSave_Click(int index)
{
    if (index != 0) {
        reject();
        return;
    }
    if (!m_date->CheckDate())
        return;
    RunHandler(QStringLiteral("frmRegis.cmdSave"), [this] {
        // The entries are taken once, so the values checked are the very ones saved, even though a
        // message box may run in between.
        const RegistrationEntries e = entries();
        if (refuse(CheckEntries(e, true)))
            return;
        // The question is asked before the row is written, so no lock is
        // held on the athlete while it waits for the answer.
        bool resetBatch = true;
        // A counted change resets the batch without asking. With none counted, the user's answer
        // decides: Yes resets it and No leaves resetBatch false.
        if (!m_changed)
            resetBatch = ui::msgBox(kBatchQuestion, ui::Buttons::YesNo) == ui::Button::Yes;
        // m_image lets the save tell whether the row is still the one that was shown. When the
        // load found no row, athlete number 0 is passed and there is no image to compare with.
        switch (SaveRegistration(*gDataDB, m_found ? m_athNo : 0, e, resetBatch, m_found ? &m_image : nullptr)) {
        case SaveOutcome::Saved:
            // Only a completed save is announced to the rest of the program, and this happens
            // before the form closes.
            commandRegistry().reportDataChanged({DataChange::Kind::AccountFields, 0});
            accept();
            break;
        case SaveOutcome::Abandoned: reject(); break;
        case SaveOutcome::NotSaved: break; // the entries stay on the form
        // The edits are not merged: storedRowChanged shows the stored row again, and the user has
        // to repeat the changes and press OK once more.
        case SaveOutcome::Changed: storedRowChanged(false); break;
        case SaveOutcome::Gone: storedRowChanged(true); break;
        }
    });
}

// FormLoad takes its athlete from gCurAthlete, so the number has to be stored there before
// loading. It is not put back afterwards, so the athlete remains the current one when the form has
// closed.
void OpenRegistrationForm(QWidget *owner, qint32 athNo)
{
    gCurAthlete = athNo;
    frmRegis form(owner);
    // Without its athlete the form has nothing to show: it closes after saying so.
    if (form.FormLoad())
        ui::runModal(form);
}

} // namespace zt
