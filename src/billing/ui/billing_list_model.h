#pragma once
// The list of the billing window: the club's accounts or athletes that pass
// the window's activity and facility choice, with the user's own tick
// column. A tick is written to the club database the moment it is toggled.
#include "billing/billing_runs.h"

#include <QAbstractTableModel>
#include <QVariantList>

namespace zt::db {
class Database;
}

namespace zt::billing {

class BillingListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit BillingListModel(QObject *parent = nullptr);

    // Reads the list anew (ticks as stored). Throws DbError.
    void load(db::Database &dataDb, const BillingList &list);
    const BillingList &list() const { return m_list; }

    // Sets the user's tick of every row of the list, or of the whole table
    // (`wholeTable`: every account or athlete, listed or not). Throws DbError.
    void tickAll(bool tick, bool wholeTable = false);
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

private:
    struct Row
    {
        qint32 key = 0;
        bool ticked = false;
        QString sortName;
        QStringList cells;
    };
    db::Database *m_db = nullptr;
    BillingList m_list;
    QStringList m_captions;
    QList<Qt::Alignment> m_align;
    QList<Row> m_rows;
};

} // namespace zt::billing
