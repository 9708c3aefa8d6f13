#pragma once
// A grid model over one table that reads its rows lazily: the ordered keys
// first, then the fields of the rows on screen, a block at a time. Cells
// typed into and check boxes ticked are written back to the table by key.
//
// Painting never reads: data() gives what was read, and a row not read yet
// shows blank while its block is read when the event loop next runs,
// without waiting for another workstation's lock and without a box. A
// block that a lock keeps out stays unread and its read is tried again on
// its own a few milliseconds later, spaced as every try kept out by another
// workstation is (LockRetry); the rows on show are drawn again only once it
// gets in, so they fill in at the first gap the other workstation leaves
// and a list kept out is not painted over and over meanwhile. The reads
// a command makes (field(), cellText()) wait and report as every read of a
// command does, once for the command.
#include "platform/db/background_work.h"
#include "platform/db/database.h"
#include "platform/db/keyed_source.h"
#include "platform/db/lock_retry.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zt {

// One fetched row, read by field name (case-blind).
class GridRow
{
public:
    GridRow(const QHash<QString, int> *names, const QVariantList *values) : m_names(names), m_values(values) { }
    QVariant value(const QString &field) const;
    // The value as text; Null and missing fields as empty text.
    QString text(const QString &field) const;
    bool flag(const QString &field) const;

private:
    const QHash<QString, int> *m_names;
    const QVariantList *m_values;
};

struct GridColumn
{
    QString caption;
    QString field; // the row field shown; empty for a computed (unbound) column
    int widthTwips = 800;
    Qt::Alignment cellAlign = Qt::AlignCenter;
    Qt::Alignment headingAlign = Qt::AlignCenter;
    bool visible = true;
    bool typed = false;    // the user may type into it (written back by key)
    int typingLimit = 0;   // the most characters that may be typed into it (0: no limit)
    bool checkBox = false; // a Yes/No field shown as a tick, changed only by ToggleFlag
    // The shown text; when empty the field's stored text is shown.
    std::function<QString(const GridRow &)> text;
    // For a column of dates or amounts, the widest texts it can show, which
    // its grid widens it for.
    QStringList widest;
};

