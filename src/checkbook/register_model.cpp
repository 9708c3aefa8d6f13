#include "checkbook/register_model.h"

#include "checkbook/balances.h"
#include "checkbook/split_array.h"
#include "core/lookups.h"
#include "core/money_text.h"
#include "platform/db/no_lock_wait.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "schema/chk_change_counts.h"

#include <QBrush>
#include <QColor>
#include <QElapsedTimer>
#include <QLocale>

#include <algorithm>
#include <optional>
#include <utility>

namespace zt::checkbook {

namespace {

// A slice of the rest reads for about this long, and at least this many
// rows. Each read of the club may find another workstation's commit
// keeping readers out, and waits for it to end: a few long reads rather
// than many short ones, the longest still well within the moment a screen
// may be held.
constexpr qint64 kSliceMs = 30;
constexpr std::size_t kSliceRowsAtLeast = 500;

// The wait before a lookup for drawing that failed for another reason than
// another workstation's lock is tried again.
constexpr int kFailedLookupRetryMs = 1000;

// The rows whose texts one drawing reads at once, from the first row drawn
// whose texts are not held: more than any screen shows.
constexpr int kTextRows = 160;
// The keys one run of the texts' statement takes (the rest of them bound
// Null): a screen's in one run.
constexpr int kTextKeys = kTextRows;

} // namespace

RegisterModel::RegisterModel(db::Database &club, QObject *parent) : QAbstractTableModel(parent), m_club(club)
{
    // A lookup kept out is tried again as every read kept out by another
    // workstation is (LockRetry): a few milliseconds later, at random within
    // a small spread, so that it goes in at the first gap a run of commits
    // leaves. The one lookup missed is tried first, outside the drawing;
    // once it goes in, the cells are drawn again.
    m_redraw = new QTimer(this);
    m_redraw->setSingleShot(true);
    m_redraw->setTimerType(Qt::PreciseTimer);
    connect(m_redraw, &QTimer::timeout, this, [this] {
        // Fired inside a wait of the club's own (a statement that runs or
        // waits for a lock below): tried again a moment later.
        if (db::isRunningHere(m_club)) {
            m_redraw->start(m_spacing.nextMs());
            return;
        }
        m_lookupsWait = false;
        const bool codes = std::exchange(m_missedCodes, false);
        const int first = std::exchange(m_missedFirst, -1);
        const int end = std::exchange(m_missedEnd, -1);
        try {
            db::NoLockWait noWait(m_club);
            if (codes)
                ReadKeptCodeMisses();
            if (first >= 0)
                readTexts(first, end);
        } catch (const db::DbError &e) {
            m_missedCodes = m_missedCodes || codes;
            noteMissedRows(first, end);
            lookupMissed(e); // kept out again: tried again a moment later
            return;
        }
        m_spacing.reset();
        if (!m_rows.empty())
            emit dataChanged(index(0, ColPayee), index(rowCount() - 1, ColNote), {Qt::DisplayRole});
    });
}

namespace {

// The fields of a register row, for SELECT ... ORDER BY.
const char *const kRowQuery = "SELECT splittran_ptr, check_date, check_number, check_stat, debit_amount, "
                              "credit_amount, check_balance FROM ChkTrans WHERE acct_no = ? ORDER BY ";

RegisterRow rowOf(const db::Statement &st)
{
    RegisterRow r;
    r.key = qint32(st.int64(0));
    r.date = st.storedDate(1).date;
    r.number = qint32(st.int64(2));
    r.status = st.text(3);
    r.debitNull = st.isNull(4);
    r.debit = st.money(4);
    r.creditNull = st.isNull(5);
    r.credit = st.money(5);
    r.balanceNull = st.isNull(6);
    r.balance = st.money(6);
    return r;
}

// The category and subcategory of a row's first split, which the register
// draws (account and key bound).
const char *const kFirstSplitQuery =
    "SELECT cat_ptr, sub_ptr FROM ChkSplitTran WHERE acct_no = ? AND splittran_ptr = ? AND split_order = 1";

bool sameRow(const RegisterRow &a, const RegisterRow &b)
{
    return a.key == b.key && a.date == b.date && a.number == b.number && a.status == b.status
        && a.debitNull == b.debitNull && a.debit == b.debit && a.creditNull == b.creditNull && a.credit == b.credit
        && a.balanceNull == b.balanceNull && a.balance == b.balance;
}

} // namespace

std::vector<RegisterRow> RegisterModel::readRows(qint32 acctNo, std::size_t expected) const
{
    std::vector<RegisterRow> rows;
    rows.reserve(expected);
    db::Statement st(m_club, QLatin1String(kRowQuery) + QLatin1String(RegisterOrder));
    st.bind(1, acctNo);
    while (st.next())
        rows.push_back(rowOf(st));
    return rows;
}

qint64 RegisterModel::rowsOf(qint32 acctNo) const
{
    return m_club.scalar(QStringLiteral("SELECT COUNT(*) FROM ChkTrans WHERE acct_no = ?"), {acctNo}).toLongLong();
}

std::vector<RegisterRow> RegisterModel::readBefore(qint32 boundary, int limit, const QElapsedTimer *clock,
                                                   bool *cut) const
{
    // The register's order descending from the boundary row, whose date,
    // number and payee are read with it: rows of the same date that come
    // before it by number, payee and key, then those of earlier dates (the
    // index's range), and last the rows without a date, which sort first.
    static const QString kBefore = QStringLiteral(
        "(b.bd IS NOT NULL AND (t.check_date IS NULL OR t.check_date < b.bd)) "
        "OR (t.check_date IS b.bd AND ((b.bn IS NOT NULL AND (t.check_number IS NULL OR t.check_number < b.bn)) "
        "OR (t.check_number IS b.bn AND ((b.bp IS NOT NULL AND (t.check_desc IS NULL OR t.check_desc < b.bp)) "
        "OR (t.check_desc IS b.bp AND t.splittran_ptr < b.bk)))))");
    static const QString kDesc = QStringLiteral(
        " ORDER BY t.check_date DESC, t.check_number DESC, t.check_desc DESC, t.splittran_ptr DESC LIMIT ?");
    static const QString kFields = QStringLiteral(
        "SELECT t.splittran_ptr, t.check_date, t.check_number, t.check_stat, t.debit_amount, t.credit_amount, "
        "t.check_balance FROM ChkTrans AS t");
    static const QString kBoundary =
        QStringLiteral("WITH b(bd, bn, bp, bk) AS (SELECT check_date, check_number, check_desc, splittran_ptr "
                       "FROM ChkTrans WHERE splittran_ptr = ?) ");
    std::vector<RegisterRow> rows;
    if (cut)
        *cut = false;
    if (limit <= 0)
        return rows;
    const auto take = [&](db::Statement &st) {
        while (int(rows.size()) < limit && st.next()) {
            rows.push_back(rowOf(st));
            // A slice on the clock ends once it has had its time, past the
            // rows every slice reads.
            if (clock && rows.size() >= kSliceRowsAtLeast && rows.size() % 64 == 0 && clock->elapsed() >= kSliceMs) {
                *cut = true;
                break;
            }
        }
        st.reset();
    };
    if (boundary == 0) {
        db::Statement st(m_club, kFields + QStringLiteral(" WHERE t.acct_no = ?") + kDesc);
        st.bind(1, m_acctNo).bind(2, limit);
        take(st);
        return rows;
    }
    {
        db::Statement dated(m_club,
                            kBoundary + kFields
                                + QStringLiteral(", b WHERE t.acct_no = ? AND t.check_date <= b.bd AND (") + kBefore
                                + QLatin1Char(')') + kDesc);
        dated.bind(1, boundary).bind(2, m_acctNo).bind(3, limit);
        take(dated);
    }
    if (int(rows.size()) < limit && !(cut && *cut)) {
        db::Statement undated(m_club,
                              kBoundary + kFields
                                  + QStringLiteral(", b WHERE t.acct_no = ? AND t.check_date IS NULL AND (") + kBefore
                                  + QLatin1Char(')') + kDesc);
        undated.bind(1, boundary).bind(2, m_acctNo).bind(3, limit - int(rows.size()));
        take(undated);
    }
    return rows;
}

RegisterModel::Whole RegisterModel::readWhole() const
{
    Whole w;
    w.rows = readRows(m_acctNo, m_rows.size() + 64);
    w.state = clubState();
    w.changes = changeCount(m_acctNo);
    return w;
}

std::pair<qint64, qint64> RegisterModel::clubState() const
{
    return m_club.committedStamp();
}

std::optional<qint64> RegisterModel::changeCount(qint32 acctNo) const
{
    if (!m_counted)
        return std::nullopt;
    return ChkChangeCount(m_club, acctNo);
}

bool RegisterModel::accountAsHeld()
{
    // Nothing committed anywhere: nothing to look at. Otherwise the count of
    // changes the club keeps for the account tells whether its rows changed:
    // work committed into other accounts costs one look-up. A club that
    // keeps no counts tells nothing: any commit counts as a change.
    const std::pair<qint64, qint64> state = clubState();
    if (state == m_state)
        return true;
    const std::optional<qint64> changes = changeCount(m_acctNo);
    if (!changes || *changes != m_changes)
        return false;
    m_state = state;
    return true;
}

void RegisterModel::reload(qint32 acctNo, int firstRows)
{
    // Everything is read first, in one read of the club; the model changes
    // only once all of it is in.
    QString name = QStringLiteral(" ");
    QString type = QStringLiteral(" ");
    std::vector<RegisterRow> rows;
    std::size_t firstRead = 0;
    std::pair<qint64, qint64> state;
    bool counted = false;
    std::optional<qint64> changes;
    std::vector<TextsRead> texts;
    {
        db::ReadTransaction read(m_club);
        counted = HasChkChangeCounts(m_club);
        if (counted)
            changes = ChkChangeCount(m_club, acctNo);
        db::Statement acct(m_club, QStringLiteral("SELECT acct_name, acct_type FROM ChkAccount WHERE acct_no = ?"));
        acct.bind(1, acctNo);
        if (acct.next()) {
            name = acct.text(0);
            type = acct.text(1);
            acct.reset();
        }
        // The count of the rows, from the entries of the narrowest index
        // on the account: no row is looked up.
        const qint64 count = firstRows > 0 ? rowsOf(acctNo) : 0;
        if (count > firstRows && firstRows > 0) {
            // The last rows, read backwards from the end of the register's
            // order; the others in slices by readRest().
            rows.resize(std::size_t(count));
            db::Statement st(
                m_club,
                QLatin1String(kRowQuery)
                    + QString::fromLatin1(RegisterOrder).replace(QLatin1String(", "), QLatin1String(" DESC, "))
                    + QStringLiteral(" DESC LIMIT ?"));
            st.bind(1, acctNo).bind(2, firstRows);
            firstRead = rows.size();
            while (firstRead > 0 && st.next())
                rows[--firstRead] = rowOf(st);
            st.reset();
        } else {
            rows = readRows(acctNo, std::size_t(std::max<qint64>(count, rowsOf(acctNo))));
        }
        if (firstRows > 0) {
            // An account opened shows its last screen first: its texts are
            // read with its rows, in the same read.
            std::vector<qint32> keys;
            for (std::size_t i = rows.size(); i-- > firstRead && keys.size() < std::size_t(kTextRows);)
                keys.push_back(rows[i].key);
            texts = readTextsOf(m_club, acctNo, keys);
        }
        state = clubState();
    }
    beginResetModel();
    m_acctNo = acctNo;
    m_rows = std::move(rows);
    m_firstRead = int(firstRead);
    m_headRead = 0;
    m_state = state;
    m_counted = counted;
    m_changes = changes.value_or(-1);
    m_name = name;
    m_type = type;
    // The texts drawn stay as drawn until they are read anew (those of
    // another account are dropped).
    if (m_acctNo != m_textsAcctNo) {
        m_categories.clear();
        m_texts.clear();
        m_textsAcctNo = m_acctNo;
    }
    ++m_reading;
    keepTexts(texts);
    m_lookupsWait = false;
    m_missedFirst = m_missedEnd = -1;
    endResetModel();
}

void RegisterModel::readBeforeHeld(int limit, bool onTheClock)
{
    if (!restPending())
        return;
    QElapsedTimer clock;
    clock.start();
    limit = std::min(limit, m_firstRead - m_headRead);
    std::vector<RegisterRow> slice;
    std::optional<Whole> whole;
    {
        db::ReadTransaction read(m_club);
        bool cut = false;
        if (accountAsHeld())
            slice = readBefore(m_rows[std::size_t(m_firstRead)].key, limit, onTheClock ? &clock : nullptr, &cut);
        if (int(slice.size()) != limit && !cut)
            whole = readWhole(); // the account changed since the rows held were read
    }
    if (whole) {
        finishWhole(std::move(*whole));
        return;
    }
    const int end = m_firstRead;
    for (const RegisterRow &row : slice)
        m_rows[std::size_t(--m_firstRead)] = row;
    const int first = m_firstRead;
    if (m_firstRead == m_headRead)
        m_firstRead = m_headRead = 0; // met the rows read from the top: all are read
    emit dataChanged(index(first, 0), index(end - 1, ColumnCount - 1));
    emit sliceRead(first, end);
    if (m_firstRead == 0)
        emit restRead(false);
}

void RegisterModel::readHead(int rows)
{
    if (!restPending())
        return;
    rows = std::min(rows, m_firstRead);
    if (rows <= m_headRead)
        return;
    std::vector<RegisterRow> head;
    std::optional<Whole> whole;
    {
        db::ReadTransaction read(m_club);
        if (accountAsHeld()) {
            db::Statement st(m_club,
                             QLatin1String(kRowQuery) + QLatin1String(RegisterOrder) + QStringLiteral(" LIMIT ?"));
            st.bind(1, m_acctNo).bind(2, rows);
            head.reserve(std::size_t(rows));
            while (int(head.size()) < rows && st.next())
                head.push_back(rowOf(st));
            st.reset();
        }
        if (int(head.size()) != rows)
            whole = readWhole(); // the account changed since the rows held were read
    }
    if (whole) {
        finishWhole(std::move(*whole));
        return;
    }
    std::move(head.begin(), head.end(), m_rows.begin());
    m_headRead = rows;
    if (m_headRead == m_firstRead)
        m_firstRead = m_headRead = 0; // it met the rows read from the end: all are read
    emit dataChanged(index(0, 0), index(rows - 1, ColumnCount - 1));
    emit sliceRead(0, rows);
    if (m_firstRead == 0)
        emit restRead(false);
}

void RegisterModel::readRest()
{
    readBeforeHeld(m_sliceRows, true);
}

void RegisterModel::readAll()
{
    readBeforeHeld(m_firstRead - m_headRead, false);
}

void RegisterModel::finishWhole(Whole whole)
{
    std::vector<RegisterRow> &all = whole.rows;
    m_state = whole.state;
    m_changes = whole.changes.value_or(-1);
    bool same = all.size() == m_rows.size();
    for (std::size_t i = std::size_t(m_firstRead); same && i < all.size(); ++i)
        same = sameRow(all[i], m_rows[i]);
    for (std::size_t i = 0; same && i < std::size_t(m_headRead); ++i)
        same = sameRow(all[i], m_rows[i]);
    if (same) {
        // Only rows not read yet changed: the rows held stand, the others are filled in.
        const int end = m_firstRead;
        std::move(all.begin() + m_headRead, all.begin() + end, m_rows.begin() + m_headRead);
        m_firstRead = m_headRead = 0;
        // The rows held may differ in what is drawn beside them (payee, note,
        // category): those are drawn from the club again.
        ++m_reading;
        emit dataChanged(index(0, 0), index(end - 1, ColumnCount - 1));
        if (std::size_t(end) < m_rows.size())
            emit dataChanged(index(end, ColPayee), index(rowCount() - 1, ColNote), {Qt::DisplayRole});
        emit sliceRead(0, end);
        emit restRead(false);
        return;
    }
    // The account changed: the rows read now stand for all of it.
    beginResetModel();
    m_rows = std::move(all);
    m_firstRead = m_headRead = 0;
    ++m_reading; // the texts drawn stay until read anew
    m_missedFirst = m_missedEnd = -1;
    endResetModel();
    emit restRead(true);
}

void RegisterModel::drawTextsAgain()
{
    ++m_reading;
    m_lookupsWait = false;
    if (!m_rows.empty())
        emit dataChanged(index(0, ColPayee), index(rowCount() - 1, ColNote), {Qt::DisplayRole});
}

void RegisterModel::settle() const
{
    if (!restPending())
        return;
    try {
        const_cast<RegisterModel *>(this)->readAll();
    } catch (const db::DbError &) {
        // Left unread: read by the next caller, or by the window's reading
        // of the rest once it is drawn.
    }
}

const RegisterRow &RegisterModel::row(int r) const
{
    if (!isRead(r))
        settle();
    return m_rows[std::size_t(r)];
}

int RegisterModel::rowOfKey(qint32 key) const
{
    // The rows read first (the register's end) are looked at before any
    // other is read.
    for (std::size_t i = m_rows.size(); i-- > std::size_t(m_firstRead);)
        if (m_rows[i].key == key)
            return int(i);
    for (std::size_t i = 0; i < std::size_t(m_headRead); ++i)
        if (m_rows[i].key == key)
            return int(i);
    if (!restPending())
        return -1;
    settle();
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].key == key)
            return int(i);
    return -1;
}

