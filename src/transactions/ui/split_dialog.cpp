/*
 * Lets the user divide one transaction amount over the rows of an array the caller owns, and shows
 * how far the rows are from adding up. A finished edit goes from the delegate through the model's
 * setData to commitCell, which has the cell rules check and store it, then refreshes the row and
 * the totals and picks the next cell. The key that ended the edit is noted before the commit,
 * since the cursor's move depends on it. The inputs, InvSub above all, must be set before load(),
 * which builds the model and the delegate from them. Storing the result is left to the caller,
 * through StoreOnOk or after Accept is read.
 */
#include "transactions/ui/split_dialog.h"

#include "core/code_list_state.h"
#include "core/error_guard.h"
#include "core/lookups.h"
#include "core/money_text.h"
#include "platform/grid/cell_editor.h"
#include "platform/grid/grid_array_model.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/dialog_buttons.h"
#include "setup_lists/ui/category_forms.h"
#include "shell/ui/form_helpers.h"
#include "shell/ui/help_about.h"
#include "shell/ui/pick_lists.h"
#include "transactions/transaction_store.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace zt {

// The grid's model: a finished edit goes through the dialog's cell rules.
class SplitModel : public GridArrayModel
{
public:
    SplitModel(frmFamTranSplit *dialog, QObject *parent) : GridArrayModel(parent), m_dialog(dialog) { }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role != Qt::EditRole || !index.isValid())
            return false;
        // The view's row and column are turned into the array's own, which is how commitCell
        // counts. True is returned for a refused text as well: by then commitCell has shown the
        // message and arranged for the cell to be opened again.
        m_dialog->commitCell(arrayRow(index.row()), arrayColumn(index.column()), value.toString());
        return true;
    }

private:
    frmFamTranSplit *m_dialog;
};

namespace {

// Editors of the split grid: a drop-down that also takes typing for the
// category and subcategory columns, a plain box for the amount. Remembers
// the key that ended an edit. A cell passed through untyped is not checked
// again: the cursor only moves on.
class SplitDelegate : public CellDelegate
{
public:
    // Mode and account are copied here, so a change to the dialog's FormType or AcctNo after
    // load() does not reach the drop-downs.
    SplitDelegate(frmFamTranSplit *dialog, QChar mode, qint32 acctNo)
        : CellDelegate(dialog), m_dialog(dialog), m_mode(mode), m_acctNo(acctNo)
    { }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int column = index.column();
        if (column != SplitColCategory && column != SplitColSubcat)
            return CellDelegate::createEditor(parent, option, index);
        auto *box = new QComboBox(parent);
        box->setObjectName(column == SplitColCategory ? QStringLiteral("cboSplitCategory")
                                                      : QStringLiteral("cboSplitSubcategory"));
        box->setEditable(true);
        // Typed text must not become an entry of the list: it would carry no data, and storeTyped
        // would find it and store an empty string in its place.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setMaxVisibleItems(10);
        FreshenCodeLists();
        // Filled again from the club's lists as the user opens it or types
        // into it, the typed text kept.
        FillFromCodeLists(*box, {CodeList::Categories}, [column, mode = m_mode, acctNo = m_acctNo](QComboBox &combo) {
            for (const CategoryEntry &e : CategoryList()) {
                if (column == SplitColCategory && e.kind == QLatin1String("C"))
                    combo.addItem(e.desc
                                      + (e.type == QLatin1String("I") ? QStringLiteral("  (Income)")
                                                                      : QStringLiteral("  (Expense)")),
                                  e.desc + QLatin1Char(' ')
                                      + (e.type == QLatin1String("I") ? QStringLiteral("I") : QStringLiteral("X")));
                else if (column == SplitColCategory && e.kind == QLatin1String("A") && e.ptr != acctNo)
                    combo.addItem(QLatin1Char('[') + e.desc + QLatin1Char(']'), e.desc);
                else if (column == SplitColSubcat
                         && e.kind == (mode == QLatin1Char('C') ? QLatin1String("S") : QLatin1String("I")))
                    combo.addItem(e.desc, e.desc);
            }
        });
        return box;
    }

protected:
    void showValue(QWidget *editor, const QModelIndex &index) const override
    {
        // The text is put into the edit line, not chosen from the list, because a cell may hold
        // something that is no entry's label.
        const QString text = index.data(Qt::EditRole).toString().trimmed();
        if (auto *box = qobject_cast<QComboBox *>(editor))
            box->setEditText(text);
        else if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setText(text);
    }

