#include "billing/ui/billing_list_model.h"

#include "core/date_text.h"
#include "core/globals.h"
#include "core/lookups.h"
#include "core/money_text.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"

#include <QDateTime>

namespace zt::billing {

BillingListModel::BillingListModel(QObject *parent) : QAbstractTableModel(parent)
{ }

void BillingListModel::load(db::Database &dataDb, const BillingList &list)
{
    beginResetModel();
    m_db = &dataDb;
    m_list = list;
    m_rows.clear();
    const ListQuery q = BuildListQuery(list);
    const QString sel = db::quoteIdent(SelectColumn(list.userSlot));
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter, right = Qt::AlignRight | Qt::AlignVCenter,
                        centre = Qt::AlignHCenter | Qt::AlignVCenter;
    if (!list.athletes) {
        m_captions = {QStringLiteral(" "), QStringLiteral("Acct #"), QStringLiteral("Account Name"),
                      QStringLiteral("Facility")};
        m_align = {centre, centre, left, centre};
        for (int b = 1; b <= 5; ++b) {
            const QString desc = b < gInvCodeArray.size() ? gInvCodeArray[b].invoice_desc.trimmed() : QString();
            m_captions << (desc.isEmpty() ? QStringLiteral("Balance %1").arg(b) : desc);
            m_align << right;
        }
        db::Statement st(dataDb,
                         q.select(QStringLiteral("family_no, %1, acct_no, primary_lastname, primary_firstname1, "
                                                 "primary_lastname2, primary_firstname2, facility_abbr, "
                                                 "curbal_1, curbal_2, curbal_3, curbal_4, curbal_5")
                                      .arg(sel)));
        st.bindAll(q.params);
        while (st.next()) {
            Row r;
            r.key = qint32(st.int64(0));
            r.ticked = st.boolean(1);
            r.sortName = st.text(3);
            r.cells << QString() << (st.isNull(2) ? QString() : QString::number(st.int64(2)))
                    << AccountName(st.text(3), st.text(4), st.text(5), st.text(6)) << st.text(7);
            for (int b = 0; b < 5; ++b) {
                const Money m = st.money(8 + b);
                r.cells << (m.isZero() ? QString() : FormatBalance(m, false));
            }
            m_rows.append(r);
        }
    } else {
        m_captions = {QStringLiteral(" "),        QStringLiteral("Athlete Name"), QStringLiteral("Age"),
                      QStringLiteral("Acct #"),   QStringLiteral("Group"),        QStringLiteral("Subgroup"),
                      QStringLiteral("Fee Code"), QStringLiteral("Facility")};
        m_align = {centre, left, centre, centre, centre, centre, centre, centre};
        db::Statement st(dataDb,
                         q.select(QStringLiteral("ath_no, %1, last_name, first_name, pref_name, birth_date, "
                                                 "(SELECT acct_no FROM Family f WHERE f.family_no = "
                                                 "athletezt.family_no), group_abbr, subgroup_abbr, pay_code, "
                                                 "facility_abbr")
                                      .arg(sel)));
        st.bindAll(q.params);
        const QDateTime now = QDateTime::currentDateTime();
        while (st.next()) {
            Row r;
            r.key = qint32(st.int64(0));
            r.ticked = st.boolean(1);
            r.sortName = st.text(2);
            const int age = st.isNull(5) ? 0 : AgeOnDate(QVariant(st.date(5)), QVariant(now));
            r.cells << QString()
                    << gAthleteName(st.text(2).trimmed(), st.text(3).trimmed(), QString(), st.text(4).trimmed(), false,
                                    QStringLiteral(" "), false)
                    << (age > 0 ? QString::number(age) : QString())
                    << (st.isNull(6) ? QString() : QString::number(st.int64(6))) << st.text(7) << st.text(8)
                    << st.text(9) << st.text(10);
            m_rows.append(r);
        }
    }
    endResetModel();
}

void BillingListModel::tickAll(bool tick, bool wholeTable)
{
    if (!m_db)
        return;
    const ListQuery q = BuildListQuery(m_list);
    const QString set = QStringLiteral("UPDATE %1 SET %2 = ?")
                            .arg(db::quoteIdent(q.table), db::quoteIdent(SelectColumn(m_list.userSlot)));
    if (wholeTable)
        m_db->execute(set, {tick});
    else
        m_db->execute(set + QStringLiteral(" WHERE ") + q.where, QVariantList{tick} + q.params);
    for (Row &r : m_rows)
        r.ticked = tick;
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, 0));
}

int BillingListModel::findName(const QString &text) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (!m_rows[i].sortName.isEmpty() && QString::compare(m_rows[i].sortName, text, Qt::CaseInsensitive) >= 0)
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
    return parent.isValid() ? 0 : int(m_captions.size());
}

QVariant BillingListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &r = m_rows[index.row()];
    if (index.column() == 0)
        return role == Qt::CheckStateRole ? QVariant(r.ticked ? Qt::Checked : Qt::Unchecked) : QVariant();
    if (role == Qt::DisplayRole)
        return r.cells.value(index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant(m_align.value(index.column()));
    return {};
}

bool BillingListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole || !m_db)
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
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant BillingListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_captions.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace zt::billing
