#include "reports/financial/daily_report.h"

#include "core/date_text.h"
#include "core/lookups.h"
#include "core/money_text.h"
#include "invoices/statement/report_texts.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/table_cursor.h"
#include "platform/db/transaction.h"
#include "platform/progress/progress.h"
#include "platform/text/date_form.h"
#include "reports/athlete_rows/report_text.h"
#include "reports/financial/report_words.h"

#include <QHash>
#include <QLocale>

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

// An amount right-aligned in its column. A text as wide as its column or
// wider is kept whole behind a blank and pushes the rest of the line to the
// right: a figure cut to its last digits would be read as another amount.
QString amount(Money m)
{
    return AmountColumnText(moneyText(m), kAmountColumn);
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

// Dates of many lines in the program's short form, its format worked out once.
class DateTexts
{
public:
    QString operator()(const QDate &d) const { return d.isValid() ? m_locale.toString(d, m_format) : QString(); }

private:
    QLocale m_locale;
    QString m_format = ShortDateFormat(m_locale);
};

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

// The look-ahead of a line of a list's column heading: the plain report
// prints the heading again at the top of each page the list goes on to (up
// to the blank line after the list). The postings' heading keeps its dashes
// on its page with it.
constexpr int kHeading = -1;
constexpr int kHeadingKeep = 2;

// The user stopped the report through its progress display.
struct Stopped
{ };

// Hands the lines on as they are made, holding back only the last one, whose
// look-ahead may still change once the lines after it are known.
class LineOut
{
public:
    LineOut(const DailyReportSink &sink, const Progress &progress) : m_sink(sink), m_progress(progress) { }
    void add(const QString &text, bool bold, int lookAhead)
    {
        flush();
        m_held = {text, bold, lookAhead};
        m_holding = true;
    }
    // The line last added, not yet handed on.
    DailyReportLine &last() { return m_held; }
    void flush()
    {
        if (!m_holding)
            return;
        m_sink(m_held);
        m_holding = false;
        // The progress display is asked at the first line and every 1024th after it.
        if (m_count++ % 1024 == 0 && !m_progress.keepGoing())
            throw Stopped{};
    }

private:
    const DailyReportSink &m_sink;
    const Progress &m_progress;
    DailyReportLine m_held;
    bool m_holding = false;
    qint64 m_count = 0;
};

// Account display names by family_no, as billing shows them, each read once
// while it is kept. The postings come in name order, where only the accounts
// of one name interleave: at most kKept names are kept, all forgotten when
// that many are, so nothing grows with the club.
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
        if (m_names.size() >= kKept)
            m_names.clear();
        m_names.insert(familyNo, name);
        return name;
    }

private:
    static constexpr qsizetype kKept = 1024;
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

// The key the postings are listed by: the account's last and first names in
// capitals, each padded or cut to 20 characters, the posting date as
// yyyymmdd (blanks for none) and the category code.
QString postingOrder()
{
    const QString blanks20 = QStringLiteral("'%1'").arg(blanks(20));
    return QStringLiteral("substr(ucase(COALESCE(f.primary_lastname, '')) || %1, 1, 20) "
                          "|| substr(ucase(COALESCE(f.primary_firstname1, '')) || %1, 1, 20) "
                          "|| CASE WHEN typeof(p.posting_date) = 'text' THEN substr(p.posting_date, 1, 4) "
                          "|| substr(p.posting_date, 6, 2) || substr(p.posting_date, 9, 2) ELSE '        ' END "
                          "|| COALESCE(p.trans_abbr, '') COLLATE BINARY")
        .arg(blanks20);
}

