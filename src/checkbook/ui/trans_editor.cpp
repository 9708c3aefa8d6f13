#include "checkbook/ui/trans_editor.h"

#include "checkbook/split_array.h"
#include "checkbook/transfers.h"
#include "checkbook/ui/entry_boxes.h"
#include "checkbook/ui/memorized_dialog.h"
#include "core/database_settings.h"
#include "core/edit_conflict.h"
#include "core/error_guard.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/date_box.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/modal.h"
#include "platform/ui/multi_column_combo.h"
#include "platform/ui/typing_limit.h"
#include "setup_lists/ui/category_forms.h"
#include "shell/ui/amount_box.h"
#include "shell/ui/form_helpers.h"
#include "shell/ui/pick_lists.h"
#include "transactions/ui/split_dialog.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace zt {

namespace { } // namespace

frmChkRegisterAddEdit::frmChkRegisterAddEdit(db::Database &club, qint32 acctNo, const QString &acctType,
                                             qint32 splitPtr, const QDate &startDate, QWidget *parent)
    : QDialog(parent), m_club(club), m_acctNo(acctNo), m_acctType(acctType), m_key(splitPtr)
{
    setObjectName(QStringLiteral("frmChkRegisterAddEdit"));
    const bool bank = acctType == QLatin1String("B");
    auto *form = new QFormLayout;
    m_date = new ui::DateBox({1960, 1, 1}, {2050, 1, 1});
    m_date->setObjectName(QStringLiteral("SSDPostingDate"));
    m_date->setDate(startDate.isValid() ? startDate : QDate::currentDate());
    form->addRow(QStringLiteral("Date :"), m_date);
    m_checkNo = new QLineEdit;
    m_checkNo->setObjectName(QStringLiteral("txtCheckNo"));
    // Eight digits may be typed; a longer stored number shows whole.
    ui::LimitTyping(m_checkNo, 8);
    auto *hint = new QLabel(QStringLiteral("F11 to Decrease - F12 to Increase"));
    hint->setObjectName(QStringLiteral("Label1"));
    hint->setStyleSheet(QStringLiteral("color: red"));
    auto *checkRow = new QHBoxLayout;
    checkRow->addWidget(m_checkNo);
    checkRow->addWidget(hint);
    form->addRow(QStringLiteral("Check Number :"), checkRow);
    m_payee = new QLineEdit;
    m_payee->setObjectName(QStringLiteral("txtPayee"));
    m_payee->setMaxLength(35);
    FitBoxToText(*m_payee);
    form->addRow(QStringLiteral("Payee :"), m_payee);
    const QString labels[2] = {bank ? QStringLiteral("Payment :") : QStringLiteral("Reduce :"),
                               bank ? QStringLiteral("Deposit :") : QStringLiteral("Add To :")};
    for (int i = 0; i < 2; ++i) {
        m_amount[i] = NewAmountBox(QStringLiteral("txtAmount_%1").arg(i), nullptr, {.takesMinus = false});
        connect(m_amount[i], &ui::MoneyEdit::reformatted, this, [this, i] { amountLeft(i); });
        form->addRow(labels[i], m_amount[i]);
    }
    for (int i = 0; i < 2; ++i) {
        m_cat[i] = new ui::MultiColumnCombo(this);
        m_cat[i]->setObjectName(QStringLiteral("cboChkCat_%1").arg(i));
        m_cat[i]->setMinimumWidth(260);
        form->addRow(i == 0 ? QStringLiteral("Category :") : QStringLiteral("Subcategory :"), m_cat[i]);
    }
    connect(m_cat[0], &QComboBox::activated, this, [this] { SetSplitCategory(); });
    connect(m_cat[1], &QComboBox::activated, this, [this] { SetSplitSubCategory(); });
    m_note = new QLineEdit;
    m_note->setObjectName(QStringLiteral("txtNote"));
    m_note->setMaxLength(35);
    FitBoxToText(*m_note);
    form->addRow(QStringLiteral("Note :"), m_note);
    m_status = new QComboBox;
    m_status->setObjectName(QStringLiteral("cboReconciled"));
    m_status->addItems({QStringLiteral(" "), QStringLiteral("*"), QStringLiteral("C")});
    form->addRow(QStringLiteral("Reconciled :"), m_status);
    if (!bank)
        form->setRowVisible(1, false);
    if (!bank || splitPtr == 0)
        form->setRowVisible(m_status, false);

    auto *buttons = new QHBoxLayout;
    const auto button = [&](int index, const QString &text) {
        auto *b = new QPushButton(text);
        b->setObjectName(QStringLiteral("cmdSave_%1").arg(index));
        buttons->addWidget(b);
        return b;
    };
    // A command that fails past its own guards is reported, never thrown into the event loop.
    const auto guarded = [](std::function<void()> handler) {
        return [handler = std::move(handler)] {
            RunHandler(QStringLiteral("frmChkRegisterAddEdit.cmdSave_Click"), handler);
        };
    };
    connect(button(3, QStringLiteral("&Memorized")), &QPushButton::clicked, this, guarded([this] { Memorized(); }));
    connect(button(2, QStringLiteral("S&plit")), &QPushButton::clicked, this, guarded([this] { SplitTrans(); }));
    QPushButton *ok = button(0, QStringLiteral("&OK"));
    connect(ok, &QPushButton::clicked, this, guarded([this] {
                if (SaveTrans()) {
                    m_accept = true;
                    accept();
                }
            }));
    connect(button(1, QStringLiteral("&Cancel")), &QPushButton::clicked, this, &QDialog::reject);
    // The category lists may change while the editor is open; each box is
    // filled again afterwards and keeps its choice.
    QMenuBar *menu = CategoryListMenus(*this, m_cat, m_acctNo, m_club);
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // Tab follows the form from top to bottom, then the buttons.
    const QList<QWidget *> chain{m_date,   m_checkNo, m_payee, m_amount[0], m_amount[1],
                                 m_cat[0], m_cat[1],  m_note,  m_status};
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
    QWidget *previous = chain.last();
    for (QPushButton *b : findChildren<QPushButton *>()) {
        setTabOrder(previous, b);
        previous = b;
    }

    checkbook::gNewChkSplitArray(m_splits);
    checkbook::gNewChkSplitArray(m_previous);
    setWindowTitle(splitPtr == 0 ? QStringLiteral("Add Check/Deposit") : QStringLiteral("Edit Check/Deposit"));
    m_loaded = LoadFields();
    ui::setEnterButton(*this);
}

