#pragma once
// Update packages for tests: a zip with the "ZTGR" comment, a version file, a
// new program with its web browser module and whatever else a test asks for, signed with a key made for
// the test (put in place as the trusted key while the fixture lives).
#include "backup/backup_header.h"
#include "maintenance/update_package.h"
#include "maintenance/version_file.h"
#include "support/test_support.h"
#include "support/zip_fixture.h"

#include <QDate>
#include <QFile>

#include <sodium.h>

namespace zt::test {

struct PackageContents
{
    QString version = QStringLiteral("5.2A");
    QDate revDate = QDate(2026, 11, 30);
    QByteArray comment = backup::HeaderBytes(backup::BackupCommentHeader(
        QStringLiteral("Maintenance update"), QStringLiteral("Ombrel"), QStringLiteral("5.2A")));
    bool withProgram = true;
    bool withBrowserModule = true;
    bool withVersionFile = true;
    QByteArray versionLine; // replaces the made version line when set
    std::vector<ZipEntry> extra = {{"ZTInvoice.ztr", "layout v2"}, {"file.html", "<p>help v2</p>"}};
};

class SigningKey
{
public:
    SigningKey()
    {
        if (sodium_init() < 0)
            std::abort();
        m_public.resize(crypto_sign_PUBLICKEYBYTES);
        m_secret.resize(crypto_sign_SECRETKEYBYTES);
        crypto_sign_keypair(reinterpret_cast<unsigned char *>(m_public.data()),
                            reinterpret_cast<unsigned char *>(m_secret.data()));
    }
    const QByteArray &publicKey() const { return m_public; }
    const QByteArray &secretKey() const { return m_secret; }

private:
    QByteArray m_public, m_secret;
};

// The trusted key is a test key while this lives.
class TrustedKeyScope
{
public:
    explicit TrustedKeyScope(const QByteArray &key) { maintenance::SetTrustedUpdateKey(key); }
    ~TrustedKeyScope() { maintenance::SetTrustedUpdateKey({}); }
};

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline void writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(data);
}

// Writes the unsigned archive of `contents` to `zipPath`.
inline bool writeUpdateZip(const QString &zipPath, const PackageContents &contents)
{
    std::vector<ZipEntry> entries;
    if (contents.withVersionFile)
        entries.push_back({"vrexa.ztt",
                           contents.versionLine.isEmpty()
                               ? maintenance::MakeVersionLine(contents.version, contents.revDate) + "\r\nnotes"
                               : contents.versionLine});
    if (contents.withProgram)
        entries.push_back({"Zentally.ex_", "#!/bin/sh\necho new program " + contents.version.toLatin1() + "\n"});
    if (contents.withBrowserModule)
        entries.push_back({"zentally-browser.so", "browser module " + contents.version.toLatin1()});
    for (const ZipEntry &e : contents.extra)
        entries.push_back(e);
    return writeZip(zipPath, entries, contents.comment);
}

// Writes the signed package of `contents` to `packagePath`.
inline bool writeUpdatePackage(const QString &packagePath, const PackageContents &contents, const SigningKey &key)
{
    const QString zipPath = packagePath + QStringLiteral(".unsigned");
    if (!writeUpdateZip(zipPath, contents))
        return false;
    writeAll(packagePath, maintenance::SignPackageBytes(readAll(zipPath), key.secretKey()));
    QFile::remove(zipPath);
    return true;
}

} // namespace zt::test
