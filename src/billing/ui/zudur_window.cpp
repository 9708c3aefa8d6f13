#include "billing/ui/zudur_window.h"

#include "billing/fee_pricing.h"
#include "billing/fee_schedules.h"
#include "billing/ui/billing_list_model.h"
#include "billing/ui/posting_list_dialog.h"
#include "core/amount_text.h"
#include "core/date_text.h"
#include "core/error_guard.h"
#include "core/globals.h"
#include "core/lookups.h"
#include "core/money_text.h"
#include "core/selection_grids.h"
#include "core/widest_values.h"
#include "platform/db/database.h"
#include "platform/grid/column_fit.h"
#include "platform/grid/grid_array_model.h"
#include "platform/prompt/prompter.h"
#include "platform/text/twips.h"
#include "platform/ui/date_box.h"
#include "platform/ui/modal.h"
#include "platform/ui/money_edit.h"
#include "platform/ui/multi_column_combo.h"
#include "platform/ui/progress_display.h"
#include "reports/engine/report_runner.h"
#include "reports/engine/report_work_db.h"
#include "setup_lists/ui/groups_select.h"
#include "shell/access_rules.h"
#include "shell/code_lists.h"
#include "shell/ui/connection.h"
#include "shell/ui/main_window.h"
#include "shell/ui/menu_commands.h"
#include "shell/ui/pick_lists.h"
#include "shell/ui/window_catalog.h"

#include <climits>
#include <utility>

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableView>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zt {

namespace {

const QString kNoCharges = QStringLiteral("None of the accounts selected have any charges.");
const QString kNoAccounts = QStringLiteral("No Accounts available.");

QString name(const char *control, int index)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(control)).arg(index);
}

// The fee grids: fee cells are checked and stored as they are committed; a
// refused entry shows the fee message, stores nothing and keeps the editor
// in the cell with the entry selected.
class FeeGridModel : public GridArrayModel
{
public:
    using Store = std::function<bool(int arrayRow, int arrayColumn, const QString &typed)>;
    FeeGridModel(Store store, QObject *parent) : GridArrayModel(parent), m_store(std::move(store)) { }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role != Qt::EditRole || !index.isValid())
            return false;
        if (!m_store(arrayRow(index.row()), arrayColumn(index.column()), value.toString()))
            return false;
        emit dataChanged(index, index);
        return true;
    }

private:
    Store m_store;
};

// The fee cells' editor hands Left and Right to the grid when the text
// cursor is at that end of the text, or when the whole text is selected (as
// it is when the cell is entered): the cell is committed and the grid moves.
class FeeCellDelegate : public QStyledItemDelegate
{
public:
    using Arrow = std::function<void(int key)>;
    FeeCellDelegate(Arrow arrow, QObject *parent) : QStyledItemDelegate(parent), m_arrow(std::move(arrow)) { }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *editor = qobject_cast<QLineEdit *>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const bool left = key->key() == Qt::Key_Left, right = key->key() == Qt::Key_Right;
            if ((left || right) && key->modifiers() == Qt::NoModifier) {
                const bool whole = editor->selectedText() == editor->text();
                const bool atEnd =
                    !editor->hasSelectedText() && editor->cursorPosition() == (left ? 0 : int(editor->text().size()));
                if (whole || atEnd) {
                    m_arrow(key->key());
                    emit commitData(editor);
                    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                    return true;
                }
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    Arrow m_arrow;
};

// The fee grids' keyboard: Tab and Enter go to the next fee and from the
// fifth fee to the first fee of the next row; Shift+Tab goes back the same
// way; on the last (first) fee of the grid the cursor stays. Left and Right
// move one cell, and wrap at the ends of the fees: Left from the first fee
// to the fifth fee of the row above, Right past the fifth fee (onto the
// blank column) to the first fee of the row below.
class FeeGridView : public QTableView
{
public:
    FeeGridView(int firstFee, QWidget *parent) : QTableView(parent), m_first(firstFee)
    {
        setItemDelegate(new FeeCellDelegate([this](int key) { m_arrow = key; }, this));
    }

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        const QModelIndex at = currentIndex();
        if (at.isValid() && modifiers == Qt::NoModifier && (action == MoveLeft || action == MoveRight)) {
            const int row = at.row(), col = at.column(), rows = model()->rowCount();
            if (action == MoveLeft && col == m_first && row > 0)
                return model()->index(row - 1, m_first + 4);
            if (action == MoveRight && col == m_first + 4 && row + 1 < rows)
                return model()->index(row + 1, m_first);
            return QTableView::moveCursor(action, modifiers);
        }
        if (!at.isValid() || (action != MoveNext && action != MovePrevious))
            return QTableView::moveCursor(action, modifiers);
        const int last = m_first + 4, rows = model()->rowCount();
        int row = at.row(), col = at.column();
        if (action == MoveNext) {
            if (col < m_first)
                col = m_first;
            else if (col < last)
                ++col;
            else if (row + 1 < rows)
                ++row, col = m_first;
        } else {
            if (col > last)
                col = last;
            else if (col > m_first)
                --col;
            else if (row > 0)
                --row, col = last;
        }
        return model()->index(row, col);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        // Enter moves on as Tab does once the cell is stored.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
            const QModelIndex next = moveCursor(MoveNext, Qt::NoModifier);
            if (next.isValid())
                setCurrentIndex(next);
            return;
        }
        QTableView::keyPressEvent(event);
    }

    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        const int arrow = std::exchange(m_arrow, 0);
        // A refused entry keeps the cursor in its cell, the entry selected to correct.
        if (property("refused").toBool()) {
            setProperty("refused", false);
            QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
            QTimer::singleShot(0, this, [this] { edit(currentIndex()); });
            return;
        }
        // Enter in an open editor stores the cell and moves on.
        if (hint == QAbstractItemDelegate::SubmitModelCache) {
            QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
            const QModelIndex next = moveCursor(MoveNext, Qt::NoModifier);
            if (next.isValid() && next != currentIndex())
                setCurrentIndex(next);
            return;
        }
        if (arrow) {
            QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
            const QModelIndex next = moveCursor(arrow == Qt::Key_Left ? MoveLeft : MoveRight, Qt::NoModifier);
            if (next.isValid() && next != currentIndex())
                setCurrentIndex(next);
            return;
        }
        QTableView::closeEditor(editor, hint);
    }

