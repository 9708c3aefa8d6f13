/*
 * Keeps a list of named favorites, each a set of five group codes, and lets one of them be the
 * default held in the gFavorite and gFav globals. fillGrid loads the list into m_rows and the
 * grid, whose row numbers must stay in step because the current grid row is used as an index into
 * m_rows. The list and the edit panel take turns on screen: SSCTool_Click opens the panel, and
 * cmdSave_Click checks, stores and returns to the list. Setting or clearing the default changes
 * the globals first and puts them back if the write fails.
 */
#include "setup_lists/ui/favorites_form.h"

#include "core/club_options.h"
#include "core/connections.h"
#include "core/edit_conflict.h"
#include "core/error_guard.h"
#include "platform/db/case_fold.h"
#include "platform/db/db_error.h"
#include "platform/db/row_image.h"
#include "platform/grid/list_focus.h"
#include "platform/grid/list_grid.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/modal.h"
#include "platform/ui/multi_column_combo.h"
#include "platform/ui/typing_limit.h"
#include "setup_lists/ui/form_support.h"
#include "shell/ui/connection.h"
#include "shell/ui/filters.h"
#include "shell/ui/form_helpers.h"
#include "shell/ui/help_about.h"
#include "shell/ui/pick_lists.h"
#include "shell/ui/window_keys.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace zt {

namespace {

// The order is that of combo elements 0 to 4, and LoadFields and panelRow rely on the same order
// when they move codes in and out.
const char *const kComboCaptions[] = {"Group :", "Subgroup :", "SX Group :", "SX Subgroup :", "School Yr :"};

// `element` runs from 0 to 4; the constructor names each combo from the same kGroupCombo and
// number.
ui::MultiColumnCombo &groupCombo(QWidget &w, int element)
{
    return PickList(w, kGroupCombo, element);
}

// Selects the row of `code` (by its first column, trimmed); an empty code
// selects the blank first row. A code the list no longer holds is added, so
// that storing the favourite again does not drop it unseen.
void setComboCode(ui::MultiColumnCombo &combo, const QString &code)
{
    const QString wanted = code.trimmed();
    if (wanted.isEmpty()) {
        // -1 leaves nothing selected when the list has no rows, not even a blank one.
        combo.setListIndex(combo.listCount() > 0 ? 0 : -1);
        return;
    }
    for (int i = 0; i < combo.listCount(); ++i)
        if (combo.column(i, 0).trimmed() == wanted) {
            combo.setListIndex(i);
            return;
        }
    // The added row has the code but no description, as nothing is known about it beyond what the
    // favorite stores.
    combo.addRow(QStringList{wanted, QString()});
    combo.setListIndex(combo.listCount() - 1);
}

} // namespace

