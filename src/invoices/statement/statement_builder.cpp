/*
 * Writes an account's statement into two report tables: an account row with contact, balances and
 * pay-to lines, and line rows copied from its postings. gAddReportInvoiceAccount seeks the
 * account, copies and sums its postings in one walk, has FillAccountRow write the account row,
 * then writes the lines; gFillReportInvoiceAccount writes the account row alone. FillAccountRow
 * hands the amounts due found by FillMoney to FillPayment. These functions share and move the
 * cursors of StatementTables, so the order of reading and writing matters. The mode and the global
 * as-of switch decide which stages run.
 */
#include "invoices/statement/statement_builder.h"

#include "core/club_options.h"
#include "core/error_guard.h"
#include "core/lookups.h"
#include "core/name_text.h"
#include "core/workstation_options.h"
#include "invoices/statement/report_texts.h"
#include "languages/translation_db.h"
#include "platform/db/case_fold.h"
#include "platform/db/table_cursor.h"

#include <algorithm>

namespace zt {

namespace {

using db::SeekOp;
using db::TableCursor;

// Field names are literals: a QStringLiteral costs no allocation, and the
// builder names some hundred fields per account.
#define F(name) QStringLiteral(name)

// The numbered fields of the account row, by category (1 to 7) or athlete
// (1 to 7).
enum Numbered {
    kPrevBal,
    kCurBal,
    kPrevBalDayOne,
    kTotCharges,
    kTotCredits,
    kBalDue,
    kAthName,
    kAthBirth,
    // Stands last so that its value is the number of kinds, which sizes the name table in FieldN.
    kNumberedKinds
};

// The names are built once, on the first call, and handed out by reference afterwards. The
// prefixes must stay in the order of the Numbered enum, since the kind is the index:
// FieldN(kCurBal, 3) gives "curbal_3". Slot 0 stays an empty string, and n must be 1 to 7.
const QString &FieldN(Numbered kind, int n)
{
    static const auto names = [] {
        const char *const prefixes[kNumberedKinds] = {"prevbal_",    "curbal_", "prevbaldayone_", "totcharges_",
                                                      "totcredits_", "baldue_", "athname_",       "athbirth_"};
        std::array<std::array<QString, 8>, kNumberedKinds> table;
        for (int k = 0; k < kNumberedKinds; ++k)
            for (int i = 1; i < 8; ++i)
                table[size_t(k)][size_t(i)] = QString::fromLatin1(prefixes[k]) + QString::number(i);
        return table;
    }();
    return names[size_t(kind)][size_t(n)];
}

// A phrase of the current report language; the English text when the
// language row has no such phrase (no language loaded).
QString Phrase(const char *name, const char *english)
{
    const QVariant v = lang::gPhrasesRS.value(QString::fromLatin1(name));
    return v.isValid() && !v.isNull() ? v.toString() : QString::fromLatin1(english);
}

QVariant Amount(Money m)
{
    return QVariant::fromValue(m);
}

// The row test comes first so that no field is read once a walk has run past the last record.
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
    // With an indent of 4 and a width of 40, a text of 38 characters keeps its first 36.
    return (QString(count, u' ') + text).left(width);
}

void FigureAllCategoryTotals(std::array<Money, 6> &charges, std::array<Money, 6> &credits, TableCursor &transactions,
                             qint32 familyNo);

// The charges and credits of categories 1 to 5 (index 0 unused), when the
// caller summed them already in its own walk over the account's lines.
struct CategoryTotals
{
    std::array<Money, 6> charges{};
    std::array<Money, 6> credits{};
};

// The money stage of the row: per category balances, charges, credits and
// amounts due, the totals, the two checks and the escrow request. Returns the
// two amount-due totals through `due1` and `due2`.
void FillMoney(ErrorGuard &guard, qint32 familyNo, StatementTables &t, int mode, const AsOfBalances &asOf,
               const CategoryTotals *known, Money &due1, Money &due2)
{
    TableCursor &fam = t.family;
    TableCursor &row = t.accountRows;
    Money prevTotal;
    Money curTotal;
    due1 = Money();
    due2 = Money();
    // Written once before the categories are read, so that the row starts with zero totals, and
    // again after each category with the running sums.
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
    // In as-of mode the balances come from the caller's figures, not from Family. Only curbal_1 to
    // curbal_5 are filled; the totals and both amounts due stay at the zeros written above. For
    // the escrow balance list only credits are shown, so 25 becomes 0 and -25 stays.
    if (gBalAsOfMode) {
        guard.step([&] {
            for (int n = 1; n <= 5; ++n) {
                Money v = asOf[size_t(n)];
                if (mode == kStatementEscrowBalances && v >= Money())
                    v = Money();
                row.setValue(FieldN(kCurBal, n), Amount(v));
            }
        });
        return;
    }
    for (int n = 1; n <= 5 && !guard.abandoned(); ++n) {
        QString abbr;
        Money cur;
        Money due;
        // All six amounts are zeroed first because the steps below skip some of them: a zero
        // previous or day-one balance is not written, and the history report writes no charges or
        // credits.
        guard.step([&] {
            abbr = GetInvoiceAbbr(n);
            for (const Numbered kind : {kPrevBal, kCurBal, kPrevBalDayOne, kTotCharges, kTotCredits, kBalDue})
                row.setValue(FieldN(kind, n), Amount(Money()));
        });
        guard.step([&] {
            const Money prev = fam.money(FieldN(kPrevBal, n));
            if (prev != Money())
                row.setValue(FieldN(kPrevBal, n), Amount(prev));
            // Added after the write, so a step that fails on reading or writing has not yet
            // counted the balance.
            prevTotal += prev;
        });
        // The escrow balance list keeps only credits as the current balance and asks for nothing.
        // In the other modes the balance is also the amount due, except that an escrow credit is
        // due as 0: balances of 100 and an escrow credit of -30 give a current total of 70 but 100
        // due. An ordinary credit of -30 does lower the amount due of its payee, to 70.
        guard.step([&] {
            const Money stored = fam.money(FieldN(kCurBal, n));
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
            row.setValue(FieldN(kCurBal, n), Amount(cur));
            row.setValue(FieldN(kBalDue, n), Amount(due));
            curTotal += cur;
            (IsSecondPayee(abbr) ? due2 : due1) += due;
        });
        // The history report opens with these starting balances: they are added to the line table
        // here, while the account row is still being filled, and gAddReportInvoiceAccount writes
        // the copied postings only afterwards.
        guard.step([&] {
            const Money dayOne = fam.money(FieldN(kPrevBalDayOne, n));
            if (dayOne == Money())
                return;
            row.setValue(FieldN(kPrevBalDayOne, n), Amount(dayOne));
            if (mode == kStatementHistory)
                AddStartingBalanceLine(t.lines, n, dayOne, fam);
        });
        // The deposit is asked for only when this category's balance is above the trigger, and a
        // trigger of 0 turns the request off. A credit balance is set against the deposit: with a
        // trigger of -50, a balance of -20 and a deposit of 100, the request is 80. It is added to
        // the payee of this category, on top of the category's own amount due.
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
        // The history report shows no charge and credit totals, so the walk over the lines is
        // spared there.
        if (mode != kStatementHistory) {
            guard.step([&] {
                // One walk over the account's lines gives the totals of all five categories.
                if (!totalsRead) {
                    if (known) {
                        charges = known->charges;
                        credits = known->credits;
                    } else {
                        FigureAllCategoryTotals(charges, credits, t.lineSource, familyNo);
                    }
                    // Set only once the totals are complete, so after a failed walk the next
                    // category tries again. FigureAllCategoryTotals clears both arrays first, so
                    // the second try counts nothing twice.
                    totalsRead = true;
                }
                row.setValue(FieldN(kTotCharges, n), Amount(charges[size_t(n)]));
                row.setValue(FieldN(kTotCredits, n), Amount(credits[size_t(n)]));
            });
        }
        guard.step(writeTotals);
    }
    // The balance list shows a net credit of the first payee as 0: category balances of 40 and -60
    // make -20, which becomes 0 here. FillPayment receives the changed figure as well. The second
    // payee's total is left as it is.
    if (mode == kStatementBalances && due1 < Money()) {
        due1 = Money();
        guard.step(writeTotals);
    }
}

// FigureCategoryTotals of rows 1 to 5 in one walk over the account's lines.
void FigureAllCategoryTotals(std::array<Money, 6> &charges, std::array<Money, 6> &credits, TableCursor &transactions,
                             qint32 familyNo)
{
    // The five codes are looked up once before the walk, not again for each line.
    QString abbrs[6];
    for (int n = 1; n <= 5; ++n)
        abbrs[n] = GetInvoiceAbbr(n);
    charges.fill(Money());
    credits.fill(Money());
    // The seek stops at the account's first line, and the loop ends at the first line of another
    // account. The cursor therefore needs an index that begins with family_no; in another order,
    // lines would be missed.
    if (!transactions.seek(SeekOp::GreaterOrEqual, {familyNo}))
        return;
    for (; BelongsTo(transactions, familyNo); transactions.moveNext()) {
        const QString abbr = transactions.text(F("trans_abbr"));
        // The search goes on after a match, so two categories with the same code both receive the
        // line, just as separate FigureCategoryTotals calls would give them.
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
            // The date is left unset when there is no payment, and also when the credits of the
            // last day cancel out to 0. Otherwise the age is counted up to today: a payment on 1
            // March seen on 31 March is 30 days old.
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
        // With 100 due to the first payee and 40 to the second, a club that uses two checks prints
        // both lines, and one that uses a single check prints only the first. If the first payee
        // is owed nothing, the second line carries the ordinary wording, as there is no other
        // check to tell it from.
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
    // All seven names are set to a blank first, so that the places without an athlete, or every
    // place when athletes are not shown, still hold a value.
    guard.step([&] {
        for (int k = 1; k <= 7; ++k)
            row.setValue(FieldN(kAthName, k), QStringLiteral(" "));
    });
    if (!gInvShowAthletes)
        return;
    // Only active athletes take a place, and the places are filled without gaps. The row has
    // seven, so an eighth active athlete ends the walk and is not printed. The athlete cursor must
    // be ordered by family_no for the loop to find them all.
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
            // Trimming again before the last name is added removes the blank left by a missing
            // initial, so "Ann" and "Lee" give "Ann Lee" with one blank.
            name = TrimBlanks(name) + u' ' + TrimBlanks(ProperCaseName(ath.text(F("last_name"))));
            const QString group = ath.text(F("group_abbr"));
            // Filled out to 55 characters; the work field holds the widest
            // name and group description whole.
            if (gInvShowAthleteGroups && !TrimBlanks(group).isEmpty())
                name = (name + QStringLiteral(" / ") + GetGroupDesc(group, 0)).leftJustified(55, u' ');
            row.setValue(FieldN(kAthName, k), name);
            const QVariant birth = ath.value(F("birth_date"));
            if (birth.isValid() && !birth.isNull())
                row.setValue(FieldN(kAthBirth, k), ath.date(F("birth_date")));
        }
    });
}

} // namespace