private:
    int m_first;
    int m_arrow = 0; // the arrow key that closed the open editor
};

QRadioButton *radio(QWidget *parent, const QString &caption, const QString &objectName)
{
    auto *r = new QRadioButton(caption, parent);
    r->setObjectName(objectName);
    return r;
}

QToolButton *toolButton(QWidget *parent, const QString &objectName, const QString &caption, const QString &tip)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(objectName);
    b->setText(caption);
    b->setToolTip(tip);
    return b;
}

QString phrase(const QString &column, const QString &english)
{
    if (reports::gRptDB) {
        try {
            const QString text =
                reports::gRptDB
                    ->scalar(QStringLiteral("SELECT %1 FROM \"Phrases\" LIMIT 1").arg(db::quoteIdent(column)))
                    .toString()
                    .trimmed();
            if (!text.isEmpty())
                return text;
        } catch (const DbError &) {
        }
    }
    return english;
}

} // namespace

frmZudurArorera::frmZudurArorera(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmZudurArorera"));
    setWindowTitle(QStringLiteral("ZudurArorera"));
    setWindowFlags((windowFlags() | Qt::WindowMaximizeButtonHint) & ~Qt::WindowContextHelpButtonHint);

    m_listPanel = buildListPanel();
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("vsIndexTab"));
    m_tabs->addTab(buildBillingTab(0), QStringLiteral("QuickBill &Fees"));
    m_tabs->addTab(buildBillingTab(1), QStringLiteral("&Transaction by Account"));
    m_tabs->addTab(buildBillingTab(2), QStringLiteral("Transaction by &Athlete"));
    m_tabs->addTab(buildStdFeesTab(), QStringLiteral("&Standard Fees"));
    m_tabs->addTab(buildSpecFeesTab(), QStringLiteral("S&pecial Fees"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_listPanel, 1);
    layout->addWidget(m_tabs);
    ShowListPanels(true);

    // Opening: the lists of codes, the remembered group choice, today's dates.
    LoadFacilityCombo(*this, 0, true);
    for (int k = 0; k < 3; ++k) {
        LoadInvoiceCodeCombo(*this, k);
        m_tab[k].desc->setText(GetInvoiceDesc(m_tab[k].code->value()));
        m_tab[k].date->setDate(QDate::currentDate());
    }
    LoadGroupCombo(*this, 0);
    LoadGroupSelectGrid(0, GroupSelArray);
    LoadGroupSelection(GroupSelArray, 0, kBillingContext);
    LoadGroupSelectGrid(1, SubgroupSelArray);
    LoadGroupSelection(SubgroupSelArray, 1, kBillingContext);
    // The account layout, ordered by last name with that header marked.
    ConfigureListGrid(false);
    GetList(true);
    m_famHeadCol = 3;
    m_listModel->markHeader(m_famHeadCol);
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int tab) {
        runOrClose(QStringLiteral("frmZudurArorera.vsIndexTab_Click"), [&] { tabChanged(tab); });
    });
    m_loading = false;

    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    resize(std::min(TwipsToPixels(11520), screen.width()), std::max(480, screen.height() - TwipsToPixels(500)));
}

frmZudurArorera::~frmZudurArorera() = default;

