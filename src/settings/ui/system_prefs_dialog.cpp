/*
 * Edits the club's sport, account defaults, team name and custom field prompts, and stores them on
 * OK. The constructor fills the code combos, loads the stored row into the controls and then
 * connects the handlers for country and registration, so that loading does not set off their list
 * switches. Choosing another country or registration body switches the state or LSC list in the
 * system database straight away, while the other entries wait for SaveOptions, which checks them
 * and writes them to the club database. Cancel runs StoreCancelFixUps on the club database before
 * it closes.
 */
#include "settings/ui/system_prefs_dialog.h"

#include "core/connections.h"
#include "core/error_guard.h"
#include "core/program_folder.h"
#include "platform/db/case_fold.h"
#include "platform/db/database.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/enter_moves_focus.h"
#include "platform/ui/modal.h"
#include "platform/ui/typing_limit.h"
#include "schema/reference_lists.h"
#include "schema/system_db.h"
#include "settings/ui/code_combo.h"
#include "shell/ui/connection.h"
#include "shell/ui/main_window.h"
#include "shell/ui/window_keys.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zt {

namespace {

using settings::CodeOf;
using settings::SetCode;

// Rows of a reference table of the system database (Code, Name), in table
// order; none when the program has no system database open.
QList<QPair<QString, QString>> referenceRows(const QString &table)
{
    return gSysDB ? ReadReferenceList(*gSysDB, table) : QList<QPair<QString, QString>>{};
}

QLineEdit *lineEdit(const char *name, int maxLength)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    ui::LimitTyping(edit, maxLength);
    return edit;
}

QComboBox *codeCombo(const char *name)
{
    auto *combo = new QComboBox;
    combo->setObjectName(QString::fromLatin1(name));
    return combo;
}

} // namespace

