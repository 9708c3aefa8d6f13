/*
 * Keeps the browser's remembered choices between runs, in two places. A small text file holds four
 * states, one to a line, which the pair functions turn into ticks and back. The show options and
 * the history settings live in the LocalOptions table, and are saved by handing the fields as
 * loaded and as they are now to one common writer. The rest of the program reads those settings
 * from globals.
 */
#include "accounts/browser_prefs.h"

#include "core/program_folder.h"
#include "core/workstation_options.h"
#include "platform/db/database.h"
#include "platform/db/settings_fields.h"
#include "platform/db/statement.h"
#include "platform/text/line_file.h"

#include <QFile>

namespace zt {

namespace {

const QString kFamilyPrefFile = QStringLiteral("familypref.mem");

// The first LocalOptions row's rowid, adding a row of defaults when there is none.
qint64 localOptionsRow(db::Database &sysDb)
{
    QVariant row = sysDb.scalar(QStringLiteral("SELECT rowid FROM \"LocalOptions\" ORDER BY rowid LIMIT 1"));
    // An invalid value means that the table has no row; a rowid itself is never Null.
    if (!row.isValid()) {
        sysDb.execute(QStringLiteral("INSERT INTO \"LocalOptions\" DEFAULT VALUES"));
        return sysDb.lastInsertRowId();
    }
    return row.toLongLong();
}

} // namespace

FamilyPrefArray DefaultFamilyPrefs()
{
    return {QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("2")};
}

QString FamilyPrefsPath()
{
    return programFile(kFamilyPrefFile);
}

FamilyPrefArray LoadFamilyPrefsFile(const QString &path)
{
    RequireOwnFileOrMissing(path);
    FamilyPrefArray prefs = DefaultFamilyPrefs();
    QFile file(path);
    // A first load also writes: the defaults are saved at once, and a failure to do so is thrown
    // from here.
    if (!file.exists()) {
        SaveFamilyPrefsFile(path, prefs);
        return prefs;
    }
    QString error;
    const auto lines = readLines(path, LineEncoding::Utf8, &error);
    if (!lines)
        throw FileError(75, error, path);
    // A short file keeps the defaults for the missing lines: "0" and "1" alone give 0, 1, 2, 2.
    // Further lines are ignored, while a blank line counts and gives an empty state.
    for (size_t i = 0; i < prefs.size() && qsizetype(i) < lines->size(); ++i)
        prefs[i] = lines->at(qsizetype(i)).trimmed();
    return prefs;
}

void SaveFamilyPrefsFile(const QString &path, const FamilyPrefArray &prefs)
{
    RequireOwnFileOrMissing(path);
    QString error;
    if (!saveLines(path, QStringList(prefs.begin(), prefs.end()), LineEncoding::Utf8, &error))
        throw FileError(75, error, path);
}

std::pair<bool, bool> PairTicks(const QString &state)
{
    if (state == QLatin1String("0"))
        return {true, false};
    if (state == QLatin1String("1"))
        return {false, true};
    // "2" and any unknown text, an empty one included, tick neither box.
    return {false, false};
}

QString PairState(bool first, bool second)
{
    // The first box wins if both are ticked, so reading the state back ticks the first alone.
    if (first)
        return QStringLiteral("0");
    if (second)
        return QStringLiteral("1");
    return QStringLiteral("2");
}

bool ShowAllTicked(const QString &state)
{
    // An empty or unknown state counts as ticked.
    return state != QLatin1String("0");
}

db::FieldList BrowserOptionFields()
{
    return {{QStringLiteral("Browser_ShowAthAges"), gBrowseShowAges},
            {QStringLiteral("Browser_ShowAthBirthDate"), gBrowseShowBirthDate},
            {QStringLiteral("Browser_ShowAthClassYear"), gBrowseShowClassYear},
            {QStringLiteral("Browser_ShowAthRegID"), gBrowseShowRegID},
            {QStringLiteral("Browser_ShowAthPrefName"), gBrowseShowPrefName}};
}

void SaveBrowserOptions(db::Database &sysDb, const db::FieldList &loaded)
{
    // Called for its side effect: the row must exist before its fields can be updated.
    localOptionsRow(sysDb);
    db::WriteEditedFields(sysDb, QStringLiteral("LocalOptions"), loaded, BrowserOptionFields());
}

QDate HistorySinceShown(const QDate &stored, const QDate &today)
{
    // 1 January 1960 is the earliest date accepted; an older or missing one gives way to 365 days
    // before today, which is 2 March 2023 for 1 March 2024.
    if (stored.isValid() && stored.year() > 1959)
        return stored;
    return today.addDays(-365);
}

db::FieldList HistoryPreferenceFields(qint16 sortOrder, const QDate &since)
{
    return {{QStringLiteral("HistSince_Date"), since}, {QStringLiteral("HistSort_Order"), sortOrder}};
}

void SaveHistoryPreferences(db::Database &sysDb, const db::FieldList &loaded, qint16 sortOrder, const QDate &since,
                            const db::FieldList &shown)
{
    localOptionsRow(sysDb);
    db::WriteEditedFields(sysDb, QStringLiteral("LocalOptions"), loaded, HistoryPreferenceFields(sortOrder, since),
                          shown);
    // The globals follow after the write, so an exception leaves them at their previous values.
    gHistSortOrder = sortOrder;
    // No date stored reads back as a year before today, as the option rows load it.
    gHistSinceDate = since.isValid() ? since : QDate::currentDate().addDays(-365);
}

} // namespace zt
