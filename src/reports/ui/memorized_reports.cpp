/*
 * Keeps report settings as rows of CustomRpts, one column per setting. Four field lists drive both
 * directions: together they define the table, and SaveMemorizedReport picks from them the columns
 * a given report type writes. Listing and saving each complete the table before they touch it, so
 * neither depends on the other having run. The dialog loads the names of its type, hands the typed
 * name and its copy of the settings to SaveMemorizedReport, and closes as accepted only when that
 * reports Saved.
 */
#include "reports/ui/memorized_reports.h"

#include "core/error_guard.h"
#include "platform/db/statement.h"
#include "platform/db/table_builders.h"
#include "platform/db/table_schema.h"
#include "platform/db/transaction.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/dialog_buttons.h"
#include "shell/ui/form_helpers.h"
#include "shell/ui/window_keys.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zt::reports {

namespace {

// A name in these lists is at once a column of CustomRpts and the key looked up in the caller's
// settings, so the two spellings must match exactly.
const QStringList CommonFields = {"Team", "Group", "SubGr", "Class", "Sex"};
const QStringList AllButFiveFields = {
    "SortBy",      "Prelim",   "Splits",        "LoAge",         "HiAge",    "Distance",    "Stroke",
    "chkInactive", "chkSince", "SinceDate",     "chkStandards",  "StdName",  "StanAtLeast", "chkRecords",
    "RecName",     "I_R",      "RelaySwimmers", "chkStrokeRate", "chkNISCA", "chkNewStd",   "LSC"};
// The lists overlap on purpose: chkRecords, RecName and StanAtLeast are also in AllButFiveFields.
// Both the table definition and the save have to drop the repeats.
const QStringList TimesFields = {"Course",           "chkRecords", "RecName",     "chkUntil",   "UntilDate",
                                 "chkChronological", "TopN",       "StanAtLeast", "chkImprove", "chkNamesOnly",
                                 "chkBlankLine",     "Grouping",   "AgeGroups",   "MeetType"};
const QStringList MeetFields = {"chkActual", "chkNoTimes",  "chkOnlyElig",   "chkImprove",
                                "chkBest",   "Orientation", "RelaySwimmers", "LabelIndex"};

} // namespace

db::TableDef customReportsTableDef()
{
    db::TableDef t;
    t.name = QStringLiteral("CustomRpts");
    t.fields = {db::text("Name", 30), db::byteField("Type")};
    // These three lists only give types to names from the field lists. A name found in none of
    // them becomes an integer column, as SortBy and LoAge do, so a new text, yes/no or date
    // setting must be entered here too.
    const QStringList texts = {"Team",        "Group",   "SubGr", "Class",   "StdName",
                               "StanAtLeast", "RecName", "LSC",   "MeetType"};
    const QStringList booleans = {"chkInactive",  "chkSince",  "chkStandards", "chkRecords",       "chkStrokeRate",
                                  "chkNISCA",     "chkNewStd", "chkUntil",     "chkChronological", "chkNamesOnly",
                                  "chkBlankLine", "chkActual", "chkNoTimes",   "chkOnlyElig",      "chkBest"};
    const QStringList dates = {"SinceDate", "UntilDate"};
    // Starts with the two key columns, already defined above, and then grows with each name taken.
    // RecName, for example, comes up in two lists but gets one column, made at its first
    // appearance.
    QStringList seen = {"Name", "Type"};
    for (const QStringList *group : {&CommonFields, &AllButFiveFields, &TimesFields, &MeetFields}) {
        for (const QString &name : *group) {
            if (seen.contains(name))
                continue;
            seen.append(name);
            if (texts.contains(name))
                t.fields.append(db::text(name, 50));
            else if (booleans.contains(name))
                t.fields.append(db::yesNo(name));
            else if (dates.contains(name))
                t.fields.append(db::date(name));
            else
                t.fields.append(db::integer(name));
        }
    }
    // The key covers both columns, so the same name may be stored once for each report type.
    t.indexes = {db::primaryKey("nametype", {"Name", "Type"})};
    // Text fields take the empty string.
    return db::withFieldDefaults(t, db::ZeroDefaults::None);
}

