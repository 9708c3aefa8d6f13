/*
 * Builds the editor for one memorized transaction, fills it from the database and writes it back.
 * The constructor lays out the boxes, then reads the category lists and the stored template before
 * it fills anything in. The split array is shared by the whole class: the category boxes write
 * into it, the split dialog edits it in place, and saving stores it. A snapshot of the fields
 * taken at the end of loading is handed to the save, so that unchanged fields are left alone.
 * Failures go through error guards, and the return values tell the callers whether to go on.
 */
#include "checkbook/ui/memorized_editor.h"

#include "checkbook/gone_references.h"
#include "checkbook/memorized.h"
#include "checkbook/ui/entry_boxes.h"
#include "core/edit_conflict.h"
#include "core/error_guard.h"
#include "platform/db/row_image.h"
#include "platform/db/statement.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/modal.h"
#include "platform/ui/multi_column_combo.h"
#include "setup_lists/ui/category_forms.h"
#include "shell/ui/amount_box.h"
#include "shell/ui/form_helpers.h"
#include "shell/ui/pick_lists.h"
#include "transactions/ui/split_dialog.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace zt {

frmChkMemListAddEdit::frmChkMemListAddEdit(db::Database &club, qint32 acctNo, const QString &acctType, qint32 memPtr,
                                           QWidget *parent)
    : QDialog(parent), m_club(club), m_acctNo(acctNo), m_memPtr(memPtr)
{
    setObjectName(QStringLiteral("frmChkMemListAddEdit"));
    // The account type changes just the captions of the two amount boxes; box 0 is the debit and
    // box 1 the credit in either case.
    const bool bank = acctType == QLatin1String("B");
    auto *form = new QFormLayout;
    m_payee = new QLineEdit;
    m_payee->setObjectName(QStringLiteral("txtPayee"));
    m_payee->setMaxLength(35);
    FitBoxToText(*m_payee);
    form->addRow(QStringLiteral("Payee :"), m_payee);
    const QString labels[2] = {bank ? QStringLiteral("Payment :") : QStringLiteral("Reduce :"),
                               bank ? QStringLiteral("Deposit :") : QStringLiteral("Add To :")};
    for (int i = 0; i < 2; ++i) {
        m_amount[i] = NewAmountBox(QStringLiteral("txtAmount_%1").arg(i), nullptr, {.takesMinus = false});
        // A payment clears the deposit, and the other way round.
        connect(m_amount[i], &ui::MoneyEdit::reformatted, this, [this, i] {
            // The test for more than zero keeps the two boxes from clearing each other in turn.
            // With 20.00 in the deposit, typing 50.00 as payment sets the deposit to zero, and a
            // zero deposit that is reformatted leaves the 50.00 alone.
            if (m_amount[i]->amount() > Money())
                m_amount[1 - i]->setAmount(Money());
        });
        form->addRow(labels[i], m_amount[i]);
    }
    for (int i = 0; i < 2; ++i) {
        m_cat[i] = new ui::MultiColumnCombo(this);
        m_cat[i]->setObjectName(QStringLiteral("cboChkCat_%1").arg(i));
        m_cat[i]->setMinimumWidth(260);
        form->addRow(i == 0 ? QStringLiteral("Category :") : QStringLiteral("Subcategory :"), m_cat[i]);
    }
    // The activated signal comes from a choice by the user, not from a selection made in code, so
    // filling the boxes while loading does not rewrite the splits.
    connect(m_cat[0], &QComboBox::activated, this, [this] {
        checkbook::SetSplitCategory(m_splits, comboPointer(*m_cat[0]), m_amount[0]->amount(), m_amount[1]->amount());
    });
    connect(m_cat[1], &QComboBox::activated, this,
            [this] { checkbook::SetSplitSubCategory(m_splits, comboPointer(*m_cat[1])); });
    m_note = new QLineEdit;
    m_note->setObjectName(QStringLiteral("txtNote"));
    m_note->setMaxLength(35);
    FitBoxToText(*m_note);
    form->addRow(QStringLiteral("Note :"), m_note);
    auto *buttons = new QHBoxLayout;
    // The index goes into the object name and is not the position: the row reads Split, OK,
    // Cancel, in the order of the calls, while the names end in 2, 0 and 1.
    const auto button = [&](int index, const QString &text) {
        auto *b = new QPushButton(text);
        b->setObjectName(QStringLiteral("cmdSave_%1").arg(index));
        buttons->addWidget(b);
        return b;
    };
    // A command that fails past its own guards is reported, never thrown into the event loop.
    const QString clicked = QStringLiteral("frmChkMemListAddEdit.cmdSave_Click");
    connect(button(2, QStringLiteral("S&plit")), &QPushButton::clicked, this,
            [this, clicked] { RunHandler(clicked, [this] { SplitTrans(); }); });
    QPushButton *ok = button(0, QStringLiteral("&OK"));
    connect(ok, &QPushButton::clicked, this, [this, clicked] {
        RunHandler(clicked, [this] {
            // The order matters: with two amounts entered the save is not tried at all, and the
            // dialog closes as accepted only after a completed save.
            if (!bothAmounts() && SaveTrans()) {
                m_accept = true;
                accept();
            }
        });
    });
    connect(button(1, QStringLiteral("&Cancel")), &QPushButton::clicked, this, &QDialog::reject);
    // The category lists may change while the editor is open; each box is
    // filled again afterwards and keeps its choice.
    QMenuBar *menu = CategoryListMenus(*this, m_cat, m_acctNo, m_club);
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // Tab follows the form from top to bottom, then the buttons.
    const QList<QWidget *> chain{m_payee, m_amount[0], m_amount[1], m_cat[0], m_cat[1], m_note};
    // Tab order can be set only between widgets of one window, so this has to follow the layouts,
    // which make the boxes and buttons children of the dialog.
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
    QWidget *previous = chain.last();
    for (QPushButton *b : findChildren<QPushButton *>()) {
        setTabOrder(previous, b);
        previous = b;
    }

    ui::setEnterButton(*this);
    checkbook::gNewChkSplitArray(m_splits);
    setWindowTitle(memPtr == 0 ? QStringLiteral("Add Memorized Transaction")
                               : QStringLiteral("Edit Memorized Transaction"));
    // Everything is read before anything is shown: Retry reads it all again,
    // any other answer leaves the editor unopened.
    ErrorGuard guard(QStringLiteral("frmChkMemListAddEdit.LoadFields"));
    if (guard.step([this] {
            for (int i = 0; i < 2; ++i) {
                // Both lists are emptied on each attempt, so a Retry after a failure at the second
                // one does not add to rows already read.
                m_cat[i]->clearRows();
                LoadChkCategoryCombo(*this, i, m_acctNo, m_club);
            }
        })
        != ErrorGuard::Outcome::Done)
        return;
    if (memPtr == 0) {
        m_opened = true;
        return;
    }
    // The reading goes into locals, so a failed attempt leaves the members and boxes untouched.
    std::optional<QVariantList> fields;
    GridArray splits;
    if (guard.step([&] {
            fields.reset();
            const db::ResultSet rs =
                club.select(QStringLiteral("SELECT check_desc, check_note, debit_amount, "
                                           "credit_amount FROM ChkMemorizedTran WHERE mem_ptr = ?"),
                            {memPtr});
            if (rs.isEmpty())
                return;
            checkbook::gNewChkSplitArray(splits);
            checkbook::gLoadMemSplitArray(splits, checkbook::ReadMemorizedSplits(club, memPtr));
            // Set last, so that a value in fields means the splits were read as well.
            fields = rs.rows[0];
        })
        != ErrorGuard::Outcome::Done)
        return;
    // A template that is not found is not a failed reading: the editor counts as loaded, with its
    // boxes empty.
    m_opened = true;
    if (!fields) {
        ui::msgBox(QStringLiteral("Memorized Transaction to edit not found"));
        return;
    }
    // The indexes follow the column order of the SELECT: payee, note, debit, credit.
    m_payee->setText((*fields)[0].toString());
    m_note->setText((*fields)[1].toString());
    m_amount[0]->setAmount(Money::fromRaw((*fields)[2].toLongLong()));
    m_amount[1]->setAmount(Money::fromRaw((*fields)[3].toLongLong()));
    m_splits = splits;
    SelectComboPointer(*m_cat[0], checkbook::splitCatPtr(m_splits, 1));
    SelectComboPointer(*m_cat[1], checkbook::splitSubPtr(m_splits, 1));
    // What OK would write now: a save writes only the fields that differ from it.
    GridArray shown = m_splits;
    // The boxes are applied to a copy exactly as SaveTrans will apply them to m_splits. Pressing
    // OK with nothing changed therefore produces the same fields as this snapshot, and what the
    // boxes do to the splits does not pass for an edit.
    applyCategoryBoxes(shown);
    m_loaded = checkbook::MemorizedFields(input(shown));
}

