#include "registration/registration_list.h"

#include "core/connections.h"
#include "core/error_guard.h"
#include "core/error_reporter.h"
#include "core/settings.h"
#include "platform/db/case_fold.h"
#include "platform/db/database.h"
#include "platform/db/outside_file.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/prompt/prompter.h"
#include "platform/text/cp1252.h"

#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <memory>

namespace zt::registration {

namespace {

const QString kForm = QStringLiteral("frmRptAthletes");

// The longest line a list can hold: far beyond any athlete or header line,
// so that a file without line ends is refused instead of read whole.
constexpr qsizetype kLongestLine = 64 * 1024;

// A list file read line by line, Windows-1252, as the line files are
// (CR LF, LF or a lone CR ends a line; text after the last end is a line
// too). Only one buffer of the file is held at a time.
class ListLineReader
{
public:
    // Throws NumberedError 53 for a missing file and 75 for one that cannot
    // be read. A file that is refused (no regular file, or larger than any
    // list) opens without a throw: refusal() then tells why.
    explicit ListLineReader(const QString &path) : m_file(path, kMaxRegistrationListBytes)
    {
        if (m_file.open())
            return;
        switch (m_file.refusal()) {
        case db::OutsideFile::Refusal::Missing: throw NumberedError(53, QStringLiteral("File not found: ") + path);
        case db::OutsideFile::Refusal::Unreadable:
            throw NumberedError(75, QStringLiteral("Path/File access error: ") + path);
        default: break;
        }
    }

    QString path() const { return m_file.path(); }

    // Why the file was refused, in words for the user; empty when it was not.
    QString refusal() const
    {
        const QString name = QFileInfo(m_file.path()).fileName();
        switch (m_file.refusal()) {
        case db::OutsideFile::Refusal::NotAFile: return m_file.errorString();
        case db::OutsideFile::Refusal::TooLarge:
            return QStringLiteral("%1 holds more than %2 MB, more than any registration list can. "
                                  "Please request another copy of the file.")
                .arg(name)
                .arg(kMaxRegistrationListBytes >> 20);
        default: return {};
        }
    }

    // The next line, or false at the end of the file. Throws NumberedError
    // 75 when the file cannot be read, 62 for a line longer than any list line.
    bool next(QString &line)
    {
        for (;;) {
            while (m_scan < m_buffer.size() && m_buffer[m_scan] != '\r' && m_buffer[m_scan] != '\n')
                ++m_scan;
            if (m_scan < m_buffer.size()) {
                // A CR at the end of the buffer may be the first half of a CR LF.
                if (m_buffer[m_scan] == '\r' && m_scan + 1 == m_buffer.size() && !m_atEnd) {
                    fill();
                    continue;
                }
                line = decodeCp1252(QByteArrayView(m_buffer).sliced(m_start, m_scan - m_start));
                qsizetype after = m_scan + 1;
                if (m_buffer[m_scan] == '\r' && after < m_buffer.size() && m_buffer[after] == '\n')
                    ++after;
                m_start = m_scan = after;
                return true;
            }
            if (m_atEnd) {
                if (m_start >= m_buffer.size())
                    return false;
                line = decodeCp1252(QByteArrayView(m_buffer).sliced(m_start));
                m_start = m_scan = m_buffer.size();
                return true;
            }
            if (m_scan - m_start > kLongestLine)
                throw NumberedError(62,
                                    QStringLiteral("Input past end of file: a line of %1 is longer than any line of "
                                                   "a registration list")
                                        .arg(m_file.path()));
            fill();
        }
    }

private:
    void fill()
    {
        m_buffer.remove(0, m_start);
        m_scan -= m_start;
        m_start = 0;
        constexpr qsizetype kPiece = 256 * 1024;
        const qsizetype at = m_buffer.size();
        m_buffer.resize(at + kPiece);
        qint64 n = m_file.read(m_buffer.data() + at, kPiece);
        m_buffer.resize(at + qMax<qint64>(n, 0));
        // A file that grew past the limit while it was read ends there; its
        // refusal() then says so.
        if (n < 0 && m_file.refusal() == db::OutsideFile::Refusal::TooLarge)
            n = 0;
        if (n < 0)
            throw NumberedError(75, QStringLiteral("Path/File access error: ") + m_file.path());
        m_atEnd = n == 0;
    }

