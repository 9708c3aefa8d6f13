/*
 * Builds, reads and judges the fixed-width line that states an update's version and revision date.
 * MakeVersionLine and ParseVersionFile share one layout: marker, version, date, then seven digits
 * that VersionCheckValue derives from the 18 bytes before them. TestVersionFile parses the bytes,
 * then tests date, check value and version order in turn, and stops at the first failure with its
 * verdict and messages.
 */
#include "maintenance/version_file.h"

#include "platform/text/cp1252.h"

#include <stdexcept>

namespace zt::maintenance {

namespace {

// The linear step of the check value. Whatever makes version files uses the
// same pair (MakeVersionLine).
constexpr qint64 kCheckFactor = 7919;
constexpr qint64 kCheckAddend = 104729;

QString messageUnreadable()
{
    return QStringLiteral("Error extracting version information.");
}

} // namespace

QString VersionCheckValue(QByteArrayView first18)
{
    qint64 sum = 0;
    // Bytes are added as unsigned, since a plain char may be negative above 127 and would change
    // the sum.
    for (char c : first18.first(qMin<qsizetype>(18, first18.size())))
        sum += static_cast<unsigned char>(c);
    // The number has at least six digits, so five zeros in front always leave seven to take. A sum
    // of 0 gives 104729 and thus "0104729"; longer results lose their leading digits.
    const QString digits = QStringLiteral("00000") + QString::number(sum * kCheckFactor + kCheckAddend);
    return digits.right(7);
}

QByteArray MakeVersionLine(const QString &version, const QDate &revDate)
{
    // Five characters is the width that ParseVersionFile reads back, and it strips spaces, so a
    // space inside the version would not survive the round trip. The year limits below likewise
    // keep the date at eight digits.
    if (version.size() > 5 || version.contains(QLatin1Char(' ')))
        throw std::invalid_argument("version text longer than 5 characters or with a space");
    if (!revDate.isValid() || revDate.year() < 1000 || revDate.year() > 9999)
        throw std::invalid_argument("revision date invalid");
    QByteArray line = "ZTGR";
    line += encodeCp1252(version.rightJustified(6, QLatin1Char(' ')));
    line += revDate.toString(QStringLiteral("yyyyMMdd")).toLatin1();
    // Must come last: the line holds exactly the 18 covered bytes at this point.
    line += VersionCheckValue(line).toLatin1();
    return line;
}

std::optional<VersionFile> ParseVersionFile(QByteArrayView bytes)
{
    if (bytes.size() < kVersionLineLength)
        return std::nullopt;
    const QByteArrayView line = bytes.first(kVersionLineLength);
    const QString text = decodeCp1252(line);
    VersionFile file;
    // The version is right-justified in offsets 4 to 9, and with at most five characters offset 4
    // is always a space. "5.10" is stored as two spaces and "5.10"; the five characters read here
    // lose their one space again.
    file.version = text.mid(5, 5).remove(QLatin1Char(' '));
    bool okY = false, okM = false, okD = false;
    const int y = text.mid(10, 4).trimmed().toInt(&okY);
    const int m = text.mid(14, 2).trimmed().toInt(&okM);
    const int d = text.mid(16, 2).trimmed().toInt(&okD);
    // If a part is not a number the date stays invalid, which TestVersionFile reports as
    // unreadable.
    if (okY && okM && okD)
        file.revDate = QDate(y, m, d);
    file.checkOk = VersionCheckValue(line.first(18)) == text.mid(18, 7);
    return file;
}

int MajorVersion(const QString &version)
{
    int major = 0;
    for (QChar c : version) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        // Stops long digit runs before the int can overflow: the result never exceeds 1000009.
        if (major > 100000)
            break;
        major = major * 10 + (c.unicode() - '0');
    }
    return major;
}

// Walks both texts together and compares runs of digits as whole numbers, so "5.10" is above "5.9"
// and "5.01" equals "5.1". The two positions can drift apart when one side has more leading zeros.
int CompareVersions(const QString &a, const QString &b)
{
    const auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && isDigit(a[ei]))
                ++ei;
            while (ej < b.size() && isDigit(b[ej]))
                ++ej;
            // Numbers of any length: leading zeros off, then longer is larger, then by digits.
            QStringView na = QStringView(a).mid(i, ei - i), nb = QStringView(b).mid(j, ej - j);
            while (na.size() > 1 && na.front() == QLatin1Char('0'))
                na = na.mid(1);
            while (nb.size() > 1 && nb.front() == QLatin1Char('0'))
                nb = nb.mid(1);
            if (na.size() != nb.size())
                return na.size() < nb.size() ? -1 : 1;
            // Both runs now have the same length, so comparing them as text gives their numeric
            // order without converting to an integer.
            if (const int c = na.compare(nb); c != 0)
                return c < 0 ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        const QChar ca = a[i].toUpper(), cb = b[j].toUpper();
        if (ca != cb) {
            // A number sorts before text at the same place ("5.10" after "5.1a" is not asked; keep it total).
            if (isDigit(ca) != isDigit(cb))
                return isDigit(ca) ? 1 : -1;
            return ca < cb ? -1 : 1;
        }
        ++i;
        ++j;
    }
    // One text is the start of the other, and the longer one ranks higher: "5.1a" is above "5.1".
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

VersionTest TestVersionFile(const std::optional<QByteArray> &bytes, const QString &programVersion)
{
    VersionTest test;
    const std::optional<VersionFile> file = bytes ? ParseVersionFile(*bytes) : std::nullopt;
    if (!file || !file->revDate.isValid()) {
        test.verdict = VersionVerdict::Unreadable;
        test.messages << messageUnreadable();
        return test;
    }
    test.file = *file;
    if (!file->checkOk) {
        test.verdict = VersionVerdict::BadCheckValue;
        test.messages << QStringLiteral("Problem with version number in the update file.") << messageUnreadable();
        return test;
    }
    // Only a lower version is turned away; installing the same version again is accepted.
    if (CompareVersions(file->version, programVersion) < 0) {
        test.verdict = VersionVerdict::Downgrade;
        // Picks the wording only: 4.9 over 5.1 is "a major version lower", 5.1 over 5.2 "a version
        // lower".
        const QString lower = MajorVersion(file->version) < MajorVersion(programVersion)
            ? QStringLiteral("a major version lower")
            : QStringLiteral("a version lower");
        test.messages << QStringLiteral("You are trying to install an update which is %1 than your current one.\r"
                                        "Permission is denied to install %2 over %3.")
                             .arg(lower, file->version, programVersion);
        return test;
    }
    test.verdict = VersionVerdict::Accepted;
    return test;
}

} // namespace zt::maintenance
