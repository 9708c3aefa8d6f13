#pragma once
// The list of the billing window: the club's accounts or athletes that pass
// the window's activity and facility choice, with the user's own tick
// column. A tick is written to the club database the moment it is toggled.
//
// Two layouts: the account layout (14 columns) for the account tabs and the
// athlete layout (17 columns) for the athlete tab. Column 0 is an empty
// resting column, column 1 "Select" shows the user's tick; "Inact" shows the
// stored inactive flag and is never changed here. The header of the column
// that ordered the list last is marked until the layout is rebuilt.
#include "billing/billing_runs.h"

#include "platform/db/background_work.h"
#include "platform/db/money.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QHash>
#include <QVariantList>

#include <exception>
#include <functional>
#include <future>
#include <memory>

namespace zt::db {
class Database;
}

namespace zt::billing {

class BillingListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit BillingListModel(QObject *parent = nullptr);
    ~BillingListModel() override;

    static constexpr int kSelectColumn = 1;
    // The account layout's five balance columns start here.
    static constexpr int kFirstBalanceColumn = 8;
    static constexpr int kLastNameColumn = 3;
    static constexpr int kFirstNameColumn = 4;
    // The shown text of a name column (kLastNameColumn, kFirstNameColumn)
    // of `row`, made without the rest of its row; empty for other columns.
    QString shownName(int row, int column) const;

    // Puts up the account or the athlete layout (clearing the header mark);
    // the rows follow with load().
    void configure(bool athletes);
    // Reads the list anew (ticks as stored), putting up the layout of its
    // kind when another is up. Throws DbError, leaving the list on show as
    // it was.
    void load(db::Database &dataDb, const BillingList &list);
    // The ticks of every row shown, when the list is of the table of `list`,
    // shown cleared (after clearEveryTick() landed and the read after it did not).
    void showTicksCleared(const BillingList &list);
    bool athletes() const { return m_athletes; }
    // Runs `step`, which may throw, and reports what it throws; a runner
    // whose report offers Retry runs the step again on that answer.
    using FailureRunner = std::function<void(const std::function<void()> &step)>;
    // As load() (with clearEveryTick() first when `clearTicks`), with the
    // work done on a thread of its own while this thread goes on (the window
    // is built meanwhile); uses of the connection here wait for the work.
    // The ticks are cleared before the rows are read, so the rows show them
    // as stored. The list is empty until the rows are in; they are shown
    // when the event loop next runs, or at once by settle(). What the
    // clearing or the reading threw is reported through `report` then, and
    // the list is left empty; Retry in that report clears the ticks (when
    // asked) and reads the list again here, as load() does (unless the
    // reading was stopped for a closing window).
    void loadInBackground(db::Database &dataDb, const BillingList &list, bool clearTicks, FailureRunner report);
    // Shows the rows of a reading begun in the background, waiting for it
    // if it has not finished; does nothing when none is running. The calls
    // that read or write the list (load, toggleTick, tickAll) settle first.
    // While it waits, the pointer shows the hourglass.
    void settle();
    // Settles a reading begun in the background at once, for a window that
    // closes: a wait of the clearing or the reading for another
    // connection's lock is cut short, and is handed on as that lock's failure.
    void stopReading();
    // True until the rows of a reading begun in the background are shown.
    bool isReading() const;
    // True while the list on show is not the list asked for: its last
    // reading failed (after any part of it was shown: a failure past the
    // first screen of rows takes those rows away too) and no reading has
    // landed since. Its row count then says nothing of the club.
    bool unread() const { return m_unread; }
    // Shows the first screen of rows of a reading begun in the background
    // as soon as they are read (the rest follow through the event loop, or
    // with settle()), waiting for them; a reading that ends before (a short
    // list, or a failure) is shown whole, as showRead() does. Once a
    // statement has given its first rows, no other workstation can keep the
    // rest of them out.
    void showFirstRows();
    // The rows read before the rest of a reading are handed over.
    static constexpr int kFirstRows = 200;
    // Shows the rows of a reading begun in the background, waiting for the
    // reading (and the clearing before it) if it has not finished; does
    // nothing when none is running or its rows are shown. A failed reading
    // is handed on as settle() hands it on.
    void showRead();
    // Marks the header of `column` (yellow); -1 clears the mark.
    void markHeader(int column);
    int markedHeader() const { return m_marked; }
    // The layout's width of `column` in twips.
    int columnTwips(int column) const { return m_columns.value(column).twips; }
    // Flips the tick of `row` and writes it. Throws DbError.
    void toggleTick(int row);
    const BillingList &list() const { return m_list; }

