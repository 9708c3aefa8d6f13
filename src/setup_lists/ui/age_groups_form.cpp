/*
 * Runs the modal window in which low and high ages are typed into a grid, filled from a preset,
 * checked and saved. The grid's model works directly on m_rows, while m_shown is kept from loading
 * for the save to compare with. A typed age goes from the delegate to acceptAge, which either
 * stores it or queues a refusal; the move to the next cell is queued too, so neither happens while
 * the cell editor is still closing. OK takes in a cell still open, checks all rows and then saves,
 * and m_refusing and m_readOnly hold these steps back.
 */
#include "setup_lists/ui/age_groups_form.h"

#include "core/connections.h"
#include "core/error_guard.h"
#include "platform/grid/cell_editor.h"
#include "platform/grid/grid_array_model.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/modal.h"
#include "platform/ui/typing_limit.h"
#include "setup_lists/ui/form_support.h"
#include "shell/ui/connection.h"
#include "shell/ui/form_helpers.h"
#include "shell/ui/window_keys.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace zt {

namespace {

// Blanks are dropped wherever they stand, so "1 0" reads as 10. The open cell's text ends in a
// blank, which would otherwise spoil the conversion.
int ageNumber(const QString &text)
{
    QString digits = text;
    digits.remove(QLatin1Char(' '));
    return digits.toInt(); // empty reads as 0
}

// The editor of the Low Age and High Age cells: at most three digits or
// blanks, the old text shown trimmed with one blank after it and selected, so
// that typing replaces it. The navigation keys store the value and leave the
// move to the form, which makes it once the grid has settled. An age passed
// through untyped is neither checked nor stored again.
class AgeDelegate : public CellDelegate
{
public:
    explicit AgeDelegate(frmAgeGroups *form) : CellDelegate(form), m_form(form) { }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *e = new QLineEdit(parent);
        e->setObjectName(QStringLiteral("txtAgeCell"));
        e->setAlignment(Qt::AlignCenter);
        ui::LimitTyping(e, 3, QStringLiteral("[0-9 ]*"));
        m_editor = e;
        return e;
    }
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override
    {
        // Cleared only for the editor being destroyed: should a newer cell already be open, its
        // pointer must survive the end of the old one.
        if (editor == m_editor)
            m_editor = nullptr;
        CellDelegate::destroyEditor(editor, index);
    }
    QLineEdit *editor() const { return m_editor; }

protected:
    void showValue(QWidget *editor, const QModelIndex &index) const override
    {
        static_cast<QLineEdit *>(editor)->setText(index.data(Qt::EditRole).toString().trimmed() + QLatin1Char(' '));
    }
    // Runs while eventFilter still holds m_nav, which is how the pressed key reaches the form
    // along with the text.
    void storeTyped(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        m_form->acceptAge(index, static_cast<QLineEdit *>(editor)->text(), m_nav);
    }
    void leftUntyped(QWidget *, const QModelIndex &index) const override { m_form->passAge(index, m_nav); }

    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *e = qobject_cast<QLineEdit *>(object);
        if (e && event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            const AgeGridNav nav = AgeGridNavForKey(key->key(), key->modifiers());
            if (nav != AgeGridNav::None) {
                // The key is known to storeTyped and leftUntyped only during commitData. It is
                // reset at once, so that a later commit by mouse or loss of focus makes no move.
                m_nav = nav;
                emit commitData(e);
                m_nav = AgeGridNav::None;
                // NoHint keeps the view from choosing a next cell itself. Returning true stops the
                // line edit from acting on the same key.
                emit closeEditor(e, QAbstractItemDelegate::NoHint);
                return true;
            }
        }
        return CellDelegate::eventFilter(object, event);
    }

private:
    frmAgeGroups *m_form;
    // Mutable because createEditor and destroyEditor are const; the QPointer also turns null by
    // itself if the editor is deleted elsewhere.
    mutable QPointer<QLineEdit> m_editor;
    AgeGridNav m_nav = AgeGridNav::None;
};

AgeDelegate *ageDelegate(QTableView *grid)
{
    // The cast holds because the form's constructor gives the grid an AgeDelegate and nothing here
    // replaces it.
    return static_cast<AgeDelegate *>(grid->itemDelegate());
}

} // namespace

