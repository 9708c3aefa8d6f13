#include "checkbook/register_model.h"

#include "checkbook/balances.h"
#include "checkbook/split_array.h"
#include "core/lookups.h"
#include "core/money_text.h"
#include "platform/db/no_lock_wait.h"
#include "platform/db/statement.h"

#include <QBrush>
#include <QColor>
#include <QLocale>

#include <optional>

namespace zt::checkbook {

RegisterModel::RegisterModel(db::Database &club, QObject *parent) : QAbstractTableModel(parent), m_club(club)
{
    m_redraw = new QTimer(this);
    m_redraw->setSingleShot(true);
    m_redraw->setInterval(1000);
    connect(m_redraw, &QTimer::timeout, this, [this] {
        m_lookupsWait = false;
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

bool sameRow(const RegisterRow &a, const RegisterRow &b)
{
    return a.key == b.key && a.date == b.date && a.number == b.number && a.status == b.status
        && a.debitNull == b.debitNull && a.debit == b.debit && a.creditNull == b.creditNull && a.credit == b.credit
        && a.balanceNull == b.balanceNull && a.balance == b.balance;
}

} // namespace

std::vector<RegisterRow> RegisterModel::readRows(qint32 acctNo) const
{
    std::vector<RegisterRow> rows;
    rows.reserve(std::size_t(std::max<qint64>(
        0, m_club.scalar(QStringLiteral("SELECT COUNT(*) FROM ChkTrans WHERE acct_no = ?"), {acctNo}).toLongLong())));
    db::Statement st(m_club, QLatin1String(kRowQuery) + QLatin1String(RegisterOrder));
    st.bind(1, acctNo);
    while (st.next())
        rows.push_back(rowOf(st));
    return rows;
}

void RegisterModel::reload(qint32 acctNo, int firstRows)
{
    // Everything is read first; the model changes only once all of it is in.
    QString name = QStringLiteral(" ");
    QString type = QStringLiteral(" ");
    {
        db::Statement acct(m_club, QStringLiteral("SELECT acct_name, acct_type FROM ChkAccount WHERE acct_no = ?"));
        acct.bind(1, acctNo);
        if (acct.next()) {
            name = acct.text(0);
            type = acct.text(1);
            acct.reset();
        }
    }
    std::vector<RegisterRow> rows;
    std::size_t firstRead = 0;
    const qint64 count = firstRows > 0
        ? m_club.scalar(QStringLiteral("SELECT COUNT(*) FROM ChkTrans WHERE acct_no = ?"), {acctNo}).toLongLong()
        : 0;
    if (count > firstRows && firstRows > 0) {
        // The last rows, read backwards from the end of the register's order
        // (the same order reversed, nulls and ties included); a row added
        // since the count shows up in readRest()'s check.
        rows.resize(std::size_t(count));
        db::Statement st(m_club,
                         QLatin1String(kRowQuery)
                             + QString::fromLatin1(RegisterOrder).replace(QLatin1String(", "), QLatin1String(" DESC, "))
                             + QStringLiteral(" DESC LIMIT ?"));
        st.bind(1, acctNo).bind(2, firstRows);
        firstRead = rows.size();
        while (firstRead > 0 && st.next())
            rows[--firstRead] = rowOf(st);
        st.reset();
    } else {
        rows = readRows(acctNo);
    }
    beginResetModel();
    m_acctNo = acctNo;
    m_rows = std::move(rows);
    m_firstRead = int(firstRead);
    m_name = name;
    m_type = type;
    m_categories.clear();
    m_texts.clear();
    m_lookupsWait = false;
    endResetModel();
}

void RegisterModel::readRest()
{
    if (m_firstRead == 0)
        return;
    std::vector<RegisterRow> all = readRows(m_acctNo);
    bool same = all.size() == m_rows.size();
    for (std::size_t i = std::size_t(m_firstRead); same && i < all.size(); ++i)
        same = sameRow(all[i], m_rows[i]);
    if (!same) {
        // The account changed between the two reads: the rows read now
        // stand for all of it.
        beginResetModel();
        m_rows = std::move(all);
        m_firstRead = 0;
        m_categories.clear();
        m_texts.clear();
        endResetModel();
        emit restRead(true);
        return;
    }
    const int last = m_firstRead - 1;
    std::move(all.begin(), all.begin() + m_firstRead, m_rows.begin());
    m_firstRead = 0;
    emit dataChanged(index(0, 0), index(last, ColumnCount - 1));
    emit restRead(false);
}

void RegisterModel::settle() const
{
    if (m_firstRead == 0)
        return;
    try {
        const_cast<RegisterModel *>(this)->readRest();
    } catch (const db::DbError &) {
        // Left unread: read by the next caller, or by the window's reading
        // of the rest once it is drawn.
    }
}

const RegisterRow &RegisterModel::row(int r) const
{
    if (r < m_firstRead)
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
    if (m_firstRead == 0)
        return -1;
    settle();
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].key == key)
            return int(i);
    return -1;
}

void RegisterModel::lookupMissed() const
{
    m_lookupsWait = true;
    if (!m_redraw->isActive())
        m_redraw->start();
}

std::pair<QString, QString> RegisterModel::texts(int r, bool drawing) const
{
    if (!drawing && r < m_firstRead)
        settle();
    const qint32 key = m_rows[std::size_t(r)].key;
    auto found = m_texts.find(key);
    if (found != m_texts.end())
        return found->second;
    if (drawing && m_lookupsWait)
        return {};
    std::pair<QString, QString> t;
    try {
        std::optional<db::NoLockWait> noWait; // a cell being drawn never holds the screen
        if (drawing)
            noWait.emplace(m_club);
        db::Statement st(m_club, QStringLiteral("SELECT check_desc, check_note FROM ChkTrans WHERE splittran_ptr = ?"));
        st.bind(1, key);
        if (st.next()) {
            t = {st.text(0), st.text(1)};
            st.reset();
        }
    } catch (const db::DbError &) {
        if (!drawing)
            throw;
        lookupMissed();
        return {};
    }
    return m_texts.emplace(key, std::move(t)).first->second;
}

QString RegisterModel::category(qint32 key, bool drawing) const
{
    const auto found = m_categories.find(key);
    if (found != m_categories.end())
        return found->second;
    if (drawing && m_lookupsWait)
        return {};
    QString text;
    try {
        std::optional<db::NoLockWait> noWait;
        if (drawing)
            noWait.emplace(m_club);
        db::Statement st(m_club,
                         QStringLiteral("SELECT cat_ptr, sub_ptr FROM ChkSplitTran WHERE acct_no = ? AND "
                                        "splittran_ptr = ? AND split_order = 1"));
        st.bind(1, m_acctNo).bind(2, key);
        if (st.next()) {
            const qint32 cat = qint32(st.int64(0));
            const qint32 sub = qint32(st.int64(1));
            if (cat > 0) {
                text = GetCategoryDesc(cat, false, QStringLiteral("C"), false);
                if (sub > 0)
                    text += QLatin1Char(':') + GetCategoryDesc(sub, false, QStringLiteral("S"), false);
            } else if (cat < 0) {
                text = GetCategoryDesc(-cat, false, QStringLiteral("A"), false);
            }
            st.reset();
        }
    } catch (const db::DbError &) {
        if (!drawing)
            throw;
        lookupMissed();
        return {};
    }
    m_categories.emplace(key, text);
    return text;
}

QString RegisterModel::cellText(int r, int column) const
{
    if (r < m_firstRead)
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
    case ColCategory: return category(row.key, drawing);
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
    if (index.row() < m_firstRead && role != Qt::TextAlignmentRole)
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