QWidget *frmZudurArorera::buildListPanel()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("ListPanel"));
    auto *find = toolButton(panel, QStringLiteral("SSCTool_4"), QStringLiteral("Find"), QStringLiteral("Find"));
    auto *exit =
        toolButton(panel, QStringLiteral("SSCTool_6"), QStringLiteral("Exit"), QStringLiteral("Exit this Form"));
    auto *all = new QPushButton(QStringLiteral("Select All"), panel);
    all->setObjectName(QStringLiteral("cmdSelectAll_0"));
    auto *none = new QPushButton(QStringLiteral("De-Select All"), panel);
    none->setObjectName(QStringLiteral("cmdSelectAll_1"));
    m_facility = new ui::MultiColumnCombo(panel);
    m_facility->setObjectName(QStringLiteral("cboFacility_0"));
    m_facility->setMinimumContentsLength(14);
    const char *actives[3] = {"Active Only", "Inactive Only", "Active && Inactive"};
    auto *tools = new QHBoxLayout;
    tools->addWidget(find);
    tools->addWidget(exit);
    tools->addWidget(all);
    tools->addWidget(none);
    tools->addSpacing(12);
    tools->addWidget(new QLabel(QStringLiteral("Facility"), panel));
    tools->addWidget(m_facility);
    for (int i = 0; i < 3; ++i) {
        m_active[i] = radio(panel, QString::fromLatin1(actives[i]), name("optAcctActive", i));
        tools->addWidget(m_active[i]);
        connect(m_active[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on && !m_loading)
                runOrClose(QStringLiteral("frmZudurArorera.optAcctActive_Click"), [this] { GetList(false); });
        });
    }
    m_active[0]->setChecked(true);
    tools->addStretch();

    auto *letters = new QHBoxLayout;
    letters->setSpacing(1);
    for (int i = 0; i < 26; ++i) {
        auto *b = new QToolButton(panel);
        b->setObjectName(name("cmdLetter", i));
        b->setText(QString(QChar(u'A' + i)));
        b->setFocusPolicy(Qt::NoFocus);
        letters->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, i] {
            const int row = m_listModel->findName(QString(QChar(u'A' + i)));
            if (row >= 0)
                m_list->selectRow(row);
        });
    }
    letters->addStretch();

    m_list = new QTableView(panel);
    m_list->setObjectName(QStringLiteral("TDBGridFamily"));
    m_listModel = new billing::BillingListModel(m_list);
    m_list->setModel(m_listModel);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setTabKeyNavigation(false);
    m_list->verticalHeader()->setVisible(false);
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 6);
    // Space toggles the current row's tick, as a click on the tick does.
    m_list->installEventFilter(this);
    // A click on a header orders the list by that column; the "Select" cell
    // ticks its row the moment it becomes current, by mouse or by keys.
    m_list->horizontalHeader()->setSectionsClickable(true);
    m_list->horizontalHeader()->setHighlightSections(false);
    connect(m_list->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        runOrClose(QStringLiteral("frmZudurArorera.TDBGridFamily_HeadClick"), [&] { listHeaderClicked(column); });
    });
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { listCurrentChanged(current); });

    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(tools);
    layout->addLayout(letters);
    layout->addWidget(m_list, 1);

    connect(exit, &QToolButton::clicked, this, &QDialog::accept);
    connect(all, &QPushButton::clicked, this, [this] {
        RunHandler(QStringLiteral("frmZudurArorera.cmdSelectAll_Click"), [this] { m_listModel->tickAll(true); });
    });
    connect(none, &QPushButton::clicked, this, [this] {
        RunHandler(QStringLiteral("frmZudurArorera.cmdSelectAll_Click"), [this] { m_listModel->tickAll(false); });
    });
    connect(m_facility, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            runOrClose(QStringLiteral("frmZudurArorera.cboFacility_Click"), [this] { GetList(false); });
    });
    connect(find, &QToolButton::clicked, this, [this] {
        if (m_listModel->rowCount() == 0) {
            ui::msgBox(kNoAccounts);
            return;
        }
        const std::optional<QString> answer =
            ui::inputBox(QStringLiteral("Enter the Account Name to look for: "), QStringLiteral("Find"));
        // Cancel or an empty answer goes to the first row that has a last name.
        const int row = m_listModel->findName(answer ? answer->trimmed() : QString());
        if (row >= 0)
            m_list->selectRow(row);
    });
    return panel;
}

