/*
 * Runs the window in which transactions are added to one account one after another, or one stored
 * transaction is edited. The caller sets the public inputs and then calls load(), which fills the
 * lists and either clears the boxes or reads the stored row together with an image of it. OK puts
 * the boxes, the loaded values and the split rows into one TransactionEntry for
 * SaveAccountTransaction, and its result updates the totals and the balances panel. m_split and
 * m_splitAccepted carry the split editor's outcome until that save. When the stored row turns out
 * changed elsewhere it is read again, and when it is gone the window closes.
 */
#include "transactions/ui/entry_dialog.h"

#include "core/amount_text.h"
#include "core/code_list_state.h"
#include "core/connections.h"
#include "core/edit_conflict.h"
#include "core/error_guard.h"
#include "core/lookups.h"
#include "core/money_text.h"
#include "core/name_text.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/date_box.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/modal.h"
#include "platform/ui/money_edit.h"
#include "platform/ui/multi_column_combo.h"
#include "platform/ui/typing_limit.h"
#include "schema/reference_checks.h"
#include "shell/ui/amount_box.h"
#include "shell/ui/connection.h"
#include "shell/ui/form_helpers.h"
#include "shell/ui/gone_reference_box.h"
#include "shell/ui/pick_lists.h"
#include "transactions/ui/description_dialogs.h"
#include "transactions/ui/split_dialog.h"
#include "transactions/ui/transaction_dialogs.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zt {

