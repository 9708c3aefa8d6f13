/*
 * Runs two windows over the stored transaction descriptions: a one-column list and a one-line
 * editor opened from it. The list commands work on the text of the grid's current row and then
 * fill the grid again from the table, so the grid holds no changes of its own. The editor saves by
 * the text it was opened with, and keeps the row id read at opening for a save that no longer
 * finds that text. Both windows use the global connection gDataDB. An empty table is shown as one
 * placeholder row, which the delete and the editor's save have to tell from a stored description.
 */
#include "transactions/ui/description_dialogs.h"

#include "core/connections.h"
#include "core/edit_conflict.h"
#include "core/error_guard.h"
#include "platform/grid/list_focus.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/modal.h"
#include "platform/ui/typing_limit.h"
#include "shell/code_lists.h"
#include "shell/ui/connection.h"
#include "shell/ui/form_helpers.h"
#include "shell/ui/help_about.h"
#include "transactions/description_store.h"
#include "transactions/ui/transaction_dialogs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace zt {

namespace {

// Both the row shown for an empty table and a marker: DeleteOneCode and the editor's save compare
// names with it, so the display and the tests have to share this one constant.
const QString kPlaceholder = QStringLiteral("No descriptions setup");

// The shortcuts are children of the dialog and are freed with it. reject() ends in the virtual
// done(), so closing the list by key also rebuilds the descriptions in memory.
void installCloseKeys(QDialog &dialog)
{
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), &dialog);
    QObject::connect(esc, &QShortcut::activated, &dialog, &QDialog::reject);
    auto *altC = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_C), &dialog);
    QObject::connect(altC, &QShortcut::activated, &dialog, &QDialog::reject);
}

} // namespace

// The window is filled when the constructor returns, so there is no separate load call.
// LoadDescriptionList writes to m_grid and therefore has to come after the grid is built.
frmFamilySetupTranDesc::frmFamilySetupTranDesc(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFamilySetupTranDesc"));
    setWindowTitle(QStringLiteral("Transaction Descriptions"));
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    auto *layout = new QVBoxLayout(this);
    auto *menus = new QMenuBar(this);
    // The position in this array is the link to the four connects below: entry 0 must stay Add, 1
    // Edit, 2 Delete and 3 Help. Another entry also needs a larger actions array and its own
    // connect.
    const struct
    {
        const char *name;
        const char *text;
    } items[] = {{"mnuAdd", "&Add"}, {"mnuEdit", "&Edit"}, {"mnuDelete", "&Delete"}, {"mnuHelp", "&Help"}};
    QAction *actions[4];
    for (int i = 0; i < 4; ++i) {
        actions[i] = menus->addAction(QString::fromLatin1(items[i].text));
        actions[i]->setObjectName(QString::fromLatin1(items[i].name));
    }
    layout->setMenuBar(menus);
    connect(actions[0], &QAction::triggered, this, &frmFamilySetupTranDesc::AddDescription);
    connect(actions[1], &QAction::triggered, this, &frmFamilySetupTranDesc::EditDescription);
    connect(actions[2], &QAction::triggered, this, &frmFamilySetupTranDesc::DeleteOneCode);
    connect(actions[3], &QAction::triggered, this, [this] { ShowHelpFile(this); });

    auto *tools = new QHBoxLayout;
    // The index makes the object name, such as SSCTool_6 for Exit, and chooses the command. An
    // index other than 0, 1 or 2 closes the window, so a new button needs its own branch in the
    // lambda.
    const struct
    {
        int index;
        const char *tip;
    } buttons[] = {{0, "Add"}, {1, "Edit"}, {2, "Delete Selected Row"}, {6, "Exit this Form"}};
    for (const auto &b : buttons) {
        auto *tool = new QToolButton(this);
        tool->setObjectName(QStringLiteral("SSCTool_%1").arg(b.index));
        tool->setText(QString::fromLatin1(b.tip));
        tool->setToolTip(QString::fromLatin1(b.tip));
        const int index = b.index;
        connect(tool, &QToolButton::clicked, this, [this, index] {
            if (index == 0)
                AddDescription();
            else if (index == 1)
                EditDescription();
            else if (index == 2)
                DeleteOneCode();
            else
                reject();
        });
        tools->addWidget(tool);
    }
    tools->addStretch();
    layout->addLayout(tools);

    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("TDBGridDesc"));
    m_grid->setColumnCount(1);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Transaction Description")});
    m_grid->setColumnWidth(0, TwipsToPixels(4000));
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The lambda drops the row and column of the signal; EditDescription goes by the grid's
    // current row, which the click has already set.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { EditDescription(); });
    layout->addWidget(m_grid);
    installCloseKeys(*this);
    resize(360, 420);
    PlaceForm(*this, 0.15f, 0.15f);
    LoadDescriptionList();
    ui::setEnterButton(*this);
    FocusList(*m_grid);
}