// A grid model over one table. The key query returns, in the list's order,
// each row's key first and then any columns the browser searches on (names
// for the letter buttons, the account of an athlete); the row query fetches
// the shown fields of a block of keys ("... WHERE key IN (%1)", key first).
// Nothing but the keys is held for rows that never came on screen.
class KeyedQueryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit KeyedQueryModel(QObject *parent = nullptr);
    ~KeyedQueryModel() override;

    // Runs a step that may throw and reports a failure under `context`;
    // returns whether the step finished without an error. A runner whose
    // report offers Retry runs the step again on that answer.
    using GuardedRunner = std::function<bool(const QString &context, const std::function<void()> &step)>;
    // How a failed read of a block of rows (reported under `fetchContext`)
    // and a failed write of a typed cell (under `writeContext`) reach the
    // user, and a failed read begun in the background (see
    // setSourceInBackground). Without it such failures leave the cells empty
    // or unchanged.
    void setErrorHandling(GuardedRunner runner, QString fetchContext, QString writeContext);

    using Source = db::KeyedSource;

    // Replaces the layout (the columns stay whatever the query returns).
    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const { return m_columns; }
    // Runs the key query of `source` and shows its rows. Throws DbError;
    // the rows shown before stay then, with their source: a list is never
    // emptied by a read that did not land.
    void setSource(const Source &source);
    // A write on the list's table that follows its reading on the same
    // thread, and the value it leaves in `field` of every row (clearing the
    // user's ticks). It must not change which rows are listed or their order.
    struct FollowingWrite
    {
        std::function<void()> write;
        QString field;
        QVariant value;
    };
    // As setSource, with the key query and the rows of the first screen read
    // on a thread of its own while this thread goes on: a window maps and
    // paints itself meanwhile, and uses of the connection here wait for the
    // work. The list is empty until the keys are in; they are shown when the
    // event loop next runs, or at once by settle(). `then` runs after the
    // read on that thread: the rows show `then.field` as it leaves it while
    // it goes on. A failure of either is reported under `context`. A failed
    // read leaves the list empty; a failed write leaves it as read, its rows
    // showing `then.field` as stored. Retry in that report runs `then.write`
    // and reads the list again here, as setSource does (unless the reading
    // was stopped for a closing window).
    void setSourceInBackground(const Source &source, const QString &context, FollowingWrite then = {});
    // Shows the rows of a read begun in the background and waits for the
    // write after it, waiting for the read if it has not finished; does
    // nothing when none is running. The other calls that read or write
    // (setSource, clear, refetch, ToggleFlag) settle first.
    // While it waits, the pointer shows the hourglass.
    void settle();
    // Settles a read begun in the background at once, for a window that
    // closes: a wait of its read or write for another connection's lock is
    // cut short, and is reported as that lock's failure.
    void stopReading();
    // True until the rows of a read begun in the background are shown.
    bool isReading() const;
    // True while the write that follows a read begun in the background is
    // still under way (waiting for another workstation, say); what became of
    // it is reported by settle(), which the model runs once it is done, and
    // writeSettled() is emitted then.
    bool isWriting() const;
    // Whether the last read begun in the background failed and was not read
    // again on Retry: the list it was to show is not there. A write after a
    // read that landed does not count: its list is there.
    bool readFailed() const { return m_readFailed; }
    // Shows the rows of a read begun in the background, waiting for the
    // read if it has not finished, but not for the write after it; does
    // nothing when none is running or its rows are shown. A failed read is
    // reported as settle() reports it.
    void showRead();
    // Empties the list.
    void clear();
    // Re-reads the rows' fields (after a write elsewhere); the keys stay.
    // The rows on show keep what they show until their new read lands.
    void refetch();

    qint64 key(int row) const;
    int rowOfKey(qint64 key) const;
    // A search column of the key query (0 is the first after the key).
    QVariant searchValue(int row, int column) const;
    // The first row at or after `from` for which pred holds; -1 when none.
    int findFirst(const std::function<bool(int row)> &pred, int from = 0) const;
    // A field of a row, for a command: its block is read when it was not
    // (or only before a refetch), waiting for another workstation's lock as
    // a command's read does and reporting a failure under the fetch
    // context. After a failure, further reads of the same command (until
    // the event loop runs again) ask nothing and give what is shown.
    QVariant field(int row, const QString &field) const;
    // A field of a row whose block is in memory; never reads (an invalid
    // QVariant when the row's fields were not read).
    QVariant loadedField(int row, const QString &field) const;
    // The text of a cell, read as field() reads.
    QString cellText(int row, int column) const;
    // Reads the rows `first` to `last` (those on screen) now, as field()
    // reads them: the read after a command's own write, which asks once
    // when another workstation keeps it out; the rows stay as shown then.
    void readRows(int first, int last);

    // Writes the inverse of the stored flag of a check-box column's field to
    // the row's table row by key, and shows it. Throws DbError (nothing
    // changes then).
    bool ToggleFlag(int row, int column);

    // The heading shown with a yellow background; -1 for none.
    void setHighlightedColumn(int column);
    int highlightedColumn() const { return m_highlight; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    // The rows of a read begun in the background are shown (or its failure reported).
    void settled();
    // The write that followed a read begun in the background is done and
    // what became of it reported (isWriting() is false from here).
    void writeSettled();

public:
    // Rows read per block, and the blocks read since the last setSource (for tests of laziness).
    static constexpr int kBlockRows = 64;
    int blocksFetched() const { return m_blocksFetched; }

private:
    struct KeyList;
    static void readKeys(const Source &source, KeyList &into);
    void takeKeys(KeyList &list);
    void resetTo(const Source &source);
    bool runGuarded(const QString &context, const std::function<void()> &step) const;
    // A row's values for a command, its block read first when needed (see field()).
    const QVariantList *rowValues(int row) const;
    // A row's values as read so far, for painting: never reads; a block not
    // read (or read before a refetch) is asked for, to be read by readWanted().
    const QVariantList *shownValues(int row) const;
    const QVariantList *cachedValues(int row) const;
    QString textOf(const QVariantList *values, int column) const;
    void fetchBlock(int block) const;
    // Reads the blocks that painting asked for, none of them waiting for a lock.
    void readWanted();
    // The connection is another's for now (a worker's, a transaction's):
    // painting's reads come a moment later.
    bool connectionBusy() const;
    // Another workstation's lock kept `block` out: its read is tried again
    // on its own a moment later.
    // A block's read that waits for no lock: its rows, or nothing when
    // another workstation kept it out (tried again later) or it failed
    // (reported).
    std::optional<db::ResultSet> readWithoutWaiting(int block);
    void keptOut(int block);
    // Tries the read of the block kept out again; once it gets in, the rows
    // on show are drawn again and ask for what they still lack.
    void tryKeptOut();
    // Reports a read of the blocks painting asked for that failed other
    // than by a lock; Retry reads it again.
    void wantedReadFailed(int block, const DbError &error);
    // The rows of `block` have changed on show.
    void blockChanged(int block);
    // Drops the rows of the blocks not used lately when the cache is full.
    void makeRoom() const;
    void forgetBlock(int block) const;
    // Lets commands ask again once the event loop is back at `level`.
    void endCommandAsk(int level);
    // Reports the failure of the read begun in the background (or, when
    // `listRead`, of the write after it), once its work is let go; Retry
    // runs `write` and reads the list again.
    void readingFailed(std::exception_ptr failure, const std::function<void()> &write, bool listRead);
    // The rows shown with the value of a write still going on get back what
    // is stored (the write did not land).
    void showUnwritten();
    static db::ResultSet selectBlock(const Source &source, const std::vector<qint64> &keys, int block);
    void storeBlock(int block, const db::ResultSet &rows) const;
    void emptyList();
    bool m_readFailed = false;

    QList<GridColumn> m_columns;
    Source m_source;
    // A search column's value as the key query gave it: a number where it
    // lies, a text or blob as its bytes in m_searchBytes.
    struct SearchCell
    {
        union
        {
            qint64 integer;
            double real;
            struct
            {
                quint32 offset;
                quint32 size;
            } bytes;
        };
        int type; // the engine's storage class
    };
    // The keys in display order and their search columns, row after row
    // (m_searchWidth cells a row), in flat arrays: a list of many thousand
    // rows is read without an allocation or a hash entry per row, and a
    // search value becomes a QVariant only when it is asked for.
    std::vector<qint64> m_keys;
    std::vector<SearchCell> m_search;
    QByteArray m_searchBytes;
    int m_searchWidth = 0;
    mutable QHash<QString, int> m_names;
    mutable QHash<qint64, QVariantList> m_cache;
    // The blocks whose rows are in m_cache: true when read since the last
    // refetch, false when they show what an earlier read gave.
    mutable QHash<int, bool> m_blocks;
    // When each block was last asked for (a count of the reads of wanted blocks).
    mutable QHash<int, quint64> m_blockUse;
    mutable quint64 m_useCount = 0;
    mutable int m_blocksFetched = 0;
    // The blocks painting asked for, to be read when the event loop runs.
    mutable QSet<int> m_wanted;
    QTimer *m_readTimer = nullptr;
    // Tries again the read of the block a lock kept out (m_keptOut, -1 for
    // none), then has the rows on show ask again for what they lack.
    QTimer *m_keptOutTimer = nullptr;
    int m_keptOut = -1;
    // The spacing of those tries, started over once a read gets in.
    db::LockRetry m_spacing;
    // A read of the wanted blocks failed other than by a lock and was not
    // read again on Retry: painting asks for nothing until the list is read
    // or refetched again, so that the failure is reported once.
    bool m_wantedFailed = false;
    // A read of a command failed and was reported: the command's further
    // reads ask nothing (cleared when the event loop is back at the level
    // it was then).
    mutable bool m_commandAsked = false;
    int m_highlight = -1;
    GuardedRunner m_runner;
    QString m_fetchContext;
    QString m_writeContext;
    std::unique_ptr<db::BackgroundRead<KeyList>> m_reading;
    QString m_readingContext; // where its failure is reported
    FollowingWrite m_following;
    // The stored value of m_following.field of each row shown with the
    // write's value instead, by key.
    mutable QHash<qint64, QVariant> m_unwritten;
    bool m_stopping = false; // the reading is settled for a closing window
};

} // namespace zt
