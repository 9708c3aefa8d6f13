#pragma once
// The rows of one account's register as a table model: date, check number,
// payee, category (the first split), note, status, payment, deposit and
// balance, in the register's order. The rows are read in one pass at
// reload; the payee, note and category texts are read only for rows that
// are drawn, so a long register opens at once: those of the rows on show
// in one read (the last screen's with the rows as an account is opened),
// never one read per cell, since each read may have to wait for a gap
// between another workstation's commits. A read for drawing never waits for
// another workstation's lock: one that the lock keeps out draws its cells
// at once as they were drawn before (blank the first time) and is tried
// again, for every row drawn meanwhile, a few milliseconds later, spaced as
// every read kept out by another workstation is (LockRetry), without a box,
// so the screen fills in at the first gap the other workstation leaves.
// The texts drawn stay as drawn when the rows are read again, until they
// are read anew.
// The register's reads that ask are reload()'s.
//
// A register of many rows can be read last screen first (reload with
// `firstRows`): the rows at its end at once, the others by readRest() in
// slices, which the window reads once that screen is drawn, one between
// events; the register's top (where Home goes) can be read at once by
// readHead(), the slices then filling the rows between. Until then the rows
// not read are blank on screen, and whatever asks for them by row() or
// rowOfKey() has them all read first. Each slice is a
// read of its own, joined to the rows read before it by their place in the
// register's order. What a slice relies on is the account's rows standing
// as they stood when the rows held were read: whenever the club changed
// since, the count of changes the club keeps for the account's rows (moved
// by every workstation's write of them, in the write's own transaction) is
// compared with the one read with the rows held, so that work committed
// into other accounts costs one look-up and never starts the reading over.
// When the account's rows changed, the rest is read whole in one read, and
// the rows so read replace all of them when they no longer match; where
// they do, the payees, notes and categories drawn are drawn from the club
// again.
#include "platform/db/database.h"
#include "platform/db/lock_retry.h"
#include "platform/db/money.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QElapsedTimer>
#include <QTimer>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace zt::checkbook {

struct RegisterRow
{
    qint32 key = 0;
    QDate date;
    qint32 number = 0;
    QString status;
    Money debit, credit, balance;
    bool debitNull = true, creditNull = true, balanceNull = true;
};

class RegisterModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        ColDate,
        ColNumber,
        ColPayee,
        ColCategory,
        ColNote,
        ColStatus,
        ColPayment,
        ColDeposit,
        ColBalance,
        ColEnd,
        ColumnCount
    };

    explicit RegisterModel(db::Database &club, QObject *parent = nullptr);

    // Reads the account's rows again. Throws DbError, keeping the rows it
    // had: the model changes only once the whole read has succeeded. With
    // `firstRows`, only the last that many rows are read now (with the
    // count of all), the others by readRest().
    void reload(qint32 acctNo, int firstRows = 0);
    // Whether rows before the last ones are still to be read.
    bool restPending() const { return m_firstRead > m_headRead; }
    // The first row read of the register's end (0 once all are): the rows
    // from it on are read, and those before headReadRow().
    int firstReadRow() const { return m_firstRead; }
    // The rows read from the register's top (readHead), 0 once all are.
    int headReadRow() const { return m_headRead; }
    // Whether row r is read.
    bool isRead(int r) const { return r < m_headRead || r >= m_firstRead; }
    // Reads the first `rows` rows of the register (its top, where Home
    // goes), when rows are still to be read: one read of them, not of all
    // those before the rows held. Throws DbError, keeping the rows as they
    // were. Emits sliceRead() for the rows filled in.
    void readHead(int rows);
    // Reads the next slice of the rows not read yet (all of them, in one
    // read, when the account's rows changed since those held were read);
    // nothing when all are. Throws DbError, keeping the rows as they were.
    // Emits sliceRead() for rows filled in, and restRead() once all are in.
    void readRest();
    // Reads every row not read yet, in one read. Throws DbError.
    void readAll();
    // How many rows one slice reads at most (one reads fewer, but 500 at
    // least, once it has read for 30 ms).
    void setSliceRows(int rows) { m_sliceRows = std::max(rows, 1); }
    // The account's name and type letter as read by the last reload (" " when missing).
    QString accountName() const { return m_name; }
    QString accountType() const { return m_type; }
    bool isBank() const { return m_type == QLatin1String("B"); }
    // The club's count of changes of the account's rows as it stood when
    // the rows held were read; nothing when the club keeps none.
    std::optional<qint64> heldChangeCount() const
    {
        return m_counted ? std::optional<qint64>(m_changes) : std::nullopt;
    }
    // Draws the payees, notes and categories of the rows again, as looked
    // up now (the names from the code lists as they now stand).
    void drawTextsAgain();

    // Row r, the rows not read yet read first (see readRest; a read that
    // fails leaves such a row empty).
    const RegisterRow &row(int r) const;
    // The row of a key, -1 when the register does not hold it.
    int rowOfKey(qint32 key) const;
    // How the club holds row r now against what the register shows of it:
    // Gone when the account no longer holds it, Changed when any column
    // drawn of it differs (its date, number, status and amounts, and the
    // payee, note and category as drawn) or the account's rows changed
    // since they were read (or it was not read yet).
    // Throws DbError.
    enum class Stored {
        AsShown,
        Changed,
        Gone
    };
    Stored storedAs(int r);
    // The texts the register shows (see data()). Throws DbError.
    QString cellText(int r, int column) const;
    // Whether the payee, note and category of row r are held as the
    // register's last reading found them: a drawing now shows them.
    bool textsHeld(int r) const;
    // The payee and the note of row r, read when first asked for. Throws DbError.
    QString payee(int r) const { return texts(r, false).first; }
    QString note(int r) const { return texts(r, false).second; }
    // The payee of the row of a key, whether read yet or not. Throws DbError.
    QString payeeOfKey(qint32 key) const { return textsOfKey(key).first; }
    // The first split's category text: "Category:Subcategory", "[Account]"
    // or blank. Throws DbError.
    QString categoryText(qint32 key) const { return category(key); }
    // The lookups for drawing kept out by another workstation's lock in a
    // row, and the wait before the next try, in milliseconds (0: none is due).
    int lookupsKeptOut() const { return m_spacing.tries(); }
    int lookupRetryInterval() const { return m_redraw->isActive() ? m_redraw->interval() : 0; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // The rows before the last ones are read; with `replaced`, the rows
    // read first no longer matched and the whole register was read anew
    // (the current row is lost: stand on the row of the key wanted).
    void restRead(bool replaced);
    // Rows `first` to `end` (not included) were read and filled in.
    void sliceRead(int first, int end);

private:
    // Reads every row of the account in the register's order (`expected`:
    // about how many).
    std::vector<RegisterRow> readRows(qint32 acctNo, std::size_t expected) const;
    // How many rows the account has.
    qint64 rowsOf(qint32 acctNo) const;
    // Up to `limit` rows of the account before the row `boundary` in the
    // register's order (before its end when 0), nearest first. With a
    // `clock`, fewer once a slice's time on it is spent (`cut` then set).
    std::vector<RegisterRow> readBefore(qint32 boundary, int limit, const QElapsedTimer *clock = nullptr,
                                        bool *cut = nullptr) const;
    // The count of changes the club keeps for the account's rows; nothing
    // when it keeps none.
    std::optional<qint64> changeCount(qint32 acctNo) const;
    // What the club has seen committed, by others and by this connection:
    // the same as long as nothing was written.
    std::pair<qint64, qint64> clubState() const;
    // Whether the account's rows stand as they did when the rows held were
    // read (read in the caller's read transaction).
    bool accountAsHeld();
    // Every row of the account, with the club's state as read, in one read.
    struct Whole
    {
        std::vector<RegisterRow> rows;
        std::pair<qint64, qint64> state;
        std::optional<qint64> changes;
    };
    Whole readWhole() const;
    // Reads up to `limit` rows before those held (`onTheClock`: fewer once
    // a slice's time is spent): a slice, or the whole account when it
    // changed since they were read.
    void readBeforeHeld(int limit, bool onTheClock);
    void finishWhole(Whole whole);
    // readAll() for a const caller that needs every row; a failure is left
    // for the next asking.
    void settle() const;
    db::Database &m_club;
    qint32 m_acctNo = 0;
    QString m_name = QStringLiteral(" ");
    QString m_type = QStringLiteral(" ");
    std::vector<RegisterRow> m_rows;
    int m_firstRead = 0; // rows before it are not read yet (their keys are 0),
    int m_headRead = 0;  // but for those before this one, read from the top
    int m_sliceRows = 20000;
    std::pair<qint64, qint64> m_state{-1, -1}; // the club as the rows held were last known to stand
    // Whether the club keeps a count of changes of each account's rows, and
    // this account's count when the rows held were read (-1: none kept).
    bool m_counted = false;
    qint64 m_changes = -1;
    // The payee, note and category of the rows drawn, as drawn, with the
    // reading of the account they were looked up under: those of a reading
    // before the last are drawn from the club again (the account's rows may
    // have changed since), and are compared with the club, as shown, until
    // then.
    struct HeldTexts
    {
        QString payee, note;
        int reading = 0;
    };
    struct HeldCategory
    {
        QString text;
        bool split = false; // the row has a first split: its category and subcategory
        qint32 cat = 0, sub = 0;
        int reading = 0;
        bool named = true; // text names cat and sub (else it is the text drawn before)
    };
    mutable std::unordered_map<qint32, HeldTexts> m_texts;
    mutable std::unordered_map<qint32, HeldCategory> m_categories;
    int m_reading = 0;
    qint32 m_textsAcctNo = 0; // the account whose texts are held
    // With `drawing`, the texts of row r as held (as last drawn), the rows
    // on show read first when r's are not held as of the last reading (see
    // drawTexts). Without, a lookup that waits for another connection's
    // lock as every read does, of texts not held.
    std::pair<QString, QString> texts(int r, bool drawing) const;
    std::pair<QString, QString> textsOfKey(qint32 key) const;
    QString category(qint32 key) const;
    QString drawnCategory(int r) const;
    QString cellText(int r, int column, bool drawing) const;
    // For a drawing of row r whose texts are not held as of the last
    // reading: reads, without waiting for a lock, the texts of the rows from
    // r on that a screen can show; kept out, the rows drawn meanwhile are
    // noted and read together a moment later.
    void drawTexts(int r) const;
    // Reads in one read of the club the payees, notes and first splits of
    // the rows from `first` to `end` (not included) that are read and whose
    // texts are not held as of the last reading. Throws DbError, keeping
    // the texts as they were.
    void readTexts(int first, int end) const;
    // The payee, note and first split of each of `keys`, as the club holds
    // them (blank for a key it no longer holds), in one read.
    struct TextsRead
    {
        qint32 key = 0;
        QString payee, note;
        bool split = false;
        qint32 cat = 0, sub = 0;
    };
    static std::vector<TextsRead> readTextsOf(db::Database &club, qint32 acctNo, const std::vector<qint32> &keys);
    // Holds texts read as of the last reading, the categories named from
    // the code lists where they hold them.
    void keepTexts(const std::vector<TextsRead> &read) const;
    // Names the category held for `key` from the code lists as they stand,
    // reading nothing: false (and the lists asked after the drawing) when
    // a code is not in them.
    bool nameCategory(qint32 key) const;
    // What a drawing missed, read when the time comes: the rows whose texts
    // were kept out, and whether codes missed in the lists are to be asked.
    void lookupMissed(const db::DbError &error) const;
    void noteMissedRows(int first, int end) const;
    mutable int m_missedFirst = -1, m_missedEnd = -1;
    mutable bool m_missedCodes = false;
    mutable db::LockRetry m_spacing;
    // Asks the club, just after the drawing, for the codes that drawing
    // missed in the lists, and draws the Category column again.
    void askKeptCodes() const;
    mutable bool m_askingCodes = false;
    mutable bool m_lookupsWait = false;
    QTimer *m_redraw = nullptr;
};

// The highest check number of the account, 0 when it has no rows.
qint32 GetLastCheckNumber(db::Database &club, qint32 acctNo);

} // namespace zt::checkbook
