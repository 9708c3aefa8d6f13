/*
 * Pins down the 25-character line that identifies a version: five columns of marker, five of
 * version, eight of date and seven of check value. The tests go from the parts to the whole: the
 * check value alone, a line made and parsed back, the ordering of versions, and last the verdict
 * on a package's file, where these meet. Expected lines and messages are written out as literals,
 * so a change of layout or wording shows up here.
 */
#include "maintenance/version_file.h"

#include <gtest/gtest.h>

using namespace zt::maintenance;

namespace {

// Check values worked out by hand: the sum of the codes of columns 1-18 times
// 7919 plus 104729, with five zeros in front, its last seven characters.
TEST(VersionFile, CheckValueOfColumnsOneToEighteen)
{
    struct Case
    {
        QByteArray first18;
        const char *check;
    };
    // First row: 1081 * 7919 + 104729 = 8665168. The 0xff row needs the bytes summed as unsigned
    // values, 18 * 255 = 4590; as signed characters they would count as -1 each.
    const Case cases[] = {
        {"ZTGR 5.1Fe20040517", "8665168"},   // sum 1081
        {"ZTGR  10.220261130", "7889106"},   // sum 983
        {"ZTGR  6.0A20050101", "7999972"},   // sum 997
        {QByteArray(18, '\xff'), "6452939"}, // sum 4590: 36452939 keeps its last seven digits
        {"ZTGR 5.1eF20040517", "8665168"},   // two characters changed places: the same sum
    };
    for (const Case &c : cases)
        EXPECT_EQ(VersionCheckValue(c.first18), QString::fromLatin1(c.check)) << c.first18.constData();
}

TEST(VersionFile, LineLayoutAndReadingBack)
{
    // The version is set flush right in its five columns: "5.1Fe" fills them, while "10.2" below
    // gets a blank in front, which makes two blanks after the marker.
    const QByteArray line = MakeVersionLine(QStringLiteral("5.1Fe"), QDate(2004, 5, 17));
    EXPECT_EQ(line, QByteArray("ZTGR 5.1Fe200405178665168"));
    EXPECT_EQ(MakeVersionLine(QStringLiteral("10.2"), QDate(2026, 11, 30)), QByteArray("ZTGR  10.2202611307889106"));

    // Text after column 25, a second line included, has no effect.
    const auto file = ParseVersionFile(line + "\r\nRelease notes: 5.1Fe");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->version, QStringLiteral("5.1Fe"));
    EXPECT_EQ(file->revDate, QDate(2004, 5, 17));
    EXPECT_TRUE(file->checkOk);

    EXPECT_FALSE(ParseVersionFile(line.left(24))) << "24 characters are too few";
    // Six characters do not fit the five version columns; the call must throw rather than cut the
    // version or shift the date.
    EXPECT_THROW(MakeVersionLine(QStringLiteral("5.1Fex"), QDate(2004, 5, 17)), std::invalid_argument);
}

TEST(VersionFile, VersionsCompareInFull)
{
    struct Case
    {
        const char *a, *b;
        int order;
    };
    // Runs of digits compare as numbers, so 5.10 is after 5.9 and 05.1 equals 5.1. Letters compare
    // without regard to case, a version that is the beginning of another comes before it, and a
    // letter in front ranks below a number.
    const Case cases[] = {
        {"9.9", "10.2", -1},   {"10.2", "9.9", 1},     {"5.1Fe", "5.1Fe", 0}, {"5.1fe", "5.1FE", 0},
        {"5.1F", "5.1Fe", -1}, {"5.1Fe", "5.1Ff", -1}, {"5.1Fe", "5.2", -1},  {"5.10", "5.9", 1},
        {"6.0A", "5.1Fe", 1},  {"A1", "5.1Fe", -1},    {"05.1", "5.1", 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CompareVersions(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.order) << c.a << " vs " << c.b;
        // The swapped call must give the opposite sign, so an ordering that favours one side fails
        // even where the first call is right.
        EXPECT_EQ(CompareVersions(QString::fromLatin1(c.b), QString::fromLatin1(c.a)), -c.order)
            << c.b << " vs " << c.a;
    }
    EXPECT_EQ(MajorVersion(QStringLiteral("10.2")), 10);
    EXPECT_EQ(MajorVersion(QStringLiteral("5.1Fe")), 5);
    // Without a leading number the major version is 0, which is why A1 counts as a major version
    // lower than 5.1Fe in the next test.
    EXPECT_EQ(MajorVersion(QStringLiteral("A.1")), 0);
}

TEST(VersionFile, TestOfAPackagesVersionFile)
{
    const QString running = QStringLiteral("5.1Fe");
    const auto line = [](const char *version) {
        return MakeVersionLine(QString::fromLatin1(version), QDate(2026, 1, 2));
    };
    struct Case
    {
        std::optional<QByteArray> bytes;
        VersionVerdict verdict;
        QStringList messages;
    };
    const QString unreadable = QStringLiteral("Error extracting version information.");
    QByteArray wrongCheck = line("6.0A");
    // Index 24 is column 25, the last check digit. Choosing between two digits guarantees that it
    // really changes, whatever it was.
    wrongCheck[24] = wrongCheck[24] == '0' ? '1' : '0';
    // Month 13, day 40, completed with a matching check value, so that the date alone can be the
    // reason for the refusal.
    QByteArray badDate = "ZTGR  6.0A20261340";
    badDate += VersionCheckValue(badDate).toLatin1();
    QByteArray otherMarker = "ABCD  6.0A20260102";
    otherMarker += VersionCheckValue(otherMarker).toLatin1();
    // The wording of a downgrade depends on the major number: 5.1Fa shares major 5 with the
    // running version, 4.9 and A1 do not. Only a wrong check value gives two messages, its own and
    // then the general one.
    const Case cases[] = {
        {line("5.1Fe"), VersionVerdict::Accepted, {}}, // the very same version may be installed again
        {line("5.2"), VersionVerdict::Accepted, {}},
        {line("6.0A"), VersionVerdict::Accepted, {}},
        {line("10.2"), VersionVerdict::Accepted, {}}, // major 10 is after major 5
        {otherMarker, VersionVerdict::Accepted, {}},  // the marker is covered by the check value only
        {line("5.1Fa"),
         VersionVerdict::Downgrade,
         {QStringLiteral("You are trying to install an update which is a version lower than your current one.\r"
                         "Permission is denied to install 5.1Fa over 5.1Fe.")}},
        {line("4.9"),
         VersionVerdict::Downgrade,
         {QStringLiteral("You are trying to install an update which is a major version lower than your current one.\r"
                         "Permission is denied to install 4.9 over 5.1Fe.")}},
        {line("A1"),
         VersionVerdict::Downgrade,
         {QStringLiteral("You are trying to install an update which is a major version lower than your current one.\r"
                         "Permission is denied to install A1 over 5.1Fe.")}},
        {wrongCheck,
         VersionVerdict::BadCheckValue,
         {QStringLiteral("Problem with version number in the update file."), unreadable}},
        {line("6.0A").left(24), VersionVerdict::Unreadable, {unreadable}},
        {badDate, VersionVerdict::Unreadable, {unreadable}},
        {std::nullopt, VersionVerdict::Unreadable, {unreadable}},
    };
    for (const Case &c : cases) {
        const VersionTest test = TestVersionFile(c.bytes, running);
        const QByteArray shown = c.bytes.value_or("<no file>");
        EXPECT_EQ(test.verdict, c.verdict) << shown.constData();
        EXPECT_EQ(test.messages, c.messages) << shown.constData();
    }
}

} // namespace
