#include "setup_lists/ui/groups_select.h"

#include "core/selection_grids.h"
#include "core/social_security.h"
#include "platform/grid/cell_editor.h"
#include "platform/grid/grid_array_model.h"
#include "platform/grid/list_focus.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/modal.h"
#include "setup_lists/ui/form_support.h"
#include "shell/ui/form_helpers.h"
#include "shell/ui/window_keys.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace zt {

// The picker's list: ticked rows on yellow, and for employees the Social
// Security number cell masked but in its editor, typed up to its field's 11
// characters, and trimmed when a typed number is stored.
class GroupsSelectModel : public GridArrayModel
{
public:
    static constexpr int kSocialSecurityWidth = 11; // ChkEmployeeList.social_sec
    using GridArrayModel::GridArrayModel;
    bool employees = false;

    QVariant data(const QModelIndex &index, int role) const override
    {
        // A number shows in full only in its editor.
        if (employees && role == Qt::DisplayRole && index.isValid() && arrayColumn(index.column()) == 2)
            return MaskedSocialSecurity(GridArrayModel::data(index, role).toString());
        if (employees && role == CellTypingLimitRole && index.isValid() && arrayColumn(index.column()) == 2)
            return kSocialSecurityWidth;
        if (role == Qt::BackgroundRole && index.isValid() && array()) {
            const QVariant tick = array()->value(arrayRow(index.row()), 0);
            return QColor(tick.toBool() ? QColor(255, 255, 0) : QColor(255, 255, 255));
        }
        return GridArrayModel::data(index, role);
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (employees && arrayColumn(index.column()) == 2 && role == Qt::EditRole)
            return GridArrayModel::setData(index, value.toString().trimmed().left(kSocialSecurityWidth), role);
        return GridArrayModel::setData(index, value, role);
    }
};

