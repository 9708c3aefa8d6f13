#pragma once
// Which interchange files the two imports of File > Import take: by the
// file's kind, its purpose code, its producer and the program that wrote
// it, and the refusals of the maker's backup archives.
#include <QString>
#include <QStringList>

namespace zt {

enum class ImportMode {
    AccountsAthletes,
    EntryFees,
};

// The import's name inside messages: "Accounts/Athletes" or "Entry Fees".
QString importModeName(ImportMode mode);

// The refusal when a chosen zip's name marks it as a backup archive of one
// of the maker's programs, or empty. `track` picks the track markers and
// texts.
QString importBackupRefusal(const QString &zipPath, bool track, ImportMode mode);

struct ImportAcceptance
{
    enum Outcome {
        Accepted, // the import goes on with `maker`
        Refused,  // `message` shown, the import stops without result
        Ends,     // `message` (if any) shown, the import ends as done
    };
    Outcome outcome = Ends;
    QString maker;   // "HD", "SX" or "ZT" when accepted
    QString message; // the refusal
};

// Decides for a file read into `lines` (first line the header record)
// whose upper-case extension is `extension` (".OB3", ".DX2", ".SD3",
// ".TDX"). The swimming road takes OB3, DX2 and SDIF files, the track road
// TDX files; any other extension ends the import without a message.
ImportAcceptance AcceptImportFile(ImportMode mode, bool track, const QString &extension, const QStringList &lines);

} // namespace zt