QWidget *frmZudurArorera::buildBillingTab(int k)
{
    auto *page = new QWidget;
    BillingTab &t = m_tab[k];
    t.code = new ui::MultiColumnCombo(page);
    t.code->setObjectName(name("cboInvCode", k));
    t.code->setColWidths(QStringLiteral("3;20"));
    t.desc = new QLabel(page);
    t.desc->setObjectName(name("lblTran", 11 + k));
    t.desc->setStyleSheet(QStringLiteral("font-weight: bold; color: blue;"));
    t.date = new ui::DateBox(QDate(1960, 1, 1), QDate(2050, 1, 1), page);
    t.date->setObjectName(name("SSDPostingDate", k));
    t.tran = new QLineEdit(page);
    t.tran->setObjectName(name("txtTran", k));
    t.tran->setMaxLength(50);
    t.amount = new ui::MoneyEdit(page);
    t.amount->setObjectName(name("txtAmount", k));
    t.amount->setAllowedCharacters(QStringLiteral(" 0123456789-."));
    t.amount->setMaxTypedLength(billing::kAmountTypedLength);
    t.amount->setReformat([](const QString &text) { return ReformatAmountText(text); });
    t.amount->setText(QStringLiteral("0.00"));
    t.amount->setAlignment(Qt::AlignRight);
    t.amount->fitWidestText(); // eight typed digits show as "12345678.00"
    t.amount->setMaximumWidth(t.amount->minimumWidth() + 20);
    t.start = new QPushButton(QStringLiteral("Start Billing"), page);
    t.start->setObjectName(name("cmdPrint", k));

    // The option indexes of each tab.
    const int allG[3] = {1, 3, 5}, selG[3] = {0, 2, 4}, allS[3] = {0, 2, 4}, selS[3] = {1, 3, 5};
    auto *groups = new QGroupBox(page);
    auto *gl = new QHBoxLayout(groups);
    t.allGroups = radio(groups, QStringLiteral("All Groups"), name("optGroup", allG[k]));
    t.selGroups = radio(groups, QStringLiteral("Selected Groups"), name("optGroup", selG[k]));
    auto *gPick = new QPushButton(QStringLiteral("..."), groups);
    gPick->setObjectName(name("cmdGrpSubGrp", 2 * k));
    gPick->setToolTip(QStringLiteral("Choose Groups"));
    gPick->setMaximumWidth(30);
    gl->addWidget(t.allGroups);
    gl->addWidget(t.selGroups);
    gl->addWidget(gPick);
    t.allGroups->setChecked(true);
    auto *subs = new QGroupBox(page);
    auto *sl = new QHBoxLayout(subs);
    t.allSub = radio(subs, QStringLiteral("All Subgroups"), name("optSubGroup", allS[k]));
    t.selSub = radio(subs, QStringLiteral("Selected Subgroups"), name("optSubGroup", selS[k]));
    auto *sPick = new QPushButton(QStringLiteral("..."), subs);
    sPick->setObjectName(name("cmdGrpSubGrp", 2 * k + 1));
    sPick->setToolTip(QStringLiteral("Choose Subgroups"));
    sPick->setMaximumWidth(30);
    sl->addWidget(t.allSub);
    sl->addWidget(t.selSub);
    if (k == 0) {
        t.ignore = radio(subs, QStringLiteral("Ignore"), name("optSubGroup", 6));
        sl->addWidget(t.ignore);
        t.ignore->setChecked(true);
    } else {
        t.allSub->setChecked(true);
    }
    sl->addWidget(sPick);

    // The run's inputs on the left, the group choice and the start on the
    // right, each read (and tabbed) from top to bottom.
    auto *left = new QWidget(page);
    auto *form = new QGridLayout(left);
    form->setContentsMargins(0, 0, 0, 0);
    form->addWidget(new QLabel(QStringLiteral("Code :"), left), 0, 0);
    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(t.code);
    codeRow->addWidget(t.desc, 1);
    form->addLayout(codeRow, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("Posting Date :"), left), 1, 0);
    form->addWidget(t.date, 1, 1, Qt::AlignLeft);
    form->addWidget(new QLabel(QStringLiteral("Description :"), left), 2, 0);
    form->addWidget(t.tran, 2, 1);
    auto *amountRow = new QHBoxLayout;
    QList<QWidget *> chain = {t.code, t.date, t.tran};
    if (k == 0) {
        t.check = new QCheckBox(QStringLiteral("Maximum Charge per Account :"), left);
        t.check->setObjectName(name("chkInvoice", 0));
        amountRow->addWidget(t.check);
        amountRow->addWidget(t.amount);
        chain << t.check << t.amount;
    } else {
        amountRow->addWidget(new QLabel(QStringLiteral("Amount :"), left));
        amountRow->addWidget(t.amount);
        t.charge = radio(left, QStringLiteral("Charge"), name("optAmount", 2 * (k - 1)));
        t.credit = radio(left, QStringLiteral("Credit"), name("optAmount", 2 * (k - 1) + 1));
        auto *side = new QButtonGroup(left);
        side->addButton(t.charge);
        side->addButton(t.credit);
        t.charge->setChecked(true);
        amountRow->addWidget(t.charge);
        amountRow->addWidget(t.credit);
        chain << t.amount << t.charge << t.credit;
        if (k == 1) {
            t.check = new QCheckBox(QStringLiteral("Maximum One Posting per Account"), left);
            t.check->setObjectName(name("chkInvoice", 1));
            t.check->setChecked(true);
            amountRow->addWidget(t.check);
            chain << t.check;
        }
    }
    amountRow->addStretch();
    form->addLayout(amountRow, 3, 0, 1, 2);
    form->setColumnStretch(1, 1);
    form->setRowStretch(4, 1);
    t.code->setParent(left);
    t.desc->setParent(left);
    t.date->setParent(left);
    t.tran->setParent(left);
    t.amount->setParent(left);

    auto *right = new QWidget(page);
    auto *side = new QVBoxLayout(right);
    side->setContentsMargins(0, 0, 0, 0);
    groups->setParent(right);
    subs->setParent(right);
    t.start->setParent(right);
    side->addWidget(groups);
    side->addWidget(subs);
    side->addWidget(t.start, 0, Qt::AlignRight);
    side->addStretch();
    chain << t.allGroups << t.selGroups << gPick << t.allSub << t.selSub;
    if (t.ignore)
        chain << t.ignore;
    chain << sPick << t.start;
    for (int i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);

    auto *row = new QHBoxLayout(page);
    row->addWidget(left, 1);
    row->addWidget(right);
    connect(t.code, &QComboBox::currentIndexChanged, this,
            [this, k] { m_tab[k].desc->setText(GetInvoiceDesc(m_tab[k].code->value())); });
    connect(t.start, &QPushButton::clicked, this, [this, k] { cmdPrint_Click(k); });
    // "Selected ..." and its picker button both open the picker; the
    // button first chooses the option when it is not chosen.
    connect(t.selGroups, &QRadioButton::clicked, this, [this, k] { pickGroups(k, false); });
    connect(t.selSub, &QRadioButton::clicked, this, [this, k] { pickGroups(k, true); });
    connect(gPick, &QPushButton::clicked, this, [this, k] {
        m_tab[k].selGroups->setChecked(true);
        pickGroups(k, false);
    });
    connect(sPick, &QPushButton::clicked, this, [this, k] {
        m_tab[k].selSub->setChecked(true);
        pickGroups(k, true);
    });
    return page;
}

QWidget *frmZudurArorera::buildStdFeesTab()
{
    auto *page = new QWidget;
    auto *print = toolButton(page, QStringLiteral("SSCStdTool_5"), QStringLiteral("Print"), QStringLiteral("Print"));
    auto *exit =
        toolButton(page, QStringLiteral("SSCStdTool_6"), QStringLiteral("Exit"), QStringLiteral("Exit this Form"));
    m_feeGroup = new ui::MultiColumnCombo(page);
    m_feeGroup->setObjectName(QStringLiteral("CSCboGroup_0"));
    m_feeGroup->setMinimumContentsLength(16);
    m_showSubgroups = new QCheckBox(QStringLiteral("Show Subgroups"), page);
    m_showSubgroups->setObjectName(QStringLiteral("chkShowSubgroups"));
    m_stdGrid = new FeeGridView(2, page);
    m_stdGrid->setObjectName(QStringLiteral("TDBGridStdFees"));
    m_stdModel =
        new FeeGridModel([this](int r, int c, const QString &t) { return storeFee(false, r, c, t); }, m_stdGrid);
    m_stdGrid->setModel(m_stdModel);
    auto *top = new QHBoxLayout;
    top->addWidget(print);
    top->addWidget(exit);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("Group"), page));
    top->addWidget(m_feeGroup);
    top->addWidget(m_showSubgroups);
    top->addStretch();
    auto *caption = new QLabel(QStringLiteral("Standard Group Fees"), page);
    caption->setStyleSheet(QStringLiteral("font-weight: bold; color: blue;"));
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(caption);
    layout->addWidget(m_stdGrid, 1);
    connect(print, &QToolButton::clicked, this, [this] { CreateStdFeeReport(); });
    connect(exit, &QToolButton::clicked, this, &QDialog::accept);
    const auto reload = [this] {
        if (!m_loading)
            RunHandler(QStringLiteral("frmZudurArorera.LoadStdFees"), [this] { LoadStdFees(); });
    };
    connect(m_feeGroup, &QComboBox::currentIndexChanged, this, reload);
    connect(m_showSubgroups, &QCheckBox::toggled, this, reload);
    return page;
}