void frmChkMemListAddEdit::applyCategoryBoxes(GridArray &splits) const
{
    // A list index of 0 or below leaves the splits alone. The amounts are passed again here
    // because they may have been typed after the category was chosen.
    if (m_cat[0]->listIndex() > 0)
        checkbook::SetSplitCategory(splits, comboPointer(*m_cat[0]), m_amount[0]->amount(), m_amount[1]->amount(),
                                    chosenText(*m_cat[0]));
    if (m_cat[1]->listIndex() > 0)
        checkbook::SetSplitSubCategory(splits, comboPointer(*m_cat[1]), chosenText(*m_cat[1]));
}

// Serves both the snapshot and the save, so the two are built the same way and can be compared.
checkbook::MemorizedInput frmChkMemListAddEdit::input(const GridArray &splits) const
{
    checkbook::MemorizedInput in;
    in.memPtr = m_memPtr;
    in.acctNo = m_acctNo;
    in.payee = m_payee->text();
    in.note = m_note->text();
    in.paymentText = AmountBoxSaveText(*m_amount[0]);
    in.depositText = AmountBoxSaveText(*m_amount[1]);
    in.splits = splits;
    return in;
}

// True means stop, with the message already shown. 50.00 and 20.00 are refused; 50.00 and zero
// pass, and so do two zeros.
bool frmChkMemListAddEdit::bothAmounts()
{
    if (!m_amount[0]->amount().isZero() && !m_amount[1]->amount().isZero()) {
        ui::msgBox(QStringLiteral("Please enter a payment or deposit, but not both."));
        return true;
    }
    return false;
}

