/*
 * Splits a signed update package into archive and trailer, checks the signature over the archive,
 * and sorts member names into the kinds an update may install. VerifyPackage runs its cheap tests
 * first and writes the archive out only once the signature matches; SignPackageBytes builds the
 * same layout in the other direction. SetTrustedUpdateKey fills a shared slot, and
 * TrustedUpdateKey falls back to the built-in key while that slot is empty. RefusedMembers puts
 * each name through ClassifyMember and can also report required members that are absent.
 */
#include "maintenance/update_package.h"

#include "maintenance/version_file.h"
#include "platform/db/outside_file.h"
#include "platform/zip/zip_names.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <sodium.h>

namespace zt::maintenance {

namespace {

// The public half of the release signing key (scripts/sign-update-package
// --public-key prints it for a key file).
// clang-format off
constexpr unsigned char kReleaseKey[kPublicKeyBytes] = {
    0x02, 0xfd, 0x68, 0x9f, 0x91, 0x29, 0x3c, 0x58, 0xbe, 0x93, 0x00, 0x82, 0xd8, 0x65, 0x5f, 0x05,
    0x78, 0xd8, 0x6e, 0x3c, 0x83, 0x67, 0xdd, 0x05, 0x9d, 0x61, 0x4f, 0xd8, 0x4c, 0xb9, 0xb5, 0x68,
};
// clang-format on

QByteArray &overrideKey()
{
    // Built on the first call and handed out by reference, so an assignment in SetTrustedUpdateKey
    // is seen by later TrustedUpdateKey calls.
    static QByteArray key;
    return key;
}

VerifiedPackage refused()
{
    VerifiedPackage result;
    result.message =
        QStringLiteral("This update file does not carry a valid Ombrel signature and cannot be installed.");
    return result;
}

} // namespace

QByteArray ReleasePublicKey()
{
    return QByteArray(reinterpret_cast<const char *>(kReleaseKey), kPublicKeyBytes);
}

QByteArray TrustedUpdateKey()
{
    return overrideKey().isEmpty() ? ReleasePublicKey() : overrideKey();
}

void SetTrustedUpdateKey(const QByteArray &publicKey)
{
    overrideKey() = publicKey;
}

VerifiedPackage VerifyPackage(const QString &packagePath, const QString &workFolder, const QByteArray &publicKey)
{
    // sodium_init returns 1 when the library is already set up, so only a negative value is a
    // failure. The key length must be tested here because the verify call below takes a bare
    // pointer and reads a fixed 32 bytes from it.
    if (sodium_init() < 0 || publicKey.size() != kPublicKeyBytes)
        return refused();
    const auto unreadable = [&](const db::OutsideFile &file) {
        VerifiedPackage result;
        result.message = file.refusal() == db::OutsideFile::Refusal::TooLarge
            ? QStringLiteral("The update file %1 is too large to be an update package: %2")
                  .arg(packagePath, file.errorString())
            : QStringLiteral("The update file %1 cannot be read: %2").arg(packagePath, file.errorString());
        return result;
    };
    // The size and the trailer are looked at before the file is read: a file
    // too large or without a signature at its end is refused unread.
    db::OutsideFile file(packagePath, kMaxPackageBytes);
    if (!file.open())
        return unreadable(file);
    // sizeof counts the literal's closing zero, hence the minus one: 9 - 1 = 8, and the trailer is
    // 64 + 8 = 72 bytes. A file of 72 bytes or fewer has no room for an archive, and refusing it
    // also keeps the seek offset below from going negative.
    const qsizetype magicBytes = qsizetype(sizeof kSignatureMagic) - 1;
    const qsizetype trailer = kSignatureBytes + magicBytes;
    if (file.size() <= trailer)
        return refused();
    QByteArray magic(magicBytes, Qt::Uninitialized);
    if (!file.seek(file.size() - magicBytes) || file.read(magic.data(), magicBytes) != magicBytes)
        return file.refusal() == db::OutsideFile::Refusal::None ? refused() : unreadable(file);
    if (magic != kSignatureMagic)
        return refused();
    QByteArray bytes;
    if (!file.seek(0) || !file.readWhole(bytes))
        return file.refusal() == db::OutsideFile::Refusal::None ? refused() : unreadable(file);
    // The end of the file and its whole content were read separately, so size and magic are tested
    // again on the bytes now in memory. From here on zipSize is at least 1.
    if (bytes.size() <= trailer || !bytes.endsWith(kSignatureMagic))
        return refused();
    const qsizetype zipSize = bytes.size() - trailer;
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    // The signature starts right behind the archive: in a package of 1072 bytes the archive is
    // bytes 0 to 999, the signature 1000 to 1063 and the magic 1064 to 1071.
    if (crypto_sign_verify_detached(data + zipSize, data, static_cast<unsigned long long>(zipSize),
                                    reinterpret_cast<const unsigned char *>(publicKey.constData()))
        != 0)
        return refused();

    VerifiedPackage result;
    result.zipPath = QDir(workFolder).filePath(QStringLiteral("package.zip"));
    // What is written comes from the verified buffer, not from a second read of the package.
    // QSaveFile puts the file under its final name only at commit, so a failure in any earlier
    // step leaves no partial package.zip; permissions are narrowed before that moment.
    QSaveFile out(result.zipPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes.constData(), zipSize) != zipSize
        || !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || !out.commit()) {
        result.message =
            QStringLiteral("The update file cannot be copied to %1: %2").arg(workFolder, out.errorString());
        result.zipPath.clear();
        return result;
    }
    result.ok = true;
    return result;
}

