#pragma once
// The registrant grid's model: the ten columns of RegGridArray with their
// captions, the "Import" and "Exist" ticks, birth dates in the short date
// form, light red "Exist" cells and the yellow heading of the sorted column.
#include "registration/online/registrant_array.h"

#include <QAbstractTableModel>

namespace zt::online {

class RegistrantGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit RegistrantGridModel(RegistrantRun &run, QObject *parent = nullptr);

    // Re-reads the arrays (after a download, a sort or a selection button).
    void reload();
    // Moves the yellow heading mark to `column`.
    void SetHeaderColor(int column);
    int LastSortColumn() const { return m_marked; }
    // Flips the "Import" tick of a row (an empty cell counts as unticked).
    void flipImport(int row);

    // Grid widths of the columns, in twips.
    static int columnTwips(int column);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    RegistrantRun &m_run;
    int m_marked = GridLastName;
};

} // namespace zt::online
