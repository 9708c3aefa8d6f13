#include "billing/ui/billing_list_model.h"

#include "core/date_text.h"
#include "core/lookups.h"
#include "core/money_text.h"
#include "core/name_text.h"
#include "platform/db/database.h"
#include "platform/db/lock_pauses.h"
#include "platform/db/money.h"
#include "platform/db/statement.h"
#include "platform/ui/wait_cursor.h"

#include <algorithm>
#include <optional>
#include <sqlite3.h>
#include <utility>

#include <QBrush>
#include <QDateTime>
#include <QScopeGuard>

namespace zt::billing {

BillingListModel::BillingListModel(QObject *parent) : QAbstractTableModel(parent)
{ }

void BillingListModel::configure(bool athletes)
{
    beginResetModel();
    m_athletes = athletes;
    m_marked = -1;
    m_rows.clear();
    m_text.clear();
    m_cells.clear();
    const auto col = [](const char *caption, int twips, bool left = false) {
        return Column{QString::fromLatin1(caption), twips, left};
    };
    if (!athletes) {
        m_columns = {col("", 150),
                     col("Select", 600),
                     col("Acct #", 700),
                     col("Last Name", 1600, true),
                     col("First Name", 1900, true),
                     col("Inact", 500),
                     col("Facility", 600),
                     col("Escrow", 700)};
        // The balance columns carry the report names of invoice categories 1 to 5.
        for (int r = 1; r <= 5; ++r)
            m_columns << Column{GetInvoiceReportName(GetInvoiceAbbr(r)).trimmed(), 900, false};
        m_columns << col("", 45);
    } else {
        m_columns = {col("", 150),
                     col("Select", 600),
                     col("Acct #", 700),
                     col("Last Name", 1544, true),
                     col("First Name", 1200, true),
                     col("Mid", 400),
                     col("Gen", 400),
                     col("Inact", 500),
                     col("Facility", 600),
                     col("PayCode", 800),
                     col("Birth", 975),
                     col("Age", 550),
                     col("Group", 550),
                     col("Subgrp", 650),
                     col("SXgrp", 600),
                     col("SXsub", 600),
                     col("", 45)};
    }
    endResetModel();
}

namespace {

// Appends the stored texts of `columns` of the statement's row to `text`,
// noting where each ends (counted from `start`). Plain ASCII, what most
// names are, goes in without a QString of its own for each text.
void appendTexts(const db::Statement &st, std::initializer_list<int> columns, QString &text, qsizetype start, int *ends)
{
    sqlite3_stmt *s = st.handle();
    for (int c : columns) {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(s, c));
        const int n = p ? sqlite3_column_bytes(s, c) : 0;
        if (std::all_of(p, p + n, [](char b) { return static_cast<unsigned char>(b) < 0x80; }))
            text.append(QLatin1StringView(p, n));
        else
            text.append(QString::fromUtf8(p, n));
        *ends++ = int(text.size() - start);
    }
}

} // namespace

BillingListModel::~BillingListModel() = default;

void BillingListModel::readRows(db::Database &dataDb, const BillingList &list, ReadRows &into,
                                const std::function<void()> &firstScreen)
{
    const auto rowIn = [&into, &firstScreen] {
        if (firstScreen && into.rows.size() == kFirstRows)
            firstScreen();
    };
    const ListQuery q = BuildListQuery(list);
    const QString sel = db::quoteIdent(SelectColumn(list.userSlot));
    if (!list.athletes) {
        db::Statement st(dataDb,
                         q.select(QStringLiteral("family_no, %1, is_inactive, acct_no, primary_lastname, "
                                                 "primary_firstname1, primary_firstname2, primary_lastname2, "
                                                 "facility_abbr, entryfee_escrow, curbal_1, curbal_2, curbal_3, "
                                                 "curbal_4, curbal_5")
                                      .arg(sel)));
        st.bindAll(q.params);
        while (st.next()) {
            Row r;
            r.key = qint32(st.int64(0));
            r.ticked = st.boolean(1);
            r.inactive = st.boolean(2);
            r.hasAcct = !st.isNull(3);
            r.acct = st.int64(3);
            r.textStart = into.text.size();
            appendTexts(st, {4, 5, 6, 7, 8}, into.text, r.textStart, r.textEnds);
            for (int m = 0; m < 6; ++m)
                r.amounts[m] = st.money(9 + m);
            into.rows.append(r);
            rowIn();
        }
    } else {
        db::Statement st(dataDb,
                         q.select(QStringLiteral("ath_no, %1, is_inactive, "
                                                 "(SELECT acct_no FROM Family f WHERE f.family_no = "
                                                 "athletezt.family_no), last_name, first_name, initial, ath_sex, "
                                                 "facility_abbr, pay_code, birth_date, group_abbr, subgroup_abbr, "
                                                 "sxgroup_abbr, sxsubgroup_abbr")
                                      .arg(sel)));
        st.bindAll(q.params);
        into.loadedAt = QDateTime::currentDateTime();
        while (st.next()) {
            Row r;
            r.key = qint32(st.int64(0));
            r.ticked = st.boolean(1);
            r.inactive = st.boolean(2);
            r.hasAcct = !st.isNull(3);
            r.acct = st.int64(3);
            r.born = st.isNull(10) ? QDate() : st.date(10);
            r.textStart = into.text.size();
            appendTexts(st, {4, 5, 6, 7, 8, 9, 11, 12, 13, 14}, into.text, r.textStart, r.textEnds);
            into.rows.append(r);
            rowIn();
        }
    }
}

