/*
 * Edits one facility or invoice category in a shared form of five boxes and two check boxes. The
 * caller sets the public inputs, calls Prepare() and then shows the dialog; EditType "I" means a
 * category and any other value a facility. Loading records the entry as the boxes show it, and
 * saving hands that record over together with the current entry, so the save can tell what was
 * edited. OK closes the dialog only when SaveCode() returns true. A row found to be gone closes it
 * as cancelled, while a changed row is loaded again.
 */
#include "settings/ui/facility_editor_dialog.h"

#include "core/connections.h"
#include "platform/db/case_fold.h"
#include "platform/ui/dialog_buttons.h"
#include "shell/ui/form_helpers.h"

#include "core/edit_conflict.h"
#include "core/error_guard.h"
#include "platform/db/database.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/typing_limit.h"
#include "shell/ui/connection.h"
#include "shell/ui/window_keys.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zt {

// Lays the form out for a facility, because the inputs are not set yet; ConfigFields() later
// adapts captions, limits and visibility.
frmFacilityAddEdit::frmFacilityAddEdit(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFacilityAddEdit"));
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    auto *grid = new QGridLayout;
    const char *captions[5] = {
        "Code :", "Facility Name :", "Return Address Name :", "Check Payable To :", "2nd Check Payable To :"};
    const int lengths[5] = {3, 23, 30, 30, 30};
    for (int i = 0; i < 5; ++i) {
        m_label[i] = new QLabel(QString::fromLatin1(captions[i]));
        m_label[i]->setObjectName(QStringLiteral("lblCode_%1").arg(i));
        m_label[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_box[i] = new QLineEdit;
        m_box[i]->setObjectName(QStringLiteral("txtDesc_%1").arg(i));
        ui::LimitTyping(m_box[i], lengths[i]);
        grid->addWidget(m_label[i], i, 0);
        grid->addWidget(m_box[i], i, 1);
        if (i > 0)
            FitBoxToText(*m_box[i]);
    }
    m_box[0]->setMaximumWidth(80);
    keepCodeUpperCase();
    m_escrow = new QCheckBox(QStringLiteral("Turn On Escrow :"));
    m_escrow->setObjectName(QStringLiteral("chkEscrow"));
    m_secondPayee = new QCheckBox(QStringLiteral("Include in 2nd Check Payable :"));
    m_secondPayee->setObjectName(QStringLiteral("chk2ndPayable"));
    grid->addWidget(m_escrow, 5, 1);
    grid->addWidget(m_secondPayee, 6, 1);

    auto *ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("cmdSave_0"));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cmdSave_1"));
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    // Accepts only after a written row. SaveCode() may already have rejected the dialog before
    // returning false, so false does not mean that the window is still open.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (SaveCode())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addLayout(buttons);
    InstallWindowKeys(
        this, [this] { reject(); }, WindowKeySet{.help = HelpKey::Contents});
    ui::setEnterButton(*this);
}

// The code is typed in capitals. Connected after the box's typing limit, so
// that the limit has taken back a character too many before the text is read.
void frmFacilityAddEdit::keepCodeUpperCase()
{
    // This method runs a second time for a category. Dropping the earlier connection keeps a
    // single handler; the call removes every textEdited connection from this box to the dialog, so
    // another one added elsewhere would be lost too.
    disconnect(m_box[0], &QLineEdit::textEdited, this, nullptr);
    connect(m_box[0], &QLineEdit::textEdited, this, [this] {
        const QString upper = db::upperCase(m_box[0]->text());
        if (upper == m_box[0]->text())
            return;
        // setText() moves the cursor to the end, which would disturb typing in the middle of the
        // code. It does not emit textEdited, so this handler is not entered again, and a code
        // filled in by LoadFields() is not capitalized either.
        const int cursor = m_box[0]->cursorPosition();
        m_box[0]->setText(upper);
        m_box[0]->setCursorPosition(cursor);
    });
}

// The layout comes first, so the limits and captions fit the kind of row before its values are
// filled in. When adding, nothing is loaded: m_found stays false and m_loaded stays as
// constructed.
void frmFacilityAddEdit::Prepare()
{
    ConfigFields();
    if (ForEdit)
        LoadFields();
}

void frmFacilityAddEdit::ConfigFields()
{
    const bool facility = EditType != QLatin1String("I");
    if (facility) {
        setWindowTitle(ForEdit ? QStringLiteral("Edit Facility Information")
                               : QStringLiteral("Add New Facility Information"));
        FitTitle(*this);
        m_escrow->hide();
        m_secondPayee->hide();
        // The second payee's name belongs to the facility, so its box appears only when invoices
        // are split into two checks.
        m_label[4]->setVisible(YesTwoCks);
        m_box[4]->setVisible(YesTwoCks);
        return;
    }
    setWindowTitle(QStringLiteral("Edit Invoice Category"));
    m_label[1]->setText(QStringLiteral("Description :"));
    m_label[2]->setText(QStringLiteral("Report Description 1 :"));
    m_label[3]->setText(QStringLiteral("Report Description 2 :"));
    m_label[4]->hide();
    m_box[4]->hide();
    m_secondPayee->setVisible(YesTwoCks);
    // Category limits replace the constructor's: the code shrinks from 3 characters to 1 and the
    // report descriptions from 30 to 10.
    const int lengths[4] = {1, 25, 10, 10};
    for (int i = 0; i < 4; ++i) {
        ui::LimitTyping(m_box[i], lengths[i]);
        if (i > 0)
            FitBoxToText(*m_box[i]);
    }
    // The code box has just been given a new limit, so the capitals handler is connected again to
    // stay behind it.
    keepCodeUpperCase();
}

