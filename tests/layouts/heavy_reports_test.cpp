// The heavy reports printed through the code the menus run, from a small
// club whose balances, charges, credits, deposits, payments and totals reach
// eight places (99,999,999.99 and its negative): the daily report, the
// account balances now and as of a day, the transaction lists, an account's
// history, the statements and the checkbook's transaction list and summary.
// No two values of a line may come closer than the smallest gap, no amount
// may be cut or shrink below 7 points, and no text may run past its place
// without the mark that ends a cut text. The pages are kept as pictures in
// the folder ZT_LAYOUT_SHOTS names (build/layout-check/<locale>/heavy-*).
#include "checkbook/accounts.h"
#include "checkbook/reports/summary.h"
#include "checkbook/reports/transaction_list.h"
#include "checkbook/split_array.h"
#include "checkbook/trans_save.h"
#include "core/code_list_state.h"
#include "core/connections.h"
#include "core/lookups.h"
#include "core/state_reset.h"
#include "core/workstation_options.h"
#include "invoices/invoice_run.h"
#include "invoices/statement/statement_builder.h"
#include "layouts/layout_rules.h"
#include "layouts/report_club.h"
#include "platform/db/database.h"
#include "reports/engine/report_parameters.h"
#include "reports/engine/report_runner.h"
#include "reports/engine/report_state.h"
#include "reports/financial/account_balances.h"
#include "reports/financial/daily_report.h"
#include "reports/financial/transaction_lines.h"
#include "schema/new_database.h"
#include "shell/code_lists.h"
#include "support/club_rows.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <QLocale>
#include <QRegularExpression>

