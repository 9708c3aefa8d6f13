/*
 * A modal dialog edits the sort order and since date of the history report. Showing it runs
 * LoadFields, which fills the controls from the globals and takes two snapshots of the
 * preferences, one as shown and one as loaded from the database. OK checks the date and then runs
 * SaveOptions, which hands both snapshots on with the current values, so a load has to come before
 * a save.
 */
#include "accounts/ui/browser_prefs_dialog.h"

#include "accounts/browser_prefs.h"
#include "core/error_guard.h"
#include "core/workstation_options.h"
#include "platform/db/database.h"
#include "platform/ui/date_box.h"
#include "platform/ui/dialog_buttons.h"
#include "shell/ui/form_helpers.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zt {

// --- frmFamHistPref -------------------------------------------------------------

frmFamHistPref::frmFamHistPref(db::Database *sysDb, QWidget *parent) : QDialog(parent), m_sysDb(sysDb)
{
    setObjectName(QStringLiteral("frmFamHistPref"));
    setWindowTitle(QStringLiteral("History Report Preferences"));
    FitTitle(*this);
    setModal(true);

    auto *sortFrame = new QGroupBox(QStringLiteral("Sort"), this);
    sortFrame->setObjectName(QStringLiteral("fraLabel_0"));
    auto *sortLayout = new QHBoxLayout(sortFrame);
    const QString captions[2] = {QStringLiteral("Invoice Code"), QStringLiteral("Posting Date")};
    // The loop index doubles as the value put in gHistSortOrder: 0 is Invoice Code, 1 is Posting
    // Date. Reordering the captions would change what a stored value means.
    for (int i = 0; i < 2; ++i) {
        m_sort[i] = new QRadioButton(captions[i], sortFrame);
        m_sort[i]->setObjectName(QStringLiteral("optInvSort_%1").arg(i));
        sortLayout->addWidget(m_sort[i]);
        // The order takes effect in memory at the click, stored or not.
        connect(m_sort[i], &QRadioButton::clicked, this, [i] { gHistSortOrder = qint16(i); });
    }

    auto *dateFrame = new QGroupBox(QStringLiteral("Since Date for Transactions"), this);
    dateFrame->setObjectName(QStringLiteral("fraLabel_1"));
    auto *dateLayout = new QHBoxLayout(dateFrame);
    m_since = new ui::DateBox(QDate(1960, 1, 1), QDate(2050, 1, 1), dateFrame);
    m_since->setObjectName(QStringLiteral("SSDateTrans"));
    dateLayout->addWidget(m_since);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOk"));
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(ok, &QPushButton::clicked, this, [this] {
        // A date the box turns down keeps the dialog open with nothing saved.
        if (!m_since->CheckDate())
            return;
        if (SaveOptions())
            accept();
        else
            reject();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(sortFrame);
    layout->addWidget(dateFrame);
    layout->addLayout(buttons);
    ui::setEnterButton(*this);
}

void frmFamHistPref::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    PlaceForm(*this, 0.5f, 0.3f);
    // Runs at each show, so a dialog shown again drops an unsaved date and takes new snapshots.
    LoadFields();
}

void frmFamHistPref::LoadFields()
{
    ErrorGuard guard(QStringLiteral("frmFamHistPref.LoadFields"));
    guard.step([&] { m_since->setDate(HistorySinceShown(gHistSinceDate)); });
    guard.step([&] {
        // Any other value would index outside the two buttons, so it leaves them as they are.
        // setChecked emits no clicked signal, so loading does not write the global back.
        if (gHistSortOrder == 0 || gHistSortOrder == 1)
            m_sort[gHistSortOrder]->setChecked(true);
    });
    // A date shown for none stored, or for one before 1960, is the window's
    // own: OK stores it.
    m_shown = HistoryPreferenceFields(gHistSortOrder, m_since->date());
    // Gives m_loaded a usable value in case the next step fails before it gets the database's
    // copy.
    m_loaded = m_shown;
    guard.step([&] {
        if (!m_sysDb)
            throw NumberedError(91, QStringLiteral("The system database is not open."));
        m_loaded = db::LoadedCopy(*m_sysDb, QStringLiteral("LocalOptions"), m_shown);
    });
    if (guard.abandoned())
        reject();
}

bool frmFamHistPref::SaveOptions()
{
    ErrorGuard guard(QStringLiteral("frmFamHistPref.SaveOptions"));
    guard.step([&] {
        if (!m_sysDb)
            throw NumberedError(91, QStringLiteral("The system database is not open."));
        // The order comes from the global because a click has already put it there; only the date
        // is read from its control.
        SaveHistoryPreferences(*m_sysDb, m_loaded, gHistSortOrder, m_since->date(), m_shown);
    });
    return !guard.abandoned();
}

void frmFamHistPref::keyPressEvent(QKeyEvent *event)
{
    // Both keys close the dialog as Cancel does, and the return keeps the base class from handling
    // them a second time.
    if (event->key() == Qt::Key_Escape || (event->key() == Qt::Key_C && event->modifiers().testFlag(Qt::AltModifier))) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace zt