bool frmChkRegisterAddEdit::LoadFields()
{
    // Everything is read before anything is shown: Retry reads it all again,
    // any other answer leaves the editor unopened (or, once open, as it was).
    ErrorGuard guard(QStringLiteral("frmChkRegisterAddEdit.LoadFields"));
    const auto fillCombos = [&] {
        return guard.step([this] {
            for (int i = 0; i < 2; ++i) {
                m_cat[i]->clearRows();
                LoadChkCategoryCombo(*this, i, m_acctNo, m_club);
            }
        }) == ErrorGuard::Outcome::Done;
    };
    if (m_key == 0)
        return fillCombos();
    struct Stored
    {
        QString payee, note, stat;
        qint64 number = 0;
        QDate date;
        Money payment, deposit;
        qint32 cat = 0, sub = 0;
    };
    std::optional<Stored> stored;
    db::RowImage image;
    GridArray splits, previous;
    if (guard.step([&] {
            stored.reset();
            checkbook::gNewChkSplitArray(splits);
            checkbook::gNewChkSplitArray(previous);
            // The boxes and the image that the save compares with are read together.
            db::ReadTransaction read(m_club);
            image = checkbook::ReadChkTransImage(m_club, m_acctNo, m_key);
            db::Statement st(m_club,
                             QStringLiteral("SELECT check_desc, check_note, check_number, check_date, check_stat, "
                                            "debit_amount, credit_amount FROM ChkTrans WHERE splittran_ptr = ?"));
            st.bind(1, m_key);
            if (!st.next())
                return;
            Stored row;
            row.payee = st.text(0);
            row.note = st.text(1);
            row.number = st.int64(2);
            row.date = st.date(3);
            row.stat = st.text(4).left(1);
            row.payment = st.money(5);
            row.deposit = st.money(6);
            st.reset();
            checkbook::gLoadChkSplitArray(m_club, splits, m_acctNo, m_key);
            checkbook::gLoadChkSplitArray(m_club, previous, m_acctNo, m_key);
            const db::ResultSet first =
                m_club.select(QStringLiteral("SELECT cat_ptr, sub_ptr FROM ChkSplitTran WHERE acct_no = ? "
                                             "AND splittran_ptr = ? AND split_order = 1"),
                              {m_acctNo, m_key});
            if (!first.isEmpty()) {
                row.cat = first.rows[0][0].toInt();
                row.sub = first.rows[0][1].toInt();
            }
            stored = row;
        })
        != ErrorGuard::Outcome::Done)
        return false;
    // The drop-downs are filled once the row is read: naming its splits
    // read again the lists that missed a category added at another
    // workstation, so the drop-down holds it.
    if (!fillCombos())
        return false;
    if (!stored) {
        ui::msgBox(QStringLiteral("Checkbook Transaction to edit not found"));
        m_toldChanged = true;
        m_key = 0;
        return true;
    }
    m_image = image;
    m_splits = splits;
    m_previous = previous;
    m_payee->setText(stored->payee);
    m_note->setText(stored->note);
    m_checkNo->setText(stored->number > 0 ? QString::number(stored->number) : QStringLiteral(" "));
    m_date->setDate(stored->date.isValid() ? stored->date : QDate::currentDate());
    m_status->setCurrentIndex(
        std::max(0, m_status->findText(stored->stat.isEmpty() ? QStringLiteral(" ") : stored->stat)));
    m_amount[0]->setAmount(stored->payment);
    m_amount[1]->setAmount(stored->deposit);
    m_oldStatus = m_status->currentText();
    m_oldPayment = checkbook::StoredAmount(AmountBoxSaveText(*m_amount[0]));
    m_oldDeposit = checkbook::StoredAmount(AmountBoxSaveText(*m_amount[1]));
    m_cat[0]->setListIndex(0);
    m_cat[1]->setListIndex(0);
    SelectCatCombo(stored->cat, 0);
    SelectCatCombo(stored->sub, 1);
    return true;
}