// The comma appears only when both city and state are filled: "Austin", "TX" and "78701" give
// "Austin, TX 78701", and without a state "Austin 78701". Emptiness is tested without trimming, so
// callers pass trimmed parts, as FillAccountRow does. Of the name case preferences only capitals
// applies here.
QString gCityStateZip(const QString &city, const QString &state, const QString &zip)
{
    QString text = city;
    if (!city.isEmpty() && !state.isEmpty())
        text = city + QStringLiteral(", ") + state;
    else if (city.isEmpty())
        text = state;
    if (!zip.isEmpty())
        text += u' ' + zip;
    return gAthPunct1 ? db::upperCase(text) : text;
}

// Adds one finished line dated with the account's start date. `family` must stand on the account,
// and `lines` must not have another record under way. Amounts are stored without a sign, in the
// column that tells their direction: 40 goes into debit_amount as 40, and -40 into credit_amount
// as 40. FillMoney leaves out zero balances before calling.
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

// Walks all the account's lines for a single category, so calling it for each of the five would
// read them five times; FigureAllCategoryTotals does that in one walk. Both results are 0 when the
// account has no lines, and the cursor is left past the account's lines.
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

// Collects the credits of both cursors, finds the latest posting day and adds up what was credited
// on it. Credits of 50 and 30 on 3 May, one from each cursor, and 20 on 1 May give 80 and 3 May.
// Without any payment `amount` is 0 and `date` keeps what the caller had in it, so test the amount
// before using the date.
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
            // A credit without a valid date cannot be placed in time and is passed over.
            if (credit != Money() && day.isValid())
                payments.append({day, credit});
        }
    };
    gather(transactions, SeekOp::GreaterOrEqual);
    gather(history, SeekOp::Equal);
    if (payments.isEmpty())
        return true;
    // Only the day of the found entry is used, so it does not matter which of several payments on
    // that day is returned.
    const auto latest = std::max_element(payments.begin(), payments.end(),
                                         [](const Payment &a, const Payment &b) { return a.day < b.day; });
    date = latest->day;
    for (const Payment &p : payments)
        if (p.day == date)
            amount += p.credit;
    return true;
}