    void storeTyped(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            QString text = box->currentText();
            // The default match is exact and minds the case. Picking "Gifts  (Income)" therefore
            // stores "Gifts I", while a hand-typed "gifts" is no label and goes to the cell rules
            // as it stands.
            const int found = box->findText(text);
            if (found >= 0)
                text = box->itemData(found).toString(); // the value form of a listed entry
            model->setData(index, text, Qt::EditRole);
            return;
        }
        CellDelegate::storeTyped(editor, model, index);
    }

    void leftUntyped(QWidget *, const QModelIndex &index) const override
    {
        // The cast holds because ConfigureSplitGrid gives this delegate to a grid whose model is a
        // SplitModel.
        const auto *model = static_cast<const GridArrayModel *>(index.model());
        m_dialog->followUp(model->arrayRow(index.row()), model->arrayColumn(index.column()));
    }

    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // The mask drops the keypad flag, so that Enter on the keypad counts as a key without
            // modifiers.
            const Qt::KeyboardModifiers mods =
                key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
            SplitMove move = SplitMove::None;
            // Shift+Tab can arrive as Backtab or as Tab with Shift held; both mean a step back.
            if (key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && mods == Qt::ShiftModifier))
                move = SplitMove::Back;
            else if (mods == Qt::NoModifier) {
                switch (key->key()) {
                case Qt::Key_Return:
                case Qt::Key_Enter:
                case Qt::Key_Tab: move = SplitMove::Advance; break;
                case Qt::Key_Up: move = SplitMove::Up; break;
                case Qt::Key_Down: move = SplitMove::Down; break;
                default: break;
                }
            }
            // Enter, Tab and Shift+Tab end the edit here and now, and the
            // cell they go to is current before the next key is taken: keys
            // typed quickly go on in that cell, none into the one left.
            auto *editor = qobject_cast<QWidget *>(object);
            // Modifiers are not looked at here: Ctrl+Enter ends the edit too, but its move is
            // None, so the cursor stays where it is.
            const bool ends = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Tab
                || key->key() == Qt::Key_Backtab;
            if (editor && ends && !popupShown(editor)) {
                // The order matters. The commit ends in commitCell or followUp, which read the
                // move and the keyed state set here, and the target may become current only after
                // the old editor is closed. NoHint keeps the view from choosing a next cell of its
                // own.
                m_dialog->cellEndingByKey(move);
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                m_dialog->cellEndedByKey();
                return true;
            }
            // Key presses that do not end the edit here still overwrite the pending move, so an Up
            // noted earlier is gone once a letter is typed.
            m_dialog->setPendingMove(move);
        }
        return CellDelegate::eventFilter(object, event);
    }

private:
    // Enter in a drop-down's open list picks its entry; the list is not an editor's end.
    static bool popupShown(QWidget *editor)
    {
        auto *box = qobject_cast<QComboBox *>(editor);
        return box && box->view() && box->view()->isVisible();
    }

    frmFamTranSplit *m_dialog;
    QChar m_mode;
    qint32 m_acctNo;
};

} // namespace

