/*
 * Shows the fee list of the chosen team, lets missing account numbers be typed and posts or prints
 * the result. The constructor builds the list once, asking the athlete matcher for accounts, and
 * fills the grid from it. After that the list is the master copy: an accepted account number is
 * written to the list and then to its cell, and both printing and posting read the list, not the
 * grid. The key that leaves an account cell is noted by the event filter and used afterwards to
 * move the cursor. The closing flag tells a finished window from one being abandoned.
 */
#include "core/connections.h"

#include "core/error_guard.h"
#include "core/error_state.h"
#include "core/lookups.h"
#include "core/money_text.h"
#include "import/entry_fees/fee_accounts.h"
#include "import/entry_fees/fee_posting.h"
#include "import/entry_fees/ui/entry_fee_windows.h"
#include "interchange/read/athlete_matcher.h"
#include "languages/translation_db.h"
#include "platform/grid/cell_editor.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/date_box.h"
#include "platform/ui/dialog_buttons.h"
#include "reports/engine/report_runner.h"
#include "shell/ui/gone_reference_box.h"
#include "shell/ui/menu_commands.h"
#include "shell/ui/pick_lists.h"
#include "shell/ui/window_keys.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zt {

namespace {

// The grid's column order. The header labels, the widths and the cell texts in showRow() are plain
// lists in this same order, so a column added or moved here has to be added or moved in all three.
enum Column {
    Label,
    Account,
    Name,
    Surcharge,
    Indiv,
    IndivFee,
    Relay,
    RelayFee,
    ProcFee,
    Total,
    ColumnCount
};

// The account cell's editor: what is typed is checked when the cell is left;
// a refused number keeps the old text and opens the cell again. A cell
// passed through untyped is not checked: the cursor only moves on.
class AccountDelegate : public CellDelegate
{
public:
    // The parent is also installed as event filter on the editors, so it has to be the window that
    // notes the keys; with another parent the cursor would no longer follow the key that left the
    // cell.
    AccountDelegate(QObject *parent, std::function<bool(int, const QString &)> check, std::function<void(int)> pass)
        : CellDelegate(parent), m_check(std::move(check)), m_pass(std::move(pass))
    { }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = CellDelegate::createEditor(parent, option, index);
        // The window notes the key that leaves the cell.
        editor->installEventFilter(this->parent());
        return editor;
    }

protected:
    void showValue(QWidget *editor, const QModelIndex &index) const override
    {
        // The number is shown with one blank after it, "123" as "123 ", so the text handed on by
        // storeTyped() may end in a blank.
        static_cast<QLineEdit *>(editor)->setText(index.data().toString().trimmed() + QLatin1Char(' '));
    }
    void storeTyped(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        // The model is left alone on purpose: the check itself writes the cell once the number is
        // accepted, so a refused text never replaces the old one.
        m_check(index.row(), static_cast<QLineEdit *>(editor)->text());
    }
    void leftUntyped(QWidget *, const QModelIndex &index) const override { m_pass(index.row()); }

private:
    std::function<bool(int, const QString &)> m_check;
    std::function<void(int)> m_pass;
};

QString countText(int n, const FeeRow &row)
{
    // Only the placeholder row shows a zero count as blank; a real athlete without events shows 0.
    return row.athleteName == QLatin1String("Unknown Athlete") && n == 0 ? QString() : QString::number(n);
}

} // namespace

