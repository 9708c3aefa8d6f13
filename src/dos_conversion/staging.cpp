#include "staging.h"

#include "dos_conversion/dbase_table.h"
#include "dos_conversion/mem_file.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <cstring>

namespace zt::dos {

namespace {

// Binds the commonest values straight from the table's bytes, exactly as
// the decoded value would be bound: blank fields as Null, plain ASCII text
// without its trailing blanks, numbers, and eight-digit dates as their stored
// text. Gives false for everything else (text with DOS characters beyond
// ASCII, memos, logical fields, odd dates), which the caller binds decoded.
// The text is bound in place: the table's bytes outlive the statement's run.
bool bindPlainly(sqlite3_stmt *s, int position, char type, QByteArrayView raw)
{
    qsizetype end = raw.size();
    while (end > 0 && (raw[end - 1] == ' ' || raw[end - 1] == '\0'))
        --end;
    if (end == 0)
        return sqlite3_bind_null(s, position) == SQLITE_OK;
    switch (type) {
    case 'C':
        for (qsizetype i = 0; i < end; ++i)
            if (quint8(raw[i]) >= 0x80)
                return false;
        return sqlite3_bind_text(s, position, raw.data(), int(end), SQLITE_STATIC) == SQLITE_OK;
    case 'N':
    case 'F': {
        bool ok = false;
        const double v = raw.trimmed().toDouble(&ok);
        return (ok ? sqlite3_bind_double(s, position, v) : sqlite3_bind_null(s, position)) == SQLITE_OK;
    }
    case 'D': {
        const QDate d = DbfTable::eightDigitDate(raw.trimmed());
        if (!d.isValid() || d.year() < 100) // the rest, and the refusal of early years, as bound decoded
            return false;
        const QByteArrayView digits = raw.trimmed();
        char text[] = "YYYY-MM-DD 00:00:00";
        std::memcpy(text, digits.data(), 4);
        std::memcpy(text + 5, digits.data() + 4, 2);
        std::memcpy(text + 8, digits.data() + 6, 2);
        return sqlite3_bind_text(s, position, text, 19, SQLITE_TRANSIENT) == SQLITE_OK;
    }
    default: return false;
    }
}

} // namespace

const QStringList &DosTableNames()
{
    static const QStringList names = {
        QStringLiteral("FAMILY"),   QStringLiteral("SWIMMER"),  QStringLiteral("SCOMMENT"), QStringLiteral("TRANS"),
        QStringLiteral("TRAN87ON"), QStringLiteral("TRANEDIT"), QStringLiteral("GROUP"),    QStringLiteral("PAYRATE"),
        QStringLiteral("CHARCODE"), QStringLiteral("DESLIST"),  QStringLiteral("CKACCT"),   QStringLiteral("CKTRAN"),
        QStringLiteral("CKCAT"),    QStringLiteral("CKMEM"),    QStringLiteral("CKSCATS"),  QStringLiteral("CKSUBS"),
        QStringLiteral("CKEMP"),    QStringLiteral("CKPAY"),
    };
    return names;
}

bool IsCheckbookTable(const QString &name)
{
    return name.toUpper().startsWith(QLatin1String("CK"));
}

bool IsVitalTable(const QString &name)
{
    const QString n = name.toUpper();
    return n == QLatin1String("FAMILY") || n == QLatin1String("SWIMMER") || n == QLatin1String("TRANS")
        || n == QLatin1String("TRAN87ON");
}

QStringList DosTablesIn(const QString &folder, bool checkbookOnly)
{
    QStringList found;
    for (const QString &name : DosTableNames()) {
        if (checkbookOnly && !IsCheckbookTable(name))
            continue;
        if (!findFileNoCase(folder, name + QStringLiteral(".DBF")).isEmpty())
            found.append(name);
    }
    return found;
}

StagingDatabase::StagingDatabase(const QString &path) : m_path(path)
{
    for (const char *suffix : {"", "-journal", ".lck"})
        QFile::remove(path + QLatin1String(suffix));
    m_db = std::make_unique<db::Database>(db::Database::create(path));
    // A scratch file: made again by every run, so it needs no journal.
    m_db->executeScript(QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"));
    // The steps read each account's rows through the indexes, from all over
    // the tables: a cache as large as the club's keeps a large club's
    // staged tables in memory instead of reading their pages again and again.
    m_db->setPageCache(db::ClubPageCacheKiB);
}

StagingDatabase::~StagingDatabase() = default;

void StagingDatabase::discard()
{
    if (m_db)
        m_db->close();
    m_db.reset();
    for (const char *suffix : {"", "-journal", ".lck"})
        QFile::remove(m_path + QLatin1String(suffix));
}

bool StagingDatabase::hasTable(const QString &table)
{
    return m_db->hasTable(table);
}

int StagingDatabase::importTable(const QString &folder, const QString &table)
{
    const QString name = table.toUpper();
    const QString file = findFileNoCase(folder, name + QStringLiteral(".DBF"));
    if (file.isEmpty())
        throw FileError(dberr::FileNotFound, QStringLiteral("File not found"),
                        QDir(folder).filePath(name + QStringLiteral(".DBF")));
    DbfTable dbf(file);

    QStringList columns, marks;
    for (const DbfField &f : dbf.fields()) {
        QString type = QStringLiteral("TEXT");
        if (f.type == 'N' || f.type == 'F')
            type = QStringLiteral("REAL");
        else if (f.type == 'D')
            type = QStringLiteral("DATE");
        columns << db::quoteIdent(f.name) + QLatin1Char(' ') + type;
        marks << QStringLiteral("?");
    }
    if (m_db->hasTable(name))
        m_db->execute(QStringLiteral("DROP TABLE %1").arg(db::quoteIdent(name)));
    int rows = 0;
    try {
        db::Transaction tx(*m_db);
        m_db->execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(db::quoteIdent(name), columns.join(u", ")));
        db::Statement insert(*m_db,
                             QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(db::quoteIdent(name), marks.join(u", ")));
        const QList<DbfField> &fields = dbf.fields();
        sqlite3_stmt *handle = insert.handle();
        while (dbf.nextRecord()) {
            for (int i = 0; i < fields.size(); ++i)
                if (!bindPlainly(handle, i + 1, fields[i].type, dbf.rawField(i)))
                    insert.bind(i + 1, dbf.value(i));
            insert.execute();
            ++rows;
        }
        tx.commit();
    } catch (...) {
        if (!m_db->inTransaction() && m_db->hasTable(name))
            m_db->execute(QStringLiteral("DROP TABLE %1").arg(db::quoteIdent(name)));
        throw;
    }
    return rows;
}

void StagingDatabase::addIndex(const QString &table, const QString &name, const QStringList &fields)
{
    QStringList quoted;
    for (const QString &f : fields)
        quoted << db::quoteIdent(f);
    m_db->execute(QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                      .arg(db::quoteIdent(table.toUpper() + QLatin1Char('_') + name), db::quoteIdent(table.toUpper()),
                           quoted.join(u", ")));
}

void StagingDatabase::addMissingField(const QString &table, const QString &field)
{
    const db::ResultSet info =
        m_db->select(QStringLiteral("PRAGMA table_info(%1)").arg(db::quoteIdent(table.toUpper())));
    if (info.isEmpty())
        throw DbError(dberr::NoSuchTable, QStringLiteral("The table %1 is missing.").arg(table.toUpper()));
    for (int r = 0; r < info.size(); ++r)
        if (info.value(r, QStringLiteral("name")).toString().compare(field, Qt::CaseInsensitive) == 0)
            return;
    m_db->execute(
        QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(db::quoteIdent(table.toUpper()), db::quoteIdent(field)));
}

} // namespace zt::dos
