/*
 * Fills the browser grids from SQL without holding whole tables in memory. The model reads the
 * keys of a result at once, and a cell that needs a row makes it fetch that row's block by key
 * into a cache, which later cells and edits share. Column layouts say how a cell gets its text:
 * from a stored field, or from a function that reads the cached row by column name. ConfigureGrid
 * joins a layout, the model and a two-part view with frozen columns; a source can be set before or
 * after that.
 */
#include "accounts/browser_grids.h"

#include "platform/db/money.h"
#include "platform/db/statement.h"
#include "platform/grid/frozen_columns_view.h"
#include "shell/date_text.h"
#include "shell/error_guard.h"
#include "shell/form_helpers.h"
#include "shell/globals.h"
#include "shell/lookups.h"
#include "shell/money_text.h"
#include "shell/name_text.h"

#include <QFont>
#include <QHeaderView>
#include <QLocale>
#include <QTableView>

namespace zt {

// --- GridRow -----------------------------------------------------------------------

QVariant GridRow::value(const QString &field) const
{
    // A row that could not be read arrives as a null pointer and gives invalid values, so the text
    // functions need no test of their own.
    if (!m_names || !m_values)
        return {};
    // The map is keyed by lower-cased column names, so "Initial" and "initial" find the same
    // column.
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
    // Null and text that is no number count as false; any other whole number, -1 as well as 1,
    // counts as true.
    return value(field).toLongLong() != 0;
}

// --- KeyedQueryModel ---------------------------------------------------------------

KeyedQueryModel::KeyedQueryModel(QObject *parent) : QAbstractTableModel(parent) {}

void KeyedQueryModel::setColumns(const QList<GridColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

void KeyedQueryModel::clear()
{
    // Source, columns and column names stay; the rows and everything looked up by key or block go
    // together, so that no index refers to a list that is gone.
    beginResetModel();
    m_keys.clear();
    m_search.clear();
    m_rowOfKey.clear();
    m_cache.clear();
    m_blocks.clear();
    endResetModel();
}

// The first column of keySql must be the row's key; further columns are kept for searchValue. All
// keys are read here, while full rows wait until a cell asks for them.
void KeyedQueryModel::setSource(const Source &source)
{
    beginResetModel();
    m_source = source;
    m_keys.clear();
    m_search.clear();
    m_rowOfKey.clear();
    m_cache.clear();
    m_blocks.clear();
    // Column positions belong to the old rowSql; the first block of the new source fills them
    // again.
    m_names.clear();
    m_blocksFetched = 0;
    try {
        db::Statement keys(*source.db, source.keySql);
        keys.bindAll(source.params);
        // A key statement with three columns gives 2 here, and each row keeps two search values.
        // With the key alone m_search stays empty and searchValue gives an invalid value.
        const int extra = keys.columnCount() - 1;
        while (keys.next()) {
            const qint64 k = keys.int64(0);
            // The size before push_back is the new row's number. Should a key come twice, rowOfKey
            // gives the later row.
            m_rowOfKey.insert(k, int(m_keys.size()));
            m_keys.push_back(k);
            if (extra > 0) {
                QVariantList values;
                values.reserve(extra);
                for (int c = 1; c <= extra; ++c)
                    values << keys.value(c);
                m_search.push_back(std::move(values));
            }
        }
    } catch (...) {
        // Keys read before the failure are dropped, so the model ends empty instead of showing
        // part of a list. The reset has to be closed before the exception leaves, or attached
        // views would stay in the middle of it.
        m_keys.clear();
        m_search.clear();
        m_rowOfKey.clear();
        endResetModel();
        throw;
    }
    endResetModel();
}

void KeyedQueryModel::refetch()
{
    // The key list is kept, so changed values appear but added rows do not, and the order stays as
    // it was. A row deleted meanwhile shows blank cells.
    m_cache.clear();
    m_blocks.clear();
    if (!m_keys.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

qint64 KeyedQueryModel::key(int row) const
{
    // A row outside the list gives 0, so callers can pass -1 for "no row".
    return row >= 0 && row < int(m_keys.size()) ? m_keys[size_t(row)] : 0;
}

int KeyedQueryModel::rowOfKey(qint64 key) const
{
    return m_rowOfKey.value(key, -1);
}

QVariant KeyedQueryModel::searchValue(int row, int column) const
{
    // Column 0 is the first value after the key, that is the second column of keySql.
    if (row < 0 || row >= int(m_search.size()) || column < 0 || column >= m_search[size_t(row)].size())
        return {};
    return m_search[size_t(row)].at(column);
}

int KeyedQueryModel::findFirst(const std::function<bool(int row)> &pred, int from) const
{
    // A negative start begins at row 0. A predicate that uses searchValue works in memory; one
    // that calls field makes the walk fetch block after block.
    for (int row = std::max(0, from); row < int(m_keys.size()); ++row)
        if (pred(row))
            return row;
    return -1;
}

void KeyedQueryModel::fetchBlock(int block) const
{
    // If kBlockRows were 100, block 2 of 250 keys would cover rows 200 to 249; the last block is
    // cut off at the end of the list.
    const int first = block * kBlockRows;
    const int last = std::min<int>(int(m_keys.size()), first + kBlockRows);
    if (first >= last || !m_source.db)
        return;
    QStringList marks;
    QVariantList keys;
    for (int row = first; row < last; ++row) {
        marks << QStringLiteral("?");
        keys << m_keys[size_t(row)];
    }
    // rowSql needs a %1 where the list of marks goes, one mark for each key bound. Its result may
    // come in any order, because the rows are filed by key and not by position.
    const db::ResultSet rs = m_source.db->select(m_source.rowSql.arg(marks.join(QLatin1Char(','))), keys);
    // Names are taken from the first block alone, as every block of a source runs the same
    // statement.
    if (m_names.isEmpty())
        for (int c = 0; c < rs.columns.size(); ++c)
            m_names.insert(rs.columns[c].toLower(), c);
    // The key must also be the first column of rowSql, since the cache is filed under it.
    for (const QVariantList &values : rs.rows)
        m_cache.insert(values.value(0).toLongLong(), values);
    // Marked even when some keys brought no row; rowValues takes this mark to mean that a key
    // still absent has no row.
    m_blocks.insert(block, true);
    ++m_blocksFetched;
}

// The pointer leads into m_cache. Use it before asking for another row, because that may insert
// into the cache or empty it.
const QVariantList *KeyedQueryModel::rowValues(int row) const
{
    if (row < 0 || row >= int(m_keys.size()))
        return nullptr;
    const qint64 k = m_keys[size_t(row)];
    auto it = m_cache.constFind(k);
    if (it == m_cache.constEnd()) {
        const int block = row / kBlockRows;
        if (m_blocks.contains(block))
            return nullptr; // the row is gone from the table
        // Keep memory bounded on long walks: drop what was read before.
        if (m_cache.size() > 50 * kBlockRows) {
            // Both go together: a block still marked as read after its rows were dropped would
            // make them look deleted. With 100 rows a block, the cache may reach 5100 rows before
            // the next fetch empties it.
            m_cache.clear();
            m_blocks.clear();
        }
        try {
            fetchBlock(block);
        } catch (const std::exception &) {
            // The bare throw passes the exception being handled on to RunHandler, so it must run
            // inside this catch. Marking the block as read keeps each repaint from repeating the
            // failed query; refetch lifts the mark.
            RunHandler(QStringLiteral("frmFamily.FetchRows"), [] { throw; });
            m_blocks.insert(block, true);
            return nullptr;
        }
        // The fetch has changed the cache, so the earlier iterator can no longer be used and the
        // key is looked up again.
        it = m_cache.constFind(k);
        if (it == m_cache.constEnd())
            return nullptr;
    }
    return &it.value();
}

QVariant KeyedQueryModel::field(int row, const QString &field) const
{
    const QVariantList *values = rowValues(row);
    return GridRow(&m_names, values).value(field);
}

QString KeyedQueryModel::cellText(int row, int column) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    const GridColumn &c = m_columns[column];
    const QVariantList *values = rowValues(row);
    if (!values)
        return {};
    const GridRow r(&m_names, values);
    // A text function takes precedence over the field. A column with neither, such as the narrow
    // one closing each layout, stays blank.
    if (c.text)
        return c.text(r);
    return c.field.isEmpty() ? QString() : r.text(c.field);
}

// Takes checkbox columns alone; any other cell returns false and writes nothing. A database error
// leaves as an exception, before cache or view have changed.
bool KeyedQueryModel::ToggleFlag(int row, int column)
{
    if (column < 0 || column >= m_columns.size() || !m_columns[column].checkBox || row < 0
        || row >= int(m_keys.size()))
        return false;
    const QString f = m_columns[column].field;
    // The value read into the cache is what gets reversed: 0 or Null turns true, 1 or -1 turns
    // false.
    const bool now = !field(row, f).toLongLong();
    // Table and column names cannot be bound as parameters, so they are quoted into the text; the
    // values are bound.
    m_source.db->execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                             .arg(db::quoteIdent(m_source.table), db::quoteIdent(f), db::quoteIdent(m_source.keyField)),
                         {now, m_keys[size_t(row)]});
    // The cached row gets the new value too, which saves reading it again.
    auto it = m_cache.find(m_keys[size_t(row)]);
    const auto name = m_names.constFind(f.toLower());
    if (it != m_cache.end() && name != m_names.constEnd())
        (*it)[*name] = qlonglong(now ? 1 : 0);
    // The whole row is redrawn, since a computed cell may read the flag as well.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    return now;
}

void KeyedQueryModel::setHighlightedColumn(int column)
{
    const int old = m_highlight;
    // Set before the signals, so that the old heading already finds itself without the highlight
    // when it asks again. -1 highlights none.
    m_highlight = column;
    if (old >= 0)
        emit headerDataChanged(Qt::Horizontal, old, old);
    if (column >= 0)
        emit headerDataChanged(Qt::Horizontal, column, column);
}

int KeyedQueryModel::rowCount(const QModelIndex &parent) const
{
    // Qt asks for the children of a cell with a valid parent; a table has none.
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
    case Qt::DisplayRole:
        // A checkbox column gives no text, or the stored number would stand beside the tick.
        return c.checkBox ? QVariant() : QVariant(cellText(index.row(), index.column()));
    case Qt::EditRole:
        // The editor starts from the stored text, not from the computed one the cell may show.
        return c.field.isEmpty() ? QVariant() : QVariant(GridRow(&m_names, rowValues(index.row())).text(c.field));
    case Qt::CheckStateRole:
        if (!c.checkBox)
            return {};
        return field(index.row(), c.field).toLongLong() ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        return int(c.cellAlign | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant KeyedQueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headings come from the base class, which numbers the rows from 1.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        return m_columns[section].caption;
    case Qt::TextAlignmentRole:
        return int(m_columns[section].headingAlign | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        return section == m_highlight ? QVariant(QColor(255, 255, 0)) : QVariant();
    default:
        return {};
    }
}

Qt::ItemFlags KeyedQueryModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Checkbox columns get no user-checkable flag, so a click does not reach setData; ToggleFlag
    // is their way to change.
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
    // On failure RunHandler gives false and the cache keeps the old value, so the cell goes on
    // showing what was last read.
    const bool written = RunHandler(QStringLiteral("frmFamily.TDBGridAthTran"), [&] {
        m_source.db->execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                                 .arg(db::quoteIdent(m_source.table), db::quoteIdent(f),
                                      db::quoteIdent(m_source.keyField)),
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

// --- computed cells -------------------------------------------------------------------

QString AccountFirstNamesText(const GridRow &row)
{
    return JoinCoupleNames(ProperCaseName(row.text(QStringLiteral("primary_firstname1"))),
                           ProperCaseName(row.text(QStringLiteral("primary_firstname2"))),
                           ProperCaseName(row.text(QStringLiteral("primary_lastname"))),
                           ProperCaseName(row.text(QStringLiteral("primary_lastname2"))));
}

// A blank address falls back to the second parent's within the same household. The secondary
// household replaces the primary one when its flag is set and it has a last name, even if both its
// addresses are blank: there is no way back to the primary address.
QString BillingEmailText(const GridRow &row)
{
    QString email = row.text(QStringLiteral("primary_email"));
    if (row.flag(QStringLiteral("useprimarymother_email")) || email.trimmed().isEmpty())
        email = row.text(QStringLiteral("primary_emailp2"));
    if (row.flag(QStringLiteral("use_secondaryforbilling")) && !row.text(QStringLiteral("sec_lastname")).trimmed().isEmpty()) {
        email = row.text(QStringLiteral("sec_email"));
        if (row.flag(QStringLiteral("usesecmother_email")) || email.trimmed().isEmpty())
            email = row.text(QStringLiteral("sec_emailp2"));
    }
    return email;
}

QString EscrowText(const QVariant &stored)
{
    const QString text = PlainAmountText(Money::fromRaw(stored.toLongLong()));
    // The padding is worked out from the finished amount text and appended to it. Null counts as a
    // raw amount of 0.
    return text + DecimalPadding(text);
}

QString GridAmountText(const QVariant &stored)
{
    return AddThousandsCommas(FormatMoney(Money::fromRaw(stored.toLongLong())));
}

// --- layouts --------------------------------------------------------------------------

namespace {

// Widths are in twips, 1440 to the inch, so 1500 are 100 pixels at 96 dpi. An empty field name
// means that no stored column stands behind the cell.
GridColumn col(const char *caption, const char *field, int width, Qt::Alignment cell = Qt::AlignCenter,
               Qt::Alignment heading = Qt::AlignCenter)
{
    GridColumn c;
    c.caption = QString::fromLatin1(caption);
    c.field = QString::fromLatin1(field);
    c.widthTwips = width;
    c.cellAlign = cell;
    c.headingAlign = heading;
    return c;
}

QString properCased(const GridRow &row, const char *field)
{
    return ProperCaseName(row.text(QString::fromLatin1(field)));
}

} // namespace

QList<GridColumn> FamilyGridColumns()
{
    const Qt::Alignment L = Qt::AlignLeft, C = Qt::AlignCenter;
    QList<GridColumn> c = {
        col("Acct #", "acct_no", 700),
        col("Last Name", "primary_lastname", 1600, L, L),
        col("First Name", "", 1800, L, L),
        col("Inact", "is_inactive", 500),
        col("Facility", "facility_abbr", 600),
        col("Escrow", "entryfee_escrow", 700),
        col("Primary Address", "primary_address1", 2000, L, L),
        col("Address 2", "primary_address2", 1500, L, L),
        col("City", "primary_city", 1500, L, L),
        col("State", "primary_state", 700, L, C),
        col("Postal Code", "primary_zip", 1000, L, C),
        col("Country", "primary_country", 700, L, C),
        col("E-mail", "", 2200, L, C),
        col("Home Phone", "primary_homephone", 1300, L, C),
        col("Office Phone", "primary_offphone", 1500, L, C),
        col("Fax Phone", "primary_faxphone", 1300, L, C),
        col("", "", 45),
    };
    // The numbers are positions in the list above, counted from 0; a column inserted there shifts
    // all that follow, here and in the callers' frozen count.
    c[1].text = [](const GridRow &r) { return properCased(r, "primary_lastname"); };
    c[2].text = AccountFirstNamesText;
    // ToggleFlag writes to the column's field, so a checkbox column must name the stored flag
    // itself.
    c[3].checkBox = true;
    c[5].text = [](const GridRow &r) { return EscrowText(r.value(QStringLiteral("entryfee_escrow"))); };
    c[12].text = BillingEmailText;
    return c;
}

// The date and the show options are taken when the list is built. After midnight or a changed
// option the layout has to be built again to follow.
QList<GridColumn> AthleteGridColumns(const QDate &today)
{
    const Qt::Alignment L = Qt::AlignLeft;
    QList<GridColumn> c = {
        col("Acct #", "", 700),
        col("Last Name", "last_name", 1544, L, L),
        col("First Name", "first_name", 1200, L, L),
        col("Mid", "Initial", 400),
        col("Gen", "ath_sex", 400),
        col("Inact", "is_inactive", 500),
        col("Facility", "facility_abbr", 600),
        col("PayCode", "pay_code", 800),
        col("Reg ID", "reg_id", 1600, L, L),
        col("Birth", "birth_date", 975),
        col("Age", "", 550),
        col("Yr", "class_year", 500),
        col("Preferred Name", "pref_name", 1200, L, L),
        col("Group", "group_abbr", 550),
        col("Subgrp", "subgroup_abbr", 650),
        col("SXgrp", "sxgroup_abbr", 600),
        col("SXsub", "sxsubgroup_abbr", 600),
        col("", "", 45),
    };
    // The account number comes with the row from a join on its account.
    c[0].text = [](const GridRow &r) { return r.text(QStringLiteral("zt_acct_no")); };
    c[1].text = [](const GridRow &r) { return properCased(r, "last_name"); };
    c[2].text = [](const GridRow &r) { return properCased(r, "first_name"); };
    c[5].checkBox = true;
    // setData writes the typed text to this field, so a typed column must name a stored one.
    c[6].typed = true;
    c[7].typed = true;
    c[8].visible = gBrowseShowRegID;
    c[9].visible = gBrowseShowBirthDate;
    c[9].text = [](const GridRow &r) { return FormatShortDate(DateFromValue(r.value(QStringLiteral("birth_date")))); };
    c[10].visible = gBrowseShowAges;
    c[10].text = [today](const GridRow &r) {
        const QVariant birth = r.value(QStringLiteral("birth_date"));
        // Without a valid birth date the age shows as 0.
        return QString::number(DateFromValue(birth).isValid() ? AgeOnDate(birth, today) : 0);
    };
    c[11].visible = gBrowseShowClassYear;
    c[12].visible = gBrowseShowPrefName;
    return c;
}

QList<GridColumn> TranGridColumns(int viewType)
{
    const Qt::Alignment L = Qt::AlignLeft, R = Qt::AlignRight, C = Qt::AlignCenter;
    QList<GridColumn> c = {
        col("Code", "trans_abbr", 700),
        col("Posting Date", "posting_date", 1100),
        col("Description", "trans_description", 4000, L, L),
        col("Charge", "debit_amount", 800, R, C),
        col("Credit", "credit_amount", 800, R, C),
        col("Category", viewType == 2 ? "trans_abbrdesc" : "", 2600, L, L),
        col("", "", 45, L, L),
    };
    c[1].text = [](const GridRow &r) { return FormatShortDate(DateFromValue(r.value(QStringLiteral("posting_date")))); };
    c[3].text = [](const GridRow &r) { return GridAmountText(r.value(QStringLiteral("debit_amount"))); };
    c[4].text = [](const GridRow &r) { return GridAmountText(r.value(QStringLiteral("credit_amount"))); };
    // View type 2 has the category text in the row itself; the other types look it up from the
    // transaction code.
    if (viewType != 2)
        c[5].text = [](const GridRow &r) { return GetInvoiceReportName(r.text(QStringLiteral("trans_abbr"))); };
    return c;
}

void ConfigureGrid(FrozenColumnsView &view, KeyedQueryModel &model, const QList<GridColumn> &columns, int frozen)
{
    model.setColumns(columns);
    // A highlight left from an earlier layout could mark an unrelated column.
    model.setHighlightedColumn(-1);
    if (view.model() != &model)
        view.setModel(&model);
    view.setFrozenColumnCount(frozen);
    for (QTableView *t : {view.frozenView(), view.mainView()}) {
        t->setFont(QFont(QStringLiteral("Arial"), 8));
        t->setSelectionBehavior(QAbstractItemView::SelectRows);
        t->setSelectionMode(QAbstractItemView::SingleSelection);
        // A double click opens the editors; typed columns take keys.
        t->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
        t->setStyleSheet(QStringLiteral("QTableView { selection-background-color: rgb(0,0,255); "
                                        "selection-color: white; gridline-color: lightgray; }"));
        t->horizontalHeader()->setSectionsMovable(false);
        t->horizontalHeader()->setSectionsClickable(true);
        t->horizontalHeader()->setHighlightSections(false);
        // Both halves need the same row height, or their rows would not line up.
        t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 6);
        t->setWordWrap(false);
    }
    // Row headings belong at the left edge: on the frozen part if it has columns, otherwise on the
    // main part.
    view.frozenView()->verticalHeader()->setVisible(frozen > 0);
    view.mainView()->verticalHeader()->setVisible(frozen == 0);
    for (int c = 0; c < columns.size(); ++c) {
        // With frozen at 3, columns 0 to 2 get their width in the frozen view and the rest in the
        // main view.
        QTableView *t = c < frozen ? view.frozenView() : view.mainView();
        t->setColumnWidth(c, TwipsToPixels(columns[c].widthTwips));
        // Set for visible columns too, so that one hidden by an earlier layout comes back.
        view.setColumnHidden(c, !columns[c].visible);
    }
    // The widths are the layout's; a heading wider than its column widens it.
    WidenColumnsToHeadings(*view.mainView());
    // The layouts end in a narrow empty column, which takes up the spare width in place of a real
    // one.
    view.mainView()->horizontalHeader()->setStretchLastSection(true);
}

} // namespace zt
