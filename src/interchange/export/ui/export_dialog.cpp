/*
 * Builds one dialog for four kinds of export and hands the user's choices to the writer that fits.
 * The constructor creates the widgets of every mode and hides those that do not apply, so the code
 * that collects the choices can read them without null checks. On OK the folder is checked first,
 * then the mode, the team settings and the sport select the writer. The registration batch number
 * is shared state: the read of the last batch and the reset command both set it, and the export
 * passes it on.
 */
#include "interchange/export/ui/export_dialog.h"

#include "core/club_options.h"
#include "core/code_list_state.h"
#include "core/connections.h"
#include "core/lookups.h"
#include "core/session_state.h"
#include "core/settings.h"
#include "interchange/export/email_lists.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/progress_display.h"
#include "platform/ui/wait_cursor.h"
#include "shell/ui/pick_lists.h"
#include "shell/ui/window_keys.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace zt {

namespace {

// A frame of option buttons, the first one chosen; ids follow the captions.
QGroupBox *options(QWidget *parent, const QString &title, const QString &name, const QStringList &captions,
                   QButtonGroup *&group)
{
    // The ids run from 0 in caption order, and filters() and OKButton() turn them into filter
    // values, so reordering the captions changes what is exported. The button group is a child of
    // the box and is deleted with it.
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(name);
    auto *layout = new QVBoxLayout(box);
    group = new QButtonGroup(box);
    for (int i = 0; i < captions.size(); ++i) {
        auto *b = new QRadioButton(captions[i], box);
        b->setObjectName(name + QStringLiteral("_%1").arg(i));
        group->addButton(b, i);
        layout->addWidget(b);
    }
    // Needs at least one caption, since button(0) is null in an empty group. With one button
    // checked from the start in an exclusive group, checkedId() does not return -1 later.
    group->button(0)->setChecked(true);
    return box;
}

// The chosen code of a code list: its first entry is blank (no filter).
QString codeOf(const QComboBox *combo)
{
    // The data of an entry is the bare code, while its text also holds the description. The blank
    // entry, or no current entry at all, gives an empty string.
    return combo->currentData().toString();
}

} // namespace