EntryFeePostingWindow::EntryFeePostingWindow(const QStringList &lines, const EntryFeeOptions &options, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmImpEntryFee"));
    setWindowTitle(QStringLiteral("Entry Fee Posting"));
    setWindowFlags(windowFlags() & ~Qt::WindowMinimizeButtonHint);

    // One matcher for the whole list: its look-ups are prepared once.
    std::optional<AthleteMatcher> matcher;
    // Stays empty without an open database. Otherwise it refers to the local matcher, so it may be
    // called only while this constructor runs; the list must be complete before the constructor
    // returns.
    FeeAccountLookup lookup;
    if (gDataDB)
        lookup = [&matcher](const QString &regId, const QString &last, const QString &first, const QString &middle,
                            const QString &sex) -> std::optional<qint32> {
            // Created at the first question, so a list that asks for no athlete never sets up a
            // matcher.
            if (!matcher)
                matcher.emplace(*gDataDB);
            const AthleteMatch m = matcher->find(regId, last, first, middle, sex);
            // An athlete found without an account counts the same as no athlete: either way no
            // number is returned.
            if (m.athNo <= 0 || !m.accountFound)
                return std::nullopt;
            return m.acctNo;
        };
    m_list = options.fileType == QLatin1String("TDX") ? BuildTrackFeeList(lines, options, lookup)
                                                      : BuildSwimmingFeeList(lines, options, lookup);

    auto *print = new QToolButton;
    print->setObjectName(QStringLiteral("SSCTool_5"));
    print->setText(QStringLiteral("Print"));
    print->setToolTip(QStringLiteral("Print"));
    auto *exitTool = new QToolButton;
    exitTool->setObjectName(QStringLiteral("SSCTool_6"));
    exitTool->setText(QStringLiteral("Exit"));
    exitTool->setToolTip(QStringLiteral("Exit this Form"));
    auto *note = new QLabel(QStringLiteral(
        "The list below shows what will be posted to each account if you click the Post to Accounts button"));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("font-weight: bold; color: blue;"));
    auto *post = new QPushButton(QStringLiteral("&Post to Accounts"));
    post->setObjectName(QStringLiteral("cmdPost_0"));
    auto *closeButton = new QPushButton(QStringLiteral("&Close Without Posting"));
    closeButton->setObjectName(QStringLiteral("cmdPost_1"));
    // Enter confirms a typed account number; it must never post or close.
    post->setAutoDefault(false);
    closeButton->setAutoDefault(false);
    auto *tools = new QHBoxLayout;
    tools->addWidget(print);
    tools->addWidget(exitTool);
    tools->addWidget(note, 1);
    tools->addWidget(post);
    tools->addWidget(closeButton);

    m_code = new QComboBox;
    m_code->setObjectName(QStringLiteral("cboInvCode_0"));
    // The club's invoice category codes, as they stand whenever the box is
    // opened or typed into; the choice is kept by its code.
    FillFromCodeLists(*m_code, {CodeList::InvoiceCodes}, [](QComboBox &box) {
        // Categories without a code are left out, so a position in the box is not the category
        // number: if category 1 has no code, category 2 stands at index 0. That is why the code is
        // stored as item data and searched for below.
        for (int row = 1; row <= 5; ++row) {
            const QString code = GetInvoiceAbbr(row).trimmed();
            if (!code.isEmpty())
                box.addItem(code, code);
        }
    });
    // Category 2 is the starting choice. If it has no code, findData() gives -1 and nothing is
    // selected.
    m_code->setCurrentIndex(m_code->findData(GetInvoiceAbbr(2).trimmed()));
    m_date = new ui::DateBox(QDate(1960, 1, 1), QDate(2050, 1, 1));
    m_date->setObjectName(QStringLiteral("SSDPostingDate"));
    m_date->setDate(QDate::currentDate());
    m_desc = new QLineEdit(m_list.description);
    m_desc->setObjectName(QStringLiteral("txtTran"));
    // Also cuts a longer meet name from the file to 50 characters. Posting may shorten it further
    // to make room for the athlete's first name.
    m_desc->setMaxLength(50);
    auto *fields = new QGridLayout;
    // Each field takes two grid columns, label then box: field 2 uses columns 4 and 5, which is
    // why column 5 gets the stretch.
    auto addField = [&](int column, const QString &label, QWidget *box) {
        auto *l = new QLabel(label);
        l->setBuddy(box);
        fields->addWidget(l, 0, column * 2);
        fields->addWidget(box, 0, column * 2 + 1);
    };
    addField(0, QStringLiteral("&Code :"), m_code);
    addField(1, QStringLiteral("Posting &Date :"), m_date);
    addField(2, QStringLiteral("De&scription :"), m_desc);
    fields->setColumnStretch(5, 1);
    auto *accountNote =
        new QLabel(QStringLiteral("If an Account Number has a ?, you can change it to any valid account number."));
    accountNote->setStyleSheet(QStringLiteral("font-weight: bold; color: darkred;"));
    fields->addWidget(accountNote, 1, 0, 1, 6);

    auto *caption = new QLabel(QStringLiteral("Entry Fee List"));
    caption->setStyleSheet(QStringLiteral("font-weight: bold; color: blue;"));
    caption->setAlignment(Qt::AlignCenter);
    m_grid = new QTableWidget(0, ColumnCount);
    m_grid->setObjectName(QStringLiteral("TDBGridList"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral(" "), QStringLiteral("Acct#"), QStringLiteral("Athlete Name"),
                                       QStringLiteral("Surcharge"), QStringLiteral("Indiv"), QStringLiteral("Fee"),
                                       QStringLiteral("Relay"), QStringLiteral("Fee"), QStringLiteral("Proc Fee"),
                                       QStringLiteral("Total")});
    m_grid->verticalHeader()->hide();
    // Inside the grid, Tab is handled through the noted key, which moves from account cell to
    // account cell; the table's own Tab handling would step through the other columns as well.
    m_grid->setTabKeyNavigation(false);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The account cell opens for typing, its text selected, as soon as it becomes current.
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // The table does not take ownership of a delegate; the window, given as its parent, does.
    m_grid->setItemDelegateForColumn(Account,
                                     new AccountDelegate(
                                         this, [this](int row, const QString &text) { return checkAccount(row, text); },
                                         [this](int row) { moveFromAccount(row); }));
    const int widths[] = {34, 50, 190, 72, 48, 60, 48, 60, 68, 68};
    for (int c = 0; c < ColumnCount; ++c)
        m_grid->setColumnWidth(c, widths[c]);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // Keys can also arrive while the grid itself has the focus and no editor is open, so the grid
    // is watched like the editors.
    m_grid->installEventFilter(this);
    fillGrid();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addLayout(fields);
    layout->addWidget(caption);
    layout->addWidget(m_grid, 1);
    resize(790, 560);

    connect(print, &QToolButton::clicked, this, [this] { CreateReport(); });
    connect(exitTool, &QToolButton::clicked, this, [this] { close(); });
    connect(closeButton, &QPushButton::clicked, this, [this] { close(); });
    connect(post, &QPushButton::clicked, this, [this] {
        if (SaveData()) {
            // The window closes only after a completed posting, and the flag is set first so that
            // closing does not ask about discontinuing.
            m_closing = true;
            accept();
        }
    });
    InstallWindowKeys(this, [this] { close(); }, {true, HelpKey::None});
    // Comes after the layouts have made the boxes children of this window, since a tab order can
    // only join widgets of the same window.
    setTabOrder(m_code, m_date);
    setTabOrder(m_date, m_desc);
    setTabOrder(m_desc, m_grid);
    setTabOrder(m_grid, post);
    setTabOrder(post, closeButton);
    ui::setEnterButton(*this);
}

