/*
 * Fills the label table with one address repeated over whole sheets: a single row is built once
 * and added as often as the sheets have labels. The writer, the size check, the adds and the
 * finish run as steps of one ErrorGuard, and its abandoned state decides the result.
 */
#include "reports/athletes/repeating_labels.h"

#include "core/error_guard.h"
#include "reports/athlete_rows/rathinfo_writer.h"
#include "reports/athletes/report_choice.h"

#include <memory>

namespace zt::reports {

bool GetRepeatingLabelsForReports(db::Database &work, const std::array<QString, 4> &lines, int sheets, int labelType)
{
    ErrorGuard guard(QStringLiteral("frmRptAthletes.GetRepeatingLabelsForReports"));
    std::unique_ptr<RathInfoWriter> writer;
    guard.step([&] { writer = std::make_unique<RathInfoWriter>(work); });
    if (guard.abandoned() || !writer)
        return false;
    // Widened to 64 bits before the product, so a large sheet count cannot wrap; a negative one
    // counts as no sheets. Type 1 has 30 labels, so 1092 sheets give 32,760 rows and pass, while
    // 1093 give 32,790 and are refused.
    const qint64 count = qint64(qMax(sheets, 0)) * LabelsPerSheet(labelType);
    guard.step([&] {
        if (count > 32767)
            throw NumberedError(6, QStringLiteral("Overflow"));
    });
    // The throw ends only its own step, so the count is tested again before rows are written.
    if (guard.abandoned() || count > 32767)
        return false;
    RathInfoRow row;
    // Each line is cut to its column, so that a long line prints cut rather
    // than stopping the run at the first label.
    row.set(QStringLiteral("NAME"), lines[0].trimmed().left(62));
    row.set(QStringLiteral("MAILTO"), lines[0].trimmed().left(40));
    row.set(QStringLiteral("ADDR"), lines[1].trimmed().left(30));
    row.set(QStringLiteral("SECADDR"), lines[2].trimmed().left(30));
    row.set(QStringLiteral("CITYSTZIP"), lines[3].trimmed().left(45));
    for (qint64 i = 0; i < count && !guard.abandoned(); ++i)
        guard.step([&] { writer->add(row); });
    guard.step([&] { writer->finish(); });
    return !guard.abandoned();
}

} // namespace zt::reports
