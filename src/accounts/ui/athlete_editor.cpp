/*
 * Builds and runs the dialog that adds athletes to a family or edits the athlete numbered
 * gCurAthlete. Form_Load reads the club's prompts and, for an edit, the stored row with its image,
 * and must succeed before the window is shown. An OK click then goes through SaveAthlete, which
 * gathers the boxes, checks them, writes the row and reads it back. m_stored and m_image hold that
 * last read, so a later save can tell whether another workstation changed the athlete. An add
 * keeps the window open for the next athlete, while an edit closes it. Registration saves first
 * and then carries on as an edit of the same athlete.
 */
#include "accounts/ui/athlete_editor.h"

#include "accounts/registration_id.h"
#include "accounts/ui/editor_widgets.h"
#include "core/account_helpers.h"
#include "core/club_options.h"
#include "core/date_text.h"
#include "core/edit_conflict.h"
#include "core/error_guard.h"
#include "core/error_reporter.h"
#include "core/name_text.h"
#include "core/session_state.h"
#include "core/settings.h"
#include "platform/db/database.h"
#include "platform/db/transaction.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/date_box.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/multi_column_combo.h"
#include "platform/ui/typing_limit.h"
#include "shell/ui/connection.h"
#include "shell/ui/form_helpers.h"
#include "shell/ui/gone_reference_box.h"
#include "shell/ui/pick_lists.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zt {

namespace {

// Makes a multi-line box in which Tab moves to the next field instead of typing a tab character,
// so keyboard users are not caught in it.
QPlainTextEdit *multiLine(const QString &name, int maxChars, QWidget *parent)
{
    auto *e = new QPlainTextEdit(parent);
    e->setObjectName(name);
    e->setTabChangesFocus(true);
    LimitPlainText(e, maxChars);
    return e;
}

// The two looks of a custom field's caption: red where the field has a prompt, gray where it has
// none. LoadFields switches between them, so both must be set explicitly on a reload.
const QString kPromptStyle = QStringLiteral("color: red;");
const QString kUndefinedStyle = QStringLiteral("color: gray;");

} // namespace

// Hands out the one slot that holds the registration form's opener. It is returned by reference so
// that a caller can fill it, and it is empty until then; Form_Load keeps the Registration button
// off while it is empty.
std::function<void(QWidget *)> &frmFamAddEditAth::registrationForm()
{
    static std::function<void(QWidget *)> form;
    return form;
}