// Builds the list and the panel in the same window, then loads the data. The combos must exist
// before LoadGroupCombos fills them, and the grid needs its columns before fillGrid.
frmFav::frmFav(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFav"));
    setWindowTitle(QStringLiteral("Favorite Defaults"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *outer = new QVBoxLayout(this);
    auto *menu = new QMenuBar(this);
    outer->setMenuBar(menu);
    const auto addMenu = [&](const QString &name, const QString &text, const std::function<void()> &slot) {
        addMenuCommand(*menu, name, text, slot);
    };
    // The first three commands pass the same numbers as the tool buttons, so menu and button share
    // one path through SSCTool_Click.
    addMenu(QStringLiteral("mnuAdd"), QStringLiteral("&Add"), [this] { SSCTool_Click(0); });
    addMenu(QStringLiteral("mnuEdit"), QStringLiteral("&Edit"), [this] { SSCTool_Click(1); });
    addMenu(QStringLiteral("mnuDelete"), QStringLiteral("&Delete"), [this] { SSCTool_Click(2); });
    addMenu(QStringLiteral("mnuSetDefault"), QStringLiteral("&Set Default"), [this] { SetFavorite(true); });
    addMenu(QStringLiteral("mnuClearDefault"), QStringLiteral("C&lear Default"), [this] { SetFavorite(false); });
    addMenu(QStringLiteral("mnuHelp"), QStringLiteral("&Help"), [this] { ShowHelpFile(this); });

    auto *tools = new QHBoxLayout;
    // The position of a name here is the index SSCTool_Click receives: 3 is Default, 4 is Clear,
    // and Exit, 5, falls to its default case.
    addToolButtons(*tools, this,
                   {QStringLiteral("Add"), QStringLiteral("Edit"), QStringLiteral("Delete"), QStringLiteral("Default"),
                    QStringLiteral("Clear"), QStringLiteral("Exit")},
                   {QStringLiteral("Add New Favorite"), QStringLiteral("Edit Current Favorite"),
                    QStringLiteral("Delete Current Favorite"), QStringLiteral("Set Current Favorite as Default"),
                    QStringLiteral("Clear Default"), QStringLiteral("Exit this Form")},
                   [this](int i) { SSCTool_Click(i); });
    outer->addLayout(tools);

    auto *current = new QHBoxLayout;
    auto *caption = new QLabel(QStringLiteral("Current Favorite:"), this);
    caption->setObjectName(QStringLiteral("lblCurrFavorite_2"));
    m_label = new QLabel(QStringLiteral("none"), this);
    m_label->setObjectName(QStringLiteral("lblFavorite"));
    m_label->setStyleSheet(QStringLiteral("color: #0000FF;"));
    current->addWidget(caption);
    current->addWidget(m_label);
    current->addStretch();
    outer->addLayout(current);

    m_grid = makeListGrid(this, QStringLiteral("TDBGFav"));
    outer->addWidget(m_grid, 1);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { SSCTool_Click(1); });

    m_panel = new QGroupBox(QStringLiteral("Add / Edit Favorite"), this);
    m_panel->setObjectName(QStringLiteral("SSFFav"));
    auto *form = new QGridLayout(m_panel);
    form->addWidget(new QLabel(QStringLiteral("Favorite Name:"), m_panel), 0, 0);
    m_name = new QLineEdit(m_panel);
    m_name->setObjectName(QStringLiteral("txtFavorite"));
    ui::LimitTyping(m_name, 8);
    // Needed for eventFilter to see the Delete key before the box uses it to edit the text.
    m_name->installEventFilter(this);
    form->addWidget(m_name, 0, 1);
    // Grid row 0 holds the name, so combo i sits in row i + 1; the five fill rows 1 to 5 and leave
    // row 6 for the buttons.
    for (int i = 0; i < 5; ++i) {
        form->addWidget(new QLabel(QString::fromLatin1(kComboCaptions[i]), m_panel), i + 1, 0);
        auto *combo = new ui::MultiColumnCombo(m_panel);
        combo->setObjectName(ControlElementName(kGroupCombo, i));
        form->addWidget(combo, i + 1, 1);
    }
    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("OK"), m_panel);
    ok->setObjectName(QStringLiteral("cmdSave_0"));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), m_panel);
    cancel->setObjectName(QStringLiteral("cmdSave_1"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    form->addLayout(buttons, 6, 0, 1, 2);
    connect(ok, &QPushButton::clicked, this, [this] { cmdSave_Click(0); });
    connect(cancel, &QPushButton::clicked, this, [this] { cmdSave_Click(1); });
    outer->addWidget(m_panel, 1);

    InstallWindowKeys(this, [this] { reject(); });
    resize(TwipsToPixels(5400), TwipsToPixels(5000));
    PlaceForm(*this, 0.2f, 0.2f);

    ConfigureFavoriteGrid();
    HideGrid(true);
    // One question at most: the codes are not read after a list kept out.
    m_loaded =
        fillGrid(QString()) && RunHandler(QStringLiteral("frmFav.Form_Load"), [this] { LoadGroupCombos(*this, true); });
    // Must follow fillGrid, since the default is looked up in m_rows.
    if (!gFavorite.isEmpty())
        ShowFavorite();
    ui::setEnterButton(*this);
    FocusList(*m_grid);
}

void frmFav::ConfigureFavoriteGrid()
{
    m_grid->setColumnCount(7);
    // A carriage return in a heading breaks it into two lines.
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Group"), QStringLiteral("Sub\nGroup"),
                                       QStringLiteral("SX\nGroup"), QStringLiteral("SX\nSub Gr"),
                                       QStringLiteral("School\nYear"), QString()});
    const int widths[] = {800, 600, 600, 600, 600, 600, 45};
    for (int c = 0; c < 7; ++c)
        m_grid->setColumnWidth(c, TwipsToPixels(widths[c]));
    WidenColumnsToHeadings(*m_grid);
    // Names take up to 8 characters: show them whole.
    const int nameWidth = m_grid->fontMetrics().horizontalAdvance(QStringLiteral("Wwwwwwww")) + 12;
    // qMax only ever widens: a column already made wider for its heading keeps that width.
    m_grid->setColumnWidth(0, qMax(m_grid->columnWidth(0), nameWidth));
}