frmAgeGroups::frmAgeGroups(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAgeGroups"));
    setWindowTitle(QStringLiteral("Multiple Age Groups"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    // Read once; it decides the preset buttons, the edit triggers, the editable columns and OK,
    // and the slots test it again.
    m_readOnly = isReportOnlyUser();

    auto *outer = new QVBoxLayout(this);
    auto *presets = new QHBoxLayout;
    const struct
    {
        const char *name;
        const char *text;
        const char *preset;
    } buttons[] = {{"cmdStdA", "Standard &A", "A"},
                   {"cmdStdB", "Standard &B", "B"},
                   {"cmd5YearUS", "&U.S. 5 Year", "US"},
                   {"cmd5YearFina", "&FINA 5 Year", "FINA"}};
    for (const auto &b : buttons) {
        auto *button = new QPushButton(QString::fromLatin1(b.text), this);
        button->setObjectName(QString::fromLatin1(b.name));
        // Pressing a button leaves the cell being typed in open, so that
        // the button decides what becomes of it.
        button->setFocusPolicy(Qt::NoFocus);
        button->setEnabled(!m_readOnly);
        const QString preset = QString::fromLatin1(b.preset);
        connect(button, &QPushButton::clicked, this, [this, preset] { fillPreset(preset); });
        presets->addWidget(button);
    }
    outer->addLayout(presets);

    auto *caption = new QLabel(QStringLiteral("AGE RANGES"), this);
    caption->setObjectName(QStringLiteral("lblGridCaption"));
    caption->setAlignment(Qt::AlignCenter);
    caption->setStyleSheet(QStringLiteral("color: #0000FF; font-weight: bold;"));
    outer->addWidget(caption);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("TDBGridMultiAge"));
    m_grid->verticalHeader()->setVisible(false);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setItemDelegate(new AgeDelegate(this));
    // CurrentChanged opens a cell as soon as it becomes current, so moving through the grid is
    // enough to start typing.
    m_grid->setEditTriggers(m_readOnly ? QAbstractItemView::NoEditTriggers
                                       : QAbstractItemView::CurrentChanged | QAbstractItemView::AllEditTriggers);
    m_model = new GridArrayModel(this);
    outer->addWidget(m_grid, 1);

    auto *middle = new QLabel(this);
    middle->setObjectName(QStringLiteral("pnlMiddle"));
    middle->setWordWrap(true);
    middle->setText(
        QStringList{QStringLiteral("- Enter any combination of up to 24 Age Groups for the Age Group Roster report."),
                    QStringLiteral("- Age Groups can overlap."), QStringLiteral("- The highest age permitted is 109."),
                    QStringLiteral("- To include the Open Age Group, enter 0 to 109.")}
            .join(QLatin1Char('\n')));
    outer->addWidget(middle);

    auto *strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("vsBottBott"));
    m_ok = new QPushButton(QStringLiteral("&OK"), strip);
    m_ok->setObjectName(QStringLiteral("cmdOk"));
    // Without focus of its own, the button leaves an age cell open when clicked, and cmdOk_Click
    // can still read its text.
    m_ok->setFocusPolicy(Qt::NoFocus);
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), strip);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    cancel->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(strip);
    connect(m_ok, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Alt+C cancels wherever the focus is, also from inside an open age cell.
    InstallWindowKeys(
        this, [this] { reject(); }, WindowKeySet{.escape = false, .help = HelpKey::None});
    LayoutOkCancel(*this);

    resize(TwipsToPixels(4275), TwipsToPixels(6000));
    PlaceForm(*this, 0.5f, 0.3f);

    if (gDataDB) {
        ErrorGuard guard(QStringLiteral("frmAgeGroups.LoadAgeGroups"));
        // Also fills m_shown, the state that SaveAgeGroups later receives beside the edited rows.
        const auto rows = guard.value<GridArray>([this] { return LoadAgeGroups(*gDataDB, &m_shown); });
        if (rows) {
            m_rows = *rows;
            m_loaded = true;
        }
    }
    // Without the stored groups there is nothing that OK could safely replace.
    m_ok->setEnabled(m_loaded && !m_readOnly);
    ConfigureAgeGrid();
    // The row-number cell of the second row: no age cell starts out open.
    if (m_model->rowCount() > 1)
        m_grid->setCurrentIndex(m_model->index(1, 0));
    ui::setEnterButton(*this);
}