frmZTGroupsSelect::frmZTGroupsSelect(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmZTGroupsSelect"));
    setWindowTitle(QStringLiteral("Select Groups"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(TwipsToPixels(5745), TwipsToPixels(5205));
    auto *layout = new QVBoxLayout(this);
    auto *tools = new QHBoxLayout;
    QToolButton *exit = makeToolButton(this, 6, QStringLiteral("Exit"), QStringLiteral("Exit this Form"));
    connect(exit, &QToolButton::clicked, this, &QDialog::reject);
    tools->addWidget(exit);
    // The two selection buttons stand one above the other as one block.
    auto *pair = new QWidget(this);
    auto *buttons = new QVBoxLayout(pair);
    buttons->setContentsMargins(0, 0, 0, 0);
    const char *const captions[] = {"Select All", "De-Select All"};
    for (int i = 0; i < 2; ++i) {
        auto *b = new QPushButton(QString::fromLatin1(captions[i]), pair);
        b->setObjectName(QStringLiteral("cmdSelectAll_%1").arg(i));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] { selectAll(i == 0); });
        buttons->addWidget(b);
    }
    tools->addWidget(pair);
    tools->addStretch();
    layout->addLayout(tools);

    m_model = new GroupsSelectModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("TDBGridGrp"));
    m_grid->setModel(m_model);
    // The grids' one cell editor: a number passed through without typing
    // writes nothing back, and typing stops at the field's width.
    m_grid->setItemDelegate(new CellDelegate(m_grid));
    m_grid->verticalHeader()->setVisible(false);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->viewport()->installEventFilter(this);
    layout->addWidget(m_grid, 1);
    connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex &index) {
        const bool fromAnotherCell = index != m_currentAtPress;
        m_currentAtPress = QModelIndex();
        if (!fromAnotherCell || !m_rows.hasRows())
            return;
        const int row = index.row();
        const int column = index.column();
        if (m_type == 12 && m_model->arrayColumn(column) == 2) {
            EditCellAgain(*m_grid, index); // employees: the number opens for typing, the tick stays
            return;
        }
        // The row first in view becomes current again after the tick, so a
        // second click on the same cell is a click on another cell and turns
        // the tick back.
        const int topRow = qMax(0, m_grid->rowAt(0));
        clickRow(m_model->arrayRow(row), m_shiftAtPress);
        m_grid->setCurrentIndex(m_model->index(topRow, column));
        m_grid->scrollTo(m_model->index(topRow, column), QAbstractItemView::PositionAtTop);
    });

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("vsBottBott"));
    auto *ok = new QPushButton(QStringLiteral("&OK"), bottom);
    ok->setObjectName(QStringLiteral("cmdOk"));
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), bottom);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    layout->addWidget(bottom);
    LayoutOkCancel(*this);
    connect(ok, &QPushButton::clicked, this, [this] {
        if (m_store && !m_store(m_rows))
            return;
        m_accept = true;
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    InstallWindowKeys(this, [this] { reject(); });
    ui::setEnterButton(*this);
    FocusList(*m_grid);
}

frmZTGroupsSelect::~frmZTGroupsSelect()
{
    // The rows go before the child widgets: let no view reach them then.
    m_model->setArray(nullptr);
}

void frmZTGroupsSelect::setGrpArray(const GridArray &rows)
{
    m_rows = rows;
    ConfigureGrpGrid();
}

void frmZTGroupsSelect::setGrpType(int type)
{
    m_type = (type == 1 || type == 10 || type == 11 || type == 12) ? type : 0;
    setWindowTitle(m_type == 1        ? QStringLiteral("Select Subgroups")
                       : m_type == 12 ? QStringLiteral("Select Employees")
                       : m_type >= 10 ? QStringLiteral("Select Categories")
                                      : QStringLiteral("Select Groups"));
    // The category list may be long: it takes the screen's height less a
    // margin, and every kind stands at 0.6 across and 0.5 down.
    QScreen *screen = QGuiApplication::primaryScreen();
    const int screenHeight = screen ? screen->geometry().height() : 0;
    if (m_type == 11 && screenHeight > TwipsToPixels(800))
        resize(width(), screenHeight - TwipsToPixels(800));
    else
        resize(width(), TwipsToPixels(5205));
    PlaceForm(*this, 0.6f, 0.5f);
    ConfigureGrpGrid();
}

void frmZTGroupsSelect::ConfigureGrpGrid()
{
    m_model->employees = m_type == 12;
    m_model->setArray(&m_rows);
    m_model->setTickColumn(0, true);
    m_model->setColumnCaption(0, QStringLiteral("Sel"));
    m_model->setColumnAlignment(0, Qt::AlignCenter);
    if (m_type == 12) {
        m_model->setColumnCaption(1, QStringLiteral("Employee"));
        m_model->setColumnCaption(2, QStringLiteral("Social Security #"));
        m_model->setColumnEditable(2, true);
    } else {
        m_model->setColumnCaption(1, QStringLiteral("Code"));
        m_model->setColumnAlignment(1, Qt::AlignCenter);
        m_model->setColumnCaption(2,
                                  m_type == 1        ? QStringLiteral("Subgroup Name")
                                      : m_type >= 10 ? QStringLiteral("Description")
                                                     : QStringLiteral("Group Name"));
        m_model->setColumnCaption(3, QStringLiteral("Type"));
    }
    m_model->reload();
    const int cols = m_model->columnCount();
    for (int c = 0; c < cols; ++c)
        m_grid->setColumnHidden(c, false);
    const int hidden = m_type >= 10 && m_type <= 11 ? 1 : 3;
    if (m_model->viewColumn(hidden) >= 0 && m_model->viewColumn(hidden) < cols)
        m_grid->setColumnHidden(m_model->viewColumn(hidden), true);
    auto width = [&](int arrayColumn, int twips) {
        const int v = m_model->viewColumn(arrayColumn);
        if (v >= 0 && v < cols)
            m_grid->setColumnWidth(v, TwipsToPixels(twips));
    };
    width(0, 450);
    if (m_type == 12) {
        width(1, 2500);
        // The number keeps the list's default width, widened to show its heading whole.
        const int v = m_model->viewColumn(2);
        if (v >= 0 && v < cols)
            m_grid->setColumnWidth(v, qMax(m_grid->columnWidth(v), m_grid->horizontalHeader()->sectionSizeHint(v)));
    } else {
        width(1, 800);
        width(2, 3500);
        width(3, 800);
    }
    // The employee's number opens for typing whenever its cell becomes
    // current, by the keyboard as by the mouse; no other cell takes typing.
    m_grid->setEditTriggers(m_type == 12 ? QAbstractItemView::CurrentChanged | QAbstractItemView::EditKeyPressed
                                    | QAbstractItemView::AnyKeyPressed
                                         : QAbstractItemView::NoEditTriggers);
}

void frmZTGroupsSelect::clickRow(int row, bool shift)
{
    if (!m_rows.hasRows() || row < m_rows.rowLower() || row > m_rows.rowUpper())
        return;
    if (shift)
        ExtendGridSelection(m_rows, row, 0);
    else
        m_rows.setValue(row, 0, !m_rows.value(row, 0).toBool());
    m_model->reload();
}

void frmZTGroupsSelect::selectAll(bool on)
{
    if (!m_rows.hasRows())
        return;
    for (int r = m_rows.rowLower(); r <= m_rows.rowUpper(); ++r)
        m_rows.setValue(r, 0, on);
    m_model->reload();
}

int frmZTGroupsSelect::exec()
{
    m_accept = false;
    return QDialog::exec();
}

bool frmZTGroupsSelect::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        m_currentAtPress = m_grid->currentIndex();
        // Shift alone held marks a range click.
        m_shiftAtPress = mouse->modifiers() == Qt::ShiftModifier;
    }
    return QDialog::eventFilter(watched, event);
}

bool PickRows(GridArray &rows, int grpType, QWidget *parent)
{
    frmZTGroupsSelect picker(parent);
    picker.setGrpType(grpType);
    picker.setGrpArray(rows);
    ui::runModal(picker);
    if (!picker.Accept())
        return false;
    rows = picker.GrpNew_();
    return true;
}

} // namespace zt