// Rereads the favorites and makes the one named `current` the current row. On failure it returns
// false before m_rows or the grid is touched, so the two still match.
bool frmFav::fillGrid(const QString &current)
{
    if (!gDataDB)
        return false;
    ErrorGuard guard(QStringLiteral("frmFav.Form_Load"));
    const auto rows = guard.value<QList<FavoriteRow>>([] { return LoadFavoriteList(*gDataDB); });
    if (!rows)
        return false;
    // Assigned before the grid is filled, because both functions passed below index m_rows.
    m_rows = *rows;
    FillListGrid(
        *m_grid, int(m_rows.size()),
        [this](int r) {
            const FavoriteRow &f = m_rows[r];
            QList<QTableWidgetItem *> cells;
            for (const QString &text : {f.name, f.group, f.subgroup, f.sxGroup, f.sxSubgroup, f.schoolYear})
                cells << new QTableWidgetItem(text);
            return cells;
        },
        [&](int r) { return m_rows[r].name == current; });
    // The refill has replaced the rows, so the default's mark has to be put on again.
    markDefault(m_marked);
    return true;
}

// `name` is taken by value on purpose: fillGrid passes m_marked itself, and the first statement
// clears it, which would empty a reference too. m_marked is set again only if a row has exactly
// this name, so a name no longer listed is forgotten.
void frmFav::markDefault(QString name)
{
    m_marked.clear();
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        const bool marked = !name.isEmpty() && m_rows[r].name == name;
        if (marked)
            m_marked = name;
        markListRow(*m_grid, r, 6, marked); // the name and the five codes
    }
}

QString frmFav::currentName() const
{
    const FavoriteRow *row = currentRow();
    return row ? row->name : QString();
}

// Returns a pointer into m_rows, or null when no row is current. It is good only until fillGrid
// replaces m_rows, so anything needed after that must be copied first.
const FavoriteRow *frmFav::currentRow() const
{
    const int r = m_grid->currentRow();
    return r >= 0 && r < m_rows.size() ? &m_rows[r] : nullptr;
}

// Finds the default without regard to case but passes on the row's own spelling, because
// markDefault compares exactly. With gFavorite "TEAM A" and a row "Team A", the row is marked and
// the label shows "TEAM A". When no row matches, only the label changes and gFavorite is kept.
void frmFav::ShowFavorite()
{
    for (int r = 0; r < m_rows.size(); ++r)
        if (m_rows[r].name.compare(gFavorite, Qt::CaseInsensitive) == 0) {
            m_grid->setCurrentCell(r, 0);
            markDefault(m_rows[r].name);
            m_label->setText(gFavorite);
            return;
        }
    m_label->setText(QStringLiteral("None"));
}

// True shows the list and hides the panel, false the reverse, so exactly one of the two is
// switched on.
void frmFav::HideGrid(bool showList)
{
    m_grid->setVisible(showList);
    m_panel->setVisible(!showList);
}

// An empty code puts each combo on its first row, or on none if it has no rows.
void frmFav::ClearFields()
{
    m_name->clear();
    for (int i = 0; i < 5; ++i)
        setComboCode(groupCombo(*this, i), QString());
}

void frmFav::LoadFields()
{
    const FavoriteRow *row = currentRow();
    if (!row)
        return;
    m_name->setText(row->name);
    // The order must match the combo elements, as in panelRow.
    const QString codes[] = {row->group, row->subgroup, row->sxGroup, row->sxSubgroup, row->schoolYear};
    for (int i = 0; i < 5; ++i)
        setComboCode(groupCombo(*this, i), codes[i]);
}

