// Windows-1252 for the files that peer programs read and write.
#include "platform/text/cp1252.h"

#include <gtest/gtest.h>

using namespace zt;

TEST(Cp1252, EveryCodeRoundTrips)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    const QString text = decodeCp1252(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(encodeCp1252(text), all);
}

TEST(Cp1252, DecodesTheHighControlsAsThePeersWroteThem)
{
    const struct
    {
        unsigned char byte;
        char16_t code;
    } cases[] = {
        {0x41, u'A'},   {0x80, 0x20AC}, {0x85, 0x2026}, {0x8A, 0x0160}, {0x92, 0x2019},
        {0x96, 0x2013}, {0x99, 0x2122}, {0x9F, 0x0178}, {0xE9, 0x00E9}, {0xFF, 0x00FF},
        {0x81, 0x0081}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x9D, 0x009D},
    };
    for (const auto &c : cases) {
        const QString text = decodeCp1252(QByteArray(1, char(c.byte)));
        ASSERT_EQ(text.size(), 1);
        EXPECT_EQ(text.at(0).unicode(), c.code) << int(c.byte);
    }
}

TEST(Cp1252, UnmappableCharactersBecomeQuestionMarks)
{
    EXPECT_EQ(encodeCp1252(QStringLiteral("O’Brien – café €5")),
              QByteArray("O\x92"
                         "Brien \x96 caf\xe9 \x80"
                         "5"));
    EXPECT_EQ(encodeCp1252(QStringLiteral("Łódź")),
              QByteArray("?\xf3"
                         "d?"));
    EXPECT_EQ(encodeCp1252(QStringLiteral("a😀b")), QByteArray("a?b")); // one "?" for a surrogate pair
    EXPECT_EQ(encodeCp1252(QString(QChar(0x0080))), QByteArray("?"));  // C1 code the page uses for €
}