// The key is 48 characters: 20 for each name and 8 for the number. The fixed widths keep one part
// from running into the next, and padding the number on the left makes 42 sort before 100, which
// plain text order would not. Of a number longer than 8 digits the last 8 are kept, so 1234567890
// gives 34567890.
QString StatementSortKey(const QString &lastName, const QString &firstName, qint64 acctNo)
{
    QString acct = QString::number(acctNo);
    acct = acct.size() > 8 ? acct.right(8) : acct.rightJustified(8, u' ');
    return db::upperCase(lastName.leftJustified(20, u' ', true) + firstName.leftJustified(20, u' ', true) + acct);
}

namespace {

// Fills and stores one account row in stages, each under the same guard. `t.family` must already
// stand on the account, as nothing here seeks it. Once the user abandons, the half-filled row is
// cancelled instead of stored. `known` carries category totals already summed by the caller; with
// null, FillMoney reads the lines itself when it needs them.
void FillAccountRow(qint32 familyNo, StatementTables &t, int mode, const AsOfBalances &asOf,
                    const CategoryTotals *known)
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
    // The same choice of billing contact as in gAccountName; the two must agree, or lists and
    // statements would name different people.
    guard.step([&] {
        secondary = fam.boolean(F("use_secondaryforbilling"))
            && (!TrimBlanks(fam.text(F("sec_mailto"))).isEmpty() || !TrimBlanks(fam.text(F("sec_lastname"))).isEmpty());
    });
    if (guard.abandoned())
        return leave();
    // The field of the billing contact's block: the primary or the secondary one.
    auto field = [&](const QString &primary, const QString &second) { return fam.text(secondary ? second : primary); };
// Joins the prefix and the name at compile time, so the argument must be a string literal. It
// needs `field` in scope and is undefined again after this function.
#define CONTACT(name) field(F("primary_" name), F("sec_" name))