namespace zt::test {

namespace {

// An amount of eight places; nine of them make the largest total printed.
const Money Big = Money::fromCents(1111111111);
const Money Widest = Money::fromCents(9999999999);
constexpr int BigAccounts = 9;
constexpr int Accounts = 35;
const QDate Day(2026, 3, 2);
// A description as long as its field, in words.
const QString WidestDescription = QStringLiteral("Spring season pool lease, lanes one to eight, 2026");

// Texts of `page` cut short (ending in the mark) on a line that leaves room
// unused: its other texts, and the spaces between them, leave at least
// half an inch, which the cut text could have had by sharing the line's
// width by need or by running on to a further line.
QStringList cutWithRoom(const report::Page &page, int number)
{
    constexpr qreal Room = 36;
    const QChar cutMark(0x2026);
    report::TextMeasure measure;
    QList<const report::PageItem *> texts;
    for (const report::PageItem &it : page.items)
        if (it.kind == report::PageItem::Text && !it.monospace && !it.text.trimmed().isEmpty())
            texts << &it;
    QStringList faults;
    for (const report::PageItem *cut : texts) {
        if (!cut->text.contains(cutMark))
            continue;
        // The texts of its line: those beside it whose middle lies within its height.
        QList<const report::PageItem *> line;
        for (const report::PageItem *it : texts)
            if (qAbs(it->rect.center().y() - cut->rect.center().y()) < cut->rect.height() / 2)
                line << it;
        std::sort(line.begin(), line.end(),
                  [](const report::PageItem *a, const report::PageItem *b) { return a->rect.left() < b->rect.left(); });
        // What the line's other texts leave of their places, and the places of none.
        qreal unused = 0, reached = line.first()->rect.left();
        for (const report::PageItem *it : line) {
            unused += std::max<qreal>(0, it->rect.left() - reached - MinimumGap);
            reached = std::max(reached, it->rect.right());
            if (it != cut)
                unused += std::max<qreal>(
                    0, it->rect.width() - measure.width({it->fontFamily, it->bold}, it->pointSize, it->text.trimmed()));
        }
        if (unused >= Room)
            faults << QStringLiteral("page %1: \"%2\" is cut while its line leaves %3 pt unused")
                          .arg(number)
                          .arg(cut->text.trimmed())
                          .arg(unused, 0, 'f', 0);
    }
    return faults;
}

// What a reader would not accept on the pages of a report: values of a line
// that touch, an amount cut, shrunk or run into the next text, a text that
// runs past its place with no mark that it was cut.
QStringList pageFaults(const report::RenderedReport &rendered)
{
    static const QRegularExpression amount(QStringLiteral("\\d\\.\\d\\d"));
    static const QRegularExpression touching(QStringLiteral("\\d\\.\\d\\d[^\\s)%\\x{2026}]"));
    const QString cutMark(QChar(0x2026));
    report::TextMeasure measure;
    QStringList faults = crowdedTexts(rendered);
    for (qsizetype p = 0; p < rendered.pages.size(); ++p) {
        for (const report::PageItem &it : rendered.pages.at(p).items) {
            if (it.kind != report::PageItem::Text || it.text.trimmed().isEmpty())
                continue;
            const QString where = QStringLiteral("page %1: \"%2\" ").arg(p + 1).arg(it.text.trimmed());
            const bool isAmount = amount.match(it.text).hasMatch();
            if (isAmount && it.text.contains(cutMark))
                faults << where + QStringLiteral("is cut");
            if (isAmount && it.pointSize < 7)
                faults << where + QStringLiteral("prints at %1 pt").arg(it.pointSize, 0, 'f', 1);
            if (touching.match(it.text).hasMatch())
                faults << where + QStringLiteral("runs an amount into the next text");
            const qreal width = measure.width({it.fontFamily, it.bold}, it.pointSize, it.text.trimmed());
            if (!it.text.contains(QLatin1Char('\n')) && width > it.rect.width() + 0.5 && !it.text.contains(cutMark))
                faults << where
                        + QStringLiteral("needs %1 pt of its %2 and has no mark")
                              .arg(width, 0, 'f', 1)
                              .arg(it.rect.width(), 0, 'f', 1);
        }
        faults << cutWithRoom(rendered.pages.at(p), p + 1);
        // Monospaced lines are placed whole from the left margin.
        const qreal right = rendered.pageLayout.paintRect(QPageLayout::Point).right();
        for (const report::PageItem &it : rendered.pages.at(p).items)
            if (it.kind == report::PageItem::Text && it.monospace
                && it.rect.left() + measure.width({it.fontFamily, it.bold}, it.pointSize, it.text) > right + 0.01)
                faults << QStringLiteral("page %1: \"%2\" runs past the margin").arg(p + 1).arg(it.text.trimmed());
    }
    return faults;
}

// A club of a few dozen accounts, nine of them with eight-place balances
// and postings, and a checkbook of eight-place deposits and payments, with
// the report work database and a presenter that keeps each report shown.
class HeavyReports : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        m_locale = QString::fromLatin1(GetParam());
        QLocale::setDefault(m_locale == QLatin1String("C") ? QLocale::c()
                                                           : QLocale(QLocale::English, QLocale::UnitedStates));
        OpenReportClub(m_dir.path());
        if (HasFatalFailure())
            return;
        work = reports::gRptDB.get();
        club = gDataDB.get();
        gHistSinceDate = QDate(2025, 1, 1);
        reports::gReportPresenter = [this](const report::RenderedReport &r, const QString &) { shown.append(r); };
        fillClub();
        fillCheckbook();
    }

    void TearDown() override
    {
        gReportWordReader = nullptr;
        CloseReportClub();
        QLocale::setDefault(m_saved);
    }

