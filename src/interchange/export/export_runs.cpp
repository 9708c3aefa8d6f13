/*
 * Runs the two kinds of export from the query to the finished zip: the roster, for swimming or
 * track, and the registration batch. Both count the athletes, stream them one at a time into a
 * file in a work folder, pick an archive name, commit the file and pack it. The registration run
 * does this inside a database transaction, because the exported athletes are stamped with a batch
 * number once the archive exists, and it counts as written only when that transaction has been
 * committed.
 */
#include "interchange/export/export_athletes.h"

#include "core/name_text.h"
#include "core/program_folder.h"
#include "interchange/export/export_files.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/prompt/prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zt::exp {

QString SwimRosterStem(const ClubInfo &club)
{
    // Team ABC in XX gives ABC-XX-SwimRoster; without an LSC that part and its hyphen are left
    // out.
    QString stem = club.teamAbbr.trimmed() + QLatin1Char('-');
    if (!club.lsc.trimmed().isEmpty())
        stem += club.lsc.trimmed() + QLatin1Char('-');
    return RemoveBadCharacters(stem + QStringLiteral("SwimRoster"));
}

QString TrackRosterStem(const ClubInfo &club)
{
    return RemoveBadCharacters(club.teamAbbr.trimmed() + QLatin1Char('-')) + QStringLiteral("TrackRoster");
}

QString RegBatchStem(const ClubInfo &club)
{
    // Here the LSC comes first: XX-ABC-RegBatch, or ABC-RegBatch without one.
    QString stem;
    if (!club.lsc.trimmed().isEmpty())
        stem = club.lsc.trimmed() + QLatin1Char('-');
    return RemoveBadCharacters(stem + club.teamAbbr.trimmed() + QStringLiteral("-RegBatch"));
}

namespace {

void exportedMessage(qsizetype count, const QString &archive, const QString &more = {})
{
    ui::msgBox(QString::number(count) + QStringLiteral(" Athletes exported to ") + QDir::toNativeSeparators(archive)
               + more);
}

bool committed(ExportLineFile &file)
{
    QString error;
    if (file.commit(&error))
        return true;
    ui::msgBox(QStringLiteral("The export file could not be written: ") + error);
    return false;
}

// Runs every athlete of `query` through `write`, telling `progress` how far
// it has come; the number of athletes.
template <class Write> qint64 eachAthlete(ExportQuery &query, qint64 total, const Progress &progress, Write write)
{
    ExportRow row;
    qint64 done = 0;
    while (query.next(row)) {
        write(row);
        ++done;
        // Reports at athlete 1, 257, 513 and so on, and at the total. The count was a separate
        // query, so qMin keeps the figure within the total if more rows arrive.
        if (done % 256 == 1 || done == total)
            progress.step(qMin(done, total));
    }
    return done;
}

} // namespace

RunResult ExportRoster(db::Database &db, const ExportFilters &filters, const RosterOptions &o, bool swimming,
                       const QString &folder, const Progress &progress)
{
    RunResult result;
    ExportQuery query(db, filters);
    const qint64 total = query.count();
    if (total == 0) {
        ui::msgBox(QStringLiteral("No athletes to export."));
        return result;
    }
    progress.step(0, total);
    // The lines go to the file as each athlete is read: the run holds one
    // athlete at a time, however large the club.
    const WorkFolder work(QStringLiteral("ZentallyExport"));
    const QString member = work.file(swimming ? QStringLiteral("OFILE001.OB3") : QStringLiteral("TFILE001.TDX"));
    // Declared after the work folder, so on any return the file is closed before the folder object
    // is destroyed.
    ExportLineFile file(member);
    file.add(swimming ? Ob3A1Line(o) : TdxA1Line(o));
    file.add(swimming ? Ob3C1Line(o.club) : TdxC1Line(o.club));
    result.exported = int(eachAthlete(query, total, progress, [&](const ExportRow &row) {
        swimming ? Ob3AthleteLines(row, o, file) : TdxAthleteLines(row, o, file);
    }));
    const QString stem = swimming ? SwimRosterStem(o.club) : TrackRosterStem(o.club);
    result.archive = GetFileName(folder, stem, QStringLiteral(".ZIP"));
    // On a No to overwriting, the file is not even committed. The caller gets an empty archive
    // name, with the athletes already counted in exported.
    if (result.archive.isEmpty() || !committed(file))
        return result;
    result.written = ZipExportFiles(result.archive, {member}, work.path());
    if (result.written)
        exportedMessage(result.exported, result.archive);
    return result;
}