void frmFacilityAddEdit::LoadFields()
{
    ErrorGuard guard(QStringLiteral("frmFacilityAddEdit.LoadFields"));
    // Two levels of optional come back: the outer one is empty when the read failed, the inner one
    // when no row matched DataRow. Either case leaves m_found false.
    const auto loaded = guard.value<std::optional<settings::CodeEntry>>(
        [this] { return settings::LoadCodeEntry(*gDataDB, EditType, DataRow); });
    m_found = loaded && *loaded;
    if (m_found) {
        const settings::CodeEntry &e = **loaded;
        for (int i = 0; i < 5; ++i)
            m_box[i]->setText(e.boxes[i]);
        m_escrow->setChecked(e.escrow);
        m_secondPayee->setChecked(e.secondPayee);
    }
    // Taken from the boxes and not from the stored row, so a value that a box shows differently
    // from how it is stored does not count as an edit.
    m_loaded = entry();
}

settings::CodeEntry frmFacilityAddEdit::entry() const
{
    settings::CodeEntry e;
    for (int i = 0; i < 5; ++i)
        e.boxes[i] = m_box[i]->text();
    // A category has no fifth box on screen. Clearing it here, for the loaded record and the saved
    // entry alike, keeps hidden text from looking like a change.
    if (EditType == QLatin1String("I"))
        e.boxes[4].clear();
    e.escrow = m_escrow->isChecked();
    e.secondPayee = m_secondPayee->isChecked();
    return e;
}

// Checks the entries, then writes under the guard, and returns true only for CodeSave::Saved. Each
// other way out has shown a message, given the focus back or closed the dialog, so the caller has
// only to leave things as they are.
bool frmFacilityAddEdit::SaveCode()
{
    const settings::CodeEntry e = entry();
    if (const auto problem = settings::CheckCodeEntry(EditType, e, YesTwoCks)) {
        ui::msgBox(problem->message);
        // The problem names its control by objectName, so renaming a box in the constructor also
        // means renaming it in the entry rules.
        if (auto *w = findChild<QWidget *>(problem->control))
            w->setFocus();
        return false;
    }
    const bool category = EditType == QLatin1String("I");
    // A blank code may be shared by many unrelated rows: giving them all the
    // new code is the user's call.
    const auto confirmBlankCarry = [&] {
        const QString rows = category ? QStringLiteral("Transactions") : QStringLiteral("Accounts and athletes");
        return ui::msgBox(QStringLiteral("The original code was blank.\r") + rows
                              + QStringLiteral(" without a code may not belong to this ")
                              + (category ? QStringLiteral("category") : QStringLiteral("facility"))
                              + QStringLiteral(".\r\rGive every one of them the new code '") + e.boxes[0].trimmed()
                              + QStringLiteral("' ?"),
                          ui::Buttons::YesNo, ui::Icon::Question, QStringLiteral("Changed Code"))
            == ui::Button::Yes;
    };
    if (ForEdit && !m_found) {
        storedRowGone(); // there was no row to edit when the editor opened
        return false;
    }
    ErrorGuard guard(QStringLiteral("frmFacilityAddEdit.SaveCode"));
    // Kept out, the save says which record was not saved.
    const auto outcome = guard.value<settings::CodeSave>([&] {
        settings::CodeSave saved = settings::CodeSave::Saved;
        SayingOutcome(QStringLiteral("The %1 was not saved.").arg(rowWord()), [&] {
            // A category is always an existing row, addressed by the number in DataRow. A facility
            // may be new, so ForEdit goes along, and its earlier code is taken from m_loaded.
            saved = category
                ? settings::SaveCategory(*gDataDB, int(DataRow.trimmed().toInt()), m_loaded, e, confirmBlankCarry)
                : settings::SaveFacility(*gDataDB, ForEdit, m_loaded, e, confirmBlankCarry);
        });
        return saved;
    });
    if (guard.closesWindow()) {
        reject();
        return false;
    }
    // No outcome means that the save failed with an error; the window stays open with the entries
    // as typed.
    if (!outcome)
        return false;
    switch (*outcome) {
    case settings::CodeSave::Duplicate:
        ui::msgBox(settings::kDuplicateCode);
        m_box[0]->setFocus();
        return false;
    case settings::CodeSave::RowGone: storedRowGone(); return false;
    case settings::CodeSave::RowChanged: storedRowChanged(); return false;
    case settings::CodeSave::Saved: break;
    }
    return true;
}

QString frmFacilityAddEdit::rowWord() const
{
    return EditType == QLatin1String("I") ? QStringLiteral("invoice category") : QStringLiteral("facility");
}

void frmFacilityAddEdit::storedRowGone()
{
    ui::msgBox(RowGoneMessage(rowWord()), ui::Buttons::Ok, ui::Icon::Exclamation);
    reject();
}

// Loads the row as it is now, which replaces the user's edits and renews m_loaded, so the next
// save compares with the current row. If there is no row to load this time, the dialog closes.
void frmFacilityAddEdit::storedRowChanged()
{
    ui::msgBox(RowChangedMessage(rowWord()), ui::Buttons::Ok, ui::Icon::Exclamation);
    LoadFields();
    if (!m_found)
        reject();
}

} // namespace zt
