#pragma once
// A plain connection of the sqlite3 library to a club file: another
// workstation's writes, made with none of the program's own layers.
#include <QString>

#include <sqlite3.h>

namespace zt::test {

class PlainConnection
{
public:
    explicit PlainConnection(const QString &path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(m_db);
            m_db = nullptr;
            return;
        }
        sqlite3_busy_timeout(m_db, 5000);
    }
    ~PlainConnection() { sqlite3_close(m_db); }
    PlainConnection(const PlainConnection &) = delete;
    PlainConnection &operator=(const PlainConnection &) = delete;

    bool isOpen() const { return m_db != nullptr; }
    // Runs the statements; the engine's error text, empty when they ran.
    QString run(const char *sql) const
    {
        char *error = nullptr;
        const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &error);
        const QString text = QString::fromUtf8(error ? error : "");
        sqlite3_free(error);
        return rc == SQLITE_OK ? QString() : text;
    }

private:
    sqlite3 *m_db = nullptr;
};

} // namespace zt::test
