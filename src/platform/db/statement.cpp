#include "platform/db/statement.h"

#include "platform/db/connection_gate.h"
#include "platform/db/sqlite_support.h"

#include <QStringEncoder>

#include <cstring>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace zt::db {

namespace {

// The number written by `count` ASCII digits from `from`, or -1 when any of
// them is not a digit.
template <class Char> int digits(const Char *s, int from, int count)
{
    int v = 0;
    for (int i = from; i < from + count; ++i) {
        const auto c = char16_t(s[i]);
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + int(c - u'0');
    }
    return v;
}

// "YYYY-MM-DD" with an optional " HH:MM:SS" (or "T" between the parts),
// read straight from the digits: the stored values are calendar dates and
// times of day, so no time zone is consulted.
template <class Char> StoredDateParts parseStoredParts(const Char *s, qsizetype size)
{
    if (size < 10 || s[4] != Char('-') || s[7] != Char('-'))
        return {};
    // A year that is not four digits would come back as -1, which QDate
    // takes for a valid year before Christ.
    const int year = digits(s, 0, 4);
    const int month = digits(s, 5, 2);
    const int day = digits(s, 8, 2);
    if (year <= 0 || !QDate::isValid(year, month, day))
        return {};
    StoredDateParts parts{year, month, day, 0, 0, 0, true};
    if (size >= 19) {
        parts.hour = digits(s, 11, 2);
        parts.minute = digits(s, 14, 2);
        parts.second = digits(s, 17, 2);
        if (!QTime::isValid(parts.hour, parts.minute, parts.second))
            return {};
    } else if (size != 10) {
        return {};
    }
    return parts;
}

template <class Char> StoredDate parseStored(const Char *s, qsizetype size)
{
    const StoredDateParts p = parseStoredParts(s, size);
    if (!p.valid)
        return {};
    return {QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second)};
}

} // namespace

StoredDate storedDateFromText(QStringView text)
{
    return parseStored(text.utf16(), text.size());
}

StoredDate storedDateFromText(QByteArrayView text)
{
    return parseStored(text.data(), text.size());
}

StoredDateParts storedDatePartsFromText(QByteArrayView text)
{
    return parseStoredParts(text.data(), text.size());
}

QDate dateFromText(QStringView text)
{
    return storedDateFromText(text).date;
}

