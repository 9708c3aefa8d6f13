/*
 * Runs one of five bulk changes on accounts or athletes, narrowed by filters and confirmed by a
 * question. The position of an option button is its GlobalAction value, and choosing another
 * option sends control through ConfigureFilters, which adjusts the status filter and shows or
 * hides the group filters. Take Action gathers the widgets into a GlobalChangeRequest, asks, and
 * hands the request to the free function zt::ApplyGlobalChange. A code deleted elsewhere is named
 * to the user; otherwise the result is reported, and the window stays open for a further change.
 */
#include "transactions/ui/global_change_dialog.h"

#include "core/amount_text.h"
#include "core/club_options.h"
#include "core/connections.h"
#include "core/error_guard.h"
#include "core/money_text.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/money_edit.h"
#include "platform/ui/multi_column_combo.h"
#include "shell/ui/amount_box.h"
#include "shell/ui/connection.h"
#include "shell/ui/filters.h"
#include "shell/ui/form_helpers.h"
#include "shell/ui/gone_reference_box.h"
#include "shell/ui/pick_lists.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zt {

// The window is ready for use when the constructor returns; there is no separate load call. The
// widgets come first, then the lists, and the first option is checked last.
frmFamGlobal::frmFamGlobal(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFamGlobal"));
    setWindowTitle(QStringLiteral("Global"));
    auto *layout = new QVBoxLayout(this);
    auto *exit = new QToolButton(this);
    exit->setObjectName(QStringLiteral("SSCTool_6"));
    exit->setText(QStringLiteral("Exit"));
    exit->setToolTip(QStringLiteral("Exit this Form"));
    connect(exit, &QToolButton::clicked, this, &QDialog::reject);
    layout->addWidget(exit, 0, Qt::AlignLeft);

    // The account choices and the athlete choices are two blocks side by
    // side, each read (and tabbed through) as a whole.
    auto *choices = new QHBoxLayout;
    auto *accountBlock = new QWidget(this);
    auto *athleteBlock = new QWidget(this);
    auto *accountGrid = new QGridLayout(accountBlock);
    auto *athleteGrid = new QVBoxLayout(athleteBlock);
    accountGrid->setContentsMargins(0, 0, 0, 0);
    athleteGrid->setContentsMargins(0, 0, 0, 0);
    auto *accounts = new QLabel(QStringLiteral("Accounts"), accountBlock);
    auto *athletes = new QLabel(QStringLiteral("Athletes"), athleteBlock);
    for (QLabel *l : {accounts, athletes})
        l->setStyleSheet(QStringLiteral("font-weight: bold; color: rgb(128,0,0);"));
    accountGrid->addWidget(accounts, 0, 0);
    athleteGrid->addWidget(athletes);
    // The order is that of GlobalAction, because action() casts the position. The first three go
    // into the account block and the last two into the athlete block, which is what the i < 3 test
    // below does.
    const char *texts[5] = {"Activate Accounts", "Inactivate Accounts",
                            "Change Entry Fee Escrow Amounts to :", "Activate Athletes", "Inactivate Athletes"};
    for (int i = 0; i < 5; ++i) {
        m_option[i] = new QRadioButton(QString::fromLatin1(texts[i]), i < 3 ? accountBlock : athleteBlock);
        m_option[i]->setObjectName(QStringLiteral("optList_%1").arg(i));
        // A change of choice emits toggled twice, once for the button going off and once for the
        // one going on. Acting on the second alone runs ConfigureFilters once, for the new choice.
        connect(m_option[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                ConfigureFilters();
        });
    }
    // The five options are one choice across both blocks.
    auto *oneChoice = new QButtonGroup(this);
    // Qt makes radio buttons exclusive only among those with the same parent. Without the group
    // one account option and one athlete option could both be on, and action() would return the
    // account one.
    for (QRadioButton *option : m_option)
        oneChoice->addButton(option);
    accountGrid->addWidget(m_option[0], 1, 0);
    accountGrid->addWidget(m_option[1], 2, 0);
    m_withAthletes = new QCheckBox(QStringLiteral("Change Athlete Status if Inactivating Accounts "), accountBlock);
    m_withAthletes->setObjectName(QStringLiteral("chkInactivateAth_0"));
    accountGrid->addWidget(m_withAthletes, 3, 0);
    accountGrid->addWidget(m_option[2], 4, 0);
    m_escrow = NewAmountBox(QStringLiteral("txtEscrowAmt"), accountBlock, {.takesMinus = false});
    accountGrid->addWidget(m_escrow, 4, 1);
    athleteGrid->addWidget(m_option[3]);
    athleteGrid->addWidget(m_option[4]);
    athleteGrid->addStretch();
    // Without this, Tab would follow the order of creation, in which all five options come before
    // the check box and the amount. The pairs are linked from front to back, so the list reads as
    // the whole tab order.
    const QList<QWidget *> reading{m_option[0], m_option[1], m_withAthletes, m_option[2],
                                   m_escrow,    m_option[3], m_option[4]};
    for (qsizetype i = 1; i < reading.size(); ++i)
        QWidget::setTabOrder(reading[i - 1], reading[i]);
    choices->addWidget(accountBlock, 0, Qt::AlignTop);
    choices->addStretch();
    choices->addWidget(athleteBlock, 0, Qt::AlignTop);
    layout->addLayout(choices);

    auto *filters = new QHBoxLayout;
    m_groups = new QGroupBox(QStringLiteral("Group Filters"), this);
    m_groups->setObjectName(QStringLiteral("fraFilt_1"));
    auto *groupLayout = new QGridLayout(m_groups);
    const char *groupCaptions[4] = {"Group :", "Subgroup :", "SX Group :", "SX Subgroup :"};
    for (int i = 0; i < 4; ++i) {
        auto *combo = new ui::MultiColumnCombo(m_groups);
        // The four combos are not kept as members. ApplyGlobalChange finds them again through
        // PickList by kind and number, so the name and the index have to match.
        combo->setObjectName(ControlElementName(kGroupCombo, i));
        groupLayout->addWidget(new QLabel(QString::fromLatin1(groupCaptions[i]), m_groups), i, 0);
        groupLayout->addWidget(combo, i, 1);
    }
    filters->addWidget(m_groups);
    m_statusFrame = new QGroupBox(QStringLiteral("Account Status"), this);
    m_statusFrame->setObjectName(QStringLiteral("fraFilt_0"));
    auto *statusLayout = new QGridLayout(m_statusFrame);
    // The doubled ampersand shows as one; a single one would mark a shortcut letter. The position
    // matters too: ApplyGlobalChange reads button 0 as active, button 1 as inactive and anything
    // else as both.
    const char *statusTexts[3] = {"Active Only", "Inactive Only", "Active && Inactive"};
    for (int i = 0; i < 3; ++i) {
        m_status[i] = new QRadioButton(QString::fromLatin1(statusTexts[i]), m_statusFrame);
        m_status[i]->setObjectName(QStringLiteral("optAcctActive_%1").arg(i));
        statusLayout->addWidget(m_status[i], i, 0, 1, 2);
    }
    auto *facility = new ui::MultiColumnCombo(m_statusFrame);
    facility->setObjectName(ControlElementName(kFacilityCombo, 0));
    statusLayout->addWidget(new QLabel(QStringLiteral("Facility :"), m_statusFrame), 3, 0);
    statusLayout->addWidget(facility, 3, 1);
    filters->addWidget(m_statusFrame);
    layout->addLayout(filters);

    auto *buttons = new QHBoxLayout;
    const char *buttonTexts[2] = {"&Take Action", "&Close"};
    for (int i = 0; i < 2; ++i) {
        auto *b = new QPushButton(QString::fromLatin1(buttonTexts[i]), this);
        b->setObjectName(QStringLiteral("cmdPrint_%1").arg(i));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] {
            if (i == 0)
                RunHandler(QStringLiteral("frmFamGlobal.cmdPrint_Click"), [this] { ApplyGlobalChange(); });
            else
                reject();
        });
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    // The lists are filled before the favorite groups are applied to them, and that step is
    // skipped when gFavorite is empty.
    RunHandler(QStringLiteral("frmFamGlobal.Form_Load"), [this] {
        LoadGroupCombos(*this, false);
        LoadFacilityCombo(*this, 0, true);
        if (!gFavorite.isEmpty())
            ApplyFavoriteGroups(*this, false, true, true, true, true);
    });
    // This emits toggled and so runs ConfigureFilters, which uses the status buttons and the group
    // box; both must exist by now. The direct call after it sets the same state again.
    m_option[0]->setChecked(true);
    ConfigureFilters();
    PlaceForm(*this, 0.5f, 0.3f);
    ui::setEnterButton(*this);
}

