#include "accounts/registration_id.h"
#include "support/letter_case_names.h"

#include <gtest/gtest.h>

namespace zt {
namespace {

struct Example
{
    const char *last, *first, *middle;
    QDate born;
    const char *uss, *ssa, *aust, *nzsf;
};

// The worked examples, team abbreviation KSC.
const Example kExamples[] = {
    {"De la Cruz", "Ana-Lucia", "Beth", QDate(2011, 3, 7), "030711ANABDELA", "110307ANABDELA", "DELAN070311",
     "KSCDAB070311"},
    {"O'Neil", "Jo", "", QDate(2009, 12, 25), "122509JO**ONEI", "091225JO**ONEI", "O'NJO251209", "KSCOJZ251209"},
    {"Ng", "Li", "", QDate(2014, 2, 1), "020114LI**NG**", "140201LI**NG**", "NGXLI010214", "KSCNLZ010214"},
    {"St. John", "Al", "J", QDate(2010, 10, 30), "103010AL*JSTJO", "101030AL*JSTJO", "STJAL301010", "KSCSAJ301010"},
    {"Ruiz", "Zoë", "", QDate(2012, 6, 9), "060912ZO**RUIZ", "120609ZO**RUIZ", "RUIZO090612", "KSCRZZ090612"},
};

TEST(RegistrationIdTest, WorkedExamplesForEveryBody)
{
    const QDate today(2024, 5, 1);
    for (const Example &e : kExamples) {
        const auto build = [&](const char *body) {
            const BuiltID b =
                BuildID(QString::fromUtf8(e.last), QString::fromUtf8(e.first), QString::fromUtf8(e.middle), e.born,
                        QString::fromLatin1(body), QStringLiteral("KSC"), today);
            EXPECT_TRUE(b.built) << e.last << " " << body;
            return b.id.toStdString();
        };
        EXPECT_EQ(build("USS"), e.uss) << e.last;
        EXPECT_EQ(build("SSA"), e.ssa) << e.last;
        EXPECT_EQ(build("RSA"), e.ssa) << e.last;
        EXPECT_EQ(build("AUST"), e.aust) << e.last;
        EXPECT_EQ(build("NZSF"), e.nzsf) << e.last;
    }
}

TEST(RegistrationIdTest, StripitKeepsLettersAndFillsWithAsterisks)
{
    EXPECT_EQ(Stripit(QStringLiteral("DE LA CRUZ"), 4, false), QStringLiteral("DELA"));
    EXPECT_EQ(Stripit(QStringLiteral("O'NEIL"), 4, false), QStringLiteral("ONEI"));
    EXPECT_EQ(Stripit(QStringLiteral("O'NEIL"), 4, true), QStringLiteral("O'NE"));
    EXPECT_EQ(Stripit(QStringLiteral("JO"), 3, false), QStringLiteral("JO*"));
    EXPECT_EQ(Stripit(QString(), 4, false), QStringLiteral("****"));
    EXPECT_EQ(Stripit(QStringLiteral("WU.."), 4, true), QStringLiteral("WU**"));
}

TEST(RegistrationIdTest, RefusalsInOrderLeaveNoIdentifier)
{
    const QDate today(2024, 5, 1);
    const QString birthMsg = QStringLiteral("You must have a birthdate to build an ID.");
    struct Case
    {
        QString last, first;
        QDate born;
        QString message;
    };
    const Case cases[] = {
        {QString(), QString(), QDate(), birthMsg},
        {QStringLiteral("Ng"), QStringLiteral("Li"), today, birthMsg}, // born today counts as missing
        {QStringLiteral("  "), QString(), QDate(2010, 1, 1),
         QStringLiteral("You must have a last name to build an ID.")},
        {QStringLiteral("Ng"), QStringLiteral(" "), QDate(2010, 1, 1),
         QStringLiteral("You must have a first name to build an ID.")},
    };
    for (const Case &c : cases) {
        const BuiltID b = BuildID(c.last, c.first, QString(), c.born, QStringLiteral("USS"), QString(), today);
        EXPECT_FALSE(b.built);
        EXPECT_EQ(b.message, c.message);
        EXPECT_TRUE(b.id.isEmpty());
    }
}

TEST(RegistrationIdTest, LayoutDetails)
{
    const QDate today(2024, 5, 1);
    const QDate born(2011, 3, 7);
    const auto id = [&](const QString &middle, const QString &body, const QString &team = QStringLiteral("KSC")) {
        return BuildID(QStringLiteral("Smith"), QStringLiteral("Amy"), middle, born, body, team, today).id;
    };
    // A middle name that begins with a hyphen puts the hyphen in the initial's place.
    EXPECT_EQ(id(QStringLiteral("-Ann"), QStringLiteral("USS")), QStringLiteral("030711AMY-SMIT"));
    EXPECT_EQ(id(QStringLiteral("-Ann"), QStringLiteral("NZSF")), QStringLiteral("KSCSA-070311"));
    // Blanks become zeros, also inside the team abbreviation; no team gives nine characters.
    EXPECT_EQ(id(QString(), QStringLiteral("NZSF"), QStringLiteral("KS C")), QStringLiteral("KS0CSAZ070311"));
    EXPECT_EQ(id(QString(), QStringLiteral("NZSF"), QString()), QStringLiteral("SAZ070311"));
    // A lower-case middle initial is upper-cased.
    EXPECT_EQ(id(QStringLiteral("beth"), QStringLiteral("SSA")), QStringLiteral("110307AMYBSMIT"));
    // No registration body (or one without a layout): the ID box is emptied.
    for (const QString &body : {QString(), QStringLiteral("UK"), QStringLiteral("OTH")}) {
        const BuiltID b =
            BuildID(QStringLiteral("Smith"), QStringLiteral("Amy"), QString(), born, body, QString(), today);
        EXPECT_TRUE(b.built);
        EXPECT_TRUE(b.id.isEmpty());
    }
}

// The one builder, as the online import calls it (names as sent, the initial
// as stored): the letters A-Z count, upper case makes no letter of two.
TEST(RegistrationIdTest, TheImportsIdentifierComesFromTheSameBuilder)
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
        {"Li", "Jo", "b", {1999, 12, 31}, "123199JO*BLI**"},              // short names padded
        {"De La Cruz", "Al-Amin", " ", {2000, 1, 1}, "010100ALA*DELA"},   // blank initial
        {"", "", "", {2010, 6, 9}, "060910********"},                       // empty names
        {"Smith", "2nd", "", {2010, 6, 9}, "060910ND**SMIT"},              // digits dropped
        {"Weiß", "Jöıan", "", {2010, 6, 9}, "060910JIA*WEI*"},             // ß stays ß, dotless ı is I
        {"Großmann", "ﬀion", "ß", {2010, 6, 9}, "060910IONßGROM"},     // the initial keeps its length
        {"  smith ", " anna ", " q ", {2005, 11, 20}, "112005ANNQSMIT"},  // trimmed, upper case
    };
    // clang-format on
    for (const Case &c : cases)
        EXPECT_EQ(
            USSID(QString::fromUtf8(c.last), QString::fromUtf8(c.first), QString::fromUtf8(c.init), c.birth, true),
            QString::fromUtf8(c.id))
            << c.last << "/" << c.first;
    for (const test::CaseName &n : test::kCaseNames)
        for (const char *last : {n.name, n.upper}) {
            const BuiltID b = BuildID(QString::fromUtf8(last), QStringLiteral("Amy"), QString(), test::kCaseNameBirth,
                                      QStringLiteral("USS"), QString());
            EXPECT_EQ(b.id, QString::fromUtf8(n.uss)) << last;
        }
}

} // namespace
} // namespace zt