    void fillClub()
    {
        for (int i = 0; i < Accounts; ++i) {
            const bool big = i < BigAccounts;
            QVariantMap f{{"acct_no", 1000000 + i},
                          {"primary_lastname", QStringLiteral("Worthington-Hawks%1").arg(i, 3, 10, QChar('0'))},
                          {"primary_firstname1", QStringLiteral("Maximiliane")},
                          {"primary_homephone", QStringLiteral("(555) 555-0100")},
                          {"primary_offphone", QStringLiteral("(555) 555-0199")},
                          {"primary_mailto", QStringLiteral("Maximiliane and Bartholomew Worthington")},
                          {"primary_address1", QStringLiteral("1234 Long Meadow Road, Apt 567")},
                          {"primary_city", QStringLiteral("Springfield")},
                          {"primary_state", QStringLiteral("IL")},
                          {"primary_zip", QStringLiteral("62701-1234")},
                          {"facility_abbr", QStringLiteral("MP")},
                          {"start_date", Day}};
            // The first account owes and holds in escrow the largest amount,
            // now and as of the day of the postings; the sums of what the
            // club is owed and holds stay within it.
            if (i == 0) {
                f["curbal_1"] = QVariant::fromValue(Widest);
                f["curbal_2"] = QVariant::fromValue(-Widest);
                f["prevbaldayone_1"] = QVariant::fromValue(Widest - Big);
                f["prevbaldayone_2"] = QVariant::fromValue(Big - Widest);
            }
            const qint32 family = qint32(InsertRow(*club, QStringLiteral("Family"), f));
            // Charges and credits that add up to 99,999,999.99 in each column.
            const Money smallCharge = Money::fromCents(4500);
            const Money charge = !big  ? smallCharge
                : i == BigAccounts - 1 ? Big - Money::fromCents(4500 * (Accounts - BigAccounts))
                                       : Big;
            post(family, "D", charge, {}, WidestDescription);
            post(family, "E", {}, charge, QStringLiteral("Entry fee escrow payment"));
            // The second account's history: charges and credits that add up to 99,999,999.99.
            if (i == 1)
                for (int k = 0; k < 2 * BigAccounts; ++k) {
                    const QVariantMap h{{"family_no", family},
                                        {"posting_date", QDate(2025, 6, 1 + k)},
                                        {"trans_abbr", "D"},
                                        {"trans_description", k % 2 ? "Season lease paid" : "Season lease"},
                                        {k % 2 ? "credit_amount" : "debit_amount", QVariant::fromValue(Big)}};
                    InsertRow(*club, QStringLiteral("History"), h);
                }
            // The first account's charge edited from and to eight places.
            if (i == 0)
                for (const char *oldNew : {"Old", "New"})
                    InsertRow(*club, QStringLiteral("TranEdit"),
                              {{"family_no", family},
                               {"old_new", oldNew},
                               {"posting_date", Day},
                               {"trans_abbr", "D"},
                               {"trans_description", WidestDescription},
                               {"debit_amount", QVariant::fromValue(oldNew[0] == 'O' ? -Widest : Widest)},
                               {"credit_amount", QVariant::fromValue(Money())},
                               {"edit_date", Day}});
            families.append(family);
        }
    }

    void post(qint32 family, const char *abbr, Money debit, Money credit, const QString &desc)
    {
        QVariantMap f{{"family_no", family},
                      {"posting_date", Day},
                      {"entered_date", Day},
                      {"trans_abbr", abbr},
                      {"trans_description", desc}};
        if (!debit.isZero())
            f["debit_amount"] = QVariant::fromValue(debit);
        if (!credit.isZero())
            f["credit_amount"] = QVariant::fromValue(credit);
        InsertRow(*club, QStringLiteral("Transaction"), f);
    }