// The list emptied for a new reading of `list` (inside a reset; the layout
// is put up before the reset).
void BillingListModel::startList(db::Database &dataDb, const BillingList &list)
{
    m_db = &dataDb;
    m_list = list;
    ReadRows none;
    takeRows(none);
}

void BillingListModel::takeRows(ReadRows &read)
{
    m_rows = std::move(read.rows);
    m_text = std::move(read.text);
    if (read.loadedAt.isValid())
        m_loadedAt = read.loadedAt;
    m_cells.clear();
}

void BillingListModel::load(db::Database &dataDb, const BillingList &list)
{
    settle();
    // The rows are read before the list on show is let go: a read kept out
    // leaves that list as it was.
    ReadRows read;
    readRows(dataDb, list, read);
    if (m_columns.isEmpty() || list.athletes != m_athletes)
        configure(list.athletes);
    beginResetModel();
    startList(dataDb, list);
    takeRows(read);
    endResetModel();
    m_unread = false;
}

void BillingListModel::showTicksCleared(const BillingList &list)
{
    if (list.athletes != m_athletes || m_rows.isEmpty())
        return;
    for (Row &r : m_rows)
        r.ticked = false;
    emit dataChanged(index(0, kSelectColumn), index(int(m_rows.size()) - 1, kSelectColumn));
}

void BillingListModel::loadInBackground(db::Database &dataDb, const BillingList &list, bool clearTicks,
                                        FailureRunner report)
{
    settle();
    if (m_columns.isEmpty() || list.athletes != m_athletes)
        configure(list.athletes);
    beginResetModel();
    startList(dataDb, list);
    endResetModel();
    m_readingFailed = std::move(report);
    m_readingClears = clearTicks;
    // The ticks are cleared before the rows are read, on the same thread, so
    // the rows read show them as stored. The clearing walks the table in its
    // own order and leaves its pages cached for the read in name order.
    // The first screen of rows is handed over as soon as it is read; the
    // promise is kept at the end of the reading otherwise (or at its failure).
    auto first = std::make_shared<FirstRows>();
    m_first = first;
    m_firstShown = 0;
    m_reading = std::make_unique<db::BackgroundRead<ReadRows>>(
        dataDb, *this,
        [&dataDb, list, clearTicks, first](ReadRows &into) {
            bool kept = false;
            const auto keep = qScopeGuard([&] {
                if (!kept)
                    first->kept.set_value();
            });
            if (clearTicks)
                clearEveryTick(dataDb, list);
            readRows(dataDb, list, into, [&] {
                first->rows = into;
                first->partial = true;
                kept = true;
                first->kept.set_value();
            });
        },
        [this] { settle(); });
}

bool BillingListModel::isReading() const
{
    return m_reading && !m_reading->isShown();
}

void BillingListModel::showFirstRows()
{
    if (!isReading() || !m_first || m_firstShown > 0)
        return;
    {
        std::optional<ui::WaitCursor> hourglass;
        if (!m_reading->isFinished())
            hourglass.emplace();
        db::waitTold(m_first->in); // what is given meanwhile acts on the rows once they are in
    }
    if (!m_first->partial) {
        showRead();
        return;
    }
    beginResetModel();
    takeRows(m_first->rows);
    endResetModel();
    m_firstShown = m_rows.size();
}

