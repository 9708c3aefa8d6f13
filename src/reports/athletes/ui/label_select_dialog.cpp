/*
 * Shows the rows of RATHINFO as a grid with a tick per row, so that the labels can be cut down
 * before they are made. The table holds the real choice: a tick change is written to yes_include,
 * and load() fills the grid from there at the start and again after a select-all. m_rowIds ties a
 * grid row to its table row by position, so load() rebuilds both together. Leaving through Create
 * Labels sets m_accept, while leaving through Exit keeps it false.
 */
#include "reports/athletes/ui/label_select_dialog.h"

#include "platform/db/database.h"
#include "platform/grid/list_focus.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/dialog_buttons.h"
#include "reports/athletes/label_filters.h"
#include "reports/ui/report_form.h"
#include "shell/ui/window_keys.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace zt {

// Keeps a reference to work rather than a copy, so the database must outlive the window.
frmRptAthLabelsSelect::frmRptAthLabelsSelect(db::Database &work, QWidget *parent) : QDialog(parent), m_work(work)
{
    setObjectName(QStringLiteral("frmRptAthLabelsSelect"));
    setWindowTitle(QStringLiteral("Select Labels"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    QToolButton *exit = reports::MakeExitTool(this, [this] { exitForm(); });

    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("TDBGridLabel"));
    m_grid->setColumnCount(6);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Select"), QStringLiteral("Mail To"), QStringLiteral("Address"),
                                       QStringLiteral("Address"), QStringLiteral("CityState"), QString()});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == 0)
            toggleRow(row);
    });
    // Space flips the tick of the current row from the keyboard.
    auto *space = new QShortcut(QKeySequence(Qt::Key_Space), m_grid, nullptr, nullptr, Qt::WidgetShortcut);
    connect(space, &QShortcut::activated, this, [this] { toggleRow(m_grid->currentRow()); });

    const QStringList captions = {"Select All", "De-Select All", "Create Labels"};
    auto *buttons = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        auto *b = new QPushButton(captions[i], this);
        b->setObjectName(QStringLiteral("cmdSelectAll_%1").arg(i));
        buttons->addWidget(b);
        if (i < 2)
            connect(b, &QPushButton::clicked, this, [this, i] { SelectAll(i == 0); });
        else
            connect(b, &QPushButton::clicked, this, [this] { CreateLabels(); });
    }
    buttons->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(exit);
    top->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);
    resize(760, 480);
    // Esc and Alt+C leave as Exit does: the ticks picked one by one are not
    // dropped by a slip of the key.
    InstallWindowKeys(this, [this] { exitForm(); });
    load();
    ui::setEnterButton(*this);
    FocusList(*m_grid);
}

// Can be called repeatedly: the row ids are cleared and each cell is replaced. Ordering by rowid
// keeps the rows in place when the grid is filled again.
void frmRptAthLabelsSelect::load()
{
    const db::ResultSet rows = m_work.select(QStringLiteral(
        "SELECT rowid, yes_include, NAME, ADDR, SECADDR, CITYSTZIP, birth_label FROM \"RATHINFO\" ORDER BY rowid"));
    m_grid->setRowCount(int(rows.size()));
    m_rowIds.clear();
    for (int r = 0; r < rows.size(); ++r) {
        const QVariantList &v = rows.rows.at(r);
        m_rowIds.append(v.at(0).toLongLong());
        auto *tick = new QTableWidgetItem;
        tick->setCheckState(v.at(1).toBool() ? Qt::Checked : Qt::Unchecked);
        // Leaving out ItemIsUserCheckable stops Qt from flipping the box itself. Otherwise a click
        // on it would change the tick once in Qt and again in toggleRow().
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        m_grid->setItem(r, 0, tick);
        // Query columns 2 to 6 land in grid columns 1 to 5, because the rowid is not shown: NAME
        // (2) goes under Mail To (1), and birth_label (6) under the blank heading (5).
        for (int c = 2; c < 7; ++c)
            m_grid->setItem(r, c - 1, new QTableWidgetItem(v.at(c).toString()));
    }
    m_grid->resizeColumnsToContents();
}

void frmRptAthLabelsSelect::exitForm()
{
    if (ui::msgBox(QStringLiteral("Exit without creating labels ?"), ui::Buttons::YesNo) == ui::Button::No)
        return;
    close();
}

void frmRptAthLabelsSelect::toggleRow(int row)
{
    // With no current row the Space shortcut passes -1, which ends here, as it does in an empty
    // grid.
    if (row < 0 || row >= m_rowIds.size())
        return;
    QTableWidgetItem *tick = m_grid->item(row, 0);
    const bool included = tick->checkState() != Qt::Checked;
    // The table is updated before the tick is redrawn, so an exception from the update leaves the
    // grid showing the old choice.
    m_work.execute(QStringLiteral("UPDATE \"RATHINFO\" SET yes_include = ? WHERE rowid = ?"),
                   {included, m_rowIds.at(row)});
    tick->setCheckState(included ? Qt::Checked : Qt::Unchecked);
}

void frmRptAthLabelsSelect::SelectAll(bool included)
{
    reports::SetAllLabelsIncluded(m_work, included);
    load();
}

void frmRptAthLabelsSelect::CreateLabels()
{
    if (!reports::KeepIncludedLabels(m_work)) {
        ui::msgBox(QStringLiteral("Please select at least one label."));
        return;
    }
    // Must be set before close(), so that Accept() already gives the result when the window has
    // gone. The refusal above leaves it false and the window open.
    m_accept = true;
    close();
}

} // namespace zt
