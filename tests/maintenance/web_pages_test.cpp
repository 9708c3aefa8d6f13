/*
 * Runs the favourites store against real database files, each in a temporary folder of its own.
 * CheckWebPagesDatabase comes first in each test, since it makes the file that the favourites
 * calls then work on. The tests cover what happens to an existing table and how addresses and
 * comments are stored, shortened, matched and deleted.
 */
#include "maintenance/web_pages.h"
#include "platform/db/database.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace zt;
using namespace zt::maintenance;

namespace {

TEST(WebPages, DatabaseIsMadeOnceAndKeptAsItIs)
{
    test::TempDir dir;
    ASSERT_TRUE(CheckWebPagesDatabase(dir.path())) << "a missing file is made";
    ASSERT_TRUE(CheckWebPagesDatabase(dir.path())) << "and found the next time";
    EXPECT_TRUE(LoadFavorites(dir.path()).isEmpty());

    // A table of that name in another letter case and with other fields is left alone.
    test::TempDir other;
    {
        // The inner block closes this database before the check opens the same file.
        db::Database web = db::Database::create(WebDatabasePath(other.path()), db::OpenMode::Shared);
        web.executeScript(QStringLiteral("CREATE TABLE TBLWEBPAGES (URL TEXT, Comment TEXT, Extra TEXT);"));
    }
    EXPECT_TRUE(CheckWebPagesDatabase(other.path()));
    db::Database web(WebDatabasePath(other.path()), db::OpenMode::Shared);
    EXPECT_EQ(web.tableNames(), QStringList{QStringLiteral("TBLWEBPAGES")});
    // Three fields show that the user's table, Extra included, was not replaced.
    EXPECT_EQ(web.fields(QStringLiteral("TBLWEBPAGES")).size(), 3);

    // A folder that cannot hold the file gives false without a message.
    EXPECT_FALSE(CheckWebPagesDatabase(dir.file(QStringLiteral("missing/folder"))));
}

TEST(WebPages, FavouritesAreCutAndBound)
{
    test::TempDir dir;
    ASSERT_TRUE(CheckWebPagesDatabase(dir.path()));
    // The quotes would end a text literal if the address were pasted into the SQL; the lookup of
    // another address below must still find nothing.
    const QString quoted = QStringLiteral("http://127.0.0.1/o'brien?x=1' OR '1'='1");
    EXPECT_TRUE(AddFavorite(dir.path(), quoted, QStringLiteral("O'Brien's club")));
    EXPECT_TRUE(IsFavorite(dir.path(), quoted));
    EXPECT_FALSE(IsFavorite(dir.path(), QStringLiteral("http://127.0.0.1/other")));

    // 17 + 120 = 137 characters, stored as the first 100; the comment of 70 is cut to 50.
    const QString longUrl = QStringLiteral("http://127.0.0.1/") + QString(120, QLatin1Char('a'));
    EXPECT_TRUE(AddFavorite(dir.path(), longUrl, QString(70, QLatin1Char('T'))));
    EXPECT_FALSE(AddFavorite(dir.path(), longUrl.left(100) + QStringLiteral("different tail"), QStringLiteral("x")))
        << "the first 100 characters name the favourite";

    const QList<FavoriteSite> sites = LoadFavorites(dir.path());
    ASSERT_EQ(sites.size(), 2);
    EXPECT_EQ(sites[0].url, quoted);
    EXPECT_EQ(sites[0].comment, QStringLiteral("O'Brien's club"));
    EXPECT_EQ(sites[1].url, longUrl.left(100));
    EXPECT_EQ(sites[1].comment.size(), 50);

    EXPECT_TRUE(DeleteFavorite(dir.path(), quoted));
    // The first call removed the row, so a repeat reports that nothing was deleted.
    EXPECT_FALSE(DeleteFavorite(dir.path(), quoted));
    EXPECT_EQ(LoadFavorites(dir.path()).size(), 1);
}

} // namespace