QWidget *frmZudurArorera::buildSpecFeesTab()
{
    auto *page = new QWidget;
    auto *top = new QHBoxLayout;
    const std::pair<int, const char *> tools[5] = {{0, "Add Special Fee"},
                                                   {1, "Edit Special Fee"},
                                                   {2, "Delete Special Fee"},
                                                   {5, "Print"},
                                                   {6, "Exit this Form"}};
    const char *captions[5] = {"Add", "Edit", "Delete", "Print", "Exit"};
    for (int i = 0; i < 5; ++i) {
        auto *b = toolButton(page, name("SSCSpecTool", tools[i].first), QString::fromLatin1(captions[i]),
                             QString::fromLatin1(tools[i].second));
        top->addWidget(b);
        const int index = tools[i].first;
        connect(b, &QToolButton::clicked, this, [this, index] {
            RunHandler(QStringLiteral("frmZudurArorera.SSCSpecTool_Click"), [&] { SSCSpecTool_Click(index); });
        });
    }
    top->addStretch();
    m_specGrid = new FeeGridView(1, page);
    m_specGrid->setObjectName(QStringLiteral("TDBGridSpecFees"));
    m_specModel =
        new FeeGridModel([this](int r, int c, const QString &t) { return storeFee(true, r, c, t); }, m_specGrid);
    m_specGrid->setModel(m_specModel);
    connect(m_specGrid, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        if (i.column() == 0)
            RunHandler(QStringLiteral("frmZudurArorera.SSCSpecTool_Click"), [this] { SSCSpecTool_Click(1); });
    });
    auto *caption = new QLabel(QStringLiteral("Special Fee Codes"), page);
    caption->setStyleSheet(QStringLiteral("font-weight: bold; color: blue;"));
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(caption);
    layout->addWidget(m_specGrid, 1);
    return page;
}

void frmZudurArorera::ShowListPanels(bool show)
{
    m_listPanel->setVisible(show);
    // The billing tabs sit at a fixed height below the list; a fee tab fills the window.
    m_tabs->setMaximumHeight(show ? TwipsToPixels(2805) + m_tabs->tabBar()->sizeHint().height() : QWIDGETSIZE_MAX);
}

void frmZudurArorera::GetList(bool clearTicks)
{
    if (!gDataDB)
        return;
    billing::BillingList list;
    list.athletes = m_tabs->currentIndex() == 2;
    for (int i = 0; i < 3; ++i) {
        if (m_active[i]->isChecked())
            list.activeChoice = i;
    }
    list.facility = m_facility->value().trimmed();
    list.userSlot = gUserRow + 1;
    list.orderBy = list.athletes ? m_athOrderBy : m_famOrderBy;
    if (clearTicks) {
        m_listModel->load(*gDataDB, list);
        m_listModel->tickAll(false, true);
    }
    m_listModel->load(*gDataDB, list);
    // The name columns widen to the names on show (within reason), so a
    // long name is read whole rather than cut.
    const QFontMetrics cells(m_list->font());
    for (int c : {3, 4}) {
        int widest = 0;
        for (int r = 0; r < std::min(m_listModel->rowCount(), 200); ++r)
            widest = std::max(widest, cells.horizontalAdvance(m_listModel->index(r, c).data().toString()) + 12);
        m_list->setColumnWidth(c, std::max(m_list->columnWidth(c), std::min(widest, 260)));
    }
}

void frmZudurArorera::ConfigureListGrid(bool athletes)
{
    m_listModel->configure(athletes);
    // The layout's widths, widened where a heading would not fit.
    const QFontMetrics heading(m_list->horizontalHeader()->font());
    for (int c = 0; c < m_listModel->columnCount(); ++c) {
        const QString caption = m_listModel->headerData(c, Qt::Horizontal).toString();
        const int fit = caption.isEmpty() ? 0 : heading.horizontalAdvance(caption) + 16;
        m_list->setColumnWidth(c, std::max(TwipsToPixels(m_listModel->columnTwips(c)), fit));
        // Escrow amounts, the five balances and birth dates show whole at
        // their widest.
        const bool balance = !athletes && c >= billing::BillingListModel::kFirstBalanceColumn
            && c < billing::BillingListModel::kFirstBalanceColumn + 5;
        if (balance)
            WidenColumnFor(*m_list, c, {FormatMoney(WidestShownAmount())});
        else if (caption == QLatin1String("Escrow"))
            WidenColumnFor(*m_list, c, {FormatBalance(WidestShownAmount(), false)});
        else if (caption == QLatin1String("Birth"))
            WidenColumnFor(*m_list, c, WidestDateTexts());
    }
}

void frmZudurArorera::listHeaderClicked(int column)
{
    if (m_tabs->currentIndex() > 2)
        return;
    const bool athletes = m_tabs->currentIndex() == 2;
    if (!athletes) {
        if (const std::optional<QString> order = billing::AccountListOrder(column)) {
            m_famOrderBy = *order;
            m_famHeadCol = column;
            m_listModel->markHeader(column);
        }
    } else if (const std::optional<QString> order = billing::AthleteListOrder(column, m_athOrderFlags)) {
        m_athOrderBy = *order;
        m_athHeadCol = column;
        m_listModel->markHeader(column);
    }
    GetList(false);
}