QStringList MemorizedReportNames(db::Database &club, int rptType)
{
    // Without this the query would fail on a club database that has no CustomRpts table yet; with
    // it, the result is simply an empty list.
    db::completeTable(club, customReportsTableDef());
    QStringList names;
    const db::ResultSet rs = club.select(
        QStringLiteral("SELECT \"Name\" FROM \"CustomRpts\" WHERE \"Type\" = ? ORDER BY \"Name\""), {rptType});
    for (const QVariantList &row : rs.rows)
        names.append(row.first().toString());
    return names;
}

SaveResult SaveMemorizedReport(db::Database &club, int rptType, const QString &name, const QVariantMap &settings,
                               const std::function<bool()> &confirmOverwrite)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return SaveResult::NameMissing;
    // The cut matches the 30 characters of the Name column, and the lookup, insert and update
    // below all use this cut name.
    const QString stored = trimmed.left(30);
    db::completeTable(club, customReportsTableDef());

    // Type 5 keeps just the five common fields. Type 1 adds AllButFiveFields and TimesFields, type
    // 3 adds AllButFiveFields and MeetFields.
    QStringList fields = CommonFields;
    if (rptType != 5) {
        fields += AllButFiveFields;
        fields += (rptType == 0 || rptType == 1) ? TimesFields : MeetFields;
    }
    // Names and dates are written only when their boxes are ticked. The
    // group of every type but 5 writes the standard's name and level only
    // with the standards box ticked, and the records' name always; the group
    // of types 0 and 1 writes the level again whatever the box, so that a
    // field left out by one group is still written by the other.
    auto ticked = [&](const char *box) { return settings.value(QString::fromLatin1(box)).toBool(); };
    // With the standards box clear, type 3 writes neither StdName nor StanAtLeast, while type 1
    // drops StdName alone. A column left out of the update keeps whatever the row held before.
    if (!ticked("chkStandards")) {
        fields.removeAll("StdName");
        if (rptType != 0 && rptType != 1)
            fields.removeAll("StanAtLeast");
    }
    // A setting absent from the map comes back as an invalid QVariant, which converts to no date,
    // so the column is left out even with the box ticked.
    if (!ticked("chkUntil") || !settings.value("UntilDate").canConvert<QDate>())
        fields.removeAll("UntilDate");
    // Needed after joining overlapping lists: a type 2 save would otherwise name RelaySwimmers
    // twice in the SET clause.
    fields.removeDuplicates();

    const QVariant existing = club.scalar(
        QStringLiteral("SELECT rowid FROM \"CustomRpts\" WHERE foldcase(\"Name\") = foldcase(?) AND \"Type\" = ? "
                       "ORDER BY rowid LIMIT 1"),
        {stored, rptType});
    // An empty callback counts as a refusal. The question is put before the transaction opens, so
    // none is held while the user makes up their mind.
    if (existing.isValid() && !existing.isNull() && !(confirmOverwrite && confirmOverwrite()))
        return SaveResult::NotOverwritten;

    // Insert and update are committed together; separately, a failing update could leave a row
    // with nothing but its name and type.
    db::Transaction tx(club);
    // A new row gets only its key here, so that one UPDATE fills in the settings for new and
    // existing rows alike.
    if (!existing.isValid() || existing.isNull())
        club.execute(QStringLiteral("INSERT INTO \"CustomRpts\" (\"Name\", \"Type\") VALUES (?, ?)"),
                     {stored, rptType});
    // Both lists grow in step, so each placeholder meets its own value; name and type go last, for
    // the WHERE clause. Type 5 thus binds seven values: five settings and the two keys.
    QStringList sets;
    QVariantList values;
    for (const QString &f : fields) {
        sets.append(db::quoteIdent(f) + QStringLiteral(" = ?"));
        values.append(settings.value(f));
    }
    values << stored << rptType;
    club.execute(QStringLiteral("UPDATE \"CustomRpts\" SET %1 WHERE \"Name\" = ? AND \"Type\" = ?").arg(sets.join(',')),
                 values);
    tx.commit();
    return SaveResult::Saved;
}