// Lists the open and closed-out postings entered in the range, interleaved by
// name, posting date and category. Where those are alike, open postings come
// before closed-out ones, open ones in the order they were entered and
// closed-out ones in the order they were closed out. Gives how many.
qint64 addEnteredPostings(db::Database &club, const DailyReportRequest &r, AccountNames &names, LineOut &out,
                          CategoryTotals &totals)
{
    QVariantList params = rangeParams(r) + rangeParams(r);
    const QString facility = facilityCondition(r, QStringLiteral("f.facility_abbr"), params);
    const QString columns =
        QStringLiteral("rowid AS r, family_no, posting_date, trans_abbr, trans_description, debit_amount, "
                       "credit_amount FROM \"%1\" WHERE entered_date >= ? AND entered_date < ?");
    db::Statement st(
        club,
        QStringLiteral("SELECT p.family_no, p.posting_date, p.trans_abbr, p.trans_description, "
                       "p.debit_amount, p.credit_amount, f.acct_no FROM (SELECT 0 AS src, entered_date AS entered, ")
            + columns.arg(QStringLiteral("Transaction")) + QStringLiteral(" UNION ALL SELECT 1, NULL, ")
            + columns.arg(QStringLiteral("History"))
            + QStringLiteral(") p INNER JOIN family f ON p.family_no = f.family_no WHERE 1") + facility
            + QStringLiteral(" ORDER BY ") + postingOrder()
            + QStringLiteral(", p.src, f.primary_lastname, f.primary_firstname1, p.posting_date, "
                             "p.trans_abbr, p.entered, p.r"));
    st.bindAll(params);
    const DateTexts postingDate;
    qint64 count = 0;
    while (st.next()) {
        if (count == 0) {
            out.add(word(w("l_acctno"), kAcctColumn) + ' ' + left(w("l_name"), 24) + ' ' + left(w("l_date"), 11) + ' '
                        + left(w("l_category"), 15) + ' ' + left(w("l_description"), 38) + ' '
                        + word(w("l_charges"), kAmountColumn - 1) + word(w("l_credits"), kAmountColumn),
                    true, -kHeadingKeep);
            out.add(dashes(kAcctColumn) + ' ' + dashes(24) + ' ' + dashes(11) + ' ' + dashes(15) + ' ' + dashes(38)
                        + amountDashes() + amountDashes() + ' ',
                    true, kHeading);
        }
        ++count;
        const QString code = st.text(2);
        const Money debit = st.money(4), credit = st.money(5);
        out.add(right(st.text(6), kAcctColumn) + ' ' + left(names(qint32(st.int64(0))), 24) + ' '
                    + left(postingDate(st.date(1)), 11) + ' ' + left(GetInvoiceReportName(code), 15) + ' '
                    + left(st.text(3), 38) + amount(debit) + amount(credit),
                false, 1);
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

void addCategorySummary(LineOut &list, const CategoryTotals &t)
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

// An optional section: a blank line, then either the message or the title,
// its underline, a blank line, the column heading and its dashes before the
// rows. The frame is written with the first row's first line, which gets
// look-ahead 0, the title's 7 already holding it to the heading. The column
// heading prints again at the top of each page the rows go on to.
class Section
{
public:
    Section(LineOut &out, const QString &title, const QString &heading, const QString &columnDashes)
        : m_out(out), m_title(title), m_heading(heading), m_columnDashes(columnDashes)
    {
        m_out.add(QStringLiteral(" "), false, 0);
    }
    // A line of the rows.
    void add(const QString &text, bool bold, int lookAhead)
    {
        if (!m_started) {
            m_started = true;
            m_out.add(m_title, true, 7);
            m_out.add(dashes(int(m_title.size())), true, 0);
            m_out.add(QStringLiteral(" "), false, 0);
            m_out.add(m_heading, true, kHeading);
            m_out.add(m_columnDashes, true, kHeading);
            lookAhead = 0;
        }
        m_out.add(text, bold, lookAhead);
    }
    // Nothing listed: the message alone.
    void end(const QString &emptyMessage)
    {
        if (!m_started)
            m_out.add(emptyMessage, true, 1);
    }

private:
    LineOut &m_out;
    QString m_title, m_heading, m_columnDashes;
    bool m_started = false;
};

void addEditedPostings(db::Database &club, const DailyReportRequest &r, AccountNames &names, LineOut &out)
{
    const QString heading = blanks(3) + ' ' + word(w("l_acctno"), kAcctColumn) + ' ' + left(w("l_name"), 24) + ' '
        + left(w("l_date"), 11) + ' ' + ' ' + ' ' + left(w("l_description"), 38) + word(w("l_charges"), kAmountColumn)
        + word(w("l_credits"), kAmountColumn) + ' ' + word(phrase("l_editdate"), 11);
    const QString columnDashes = dashes(3) + ' ' + dashes(kAcctColumn) + ' ' + dashes(24) + ' ' + dashes(11) + ' '
        + dashes(1) + ' ' + dashes(38) + amountDashes() + amountDashes() + ' ' + dashes(11);
    Section section(out, QStringLiteral("Modified Transactions"), heading, columnDashes);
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
    while (st.next()) {
        const QString oldNew = st.text(1);
        const QString code = st.isNull(3) ? QStringLiteral(" ") : st.text(3);
        section.add(left(oldNew, 4) + right(st.text(8), kAcctColumn) + ' ' + left(names(qint32(st.int64(0))), 24) + ' '
                        + left(dateText(st.date(2)), 11) + ' ' + code + ' ' + left(st.text(4), 38) + amount(st.money(5))
                        + amount(st.money(6)) + ' ' + left(dateText(st.date(7)), 11),
                    false, oldNew.toUpper() == QLatin1String("NEW") ? 0 : 2);
    }
    section.end(QStringLiteral("> No Transactions modified during the period selected."));
}

void addNewAccounts(db::Database &club, const DailyReportRequest &r, AccountNames &names, LineOut &out)
{
    const QString heading = left(phrase("l_startdate"), 11) + blanks(5) + word(w("l_acctno"), kAcctColumn) + ' '
        + left(w("l_name"), 36) + ' ' + w("l_home") + QStringLiteral(", ") + w("l_office") + QStringLiteral(", ")
        + w("l_email");
    const QString columnDashes =
        dashes(11) + ' ' + dashes(3) + ' ' + dashes(kAcctColumn) + ' ' + dashes(36) + ' ' + dashes(50);
    Section section(out, QStringLiteral("New Accounts"), heading, columnDashes);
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
    const QString comma = QStringLiteral(", ");
    while (st.next()) {
        QString first = left(dateText(st.date(1)), 11) + ' ' + left(st.text(2), 3) + ' '
            + right(st.text(3), kAcctColumn) + ' ' + left(names(qint32(st.int64(0))), 36) + ' ' + st.text(4).trimmed()
            + comma + st.text(5).trimmed() + comma;
        // An e-mail address past what the plain report prints goes whole on
        // a line of its own.
        QString rest;
        const QString email = st.text(6).trimmed();
        if (first.size() + email.size() > kPlainLineLimit)
            rest = blanks(60) + email;
        else
            first += email;
        section.add(first, false, rest.isEmpty() ? 2 : 3);
        if (!rest.isEmpty())
            section.add(rest, false, 0);
        section.add(blanks(kAcctColumn + 16) + st.text(7).trimmed() + comma + st.text(8).trimmed() + comma
                        + st.text(9).trimmed() + comma + st.text(10).trimmed() + comma + st.text(11).trimmed(),
                    false, 0);
    }
    section.end(QStringLiteral("> No accounts added during the period selected."));
}

void addNewAthletes(db::Database &club, const DailyReportRequest &r, LineOut &out)
{
    // The name column holds a last and a first name of their stored widths
    // and the initial: "Last, First I".
    constexpr int nameColumn = 20 + 2 + 20 + 2;
    const QString heading = left(phrase("l_startdate"), 11) + blanks(5) + left(w("l_group"), 8) + ' '
        + left(w("l_name"), nameColumn) + ' ' + left(w("l_birthdate"), 11) + ' ' + w("l_id");
    const QString columnDashes =
        dashes(11) + ' ' + dashes(3) + ' ' + dashes(8) + ' ' + dashes(nameColumn) + ' ' + dashes(11) + ' ' + dashes(14);
    Section section(out, QStringLiteral("New Athletes"), heading, columnDashes);
    QVariantList params = rangeParams(r);
    const QString facility = facilityCondition(r, QStringLiteral("facility_abbr"), params);
    db::Statement st(club,
                     QStringLiteral("SELECT begin_date, facility_abbr, group_abbr, "
                                    "subgroup_abbr, last_name, first_name, Initial, "
                                    "birth_date, reg_id FROM athletezt "
                                    "WHERE begin_date >= ? AND begin_date < ?")
                         + facility + QStringLiteral(" ORDER BY last_name, first_name"));
    st.bindAll(params);
    while (st.next()) {
        QString name = st.text(4).trimmed() + QStringLiteral(", ") + st.text(5).trimmed();
        if (!st.text(6).trimmed().isEmpty())
            name += ' ' + st.text(6).trimmed();
        section.add(left(dateText(st.date(0)), 11) + ' ' + left(st.text(1), 3) + ' '
                        + left(gSlashJoin(st.text(2).trimmed(), st.text(3).trimmed()), 8) + ' ' + left(name, nameColumn)
                        + ' ' + left(dateText(st.date(7)), 11) + ' ' + st.text(8).trimmed(),
                    false, 1);
    }
    section.end(QStringLiteral("> No athletes added during the period selected."));
}

} // namespace

QDate DailyReportDefaultDate(db::Database &club, const QDate &today)
{
    // The posting entered last (among those of its day, the one with the
    // greatest category code, then the one added last) gives its posting date.
    const QVariant last =
        club.scalar(QStringLiteral("SELECT posting_date FROM \"Transaction\" "
                                   "ORDER BY entered_date DESC, trans_abbr DESC, rowid DESC LIMIT 1"));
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

DailyReport DailyReportTitles(const DailyReportRequest &request, const QDate &today)
{
    DailyReport report;
    report.title = phrase("l_DailyReport") + QStringLiteral(" - ") + dateText(request.from) + QStringLiteral(" to ")
        + dateText(request.to);
    report.heading = phrase("l_DatePrinted") + QStringLiteral(" - ") + dateText(today);
    return report;
}

bool MakeDailyReportLines(db::Database &club, const DailyReportRequest &request, const DailyReportSink &sink,
                          const Progress &progress)
{
    try {
        CategoryTotals totals;
        addBalances(club, request, totals);
        AccountNames names(club);
        LineOut out(sink, progress);
        if (addEnteredPostings(club, request, names, out, totals) == 0) {
            out.add(QStringLiteral("> No Transactions posted during the period selected."), true, 1);
        } else {
            out.last().lookAhead = 4;
            // The totals stand under the amount columns, after the account
            // number, name, date, category and description columns.
            const int before = kAcctColumn + 1 + 24 + 1 + 11 + 1 + 15 + 1 + 38;
            out.add(blanks(before) + amountDashes() + amountDashes(), true, 0);
            out.add(blanks(before) + amount(totals.chargesTotal()) + amount(totals.creditsTotal()) + ' ', true, 0);
        }
        out.add(QStringLiteral(" "), false, 0);
        addCategorySummary(out, totals);
        if (request.editedPostings)
            addEditedPostings(club, request, names, out);
        if (request.newAccounts)
            addNewAccounts(club, request, names, out);
        if (request.newAthletes)
            addNewAthletes(club, request, out);
        out.flush();
    } catch (const Stopped &) {
        return false;
    }
    return true;
}

DailyReport BuildDailyReport(db::Database &club, const DailyReportRequest &request, const QDate &today)
{
    DailyReport report = DailyReportTitles(request, today);
    MakeDailyReportLines(club, request, [&report](const DailyReportLine &line) { report.lines.push_back(line); });
    return report;
}

bool FillDailyReport(db::Database &club, db::Database &work, const DailyReportRequest &request,
                     const Progress &progress)
{
    db::Transaction tx(work);
    work.execute(QStringLiteral("DELETE FROM \"RPLAIN\""));
    db::Statement insert(
        work, QStringLiteral("INSERT INTO \"RPLAIN\" (\"text_line\", \"is_bold\", \"look_ahead\") VALUES (?, ?, ?)"));
    const bool done = MakeDailyReportLines(
        club, request,
        [&insert](const DailyReportLine &line) {
            insert.bind(1, line.text).bind(2, line.bold).bind(3, line.lookAhead);
            insert.execute();
        },
        progress);
    if (!done)
        return false; // the transaction rolls back: RPLAIN as it was
    tx.commit();
    return true;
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
