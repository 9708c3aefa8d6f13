#pragma once
// FrozenColumnsView: a grid whose first N columns stay in place while the
// others scroll sideways. Two QTableViews share one model, one selection and
// one vertical scroll position: the left view shows columns 0 to N - 1, the
// right view the rest.
#include <QSet>
#include <QWidget>

class QAbstractItemModel;
class QTableView;

namespace zt {

class FrozenColumnsView : public QWidget
{
    Q_OBJECT
public:
    explicit FrozenColumnsView(QWidget *parent = nullptr);
    ~FrozenColumnsView() override;

    // Shows model in both views (nullptr clears them).
    void setModel(QAbstractItemModel *model);
    QAbstractItemModel *model() const;

    // How many leading columns stay in place (0 shows the right view only).
    void setFrozenColumnCount(int count);
    int frozenColumnCount() const { return m_frozen; }

    // Hides or shows a model column in whichever view holds it.
    void setColumnHidden(int column, bool hidden);
    bool isColumnHidden(int column) const { return m_hidden.contains(column); }

    // The left (frozen) and right (scrolling) views, for widths, delegates
    // and signals. Their column visibility is kept by this widget.
    QTableView *frozenView() const { return m_frozenView; }
    QTableView *mainView() const { return m_mainView; }

private:
    void applyColumns();
    void fitFrozenWidth();
    // Puts the left view at the right view's scroll position.
    void alignRows();

    QTableView *m_frozenView;
    QTableView *m_mainView;
    int m_frozen = 0;
    QSet<int> m_hidden;
};

} // namespace zt