void RegisterModel::askKeptCodes() const
{
    if (m_askingCodes)
        return;
    m_askingCodes = true;
    auto *self = const_cast<RegisterModel *>(this);
    QMetaObject::invokeMethod(
        self,
        [self] {
            self->m_askingCodes = false;
            try {
                db::NoLockWait noWait(self->m_club);
                ReadKeptCodeMisses();
            } catch (const db::DbError &e) {
                self->m_missedCodes = true;
                self->lookupMissed(e);
                return;
            }
            if (!self->m_rows.empty())
                emit self->dataChanged(self->index(0, ColCategory), self->index(self->rowCount() - 1, ColCategory),
                                       {Qt::DisplayRole});
        },
        Qt::QueuedConnection);
}

RegisterModel::Stored RegisterModel::storedAs(int r)
{
    if (r >= rowCount() || !isRead(r))
        return Stored::Changed; // not read: nothing shown to compare with
    const RegisterRow &held = m_rows[std::size_t(r)];
    db::ReadTransaction read(m_club);
    db::Statement st(m_club,
                     QStringLiteral("SELECT splittran_ptr, check_date, check_number, check_stat, debit_amount, "
                                    "credit_amount, check_balance, check_desc, check_note FROM ChkTrans WHERE "
                                    "acct_no = ? AND splittran_ptr = ?"));
    st.bind(1, m_acctNo).bind(2, held.key);
    if (!st.next())
        return Stored::Gone;
    // Every column drawn: the row's own fields, and the payee, note and
    // category as drawn, where they were.
    bool same = sameRow(rowOf(st), held);
    const auto texts = m_texts.find(held.key);
    if (same && texts != m_texts.end())
        same = texts->second.payee == st.text(7) && texts->second.note == st.text(8);
    st.reset();
    const auto category = m_categories.find(held.key);
    if (same && category != m_categories.end()) {
        db::Statement split(m_club, QLatin1String(kFirstSplitQuery));
        split.bind(1, m_acctNo).bind(2, held.key);
        const HeldCategory &c = category->second;
        if (split.next()) {
            same = c.split && c.cat == qint32(split.int64(0)) && c.sub == qint32(split.int64(1));
            split.reset();
        } else {
            same = !c.split;
        }
    }
    return same && accountAsHeld() ? Stored::AsShown : Stored::Changed;
}

