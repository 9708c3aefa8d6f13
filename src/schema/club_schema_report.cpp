/*
 * Builds the wording for a failed field or index, and passes failures to the error reporter and
 * plain notices to a message box.
 */
#include "schema/club_schema_report.h"

#include "core/error_reporter.h"
#include "core/error_state.h"
#include "platform/prompt/prompter.h"

namespace zt::schema_msg {

QString problemAddingField(const QString &fieldName, const QString &tableName)
{
    return QStringLiteral("Problem adding Field: ") + fieldName + QStringLiteral(" to Table: ") + tableName
        + QStringLiteral(".");
}

QString problemAddingIndex(const QString &indexName, const QString &tableName)
{
    return QStringLiteral("Problem adding Index: ") + indexName + QStringLiteral(" to Table: ") + tableName
        + QStringLiteral(".");
}

void reportError(const QString &context, int number, const QString &description)
{
    // Both globals are overwritten by the next report, so a caller that needs the answer reads
    // gErrAnswer before anything else is reported.
    gErrSource = context;
    gErrAnswer = ReportError(RunError{number, description}, true);
}

void showMessage(const QString &text)
{
    ui::msgBox(text, ui::Buttons::Ok);
}

} // namespace zt::schema_msg
