/*
 * Lays the lines of a billing run out in a read-only grid and records in Accept whether the user
 * chose to post them. The caller sets TransDesc, PostStyle and ListArray first; exec() then goes
 * through prepare() and ConfigList() before the window shows. ListArray is borrowed, so the array
 * must live as long as the dialog uses it. The ways out share m_closingFromCode, which marks that
 * the decision is made and the exit question is not due again. Printing copies the same lines into
 * a report table and runs the report on top of the open list.
 */
#include "billing/ui/posting_list_dialog.h"

#include "billing/billing_runs.h"
#include "core/amount_text.h"
#include "core/error_guard.h"
#include "core/money_text.h"
#include "core/widest_values.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/grid/column_fit.h"
#include "platform/grid/grid_array_model.h"
#include "platform/grid/list_focus.h"
#include "platform/prompt/prompter.h"
#include "platform/text/twips.h"
#include "platform/ui/dialog_buttons.h"
#include "platform/ui/wait_cursor.h"
#include "reports/engine/report_parameters.h"
#include "reports/engine/report_runner.h"
#include "reports/engine/report_work_db.h"
#include "shell/ui/form_helpers.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace zt {

namespace {

const QString kExitQuestion = QStringLiteral("Exit without posting the amounts in the Posting List ?");

} // namespace

void FillQuickBillTable(db::Database &reportDb, const GridArray &lines)
{
    // The DELETE and the inserts share one transaction, so the old rows and the new ones are
    // exchanged together at commit().
    db::Transaction tx(reportDb);
    reportDb.execute(QStringLiteral("DELETE FROM \"RQUICKBILL\""));
    db::Statement insert(reportDb,
                         QStringLiteral("INSERT INTO \"RQUICKBILL\" (acct_no, charge_amount, acct_name, "
                                        "group_abbr, pay_code, acct_remarks, sort_field) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?)"));
    // Array rows count from 1. hasRows() is tested first, so rowUpper() is not asked of an empty
    // list, which simply leaves the table empty.
    for (int r = 1; lines.hasRows() && r <= lines.rowUpper(); ++r) {
        // Cuts each text to the width given for its column: a name of 70 characters goes in as its
        // first 65.
        const auto text = [&](int c, int width) { return lines.value(r, c).toString().left(width); };
        const std::optional<Money> amount = CurrencyFromText(lines.value(r, 1).toString());
        // The order must match the column list of the INSERT. The sort key comes from array column
        // 6, which ConfigList() hides in the grid.
        insert.bindAll({text(0, 10), QVariant::fromValue(amount.value_or(Money())), text(2, 65), text(3, 10),
                        text(4, 4), text(5, 65), text(6, 100)});
        insert.execute();
    }
    tx.commit();
}