void BillingListModel::showRead()
{
    if (!m_reading)
        return;
    std::exception_ptr failure;
    const bool shown = m_reading->show(
        [this](ReadRows &read) {
            if (m_firstShown > 0 && read.rows.size() > m_firstShown) {
                // The first screen is on show: the rest follow it.
                beginInsertRows({}, int(m_firstShown), int(read.rows.size()) - 1);
                takeRows(read);
                endInsertRows();
            } else if (m_firstShown == 0 || read.rows.size() < m_firstShown) {
                beginResetModel();
                takeRows(read);
                endResetModel();
            }
        },
        [&failure](std::exception_ptr e) { failure = std::move(e); });
    if (shown) {
        m_firstShown = 0;
        m_first.reset();
        m_unread = bool(failure);
    }
    if (failure) {
        m_unread = true;
        // Never half a list: the first rows of a reading that failed go.
        if (!m_rows.isEmpty()) {
            beginResetModel();
            ReadRows none;
            takeRows(none);
            endResetModel();
        }
        // Nothing is cleared after a failed read: its work is let go before
        // the failure is reported, so that a Retry reads the list anew.
        m_reading.reset();
        readingFailed(failure, m_readingClears);
    }
    if (shown)
        emit settled();
}

void BillingListModel::readingFailed(std::exception_ptr failure, bool clearTicks)
{
    if (!m_readingFailed)
        return;
    const bool stopping = m_stopping;
    bool reported = false;
    m_readingFailed([&] {
        if (!std::exchange(reported, true))
            std::rethrow_exception(failure);
        // Retry: what the reading was to do, done here and now, the ticks
        // cleared first, as a list read in the foreground has it. A window
        // that is closing reads nothing again.
        if (stopping || !m_db)
            return;
        if (clearTicks)
            clearEveryTick(*m_db, m_list);
        load(*m_db, m_list);
    });
}

void BillingListModel::stopReading()
{
    if (m_reading)
        m_reading->cutWaits();
    m_stopping = true;
    settle();
    m_stopping = false;
}

void BillingListModel::settle()
{
    std::optional<ui::WaitCursor> hourglass;
    if (m_reading && !m_reading->isFinished())
        hourglass.emplace();
    // The clearing runs before the read, within it: no write follows the
    // read, so showing it hands on the one failure there is.
    db::BackgroundRead<ReadRows>::settle(
        m_reading, [this] { showRead(); }, [](std::exception_ptr) {});
}

QString BillingListModel::textOf(const Row &r, int i) const
{
    const int from = i == 0 ? 0 : r.textEnds[i - 1];
    return m_text.mid(r.textStart + from, r.textEnds[i] - from);
}

QStringView BillingListModel::sortNameOf(const Row &r) const
{
    return QStringView(m_text).mid(r.textStart, r.textEnds[0]);
}

QString BillingListModel::firstNamesOf(const Row &r, const QString &last) const
{
    const auto t = [&](int i) { return ProperCaseName(textOf(r, i)); };
    return m_athletes ? t(1) : JoinCoupleNames(t(1), t(2), last, t(3));
}

QString BillingListModel::shownName(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || (column != kLastNameColumn && column != kFirstNameColumn))
        return {};
    if (const auto cells = m_cells.constFind(row); cells != m_cells.constEnd() && !cells->isEmpty())
        return cells->value(column);
    const Row &r = m_rows[row];
    const QString last = ProperCaseName(textOf(r, 0));
    return column == kLastNameColumn ? last : firstNamesOf(r, last);
}