// Creates the widgets, lays them out and connects them without reading any athlete; the lists and
// values come later, in Form_Load.
frmFamAddEditAth::frmFamAddEditAth(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFamAddEditAth"));
    setWindowFlags(windowFlags() & ~(Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));

    m_lblTitle = new QLabel(this);
    m_lblTitle->setObjectName(QStringLiteral("lblTitle"));
    m_lblTitle->setAlignment(Qt::AlignCenter);
    // Plain text keeps a title that contains characters such as < from being taken as markup.
    m_lblTitle->setTextFormat(Qt::PlainText);
    m_lblTitle->setStyleSheet(QStringLiteral("color: darkred; font-weight: bold;"));

    auto *info = new QGroupBox(QStringLiteral("Athlete Information"), this);
    auto *grid = new QGridLayout(info);
    m_last = editorLineEdit(QStringLiteral("txtLast"), 20, info);
    m_first = editorLineEdit(QStringLiteral("txtFirst"), 20, info);
    m_init = editorLineEdit(QStringLiteral("txtInit"), 20, info);
    m_pref = editorLineEdit(QStringLiteral("txtPref"), 20, info);
    m_birth = new ui::DateBox(QDate(1900, 1, 1), QDate(2050, 1, 1), info);
    m_birth->setObjectName(QStringLiteral("SSDBirth"));
    m_birth->setToolTip(QStringLiteral("For birthdates before 1930, pick off the drop-down calendar"));
    m_age = editorLineEdit(QStringLiteral("txtAge"), 2, info);
    // Typing is held to digits, but setText can still place a computed age here, even a negative
    // one, which is why SSDBirth_LostFocus tests for that itself.
    ui::LimitTyping(m_age, 2, QStringLiteral("[0-9]*"));
    m_sexGroup = new QButtonGroup(this);
    m_sex[0] = new QRadioButton(QStringLiteral("Male :"), info);
    m_sex[0]->setObjectName(elementName("optSex", 0));
    m_sex[1] = new QRadioButton(QStringLiteral("Female :"), info);
    m_sex[1]->setObjectName(elementName("optSex", 1));
    m_sexGroup->addButton(m_sex[0], 0);
    m_sexGroup->addButton(m_sex[1], 1);
    m_inactive = new QCheckBox(QStringLiteral("Inactive :"), info);
    m_inactive->setObjectName(QStringLiteral("chkInactive"));
    m_id = editorLineEdit(QStringLiteral("txtID"), 14, info);
    m_buildId = new QPushButton(QStringLiteral("Build ID"), info);
    m_buildId->setObjectName(QStringLiteral("cmdBuildID"));
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter would press
    // whichever has the focus. Each button here turns that off, and setEnterButton at the end
    // settles the Enter key.
    m_buildId->setAutoDefault(false);
    m_phone = editorLineEdit(QStringLiteral("txtAthPhone"), 20, info);
    m_email = editorLineEdit(QStringLiteral("txtAthEmail"), 50, info);
    FitBoxToText(*m_email, 30); // longer addresses scroll in the box
    m_facility = new ui::MultiColumnCombo(info);
    m_facility->setObjectName(elementName("cboFacility", 0));
    m_payCode = new ui::MultiColumnCombo(info);
    m_payCode->setObjectName(elementName("cboPayCode", 0));
    // The five lists start as children of the dialog because they end up in different frames: 0 to
    // 3 in the group frame, 4 in the athlete frame as the school year. Adding them to a layout
    // gives them their final parent.
    for (int n = 0; n < 5; ++n) {
        m_groups[n] = new ui::MultiColumnCombo(this);
        m_groups[n]->setObjectName(elementName("CSCboGroup", n));
    }
    // Places a caption at the given column and its field in the column to the right, so callers
    // pass 0 or 2 to fill the two pairs of a row.
    const auto put = [&](int row, int col, const QString &caption, QWidget *w) {
        grid->addWidget(new QLabel(caption, info), row, col);
        grid->addWidget(w, row, col + 1);
    };
    put(0, 0, QStringLiteral("Last Name :"), m_last);
    put(0, 2, QStringLiteral("First Name :"), m_first);
    put(1, 0, QStringLiteral("Middle Name :"), m_init);
    put(1, 2, QStringLiteral("Preferred Name :"), m_pref);
    put(2, 0, QStringLiteral("Birthdate :"), m_birth);
    put(2, 2, QStringLiteral("Age :"), m_age);
    auto *sexRow = new QHBoxLayout;
    sexRow->addWidget(m_sex[0]);
    sexRow->addWidget(m_sex[1]);
    sexRow->addWidget(m_inactive);
    grid->addLayout(sexRow, 3, 0, 1, 2);
    auto *idRow = new QHBoxLayout;
    idRow->addWidget(m_id);
    idRow->addWidget(m_buildId);
    grid->addWidget(new QLabel(QStringLiteral("ID # :"), info), 3, 2);
    grid->addLayout(idRow, 3, 3);
    put(4, 0, QStringLiteral("Athlete Phone/Cell :"), m_phone);
    put(4, 2, QStringLiteral("Athlete E-Mail :"), m_email);
    put(5, 0, QStringLiteral("Facility :"), m_facility);
    put(5, 2, QStringLiteral("Pay Code :"), m_payCode);
    put(6, 0, QStringLiteral("School Yr :"), m_groups[4]);
    // The school year is read with the athlete's own data, before the group frame.
    QWidget::setTabOrder(m_payCode, m_groups[4]);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabAthlete"));
    auto *medical = new QWidget(m_tabs);
    auto *mf = new QFormLayout(medical);
    const char *medCaptions[] = {
        "Doctor's Name :", "Doctor's Phone :", "Emergency Contact :", "Emergency Contact Phone :"};
    // Matched by position with the captions above: index 1, the doctor's phone, takes 20
    // characters. Both arrays and the loop count have to change together.
    const int medLimits[] = {30, 20, 30, 20};
    for (int n = 0; n < 4; ++n) {
        m_med[n] = editorLineEdit(elementName("txtMed", n), medLimits[n], medical);
        mf->addRow(QString::fromLatin1(medCaptions[n]), m_med[n]);
    }
    m_medical[0] = multiLine(elementName("txtMedical", 0), 120, medical);
    m_medical[1] = multiLine(elementName("txtMedical", 1), 120, medical);
    mf->addRow(QStringLiteral("Medical Condition : "), m_medical[0]);
    mf->addRow(QStringLiteral("Medication :"), m_medical[1]);
    m_tabs->addTab(medical, QStringLiteral("&Medical"));

    auto *custom = new QWidget(m_tabs);
    auto *cg = new QGridLayout(custom);
    cg->addWidget(new QLabel(QStringLiteral("Custom Field Names"), custom), 0, 0);
    cg->addWidget(new QLabel(QStringLiteral("Custom Field Values"), custom), 0, 1);
    for (int n = 0; n < 3; ++n) {
        m_customLabel[n] = new QLabel(custom);
        m_customLabel[n]->setObjectName(elementName("lblCustom", n));
        m_customLabel[n]->setStyleSheet(kPromptStyle);
        m_custom[n] = editorLineEdit(elementName("txtCustom", n), 20, custom);
        // Row 0 holds the two headings, so field n sits in row n + 1 and the explanation goes in
        // row 4, below the third field.
        cg->addWidget(m_customLabel[n], n + 1, 0);
        cg->addWidget(m_custom[n], n + 1, 1);
    }
    m_custInfo = new QLabel(custom);
    m_custInfo->setObjectName(QStringLiteral("lblCustInfo"));
    m_custInfo->setWordWrap(true);
    cg->addWidget(m_custInfo, 4, 0, 1, 2);
    m_tabs->addTab(custom, QStringLiteral("&Custom"));

    auto *comments = new QWidget(m_tabs);
    auto *cf = new QFormLayout(comments);
    m_comment = multiLine(QStringLiteral("txtComment"), 240, comments);
    m_school = editorLineEdit(QStringLiteral("txtSchoolName"), 30, comments);
    cf->addRow(m_comment);
    cf->addRow(QStringLiteral("School Name :"), m_school);
    m_tabs->addTab(comments, QStringLiteral("&Comments"));

    m_useSecondary = new QCheckBox(QStringLiteral("Use Secondary Address :"), this);
    m_useSecondary->setObjectName(QStringLiteral("chkUseSecondary"));
    auto *groups = new QGroupBox(QStringLiteral("Group Assignments"), this);
    auto *gf = new QFormLayout(groups);
    gf->addRow(QStringLiteral("Group :"), m_groups[0]);
    gf->addRow(QStringLiteral("Subgroup :"), m_groups[1]);
    gf->addRow(QStringLiteral("SX Group :"), m_groups[2]);
    gf->addRow(QStringLiteral("SX Subgroup :"), m_groups[3]);
    m_join = new ui::DateBox(QDate(1960, 1, 1), QDate(2050, 1, 1), this);
    m_join->setObjectName(QStringLiteral("SSDateStartDate"));
    m_registration = new QPushButton(QStringLiteral("Registration"), this);
    m_registration->setObjectName(QStringLiteral("cmdRegistration"));
    m_registration->setAutoDefault(false);
    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(elementName("cmdSave", 0));
    m_ok->setAutoDefault(false);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(elementName("cmdSave", 1));
    m_cancel->setAutoDefault(false);
    // The group lists are read in their frame, after the tabs and the
    // secondary-address tick beside them.
    QWidget *previous = m_useSecondary;
    // Links the tick to list 0, then 0 to 1, 1 to 2 and 2 to 3. List 4 is left out because it
    // already follows the pay code.
    for (int n = 0; n < 4; ++n) {
        QWidget::setTabOrder(previous, m_groups[n]);
        previous = m_groups[n];
    }

    auto *right = new QVBoxLayout;
    right->addWidget(m_useSecondary);
    right->addWidget(groups);
    auto *joinRow = new QHBoxLayout;
    joinRow->addWidget(new QLabel(QStringLiteral("Join Date :"), this));
    joinRow->addWidget(m_join);
    right->addLayout(joinRow);
    auto *buttons = new QGridLayout;
    buttons->addWidget(m_registration, 0, 0);
    buttons->addWidget(m_ok, 0, 1);
    buttons->addWidget(m_cancel, 1, 1);
    right->addLayout(buttons);
    auto *lower = new QHBoxLayout;
    lower->addWidget(m_tabs, 3);
    lower->addLayout(right, 2);
    auto *top = new QVBoxLayout(this);
    top->addWidget(m_lblTitle);
    top->addWidget(info);
    top->addLayout(lower);

    // The index tells the shared handler which button was clicked: 0 saves, 1 cancels.
    connect(m_ok, &QPushButton::clicked, this, [this] { cmdSave_Click(0); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { cmdSave_Click(1); });
    connect(m_buildId, &QPushButton::clicked, this, &frmFamAddEditAth::cmdBuildID_Click);
    connect(m_registration, &QPushButton::clicked, this, &frmFamAddEditAth::cmdRegistration_Click);
    // The dialog watches the date box from outside to learn when it loses the focus; without this
    // the age would not follow the birth date.
    m_birth->installEventFilter(this);
    ui::setEnterButton(*this);
}

// Places the window the first time it shows. A show event can come again, and m_placed then keeps
// the window where the user has moved it.
void frmFamAddEditAth::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    PlaceForm(*this, 0.5f, 0.5f);
}

