#include "schema/team_table.h"

#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/db/table_schema.h"
#include "schema/club_schema_report.h"

namespace zt {

using db::FieldDef;
using db::IndexDef;
using db::IndexField;
using db::JetType;
using db::TableDef;

namespace {

TableDef makeTeamTable()
{
    const auto f = [](const char *name, JetType type, int size = 0) {
        FieldDef d;
        d.name = QString::fromLatin1(name);
        d.type = type;
        d.size = size;
        // The table-default step: Text accepts empty strings, Integer defaults to 0.
        d.allowZeroLength = type == JetType::Text;
        if (type == JetType::Integer)
            d.defaultValue = 0;
        return d;
    };
    const auto t = [&f](const char *name, int size) { return f(name, JetType::Text, size); };

    TableDef def;
    def.name = QStringLiteral("TEAM");
    FieldDef key = f("Team", JetType::Long);
    key.autoIncrement = true;
    def.fields = {
        key,           t("TCode", 5),  t("TName", 30), t("Short", 16),  t("LSC", 3),   t("MailTo", 40),
        t("TAddr", 30), t("TCity", 30), t("TState", 3), t("TZip", 10),   t("TCntry", 3), t("Day", 20),
        t("Eve", 20),   t("Fax", 20),   t("TType", 3),  t("Regn", 1),    t("Reg", 4),
        f("MinAge", JetType::Integer),  f("NumAth", JetType::Long),      t("EMail", 36),
        f("SX2000", JetType::Boolean),  t("TDivision", 3),
    };
    const auto index = [](const char *name, QStringList fields, bool primary, bool unique) {
        IndexDef i;
        i.name = QString::fromLatin1(name);
        for (const QString &field : fields)
            i.fields.append(IndexField{field, false});
        i.primary = primary;
        i.unique = unique || primary;
        return i;
    };
    def.indexes = {
        index("ZID", {QStringLiteral("Team")}, true, true),
        index("Code", {QStringLiteral("TCode")}, false, false),
        index("LSC", {QStringLiteral("LSC"), QStringLiteral("TCode")}, false, true),
        index("Name", {QStringLiteral("TName")}, false, false),
    };
    return def;
}

} // namespace

const TableDef &TeamTableDef()
{
    static const TableDef def = makeTeamTable();
    return def;
}

bool CreateTeamTable(db::Database &db)
{
    try {
        db::createTable(db, TeamTableDef());
        return true;
    } catch (const DbError &e) {
        schema_msg::reportError(QStringLiteral("basSetup.CreateTeamTable"), e.number(), e.description());
        return false;
    }
}

} // namespace zt