frmAgeGroups::~frmAgeGroups()
{
    // The array goes before the child widgets: let no view reach it then.
    dropOpenEdit();
    m_model->setArray(nullptr);
}

// Called once while the window is built and again after OK is refused, so it has to be repeatable.
void frmAgeGroups::ConfigureAgeGrid()
{
    m_model->setArray(m_rows.hasRows() ? &m_rows : nullptr);
    m_model->setColumnCaption(0, QStringLiteral(" "));
    m_model->setColumnCaption(1, QStringLiteral("Low Age"));
    m_model->setColumnCaption(2, QStringLiteral("High Age"));
    for (int c = 0; c <= 2; ++c)
        m_model->setColumnAlignment(c, Qt::AlignCenter);
    m_model->setColumnEditable(1, !m_readOnly);
    m_model->setColumnEditable(2, !m_readOnly);
    // Setting a model gives the view a new selection model and loses the current cell, so a
    // repeated call leaves it alone.
    if (m_grid->model() != m_model)
        m_grid->setModel(m_model);
    // Widths in twips, one for each array column. The loop runs to columnCount(), so a sixth
    // column would need a sixth entry.
    const int widths[] = {600, 1000, 1000, 0, 25};
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_grid->setColumnWidth(c, TwipsToPixels(widths[c]));
    m_grid->setColumnHidden(3, true);
    WidenColumnsToHeadings(*m_grid);
}

QLineEdit *frmAgeGroups::openEditor() const
{
    return ageDelegate(m_grid)->editor();
}

void frmAgeGroups::dropOpenEdit()
{
    // Closes without commitData, so the typed text is dropped rather than stored.
    if (QLineEdit *e = openEditor())
        emit ageDelegate(m_grid)->closeEditor(e, QAbstractItemDelegate::NoHint);
}

bool frmAgeGroups::acceptAge(const QModelIndex &index, const QString &text, AgeGridNav nav)
{
    // While a refusal is waiting, further commits of the same cell are ignored; otherwise one bad
    // age could bring up several messages.
    if (m_refusing || m_readOnly)
        return false;
    const int row = m_model->arrayRow(index.row());
    const int column = m_model->arrayColumn(index.column());
    const int age = ageNumber(text);
    // Three digits allow up to 999, so "110" gets this far and is refused, while an empty cell
    // counts as 0 and passes.
    if (age < 0 || age > 109) {
        m_refusing = true;
        // Queued so that the message box does not open in the middle of the delegate's commit. Row
        // and column are array numbers, to be turned back into an index afterwards.
        QTimer::singleShot(0, this, [this, row, column, text] { refuseAge(row, column, text); });
        return false;
    }
    m_model->setData(index, text.trimmed());
    passAge(index, nav);
    return true;
}

void frmAgeGroups::passAge(const QModelIndex &index, AgeGridNav nav)
{
    if (m_refusing || m_readOnly)
        return;
    // Kept for AgeGridMove, which takes the last row passed through beside the current cell.
    m_lastEditRow = m_model->arrayRow(index.row());
    QTimer::singleShot(0, this, [this, nav] { moveAfterAccept(nav); });
}

void frmAgeGroups::refuseAge(int row, int column, const QString &text)
{
    ui::msgBox(QStringLiteral("Ages limited to 0 to 109 !"));
    // Cleared only after the box is closed, so commits set off while it is up are still ignored,
    // but before the cell opens again.
    m_refusing = false;
    // The cell opens again with what was typed, for the user to mend.
    const QModelIndex index = m_model->index(m_model->viewRow(row), m_model->viewColumn(column));
    if (m_grid->currentIndex() != index)
        m_grid->setCurrentIndex(index);
    // Making the cell current may already have opened it through the CurrentChanged trigger;
    // edit() is for when it has not.
    if (!openEditor())
        m_grid->edit(index);
    if (QLineEdit *e = openEditor()) {
        e->setText(text);
        e->selectAll();
        // Text set by code is not typing. Without this mark, leaving the cell unchanged would pass
        // as untyped and the refused age would not be checked again.
        MarkCellEditorTyped(*e);
    }
}