void RegisterModel::lookupMissed(const db::DbError &error) const
{
    m_lookupsWait = true;
    // Another workstation's lock lets go in a moment; any other failure is
    // not tried again at that pace.
    if (!m_redraw->isActive())
        m_redraw->start(error.number() == dberr::Locked ? m_spacing.nextMs() : kFailedLookupRetryMs);
}

void RegisterModel::noteMissedRows(int first, int end) const
{
    if (first < 0 || end <= first)
        return;
    m_missedFirst = m_missedFirst < 0 ? first : std::min(m_missedFirst, first);
    m_missedEnd = std::max(m_missedEnd, end);
}

bool RegisterModel::textsHeld(int r) const
{
    if (r < 0 || r >= rowCount() || !isRead(r))
        return false;
    const qint32 key = m_rows[std::size_t(r)].key;
    const auto texts = m_texts.find(key);
    const auto category = m_categories.find(key);
    return texts != m_texts.end() && texts->second.reading == m_reading && category != m_categories.end()
        && category->second.reading == m_reading;
}

std::vector<RegisterModel::TextsRead> RegisterModel::readTextsOf(db::Database &club, qint32 acctNo,
                                                                 const std::vector<qint32> &keys)
{
    // One statement of a fixed number of keys (the rest bound Null), run as
    // often as the keys need: the same statement whatever the screen holds.
    static const QString kTexts = [] {
        QString sql =
            QStringLiteral("SELECT t.splittran_ptr, t.check_desc, t.check_note, s.split_order, s.cat_ptr, s.sub_ptr "
                           "FROM ChkTrans AS t LEFT JOIN ChkSplitTran AS s ON s.acct_no = ? AND s.splittran_ptr = "
                           "t.splittran_ptr AND s.split_order = 1 WHERE t.splittran_ptr IN (?");
        for (int i = 1; i < kTextKeys; ++i)
            sql += QStringLiteral(", ?");
        return sql + QLatin1Char(')');
    }();
    std::vector<TextsRead> out;
    out.reserve(keys.size());
    if (keys.empty())
        return out;
    db::ReadTransaction read(club); // every run in one read (nothing, inside the caller's)
    db::Statement st(club, kTexts);
    for (std::size_t at = 0; at < keys.size(); at += std::size_t(kTextKeys)) {
        st.bind(1, acctNo);
        for (int i = 0; i < kTextKeys; ++i)
            st.bind(2 + i, at + std::size_t(i) < keys.size() ? QVariant(keys[at + std::size_t(i)]) : QVariant());
        const std::size_t from = out.size();
        while (st.next()) {
            TextsRead t;
            t.key = qint32(st.int64(0));
            t.payee = st.text(1);
            t.note = st.text(2);
            t.split = !st.isNull(3);
            t.cat = qint32(st.int64(4));
            t.sub = qint32(st.int64(5));
            out.push_back(std::move(t));
        }
        st.reset();
        // A key the club no longer holds draws blank texts and no category.
        for (std::size_t i = at; i < std::min(keys.size(), at + std::size_t(kTextKeys)); ++i) {
            const auto found = std::find_if(out.begin() + std::ptrdiff_t(from), out.end(),
                                            [&](const TextsRead &t) { return t.key == keys[i]; });
            if (found == out.end()) {
                TextsRead t;
                t.key = keys[i];
                out.push_back(std::move(t));
            }
        }
    }
    return out;
}

