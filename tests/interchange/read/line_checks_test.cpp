#include "interchange/read/field_kinds.h"
#include "interchange/read/line_checks.h"

#include <gtest/gtest.h>

namespace zt {
namespace {

QString padded(const QString &start, int width)
{
    return start + QString(width - start.size(), QLatin1Char(' '));
}

// Golden values worked out by hand from the constants; they freeze the
// constants, so that files written before a change stay readable.
TEST(LineChecks, GoldenValues)
{
    // OB3: odd columns x1, even x2, / 7, + 11, units digit first.
    // 128 blanks: 64*32 + 64*64 = 6144; 6144/7 = 877; +11 = 888.
    EXPECT_EQ(GetOb3CheckSum(padded({}, 130)), QStringLiteral("88"));
    // "A1": 65 + 2*49 = 163; columns 3-128: 63*32 + 63*64 = 6048; 6211/7 = 887; 898.
    EXPECT_EQ(GetOb3CheckSum(padded(QStringLiteral("A1"), 130)), QStringLiteral("89"));
    // The euro sign is byte 0x80 = 128 in column 3: 65 + 98 + 128 + 62*32 + 63*64 = 6307;
    // 6307/7 = 901; 912.
    EXPECT_EQ(GetOb3CheckSum(padded(QStringLiteral("A1\u20AC"), 130)), QStringLiteral("21"));
    // TDX: sum + 7, / 3, + 13. 116 blanks: 3712 + 7 = 3719; /3 = 1239; 1252.
    EXPECT_EQ(GetTdxLineCheckSum(QString()), QStringLiteral("25"));
    // "A1" + 114 blanks: 114 + 3648 + 7 = 3769; /3 = 1256; 1269.
    EXPECT_EQ(GetTdxCheckSum(padded(QStringLiteral("A1"), 116)), QStringLiteral("96"));
    // DX2: odd x1, even x2, / 9, + 17. 156 blanks: 78*32 + 78*64 = 7488; /9 = 832; 849.
    EXPECT_EQ(GetDx2CheckSum(padded({}, 156)), QStringLiteral("94"));
    // "A0": 65 + 2*48 = 161; 77*32 + 77*64 = 7392; 7553/9 = 839; 856.
    EXPECT_EQ(GetDx2CheckSum(padded(QStringLiteral("A0"), 156)), QStringLiteral("65"));
}

TEST(LineChecks, CoveredColumnsOnly)
{
    QString ob3 = padded(QStringLiteral("D1MJ1234Smith"), 130);
    const QString value = GetOb3CheckSum(ob3);
    ob3.replace(128, 2, QStringLiteral("XY"));
    EXPECT_EQ(GetOb3CheckSum(ob3), value);
    ob3[10] = QLatin1Char('x');
    EXPECT_NE(GetOb3CheckSum(ob3), value);

    QString tdx = padded(QStringLiteral("D1MJ1234Smith"), 120);
    const QString tdxValue = GetTdxLineCheckSum(tdx);
    tdx.replace(116, 4, QStringLiteral("WXYZ"));
    EXPECT_EQ(GetTdxLineCheckSum(tdx), tdxValue);
    // A text of 100 characters is padded to 116 by the writers' form.
    const QString hundred = padded(QStringLiteral("D2 1 Main St"), 100);
    EXPECT_EQ(GetTdxLineCheckSum(hundred), GetTdxCheckSum(hundred + QString(16, QLatin1Char(' '))));
    // The TDX value is a plain sum: the same characters in another order agree.
    EXPECT_EQ(GetTdxCheckSum(padded(QStringLiteral("AB"), 116)), GetTdxCheckSum(padded(QStringLiteral("BA"), 116)));
    // The OB3 weights tell the order apart.
    EXPECT_NE(GetOb3CheckSum(padded(QStringLiteral("AZ"), 128)), GetOb3CheckSum(padded(QStringLiteral("ZA"), 128)));
}

TEST(LineChecks, Failures)
{
    try {
        GetOb3CheckSum(QString(127, QLatin1Char(' ')));
        ADD_FAILURE() << "a short OB3 text was accepted";
    } catch (const NumberedError &e) {
        EXPECT_EQ(e.number(), 5);
    }
    // Only lines full of high characters reach the 16-bit limit.
    EXPECT_THROW(GetOb3CheckSum(QString(128, QChar(0xFF))), NumberedError);
    // The older computations are other functions than the current one: over
    // a few lines each of them disagrees with it somewhere.
    for (int which = 1; which <= 3; ++which) {
        int differ = 0;
        for (const char *start : {"C1ABCDE Riverside", "D1MJ1234Smith", "A1 3Rosters", "Z0"})
            differ += GetOb3CheckSumAlt(which, padded(QString::fromLatin1(start), 128))
                != GetOb3CheckSum(padded(QString::fromLatin1(start), 128));
        EXPECT_GT(differ, 0) << which;
    }
}

TEST(LineChecks, TdxDates)
{
    const struct
    {
        const char *text;
        QDate date;
    } cases[] = {
        {"07/04/76", QDate(1976, 7, 4)},
        {"07/04-05", QDate(2005, 7, 4)},
        {"12/31/99", QDate(1999, 12, 31)},
        {"01/01-00", QDate(2000, 1, 1)},
        {"01/01/00", QDate(1900, 1, 1)},
        {"02/29-00", QDate(2000, 2, 29)},
        {"07/04/  ", QDate(1900, 7, 4)},
        {"07/04-  ", QDate(2000, 7, 4)},
        // Days the calendar does not have are no dates, never a day nearby.
        {"02/30-10", QDate()},
        {"13/45-10", QDate()},
        {"02/29/99", QDate()},
        {"00/15/99", QDate()},
        {"03/00/99", QDate()},
        {"04/31/99", QDate()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetTdxDate(QString::fromLatin1(c.text)), c.date) << c.text;
    for (const char *bad : {"  /04/76", "07/  /76", "AB/04/76", ""})
        EXPECT_THROW(GetTdxDate(QString::fromLatin1(bad)), NumberedError) << bad;
    EXPECT_EQ(TdxDateText(QDate(1998, 3, 3)), QStringLiteral("03/03/98"));
    EXPECT_EQ(TdxDateText(QDate(2024, 3, 15)), QStringLiteral("03/15-24"));
    for (const QDate d : {QDate(1900, 1, 1), QDate(1999, 12, 31), QDate(2000, 2, 29), QDate(2099, 12, 31)})
        EXPECT_EQ(GetTdxDate(TdxDateText(d)), d);
}

} // namespace
} // namespace zt