// Builds only what does not depend on the inputs. They are set after construction, so the title,
// the model, the delegate and the column widths wait for load().
frmFamTranSplit::frmFamTranSplit(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFamTranSplit"));
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    auto *layout = new QVBoxLayout(this);
    auto *menus = new QMenuBar(this);
    m_categories = menus->addAction(QStringLiteral("Cate&gories"));
    m_categories->setObjectName(QStringLiteral("mnuCategories"));
    QAction *subcategories = menus->addAction(QStringLiteral("&Subcategories"));
    subcategories->setObjectName(QStringLiteral("mnuSubCategories"));
    QAction *help = menus->addAction(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    layout->setMenuBar(menus);
    connect(m_categories, &QAction::triggered, this, [this] { ShowCategoryList(QStringLiteral("C"), this); });
    // The mode is asked for at the click, because FormType still has its default while the
    // constructor runs.
    connect(subcategories, &QAction::triggered, this,
            [this] { ShowCategoryList(mode() == QLatin1Char('C') ? QStringLiteral("S") : QStringLiteral("I"), this); });
    connect(help, &QAction::triggered, this, [this] { ShowHelpFile(this); });

    auto *top = new QGridLayout;
    auto *exit = new QToolButton(this);
    exit->setObjectName(QStringLiteral("SSCTool_6"));
    exit->setText(QStringLiteral("Exit"));
    exit->setToolTip(QStringLiteral("Exit this Form"));
    connect(exit, &QToolButton::clicked, this, &frmFamTranSplit::cmdCancel_Click);
    top->addWidget(exit, 0, 0, 3, 1, Qt::AlignTop | Qt::AlignLeft);
    // UpdateSplitTotals fills the value labels by the same index: target, total, difference.
    const QString captions[3] = {QStringLiteral("Amount :"), QStringLiteral("Total :"), QStringLiteral("Difference :")};
    for (int i = 0; i < 3; ++i) {
        auto *caption = new QLabel(captions[i], this);
        caption->setObjectName(QStringLiteral("lblText_%1").arg(i));
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_values[i] = new QLabel(this);
        m_values[i]->setObjectName(QStringLiteral("lblAmount_%1").arg(i));
        m_values[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_values[i]->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        top->addWidget(caption, i, 1);
        top->addWidget(m_values[i], i, 2);
    }
    top->setColumnStretch(0, 1);
    layout->addLayout(top);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("TDBGridDesc"));
    // With CurrentChanged a cell opens for editing as soon as it becomes current, so moving the
    // cursor is enough to go on typing. A cell that is current already gets no such change and
    // needs EditCellAgain.
    m_grid->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked
                            | QAbstractItemView::AnyKeyPressed);
    m_grid->verticalHeader()->hide();
    layout->addWidget(m_grid, 1);

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("vsBottBott"));
    auto *ok = new QPushButton(QStringLiteral("&OK"), bottom);
    ok->setObjectName(QStringLiteral("cmdOk"));
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), bottom);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    // Push buttons in a QDialog are auto-default unless told otherwise, which lets Enter press
    // one; here Enter moves through the grid.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &frmFamTranSplit::cmdOk_Click);
    connect(cancel, &QPushButton::clicked, this, &frmFamTranSplit::cmdCancel_Click);
    layout->addWidget(bottom);
    LayoutOkCancel(*this);
    ui::setEnterButton(*this);
}

void frmFamTranSplit::load()
{
    const bool checkbook = mode() == QLatin1Char('C');
    setWindowTitle(checkbook ? QStringLiteral("Checkbook Transaction Split")
                             : QStringLiteral("Split Invoice Transaction"));
    m_categories->setVisible(checkbook);
    UpdateSplitTotals();
    ConfigureSplitGrid();
    setMinimumWidth(sizeForColumns().width());
    // The window opens 720 wide for a checkbook split and 520 for an invoice split, or wider when
    // the font makes the least column widths need more.
    resize(std::max(checkbook ? 720 : 520, minimumWidth()), 420);
    PlaceForm(*this, 0.2f, 0.5f);
}

void frmFamTranSplit::ConfigureSplitGrid()
{
    m_model = new SplitModel(this, this);
    m_model->setArray(InvSub);
    const QString captions[] = {QString(),
                                QStringLiteral("Category"),
                                QStringLiteral("Subcategory"),
                                QStringLiteral("Amount"),
                                QString(),
                                QString(),
                                QString()};
    for (int c = 0; c <= 6; ++c)
        m_model->setColumnCaption(c, captions[c]);
    for (int c : {1, 2, 3})
        m_model->setColumnEditable(c, true);
    m_model->setColumnAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
    m_model->setColumnAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(new SplitDelegate(this, mode(), AcctNo));
    // Columns can be hidden only once the grid has its model. They stay in the model, so the
    // amount is column 3 in both modes.
    m_grid->setColumnHidden(5, true);
    m_grid->setColumnHidden(6, true);
    m_grid->setColumnHidden(1, mode() != QLatin1Char('C'));
    // The sliver after the Amount column is narrower than a header's usual least section.
    m_grid->horizontalHeader()->setMinimumSectionSize(4);
    // The viewport is watched, not the window, because it also becomes narrower when the vertical
    // scroll bar appears.
    m_grid->viewport()->installEventFilter(this);
    FitSplitColumns();
}