QString dateToText(const QDate &date)
{
    if (!date.isValid())
        return {};
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

QString dateTimeToText(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return {};
    return dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime dateTimeFromText(const QString &text)
{
    const StoredDate stored = storedDateFromText(text);
    return stored.isValid() ? QDateTime(stored.date, stored.time) : QDateTime();
}

struct Statement::Impl
{
    sqlite3 *db = nullptr;
    // The connection's gate, passed before each use of the statement (see BackgroundWork).
    const detail::ConnectionGate *gate = nullptr;
    sqlite3_stmt *stmt = nullptr;
    bool onRow = false;
    // A run of it (execute(), next()) is on the stack.
    bool running = false;
    // The statement was destroyed while its run was still on the stack
    // (from a loop nested in the run's wait): the run finalizes it as it ends.
    bool orphaned = false;
    QString sql;
    // The UTF-8 of the text bound to each parameter, kept while it is bound:
    // the engine reads it in place instead of copying it. Each parameter's
    // buffer is written over by its next text, so a statement run row after
    // row allocates no text of its own.
    struct TextSlot
    {
        std::unique_ptr<char[]> bytes;
        size_t capacity = 0;
    };
    std::vector<TextSlot> texts;
    QStringEncoder utf8{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};

    ~Impl()
    {
        if (stmt) {
            gate->pass();
            sqlite3_finalize(stmt);
        }
    }

    [[noreturn]] void fail(int rc) const { detail::throwError(db, rc); }

    // What would change the statement while its run is under way below (a
    // loop nested in the run's wait) is refused as the connection refuses
    // every use from there.
    void refuseWhileRunning() const
    {
        if (running)
            throw detail::lockedError(sqlite3_stmt_readonly(stmt) ? detail::LockedWork::Read
                                                                  : detail::LockedWork::Save);
    }

    // Marks a run of the statement for its life; the last use of a
    // statement destroyed meanwhile.
    struct Run
    {
        explicit Run(Impl &of) : impl(of) { impl.running = true; }
        ~Run()
        {
            impl.running = false;
            if (impl.orphaned)
                delete &impl;
        }
        Run(const Run &) = delete;
        Run &operator=(const Run &) = delete;
        Impl &impl;
    };

    void check(int rc) const
    {
        if (rc != SQLITE_OK)
            fail(rc);
    }

    void requireRow() const
    {
        if (!onRow)
            throw DbError(dberr::NoCurrentRecord, QStringLiteral("No current record."));
    }

    int checkedColumn(int column) const
    {
        requireRow();
        if (column < 0 || column >= sqlite3_column_count(stmt))
            throw DbError(dberr::NoSuchItem,
                          QStringLiteral("Item not found in this collection (column %1).").arg(column));
        return column;
    }
};

Statement::Statement(Database &db, const QString &sql) : d(std::make_unique<Impl>())
{
    d->db = db.handle();
    d->gate = db.gate().get();
    d->sql = sql;
    if (!d->db)
        throw DbError(dberr::General, QStringLiteral("The database is closed."));
    const QByteArray utf8 = sql.toUtf8();
    const char *tail = nullptr;
    const int rc =
        sqlite3_prepare_v3(d->db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &d->stmt, &tail);
    if (rc != SQLITE_OK)
        detail::throwError(d->db, rc);
    if (!d->stmt)
        throw DbError(dberr::SyntaxError, QStringLiteral("Empty SQL statement."));
    if (tail && QByteArray(tail).trimmed().size() > 0 && QByteArray(tail).trimmed() != ";")
        throw DbError(dberr::CharactersAfterEnd, QStringLiteral("Characters found after end of SQL statement."));
}

Statement::~Statement()
{
    // A statement whose run is under way below is never freed under it.
    if (d && d->running) {
        d->orphaned = true;
        (void)d.release();
    }
}

Statement::Statement(Statement &&) noexcept = default;
Statement &Statement::operator=(Statement &&other) noexcept
{
    if (this != &other) {
        if (d && d->running) {
            d->orphaned = true;
            (void)d.release();
        }
        d = std::move(other.d);
    }
    return *this;
}

sqlite3_stmt *Statement::handle() const
{
    return d->stmt;
}

Statement &Statement::bind(int position, const QVariant &value)
{
    d->gate->pass();
    d->refuseWhileRunning();
    if (d->onRow)
        reset();
    sqlite3_stmt *s = d->stmt;
    int rc = SQLITE_OK;
    if (position < 1 || position > sqlite3_bind_parameter_count(s))
        throw DbError(dberr::NoSuchItem, QStringLiteral("No parameter %1 in: %2").arg(position).arg(d->sql));
    // Null is an invalid variant, a variant marked null, or a null pointer
    // (QVariant::isNull()), read here without a call for the common types.
    const QMetaType meta = value.data_ptr().type();
    const int type = meta.id();
    if (!meta.isValid() || value.data_ptr().is_null || ((meta.flags() & QMetaType::IsPointer) && value.isNull())) {
        rc = sqlite3_bind_null(s, position);
    } else if (type == qMetaTypeId<zt::Money>()) {
        rc = sqlite3_bind_int64(s, position, value.value<zt::Money>().raw());
    } else {
        switch (type) {
        case QMetaType::Bool: rc = sqlite3_bind_int(s, position, value.toBool() ? 1 : 0); break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULong:
        case QMetaType::ULongLong: rc = sqlite3_bind_int64(s, position, value.toLongLong()); break;
        case QMetaType::Double:
        case QMetaType::Float: rc = sqlite3_bind_double(s, position, value.toDouble()); break;
        case QMetaType::QDate:
        case QMetaType::QDateTime: {
            // Formatted by hand: this runs once per date in every bulk insert.
            QDate date;
            QTime time(0, 0);
            if (type == QMetaType::QDate) {
                date = value.toDate();
            } else {
                const QDateTime dt = value.toDateTime();
                if (dt.isValid()) {
                    date = dt.date();
                    time = dt.time();
                }
            }
            if (!date.isValid()) {
                rc = sqlite3_bind_null(s, position);
            } else if (date.year() < 100 || date.year() > 9999) {
                throw DbError(dberr::ValidationRule,
                              QStringLiteral("The date %1 is out of range.").arg(date.toString(Qt::ISODate)));
            } else {
                // "YYYY-MM-DD HH:MM:SS", digit by digit (a printf costs more
                // than the rest of the bind).
                int y = 0, m = 0, dd = 0;
                date.getDate(&y, &m, &dd);
                char buf[20];
                const auto two = [&buf](int at, int v) {
                    buf[at] = char('0' + v / 10);
                    buf[at + 1] = char('0' + v % 10);
                };
                two(0, y / 100);
                two(2, y % 100);
                buf[4] = '-';
                two(5, m);
                buf[7] = '-';
                two(8, dd);
                buf[10] = ' ';
                two(11, time.hour());
                buf[13] = ':';
                two(14, time.minute());
                buf[16] = ':';
                two(17, time.second());
                rc = sqlite3_bind_text(s, position, buf, 19, SQLITE_TRANSIENT);
            }
            break;
        }
        case QMetaType::QByteArray: {
            const QByteArray b = value.toByteArray();
            rc = sqlite3_bind_blob(s, position, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            // Text, and anything else in its text form. An empty (even a null)
            // QString inside a valid variant is empty text, never Null.
            // The UTF-8 stays with the statement until the parameter is
            // bound again, so the engine takes it without a copy; with its
            // terminator (no NUL inside, the length left to the engine), a
            // CHECK or a function that reads it as text copies it neither.
            if (type == QMetaType::QString && static_cast<const QString *>(value.constData())->isEmpty()) {
                rc = sqlite3_bind_text(s, position, "", -1, SQLITE_STATIC);
                break;
            }
            QString converted;
            const QString *text = nullptr;
            if (type == QMetaType::QString) {
                text = static_cast<const QString *>(value.constData());
            } else {
                converted = value.toString();
                text = &converted;
            }
            if (d->texts.size() < size_t(position))
                d->texts.resize(size_t(sqlite3_bind_parameter_count(s)));
            Impl::TextSlot &t = d->texts[size_t(position - 1)];
            const qsizetype n = text->size();
            const size_t need = size_t(d->utf8.requiredSpace(n)) + 1;
            if (t.capacity < need) {
                t.bytes.reset(new char[need]);
                t.capacity = need;
            }
            char *out = t.bytes.get();
            // ASCII (most stored text) is copied a byte per character; the
            // encoder takes the rest from the first other character on.
            const auto *in = reinterpret_cast<const char16_t *>(text->utf16());
            qsizetype ascii = 0;
            bool nul = false;
            for (; ascii < n && in[ascii] < 0x80; ++ascii) {
                nul |= in[ascii] == 0;
                out[ascii] = char(in[ascii]);
            }
            qsizetype size = ascii;
            if (ascii < n) {
                size = d->utf8.appendToBuffer(out + ascii, QStringView(in + ascii, n - ascii)) - out;
                nul = nul || std::memchr(out + ascii, 0, size_t(size - ascii));
            }
            out[size] = '\0';
            if (size == 0) {
                rc = sqlite3_bind_text(s, position, "", -1, SQLITE_STATIC);
                break;
            }
            if (nul) {
                rc = sqlite3_bind_text(s, position, out, int(size), SQLITE_TRANSIENT);
                break;
            }
            rc = sqlite3_bind_text(s, position, out, -1, SQLITE_STATIC);
            break;
        }
        }
    }
    d->check(rc);
    return *this;
}

Statement &Statement::bind(const QString &name, const QVariant &value)
{
    QByteArray key = name.toUtf8();
    if (!key.startsWith(':') && !key.startsWith('@') && !key.startsWith('$'))
        key.prepend(':');
    const int position = sqlite3_bind_parameter_index(d->stmt, key.constData());
    if (position == 0)
        throw DbError(dberr::NoSuchItem, QStringLiteral("No parameter %1 in: %2").arg(name, d->sql));
    return bind(position, value);
}

Statement &Statement::bindAll(const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
    return *this;
}

void Statement::clearBindings()
{
    d->gate->pass();
    d->refuseWhileRunning();
    if (d->onRow)
        reset();
    sqlite3_clear_bindings(d->stmt);
    d->texts.clear();
}

namespace {
// One step; a busy step is reset, ready to be tried again.
int stepOnce(sqlite3_stmt *stmt)
{
    const int rc = sqlite3_step(stmt);
    if ((rc & 0xff) == SQLITE_BUSY)
        sqlite3_reset(stmt);
    return rc;
}
} // namespace

int Statement::execute()
{
    d->gate->pass();
    if (d->onRow)
        reset();
    // Whatever a wait below lets run cannot free it (see ~Statement).
    Impl &s = *d;
    const detail::RunOfConnection run(
        *s.gate, sqlite3_stmt_readonly(s.stmt) ? detail::LockedWork::Read : detail::LockedWork::Save);
    const Impl::Run running(s);
    // A write of its own, outside a transaction, waits for another
    // workstation's lock where the program can show that it waits. (A read
    // waits inside the engine: reads run while windows paint and lay out,
    // where no other event may be let in.)
    const bool ownWrite = sqlite3_get_autocommit(s.db) && !sqlite3_stmt_readonly(s.stmt);
    const int rc = ownWrite ? detail::waitOutLocks(
                       s.db, [&s](int step) { return s.gate->pause(step); }, [&s] { return stepOnce(s.stmt); })
                            : sqlite3_step(s.stmt);
    if (rc == SQLITE_ROW) {
        sqlite3_reset(s.stmt);
        throw DbError(dberr::ReturnsRows, QStringLiteral("The statement returns rows: %1").arg(s.sql));
    }
    if (rc != SQLITE_DONE) {
        sqlite3_reset(s.stmt);
        // A statement of its own, outside a transaction, that another
        // workstation's lock kept out was rolled back whole: a write that
        // got as far as reading saved nothing; one kept from reading too,
        // or a read, read nothing.
        if ((rc & 0xff) == SQLITE_BUSY && sqlite3_get_autocommit(s.db))
            throw detail::lockedError(!sqlite3_stmt_readonly(s.stmt) && detail::canReadNow(s.db)
                                          ? detail::LockedWork::Save
                                          : detail::LockedWork::Read);
        s.fail(rc);
    }
    const int changed = sqlite3_changes(s.db);
    sqlite3_reset(s.stmt);
    // A write of its own has landed with its last step.
    if (ownWrite)
        s.gate->noteLanded();
    return changed;
}

bool Statement::next()
{
    d->gate->pass();
    Impl &s = *d;
    const detail::RunOfConnection run(
        *s.gate, sqlite3_stmt_readonly(s.stmt) ? detail::LockedWork::Read : detail::LockedWork::Save);
    const Impl::Run running(s);
    // The first step of a statement outside a transaction takes the read
    // lock, and so does the first of a read transaction begun but holding
    // no lock yet: kept out there, nothing was read.
    const bool firstOwnStep = !sqlite3_stmt_busy(s.stmt)
        && (sqlite3_get_autocommit(s.db) || sqlite3_txn_state(s.db, nullptr) == SQLITE_TXN_NONE);
    const int rc = sqlite3_step(s.stmt);
    if (rc == SQLITE_ROW) {
        s.onRow = true;
        return true;
    }
    s.onRow = false;
    sqlite3_reset(s.stmt);
    if (rc != SQLITE_DONE) {
        if (firstOwnStep && (rc & 0xff) == SQLITE_BUSY
            && (sqlite3_get_autocommit(s.db) || sqlite3_txn_state(s.db, nullptr) == SQLITE_TXN_NONE))
            throw detail::lockedError(sqlite3_stmt_readonly(s.stmt) || !detail::canReadNow(s.db)
                                          ? detail::LockedWork::Read
                                          : detail::LockedWork::Save);
        s.fail(rc);
    }
    return false;
}

void Statement::reset()
{
    d->gate->pass();
    // The run under way below ends by itself.
    if (d->running)
        return;
    d->onRow = false;
    sqlite3_reset(d->stmt);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(d->stmt);
}

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(d->stmt, column));
}

int Statement::columnIndex(const QString &name) const
{
    const int n = sqlite3_column_count(d->stmt);
    for (int c = 0; c < n; ++c)
        if (QString::fromUtf8(sqlite3_column_name(d->stmt, c)).compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

QVariant Statement::value(int column) const
{
    d->checkedColumn(column);
    sqlite3_stmt *s = d->stmt;
    switch (sqlite3_column_type(s, column)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(s, column)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(s, column));
    case SQLITE_TEXT: {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(s, column));
        return QVariant(QString::fromUtf8(p, sqlite3_column_bytes(s, column)));
    }
    case SQLITE_BLOB: {
        const auto *p = static_cast<const char *>(sqlite3_column_blob(s, column));
        return QVariant(QByteArray(p, sqlite3_column_bytes(s, column)));
    }
    default: return QVariant();
    }
}

QVariant Statement::value(const QString &column) const
{
    const int c = columnIndex(column);
    if (c < 0)
        throw DbError(dberr::NoSuchItem, QStringLiteral("Item not found in this collection: %1").arg(column));
    return value(c);
}

bool Statement::isNull(int column) const
{
    d->checkedColumn(column);
    return sqlite3_column_type(d->stmt, column) == SQLITE_NULL;
}

QString Statement::text(int column) const
{
    d->checkedColumn(column);
    if (sqlite3_column_type(d->stmt, column) == SQLITE_NULL)
        return QString();
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(d->stmt, column));
    return QString::fromUtf8(p, sqlite3_column_bytes(d->stmt, column));
}