// Builds the widgets without reading data; load() does that. The object names are part of the
// working: the list loaders are handed the dialog rather than the boxes, and SaveTrans finds the
// Split button as cmdSave_2.
frmFamAddEditTran::frmFamAddEditTran(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFamAddEditTran"));
    auto *layout = new QVBoxLayout(this);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("lblTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_title);

    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    auto *fields = new QGridLayout(frame);
    m_code = new ui::MultiColumnCombo(frame);
    m_code->setObjectName(ControlElementName(kInvCodeCombo, 0));
    m_codeDesc = new QLabel(frame);
    m_codeDesc->setObjectName(QStringLiteral("lblTran_5"));
    m_date = new ui::DateBox(QDate(1960, 1, 1), QDate(2050, 1, 1), frame);
    m_date->setObjectName(QStringLiteral("SSDPostingDate"));
    m_desc = new ui::MultiColumnCombo(frame);
    m_desc->setObjectName(kTranDescCombo);
    m_desc->setEditable(true);
    // By default an editable combo adds typed text to its list on Enter. NoInsert keeps a one-off
    // description out of the choices.
    m_desc->setInsertPolicy(QComboBox::NoInsert);
    ui::LimitTyping(m_desc->lineEdit(), 50);
    fields->addWidget(new QLabel(QStringLiteral("Code :"), frame), 0, 0);
    fields->addWidget(m_code, 0, 1);
    fields->addWidget(m_codeDesc, 0, 2);
    fields->addWidget(new QLabel(QStringLiteral("Posting Date :"), frame), 1, 0);
    fields->addWidget(m_date, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("Description :"), frame), 2, 0);
    fields->addWidget(m_desc, 2, 1, 1, 2);
    const QString amountCaptions[2] = {QStringLiteral("Charge Amount :"), QStringLiteral("Payment Amount :")};
    for (int i = 0; i < 2; ++i) {
        m_amount[i] = NewAmountBox(QStringLiteral("txtAmount_%1").arg(i), frame);
        fields->addWidget(new QLabel(amountCaptions[i], frame), 3 + i, 0);
        fields->addWidget(m_amount[i], 3 + i, 1);
    }
    m_runTotal[0] = new QLabel(QStringLiteral("Running Totals"), frame);
    fields->addWidget(m_runTotal[0], 2, 3);
    // Label 1 goes to grid row 3 and label 2 to row 4, the rows of the charge and payment boxes,
    // so each running total stands beside the box it sums up.
    for (int i = 1; i <= 2; ++i) {
        m_runTotal[i] = new QLabel(frame);
        m_runTotal[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        fields->addWidget(m_runTotal[i], 2 + i, 3);
    }
    for (int i = 0; i < 3; ++i)
        m_runTotal[i]->setObjectName(QStringLiteral("lblRunTotal_%1").arg(i));
    auto *line = new QFrame(frame);
    line->setObjectName(QStringLiteral("Line2"));
    line->setFrameShape(QFrame::HLine);
    m_runLine = line;
    fields->addWidget(line, 2, 4);
    layout->addWidget(frame);

    auto *buttons = new QHBoxLayout;
    // The array order is the order on screen; the index is what cmdSave_Click switches on and what
    // the object name carries. Buttons can be moved here freely as long as their numbers stay.
    const struct
    {
        int index;
        const char *text;
    } order[] = {{3, "&Descriptions"}, {2, "&Split"}, {0, "&OK"}, {1, "&Cancel"}};
    for (const auto &b : order) {
        auto *button = new QPushButton(QString::fromLatin1(b.text), this);
        button->setObjectName(QStringLiteral("cmdSave_%1").arg(b.index));
        button->setAutoDefault(false);
        const int index = b.index;
        connect(button, &QPushButton::clicked, this, [this, index] { cmdSave_Click(index); });
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    auto *panel = new QGridLayout;
    // Slots 1 to 5 are the invoice categories and slot 0 is the total, which is placed in row 7
    // below them.
    for (int r = 1; r <= 5; ++r) {
        m_names[r] = new QLabel(this);
        m_names[r]->setObjectName(QStringLiteral("lblInvNames_%1").arg(r));
        m_balances[r] = new QLabel(this);
        m_balances[r]->setObjectName(QStringLiteral("lblBalances_%1").arg(r));
        m_balances[r]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        panel->addWidget(m_names[r], r, 0);
        panel->addWidget(m_balances[r], r, 1);
    }
    m_names[0] = new QLabel(QStringLiteral("Total :"), this);
    m_balances[0] = new QLabel(this);
    m_balances[0]->setObjectName(QStringLiteral("lblBalances_0"));
    m_balances[0]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    panel->addWidget(m_names[0], 7, 0);
    panel->addWidget(m_balances[0], 7, 1);
    layout->addLayout(panel);

    connect(m_code, &QComboBox::currentIndexChanged, this, [this] { showCodeDescription(); });
    ui::setEnterButton(*this);
}

// Call after the inputs are set: ForEdit decides between reading TranPtr and clearing the boxes,
// and AcctBalances is copied here, so a later change to it does not reach the panel.
void frmFamAddEditTran::load()
{
    PlaceForm(*this, 0.5f, 0.2f);
    m_title->setText(AmpersandToAnd(TitleForForm));
    // A fresh EntryTotals puts the running totals back to their start, and the account's balances
    // are then laid in as the base to which saves are added.
    m_totals = EntryTotals{};
    m_totals.balances = AcctBalances;
    ShowAccountBalancesPanel();
    // The lists come before the fields: LoadFields searches the code list for the stored code, and
    // ClearForm selects its first row.
    RunHandler(QStringLiteral("frmFamAddEditTran.Form_Load"), [&] {
        LoadInvoiceCodeCombo(*this, 0);
        LoadTranDescCombo(*this);
    });
    m_splitAccepted = false;
    ClearSplitRows(m_split);
    if (ForEdit) {
        setWindowTitle(QStringLiteral("Edit Transaction"));
        RunHandler(QStringLiteral("frmFamAddEditTran.Form_Load"), [&] { LoadFields(); });
        if (!m_found)
            ui::msgBox(QStringLiteral("Transaction to edit not found"));
    } else {
        setWindowTitle(QStringLiteral("Add Transaction"));
        ClearForm();
    }
    // Called directly as well as by the signal, because selecting an index that is already current
    // emits no change.
    showCodeDescription();
}

// Fills the boxes from the row TranPtr names and sets m_found. Without such a row it returns
// early, with the boxes and m_found as they were, so a caller that loads again resets m_found
// first. The code list must already be filled.
void frmFamAddEditTran::LoadFields()
{
    // The boxes and the image that the save compares with are read together.
    db::ReadTransaction read(*gDataDB);
    m_loaded.loaded = ReadTransactionImage(*gDataDB, TranPtr);
    db::Statement q(*gDataDB,
                    QStringLiteral("SELECT trans_description, trans_abbr, posting_date, debit_amount, "
                                   "credit_amount FROM \"Transaction\" WHERE invtran_ptr = ?"));
    q.bind(1, TranPtr);
    if (!q.next())
        return;
    m_found = true;
    m_desc->setEditText(q.text(0));
    const QString code = q.text(1);
    if (!code.isEmpty()) {
        int found = -1;
        // The start of a list row, cut to the length of the stored code and trimmed, has to equal
        // the code. The first match ends the loop; -1 means that no row matched.
        for (int i = 0; i < m_code->listCount() && found < 0; ++i)
            if (m_code->list(i).left(code.size()).trimmed() == code)
                found = i;
        if (found < 0) {
            // A code of no category stays as stored rather than being moved
            // silently into the first category by the save.
            m_code->addRow(QStringList{code, QString()});
            found = m_code->listCount() - 1;
        }
        m_code->setListIndex(found);
    }
    // A stored date that is missing or does not read is shown as today, and that shown date then
    // counts as the loaded one.
    m_date->setDate(q.date(2).isValid() ? q.date(2) : QDate::currentDate());
    m_amount[0]->setAmount(q.money(3));
    m_amount[1]->setAmount(q.money(4));
    q.reset();
    // Taken back from the boxes instead of from the query, so that the save compares values of the
    // same form and a box's own formatting does not pass for an edit. The code is the exception:
    // it is kept as stored, even when empty.
    m_loaded.loadedPostingDate = m_date->date();
    m_loaded.loadedCode = code;
    m_loaded.loadedDescription = m_desc->currentText();
    m_loaded.loadedCharge = m_amount[0]->amount();
    m_loaded.loadedPayment = m_amount[1]->amount();
    // Still inside the read transaction, so the split rows belong to the same state of the
    // database as the row and its image.
    LoadSplitRows(*gDataDB, TranPtr, m_split);
}

// Called by SaveTrans when the save reports the row as no longer the one loaded. A deleted row
// closes the window as a cancel, since nothing is left to edit.
void frmFamAddEditTran::storedRowChanged(bool gone)
{
    if (gone) {
        ui::msgBox(RowGoneMessage(QStringLiteral("transaction")), ui::Buttons::Ok, ui::Icon::Exclamation);
        reject();
        return;
    }
    ui::msgBox(RowChangedMessage(QStringLiteral("transaction")), ui::Buttons::Ok, ui::Icon::Exclamation);
    // The stored row, its split and the image are read again; an accepted
    // split of this opening is dropped with the rest of the typing.
    m_splitAccepted = false;
    ClearSplitRows(m_split);
    m_found = false;
    RunHandler(QStringLiteral("frmFamAddEditTran.LoadFields"), [&] { LoadFields(); });
    showCodeDescription();
}

// Prepares the next add. The accepted-split flag is not touched here; load() and cmdSave_Click
// reset it themselves.
void frmFamAddEditTran::ClearForm()
{
    if (m_code->listCount() > 0)
        m_code->setListIndex(0);
    m_date->setDate(QDate::currentDate());
    m_desc->setEditText(QString());
    m_amount[0]->setAmount(Money());
    m_amount[1]->setAmount(Money());
    // SaveTrans leaves the number of the row just stored in TranPtr. Without this reset the next
    // add would carry the previous transaction's number into the split editor and the save.
    TranPtr = 0;
    ClearSplitRows(m_split);
}

void frmFamAddEditTran::showCodeDescription()
{
    m_codeDesc->setText(GetInvoiceDesc(m_code->value()));
}

void frmFamAddEditTran::ShowAccountBalancesPanel()
{
    for (int r = 1; r <= 5; ++r) {
        const QString name = InvoiceCategoryAt(r).invoice_desc.trimmed();
        m_names[r]->setText(name + QStringLiteral(" :"));
        // The labels count from 1 and the balances from 0: label 1 shows balances[0] and label 5
        // shows balances[4].
        m_balances[r]->setText(FormatBalance(m_totals.balances[size_t(r - 1)], false));
    }
    m_balances[0]->setText(FormatBalance(m_totals.total(), false));
    // The running totals cover what was added since load(), which has no meaning while one
    // transaction is edited, so they and their line are hidden then.
    for (QLabel *l : m_runTotal)
        l->setVisible(!ForEdit);
    m_runLine->setVisible(!ForEdit);
    m_runTotal[1]->setText(FormatBalance(m_totals.charges, false));
    m_runTotal[2]->setText(FormatBalance(m_totals.payments, false));
}

// Returns true only when the entry was stored. On false the window stays open for a correction,
// unless the error answer or a deleted row has closed it.
bool frmFamAddEditTran::SaveTrans()
{
    // A date that does not read is refused; an empty box posts today.
    if (!m_date->CheckDate())
        return false;
    // Starts from the loaded values, which carry the image and the old fields for the comparison,
    // and then overlays what the boxes hold now.
    TransactionEntry entry = m_loaded;
    entry.forEdit = ForEdit;
    entry.familyNo = FamilyNo;
    entry.tranPtr = TranPtr;
    entry.code = m_code->value();
    entry.postingDate = m_date->date();
    entry.description = m_desc->currentText();
    entry.chargeText = AmountBoxSaveText(*m_amount[0]);
    entry.paymentText = AmountBoxSaveText(*m_amount[1]);
    // A pointer to the member, not a copy, so m_split has to stay unchanged until the save
    // returns.
    entry.splitRows = &m_split;
    entry.splitAccepted = m_splitAccepted;

    ErrorGuard guard(QStringLiteral("frmFamAddEditTran.SaveTrans"));
    std::optional<SavedTransaction> saved;
    // The save is one transaction: a retry runs it again from the start,
    // any other answer leaves the database as it was.
    std::optional<bool> changedElsewhere; // set when the stored row is no longer the one loaded: gone or not
    // A code or subcategory deleted elsewhere meanwhile: refused by the club
    // inside the save's transaction, nothing stored, and the box names it as
    // it was chosen here.
    std::optional<GoneReference> gone;
    const QString chosenCode = ChosenCodeText(*m_code);
    // Kept out, the save says what that means to the user.
    guard.step([&] {
        SayingOutcome(QStringLiteral("The transaction was not saved."), [&] {
            try {
                gone = RefusedReference([&] { saved = SaveAccountTransaction(*gDataDB, entry); });
            } catch (const db::RowChangedError &e) {
                // Caught inside SayingOutcome, so this case does not travel on as an error. It
                // becomes a value that is handled below, after the guard is done.
                changedElsewhere = e.gone();
            }
        });
    });
    if (guard.closesWindow()) {
        reject();
        return false;
    }
    if (changedElsewhere) {
        storedRowChanged(*changedElsewhere);
        return false;
    }
    if (gone) {
        // Ties each column that can be refused to its wording, the chosen text and the widget
        // concerned. Subcategories have no box in this window, so the Split button stands for
        // them. The whole list is built before the call, so goneSplitSubcategory runs even when
        // the code was the one refused.
        ShowGoneReference(*gone,
                          {{QStringLiteral("trans_abbr"), QStringLiteral("invoice code"), chosenCode, m_code},
                           {QStringLiteral("invsub_ptr"), QStringLiteral("subcategory"), goneSplitSubcategory(*gone),
                            findChild<QPushButton *>(QStringLiteral("cmdSave_2"))}});
        return false;
    }
    // Still empty here when the step ended in an error that did not close the window.
    if (!saved)
        return false;
    // A refusal comes back as a result instead of an exception. Its message is shown with the
    // typing kept, and a missing description also gets the focus.
    if (saved->refusal != SaveRefusal::None) {
        ui::msgBox(SaveRefusalMessage(saved->refusal));
        if (saved->refusal == SaveRefusal::NoDescription)
            m_desc->setFocus();
        return false;
    }
    TranPtr = saved->tranPtr;
    // The panel is brought up to date from the result of the save, without reading the account
    // again.
    m_totals.add(*saved);
    ShowAccountBalancesPanel();
    return true;
}

QString frmFamAddEditTran::goneSplitSubcategory(const GoneReference &gone) const
{
    const ReferenceCheck *check = ReferenceCheckOf(gone);
    if (!check)
        return {};
    // The refusal does not say which row's: the first row with an amount
    // whose subcategory the club no longer holds (one read each, on refusal only).
    for (int r = m_split.rowLower(); m_split.hasRows() && r <= m_split.rowUpper(); ++r) {
        if (LeadingAmount(m_split.value(r, SplitColAmount).toString()).isZero())
            continue;
        // The cell is read as an amount and scaled back to a whole number: a cell of 12 has the
        // raw value 12 times Money::Scale, and the division gives 12 again.
        const qint64 ptr = LeadingAmount(m_split.value(r, SplitColSubPtr).toString()).raw() / Money::Scale;
        if (!ReferenceHeld(*gDataDB, *check, ptr))
            return m_split.value(r, SplitColSubcat).toString().trimmed();
    }
    return {};
}

void frmFamAddEditTran::cmdSave_Click(int index)
{
    RunHandler(QStringLiteral("frmFamAddEditTran.cmdSave_Click"), [&] {
        switch (index) {
        case 0:
            // Done before SaveTrans reads the boxes, so the amounts are saved in the form in which
            // they are displayed.
            for (ui::MoneyEdit *box : m_amount)
                box->reformat();
            if (!SaveTrans())
                return;
            if (ForEdit) {
                accept();
                return;
            }
            // After an add the window stays open for the next entry. The accepted flag must go
            // with the split rows, or the next transaction would be saved as if its split had been
            // accepted.
            ClearForm();
            m_splitAccepted = false;
            m_code->setFocus();
            return;
        case 1: reject(); return;
        case 2: openSplit(); return;
        case 3: openDescriptions(); return;
        default: return;
        }
    });
}

void frmFamAddEditTran::openSplit()
{
    const Money charge = m_amount[0]->amount();
    const Money payment = m_amount[1]->amount();
    // A charge of 25 with no payment goes through; 25 together with a payment of 10 is refused.
    // Two zero amounts also open the editor.
    if (!charge.isZero() && !payment.isZero()) {
        ui::msgBox(QStringLiteral("To create Split Transactions, enter a debit or credit amount, but not both."));
        return;
    }
    frmFamTranSplit split(this);
    split.DebitAmount = charge;
    split.CreditAmount = payment;
    split.InvTranPtr = TranPtr;
    // The split editor gets the dialog's own array, so there is no earlier copy to return to. That
    // is why a cancel drops the rows below and, for an edit, reads the stored ones again.
    split.InvSub = &m_split;
    split.FormType = QStringLiteral("I");
    split.load();
    ui::runModal(split);
    if (split.Accept) {
        m_splitAccepted = true;
        return;
    }
    ClearSplitRows(m_split);
    if (ForEdit)
        LoadSplitRows(*gDataDB, TranPtr, m_split);
}

void frmFamAddEditTran::keyPressEvent(QKeyEvent *event)
{
    // QDialog's own handler would reject on Esc. Accepting the event and returning keeps it from
    // getting there.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmFamAddEditTran::openDescriptions()
{
    // clear() also empties the edit line, so the typed text is put aside first. It comes back
    // afterwards even if that description has just been renamed or deleted in the list.
    const QString kept = m_desc->currentText();
    ShowTranDescriptions(this);
    m_desc->clear();
    LoadTranDescCombo(*this);
    m_desc->setEditText(kept);
}

} // namespace zt
