#pragma once
// The version file "vrexa.ztt" of an update package: "ZTGR", the version text
// right-aligned in columns 5-10, the revision date as YYYYMMDD in columns
// 11-18 and a seven-digit check value over columns 1-18 in columns 19-25.
// Only the first 25 characters count. Also the comparison of version texts
// that decides whether an update may replace the running program.
#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>

namespace zt::maintenance {

inline constexpr char kVersionFileName[] = "vrexa.ztt";
inline constexpr int kVersionLineLength = 25;

// The seven-character check value of the first 18 characters of a version
// line: the sum of their Windows-1252 codes put through this program's
// linear step, written with five zeros in front and cut to its last seven.
QString VersionCheckValue(QByteArrayView first18);

// The 25 characters of a version file for a version text (at most 5
// characters) and a revision date. Throws std::invalid_argument for a longer
// version text or an invalid date.
QByteArray MakeVersionLine(const QString &version, const QDate &revDate);

struct VersionFile
{
    QString version;      // columns 6-10 without spaces
    QDate revDate;        // columns 11-18; invalid when they do not form a date
    bool checkOk = false; // columns 19-25 equal the check value of columns 1-18
};

// Reads the first 25 characters of a version file's bytes; nothing when
// there are fewer than 25.
std::optional<VersionFile> ParseVersionFile(QByteArrayView bytes);

// The major version of a version text: the number its leading digits form
// ("5.1Fe" gives 5, "10.2" gives 10); 0 when it starts with no digit.
int MajorVersion(const QString &version);

// Orders two version texts: runs of digits compare as numbers, everything
// else by character without regard to case ("9.9" < "10.2",
// "5.1F" < "5.1Fe" < "5.1Ff"). Negative, 0 or positive.
int CompareVersions(const QString &a, const QString &b);

// Outcome of the version test of a package.
enum class VersionVerdict {
    Accepted,
    Unreadable,    // the file is missing, shorter than 25 characters, or its date is no date
    BadCheckValue, // the check value differs
    Downgrade,     // the update's version is lower than the running program's
};

struct VersionTest
{
    VersionVerdict verdict = VersionVerdict::Unreadable;
    VersionFile file;
    // The messages the user sees, in order (empty when accepted).
    QStringList messages;
};

// The version test of a version file's bytes against the running program's
// version text: the check value must match and the update's version must not
// be lower than the running one (the same version may be installed again).
VersionTest TestVersionFile(const std::optional<QByteArray> &bytes, const QString &programVersion);

} // namespace zt::maintenance
