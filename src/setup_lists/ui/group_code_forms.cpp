/*
 * Shows the group codes in a list window, filtered by type and sorted by heading, and lets the
 * user add, edit, delete and report on them. GetCodes is the one path that fills the list: the
 * filter buttons, the headings and the add, edit and delete commands reload through it, and it
 * keeps or moves the current row by key. Adding and editing run a modal editor that checks the
 * input, asks before a code is changed, saves, and hands back the saved key. The filter and sort
 * order held in members must match the rows shown, so both are put back when a read fails.
 */
#include "setup_lists/ui/group_code_forms.h"

#include "core/connections.h"
#include "core/edit_conflict.h"
#include "core/error_guard.h"
#include "platform/db/row_image.h"
#include "platform/grid/list_focus.h"
#include "platform/grid/list_grid.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/modal.h"
#include "platform/ui/typing_limit.h"
#include "reports/engine/report_runner.h"
#include "setup_lists/ui/form_support.h"
#include "shell/code_lists.h"
#include "shell/ui/connection.h"
#include "shell/ui/database_windows.h"
#include "shell/ui/form_helpers.h"
#include "shell/ui/help_about.h"
#include "shell/ui/window_keys.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace zt {

// The filter buttons are made before the table that their handler reloads, so none may be checked
// until m_grid exists. The first check comes near the end with signals blocked, and one direct
// GetCodes call then reads the list. m_loaded keeps the result of that read for ShowGroupCodes.
frmCodes::frmCodes(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmCodes"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Groups and Subgroups"));
    // Its list belongs to the open club: a close of the database closes it.
    RegisterDatabaseWindow(this);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    resize(TwipsToPixels(9480), TwipsToPixels(6495));

    auto *outer = new QVBoxLayout(this);
    auto *menu = new QMenuBar(this);
    outer->setMenuBar(menu);
    const auto addMenu = [&](const QString &name, const QString &text, const std::function<void()> &slot) {
        addMenuCommand(*menu, name, text, slot);
    };
    addMenu(QStringLiteral("mnuAdd"), QStringLiteral("&Add"), [this] { AddCode(); });
    addMenu(QStringLiteral("mnuEdit"), QStringLiteral("&Edit"), [this] { EditCode(); });
    addMenu(QStringLiteral("mnuDelete"), QStringLiteral("&Delete"), [this] { DeleteOneCode(); });
    addMenu(QStringLiteral("mnuReport"), QStringLiteral("&Report"), [this] { Report(); });
    addMenu(QStringLiteral("mnuHelp"), QStringLiteral("&Help"), [this] { ShowHelpFile(this); });

    auto *tools = new QHBoxLayout;
    // The position of a caption is the index the lambda receives: 0 is Add, 3 is Report, and 4,
    // Exit, falls to the default case. A new button needs its caption, tool-tip and case at the
    // same position.
    addToolButtons(*tools, this,
                   {QStringLiteral("Add"), QStringLiteral("Edit"), QStringLiteral("Delete"), QStringLiteral("Report"),
                    QStringLiteral("Exit")},
                   {QStringLiteral("Add New Code"), QStringLiteral("Edit Selected Code"),
                    QStringLiteral("Delete Selected Code"), QStringLiteral("Create Report"),
                    QStringLiteral("Exit this Form")},
                   [this](int i) {
                       switch (i) {
                       case 0: AddCode(); break;
                       case 1: EditCode(); break;
                       case 2: DeleteOneCode(); break;
                       case 3: Report(); break;
                       default: close(); break;
                       }
                   });
    outer->addLayout(tools);

    auto *filter = new QHBoxLayout;
    auto *showTypes = new QLabel(QStringLiteral("Show Types:"), this);
    showTypes->setStyleSheet(QStringLiteral("color: #0000FF; font-weight: bold; font-style: italic;"));
    filter->addWidget(showTypes);
    for (int i = 0; i <= 5; ++i) {
        auto *o = new QRadioButton(groupTypeFilterCaption(i), this);
        o->setObjectName(QStringLiteral("optType_%1").arg(i));
        m_types.append(o);
        filter->addWidget(o);
        connect(o, &QRadioButton::toggled, this, [this, i](bool on) {
            // One choice toggles two buttons, the old one off and the new one on. Only the second
            // may read the list.
            if (!on)
                return;
            // The choice shows what the rows show: a read kept out leaves
            // the rows of the type shown, and the choice goes back to it.
            const int shown = m_typeFilter;
            m_typeFilter = i;
            if (GetCodes())
                return;
            m_typeFilter = shown;
            // value() returns a null pointer for an index without a button, hence the test that
            // follows.
            QRadioButton *back = m_types.value(shown);
            if (back && !back->isChecked()) {
                // Unblocked, checking the old button would run this handler again and repeat the
                // read that has just failed. With type 5 shown and a failed switch to 2,
                // m_typeFilter returns to 5 and button 5 is checked; Qt then unchecks button 2,
                // whose handler returns at once because `on` is false.
                const QSignalBlocker quiet(back);
                back->setChecked(true);
            }
        });
    }
    filter->addStretch();
    outer->addLayout(filter);

    auto *body = new QHBoxLayout;
    m_grid = makeListGrid(this, QStringLiteral("TDBGCodes"));
    body->addWidget(m_grid, 3);
    auto *frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("SSFrameInfo"));
    auto *frameLayout = new QVBoxLayout(frame);
    m_info = new QLabel(frame);
    m_info->setObjectName(QStringLiteral("lblInfo"));
    m_info->setWordWrap(true);
    m_info->setStyleSheet(QStringLiteral("color: #0000FF;"));
    frameLayout->addWidget(m_info);
    frameLayout->addStretch();
    body->addWidget(frame, 2);
    outer->addLayout(body);

    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { EditCode(); });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { headingClicked(c); });
    InstallWindowKeys(this, [this] { close(); });

    PlaceForm(*this, 0.5f, 0.3f);
    ShowInfo();
    ConfigureCodeGrid();
    // Blocking the signal keeps the toggled handler from reading the list here as well as in the
    // GetCodes call below. The handler therefore does not set m_typeFilter either, so its starting
    // value has to agree with button 5.
    m_types[5]->blockSignals(true);
    m_types[5]->setChecked(true);
    m_types[5]->blockSignals(false);
    m_loaded = GetCodes();
    FocusList(*m_grid);
}

