#pragma once
// The posting list: the lines a billing run is about to post, shown for
// review before anything is written, with their printed list. The dialog
// changes no club data; it only answers whether the user chose to post.
#include "platform/array/grid_array.h"

#include <QDialog>

class QLabel;
class QTableView;

namespace zt {

class GridArrayModel;

namespace db {
class Database;
}

// Replaces the rows of the report table RQUICKBILL with the list's lines
// (account, amount, name, group, code, remark, sort key). Throws DbError.
void FillQuickBillTable(db::Database &reportDb, const GridArray &lines);

class frmQuickBillChargeList : public QDialog
{
    Q_OBJECT
public:
    explicit frmQuickBillChargeList(QWidget *parent = nullptr);

    // Set before showing: the header shown above the list, the posting
    // style (0 standard, 1 by account, 2 by athlete) and the lines.
    QString TransDesc;
    qint16 PostStyle = 0;
    GridArray *ListArray = nullptr;
    // True only when the user pressed Post in this showing.
    bool Accept = false;

    // Shows the list modally; Accept tells the outcome.
    int exec() override;
    // Loads the header and the lines into the window without showing it.
    void prepare();
    // Prints the list as the "ZudurArorera Report".
    void CreateReport();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void ConfigList();
    bool askExit();

    QLabel *m_desc;
    QTableView *m_grid;
    GridArrayModel *m_model;
    bool m_closingFromCode = false;
};

} // namespace zt