void frmChkRegisterAddEdit::storedRowChanged(bool gone)
{
    const QString what = QStringLiteral("check or deposit");
    m_toldChanged = true;
    if (gone) {
        ui::msgBox(RowGoneMessage(what), ui::Buttons::Ok, ui::Icon::Exclamation);
        reject();
        return;
    }
    ui::msgBox(RowChangedMessage(what), ui::Buttons::Ok, ui::Icon::Exclamation);
    LoadFields();
}

void frmChkRegisterAddEdit::amountLeft(int index)
{
    // A payment clears the deposit, and the other way round.
    if (m_amount[index]->amount() > Money())
        m_amount[1 - index]->setAmount(Money());
}

void frmChkRegisterAddEdit::SetSplitCategory()
{
    // The split is named as the box shows the entry chosen, not as the code
    // lists (perhaps read again since) name its key.
    checkbook::SetSplitCategory(m_splits, comboPointer(*m_cat[0]), m_amount[0]->amount(), m_amount[1]->amount(),
                                chosenText(*m_cat[0]));
}

void frmChkRegisterAddEdit::SetSplitSubCategory()
{
    checkbook::SetSplitSubCategory(m_splits, comboPointer(*m_cat[1]), chosenText(*m_cat[1]));
}

void frmChkRegisterAddEdit::SelectCatCombo(qint32 ptr, int element)
{
    SelectComboPointer(*m_cat[element], ptr);
}

bool frmChkRegisterAddEdit::bothAmounts()
{
    if (!m_amount[0]->amount().isZero() && !m_amount[1]->amount().isZero()) {
        ui::msgBox(QStringLiteral("Please enter a payment or deposit, but not both."));
        return true;
    }
    return false;
}

