/*
 * Changes the registration status of many athletes in one go, chosen by old status, activity,
 * facility and group. The constructor builds the controls and then calls FormLoad itself, since
 * the lists must exist under their object names before they can be filled. On OK, UpdateRegStatus
 * takes one snapshot through request(), confirms it and applies that same snapshot, then leaves
 * the window open for another update. m_changed carries the outcome across updates to the caller
 * of ShowRegStatusUpdate.
 */
#include "registration/ui/status_update_window.h"

#include "core/club_options.h"
#include "core/connections.h"
#include "core/error_guard.h"
#include "platform/db/database.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/modal.h"
#include "platform/ui/multi_column_combo.h"
#include "shell/ui/filters.h"
#include "shell/ui/form_helpers.h"
#include "shell/ui/pick_lists.h"
#include "shell/ui/window_keys.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zt {

using registration::StatusUpdateRequest;

namespace {

const QString kForm = QStringLiteral("frmRegStatusUpdate");

// A framed column of options, none checked, named `name`_0, `name`_1, ...
QGroupBox *optionFrame(const QString &title, const QString &frameName, const QString &name, const QStringList &captions,
                       QList<QRadioButton *> &options, QWidget *parent)
{
    auto *frame = new QGroupBox(title, parent);
    frame->setObjectName(frameName);
    auto *layout = new QVBoxLayout(frame);
    auto *group = new QButtonGroup(frame);
    for (int i = 0; i < captions.size(); ++i) {
        auto *option = new QRadioButton(captions[i], frame);
        option->setObjectName(ControlElementName(name, i));
        // Button id, list position and caption share one index, which is what checkedIndex returns
        // and the request stores.
        group->addButton(option, i);
        layout->addWidget(option);
        options.append(option);
    }
    // The stretch is the last item of the layout; the constructor counts on that when it inserts
    // the facility list above it.
    layout->addStretch();
    return frame;
}

// Gives -1 when nothing is checked, which is how the From and To frames start; request() passes
// that on for StatusUpdateRequested to judge.
int checkedIndex(const QList<QRadioButton *> &options)
{
    for (int i = 0; i < options.size(); ++i)
        if (options[i]->isChecked())
            return i;
    return -1;
}

// The code of a filter list, empty for its blank first row.
QString chosenCode(QWidget &window, const QString &name, int element)
{
    // The list is found by object name, so the names set in the constructor must match the
    // constants used here.
    ui::MultiColumnCombo &list = PickList(window, name, element);
    return list.listIndex() > 0 ? list.value().trimmed() : QString();
}

} // namespace

frmRegStatusUpdate::frmRegStatusUpdate(QWidget *parent) : QDialog(parent)
{
    setObjectName(kForm);
    setWindowTitle(QStringLiteral("Registration Status Update"));
    auto *layout = new QVBoxLayout(this);

    auto *statuses = new QHBoxLayout;
    statuses->addWidget(optionFrame(QStringLiteral("From Status"), QStringLiteral("SSFrame2_0"),
                                    QStringLiteral("SSOFrom"), registration::StatusFromCaptions(), m_from, this));
    statuses->addWidget(optionFrame(QStringLiteral("To Status"), QStringLiteral("SSFrame2_1"), QStringLiteral("SSOTo"),
                                    registration::StatusToCaptions(), m_to, this));

    // Qt reads a single & in a button text as a shortcut mark, hence the doubled one, which shows
    // as one.
    auto *athlete = optionFrame(
        QStringLiteral("Athlete Status"), QStringLiteral("fraAth_1"), QStringLiteral("optAthActive"),
        {QStringLiteral("Active Only"), QStringLiteral("Inactive Only"), QStringLiteral("Active && Inactive")},
        m_athActive, this);
    m_athActive[0]->setChecked(true);
    auto *athleteLayout = static_cast<QVBoxLayout *>(athlete->layout());
    auto *facility = new ui::MultiColumnCombo(athlete);
    facility->setObjectName(ControlElementName(kFacilityCombo, 0));
    facility->setMinimumWidth(110);
    auto *facilityLabel = new QLabel(QStringLiteral("Facility :"), athlete);
    facilityLabel->setObjectName(QStringLiteral("lblFilter_9"));
    facilityLabel->setBuddy(facility);
    // Both go in just above the closing stretch. With three options and the stretch the count is
    // 4, so the label lands at 3; the count is then 5 and the list lands at 4.
    athleteLayout->insertWidget(athleteLayout->count() - 1, facilityLabel);
    athleteLayout->insertWidget(athleteLayout->count() - 1, facility);

    auto *groups = new QGroupBox(QStringLiteral("Group Filters"), this);
    groups->setObjectName(QStringLiteral("SSFrame3"));
    auto *groupLayout = new QGridLayout(groups);
    const QStringList groupCaptions{QStringLiteral("Group :"), QStringLiteral("Subgroup :")};
    for (int i = 0; i < 2; ++i) {
        auto *combo = new ui::MultiColumnCombo(groups);
        combo->setObjectName(ControlElementName(kGroupCombo, i));
        combo->setMinimumWidth(110);
        auto *label = new QLabel(groupCaptions[i], groups);
        label->setObjectName(ControlElementName(QStringLiteral("lblAth"), 9 + i));
        label->setBuddy(combo);
        groupLayout->addWidget(label, i, 0);
        groupLayout->addWidget(combo, i, 1);
    }
    groupLayout->setRowStretch(2, 1);

    auto *filters = new QVBoxLayout;
    filters->addWidget(athlete);
    filters->addWidget(groups);
    statuses->addLayout(filters);
    layout->addLayout(statuses);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    const QStringList buttonCaptions{QStringLiteral("OK"), QStringLiteral("Cancel")};
    for (int i = 0; i < 2; ++i) {
        auto *button = new QPushButton(buttonCaptions[i], this);
        button->setObjectName(ControlElementName(QStringLiteral("cmdUpdate"), i));
        button->setAutoDefault(false);
        buttons->addWidget(button);
        if (i == 0) {
            connect(button, &QPushButton::clicked, this,
                    [this] { RunHandler(kForm + QStringLiteral(".cmdUpdate_Click"), [this] { UpdateRegStatus(); }); });
        } else {
            connect(button, &QPushButton::clicked, this, &QDialog::reject);
        }
    }
    buttons->addStretch();
    layout->addLayout(buttons);

    InstallWindowKeys(this, [this] { reject(); });
    FormLoad();
    ui::setEnterButton(*this);
}

