/*
 * Builds the dialog that asks where one unmatched athlete of the import goes: to a new account, to
 * an existing account ticked in the list, or nowhere. The constructor fills the facility boxes,
 * the account list and the athlete's details, then looks for an account that already matches and
 * ticks it. The ticked account is kept in m_chosen, which the list, the clicks and the add step
 * share. Add Now writes through AddImportedAthlete, while the other ways out only set a flag and
 * close. Closing the window asks first unless m_closingByProgram says that the dialog is ending
 * itself.
 */
#include "import/accounts/ui/account_choice_dialog.h"

#include "billing/billing_runs.h"
#include "core/code_list_state.h"
#include "core/connections.h"
#include "core/error_guard.h"
#include "core/lookups.h"
#include "core/name_text.h"
#include "core/settings.h"
#include "core/widest_values.h"
#include "platform/grid/column_fit.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/dialog_buttons.h"
#include "shell/ui/pick_lists.h"
#include "shell/ui/window_keys.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zt {

namespace {

// The grid's columns from left to right. The header labels and the widths in the constructor are
// listed in this same order, so a column added here needs an entry in both. The two margin columns
// get no cell items.
enum Column {
    MarginLeft,
    Select,
    AcctNo,
    LastName,
    FirstName,
    Inactive,
    Facility,
    MarginRight,
    ColumnCount
};

// Refreshes the code lists, then fills the box with a blank entry followed by the facilities that
// have an abbreviation. Each entry carries the trimmed abbreviation as its data; the blank entry's
// is empty, which the account list reads as no facility filter.
void fillFacilities(QComboBox *box)
{
    FreshenCodeLists();
    FillFromCodeLists(*box, {CodeList::Facilities}, [](QComboBox &facilities) {
        facilities.addItem(QStringLiteral(" "), QString());
        for (const FacilityEntry &f : FacilityRows())
            if (!f.pool_abbr.trimmed().isEmpty())
                facilities.addItem(f.pool_abbr.trimmed() + QStringLiteral("  ") + f.pool_name.trimmed(),
                                   f.pool_abbr.trimmed());
    });
}

// Joins the parts that are present: Austin, TX and 78701 give "Austin, TX 78701", and without a
// city the result is "TX 78701". The parts are tested untrimmed, so the caller trims them first.
QString cityStateZip(const QString &city, const QString &state, const QString &zip)
{
    QString text = city;
    if (!state.isEmpty())
        text += text.isEmpty() ? state : QStringLiteral(", ") + state;
    if (!zip.isEmpty())
        text += QLatin1Char(' ') + zip;
    return text;
}

} // namespace