// The enum and the option texts must keep the same order: option 2 is returned as GlobalAction(2),
// the escrow change. The last line covers the time before an option is checked.
GlobalAction frmFamGlobal::action() const
{
    for (int i = 0; i < 5; ++i)
        if (m_option[i]->isChecked())
            return GlobalAction(i);
    return GlobalAction::ActivateAccounts;
}

// Picks the status that the action can change: activating looks among the inactive, inactivating
// among the active. The escrow change leaves the status as it stands, so coming from Inactivate
// Accounts it stays at Active Only. The user may choose another status afterwards, but the next
// activate or inactivate option sets it again.
void frmFamGlobal::ConfigureFilters()
{
    const GlobalAction a = action();
    const bool athletes = a == GlobalAction::ActivateAthletes || a == GlobalAction::InactivateAthletes;
    m_statusFrame->setTitle(athletes ? QStringLiteral("Athlete Status") : QStringLiteral("Account Status"));
    if (a == GlobalAction::ActivateAthletes || a == GlobalAction::ActivateAccounts)
        m_status[1]->setChecked(true);
    else if (a == GlobalAction::InactivateAthletes || a == GlobalAction::InactivateAccounts)
        m_status[0]->setChecked(true);
    // Hiding does not clear the combos. Groups chosen for an athlete action are still there on
    // return, and ApplyGlobalChange reads them for the athlete actions alone.
    m_groups->setVisible(athletes);
}

