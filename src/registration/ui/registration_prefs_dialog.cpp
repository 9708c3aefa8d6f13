/*
 * Edits the club's registration preferences: the date, the two fees, the payee and the mailing
 * address. FormLoad fills the state list, reads the stored values and puts them into the controls
 * through LoadFields, then reads the controls back with prefs as the starting point. OK reads them
 * again the same way, and SaveOptions passes both sets to the save. LoadFields and prefs mirror
 * each other, so a new setting has to be added to both.
 */
#include "registration/ui/registration_prefs_dialog.h"

#include "core/connections.h"
#include "core/error_guard.h"
#include "core/money_text.h"
#include "platform/db/money.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/date_box.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/money_edit.h"
#include "platform/ui/multi_column_combo.h"
#include "shell/ui/amount_box.h"
#include "shell/ui/pick_lists.h"
#include "shell/ui/window_keys.h"

#include <optional>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zt {

using namespace registration;

namespace {

QLineEdit *textBox(const char *name, int maxLength, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    return e;
}

// An amount box behind a dollar sign, rewritten with two decimals when it is left.
QWidget *feeBox(ui::MoneyEdit *&edit, const char *name, QWidget *parent)
{
    // Two widgets come out of this: the panel is returned for the form row, while the box itself
    // goes into the caller's pointer through the reference, so that the fee can be read and set
    // later.
    auto *panel = new QWidget(parent);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("$"), panel));
    edit = NewAmountBox(QString::fromLatin1(name), panel);
    // Making the greatest width equal to the least fixes the size of the box; the stretch after it
    // takes up the rest of the row.
    edit->setMaximumWidth(edit->minimumWidth());
    row->addWidget(edit);
    row->addStretch();
    return panel;
}

} // namespace

frmSysRegistration::frmSysRegistration(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSysRegistration"));
    setWindowTitle(QStringLiteral("Registration Preferences"));
    auto *heading = new QLabel(QStringLiteral("USA Swimming Registration Preferences"), this);
    heading->setObjectName(QStringLiteral("Label1"));
    QFont big = heading->font();
    big.setBold(true);
    // Scales the dialog's own font instead of setting a fixed size: a 10 point font gives a 12
    // point heading.
    big.setPointSizeF(big.pointSizeF() * 1.2);
    heading->setFont(big);
    heading->setAlignment(Qt::AlignCenter);

    m_date = new ui::DateBox(QDate(1900, 1, 1), QDate(2050, 1, 1), this);
    m_date->setObjectName(QStringLiteral("SSDRegistration"));
    m_date->setToolTip(QStringLiteral("For birthdates before 1930, pick off the drop-down calendar"));
    auto *settings = new QFormLayout;
    settings->addRow(QStringLiteral("Registration Date :"), m_date);
    settings->addRow(QStringLiteral("LSC Registration Fee :"), feeBox(m_fee, "MaskEdLSCFee", this));
    settings->addRow(QStringLiteral("LSC Seasonal Registration Fee :"),
                     feeBox(m_seasonalFee, "MaskEdLSCSeasonalFee", this));
    m_payTo = textBox("txtPayTo", 40, this);
    settings->addRow(QStringLiteral("Make Check Payable to :"), m_payTo);

    auto *mailing = new QGroupBox(QStringLiteral("Registration Mailing Information"), this);
    mailing->setObjectName(QStringLiteral("SSFrame1"));
    auto *mailLayout = new QFormLayout(mailing);
    m_mailTo = textBox("txtMailTo", 40, mailing);
    m_address = textBox("txtAddress", 50, mailing);
    // Room for fifty wide letters, the same number as the length limit given to the box above.
    m_address->setMinimumWidth(m_address->fontMetrics().horizontalAdvance(QString(50, QLatin1Char('n'))));
    m_city = textBox("txtCity", 20, mailing);
    m_state = new ui::MultiColumnCombo(mailing);
    m_state->setObjectName(kStateCombo);
    m_zip = textBox("txtZIP", 10, mailing);
    m_zip->setMaximumWidth(m_zip->fontMetrics().horizontalAdvance(QStringLiteral("00000-00000000")));
    mailLayout->addRow(QStringLiteral("Mail Application and Payment to :"), m_mailTo);
    mailLayout->addRow(QStringLiteral("Mailing Address :"), m_address);
    mailLayout->addRow(QStringLiteral("City :"), m_city);
    mailLayout->addRow(QStringLiteral("State :"), m_state);
    mailLayout->addRow(QStringLiteral("ZIP Code :"), m_zip);

    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(ControlElementName(QStringLiteral("cmdSave"), 0));
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(ControlElementName(QStringLiteral("cmdSave"), 1));
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, [this] {
        // A date the box cannot read is refused, not stored as no date.
        if (m_date->CheckDate() && SaveOptions())
            accept();
    });
    // Cancel goes straight to reject, so neither the date check nor the save is run.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(settings);
    layout->addWidget(mailing);
    layout->addLayout(buttons);
    setMinimumWidth(520);
    InstallWindowKeys(this, [this] { reject(); });
    ui::setEnterButton(*this);
}

