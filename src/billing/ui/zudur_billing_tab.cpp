#include "billing/ui/zudur_window.h"

#include "billing/ui/billing_list_model.h"
#include "billing/ui/posting_list_dialog.h"
#include "billing/ui/zudur_window_parts.h"
#include "core/amount_text.h"
#include "core/connections.h"
#include "core/date_text.h"
#include "core/error_guard.h"
#include "core/lookups.h"
#include "core/money_text.h"
#include "core/selection_grids.h"
#include "core/widest_values.h"
#include "platform/db/database.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/date_box.h"
#include "platform/ui/modal.h"
#include "platform/ui/money_edit.h"
#include "platform/ui/multi_column_combo.h"
#include "platform/ui/progress_display.h"
#include "setup_lists/ui/groups_select.h"
#include "shell/access_rules.h"
#include "shell/code_lists.h"
#include "shell/ui/amount_box.h"
#include "shell/ui/connection.h"
#include "shell/ui/gone_reference_box.h"
#include "shell/ui/pick_lists.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

// The three billing tabs: their controls, the inputs a run takes from them
// and the runs behind their Start Billing buttons.

namespace zt {

using namespace zudur;

namespace {

const QString kNoCharges = QStringLiteral("None of the accounts selected have any charges.");
const QString kNoAccounts = QStringLiteral("No Accounts available.");
const QString kNotMade =
    QStringLiteral("The billing run was not made: the club is busy at another workstation. Nothing was posted.");
// Any other error stopping a step of the run (a full disk, a damaged file):
// the posting is one transaction, so nothing of it landed.
const QString kNotMadeAfterError = QStringLiteral("The billing run was not made: nothing was posted.");

} // namespace

QWidget *frmZudurArorera::buildBillingTab(int k)
{
    auto *page = new QWidget;
    BillingTab &t = m_tab[k];
    t.code = new ui::MultiColumnCombo(page);
    t.code->setObjectName(name("cboInvCode", k));
    t.code->setColWidths(QStringLiteral("3;20"));
    t.desc = new QLabel(page);
    t.desc->setObjectName(name("lblTran", 11 + k));
    t.desc->setStyleSheet(QStringLiteral("font-weight: bold; color: blue;"));
    t.date = new ui::DateBox(QDate(1960, 1, 1), QDate(2050, 1, 1), page);
    t.date->setObjectName(name("SSDPostingDate", k));
    t.tran = new QLineEdit(page);
    t.tran->setObjectName(name("txtTran", k));
    t.tran->setMaxLength(50);
    t.amount = NewAmountBox(name("txtAmount", k), page);
    t.amount->setMaximumWidth(t.amount->minimumWidth() + 20);
    t.start = new QPushButton(QStringLiteral("Start Billing"), page);
    t.start->setObjectName(name("cmdPrint", k));

    // The option indexes of each tab.
    const int allG[3] = {1, 3, 5}, selG[3] = {0, 2, 4}, allS[3] = {0, 2, 4}, selS[3] = {1, 3, 5};
    auto *groups = new QGroupBox(page);
    auto *gl = new QHBoxLayout(groups);
    t.allGroups = radio(groups, QStringLiteral("All Groups"), name("optGroup", allG[k]));
    t.selGroups = radio(groups, QStringLiteral("Selected Groups"), name("optGroup", selG[k]));
    auto *gPick = new QPushButton(QStringLiteral("..."), groups);
    gPick->setObjectName(name("cmdGrpSubGrp", 2 * k));
    gPick->setToolTip(QStringLiteral("Choose Groups"));
    gPick->setMaximumWidth(30);
    gl->addWidget(t.allGroups);
    gl->addWidget(t.selGroups);
    gl->addWidget(gPick);
    t.allGroups->setChecked(true);
    auto *subs = new QGroupBox(page);
    auto *sl = new QHBoxLayout(subs);
    t.allSub = radio(subs, QStringLiteral("All Subgroups"), name("optSubGroup", allS[k]));
    t.selSub = radio(subs, QStringLiteral("Selected Subgroups"), name("optSubGroup", selS[k]));
    auto *sPick = new QPushButton(QStringLiteral("..."), subs);
    sPick->setObjectName(name("cmdGrpSubGrp", 2 * k + 1));
    sPick->setToolTip(QStringLiteral("Choose Subgroups"));
    sPick->setMaximumWidth(30);
    sl->addWidget(t.allSub);
    sl->addWidget(t.selSub);
    if (k == 0) {
        t.ignore = radio(subs, QStringLiteral("Ignore"), name("optSubGroup", 6));
        sl->addWidget(t.ignore);
        t.ignore->setChecked(true);
    } else {
        t.allSub->setChecked(true);
    }
    sl->addWidget(sPick);

    // The run's inputs on the left, the group choice and the start on the
    // right, each read (and tabbed) from top to bottom.
    auto *left = new QWidget(page);
    auto *form = new QGridLayout(left);
    form->setContentsMargins(0, 0, 0, 0);
    form->addWidget(new QLabel(QStringLiteral("Code :"), left), 0, 0);
    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(t.code);
    codeRow->addWidget(t.desc, 1);
    form->addLayout(codeRow, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("Posting Date :"), left), 1, 0);
    form->addWidget(t.date, 1, 1, Qt::AlignLeft);
    form->addWidget(new QLabel(QStringLiteral("Description :"), left), 2, 0);
    form->addWidget(t.tran, 2, 1);
    auto *amountRow = new QHBoxLayout;
    QList<QWidget *> chain = {t.code, t.date, t.tran};
    if (k == 0) {
        t.check = new QCheckBox(QStringLiteral("Maximum Charge per Account :"), left);
        t.check->setObjectName(name("chkInvoice", 0));
        amountRow->addWidget(t.check);
        amountRow->addWidget(t.amount);
        chain << t.check << t.amount;
    } else {
        amountRow->addWidget(new QLabel(QStringLiteral("Amount :"), left));
        amountRow->addWidget(t.amount);
        t.charge = radio(left, QStringLiteral("Charge"), name("optAmount", 2 * (k - 1)));
        t.credit = radio(left, QStringLiteral("Credit"), name("optAmount", 2 * (k - 1) + 1));
        auto *side = new QButtonGroup(left);
        side->addButton(t.charge);
        side->addButton(t.credit);
        t.charge->setChecked(true);
        amountRow->addWidget(t.charge);
        amountRow->addWidget(t.credit);
        chain << t.amount << t.charge << t.credit;
        if (k == 1) {
            t.check = new QCheckBox(QStringLiteral("Maximum One Posting per Account"), left);
            t.check->setObjectName(name("chkInvoice", 1));
            t.check->setChecked(true);
            amountRow->addWidget(t.check);
            chain << t.check;
        }
    }
    amountRow->addStretch();
    form->addLayout(amountRow, 3, 0, 1, 2);
    form->setColumnStretch(1, 1);
    form->setRowStretch(4, 1);
    t.code->setParent(left);
    t.desc->setParent(left);
    t.date->setParent(left);
    t.tran->setParent(left);
    t.amount->setParent(left);