void frmCodes::ShowInfo()
{
    const QString nl = QStringLiteral("\r\n");
    m_info->setText(QStringLiteral("These 3 character codes can be used for filtering ")
                    + QStringLiteral("and for designating sets of similar information.") + nl + nl
                    + QStringLiteral("* Athlete Groups") + nl + QStringLiteral("* Athlete Subgroups") + nl
                    + QStringLiteral("* Athlete SX Groups") + nl + QStringLiteral("* Athlete SX Subgroups") + nl
                    + QStringLiteral("* Athlete School Year") + nl);
}

void frmCodes::ConfigureCodeGrid()
{
    m_grid->setColumnCount(4);
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("Code"), QStringLiteral("Description"), QStringLiteral("Type"), QString()});
    const int widths[] = {645, 2350, 1400, 45};
    for (int c = 0; c < 4; ++c)
        m_grid->setColumnWidth(c, TwipsToPixels(widths[c]));
    QFont bold = m_grid->horizontalHeader()->font();
    // The bold font is set before the columns are widened, so that the widening works with the
    // headings as they will be drawn.
    bold.setBold(true);
    m_grid->horizontalHeader()->setFont(bold);
    WidenColumnsToHeadings(*m_grid);
}

// Rebuilds the rows for m_typeFilter in m_sortOrder. It returns false and leaves the rows alone
// when no database is open or the read does not succeed. keepKey is the CODE of the row to make
// current; 0 stands for the row that is current now.
bool frmCodes::GetCodes(qint64 keepKey)
{
    if (!gDataDB)
        return false;
    // The current key has to be taken before FillListGrid replaces the rows that hold it.
    if (keepKey == 0)
        keepKey = listRowKey(*m_grid, m_grid->currentRow());
    ErrorGuard guard(QStringLiteral("frmCodes.GetCodes"));
    db::ResultSet rows;
    if (guard.step([&] { rows = ReadGroupCodeList(*gDataDB, m_typeFilter, m_sortOrder); })
        != ErrorGuard::Outcome::Done) {
        // With WA_DeleteOnClose, close() only schedules the deletion for the event loop, so the
        // callers can still restore their members after this returns false.
        if (guard.closesWindow())
            close();
        return false;
    }
    FillListGrid(
        *m_grid, int(rows.size()),
        [&](int r) {
            // Two cells carry data besides their text. Column 0 shows ABBR and holds the numeric
            // CODE that listRowKey returns; column 2 shows the name of the type and holds its
            // number, which EditCode and DeleteOneCode read back. Moving either column means
            // changing those readers too.
            auto *code = new QTableWidgetItem(rows.value(r, QStringLiteral("ABBR")).toString());
            code->setTextAlignment(Qt::AlignCenter);
            code->setData(Qt::UserRole, rows.value(r, QStringLiteral("CODE")).toLongLong());
            auto *type = new QTableWidgetItem(groupTypeName(rows.value(r, QStringLiteral("TYPE")).toInt()));
            type->setData(Qt::UserRole, rows.value(r, QStringLiteral("TYPE")).toInt());
            return QList<QTableWidgetItem *>{code,
                                             new QTableWidgetItem(rows.value(r, QStringLiteral("DESC")).toString()),
                                             type, new QTableWidgetItem()};
        },
        [&](int r) { return keepKey && rows.value(r, QStringLiteral("CODE")).toLongLong() == keepKey; });
    return true;
}