void RegisterModel::keepTexts(const std::vector<TextsRead> &read) const
{
    for (const TextsRead &t : read) {
        m_texts.insert_or_assign(t.key, HeldTexts{t.payee, t.note, m_reading});
        HeldCategory c;
        const auto held = m_categories.find(t.key);
        if (held != m_categories.end())
            c.text = held->second.text; // drawn until named
        c.split = t.split;
        c.cat = t.split ? t.cat : 0;
        c.sub = t.split ? t.sub : 0;
        c.reading = m_reading;
        c.named = false;
        m_categories.insert_or_assign(t.key, std::move(c));
        nameCategory(t.key);
    }
}

bool RegisterModel::nameCategory(qint32 key) const
{
    const auto found = m_categories.find(key);
    if (found == m_categories.end())
        return false;
    HeldCategory &c = found->second;
    if (c.named)
        return true;
    // A code the lists do not hold (added at another workstation) is asked
    // for in the club after the drawing: the cell stays as it was until then.
    QString text;
    {
        const ListsOnlyLookups listsOnly;
        if (c.cat > 0) {
            text = GetCategoryDesc(c.cat, false, QStringLiteral("C"), false);
            if (c.sub > 0)
                text += QLatin1Char(':') + GetCategoryDesc(c.sub, false, QStringLiteral("S"), false);
        } else if (c.cat < 0) {
            text = GetCategoryDesc(-c.cat, false, QStringLiteral("A"), false);
        }
        if (listsOnly.missed()) {
            askKeptCodes();
            return false;
        }
    }
    c.text = text;
    c.named = true;
    return true;
}