void frmFamTranSplit::FitSplitColumns()
{
    if (!m_model)
        return;
    // The shown columns share the grid's width as 12 : 55 : 55 : 26 : 1, each
    // at least as wide as what it shows, so that the Amount column is always
    // in view without scrolling sideways.
    const int weights[] = {12, 55, 55, 26, 1};
    const QFontMetrics cells(m_grid->font());
    const int least[] = {cells.horizontalAdvance(QStringLiteral("15")) + 12, 80, 80,
                         cells.horizontalAdvance(QStringLiteral("-999,999.99")) + 12, 4};
    // Only shown columns count: the sum is 149 with the category column and 94 without it.
    int weightSum = 0;
    for (int c = 0; c < 5; ++c)
        if (!m_grid->isColumnHidden(c))
            weightSum += weights[c];
    const int room = m_grid->viewport()->width();
    int used = 0;
    for (int c = 0; c < 4; ++c) {
        if (m_grid->isColumnHidden(c))
            continue;
        // Multiplying before dividing keeps the integer share from becoming 0. With 500 pixels and
        // no category column the shares are 63, 292 and 138, together 493, provided none is below
        // its least width.
        const int width = std::max(least[c], room * weights[c] / weightSum);
        m_grid->setColumnWidth(c, width);
        used += width;
    }
    // The last column takes what rounding left over, 7 pixels in that example. If the least widths
    // already exceed the room, the remainder is negative and 4 is used.
    m_grid->setColumnWidth(4, std::max(least[4], room - used));
}

QSize frmFamTranSplit::sizeForColumns() const
{
    // Room for every shown column at its least width beside the window's frame.
    const QFontMetrics cells(m_grid->font());
    // These repeat the least widths of FitSplitColumns, the 80 being the subcategory column and
    // the one added below the category column. A change there has to be made here too, or the
    // columns may no longer fit.
    int least = cells.horizontalAdvance(QStringLiteral("15")) + 12 + 80
        + cells.horizontalAdvance(QStringLiteral("-999,999.99")) + 12 + 4;
    if (mode() == QLatin1Char('C'))
        least += 80;
    // The scroll bar's width is counted even while it is hidden, so that the columns still fit
    // when it appears. The height is 0 because load() uses the width alone.
    return QSize(least + m_grid->verticalScrollBar()->sizeHint().width() + 2 * m_grid->frameWidth() + 24, 0);
}

bool frmFamTranSplit::eventFilter(QObject *watched, QEvent *event)
{
    if (m_grid && watched == m_grid->viewport() && event->type() == QEvent::Resize)
        FitSplitColumns();
    return QDialog::eventFilter(watched, event);
}

void frmFamTranSplit::UpdateSplitTotals()
{
    if (!InvSub)
        return;
    // The result is kept as well as shown: cmdOk_Click decides by this difference whether to ask,
    // so the totals must be computed again after each change of an amount.
    m_totals = ComputeSplitTotals(*InvSub, DebitAmount, CreditAmount);
    const Money shown[3] = {m_totals.target, m_totals.total, m_totals.difference};
    for (int i = 0; i < 3; ++i)
        m_values[i]->setText(AddThousandsCommas(FormatMoney(shown[i])));
}

