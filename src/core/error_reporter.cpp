#include "core/error_reporter.h"

#include "core/connections.h"
#include "core/error_state.h"
#include "core/program_folder.h"
#include "core/session_state.h"
#include "core/version_text.h"
#include "platform/db/db_error.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>

#include <new>

namespace zt {

namespace {

std::function<QDateTime()> g_clock;

QDateTime now()
{
    return g_clock ? g_clock() : QDateTime::currentDateTime();
}

// The long date and long time of the current locale. Qt's long time form
// ends with the time-zone name; the record's first line holds the clock time
// alone, so that field is left out.
QString logTimestamp(const QDateTime &when)
{
    const QLocale locale;
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b"));
    timeFormat.remove(zone);
    return locale.toString(when.date(), QLocale::LongFormat) + QStringLiteral("  ")
        + locale.toString(when.time(), timeFormat.trimmed());
}

QByteArray crlf(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text.toUtf8();
}

constexpr int kLogWriteTries = 3;

} // namespace

NumberedError::NumberedError(int number, const QString &description)
    : std::runtime_error(description.toStdString()), m_number(number)
{ }

ErrorClass classifyError(int number)
{
    using ui::Buttons;
    using ui::Icon;
    switch (number) {
    case 6:
    case 7:
    case 11:
    case 14:
    case 28:
    case 51:
    case 31001:
        return {QStringLiteral("Serious Windows Error.\nIn most cases, you should Abort your current operation."),
                Buttons::AbortRetryIgnore, Icon::Stop};
    case 13:
    case 94: return {QStringLiteral("Data error."), Buttons::AbortRetryIgnore, Icon::Exclamation};
    case 52:
    case 64: return {QStringLiteral("That filename is illegal."), Buttons::OkCancel, Icon::Exclamation};
    case 53:
    case 58:
    case 59:
    case 63:
    case 67:
    case 70:
    case 75:
    case 76:
    case 321:
    case 322:
    case 31036:
    case 31037: return {QStringLiteral("File Processing Error."), Buttons::AbortRetryIgnore, Icon::Exclamation};
    case 54: return {QStringLiteral("Can't open your file for that type of access."), Buttons::Ok, Icon::Exclamation};
    case 55: return {QStringLiteral("This file is already open."), Buttons::Ok, Icon::Exclamation};
    case 57: return {QStringLiteral("Internal disk error."), Buttons::Ok, Icon::Exclamation};
    case 61: return {QStringLiteral("Disk is full. Continue?"), Buttons::AbortRetryIgnore, Icon::Exclamation};
    case 62:
        return {QStringLiteral("This file has a nonstandard end-of-file marker, or an attempt was made to read "
                               "beyond the end-of-file marker."),
                Buttons::AbortRetryIgnore, Icon::Exclamation};
    case 68: return {QStringLiteral("That device appears unavailable."), Buttons::OkCancel, Icon::Exclamation};
    case 71:
        return {QStringLiteral("Insert a disk in the drive and close the door."), Buttons::OkCancel, Icon::Exclamation};
    case 91:
        return {QStringLiteral("An application error has occurred trying to access data."), Buttons::AbortRetryIgnore,
                Icon::Exclamation};
    case 460:
    case 481:
    case 485:
    case 520:
    case 521: return {QStringLiteral("Problem with Windows Clipboard."), Buttons::RetryCancel, Icon::Exclamation};
    case 3027:
        return {QStringLiteral("This club database can only be read: nothing can be saved in it."),
                Buttons::AbortRetryIgnore, Icon::Exclamation};
    case 482:
    case 483:
    case 484:
        return {QStringLiteral("Printer Problem.  Try to fix before trying this operation again."),
                Buttons::RetryCancel, Icon::Exclamation};
    default: return {QStringLiteral("Unknown Error."), Buttons::AbortRetryIgnore, Icon::Exclamation};
    }
}

int answerForButton(ui::Button button)
{
    switch (button) {
    case ui::Button::Ok:
    case ui::Button::Retry: return kErrRetry;
    case ui::Button::Cancel:
    case ui::Button::Ignore: return kErrGoOn;
    case ui::Button::Abort: return kErrAbandon;
    default: return kErrOther;
    }
}

bool WriteErrorLog(const QString &detail)
{
    QString record = logTimestamp(now()) + QLatin1Char('\n') + detail + QLatin1Char('\n');
    record += QStringLiteral("Current Database: ") + gDBShortName + QLatin1Char('\n');
    record += QStringLiteral("Current Account: ") + QString::number(gCurAccount) + QLatin1Char('\n');
    record += QStringLiteral("Current Athlete: ") + QString::number(gCurAthlete) + QLatin1Char('\n');
    record += QStringLiteral("Current Version: ") + QLatin1String(kVersionText) + QLatin1Char('\n');
    record += QString(27, QLatin1Char('=')) + QLatin1Char('\n');
    const QByteArray bytes = crlf(record);

    QString path;
    try {
        path = programFile(QStringLiteral("ZTError.Log"));
    } catch (const std::exception &e) {
        qWarning("Error log not written: %s", e.what());
        return false;
    }
    for (int attempt = 0; attempt < kLogWriteTries; ++attempt) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write(bytes) == bytes.size() && file.flush()) {
            file.close();
            if (file.error() == QFileDevice::NoError)
                return true;
        }
        file.close();
    }
    qWarning("Error log %s could not be written; record dropped", qPrintable(path));
    return false;
}