// Reacts to the birth date losing the focus and still passes the event on, so the date box does
// its own focus handling afterwards.
bool frmFamAddEditAth::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_birth && event->type() == QEvent::FocusOut)
        SSDBirth_LostFocus();
    return QDialog::eventFilter(watched, event);
}

// Returns false when the read did not land, and the window must then stay closed. m_loaded is set
// after the read, so a failed call can be repeated, while a call after a successful one returns
// true at once and leaves the boxes alone.
bool frmFamAddEditAth::Form_Load()
{
    if (m_loaded)
        return true;
    m_addingSession = false;
    const bool swimming = gSport == 0;
    // Registration needs three things together: the USS body, sport 0 and a registration form in
    // the slot. The slot is looked at now, so it has to be filled before the window loads.
    m_registration->setEnabled(gRegBody == QLatin1String("USS") && swimming && bool(registrationForm()));
    // The Build ID button is hidden for the bodies UK and OTH, and for any sport other than 0.
    m_buildId->setVisible(gRegBody != QLatin1String("UK") && gRegBody != QLatin1String("OTH") && swimming);
    m_lblTitle->setText(AmpersandToAnd(m_title));
    // The club's prompts and the athlete edited (read together with its
    // image, for the save's check) are read before the window shows.
    db::Database &club = editorDataDb();
    ErrorGuard guard(m_forEdit ? QStringLiteral("frmFamAddEditAth.LoadFields")
                               : QStringLiteral("frmFamAddEditAth.Form_Load"));
    // The reads go into locals and reach the members after the step is done, so a read that fails
    // halfway leaves the window's own state as it was.
    std::array<QString, 3> prompts;
    std::optional<LoadedAthlete> row;
    db::RowImage image;
    const ErrorGuard::Outcome read = guard.step([&] {
        GetCustomPrompts(club, prompts[0], prompts[1], prompts[2]);
        if (m_forEdit) {
            // One read transaction spans both reads, so the row shown and the image compared at
            // the save describe the same moment.
            db::ReadTransaction reading(club);
            row = ReadAthlete(club, gCurAthlete);
            image = ReadAthleteImage(club, gCurAthlete);
        }
    });
    if (read != ErrorGuard::Outcome::Done)
        return false;
    m_prompts = prompts;
    m_loaded = true;
    // The lists have to be filled before LoadFields or ClearForm runs, since both choose entries
    // in them.
    LoadGroupCombos(*this, true);
    LoadFacilityCombo(*this, 0, true);
    LoadPayCodeCombo(*this, 0);
    if (m_forEdit) {
        setWindowTitle(QStringLiteral("Edit Athlete Information"));
        m_image = std::move(image);
        // An athlete gone meanwhile: said, and the window opens with its
        // lists and nothing loaded.
        if (!row) {
            ui::msgBox(QStringLiteral("Athlete not found"));
            return true;
        }
        m_stored = row;
        LoadFields(*row);
    } else {
        setWindowTitle(QStringLiteral("Add New Athlete"));
        ClearForm();
        SetDefaults();
    }
    LoadCustomInfoLabel();
    // For sport 2 the ID box takes 15 characters in place of the 14 it was built with.
    if (gSport == 2)
        ui::LimitTyping(m_id, 15);
    return true;
}

