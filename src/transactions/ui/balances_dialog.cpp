/*
 * Lets the user edit the five previous or day-one balances of one account and their date. The
 * caller sets FamilyNo, FormType and HeaderTitle and then calls load(), which keeps what it read
 * in m_loaded. The preview of the current balances and the save both work from that copy. Accept
 * tells the caller afterwards whether something was saved.
 */
#include "transactions/ui/balances_dialog.h"

#include "core/connections.h"
#include "core/edit_conflict.h"
#include "core/error_guard.h"
#include "core/lookups.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/date_box.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/money_edit.h"
#include "platform/ui/typing_limit.h"
#include "shell/ui/amount_box.h"
#include "shell/ui/connection.h"
#include "shell/ui/form_helpers.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zt {

// FormType is not set yet at this point, so the controls of both modes are built here and load()
// hides those that day-one mode does not use.
frmFamPrevBal::frmFamPrevBal(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFamPrevBal"));
    setWindowTitle(QStringLiteral("Balances"));
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    auto *layout = new QVBoxLayout(this);
    m_header = new QLabel(this);
    m_header->setObjectName(QStringLiteral("lblHeader"));
    m_header->setAlignment(Qt::AlignCenter);
    m_header->setStyleSheet(QStringLiteral("font-weight: bold; color: rgb(128,0,0);"));
    layout->addWidget(m_header);

    auto *grid = new QGridLayout;
    const QString captions[3] = {QStringLiteral("Current Previous Balance :"), QStringLiteral("Current Balance :"),
                                 QStringLiteral("Previous Balance Date :")};
    for (int i = 0; i < 3; ++i) {
        m_prevLabel[i] = new QLabel(captions[i], this);
        m_prevLabel[i]->setObjectName(QStringLiteral("lblPrevBal_%1").arg(i));
        grid->addWidget(m_prevLabel[i], 2 + i, 0);
    }
    // The box arrays are indexed 1 to 5, matching the invoice rows that load() looks up, and slot
    // 0 stays unused. The balance arrays count from 0, hence the n - 1 elsewhere.
    for (int n = 1; n <= 5; ++n) {
        m_headTop[n] = new QLabel(this);
        m_headTop[n]->setObjectName(QStringLiteral("lblHeadTop_%1").arg(n));
        m_headBott[n] = new QLabel(this);
        m_headBott[n]->setObjectName(QStringLiteral("lblHeadBott_%1").arg(n));
        for (QLabel *l : {m_headTop[n], m_headBott[n]}) {
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            l->setStyleSheet(QStringLiteral("font-weight: bold; color: blue;"));
        }
        m_prev[n] = NewAmountBox(QStringLiteral("txtPrevBal_%1").arg(n), this);
        // n is captured by value so that each box previews its own column.
        connect(m_prev[n], &ui::MoneyEdit::reformatted, this, [this, n] { previewColumn(n); });
        // The current balances are shown, never stored: they take no typing.
        m_curr[n] = NewAmountBox(QStringLiteral("txtCurrBal_%1").arg(n), this);
        ui::ShowAsReadOnlyField(m_curr[n]);
        grid->addWidget(m_headTop[n], 0, n);
        grid->addWidget(m_headBott[n], 1, n);
        grid->addWidget(m_prev[n], 2, n);
        grid->addWidget(m_curr[n], 3, n);
    }
    // Tab reads the boxes row by row: the previous balances, then the current ones.
    QWidget *previous = nullptr;
    for (ui::MoneyEdit **row : {m_prev, m_curr})
        for (int n = 0; n < 6; ++n) {
            // Slot 0 gets no box and is passed over here.
            if (!row[n])
                continue;
            if (previous)
                QWidget::setTabOrder(previous, row[n]);
            previous = row[n];
        }
    m_date = new ui::DateBox(QDate(1980, 1, 1), QDate(2050, 1, 1), this);
    m_date->setObjectName(QStringLiteral("SSDateTrans"));
    grid->addWidget(m_date, 4, 1, 1, 2);
    layout->addLayout(grid);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    const char *texts[2] = {"Accept", "Cancel"};
    // The index is both the end of the object name and the argument of cmdSave_Click: 0 accepts, 1
    // cancels. load() finds the Cancel button by that name, so the order of the texts matters.
    for (int i = 0; i < 2; ++i) {
        auto *b = new QPushButton(QString::fromLatin1(texts[i]), this);
        b->setObjectName(QStringLiteral("cmdSave_%1").arg(i));
        // Otherwise QDialog could let Enter press whichever button is the automatic default.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] { cmdSave_Click(i); });
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    ui::setEnterButton(*this);
}

void frmFamPrevBal::load()
{
    PlaceForm(*this, 0.3f, 0.4f);
    m_header->setText(HeaderTitle);
    for (int n = 1; n <= 5; ++n) {
        const QString code = GetInvoiceAbbr(n);
        m_headTop[n]->setText(GetInvoiceReportName1(code).trimmed());
        m_headBott[n]->setText(GetInvoiceReportName2(code).trimmed());
    }
    const bool history = FormType == QLatin1Char('H');
    if (history) {
        m_prevLabel[1]->hide();
        for (int n = 1; n <= 5; ++n)
            m_curr[n]->hide();
        m_prevLabel[0]->setText(QStringLiteral("Day 1 Starting Balance :"));
        m_prevLabel[2]->setText(QStringLiteral("Day 1 Starting Balance Date :"));
    }
    // If the read throws, m_loaded is not assigned.
    RunHandler(QStringLiteral("frmFamPrevBal.LoadPreviousBalances"),
               [&] { m_loaded = LoadStoredBalances(*gDataDB, FamilyNo, FormType); });
    // With no account loaded the dialog still opens, but its boxes are not filled and
    // cmdSave_Click refuses to save.
    if (!m_loaded.found)
        return;
    // An account without a stored date leaves the date box as the constructor made it.
    if (m_loaded.date.isValid())
        m_date->setDate(m_loaded.date);
    for (int n = 1; n <= 5; ++n) {
        m_prev[n]->setAmount(m_loaded.edited[size_t(n - 1)]);
        if (!history)
            m_curr[n]->setAmount(m_loaded.current[size_t(n - 1)]);
    }
    // The dialog opens on Cancel: nothing is changed until the user goes to a box.
    if (auto *cancel = findChild<QPushButton *>(QStringLiteral("cmdSave_1")))
        cancel->setFocus();
}

// The preview starts from the loaded balances, not from the figure on screen, so changing a box
// twice does not count the first change again. Day-one mode has no preview because its current
// balances are hidden.
void frmFamPrevBal::previewColumn(int n)
{
    if (FormType != QLatin1Char('C') || !m_loaded.found)
        return;
    m_curr[n]->setAmount(
        PreviewCurrentBalance(m_prev[n]->amount(), m_loaded.current[size_t(n - 1)], m_loaded.edited[size_t(n - 1)]));
}

// False covers two cases: the save failed with an error, and the dialog stays open, or the account
// is gone, and the dialog has been closed.
bool frmFamPrevBal::SavePreviousBalances()
{
    std::array<Money, 5> amounts{};
    for (int n = 1; n <= 5; ++n) {
        // The box is reformatted before its amount is read, so the save works from the text as it
        // now stands.
        m_prev[n]->reformat();
        amounts[size_t(n - 1)] = m_prev[n]->amount();
    }
    // An empty box leaves the close-out date empty and the start date as stored.
    const QDate date = m_date->date();
    bool saved = false;
    // The order of the two tests matters: the message about a missing account appears only when
    // the handler ran through and still saved nothing, not after an error.
    if (RunHandler(QStringLiteral("frmFamPrevBal.SavePreviousBalances"),
                   [&] { saved = SaveStoredBalances(*gDataDB, FamilyNo, FormType, m_loaded, amounts, date); })
        && !saved) {
        // Deleted at another workstation since the dialog opened: nothing to write into.
        ui::msgBox(RowGoneMessage(QStringLiteral("account")), ui::Buttons::Ok, ui::Icon::Exclamation);
        reject();
    }
    return saved;
}

void frmFamPrevBal::cmdSave_Click(int index)
{
    if (index == 0) {
        // A date that does not read is refused rather than stored as none.
        if (!m_date->CheckDate())
            return;
        // Only the account that was loaded is ever written.
        if (!m_loaded.found || !SavePreviousBalances()) {
            // The message is only for an account that was not loaded. After a failed save
            // SavePreviousBalances has dealt with the outcome itself.
            if (!m_loaded.found)
                ui::msgBox(QStringLiteral("This account no longer exists."));
            return;
        }
        // ShowPreviousBalances reads this flag once the dialog has ended, so it is set before
        // accept() closes the dialog.
        Accept = true;
        accept();
        return;
    }
    Accept = false;
    reject();
}

} // namespace zt
