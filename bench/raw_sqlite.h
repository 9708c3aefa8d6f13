#pragma once
// The raw side of a benchmark: the sqlite3 C API with nothing of the
// program's own database layer in between, only scope guards so that a
// failed step does not leak a handle. A connection is opened with the
// settings the program's club connections use (rollback journal, full sync,
// exclusive lock, the same open flags and page cache), so that both sides
// pay for the same syncs and neither is spared a mutex or a cache miss.
#include <sqlite3.h>

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zt::bench {

// The flags the program opens its connections with beyond read-write: one
// thread per connection, so no mutex around each call.
inline constexpr int kProgramOpenFlags = SQLITE_OPEN_NOMUTEX;
// The page cache of the program's club connections (db::ClubPageCacheKiB);
// its scratch databases (the report work database) keep SQLite's default,
// which kScratchPageCache asks for.
inline constexpr int kClubPageCacheKiB = 64 * 1024;
inline constexpr int kScratchPageCache = 0;

// Opens `path` as the program opens its connections: its open flags, a
// rollback journal with full sync, its page cache (`cacheKiB`, 0 for
// SQLite's default) and, for a connection that has the file to itself, the
// exclusive lock. Throws std::runtime_error when the file cannot be opened.
inline sqlite3 *openLikeProgram(const std::string &path, bool exclusive = true, int cacheKiB = kClubPageCacheKiB)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | kProgramOpenFlags, nullptr)
        != SQLITE_OK) {
        const std::string why = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close_v2(db);
        throw std::runtime_error("open " + path + ": " + why);
    }
    std::string pragmas = "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; PRAGMA foreign_keys=OFF;";
    if (cacheKiB > 0)
        pragmas += " PRAGMA cache_size=-" + std::to_string(cacheKiB) + ";";
    if (exclusive)
        pragmas += " PRAGMA locking_mode=EXCLUSIVE;";
    if (sqlite3_exec(db, pragmas.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        const std::string why = sqlite3_errmsg(db);
        sqlite3_close_v2(db);
        throw std::runtime_error(pragmas + ": " + why);
    }
    return db;
}

class RawDb
{
public:
    // Opens the file as the program opens its own (openLikeProgram).
    explicit RawDb(const std::string &path, bool exclusive = true, int cacheKiB = kClubPageCacheKiB)
        : m_db(openLikeProgram(path, exclusive, cacheKiB))
    { }
    // Works on a connection opened elsewhere (the program's own, so that
    // both sides share its locks and its cache), which it does not close.
    explicit RawDb(sqlite3 *borrowed) : m_db(borrowed), m_owned(false) { }
    ~RawDb()
    {
        if (m_owned)
            sqlite3_close_v2(m_db);
    }
    RawDb(const RawDb &) = delete;
    RawDb &operator=(const RawDb &) = delete;

    void exec(const char *sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(sql);
    }
    sqlite3 *handle() const { return m_db; }
    [[noreturn]] void fail(const char *what) const
    {
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(m_db));
    }

private:
    sqlite3 *m_db = nullptr;
    bool m_owned = true;
};

class RawStmt
{
public:
    RawStmt(RawDb &db, const char *sql) : m_db(db)
    {
        if (sqlite3_prepare_v2(db.handle(), sql, -1, &m_s, nullptr) != SQLITE_OK)
            db.fail(sql);
    }
    ~RawStmt() { sqlite3_finalize(m_s); }
    RawStmt(const RawStmt &) = delete;
    RawStmt &operator=(const RawStmt &) = delete;