// Reads the athlete again into an open window. Giving up on the read closes the window; a read
// that failed or found no athlete returns false and leaves the boxes as they are.
bool frmFamAddEditAth::loadStored()
{
    ErrorGuard guard(QStringLiteral("frmFamAddEditAth.LoadFields"));
    std::optional<LoadedAthlete> row;
    // The row and its image are read together, so the save compares with
    // exactly what the window shows.
    guard.step([&] {
        db::ReadTransaction read(editorDataDb());
        row = ReadAthlete(editorDataDb(), gCurAthlete);
        m_image = ReadAthleteImage(editorDataDb(), gCurAthlete);
    });
    if (guard.abandoned()) {
        reject();
        return false;
    }
    // An empty row has two causes: the read failed, or the athlete is gone. The message is for the
    // second, so failed() is asked first.
    if (!row) {
        if (!guard.failed())
            ui::msgBox(QStringLiteral("Athlete not found"));
        return false;
    }
    m_stored = row;
    LoadFields(*row);
    return true;
}

void frmFamAddEditAth::rememberSaved()
{
    // The window may save this athlete again (after Registration): what it
    // compares with from now on is what it has just written.
    try {
        db::ReadTransaction read(editorDataDb());
        m_stored = ReadAthlete(editorDataDb(), gCurAthlete);
        m_image = ReadAthleteImage(editorDataDb(), gCurAthlete);
    } catch (const std::exception &) {
        // Row and image are dropped together, so that neither is left describing an older state
        // than the other. Nothing is shown, because the athlete itself has already been written.
        m_stored.reset();
        m_image.clear();
    }
}