void RegisterModel::readTexts(int first, int end) const
{
    first = std::max(first, 0);
    end = std::min(end, rowCount());
    std::vector<qint32> keys;
    for (int r = first; r < end; ++r)
        if (isRead(r) && !textsHeld(r))
            keys.push_back(m_rows[std::size_t(r)].key);
    keepTexts(readTextsOf(m_club, m_acctNo, keys));
}

void RegisterModel::drawTexts(int r) const
{
    if (textsHeld(r))
        return;
    if (m_lookupsWait) {
        noteMissedRows(r, r + 1); // read with the others a moment later
        return;
    }
    try {
        db::NoLockWait noWait(m_club); // a cell being drawn never holds the screen
        readTexts(r, r + kTextRows);
        m_spacing.reset();
    } catch (const db::DbError &e) {
        noteMissedRows(r, r + kTextRows);
        lookupMissed(e);
    }
}

std::pair<QString, QString> RegisterModel::texts(int r, bool drawing) const
{
    if (drawing) {
        drawTexts(r);
        const auto found = m_texts.find(m_rows[std::size_t(r)].key);
        return found == m_texts.end() ? std::pair<QString, QString>()
                                      : std::pair<QString, QString>(found->second.payee, found->second.note);
    }
    if (!isRead(r))
        settle();
    return textsOfKey(m_rows[std::size_t(r)].key);
}