QByteArray SignPackageBytes(const QByteArray &zipBytes, const QByteArray &secretKey)
{
    if (sodium_init() < 0 || secretKey.size() != crypto_sign_SECRETKEYBYTES)
        return {};
    // The array length equals kSignatureBytes, which VerifyPackage relies on when it cuts the
    // trailer off.
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char *>(zipBytes.constData()),
                         static_cast<unsigned long long>(zipBytes.size()),
                         reinterpret_cast<const unsigned char *>(secretKey.constData()));
    return zipBytes + QByteArray(reinterpret_cast<const char *>(signature), crypto_sign_BYTES) + kSignatureMagic;
}

MemberKind ClassifyMember(const QString &storedName)
{
    const std::optional<QString> base = zip::SafeBaseName(storedName);
    // A name must come through SafeBaseName unchanged; one that would need altering is refused
    // rather than installed under a different name.
    if (!base || *base != storedName)
        return MemberKind::Refused;
    const QString name = base->toLower();
    if (name == QLatin1String(kVersionFileName))
        return MemberKind::VersionFile;
    if (name == QString::fromLatin1(kNewProgramMember).toLower())
        return MemberKind::NewProgram;
    if (name == QLatin1String(kBrowserModuleFileName))
        return MemberKind::BrowserModule;
    // QFileInfo gives ".html" the suffix "html", so without this test a name that is nothing but
    // an extension would pass as a help page.
    if (name.startsWith(QLatin1Char('.')))
        return MemberKind::Refused;
    // Only the part after the last dot counts: "a.ztr.html" is a help page, and "Guide.HTML" is
    // one too because the name is already lower case.
    const QString suffix = QFileInfo(name).suffix();
    if (suffix == QLatin1String("ztr"))
        return MemberKind::ReportLayout;
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm") || suffix == QLatin1String("css")
        || suffix == QLatin1String("png"))
        return MemberKind::HelpPage;
    if (suffix == QLatin1String("txt"))
        return MemberKind::ReferenceList;
    return MemberKind::Refused;
}

QStringList RefusedMembers(const QStringList &storedNames, QStringList *missing)
{
    QStringList refusedNames;
    bool hasVersion = false, hasProgram = false, hasBrowser = false;
    for (const QString &name : storedNames) {
        switch (ClassifyMember(name)) {
        case MemberKind::Refused: refusedNames << name; break;
        case MemberKind::VersionFile: hasVersion = true; break;
        case MemberKind::NewProgram: hasProgram = true; break;
        case MemberKind::BrowserModule: hasBrowser = true; break;
        default: break;
        }
    }
    if (missing) {
        // Cleared first, so names left in the caller's list by an earlier call do not count as
        // missing.
        missing->clear();
        if (!hasVersion)
            *missing << QString::fromLatin1(kVersionFileName);
        if (!hasProgram)
            *missing << QString::fromLatin1(kNewProgramMember);
        if (!hasBrowser)
            *missing << QString::fromLatin1(kBrowserModuleFileName);
    }
    return refusedNames;
}

} // namespace zt::maintenance