// Builds the widgets, loads the data and only then connects the list's signals, so that the
// opening settings don't each run the account query again.
AccountChoiceDialog::AccountChoiceDialog(const ImportAthleteRecord &rec, const ImportSettings &settings,
                                         QWidget *parent)
    : QDialog(parent), m_rec(rec), m_settings(settings)
{
    setObjectName(QStringLiteral("frmImpAccountsChoice"));
    setWindowTitle(QStringLiteral("Import Account/Athlete"));
    setWindowFlags(windowFlags() & ~Qt::WindowMinimizeButtonHint);

    auto *layout = new QVBoxLayout(this);
    auto *tools = new QHBoxLayout;
    const QString captions[3] = {QStringLiteral("&Add Now"), QStringLiteral("&Skip this Athlete"),
                                 QStringLiteral("&Quit Now")};
    QPushButton *post[3];
    for (int i = 0; i < 3; ++i) {
        post[i] = new QPushButton(captions[i], this);
        post[i]->setObjectName(QStringLiteral("cmdPost_%1").arg(i));
        // Push buttons in a QDialog are auto-default unless told otherwise, and would then take
        // the Enter key.
        post[i]->setAutoDefault(false);
        tools->addWidget(post[i]);
    }
    tools->addStretch();
    layout->addLayout(tools);

    auto *heads = new QGridLayout;
    auto header = [this](const QString &text) {
        auto *l = new QLabel(text, this);
        l->setStyleSheet(QStringLiteral("font-weight: bold; color: #8b0000;"));
        return l;
    };
    heads->addWidget(header(QStringLiteral("Athlete")), 0, 0);
    heads->addWidget(header(QStringLiteral("Account")), 0, 1);
    for (int i = 0; i < 4; ++i) {
        m_athlete[i] = new QLabel(this);
        m_athlete[i]->setObjectName(QStringLiteral("lblAthlete_%1").arg(i));
        m_account[i] = new QLabel(this);
        m_account[i]->setObjectName(QStringLiteral("lblAccount_%1").arg(i));
        for (QLabel *l : {m_athlete[i], m_account[i]})
            l->setStyleSheet(QStringLiteral("font-weight: bold; color: #0000c0;"));
        heads->addWidget(m_athlete[i], i + 1, 0);
        heads->addWidget(m_account[i], i + 1, 1);
    }
    auto *facilityLine = new QHBoxLayout;
    m_athleteFacility = new QComboBox(this);
    m_athleteFacility->setObjectName(QStringLiteral("cboFacility_1"));
    auto *athleteFacilityLabel = new QLabel(QStringLiteral("&Facility for Athlete :"), this);
    athleteFacilityLabel->setBuddy(m_athleteFacility);
    facilityLine->addWidget(athleteFacilityLabel);
    facilityLine->addWidget(m_athleteFacility);
    facilityLine->addStretch();
    heads->addLayout(facilityLine, 5, 0, 1, 2);
    layout->addLayout(heads);

    auto *questions = new QHBoxLayout;
    auto *filter = new QGroupBox(QStringLiteral("Account Filter"), this);
    filter->setObjectName(QStringLiteral("fraAth_0"));
    auto *filterLayout = new QGridLayout(filter);
    // The doubled ampersand shows as one; a single one would mark a shortcut letter.
    const QString activeCaptions[3] = {QStringLiteral("Active Only"), QStringLiteral("Inactive Only"),
                                       QStringLiteral("Active && Inactive")};
    for (int i = 0; i < 3; ++i) {
        m_active[i] = new QRadioButton(activeCaptions[i], filter);
        m_active[i]->setObjectName(QStringLiteral("optAcctActive_%1").arg(i));
        filterLayout->addWidget(m_active[i], 0, i);
    }
    // Checked before the first getFamilies, which reads these buttons: the list opens with active
    // and inactive accounts alike.
    m_active[2]->setChecked(true);
    m_facilityFilter = new QComboBox(filter);
    m_facilityFilter->setObjectName(QStringLiteral("cboFacility_0"));
    filterLayout->addWidget(new QLabel(QStringLiteral("Facility :"), filter), 1, 0);
    filterLayout->addWidget(m_facilityFilter, 1, 1, 1, 2);
    questions->addWidget(filter);
    auto *choice = new QGroupBox(QStringLiteral("Account Choice"), this);
    choice->setObjectName(QStringLiteral("fraAth_1"));
    auto *choiceLayout = new QVBoxLayout(choice);
    m_question[0] = new QRadioButton(QStringLiteral("Add new athlete AND new account displayed above"), choice);
    m_question[1] = new QRadioButton(QStringLiteral("Add new athlete to account selected below"), choice);
    for (int i = 0; i < 2; ++i) {
        m_question[i]->setObjectName(QStringLiteral("optQuestion_%1").arg(i));
        choiceLayout->addWidget(m_question[i]);
    }
    m_question[0]->setChecked(true);
    questions->addWidget(choice);
    layout->addLayout(questions);

    m_grid = new QTableWidget(0, ColumnCount, this);
    m_grid->setObjectName(QStringLiteral("TDBGridFamily"));
    m_grid->setHorizontalHeaderLabels({QString(), QStringLiteral("Select"), QStringLiteral("Acct #"),
                                       QStringLiteral("Last Name"), QStringLiteral("First Name"),
                                       QStringLiteral("Inact"), QStringLiteral("Facility"), QString()});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    const int widths[ColumnCount] = {10, 50, 60, 150, 180, 45, 60, 4};
    for (int c = 0; c < ColumnCount; ++c)
        m_grid->setColumnWidth(c, widths[c]);
    // Account numbers show whole at their widest, seven digits.
    WidenColumnFor(*m_grid, AcctNo, WidestAccountNumberTexts());
    m_grid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_grid, 1);

    // Opening: facilities, prompts, the account list, the athlete, the preselections.
    fillFacilities(m_facilityFilter);
    fillFacilities(m_athleteFacility);
    // Two entries mean the blank one and a single facility, so there is nothing to choose and it
    // is set in both boxes. Index 1 is the same facility in each, as both were filled from the
    // same list. The account list then opens filtered to it.
    if (m_athleteFacility->count() == 2) {
        m_athleteFacility->setCurrentIndex(1);
        m_facilityFilter->setCurrentIndex(1);
    } else if (m_settings.maker == QLatin1String("ZT") && !m_rec.facility_abbr.trimmed().isEmpty()) {
        // findData gives -1 when the club has no such facility, and 0 is the blank entry, so only
        // a higher index is a real match. The filter box is left alone here, and accounts of other
        // facilities stay listed.
        const int at = m_athleteFacility->findData(m_rec.facility_abbr.trimmed());
        if (at > 0)
            m_athleteFacility->setCurrentIndex(at);
    }
    // The club's prompts are read once here and handed over with the choice in addNow.
    if (gDataDB)
        GetCustomPrompts(*gDataDB, m_prompts[0], m_prompts[1], m_prompts[2]);
    // The list must be loaded before preselect, which looks for its match among the grid's rows.
    getFamilies();
    showImportAthlete();
    preselect();

    for (QRadioButton *b : m_active)
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            // A change of radio button fires toggled twice, once for the button going off and once
            // for the one going on. Reacting only to the latter runs the query once.
            if (on)
                getFamilies();
        });
    connect(m_facilityFilter, &QComboBox::currentIndexChanged, this, [this] { getFamilies(); });
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == Select)
            toggleTick(row);
    });
    connect(m_grid, &QTableWidget::cellActivated, this, [this](int row, int) { toggleTick(row); });
    // Add Now doesn't close the dialog by itself; addNow decides that from how the add went.
    connect(post[0], &QPushButton::clicked, this, &AccountChoiceDialog::addNow);
    connect(post[1], &QPushButton::clicked, this, [this] {
        AthSkipped = true;
        // Set before accept so that a close event raised while the dialog ends passes without the
        // question.
        m_closingByProgram = true;
        accept();
    });
    connect(post[2], &QPushButton::clicked, this, [this] {
        if (confirmQuit()) {
            QuitImport = true;
            m_closingByProgram = true;
            // Calls the base class directly, because this class's own reject would ask the user a
            // second time.
            QDialog::reject();
        }
    });
    InstallWindowKeys(this, [this] { close(); });
    resize(760, 560);
    ui::setEnterButton(*this);
}

