#pragma once
// The tables of the report work database: the scratch tables that report
// producers empty and refill, the report-parameter row RPTWINSX and the
// import reasons, each as a definition, in the order the start-up check
// looks for them, with the description that names the table in messages.
#include "platform/db/table_def.h"

#include <QList>
#include <QString>

namespace zt::reports {

struct ReportTable
{
    QString name;        // as tested (case-blind) and created
    QString description; // "Report Athlete Information", ...
    enum Kind {
        Scratch,
        Words,
        Phrases
    } kind = Scratch;
    db::TableDef def; // empty for Words and Phrases (their definition is the vocabulary's)
};

// The seventeen tables in their checking order.
const QList<ReportTable> &reportTables();
// The definition of one scratch table by name (case-blind); throws
// std::out_of_range for a name that is not one.
const db::TableDef &reportTableDef(const QString &name);

} // namespace zt::reports