    auto *right = new QWidget(page);
    auto *side = new QVBoxLayout(right);
    side->setContentsMargins(0, 0, 0, 0);
    groups->setParent(right);
    subs->setParent(right);
    t.start->setParent(right);
    side->addWidget(groups);
    side->addWidget(subs);
    side->addWidget(t.start, 0, Qt::AlignRight);
    side->addStretch();
    chain << t.allGroups << t.selGroups << gPick << t.allSub << t.selSub;
    if (t.ignore)
        chain << t.ignore;
    chain << sPick << t.start;
    for (int i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);

    auto *row = new QHBoxLayout(page);
    row->addWidget(left, 1);
    row->addWidget(right);
    connect(t.code, &QComboBox::currentIndexChanged, this,
            [this, k] { m_tab[k].desc->setText(GetInvoiceDesc(m_tab[k].code->value())); });
    connect(t.start, &QPushButton::clicked, this, [this, k] { cmdPrint_Click(k); });
    // "Selected ..." and its picker button both open the picker; the
    // button first chooses the option when it is not chosen.
    connect(t.selGroups, &QRadioButton::clicked, this, [this, k] { pickGroups(k, false); });
    connect(t.selSub, &QRadioButton::clicked, this, [this, k] { pickGroups(k, true); });
    connect(gPick, &QPushButton::clicked, this, [this, k] {
        m_tab[k].selGroups->setChecked(true);
        pickGroups(k, false);
    });
    connect(sPick, &QPushButton::clicked, this, [this, k] {
        m_tab[k].selSub->setChecked(true);
        pickGroups(k, true);
    });
    return page;
}