// Fills the labels for the athlete and for the account as the import file gives them. Nothing is
// looked up in the club's database.
void AccountChoiceDialog::showImportAthlete()
{
    const ImportAthleteRecord &r = m_rec;
    m_athlete[0]->setText(
        QStringLiteral("Name:  ")
        + billing::gAthleteName(r.last_name, r.first_name, r.Initial, r.Pref_name, true, QStringLiteral(" "), false));
    // A date that isn't accepted leaves the label with its caption only.
    const bool birth = IsAcceptedImportDate(r.birth_date);
    m_athlete[1]->setText(QStringLiteral("Birth Date:  ")
                          + (birth ? QLocale().toString(r.birth_date, QLocale::ShortFormat) : QString()));
    m_athlete[2]->setText(QStringLiteral("Gender:  ") + r.ath_sex);
    m_athlete[3]->setText(QStringLiteral("ID:  ") + r.reg_id);
    QString name;
    // Without a last name the mailing name stands for the account. preselect makes the same test,
    // so the account is searched by the name shown here. With a last name the text reads like
    // "Smith, John and Mary".
    if (r.primary_lastname.trimmed().isEmpty()) {
        name = AmpersandToAnd(r.primary_MailTo);
    } else {
        name = r.primary_lastname + QStringLiteral(", ") + r.primary_firstname1;
        if (!r.Primary_firstname2.trimmed().isEmpty())
            name += QStringLiteral(" and ") + r.Primary_firstname2;
    }
    // Only the mailing name can be blank here, since the other branch always puts in a comma.
    if (name.trimmed().isEmpty())
        name = QStringLiteral("No account name in import file !");
    m_account[0]->setText(name);
    QString address = r.primary_address1;
    if (!r.primary_address2.trimmed().isEmpty())
        address += QStringLiteral(", ") + r.primary_address2;
    m_account[1]->setText(address);
    m_account[2]->setText(cityStateZip(r.primary_city.trimmed(), r.primary_state.trimmed(), r.primary_zip.trimmed()));
    m_account[3]->setText(QStringLiteral("Home:  ") + r.primary_homephone + QStringLiteral("  Office:  ")
                          + r.primary_offphone);
}

