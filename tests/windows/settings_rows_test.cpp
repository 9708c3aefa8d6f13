// Every window that saves a settings row (the club's OPTIONS row, the
// workstation's LocalOptions row), opened on workstation 2 while workstation
// 1 (a second connection to the same files) stores other values into every
// column of both rows: a save after one edit through the window's own boxes
// and buttons writes only the edited column and keeps workstation 1's values
// in all others (the next invoice number among them), and a close without an
// edit writes nothing and asks nothing. Opened on rows with nothing stored, a
// plain save stores every value the window shows in place of an empty
// setting (a date a year back, a port), so that what the window showed is
// what the rest of the program reads afterwards.
#include "core/session_state.h"
#include "core/settings.h"
#include "core/workstation_options.h"
#include "invoices/invoice_run.h"
#include "invoices/statement/statement_builder.h"
#include "platform/db/table_def.h"
#include "platform/text/date_form.h"
#include "platform/ui/date_box.h"
#include "reports/engine/report_work_db.h"
#include "schema/club_tables.h"
#include "schema/system_db.h"
#include "support/user_typing.h"
#include "windows/catalog_fixture.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>

#include <algorithm>

namespace zt::test {

namespace {

// Another value of the same kind for every column of the first row of
// `table` (an automatic key aside), stored in one statement as another
// workstation stores it.
void moveEveryColumn(db::Database &db, const db::TableDef &def)
{
    const db::ResultSet rs = db.select(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid LIMIT 1").arg(def.name));
    ASSERT_FALSE(rs.isEmpty()) << def.name.toStdString() << " has no row";
    QStringList sets;
    QVariantList values;
    for (int c = 0; c < rs.columns.size(); ++c) {
        const db::FieldDef *field = def.field(rs.columns.at(c));
        if (!field || field->autoIncrement)
            continue;
        const QVariant now = rs.rows.first().at(c);
        QVariant other;
        switch (field->type) {
        case db::JetType::Boolean: other = now.toLongLong() == 0 ? 1 : 0; break;
        case db::JetType::Byte:
        case db::JetType::Integer:
        case db::JetType::Long: other = now.toLongLong() < 50 ? now.toLongLong() + 7 : now.toLongLong() - 7; break;
        case db::JetType::Currency: other = now.toLongLong() + 123400; break;
        case db::JetType::Single:
        case db::JetType::Double: other = now.toDouble() + 1.5; break;
        case db::JetType::Date:
            other = now.toString().startsWith(QLatin1String("2031")) ? QStringLiteral("2030-05-06 00:00:00")
                                                                     : QStringLiteral("2031-07-04 00:00:00");
            break;
        case db::JetType::Text:
        case db::JetType::Memo: {
            const int width = field->size > 0 ? qMin(field->size, 6) : 6;
            QString text = QStringLiteral("wsone").left(width);
            if (text == now.toString())
                text = QStringLiteral("wstwo").left(width);
            other = text;
            break;
        }
        }
        sets << QStringLiteral("\"%1\" = ?").arg(rs.columns.at(c));
        values << other;
    }
    db.execute(QStringLiteral("UPDATE \"%1\" SET %2 WHERE rowid = (SELECT MIN(rowid) FROM \"%1\")")
                   .arg(def.name, sets.join(QStringLiteral(", "))),
               values);
}

// Puts `row` (column -> value, as firstRow read it) back into the first row of `table`.
void restoreRow(db::Database &db, const db::TableDef &def, const QVariantMap &row)
{
    QStringList sets;
    QVariantList values;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        const db::FieldDef *field = def.field(it.key());
        if (!field || field->autoIncrement)
            continue;
        sets << QStringLiteral("\"%1\" = ?").arg(it.key());
        values << it.value();
    }
    db.execute(QStringLiteral("UPDATE \"%1\" SET %2 WHERE rowid = (SELECT MIN(rowid) FROM \"%1\")")
                   .arg(def.name, sets.join(QStringLiteral(", "))),
               values);
}

// The first row of `table` as column -> value.
QVariantMap firstRow(db::Database &db, const QString &table)
{
    const db::ResultSet rs = db.select(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid LIMIT 1").arg(table));
    QVariantMap row;
    if (!rs.isEmpty())
        for (int c = 0; c < rs.columns.size(); ++c)
            row.insert(rs.columns.at(c), rs.rows.first().at(c));
    return row;
}

// The columns of `after` that differ from `before`, as "column: before -> after".
QStringList differences(const QVariantMap &before, const QVariantMap &after)
{
    QStringList changed;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const QVariant now = after.value(it.key());
        if (now.isNull() != it.value().isNull() || now.toString() != it.value().toString())
            changed << QStringLiteral("%1: %2 -> %3").arg(it.key(), it.value().toString(), now.toString());
    }
    return changed;
}

// Empties every column of the first row of `table` that can be empty (a
// tick cannot), but those named in `keep`.
void emptyColumns(db::Database &db, const db::TableDef &def, const std::vector<const char *> &keep)
{
    QStringList sets;
    for (const db::FieldDef &field : def.fields) {
        if (field.autoIncrement || field.type == db::JetType::Boolean)
            continue;
        if (std::any_of(keep.cbegin(), keep.cend(),
                        [&](const char *k) { return field.name.compare(QLatin1String(k), Qt::CaseInsensitive) == 0; }))
            continue;
        sets << QStringLiteral("\"%1\" = NULL").arg(field.name);
    }
    db.execute(QStringLiteral("UPDATE \"%1\" SET %2 WHERE rowid = (SELECT MIN(rowid) FROM \"%1\")")
                   .arg(def.name, sets.join(QStringLiteral(", "))));
}

// The columns of the first row of `table` that hold nothing (Null).
QStringList emptyColumnsOf(db::Database &db, const QString &table)
{
    QStringList empty;
    const QVariantMap row = firstRow(db, table);
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        if (it.value().isNull())
            empty << it.key();
    return empty;
}

// Another value of the same kind in each of `columns` of the first row of
// `table`, as another workstation stores it.
void moveColumns(db::Database &db, const db::TableDef &def, const QStringList &columns)
{
    QStringList sets;
    QVariantList values;
    for (const QString &column : columns) {
        const db::FieldDef *field = def.field(column);
        if (!field || field->autoIncrement)
            continue;
        QVariant other;
        switch (field->type) {
        case db::JetType::Boolean: other = 1; break;
        case db::JetType::Byte:
        case db::JetType::Integer:
        case db::JetType::Long: other = 7; break;
        case db::JetType::Currency: other = 123400; break;
        case db::JetType::Single:
        case db::JetType::Double: other = 1.5; break;
        case db::JetType::Date: other = QStringLiteral("2031-07-04 00:00:00"); break;
        case db::JetType::Text:
        case db::JetType::Memo: other = QStringLiteral("wsone").left(field->size > 0 ? qMin(field->size, 5) : 5); break;
        }
        sets << QStringLiteral("\"%1\" = ?").arg(column);
        values << other;
    }
    if (!sets.isEmpty())
        db.execute(QStringLiteral("UPDATE \"%1\" SET %2 WHERE rowid = (SELECT MIN(rowid) FROM \"%1\")")
                       .arg(def.name, sets.join(QStringLiteral(", "))),
                   values);
}

// What a box, list or tick of a window shows.
struct Shown
{
    QString value;
    // It shows nothing: an empty box, a number 0 (what an empty amount or
    // count reads as), no row chosen, a tick or an option off.
    bool empty = false;
};

// What each named box, list and tick of `w` shows.
QMap<QString, Shown> shownValues(QWidget &w)
{
    QMap<QString, Shown> shown;
    const auto emptyText = [](const QString &text) {
        QString plain = text.trimmed();
        plain.remove(QLatin1Char(','));
        bool number = false;
        const double value = plain.toDouble(&number);
        return plain.isEmpty() || (number && value == 0);
    };
    for (QWidget *c : w.findChildren<QWidget *>()) {
        if (c->objectName().isEmpty() || c->window() != w.window())
            continue;
        if (qobject_cast<QComboBox *>(c->parentWidget()) || qobject_cast<QAbstractSpinBox *>(c->parentWidget()))
            continue; // shown by the list or spin box itself
        if (auto *list = qobject_cast<QComboBox *>(c))
            shown[c->objectName()] = {list->currentText(), emptyText(list->currentText())};
        else if (auto *spin = qobject_cast<QAbstractSpinBox *>(c))
            shown[c->objectName()] = {spin->text(), emptyText(spin->text())};
        else if (auto *box = qobject_cast<QLineEdit *>(c))
            shown[c->objectName()] = {box->text(), emptyText(box->text())};
        else if (auto *tick = qobject_cast<QAbstractButton *>(c); tick && tick->isCheckable())
            shown[c->objectName()] = {tick->isChecked() ? QStringLiteral("on") : QStringLiteral("off"),
                                      !tick->isChecked()};
    }
    return shown;
}

// One window that saves a settings row: how the user edits one value in it,
// the column that value lands in and what it is stored as, the buttons that
// save it (and close the window), and the buttons that close it unedited.
struct SettingsWindow
{
    const char *key;
    std::function<void(QWidget &)> edit;
    const char *table;
    const char *column;
    QVariant stored;
    std::vector<const char *> save;
    std::vector<const char *> close;
    // Columns the window clears on every save whatever was edited.
    std::vector<const char *> cleared = {};
    // The edit flips a tick: the column is stored as the other tick.
    bool flips = false;
    // Columns kept as stored when the others are emptied: the window
    // refuses a save without them.
    std::vector<const char *> required = {};
    // Controls (names or their starts) that show a setting this window
    // shows but does not store.
    std::vector<const char *> notStored = {};
};

const std::vector<SettingsWindow> &settingsWindows()
{
    static const std::vector<SettingsWindow> windows = {
        {"frmFacilitySetup",
         [](QWidget &w) { typeInto(w, "txtReturn_3", QStringLiteral("555-0199")); },
         "OPTIONS",
         "invoice_phone",
         QStringLiteral("555-0199"),
         {"cmdSave_0", "cmdSave_1"},
         {"cmdSave_1"},
         // The mail password is kept out of the club database: one found there is taken out.
         {"invoice_emailpassword"}},
        {"frmSystem",
         [](QWidget &w) { typeInto(w, "txtDefaultCity", QStringLiteral("Salem")); },
         "OPTIONS",
         "default_city",
         QStringLiteral("Salem"),
         {"SSComSave_0"},
         {"SSComSave_0"},
         {},
         false,
         {"base_country", "default_RegType", "default_LSC", "team_abbr", "team_name"}},
        {"frmReptPref",
         [](QWidget &w) { typeInto(w, "txtHeader_0", QStringLiteral("Spring Gala")); },
         "OPTIONS",
         "Line1",
         QStringLiteral("Spring Gala"),
         {"cmdOk"},
         {"cmdOk"}},
        {"frmSysRegistration",
         [](QWidget &w) { typeInto(w, "txtCity", QStringLiteral("Salem")); },
         "OPTIONS",
         "RegCity",
         QStringLiteral("Salem"),
         {"cmdSave_0"},
         {"cmdSave_0"}},
        {"frmRptAthletes",
         [](QWidget &w) { typeInto(w, "txtRepeating_1", QStringLiteral("Spring Gala")); },
         "LocalOptions",
         "RepeatLabel_1",
         QStringLiteral("Spring Gala"),
         {"SSCTool_6"},
         {"SSCTool_6"},
         {},
         false,
         {},
         // The label sheet starts at the club's label type; the choice is the run's own.
         {"SSOLabels_"}},
        {"frmFamHistPref",
         [](QWidget &w) { typeInto(w, "SSDateTrans", QStringLiteral("03/15/2025")); },
         "LocalOptions",
         "HistSince_Date",
         QStringLiteral("2025-03-15 00:00:00"),
         {"cmdOk"},
         {"cmdOk"}},
        {"frmRptInvoices",
         [](QWidget &w) { clickOn(w, "optInvSort_1"); },
         "LocalOptions",
         "InvSort_Order",
         1,
         {"cmdPrint_1"},
         {"cmdPrint_1"}},
        {"frmFamily",
         [](QWidget &w) {
             auto *showRegId = w.findChild<QAction *>(QStringLiteral("mnuViewList_5"));
             ASSERT_NE(showRegId, nullptr);
             showRegId->trigger(); // View > Show Reg ID
         },
         "LocalOptions",
         "Browser_ShowAthRegID",
         {}, // the other tick than the stored one
         {}, // the browser keeps its choices as it closes
         {},
         {},
         true},
        {"frmDirectories",
         [](QWidget &w) {
             clickOn(w, "cmdBrowse"); // the folder box answers with the data folder
             clickOn(w, "cmdSetDir_0");
         },
         "LocalOptions",
         "Import_Dir",
         {}, // the chosen folder: set by the test
         {"cmdCalc"},
         {"cmdCalc"}},
    };
    return windows;
}

// Looks as the catalog check does, answers the folder box with `folder` and
// agrees where asked (the favourite folder's "Set ... to:").
class EditingPrompter final : public ui::Prompter
{
public:
    ui::Button message(const ui::MessageRequest &request) override
    {
        asked << request.text;
        return ui::offers(request.buttons, ui::Button::Yes) ? ui::Button::Yes : ui::buttonsOf(request.buttons).value(0);
    }
    std::optional<QString> input(const ui::InputRequest &) override { return std::nullopt; }
    std::optional<QString> file(const ui::FileRequest &) override { return std::nullopt; }
    std::optional<QString> folder(const ui::FolderRequest &) override { return folderChosen; }