void frmFamilySetupTranDesc::LoadDescriptionList()
{
    QStringList names;
    RunHandler(QStringLiteral("frmFamilySetupTranDesc.LoadDescriptionList"),
               [&] { names = DescriptionList(*gDataDB); });
    if (names.isEmpty())
        names << kPlaceholder;
    // Read before setRowCount, because shrinking the grid can move the current row. On the first
    // fill currentRow() is -1 and becomes 0. With row 4 current and three names left, the last
    // line picks min(4, 2), row 2; the placeholder guarantees that the upper bound is at least 0.
    const int keep = std::max(0, m_grid->currentRow());
    m_grid->setRowCount(int(names.size()));
    for (int r = 0; r < names.size(); ++r)
        m_grid->setItem(r, 0, new QTableWidgetItem(names[r]));
    m_grid->setCurrentCell(std::min(keep, int(names.size()) - 1), 0);
}

int frmFamilySetupTranDesc::currentRow() const
{
    return m_grid->currentRow();
}

// The editor starts with a single blank. The list is read again however the editor was closed, so
// after Cancel it still picks up what other workstations have changed.
void frmFamilySetupTranDesc::AddDescription()
{
    frmFamilySetupTranDescEdit edit(true, QStringLiteral(" "), this);
    ui::runModal(edit);
    LoadDescriptionList();
}

// The row's text is what the editor later looks up to rename, so it is passed exactly as shown.
// The placeholder row can be opened as well; the editor's save deals with that case.
void frmFamilySetupTranDesc::EditDescription()
{
    const int row = m_grid->currentRow();
    if (row < 0)
        return;
    frmFamilySetupTranDescEdit edit(false, m_grid->item(row, 0)->text(), this);
    ui::runModal(edit);
    LoadDescriptionList();
}

void frmFamilySetupTranDesc::DeleteOneCode()
{
    int row = m_grid->currentRow();
    if (row < 0)
        return;
    const QString name = m_grid->item(row, 0)->text().trimmed();
    if (name.isEmpty())
        return;
    if (ui::msgBox(QStringLiteral("Warning: This action will remove the selected transaction description.\r\r"
                                  "Do you still want to remove it ?"),
                   ui::Buttons::YesNo, ui::Icon::None, QStringLiteral("Remove Set Description"))
        != ui::Button::Yes)
        return;
    if (name == kPlaceholder && m_grid->rowCount() == 1)
        return; // the placeholder row stands for an empty table
    ErrorGuard guard(QStringLiteral("frmFamilySetupTranDesc.DeleteOneCode"));
    bool deleted = false;
    // deleted turns true only when DeleteDescription returns true. After an error or a row not
    // found it stays false, and the method ends below without touching the grid.
    guard.step([&] { deleted = DeleteDescription(*gDataDB, name); });
    if (guard.closesWindow()) {
        reject();
        return;
    }
    if (!deleted)
        return;
    // Deleting the last row moves the selection up: of five rows, row 4 gives 3. Deleting row 1
    // keeps 1, where the following description then appears. A sole row stays at 0, which the
    // placeholder takes over.
    if (row == m_grid->rowCount() - 1 && m_grid->rowCount() > 1)
        --row;
    // Set before the reload because LoadDescriptionList keeps the current row, and again after it,
    // limited to the new row count, since the table may have lost more rows than this one.
    m_grid->setCurrentCell(row, 0);
    LoadDescriptionList();
    m_grid->setCurrentCell(std::min(row, m_grid->rowCount() - 1), 0);
}

// Accept, reject, Esc and the close box of the open window all end here. The descriptions in
// memory are rebuilt before the base class ends the modal loop, so the caller goes on with the new
// list.
void frmFamilySetupTranDesc::done(int result)
{
    RunHandler(QStringLiteral("frmFamilySetupTranDesc.Form_QueryUnload"), [] { gLoadTranDescArray(*gDataDB); });
    QDialog::done(result);
}