// Collects the request, checks the amount, asks, and only then touches the database, so a return
// before the question's Yes leaves the data unchanged.
void frmFamGlobal::ApplyGlobalChange()
{
    GlobalChangeRequest request;
    request.action = action();
    request.withAthletes = m_withAthletes->isChecked();
    request.status = m_status[0]->isChecked() ? StatusFilter::ActiveOnly
        : m_status[1]->isChecked()            ? StatusFilter::InactiveOnly
                                              : StatusFilter::Both;
    // The codes the filters name, as chosen, for the box of one deleted
    // elsewhere meanwhile.
    QList<ChosenItem> chosen;
    // Entry i belongs to group combo i, in the order in which the constructor makes them. The odd
    // positions 1 and 3 are the subgroup columns, which is what type % 2 tests when the wording is
    // chosen.
    static const char *const groupColumns[] = {"group_abbr", "subgroup_abbr", "sxgroup_abbr", "sxsubgroup_abbr"};
    if (request.action == GlobalAction::ActivateAthletes || request.action == GlobalAction::InactivateAthletes) {
        request.groups = GroupFilterSql(*this);
        for (int type = 0; type < 4; ++type) {
            ui::MultiColumnCombo &combo = PickList(*this, kGroupCombo, type);
            // Row 0, and -1 for no selection, set no code for that level; from row 1 on the
            // combo's value is taken.
            if (combo.listIndex() > 0)
                request.groupCodes[size_t(type)] = combo.value();
            chosen.append({QLatin1String(groupColumns[type]),
                           type % 2 ? QStringLiteral("subgroup") : QStringLiteral("group"), ChosenCodeText(combo),
                           &combo});
        }
    }
    ui::MultiColumnCombo &facilityBox = PickList(*this, kFacilityCombo, 0);
    // Added for account and athlete actions alike, since the facility filter is read for both.
    chosen.append(
        {QStringLiteral("facility_abbr"), QStringLiteral("facility"), ChosenCodeText(facilityBox), &facilityBox});
    const SqlFilter facility = FacilityFilterSql(*this, 0);
    // The facility code is taken from the filter's first parameter. A filter without parameters
    // leaves request.facility unset.
    if (!facility.params.isEmpty())
        request.facility = facility.params.first().toString();
    // The amount as the box shows it once left: what is stored is what the user sees.
    m_escrow->reformat();
    // Read after the reformat and used for both the question and the report, so the two show the
    // same amount.
    const QString escrowText = m_escrow->text();
    // The amount is converted only for the escrow change, so an oversized number left in the box
    // does not stop the other four actions. A failed conversion ends here, before the question.
    if (request.action == GlobalAction::ChangeEscrow) {
        try {
            request.escrow = m_escrow->amount();
        } catch (const std::exception &) {
            ui::msgBox(QStringLiteral("Amount is too large."));
            return;
        }
    }
    // An answer other than Yes ends here, with the choices still on screen.
    if (ui::msgBox(GlobalChangeQuestion(request, escrowText), ui::Buttons::YesNo) != ui::Button::Yes)
        return;
    // The change is one transaction: an error leaves every row as it was,
    // and its box says so.
    GlobalChangeResult result;
    std::optional<GoneReference> gone;
    // The zt:: prefix is needed: inside this method the plain name would find the method itself.
    // When a reference is refused, gone is set and result keeps its initial values, so it is not
    // reported.
    SayingOutcome(QStringLiteral("Nothing was changed."),
                  [&] { gone = RefusedReference([&] { result = zt::ApplyGlobalChange(*gDataDB, request); }); });
    if (gone) {
        // Gets the choices collected before the question, so the message can name the deleted code
        // as the user picked it.
        ShowGoneReference(*gone, chosen);
        return;
    }
    ui::msgBox(GlobalChangeReport(request, result, escrowText));
}

} // namespace zt