void frmCodes::headingClicked(int column)
{
    static const char *const orders[] = {"\"ABBR\", \"DESC\"", "\"DESC\", \"ABBR\"", "\"TYPE\", \"ABBR\""};
    // Only columns 0 to 2 have a sort order. A click on the untitled column 3 reads the list again
    // in the present order and leaves the marked heading as it is.
    if (column < 0 || column > 2) {
        GetCodes();
        return;
    }
    // The heading marks the order the rows show: a read kept out leaves
    // both as they were.
    const QString shown = m_sortOrder;
    m_sortOrder = QString::fromLatin1(orders[column]);
    if (!GetCodes()) {
        m_sortOrder = shown;
        return;
    }
    SetHeaderColor(column);
}

void frmCodes::SetHeaderColor(int column)
{
    // m_sortColumn still names the previously marked heading here. Storing the new column first
    // would pass the same number twice, and the old heading would keep its colour.
    markSortHeading(*m_grid, m_sortColumn, column);
    m_sortColumn = column;
    m_headerColoured = true;
}

void frmCodes::AddCode()
{
    // The editor gets an empty GroupCodeEdit, as there is no stored row to compare with. A cancel
    // leaves the list unread; after OK the new key is passed on, so that the new row becomes
    // current if the filter lets it through.
    frmCodMt editor(false, {}, {}, this);
    if (ui::runModal(editor) == QDialog::Accepted)
        GetCodes(editor.savedKey());
}

void frmCodes::EditCode()
{
    const int row = m_grid->currentRow();
    if (row < 0)
        return; // nothing to edit in an empty list
    // The old values come from the list as it was last read, not from a fresh read. They are what
    // the save holds against the stored row, which is how a change made elsewhere in the meantime
    // is noticed.
    GroupCodeEdit edit;
    edit.forEdit = true;
    edit.key = qint32(listRowKey(*m_grid, row));
    edit.oldCode = m_grid->item(row, 0)->text();
    edit.oldType = m_grid->item(row, 2)->data(Qt::UserRole).toInt();
    frmCodMt editor(true, edit, m_grid->item(row, 1)->text(), this);
    // Also after a cancel: the row may have been changed or deleted at another workstation meanwhile.
    ui::runModal(editor);
    // When nothing was saved, savedKey() is 0 and the key of the edited row is used, so the same
    // row stays current if it still exists.
    GetCodes(editor.savedKey() ? editor.savedKey() : edit.key);
}

void frmCodes::DeleteOneCode()
{
    const int row = m_grid->currentRow();
    if (row < 0 || !gDataDB)
        return;
    const QString code = m_grid->item(row, 0)->text();
    const QString desc = m_grid->item(row, 1)->text();
    const QString nl = QStringLiteral("\r\n");
    const QString question = QStringLiteral("Warning: This action will remove the selected Code")
        + QStringLiteral(" and clear that code from any athlete that is using it.") + nl + nl
        + QStringLiteral("Do you still want to remove: ") + code + QStringLiteral(" : ") + desc + QStringLiteral(" ?");
    // Any answer but Yes leaves the code and the list untouched.
    if (ui::msgBox(question, ui::Buttons::YesNo, ui::Icon::None, QStringLiteral("Remove Code")) != ui::Button::Yes)
        return;
    const qint64 key = listRowKey(*m_grid, row);
    const int type = m_grid->item(row, 2)->data(Qt::UserRole).toInt();
    ErrorGuard guard(QStringLiteral("frmCodes.DeleteOneCode"));
    guard.step([&] { DeleteGroupCode(*gDataDB, qint32(key), code, type); });
    // The window may have to close after a database error; the list is then not read again.
    if (guard.closesWindow()) {
        close();
        return;
    }
    // The next row becomes current, or the last when the deleted one was last.
    const int next = row + 1 < m_grid->rowCount() ? row + 1 : row - 1;
    // The table still holds the deleted row here, so `next` counts in the old rows. Of five rows,
    // deleting row 1 picks row 2 and deleting row 4 picks row 3. Deleting the sole row gives -1,
    // and -1 is passed on as the key too, because 0 would make GetCodes look up the current row,
    // which is the one just deleted.
    GetCodes(next >= 0 ? listRowKey(*m_grid, next) : -1);
}