bool frmChkMemListAddEdit::SaveTrans()
{
    if (m_payee->text().trimmed().isEmpty()) {
        ui::msgBox(QStringLiteral("Please enter a Payee description."));
        m_payee->setFocus();
        return false;
    }
    applyCategoryBoxes(m_splits);
    // One transaction: Retry writes it again, any other answer keeps the
    // editor with what was typed in it.
    ErrorGuard guard(QStringLiteral("frmChkMemListAddEdit.SaveTrans"));
    bool gone = false;
    QString refused;
    // Both exceptions are caught inside the step, so no Retry is offered for them. The step then
    // ends normally, which is why refused and gone must be tested before its outcome is returned.
    const auto written = guard.step([&] {
        refused.clear();
        SayingOutcome(QStringLiteral("The memorized transaction was not saved."), [&] {
            try {
                // Takes the pointer the save returns, which MemPtrNew() then reports; it stays as
                // it was when the save throws.
                m_memPtr = checkbook::SaveMemorized(m_club, input(m_splits), m_loaded);
            } catch (const db::RowChangedError &) {
                gone = true;
            } catch (const checkbook::SplitReferenceGone &e) {
                refused = e.message();
            }
        });
    });
    if (!refused.isEmpty()) {
        // A category, subcategory or account deleted at another workstation:
        // nothing was written; the editor keeps what was typed.
        ui::msgBox(refused, ui::Buttons::Ok, ui::Icon::Exclamation);
        return false;
    }
    if (gone) {
        // Deleted at another workstation while it was open: nothing to write into.
        ui::msgBox(RowGoneMessage(QStringLiteral("memorized transaction")), ui::Buttons::Ok, ui::Icon::Exclamation);
        reject();
        return false;
    }
    return written == ErrorGuard::Outcome::Done;
}

void frmChkMemListAddEdit::SplitTrans()
{
    if (bothAmounts())
        return;
    frmFamTranSplit split(this);
    split.FormType = QStringLiteral("C");
    split.AcctNo = m_acctNo;
    split.DebitAmount = m_amount[0]->amount();
    split.CreditAmount = m_amount[1]->amount();
    split.InvTranPtr = m_memPtr;
    // The split dialog works directly on m_splits, so its changes are already there when it
    // closes, even after a cancel.
    split.InvSub = &m_splits;
    split.load();
    ui::runModal(split);
    if (split.Accept) {
        // The boxes must follow the first split: SaveTrans applies them to the splits again, and
        // an old choice would overwrite what was just entered.
        SelectComboPointer(*m_cat[0], checkbook::splitCatPtr(m_splits, 1));
        SelectComboPointer(*m_cat[1], checkbook::splitSubPtr(m_splits, 1));
        return;
    }
    // Cancelled: the splits go back to those stored (none for a new template).
    GridArray stored;
    checkbook::gNewChkSplitArray(stored);
    ErrorGuard guard(QStringLiteral("frmChkMemListAddEdit.SplitTrans"));
    // A new template has nothing stored, so the read is skipped and the fresh array is used. If
    // the reading fails, m_splits stays as the split dialog left it.
    if (m_memPtr != 0 && guard.step([&] {
            checkbook::gLoadMemSplitArray(stored, checkbook::ReadMemorizedSplits(m_club, m_memPtr));
        }) != ErrorGuard::Outcome::Done)
        return;
    m_splits = stored;
}

} // namespace zt