// Collects what the panel shows now. It serves twice: as the starting state when an edit opens and
// as the input when it is saved.
FavoriteRow frmFav::panelRow()
{
    FavoriteRow row;
    row.name = m_name->text();
    row.group = groupCombo(*this, 0).value();
    row.subgroup = groupCombo(*this, 1).value();
    row.sxGroup = groupCombo(*this, 2).value();
    row.sxSubgroup = groupCombo(*this, 3).value();
    row.schoolYear = groupCombo(*this, 4).value();
    return row;
}

void frmFav::SSCTool_Click(int index)
{
    switch (index) {
    case 0:
        HideGrid(false);
        // Both edit fields are reset, so that cmdSave_Click stores a new row and does not
        // overwrite the one edited before.
        m_editing = false;
        m_editName.clear();
        ClearFields();
        m_name->setFocus();
        break;
    case 1:
        // Checked before HideGrid, so that with no current row the list stays on screen.
        if (!currentRow())
            return;
        HideGrid(false);
        m_editing = true;
        // The edit stays bound to this row, whatever becomes current later.
        m_editName = currentName();
        LoadFields();
        // Read back from the controls after LoadFields, not copied from m_rows. The old and new
        // values given to StoreFavorite thus pass through the same combos and differ only where
        // the panel was changed.
        m_editLoaded = panelRow();
        m_editLoaded.name = m_editName; // the row's name as stored picks the row
        m_name->setFocus();
        break;
    case 2: DeleteOneFavorite(); break;
    case 3: SetFavorite(true); break;
    case 4: SetFavorite(false); break;
    default: reject(); break;
    }
}

// Index 0 is OK, anything else is Cancel. Cancel only swaps the panel for the list and leaves
// m_editing as it was, so that flag alone does not prove that an edit is open.
void frmFav::cmdSave_Click(int index)
{
    if (index != 0) {
        HideGrid(true);
        return;
    }
    if (!gDataDB)
        return;
    // An empty name tells the check that this is an addition and no existing row is being edited.
    const QString edited = m_editing ? m_editName : QString();
    ErrorGuard guard(QStringLiteral("frmFav.cmdSave_Click"));
    const auto check = guard.value<FavoriteCheck>([&] { return CheckFavorite(*gDataDB, edited, m_name->text()); });
    if (!check)
        return;
    if (*check != FavoriteCheck::Ok) {
        ui::msgBox(favoriteCheckMessage(*check));
        m_name->setFocus();
        return;
    }
    const FavoriteRow input = panelRow();
    // True only when the edited favorite is the present default, compared by its old name and
    // regardless of case. A newly added favorite does not become the default.
    const bool isDefault = m_editing && !gFavorite.isEmpty() && db::sameApartFromCase(gFavorite, edited);
    // Set inside the guarded call when the row is no longer there. The empty string returned with
    // it would otherwise look like a successful store.
    bool gone = false;
    const auto stored = guard.value<QString>([&]() -> QString {
        try {
            return StoreFavorite(*gDataDB, m_editing ? &m_editLoaded : nullptr, input, isDefault);
        } catch (const db::RowChangedError &) {
            gone = true;
            return {};
        }
    });
    if (gone) {
        // Deleted or renamed at another workstation since the edit began.
        ui::msgBox(RowGoneMessage(QStringLiteral("favorite")), ui::Buttons::Ok, ui::Icon::Exclamation);
        fillGrid(QString());
        HideGrid(true);
        return;
    }
    // The panel stays open with everything typed still in it, so the user can try again.
    if (!stored) {
        m_name->setFocus();
        return;
    }
    if (isDefault) {
        // The default keeps its place under its new name, in OPTIONS (written
        // with the row) and in memory.
        gFavorite = *stored;
        GetFavorites(*gDataDB);
        m_label->setText(gFavorite);
        // Must be set before fillGrid, which marks the row named in m_marked. After renaming the
        // default "Team A" to "Team B", the old name would match no row and the mark would be
        // lost.
        m_marked = *stored;
    }
    fillGrid(*stored);
    HideGrid(true);
}