const QStringList &BillingListModel::cellsOf(int row) const
{
    QStringList &cells = m_cells[row];
    if (!cells.isEmpty())
        return cells;
    const Row &r = m_rows[row];
    const QString acct = r.hasAcct ? QString::number(r.acct) : QString();
    const auto t = [&](int i) { return textOf(r, i + 1); };
    if (!m_athletes) {
        const QString last = ProperCaseName(textOf(r, 0));
        cells << QString() << QString() << acct << last << firstNamesOf(r, last) << QString() << t(3)
              << FormatBalance(r.amounts[0], false);
        // A zero balance leaves its cell blank; the escrow shows 0.00. Both
        // with thousands separators, as every amount on show.
        for (int b = 1; b <= 5; ++b)
            cells << (r.amounts[b].isZero() ? QStringLiteral(" ") : FormatBalance(r.amounts[b], false));
        cells << QString();
    } else {
        const QString last = ProperCaseName(textOf(r, 0));
        cells << QString() << QString() << acct << last << firstNamesOf(r, last) << t(1) << t(2) << QString() << t(3)
              << t(4) << (r.born.isValid() ? FormatShortDate(r.born) : QString())
              << (r.born.isValid() ? QString::number(AgeOnDate(QVariant(r.born), QVariant(m_loadedAt)))
                                   : QStringLiteral("0"))
              << t(5) << t(6) << t(7) << t(8) << QString();
    }
    return cells;
}

void BillingListModel::markHeader(int column)
{
    const int old = m_marked;
    m_marked = column >= 0 && column < m_columns.size() ? column : -1;
    if (old >= 0)
        emit headerDataChanged(Qt::Horizontal, old, old);
    if (m_marked >= 0)
        emit headerDataChanged(Qt::Horizontal, m_marked, m_marked);
}

void BillingListModel::toggleTick(int row)
{
    settle();
    if (row < 0 || row >= m_rows.size())
        return;
    setData(index(row, kSelectColumn), m_rows[row].ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

namespace {

// Sets the user's tick of every row of the list's table, listed or hidden by
// the filters. Rows that already hold the value are left alone: no page is
// written for them.
void SetTickOfEveryRow(db::Database &dataDb, const BillingList &list, bool tick)
{
    const ListQuery q = BuildListQuery(list);
    dataDb.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 IS NOT ?")
                       .arg(db::quoteIdent(q.table), db::quoteIdent(SelectColumn(list.userSlot))),
                   {tick, tick});
}

} // namespace

void BillingListModel::tickAll(bool tick)
{
    settle();
    if (!m_db)
        return;
    // The whole table, not just the rows the filters show: the ticks set or
    // cleared here hold for the rows another filter shows next.
    SetTickOfEveryRow(*m_db, m_list, tick);
    for (Row &r : m_rows)
        r.ticked = tick;
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, kSelectColumn), index(int(m_rows.size()) - 1, kSelectColumn));
}

void BillingListModel::clearEveryTick(db::Database &dataDb, const BillingList &list)
{
    SetTickOfEveryRow(dataDb, list, false);
}

int BillingListModel::findName(const QString &text) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        const QStringView name = sortNameOf(m_rows[i]);
        if (!name.isEmpty() && name.compare(text, Qt::CaseInsensitive) >= 0)
            return i;
    }
    return -1;
}

int BillingListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int BillingListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant BillingListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &r = m_rows[index.row()];
    const int c = index.column();
    if (role == Qt::CheckStateRole) {
        if (c == kSelectColumn)
            return r.ticked ? Qt::Checked : Qt::Unchecked;
        if (c == inactColumn())
            return r.inactive ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role == Qt::DisplayRole)
        return cellsOf(index.row()).value(c);
    if (role == Qt::TextAlignmentRole)
        return QVariant(m_columns.value(c).left ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    return {};
}

bool BillingListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != kSelectColumn || role != Qt::CheckStateRole || !m_db)
        return false;
    const bool tick = value.toInt() == Qt::Checked;
    const ListQuery q = BuildListQuery(m_list);
    m_db->execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                      .arg(db::quoteIdent(q.table), db::quoteIdent(SelectColumn(m_list.userSlot)), q.key),
                  {tick, m_rows[index.row()].key});
    m_rows[index.row()].ticked = tick;
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags BillingListModel::flags(const QModelIndex &index) const
{
    // The tick columns are not user-checkable: the window flips a tick when
    // the "Select" cell becomes current, so a click flips it exactly once.
    return QAbstractTableModel::flags(index);
}

QVariant BillingListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole: return m_columns.value(section).caption;
    case Qt::TextAlignmentRole:
        return QVariant(m_columns.value(section).left ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    case Qt::BackgroundRole:
        if (section == m_marked)
            return QBrush(Qt::yellow);
        return {};
    default: return {};
    }
}

} // namespace zt::billing
