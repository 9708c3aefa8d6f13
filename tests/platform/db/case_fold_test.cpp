// The case folding of texts that differ only in case: the same in C++ and in
// the foldcase() of SQL, accented letters folded, nothing else merged.
#include "platform/db/case_fold.h"
#include "platform/db/database.h"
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
