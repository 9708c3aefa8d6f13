/*
 * Judges a candidate import file in two independent ways: importBackupRefusal goes by the
 * archive's name alone, while AcceptImportFile reads fixed columns of the first line and leaves
 * the other lines alone. The extension picks the column layout, then the purpose code and the
 * producer's mark decide. Every road through AcceptImportFile ends in one of three small builders,
 * so a maker is set only with Accepted and never together with a message. Nothing is kept between
 * calls.
 */
#include "import/accounts/import_acceptance.h"

#include <QFileInfo>

namespace zt {

namespace {

// Columns counted from 1, as the file layouts give them; short lines give
// what they have.
QString columns(const QString &line, int first, int last)
{
    // mid counts from 0, hence the shift: columns 3 to 4 become mid(2, 2). A line of three
    // characters yields one, and a line ending before `first` yields an empty string.
    return line.mid(first - 1, last - first + 1);
}

// Trimming lets "03", "3 " and " 3" all read as 3. A blank or non-numeric field gives -1, which
// equals none of the codes tested below and so leads to a refusal.
int purposeCode(const QString &firstLine)
{
    bool ok = false;
    const int code = columns(firstLine, 3, 4).trimmed().toInt(&ok);
    return ok ? code : -1;
}

// Begins with a space because it is joined straight onto a sentence that ends in "Backup file".
const QString kCannotImport = QStringLiteral(" and cannot be used to import ");

QString notEligible(const QString &kind, bool entryFees)
{
    if (entryFees)
        return kind
            + QStringLiteral(" files are not eligible for Entry Fee import.\rOnly OB3 or DX2 Files can be imported.");
    return kind
        + QStringLiteral(" files are not eligible for Account/Athlete import.\rOnly OB3 Files can be imported and they "
                         "must be Athlete files from SX II\ror Account/Athlete files from Zentally.");
}

ImportAcceptance accepted(const QString &maker)
{
    return {ImportAcceptance::Accepted, maker, {}};
}

ImportAcceptance refused(const QString &message)
{
    return {ImportAcceptance::Refused, {}, message};
}

ImportAcceptance ends(const QString &message = {})
{
    return {ImportAcceptance::Ends, {}, message};
}

} // namespace

QString importModeName(ImportMode mode)
{
    return mode == ImportMode::EntryFees ? QStringLiteral("Entry Fees") : QStringLiteral("Accounts/Athletes");
}

QString importBackupRefusal(const QString &zipPath, bool track, ImportMode mode)
{
    // Directories are dropped and case is folded so that the prefix tests see the bare name:
    // "C:/tmp/swhdbk01.zip" becomes "SWHDBK01.ZIP".
    const QString name = QFileInfo(zipPath).fileName().toUpper();
    const QString tail = kCannotImport + importModeName(mode) + QStringLiteral(".");
    if (name.startsWith(track ? QLatin1String("TFHDBK") : QLatin1String("SWHDBK"))) {
        // An entry-fee import leaves the tail out, because its longer text tells the user how to
        // get a usable export instead.
        if (mode == ImportMode::AccountsAthletes)
            return QStringLiteral("The file you selected is a OMBREL HEATDESK Backup file") + tail;
        const QString first = track
            ? QStringLiteral("The file you selected is a OMBREL HEATDESK for Windows (TFWIN-HD) "
                             "Backup file.\r1. If you have TFWIN-HD, Restore this backup and "
                             "then export entry fees for your club to ")
            : QStringLiteral("The file you selected is a OMBREL HEATDESK for Windows Backup "
                             "file.\r1. If you have Swim HD, Restore this backup and then "
                             "export entry fees for your club to ");
        return first
            + QStringLiteral("import into Zentally. \r\r2. Contact the meet host and ask them to provide you with the "
                             "Entry Fees Export instead of a Database Backup.");
    }
    if (name.startsWith(track ? QLatin1String("TFSXBK") : QLatin1String("SWSXBK")))
        return QStringLiteral("The file you selected is a OMBREL SQUADRIX Backup file") + tail;
    // Unlike the two markers above, this one is tested whatever `track` says; only the wording
    // differs.
    if (name.startsWith(QLatin1String("OBBACKUP")))
        return (track ? QStringLiteral("The file you selected is a OMBREL DOS-HD, DOS-SX, or DOS-ZT Backup file")
                      : QStringLiteral("The file you selected is a OMBREL WIN-SX, DOS-HD, or DOS-ZT Backup file"))
            + tail;
    return {};
}

ImportAcceptance AcceptImportFile(ImportMode mode, bool track, const QString &extension, const QStringList &lines)
{
    // An empty file is treated as a blank header, since first() must not be called on an empty
    // list.
    const QString first = lines.isEmpty() ? QString() : lines.first();
    const bool fees = mode == ImportMode::EntryFees;
    if (track) {
        if (extension != QLatin1String(".TDX"))
            return ends();
        const int purpose = purposeCode(first);
        if (fees) {
            if (purpose != 2 && purpose != 5)
                return refused(QStringLiteral("TDX Files must be Meet Results from HD or Meet Entries from SX."));
            return accepted(purpose == 2 ? QStringLiteral("SX") : QStringLiteral("HD"));
        }
        const QString tag = columns(first, 55, 62).toUpper();
        QString maker;
        // The tag is not trimmed, so it has to start exactly at column 55; whatever follows the
        // prefix is ignored.
        if (tag.startsWith(QLatin1String("WIN-SX")) || tag.startsWith(QLatin1String("SX 2.0")))
            maker = QStringLiteral("SX");
        if (tag.startsWith(QLatin1String("ZT")))
            maker = QStringLiteral("ZT");
        if (purpose != 3 || maker.isEmpty())
            return refused(
                QStringLiteral("TDX Files must be Athlete files from SX or Account/Athlete files from Zentally."));
        return accepted(maker);
    }

    if (extension == QLatin1String(".SD3"))
        return ends(notEligible(QStringLiteral("SD3"), fees));
    if (extension == QLatin1String(".DX2")) {
        if (!fees)
            return ends(notEligible(QStringLiteral("DX2"), false));
        const QString kind = columns(first, 152, 153).trimmed();
        const QString producer = columns(first, 150, 151);
        bool ok = false;
        const int fileCode = columns(first, 12, 13).trimmed().toInt(&ok);
        // Kind and producer count as a pair: "40" needs HD and file code 2, while "41" needs SX
        // and its file code is not looked at. So "41" with HD is refused. The producer is compared
        // in its original case, unlike the tags.
        if ((kind == QLatin1String("40") && ok && fileCode == 2 && producer == QLatin1String("HD"))
            || (kind == QLatin1String("41") && producer == QLatin1String("SX")))
            return accepted(producer);
        return refused(QStringLiteral("DX2 Files must be Meet Results from HD or Meet Entries from SX."));
    }
    if (extension != QLatin1String(".OB3"))
        return ends();
    const int purpose = purposeCode(first);
    if (fees) {
        if (purpose != 2 && purpose != 7)
            return refused(QStringLiteral("OB3 Files must be Meet Results from HD or Meet Entries from SX."));
        // After the check above only 2 and 7 remain, so one test settles the maker. HD's code is 7
        // here but 5 in the track layout, which keeps the two checks separate.
        return accepted(purpose == 2 ? QStringLiteral("SX") : QStringLiteral("HD"));
    }
    const QString tag = columns(first, 45, 58).toUpper();
    QString maker;
    if (tag.startsWith(QLatin1String("WIN-SX")))
        maker = QStringLiteral("SX");
    if (tag.startsWith(QLatin1String("ZENTALLY")))
        maker = QStringLiteral("ZT");
    // Both conditions must hold: purpose 3 with an unknown tag leaves `maker` empty and is
    // refused.
    if (purpose != 3 || maker.isEmpty())
        return refused(
            QStringLiteral("OB3 Files must be Athlete files from SX II or Account/Athlete files from Zentally."));
    return accepted(maker);
}

} // namespace zt
