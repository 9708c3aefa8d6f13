/*
 * Loads, shows, edits and prints the fees of two tabs that share the one array m_fees. Loading a
 * tab replaces m_fees, and ConfigFeeGrid() then takes the array away from the other tab's model
 * and sets this tab's grid up around it. A committed cell travels from the grid model through its
 * store callback to storeFee(), which writes the database first and m_fees second. Array rows
 * count from 1 and grid rows from 0, so the code tools convert between them. The printed schedules
 * are made from m_fees, so the tab's own load must have run before its tools are used.
 */
#include "billing/ui/zudur_window.h"

#include "billing/fee_pricing.h"
#include "billing/fee_schedules.h"
#include "billing/ui/fee_grid.h"
#include "billing/ui/zudur_window_parts.h"
#include "core/amount_text.h"
#include "core/connections.h"
#include "core/error_guard.h"
#include "core/lookups.h"
#include "core/money_text.h"
#include "core/widest_values.h"
#include "platform/db/case_fold.h"
#include "platform/db/database.h"
#include "platform/db/money.h"
#include "platform/grid/cell_editor.h"
#include "platform/grid/column_fit.h"
#include "platform/grid/grid_array_model.h"
#include "platform/prompt/prompter.h"
#include "platform/text/twips.h"
#include "platform/ui/modal.h"
#include "platform/ui/multi_column_combo.h"
#include "reports/engine/report_runner.h"
#include "shell/code_lists.h"
#include "shell/ui/form_helpers.h"
#include "shell/ui/pick_lists.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// The two fee schedule tabs: the standard fees by group (and subgroup) and
// the special fee codes, their grids, the codes' tools and the printed schedules.

