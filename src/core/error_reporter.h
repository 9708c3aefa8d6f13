#pragma once
// The central error reporter: it classifies a run-time error by number,
// appends a record to the error log "ZTError.Log" in the program folder and
// asks the user whether to retry the failing statement, go on with the next
// one or abandon the procedure.
#include "platform/prompt/prompter.h"

#include <QDateTime>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>

namespace zt {

// A run-time error as the reporter sees it: its number in the program's
// numbering (53 file not found, 3022 duplicate key, ...) and its description.
struct RunError
{
    int number = 0;
    QString description;
};

// An exception carrying a run-time error number, for code that fails with
// one of the numbered errors itself.
class NumberedError : public std::runtime_error
{
public:
    NumberedError(int number, const QString &description);
    int number() const { return m_number; }
    QString description() const { return QString::fromStdString(what()); }

private:
    int m_number;
};

// Answers of ReportError.
enum ErrAnswer : int {
    kErrRetry = 0,   // retry the failing statement
    kErrGoOn = 1,    // go on with the statement after it
    kErrAbandon = 2, // abandon the procedure
    kErrOther = 3,   // any other button: go on with the statement after it
};

// What the reporter shows for an error number: the plain-language text put
// first in the box, and the box's buttons and icon.
struct ErrorClass
{
    QString text;
    ui::Buttons buttons;
    ui::Icon icon;
};

// Looks up the classification of an error number; numbers outside the table
// give "Unknown Error." with Abort, Retry and Ignore.
ErrorClass classifyError(int number);

// Maps the button pressed to the answer: OK and Retry 0, Cancel and Ignore 1,
// Abort 2, anything else 3.
int answerForButton(ui::Button button);

// Reports `error` for the procedure named by gErrSource: always appends a
// record to the error log first, then (when showBox) shows the "Program
// Error" box and returns the answer of the button pressed; returns 1 when no
// box is shown. `repeated` says that the same statement has just failed
// again with the same error: an OK-only box then offers Abort, Retry and
// Ignore, so that the user is never held in a retry loop. A read kept out
// by another workstation's lock after such a box was answered other than
// Retry in the same event of the user's is logged and answered as Ignore
// without a box (one box for a command, the lists it reads again after it
// ends included). A field that the open club lacks because its upgrade was
// left unfinished (gErrorState.upgradeLeftFor) is said so in an OK box,
// once in the user's event, and answered as Ignore. Raises nothing of its
// own.
int ReportError(const RunError &error, bool showBox = true, bool repeated = false);

// What the box says of a field that the open club lacks because its
// upgrade was left unfinished, before the error's own lines.
extern const QString kUpgradeLeftText;

// Appends one ten-line record (CRLF lines) to "ZTError.Log" in the program
// folder; `detail` gives lines 2 to 5 and its line breaks become CRLF. A log
// that cannot be written is tried a few times and the record then dropped.
// Returns whether the record was written; raises nothing.
bool WriteErrorLog(const QString &detail);

// Shows the interchange readers' error box: "A program error has occurred.",
// then "<what> error.", then, when `current` is a run-time error (its number
// above 0), "Error: <number> - <description>". Writes nothing to the log.
void ShowImportError(const QString &what, const RunError &current = {});

// How ShowErrorMessage words an error after "Error: ".
enum class ErrorWording {
    Description, // "Error: <description>"
    NumberComma, // "Error: <number>, <description>" (the report engine's failures)
    NumberSpace, // "Error: <number> <description>" (the update check)
};

// Shows a failure that a procedure reports itself before going on with its
// next step (report printing, report forms, the update check): an OK box
// like every other message, its text "Error: " and the error as `wording`
// says. Writes nothing to the log and asks nothing: these procedures do not
// retry or abandon. Inside a catch, runErrorOf(std::current_exception())
// gives the error.
void ShowErrorMessage(const RunError &error, ErrorWording wording = ErrorWording::Description);

// The clock read for the first line of each log record; an empty function
// restores the system clock (tests fix the time with it).
void setErrorLogClock(std::function<QDateTime()> clock);

// Turns a caught exception into a RunError: NumberedError and the database
// layer's DbError/FileError keep their numbers, out of memory is 7 and
// anything else is 51, the internal error, with the exception's text.
RunError runErrorOf(const std::exception_ptr &error);

} // namespace zt