// Reloads the grid from the two filters, sorted by last and first name. Ticks are drawn from
// m_chosen, so the choice outlasts a change of filter and shows again when its account is back in
// the list.
void AccountChoiceDialog::getFamilies()
{
    if (!gDataDB)
        return;
    // Account 0 is kept out of the list, which leaves 0 free to mean that no account is chosen.
    QString sql = QStringLiteral("SELECT family_no, acct_no, primary_lastname, primary_firstname1, "
                                 "primary_firstname2, primary_lastname2, is_inactive, facility_abbr FROM family "
                                 "WHERE family_no <> 0");
    QVariantList params;
    if (m_active[0]->isChecked())
        sql += QStringLiteral(" AND NOT is_inactive");
    else if (m_active[1]->isChecked())
        sql += QStringLiteral(" AND is_inactive");
    const QString facility = m_facilityFilter->currentData().toString();
    if (!facility.isEmpty()) {
        sql += QStringLiteral(" AND facility_abbr = ?");
        params << facility;
    }
    sql += QStringLiteral(" ORDER BY primary_lastname, primary_firstname1");
    const db::ResultSet rows = gDataDB->select(sql, params);
    m_grid->setUpdatesEnabled(false);
    m_grid->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const QVariantList &v = rows.rows.at(i);
        const qint32 familyNo = v.at(0).toInt();
        auto item = [&](int column, const QString &text, Qt::Alignment align = Qt::AlignCenter) {
            auto *it = new QTableWidgetItem(text);
            it->setTextAlignment(align | Qt::AlignVCenter);
            m_grid->setItem(i, column, it);
            return it;
        };
        // Every row gets a Select item, which is why preselect and toggleTick can use it without a
        // null test.
        auto *tick = item(Select, QString());
        tick->setCheckState(familyNo == m_chosen ? Qt::Checked : Qt::Unchecked);
        // The family number stored here is the row's only link to its account; the visible account
        // number is a separate field.
        tick->setData(Qt::UserRole, familyNo);
        item(AcctNo, v.at(1).toString());
        item(LastName, ProperCaseName(v.at(2).toString()), Qt::AlignLeft);
        item(FirstName,
             JoinCoupleNames(ProperCaseName(v.at(3).toString()), ProperCaseName(v.at(4).toString()),
                             ProperCaseName(v.at(2).toString()), ProperCaseName(v.at(5).toString())),
             Qt::AlignLeft);
        // The box only displays the state: clicks in this column aren't handled, and nothing reads
        // it back.
        item(Inactive, QString())->setCheckState(v.at(6).toInt() ? Qt::Checked : Qt::Unchecked);
        item(Facility, v.at(7).toString());
    }
    m_grid->setUpdatesEnabled(true);
}

// Looks for an account that fits the imported one, by mailing name if the last name is blank, else
// by last name and first name together. On a match it ticks the row and switches the question to
// the existing account, so that Add Now would use it. Without one, the new account stays selected.
void AccountChoiceDialog::preselect()
{
    const bool byMailTo = m_rec.primary_lastname.trimmed().isEmpty();
    const QString want1 = byMailTo ? m_rec.primary_MailTo : m_rec.primary_lastname;
    const db::ResultSet rows = gDataDB
        ? gDataDB->select(
            byMailTo
                ? QStringLiteral("SELECT family_no FROM family WHERE primary_mailto = ?")
                : QStringLiteral("SELECT family_no FROM family WHERE primary_lastname = ? AND primary_firstname1 = ?"),
            byMailTo ? QVariantList{want1} : QVariantList{want1, m_rec.primary_firstname1})
        : db::ResultSet{};
    // Several accounts can share a name, so the numbers are gathered first and the grid is walked
    // in its own order. If accounts 12 and 30 both fit and 30 is listed higher, 30 is taken. A
    // match that the filter keeps out of the grid isn't ticked.
    QSet<qint32> hits;
    for (const QVariantList &r : rows.rows)
        hits.insert(r.at(0).toInt());
    for (int i = 0; i < m_grid->rowCount(); ++i) {
        const qint32 familyNo = m_grid->item(i, Select)->data(Qt::UserRole).toInt();
        if (hits.contains(familyNo)) {
            m_chosen = familyNo;
            m_grid->item(i, Select)->setCheckState(Qt::Checked);
            m_grid->setCurrentCell(i, AcctNo);
            m_question[1]->setChecked(true);
            return;
        }
    }
    // No match: the first row becomes current but isn't ticked, so m_chosen is unchanged.
    if (m_grid->rowCount() > 0)
        m_grid->setCurrentCell(0, AcctNo);
}