const QString kUpgradeLeftText =
    QStringLiteral("This club lacks a field that this work needs: the club's upgrade was not finished when it was "
                   "opened, because another workstation was writing to the club.\n\nOpen the club again once the "
                   "other workstation is done; the upgrade is finished then.");

namespace {

// Whether `error` is a field missing from the open club whose upgrade was
// left unfinished: a column the SQL names (of a read, an update or an
// insert's list), or one looked up in a row read.
bool lacksUpgradeField(const RunError &error)
{
    if (error.number != dberr::NoSuchItem || gErrorState.upgradeLeftFor.isEmpty() || !gDataDB
        || gDataDB->path() != gErrorState.upgradeLeftFor)
        return false;
    return error.description.contains(QLatin1String("no such column"), Qt::CaseInsensitive)
        || error.description.contains(QLatin1String("has no column named"), Qt::CaseInsensitive)
        || error.description.contains(QLatin1String("Item not found in this collection"));
}

} // namespace

int ReportError(const RunError &error, bool showBox, bool repeated)
{
    ErrorClass cls = classifyError(error.number);
    const QString detail = QStringLiteral("Error Description: ") + error.description + QLatin1Char('\n')
        + QStringLiteral("Error Source: ") + gErrSource + QLatin1Char('\n') + QStringLiteral("Error Number: ")
        + QString::number(error.number) + QLatin1Char('\n');
    WriteErrorLog(detail);
    if (!showBox)
        return kErrGoOn;
    // A field the unfinished upgrade has not added: said once an event, in
    // place of a box per statement that needs it; the work goes on as after
    // Ignore, so that a window keeps what was typed in it.
    if (lacksUpgradeField(error)) {
        if (!gErrorState.upgradeLeftSaid) {
            gErrorState.upgradeLeftSaid = true;
            ui::MessageRequest box;
            box.title = QStringLiteral("Program Error");
            box.text = kUpgradeLeftText + QStringLiteral("\n\n") + detail;
            box.buttons = ui::Buttons::Ok;
            box.icon = ui::Icon::Exclamation;
            ui::prompter().message(box);
        }
        return kErrGoOn;
    }
    // One box for a command: a read kept out by the same lock after its
    // box was answered goes on as Ignore would, without asking again.
    const bool locked = error.number == dberr::Locked;
    if (locked && gErrorState.lockAnswered && error.description.contains(QLatin1String("could not be read")))
        return kErrGoOn;

    // An OK-only box can only answer "retry"; once the statement has failed
    // again the same way, let the user leave instead.
    if (repeated && cls.buttons == ui::Buttons::Ok)
        cls.buttons = ui::Buttons::AbortRetryIgnore;

    ui::MessageRequest box;
    box.title = QStringLiteral("Program Error");
    box.text = cls.text + QStringLiteral("\n\n") + detail;
    box.buttons = cls.buttons;
    box.icon = cls.icon;
    const int answer = answerForButton(ui::prompter().message(box));
    if (locked && answer != kErrRetry) {
        gErrorState.lockAnswered = true;
        // The reads of this event that the lock keeps out from now on are
        // not asked about: they fail at once instead of waiting the busy
        // time-out each.
        if (gDataDB)
            gDataDB->setReadsWait(false);
    }
    return answer;
}

void ShowImportError(const QString &what, const RunError &current)
{
    QString text = QStringLiteral("A program error has occurred.\n") + what + QStringLiteral(" error.\n");
    if (current.number > 0)
        text +=
            QStringLiteral("Error: ") + QString::number(current.number) + QStringLiteral(" - ") + current.description;
    ui::msgBox(text, ui::Buttons::Ok, ui::Icon::Stop, ui::programTitle());
}

void ShowErrorMessage(const RunError &error, ErrorWording wording)
{
    QString text = QStringLiteral("Error: ");
    switch (wording) {
    case ErrorWording::Description: break;
    case ErrorWording::NumberComma: text += QString::number(error.number) + QStringLiteral(", "); break;
    case ErrorWording::NumberSpace: text += QString::number(error.number) + QLatin1Char(' '); break;
    }
    ui::msgBox(text + error.description);
}

void setErrorLogClock(std::function<QDateTime()> clock)
{
    g_clock = std::move(clock);
}

RunError runErrorOf(const std::exception_ptr &error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const NumberedError &e) {
        return {e.number(), e.description()};
    } catch (const DbError &e) {
        return {e.number(), e.description()};
    } catch (const std::bad_alloc &) {
        return {7, QStringLiteral("Out of memory")};
    } catch (const std::exception &e) {
        return {51, QString::fromUtf8(e.what())};
    } catch (...) {
        return {51, QStringLiteral("Internal error")};
    }
}

} // namespace zt
