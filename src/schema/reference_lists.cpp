/*
 * Fills the Country, States and LSC tables from text files and swaps which state or LSC file is
 * the active one. A loader finds its file, reads it whole into a ListFileReader, opens a LoadScope
 * and inserts record by record; the reader knows values but not records, so each loader must take
 * exactly as many values as its format has. A switch backs up the active file, copies the chosen
 * one over it and runs the loader, going back to the backup when that fails. File errors in a
 * switch leave as exceptions, while the loaders turn database errors into false.
 */
#include "schema/reference_lists.h"

#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "schema/club_schema_report.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace zt {

namespace {

// LoadCountryFile tells the two errors apart by number: this one ends its loop, another number
// costs one record.
constexpr int InputPastEndOfFile = 62;
constexpr int TypeMismatch = 13;

const QString CountryFile = QStringLiteral("Country.txt");
const QString StatesFile = QStringLiteral("States.txt");
const QString LscFile = QStringLiteral("LSC.txt");

// Line ends are left out on purpose: they end a value, so skipping them as blanks would join an
// empty last value to the next line.
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}
bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

// Runs a load as one unit of work on the disk, but keeps what was added
// before an error: the rows are committed whichever way the load ends.
class LoadScope
{
public:
    // A savepoint, unlike BEGIN, also works inside a transaction that is already open. Released as
    // the outermost one, it commits.
    explicit LoadScope(db::Database &db) : m_db(db) { m_db.execute(QStringLiteral("SAVEPOINT reference_list_load")); }
    ~LoadScope()
    {
        // The destructor also runs while an exception unwinds a loader, where a second exception
        // escaping would terminate the program.
        try {
            m_db.execute(QStringLiteral("RELEASE reference_list_load"));
        } catch (...) {
        }
    }
    LoadScope(const LoadScope &) = delete;
    LoadScope &operator=(const LoadScope &) = delete;

private:
    db::Database &m_db;
};

// Reads a whole list file; throws FileError when it cannot be read.
QByteArray readListFile(const QString &path)
{
    QFile f(path);
    // Opened without text translation, so CR LF pairs reach the reader, which handles them itself.
    if (!f.open(QIODevice::ReadOnly))
        throw FileError(dberr::PathAccess, f.errorString(), path);
    return f.readAll();
}

// Writes a copy of `from` at `to`, replacing what was there; the old file is
// only replaced once the copy is complete. Throws FileError.
void copyOver(const QString &from, const QString &to)
{
    // The source is read in full before the target is opened, so an unreadable source leaves the
    // target as it was.
    const QByteArray content = readListFile(from);
    QSaveFile out(to);
    // A short write counts as failure, and without a successful commit QSaveFile leaves the old
    // file in place.
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !out.flush() || !out.commit())
        throw FileError(dberr::PathAccess, out.errorString(), to);
}

void removeFile(const QString &path)
{
    QFile f(path);
    // A file that is not there is no error: the aim is that none is left.
    if (f.exists() && !f.remove())
        throw FileError(dberr::PathAccess, f.errorString(), path);
}

struct ListSwitch
{
    QString newList;     // the list to make active
    QString activeName;  // "STATES.TXT" / "LSC.TXT"
    QString backupName;  // "STATES.BAK" / "LSC.BAK"
    QString notFound;    // message before the missing file's path
    QString failedNew;   // the new list did not load
    QString failedAgain; // the previous list did not load either
    bool (*load)(db::Database &, const QString &);
};