void frmZudurArorera::listCurrentChanged(const QModelIndex &current)
{
    if (m_ticking || !current.isValid() || current.column() != billing::BillingListModel::kSelectColumn
        || m_listModel->rowCount() == 0 || m_tabs->currentIndex() > 2)
        return;
    m_ticking = true;
    RunHandler(QStringLiteral("frmZudurArorera.TDBGridFamily_RowColChange"),
               [&] { m_listModel->toggleTick(current.row()); });
    // The current cell goes back to the resting column, so the next click on
    // the same "Select" cell flips the tick again.
    m_list->setCurrentIndex(m_listModel->index(current.row(), 0));
    m_ticking = false;
}

void frmZudurArorera::runOrClose(const QString &context, const std::function<void()> &handler)
{
    if (!RunHandler(context, handler) && gErrAnswer == kErrAbandon)
        reject();
}

void frmZudurArorera::tabChanged(int tab)
{
    if (tab <= 2) {
        ShowListPanels(true);
        ConfigureListGrid(tab == 2);
        GetList(true);
    } else {
        QCoreApplication::processEvents();
        ShowListPanels(false);
        if (tab == 3)
            LoadStdFees();
        else
            LoadSpecFees();
    }
    m_lastTab = tab;
}

billing::RunInputs frmZudurArorera::inputsOf(int k) const
{
    const BillingTab &t = m_tab[k];
    billing::RunInputs in;
    in.style = billing::PostStyle(k);
    in.list = m_listModel->list();
    in.code = t.code->value();
    in.postingDate = t.date->date();
    in.postingDateText = FormatShortDate(t.date->date());
    in.description = t.tran->text();
    in.amountText = t.amount->text();
    in.checkBox = t.check && t.check->isChecked();
    in.credit = t.credit && t.credit->isChecked();
    in.selectedGroups = t.selGroups->isChecked();
    in.selectedSubgroups = t.selSub->isChecked();
    in.ignoreSubgroups = t.ignore && t.ignore->isChecked();
    in.groupSel = GroupSelArray;
    in.subgroupSel = SubgroupSelArray;
    return in;
}

void frmZudurArorera::cmdPrint_Click(int k)
{
    if (m_running)
        return;
    const billing::RunInputs in = inputsOf(k);
    if (const auto refusal = billing::CheckSelections(in)) {
        ui::msgBox(refusal->message);
        return;
    }
    if (k == 0)
        CreateStdBilling();
    else if (k == 1)
        CreateFamOneTimeBilling();
    else
        CreateAthOneTimeBilling();
}

void frmZudurArorera::CreateStdBilling()
{
    runBilling(0, QStringLiteral("CreateStdBilling"));
}
void frmZudurArorera::CreateFamOneTimeBilling()
{
    runBilling(1, QStringLiteral("CreateFamOneTimeBilling"));
}
void frmZudurArorera::CreateAthOneTimeBilling()
{
    runBilling(2, QStringLiteral("CreateAthOneTimeBilling"));
}

void frmZudurArorera::runBilling(int k, const QString &procedure)
{
    if (m_running || !gDataDB)
        return;
    // Billing writes: refused where the access rules refuse it, whatever the road.
    if (const auto refused = checkAccess(CommandId::QuickBill)) {
        ui::msgBox(*refused);
        return;
    }
    m_running = true;
    for (BillingTab &t : m_tab)
        t.start->setEnabled(false);
    const auto finish = qScopeGuard([this] {
        m_running = false;
        for (BillingTab &t : m_tab)
            t.start->setEnabled(true);
    });
    const billing::RunInputs in = inputsOf(k);
    const QString context = QStringLiteral("frmZudurArorera.") + procedure;
    ErrorGuard guard(context);
    std::optional<billing::Refusal> refusal;
    guard.step([&] { refusal = billing::CheckRun(*gDataDB, in); });
    // Abandon in an error box of the run closes the window; what was posted stays posted.
    if (guard.abandoned()) {
        reject();
        return;
    }
    if (refusal) {
        ui::msgBox(refusal->message);
        if (QWidget *w = findChild<QWidget *>(refusal->focus))
            w->setFocus();
        return;
    }

    billing::BuiltRun run;
    {
        ui::ProgressDisplay progress(this, windowTitle(), QStringLiteral("Building the posting list..."));
        guard.step([&] { run = billing::BuildRun(*gDataDB, in, QDateTime::currentDateTime(), progress.progress()); });
    }
    if (guard.abandoned()) {
        reject();
        return;
    }
    if (run.cancelled)
        return;
    if (run.lineCount() == 0) {
        m_list->viewport()->update();
        ui::msgBox(kNoCharges);
        return;
    }

    frmQuickBillChargeList list(this);
    list.TransDesc = run.header;
    list.PostStyle = qint16(k);
    list.ListArray = &run.lines;
    ui::runModal(list);
    if (list.Accept) {
        std::optional<qint64> posted;
        {
            // Posting is one transaction: it cannot be stopped half-way.
            ui::ProgressDisplay::Options options;
            options.title = windowTitle();
            options.stage = QStringLiteral("Posting...");
            options.cancel = false;
            ui::ProgressDisplay progress(this, options);
            posted = guard.value<qint64>(
                [&] { return billing::PostRun(*gDataDB, in, run, QDate::currentDate(), progress.progress()); });
        }
        if (guard.abandoned()) {
            reject();
            return;
        }
        if (posted)
            ui::msgBox(billing::PostedCountMessage(*posted));
    }
    guard.step([&] {
        // The account layout is put up anew after an account billing.
        if (k < 2)
            ConfigureListGrid(false);
        GetList(false);
    });
    if (guard.abandoned())
        reject();
}