    QStringList asked;
    QString folderChosen;
};

} // namespace

class CatalogSettingsRows : public CatalogTest
{
protected:
    // The club opened for several workstations, and workstation 1's
    // connections to its club and system databases.
    void openForTwoWorkstations()
    {
        otherClub = openClubForTwoWorkstations();
        otherSys = std::make_unique<db::Database>(gSysDB->path(), db::OpenMode::Shared);
        clubAtStart = firstRow(*otherClub, club::Options);
        localAtStart = firstRow(*otherSys, sys::LocalOptions);
    }

    // Both rows as the program stored them, before each window opens on them.
    void restoreBothRows()
    {
        restoreRow(*otherClub, *FindClubTableDef(club::Options), clubAtStart);
        restoreRow(*otherSys, *FindSystemTableDef(sys::LocalOptions), localAtStart);
    }

    // Workstation 1 stores other values into every column of both rows.
    void moveBothRows()
    {
        moveEveryColumn(*otherClub, *FindClubTableDef(club::Options));
        moveEveryColumn(*otherSys, *FindSystemTableDef(sys::LocalOptions));
    }

    std::unique_ptr<db::Database> otherClub, otherSys;
    QVariantMap clubAtStart, localAtStart;
};

TEST_F(CatalogSettingsRows, ASaveWritesOnlyTheEditedColumnAndAnUneditedCloseNothing)
{
    startWithNewClub();
    fillClub();
    openForTwoWorkstations();
    modals.stop();
    EditingPrompter prompter;
    prompter.folderChosen = dataFolder();
    ui::ScopedPrompter answering(prompter);
    window->showMaximized();
    settle();

    for (const SettingsWindow &sw : settingsWindows()) {
        SCOPED_TRACE(sw.key);
        const WindowEntry *e = &catalogEntry(QLatin1String(sw.key));
        if (e->key.isEmpty())
            continue;
        const bool inClub = QLatin1String(sw.table) == club::Options;
        const QVariant start = (inClub ? clubAtStart : localAtStart).value(QLatin1String(sw.column));
        const QVariant stored = sw.flips ? QVariant(start.toLongLong() == 0 ? 1 : 0)
            : sw.stored.isValid()        ? sw.stored
                                         : QVariant(prompter.folderChosen);

        // Edited and saved: only the edited column takes workstation 2's value.
        QVariantMap club, local;
        prompter.asked.clear();
        restoreBothRows();
        openAndLook(*e, [&](QWidget &w) {
            moveBothRows();
            // The edited column back as it was, so that workstation 2's value
            // (a tick flipped on both) tells from workstation 1's.
            (inClub ? *otherClub : *otherSys)
                .execute(QStringLiteral("UPDATE \"%1\" SET \"%2\" = ?")
                             .arg(QLatin1String(sw.table), QLatin1String(sw.column)),
                         {start});
            club = firstRow(*otherClub, club::Options);
            local = firstRow(*otherSys, sys::LocalOptions);
            sw.edit(w);
            for (const char *button : sw.save)
                clickOn(w, button);
        });
        QVariantMap &edited = inClub ? club : local;
        ASSERT_TRUE(edited.contains(QLatin1String(sw.column))) << sw.column;
        edited[QLatin1String(sw.column)] = stored;
        for (const char *column : sw.cleared)
            club[QLatin1String(column)] = QString();
        EXPECT_EQ(differences(club, firstRow(*otherClub, club::Options)), QStringList())
            << "OPTIONS after an edit of " << sw.column;
        EXPECT_EQ(differences(local, firstRow(*otherSys, sys::LocalOptions)), QStringList())
            << "LocalOptions after an edit of " << sw.column;
        EXPECT_EQ(prompter.asked.filter(QStringLiteral("has changed")), QStringList());

        // Opened, moved underneath, closed unedited: nothing written, nothing asked.
        prompter.asked.clear();
        restoreBothRows();
        openAndLook(*e, [&](QWidget &w) {
            moveBothRows();
            club = firstRow(*otherClub, club::Options);
            local = firstRow(*otherSys, sys::LocalOptions);
            for (const char *button : sw.close)
                clickOn(w, button);
        });
        EXPECT_EQ(differences(club, firstRow(*otherClub, club::Options)), QStringList()) << "OPTIONS, no edit";
        EXPECT_EQ(differences(local, firstRow(*otherSys, sys::LocalOptions)), QStringList()) << "LocalOptions, no edit";
        EXPECT_EQ(prompter.asked, QStringList()) << "closed without an edit";
    }
}

TEST_F(CatalogSettingsRows, APlainSaveStoresWhatTheWindowShowsForAnEmptySetting)
{
    startWithNewClub();
    fillClub();
    openForTwoWorkstations();
    modals.stop();
    EditingPrompter prompter;
    prompter.folderChosen = dataFolder();
    ui::ScopedPrompter answering(prompter);
    window->showMaximized();
    settle();
    const db::TableDef &options = *FindClubTableDef(club::Options);
    const db::TableDef &local = *FindSystemTableDef(sys::LocalOptions);
    // The settings in memory follow the rows, as when the club is opened.
    const auto loadOptionRows = [] {
        GetOptions(*gDataDB);
        GetLocalOptions(*gSysDB);
    };

    for (const SettingsWindow &sw : settingsWindows()) {
        SCOPED_TRACE(sw.key);
        const WindowEntry *e = &catalogEntry(QLatin1String(sw.key));
        if (e->key.isEmpty())
            continue;
        restoreBothRows();
        emptyColumns(*otherClub, options, sw.required);
        emptyColumns(*otherSys, local, {});
        loadOptionRows();

        // Opened on the emptied rows and saved without an edit.
        QMap<QString, Shown> onEmpty;
        prompter.asked.clear();
        openAndLook(*e, [&](QWidget &w) {
            onEmpty = shownValues(w);
            for (const char *button : sw.save)
                clickOn(w, button);
        });
        EXPECT_EQ(prompter.asked.filter(QStringLiteral("must")), QStringList()) << "the save was refused";

        // The settings the save left empty, stored at another workstation:
        // what shows differently showed a value of the window's own before.
        const QStringList leftInClub = emptyColumnsOf(*otherClub, club::Options);
        const QStringList leftInLocal = emptyColumnsOf(*otherSys, sys::LocalOptions);
        moveColumns(*otherClub, options, leftInClub);
        moveColumns(*otherSys, local, leftInLocal);
        loadOptionRows();
        QMap<QString, Shown> onStored;
        openAndLook(*e, [&](QWidget &w) { onStored = shownValues(w); });

        QStringList proposedNotStored;
        const auto notStored = [&](const QString &name) {
            return std::any_of(sw.notStored.cbegin(), sw.notStored.cend(),
                               [&](const char *n) { return name.startsWith(QLatin1String(n)); });
        };
        for (auto it = onEmpty.cbegin(); it != onEmpty.cend(); ++it)
            if (!it->empty && !notStored(it.key()) && onStored.contains(it.key())
                && onStored.value(it.key()).value != it->value)
                proposedNotStored << it.key() + QStringLiteral(" showed ") + it->value;
        EXPECT_EQ(proposedNotStored, QStringList())
            << "left empty by the save: " << (leftInClub + leftInLocal).join(' ').toStdString();
    }
    restoreBothRows();
    loadOptionRows();
}

// An older club's since date before 1960 shows as a year before today, as
// a missing one does: OK stores the date shown (or the one typed over it),
// the option rows read it back as the club is opened again, and the
// account's history report lists from it.
TEST_F(CatalogSettingsRows, HistoryPreferencesStoreTheDateShownInPlaceOfOneBefore1960)
{
    startWithNewClub();
    fillClub();
    showMainWindow();
    ui::ScopedPrompter answering(looking);
    const QDate today = QDate::currentDate();
    const QVariant family = gDataDB->scalar(QStringLiteral("SELECT family_no FROM Family WHERE acct_no = 101"));
    const QString insert =
        QStringLiteral("INSERT INTO History (family_no, posting_date, trans_abbr, trans_description, debit_amount, "
                       "credit_amount) VALUES (?, ?, 'D', ?, ?, 0)");
    gDataDB->execute(
        insert, {family, QDate(1956, 3, 1), QStringLiteral("Dues 1956"), QVariant::fromValue(Money::fromCents(4000))});
    gDataDB->execute(
        insert,
        {family, today.addDays(-30), QStringLiteral("Dues this month"), QVariant::fromValue(Money::fromCents(5000))});

    const struct
    {
        const char *what;
        QDate typed; // none: OK on what the window shows
    } cases[] = {{"OK on the date shown", {}}, {"a date typed", QDate(2025, 3, 15)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        gSysDB->execute(QStringLiteral("UPDATE LocalOptions SET HistSince_Date = '1955-06-01 00:00:00'"));
        GetLocalOptions(*gSysDB);
        ASSERT_EQ(gHistSinceDate, QDate(1955, 6, 1));

        QDate shown;
        openAndLook(catalogEntry(QStringLiteral("frmFamHistPref")), [&](QWidget &w) {
            auto *box = w.findChild<ui::DateBox *>(QStringLiteral("SSDateTrans"));
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), FormatShortDate(today.addDays(-365)));
            if (c.typed.isValid())
                TypeAsUser(*box, FormatShortDate(c.typed));
            shown = box->date();
            clickOn(w, "cmdOk");
        });
        EXPECT_EQ(shown, c.typed.isValid() ? c.typed : today.addDays(-365));
        EXPECT_EQ(gSysDB->scalar(QStringLiteral("SELECT HistSince_Date FROM LocalOptions")).toString(),
                  shown.toString(QStringLiteral("yyyy-MM-dd 00:00:00")));

        // The club opened again reads the date stored; its history report lists from it.
        GetLocalOptions(*gSysDB);
        EXPECT_EQ(gHistSinceDate, shown);
        ASSERT_TRUE(BuildAccountReport(*gDataDB, *reports::gRptDB, family.toInt(), kStatementHistory));
        const db::ResultSet lines =
            reports::gRptDB->select(QStringLiteral("SELECT trans_description FROM RTRANSACTION"));
        QStringList listed;
        for (const QVariantList &row : lines.rows)
            listed << row.value(0).toString();
        EXPECT_EQ(listed, QStringList{QStringLiteral("Dues this month")});
    }
}

} // namespace zt::test
