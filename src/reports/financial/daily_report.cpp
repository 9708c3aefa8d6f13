#include "reports/financial/daily_report.h"

#include "core/date_text.h"
#include "core/lookups.h"
#include "core/money_text.h"
#include "invoices/statement/report_texts.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/table_cursor.h"
#include "reports/athlete_rows/report_text.h"
#include "reports/financial/report_words.h"

#include <QHash>

#include <algorithm>
#include <array>

namespace zt::reports {

namespace {

constexpr int kPlainLineLimit = 140; // what the plain report keeps of a line

QString blanks(int n)
{
    return QString(n, QLatin1Char(' '));
}

QString dashes(int n)
{
    return QString(n, QLatin1Char('-'));
}

// The text padded with blanks and cut to n characters.
QString left(const QString &x, int n)
{
    return (x + blanks(n)).left(n);
}

// The text right-aligned in n characters, keeping its last n.
QString right(const QString &x, int n)
{
    return (blanks(n) + x).right(n);
}

// A column heading: the word cut to n characters, trimmed and right-aligned.
QString word(const QString &text, int n)
{
    return right(text.left(n).trimmed(), n);
}

QString w(const char *column)
{
    return FinancialWord(QLatin1String(column));
}

QString phrase(const char *column)
{
    return FinancialPhrase(QLatin1String(column));
}

QString moneyText(Money m)
{
    return AddThousandsCommas(FormatMoney(m));
}

// The width of the account number column: the seven digits an account
// number is typed with, whole, so that no two accounts print alike.
constexpr int kAcctColumn = 7;

// The width of an amount column: the widest amount ("-99,999,999.99", a
// total of a large club) and two blanks that keep it apart from what stands
// before it.
constexpr int kAmountColumn = 16;

// An amount right-aligned in its column. A text wider than its column is
// kept whole and pushes the rest of the line to the right: a figure cut to
// its last digits would be read as another amount.
QString amount(Money m)
{
    return moneyText(m).rightJustified(kAmountColumn, QLatin1Char(' '));
}

// The dashes under an amount column, as wide as its widest amount.
QString amountDashes()
{
    return blanks(2) + dashes(kAmountColumn - 2);
}

QString dateText(const QDate &d)
{
    return FormatShortDate(d);
}

// The bound values of "col >= ? AND col < ?": the whole last day counts
// for fields that keep a time of day.
QVariantList rangeParams(const DailyReportRequest &r)
{
    return {r.from, r.to.addDays(1)};
}

QString facilityCondition(const DailyReportRequest &r, const QString &column, QVariantList &params)
{
    if (r.facility.isEmpty())
        return QString();
    params << r.facility;
    return QStringLiteral(" AND ") + column + QStringLiteral(" = ?");
}

class LineList
{
public:
    void add(const QString &text, bool bold, int lookAhead, const QString &sortKey = QStringLiteral(" "))
    {
        m_lines.push_back({{text, bold, lookAhead}, sortKey});
    }
    std::size_t size() const { return m_lines.size(); }
    DailyReportLine &line(std::size_t i) { return m_lines[i].line; }
    DailyReportLine &last() { return m_lines.back().line; }
    // Orders the lines from `first` on by their sort keys; equal keys keep their order.
    void sortFrom(std::size_t first)
    {
        std::stable_sort(m_lines.begin() + std::ptrdiff_t(first), m_lines.end(),
                         [](const Keyed &a, const Keyed &b) { return a.key < b.key; });
    }
    std::vector<DailyReportLine> lines() const
    {
        std::vector<DailyReportLine> out;
        out.reserve(m_lines.size());
        for (const Keyed &k : m_lines)
            out.push_back(k.line);
        return out;
    }

private:
    struct Keyed
    {
        DailyReportLine line;
        QString key;
    };
    std::vector<Keyed> m_lines;
};

// Account display names by family_no, as billing shows them, read once each.
class AccountNames
{
public:
    explicit AccountNames(db::Database &club) : m_family(club, QStringLiteral("Family"), QStringLiteral("familyno")) { }
    QString operator()(qint32 familyNo)
    {
        const auto it = m_names.constFind(familyNo);
        if (it != m_names.constEnd())
            return *it;
        QString name, key;
        if (m_family.seek(db::SeekOp::Equal, {familyNo}))
            gAccountName(m_family, name, key, true, true);
        if (name.trimmed().isEmpty())
            name = QStringLiteral("Unknown");
        m_names.insert(familyNo, name);
        return name;
    }

private:
    db::TableCursor m_family;
    QHash<qint32, QString> m_names;
};

struct CategoryTotals
{
    std::array<Money, 5> charges{}, credits{}, balanceDue{}, escrow{};
    Money otherCharges, otherCredits; // postings of no invoice category
    bool hasOther = false;
    Money chargesTotal() const
    {
        Money t = otherCharges;
        for (const Money &m : charges)
            t += m;
        return t;
    }
    Money creditsTotal() const
    {
        Money t = otherCredits;
        for (const Money &m : credits)
            t += m;
        return t;
    }
};

void addBalances(db::Database &club, const DailyReportRequest &r, CategoryTotals &totals)
{
    QVariantList params;
    const QString facility = facilityCondition(r, QStringLiteral("facility_abbr"), params);
    db::Statement st(club,
                     QStringLiteral("SELECT curbal_1, curbal_2, curbal_3, curbal_4, curbal_5 FROM family "
                                    "WHERE family_no <> 0")
                         + facility);
    st.bindAll(params);
    while (st.next())
        for (std::size_t k = 0; k < 5; ++k) {
            const Money balance = st.money(int(k));
            (balance > Money() ? totals.balanceDue[k] : totals.escrow[k]) += balance;
        }
}

// Lists the postings of one table entered in the range; gives how many.
int addEnteredPostings(db::Database &club, const QString &table, const DailyReportRequest &r, AccountNames &names,
                       LineList &list, CategoryTotals &totals, bool &headingDone)
{
    QVariantList params = rangeParams(r);
    const QString facility = facilityCondition(r, QStringLiteral("f.facility_abbr"), params);
    db::Statement st(club,
                     QStringLiteral("SELECT t.family_no, t.posting_date, t.trans_abbr, t.trans_description, "
                                    "t.debit_amount, t.credit_amount, f.acct_no, f.primary_lastname, "
                                    "f.primary_firstname1 FROM \"%1\" t INNER JOIN family f "
                                    "ON t.family_no = f.family_no "
                                    "WHERE t.entered_date >= ? AND t.entered_date < ?%2 "
                                    "ORDER BY f.primary_lastname, f.primary_firstname1, t.posting_date, "
                                    "t.trans_abbr")
                         .arg(table, facility));
    st.bindAll(params);
    int count = 0;
    while (st.next()) {
        if (!headingDone) {
            list.add(word(w("l_acctno"), kAcctColumn) + ' ' + left(w("l_name"), 24) + ' ' + left(w("l_date"), 11) + ' '
                         + left(w("l_category"), 15) + ' ' + left(w("l_description"), 38) + ' '
                         + word(w("l_charges"), kAmountColumn - 1) + word(w("l_credits"), kAmountColumn),
                     true, 2);
            list.add(dashes(kAcctColumn) + ' ' + dashes(24) + ' ' + dashes(11) + ' ' + dashes(15) + ' ' + dashes(38)
                         + amountDashes() + amountDashes() + ' ',
                     true, 0);
            headingDone = true;
        }
        ++count;
        const QDate posted = st.date(1);
        const QString code = st.text(2);
        const Money debit = st.money(4), credit = st.money(5);
        const QString text = right(st.text(6), kAcctColumn) + ' ' + left(names(qint32(st.int64(0))), 24) + ' '
            + left(dateText(posted), 11) + ' ' + left(GetInvoiceReportName(code), 15) + ' ' + left(st.text(3), 38)
            + amount(debit) + amount(credit);
        const QString key = left(st.text(7).toUpper(), 20) + left(st.text(8).toUpper(), 20)
            + (posted.isValid() ? posted.toString(QStringLiteral("yyyyMMdd")) : blanks(8)) + code;
        list.add(text, false, 1, key);
        const int k = GetInvoiceRow(code);
        if (k >= 1 && k <= 5) {
            totals.charges[std::size_t(k - 1)] += debit;
            totals.credits[std::size_t(k - 1)] += credit;
        } else {
            totals.otherCharges += debit;
            totals.otherCredits += credit;
            totals.hasOther = true;
        }
    }
    return count;
}

void addCategorySummary(LineList &list, const CategoryTotals &t)
{
    const QString margin = blanks(18);
    list.add(margin + word(w("l_charges"), kAmountColumn) + word(w("l_credits"), kAmountColumn) + blanks(2)
                 + left(w("l_category"), 21) + word(phrase("l_balancedue"), kAmountColumn)
                 + word(w("l_escrow"), kAmountColumn),
             true, 10);
    auto dashLine = [&](bool categoryDashes) {
        return margin + amountDashes() + amountDashes() + blanks(2) + (categoryDashes ? dashes(21) : blanks(21))
            + amountDashes() + amountDashes();
    };
    list.add(dashLine(true), true, 0);
    Money balanceDue, escrow;
    for (std::size_t i = 0; i < 5; ++i) {
        list.add(margin + amount(t.charges[i]) + amount(t.credits[i]) + blanks(2)
                     + left(GetInvoiceReportName(GetInvoiceAbbr(int(i) + 1)), 21) + amount(t.balanceDue[i])
                     + amount(t.escrow[i]),
                 false, 0);
        balanceDue += t.balanceDue[i];
        escrow += t.escrow[i];
    }
    if (t.hasOther)
        list.add(margin + amount(t.otherCharges) + amount(t.otherCredits) + blanks(2) + left(w("l_other"), 21), false,
                 0);
    list.add(dashLine(false), true, 0);
    list.add(margin + amount(t.chargesTotal()) + amount(t.creditsTotal()) + blanks(2) + blanks(21) + amount(balanceDue)
                 + amount(escrow),
             true, 0);
}

// The frame of an optional section: a blank line, then either the message
// or the title, its underline, a blank line, the column heading and its
// dashes before the rows. `rows` adds the rows' lines and gives how many
// rows there were; the first row's first line gets look-ahead 0, the
// title's 7 already holding it to the heading.
template <typename AddRows>
void addSection(LineList &list, const QString &title, const QString &emptyMessage, const QString &heading,
                const QString &columnDashes, AddRows addRows)
{
    list.add(QStringLiteral(" "), false, 0);
    const std::size_t start = list.size();
    list.add(title, true, 7);
    list.add(dashes(int(title.size())), true, 0);
    list.add(QStringLiteral(" "), false, 0);
    list.add(heading, true, 0);
    list.add(columnDashes, true, 0);
    const std::size_t firstRow = list.size();
    if (addRows() == 0) {
        // Nothing listed: the frame gives way to the message alone.
        LineList trimmed;
        for (std::size_t i = 0; i < start; ++i)
            trimmed.add(list.line(i).text, list.line(i).bold, list.line(i).lookAhead);
        list = trimmed;
        list.add(emptyMessage, true, 1);
        return;
    }
    list.line(firstRow).lookAhead = 0;
}

void addEditedPostings(db::Database &club, const DailyReportRequest &r, AccountNames &names, LineList &list)
{
    const QString heading = blanks(3) + ' ' + word(w("l_acctno"), kAcctColumn) + ' ' + left(w("l_name"), 24) + ' '
        + left(w("l_date"), 11) + ' ' + ' ' + ' ' + left(w("l_description"), 38) + word(w("l_charges"), kAmountColumn)
        + word(w("l_credits"), kAmountColumn) + ' ' + word(phrase("l_editdate"), 11);
    const QString columnDashes = dashes(3) + ' ' + dashes(kAcctColumn) + ' ' + dashes(24) + ' ' + dashes(11) + ' '
        + dashes(1) + ' ' + dashes(38) + amountDashes() + amountDashes() + ' ' + dashes(11);
    addSection(list, QStringLiteral("Modified Transactions"),
               QStringLiteral("> No Transactions modified during the period selected."), heading, columnDashes, [&] {
                   QVariantList params = rangeParams(r);
                   const QString facility = facilityCondition(r, QStringLiteral("f.facility_abbr"), params);
                   // In the order the editor wrote them: each "Old" row before its "New" row.
                   db::Statement st(club,
                                    QStringLiteral("SELECT e.family_no, e.old_new, e.posting_date, e.trans_abbr, "
                                                   "e.trans_description, e.debit_amount, e.credit_amount, "
                                                   "e.edit_date, f.acct_no FROM TranEdit e INNER JOIN family f "
                                                   "ON e.family_no = f.family_no "
                                                   "WHERE e.edit_date >= ? AND e.edit_date < ?")
                                        + facility + QStringLiteral(" ORDER BY e.rowid"));
                   st.bindAll(params);
                   int count = 0;
                   while (st.next()) {
                       const QString oldNew = st.text(1);
                       const QString code = st.isNull(3) ? QStringLiteral(" ") : st.text(3);
                       list.add(left(oldNew, 4) + right(st.text(8), kAcctColumn) + ' '
                                    + left(names(qint32(st.int64(0))), 24) + ' ' + left(dateText(st.date(2)), 11) + ' '
                                    + code + ' ' + left(st.text(4), 38) + amount(st.money(5)) + amount(st.money(6))
                                    + ' ' + left(dateText(st.date(7)), 11),
                                false, oldNew.toUpper() == QLatin1String("NEW") ? 0 : 2);
                       ++count;
                   }
                   return count;
               });
}

void addNewAccounts(db::Database &club, const DailyReportRequest &r, AccountNames &names, LineList &list)
{
    const QString heading = left(phrase("l_startdate"), 11) + blanks(5) + word(w("l_acctno"), kAcctColumn) + ' '
        + left(w("l_name"), 36) + ' ' + w("l_home") + QStringLiteral(", ") + w("l_office") + QStringLiteral(", ")
        + w("l_email");
    const QString columnDashes =
        dashes(11) + ' ' + dashes(3) + ' ' + dashes(kAcctColumn) + ' ' + dashes(36) + ' ' + dashes(50);
    addSection(list, QStringLiteral("New Accounts"), QStringLiteral("> No accounts added during the period selected."),
               heading, columnDashes, [&] {
                   QVariantList params = rangeParams(r);
                   const QString facility = facilityCondition(r, QStringLiteral("facility_abbr"), params);
                   db::Statement st(club,
                                    QStringLiteral("SELECT family_no, start_date, facility_abbr, acct_no, "
                                                   "primary_homephone, primary_offphone, primary_email, "
                                                   "primary_address1, primary_address2, primary_city, "
                                                   "primary_state, primary_zip FROM family "
                                                   "WHERE start_date >= ? AND start_date < ?")
                                        + facility + QStringLiteral(" ORDER BY primary_lastname, primary_firstname1"));
                   st.bindAll(params);
                   int count = 0;
                   const QString comma = QStringLiteral(", ");
                   while (st.next()) {
                       QString first = left(dateText(st.date(1)), 11) + ' ' + left(st.text(2), 3) + ' '
                           + right(st.text(3), kAcctColumn) + ' ' + left(names(qint32(st.int64(0))), 36) + ' '
                           + st.text(4).trimmed() + comma + st.text(5).trimmed() + comma + st.text(6).trimmed();
                       // A contact part past what the plain report prints goes on a line of its own.
                       QString rest;
                       if (first.size() > kPlainLineLimit) {
                           rest = blanks(60) + first.mid(kPlainLineLimit);
                           first.truncate(kPlainLineLimit);
                       }
                       list.add(first, false, rest.isEmpty() ? 2 : 3);
                       if (!rest.isEmpty())
                           list.add(rest, false, 0);
                       list.add(blanks(kAcctColumn + 16) + st.text(7).trimmed() + comma + st.text(8).trimmed() + comma
                                    + st.text(9).trimmed() + comma + st.text(10).trimmed() + comma
                                    + st.text(11).trimmed(),
                                false, 0);
                       ++count;
                   }
                   return count;
               });
}

void addNewAthletes(db::Database &club, const DailyReportRequest &r, LineList &list)
{
    const QString heading = left(phrase("l_startdate"), 11) + blanks(5) + left(w("l_group"), 8) + ' '
        + left(w("l_name"), 36) + ' ' + left(w("l_birthdate"), 11) + ' ' + w("l_id");
    const QString columnDashes =
        dashes(11) + ' ' + dashes(3) + ' ' + dashes(8) + ' ' + dashes(36) + ' ' + dashes(11) + ' ' + dashes(14);
    addSection(list, QStringLiteral("New Athletes"), QStringLiteral("> No athletes added during the period selected."),
               heading, columnDashes, [&] {
                   QVariantList params = rangeParams(r);
                   const QString facility = facilityCondition(r, QStringLiteral("facility_abbr"), params);
                   db::Statement st(club,
                                    QStringLiteral("SELECT begin_date, facility_abbr, group_abbr, "
                                                   "subgroup_abbr, last_name, first_name, Initial, "
                                                   "birth_date, reg_id FROM athletezt "
                                                   "WHERE begin_date >= ? AND begin_date < ?")
                                        + facility + QStringLiteral(" ORDER BY last_name, first_name"));
                   st.bindAll(params);
                   int count = 0;
                   while (st.next()) {
                       QString name = st.text(4).trimmed() + QStringLiteral(", ") + st.text(5).trimmed();
                       if (!st.text(6).trimmed().isEmpty())
                           name += ' ' + st.text(6).trimmed();
                       list.add(left(dateText(st.date(0)), 11) + ' ' + left(st.text(1), 3) + ' '
                                    + left(gSlashJoin(st.text(2).trimmed(), st.text(3).trimmed()), 8) + ' '
                                    + left(name, 36) + ' ' + left(dateText(st.date(7)), 11) + ' '
                                    + st.text(8).trimmed(),
                                false, 1);
                       ++count;
                   }
                   return count;
               });
}

} // namespace

QDate DailyReportDefaultDate(db::Database &club, const QDate &today)
{
    const QVariant last = club.scalar(QStringLiteral("SELECT entered_date FROM \"Transaction\" "
                                                     "WHERE entered_date IS NOT NULL "
                                                     "ORDER BY entered_date DESC, trans_abbr DESC LIMIT 1"));
    const QDate d = DateFromValue(last);
    return d.isValid() ? d : today;
}

QString DailyReportFault(const DailyReportRequest &request)
{
    if (!request.from.isValid() || !request.to.isValid())
        return QStringLiteral("Please enter a valid date.");
    if (request.to < request.from)
        return QStringLiteral("The Date Range has the end date earlier than the start date.");
    return QString();
}

DailyReport BuildDailyReport(db::Database &club, const DailyReportRequest &request, const QDate &today)
{
    DailyReport report;
    report.title = phrase("l_DailyReport") + QStringLiteral(" - ") + dateText(request.from) + QStringLiteral(" to ")
        + dateText(request.to);
    report.heading = phrase("l_DatePrinted") + QStringLiteral(" - ") + dateText(today);

    CategoryTotals totals;
    addBalances(club, request, totals);
    AccountNames names(club);
    LineList list;
    bool headingDone = false;
    int listed = addEnteredPostings(club, QStringLiteral("Transaction"), request, names, list, totals, headingDone);
    listed += addEnteredPostings(club, QStringLiteral("History"), request, names, list, totals, headingDone);
    if (listed == 0) {
        list.add(QStringLiteral("> No Transactions posted during the period selected."), true, 1);
    } else {
        // Open and closed-out postings interleave by name, posting date and category.
        list.sortFrom(2);
        list.last().lookAhead = 4;
        // The totals stand under the amount columns, after the account
        // number, name, date, category and description columns.
        const int before = kAcctColumn + 1 + 24 + 1 + 11 + 1 + 15 + 1 + 38;
        list.add(blanks(before) + amountDashes() + amountDashes(), true, 0);
        list.add(blanks(before) + amount(totals.chargesTotal()) + amount(totals.creditsTotal()) + ' ', true, 0);
    }
    list.add(QStringLiteral(" "), false, 0);
    addCategorySummary(list, totals);
    if (request.editedPostings)
        addEditedPostings(club, request, names, list);
    if (request.newAccounts)
        addNewAccounts(club, request, names, list);
    if (request.newAthletes)
        addNewAthletes(club, request, list);
    report.lines = list.lines();
    return report;
}

GridArray PlainReportLines(const std::vector<DailyReportLine> &lines)
{
    GridArray out;
    if (lines.empty())
        return out;
    out.redim(1, int(lines.size()), 0, 2);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out.setValue(int(i) + 1, 0, lines[i].text);
        out.setValue(int(i) + 1, 1, lines[i].bold);
        out.setValue(int(i) + 1, 2, lines[i].lookAhead);
    }
    return out;
}

} // namespace zt::reports
