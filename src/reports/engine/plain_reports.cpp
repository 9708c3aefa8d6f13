/*
 * Prints reports made of plain text lines, and the list of group codes, by filling work tables in
 * the report database and then running a layout over them. runPlainLines() puts the lines in
 * RPLAIN unless the request says they are there already, sets the headings and runs the layout;
 * runImportList() shapes its list into such lines and hands them on. runGroupCodes() takes its own
 * path through the CODE table. In each path the rows are committed before the headings are set and
 * the layout starts.
 */
#include "reports/engine/plain_reports.h"

#include "core/club_options.h"
#include "core/connections.h"
#include "core/error_guard.h"
#include "languages/translation_db.h"
#include "platform/array/xarray_sort.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/prompt/prompter.h"
#include "platform/text/val.h"
#include "platform/ui/wait_cursor.h"
#include "reports/engine/report_parameters.h"
#include "reports/engine/report_runner.h"
#include "reports/engine/report_state.h"
#include "reports/engine/report_work_db.h"

#include <QApplication>
#include <QCursor>

namespace zt::reports {

namespace {

// The leading number of a text, as the old Val() read it; 0 when there is none.
int leadingNumber(const QVariant &v)
{
    // A numeric cell is cut toward zero, so 2.7 gives 2; other types are read through their text.
    if (v.metaType().id() == QMetaType::Int || v.metaType().id() == QMetaType::LongLong
        || v.metaType().id() == QMetaType::Double)
        return int(v.toDouble());
    return int(Val(v.toString()));
}

// Text counts as true when it reads as a nonzero number: "-1" is true, while "0", an empty text
// and the word "True" are false, the last because it does not convert to a number.
bool isTrueCell(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return false;
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool();
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && d != 0;
}

// Ended and Abandoned both stop the report, but runPlainLines() returns true for the first and
// false for the second.
enum class Written {
    Done,
    Ended,     // an error was answered: the report ends
    Abandoned, // the user abandoned the report at an error
};

// Empties RPLAIN and writes the rows there in one transaction.
Written writePlainLines(const GridArray &rows, ErrorGuard &guard)
{
    const auto ended = [&guard] { return guard.abandoned() ? Written::Abandoned : Written::Ended; };
    // Held by pointer because it is created inside a guarded step yet must live until the commit
    // at the end. It also shows whether that step got as far as opening the transaction.
    std::unique_ptr<db::Transaction> tx;
    guard.step([&] {
        if (!gRptDB)
            throw DbError(91, QStringLiteral("Object variable or With block variable not set"));
        tx = std::make_unique<db::Transaction>(*gRptDB);
        gRptDB->execute(QStringLiteral("DELETE FROM \"RPLAIN\""));
    });
    // Without an open report work database there is nothing to print into,
    // whatever the answer to the error: the report ends with its message.
    if (guard.abandoned() || !tx)
        return ended();
    std::unique_ptr<db::Statement> insert;
    guard.step([&] {
        insert = std::make_unique<db::Statement>(
            *gRptDB,
            QStringLiteral("INSERT INTO \"RPLAIN\" (\"text_line\", \"is_bold\", \"look_ahead\") VALUES (?, ?, ?)"));
    });
    if (guard.abandoned() || !insert)
        return ended();
    // The look-ahead column (index 2) is optional. A grid with columns 0 and 1, such as the one
    // runImportList() builds, stores 0 for each line.
    const bool hasLookAhead = rows.colUpper() > 1;
    for (int i = 1; i <= rows.rowUpper(); ++i) {
        guard.step([&] {
            int lookAhead = 0;
            if (hasLookAhead) {
                const QVariant cell = rows.value(i, 2);
                // A null look-ahead is raised as an error before anything is bound, so that it
                // does not pass silently as 0.
                if (isGridNull(cell))
                    throw NumberedError(94, QStringLiteral("Invalid use of Null"));
                lookAhead = leadingNumber(cell);
            }
            insert->bind(1, rows.value(i, 0).toString()).bind(2, isTrueCell(rows.value(i, 1))).bind(3, lookAhead);
            insert->execute();
        });
        // An error in one row stops the loop if the user abandons the report; otherwise the loop
        // moves on to the next row.
        if (guard.abandoned())
            return Written::Abandoned;
    }
    // The statement is released before the commit, so no insert is still open on the database when
    // the transaction ends.
    insert.reset();
    guard.step([&] { tx->commit(); });
    return guard.abandoned() ? Written::Abandoned : Written::Done;
}

} // namespace

// Returns false when the user abandoned the report at an error, and true otherwise, even if an
// answered error kept the lines from being written and nothing was printed.
bool runPlainLines(const ReportRequest &request)
{
    const QString &title = request.title;
    ui::WaitCursor wait;
    ErrorGuard guard(QStringLiteral("basReport.gPlainReport"));
    const QString layout =
        ReportLayoutPath(request.landscape ? QStringLiteral("ZTSimpleLand") : QStringLiteral("ZTSimple"));
    if (!request.linesWritten) {
        const Written written = writePlainLines(request.lines, guard);
        if (written != Written::Done)
            return written == Written::Ended;
    }
    // A working copy, because the request is const and the heading calls are handed a variable of
    // their own.
    QString teamLine = request.teamLine;
    guard.step([&] {
        const QString sortBy = request.payroll ? QStringLiteral("Payroll") : QStringLiteral(" ");
        if (request.headingsWritten)
            gSetReportTitle(title, sortBy, teamLine);
        else
            gSetReportParameters(title, sortBy, teamLine, {}, {}, {}, false, false, 0, false, false);
    });
    if (guard.abandoned())
        return false;
    guard.step([&] { runLayout({.layoutPath = layout, .title = title}); });
    return !guard.abandoned();
}

bool runImportList(const ReportRequest &request)
{
    GridArray list = request.lines;
    // Sorts the copy by column 2, leaving the request's lines in their own order. That column
    // serves as the sort key and is not printed.
    XArraySort().Sort(list, 2);
    const int n = list.rowUpper();
    // Two heading rows come first, so entry i goes to row i + 2: three entries fill rows 3 to 5 of
    // a grid of five. An empty list still prints the headings.
    GridArray lines(1, n + 2, 0, 1);
    // The 12 letters of "Athlete Name" and 30 blanks put "Action" after 42 characters, matching
    // the 40-wide name and two-blank gap of the lines below.
    lines.setValue(1, 0, QStringLiteral("Athlete Name") + QString(30, QChar(' ')) + QStringLiteral("Action"));
    lines.setValue(1, 1, true);
    lines.setValue(2, 0, QString(40, QChar('-')) + QStringLiteral("  ") + QString(40, QChar('-')));
    lines.setValue(2, 1, true);
    for (int i = 1; i <= n; ++i) {
        // Padding before cutting gives exactly 40 characters: a short name is filled with blanks,
        // and one of 45 loses its last 5.
        const QString name = (list.value(i, 0).toString() + QString(40, QChar(' '))).left(40);
        lines.setValue(i + 2, 0, name + QStringLiteral("  ") + list.value(i, 1).toString());
        lines.setValue(i + 2, 1, false);
    }
    runPlainLines({.kind = ReportKind::PlainLines, .title = request.title, .lines = std::move(lines)});
    return true;
}

void runGroupCodes()
{
    RunHandler(QStringLiteral("basReport.gGroupCodesReport"), [] {
        ui::WaitCursor wait;
        if (!gDataDB || !gRptDB)
            throw DbError(91, QStringLiteral("Object variable or With block variable not set"));
        const db::ResultSet codes =
            gDataDB->select(QStringLiteral("SELECT * FROM \"GroupCodes\" ORDER BY \"TYPE\", \"ABBR\""));
        // Checked before CODE is emptied, so a run with no codes leaves that table as it was.
        if (codes.isEmpty()) {
            ui::msgBox(QStringLiteral("No codes to report"));
            return;
        }
        {
            // The block ends the statement and the transaction, in that order, before the headings
            // and the layout use the report database.
            db::Transaction tx(*gRptDB);
            gRptDB->execute(QStringLiteral("DELETE FROM \"CODE\""));
            db::Statement insert(
                *gRptDB, QStringLiteral("INSERT INTO \"CODE\" (\"ABBR\", \"DESC\", \"TYPE\") VALUES (?, ?, ?)"));
            for (int i = 0; i < codes.size(); ++i) {
                insert.bind(1, codes.value(i, "ABBR")).bind(2, codes.value(i, "DESC")).bind(3, codes.value(i, "TYPE"));
                insert.execute();
            }
            tx.commit();
        }
        // The title comes from the loaded phrases first; if it is empty there, it is read from the
        // Phrases table of the report database.
        QString title = lang::gPhrasesRS.value(QStringLiteral("l_GroupsAndSubgroups")).toString();
        if (title.isEmpty())
            title =
                gRptDB->scalar(QStringLiteral("SELECT \"l_GroupsAndSubgroups\" FROM \"Phrases\" LIMIT 1")).toString();
        // Here the sort text carries a Y or N flag, padded with blanks, instead of a sort name.
        const QString sortBy = gAthPunct1 ? QStringLiteral("Y      ") : QStringLiteral("N      ");
        QString empty;
        gSetReportParameters(title, sortBy, empty, {}, {}, {}, false, false, 0, false, false);
        runLayout({.layoutPath = ReportLayoutPath(QStringLiteral("ZTGroupCodes")), .title = title});
    });
}

} // namespace zt::reports
