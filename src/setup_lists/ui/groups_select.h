#pragma once
// The check-list picker frmZTGroupsSelect: the user ticks rows of the
// caller's array (groups, subgroups, checkbook accounts, categories or
// payroll employees). It edits a copy; the caller takes GrpNew_ over only
// when Accept is true, so any other close leaves the caller's rows as they were.
#include "platform/array/grid_array.h"

#include <QDialog>
#include <QModelIndex>

#include <functional>

class QTableView;

namespace zt {

class GroupsSelectModel;

class frmZTGroupsSelect : public QDialog
{
    Q_OBJECT
public:
    explicit frmZTGroupsSelect(QWidget *parent = nullptr);
    ~frmZTGroupsSelect() override;

    // Set before showing: the caller's rows (copied) and the kind of list:
    // 0 groups, 1 subgroups, 10 accounts, 11 categories, 12 employees; any
    // other value counts as 0.
    void setGrpArray(const GridArray &rows);
    void setGrpType(int type);

    // Set before showing, for a list whose choice is stored: OK stores the
    // rows through `store` and closes only when it returns true, so that a
    // choice not stored leaves the picker open with its ticks.
    void setStoreOnOk(std::function<bool(const GridArray &)> store) { m_store = std::move(store); }

    bool Accept() const { return m_accept; }
    const GridArray &GrpNew_() const { return m_rows; }

    // A click on array row `row` (from 1): inverts its tick, or with Shift
    // extends the ticks to it. Used by the list's mouse handling.
    void clickRow(int row, bool shift);
    // "Select All" (true) and "De-Select All" (false).
    void selectAll(bool on);

    int exec() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ConfigureGrpGrid();

    GridArray m_rows;
    int m_type = 0;
    bool m_accept = false;
    std::function<bool(const GridArray &)> m_store;
    QTableView *m_grid;
    GroupsSelectModel *m_model;
    QModelIndex m_currentAtPress;
    bool m_shiftAtPress = false;
};

// Shows the picker over `rows`; on OK replaces `rows` with the user's
// choice and returns true, otherwise leaves them untouched.
bool PickRows(GridArray &rows, int grpType, QWidget *parent = nullptr);

} // namespace zt
