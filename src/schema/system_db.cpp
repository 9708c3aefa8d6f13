/*
 * Holds the layouts of the system database's tables, creates the tables and runs the start-up
 * check that makes the database ready for use. The layouts are built once into a shared list, and
 * each creator looks its own up there by name, so a layout is changed in one place. The check
 * works in a fixed order: list files are put in the program folder, the database is opened,
 * missing tables are made, and empty lists are filled from those files. Each stage relies on the
 * one before it, as rows can be counted only in a table that exists.
 */
#include "schema/system_db.h"

#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/db/table_builders.h"
#include "platform/db/table_schema.h"
#include "platform/db/transaction.h"
#include "schema/club_schema_report.h"
#include "schema/reference_lists.h"
#include "schema/resources_path.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace zt {

using db::date;
using db::FieldDef;
using db::IndexDef;
using db::integer;
using db::JetType;
using db::longField;
using db::primaryKey;
using db::TableDef;
using db::text;
using db::withDefault;
using db::withFieldDefaults;
using db::yesNo;

namespace {

// Country and States share this layout. The primary key on Code keeps a code from being entered
// twice, so a list file is loaded into an empty table.
TableDef codeNameTable(const QString &name)
{
    TableDef t;
    t.name = name;
    t.fields = {text("Code", 3), text("Name", 40)};
    t.indexes = {primaryKey("ZID", {"Code"})};
    return t;
}

TableDef lscTable()
{
    TableDef t;
    t.name = sys::LSC;
    const std::pair<const char *, int> texts[] = {
        {"Code", 3},  {"Usage", 1}, {"Name", 30},     {"First", 20},    {"Last", 20}, {"Address", 30},  {"City", 20},
        {"State", 3}, {"ZIP", 20},  {"DayPhone", 20}, {"EvePhone", 20}, {"FAX", 20},  {"Remarks", 120},
    };
    for (const auto &[name, size] : texts)
        t.fields.append(text(QString::fromLatin1(name), size));
    t.indexes = {primaryKey("Code", {"Code"})};
    return withFieldDefaults(t);
}

TableDef dbListTable()
{
    TableDef t;
    t.name = sys::DBList;
    // The upgrade list has a step that brings FullName to 160 characters, and it acts on any other
    // size. The two numbers must agree, or a table made here would be resized by the next upgrade.
    t.fields = {text("FullName", 160), text("ShortName", 20), date("Date")};
    return withFieldDefaults(t);
}

TableDef localOptionsTable()
{
    // Only a true default is written into the field; for false the plain yesNo definition is kept.
    const auto yes = [](const char *name, bool dflt) { return dflt ? withDefault(yesNo(name), true) : yesNo(name); };

    TableDef t;
    t.name = sys::LocalOptions;
    t.fields = {
        yes("Browser_ShowAthAges", true),
        yes("Browser_ShowAthBirthDate", true),
        yes("Browser_ShowAthClassYear", true),
        text("Import_Dir", 60),
        text("Export_Dir", 60),
        text("Backup_Dir", 60),
        text("Restore_Dir", 60),
    };
    // Gives RepeatLabel_1 to RepeatLabel_5, placed between the folder fields and Label_Type.
    for (int n = 1; n <= 5; ++n)
        t.fields.append(text(QStringLiteral("RepeatLabel_") + QString::number(n), 30));
    // Some of these fields, such as InvSort_Order and Low_MonthDay, are also added to older
    // databases by the upgrade list. Type and size must match there, or new and upgraded
    // installations would differ.
    t.fields += {
        integer("Label_Type"),
        integer("Paper_size"),
        yes("Preview_First", true),
        longField("InvMsg_ptr"),
        yes("InvIncl_Msg", false),
        yes("InvSkipIf_BalDueLessThan", false),
        yes("InvSkipIf_NoTrans", false),
        yes("InvShow_Athletes", false),
        yes("Browser_ShowAthRegID", true),
        yes("Browser_ShowAthPrefName", true),
        integer("InvSort_Order"),
        yes("InvShow_AthleteGroups", false),
        text("Low_MonthDay", 5),
        text("High_MonthDay", 5),
        longField("InvEmailMsg_ptr"),
        date("HistSince_Date"),
        integer("HistSort_Order"),
    };
    return withFieldDefaults(t);
}

// The table must be a name from the layout list, since the lookup's result is used without a null
// check. The creator's name serves only the error report, as in "basSetup.CreateSysLSCTable".
bool createSystemTable(db::Database &sysDb, const QString &table, const char *creator)
{
    try {
        db::createTable(sysDb, *FindSystemTableDef(table));
        return true;
    } catch (const DbError &e) {
        schema_msg::reportError(QStringLiteral("basSetup.") + QString::fromLatin1(creator), e.number(),
                                e.description());
        return false;
    }
}

qint64 rowCount(db::Database &sysDb, const QString &table)
{
    return sysDb.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + db::quoteIdent(table)).toLongLong();
}

} // namespace

const QList<TableDef> &SystemTableDefs()
{
    static const QList<TableDef> defs = {codeNameTable(sys::Country), codeNameTable(sys::States), lscTable(),
                                         dbListTable(), localOptionsTable()};
    return defs;
}

