#include "platform/grid/keyed_query_model.h"

#include "platform/grid/cell_editor.h"

#include "platform/db/no_lock_wait.h"
#include "platform/db/statement.h"
#include "platform/ui/wait_cursor.h"

#include <QPointer>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <utility>

namespace zt {

// --- GridRow -----------------------------------------------------------------------

QVariant GridRow::value(const QString &field) const
{
    if (!m_names || !m_values)
        return {};
    const auto it = m_names->constFind(field.toLower());
    if (it == m_names->constEnd() || *it >= m_values->size())
        return {};
    return m_values->at(*it);
}

QString GridRow::text(const QString &field) const
{
    const QVariant v = value(field);
    return v.isNull() ? QString() : v.toString();
}

bool GridRow::flag(const QString &field) const
{
    return value(field).toLongLong() != 0;
}

// --- KeyedQueryModel ---------------------------------------------------------------

namespace {

// Rows kept in memory before the blocks not asked for lately are dropped.
constexpr int kCachedRows = 50 * KeyedQueryModel::kBlockRows;

// The wait before painting's reads when the connection is another's for now.
constexpr int kConnectionBusyMs = 50;

} // namespace

KeyedQueryModel::KeyedQueryModel(QObject *parent) : QAbstractTableModel(parent)
{
    m_readTimer = new QTimer(this);
    m_readTimer->setSingleShot(true);
    connect(m_readTimer, &QTimer::timeout, this, &KeyedQueryModel::readWanted);
    // A block a lock kept out: its read is tried again on its own, a few
    // milliseconds apart (LockRetry), and the rows on show are drawn again
    // only once it gets in.
    m_keptOutTimer = new QTimer(this);
    m_keptOutTimer->setObjectName(QStringLiteral("keptOutRetry"));
    m_keptOutTimer->setSingleShot(true);
    m_keptOutTimer->setTimerType(Qt::PreciseTimer);
    connect(m_keptOutTimer, &QTimer::timeout, this, &KeyedQueryModel::tryKeptOut);
}

void KeyedQueryModel::setErrorHandling(GuardedRunner runner, QString fetchContext, QString writeContext)
{
    m_runner = std::move(runner);
    m_fetchContext = std::move(fetchContext);
    m_writeContext = std::move(writeContext);
}

bool KeyedQueryModel::runGuarded(const QString &context, const std::function<void()> &step) const
{
    if (m_runner)
        return m_runner(context, step);
    try {
        step();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void KeyedQueryModel::setColumns(const QList<GridColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

// The keys of a list in display order and their search columns (see SearchCell).
struct KeyedQueryModel::KeyList
{
    std::vector<qint64> keys;
    std::vector<SearchCell> search;
    QByteArray searchBytes;
    int searchWidth = 0;
    db::ResultSet firstBlock; // the rows of the first screen, read with the keys
};

KeyedQueryModel::~KeyedQueryModel() = default;

void KeyedQueryModel::clear()
{
    settle();
    emptyList();
}

void KeyedQueryModel::emptyList()
{
    beginResetModel();
    m_keys.clear();
    m_search.clear();
    m_searchBytes.clear();
    m_searchWidth = 0;
    m_cache.clear();
    m_blocks.clear();
    m_blockUse.clear();
    m_wanted.clear();
    m_wantedFailed = false;
    m_keptOut = -1;
    m_keptOutTimer->stop();
    endResetModel();
}

void KeyedQueryModel::readKeys(const Source &source, KeyList &into)
{
    db::Statement keys(*source.db, source.keySql);
    keys.bindAll(source.params);
    const int extra = std::max(0, keys.columnCount() - 1);
    into.searchWidth = extra;
    sqlite3_stmt *rows = keys.handle();
    while (keys.next()) {
        into.keys.push_back(keys.int64(0));
        for (int c = 1; c <= extra; ++c) {
            SearchCell cell{};
            cell.type = sqlite3_column_type(rows, c);
            switch (cell.type) {
            case SQLITE_INTEGER: cell.integer = sqlite3_column_int64(rows, c); break;
            case SQLITE_FLOAT: cell.real = sqlite3_column_double(rows, c); break;
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                const char *p = cell.type == SQLITE_TEXT ? reinterpret_cast<const char *>(sqlite3_column_text(rows, c))
                                                         : static_cast<const char *>(sqlite3_column_blob(rows, c));
                const int n = sqlite3_column_bytes(rows, c);
                cell.bytes = {quint32(into.searchBytes.size()), quint32(n)};
                into.searchBytes.append(p, n);
                break;
            }
            default: break;
            }
            into.search.push_back(cell);
        }
    }
}

void KeyedQueryModel::takeKeys(KeyList &list)
{
    m_keys = std::move(list.keys);
    m_search = std::move(list.search);
    m_searchBytes = std::move(list.searchBytes);
    m_searchWidth = list.searchWidth;
}

// Empties the list and its caches for a new source (inside a reset).
void KeyedQueryModel::resetTo(const Source &source)
{
    m_source = source;
    KeyList none;
    takeKeys(none);
    m_cache.clear();
    m_blocks.clear();
    m_blockUse.clear();
    m_wanted.clear();
    m_wantedFailed = false;
    // A block kept out of the list before is no block of this one: the rows
    // of this list ask for theirs as they are drawn.
    m_keptOut = -1;
    m_keptOutTimer->stop();
    m_spacing.reset();
    m_names.clear();
    m_unwritten.clear();
    m_blocksFetched = 0;
}

void KeyedQueryModel::setSource(const Source &source)
{
    settle();
    // Read first, the rows of the first screen with the keys: a read kept
    // out leaves the list as it was.
    KeyList list;
    readKeys(source, list);
    if (!list.keys.empty())
        list.firstBlock = selectBlock(source, list.keys, 0);
    beginResetModel();
    resetTo(source);
    takeKeys(list);
    if (!list.firstBlock.columns.isEmpty())
        storeBlock(0, list.firstBlock);
    endResetModel();
}

void KeyedQueryModel::setSourceInBackground(const Source &source, const QString &context, FollowingWrite then)
{
    settle();
    beginResetModel();
    resetTo(source);
    endResetModel();
    m_readFailed = false;
    m_readingContext = context;
    m_following = std::move(then);
    m_reading = std::make_unique<db::BackgroundRead<KeyList>>(
        *source.db, *this,
        [source](KeyList &list) {
            readKeys(source, list);
            if (!list.keys.empty())
                list.firstBlock = selectBlock(source, list.keys, 0);
        },
        [this] { showRead(); }, m_following.write,
        [this] {
            // Reporting a failure of the write may run the event loop.
            const QPointer<KeyedQueryModel> alive(this);
            settle();
            if (alive)
                emit writeSettled();
        });
}

bool KeyedQueryModel::isReading() const
{
    return m_reading && !m_reading->isShown();
}

bool KeyedQueryModel::isWriting() const
{
    return m_reading && m_following.write && !m_reading->isFinished();
}

// Shows the keys and the first rows of the read in the background (its
// write may still be going on).
void KeyedQueryModel::showRead()
{
    if (!m_reading)
        return;
    std::exception_ptr failure;
    const bool shown = m_reading->show(
        [this](KeyList &list) {
            beginResetModel();
            takeKeys(list);
            if (!list.firstBlock.columns.isEmpty())
                storeBlock(0, list.firstBlock);
            endResetModel();
        },
        [&failure](std::exception_ptr e) { failure = std::move(e); });
    if (failure) {
        // Nothing is written after a failed read: its work is let go before
        // the failure is reported, so that a Retry reads the list anew.
        const FollowingWrite owed = std::exchange(m_following, {});
        m_unwritten.clear();
        m_reading.reset();
        readingFailed(failure, owed.write, false);
    }
    if (shown)
        emit settled();
}

void KeyedQueryModel::readingFailed(std::exception_ptr failure, const std::function<void()> &write, bool listRead)
{
    const Source source = m_source;
    const bool stopping = m_stopping;
    bool reported = false;
    const bool done = runGuarded(m_readingContext, [&] {
        if (!std::exchange(reported, true))
            std::rethrow_exception(failure);
        // Retry: what the reading was to do, done here and now, the write
        // first, as a list read in the foreground has it. A window that is
        // closing reads nothing again.
        if (stopping)
            return;
        if (write)
            write();
        setSource(source);
    });
    m_readFailed = !done && !listRead;
}

void KeyedQueryModel::showUnwritten()
{
    const QHash<qint64, QVariant> stored = std::exchange(m_unwritten, {});
    const auto name = m_names.constFind(m_following.field.toLower());
    if (stored.isEmpty() || name == m_names.constEnd())
        return;
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        if (auto row = m_cache.find(it.key()); row != m_cache.end() && *name < row->size())
            (*row)[*name] = it.value();
    if (!m_keys.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void KeyedQueryModel::stopReading()
{
    if (m_reading)
        m_reading->cutWaits();
    m_stopping = true;
    settle();
    m_stopping = false;
}

void KeyedQueryModel::settle()
{
    std::optional<ui::WaitCursor> hourglass;
    if (m_reading && !m_reading->isFinished())
        hourglass.emplace();
    const bool waited = db::BackgroundRead<KeyList>::settle(
        m_reading, [this] { showRead(); },
        [this](std::exception_ptr failure) {
            // The list read stays; its rows show again what is stored, not
            // what the write would have left.
            showUnwritten();
            const FollowingWrite owed = std::exchange(m_following, {});
            readingFailed(failure, owed.write, true);
        });
    if (waited) {
        m_following = {};
        m_unwritten.clear();
    }
}

void KeyedQueryModel::refetch()
{
    settle();
    // The rows keep showing what they show until their block is read
    // again: a read kept out blanks nothing.
    for (auto it = m_blocks.begin(); it != m_blocks.end(); ++it)
        it.value() = false;
    m_wanted.clear();
    m_wantedFailed = false;
    if (!m_keys.empty() && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

qint64 KeyedQueryModel::key(int row) const
{
    return row >= 0 && row < int(m_keys.size()) ? m_keys[size_t(row)] : 0;
}

int KeyedQueryModel::rowOfKey(qint64 key) const
{
    // A look-up is one pass over the key array, a fraction of a millisecond
    // for the largest lists; the keys are the table's own and so unique.
    const auto it = std::find(m_keys.cbegin(), m_keys.cend(), key);
    return it == m_keys.cend() ? -1 : int(it - m_keys.cbegin());
}

QVariant KeyedQueryModel::searchValue(int row, int column) const
{
    if (row < 0 || row >= int(m_keys.size()) || column < 0 || column >= m_searchWidth)
        return {};
    // Made as the statement's value() makes it.
    const SearchCell &cell = m_search[size_t(row) * size_t(m_searchWidth) + size_t(column)];
    switch (cell.type) {
    case SQLITE_INTEGER: return QVariant(qlonglong(cell.integer));
    case SQLITE_FLOAT: return QVariant(cell.real);
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(m_searchBytes.constData() + cell.bytes.offset, qsizetype(cell.bytes.size)));
    case SQLITE_BLOB: return QVariant(QByteArray(m_searchBytes.constData() + cell.bytes.offset, cell.bytes.size));
    default: return QVariant();
    }
}

int KeyedQueryModel::findFirst(const std::function<bool(int row)> &pred, int from) const
{
    for (int row = std::max(0, from); row < int(m_keys.size()); ++row)
        if (pred(row))
            return row;
    return -1;
}

db::ResultSet KeyedQueryModel::selectBlock(const Source &source, const std::vector<qint64> &keys, int block)
{
    const int first = block * kBlockRows;
    const int last = std::min<int>(int(keys.size()), first + kBlockRows);
    if (first >= last || !source.db)
        return {};
    QStringList marks;
    QVariantList values;
    for (int row = first; row < last; ++row) {
        marks << QStringLiteral("?");
        values << keys[size_t(row)];
    }
    return source.db->select(source.rowSql.arg(marks.join(QLatin1Char(','))), values);
}

void KeyedQueryModel::forgetBlock(int block) const
{
    const int first = block * kBlockRows;
    const int last = std::min<int>(int(m_keys.size()), first + kBlockRows);
    for (int row = first; row < last; ++row)
        m_cache.remove(m_keys[size_t(row)]);
    m_blocks.remove(block);
    m_blockUse.remove(block);
}

void KeyedQueryModel::makeRoom() const
{
    if (m_cache.size() <= kCachedRows)
        return;
    // Blocks asked for in this round of reads or the one before stay: a
    // list measured whole (a column sized to every row) is not read over
    // and over.
    std::vector<std::pair<quint64, int>> old;
    for (auto it = m_blocks.cbegin(); it != m_blocks.cend(); ++it) {
        const quint64 used = m_blockUse.value(it.key());
        if (used + 1 < m_useCount)
            old.emplace_back(used, it.key());
    }
    std::sort(old.begin(), old.end());
    for (const auto &[used, block] : old) {
        if (m_cache.size() <= kCachedRows / 2)
            break;
        forgetBlock(block);
    }
}

void KeyedQueryModel::storeBlock(int block, const db::ResultSet &rows) const
{
    makeRoom();
    // A row gone from the table since an earlier read shows blank.
    forgetBlock(block);
    if (m_names.isEmpty())
        for (int c = 0; c < rows.columns.size(); ++c)
            m_names.insert(rows.columns[c].toLower(), c);
    // A write still going on after the read leaves its field so in every row.
    const int written =
        m_following.write && !m_following.field.isEmpty() ? int(m_names.value(m_following.field.toLower(), -1)) : -1;
    for (QVariantList values : rows.rows) {
        const qint64 key = values.value(0).toLongLong();
        if (written >= 0 && written < values.size()) {
            m_unwritten.insert(key, values[written]);
            values[written] = m_following.value;
        }
        m_cache.insert(key, std::move(values));
    }
    m_blocks.insert(block, true);
    m_blockUse.insert(block, m_useCount);
    ++m_blocksFetched;
}

void KeyedQueryModel::fetchBlock(int block) const
{
    if (!m_source.db)
        return;
    storeBlock(block, selectBlock(m_source, m_keys, block));
}

const QVariantList *KeyedQueryModel::cachedValues(int row) const
{
    const auto it = m_cache.constFind(m_keys[size_t(row)]);
    return it == m_cache.constEnd() ? nullptr : &it.value();
}

const QVariantList *KeyedQueryModel::rowValues(int row) const
{
    if (row < 0 || row >= int(m_keys.size()))
        return nullptr;
    const int block = row / kBlockRows;
    m_blockUse.insert(block, m_useCount);
    if (!m_blocks.value(block, false) && m_source.db && !m_commandAsked) {
        // A round of its own: a long walk by commands drops what it read before.
        m_blockUse.insert(block, ++m_useCount);
        auto *self = const_cast<KeyedQueryModel *>(this);
        if (runGuarded(m_fetchContext, [&] { fetchBlock(block); })) {
            self->blockChanged(block);
        } else {
            // Kept out and reported: the block stays unread, its rows show
            // what they showed, and the rest of this command asks nothing.
            m_commandAsked = true;
            const int level = QThread::currentThread()->loopLevel();
            QTimer::singleShot(0, self, [self, level] { self->endCommandAsk(level); });
        }
    }
    return cachedValues(row);
}

void KeyedQueryModel::endCommandAsk(int level)
{
    // A box or dialog of the same command runs a loop of its own: the
    // command is over only once the loop it ran in is back.
    if (QThread::currentThread()->loopLevel() > level) {
        QTimer::singleShot(50, this, [this, level] { endCommandAsk(level); });
        return;
    }
    m_commandAsked = false;
}

const QVariantList *KeyedQueryModel::shownValues(int row) const
{
    if (row < 0 || row >= int(m_keys.size()))
        return nullptr;
    const int block = row / kBlockRows;
    m_blockUse.insert(block, m_useCount);
    if (!m_blocks.value(block, false) && m_source.db && !m_wantedFailed) {
        m_wanted.insert(block);
        if (!m_readTimer->isActive())
            m_readTimer->start(0);
    }
    return cachedValues(row);
}

void KeyedQueryModel::blockChanged(int block)
{
    const int first = block * kBlockRows;
    const int last = std::min<int>(int(m_keys.size()), first + kBlockRows) - 1;
    if (first <= last && !m_columns.isEmpty())
        emit dataChanged(index(first, 0), index(last, columnCount() - 1));
}

void KeyedQueryModel::readWanted()
{
    if (m_wanted.isEmpty())
        return;
    if (!m_source.db || m_wantedFailed) {
        m_wanted.clear();
        return;
    }
    if (connectionBusy()) {
        m_readTimer->start(kConnectionBusyMs);
        return;
    }
    std::vector<int> blocks(m_wanted.cbegin(), m_wanted.cend());
    m_wanted.clear();
    std::sort(blocks.begin(), blocks.end());
    ++m_useCount;
    for (const int block : blocks)
        m_blockUse.insert(block, m_useCount);
    for (const int block : blocks) {
        if (m_blocks.value(block, false) || block * kBlockRows >= int(m_keys.size()))
            continue; // read meanwhile by a command, or gone with the list
        const std::optional<db::ResultSet> rows = readWithoutWaiting(block);
        if (!rows)
            return;
        storeBlock(block, *rows);
        blockChanged(block);
    }
}

bool KeyedQueryModel::connectionBusy() const
{
    // The connection is a worker's for now (the write after a list read in
    // the background), this thread is inside a transaction of its own (a
    // commit waiting), or a statement of it runs or waits for a lock below
    // (this read would run inside that wait).
    return db::isRunningHere(*m_source.db) || db::isLentToWorker(*m_source.db) || m_source.db->inTransaction();
}

std::optional<db::ResultSet> KeyedQueryModel::readWithoutWaiting(int block)
{
    try {
        const db::NoLockWait noWait(*m_source.db);
        db::ResultSet rows = selectBlock(m_source, m_keys, block);
        m_spacing.reset();
        return rows;
    } catch (const DbError &e) {
        if (e.number() == dberr::Locked) {
            // Another workstation keeps readers out: nothing waits for it,
            // the rows stay as they show and the block is tried again in a
            // moment (the others once it is in).
            keptOut(block);
        } else {
            wantedReadFailed(block, e);
        }
        return std::nullopt;
    }
}

void KeyedQueryModel::keptOut(int block)
{
    m_keptOut = block;
    if (!m_keptOutTimer->isActive())
        m_keptOutTimer->start(m_spacing.nextMs());
}

void KeyedQueryModel::tryKeptOut()
{
    const int block = std::exchange(m_keptOut, -1);
    if (block >= 0 && m_source.db && !m_wantedFailed && !m_blocks.value(block, false)
        && block * kBlockRows < int(m_keys.size())) {
        if (connectionBusy()) {
            m_keptOut = block;
            m_keptOutTimer->start(kConnectionBusyMs);
            return;
        }
        // Only this block's read, and nothing drawn, while the lock keeps it
        // out: a list kept out is not painted again every few milliseconds.
        const std::optional<db::ResultSet> rows = readWithoutWaiting(block);
        if (!rows)
            return;
        m_blockUse.insert(block, ++m_useCount);
        storeBlock(block, *rows);
    }
    // In (or read meanwhile, or gone with the list): the rows on show are
    // drawn again and ask for what they still lack (rows scrolled away
    // meanwhile ask for nothing).
    if (!m_keys.empty() && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void KeyedQueryModel::wantedReadFailed(int block, const DbError &error)
{
    // Set while the failure is reported: reads the box's own loop lets in ask nothing.
    m_wantedFailed = true;
    bool reported = false;
    const bool read = runGuarded(m_fetchContext, [&] {
        if (!std::exchange(reported, true))
            throw error;
        fetchBlock(block);
    });
    if (!read)
        return;
    m_wantedFailed = false;
    blockChanged(block);
    // The other rows on show ask again for what they lack.
    m_keptOutTimer->start(0);
}

void KeyedQueryModel::readRows(int first, int last)
{
    settle();
    last = std::min(last, rowCount() - 1);
    for (int row = std::max(0, first); row <= last; row = (row / kBlockRows + 1) * kBlockRows)
        rowValues(row);
}

QVariant KeyedQueryModel::field(int row, const QString &field) const
{
    const QVariantList *values = rowValues(row);
    return GridRow(&m_names, values).value(field);
}

QVariant KeyedQueryModel::loadedField(int row, const QString &field) const
{
    if (row < 0 || row >= int(m_keys.size()))
        return {};
    const QVariantList *values = cachedValues(row);
    return values ? GridRow(&m_names, values).value(field) : QVariant();
}

QString KeyedQueryModel::cellText(int row, int column) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    return textOf(rowValues(row), column);
}

QString KeyedQueryModel::textOf(const QVariantList *values, int column) const
{
    const GridColumn &c = m_columns[column];
    if (!values)
        return {};
    const GridRow r(&m_names, values);
    if (c.text)
        return c.text(r);
    return c.field.isEmpty() ? QString() : r.text(c.field);
}

bool KeyedQueryModel::ToggleFlag(int row, int column)
{
    settle();
    if (column < 0 || column >= m_columns.size() || !m_columns[column].checkBox || row < 0 || row >= int(m_keys.size()))
        return false;
    const QString f = m_columns[column].field;
    const bool now = !field(row, f).toLongLong();
    m_source.db->execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                             .arg(db::quoteIdent(m_source.table), db::quoteIdent(f), db::quoteIdent(m_source.keyField)),
                         {now, m_keys[size_t(row)]});
    auto it = m_cache.find(m_keys[size_t(row)]);
    const auto name = m_names.constFind(f.toLower());
    if (it != m_cache.end() && name != m_names.constEnd())
        (*it)[*name] = qlonglong(now ? 1 : 0);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    return now;
}

void KeyedQueryModel::setHighlightedColumn(int column)
{
    const int old = m_highlight;
    m_highlight = column;
    if (old >= 0)
        emit headerDataChanged(Qt::Horizontal, old, old);
    if (column >= 0)
        emit headerDataChanged(Qt::Horizontal, column, column);
}

int KeyedQueryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_keys.size());
}

int KeyedQueryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant KeyedQueryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= m_columns.size())
        return {};
    const GridColumn &c = m_columns[index.column()];
    switch (role) {
    case Qt::DisplayRole: return c.checkBox ? QVariant() : QVariant(textOf(shownValues(index.row()), index.column()));
    case Qt::EditRole:
        return c.field.isEmpty() ? QVariant() : QVariant(GridRow(&m_names, shownValues(index.row())).text(c.field));
    case Qt::CheckStateRole: {
        if (!c.checkBox)
            return {};
        // A row not read yet shows no tick rather than one that may be wrong.
        const QVariantList *values = shownValues(index.row());
        if (!values)
            return {};
        return GridRow(&m_names, values).value(c.field).toLongLong() ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::TextAlignmentRole: return int(c.cellAlign | Qt::AlignVCenter);
    case CellTypingLimitRole: return c.typed && c.typingLimit > 0 ? QVariant(c.typingLimit) : QVariant();
    default: return {};
    }
}

QVariant KeyedQueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole: return m_columns[section].caption;
    case Qt::TextAlignmentRole: return int(m_columns[section].headingAlign | Qt::AlignVCenter);
    case Qt::BackgroundRole: return section == m_highlight ? QVariant(QColor(255, 255, 0)) : QVariant();
    default: return {};
    }
}

Qt::ItemFlags KeyedQueryModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() < m_columns.size() && m_columns[index.column()].typed)
        f |= Qt::ItemIsEditable;
    return f;
}

bool KeyedQueryModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() >= m_columns.size()
        || !m_columns[index.column()].typed)
        return false;
    const QString f = m_columns[index.column()].field;
    const qint64 k = key(index.row());
    const bool written = runGuarded(m_writeContext, [&] {
        m_source.db->execute(
            QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                .arg(db::quoteIdent(m_source.table), db::quoteIdent(f), db::quoteIdent(m_source.keyField)),
            {value.toString(), k});
    });
    if (!written)
        return false;
    auto it = m_cache.find(k);
    const auto name = m_names.constFind(f.toLower());
    if (it != m_cache.end() && name != m_names.constEnd())
        (*it)[*name] = value.toString();
    emit dataChanged(index, index);
    return true;
}

} // namespace zt