// Called when the write finds a different row from the one loaded. For a changed row, loadStored
// replaces what was typed with the stored values and takes a new image, so the next save compares
// with what the user now sees.
void frmFamAddEditAth::storedRowChanged(bool gone)
{
    if (gone) {
        ui::msgBox(RowGoneMessage(QStringLiteral("athlete")), ui::Buttons::Ok, ui::Icon::Exclamation);
        reject();
        return;
    }
    ui::msgBox(RowChangedMessage(QStringLiteral("athlete")), ui::Buttons::Ok, ui::Icon::Exclamation);
    loadStored();
}

// An exclusive group does not let its checked button be unchecked. Exclusivity is lifted for the
// change, so that AthleteSex::None can leave both buttons off.
void frmFamAddEditAth::setSex(AthleteSex sex)
{
    m_sexGroup->setExclusive(false);
    m_sex[0]->setChecked(sex == AthleteSex::Male);
    m_sex[1]->setChecked(sex == AthleteSex::Female);
    m_sexGroup->setExclusive(true);
}

// Copies a stored athlete into the boxes. The lists must already be loaded, or the stored codes
// have nothing to match.
void frmFamAddEditAth::LoadFields(const LoadedAthlete &row)
{
    const AthleteEntries &e = row.entries;
    m_last->setText(e.last_name);
    m_first->setText(e.first_name);
    m_init->setText(e.middle_name);
    m_pref->setText(e.pref_name);
    m_email->setText(e.ath_email);
    m_phone->setText(e.ath_phone);
    setSex(e.sex);
    m_id->setText(e.reg_id);
    SelectExactCode(*m_facility, e.facility_abbr);
    SelectExactCode(*m_payCode, e.pay_code);
    for (int n = 0; n < 5; ++n)
        SelectExactCode(*m_groups[n], e.groups[n]);
    // The age is worked out anew from the birth date as of today; the stored age is shown when
    // there is no valid date to work from.
    const QDate birth = DateFromValue(row.birth_date);
    if (birth.isValid()) {
        if (birth.year() >= 1900) {
            m_birth->setDate(birth);
            m_age->setText(QString::number(AgeOnDate(birth, QDate::currentDate())));
        }
    } else {
        m_age->setText(QString::number(row.storedAge));
    }
    m_inactive->setChecked(e.is_inactive);
    m_useSecondary->setChecked(e.use_secondary);
    for (int n = 0; n < 4; ++n)
        m_med[n]->setText(e.med[n]);
    m_medical[0]->setPlainText(e.MedCondition);
    m_medical[1]->setPlainText(e.Medication);
    m_comment->setPlainText(e.comment_1);
    // Whether a box is enabled matters beyond its look: entries() uses it to decide between the
    // box's text and the stored value. The caption counts from 1, so index 0 reads "(field 1 not
    // named)".
    for (int n = 0; n < 3; ++n) {
        if (!row.prompts[n].trimmed().isEmpty()) {
            m_customLabel[n]->setText(row.prompts[n]);
            m_customLabel[n]->setStyleSheet(kPromptStyle);
            m_custom[n]->setEnabled(true);
            m_custom[n]->setText(e.custom[n]);
        } else {
            // The club has not named this field (System Preferences): its box stays off.
            m_customLabel[n]->setText(QStringLiteral("(field %1 not named)").arg(n + 1));
            m_customLabel[n]->setStyleSheet(kUndefinedStyle);
            m_custom[n]->setEnabled(false);
        }
    }
    m_school->setText(e.school_name);
    // An athlete without a valid join date is shown with today's, and entries() takes the date
    // from the box, so the next save writes that date.
    m_join->setDate(e.begin_date.isValid() ? e.begin_date : QDate::currentDate());
}

