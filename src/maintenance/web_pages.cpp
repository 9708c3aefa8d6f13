/*
 * Keeps favourites as rows of a small database, with no connection held between calls: each
 * operation opens the file in shared mode, looks up the table's name as stored and quotes it into
 * its statement. Only CheckWebPagesDatabase makes a missing table, so it has to succeed before the
 * others are used.
 */
#include "maintenance/web_pages.h"

#include "platform/db/database.h"

#include <QDir>
#include <QFileInfo>

namespace zt::maintenance {

namespace {

db::Database openWeb(const QString &programFolder)
{
    return db::Database(WebDatabasePath(programFolder), db::OpenMode::Shared);
}

// Gives the name as the database spells it, or an empty text when no table matches.
QString tableName(db::Database &web)
{
    for (const QString &name : web.tableNames())
        if (name.compare(QLatin1String("tblWebPages"), Qt::CaseInsensitive) == 0)
            return name;
    return {};
}

} // namespace

QString WebDatabasePath(const QString &programFolder)
{
    return QDir(programFolder).filePath(QString::fromLatin1(kWebDatabaseName));
}

bool CheckWebPagesDatabase(const QString &programFolder)
{
    try {
        const QString path = WebDatabasePath(programFolder);
        db::Database web =
            QFileInfo::exists(path) ? openWeb(programFolder) : db::Database::create(path, db::OpenMode::Shared);
        if (!tableName(web).isEmpty())
            return true;
        web.executeScript(QStringLiteral(
            "CREATE TABLE \"tblWebPages\" (\"URL\" TEXT(100) COLLATE NOCASE NOT NULL CHECK (length(\"URL\") > 0), "
            "\"Comment\" TEXT(50) COLLATE NOCASE);"
            "CREATE UNIQUE INDEX \"PrimaryKey\" ON \"tblWebPages\" (\"URL\");"));
        return true;
    } catch (...) {
        return false;
    }
}

QList<FavoriteSite> LoadFavorites(const QString &programFolder)
{
    db::Database web = openWeb(programFolder);
    const db::ResultSet rows = web.select(
        QStringLiteral("SELECT \"URL\", \"Comment\" FROM %1 ORDER BY rowid").arg(db::quoteIdent(tableName(web))));
    QList<FavoriteSite> sites;
    for (const QVariantList &row : rows.rows)
        sites.append({row.value(0).toString(), row.value(1).toString()});
    return sites;
}

bool IsFavorite(const QString &programFolder, const QString &url)
{
    db::Database web = openWeb(programFolder);
    return web.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE \"URL\" = ?").arg(db::quoteIdent(tableName(web))), {url})
        .isValid();
}

bool AddFavorite(const QString &programFolder, const QString &url, const QString &comment)
{
    // Cut before the lookup, since the stored key is cut too: a 130-character address would
    // otherwise not be found, and the insert would break the unique index.
    const QString key = url.left(100);
    if (IsFavorite(programFolder, key))
        return false;
    db::Database web = openWeb(programFolder);
    web.execute(
        QStringLiteral("INSERT INTO %1 (\"URL\", \"Comment\") VALUES (?, ?)").arg(db::quoteIdent(tableName(web))),
        {key, comment.left(50)});
    return true;
}

bool DeleteFavorite(const QString &programFolder, const QString &url)
{
    db::Database web = openWeb(programFolder);
    // The address is compared uncut, so pass it as stored, the way LoadFavorites returns it.
    return web.execute(QStringLiteral("DELETE FROM %1 WHERE \"URL\" = ?").arg(db::quoteIdent(tableName(web))), {url})
        > 0;
}

} // namespace zt::maintenance