billing::RunInputs frmZudurArorera::inputsOf(int k) const
{
    const BillingTab &t = m_tab[k];
    billing::RunInputs in;
    in.style = billing::PostStyle(k);
    in.list = m_listModel->list();
    in.code = t.code->value();
    in.postingDate = t.date->date();
    in.postingDateText = FormatShortDate(t.date->date());
    in.description = t.tran->text();
    in.amountText = t.amount->text();
    in.checkBox = t.check && t.check->isChecked();
    in.credit = t.credit && t.credit->isChecked();
    in.selectedGroups = t.selGroups->isChecked();
    in.selectedSubgroups = t.selSub->isChecked();
    in.ignoreSubgroups = t.ignore && t.ignore->isChecked();
    in.groupSel = GroupSelArray;
    in.subgroupSel = SubgroupSelArray;
    return in;
}

void frmZudurArorera::cmdPrint_Click(int k)
{
    if (m_running)
        return;
    const billing::RunInputs in = inputsOf(k);
    if (const auto refusal = billing::CheckSelections(in)) {
        ui::msgBox(refusal->message);
        return;
    }
    if (k == 0)
        CreateStdBilling();
    else if (k == 1)
        CreateFamOneTimeBilling();
    else
        CreateAthOneTimeBilling();
}

void frmZudurArorera::CreateStdBilling()
{
    runBilling(0, QStringLiteral("CreateStdBilling"));
}
void frmZudurArorera::CreateFamOneTimeBilling()
{
    runBilling(1, QStringLiteral("CreateFamOneTimeBilling"));
}
void frmZudurArorera::CreateAthOneTimeBilling()
{
    runBilling(2, QStringLiteral("CreateAthOneTimeBilling"));
}