void frmAgeGroups::moveAfterAccept(AgeGridNav nav)
{
    const QModelIndex current = m_grid->currentIndex();
    const int column = m_model->arrayColumn(current.column());
    // A commit without a navigation key moves nothing, and neither does a current cell outside the
    // two age columns.
    if (nav == AgeGridNav::None || !current.isValid() || (column != 1 && column != 2))
        return;
    // AgeGridMove reckons in array rows and columns, hence the conversion from view positions
    // before it and back after it.
    const QPair<int, int> to = AgeGridMove(nav, m_model->arrayRow(current.row()), column, m_lastEditRow);
    const QModelIndex target = m_model->index(m_model->viewRow(to.first), m_model->viewColumn(to.second));
    // Making the current cell current again triggers nothing, so a move that ends where it began
    // must reopen the editor itself.
    if (target == current) {
        if (!openEditor())
            m_grid->edit(current);
        return;
    }
    m_grid->scrollTo(target);
    m_grid->setCurrentIndex(target);
}

void frmAgeGroups::fillPreset(const QString &preset)
{
    if (m_readOnly || !m_rows.hasRows())
        return;
    // Dropped first, so that a half-typed age cannot be stored over the preset afterwards.
    dropOpenEdit();
    FillAgePreset(m_rows, preset, m_presetLow, m_presetHigh);
    m_model->reload();
    // rowAt gives -1 when no row lies at the top edge, hence the lower bound of 0. Column 0 is not
    // an age, so no editor opens.
    const int top = std::max(0, m_grid->rowAt(0));
    m_grid->setCurrentIndex(m_model->index(top, 0));
}

void frmAgeGroups::cmdOk_Click()
{
    if (m_readOnly || !m_loaded || m_refusing)
        return;
    const QModelIndex current = m_grid->currentIndex();
    if (QLineEdit *e = openEditor()) {
        const int column = m_model->arrayColumn(current.column());
        // An open cell that was not typed in is left as stored. A typed one goes straight into
        // m_rows, past acceptAge, and is then covered by CheckAgeGroups with the rest.
        if ((column == 1 || column == 2) && CellEditorTyped(*e))
            m_rows.setValue(m_model->arrayRow(current.row()), column, QString::number(ageNumber(e->text())));
        dropOpenEdit();
    }
    int failingRow = 0;
    const QString refusal = CheckAgeGroups(m_rows, failingRow);
    // m_rows may have been written without the model, so the view has to be told to read it again.
    m_model->reload();
    if (!refusal.isEmpty()) {
        ui::msgBox(refusal);
        ConfigureAgeGrid();
        // CheckAgeGroups reports an array row; the cursor goes to its Low Age cell, opened for
        // mending.
        const QModelIndex failing = m_model->index(m_model->viewRow(failingRow), m_model->viewColumn(1));
        m_grid->scrollTo(failing);
        m_grid->setCurrentIndex(failing);
        if (!openEditor())
            m_grid->edit(failing);
        return;
    }
    // False keeps the window open with its rows. True can also follow an abandoned save, so
    // accept() alone does not prove that the groups were stored.
    if (!SaveData())
        return;
    accept();
}

bool frmAgeGroups::SaveData()
{
    if (!gDataDB || m_readOnly)
        return true;
    // One transaction: a failure leaves the stored groups as they were.
    ErrorGuard guard(QStringLiteral("frmAgeGroups.SaveData"));
    guard.step([this] { SaveAgeGroups(*gDataDB, m_shown, m_rows); });
    // Going on past a failed save keeps the rows on screen to be saved again;
    // abandoning it closes the form, unless another workstation's lock
    // stopped it: then nothing was stored and the rows stay to be saved.
    return !guard.failed() || guard.closesWindow();
}

void ShowAgeGroups(QWidget *parent)
{
    frmAgeGroups editor(parent);
    // The constructor does the loading, so its outcome can be asked before the window is run.
    if (editor.IsLoaded())
        ui::runModal(editor);
}

} // namespace zt