void EntryFeePostingWindow::fillGrid()
{
    // Keeps the table from sending signals while its rows are replaced.
    const QSignalBlocker block(m_grid);
    m_grid->setRowCount(int(m_list.rows.size()));
    for (int r = 0; r < m_list.rows.size(); ++r)
        showRow(r);
}

void EntryFeePostingWindow::showRow(int r)
{
    const FeeRow &row = m_list.rows[r];
    const QString cells[] = {QString::number(r + 1),
                             row.accountText,
                             row.athleteName,
                             FeeMoneyText(row.surcharge),
                             countText(row.indivEvents, row),
                             FeeMoneyText(row.indivFees),
                             countText(row.relayEvents, row),
                             FeeMoneyText(row.relayFees),
                             FeeMoneyText(row.processFee),
                             FeeMoneyText(row.total())};
    for (int c = 0; c < ColumnCount; ++c) {
        auto *item = new QTableWidgetItem(cells[c]);
        // Only the account cell can be edited, and not even that in the placeholder row, which
        // stands for no athlete and so cannot be given an account.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable
                       | (c == Account && !m_list.placeholder ? Qt::ItemIsEditable : Qt::NoItemFlags));
        const bool money = c == Surcharge || c == IndivFee || c == RelayFee || c == ProcFee || c == Total;
        item->setTextAlignment(Qt::AlignVCenter
                               | (c == Name   ? Qt::AlignLeft
                                      : money ? Qt::AlignRight
                                              : Qt::AlignHCenter));
        // The table owns the item and deletes the one it replaces, so a row can be shown again at
        // any time.
        m_grid->setItem(r, c, item);
    }
}