frmExportAthletes::frmExportAthletes(Mode mode, QWidget *parent) : QDialog(parent), m_mode(mode)
{
    setObjectName(QStringLiteral("frmExportAthletes"));
    switch (mode) {
    case Mode::Registration: setWindowTitle(QStringLiteral("Export Registration")); break;
    case Mode::AccountEmail: setWindowTitle(QStringLiteral("Export Account Email Addresses for Outlook")); break;
    case Mode::AthleteEmail: setWindowTitle(QStringLiteral("Export Athlete Email Addresses for Outlook")); break;
    case Mode::Roster: setWindowTitle(QStringLiteral("Export Accounts/Athletes")); break;
    }
    auto *top = new QVBoxLayout(this);

    // Destination folder.
    auto *folderRow = new QHBoxLayout;
    auto *folderLabel = new QLabel(QStringLiteral("Export to &Directory :"), this);
    m_dir = new QLineEdit(this);
    m_dir->setObjectName(QStringLiteral("Dir1"));
    m_dir->setMinimumWidth(360);
    folderLabel->setBuddy(m_dir);
    auto *browse = new QPushButton(QStringLiteral("&Browse..."), this);
    browse->setObjectName(QStringLiteral("cmdBrowse"));
    connect(browse, &QPushButton::clicked, this, [this] { chooseFolder(); });
    folderRow->addWidget(folderLabel);
    folderRow->addWidget(m_dir, 1);
    folderRow->addWidget(browse);
    top->addLayout(folderRow);

    // Athlete filters.
    auto *team = new QGroupBox(QStringLiteral("Athlete Export Filters"), this);
    team->setObjectName(QStringLiteral("SSFrameTeam"));
    auto *teamGrid = new QGridLayout(team);
    // Ids 0, 1 and 2 stand for both, male and female; filters() turns them into an empty string,
    // "M" and "F".
    QGroupBox *gender = options(team, QStringLiteral("Gender"), QStringLiteral("SSOSex"),
                                {QStringLiteral("Both"), QStringLiteral("Male"), QStringLiteral("Female")}, m_sex);
    // The athlete address list does not filter by gender, so it does not offer the choice.
    gender->setVisible(mode != Mode::AthleteEmail);
    teamGrid->addWidget(gender, 0, 0, 5, 1);
    teamGrid->addWidget(
        options(team, QStringLiteral("Athlete Status"), QStringLiteral("optActive"),
                {QStringLiteral("Active Only"), QStringLiteral("Inactive Only"), QStringLiteral("Active && Inactive")},
                m_active),
        0, 1, 5, 1);
    // The labels, the favorites and m_groups share one index, which is also the Type of the group
    // codes listed. Index 4, for example, is the school year: it lists codes of Type 4, starts
    // from gFavClass and ends up in classYear. The three arrays and filters() have to keep the
    // same order.
    const char *groupLabels[] = {"&Group :", "S&ubgroup :", "SX G&roup :", "SX Su&bgroup :", "Sc&hool Year :"};
    const QString favorites[] = {gFavGroup, gFavSubGr, gFavSXGroup, gFavSXSubGr, gFavClass};
    for (int type = 0; type < 5; ++type) {
        auto *label = new QLabel(QLatin1String(groupLabels[type]), team);
        auto *combo = new QComboBox(team);
        combo->setObjectName(QStringLiteral("CSCboGroup_%1").arg(type));
        combo->setMinimumWidth(200);
        FreshenCodeLists();
        // The filler puts the blank entry first, which the search for a favorite below relies on,
        // and leaves out rows without a code, as they would look like a second "no filter" entry.
        FillFromCodeLists(*combo, {CodeList::Groups}, [type](QComboBox &groups) {
            groups.addItem(QString(), QString());
            for (const GroupCodeEntry &g : GroupCodeRows()) {
                if (g.Type == type && !g.Abbr.isEmpty())
                    groups.addItem(g.Abbr + QStringLiteral(" - ") + g.Desc, g.Abbr);
            }
        });
        // Favorites apply only when gFavorite is set and this list has a favorite that is not
        // blank; an empty prefix would match the first code.
        if (!gFavorite.isEmpty() && !favorites[type].trimmed().isEmpty()) {
            // Starts at 1 to pass over the blank entry. The comparison is a case-sensitive prefix
            // test and the first hit wins, so a favorite of "SR" selects "SR1" when that is the
            // first code beginning with it. Without a hit the current entry stays.
            for (int i = 1; i < combo->count(); ++i) {
                if (combo->itemData(i).toString().startsWith(favorites[type].trimmed())) {
                    combo->setCurrentIndex(i);
                    break;
                }
            }
        }
        label->setBuddy(combo);
        m_groups[type] = combo;
        teamGrid->addWidget(label, type, 2);
        teamGrid->addWidget(combo, type, 3);
    }
    m_addresses = new QCheckBox(QStringLiteral("Include Account and Address &Information :"), team);
    m_addresses->setObjectName(QStringLiteral("chkAddresses"));
    m_addresses->setLayoutDirection(Qt::RightToLeft);
    // Checked even where the box is hidden, so a registration dialog that ends in the roster
    // writer includes the addresses.
    m_addresses->setChecked(true);
    m_addresses->setVisible(mode == Mode::Roster);
    teamGrid->addWidget(m_addresses, 5, 0, 1, 4, Qt::AlignLeft);
    team->setVisible(mode != Mode::AccountEmail);
    top->addWidget(team);

    // Registration options.
    auto *reg = new QGroupBox(QStringLiteral("Registration Options"), this);
    reg->setObjectName(QStringLiteral("SSFrameReg"));
    auto *regGrid = new QGridLayout(reg);
    const char *statusCaptions[] = {
        "Include &New Registrations :", "Include Rene&wals :", "Include &Changes :", "Include &Deletes :"};
    // The position of each box picks its status letter in OKButton(), so this order must match the
    // letters there. All four start unchecked.
    for (int i = 0; i < 4; ++i) {
        m_status[i] = new QCheckBox(QLatin1String(statusCaptions[i]), reg);
        m_status[i]->setObjectName(QStringLiteral("SSChkReg_%1").arg(i));
        m_status[i]->setLayoutDirection(Qt::RightToLeft);
        regGrid->addWidget(m_status[i], i, 0, Qt::AlignLeft);
    }
    auto *batchLabel = new QLabel(QStringLiteral("Batch &# :"), reg);
    m_batch = new QSpinBox(reg);
    m_batch->setObjectName(QStringLiteral("CSSpin1"));
    // A new spin box stands at 0, so unless the user picks a batch the export takes registrations
    // not yet exported.
    m_batch->setRange(0, 998);
    m_batch->setToolTip(QStringLiteral("Export a specific Batch"));
    batchLabel->setBuddy(m_batch);
    regGrid->addWidget(batchLabel, 0, 1, Qt::AlignRight);
    regGrid->addWidget(m_batch, 0, 2);
    regGrid->addWidget(new QLabel(QStringLiteral("Last Batch Exported :"), reg), 1, 1, Qt::AlignRight);
    m_lastBatch = new QLabel(reg);
    m_lastBatch->setObjectName(QStringLiteral("lblBatch"));
    regGrid->addWidget(m_lastBatch, 1, 2);
    auto *explain = new QLabel(
        QStringLiteral("To redo a previously exported batch, select the batch # of the group you wish to export "
                       "again.  A Batch number of 0 will only export Registrations that have not been exported in a "
                       "previous batch."),
        reg);
    explain->setObjectName(QStringLiteral("Label2"));
    explain->setWordWrap(true);
    regGrid->addWidget(explain, 2, 1, 2, 2);
    auto *reset = new QPushButton(QStringLiteral("Reset Next Batch Number to &1"), reg);
    reset->setObjectName(QStringLiteral("cmdResetBatch"));
    connect(reset, &QPushButton::clicked, this, [this] { cmdResetBatch(); });
    regGrid->addWidget(reset, 4, 1, 1, 2);
    regGrid->setColumnStretch(1, 1);
    reg->setVisible(mode == Mode::Registration);
    top->addWidget(reg);

    // Account e-mail filters.
    auto *account = new QWidget(this);
    auto *accountRow = new QHBoxLayout(account);
    accountRow->setContentsMargins(0, 0, 0, 0);
    accountRow->addWidget(
        options(account, QStringLiteral("Account Status"), QStringLiteral("optAcctActive"),
                {QStringLiteral("Active Only"), QStringLiteral("Inactive Only"), QStringLiteral("Active && Inactive")},
                m_acctActive));
    auto *facilityLabel = new QLabel(QStringLiteral("&Facility :"), account);
    m_facility = new QComboBox(account);
    m_facility->setObjectName(QStringLiteral("cboFacility_0"));
    FreshenCodeLists();
    // Built like the group lists, with a blank first entry for no filter and the bare abbreviation
    // as data, which OKButton() reads through codeOf().
    FillFromCodeLists(*m_facility, {CodeList::Facilities}, [](QComboBox &facilities) {
        facilities.addItem(QString(), QString());
        for (const FacilityEntry &f : FacilityRows()) {
            if (!f.pool_abbr.isEmpty())
                facilities.addItem(f.pool_abbr + QStringLiteral(" - ") + f.pool_name, f.pool_abbr);
        }
    });
    facilityLabel->setBuddy(m_facility);
    accountRow->addWidget(facilityLabel, 0, Qt::AlignTop);
    accountRow->addWidget(m_facility, 1, Qt::AlignTop);
    account->setObjectName(QStringLiteral("fraAccount"));
    account->setVisible(mode == Mode::AccountEmail);
    top->addWidget(account);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("SSPExp"));
    m_progress->setVisible(false);
    top->addWidget(m_progress);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    auto *close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("CancelButton"));
    connect(ok, &QPushButton::clicked, this, [this] { OKButton(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(ok);
    buttons->addWidget(close);
    top->addLayout(buttons);
    InstallWindowKeys(this, [this] { reject(); });

    // The favourite export folder, else the club's data folder, else home.
    QString start;
    if (gSysDB)
        start = GetFavoriteDirectory(*gSysDB, kExportDir);
    if (start.isEmpty()) {
        const QString dataFolder = QDir::home().filePath(QStringLiteral("ZentallyData"));
        start = QFileInfo(dataFolder).isDir() ? dataFolder : QDir::homePath();
    }
    // Must come after m_dir is created. It only fills the field; whether the folder can be used is
    // tested on OK, as the user may type another path.
    setFolder(start);
    // The registration export stamps the batch after the last one: a dialog
    // whose read of it was kept out is not shown.
    m_loaded = mode != Mode::Registration || !gDataDB || refreshBatch();
    ui::setEnterButton(*this);
}

QString frmExportAthletes::folder() const
{
    return m_dir->text().trimmed();
}

void frmExportAthletes::setFolder(const QString &folder)
{
    // Shows the path in the platform's form, so on Windows C:/Data appears as C:\Data.
    m_dir->setText(QDir::toNativeSeparators(folder));
}

void frmExportAthletes::chooseFolder()
{
    // When no folder comes back, the field keeps its text.
    if (const auto chosen = ui::folderBox(QStringLiteral("Export to Directory"), folder()))
        setFolder(*chosen);
}

bool frmExportAthletes::event(QEvent *e)
{
    // Every activation reads the last batch again, as another window may have
    // changed it; the number shown stays when the read is kept out. The box
    // of a read kept out gives the activation back as it closes: that one
    // reads nothing, or every answer would bring the box again.
    if (e->type() == QEvent::WindowActivate && m_mode == Mode::Registration) {
        // After a failed read the activations take turns: the first fails and sets the flag, the
        // second only clears it, and the third reads again.
        if (m_batchKeptOut)
            m_batchKeptOut = false;
        else
            m_batchKeptOut = !refreshBatch();
    }
    // The activation is passed on in every case, since the base class has its own work to do with
    // it.
    return QDialog::event(e);
}

bool frmExportAthletes::refreshBatch()
{
    // The constructor tests gDataDB itself before calling, so a dialog opened without a club
    // database still counts as loaded although this returns false.
    if (!gDataDB)
        return false;
    const std::optional<qint16> last = ReadBatch(*gDataDB);
    if (!last)
        return false;
    // The label and the next number change together and only after a successful read. If the last
    // batch is 7, the label shows 7 and the next export gets 8.
    m_lastBatch->setText(QString::number(*last));
    m_nextBatchNo = *last + 1;
    return true;
}

exp::ExportFilters frmExportAthletes::filters() const
{
    exp::ExportFilters f;
    // The cast relies on StatusFilter numbering its values in the order of the captions: active,
    // inactive, both.
    f.status = exp::StatusFilter(m_active->checkedId());
    // The gender choice is hidden for the athlete address list, so sex stays empty there.
    if (m_mode != Mode::AthleteEmail) {
        const int sex = m_sex->checkedId();
        f.sex = sex == 1 ? QStringLiteral("M") : sex == 2 ? QStringLiteral("F") : QString();
    }
    f.group = codeOf(m_groups[0]);
    f.subgroup = codeOf(m_groups[1]);
    f.sxGroup = codeOf(m_groups[2]);
    f.sxSubgroup = codeOf(m_groups[3]);
    f.classYear = codeOf(m_groups[4]);
    f.registration = m_mode == Mode::Registration;
    // Filled in for every mode; outside registration the box is hidden and still holds 0.
    f.batch = m_batch->value();
    return f;
}

void frmExportAthletes::cmdResetBatch()
{
    const QString text =
        QStringLiteral("This option will make the next Batch exported Batch Number 1.\r"
                       "Subsequent batches will be #2, #3, etc.\r\r"
                       "All previously exported batches will be reset so you will lose your Batch history.\r"
                       "This option will ONLY take effect if you elect to export before exiting this form.\r\r"
                       "This is very useful at the beginning of a season to start with batch number 1 so \r"
                       "you can easily track which batch you have already processed.\r\r"
                       "Do you want to continue and reset the Batch Number to 1 ?");
    // Nothing is written to the database here. The answer is only kept in two members, which
    // OKButton() passes to the registration writer, so closing the dialog without an export drops
    // the reset.
    if (ui::msgBox(text, ui::Buttons::YesNo) == ui::Button::Yes) {
        m_resetBatchNumbers = true;
        m_nextBatchNo = 1;
    }
}

void frmExportAthletes::OKButton()
{
    // Without an open club database OK does nothing and shows no message.
    if (!gDataDB)
        return;
    const QString dest = folder();
    // Tested before the progress display is set up, so a bad folder leaves the dialog as it was,
    // ready for another path.
    if (dest.isEmpty() || !QFileInfo(dest).isDir() || !QFileInfo(dest).isWritable()) {
        ui::msgBox(QStringLiteral("The folder ") + dest + QStringLiteral(" cannot be written. Choose another folder."));
        return;
    }
    ui::ProgressPanel panel;
    panel.bar = m_progress;
    panel.barOnlyWithTotal = true;
    ui::ProgressDisplay shown(panel);
    const Progress &progress = shown.progress();
    try {
        // Declared inside the try block so that unwinding destroys it before the handler below
        // shows its message.
        ui::WaitCursor busy;
        if (m_mode == Mode::AthleteEmail) {
            exp::ExportAthleteEmail(*gDataDB, filters(), dest);
        } else if (m_mode == Mode::AccountEmail) {
            // The account list has its own status buttons and facility box; the athlete filters
            // are hidden in this mode and are not read.
            exp::AccountEmailFilters f;
            f.facility = codeOf(m_facility);
            f.status = exp::StatusFilter(m_acctActive->checkedId());
            exp::ExportAccountEmail(*gDataDB, f, dest);
        } else if (gTeamName.trimmed().isEmpty() && gTeamAbbr.trimmed().isEmpty()) {
            // Reached when both the name and the abbreviation are blank. The e-mail branches come
            // before this test, so address lists can be exported without either.
            ui::msgBox(QStringLiteral("A team name and team abbreviation is required.\r"
                                      "Go to Setup / Preferences / System and enter a team name and team "
                                      "abbreviation."));
        } else if (m_mode == Mode::Registration && gSport == 0) {
            exp::RegistrationOptions o;
            o.club = exp::ClubInfo::fromSettings();
            // Letter i belongs to check box i: with new registrations and changes checked,
            // statuses becomes "NC". With none checked it stays empty.
            const char letters[] = "NRCD";
            for (int i = 0; i < 4; ++i) {
                if (m_status[i]->isChecked())
                    o.statuses += QLatin1Char(letters[i]);
            }
            o.nextBatch = m_nextBatchNo;
            o.resetBatches = m_resetBatchNumbers;
            // Two batch numbers go along: the filters carry the one chosen in the spin box, the
            // options the one for the next new batch.
            exp::ExportRegistration(*gDataDB, filters(), o, dest, progress);
            // A writer that throws skips this line, so the label keeps its former number after a
            // failed export.
            m_lastBatch->setText(QString::number(m_nextBatchNo));
        } else {
            // Takes Roster mode, and also Registration mode when gSport is not 0.
            exp::RosterOptions o;
            o.club = exp::ClubInfo::fromSettings();
            o.includeAddresses = m_addresses->isChecked();
            exp::ExportRoster(*gDataDB, filters(), o, gSport == 0, dest, progress);
        }
    } catch (const std::exception &e) {
        // The progress display is closed and the bar hidden first, so neither stays up behind the
        // message box.
        shown.close();
        m_progress->setVisible(false);
        ui::msgBox(QStringLiteral("OKButton: ") + QString::fromLocal8Bit(e.what()));
    }
    // Runs after success and after a caught exception alike, so close() is called a second time on
    // the error path and has to allow that.
    shown.close();
    m_progress->setVisible(false);
}

} // namespace zt