QString RegisterModel::drawnCategory(int r) const
{
    drawTexts(r);
    const qint32 key = m_rows[std::size_t(r)].key;
    nameCategory(key);
    const auto found = m_categories.find(key);
    return found == m_categories.end() ? QString() : found->second.text;
}

std::pair<QString, QString> RegisterModel::textsOfKey(qint32 key) const
{
    // Texts held stand as shown (see storedAs).
    const auto found = m_texts.find(key);
    if (found != m_texts.end())
        return {found->second.payee, found->second.note};
    std::pair<QString, QString> t;
    db::Statement st(m_club, QStringLiteral("SELECT check_desc, check_note FROM ChkTrans WHERE splittran_ptr = ?"));
    st.bind(1, key);
    if (st.next()) {
        t = {st.text(0), st.text(1)};
        st.reset();
    }
    m_texts.insert_or_assign(key, HeldTexts{t.first, t.second, m_reading});
    return t;
}

QString RegisterModel::category(qint32 key) const
{
    // As the texts: one held stands as shown.
    const auto found = m_categories.find(key);
    if (found != m_categories.end() && found->second.named)
        return found->second.text;
    HeldCategory c;
    c.reading = found != m_categories.end() ? found->second.reading : m_reading;
    db::Statement st(m_club, QLatin1String(kFirstSplitQuery));
    st.bind(1, m_acctNo).bind(2, key);
    if (st.next()) {
        c.split = true;
        c.cat = qint32(st.int64(0));
        c.sub = qint32(st.int64(1));
        st.reset();
        if (c.cat > 0) {
            c.text = GetCategoryDesc(c.cat, false, QStringLiteral("C"), false);
            if (c.sub > 0)
                c.text += QLatin1Char(':') + GetCategoryDesc(c.sub, false, QStringLiteral("S"), false);
        } else if (c.cat < 0) {
            c.text = GetCategoryDesc(-c.cat, false, QStringLiteral("A"), false);
        }
    }
    const QString text = c.text;
    m_categories.insert_or_assign(key, std::move(c));
    return text;
}