void frmRegStatusUpdate::FormLoad()
{
    RunHandler(kForm + QStringLiteral(".Form_Load"), [this] {
        LoadGroupCombo(*this, GroupTypeGroup);
        LoadGroupCombo(*this, GroupTypeSubgroup);
        LoadFacilityCombo(*this, 0, true);
        // Favorites come after the loading, because they select among rows that must be there, and
        // are left alone when none is set.
        if (!gFavorite.trimmed().isEmpty())
            ApplyFavoriteGroups(*this, false, true, true, false, false);
    });
}

StatusUpdateRequest frmRegStatusUpdate::request() const
{
    StatusUpdateRequest r;
    r.from = checkedIndex(m_from);
    r.to = checkedIndex(m_to);
    // The captions of the athlete frame must keep the order of the Activity values, since the
    // index is cast straight to one. Should nothing be checked, -1 is raised to 0, the first
    // option.
    r.activity = StatusUpdateRequest::Activity(std::max(0, checkedIndex(m_athActive)));
    // The cast is needed because the list lookup takes a non-const window; the lists are just
    // read.
    auto &self = const_cast<frmRegStatusUpdate &>(*this);
    r.group = chosenCode(self, kGroupCombo, 0);
    r.subgroup = chosenCode(self, kGroupCombo, 1);
    r.facility = chosenCode(self, kFacilityCombo, 0);
    return r;
}

void frmRegStatusUpdate::UpdateRegStatus()
{
    // Read once, so that the question, the update and the report speak of the same choices.
    const StatusUpdateRequest r = request();
    if (!registration::StatusUpdateRequested(r)) {
        QApplication::beep();
        ui::msgBox(QStringLiteral("No changes requested"));
        return;
    }
    if (ui::msgBox(registration::StatusUpdateQuestion(r), ui::Buttons::OkCancel) != ui::Button::Ok)
        return;
    if (!gDataDB)
        return;
    ErrorGuard guard(kForm + QStringLiteral(".UpdateRegStatus"));
    int changed = 0;
    const ErrorGuard::Outcome outcome = guard.step([&] { changed = registration::ApplyStatusUpdate(*gDataDB, r); });
    if (guard.closesWindow()) {
        // Queued, so the window closes from the event loop after this click handler has returned,
        // not in the middle of it.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    if (outcome != ErrorGuard::Outcome::Done) {
        // The statement failed as a whole: no athlete was changed.
        ui::msgBox(QStringLiteral("The changes have not been made.\n\nNo athlete was changed."));
        return;
    }
    // Once set, the flag stays set: 12 athletes changed, followed by an update that finds 0, still
    // gives true.
    m_changed = m_changed || changed > 0;
    ui::msgBox(registration::StatusUpdateReport(r, changed));
}

bool ShowRegStatusUpdate(QWidget *owner)
{
    frmRegStatusUpdate window(owner);
    window.adjustSize();
    PlaceForm(window, 0.5f, 0.5f);
    ui::runModal(window);
    // Read after the modal loop ends, so the answer covers the updates made while the window was
    // open.
    return window.changedAthletes();
}

} // namespace zt