bool frmChkRegisterAddEdit::SaveTrans()
{
    // An empty date box stores today; a date that does not read is refused.
    if (!m_date->CheckDate())
        return false;
    if (bothAmounts())
        return false;
    if (m_payee->text().trimmed().isEmpty()) {
        ui::msgBox(QStringLiteral("Please enter a Payee description."));
        m_payee->setFocus();
        return false;
    }
    const qint32 number = checkbook::CheckNumberFromText(m_checkNo->text());
    // One transaction: Retry writes it again, any other answer keeps
    // the editor with what was typed in it. A refusal of the save is
    // said below, as the save's other refusals are. The reads before it
    // are reported the same way and stop the save.
    ErrorGuard guard(QStringLiteral("frmChkRegisterAddEdit.SaveTrans"));
    // A read of the save kept out says what it means to the user: the
    // transaction was not saved (not that a list could not be read).
    const QString notSaved = QStringLiteral("The transaction was not saved.");
    try {
        const std::optional<bool> duplicate = guard.value<bool>([&] {
            bool taken = false;
            SayingOutcome(notSaved,
                          [&] { taken = checkbook::IsDuplicateCheckNumber(m_club, m_acctNo, number, m_key); });
            return taken;
        });
        if (!duplicate)
            return false;
        if (*duplicate
            && ui::msgBox(QStringLiteral("Duplicate Check Number !\rContinue Anyway ?"), ui::Buttons::YesNo)
                != ui::Button::Yes)
            return false;
        if (m_cat[0]->listIndex() > 0)
            SetSplitCategory();
        if (m_cat[1]->listIndex() > 0)
            SetSplitSubCategory();
        checkbook::TransInput in;
        in.acctNo = m_acctNo;
        in.key = m_key;
        in.date = m_date->date();
        in.checkNumberText = m_checkNo->text();
        in.payee = m_payee->text();
        in.note = m_note->text();
        in.paymentText = AmountBoxSaveText(*m_amount[0]);
        in.depositText = AmountBoxSaveText(*m_amount[1]);
        // A row of an asset or liability account keeps its status.
        in.status = m_acctType == QLatin1String("B") ? m_status->currentText() : m_oldStatus;
        in.splits = m_splits;
        in.previous = m_previous;
        in.oldStatus = m_oldStatus;
        in.oldPayment = m_oldPayment;
        in.oldDeposit = m_oldDeposit;
        in.loaded = m_image;
        // A change of a transfer replaces its rows in the other accounts;
        // where that account's reconciliation cleared one, only on Yes. No
        // saves nothing and leaves the editor open.
        const std::optional<QString> mirrorQuestion = guard.value<QString>([&] {
            QString question;
            SayingOutcome(notSaved, [&] { question = checkbook::ClearedMirrorQuestion(m_club, in); });
            return question;
        });
        if (!mirrorQuestion
            || (!mirrorQuestion->isEmpty() && ui::msgBox(*mirrorQuestion, ui::Buttons::YesNo) != ui::Button::Yes))
            return false;
        const QString question = checkbook::ClearedQuestion(in);
        // No leaves the beginning balance of the next reconciliation as it is;
        // the row is saved either way.
        const bool moveBase = question.isEmpty() || ui::msgBox(question, ui::Buttons::YesNo) == ui::Button::Yes;
        std::exception_ptr refused;
        const auto written = guard.step([&] {
            try {
                m_key = checkbook::SaveTrans(m_club, in, moveBase);
            } catch (const checkbook::AccountNotFound &) {
                refused = std::current_exception();
            } catch (const checkbook::SplitReferenceGone &) {
                refused = std::current_exception();
            } catch (const db::RowChangedError &) {
                refused = std::current_exception();
            }
        });
        if (refused)
            std::rethrow_exception(refused);
        if (written != ErrorGuard::Outcome::Done)
            return false;
        if (number > 0)
            gLastCheckNumber = number;
    } catch (const checkbook::AccountNotFound &e) {
        // The account was deleted while the editor was open: nothing to save into.
        ui::msgBox(QString::fromUtf8(e.what()));
        reject();
        return false;
    } catch (const checkbook::SplitReferenceGone &e) {
        // A category, subcategory or transfer account the splits name was
        // deleted at another workstation: nothing was written, and the editor
        // stays with what was typed, for another choice.
        ui::msgBox(e.message(), ui::Buttons::Ok, ui::Icon::Exclamation);
        return false;
    } catch (const db::RowChangedError &e) {
        storedRowChanged(e.gone());
        return false;
    } catch (const std::exception &e) {
        ui::msgBox(QStringLiteral("frmChkRegisterAddEdit.SaveTrans: ") + QString::fromUtf8(e.what()), ui::Buttons::Ok,
                   ui::Icon::Stop);
        return false;
    }
    return true;
}