qint64 Statement::int64(int column) const
{
    d->checkedColumn(column);
    return sqlite3_column_int64(d->stmt, column);
}

double Statement::real(int column) const
{
    d->checkedColumn(column);
    return sqlite3_column_double(d->stmt, column);
}

Money Statement::money(int column) const
{
    d->checkedColumn(column);
    if (sqlite3_column_type(d->stmt, column) == SQLITE_FLOAT)
        return Money::fromDouble(sqlite3_column_double(d->stmt, column) / double(Money::Scale));
    return Money::fromRaw(sqlite3_column_int64(d->stmt, column));
}

bool Statement::boolean(int column) const
{
    d->checkedColumn(column);
    return sqlite3_column_int64(d->stmt, column) != 0;
}

QDate Statement::date(int column) const
{
    return storedDate(column).date;
}

QDateTime Statement::dateTime(int column) const
{
    const StoredDate stored = storedDate(column);
    return stored.isValid() ? QDateTime(stored.date, stored.time) : QDateTime();
}

StoredDate Statement::storedDate(int column) const
{
    d->checkedColumn(column);
    if (sqlite3_column_type(d->stmt, column) != SQLITE_TEXT)
        return {};
    // Read from SQLite's own UTF-8 bytes: a date is ASCII, and no QString is made.
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(d->stmt, column));
    return parseStored(p, sqlite3_column_bytes(d->stmt, column));
}

} // namespace zt::db