// m_descName keeps the stored name as the key of the save while the user types in m_text; the two
// must not be merged.
frmFamilySetupTranDescEdit::frmFamilySetupTranDescEdit(bool adding, const QString &descName, QWidget *parent)
    : QDialog(parent), m_adding(adding), m_descName(descName)
{
    setObjectName(QStringLiteral("frmFamilySetupTranDescEdit"));
    setWindowTitle(QStringLiteral("Edit Description"));
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Description :"), this));
    m_text = new QLineEdit(descName, this);
    m_text->setObjectName(QStringLiteral("txtDesc"));
    // The entry dialog limits its description box to the same 50 characters. Change both together,
    // or a description made here could be longer than one that can be typed there.
    ui::LimitTyping(m_text, 50);
    FitBoxToText(*m_text);
    layout->addWidget(m_text, 1);
    const char *texts[2] = {"&OK", "&Cancel"};
    for (int i = 0; i < 2; ++i) {
        auto *button = new QPushButton(QString::fromLatin1(texts[i]), this);
        button->setObjectName(QStringLiteral("cmdSave_%1").arg(i));
        // Qt makes push buttons in a dialog auto-default, so the one with the focus would take
        // Enter. That is turned off before setEnterButton is called.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, i] { cmdSave_Click(i); });
        layout->addWidget(button);
    }
    // Esc rejects, as in every dialog, and Alt+C is the Cancel button's own
    // letter: a shortcut of its own for Alt+C would make the letter
    // ambiguous, and an ambiguous letter presses nothing.
    PlaceForm(*this, 0.5f, 0.4f);
    ui::setEnterButton(*this);
    // When adding there is no stored row to follow, so m_row stays empty. It also stays empty when
    // the name is not found, which is how the save recognises the placeholder.
    if (!adding)
        RunHandler(QStringLiteral("frmFamilySetupTranDescEdit.Form_Load"),
                   [this] { m_row = DescriptionRow(*gDataDB, m_descName); });
}

void frmFamilySetupTranDescEdit::cmdSave_Click(int index)
{
    if (index != 0) {
        reject();
        return;
    }
    DescriptionSave result = DescriptionSave::Unchanged;
    // A failed save leaves here with the window open and the typed text kept, so the user can
    // press OK again.
    if (!RunHandler(QStringLiteral("frmFamilySetupTranDescEdit.cmdSave_Click"), [&] {
            SayingOutcome(QStringLiteral("The description was not saved."),
                          [&] { result = SaveDescription(*gDataDB, m_adding, m_descName, m_text->text()); });
        }))
        return;
    if (result == DescriptionSave::Gone) {
        // The placeholder of an empty list stands for no row: renaming it renames nothing.
        if (m_descName == kPlaceholder && !m_row) {
            accept();
            return;
        }
        // Renamed at another workstation: the window shows the description
        // as it is stored now, and a further OK renames that one.
        std::optional<QString> now;
        // Looked up by row id, because the name is what the save has just failed to find.
        if (m_row)
            RunHandler(QStringLiteral("frmFamilySetupTranDescEdit.cmdSave_Click"),
                       [&] { now = DescriptionAt(*gDataDB, *m_row); });
        if (now) {
            ui::msgBox(RowChangedMessage(QStringLiteral("description")), ui::Buttons::Ok, ui::Icon::Exclamation);
            // The key has to move along with the box. If "Dues" became "Monthly Dues" elsewhere,
            // both now hold "Monthly Dues" and the next OK renames that row; with the old key the
            // save would again find nothing.
            m_descName = *now;
            m_text->setText(*now);
            m_text->selectAll();
            m_text->setFocus();
            return;
        }
        ui::msgBox(RowGoneMessage(QStringLiteral("description")), ui::Buttons::Ok, ui::Icon::Exclamation);
        reject();
        return;
    }
    // An empty message means there is nothing to correct and the window closes. Otherwise it stays
    // open with the focus back in the box.
    const QString message = DescriptionSaveMessage(result);
    if (!message.isEmpty()) {
        ui::msgBox(message);
        m_text->setFocus();
        return;
    }
    accept();
}

} // namespace zt