    guard.step([&] {
        const QString mailTo = CONTACT("mailto");
        QString name;
        if (!TrimBlanks(mailTo).isEmpty()) {
            name = gApplyNameCase(mailTo);
        } else {
            const QString last = CONTACT("lastname");
            // The secondary contact is given no second last name, so it always takes the shared
            // form below.
            const QString last2 = secondary ? QString() : fam.text(F("primary_lastname2"));
            if (TrimBlanks(last2).isEmpty() || db::sameApartFromCase(TrimBlanks(last2), TrimBlanks(last))) {
                name = JoinFirstNames(gApplyNameCase(CONTACT("firstname1")), gApplyNameCase(CONTACT("firstname2")))
                    + u' ' + gApplyNameCase(last);
            } else {
                name = ProperCaseName(CONTACT("firstname1")) + u' ' + ProperCaseName(last) + QStringLiteral(" & ")
                    + ProperCaseName(CONTACT("firstname2")) + u' ' + ProperCaseName(last2);
            }
            // Only a name built from the fields is cut to 40; a Mail To name is passed on at its
            // full length.
            name = name.left(40);
        }
        row.setValue(F("mail_to"), name);
    });
    guard.step([&] {
        row.setValue(F("address_1"), CONTACT("address1"));
        row.setValue(F("address_2"), CONTACT("address2"));
        row.setValue(
            F("city_statezip"),
            gCityStateZip(TrimBlanks(CONTACT("city")), TrimBlanks(CONTACT("state")), TrimBlanks(CONTACT("zip"))));
    });
    guard.step([&] {
        QString mail = CONTACT("email");
        // The flag prefers the second address even when the first is filled. Without the flag, the
        // second serves only when the first is blank.
        const bool useSecond = fam.boolean(secondary ? F("usesecmother_email") : F("useprimarymother_email"));
        if (TrimBlanks(mail).isEmpty() || useSecond)
            mail = CONTACT("emailp2");
        row.setValue(F("e_mail"), mail);
    });
    guard.step([&] {
        row.setValue(F("home_phone"), gCleanPhone(CONTACT("homephone")));
        row.setValue(F("off_phone"), gCleanPhone(CONTACT("offphone")));
        row.setValue(F("fax_phone"), gCleanPhone(CONTACT("faxphone")));
    });
    // The key uses the billing contact's name fields, not the text in mail_to, so a Mail To such
    // as "The Smith Family" is still sorted under the last name.
    guard.step([&] {
        row.setValue(F("sort_field"),
                     StatementSortKey(CONTACT("lastname"), CONTACT("firstname1"), fam.int64(F("acct_no"))));
    });
    guard.step([&] {
        const QString facility = fam.text(F("facility_abbr"));
        row.setValue(F("facility_abbr"), facility);
        row.setValue(F("facility_name"), GetFacilityName(facility));
        row.setValue(F("ReturnAddress_Name"), GetFacilityReturnName(facility));
    });
    // Reads back what the steps above stored in the row, so it must come after them. Each field is
    // cut to a width of its own. The indent is global and stays in force for the next account
    // until it is changed.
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
        // An empty date in Family is left unset in the row.
        for (const QString &name : {F("closeout_date"), F("invoice_date")}) {
            const QVariant v = fam.value(name);
            if (v.isValid() && !v.isNull())
                row.setValue(name, fam.date(name));
        }
        row.setValue(F("reference_no"), fam.text(F("reference_no")));
    });
    if (guard.abandoned())
        return leave();

    Money due1;
    Money due2;
    // The money stage comes first because the pay-to lines depend on its two amounts due. As-of
    // mode has no amounts due, so the payment stage, athletes included, is left out there.
    FillMoney(guard, familyNo, t, mode, asOf, known, due1, due2);
    if (!gBalAsOfMode && !guard.abandoned())
        FillPayment(guard, familyNo, t, mode, due1, due2);
    if (guard.abandoned())
        return leave();
    guard.step([&] { row.update(); });
    // After a successful update nothing is being edited and this does nothing; if the update
    // failed, it drops the pending row so that the next account can start a new one.
    leave();
}

