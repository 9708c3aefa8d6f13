/*
 * Sums the payments of a date range and facility by invoice category and posts them to a checkbook
 * account as one deposit. The constructor builds the boxes and then calls LoadData, which runs
 * again when a date box is left or the facility changes. LoadData keeps its result in m_sums and
 * marks in m_sumsShown whether it fits the boxes on show. Post relies on that mark, turns the five
 * category boxes into keys, asks DepositRefusal for objections and then writes through
 * PostAutoDeposit. The window stays open after a posting.
 */
#include "checkbook/ui/auto_deposit_dialog.h"

#include "checkbook/gone_references.h"
#include "core/code_list_state.h"
#include "core/error_guard.h"
#include "core/gone_reference_message.h"
#include "core/lookups.h"
#include "core/money_text.h"
#include "platform/db/database.h"
#include "platform/prompt/prompter.h"
#include "platform/ui/date_box.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/multi_column_combo.h"
#include "shell/ui/pick_lists.h"

#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zt {

// Slots 1 to 5 of m_amount and m_cat belong to the invoice categories and m_amount[6] to the
// total. Slot 0 of both stays null, so loops over them must start at 1.
frmChkDailyDeposit::frmChkDailyDeposit(db::Database &club, qint32 acctNo, QWidget *parent)
    : QDialog(parent), m_club(club), m_acctNo(acctNo)
{
    setObjectName(QStringLiteral("frmChkDailyDeposit"));
    setWindowTitle(QStringLiteral("Auto Deposit"));
    auto *range = new QGroupBox(QStringLiteral("Date Range"), this);
    auto *rangeLayout = new QHBoxLayout(range);
    ErrorGuard guard(QStringLiteral("frmChkDailyDeposit.LoadData"));
    // A failed read leaves this empty: the boxes then start on today's date, but m_loaded ends up
    // false because LoadData is not reached.
    const std::optional<QDate> read = guard.value<QDate>([&] { return checkbook::DefaultDepositDate(club); });
    const QDate start = read.value_or(QDate::currentDate());
    const QString dateLabels[2] = {QStringLiteral("From :"), QStringLiteral("To :")};
    for (int i = 0; i < 2; ++i) {
        m_date[i] = new ui::DateBox({1980, 1, 1}, {2050, 1, 1});
        m_date[i]->setObjectName(QStringLiteral("SSDateTrans_%1").arg(i));
        m_date[i]->setDate(start);
        connect(m_date[i], &ui::DateBox::left, this, [this] { LoadData(); });
        rangeLayout->addWidget(new QLabel(dateLabels[i]));
        rangeLayout->addWidget(m_date[i]);
    }
    auto *facility = new ui::MultiColumnCombo(this);
    facility->setObjectName(QStringLiteral("cboFacility_0"));
    facility->setMinimumWidth(160);
    rangeLayout->addWidget(new QLabel(QStringLiteral("Facility :")));
    rangeLayout->addWidget(facility);
    // The box is filled before its signal is connected: a change of index during the fill would
    // otherwise run LoadData while the amount labels are still null.
    LoadFacilityCombo(*this, 0, true);
    connect(facility, &QComboBox::currentIndexChanged, this, [this] { LoadData(); });

    auto *table = new QGridLayout;
    const QString heads[3] = {QStringLiteral("Invoice Category"), QStringLiteral("Deposit Amount"),
                              QStringLiteral("Checkbook Category")};
    for (int c = 0; c < 3; ++c) {
        auto *h = new QLabel(heads[c]);
        QFont bold = h->font();
        bold.setBold(true);
        h->setFont(bold);
        table->addWidget(h, 0, c);
    }
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (int i = 1; i <= 5; ++i) {
        const QString abbr = GetInvoiceAbbr(i);
        auto *name = new QLabel(GetInvoiceDesc(abbr).trimmed());
        name->setObjectName(QStringLiteral("lblCat_%1").arg(i));
        m_amount[i] = new QLabel;
        m_amount[i]->setObjectName(QStringLiteral("lblAmt_%1").arg(i));
        m_amount[i]->setFont(fixed);
        m_amount[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_cat[i] = new ui::MultiColumnCombo;
        m_cat[i]->setObjectName(QStringLiteral("cboChkCat_%1").arg(i));
        m_cat[i]->setMinimumWidth(200);
        // Row 0 is the blank choice with key 0; Post and the search below count on it being there.
        m_cat[i]->addRow(QStringLiteral(";0"));
        FreshenCodeLists();
        // The income categories by name, made again as the list opens after
        // another workstation changed them.
        FillFromCodeLists(
            *m_cat[i], {CodeList::Categories},
            [] {
                QList<CategoryEntry> income;
                const QList<CategoryEntry> all = CategoryList();
                for (qsizetype k = 1; k < all.size(); ++k)
                    if (all[k].kind == QLatin1String("C") && all[k].type == QLatin1String("I"))
                        income << all[k];
                std::stable_sort(income.begin(), income.end(), [](const CategoryEntry &a, const CategoryEntry &b) {
                    return a.desc.trimmed().compare(b.desc.trimmed(), Qt::CaseInsensitive) < 0;
                });
                QList<QStringList> rows;
                for (const CategoryEntry &e : income)
                    rows << QStringList{e.desc.trimmed(), QString::number(e.ptr)};
                return rows;
            },
            1);
        // The default is looked up by the invoice category's label text. Keys are compared as
        // text, and if no row matches, chosen stays 0 and the box opens blank.
        const QString preferred = QString::number(checkbook::DefaultIncomeCategory(name->text()));
        int chosen = 0;
        for (int r = 1; r < m_cat[i]->listCount(); ++r)
            if (m_cat[i]->column(r, 1) == preferred) {
                chosen = r;
                break;
            }
        m_cat[i]->setColWidths(QStringLiteral("20;0")); // the category's key is the value, not shown
        m_cat[i]->setListBoxWidth(220);
        m_cat[i]->setListIndex(chosen);
        table->addWidget(name, i, 0);
        table->addWidget(m_amount[i], i, 1);
        table->addWidget(m_cat[i], i, 2);
    }
    auto *totalLabel = new QLabel(QStringLiteral("Total Deposit"));
    m_amount[6] = new QLabel;
    m_amount[6]->setObjectName(QStringLiteral("lblAmt_6"));
    m_amount[6]->setFont(fixed);
    m_amount[6]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_amount[6]->setFrameShape(QFrame::Box);
    table->addWidget(totalLabel, 6, 0);
    table->addWidget(m_amount[6], 6, 1);

    m_post = new QPushButton(QStringLiteral("&Post To Checkbook"));
    m_post->setObjectName(QStringLiteral("cmdPost_0"));
    connect(m_post, &QPushButton::clicked, this,
            [this] { RunHandler(QStringLiteral("frmChkDailyDeposit.cmdPost_Click"), [this] { Post(); }); });
    auto *close = new QPushButton(QStringLiteral("&Close"));
    close->setObjectName(QStringLiteral("cmdClose"));
    close->setToolTip(QStringLiteral("Exit this Form"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto *bar = new QHBoxLayout;
    bar->addWidget(m_post);
    bar->addStretch();
    bar->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(range);
    layout->addLayout(table);
    // Tab reads the window from the top: the buttons, the range, then the categories.
    QList<QWidget *> chain{m_post, close, m_date[0], m_date[1], facility};
    for (int i = 1; i <= 5; ++i)
        chain << m_cat[i];
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
    // LoadData writes to the labels and reads both dates and the facility, so it has to come after
    // they are built. It is skipped when the default date could not be read.
    m_loaded = read && LoadData();
    ui::setEnterButton(*this);
}

bool frmChkDailyDeposit::LoadData()
{
    const QString facility = findChild<ui::MultiColumnCombo *>(QStringLiteral("cboFacility_0"))->value();
    ErrorGuard guard(QStringLiteral("frmChkDailyDeposit.LoadData"));
    const std::optional<checkbook::DepositSums> sums = guard.value<checkbook::DepositSums>(
        [&] { return checkbook::SumDeposits(m_club, m_date[0]->date(), m_date[1]->date(), facility); });
    // The mark is updated before the early return: after a failed read m_sums and the labels keep
    // the earlier figures, and Post must know they do not fit the boxes.
    m_sumsShown = sums.has_value();
    if (!sums)
        return false;
    m_sums = *sums;
    // Padding to 11 characters in the fixed font lines up the figures: 1,234.50 has 8 characters
    // and gets three spaces in front. Longer text is not cut.
    for (int i = 1; i <= 6; ++i)
        m_amount[i]->setText(AddThousandsCommas(FormatMoney(m_sums[i])).rightJustified(11));
    return true;
}

void frmChkDailyDeposit::Post()
{
    // The sums are those of the dates shown: a date that does not read posts nothing.
    if (!m_date[0]->CheckDate() || !m_date[1]->CheckDate())
        return;
    if (!m_sumsShown) {
        ui::msgBox(QStringLiteral("The deposit was not posted: the amounts for the dates and facility now shown "
                                  "could not be read; the amounts on show are those read before.\n\nLeave a date "
                                  "box or choose the facility again to read them."));
        return;
    }
    // cats uses the same indexes as m_cat, so cats[0] stays 0. A blank or missing choice also
    // gives 0, which DepositRefusal gets to see before anything is written.
    std::array<qint32, 6> cats{};
    for (int i = 1; i <= 5; ++i)
        cats[i] = m_cat[i]->listIndex() > 0 ? m_cat[i]->column(m_cat[i]->listIndex(), 1).toInt() : 0;
    const QString refusal = checkbook::DepositRefusal(m_sums, cats);
    if (!refusal.isEmpty()) {
        ui::msgBox(refusal);
        return;
    }
    // One transaction: Retry posts it again, any other answer posts nothing.
    ErrorGuard guard(QStringLiteral("frmChkDailyDeposit.Post"));
    // Declared outside the step so that its text survives it, and cleared at the start of each
    // attempt, since Retry runs the step again.
    QString refused;
    // The deposit carries the To date. A missing category is caught inside the step, so the guard
    // sees the step end normally; refused therefore has to be tested before posted.
    const ErrorGuard::Outcome posted = guard.step([&] {
        refused.clear();
        try {
            checkbook::PostAutoDeposit(m_club, m_acctNo, m_date[1]->date(), m_sums, cats);
        } catch (const checkbook::SplitReferenceGone &e) {
            // Named as its box shows it.
            QString shown;
            // The exception gives a category key, and the box that chose it supplies the name. Two
            // boxes with the same category show the same text, so either will do.
            for (int i = 1; i <= 5; ++i)
                if (cats[i] == e.key())
                    shown = m_cat[i]->column(m_cat[i]->listIndex(), 0);
            refused = GoneReferenceMessage(e.item(), checkbook::SplitItemName(shown));
        }
    });
    if (!refused.isEmpty()) {
        // A category deleted at another workstation: nothing was posted, and
        // the window stays for another choice.
        ui::msgBox(refused, ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    if (posted != ErrorGuard::Outcome::Done)
        return;
    // One posting per showing: a second press would post the same money again.
    m_post->setEnabled(false);
    // m_accept is set without closing the dialog, so the figures stay readable. LoadData does not
    // enable the button again, even for other dates.
    m_accept = true;
    ui::msgBox(QStringLiteral("Automatic Deposit posted to the Current Checkbook Account."));
}

} // namespace zt