    // Deposits and payments of eight places: nine deposits, eight payments
    // and a transfer as large, so that the totals reach 99,999,999.99 and
    // the transfers' total is negative.
    void fillCheckbook()
    {
        club->execute("DELETE FROM ChkAccount");
        club->execute("DELETE FROM ChkCategories");
        club->execute("INSERT INTO ChkCategories (cat_ptr, cat_desc, income_expense) VALUES "
                      "(11, 'Swim Meet Entries', 'I'), (13, 'Pool Lane Rentals', 'X')");
        club->execute("DELETE FROM ChkSubCategories");
        club->execute("INSERT INTO ChkSubCategories (sub_ptr, sub_desc) VALUES (21, 'Office Management')");
        gReportWordReader = [](const QString &column) {
            return column == QLatin1String("l_other") ? QStringLiteral("Other") : QString();
        };
        checking = checkbook::CreateAccount(*club, QStringLiteral("Operating Account"), QStringLiteral("B"),
                                            QDate(2026, 1, 1), Money());
        const qint32 savings =
            checkbook::CreateAccount(*club, QStringLiteral("Savings"), QStringLiteral("B"), QDate(2026, 1, 1), Money());
        gLoadInvSubArray(*club);
        auto save = [&](int day, const QString &payee, bool payment, qint32 cat, qint32 sub) {
            checkbook::TransInput in;
            in.acctNo = checking;
            in.date = QDate(2026, 2, day);
            in.payee = payee;
            // Notes and payees as long as their fields, beside short ones.
            in.note = day % 2 ? QStringLiteral("Invoice 2026-%1").arg(day, 4, 10, QChar('0'))
                              : QStringLiteral("Spring invitational lane rental %1").arg(day, 2, 10, QChar('0'));
            in.checkNumberText = payment ? QString::number(10000000 + day) : QString();
            in.paymentText = payment ? QStringLiteral("11111111.11") : QStringLiteral("0.00");
            in.depositText = payment ? QStringLiteral("0.00") : QStringLiteral("11111111.11");
            checkbook::gNewChkSplitArray(in.splits);
            checkbook::setSplitRow(in.splits, 1, cat, sub, Big);
            checkbook::SaveTrans(*club, in, true);
        };
        for (int d = 1; d <= 9; ++d)
            save(d, QStringLiteral("Springfield Swimming Association"), false, 11, d % 2 ? 21 : 0);
        for (int d = 11; d <= 18; ++d)
            save(d,
                 d % 2 ? QStringLiteral("Springfield Park District Aquatics")
                       : QStringLiteral("Northwest Regional Aquatics Center"),
                 true, 13, 0);
        save(20, QStringLiteral("Transfer to savings"), true, -savings, 0);
    }

    // The report just shown: its faults, its pages kept as pictures; it
    // prints the largest amount. Gives its text.
    QString look(const QString &name)
    {
        EXPECT_FALSE(shown.isEmpty()) << name.toStdString() << " was not shown";
        if (shown.isEmpty())
            return {};
        const report::RenderedReport rendered = shown.takeLast();
        writeShots(rendered, shotsFolder(m_locale), QStringLiteral("heavy-") + name, 8);
        const QStringList faults = pageFaults(rendered);
        EXPECT_TRUE(faults.isEmpty()) << name.toStdString() << " under " << m_locale.toStdString() << ":\n  "
                                      << faults.join(QStringLiteral("\n  ")).toStdString();
        const QString text = pageText(rendered);
        EXPECT_TRUE(text.contains(QLatin1String("99,999,999.99")))
            << name.toStdString() << " does not print 99,999,999.99";
        return text;
    }

    void runLayout(const QString &layout, const QString &title, QString teamLine, bool phones = false,
                   int lastPayment = 0)
    {
        reports::gSetReportParameters(title, QStringLiteral(" "), teamLine, {}, {}, {}, false, phones, lastPayment,
                                      false, false);
        reports::RunReport({.layoutPath = reports::ReportLayoutPath(layout)});
    }

    QString m_locale;
    QLocale m_saved;
    TempDir m_dir;
    db::Database *club = nullptr;
    db::Database *work = nullptr;
    QList<qint32> families;
    qint32 checking = 0;
    QList<report::RenderedReport> shown;
};