RunResult ExportRegistration(db::Database &db, const ExportFilters &filters, const RegistrationOptions &o,
                             const QString &folder, const Progress &progress)
{
    RunResult result;
    if (o.statuses.isEmpty()) {
        ui::msgBox(QStringLiteral("No Registration Options selected."));
        return result;
    }
    // Opened before the first change of batch numbers, so a return on the way to tx.commit()
    // leaves them uncommitted.
    db::Transaction tx(db);
    // Moves the holders of batch 1 out of the way before the query reads the numbers and before
    // new stamps are set.
    if (o.resetBatches)
        db.execute(QStringLiteral("UPDATE \"AthleteZT\" SET batch_no = 999 WHERE COALESCE(batch_no, 0) = 1"));
    ExportFilters f = filters;
    // Makes the query look at the batch: the one in the filters, or with 0 the athletes that have
    // none.
    f.registration = true;
    ExportQuery query(db, f);
    const qint64 total = query.count();
    if (total == 0) {
        // Nothing is exported, so the numbering is left as it was.
        ui::msgBox(QStringLiteral("No athletes to export."));
        return result;
    }
    progress.step(0, total);
    // Written under a working name, then named after its archive.
    const WorkFolder work(QStringLiteral("ZentallyExport"));
    const QString building = work.file(QStringLiteral("RegBatch.part"));
    ExportLineFile file(building);
    RegistrationWriter batch(o, file);
    eachAthlete(query, total, progress, [&](const ExportRow &row) { batch.add(row); });
    batch.finish();
    result.archive = GetFileName(folder, RegBatchStem(o.club), QStringLiteral(".ZIP"));
    if (result.archive.isEmpty() || !committed(file))
        return result;
    // An archive XX-ABC-RegBatch004.ZIP gets the member XX-ABC-RegBatch004.sd3. The number is
    // known only now, and committed has closed the file, so it can be renamed.
    const QString member = work.file(QFileInfo(result.archive).completeBaseName() + QStringLiteral(".sd3"));
    if (!QFile::rename(building, member)) {
        ui::msgBox(QStringLiteral("The export file could not be written: ") + QDir::toNativeSeparators(member));
        return result;
    }
    if (!ZipExportFiles(result.archive, {member}, work.path()))
        return result;

    // The archive is complete: now the athletes carry the batch.
    db::Statement stamp(db,
                        QStringLiteral("UPDATE \"AthleteZT\" SET batch_no = ? WHERE ath_no = ? AND "
                                       "COALESCE(batch_no, 0) <> ?"));
    // The batch is bound once; each run binds only the athlete.
    stamp.bind(1, o.nextBatch).bind(3, o.nextBatch);
    // Only the athletes listed in batch.exported are stamped, and the third parameter skips a row
    // that already carries the batch.
    for (qint32 athNo : batch.exported) {
        stamp.bind(2, athNo);
        stamp.execute();
    }
    // With nextBatch 1 this leaves 1 to the athletes of this run alone: earlier holders went to
    // 999 above, and other numbers above 1 go there now. Athletes with NULL or 0 stay as they are.
    if (o.resetBatches)
        db.execute(QStringLiteral("UPDATE \"AthleteZT\" SET batch_no = 999 WHERE COALESCE(batch_no, 0) > 1"));
    // The archive is already in the user's folder, so a failed commit has to take it back before
    // the error goes on.
    try {
        tx.commit();
    } catch (const std::exception &) {
        // The numbers stay as they were; the archive holds a batch nobody was stamped with.
        QFile::remove(result.archive);
        throw;
    }
    result.written = true;
    // Counts the athletes written, not the ones read: of 40 read with 3 refused, 37 are reported.
    result.exported = int(batch.exported.size());
    QString more;
    if (batch.refused > 0) {
        more = QStringLiteral("\r") + QString::number(batch.refused)
            + QStringLiteral(" athletes were not exported due to imcomplete information.\r"
                             "The primary address, city, state, zip, and home phone are required.\r"
                             "Go to Reports / Athlete Registration and create a report using batch 0 to see the "
                             "list of athletes that were not exported.");
    }
    exportedMessage(result.exported, result.archive, more);
    return result;
}

} // namespace zt::exp