// Works on the list's current row, also when called by the Delete key while the panel covers the
// list.
void frmFav::DeleteOneFavorite()
{
    const FavoriteRow *row = currentRow();
    if (!row || !gDataDB)
        return;
    if (ui::msgBox(QStringLiteral("Warning: This action will remove the selected favorite.")
                       + QStringLiteral("Do you still want to remove it?"),
                   ui::Buttons::YesNo, ui::Icon::None, QStringLiteral("Remove Favorite"))
        != ui::Button::Yes)
        return;
    // Copied because it is compared again after fillGrid has replaced m_rows, when `row` no longer
    // points at valid data.
    const QString name = row->name;
    const int at = m_grid->currentRow();
    ErrorGuard guard(QStringLiteral("frmFav.DeleteOneFavorite"));
    guard.step([&] { DeleteFavorite(*gDataDB, name); });
    if (guard.closesWindow()) {
        reject();
        return;
    }
    // m_rows still includes the deleted row. Of three rows, deleting index 1 moves to index 2,
    // deleting index 2 moves back to index 1, and deleting a sole row leaves the name empty.
    const QString next = at + 1 < m_rows.size() ? m_rows[at + 1].name : at > 0 ? m_rows[at - 1].name : QString();
    fillGrid(next);
    // A panel editing the deleted favourite has nothing left to store into.
    if (m_editing && name == m_editName && m_panel->isVisible())
        HideGrid(true);
}

// Makes the current favorite the default, or clears the default. The globals are changed first
// because SaveFavorite writes whatever gFavorite then holds, an empty name after clearing.
void frmFav::SetFavorite(bool on)
{
    const FavoriteRow *row = currentRow();
    if (!row)
        return;
    // Pointers to all six globals let one loop save them and another restore them; a further
    // default field must be added here or a failed write would leave it changed.
    const std::array<QString *, 6> defaults{&gFavorite, &gFavGroup, &gFavSubGr, &gFavSXGroup, &gFavSXSubGr, &gFavClass};
    std::array<QString, 6> before;
    for (std::size_t i = 0; i < defaults.size(); ++i)
        before[i] = *defaults[i];
    if (on) {
        gFavorite = row->name;
        gFavGroup = row->group;
        gFavSubGr = row->subgroup;
        gFavSXGroup = row->sxGroup;
        gFavSXSubGr = row->sxSubgroup;
        gFavClass = row->schoolYear;
        markDefault(row->name);
        m_label->setText(gFavorite);
    } else {
        if (gFavorite.isEmpty())
            return;
        gFavorite.clear();
        ClearFavorites();
        markDefault(QString());
        m_label->setText(QStringLiteral("None"));
    }
    if (SaveFavorite())
        return;
    // Not stored: the default stays the one the club has, and the list shows it.
    for (std::size_t i = 0; i < defaults.size(); ++i)
        *defaults[i] = before[i];
    markDefault(gFavorite);
    m_label->setText(gFavorite.isEmpty() ? QStringLiteral("None") : gFavorite);
}

// Returns true only if the write was completed. When the guard asks for the window to close, it
// closes here, and SetFavorite still restores the globals after the false result.
bool frmFav::SaveFavorite()
{
    if (!gDataDB)
        return false;
    ErrorGuard guard(QStringLiteral("frmFav.SaveFavorite"));
    const bool stored = guard.step([] { WriteDefaultFavorite(*gDataDB, gFavorite); }) == ErrorGuard::Outcome::Done;
    if (guard.closesWindow())
        reject();
    return stored;
}

// Only the plain key counts. With Shift or Ctrl, or from the numeric pad, which Qt reports with
// its own modifier, the event goes to the dialog as usual.
void frmFav::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        DeleteOneFavorite();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Returning true consumes the key, so the name box does not also remove a character. Backspace and
// Delete with a modifier still reach the box.
bool frmFav::eventFilter(QObject *watched, QEvent *event)
{
    // The window hears the Delete key before the name box does.
    if (watched == m_name && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            DeleteOneFavorite();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// A window whose list or group codes could not be read is dropped without being shown.
void ShowFavorites(QWidget *parent)
{
    frmFav window(parent);
    if (window.IsLoaded())
        ui::runModal(window);
}

} // namespace zt
