/*
 * Defines the layout of the table TEAM and creates it from that single definition, turning a
 * database error into a report and a false result.
 */
#include "schema/team_table.h"

#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/db/table_builders.h"
#include "platform/db/table_schema.h"
#include "schema/club_schema_report.h"

namespace zt {

using db::TableDef;

namespace {

TableDef makeTeamTable()
{
    using namespace db;
    TableDef def;
    def.name = QStringLiteral("TEAM");
    def.fields = {
        autoNumber("Team"), text("TCode", 5),     text("TName", 30), text("Short", 16),   text("LSC", 3),
        text("MailTo", 40), text("TAddr", 30),    text("TCity", 30), text("TState", 3),   text("TZip", 10),
        text("TCntry", 3),  text("Day", 20),      text("Eve", 20),   text("Fax", 20),     text("TType", 3),
        text("Regn", 1),    text("Reg", 4),       integer("MinAge"), longField("NumAth"), text("EMail", 36),
        yesNo("SX2000"),    text("TDivision", 3),
    };
    // The unique index covers the pair, so a team code may repeat across LSCs: AA/ABC and BB/ABC
    // can both be stored, but a second AA/ABC is refused.
    def.indexes = {
        primaryKey("ZID", {"Team"}),
        index("Code", {"TCode"}),
        uniqueIndex("LSC", {"LSC", "TCode"}),
        index("Name", {"TName"}),
    };
    // The table-default step: Text accepts empty strings, Integer defaults to 0.
    return withFieldDefaults(def, ZeroDefaults::IntegerOnly);
}

} // namespace

const TableDef &TeamTableDef()
{
    static const TableDef def = makeTeamTable();
    return def;
}

bool CreateTeamTable(db::Database &db)
{
    // The table check calls this only after finding TEAM missing, and stops with its own message
    // when the result is false.
    try {
        db::createTable(db, TeamTableDef());
        return true;
    } catch (const DbError &e) {
        schema_msg::reportError(QStringLiteral("basSetup.CreateTeamTable"), e.number(), e.description());
        return false;
    }
}

} // namespace zt