void frmFamAddEditAth::ClearForm()
{
    // A new athlete starts with the family's last name, which can be typed over.
    m_last->setText(m_familyLastName);
    for (QLineEdit *e : {m_first, m_init, m_pref, m_age, m_id, m_med[0], m_med[1], m_med[2], m_med[3], m_school})
        e->clear();
    m_medical[0]->clear();
    m_medical[1]->clear();
    m_comment->clear();
    m_inactive->setChecked(false);
    m_useSecondary->setChecked(false);
    if (m_payCode->listCount() > 0)
        m_payCode->setListIndex(0);
    // A list of exactly two rows starts on its second row, index 1; a list of one row, or of three
    // or more, starts on index 0. An empty list is left alone.
    if (m_facility->listCount() > 0)
        m_facility->setListIndex(m_facility->listCount() == 2 ? 1 : 0);
    for (ui::MultiColumnCombo *g : m_groups) {
        if (g->listCount() > 0)
            g->setListIndex(0);
    }
    m_birth->clear();
    m_join->setDate(QDate::currentDate());
}

// Shows the club's prompts as captions and switches the boxes on again. That matters after an
// athlete was reloaded in this window, since LoadFields may have switched some off.
void frmFamAddEditAth::SetDefaults()
{
    for (int n = 0; n < 3; ++n) {
        m_customLabel[n]->setText(m_prompts[n]);
        m_customLabel[n]->setStyleSheet(kPromptStyle);
        m_custom[n]->setEnabled(true);
    }
}

void frmFamAddEditAth::LoadCustomInfoLabel()
{
    m_custInfo->setText(QStringLiteral("Use these custom fields to save Athlete information that is not available in "
                                       "existing fields.  The Custom Field Names are defined from the Main Menu "
                                       "under Set-up, Preferences, System Preferences.\n\n     Example - Parent Job: "
                                       "Refreshments"));
}

// Works out the age from the birth date when the user leaves that box. Without a valid date the
// age box keeps what was typed, so an age can be entered on its own.
void frmFamAddEditAth::SSDBirth_LostFocus()
{
    // Leaving the birth date for Cancel checks nothing.
    if (QApplication::focusWidget() == m_cancel || m_cancel->isDown())
        return;
    const QDate birth = m_birth->date();
    if (!birth.isValid())
        return;
    const int age = AgeOnDate(birth, QDate::currentDate());
    m_age->setText(QString::number(age));
    if (age < 0)
        BadAge();
}

// The birth date stays in its box for correction and gets the focus back, so leaving it again
// repeats the check.
void frmFamAddEditAth::BadAge()
{
    // A two-digit year is read as this century; a birth date in the future
    // usually means an older year was meant.
    ui::msgBox(QStringLiteral("Please use the drop-down calendar to enter dates before 1930."));
    m_age->clear();
    m_birth->setFocus();
}