// Ticks the row, or clears it if it was the chosen one, and keeps the question in step. With 41
// chosen, a click on 57 makes m_chosen 57 and selects the existing account; a second click on 57
// sets it to 0 and goes back to a new account.
void AccountChoiceDialog::toggleTick(int row)
{
    if (row < 0 || row >= m_grid->rowCount())
        return;
    QTableWidgetItem *tick = m_grid->item(row, Select);
    const qint32 familyNo = tick->data(Qt::UserRole).toInt();
    const bool nowTicked = familyNo != m_chosen;
    // All ticks are cleared first so that at most one row is ever ticked.
    for (int i = 0; i < m_grid->rowCount(); ++i)
        m_grid->item(i, Select)->setCheckState(Qt::Unchecked);
    tick->setCheckState(nowTicked ? Qt::Checked : Qt::Unchecked);
    m_chosen = nowTicked ? familyNo : 0;
    m_question[nowTicked ? 1 : 0]->setChecked(true);
    m_grid->setCurrentCell(row, AcctNo);
}

// Collects the answers and has AddImportedAthlete store the athlete. The dialog closes when the
// add succeeds or the user abandons it after an error; otherwise it stays open for another try.
void AccountChoiceDialog::addNow()
{
    AthAdded = AthSkipped = false;
    NewAthleteChoice choice;
    choice.facility = m_athleteFacility->currentData().toString();
    choice.familyNo = m_chosen;
    // The question and the tick are passed on separately, because the user can change the radio
    // button without touching the tick.
    choice.toTickedAccount = m_question[1]->isChecked();
    for (int i = 0; i < 3; ++i)
        choice.clubPrompts[i] = m_prompts[i];
    AddResult result;
    ErrorGuard guard(QStringLiteral("frmImpAccountsChoice.AddAthlete"));
    // The step runs under the guard, so the result may be used only once the outcome is Done.
    const auto outcome = guard.step([&] { result = AddImportedAthlete(*gDataDB, m_rec, choice, m_settings); });
    if (outcome == ErrorGuard::Outcome::Abandoned) {
        m_closingByProgram = true;
        // Ends the dialog without setting AthAdded or QuitImport, which keeps an abandoned error
        // apart from an added athlete and from a stopped import.
        QDialog::reject();
        return;
    }
    if (outcome != ErrorGuard::Outcome::Done)
        return;
    // A refusal is not an error: its reason is shown, and the user can alter the choice and press
    // Add Now again.
    if (result.refusal != AddRefusal::None) {
        ui::msgBox(addRefusalText(result.refusal));
        return;
    }
    // Takes over the account number that the add reports, in place of the one ticked before.
    m_chosen = result.familyNo;
    AthAdded = true;
    m_closingByProgram = true;
    accept();
}

// Asks whether to stop the whole import, and gives true for Yes alone. It changes no flag; the
// Quit Now button and reject do that after a Yes.
bool AccountChoiceDialog::confirmQuit()
{
    m_grid->setCurrentCell(m_grid->currentRow(), MarginLeft);
    return ui::msgBox(QStringLiteral("Stop importing the file ?\rAre you sure yo want to quit ?"), ui::Buttons::YesNo)
        == ui::Button::Yes;
}

// Replaces QDialog's own reject, which would close at once. After a No the dialog stays open and
// nothing is set.
void AccountChoiceDialog::reject()
{
    // Esc and the close box ask before the import stops.
    if (confirmQuit()) {
        QuitImport = true;
        m_closingByProgram = true;
        QDialog::reject();
    }
}

// Lets the close through if the program is ending the dialog or it is already hidden. Any other
// close is refused first and passed to reject, which closes the dialog itself after a Yes.
void AccountChoiceDialog::closeEvent(QCloseEvent *event)
{
    if (m_closingByProgram || isHidden()) {
        event->accept();
        return;
    }
    event->ignore();
    reject();
}

} // namespace zt