void frmChkRegisterAddEdit::SplitTrans()
{
    if (bothAmounts())
        return;
    frmFamTranSplit split(this);
    split.FormType = QStringLiteral("C");
    split.AcctNo = m_acctNo;
    split.DebitAmount = m_amount[0]->amount();
    split.CreditAmount = m_amount[1]->amount();
    split.InvTranPtr = m_key;
    split.InvSub = &m_splits;
    split.load();
    ui::runModal(split);
    if (split.Accept) {
        m_cat[0]->setListIndex(0);
        m_cat[1]->setListIndex(0);
        SelectCatCombo(checkbook::splitCatPtr(m_splits, 1), 0);
        SelectCatCombo(checkbook::splitSubPtr(m_splits, 1), 1);
        return;
    }
    // Cancelled: the splits go back to those stored (none for a new row).
    GridArray stored;
    checkbook::gNewChkSplitArray(stored);
    ErrorGuard guard(QStringLiteral("frmChkRegisterAddEdit.SplitTrans"));
    if (m_key != 0 && guard.step([&] {
            checkbook::gNewChkSplitArray(stored);
            checkbook::gLoadChkSplitArray(m_club, stored, m_acctNo, m_key);
        }) != ErrorGuard::Outcome::Done)
        return;
    m_splits = stored;
}

void frmChkRegisterAddEdit::Memorized()
{
    frmChkMemList list(m_club, m_acctNo, true, this);
    if (!list.IsLoaded())
        return;
    ui::runModal(list);
    if (list.Accept())
        LoadMemTran(list.MemPtr());
}

void frmChkRegisterAddEdit::LoadMemTran(qint32 memPtr)
{
    if (memPtr < 1)
        return;
    // Read whole before the form changes: any answer but Retry leaves it as typed.
    ErrorGuard guard(QStringLiteral("frmChkRegisterAddEdit.LoadMemTran"));
    std::optional<QVariantList> fields;
    GridArray splits;
    if (guard.step([&] {
            fields.reset();
            const db::ResultSet rs =
                m_club.select(QStringLiteral("SELECT check_desc, check_note, debit_amount, "
                                             "credit_amount FROM ChkMemorizedTran WHERE mem_ptr = ?"),
                              {memPtr});
            if (rs.isEmpty())
                return;
            checkbook::gNewChkSplitArray(splits);
            checkbook::gLoadMemSplitArray(splits, checkbook::ReadMemorizedSplits(m_club, memPtr));
            fields = rs.rows[0];
        }) != ErrorGuard::Outcome::Done
        || !fields)
        return;
    m_payee->setText((*fields)[0].toString());
    m_note->setText((*fields)[1].toString());
    m_amount[0]->setAmount(Money::fromRaw((*fields)[2].toLongLong()));
    m_amount[1]->setAmount(Money::fromRaw((*fields)[3].toLongLong()));
    m_splits = splits;
    m_cat[0]->setListIndex(0);
    m_cat[1]->setListIndex(0);
    SelectCatCombo(checkbook::splitCatPtr(m_splits, 1), 0);
    SelectCatCombo(checkbook::splitSubPtr(m_splits, 1), 1);
}

void frmChkRegisterAddEdit::StepCheckNumber(int step)
{
    const qint32 typed = checkbook::CheckNumberFromText(m_checkNo->text());
    const qint64 next = std::max<qint64>(0, qint64(typed > 0 ? typed : gLastCheckNumber) + step);
    gLastCheckNumber = qint32(std::min<qint64>(next, INT32_MAX));
    m_checkNo->setText(QString::number(gLastCheckNumber));
}

void frmChkRegisterAddEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F11 || event->key() == Qt::Key_F12) {
        StepCheckNumber(event->key() == Qt::Key_F11 ? -1 : 1);
        return;
    }
    if (event->key() == Qt::Key_C && event->modifiers() == Qt::AltModifier) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace zt