frmSystem::frmSystem(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSystem"));
    setWindowTitle(QStringLiteral("System Preferences"));

    auto *sportBox = new QGroupBox(QStringLiteral("Sport"));
    auto *sportGrid = new QGridLayout(sportBox);
    for (int i = 0; i < 8; ++i) {
        m_sport[i] = new QRadioButton(settings::SportCaptions().at(i));
        m_sport[i]->setObjectName(QStringLiteral("optSport_%1").arg(i));
        // Fills the grid downwards, four to a column: sport 5 goes to row 1 of column 1.
        sportGrid->addWidget(m_sport[i], i % 4, i / 4);
        // A change of sport toggles two buttons, the old one off and the new one on; the test
        // keeps the handler to the new one. These connections exist before LoadFields runs, so
        // checking the stored sport there also calls onSportChosen.
        connect(m_sport[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                onSportChosen(i);
        });
    }

    auto *defaults = new QGroupBox(QStringLiteral("Account Defaults"));
    auto *defaultsForm = new QFormLayout(defaults);
    m_baseCountry = codeCombo("cboBaseCountry");
    m_city = lineEdit("txtDefaultCity", 20);
    m_state = codeCombo("CSCboState");
    m_country = codeCombo("CSCboCountry");
    defaultsForm->addRow(QStringLiteral("Base Country :"), m_baseCountry);
    defaultsForm->addRow(QStringLiteral("Default City :"), m_city);
    defaultsForm->addRow(QStringLiteral("Default State :"), m_state);
    defaultsForm->addRow(QStringLiteral("Default Country :"), m_country);

    m_swimOnly = new QGroupBox(QStringLiteral("Swimming Only"));
    m_swimOnly->setObjectName(QStringLiteral("fraSwimmingOnly"));
    auto *swimForm = new QFormLayout(m_swimOnly);
    m_reg = codeCombo("CSCboReg");
    m_lsc = codeCombo("CSCboLSC");
    swimForm->addRow(QStringLiteral("Default Team Registration :"), m_reg);
    swimForm->addRow(QStringLiteral("Default LSC :"), m_lsc);

    m_team = new QGroupBox(QStringLiteral("For Ombrel's Squadrix and Heatdesk"));
    m_team->setObjectName(QStringLiteral("fraTeam"));
    auto *teamForm = new QFormLayout(m_team);
    // Five is the widest limit; the textEdited handler below brings it down to four for sports
    // other than 0 and 1.
    m_teamAbbr = lineEdit("txtTeamAbbr", 5);
    m_teamName = lineEdit("txtTeamName", 30);
    teamForm->addRow(QStringLiteral("Team Abbreviation :"), m_teamAbbr);
    teamForm->addRow(QStringLiteral("Team Name :"), m_teamName);

    auto *custom = new QGroupBox(QStringLiteral("Custom Fields for Athletes"));
    auto *customForm = new QFormLayout(custom);
    for (int i = 0; i < 3; ++i) {
        // The real object name is set on the next line and counts from 1, while m_prompt counts
        // from 0: m_prompt[0] is txtCusPrompt_1.
        m_prompt[i] = lineEdit("", 20);
        m_prompt[i]->setObjectName(QStringLiteral("txtCusPrompt_%1").arg(i + 1));
        customForm->addRow(QStringLiteral("Field %1").arg(i + 1), m_prompt[i]);
    }

    auto *note = new QLabel;
    note->setObjectName(QStringLiteral("lblCustomNote"));
    note->setWordWrap(true);

    m_ok = new QPushButton(QStringLiteral("&OK"));
    m_ok->setObjectName(QStringLiteral("SSComSave_0"));
    m_ok->setAutoDefault(false);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"));
    m_cancel->setObjectName(QStringLiteral("SSComSave_1"));
    m_cancel->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this,
            [this] { RunHandler(QStringLiteral("frmSystem.SSComSave_Click"), [this] { onOk(); }); });
    connect(m_cancel, &QPushButton::clicked, this,
            [this] { RunHandler(QStringLiteral("frmSystem.SSComSave_Click"), [this] { onCancel(); }); });

    auto *right = new QVBoxLayout;
    right->addWidget(m_swimOnly);
    right->addWidget(m_team);
    auto *middle = new QHBoxLayout;
    middle->addWidget(defaults);
    middle->addLayout(right);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    auto *left = new QVBoxLayout;
    left->addWidget(sportBox);
    left->addLayout(middle);
    left->addWidget(custom);
    left->addWidget(note);
    auto *main = new QHBoxLayout(this);
    main->addLayout(left);
    main->addLayout(buttons);

    // Account default lists from the workstation's reference tables.
    RunHandler(QStringLiteral("basUtil.LoadSysCombos"), [this] {
        const QList<QPair<QString, QString>> blank = {{QString(), QString()}};
        settings::FillCodeCombo(m_country, blank + referenceRows(sys::Country));
        settings::FillCodeCombo(m_state, blank + referenceRows(sys::States));
        settings::FillCodeCombo(m_lsc, blank + referenceRows(sys::LSC));
    });
    m_isLoaded = LoadFields();
    note->setText(QStringLiteral(
        "Custom Fields are defined by the user to track up to three pieces of information about athletes that are not "
        "one of the pre-defined Zentally fields.  For example, you can call one of the fields 'Parent Job' and use it "
        "to keep track of what each athlete's parent's job is at home meets."));
    m_shown = entries();
    // A sport chosen for none stored is the window's to store.
    m_loaded = m_shown;
    m_loaded.sportEmpty = m_sportEmpty;
    // The sport number decides which groups are open: 0 opens registration and team, 1 and 2 open
    // the team group alone, and 3 to 7 open neither.
    const int sport = m_loaded.sport;
    EnableRegistrationFields(sport == 0);
    EnableTeamFields(sport <= 2);

    // Changes made by the user switch the lists; loading sets values silently.
    connect(m_baseCountry, &QComboBox::currentIndexChanged, this, [this] {
        RunHandler(QStringLiteral("frmSystem.cboBaseCountry_Change"), [this] { onBaseCountryChanged(); });
    });
    connect(m_reg, &QComboBox::currentIndexChanged, this,
            [this] { RunHandler(QStringLiteral("frmSystem.CSCboReg_Change"), [this] { onRegistrationChanged(); }); });
    // Refuses text that is both over the limit and longer than before. With a limit of 4, typing a
    // fifth letter after "ABCD" puts "ABCD" back. A five-letter abbreviation kept from another
    // sport can still be shortened or have a letter replaced, since the text does not grow. The
    // setText calls do not emit textEdited, so the handler does not call itself.
    connect(m_teamAbbr, &QLineEdit::textEdited, this, [this](const QString &text) {
        const int limit = (m_sport[0]->isChecked() || m_sport[1]->isChecked()) ? 5 : 4;
        if (text.size() > limit && text.size() > m_abbrBefore.size()) {
            m_teamAbbr->setText(m_abbrBefore);
            return;
        }
        // Setting the text moves the cursor to the end, so its place is kept and restored for
        // someone typing in the middle.
        const int cursor = m_teamAbbr->cursorPosition();
        m_teamAbbr->setText(db::upperCase(text));
        m_teamAbbr->setCursorPosition(cursor);
        m_abbrBefore = m_teamAbbr->text();
    });
    InstallWindowKeys(
        this, [this] { reject(); }, WindowKeySet{.help = HelpKey::Contents});
    ui::InstallEnterMovesFocus({m_baseCountry, m_state, m_country, m_reg, m_lsc});
    ui::setEnterButton(*this);
}

