// The case folding of texts that differ only in case and the program's upper
// case: each the same in C++ and in SQL (foldcase(), ucase()).
#include "platform/db/case_fold.h"
#include "platform/db/database.h"
#include "support/letter_case_names.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace zt;
using namespace zt::db;

TEST(CaseFold, TheSqlFunctionFoldsAsTheCodeDoes)
{
    zt::test::TempDir dir;
    Database db = Database::create(dir.file(QStringLiteral("club.zdb")));
    const QString texts[] = {QStringLiteral("Meet FEES"), QStringLiteral("\u00DCBER X"), QStringLiteral("\u0152UVRE"),
                             QStringLiteral("Stra\u00DFe")};
    for (const QString &t : texts)
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT foldcase(?)"), {t}).toString(), foldCase(t)) << t.toStdString();
    EXPECT_EQ(foldCase(QStringLiteral("\u00DCBER X")), QStringLiteral("\u00FCber x"));
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT foldcase(NULL)")).isNull());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT foldcase(12)")).toLongLong(), 12);

    EXPECT_TRUE(sameApartFromCase(QStringLiteral("\u00FCber x"), QStringLiteral("\u00DCBER X")));
    EXPECT_FALSE(sameApartFromCase(QStringLiteral("\u00FCber x"), QStringLiteral("uber x")));
    EXPECT_FALSE(sameApartFromCase(QStringLiteral("Stra\u00DFe"), QStringLiteral("STRASSE")));
}

// One upper case for C++ and SQL: character by character, a letter whose
// capital is more than one letter kept as it is, so that no text grows.
TEST(UpperCase, KeepsEveryTextsLengthInCodeAndInSql)
{
    zt::test::TempDir dir;
    Database db = Database::create(dir.file(QStringLiteral("club.zdb")));
    for (const zt::test::CaseName &n : zt::test::kCaseNames) {
        for (const QString &t : {zt::test::caseText(n.name), zt::test::caseText(n.other)}) {
            EXPECT_EQ(db.scalar(QStringLiteral("SELECT ucase(?)"), {t}).toString(), upperCase(t)) << t.toStdString();
            EXPECT_EQ(upperCase(t).size(), t.size()) << t.toStdString();
        }
        EXPECT_EQ(upperCase(zt::test::caseText(n.name)), zt::test::caseText(n.upper));
        EXPECT_EQ(sameApartFromCase(zt::test::caseText(n.name), zt::test::caseText(n.other)), n.sameName) << n.other;
    }
    // Capitals of two letters (ß, ŉ, the ligature ﬁ, ᾳ) stay; dotless ı and
    // ASCII follow their one capital; a character beyond the first plane
    // and a lone surrogate come through.
    EXPECT_EQ(upperCase(QStringLiteral("abß\u0149\uFB01\u1FB3\u0131z")), QStringLiteral("ABß\u0149\uFB01\u1FB3IZ"));
    EXPECT_EQ(upperCase(QString::fromUcs4(U"\U00010428x")), QString::fromUcs4(U"\U00010400X"));
    const QString lone = QString(QChar(0xD800)) + QStringLiteral("a");
    EXPECT_EQ(upperCase(lone), QString(QChar(0xD800)) + QStringLiteral("A"));
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT ucase(NULL)")).isNull());
}