QString frmFamTranSplit::commitCell(int row, int column, const QString &text)
{
    QString refusal;
    RunHandler(QStringLiteral("frmFamTranSplit.TDBGridDesc_BeforeColUpdate"), [&] {
        if (!InvSub)
            return;
        refusal = CommitSplitCell(*InvSub, row, column, text, mode(), AcctNo);
        if (!refusal.isEmpty()) {
            ui::msgBox(refusal, ui::Buttons::Ok);
            // Back into editing the same cell with its text selected.
            if (m_model) {
                const QModelIndex again = m_model->index(m_model->viewRow(row), m_model->viewColumn(column));
                // When a key ended the edit, the editor is still open, so the cell is only noted
                // for cellEndedByKey. Otherwise a zero timer lets the view finish closing the
                // editor before the cell is opened again.
                if (m_keyedEnd)
                    m_follow = again;
                else
                    QTimer::singleShot(0, m_grid, [this, again] { EditCellAgain(*m_grid, again); });
            }
            // The move is dropped, or it would carry the cursor away from the cell that is to be
            // corrected.
            m_move = SplitMove::None;
            return;
        }
        // The cells of the row only: a reset of the whole model while the
        // grid commits the cell would take its editor away before the grid
        // closes it.
        if (m_model)
            m_model->reloadRow(row);
        if (column == SplitColAmount)
            UpdateSplitTotals();
        followUp(row, column);
    });
    return refusal;
}

void frmFamTranSplit::followUp(int row, int column)
{
    // Taking the move also clears it, so one key press moves the cursor once.
    const SplitMove move = std::exchange(m_move, SplitMove::None);
    if (!m_model || move == SplitMove::None)
        return;
    const SplitCell next = SplitFollowUp(move, {row, column}, InvSub->rowUpper(), mode());
    // With nowhere else to go, m_follow stays unset and cellEndedByKey leaves the grid alone.
    if (next == SplitCell{row, column})
        return;
    const QModelIndex target = m_model->index(m_model->viewRow(next.row), m_model->viewColumn(next.column));
    if (m_keyedEnd) {
        m_follow = target;
        return;
    }
    QTimer::singleShot(0, m_grid, [this, target] { m_grid->setCurrentIndex(target); });
}

void frmFamTranSplit::cellEndingByKey(SplitMove move)
{
    m_move = move;
    // A target left from an earlier edit must not be followed if this one sets none.
    m_follow = QPersistentModelIndex();
    m_keyedEnd = true;
}

void frmFamTranSplit::cellEndedByKey()
{
    m_keyedEnd = false;
    m_move = SplitMove::None;
    // The state is reset before the cursor moves, because making a cell current opens its editor,
    // and that new edit must start without the old target.
    const QPersistentModelIndex follow = std::exchange(m_follow, QPersistentModelIndex());
    if (!follow.isValid())
        return;
    if (m_grid->currentIndex() != follow)
        m_grid->setCurrentIndex(follow);
    else
        EditCellAgain(*m_grid, follow); // a refused cell, to be corrected
}

void frmFamTranSplit::cmdOk_Click()
{
    // Rows of 60.00 and 30.00 against an amount of 100.00 leave a difference, so the user is
    // asked; rows that add up go straight on.
    if (!m_totals.difference.isZero()) {
        const ui::Button answer = ui::msgBox(QStringLiteral("The total of the sub category amounts does not equal the "
                                                            "transaction amount.\r\rProceed anyway ?"),
                                             ui::Buttons::YesNo);
        if (answer != ui::Button::Yes)
            return;
    }
    // Without a StoreOnOk the window simply closes. When it returns false, the window stays open
    // with its rows and Accept is not set.
    if (StoreOnOk && !StoreOnOk())
        return;
    Accept = true;
    accept();
}

// Nothing is undone in InvSub, whose rows were edited in place; the caller learns from Accept that
// they are not to be used.
void frmFamTranSplit::cmdCancel_Click()
{
    Accept = false;
    reject();
}

void frmFamTranSplit::keyPressEvent(QKeyEvent *event)
{
    // Left to QDialog, Esc would call reject() directly; going through cmdCancel_Click sets Accept
    // to false as well.
    if (event->key() == Qt::Key_Escape || (event->key() == Qt::Key_C && event->modifiers() == Qt::AltModifier)) {
        cmdCancel_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace zt