#undef CONTACT

// One posting line of the account, as the statement copies it.
struct LineCopy
{
    // The date and the two amounts stay as the values read from the field, so that an empty one is
    // not turned into a zero or a made-up date on the way to the statement.
    QVariant postingDate;
    QString abbr;
    QString ownDesc; // the History line's own category text (mode 2)
    QString description;
    QVariant debit;
    QVariant credit;
};

} // namespace

// Writes the account row only, without the line rows of its postings. The caller must have placed
// `t.family` on the account.
void gFillReportInvoiceAccount(qint32 familyNo, StatementTables &t, int mode, const AsOfBalances &asOf)
{
    FillAccountRow(familyNo, t, mode, asOf, nullptr);
}

// False covers both an account that is not in Family and a run abandoned after an error; the
// result alone does not tell them apart. For a missing account nothing is written.
bool gAddReportInvoiceAccount(qint32 familyNo, StatementTables &t, int mode, const AsOfBalances &asOf)
{
    ErrorGuard guard(QStringLiteral("basReport.gAddReportInvoiceAccount"));
    bool found = false;
    guard.step([&] { found = t.family.seek(SeekOp::Equal, {familyNo}); });
    if (guard.abandoned() || !found)
        return false;

    // One walk over the account's lines: they are kept for the statement and,
    // outside the history report, summed by category for the account row,
    // which is written before them.
    TableCursor &src = t.lineSource;
    TableCursor &lines = t.lines;
    bool any = false;
    // The list keeps its room from one account to the next: grown anew for
    // each account of a run, it took fresh heap pages every time, and the
    // page faults of that cost more than the rest of the walk on a busy
    // machine. Its lines go when the statement is written, and an unusually
    // large room with them. A statement begun while another is still being
    // written (from an error message's event loop) has a list of its own.
    static thread_local QList<LineCopy> kept;
    static thread_local bool keptInUse = false;
    QList<LineCopy> own;
    // Gives the list back on every way out of the function, early returns included. Only the call
    // that took the shared list clears it and frees the flag.
    struct KeptList
    {
        QList<LineCopy> &list;
        bool owner;
        ~KeptList()
        {
            if (!owner)
                return;
            constexpr qsizetype kKeptRoom = 4096;
            list.clear();
            if (list.capacity() > kKeptRoom)
                list.squeeze();
            keptInUse = false;
        }
    } keptList{keptInUse ? own : kept, !keptInUse};
    // Set after keptList has read the old value. A nested call finds it true, works on its own
    // list and is no owner, so the flag stays set until the outer call ends.
    keptInUse = true;
    QList<LineCopy> &copies = keptList.list;
    CategoryTotals totals;
    // These are the cases in which FillMoney asks for the totals: the history report skips them,
    // and as-of mode returns before reaching them.
    const bool sum = mode != kStatementHistory && !gBalAsOfMode;
    QString abbrs[6];
    if (sum)
        for (int n = 1; n <= 5; ++n)
            abbrs[n] = GetInvoiceAbbr(n);
    // The fields of the walk and of the line rows, looked up once.
    struct
    {
        int familyNo, date, abbr, ownDesc, description, debit, credit;
    } in{}, out{};
    // The -1 means that the field was not looked up. The category text of a source line is read
    // only in history mode, and only there is its index set.
    guard.step([&] {
        in = {src.fieldIndex(F("family_no")),         src.fieldIndex(F("posting_date")),
              src.fieldIndex(F("trans_abbr")),        -1,
              src.fieldIndex(F("trans_description")), src.fieldIndex(F("debit_amount")),
              src.fieldIndex(F("credit_amount"))};
        if (mode == kStatementHistory)
            in.ownDesc = src.fieldIndex(F("trans_abbrdesc"));
        out = {lines.fieldIndex(F("family_no")),         lines.fieldIndex(F("posting_date")),
               lines.fieldIndex(F("trans_abbr")),        lines.fieldIndex(F("trans_abbrdesc")),
               lines.fieldIndex(F("trans_description")), lines.fieldIndex(F("debit_amount")),
               lines.fieldIndex(F("credit_amount"))};
    });
    // Everything gathered is reset at the start of the step, so running it again cannot keep or
    // count a line twice.
    guard.step([&] {
        any = false;
        copies.clear();
        totals = CategoryTotals();
        if (!src.seek(SeekOp::GreaterOrEqual, {familyNo}))
            return;
        for (; src.hasRow() && src.int64(in.familyNo) == familyNo; src.moveNext()) {
            // Set before the date cut below, so it tells whether the account has lines at all, not
            // whether one was kept.
            any = true;
            const QString abbr = src.text(in.abbr);
            if (sum) {
                for (int n = 1; n <= 5; ++n) {
                    if (abbr != abbrs[n])
                        continue;
                    totals.charges[size_t(n)] += src.money(in.debit);
                    totals.credits[size_t(n)] += src.money(in.credit);
                }
            }
            // A line dated on the since date itself is kept: with 1 June, one of 31 May is dropped
            // and one of 1 June stays. Lines without a valid date are kept too, and so is
            // everything when no since date is set.
            if (mode == kStatementHistory && gHistSinceDate.isValid() && src.date(in.date).isValid()
                && gHistSinceDate > src.date(in.date))
                continue;
            copies.append({src.value(in.date), abbr, mode == kStatementHistory ? src.text(in.ownDesc) : QString(),
                           src.text(in.description), src.value(in.debit), src.value(in.credit)});
        }
    });
    if (guard.abandoned())
        return false;
    // The walk must be finished by now: for the balance lists, FigureLastPaymentAmount moves the
    // same source cursor while the account row is filled. The lines below are therefore written
    // from the copies.
    guard.step([&] { FillAccountRow(familyNo, t, mode, asOf, sum ? &totals : nullptr); });

    const bool withDesc = mode == kStatementInvoice || mode == kStatementHistory;
    // An account without postings still gets one line, dated today with zero amounts, so that its
    // statement has something to print.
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
        // Drops the line if the step failed between addNew and update, so the cursor is free for
        // the next account.
        if (lines.isEditing())
            lines.cancelUpdate();
        return !guard.abandoned();
    }
    // The lines come by category more often than not: the description of the
    // category before is kept.
    QString descAbbr;
    QString desc;
    auto invoiceDesc = [&](const QString &abbr) -> const QString & {
        // The null test forces a lookup for the first line, even when its code is empty and so
        // equals the initial descAbbr.
        if (desc.isNull() || abbr != descAbbr) {
            descAbbr = abbr;
            desc = GetInvoiceDesc(abbr);
        }
        return desc;
    };
    for (const LineCopy &line : copies) {
        if (guard.abandoned())
            break;
        guard.step([&] {
            // A line that failed half-way is still being edited when the next one starts; it is
            // cancelled here so that its values do not end up in the new record.
            if (lines.isEditing())
                lines.cancelUpdate();
            lines.addNew();
            lines.setValue(out.familyNo, familyNo);
            lines.setValue(out.date, line.postingDate);
            lines.setValue(out.abbr, line.abbr);
            // An invoice takes the category text from the current list. A history line keeps the
            // text stored with it and falls back on the list only when that is blank. The other
            // modes leave the field unset.
            if (mode == kStatementInvoice)
                lines.setValue(out.ownDesc, invoiceDesc(line.abbr));
            else if (mode == kStatementHistory)
                lines.setValue(out.ownDesc, TrimBlanks(line.ownDesc).isEmpty() ? invoiceDesc(line.abbr) : line.ownDesc);
            lines.setValue(out.description, line.description);
            lines.setValue(out.debit, line.debit);
            lines.setValue(out.credit, line.credit);
            lines.update();
        });
    }
    // Does for the last line what the start of the loop does for the ones before it.
    if (lines.isEditing())
        lines.cancelUpdate();
    return !guard.abandoned();
}

} // namespace zt