QString RegisterModel::cellText(int r, int column) const
{
    if (!isRead(r))
        settle();
    return cellText(r, column, false);
}

QString RegisterModel::cellText(int r, int column, bool drawing) const
{
    const RegisterRow &row = m_rows[std::size_t(r)];
    const auto amount = [](bool isNull, Money m, bool blankZero) {
        if (isNull)
            return QString();
        const QString t = AddThousandsCommas(FormatMoney(m));
        return blankZero && t == QLatin1String("0.00") ? QString() : t;
    };
    switch (column) {
    case ColDate: return row.date.isValid() ? QLocale().toString(row.date, QStringLiteral("dd-MMM-yy")) : QString();
    case ColNumber: return row.number == 0 ? QString() : QString::number(row.number);
    case ColPayee: return texts(r, drawing).first;
    case ColCategory: return drawing ? drawnCategory(r) : category(row.key);
    case ColNote: return texts(r, drawing).second;
    case ColStatus: return row.status;
    case ColPayment: return amount(row.debitNull, row.debit, true);
    case ColDeposit: return amount(row.creditNull, row.credit, true);
    case ColBalance: return amount(row.balanceNull, row.balance, false);
    default: return {};
    }
}

int RegisterModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}
int RegisterModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RegisterModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int c = index.column();
    const RegisterRow &row = m_rows[std::size_t(index.row())];
    if (!isRead(index.row()) && role != Qt::TextAlignmentRole)
        return {}; // not read yet: blank until readRest()
    switch (role) {
    case Qt::DisplayRole: return cellText(index.row(), c, true);
    case Qt::TextAlignmentRole:
        if (c == ColPayee || c == ColCategory || c == ColNote)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        if (c <= ColNumber || c == ColStatus)
            return int(Qt::AlignCenter);
        return int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        if (c == ColPayee)
            return QBrush(QColor(255, 224, 192));
        if (c == ColStatus && row.status == QLatin1String("C"))
            return QBrush(QColor(255, 255, 192));
        if (c == ColPayment && !row.debit.isZero())
            return QBrush(QColor(192, 255, 192));
        if (c == ColDeposit && !row.credit.isZero())
            return QBrush(QColor(192, 255, 192));
        if (c == ColBalance)
            return QBrush(row.balance.isNegative() ? QColor(Qt::white) : QColor(192, 255, 255));
        return {};
    case Qt::ForegroundRole:
        if (c == ColBalance)
            return QBrush(row.balance.isNegative() ? QColor(255, 0, 0) : QColor(64, 0, 0));
        return {};
    case Qt::ToolTipRole: return cellText(index.row(), c, true);
    default: return {};
    }
}

QVariant RegisterModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ColDate: return QStringLiteral("Date");
    case ColNumber: return QStringLiteral("Check #");
    case ColPayee: return QStringLiteral("Payee");
    case ColCategory: return QStringLiteral("Category");
    case ColNote: return QStringLiteral("Note");
    case ColStatus: return QStringLiteral("C");
    case ColPayment: return isBank() ? QStringLiteral("Payment") : QStringLiteral("Reduce");
    case ColDeposit: return isBank() ? QStringLiteral("Deposit") : QStringLiteral("Add To");
    case ColBalance: return QStringLiteral("Balance");
    default: return QStringLiteral(" ");
    }
}

qint32 GetLastCheckNumber(db::Database &club, qint32 acctNo)
{
    return qint32(
        club.scalar(QStringLiteral("SELECT COALESCE(MAX(check_number),0) FROM ChkTrans WHERE acct_no = ?"), {acctNo})
            .toLongLong());
}

} // namespace zt::checkbook