bool EntryFeePostingWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Drops modifiers other than Shift, Ctrl and Alt. Enter on the number pad carries a keypad
        // modifier and would otherwise not compare equal to NoModifier.
        const Qt::KeyboardModifiers mods =
            key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if (event->type() == QEvent::KeyPress) {
            // Both flags are set anew at each key press, so the last key wins: typing "12" and
            // then Tab leaves only the forward flag on. The event is not consumed, so the editor
            // still gets it.
            m_forwardKey = mods == Qt::NoModifier
                && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter
                    || key->key() == Qt::Key_Right);
            m_backKey = (key->key() == Qt::Key_Backtab && mods == Qt::ShiftModifier)
                || (key->key() == Qt::Key_Tab && mods == Qt::ShiftModifier)
                || (key->key() == Qt::Key_Left && mods == Qt::NoModifier);
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool EntryFeePostingWindow::checkAccount(int row, const QString &text)
{
    if (row < 0 || row >= m_list.rows.size() || !gDataDB)
        return false;
    FeeAccountCheck check;
    try {
        check = CheckFeeAccount(*gDataDB, text, m_list.rows[row]);
    } catch (const std::exception &e) {
        check.message = QString::fromUtf8(e.what());
    }
    // Accepted and Cleared are taken at once, AskFirst only after a Yes; a refusal shows its
    // message and leaves the list as it was.
    bool accepted =
        check.outcome == FeeAccountCheck::Outcome::Accepted || check.outcome == FeeAccountCheck::Outcome::Cleared;
    if (check.outcome == FeeAccountCheck::Outcome::AskFirst)
        accepted = ui::msgBox(check.message, ui::Buttons::YesNo, ui::Icon::Question) == ui::Button::Yes;
    else if (check.outcome == FeeAccountCheck::Outcome::Refused)
        ui::msgBox(check.message);
    if (!accepted) {
        // The cell opens again with its old text selected.
        QTimer::singleShot(0, this, [this, row] {
            m_forwardKey = m_backKey = false;
            EditCellAgain(*m_grid, m_grid->model()->index(row, Account));
        });
        return false;
    }
    // The list comes first, since it is what gets printed and posted; the cell only mirrors it.
    m_list.rows[row].accountText = check.accountText;
    m_grid->item(row, Account)->setText(check.accountText);
    moveFromAccount(row);
    return true;
}

void EntryFeePostingWindow::moveFromAccount(int row)
{
    // Moves on by the key that left the cell.
    QTimer::singleShot(0, this, [this, row] {
        // Does nothing when the cursor has meanwhile gone to another column, for instance by a
        // mouse click.
        if (m_grid->currentColumn() != Account)
            return;
        // With five rows, a forward key in row 3 goes to row 4 and in row 4 stays there; a back
        // key in row 0 stays too. The move waits for the event loop, so the old editor is finished
        // first.
        if (m_forwardKey && row + 1 < m_grid->rowCount())
            m_grid->setCurrentCell(row + 1, Account);
        else if (m_backKey && !m_forwardKey && row > 0)
            m_grid->setCurrentCell(row - 1, Account);
        m_forwardKey = m_backKey = false;
    });
}

void EntryFeePostingWindow::typeAccount(int row, const QString &text)
{
    checkAccount(row, text);
}