// Gathers the boxes into one value without judging them; the rules are applied in SaveAthlete.
// Facility and group codes are trimmed here, while the pay code is passed on as it stands.
AthleteEntries frmFamAddEditAth::entries() const
{
    AthleteEntries e;
    e.last_name = m_last->text();
    e.first_name = m_first->text();
    e.middle_name = m_init->text();
    e.pref_name = m_pref->text();
    e.ath_email = m_email->text();
    e.ath_phone = m_phone->text();
    e.reg_id = m_id->text();
    e.age = m_age->text();
    // With neither button checked the result is None, the same state setSex shows for it.
    e.sex = m_sex[0]->isChecked() ? AthleteSex::Male : m_sex[1]->isChecked() ? AthleteSex::Female : AthleteSex::None;
    e.is_inactive = m_inactive->isChecked();
    e.use_secondary = m_useSecondary->isChecked();
    e.facility_abbr = m_facility->value().trimmed();
    e.pay_code = m_payCode->value();
    for (int n = 0; n < 5; ++n)
        e.groups[n] = m_groups[n]->value().trimmed();
    e.birth_date = m_birth->date();
    e.begin_date = m_join->date();
    for (int n = 0; n < 4; ++n)
        e.med[n] = m_med[n]->text();
    e.MedCondition = m_medical[0]->toPlainText();
    e.Medication = m_medical[1]->toPlainText();
    e.comment_1 = m_comment->toPlainText();
    for (int n = 0; n < 3; ++n) {
        // A value whose box is off (its field has no prompt) is neither
        // shown nor typed: it is written back as stored.
        e.custom[n] = m_custom[n]->isEnabled() || !m_stored ? m_custom[n]->text() : m_stored->entries.custom[n];
    }
    e.school_name = m_school->text();
    return e;
}

// Starts from the club's prompts and fills the blank ones from the loaded athlete. Club prompts
// "Job", "", "" with stored "Task", "Size", "" give "Job", "Size", "": a name the club has set
// wins over the stored one.
std::array<QString, 3> frmFamAddEditAth::promptsToWrite() const
{
    std::array<QString, 3> prompts = m_prompts;
    // Where the club has named no field, the athlete keeps the name its
    // value was entered under, so that value never loses its meaning.
    if (m_stored)
        for (int n = 0; n < 3; ++n)
            if (prompts[n].trimmed().isEmpty())
                prompts[n] = m_stored->prompts[n];
    return prompts;
}

