#pragma once
// The signed update package. On disk it is the zip archive followed by a
// trailer: the 64-byte Ed25519 signature over every byte of the archive, then
// the eight bytes "ZTSIGN01". The signature is checked against the public key
// built into the program before anything of the package is read; only the
// checked bytes are then used. The package may carry only the members that an
// update installs (see ClassifyMember): the new program with its web browser
// module, report layouts, help pages, reference lists and the version file.
#include "maintenance/browser_module_loader.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zt::maintenance {

inline constexpr char kSignatureMagic[] = "ZTSIGN01";
inline constexpr int kSignatureBytes = 64;
inline constexpr int kPublicKeyBytes = 32;
inline constexpr char kNewProgramMember[] = "Zentally.ex_";
// A package larger than this is refused unread, as too large.
inline constexpr qint64 kMaxPackageBytes = qint64(512) << 20;

// The public key that release packages are signed with.
QByteArray ReleasePublicKey();
// The key packages are checked against: the release key, unless a test has
// put its own in place with SetTrustedUpdateKey (an empty key restores the
// release key). Not reachable from outside the program.
QByteArray TrustedUpdateKey();
void SetTrustedUpdateKey(const QByteArray &publicKey);

// The result of checking a package file.
struct VerifiedPackage
{
    bool ok = false;
    QString message; // what the user is told when it failed
    QString zipPath; // the archive bytes that passed, written into the work folder
};

// Reads the package file (refused unread when it is larger than
// kMaxPackageBytes, "too large", or does not end with the trailer), checks
// its trailer and signature against
// `publicKey`, and writes the archive part (the signed bytes) as
// "package.zip" into `workFolder` (owner-only). Never throws.
VerifiedPackage VerifyPackage(const QString &packagePath, const QString &workFolder,
                              const QByteArray &publicKey = TrustedUpdateKey());

// Signs `zipBytes` with a 64-byte libsodium secret key (tests and tools);
// returns the package bytes (archive + signature + magic).
QByteArray SignPackageBytes(const QByteArray &zipBytes, const QByteArray &secretKey);

// Where an installed member goes.
enum class MemberKind {
    Refused,
    VersionFile,   // "vrexa.ztt": the program folder
    NewProgram,    // "Zentally.ex_": replaces the program file
    BrowserModule, // "zentally-browser.so": the web browser module beside the program
    ReportLayout,  // "*.ztr": the report layouts folder
    HelpPage,      // "*.html", "*.htm", "*.css", "*.png": the help folder
    ReferenceList, // "*.txt": the reference lists folder ("sximprul.txt": the resources folder)
};

// The kind of a stored member name (letters compared without regard to case).
// Names with a folder part, "..", a backslash or a control character are refused.
MemberKind ClassifyMember(const QString &storedName);

// The stored names of the archive's members that an update may not install;
// empty when every member is allowed. `missing` gets the required members
// (the version file, the new program, its web browser module) that the
// archive lacks.
QStringList RefusedMembers(const QStringList &storedNames, QStringList *missing = nullptr);

} // namespace zt::maintenance
