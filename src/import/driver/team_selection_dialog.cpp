/*
 * Builds the team-choice window from the file's lines and ends it by one of two roads. The ticks
 * live only in the grid's first column: a mouse click and the Space key both end in a change of
 * check state, and the handler connected in the constructor then clears the other rows. ok() reads
 * the ticks back, matching grid rows to m_teams by index, and fills TeamAbbr, while Cancel and
 * closing the window first ask whether to discontinue. m_closing marks the way out as settled. A
 * caller must look at Accept before it uses TeamAbbr.
 */
#include "import/driver/team_selection_dialog.h"

#include "platform/prompt/prompter.h"
#include "platform/ui/dialog_buttons.h"
#include "shell/ui/window_keys.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zt {

bool AskDiscontinueImport()
{
    return ui::msgBox(QStringLiteral("Discontinue the import process ?"), ui::Buttons::YesNo, ui::Icon::Question)
        == ui::Button::Yes;
}

TeamSelectionDialog::TeamSelectionDialog(const QStringList &lines, const QString &fileType, QWidget *parent)
    : QDialog(parent), m_teams(ImportTeamList(lines, fileType))
{
    setObjectName(QStringLiteral("frmImpSelectTeam"));
    setWindowTitle(QStringLiteral("Select Team for Import"));
    setWindowFlags(windowFlags() & ~Qt::WindowMinimizeButtonHint);

    auto *label = new QLabel(QStringLiteral("Select one team only"));
    label->setStyleSheet(QStringLiteral("font-weight: bold; color: blue;"));
    auto *okButton = new QPushButton(QStringLiteral("&Ok"));
    okButton->setObjectName(QStringLiteral("cmdPost_0"));
    auto *cancelButton = new QPushButton(QStringLiteral("&Cancel"));
    cancelButton->setObjectName(QStringLiteral("cmdPost_1"));
    auto *tools = new QHBoxLayout;
    tools->addWidget(label, 1);
    tools->addWidget(okButton);
    tools->addWidget(cancelButton);

    auto *caption = new QLabel(QStringLiteral("Import File Team List"));
    caption->setStyleSheet(QStringLiteral("font-weight: bold; color: blue;"));
    caption->setAlignment(Qt::AlignCenter);
    m_grid = new QTableWidget(0, 3);
    m_grid->setObjectName(QStringLiteral("TDBGridList"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Select"), QStringLiteral("Abbr"), QStringLiteral("Name")});
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setTabKeyNavigation(false);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // A file without teams still gets one row to show. m_teams itself stays empty, and the tick
    // flags, toggleRow() and ok() go by that, not by the row count.
    const QList<ImportTeam> shown =
        m_teams.isEmpty() ? QList<ImportTeam>{{QStringLiteral(" "), QStringLiteral("No teams in File")}} : m_teams;
    m_grid->setRowCount(int(shown.size()));
    for (int r = 0; r < shown.size(); ++r) {
        auto *tick = new QTableWidgetItem;
        // The "No teams in File" row is not checkable, so a click cannot tick it.
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable
                       | (m_teams.isEmpty() ? Qt::NoItemFlags : Qt::ItemIsUserCheckable));
        // A lone team starts ticked, so OK can be pressed at once; with two or more the user has
        // to choose.
        tick->setCheckState(m_teams.size() == 1 ? Qt::Checked : Qt::Unchecked);
        m_grid->setItem(r, 0, tick);
        auto *code = new QTableWidgetItem(shown[r].code);
        code->setTextAlignment(Qt::AlignCenter);
        m_grid->setItem(r, 1, code);
        m_grid->setItem(r, 2, new QTableWidgetItem(shown[r].name));
    }
    m_grid->setColumnWidth(0, 60);
    m_grid->setColumnWidth(1, 60);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // One tick at most: ticking a row unticks the others.
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        // Unticking passes through untouched, so the grid may end up with no tick at all; ok()
        // catches that case.
        if (item->column() != 0 || item->checkState() != Qt::Checked)
            return;
        // Clearing the other rows would emit itemChanged again for each row that changes; the
        // blocker keeps this handler from being re-entered.
        const QSignalBlocker block(m_grid);
        for (int r = 0; r < m_grid->rowCount(); ++r)
            if (r != item->row())
                m_grid->item(r, 0)->setCheckState(Qt::Unchecked);
    });
    // The first row becomes current, so Space has a row to act on before any arrow key or click.
    m_grid->setCurrentCell(0, 2);
    // Space ticks the current row (or unticks it) as a click in its tick cell does.
    m_grid->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(caption);
    layout->addWidget(m_grid, 1);
    resize(430, 260);

    connect(okButton, &QPushButton::clicked, this, [this] { ok(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { exit(); });
    InstallWindowKeys(this, [this] { exit(); }, {true, HelpKey::None});
    setTabOrder(m_grid, okButton);
    setTabOrder(okButton, cancelButton);
    m_grid->setFocus(); // arrows and Space work at once
    ui::setEnterButton(*this);
}

bool TeamSelectionDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true swallows the key. Otherwise the grid would also handle Space, and with the
    // tick cell current the row would be toggled a second time.
    if (watched == m_grid && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
        toggleRow(m_grid->currentRow());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TeamSelectionDialog::toggleRow(int row)
{
    // currentRow() is -1 when no cell is current, and the row shown for an empty list must stay
    // unticked.
    if (m_teams.isEmpty() || row < 0 || row >= m_grid->rowCount())
        return;
    QTableWidgetItem *tick = m_grid->item(row, 0);
    // The change goes through the item, so itemChanged fires and the other rows are unticked just
    // as after a click.
    tick->setCheckState(tick->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void TeamSelectionDialog::ok()
{
    int ticked = 0;
    // The loop runs over m_teams, so with an empty list nothing is counted and OK answers with the
    // first message; the window can then only be left by discontinuing.
    for (int r = 0; r < m_teams.size(); ++r)
        if (m_grid->item(r, 0)->checkState() == Qt::Checked) {
            ++ticked;
            TeamAbbr = m_teams[r].code;
        }
    if (ticked == 0) {
        ui::msgBox(QStringLiteral("Please select one team."));
        return;
    }
    if (ticked > 1) {
        ui::msgBox(QStringLiteral("Please select only one team."));
        return;
    }
    Accept = true;
    m_closing = true;
    accept();
}

void TeamSelectionDialog::exit()
{
    // On No nothing has changed yet, and the window stays open with its ticks.
    if (!AskDiscontinueImport())
        return;
    Accept = false;
    m_closing = true;
    reject();
}

void TeamSelectionDialog::closeEvent(QCloseEvent *event)
{
    // Once m_closing is set the question has been answered, so a later close event passes without
    // asking twice.
    if (m_closing || AskDiscontinueImport()) {
        Accept = false;
        m_closing = true;
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();
}

} // namespace zt