void frmZudurArorera::runBilling(int k, const QString &procedure)
{
    if (m_running || !gDataDB)
        return;
    // Billing writes: refused where the access rules refuse it, whatever the road.
    if (const auto refused = checkAccess(CommandId::QuickBill)) {
        ui::msgBox(*refused);
        return;
    }
    m_running = true;
    for (BillingTab &t : m_tab)
        t.start->setEnabled(false);
    const auto finish = qScopeGuard([this] {
        m_running = false;
        for (BillingTab &t : m_tab)
            t.start->setEnabled(true);
    });
    // A run bills the ticks of the list on show: one still being read (its
    // ticks still being cleared) is waited for, and a list that could not be
    // read offers nothing to bill, whatever ticks are stored.
    m_listModel->settle();
    if (m_abandoned)
        return;
    if (m_listModel->unread()) {
        ui::msgBox(kListNotRead);
        return;
    }
    if (m_listModel->rowCount() == 0) {
        ui::msgBox(kNoAccounts);
        return;
    }
    const billing::RunInputs in = inputsOf(k);
    const QString context = QStringLiteral("frmZudurArorera.") + procedure;
    ErrorGuard guard(context);
    // A code deleted elsewhere after it was chosen stops the run with the
    // one box that names it (nothing posted: the posting checks it inside
    // its own transaction); the tab keeps what was typed.
    const QList<ChosenItem> chosen{
        {QStringLiteral("trans_abbr"), QStringLiteral("invoice code"), ChosenCodeText(*m_tab[k].code), m_tab[k].code}};
    // Runs a step of the run through the guard; false when an error
    // stopped it and the user gave it up (Ignore, Abort or a Retry given
    // up): the run is not made, and the user is told so, not that there was
    // nothing to bill. Abandoned at an error other than another
    // workstation's lock, the window then closes.
    const auto step = [&](const std::function<void()> &work) {
        bool locked = false;
        std::optional<GoneReference> gone;
        const ErrorGuard::Outcome outcome = guard.step([&] {
            locked = false;
            try {
                gone = RefusedReference(work);
            } catch (const DbError &e) {
                locked = e.number() == dberr::Locked;
                throw;
            }
        });
        if (outcome == ErrorGuard::Outcome::Done && gone) {
            ShowGoneReference(*gone, chosen);
            return false;
        }
        if (outcome == ErrorGuard::Outcome::Done)
            return true;
        ui::msgBox(locked ? kNotMade : kNotMadeAfterError);
        if (guard.closesWindow())
            reject();
        return false;
    };
    std::optional<billing::Refusal> refusal;
    if (!step([&] { refusal = billing::CheckRun(*gDataDB, in); }))
        return;
    // Abandon in an error box of the run closes the window (unless another
    // workstation's lock stopped it: nothing was posted); what was posted stays posted.
    if (guard.closesWindow()) {
        reject();
        return;
    }
    if (refusal) {
        ui::msgBox(refusal->message);
        if (QWidget *w = findChild<QWidget *>(refusal->focus))
            w->setFocus();
        return;
    }

    billing::BuiltRun run;
    bool built = false;
    {
        ui::ProgressDisplay progress(this, windowTitle(), QStringLiteral("Building the posting list..."));
        built = step([&] { run = billing::BuildRun(*gDataDB, in, QDateTime::currentDateTime(), progress.progress()); });
    }
    if (!built)
        return;
    if (guard.closesWindow()) {
        reject();
        return;
    }
    if (run.cancelled)
        return;
    if (run.lineCount() == 0) {
        m_list->viewport()->update();
        ui::msgBox(kNoCharges);
        return;
    }

    frmQuickBillChargeList list(this);
    list.TransDesc = run.header;
    list.PostStyle = qint16(k);
    list.ListArray = &run.lines;
    ui::runModal(list);
    if (list.Accept) {
        std::optional<qint64> posted;
        {
            // Posting is one transaction: it cannot be stopped half-way.
            ui::ProgressDisplay::Options options;
            options.title = windowTitle();
            options.stage = QStringLiteral("Posting...");
            options.cancel = false;
            ui::ProgressDisplay progress(this, options);
            if (!step([&] { posted = billing::PostRun(*gDataDB, in, run, QDate::currentDate(), progress.progress()); }))
                return;
        }
        if (guard.closesWindow()) {
            reject();
            return;
        }
        if (posted)
            ui::msgBox(billing::PostedCountMessage(*posted));
    }
    guard.step([&] {
        // The account layout is put up anew after an account billing.
        if (k < 2)
            ConfigureListGrid(false);
        GetList(false);
    });
    if (guard.closesWindow())
        reject();
}

void frmZudurArorera::pickGroups(int k, bool subgroups)
{
    BillingTab &t = m_tab[k];
    if (!(subgroups ? t.selSub : t.selGroups)->isChecked())
        return;
    GridArray &sel = subgroups ? SubgroupSelArray : GroupSelArray;
    const int type = subgroups ? 1 : 0;
    RunHandler(QStringLiteral("frmZudurArorera.cmdGrpSubGrp_Click"), [&] {
        LoadGroupSelectGrid(type, sel);
        const QString path = LoadGroupSelection(sel, type, kBillingContext);
        GridArray picked = sel;
        if (PickRows(picked, type, this)) {
            sel = picked;
            SaveGroupSelection(sel, path);
        }
    });
}

} // namespace zt