// The settings are copied, so later changes by the caller do not reach the dialog. The database is
// held by reference and must outlive it.
frmRptSaveCustom::frmRptSaveCustom(db::Database &club, int rptType, const QString &typeCaption,
                                   const QVariantMap &settings, const QString &proposedName, QWidget *parent)
    : QDialog(parent), RptType(rptType), m_club(club), m_settings(settings)
{
    setObjectName(QStringLiteral("frmRptSaveCustom"));
    setWindowTitle(QStringLiteral("Save as Memorized Report"));
    auto *layout = new QVBoxLayout(this);
    auto *typeRow = new QHBoxLayout;
    typeRow->addWidget(new QLabel(QStringLiteral("Report Type:"), this));
    lblType = new QLabel(typeCaption, this);
    lblType->setObjectName(QStringLiteral("lblType"));
    lblType->setStyleSheet(QStringLiteral("color: blue"));
    typeRow->addWidget(lblType, 1);
    layout->addLayout(typeRow);
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Memorize Report as"), this));
    cboReports = new QComboBox(this);
    cboReports->setObjectName(QStringLiteral("cboReports"));
    cboReports->setEditable(true);
    nameRow->addWidget(cboReports, 1);
    layout->addLayout(nameRow);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdOk = new QPushButton(QStringLiteral("OK"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    layout->addLayout(buttons);
    pnlBottext = new QLabel(QStringLiteral("Give your report a meaningful name of up to 30 characters.\n"
                                           "Example: 'End of Season Top 5 LC AAA'\n"
                                           "Example: 'Elite Relay Entries Female'\n"
                                           "Access these reports from the Main Reports menu."),
                            this);
    pnlBottext->setObjectName(QStringLiteral("pnlBottext"));
    layout->addWidget(pnlBottext);

    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Closing through the window keys ends as Cancel does, with nothing saved.
    InstallWindowKeys(this, [this] { reject(); });

    RunHandler(QStringLiteral("frmRptSaveCustom.LoadReportCombo"), [&] {
        cboReports->addItems(MemorizedReportNames(m_club, RptType));
        // Filling an empty combo box makes its first item current and shows it in the edit field.
        // Setting the text in both cases keeps a stored name from standing there as if the user
        // had chosen it.
        if (!proposedName.isEmpty())
            cboReports->setEditText(proposedName);
        else
            cboReports->setEditText(QString());
    });
    ui::setEnterButton(*this);
}

void frmRptSaveCustom::cmdOk_Click()
{
    RunHandler(QStringLiteral("frmRptSaveCustom.cmdOk_Click"), [&] {
        // The question is passed in as a callback, so it appears only once SaveMemorizedReport has
        // found the name already stored for this type.
        const SaveResult r = SaveMemorizedReport(m_club, RptType, cboReports->currentText(), m_settings, [] {
            return ui::msgBox(QStringLiteral("That Report already exists.  Overwrite?"), ui::Buttons::YesNo,
                              ui::Icon::Question)
                == ui::Button::Yes;
        });
        // Only Saved closes the dialog. The other two results put the focus back on the name, so
        // the user can type another and press OK again.
        switch (r) {
        case SaveResult::NameMissing:
            ui::msgBox(QStringLiteral("You must enter a name."));
            cboReports->setFocus();
            break;
        case SaveResult::NotOverwritten: cboReports->setFocus(); break;
        case SaveResult::Saved: accept(); break;
        }
    });
}

} // namespace zt::reports