// Fills the two combos whose lists are built into the program, then reads the row and sets the
// controls. The combos have to be filled first, as SetCode needs rows to select. On a failed read
// it returns before touching the controls that show stored values.
bool frmSystem::LoadFields()
{
    ErrorGuard guard(QStringLiteral("frmSystem.LoadFields"));
    settings::FillCodeCombo(m_baseCountry, settings::BaseCountries());
    QList<QPair<QString, QString>> regs;
    for (const auto &[code, name] : settings::RegistrationBodies())
        regs.append({code, name});
    settings::FillCodeCombo(m_reg, regs);
    // One step: after a read kept out nothing further is read (one box),
    // and Retry makes the row sure and reads it again.
    settings::SystemPrefs p;
    const ErrorGuard::Outcome read = guard.step([&] {
        // Thrown inside the step so that the guard handles a closed club database like a failed
        // read.
        if (!gDataDB)
            throw NumberedError(91, QStringLiteral("Object variable or With block variable not set"));
        settings::EnsureSystemOptionsRow(*gDataDB);
        p = settings::LoadSystemPrefs(*gDataDB);
    });
    if (read != ErrorGuard::Outcome::Done)
        return false;
    // The number is used as an index, so it has to lie between 0 and 7. Checking the button runs
    // onSportChosen, which copies the abbreviation box into m_abbrBefore while the box is still
    // unfilled; for that reason m_abbrBefore is set again below, after the stored text.
    m_sport[p.sport]->setChecked(true);
    m_sportEmpty = p.sportEmpty;
    m_teamAbbr->setText(p.teamAbbr);
    m_abbrBefore = p.teamAbbr;
    m_teamName->setText(p.teamName);
    m_city->setText(p.city);
    SetCode(m_baseCountry, p.baseCountry);
    SetCode(m_reg, p.regType);
    SetCode(m_state, p.state);
    SetCode(m_country, p.country);
    SetCode(m_lsc, p.lsc);
    for (int i = 0; i < 3; ++i)
        m_prompt[i]->setText(p.prompts[i]);
    // The change handlers compare trimmed codes with these, so picking the stored country or body
    // again neither switches a list nor shows a message.
    m_heldBaseCountry = p.baseCountry.trimmed();
    m_heldReg = p.regType.trimmed();
    return true;
}

// Gathers the controls into one record for the snapshots, the field check and the save. If no
// sport is checked, p.sport keeps its default. The sportEmpty mark is not set here; the
// constructor adds it to m_loaded.
settings::SystemPrefs frmSystem::entries() const
{
    settings::SystemPrefs p;
    for (int i = 0; i < 8; ++i)
        if (m_sport[i]->isChecked())
            p.sport = i;
    p.baseCountry = CodeOf(m_baseCountry);
    p.city = m_city->text();
    p.state = CodeOf(m_state);
    p.country = CodeOf(m_country);
    p.regType = CodeOf(m_reg);
    p.lsc = CodeOf(m_lsc);
    p.teamAbbr = m_teamAbbr->text();
    p.teamName = m_teamName->text();
    for (int i = 0; i < 3; ++i)
        p.prompts[i] = m_prompt[i]->text();
    return p;
}

void frmSystem::EnableRegistrationFields(bool on)
{
    m_swimOnly->setEnabled(on);
    // The two combos as well: a body without LSC list disabled the LSC combo
    // on its own, and choosing Swimming again brings it back with its group.
    m_reg->setEnabled(on);
    m_lsc->setEnabled(on);
}

void frmSystem::EnableTeamFields(bool on)
{
    m_team->setEnabled(on);
}

// Takes the present abbreviation as the new starting point, so that the next edit is measured
// against it under the limit of the new sport.
void frmSystem::onSportChosen(int sport)
{
    EnableRegistrationFields(sport == 0);
    EnableTeamFields(sport <= 2);
    m_abbrBefore = m_teamAbbr->text();
}

// Called after ChangeStatesFile has succeeded, so the combo is filled again from the States table
// as it now stands.
void frmSystem::LoadStateCombo()
{
    settings::FillCodeCombo(m_state, referenceRows(sys::States));
}
void frmSystem::LoadLSCCombo()
{
    settings::FillCodeCombo(m_lsc, referenceRows(sys::LSC));
}

// Acts when the trimmed country code differs from the held one. A country without a states list
// gets a blank, disabled state box and a message. For the others the list is switched at once in
// the system database, not on OK, and the combo is reloaded if that succeeds.
void frmSystem::onBaseCountryChanged()
{
    const QString code = CodeOf(m_baseCountry).trimmed();
    if (code == m_heldBaseCountry)
        return;
    m_heldBaseCountry = code;
    const int list = settings::StatesListFor(code);
    if (list < 0) {
        SetCode(m_state, QStringLiteral(" "));
        m_state->setEnabled(false);
        ui::msgBox(QStringLiteral("State Codes not available for ") + code);
        return;
    }
    m_state->setEnabled(true);
    if (gSysDB && ChangeStatesFile(*gSysDB, programFolder(), list)) {
        LoadStateCombo();
        ui::msgBox(QStringLiteral("State Codes set to ") + code);
    }
}

