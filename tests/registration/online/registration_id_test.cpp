// The registration identifier a new athlete gets, by the examples that
// define it.
#include "registration/online/registration_id.h"

#include <gtest/gtest.h>

namespace zt::test {
namespace {

using online::Strip;
using online::USSID;

TEST(RegistrationId, BuildsTheIdentifierOfEachExample)
{
    struct Case
    {
        const char *last, *first, *init;
        QDate birth;
        const char *id;
    };
    // clang-format off
    const Case cases[] = {
        {"O'Neil", "Mary Ann", "", {2007, 3, 5}, "030507MAR*ONEI"},       // blank and apostrophe dropped
        {"O''Neil", "Mary Ann", "", {2007, 3, 5}, "030507MAR*ONEI"},      // the import's quoted form
        {"Li", "Jo", "b", {1999, 12, 31}, "123199JO*BLI**"},              // short names padded
        {"De La Cruz", "Al-Amin", " ", {2000, 1, 1}, "010100ALA*DELA"},   // blank initial
        {"", "", "", {2010, 6, 9}, "060910********"},                       // empty names
        {"Smith", "2nd", "", {2010, 6, 9}, "060910ND**SMIT"},              // digits dropped
        {"Smith", "Zoë", "", {2010, 6, 9}, "060910ZO**SMIT"},              // accented letter dropped
        {"Weiß", "Jöıan", "", {2010, 6, 9}, "060910JAN*WEI*"},             // no letters made by upper-casing
        {"Großmann", "ﬀion", "ß", {2010, 6, 9}, "060910IONßGROM"},     // the initial keeps its length
        {"  smith ", " anna ", " q ", {2005, 11, 20}, "112005ANNQSMIT"},  // trimmed, upper case
        {"Smith", "Anna", "AB", {2005, 11, 20}, "112005ANNABSMIT"},        // a long initial taken whole
    };
    // clang-format on
    for (const Case &c : cases)
        EXPECT_EQ(USSID(c.last, c.first, c.init, c.birth), QString::fromUtf8(c.id)) << c.last << "/" << c.first;
}

TEST(RegistrationId, StripKeepsCaseAndOptionallyTheApostrophe)
{
    EXPECT_EQ(Strip("O'Neil", 4, true), "O'Ne");
    EXPECT_EQ(Strip("O'Neil", 4, false), "ONei");
    EXPECT_EQ(Strip("a*b", 3, false), "a*b");
    EXPECT_EQ(Strip("", 3, false), "***");
    EXPECT_EQ(Strip("Jo", 4, false), "Jo**");
}

} // namespace
} // namespace zt::test