TEST_P(HeavyReports, DailyReportAndAccountReportsKeepEightPlaceAmountsWholeAndApart)
{
    reports::DailyReportRequest daily;
    daily.from = daily.to = Day;
    daily.newAccounts = daily.editedPostings = true;
    // As the dialog prints it: the lines written into the work table as they are made.
    const reports::DailyReport titles = reports::DailyReportTitles(daily, Day);
    ASSERT_TRUE(reports::FillDailyReport(*club, *work, daily));
    reports::RunReport({.kind = reports::ReportKind::PlainLines,
                        .title = titles.title,
                        .linesWritten = true,
                        .teamLine = titles.heading,
                        .landscape = true});
    // Each posting, edit and new account under its whole account number (seven digits as typed).
    const QString dailyText = look(QStringLiteral("daily"));
    for (int i = 0; i < Accounts; ++i)
        EXPECT_EQ(dailyText.count(QRegularExpression(QStringLiteral("(^|\\s)%1 ").arg(1000000 + i))), i == 0 ? 5 : 3)
            << 1000000 + i;

    financial::BalancesChoice balances;
    balances.lastPayment = balances.agingDays = true;
    financial::BalancesReport b = financial::BuildAccountBalances(*club, *work, balances, Day);
    runLayout(b.layout, b.title, b.teamLine, true, b.lastPaymentOption);
    look(QStringLiteral("balances"));
    balances.customDate = true;
    balances.asOfDate = Day;
    balances.lastPayment = false;
    b = financial::BuildAccountBalances(*club, *work, balances, QDate(2026, 3, 20));
    // Without the phones, whose room the names then take.
    runLayout(b.layout, b.title, b.teamLine, false);
    look(QStringLiteral("balances-as-of"));

    financial::TransListChoice list;
    list.from = list.to = Day;
    for (const auto sort : {financial::TransListChoice::ByName, financial::TransListChoice::ByCategory}) {
        list.sort = sort;
        financial::FillTransactionList(*club, *work, list);
        runLayout(financial::TransactionListLayout(list), financial::TransactionListTitle(list),
                  financial::TransactionListCaption(list));
        look(QStringLiteral("transactions-%1").arg(int(sort)));
    }
}

TEST_P(HeavyReports, StatementsAndHistoryKeepEightPlaceAmountsWholeAndApart)
{
    const InvoiceRunResult run =
        CreateInvoiceStatements(*club, *work, families.mid(0, BigAccounts + 1), InvoiceRestrictions{}, 0);
    ASSERT_EQ(run.built.size(), BigAccounts + 1);
    QString teamLine;
    reports::gSetReportParameters(QStringLiteral(" "), QStringLiteral(" "), teamLine, {}, {}, {}, false, false, 0,
                                  false, false);
    reports::RunReport(
        {.layoutPath = reports::ReportLayoutPath(QStringLiteral("ZTInvoiceMultiple")), .invoiceLineOrder = 0});
    look(QStringLiteral("statements"));

    for (const qint16 order : {0, 1}) {
        gHistSortOrder = order;
        ASSERT_TRUE(BuildAccountReport(*club, *work, families.at(1), kStatementHistory));
        runLayout(order == 1 ? QStringLiteral("ZTTranHistoryByDate") : QStringLiteral("ZTTranHistory"),
                  QStringLiteral("History Transactions"), {});
        look(QStringLiteral("history-%1").arg(order));
    }
}

TEST_P(HeavyReports, CheckbookTransactionListAndSummaryKeepEightPlaceTotalsWholeAndApart)
{
    checkbook::ChkReportChoice c;
    c.acctNo = checking;
    c.acctName = QStringLiteral("Operating Account");
    c.from = QDate(2026, 1, 1);
    c.to = QDate(2026, 12, 31);
    const QString range = QStringLiteral("1/1/2026 to 12/31/2026");
    checkbook::WriteTransactionRows(*work, checkbook::BuildTransactionList(*club, c));
    runLayout(QStringLiteral("ZTChkTransactions"), QStringLiteral("Transaction List - Operating Account"), range);
    look(QStringLiteral("chk-transactions"));

    checkbook::WriteSummaryLines(*work, checkbook::BuildSummary(*club, c));
    runLayout(QStringLiteral("ZTChkSummary"), QStringLiteral("Summary - Operating Account"), range);
    look(QStringLiteral("chk-summary"));
}

// Texts of `page` that hold part of `text` broken inside a word: a part
// that starts or ends inside one of its words (not at a blank, not after a hyphen).
QStringList brokenParts(const report::Page &page, const QString &text)
{
    QStringList broken;
    for (const QString &printed : page.texts()) {
        const QString t = printed.trimmed();
        const qsizetype at = t.size() >= 4 ? text.indexOf(t) : -1;
        if (at < 0)
            continue;
        const qsizetype end = at + t.size();
        const bool startsWord = at == 0 || text.at(at - 1) == QLatin1Char(' ') || text.at(at - 1) == QLatin1Char('-');
        const bool endsWord = end == text.size() || text.at(end) == QLatin1Char(' ') || t.endsWith(QLatin1Char('-'));
        if (!startsWord || !endsWord)
            broken << t;
    }
    return broken;
}