namespace zt {

using namespace zudur;

// Creates the controls only; the fees come in later through LoadStdFees(), when the group or the
// subgroup tick changes or another part of the window calls it.
QWidget *frmZudurArorera::buildStdFeesTab()
{
    auto *page = new QWidget;
    auto *print =
        MakeToolButton(page, QStringLiteral("SSCStdTool_5"), QStringLiteral("Print"), QStringLiteral("Print"));
    auto *exit =
        MakeToolButton(page, QStringLiteral("SSCStdTool_6"), QStringLiteral("Exit"), QStringLiteral("Exit this Form"));
    m_feeGroup = new ui::MultiColumnCombo(page);
    m_feeGroup->setObjectName(QStringLiteral("CSCboGroup_0"));
    m_feeGroup->setMinimumContentsLength(16);
    m_showSubgroups = new QCheckBox(QStringLiteral("Show Subgroups"), page);
    m_showSubgroups->setObjectName(QStringLiteral("chkShowSubgroups"));
    // The 2 is the grid column of the first fee, after group and subgroup. The view, the model,
    // ConfigFeeGrid() and the rank worked out in storeFee() must all agree on it.
    m_stdGrid = new billing::FeeGridView(2, page);
    m_stdGrid->setObjectName(QStringLiteral("TDBGridStdFees"));
    m_stdModel = new billing::FeeGridModel(
        2, [this](int r, int c, const QString &t) { return storeFee(false, r, c, t); }, m_stdGrid);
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
    // Both signals also fire when code changes the controls. While m_loading is set such changes
    // are passed over, so filling the group list does not load the fees again for each step.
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
    // The first number is the tool's index, used in the button's object name and as the argument
    // of SSCSpecTool_Click(). It is not the position in the row: Print stands fourth but has index
    // 5.
    const std::pair<int, const char *> tools[5] = {{0, "Add Special Fee"},
                                                   {1, "Edit Special Fee"},
                                                   {2, "Delete Special Fee"},
                                                   {5, "Print"},
                                                   {6, "Exit this Form"}};
    const char *captions[5] = {"Add", "Edit", "Delete", "Print", "Exit"};
    for (int i = 0; i < 5; ++i) {
        auto *b = MakeToolButton(page, name("SSCSpecTool", tools[i].first), QString::fromLatin1(captions[i]),
                                 QString::fromLatin1(tools[i].second));
        top->addWidget(b);
        // Copied for the lambda to capture by value, since the loop variable is gone by the time a
        // button is clicked.
        const int index = tools[i].first;
        connect(b, &QToolButton::clicked, this, [this, index] {
            RunHandler(QStringLiteral("frmZudurArorera.SSCSpecTool_Click"), [&] { SSCSpecTool_Click(index); });
        });
    }
    top->addStretch();
    // Here the fees start at column 1, as the code alone stands before them.
    m_specGrid = new billing::FeeGridView(1, page);
    m_specGrid->setObjectName(QStringLiteral("TDBGridSpecFees"));
    m_specModel = new billing::FeeGridModel(
        1, [this](int r, int c, const QString &t) { return storeFee(true, r, c, t); }, m_specGrid);
    m_specGrid->setModel(m_specModel);
    // A double click on the code column acts as the Edit tool. On a fee column it is left to the
    // grid's own edit triggers.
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

void frmZudurArorera::LoadStdFees()
{
    if (!gDataDB)
        return;
    // Replaces the rows the grid's model may already be pointing at, so ConfigFeeGrid() has to
    // follow directly to set the grid up for the new ones.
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

// Sets up one tab's grid around the rows just loaded into m_fees. General settings for all columns
// come first and the tab's exceptions after them, so the order of the blocks matters.
void frmZudurArorera::ConfigFeeGrid(bool special)
{
    GridArrayModel *model = special ? m_specModel : m_stdModel;
    QTableView *grid = special ? m_specGrid : m_stdGrid;
    (special ? m_stdModel : m_specModel)->setArray(nullptr);
    // The other model has let go of m_fees just before, so only the tab being set up shows the
    // array; two layouts with different columns cannot both read it rightly.
    model->setArray(&m_fees);
    const int first = special ? 1 : 2;
    const char *ranks[5] = {"1st Athlete", "2nd Athlete", "3rd Athlete", "4th Athlete", "5th Athlete"};
    // Starts every column as a right-aligned number; the code, group and subgroup columns are
    // changed further down. Only the five fees can be edited: columns 1 to 5 for special fees, 2
    // to 6 for standard ones.
    for (int c = 0; c <= m_fees.colUpper(); ++c) {
        model->setColumnAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        model->setColumnEditable(c, c >= first && c < first + 5);
        grid->setColumnWidth(c, TwipsToPixels(1200));
    }
    for (int k = 0; k < 5; ++k) {
        model->setColumnCaption(first + k, QString::fromLatin1(ranks[k]));
        // A fee is typed up to 9,999.99; one stored from elsewhere may be
        // larger, and shows whole too.
        QStringList widest{AddThousandsCommas(FormatMoney(billing::kFeeMax))};
        // Takes the texts as the model displays them, separators included, so the width fits what
        // is really drawn. This needs the array to be set already.
        for (int r = 0; r < model->rowCount(); ++r)
            widest << model->index(r, first + k).data(Qt::DisplayRole).toString();
        WidenColumnFor(*grid, first + k, widest);
    }
    if (special) {
        model->setColumnCaption(0, QStringLiteral("Code"));
        model->setColumnAlignment(0, Qt::AlignHCenter | Qt::AlignVCenter);
        grid->setColumnHidden(7, true);
        // The single blank row shown without any code stores nothing.
        if (m_fees.value(1, 0).toString().trimmed().isEmpty()) {
            // Without a code there is no key to store a fee under, so the fee columns are locked
            // again after the loop above opened them.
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
        // Columns 9 and 10 are the keys storeFee() passes on for a standard fee; they must stay in
        // the array although the user does not see them.
        for (int c : {8, 9, 10})
            grid->setColumnHidden(c, true);
        grid->setColumnHidden(1, !m_showSubgroups->isChecked());
        // A blank key in the first row means there is nothing to store a fee under, so editing is
        // locked as on the special tab.
        if (m_fees.value(1, 9).toString().trimmed().isEmpty()) {
            for (int k = 0; k < 5; ++k)
                model->setColumnEditable(first + k, false);
        }
    }
    grid->verticalHeader()->setVisible(false);
    // CurrentChanged opens the editor as soon as the cursor reaches a fee, so moving through the
    // grid is enough to type.
    grid->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::AnyKeyPressed
                          | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    grid->setCurrentIndex(model->index(0, first));
    // The first fee's editor opens once the tab is on screen (unless a move
    // of the cursor opened one by then).
    QTimer::singleShot(0, grid, [grid] { EditCellAgain(*grid, grid->currentIndex()); });
}

// Called by both grid models before a cell takes its new text. `row` and `column` are array
// positions, so `row` can index m_fees directly. True is returned only when the database call and
// the change to m_fees both went through; a refused entry touches neither.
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
    // Turns the column into the fee's rank from 1 to 5. Column 4 is rank 4 on the special tab, but
    // rank 3 on the standard tab, where the fees start one column later.
    const int rank = special ? column : column - 1;
    RunHandler(special ? QStringLiteral("frmZudurArorera.TDBGridSpecFees_BeforeColUpdate")
                       : QStringLiteral("frmZudurArorera.TDBGridStdFees_BeforeColUpdate"),
               [&] {
                   if (special)
                       billing::StoreSpecFee(*gDataDB, m_fees.value(row, 0).toString(), rank, *fee);
                   else
                       billing::StoreStdFee(*gDataDB, m_fees.value(row, 9).toString(), m_fees.value(row, 10).toString(),
                                            rank, *fee);
                   // Comes after the database call: if that throws, this line and the flag are
                   // skipped, and the grid does not show a fee that was not stored.
                   m_fees.setValue(row, column, FormatMoney(*fee));
                   stored = true;
               });
    return stored;
}

// Exit, Print and Delete are handled at once. Add and Edit share the rest: ask for a name, turn it
// into a code, check it against the loaded codes, then write it.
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
    // The selected code's array row, one more than its grid row; row 1 stands in when no cell is
    // current.
    const int current = m_specGrid->currentIndex().isValid() ? m_specGrid->currentIndex().row() + 1 : 1;
    QString oldCode;
    std::optional<QString> answer;
    if (index == 0) {
        answer = ui::inputBox(QStringLiteral("Enter new code name up to four characters:"),
                              QStringLiteral("Add Special Fee Code"));
    } else {
        // The list counts from 0, so array row 2 is entry 1. QStringList::value() gives an empty
        // string past the end, so an empty grid ends in the message below, as the blank row does.
        oldCode = loaded.value(current - 1);
        if (oldCode.trimmed().isEmpty()) {
            ui::msgBox(QStringLiteral("Noting to edit. Click Add instead."));
            return;
        }
        answer = ui::inputBox(QStringLiteral("Edit code name:"), QStringLiteral("Edit Special Fee Code"), oldCode);
        // An answer that matches the old code apart from case ends the edit here, with nothing
        // written.
        if (answer && db::sameApartFromCase(*answer, oldCode))
            return;
    }
    // Cancel gives no answer at all and a blank one gives no name; both leave the codes as they
    // are.
    if (!answer || answer->trimmed().isEmpty())
        return;
    // The answer is turned into a code before the check, so the refusal is decided on the very
    // text that would be stored. An answer that yields no code ends quietly.
    const QString code = billing::SpecialCodeFromAnswer(*answer);
    if (code.isEmpty())
        return;
    // Adding passes 0, which is no array row since rows start at 1; editing passes the row of the
    // code being renamed.
    const QString refusal = billing::SpecialCodeRefusal(code, loaded, index == 0 ? 0 : current);
    if (!refusal.isEmpty()) {
        ui::msgBox(refusal);
        return;
    }
    // An added code needs a new row, so the fees are read again and the cursor returns to the
    // first fee. A rename changes one cell in place, and only when RenameSpecialCode() reports
    // true, so the cursor row and the other fees need no new load.
    if (index == 0) {
        billing::AddSpecialCode(*gDataDB, code);
        LoadSpecFees();
    } else if (billing::RenameSpecialCode(*gDataDB, oldCode, code)) {
        m_fees.setValue(current, 0, code);
        m_specModel->reload();
    }
    // Runs after an add and after an edit alike, once the codes in the database have been dealt
    // with.
    GetPayCodes(*gDataDB);
}

// Deletes the code of the current row after a Yes; any other answer leaves it. The blank row of an
// empty list has no code and ends before the question.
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
    // Moves to the row above the deleted one: deleting row 3 of 5 gives row 2, which is grid row
    // 1. Deleting row 1 stays on row 1. The upper bound is taken after the reload, when the list
    // is already shorter. This must follow LoadSpecFees(), which puts the cursor on the first fee.
    const int row = std::max(1, current - 1);
    m_specGrid->setCurrentIndex(m_specModel->index(std::min(row, m_fees.rowUpper()) - 1, 0));
}

// Prints the rows as they stand in m_fees, including fees stored since the load, with the subgroup
// tick passed on to the line builder.
void frmZudurArorera::CreateStdFeeReport()
{
    ErrorGuard guard(QStringLiteral("frmZudurArorera.CreateStdFeeReport"));
    GridArray lines;
    guard.step([&] { lines = billing::StdFeeReportLines(m_fees, m_showSubgroups->isChecked()); });
    // Giving up on an error while the lines are built closes the whole window, not just the
    // report.
    if (guard.abandoned()) {
        reject();
        return;
    }
    reports::RunReport({.kind = reports::ReportKind::PlainLines,
                        .title = phrase(QStringLiteral("l_StandardGroupFees"), QStringLiteral("Standard Group Fees")),
                        .lines = std::move(lines)});
}

// Same course as the standard report, but the lines depend on m_fees alone, as this tab has no
// subgroup choice.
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

} // namespace zt