    RawStmt &bind(int i, std::int64_t v)
    {
        sqlite3_bind_int64(m_s, i, v);
        return *this;
    }
    RawStmt &bind(int i, double v)
    {
        sqlite3_bind_double(m_s, i, v);
        return *this;
    }
    // The text is copied: it may be a temporary.
    RawStmt &bind(int i, std::string_view v)
    {
        sqlite3_bind_text(m_s, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    RawStmt &bindNull(int i)
    {
        sqlite3_bind_null(m_s, i);
        return *this;
    }
    // Copies column `c` of the row the other statement stands on.
    RawStmt &bindColumn(int i, sqlite3_stmt *from, int c)
    {
        sqlite3_bind_value(m_s, i, sqlite3_column_value(from, c));
        return *this;
    }
    // A row: true; the end (the statement is then reset): false.
    bool next()
    {
        const int rc = sqlite3_step(m_s);
        if (rc == SQLITE_ROW)
            return true;
        sqlite3_reset(m_s);
        if (rc != SQLITE_DONE)
            m_db.fail(sqlite3_sql(m_s));
        return false;
    }
    // Runs a statement that returns no row; the number of rows changed.
    int run()
    {
        next();
        return sqlite3_changes(m_db.handle());
    }
    void reset() { sqlite3_reset(m_s); }
    std::int64_t int64(int c) const { return sqlite3_column_int64(m_s, c); }
    double real(int c) const { return sqlite3_column_double(m_s, c); }
    std::string_view text(int c) const
    {
        const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(m_s, c));
        return t ? std::string_view(t, size_t(sqlite3_column_bytes(m_s, c))) : std::string_view();
    }
    bool isNull(int c) const { return sqlite3_column_type(m_s, c) == SQLITE_NULL; }
    sqlite3_stmt *handle() const { return m_s; }

private:
    RawDb &m_db;
    sqlite3_stmt *m_s = nullptr;
};

// ucase(x) as the program registers it on its connections (Unicode upper
// case of text, other values unchanged), for a raw side to register on its
// own: sqlite3_create_function_v2(db, name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
// nullptr, rawUcase, nullptr, nullptr, nullptr).
inline void rawUcase(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const QByteArray upper =
        QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])), sqlite3_value_bytes(argv[0]))
            .toUpper()
            .toUtf8();
    sqlite3_result_text(ctx, upper.constData(), int(upper.size()), SQLITE_TRANSIENT);
}

// The text without the spaces, tabs and line ends at either end.
inline std::string_view trimmed(std::string_view t)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!t.empty() && blank(t.front()))
        t.remove_prefix(1);
    while (!t.empty() && blank(t.back()))
        t.remove_suffix(1);
    return t;
}

} // namespace zt::bench

namespace zt::bench {

// The rows of `table` that differ between two databases, compared column by
// column (storage class and value) in rowid order, or with `anyOrder` in the
// order of all their columns (rows whose order nobody reads), plus the rows
// only one of them has: 0 when both sides of a benchmark wrote the same thing.
inline std::int64_t differingRows(sqlite3 *a, sqlite3 *b, const std::string &table, bool anyOrder = false)
{
    std::string sql = "SELECT * FROM \"" + table + "\" ORDER BY rowid";
    RawDb left(a), right(b);
    if (anyOrder) {
        const int columns = sqlite3_column_count(RawStmt(left, sql.c_str()).handle());
        sql.resize(sql.size() - 5);
        for (int c = 1; c <= columns; ++c)
            sql += std::to_string(c) + (c < columns ? "," : "");
    }
    RawStmt x(left, sql.c_str()), y(right, sql.c_str());
    std::int64_t differing = 0;
    for (;;) {
        const bool hasX = x.next(), hasY = y.next();
        if (!hasX && !hasY)
            return differing;
        if (hasX != hasY) {
            ++differing;
            while (hasX ? x.next() : y.next())
                ++differing;
            return differing;
        }
        const int n = sqlite3_column_count(x.handle());
        bool same = n == sqlite3_column_count(y.handle());
        for (int c = 0; same && c < n; ++c) {
            const int type = sqlite3_column_type(x.handle(), c);
            same = type == sqlite3_column_type(y.handle(), c) && (type == SQLITE_NULL || x.text(c) == y.text(c));
        }
        if (!same)
            ++differing;
    }
}

} // namespace zt::bench
