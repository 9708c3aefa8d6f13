#include "invoices/statement/statement_builder.h"

#include "core/error_guard.h"
#include "core/globals.h"
#include "core/lookups.h"
#include "core/name_text.h"
#include "invoices/statement/report_texts.h"
#include "languages/translation_db.h"
#include "platform/db/table_cursor.h"

#include <algorithm>

namespace zt {

namespace {

using db::SeekOp;
using db::TableCursor;

QString F(const char *name)
{
    return QString::fromLatin1(name);
}

QString FieldN(const char *prefix, int n)
{
    return QString::fromLatin1(prefix) + QString::number(n);
}

// A phrase of the current report language; the English text when the
// language row has no such phrase (no language loaded).
QString Phrase(const char *name, const char *english)
{
    const QVariant v = lang::gPhrasesRS.value(F(name));
    return v.isValid() && !v.isNull() ? v.toString() : F(english);
}

QVariant Amount(Money m)
{
    return QVariant::fromValue(m);
}

bool BelongsTo(const TableCursor &cursor, qint32 familyNo)
{
    return cursor.hasRow() && cursor.int64(F("family_no")) == familyNo;
}

bool IsSecondPayee(const QString &abbr)
{
    return !gSecondPayToAbbr.isEmpty() && gSecondPayToAbbr.contains(abbr);
}

// `count` blanks before `text`, cut to the field's width so that a large
// indent cannot make the row too wide to store.
QString Indented(const QString &text, int count, int width)
{
    return (QString(count, u' ') + text).left(width);
}

void FigureAllCategoryTotals(std::array<Money, 6> &charges, std::array<Money, 6> &credits, TableCursor &transactions,
                             qint32 familyNo);

// The money stage of the row: per category balances, charges, credits and
// amounts due, the totals, the two checks and the escrow request. Returns the
// two amount-due totals through `due1` and `due2`.
void FillMoney(ErrorGuard &guard, qint32 familyNo, StatementTables &t, int mode, const AsOfBalances &asOf, Money &due1,
               Money &due2)
{
    TableCursor &fam = t.family;
    TableCursor &row = t.accountRows;
    Money prevTotal;
    Money curTotal;
    due1 = Money();
    due2 = Money();
    auto writeTotals = [&] {
        row.setValue(F("prevbal_total"), Amount(prevTotal));
        row.setValue(F("curbal_total"), Amount(curTotal));
        row.setValue(F("finalbaldue_total"), Amount(due1));
        row.setValue(F("finalbaldue_2ndCktotal"), Amount(due2));
    };
    guard.step(writeTotals);
    std::array<Money, 6> charges{};
    std::array<Money, 6> credits{};
    bool totalsRead = false;
    if (gBalAsOfMode) {
        guard.step([&] {
            for (int n = 1; n <= 5; ++n) {
                Money v = asOf[size_t(n)];
                if (mode == kStatementEscrowBalances && v >= Money())
                    v = Money();
                row.setValue(FieldN("curbal_", n), Amount(v));
            }
        });
        return;
    }
    for (int n = 1; n <= 5 && !guard.abandoned(); ++n) {
        QString abbr;
        Money cur;
        Money due;
        guard.step([&] {
            abbr = GetInvoiceAbbr(n);
            for (const char *prefix :
                 {"prevbal_", "curbal_", "prevbaldayone_", "totcharges_", "totcredits_", "baldue_"})
                row.setValue(FieldN(prefix, n), Amount(Money()));
        });
        guard.step([&] {
            const Money prev = fam.money(FieldN("prevbal_", n));
            if (prev != Money())
                row.setValue(FieldN("prevbal_", n), Amount(prev));
            prevTotal += prev;
        });
        guard.step([&] {
            const Money stored = fam.money(FieldN("curbal_", n));
            if (mode == kStatementEscrowBalances) {
                if (stored < Money())
                    cur = stored;
            } else if (stored != Money()) {
                cur = stored;
                due = stored;
                // An escrow credit is never set off against other categories.
                if (IsEscrowInvoiceRow(n) && due < Money())
                    due = Money();
            }
            row.setValue(FieldN("curbal_", n), Amount(cur));
            row.setValue(FieldN("baldue_", n), Amount(due));
            curTotal += cur;
            (IsSecondPayee(abbr) ? due2 : due1) += due;
        });
        guard.step([&] {
            const Money dayOne = fam.money(FieldN("prevbaldayone_", n));
            if (dayOne == Money())
                return;
            row.setValue(FieldN("prevbaldayone_", n), Amount(dayOne));
            if (mode == kStatementHistory)
                AddStartingBalanceLine(t.lines, n, dayOne, fam);
        });
        if (n == gEntryFeeEscrowRow && mode != kStatementEscrowBalances) {
            guard.step([&] {
                Money escrow;
                const Money deposit = fam.money(F("entryfee_escrow"));
                if (cur > gEntryFeeTrigger && gEntryFeeTrigger != Money() && deposit > Money()) {
                    escrow = cur >= Money() ? deposit : deposit + cur;
                    (IsSecondPayee(abbr) ? due2 : due1) += escrow;
                }
                row.setValue(F("escrow_amount"), Amount(escrow));
            });
        }
        if (mode != kStatementHistory) {
            guard.step([&] {
                // One walk over the account's lines gives the totals of all five categories.
                if (!totalsRead) {
                    FigureAllCategoryTotals(charges, credits, t.lineSource, familyNo);
                    totalsRead = true;
                }
                row.setValue(FieldN("totcharges_", n), Amount(charges[size_t(n)]));
                row.setValue(FieldN("totcredits_", n), Amount(credits[size_t(n)]));
            });
        }
        guard.step(writeTotals);
    }
    if (mode == kStatementBalances && due1 < Money()) {
        due1 = Money();
        guard.step(writeTotals);
    }
}

// FigureCategoryTotals of rows 1 to 5 in one walk over the account's lines.
void FigureAllCategoryTotals(std::array<Money, 6> &charges, std::array<Money, 6> &credits, TableCursor &transactions,
                             qint32 familyNo)
{
    QString abbrs[6];
    for (int n = 1; n <= 5; ++n)
        abbrs[n] = GetInvoiceAbbr(n);
    charges.fill(Money());
    credits.fill(Money());
    if (!transactions.seek(SeekOp::GreaterOrEqual, {familyNo}))
        return;
    for (; BelongsTo(transactions, familyNo); transactions.moveNext()) {
        const QString abbr = transactions.text(F("trans_abbr"));
        for (int n = 1; n <= 5; ++n) {
            if (abbr != abbrs[n])
                continue;
            charges[size_t(n)] += transactions.money(F("debit_amount"));
            credits[size_t(n)] += transactions.money(F("credit_amount"));
        }
    }
}

QString PayLine(const QString &phrase, const QString &payTo)
{
    return phrase + QStringLiteral(":   ") + TrimBlanks(payTo);
}

// Last payment (balance lists), pay-to lines and athlete lines.
void FillPayment(ErrorGuard &guard, qint32 familyNo, StatementTables &t, int mode, Money due1, Money due2)
{
    TableCursor &fam = t.family;
    TableCursor &row = t.accountRows;
    if (mode == kStatementBalances || mode == kStatementEscrowBalances) {
        guard.step([&] {
            Money amount;
            QDate date;
            FigureLastPaymentAmount(amount, date, t.lineSource, t.secondLines, familyNo);
            row.setValue(F("lastpayment_amount"), Amount(amount));
            row.setValue(F("lastpayment_agingdays"), 0);
            if (amount != Money()) {
                row.setValue(F("lastpayment_date"), date);
                row.setValue(F("lastpayment_agingdays"), date.daysTo(QDate::currentDate()));
            }
        });
    }
    guard.step([&] {
        row.setValue(F("PayCheckTo_1"), QStringLiteral(" "));
        row.setValue(F("PayCheckTo_2"), QStringLiteral(" "));
        QString payTo1;
        QString payTo2;
        GetFacilityPayTo(fam.text(F("facility_abbr")), payTo1, payTo2);
        const QString make = Phrase("l_MakeCheckPayableTo", "Make Check Payable To");
        const bool second = gTwoInvoicePayTo && due2 > Money();
        const bool first = due1 > Money();
        if (second && first) {
            row.setValue(F("PayCheckTo_1"), PayLine(make, payTo1));
            row.setValue(F("PayCheckTo_2"),
                         PayLine(Phrase("l_Make2ndCheckPayableTo", "Make 2nd Check Payable To"), payTo2));
        } else if (second) {
            row.setValue(F("PayCheckTo_2"), PayLine(make, payTo2));
        } else if (first || due2 > Money()) {
            // Money due on the second check while the club asks for one check
            // only is still money due: it goes to the first payee.
            row.setValue(F("PayCheckTo_1"), PayLine(make, payTo1));
        } else {
            row.setValue(F("PayCheckTo_1"), Phrase("l_NoPaymentDue", "No Payment Due"));
        }
    });
    guard.step([&] {
        for (int k = 1; k <= 7; ++k)
            row.setValue(FieldN("athname_", k), QStringLiteral(" "));
    });
    if (!gInvShowAthletes)
        return;
    guard.step([&] {
        TableCursor &ath = t.athletes;
        if (!ath.seek(SeekOp::GreaterOrEqual, {familyNo}))
            return;
        int k = 0;
        for (; ath.hasRow() && ath.int64(F("family_no")) == familyNo; ath.moveNext()) {
            if (ath.boolean(F("is_inactive")))
                continue;
            if (k == 7)
                break;
            ++k;
            QString name =
                TrimBlanks(ProperCaseName(ath.text(F("first_name")))) + u' ' + TrimBlanks(ath.text(F("initial")));
            name = TrimBlanks(name) + u' ' + TrimBlanks(ProperCaseName(ath.text(F("last_name"))));
            const QString group = ath.text(F("group_abbr"));
            if (gInvShowAthleteGroups && !TrimBlanks(group).isEmpty())
                name = (name + QStringLiteral(" / ") + GetGroupDesc(group, 0) + QString(55, u' ')).left(55);
            row.setValue(FieldN("athname_", k), name.left(55));
            const QVariant birth = ath.value(F("birth_date"));
            if (birth.isValid() && !birth.isNull())
                row.setValue(FieldN("athbirth_", k), ath.date(F("birth_date")));
        }
    });
}

} // namespace

QString gCityStateZip(const QString &city, const QString &state, const QString &zip)
{
    QString text = city;
    if (!city.isEmpty() && !state.isEmpty())
        text = city + QStringLiteral(", ") + state;
    else if (city.isEmpty())
        text = state;
    if (!zip.isEmpty())
        text += u' ' + zip;
    return gAthPunct1 ? text.toUpper() : text;
}

void AddStartingBalanceLine(TableCursor &lines, int row, Money amount, TableCursor &family)
{
    lines.addNew();
    lines.setValue(F("family_no"), family.int64(F("family_no")));
    lines.setValue(F("posting_date"), family.value(F("start_date")));
    const QString abbr = GetInvoiceAbbr(row);
    lines.setValue(F("trans_abbr"), abbr);
    lines.setValue(F("trans_abbrdesc"), GetInvoiceDesc(abbr));
    lines.setValue(F("trans_description"), Phrase("l_StartingBalance", "Starting Balance"));
    if (amount > Money())
        lines.setValue(F("debit_amount"), Amount(amount));
    else
        lines.setValue(F("credit_amount"), Amount(-amount));
    lines.update();
}

void FigureCategoryTotals(int row, Money &charges, Money &credits, TableCursor &transactions, qint32 familyNo)
{
    const QString abbr = GetInvoiceAbbr(row);
    charges = Money();
    credits = Money();
    if (!transactions.seek(SeekOp::GreaterOrEqual, {familyNo}))
        return;
    for (; BelongsTo(transactions, familyNo); transactions.moveNext()) {
        if (transactions.text(F("trans_abbr")) != abbr)
            continue;
        charges += transactions.money(F("debit_amount"));
        credits += transactions.money(F("credit_amount"));
    }
}

bool FigureLastPaymentAmount(Money &amount, QDate &date, TableCursor &transactions, TableCursor &history,
                             qint32 familyNo)
{
    amount = Money();
    struct Payment
    {
        QDate day;
        Money credit;
    };
    QList<Payment> payments;
    auto gather = [&](TableCursor &cursor, SeekOp op) {
        if (!cursor.seek(op, {familyNo}))
            return;
        for (; BelongsTo(cursor, familyNo); cursor.moveNext()) {
            const Money credit = cursor.money(F("credit_amount"));
            const QDate day = cursor.date(F("posting_date"));
            if (credit != Money() && day.isValid())
                payments.append({day, credit});
        }
    };
    gather(transactions, SeekOp::GreaterOrEqual);
    gather(history, SeekOp::Equal);
    if (payments.isEmpty())
        return true;
    const auto latest = std::max_element(payments.begin(), payments.end(),
                                         [](const Payment &a, const Payment &b) { return a.day < b.day; });
    date = latest->day;
    for (const Payment &p : payments)
        if (p.day == date)
            amount += p.credit;
    return true;
}

void gFillReportInvoiceAccount(qint32 familyNo, StatementTables &t, int mode, const AsOfBalances &asOf)
{
    ErrorGuard guard(QStringLiteral("basReport.gFillReportInvoiceAccount"));
    TableCursor &fam = t.family;
    TableCursor &row = t.accountRows;
    auto leave = [&] {
        if (row.isEditing())
            row.cancelUpdate();
    };

    guard.step([&] { row.addNew(); });
    guard.step([&] {
        row.setValue(F("family_no"), fam.int64(F("family_no")));
        row.setValue(F("acct_no"), QString::number(fam.int64(F("acct_no"))));
    });
    bool secondary = false;
    guard.step([&] {
        secondary = fam.boolean(F("use_secondaryforbilling"))
            && (!TrimBlanks(fam.text(F("sec_mailto"))).isEmpty() || !TrimBlanks(fam.text(F("sec_lastname"))).isEmpty());
    });
    if (guard.abandoned())
        return leave();
    const QString p = secondary ? F("sec_") : F("primary_");
    auto field = [&](const char *name) { return fam.text(p + F(name)); };

    guard.step([&] {
        const QString mailTo = field("mailto");
        QString name;
        if (!TrimBlanks(mailTo).isEmpty()) {
            name = gApplyNameCase(mailTo);
        } else {
            const QString last = field("lastname");
            const QString last2 = secondary ? QString() : fam.text(F("primary_lastname2"));
            if (TrimBlanks(last2).isEmpty() || TrimBlanks(last2).toUpper() == TrimBlanks(last).toUpper()) {
                name = JoinFirstNames(gApplyNameCase(field("firstname1")), gApplyNameCase(field("firstname2"))) + u' '
                    + gApplyNameCase(last);
            } else {
                name = ProperCaseName(field("firstname1")) + u' ' + ProperCaseName(last) + QStringLiteral(" & ")
                    + ProperCaseName(field("firstname2")) + u' ' + ProperCaseName(last2);
            }
            name = name.left(40);
        }
        row.setValue(F("mail_to"), name);
    });
    guard.step([&] {
        row.setValue(F("address_1"), field("address1"));
        row.setValue(F("address_2"), field("address2"));
        row.setValue(F("city_statezip"),
                     gCityStateZip(TrimBlanks(field("city")), TrimBlanks(field("state")), TrimBlanks(field("zip"))));
    });
    guard.step([&] {
        QString mail = field("email");
        const bool useSecond = fam.boolean(secondary ? F("usesecmother_email") : F("useprimarymother_email"));
        if (TrimBlanks(mail).isEmpty() || useSecond)
            mail = field("emailp2");
        row.setValue(F("e_mail"), mail);
    });
    guard.step([&] {
        row.setValue(F("home_phone"), gCleanPhone(field("homephone")));
        row.setValue(F("off_phone"), gCleanPhone(field("offphone")));
        row.setValue(F("fax_phone"), gCleanPhone(field("faxphone")));
    });
    guard.step([&] {
        QString acct = QString::number(fam.int64(F("acct_no")));
        acct = acct.size() > 8 ? acct.right(8) : acct.rightJustified(8, u' ');
        const QString key =
            field("lastname").leftJustified(20, u' ', true) + field("firstname1").leftJustified(20, u' ', true) + acct;
        row.setValue(F("sort_field"), key.toUpper());
    });
    guard.step([&] {
        const QString facility = fam.text(F("facility_abbr"));
        row.setValue(F("facility_abbr"), facility);
        row.setValue(F("facility_name"), GetFacilityName(facility));
        row.setValue(F("ReturnAddress_Name"), GetFacilityReturnName(facility));
    });
    guard.step([&] {
        const int indent = gStatementAddressIndent;
        if (indent <= 0)
            return;
        row.setValue(F("mail_to"), Indented(row.text(F("mail_to")), indent, 50));
        row.setValue(F("address_1"), Indented(row.text(F("address_1")), indent, 40));
        row.setValue(F("address_2"), Indented(row.text(F("address_2")), indent, 40));
        row.setValue(F("city_statezip"), Indented(row.text(F("city_statezip")), indent, 55));
        row.setValue(F("ReturnAddress_Name"), Indented(TrimBlanks(row.text(F("ReturnAddress_Name"))), indent, 40));
    });
    guard.step([&] {
        row.setValue(F("is_inactive"), fam.boolean(F("is_inactive")));
        row.setValue(F("entryfee_escrow"), Amount(fam.money(F("entryfee_escrow"))));
        for (const char *name : {"closeout_date", "invoice_date"}) {
            const QVariant v = fam.value(F(name));
            if (v.isValid() && !v.isNull())
                row.setValue(F(name), fam.date(F(name)));
        }
        row.setValue(F("reference_no"), fam.text(F("reference_no")));
    });
    if (guard.abandoned())
        return leave();

    Money due1;
    Money due2;
    FillMoney(guard, familyNo, t, mode, asOf, due1, due2);
    if (!gBalAsOfMode && !guard.abandoned())
        FillPayment(guard, familyNo, t, mode, due1, due2);
    if (guard.abandoned())
        return leave();
    guard.step([&] { row.update(); });
    leave();
}

bool gAddReportInvoiceAccount(qint32 familyNo, StatementTables &t, int mode, const AsOfBalances &asOf)
{
    ErrorGuard guard(QStringLiteral("basReport.gAddReportInvoiceAccount"));
    bool found = false;
    guard.step([&] { found = t.family.seek(SeekOp::Equal, {familyNo}); });
    if (guard.abandoned() || !found)
        return false;
    guard.step([&] { gFillReportInvoiceAccount(familyNo, t, mode, asOf); });

    TableCursor &src = t.lineSource;
    TableCursor &lines = t.lines;
    const bool withDesc = mode == kStatementInvoice || mode == kStatementHistory;
    bool any = false;
    guard.step([&] { any = src.seek(SeekOp::GreaterOrEqual, {familyNo}) && BelongsTo(src, familyNo); });
    if (guard.abandoned())
        return false;
    if (!any) {
        guard.step([&] {
            lines.addNew();
            lines.setValue(F("family_no"), familyNo);
            lines.setValue(F("posting_date"), QDate::currentDate());
            lines.setValue(F("trans_abbr"), QStringLiteral(" "));
            if (withDesc)
                lines.setValue(F("trans_abbrdesc"), QStringLiteral(" "));
            lines.setValue(F("trans_description"), Phrase("l_NoActivity", "No Activity"));
            lines.setValue(F("debit_amount"), Amount(Money()));
            lines.setValue(F("credit_amount"), Amount(Money()));
            lines.update();
        });
        if (lines.isEditing())
            lines.cancelUpdate();
        return !guard.abandoned();
    }
    while (!guard.abandoned() && BelongsTo(src, familyNo)) {
        guard.step([&] {
            if (mode == kStatementHistory && gHistSinceDate.isValid() && src.date(F("posting_date")).isValid()
                && gHistSinceDate > src.date(F("posting_date")))
                return;
            if (lines.isEditing())
                lines.cancelUpdate();
            lines.addNew();
            lines.setValue(F("family_no"), familyNo);
            lines.setValue(F("posting_date"), src.value(F("posting_date")));
            const QString abbr = src.text(F("trans_abbr"));
            lines.setValue(F("trans_abbr"), abbr);
            if (mode == kStatementInvoice) {
                lines.setValue(F("trans_abbrdesc"), GetInvoiceDesc(abbr));
            } else if (mode == kStatementHistory) {
                const QString own = src.text(F("trans_abbrdesc"));
                lines.setValue(F("trans_abbrdesc"), TrimBlanks(own).isEmpty() ? GetInvoiceDesc(abbr) : own);
            }
            lines.setValue(F("trans_description"), src.text(F("trans_description")));
            lines.setValue(F("debit_amount"), src.value(F("debit_amount")));
            lines.setValue(F("credit_amount"), src.value(F("credit_amount")));
            lines.update();
        });
        guard.step([&] { src.moveNext(); });
    }
    if (lines.isEditing())
        lines.cancelUpdate();
    return !guard.abandoned();
}

} // namespace zt