void frmZudurArorera::pickGroups(int k, bool subgroups)
{
    BillingTab &t = m_tab[k];
    if (!(subgroups ? t.selSub : t.selGroups)->isChecked())
        return;
    GridArray &sel = subgroups ? SubgroupSelArray : GroupSelArray;
    const int type = subgroups ? 1 : 0;
    RunHandler(QStringLiteral("frmZudurArorera.cmdGrpSubGrp_Click"), [&] {
        LoadGroupSelectGrid(type, sel);
        const QString path = LoadGroupSelection(sel, type, kBillingContext);
        GridArray picked = sel;
        if (PickRows(picked, type, this)) {
            sel = picked;
            SaveGroupSelection(sel, path);
        }
    });
}

void frmZudurArorera::LoadStdFees()
{
    if (!gDataDB)
        return;
    m_fees = billing::LoadStdFees(*gDataDB, m_feeGroup->value().trimmed(), m_showSubgroups->isChecked());
    ConfigFeeGrid(false);
}

void frmZudurArorera::LoadSpecFees()
{
    if (!gDataDB)
        return;
    m_fees = billing::LoadSpecFees(*gDataDB);
    ConfigFeeGrid(true);
}

void frmZudurArorera::ConfigFeeGrid(bool special)
{
    GridArrayModel *model = special ? m_specModel : m_stdModel;
    QTableView *grid = special ? m_specGrid : m_stdGrid;
    (special ? m_stdModel : m_specModel)->setArray(nullptr);
    model->setArray(&m_fees);
    const int first = special ? 1 : 2;
    const char *ranks[5] = {"1st Athlete", "2nd Athlete", "3rd Athlete", "4th Athlete", "5th Athlete"};
    for (int c = 0; c <= m_fees.colUpper(); ++c) {
        model->setColumnAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        model->setColumnEditable(c, c >= first && c < first + 5);
        grid->setColumnWidth(c, TwipsToPixels(1200));
    }
    for (int k = 0; k < 5; ++k) {
        model->setColumnCaption(first + k, QString::fromLatin1(ranks[k]));
        // A fee is at most 9,999.99.
        WidenColumnFor(*grid, first + k, {FormatMoney(billing::kFeeMax)});
    }
    if (special) {
        model->setColumnCaption(0, QStringLiteral("Code"));
        model->setColumnAlignment(0, Qt::AlignHCenter | Qt::AlignVCenter);
        grid->setColumnHidden(7, true);
        // The single blank row shown without any code stores nothing.
        if (m_fees.value(1, 0).toString().trimmed().isEmpty()) {
            for (int k = 0; k < 5; ++k)
                model->setColumnEditable(first + k, false);
        }
    } else {
        model->setColumnCaption(0, QStringLiteral("Group"));
        model->setColumnCaption(1, QStringLiteral("Subgroup"));
        model->setColumnAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);
        model->setColumnAlignment(1, Qt::AlignLeft | Qt::AlignVCenter);
        grid->setColumnWidth(0, TwipsToPixels(1800));
        grid->setColumnWidth(1, TwipsToPixels(1800));
        for (int c : {8, 9, 10})
            grid->setColumnHidden(c, true);
        grid->setColumnHidden(1, !m_showSubgroups->isChecked());
        if (m_fees.value(1, 9).toString().trimmed().isEmpty()) {
            for (int k = 0; k < 5; ++k)
                model->setColumnEditable(first + k, false);
        }
    }
    grid->verticalHeader()->setVisible(false);
    grid->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::AnyKeyPressed
                          | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    grid->setCurrentIndex(model->index(0, first));
    // The first fee's editor opens once the tab is on screen.
    QTimer::singleShot(0, grid, [grid] { grid->edit(grid->currentIndex()); });
}

bool frmZudurArorera::storeFee(bool special, int row, int column, const QString &typed)
{
    const std::optional<Money> fee = billing::ParseFeeEntry(typed);
    QTableView *grid = special ? m_specGrid : m_stdGrid;
    if (!fee) {
        ui::msgBox(billing::kFeeRangeMessage);
        grid->setProperty("refused", true); // the grid keeps the cursor in the cell
        return false;
    }
    bool stored = false;
    const int rank = special ? column : column - 1;
    RunHandler(special ? QStringLiteral("frmZudurArorera.TDBGridSpecFees_BeforeColUpdate")
                       : QStringLiteral("frmZudurArorera.TDBGridStdFees_BeforeColUpdate"),
               [&] {
                   if (special)
                       billing::StoreSpecFee(*gDataDB, m_fees.value(row, 0).toString(), rank, *fee);
                   else
                       billing::StoreStdFee(*gDataDB, m_fees.value(row, 9).toString(), m_fees.value(row, 10).toString(),
                                            rank, *fee);
                   m_fees.setValue(row, column, FormatMoney(*fee));
                   stored = true;
               });
    return stored;
}