const TableDef *FindSystemTableDef(const QString &tableName)
{
    // The pointer returned points into the static list, so it stays valid and the caller must not
    // delete it. "LOCALOPTIONS" finds LocalOptions.
    for (const TableDef &t : SystemTableDefs())
        if (t.name.compare(tableName, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

bool CreateSysCountryTable(db::Database &sysDb)
{
    return createSystemTable(sysDb, sys::Country, "CreateSysCountryTable");
}

bool CreateSysStateTable(db::Database &sysDb)
{
    return createSystemTable(sysDb, sys::States, "CreateSysStateTable");
}

bool CreateSysLSCTable(db::Database &sysDb)
{
    return createSystemTable(sysDb, sys::LSC, "CreateSysLSCTable");
}

bool CreateSysDBListTable(db::Database &sysDb)
{
    return createSystemTable(sysDb, sys::DBList, "CreateSysDBListTable");
}

bool CreateSysLocalOptionsTable(db::Database &sysDb)
{
    return createSystemTable(sysDb, sys::LocalOptions, "CreateSysLocalOptionsTable");
}

bool CheckSystemTables(const QString &programFolder, std::unique_ptr<db::Database> &sysDb)
{
    return CheckSystemTables(programFolder, sysDb, ReferenceListsFolder());
}

bool CheckSystemTables(const QString &programFolder, std::unique_ptr<db::Database> &sysDb, const QString &shippedLists)
{
    sysDb.reset();
    // Runs before the database is opened because the loaders further down read their files from
    // the program folder, not from the shipped lists.
    InstallReferenceLists(shippedLists, programFolder);

    const QString path = QDir(programFolder).filePath(SystemDatabaseFileName);
    try {
        if (QFileInfo::exists(path))
            sysDb = std::make_unique<db::Database>(path, db::OpenMode::Shared);
        else
            sysDb = std::make_unique<db::Database>(db::Database::create(path, db::OpenMode::Shared));
    } catch (const DbError &e) {
        schema_msg::showMessage(e.description());
        sysDb.reset();
        return false;
    }
    const auto failure = [&sysDb] {
        sysDb.reset();
        return false;
    };
    // Any other error of a step is shown and the check goes on with the next one.
    const auto step = [](auto &&work) {
        try {
            work();
        } catch (const DbError &e) {
            schema_msg::showMessage(e.description());
        }
    };

    struct Check
    {
        const char *name;
        bool (*create)(db::Database &);
    };
    static const Check checks[] = {
        {"COUNTRY", &CreateSysCountryTable},
        {"STATES", &CreateSysStateTable},
        {"LSC", &CreateSysLSCTable},
        {"DBLIST", &CreateSysDBListTable},
        {"LOCALOPTIONS", &CreateSysLocalOptionsTable},
    };
    for (const Check &c : checks) {
        // Stays false when the look itself fails, so a table is created only after it was really
        // found missing.
        bool missing = false;
        step([&] { missing = !sysDb->hasTable(QString::fromLatin1(c.name)); });
        if (missing && !c.create(*sysDb))
            return failure();
    }

    // The work runs inside a lambda, which cannot return from the check itself, so a fatal result
    // is carried out through this flag. A DbError leaves it false: the error is shown and the
    // check goes on.
    bool failed = false;
    step([&] {
        // The old list is emptied and the file loaded as one unit: a reload
        // that fails leaves the countries the table had.
        db::Transaction reload(*sysDb);
        bool load = rowCount(*sysDb, sys::Country) == 0;
        if (!load) {
            const bool hasGib =
                sysDb->scalar(QStringLiteral(R"(SELECT 1 FROM "Country" WHERE "Code" = ?)"), {QStringLiteral("GIB")})
                    .isValid();
            // The file is looked for before the delete, so an old list is never emptied with
            // nothing to replace it. With 200 rows and no GIB, a present file empties and reloads
            // the table; without the file all 200 rows stay.
            if (!hasGib && QFileInfo::exists(FindFileNoCase(programFolder, QStringLiteral("Country.txt")))) {
                sysDb->execute(QStringLiteral(R"(DELETE FROM "Country")"));
                load = true;
            }
        }
        if (load && !LoadCountryFile(*sysDb, programFolder)) {
            // Undone before the message is shown, so the transaction is not held open meanwhile.
            reload.rollback();
            schema_msg::showMessage(QStringLiteral("Error loading Countries."));
            failed = true;
            return;
        }
        reload.commit();
    });
    if (failed)
        return failure();

    // A failed load is only reported here and does not set the flag, unlike those of Country and
    // LSC.
    step([&] {
        if (rowCount(*sysDb, sys::States) == 0 && !LoadStatesFile(*sysDb, programFolder))
            schema_msg::showMessage(QStringLiteral("Error loading States."));
    });

    step([&] {
        if (rowCount(*sysDb, sys::LSC) == 0 && !LoadLSCFile(*sysDb, programFolder))
            failed = true; // the loader has shown its message
    });
    if (failed)
        return failure();
    return true;
}

} // namespace zt
