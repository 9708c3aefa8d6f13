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

void RegisterModel::reload(qint32 acctNo)
{
    // Everything is read first; the model changes only once all of it is in.
    std::vector<RegisterRow> rows;
    rows.reserve(std::size_t(std::max<qint64>(
        0, m_club.scalar(QStringLiteral("SELECT COUNT(*) FROM ChkTrans WHERE acct_no = ?"), {acctNo}).toLongLong())));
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
    db::Statement st(m_club,
                     QStringLiteral("SELECT splittran_ptr, check_date, check_number, check_stat, debit_amount, "
                                    "credit_amount, check_balance FROM ChkTrans "
                                    "WHERE acct_no = ? ORDER BY ")
                         + QLatin1String(RegisterOrder));
    st.bind(1, acctNo);
    while (st.next()) {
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
        rows.push_back(std::move(r));
    }
    beginResetModel();
    m_acctNo = acctNo;
    m_rows = std::move(rows);
    m_name = name;
    m_type = type;
    m_categories.clear();
    m_texts.clear();
    m_lookupsWait = false;
    endResetModel();
}

int RegisterModel::rowOfKey(qint32 key) const
{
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