TEST_P(HeavyReports, AnAccountRunOnToTheNextPageSaysSoAndPrintsItsBalancesOnce)
{
    // Its balance (4,660.00), from 3,960.00 at its start and 70 postings of
    // 100.00 charged and 80.00 paid in turn; after the other accounts by
    // name, with a name of a double word wider than its column's line and a
    // home phone as long as its field beside no office phone.
    const QString name = QStringLiteral("Cornelius Montgomery-Hawkesworthington");
    const QVariant balance = QVariant::fromValue(Money::fromCents(466000));
    const QVariant start = QVariant::fromValue(Money::fromCents(396000));
    const qint32 family = qint32(InsertRow(*club, QStringLiteral("Family"),
                                           {{"acct_no", 1234567},
                                            {"primary_lastname", QStringLiteral("Worthington-Smythe")},
                                            {"primary_firstname1", QStringLiteral("Cornelius")},
                                            {"primary_mailto", name},
                                            {"primary_homephone", QStringLiteral("(503) 555-0199 x1234")},
                                            {"facility_abbr", QStringLiteral("MP")},
                                            {"start_date", Day},
                                            {"curbal_1", balance},
                                            {"prevbaldayone_1", start}}));
    for (int k = 0; k < 70; ++k)
        post(family, "D", k % 2 ? Money() : Money::fromCents(10000), k % 2 ? Money::fromCents(8000) : Money(),
             WidestDescription);
    for (const bool asOf : {false, true}) {
        SCOPED_TRACE(asOf ? "as of a day" : "now");
        financial::BalancesChoice choice;
        choice.customDate = asOf;
        choice.asOfDate = Day;
        const financial::BalancesReport b =
            financial::BuildAccountBalances(*club, *work, choice, asOf ? QDate(2026, 3, 20) : Day);
        runLayout(b.layout, b.title, b.teamLine, true);
        ASSERT_FALSE(shown.isEmpty());
        const report::RenderedReport rendered = shown.last();
        look(asOf ? QStringLiteral("balances-run-on-as-of") : QStringLiteral("balances-run-on"));
        QList<qsizetype> pages; // those that print the account
        for (qsizetype p = 0; p < rendered.pages.size(); ++p)
            if (rendered.pages[p].texts().contains(QStringLiteral("1234567")))
                pages << p;
        ASSERT_GE(pages.size(), 2);
        // Its first page shows its balance (in its category and as its
        // total), the pages it runs on to say it continues and show none.
        for (const qsizetype p : pages) {
            const QStringList texts = rendered.pages[p].texts();
            const bool first = p == pages.first();
            EXPECT_EQ(texts.count(QStringLiteral("4,660.00")), first ? 2 : 0) << "page " << p + 1;
            // The texts beside its number.
            QStringList heading;
            const auto number = std::find_if(rendered.pages[p].items.begin(), rendered.pages[p].items.end(),
                                             [](const report::PageItem &it) { return it.text == "1234567"; });
            for (const report::PageItem &it : rendered.pages[p].items)
                if (it.kind == report::PageItem::Text && qAbs(it.rect.top() - number->rect.top()) < 1)
                    heading << it.text;
            EXPECT_EQ(heading.contains(QStringLiteral("(continued)")), !first)
                << "page " << p + 1 << ": " << heading.join('|').toStdString();
            EXPECT_TRUE(brokenParts(rendered.pages[p], name).isEmpty())
                << "page " << p + 1 << ": " << brokenParts(rendered.pages[p], name).join('|').toStdString();
            EXPECT_TRUE(texts.contains(WidestDescription)) << "page " << p + 1;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, HeavyReports, ::testing::Values("C", "en_US"),
                         [](const ::testing::TestParamInfo<const char *> &locale) {
                             return std::string(locale.param);
                         });

} // namespace

} // namespace zt::test