// Returns true once the row is written. On a refusal or failure it returns false, and the window
// keeps its entries unless the guard closes it or the stored athlete had changed or gone.
bool frmFamAddEditAth::SaveAthlete()
{
    // A typed date that is no date is said, never dropped in silence.
    if (!m_birth->CheckDate() || !m_join->CheckDate())
        return false;
    // Taken once, so the values that are checked are the very values that are written.
    const AthleteEntries e = entries();
    ErrorGuard guard(QStringLiteral("frmFamAddEditAth.SaveAthlete"));
    // The reads of the save's checks kept out say what that means to the
    // user: the athlete was not saved (not that a list could not be read).
    const QString notSaved = QStringLiteral("The athlete was not saved.");
    std::optional<AthleteRefusal> refusal;
    const auto checked = guard.step([&] {
        SayingOutcome(notSaved,
                      [&] { refusal = CheckAthleteRules(editorDataDb(), e, m_forEdit, gCurAthlete, &m_existingId); });
    });
    // Asked before the outcome, because a step that did not succeed either closes the window or
    // leaves it open for another try.
    if (guard.closesWindow()) {
        reject();
        return false;
    }
    if (checked != ErrorGuard::Outcome::Done)
        return false;
    if (refusal) {
        ui::msgBox(refusal->message);
        if (refusal->focus == AthleteRefusal::Focus::LastName)
            m_last->setFocus();
        else if (refusal->focus == AthleteRefusal::Focus::ID)
            m_id->setFocus();
        return false;
    }
    qint32 athNo = 0;
    std::optional<bool> changedElsewhere; // set when the stored athlete is no longer the one loaded: gone or not
    // A facility or group deleted elsewhere after it was chosen: the club
    // refuses the row, and the box names the code as it was chosen here.
    std::optional<GoneReference> gone;
    // Ties each column that can refer to a deleted entry to the word for it, the code chosen and
    // its box. The codes are captured before the write.
    const QList<ChosenItem> chosen{
        {QStringLiteral("facility_abbr"), QStringLiteral("facility"), ChosenCodeText(*m_facility), m_facility},
        {QStringLiteral("group_abbr"), QStringLiteral("group"), ChosenCodeText(*m_groups[0]), m_groups[0]},
        {QStringLiteral("subgroup_abbr"), QStringLiteral("subgroup"), ChosenCodeText(*m_groups[1]), m_groups[1]},
        {QStringLiteral("sxgroup_abbr"), QStringLiteral("group"), ChosenCodeText(*m_groups[2]), m_groups[2]},
        {QStringLiteral("sxsubgroup_abbr"), QStringLiteral("subgroup"), ChosenCodeText(*m_groups[3]), m_groups[3]},
    };
    const auto written = guard.step([&] {
        SayingOutcome(notSaved, [&] {
            try {
                gone = RefusedReference([&] {
                    // An add passes the club's prompts directly, because m_stored may still hold
                    // the athlete saved just before. It also passes no image, as a new row has
                    // nothing to be compared with.
                    athNo = WriteAthlete(editorDataDb(), e, m_forEdit, gCurAthlete, m_familyNo,
                                         m_forEdit ? promptsToWrite() : m_prompts, m_forEdit ? &m_image : nullptr);
                });
            } catch (const db::RowChangedError &error) {
                changedElsewhere = error.gone();
            }
        });
    });
    if (guard.closesWindow()) {
        reject();
        return false;
    }
    // The conflict and the missing reference are caught inside the step, which then ends normally.
    // Both must be tested before the outcome, or an athlete that was not written would be reported
    // as saved.
    if (changedElsewhere) {
        storedRowChanged(*changedElsewhere);
        return false;
    }
    if (gone) {
        ShowGoneReference(*gone, chosen);
        return false;
    }
    if (written != ErrorGuard::Outcome::Done)
        return false; // the row was not written: nothing to report as saved
    // Must come before rememberSaved, which reads the athlete by this number; after an add it is
    // the number of the new row.
    gCurAthlete = athNo;
    rememberSaved();
    return true;
}

void frmFamAddEditAth::cmdSave_Click(int index)
{
    if (index == 1) {
        reject();
        return;
    }
    RunHandler(QStringLiteral("frmFamAddEditAth.cmdSave_Click"), [this] {
        if (!SaveAthlete())
            return;
        // m_forEdit alone is not enough here: after Registration it is true even for an athlete
        // added in this window. m_addingSession remembers that, so the window goes on to the next
        // athlete instead of closing.
        if (!m_forEdit || m_addingSession) {
            ClearForm();
            SetDefaults();
            // Back to adding, so that the next OK creates a new athlete and does not overwrite the
            // one just saved.
            m_forEdit = false;
            m_last->setFocus();
            return;
        }
        accept();
    });
}

void frmFamAddEditAth::BuildID()
{
    // The zt:: is needed because this method has the same name and would hide the free function.
    // If no ID can be built, the message says so and the ID box keeps its text.
    const BuiltID built =
        zt::BuildID(m_last->text(), m_first->text(), m_init->text(), m_birth->date(), gRegBody, gTeamAbbr);
    if (!built.built) {
        ui::msgBox(built.message);
        return;
    }
    m_id->setText(built.id);
}

void frmFamAddEditAth::cmdBuildID_Click()
{
    BuildID();
}

// Saves the athlete before opening the registration form, so that the form finds a stored row
// under gCurAthlete. A failed address check or save ends the handler before the form opens.
void frmFamAddEditAth::cmdRegistration_Click()
{
    RunHandler(QStringLiteral("frmFamAddEditAth.cmdRegistration_Click"), [this] {
        // Noted before m_forEdit turns true below, after which an athlete added here could not be
        // told from one opened for editing.
        if (!m_forEdit)
            m_addingSession = true;
        if (!CheckRegistrationAddress(editorDataDb(), m_familyNo, false))
            return;
        if (!SaveAthlete())
            return;
        // Calling an empty std::function throws, so the slot is tested here as well as when the
        // window loads.
        if (registrationForm())
            registrationForm()(this);
        rememberSaved(); // the registration form writes this athlete too
        // The athlete now exists, so a later OK or Registration updates that row instead of adding
        // a second one.
        m_forEdit = true;
    });
}

} // namespace zt