void EntryFeePostingWindow::CreateReport()
{
    RunHandler(QStringLiteral("frmImpEntryFee.CreateReport"), [&] {
        const QList<FeeListLine> printed = PrintedFeeList(m_list);
        // Rows count from 1 and columns from 0, so the first printed line goes to row 1; column 0
        // holds the text and column 1 whether it is bold.
        GridArray lines(1, int(printed.size()), 0, 1);
        for (int i = 0; i < printed.size(); ++i) {
            lines.setValue(i + 1, 0, printed[i].text);
            lines.setValue(i + 1, 1, printed[i].bold);
        }
        QString phrase = lang::gPhrasesRS.value(QStringLiteral("l_EntryFeeList")).toString();
        // Without a translated phrase the title falls back to the English one.
        if (phrase.isEmpty())
            phrase = QStringLiteral("Entry Fee List");
        reports::RunReport({.kind = reports::ReportKind::PlainLines,
                            .title = phrase + QStringLiteral(" - ") + m_desc->text().trimmed(),
                            .lines = std::move(lines)});
    });
}

bool EntryFeePostingWindow::SaveData()
{
    // Every fee is posted on the one date: none, or one that does not read, posts nothing.
    if (!m_date->CheckDate())
        return false;
    if (!m_date->date().isValid()) {
        ui::msgBox(QStringLiteral("Please enter a transaction date."));
        m_date->setFocus();
        return false;
    }
    // The question comes before anything is written, and No leaves the window open so that the
    // missing numbers can still be typed.
    if (HasRowsWithoutAccount(m_list)
        && ui::msgBox(QStringLiteral("One or more athletes do not have an account number.\rThose without an account "
                                     "number will be skipped.\r\rProceed anyway ?"),
                      ui::Buttons::YesNo, ui::Icon::Question)
            != ui::Button::Yes)
        return false;
    if (!gDataDB)
        return false;
    // These two flags tell three endings apart: done after a posting, refused when the code is
    // gone, and neither when an error stopped the work. Only the last can lead to the abandon step
    // below.
    bool done = false;
    bool refused = false;
    RunHandler(QStringLiteral("frmImpEntryFee.SaveData"), [&] {
        const FeePosting posting{m_code->currentText().trimmed(), m_date->date(), m_desc->text()};
        // The posting is one transaction: stopped by an error, none of it landed.
        FeePostingResult result;
        std::optional<GoneReference> gone;
        SayingOutcome(QStringLiteral("No charge was posted."), [&] {
            gone = RefusedReference([&] { result = PostEntryFees(*gDataDB, m_list, posting, QDate::currentDate()); });
        });
        if (gone) {
            // The code was deleted elsewhere after it was chosen: nothing was
            // posted, and the window stays for another code.
            refused = true;
            ShowGoneReference(*gone,
                              {{QStringLiteral("trans_abbr"), QStringLiteral("invoice code"), posting.code, m_code}});
            return;
        }
        // Reached only when the posting has returned, which is after its commit, so posted() is
        // not true for charges that were rolled back.
        m_posted = true;
        commandRegistry().reportDataChanged({DataChange::Kind::Transactions});
        ui::msgBox(PostedChargesMessage(result));
        done = true;
    });
    // Abort gives up the import: the window closes at once, without asking
    // whether to discontinue (nothing was posted, and the box said so).
    if (!done && !refused && gErrAnswer == kErrAbandon) {
        // As with a finished posting, the flag goes first so that ending the window raises no
        // further question.
        m_closing = true;
        reject();
    }
    return done;
}

void EntryFeePostingWindow::closeEvent(QCloseEvent *event)
{
    // A window already finishing closes without asking. Otherwise No keeps it open with the
    // account numbers typed so far, and Yes ends it as rejected.
    if (m_closing)
        return QDialog::closeEvent(event);
    if (!AskDiscontinueImport()) {
        event->ignore();
        return;
    }
    m_closing = true;
    QDialog::closeEvent(event);
    reject();
}

} // namespace zt