frmQuickBillChargeList::frmQuickBillChargeList(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmQuickBillChargeList"));
    setWindowTitle(QStringLiteral("ZudurArorera Posting List"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto *print = MakeToolButton(this, QStringLiteral("SSCTool_5"), QStringLiteral("Print"), QStringLiteral("Print"));
    auto *exit =
        MakeToolButton(this, QStringLiteral("SSCTool_6"), QStringLiteral("Exit"), QStringLiteral("Exit this Form"));
    auto *label = new QLabel(QStringLiteral("This list shows what will be posted to each account if you click the "
                                            "Post to Accounts button"),
                             this);
    label->setObjectName(QStringLiteral("Label1_0"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("font-weight: bold; color: blue;"));
    auto *post = new QPushButton(QStringLiteral("&Post to Accounts"), this);
    post->setObjectName(QStringLiteral("cmdPost_0"));
    auto *leave = new QPushButton(QStringLiteral("&Close Without Posting"), this);
    leave->setObjectName(QStringLiteral("cmdPost_1"));
    m_desc = new QLabel(this);
    m_desc->setObjectName(QStringLiteral("lblDesc"));
    m_desc->setWordWrap(true);
    m_desc->setStyleSheet(QStringLiteral("font-weight: bold; color: darkred;"));
    m_desc->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("TDBGridList"));
    m_model = new GridArrayModel(m_grid);
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the grid for the next control instead of walking through the cells.
    m_grid->setTabKeyNavigation(false);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);

    auto *tools = new QHBoxLayout;
    tools->addWidget(print);
    tools->addWidget(exit);
    tools->addWidget(label, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(post);
    buttons->addWidget(leave);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addLayout(buttons);
    layout->addWidget(m_desc);
    layout->addWidget(m_grid, 1);

    // Post is the one place that sets Accept to true. Both flags are set before done(), so the
    // caller finds the answer ready and a close event does not ask the exit question.
    connect(post, &QPushButton::clicked, this, [this] {
        Accept = true;
        m_closingFromCode = true;
        done(QDialog::Accepted);
    });
    // Close Without Posting and the Exit tool both go through reject(), and so through the exit
    // question.
    connect(leave, &QPushButton::clicked, this, [this] { reject(); });
    connect(exit, &QToolButton::clicked, this, [this] { reject(); });
    connect(print, &QToolButton::clicked, this,
            [this] { RunHandler(QStringLiteral("frmQuickBillChargeList.CreateReport"), [this] { CreateReport(); }); });
    resize(TwipsToPixels(10065), 520);
    ui::setEnterButton(*this);
    FocusList(*m_grid);
}

// Puts the dialog back to undecided for each showing. Without the reset, a second showing would
// start with the last answer in Accept, and the window's close button would leave without asking.
void frmQuickBillChargeList::prepare()
{
    Accept = false;
    m_closingFromCode = false;
    m_desc->setText(TransDesc);
    ConfigList();
}

int frmQuickBillChargeList::exec()
{
    prepare();
    return QDialog::exec();
}

// Fits captions, widths and visible columns to PostStyle, so the style and the lines must be set
// before this runs.
void frmQuickBillChargeList::ConfigList()
{
    m_model->setArray(ListArray);
    struct Setting
    {
        const char *caption;
        int twips;
        Qt::Alignment align;
    };
    const Setting settings[6] = {
        {"Acct #", 800, Qt::AlignHCenter}, {"Amount", 1000, Qt::AlignRight}, {"Name", 2500, Qt::AlignLeft},
        {"Group", 1200, Qt::AlignHCenter}, {"Code", 800, Qt::AlignHCenter},  {"Remark", 1500, Qt::AlignLeft},
    };
    for (int c = 0; c < 6; ++c) {
        QString caption = QString::fromLatin1(settings[c].caption);
        // For style 2 the sixth column carries the account name instead of a remark; only the
        // caption changes here, the data stays in column 5.
        if (c == 5 && PostStyle == 2)
            caption = QStringLiteral("Account Name");
        m_model->setColumnCaption(c, caption);
        m_model->setColumnAlignment(c, settings[c].align | Qt::AlignVCenter);
    }
    // Style 0 shows columns 0 to 5, style 1 only 0 to 2, and style 2 all six but column 4. Columns
    // 6 to 9 stay hidden in every style. Each column is set either way, so one hidden for an
    // earlier style comes back.
    for (int c = 0; c < 10; ++c) {
        bool hidden = c >= 6;
        if (PostStyle == 1 && (c == 3 || c == 4 || c == 5))
            hidden = true;
        if (PostStyle == 2 && c == 4)
            hidden = true;
        m_grid->setColumnHidden(c, hidden);
        // The settings table has six entries; the test keeps the hidden columns 6 to 9 from
        // reading past its end.
        if (c < 6)
            m_grid->setColumnWidth(c, TwipsToPixels(settings[c].twips));
    }
    // Amounts show whole up to the widest amount and the widest one typed
    // on the billing tabs ("99999999.00").
    WidenColumnFor(
        *m_grid, billing::col::Amount,
        {FormatMoney(WidestShownAmount()), ReformatAmountText(QString(billing::kAmountTypedLength, QLatin1Char('9')))});
    // Account numbers show whole up to the widest (seven digits), so that
    // neighbours are told apart.
    WidenColumnFor(*m_grid, billing::col::AcctNo, WidestAccountNumberTexts());
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // The name, group, code and remark share the room the other columns
    // leave by what they need.
    KeepColumnsSharedByNeed(*m_grid,
                            {billing::col::Name, billing::col::Group, billing::col::Code, billing::col::Remark});
    if (ListArray && ListArray->hasRows())
        m_grid->selectRow(0);
}

bool frmQuickBillChargeList::askExit()
{
    return ui::msgBox(kExitQuestion, ui::Buttons::YesNo, ui::Icon::Question) == ui::Button::Yes;
}

// Also reached by the Escape key, which QDialog turns into reject(). Answering No returns before a
// flag is touched, so the list stays open as it was.
void frmQuickBillChargeList::reject()
{
    if (!askExit())
        return;
    Accept = false;
    m_closingFromCode = true;
    done(QDialog::Rejected);
}

// Handles the window's own close button. When the decision is already made, Accept is left alone,
// so a True set by Post survives; otherwise the question is asked, and No ignores the event and
// keeps the window open.
void frmQuickBillChargeList::closeEvent(QCloseEvent *event)
{
    if (m_closingFromCode || askExit()) {
        if (!m_closingFromCode)
            Accept = false;
        m_closingFromCode = true;
        event->accept();
        return;
    }
    event->ignore();
}

// Works in two guarded steps, the table first and the report's parameters second, and runs the
// report only when neither was given up.
void frmQuickBillChargeList::CreateReport()
{
    if (!ListArray)
        return;
    ErrorGuard guard(QStringLiteral("frmQuickBillChargeList.CreateReport"));
    guard.step([&] {
        // A missing report database is thrown as a DbError, so it takes the same way through the
        // guard as a failing statement.
        if (!reports::gRptDB)
            throw DbError(91, QStringLiteral("Object variable or With block variable not set"));
        FillQuickBillTable(*reports::gRptDB, *ListArray);
    });
    // Giving up while the table is being filled closes the whole list as not posted, without the
    // exit question.
    if (guard.abandoned()) {
        Accept = false;
        m_closingFromCode = true;
        done(QDialog::Rejected);
        return;
    }
    ui::WaitCursor wait;
    QString teamLine = TransDesc;
    guard.step([&] {
        reports::gSetReportParameters(QStringLiteral("ZudurArorera Report"), QStringLiteral(" "), teamLine, QString(),
                                      QString::number(PostStyle), QString(), false, false, 0, false, false);
    });
    // Giving up at the parameters only drops the report; the list stays open and can still be
    // posted.
    if (guard.abandoned())
        return;
    reports::RunReport({.layoutPath = reports::ReportLayoutPath(QStringLiteral("ZTQuickBillList"))});
}

} // namespace zt