void frmCodes::Report()
{
    reports::RunReport({.kind = reports::ReportKind::GroupCodes});
}

void frmCodes::closeEvent(QCloseEvent *event)
{
    // GetGroups runs at each close with an open database, whether or not a code was changed, and
    // also when an error closes the window. The test is needed because the window can be closed
    // along with the database.
    if (gDataDB)
        GetGroups(*gDataDB);
    QWidget::closeEvent(event);
}

// m_edit holds the row as it was loaded and is the basis for the later checks and the save.
// forEdit and the description come as separate arguments and replace what `edit` has for them. For
// an add, the boxes start empty and no type is chosen.
frmCodMt::frmCodMt(bool forEdit, const GroupCodeEdit &edit, const QString &description, QWidget *parent)
    : QDialog(parent), m_edit(edit)
{
    m_edit.forEdit = forEdit;
    m_edit.oldDescription = description;
    setObjectName(QStringLiteral("frmCodMt"));
    setWindowTitle(QStringLiteral("Group Maintenance"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *layout = new QVBoxLayout(this);
    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(new QLabel(QStringLiteral("Code:"), this));
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("txtCode"));
    ui::LimitTyping(m_code, 3);
    codeRow->addWidget(m_code);
    codeRow->addWidget(new QLabel(QStringLiteral("Description:"), this));
    m_desc = new QLineEdit(this);
    m_desc->setObjectName(QStringLiteral("txtDesc"));
    ui::LimitTyping(m_desc, 30);
    FitBoxToText(*m_desc);
    codeRow->addWidget(m_desc, 1);
    layout->addLayout(codeRow);
    auto *types = new QGroupBox(QStringLiteral("Group Types"), this);
    auto *typesLayout = new QVBoxLayout(types);
    // The position of a button is its type number, both when showRow checks one and when SaveCode
    // reads the choice. Changing the order would change the type that gets stored.
    for (int i = 0; i < 5; ++i) {
        auto *o = new QRadioButton(groupTypeName(i), types);
        o->setObjectName(QStringLiteral("SSOCode_%1").arg(i));
        m_types.append(o);
        typesLayout->addWidget(o);
    }
    layout->addWidget(types);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdSave_0"));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdSave_1"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    layout->addLayout(buttons);
    // The dialog is accepted only after a successful save. Otherwise it stays open for another
    // try, unless SaveCode has already rejected it.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (SaveCode())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    InstallWindowKeys(this, [this] { reject(); });

    if (forEdit)
        showRow();
    ui::setEnterButton(*this);
}

void frmCodMt::showRow()
{
    m_code->setText(m_edit.oldCode);
    m_desc->setText(m_edit.oldDescription);
    // A type outside 0 to 4 has no button; the test leaves the buttons as they are instead of
    // indexing past the list.
    if (m_edit.oldType >= 0 && m_edit.oldType < 5)
        m_types[m_edit.oldType]->setChecked(true);
}

// Checks the input, asks about a changed code, then writes. It returns true only once the row is
// stored and m_savedKey is set. On false nothing is accepted, and the dialog closes only if
// reject() was called, after an error that closes the window or when the row is gone.
bool frmCodMt::SaveCode()
{
    if (!gDataDB)
        return false;
    GroupCodeInput input;
    input.code = m_code->text();
    input.description = m_desc->text();
    // With no button checked, input.type keeps its initial value and goes to CheckGroupCode like
    // that.
    for (int i = 0; i < 5; ++i)
        if (m_types[i]->isChecked()) {
            input.type = i;
            break;
        }
    ErrorGuard guard(QStringLiteral("frmCodMt.SaveCode"));
    // Kept out, the save's reads and its write say which record was not saved.
    const QString notSaved = QStringLiteral("The group code was not saved.");
    const auto check = guard.value<GroupCodeCheck>([&] {
        GroupCodeCheck checked = GroupCodeCheck::Ok;
        SayingOutcome(notSaved, [&] { checked = CheckGroupCode(*gDataDB, m_edit, input); });
        return checked;
    });
    // An empty `check` means that the check itself could not be completed. Input that was checked
    // and refused is handled separately below, with a message and the focus on the box to fill in.
    if (!check) {
        if (guard.closesWindow())
            reject();
        return false;
    }
    if (*check != GroupCodeCheck::Ok) {
        ui::msgBox(groupCodeCheckMessage(*check));
        if (*check == GroupCodeCheck::NoCode)
            m_code->setFocus();
        else if (*check == GroupCodeCheck::NoDescription)
            m_desc->setFocus();
        return false;
    }
    // This question comes after the check and before the write, so refused input never leads to
    // it, and any answer but Yes returns to the editor with nothing stored.
    if (isGroupCodeChange(m_edit, input)) {
        const QString nl = QStringLiteral("\r\n");
        const QString question = QStringLiteral("Warning: You have changed the original code from '") + m_edit.oldCode
            + QStringLiteral("' to '") + m_code->text() + QStringLiteral("'.") + nl
            + QStringLiteral(" All occurances of the old code will be changed to the new one.") + nl + nl
            + QStringLiteral("Do you still want to change the code ?");
        if (ui::msgBox(question, ui::Buttons::YesNo, ui::Icon::None, QStringLiteral("Changed Code")) != ui::Button::Yes)
            return false;
    }
    std::optional<bool> changedElsewhere; // set when the stored row is no longer the one loaded: gone or not
    const auto key = guard.value<qint32>([&]() -> qint32 {
        qint32 saved = 0;
        SayingOutcome(notSaved, [&] {
            // The conflict is caught inside the guarded call, so it reaches storedRowChanged
            // instead of being handled as a database error by the guard.
            try {
                saved = SaveGroupCode(*gDataDB, m_edit, input);
            } catch (const db::RowChangedError &e) {
                changedElsewhere = e.gone();
            }
        });
        return saved;
    });
    // This test must come before the one on `key`. After a conflict the lambda still returns
    // normally with 0, so `key` has a value although nothing was saved, and the code below would
    // accept the dialog.
    if (changedElsewhere) {
        storedRowChanged(*changedElsewhere);
        return false;
    }
    if (!key) {
        if (guard.closesWindow())
            reject();
        return false;
    }
    // The list window reads this key after the dialog has closed, to choose its current row.
    m_savedKey = *key;
    return true;
}

// Handles a save refused because the stored row differs from m_edit. If the row can be read, its
// present values replace what the user typed and the dialog stays open; if there is none to show,
// the dialog is rejected.
void frmCodMt::storedRowChanged(bool gone)
{
    const QString what = QStringLiteral("group code");
    std::optional<GroupCodeEdit> stored;
    if (!gone) {
        ErrorGuard guard(QStringLiteral("frmCodMt.LoadFields"));
        // Two optionals are nested here, the outer one from the guard and the inner one from
        // ReadGroupCode; value_or reduces them to one.
        stored = guard.value<std::optional<GroupCodeEdit>>([&] { return ReadGroupCode(*gDataDB, m_edit.key); })
                     .value_or(std::nullopt);
    }
    if (!stored) {
        ui::msgBox(RowGoneMessage(what), ui::Buttons::Ok, ui::Icon::Exclamation);
        reject();
        return;
    }
    ui::msgBox(RowChangedMessage(what), ui::Buttons::Ok, ui::Icon::Exclamation);
    // The values just read become the new basis for comparison. With the old ones kept, the next
    // OK would meet the same conflict again.
    m_edit = *stored;
    showRow();
}

// Keeps at most one window. The QPointer becomes null when a closed window is deleted, so the next
// call builds a new one, while a call with the window open brings it to the front. The result is
// null when the first read did not succeed.
frmCodes *ShowGroupCodes()
{
    static QPointer<frmCodes> instance;
    if (!instance) {
        instance = new frmCodes;
        if (!instance->IsLoaded()) {
            // The window has not been shown yet, so it is deleted directly. That also clears
            // `instance`, and a later call starts afresh.
            delete instance.data();
            return nullptr;
        }
    }
    instance->show();
    instance->raise();
    instance->activateWindow();
    return instance;
}

} // namespace zt
