#include "registration/registration_list.h"

#include "core/error_guard.h"
#include "core/error_reporter.h"
#include "core/globals.h"
#include "core/settings.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/prompt/prompter.h"
#include "platform/text/cp1252.h"
#include "platform/text/line_file.h"

#include <QFile>
#include <QFileInfo>

namespace zt::registration {

namespace {

const QString kForm = QStringLiteral("frmRptAthletes");

// The lines of the file, decoded from Windows-1252. Throws NumberedError 53
// for a missing file and 75 for one that cannot be read.
QStringList readListLines(const QString &path)
{
    QFile file(path);
    if (!QFileInfo::exists(path))
        throw NumberedError(53, QStringLiteral("File not found: ") + path);
    if (!file.open(QIODevice::ReadOnly))
        throw NumberedError(75, QStringLiteral("Path/File access error: ") + path);
    return splitLines(decodeCp1252(file.readAll()));
}

// Puts the first seven quoted values of `line` into row `row`. Throws
// NumberedError 9 when the line has fewer, after storing those it has.
void storeAthleteLine(const QString &line, GridArray &lines, int row, int lineNo)
{
    const QStringList pieces = line.split(QLatin1Char('"'));
    for (int c = 0; c < 7; ++c) {
        const int piece = 2 * c + 1;
        if (piece >= pieces.size())
            throw NumberedError(9,
                                QStringLiteral("Subscript out of range: line %1 of the list holds fewer than "
                                               "seven quoted values")
                                    .arg(lineNo));
        lines.setValue(row, c, pieces.at(piece));
    }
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
    QStringList lines;
    guard.step([&] { lines = readListLines(fName); });
    if (guard.abandoned())
        return false;
    QString header;
    guard.step([&] {
        if (lines.isEmpty())
            throw NumberedError(62, QStringLiteral("Input past end of file"));
        header = lines.first();
    });
    if (guard.abandoned())
        return false;
    if (header.isEmpty()) {
        ui::msgBox(QString::fromLatin1(kInvalidFormat));
        return false;
    }
    if (!header.contains(QLatin1String(kHeaderText))) {
        ui::msgBox(QString::fromLatin1(kNotRegistrationList));
        return false;
    }
    std::array<QString, 9> fields;
    QString rest = header;
    try {
        // A header with fewer fields loads with the missing ones empty.
        GetRegistrationFields(rest, fields, 4);
    } catch (const NumberedError &) {
        ui::msgBox(QString::fromLatin1(kInvalidFormat)
                   + QStringLiteral("\n\nA field of the header line is not enclosed in quotes."));
        return false;
    }
    if (forReport
        && ui::msgBox(QStringLiteral("Process Registration List produced on: ") + fields[1]
                          + QStringLiteral(" for LSC: ") + fields[4],
                      ui::Buttons::YesNo)
            != ui::Button::Yes)
        return false;
    fTitle = RegistrationTitle(fields);

    const int n = int(lines.size()) - 1;
    lineArray.redim(0, n, 0, kRegColumns - 1);
    progress.stage(QString::fromLatin1(kLoadingCaption));
    for (int r = 0; r < n; ++r) {
        guard.step([&] { storeAthleteLine(lines.at(r + 1), lineArray, r, r + 2); });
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
    if (listLast.toUpper() != last) {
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
                code = RegistrationMatch(lines, index, id, row.at(2).toString(), row.at(3).toString().toUpper(),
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
    GridArray lines;
    QString title;
    if (!LoadRegistrationFile(fName, lines, title, true, progress))
        return false;
    return CheckRegistrationFile(work, lines, progress);
}

} // namespace zt::registration