    db::OutsideFile m_file;
    QByteArray m_buffer;
    qsizetype m_start = 0; // the first byte of the line being read
    qsizetype m_scan = 0;  // where the search for its end goes on
    bool m_atEnd = false;
};

// The first seven double-quoted values of an athlete line: what lies
// between the quotes 1 and 2, 3 and 4, and so on. Throws NumberedError 9
// when the line has fewer, after giving those it has.
void quotedValues(QStringView line, std::array<QStringView, 7> &values, int lineNo)
{
    qsizetype at = 0;
    for (int c = 0; c < 7; ++c) {
        const qsizetype open = line.indexOf(QLatin1Char('"'), at);
        const qsizetype close = open < 0 ? -1 : line.indexOf(QLatin1Char('"'), open + 1);
        if (open < 0) {
            for (int rest = c; rest < 7; ++rest)
                values[std::size_t(rest)] = {};
            throw NumberedError(9,
                                QStringLiteral("Subscript out of range: line %1 of the list holds fewer than "
                                               "seven quoted values")
                                    .arg(lineNo));
        }
        // A last value without its closing quote runs to the end of the line.
        values[std::size_t(c)] = close < 0 ? line.sliced(open + 1) : line.sliced(open + 1, close - open - 1);
        at = close < 0 ? line.size() : close + 1;
    }
}

// Puts the first seven quoted values of `line` into row `row`. Throws
// NumberedError 9 when the line has fewer, after storing those it has.
void storeAthleteLine(const QString &line, GridArray &lines, int row, int lineNo)
{
    std::array<QStringView, 7> values;
    try {
        quotedValues(line, values, lineNo);
    } catch (const NumberedError &) {
        for (int c = 0; c < 7 && !values[std::size_t(c)].isNull(); ++c)
            lines.setValue(row, c, values[std::size_t(c)].toString());
        throw;
    }
    for (int c = 0; c < 7; ++c)
        lines.setValue(row, c, values[std::size_t(c)].toString());
}

// Shows why the list was refused (not a regular file, or larger than any
// list, also when that shows only as it is read): true when it was.
bool refused(const ListLineReader &reader)
{
    const QString why = reader.refusal();
    if (!why.isEmpty())
        ui::msgBox(why);
    return !why.isEmpty();
}

// Shows the refusal of a list of more lines than any list holds: true when
// `lines` (the lines read so far, its header included) is beyond the limit.
bool tooManyLines(const QString &fName, qsizetype lines)
{
    if (lines <= kMaxRegistrationListLines)
        return false;
    ui::msgBox(QStringLiteral("%1 has more than %2 lines, more than any registration list can have. "
                              "Please request another copy of the file.")
                   .arg(QFileInfo(fName).fileName(), QLocale(QLocale::English).toString(kMaxRegistrationListLines)));
    return true;
}

// The list's header, read, tested and (on the check road) confirmed; the
// reader then stands on the first athlete line. Null when the list is
// refused or declined (its message shown) or the user abandoned a step.
std::unique_ptr<ListLineReader> openList(const QString &fName, QString &fTitle, bool forReport, ErrorGuard &guard)
{
    std::unique_ptr<ListLineReader> reader;
    guard.step([&] { reader = std::make_unique<ListLineReader>(fName); });
    if (guard.abandoned() || !reader || refused(*reader))
        return nullptr;
    QString header;
    guard.step([&] {
        if (!reader->next(header))
            throw NumberedError(62, QStringLiteral("Input past end of file"));
    });
    if (guard.abandoned())
        return nullptr;
    if (header.isEmpty()) {
        ui::msgBox(QString::fromLatin1(kInvalidFormat));
        return nullptr;
    }
    if (!header.contains(QLatin1String(kHeaderText))) {
        ui::msgBox(QString::fromLatin1(kNotRegistrationList));
        return nullptr;
    }
    std::array<QString, 9> fields;
    QString rest = header;
    try {
        // A header with fewer fields loads with the missing ones empty.
        GetRegistrationFields(rest, fields, 4);
    } catch (const NumberedError &) {
        ui::msgBox(QString::fromLatin1(kInvalidFormat)
                   + QStringLiteral("\n\nA field of the header line is not enclosed in quotes."));
        return nullptr;
    }
    if (forReport
        && ui::msgBox(QStringLiteral("Process Registration List produced on: ") + fields[1]
                          + QStringLiteral(" for LSC: ") + fields[4],
                      ui::Buttons::YesNo)
            != ui::Button::Yes)
        return nullptr;
    fTitle = RegistrationTitle(fields);
    return reader;
}

// The IDs the check looks up: those of RATHINFO that are not blank, as stored.
QSet<QString> wantedIds(db::Database &work)
{
    QSet<QString> ids;
    db::Statement rows(work, QStringLiteral("SELECT ID_NO FROM \"RATHINFO\""));
    while (rows.next()) {
        const QString id = rows.text(0);
        if (!id.trimmed().isEmpty())
            ids.insert(id);
    }
    return ids;
}

// Reads the athlete lines of an opened list and keeps, for the check, the
// first line of each ID in `ids` (rows 0.., columns 0 to 7): the only lines
// the check can ever look at, so memory follows the club's athletes, not
// the size of the list. Each line is tested as the loader tests it.
bool keepCheckedLines(ListLineReader &reader, const QSet<QString> &ids, GridArray &kept, ErrorGuard &guard,
                      const Progress &progress)
{
    kept = GridArray(0, -1, 0, kRegColumns - 1);
    QSet<QString> seen;
    QString line;
    std::array<QStringView, 7> values;
    int read = 0;
    for (;;) {
        bool more = false;
        guard.step([&] { more = reader.next(line); });
        if (guard.abandoned())
            return false;
        if (!more)
            break;
        if (tooManyLines(reader.path(), ++read + 1))
            return false;
        const auto parsed = guard.step([&] { quotedValues(line, values, read + 1); });
        if (guard.abandoned())
            return false;
        if (parsed == ErrorGuard::Outcome::Done) {
            const QString id = values[0].toString();
            if (ids.contains(id) && !seen.contains(id)) {
                seen.insert(id);
                const int row = kept.rowUpper() + 1;
                kept.insertRows(row);
                for (int c = 0; c < 7; ++c)
                    kept.setValue(row, c, values[std::size_t(c)].toString());
            }
        }
        if (read % 100 == 0)
            progress.step(read);
    }
    return !refused(reader);
}

} // namespace

bool GetRegistrationFields(QString &buf, std::array<QString, 9> &fields, int count)
{
    for (int i = 0; i < count; ++i) {
        const qsizetype end = buf.indexOf(QLatin1Char(';'));
        if (end < 0)
            return false;
        if (end < 2)
            throw NumberedError(5,
                                QStringLiteral("Invalid procedure call or argument: header field %1 is not "
                                               "enclosed in quotes")
                                    .arg(i));
        fields[std::size_t(i)] = buf.mid(1, end - 2);
        buf = buf.mid(end + 1);
    }
    fields[std::size_t(count)] = buf;
    return true;
}

QString RegistrationTitle(const std::array<QString, 9> &f)
{
    return f[0] + QStringLiteral(", ") + f[1] + QStringLiteral(" - ") + f[2] + QStringLiteral(" Version ") + f[3];
}

bool GetRegistrationFile(QString &fName)
{
    ui::FileRequest request;
    request.mode = ui::FileMode::Open;
    request.title = QStringLiteral("Registration Check");
    request.filter = QStringLiteral("USS Registration files (*.re1)");
    if (gSysDB)
        request.start = GetFavoriteDirectory(*gSysDB, kImportDir);
    const std::optional<QString> chosen = ui::prompter().file(request);
    if (!chosen || chosen->isEmpty())
        return false;
    if (chosen->right(3).toUpper().left(2) != QStringLiteral("RE")) {
        ui::msgBox(QString::fromLatin1(kNotValidFilename));
        return false;
    }
    fName = *chosen;
    return true;
}

bool LoadRegistrationFile(const QString &fName, GridArray &lineArray, QString &fTitle, bool forReport,
                          const Progress &progress)
{
    ErrorGuard guard(kForm + QStringLiteral(".LoadRegistrationFile"));
    std::unique_ptr<ListLineReader> reader = openList(fName, fTitle, forReport, guard);
    if (!reader)
        return false;

    // Read twice, as the list is loaded: the lines are counted, the array
    // sized, then filled. Neither pass holds more than a line of the file.
    int n = 0;
    guard.step([&] {
        QString line;
        while (n <= kMaxRegistrationListLines && reader->next(line))
            ++n;
    });
    if (guard.abandoned() || tooManyLines(fName, qsizetype(n) + 1) || refused(*reader))
        return false;
    QString ignored;
    reader = openList(fName, ignored, false, guard);
    if (!reader)
        return false;
    lineArray.redim(0, n, 0, kRegColumns - 1);
    progress.stage(QString::fromLatin1(kLoadingCaption));
    QString line;
    for (int r = 0; r < n; ++r) {
        bool more = false;
        guard.step([&] { more = reader->next(line); });
        if (guard.abandoned())
            return false;
        if (!more)
            break; // the file got shorter between the passes: its rows stay empty
        guard.step([&] { storeAthleteLine(line, lineArray, r, r + 2); });
        if (guard.abandoned())
            return false;
        if ((r + 1) % 100 == 0)
            progress.step(r + 1);
    }
    return true;
}

RegistrationIndex::RegistrationIndex(const GridArray &lines)
{
    m_first.reserve(lines.rowCount());
    // A later line of an ID already seen is never looked at.
    for (int r = lines.rowLower(); r <= lines.rowUpper(); ++r) {
        const QString id = lines.value(r, kRegId).toString();
        if (!m_first.contains(id))
            m_first.insert(id, r);
    }
}

int RegistrationIndex::find(const QString &id) const
{
    return m_first.value(id, -1);
}

int RegistrationMatch(const GridArray &lines, const RegistrationIndex &index, const QString &id, const QString &sex,
                      const QString &last, const QString &team1, const QString &team2, const QString &team3,
                      QString &misMatched)
{
    const int row = index.find(id);
    if (row < 0)
        return 1;
    if (lines.value(row, kRegSex).toString() != sex)
        return 3;
    const QString listLast = lines.value(row, kRegLast).toString();
    if (!db::sameApartFromCase(listLast, last)) {
        misMatched = listLast;
        return 2;
    }
    const QString team = lines.value(row, kRegTeam).toString();
    if (team == team1 || team == team2 || team == team3)
        return 0;
    misMatched = team;
    return 4;
}

QString RegistrationException(int code, const QString &misMatched)
{
    QString text;
    switch (code) {
    case 0: return {};
    case 2: text = QStringLiteral("Last Name Mismatch: ") + misMatched; break;
    case 3: text = QStringLiteral("Sex Mismatch"); break;
    case 4: text = QStringLiteral("Team Mismatch: ") + misMatched; break;
    default: text = QStringLiteral("ID Not Found"); break;
    }
    return text.left(kExceptionWidth);
}

bool CheckRegistrationFile(db::Database &work, const GridArray &lines, const Progress &progress)
{
    ErrorGuard guard(kForm + QStringLiteral(".CheckRegistrationFile"));
    db::ResultSet athletes;
    guard.step([&] {
        athletes = work.select(QStringLiteral(
            "SELECT rowid, ID_NO, SEX, LAST, TEAM1, TEAM2, TEAM3 FROM \"RATHINFO\" ORDER BY ID_NO, rowid"));
    });
    if (guard.abandoned())
        return false;
    progress.stage(QString::fromLatin1(kProcessingCaption), athletes.size());
    const RegistrationIndex index(lines);
    // One transaction for the whole pass; an abandoned pass keeps the rows it wrote.
    std::unique_ptr<db::Transaction> transaction;
    std::unique_ptr<db::Statement> mark, remove;
    guard.step([&] {
        transaction = std::make_unique<db::Transaction>(work);
        mark =
            std::make_unique<db::Statement>(work, QStringLiteral("UPDATE \"RATHINFO\" SET MAILTO = ? WHERE rowid = ?"));
        remove = std::make_unique<db::Statement>(work, QStringLiteral("DELETE FROM \"RATHINFO\" WHERE rowid = ?"));
    });
    if (guard.abandoned())
        return false;
    const qsizetype total = athletes.size();
    for (qsizetype i = 0; i < total && !guard.abandoned(); ++i) {
        const QVariantList &row = athletes.rows.at(i);
        guard.step([&] {
            const QVariant rowid = row.at(0);
            const QString id = row.at(1).toString();
            int code = 1;
            QString misMatched;
            if (!id.trimmed().isEmpty())
                code = RegistrationMatch(lines, index, id, row.at(2).toString(), row.at(3).toString(),
                                         row.at(4).toString().trimmed(), row.at(5).toString().trimmed(),
                                         row.at(6).toString().trimmed(), misMatched);
            if (code == 0) {
                remove->bind(1, rowid);
                remove->execute();
            } else {
                mark->bind(1, RegistrationException(code, misMatched)).bind(2, rowid);
                mark->execute();
            }
        });
        progress.step(i + 1);
    }
    mark.reset();
    remove.reset();
    const bool completed = !guard.abandoned();
    if (transaction) {
        ErrorGuard commit(kForm + QStringLiteral(".CheckRegistrationFile"));
        commit.step([&] { transaction->commit(); });
        if (commit.abandoned() || commit.failed())
            return false;
    }
    return completed;
}

bool CheckRegistrationIDs(db::Database &work, const Progress &progress)
{
    QString fName;
    bool chosen = false;
    {
        ErrorGuard guard(kForm + QStringLiteral(".GetRegistrationFile"));
        guard.step([&] { chosen = GetRegistrationFile(fName); });
    }
    if (!chosen) {
        ui::msgBox(QString::fromLatin1(kNoRegistrationFile));
        return false;
    }
    // The list is read as a stream, keeping only the lines the check can
    // look at: a list of millions of lines takes the memory of the club's
    // athletes, not of the list.
    ErrorGuard guard(kForm + QStringLiteral(".LoadRegistrationFile"));
    QString title;
    std::unique_ptr<ListLineReader> reader = openList(fName, title, true, guard);
    if (!reader)
        return false;
    QSet<QString> ids;
    guard.step([&] { ids = wantedIds(work); });
    if (guard.abandoned())
        return false;
    progress.stage(QString::fromLatin1(kLoadingCaption));
    GridArray lines;
    if (!keepCheckedLines(*reader, ids, lines, guard, progress))
        return false;
    reader.reset();
    return CheckRegistrationFile(work, lines, progress);
}

} // namespace zt::registration