// The result says whether the new list is active, so it is false even when the previous list was
// restored and loaded well.
bool switchList(db::Database &sysDb, const QString &folder, const ListSwitch &s)
{
    const QString newPath = FindFileNoCase(folder, s.newList);
    if (!QFileInfo::exists(newPath)) {
        schema_msg::showMessage(s.notFound + QDir::toNativeSeparators(newPath));
        return false;
    }
    const QString activePath = FindFileNoCase(folder, s.activeName);
    const QString backupPath = FindFileNoCase(folder, s.backupName);

    // The backup must be taken before the new list is copied over the active name. With no active
    // file yet there is nothing to keep.
    if (QFileInfo::exists(activePath)) {
        removeFile(backupPath);
        copyOver(activePath, backupPath);
    }
    copyOver(newPath, activePath);
    // The loader reads the active file name, not s.newList, so the copy has to come first.
    if (s.load(sysDb, folder))
        return true;

    schema_msg::showMessage(s.failedNew);
    if (QFileInfo::exists(backupPath)) {
        copyOver(backupPath, activePath);
        // A loader that empties its table first also clears the rows the failed load left, so the
        // restored list does not mix with them.
        if (s.load(sysDb, folder))
            return false;
    }
    schema_msg::showMessage(s.failedAgain);
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
// The list format

ListFileReader::ListFileReader(QByteArray content) : m_data(std::move(content))
{ }

// Call this between records. Within one it would swallow the line end that marks an empty last
// value: after "AB," the next value is empty, not the first of the following line.
bool ListFileReader::atEnd()
{
    while (m_pos < m_data.size() && (isBlank(m_data[m_pos]) || isLineEnd(m_data[m_pos])))
        ++m_pos;
    return m_pos >= m_data.size();
}

QString ListFileReader::readValue()
{
    while (m_pos < m_data.size() && isBlank(m_data[m_pos]))
        ++m_pos;
    // Reached when nothing but blanks is left. At a line end the code goes on instead and gives an
    // empty value.
    if (m_pos >= m_data.size())
        throw DbError(InputPastEndOfFile, QStringLiteral("Input past end of file"));

    QByteArray value;
    if (m_data[m_pos] == '"') {
        // A doubled quote is no escape: "a""b" gives a, and the rest up to the separator is
        // dropped. A quoted value may also run over line ends.
        const qsizetype close = m_data.indexOf('"', m_pos + 1);
        if (close < 0)
            throw DbError(InputPastEndOfFile, QStringLiteral("Input past end of file"));
        value = m_data.mid(m_pos + 1, close - m_pos - 1);
        m_pos = close + 1;
        // Anything between the closing quote and the separator is passed over.
        while (m_pos < m_data.size() && m_data[m_pos] != ',' && !isLineEnd(m_data[m_pos]))
            ++m_pos;
    } else {
        // From the line US, "Smith, J" x,5 three reads give US, then Smith, J (the x is passed
        // over), then 5.
        const qsizetype start = m_pos;
        while (m_pos < m_data.size() && m_data[m_pos] != ',' && !isLineEnd(m_data[m_pos]))
            ++m_pos;
        value = m_data.mid(start, m_pos - start).trimmed();
    }
    // Consume the separator: a comma, or one line end (CR LF, CR or LF).
    if (m_pos < m_data.size()) {
        if (m_data[m_pos] == ',') {
            ++m_pos;
        } else if (m_data[m_pos] == '\r') {
            ++m_pos;
            // CR LF has to count as one end; a leftover LF would read as an extra empty value and
            // shift the values after it.
            if (m_pos < m_data.size() && m_data[m_pos] == '\n')
                ++m_pos;
        } else if (m_data[m_pos] == '\n') {
            ++m_pos;
        }
    }
    // Splitting on bytes before decoding is sound, since in UTF-8 the comma, quote and line end
    // bytes do not occur inside a longer character.
    return QString::fromUtf8(value);
}

QString ListFileReader::readText()
{
    return readValue();
}

qint64 ListFileReader::readNumber()
{
    const QString text = readValue();
    if (text.isEmpty())
        return 0; // an empty numeric value reads as 0
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    // The value and its separator are already consumed here, so a caller that catches the error
    // goes on with the next value.
    if (!ok)
        throw DbError(TypeMismatch, QStringLiteral("Type mismatch"));
    return n;
}

QList<QPair<QString, QString>> ReadReferenceList(db::Database &sysDb, const QString &table)
{
    // A table name cannot be bound as a parameter, so it goes into the text as a quoted
    // identifier.
    const db::ResultSet rs =
        sysDb.select(QStringLiteral("SELECT \"Code\", \"Name\" FROM %1 ORDER BY rowid").arg(db::quoteIdent(table)));
    QList<QPair<QString, QString>> rows;
    rows.reserve(rs.rows.size());
    for (const QVariantList &row : rs.rows)
        rows.append({row.at(0).toString(), row.at(1).toString()});
    return rows;
}

// ---------------------------------------------------------------------------
// Files

QString FindFileNoCase(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    // Hidden files are listed too, so that one is not taken for missing. Of two names differing in
    // case alone, the first listed is used.
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return dir.filePath(name);
}

int InstallReferenceLists(const QString &shippedFolder, const QString &programFolder)
{
    // An empty path would make QDir mean the current directory, and its files would be copied.
    if (shippedFolder.isEmpty())
        return 0;
    const QDir shipped(shippedFolder);
    int copied = 0;
    for (const QString &name : shipped.entryList(QDir::Files)) {
        const QString target = FindFileNoCase(programFolder, name);
        if (QFileInfo::exists(target))
            continue;
        try {
            copyOver(shipped.filePath(name), target);
            ++copied;
        } catch (const DbError &) {
            // Left for the loaders, which name a missing list themselves.
        }
    }
    return copied;
}

// ---------------------------------------------------------------------------
// Loaders

bool LoadCountryFile(db::Database &sysDb, const QString &folder)
{
    const QString path = FindFileNoCase(folder, CountryFile);
    if (!QFileInfo::exists(path)) {
        schema_msg::showMessage(QStringLiteral("Required Country.txt file not found."));
        return false;
    }
    try {
        ListFileReader reader(readListFile(path));
        LoadScope scope(sysDb);
        db::Statement add(sysDb, QStringLiteral(R"(INSERT INTO "Country" ("Code", "Name") VALUES (?, ?))"));
        while (!reader.atEnd()) {
            // Errors other than the end of the file come from the number or the insert, when all
            // three values have been read, so the next round starts at a fresh record.
            try {
                const QString code = reader.readText();
                const QString name = reader.readText();
                // Read to move past the value and check that it is a number; it is not stored.
                reader.readNumber();
                add.bind(1, code).bind(2, name).execute();
            } catch (const DbError &e) {
                if (e.number() == InputPastEndOfFile)
                    break; // a record cut short by the end of the file
                // Any other bad record is passed over.
            }
        }
        // True means the list was worked through, even if records were passed over or the last one
        // was cut short.
        return true;
    } catch (const DbError &) {
        return false;
    }
}

bool LoadStatesFile(db::Database &sysDb, const QString &folder)
{
    const QString path = FindFileNoCase(folder, StatesFile);
    if (!QFileInfo::exists(path)) {
        schema_msg::showMessage(QStringLiteral("Required States.txt file not found."));
        return false;
    }
    try {
        // Read before the savepoint and the DELETE, so an unreadable file leaves the stored states
        // untouched.
        ListFileReader reader(readListFile(path));
        LoadScope scope(sysDb);
        sysDb.execute(QStringLiteral(R"(DELETE FROM "States")"));
        db::Statement add(sysDb, QStringLiteral(R"(INSERT INTO "States" ("Code", "Name") VALUES (?, ?))"));
        // No error is caught per record. If the second of three records has a bad number, the
        // first stays, the old rows are gone, and the result is false.
        while (!reader.atEnd()) {
            const QString code = reader.readText();
            const QString name = reader.readText();
            reader.readNumber();
            add.bind(1, code).bind(2, name).execute();
        }
        return true;
    } catch (const DbError &) {
        return false;
    }
}

bool LoadLSCFile(db::Database &sysDb, const QString &folder)
{
    const QString path = FindFileNoCase(folder, LscFile);
    if (!QFileInfo::exists(path)) {
        schema_msg::showMessage(QStringLiteral("Required LSC.txt file not found."));
        return false;
    }
    try {
        ListFileReader reader(readListFile(path));
        LoadScope scope(sysDb);
        sysDb.execute(QStringLiteral(R"(DELETE FROM "LSC")"));
        db::Statement add(
            sysDb,
            QStringLiteral(R"(INSERT INTO "LSC" ("Code", "Usage", "Name", "First", "Last", "Address", "City", )"
                           R"("State", "ZIP", "DayPhone", "EvePhone", "FAX", "Remarks") )"
                           R"(VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?))"));
        while (!reader.atEnd()) {
            // A record is 17 values: 13 texts bound to parameters 1 to 13, then four numbers that
            // are checked but not stored. They are read before the insert, so a bad number keeps
            // its row out.
            for (int i = 1; i <= 13; ++i)
                add.bind(i, reader.readText());
            for (int i = 0; i < 4; ++i)
                reader.readNumber();
            try {
                add.execute();
            } catch (const DbError &e) {
                // A duplicate code is the one error passed over; another ends the load through the
                // outer catch.
                if (e.number() != dberr::DuplicateKey)
                    throw;
                // The first record of a code wins.
            }
        }
        return true;
    } catch (const DbError &e) {
        schema_msg::showMessage(e.description());
        return false;
    }
}

// ---------------------------------------------------------------------------
// Switches

bool ChangeStatesFile(db::Database &sysDb, const QString &folder, int country)
{
    static const char *const lists[] = {"STATEUS.TXT", "STATECAN.TXT", "STATEAUS.TXT"};
    // Tested before the value indexes the array. Out of range gives false with no message and no
    // file touched.
    if (country < 0 || country > 2)
        return false;
    return switchList(sysDb, folder,
                      {QString::fromLatin1(lists[country]), QStringLiteral("STATES.TXT"), QStringLiteral("STATES.BAK"),
                       QStringLiteral("The requested State file can't be found: "),
                       QStringLiteral("Failed to create new State file. Reloading previous one."),
                       QStringLiteral("State file failed to load again.  Call customer support."), &LoadStatesFile});
}

bool ChangeLSCFile(db::Database &sysDb, const QString &folder, int body)
{
    static const char *const lists[] = {"LSCUSS.TXT", "LSCSSA.TXT", "LSCNZS.TXT", "LSCAUS.TXT"};
    if (body < 0 || body > 3)
        return false;
    // The initializers follow the field order of ListSwitch; the four texts in a row are all
    // QString, so a swapped pair would still compile.
    return switchList(sysDb, folder,
                      {QString::fromLatin1(lists[body]), QStringLiteral("LSC.TXT"), QStringLiteral("LSC.BAK"),
                       QStringLiteral("The requested LSC file can't be found: "),
                       QStringLiteral("Failed to create new LSC file. Reloading previous one."),
                       QStringLiteral("LSC file failed to load again.  Call customer support."), &LoadLSCFile});
}

} // namespace zt
