/*
 * Turns the options chosen for a global status change into texts for the user and into one UPDATE
 * statement. The option indexes drive both: they pick the captions shown, and a caption's first
 * letter is the status stored. StatusUpdateRequested must be true before the question, the report
 * or the update is used, because those look up captions without checking the index.
 */
#include "registration/status_update.h"

#include "platform/db/database.h"

#include <QVariantList>

namespace zt::registration {

const QStringList &StatusFromCaptions()
{
    static const QStringList captions = {"All", "New", "Renewal", "Change", "Delete", "X - No Reg"};
    return captions;
}

const QStringList &StatusToCaptions()
{
    static const QStringList captions = {"Blank", "New", "Renewal", "Change", "Delete", "X - No Reg"};
    return captions;
}

namespace {

// One check serves both option lists, so they must keep the same length.
bool valid(int index)
{
    return index >= 0 && index < StatusFromCaptions().size();
}

// The letter written for To option `to`: "" for Blank.
QString toLetter(int to)
{
    return to == 0 ? QString() : StatusToCaptions().at(to).left(1);
}

QString fromLetter(int from)
{
    // Not meant for index 0: "All" would give "A", which is no status. Callers test for 0 first.
    return StatusFromCaptions().at(from).left(1);
}

QString changeLine(const StatusUpdateRequest &r, const QString &verb)
{
    return QStringLiteral(" ") + verb + QStringLiteral(" all Athletes with Status: ") + StatusFromCaptions().at(r.from)
        + QStringLiteral("  To: ") + StatusToCaptions().at(r.to);
}

} // namespace

bool StatusUpdateRequested(const StatusUpdateRequest &r)
{
    // An index of -1, nothing chosen, ends here before any caption is looked up. Afterwards New to
    // New compares "N" with "N" and is no change, while New to Blank is one.
    if (!valid(r.from) || !valid(r.to))
        return false;
    // "All" takes every status, so every To option is a change from it.
    return r.from == 0 || fromLetter(r.from) != toLetter(r.to);
}

QString StatusAppliedLine(const StatusUpdateRequest &r)
{
    QString description;
    if (!r.group.isEmpty())
        description += QStringLiteral("Group: ") + r.group;
    if (!r.subgroup.isEmpty())
        description += QStringLiteral(" SubGroup: ") + r.subgroup;
    return description.trimmed().isEmpty() ? QString() : QStringLiteral("Applied to: ") + description;
}

QString StatusUpdateQuestion(const StatusUpdateRequest &r)
{
    return QStringLiteral("Operation is not reversible!  Backup is recommended first.\n\n"
                          "The following Registration changes will be made:\n\n")
        + changeLine(r, QStringLiteral("Change")) + QStringLiteral("\n\n") + StatusAppliedLine(r)
        + QStringLiteral("\n");
}

QString StatusUpdateReport(const StatusUpdateRequest &r, int changed)
{
    return QStringLiteral("The changes have been made.\n\n") + changeLine(r, QStringLiteral("Changed"))
        + QStringLiteral("\n\n") + StatusAppliedLine(r) + QStringLiteral("\n\nAthletes changed: ")
        + QString::number(changed);
}

int ApplyStatusUpdate(db::Database &dataDb, const StatusUpdateRequest &r)
{
    // Values are bound in the order of their question marks: the new status, the old status if
    // there is one, then the filters. Renewal to Delete for active athletes of group SR binds "D",
    // "R", "SR".
    QString sql = QStringLiteral("UPDATE athletezt SET NRCDX_status = ?, batch_no = 0");
    QVariantList params{toLetter(r.to)};
    if (r.from == 0) {
        // "All" still needs a WHERE, since each later condition is added with AND.
        sql += QStringLiteral(" WHERE ath_no > 0");
    } else {
        sql += QStringLiteral(" WHERE NRCDX_status = ?");
        params.append(fromLetter(r.from));
    }
    switch (r.activity) {
    case StatusUpdateRequest::Activity::ActiveOnly: sql += QStringLiteral(" AND NOT is_inactive"); break;
    case StatusUpdateRequest::Activity::InactiveOnly: sql += QStringLiteral(" AND is_inactive"); break;
    case StatusUpdateRequest::Activity::Both: break;
    }
    // Adds the condition and its value together, so that marks and values stay in step. An empty
    // code adds neither. The column name goes into the text unbound, so it must be a fixed name as
    // in the calls below.
    const auto filter = [&](const char *column, const QString &code) {
        if (code.isEmpty())
            return;
        sql += QStringLiteral(" AND ") + QLatin1String(column) + QStringLiteral(" = ?");
        params.append(code);
    };
    filter("group_abbr", r.group);
    filter("subgroup_abbr", r.subgroup);
    filter("facility_abbr", r.facility);
    return dataDb.execute(sql, params);
}

} // namespace zt::registration