// Works for the registration body as onBaseCountryChanged does for the country: a negative list
// number blanks and disables the LSC box, another number switches the LSC list at once. For USS
// the message also says which fields must now be filled in.
void frmSystem::onRegistrationChanged()
{
    const QString code = CodeOf(m_reg).trimmed();
    if (code == m_heldReg)
        return;
    m_heldReg = code;
    const int list = settings::LscListFor(code);
    if (list < 0) {
        SetCode(m_lsc, QStringLiteral(" "));
        m_lsc->setEnabled(false);
        ui::msgBox(QStringLiteral("LSC Codes not available for ") + code);
        return;
    }
    m_lsc->setEnabled(true);
    if (gSysDB && ChangeLSCFile(*gSysDB, programFolder(), list)) {
        LoadLSCCombo();
        if (code == QLatin1String("USS"))
            ui::msgBox(QStringLiteral("LSC Codes set to USS.\rYou are required to choose a default LSC and enter a "
                                      "team abbreviation and team name."));
        else
            ui::msgBox(QStringLiteral("LSC Codes set to ") + code);
    }
}

// Shows the first problem found in the entries and moves the focus to its control, which is looked
// up by object name. Renaming a control here would therefore lose the focus step, though the
// message would still appear.
bool frmSystem::FieldsOK()
{
    const auto problem = settings::SystemFieldsProblem(entries());
    if (!problem)
        return true;
    ui::msgBox(problem->message);
    if (auto *w = findChild<QWidget *>(problem->control))
        w->setFocus();
    return false;
}

// Checks the fields before hiding the buttons, so a refused entry leaves the window as it was. The
// hidden buttons keep a second OK or a Cancel from starting during the save.
bool frmSystem::SaveOptions()
{
    if (!FieldsOK())
        return false;
    m_ok->hide();
    m_cancel->hide();
    ErrorGuard guard(QStringLiteral("frmSystem.SaveOptions"));
    const settings::SystemPrefs p = entries();
    guard.step([&] { settings::SaveSystemPrefs(*gDataDB, m_loaded, p, m_shown); });
    // This test comes before failed(), because the two failures end differently: here the dialog
    // is rejected at once, and false tells onOk not to accept it as well.
    if (guard.closesWindow()) {
        reject();
        return false;
    }
    if (guard.failed()) {
        // Going on past a failed save stored nothing: the window stays open
        // with the entries in it, so that they can be saved again.
        m_ok->show();
        m_cancel->show();
        return false;
    }
    // The menus depend on the sport, so they are refreshed after the new one is stored; without a
    // main window the step is skipped.
    if (frmMDI *window = mainWindow())
        window->EnableMenusForSport(true);
    return true;
}

// The base country is asked for before the other checks in FieldsOK. The dialog accepts when
// SaveOptions returns true; after a failure SaveOptions has already closed it or shown the buttons
// again.
void frmSystem::onOk()
{
    if (CodeOf(m_baseCountry).trimmed().isEmpty()) {
        ui::msgBox(QStringLiteral("You must select a Base Country."));
        m_baseCountry->setFocus();
        return;
    }
    if (SaveOptions())
        accept();
}

// Cancel also needs a base country, because the code is handed to StoreCancelFixUps. An empty one
// keeps the window open.
void frmSystem::onCancel()
{
    const QString base = CodeOf(m_baseCountry);
    if (base.trimmed().isEmpty()) {
        ui::msgBox(QStringLiteral("You must select a Base Country."));
        m_baseCountry->setFocus();
        return;
    }
    ErrorGuard guard(QStringLiteral("frmSystem.SSComSave_Click"));
    const auto warn =
        guard.value<bool>([&] { return settings::StoreCancelFixUps(*gDataDB, base, m_sport[0]->isChecked()); });
    // The first test asks whether the step gave a result, the second whether that result calls for
    // the warning. A failed step gives no warning, and the dialog closes in either case.
    if (warn && *warn)
        ui::msgBox(QStringLiteral("Warning: Cancel selected so default Registration set to OTHER."));
    reject();
}

// Reached from the menu command and from the start-up hook; the dialog is not run when its stored
// row could not be read.
void ShowSystemPreferences(QWidget *parent)
{
    frmSystem dialog(parent);
    if (dialog.IsLoaded())
        ui::runModal(dialog);
}

} // namespace zt