frmSysRegistration::~frmSysRegistration() = default;

bool frmSysRegistration::FormLoad()
{
    // The state list has to be filled before LoadFields looks the stored code up in it; otherwise
    // the code would be added as a row without a name.
    LoadSysCombos(*this, true, false, false);
    std::optional<RegistrationPrefs> stored;
    // stored stays empty when the read does not complete, and that is how the failure is
    // recognised below; the fields are then left untouched.
    RunHandler(QStringLiteral("frmSysRegistration.Form_Load"), [&] { stored = LoadRegistrationPrefs(*gDataDB); });
    if (!stored)
        return false;
    LoadFields(*stored);
    // The starting point is read back from the controls, not copied from stored, because the
    // controls may alter a value: a city of 25 characters is cut to 20 by its box. Taken this way,
    // such a cut is the same on both sides and does not look like the user's edit.
    m_loaded = prefs();
    // The club's default state shown for an empty RegState is stored by the first save.
    if (stored->stateIsDefault)
        m_loaded.state.clear();
    return true;
}

void frmSysRegistration::LoadFields(const RegistrationPrefs &p)
{
    // -1 means that no row is selected, and it remains so for an empty state, for which the loop
    // does not run at all.
    int found = -1;
    for (int i = 0; i < m_state->listCount() && !p.state.isEmpty(); ++i)
        if (m_state->column(i, 0).trimmed().compare(p.state.trimmed(), Qt::CaseInsensitive) == 0) {
            found = i;
            break;
        }
    if (found < 0 && !p.state.trimmed().isEmpty()) {
        // A code the list does not hold is kept as it was.
        m_state->addRow(QStringList{p.state, QString()});
        // The added row is the last one, so its index is the new count less one: with 50 rows
        // before, it is 50.
        found = m_state->listCount() - 1;
    }
    m_state->setListIndex(found);
    m_date->setDate(p.regDate);
    m_fee->setAmount(p.lscFee);
    m_seasonalFee->setAmount(p.lscSeasonalFee);
    m_city->setText(p.city);
    m_zip->setText(p.zip);
    m_mailTo->setText(p.mailTo);
    m_payTo->setText(p.payTo);
    m_address->setText(p.address);
}

// Called once after loading and again on saving, so both sets of values pass through the same
// trimming and conversion and can be compared field by field.
RegistrationPrefs frmSysRegistration::prefs() const
{
    RegistrationPrefs p;
    // With no row selected the state is empty.
    p.state = m_state->listIndex() >= 0 ? m_state->value().trimmed() : QString();
    p.regDate = m_date->date();
    p.lscFee = m_fee->amount();
    p.lscSeasonalFee = m_seasonalFee->amount();
    p.payTo = m_payTo->text();
    p.mailTo = m_mailTo->text();
    p.city = m_city->text();
    p.address = m_address->text();
    p.zip = m_zip->text();
    return p;
}

// saved becomes true only when the call completes and reports success; an error inside RunHandler
// leaves it false. In that case the window is closed here, and the false result keeps the OK
// handler from calling accept as well.
bool frmSysRegistration::SaveOptions()
{
    bool saved = false;
    RunHandler(QStringLiteral("frmSysRegistration.SaveOptions"),
               [&] { saved = SaveRegistrationPrefs(*gDataDB, m_loaded, prefs()); });
    if (!saved)
        reject(); // abandoned after an error: nothing is stored and the window closes
    return saved;
}

} // namespace zt