    // Sets the user's tick of every account or athlete of the list's table,
    // listed or hidden by the filters, and shows it on the listed rows.
    // Throws DbError.
    void tickAll(bool tick);
    // Clears the user's tick of every account or athlete of the table of
    // `list`, before the list is read. Throws DbError.
    static void clearEveryTick(db::Database &dataDb, const BillingList &list);
    // The first row whose name is at or after `text`, letter case ignored; -1 when none.
    int findName(const QString &text) const;
    qint32 keyAt(int row) const { return m_rows.value(row).key; }
    bool tickedAt(int row) const { return m_rows.value(row).ticked; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // The rows of a reading begun in the background are shown (or its failure handed on).
    void settled();

private:
    struct Column
    {
        QString caption;
        int twips = 900;
        bool left = false; // cell and header aligned left, else centred
    };
    static constexpr int kMaxTexts = 10;
    // A row as read: the stored values the cells are made from. Its texts
    // sit one after another in m_text (the stored last name first), so a row
    // costs no allocation of its own; the cell texts are made when the row is
    // first shown, not for every row read.
    struct Row
    {
        qint32 key = 0;
        bool ticked = false;
        bool inactive = false;
        bool hasAcct = false;
        qint64 acct = 0;
        Money amounts[6]; // accounts: the escrow and the five balances
        QDate born;       // athletes
        qsizetype textStart = 0;
        int textEnds[kMaxTexts] = {}; // each text's end, counted from textStart
    };
    // The row's text `i`: 0 the stored last name, then the other stored texts
    // the cells show.
    QString textOf(const Row &r, int i) const;
    QString firstNamesOf(const Row &r, const QString &last) const;
    QStringView sortNameOf(const Row &r) const;
    int inactColumn() const { return m_athletes ? 7 : 5; }
    const QStringList &cellsOf(int row) const;

    // The rows of one reading of the list, their texts and the moment it was read.
    struct ReadRows
    {
        QList<Row> rows;
        QString text;
        QDateTime loadedAt;
    };
    // `firstScreen`, when given, is called once kFirstRows rows are in.
    static void readRows(db::Database &dataDb, const BillingList &list, ReadRows &into,
                         const std::function<void()> &firstScreen = {});
    // The first rows of a reading begun in the background, handed over
    // while the rest is read; `partial` false when the promise was kept by
    // the end of the reading instead (its rows, or its failure, come whole).
    struct FirstRows
    {
        std::promise<void> kept;
        std::future<void> in = kept.get_future();
        ReadRows rows;
        bool partial = false;
    };
    // Reports the failure of the reading begun in the background (or of the
    // clearing after it), once its work is let go; Retry clears the ticks
    // when `clearTicks` and reads the list again.
    void readingFailed(std::exception_ptr failure, bool clearTicks);
    void startList(db::Database &dataDb, const BillingList &list);
    void takeRows(ReadRows &read);

    db::Database *m_db = nullptr;
    BillingList m_list;
    bool m_athletes = false;
    int m_marked = -1;
    QList<Column> m_columns;
    QList<Row> m_rows;
    QString m_text;
    mutable QHash<int, QStringList> m_cells; // by row, for the rows shown
    QDateTime m_loadedAt;                    // the athletes' ages are as of the list's reading
    std::unique_ptr<db::BackgroundRead<ReadRows>> m_reading;
    std::shared_ptr<FirstRows> m_first; // of m_reading
    qsizetype m_firstShown = 0;         // the rows of m_first on show
    FailureRunner m_readingFailed;      // what reports its failure
    bool m_readingClears = false;       // whether it clears the ticks after the read
    bool m_stopping = false;            // the reading is settled for a closing window
    bool m_unread = false;              // see unread()
};

} // namespace zt::billing
