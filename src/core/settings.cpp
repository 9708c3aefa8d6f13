/*
 * Copies the club's options and this workstation's options from the first row of their tables into
 * the program's global variables, and reads a few further values straight for the caller.
 * GetOptions and GetLocalOptions insert a row when their table is empty and read it back; the
 * remaining functions do not write to the database. Small converters turn Null into an empty text,
 * false, zero or an invalid date before a value is used. The globals are set column by column,
 * each in its own guard step, and stay as they were when no row can be had.
 */
#include "core/settings.h"

#include "core/club_options.h"
#include "core/error_guard.h"
#include "core/session_state.h"
#include "core/workstation_options.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace zt {

namespace {

const QString kOptions = QStringLiteral("OPTIONS");
const QString kLocalOptions = QStringLiteral("LocalOptions");

// The first row of a table, read whole; empty when the table has no row.
db::ResultSet firstRow(db::Database &db, const QString &table)
{
    // Ordering by rowid makes each reader in turn see the same row, the one with the lowest rowid,
    // should the table hold several.
    return db.select(QStringLiteral("SELECT * FROM ") + db::quoteIdent(table)
                     + QStringLiteral(" ORDER BY rowid LIMIT 1"));
}

QString textOf(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// Any nonzero number counts as set, -1 as well as 1. A text that is no whole number converts to 0
// and so reads as false.
bool flagOf(const QVariant &v)
{
    return !v.isNull() && v.toLongLong() != 0;
}

// Currency columns hold a count of 1/10,000.
Money moneyOf(const QVariant &v)
{
    // A stored 72500 is the amount 7.25.
    return v.isNull() ? Money() : Money::fromRaw(v.toLongLong());
}

// Null gives an invalid date, so callers test isValid before using the result.
QDate dateOf(const QVariant &v)
{
    if (v.isNull())
        return {};
    return db::dateFromText(v.toString());
}

} // namespace

// Goes through the text form, so that integers, reals and numbers stored as text are read alike: "
// 7 " gives 7, 12.5 gives 12 and 13.5 gives 14. Null and text that is no number give 0.
qint64 WholeNumberOf(const QVariant &value)
{
    if (value.isNull())
        return 0;
    bool ok = false;
    const double number = value.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return 0;
    // nearbyint rounds a half to the even neighbour in the default rounding mode.
    return qint64(std::nearbyint(number));
}

void GetOptions(db::Database &dataDb)
{
    ErrorGuard guard(QStringLiteral("basUtil.GetOptions"));
    db::ResultSet rs;
    guard.step([&] {
        rs = firstRow(dataDb, kOptions);
        // A table without a row gets one here. It is read again rather than assumed, so the
        // columns not named in the insert arrive with the values the table gives them.
        if (rs.isEmpty()) {
            dataDb.execute(QStringLiteral("INSERT INTO \"OPTIONS\" (\"Language\") VALUES (?)"),
                           {QStringLiteral("English")});
            rs = firstRow(dataDb, kOptions);
        }
    });
    // Returning here leaves the globals below at their earlier values.
    if (guard.abandoned() || rs.isEmpty())
        return;
    const auto col = [&](const char *name) { return rs.value(0, QString::fromLatin1(name)); };

    guard.step([&] { gSport = int(qint16(WholeNumberOf(col("default_sport")))); });
    guard.step([&] { gRegBody = textOf(col("default_RegType")); });
    guard.step([&] { gTeamAbbr = textOf(col("team_abbr")); });
    guard.step([&] { gTeamName = textOf(col("team_name")); });
    guard.step([&] { gDefaultLSC = textOf(col("default_LSC")); });
    guard.step([&] { gLanguage = textOf(col("Language")); });
    guard.step([&] { gShowFirstFirst = flagOf(col("ShowFirstFirst")); });
    // Stands after the read, so a row whose Language is Null or empty also ends up as English, not
    // just a newly inserted one.
    if (gLanguage.isEmpty())
        gLanguage = QStringLiteral("English");

    guard.step([&] { gFavorite = textOf(col("Favorite")); });
    guard.step([&] {
        // Null has to be tested apart, because WholeNumberOf turns it into 0 and would set
        // gAthPunct0. A 0 sets the first flag, a 1 the second; Null or another number, such as 2,
        // clears both.
        const QVariant punct = col("ath_punctuation");
        gAthPunct0 = !punct.isNull() && WholeNumberOf(punct) == 0;
        gAthPunct1 = !punct.isNull() && WholeNumberOf(punct) == 1;
    });

    guard.step([&] { gShowMI = flagOf(col("ShowMI")); });
    guard.step([&] { gShowClass = flagOf(col("ShowClass")); });
    guard.step([&] { gUseAthPrefName = flagOf(col("UseAth_PrefName")); });
    guard.step([&] { gLabelType = qint16(WholeNumberOf(col("LabelType"))); });
    guard.step([&] { gTwoInvoicePayTo = flagOf(col("two_invoicepayto")); });
    guard.step([&] { gSecondPayToAbbr = textOf(col("Secnd_paytoabbr")); });

    guard.step([&] { gEntryFeeTrigger = moneyOf(col("entryfee_trigger")); });
    // The rate is stored in the same 1/10,000 units as an amount, so it is held as Money too.
    guard.step([&] { gSalesTaxRate = moneyOf(col("salestax_rate")); });
}

void GetLocalOptions(db::Database &sysDb)
{
    ErrorGuard guard(QStringLiteral("basUtil.GetLocalOptions"));
    db::ResultSet rs;
    guard.step([&] {
        rs = firstRow(sysDb, kLocalOptions);
        if (rs.isEmpty()) {
            // No column is named, so the new row consists of the table's own defaults.
            sysDb.execute(QStringLiteral("INSERT INTO \"LocalOptions\" DEFAULT VALUES"));
            rs = firstRow(sysDb, kLocalOptions);
        }
    });
    if (guard.abandoned() || rs.isEmpty())
        return;
    const auto col = [&](const char *name) { return rs.value(0, QString::fromLatin1(name)); };

    guard.step([&] { gBrowseShowAges = flagOf(col("Browser_ShowAthAges")); });
    guard.step([&] { gBrowseShowBirthDate = flagOf(col("Browser_ShowAthBirthDate")); });
    guard.step([&] { gBrowseShowClassYear = flagOf(col("Browser_ShowAthClassYear")); });
    guard.step([&] { gBrowseShowRegID = flagOf(col("Browser_ShowAthRegID")); });
    guard.step([&] { gBrowseShowPrefName = flagOf(col("Browser_ShowAthPrefName")); });
    guard.step([&] { gInvMsgPtr = qint32(WholeNumberOf(col("InvMsg_ptr"))); });
    guard.step([&] { gInvEmailMsgPtr = qint32(WholeNumberOf(col("InvEmailMsg_ptr"))); });
    guard.step([&] { gInvInclMsg = flagOf(col("InvIncl_Msg")); });
    guard.step([&] { gInvSkipIfBalDueLessThan = flagOf(col("InvSkipIf_BalDueLessThan")); });
    guard.step([&] { gInvSkipIfNoTrans = flagOf(col("InvSkipIf_NoTrans")); });
    guard.step([&] { gInvShowAthletes = flagOf(col("InvShow_Athletes")); });
    guard.step([&] { gInvShowAthleteGroups = flagOf(col("InvShow_AthleteGroups")); });
    guard.step([&] { gInvSortOrder = qint16(WholeNumberOf(col("InvSort_Order"))); });
    guard.step([&] {
        // Without a valid stored date the history starts 365 days before today. That date is
        // worked out anew at each load and not written back, so it moves along with the calendar.
        const QDate since = dateOf(col("HistSince_Date"));
        gHistSinceDate = since.isValid() ? since : QDate::currentDate().addDays(-365);
    });
    guard.step([&] { gHistSortOrder = qint16(WholeNumberOf(col("HistSort_Order"))); });
    // The report choices: preview first, and the paper as its option index
    // (0 letter, 1 legal, 2 A4, the same index the report preferences save).
    // A negative index is taken as the first paper; 0 stays letter.
    guard.step([&] { gPreviewFirst = flagOf(col("Preview_First")); });
    // The limit is applied to the 64-bit value before it is narrowed: -1 becomes 0. The template
    // argument is needed because the literal 0 is an int and std::max wants both sides of one
    // type.
    guard.step([&] { gPaperSize = qint16(std::max<qint64>(0, WholeNumberOf(col("Paper_size")))); });
}

// A missing row, a Null and an invalid date all give the current moment, so the caller cannot tell
// a stored date from the substitute. There is no guard here: an exception from the query reaches
// the caller.
QDateTime GetRegDate(db::Database &dataDb)
{
    const db::ResultSet rs = firstRow(dataDb, kOptions);
    if (!rs.isEmpty()) {
        const QVariant v = rs.value(0, QStringLiteral("RegDate"));
        if (!v.isNull()) {
            const QDateTime when = db::dateTimeFromText(v.toString());
            if (when.isValid())
                return when;
        }
    }
    return QDateTime::currentDateTime();
}

// Unlike GetRegDate, this puts no substitute in place: a missing row, a Null or an invalid date
// gives no value.
std::optional<QDate> GetSysAgeUp(db::Database &dataDb)
{
    const db::ResultSet rs = firstRow(dataDb, kOptions);
    if (rs.isEmpty())
        return std::nullopt;
    const QDate ageUp = dateOf(rs.value(0, QStringLiteral("SysAgeUp")));
    if (!ageUp.isValid())
        return std::nullopt;
    return ageUp;
}

// Without an options row the three texts keep what the caller had in them; with one, a Null prompt
// comes back empty.
void GetCustomPrompts(db::Database &dataDb, QString &prompt1, QString &prompt2, QString &prompt3)
{
    const db::ResultSet rs = firstRow(dataDb, kOptions);
    if (rs.isEmpty())
        return;
    prompt1 = textOf(rs.value(0, QStringLiteral("CusPrompt1"))).trimmed();
    prompt2 = textOf(rs.value(0, QStringLiteral("CusPrompt2"))).trimmed();
    prompt3 = textOf(rs.value(0, QStringLiteral("CusPrompt3"))).trimmed();
}

// `which` picks the column: 0 import, 1 export, 2 backup, 3 restore. An empty result means no
// usable folder, whatever the reason.
QString GetFavoriteDirectory(db::Database &sysDb, int which)
{
    static const char *const columns[] = {"Import_Dir", "Export_Dir", "Backup_Dir", "Restore_Dir"};
    if (which < 0 || which > 3)
        return {};
    try {
        const db::ResultSet rs = firstRow(sysDb, kLocalOptions);
        if (rs.isEmpty())
            return {};
        const QString folder = textOf(rs.value(0, QString::fromLatin1(columns[which])));
        // A stored path that no longer exists, such as that of an unplugged drive, is treated as
        // not set.
        if (folder.trimmed().isEmpty() || !QFileInfo::exists(folder))
            return {};
        return folder;
    } catch (...) {
        // A failed read is answered like a folder never chosen, so no exception leaves this
        // function.
        return {};
    }
}

// Gives the highest batch number below 999: with 3, 7 and 999 in the table it is 7. When no
// athlete has a number, MAX gives Null, which becomes 0. No value at all stands for a failed read,
// which the caller can thus tell from 0.
std::optional<qint16> ReadBatch(db::Database &dataDb)
{
    ErrorGuard guard(QStringLiteral("basUtil.GetBatch"));
    return guard.value<qint16>([&] {
        const QVariant v = dataDb.scalar(
            QStringLiteral("SELECT MAX(\"batch_no\") FROM \"AthleteZT\" WHERE COALESCE(\"batch_no\", 0) < 999"));
        return qint16(WholeNumberOf(v));
    });
}

// Folds a failed read into 0; a caller that must tell the two apart uses ReadBatch.
qint16 GetBatch(db::Database &dataDb)
{
    return ReadBatch(dataDb).value_or(qint16(0));
}

} // namespace zt