void frmZudurArorera::SSCSpecTool_Click(int index)
{
    if (index == 6) {
        accept();
        return;
    }
    if (index == 5) {
        CreateSpecFeeReport();
        return;
    }
    if (index == 2) {
        DeleteOneSpecCode();
        return;
    }
    if (index != 0 && index != 1)
        return;
    QStringList loaded;
    for (int r = 1; m_fees.hasRows() && r <= m_fees.rowUpper(); ++r)
        loaded << m_fees.value(r, 0).toString();
    const int current = m_specGrid->currentIndex().isValid() ? m_specGrid->currentIndex().row() + 1 : 1;
    QString oldCode;
    std::optional<QString> answer;
    if (index == 0) {
        answer = ui::inputBox(QStringLiteral("Enter new code name up to four characters:"),
                              QStringLiteral("Add Special Fee Code"));
    } else {
        oldCode = loaded.value(current - 1);
        if (oldCode.trimmed().isEmpty()) {
            ui::msgBox(QStringLiteral("Noting to edit. Click Add instead."));
            return;
        }
        answer = ui::inputBox(QStringLiteral("Edit code name:"), QStringLiteral("Edit Special Fee Code"), oldCode);
        if (answer && answer->toUpper() == oldCode.toUpper())
            return;
    }
    if (!answer || answer->trimmed().isEmpty())
        return;
    const QString code = billing::SpecialCodeFromAnswer(*answer);
    if (code.isEmpty())
        return;
    const QString refusal = billing::SpecialCodeRefusal(code, loaded, index == 0 ? 0 : current);
    if (!refusal.isEmpty()) {
        ui::msgBox(refusal);
        return;
    }
    if (index == 0) {
        billing::AddSpecialCode(*gDataDB, code);
        LoadSpecFees();
    } else if (billing::RenameSpecialCode(*gDataDB, oldCode, code)) {
        m_fees.setValue(current, 0, code);
        m_specModel->reload();
    }
    GetPayCodes(*gDataDB);
}

void frmZudurArorera::DeleteOneSpecCode()
{
    const int current = m_specGrid->currentIndex().isValid() ? m_specGrid->currentIndex().row() + 1 : 1;
    const QString code = m_fees.hasRows() ? m_fees.value(current, 0).toString() : QString();
    if (code.trimmed().isEmpty())
        return;
    if (ui::msgBox(QStringLiteral("Warning: This action will delete the ") + code
                       + QStringLiteral(".\n\nDo you still want to remove this code ?"),
                   ui::Buttons::YesNo, ui::Icon::Question, QStringLiteral("Delete Special Fee Code"))
        != ui::Button::Yes)
        return;
    billing::DeleteSpecialCode(*gDataDB, code);
    LoadSpecFees();
    const int row = std::max(1, current - 1);
    m_specGrid->setCurrentIndex(m_specModel->index(std::min(row, m_fees.rowUpper()) - 1, 0));
}

void frmZudurArorera::CreateStdFeeReport()
{
    ErrorGuard guard(QStringLiteral("frmZudurArorera.CreateStdFeeReport"));
    GridArray lines;
    guard.step([&] { lines = billing::StdFeeReportLines(m_fees, m_showSubgroups->isChecked()); });
    if (guard.abandoned()) {
        reject();
        return;
    }
    reports::RunReport({.kind = reports::ReportKind::PlainLines,
                        .title = phrase(QStringLiteral("l_StandardGroupFees"), QStringLiteral("Standard Group Fees")),
                        .lines = std::move(lines)});
}

void frmZudurArorera::CreateSpecFeeReport()
{
    ErrorGuard guard(QStringLiteral("frmZudurArorera.CreateSpecFeeReport"));
    GridArray lines;
    guard.step([&] { lines = billing::SpecFeeReportLines(m_fees); });
    if (guard.abandoned()) {
        reject();
        return;
    }
    reports::RunReport({.kind = reports::ReportKind::PlainLines,
                        .title = phrase(QStringLiteral("l_SpecialFees"), QStringLiteral("Special Fees")),
                        .lines = std::move(lines)});
}

void frmZudurArorera::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_C && event->modifiers() == Qt::AltModifier) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event); // Esc closes
}

bool frmZudurArorera::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space && m_list->currentIndex().isValid()) {
        const int row = m_list->currentIndex().row();
        RunHandler(QStringLiteral("frmZudurArorera.TDBGridFamily_KeyPress"), [&] { m_listModel->toggleTick(row); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace zt

namespace zt {

void OpenZudurArorera(QWidget *parent, qint32 account)
{
    Q_UNUSED(account); // the window lists the whole club; the caller's account needs no special place
    if (const auto refused = checkAccess(CommandId::QuickBill)) {
        ui::msgBox(*refused);
        return;
    }
    if (!gDataDB)
        return;
    frmZudurArorera window(parent);
    ui::runModal(window);
}

void RegisterBillingCommands()
{
    // One handler serves the main menu and the account browser's command.
    commandRegistry().setHandler(CommandId::QuickBill, [](const CommandContext &c) {
        OpenZudurArorera(c.owner(), c.account ? c.account : gCurAccount);
        commandRegistry().reportDataChanged({DataChange::Kind::Transactions});
    });

    // Both windows join the window check; the posting list shows a sample
    // line of each kind.
    registerWindow({QStringLiteral("frmZudurArorera"),
                    [](frmMDI &frame) -> QWidget * { return gDataDB ? new frmZudurArorera(&frame) : nullptr; },
                    {},
                    true,
                    false});
    registerWindow({QStringLiteral("frmQuickBillChargeList"),
                    [](frmMDI &frame) -> QWidget * {
                        static GridArray sample(1, 2, 0, 9);
                        const QStringList a = {"57", "100.00", "Lee, Ann  12", "AG", "STD", " "};
                        const QStringList b = {"57", "-30.00", " ", " ", " ", "Adjust - Max Charge"};
                        for (int c = 0; c < 6; ++c) {
                            sample.setValue(1, c, a[c]);
                            sample.setValue(2, c, b[c]);
                        }
                        auto *d = new frmQuickBillChargeList(&frame);
                        d->TransDesc = QStringLiteral("Transaction Description :  Dues | 9/1/2024 | Monthly dues");
                        d->ListArray = &sample;
                        d->prepare();
                        return d;
                    },
                    {},
                    false,
                    false});
}

} // namespace zt
