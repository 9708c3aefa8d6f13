/*
 * Builds the charge or credit lines of a billing run and posts them to the accounts.
 * BuildListQuery() turns the list's filters into one query, which CheckRun(), the progress count
 * and the builders share, so they work on the same rows. BuildRun() hands that query to the
 * builder for the run's style; the builder collects lines, which are then sorted into a grid.
 * PostRun() takes amounts, accounts and names from that grid without pricing again, so what was
 * built is what gets posted. CheckSelections() and CheckRun() belong before BuildRun(), because
 * the builders replace an unreadable amount with zero.
 */
#include "billing/billing_runs.h"

#include "billing/fee_pricing.h"
#include "core/account_helpers.h"
#include "core/amount_text.h"
#include "core/club_options.h"
#include "core/date_text.h"
#include "core/lookups.h"
#include "core/money_text.h"
#include "core/name_text.h"
#include "core/selection_grids.h"
#include "platform/db/case_fold.h"
#include "platform/db/database.h"
#include "platform/db/gone_reference_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "schema/reference_checks.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace zt::billing {

namespace {

int styleIndex(PostStyle s)
{
    return int(s);
}

// Names the control that should get the focus after a refusal: the control's base name, an
// underscore and the style's number. "txtAmount" with a style numbered 1 gives "txtAmount_1".
QString focusName(const char *control, PostStyle s)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(control)).arg(styleIndex(s));
}

QString textOf(const db::Statement &st, int column)
{
    const QString t = st.text(column);
    return t.isNull() ? QString() : t;
}

// The text padded with blanks or cut to `width`.
QString fixedLeft(const QString &text, int width)
{
    return (text + QString(width, u' ')).left(width);
}

// Three digits that fall as the age rises, so an ascending text sort puts the oldest first: age 12
// gives "987", age 5 gives "994", and age 0 gives "999", which comes last.
QString ageKey(int age)
{
    return (QStringLiteral("000") + QString::number(999 - age)).right(3);
}

// Age 0 also stands for a missing birth date (see ageOf), so no number is shown for it.
QString nameWithAge(const QString &name, int age)
{
    return age > 0 ? name + QStringLiteral("  ") + QString::number(age) : name;
}

QString forName(const QString &first, const QString &pref)
{
    return pref.trimmed().isEmpty() ? ProperCaseName(first.trimmed()) : ProperCaseName(pref.trimmed());
}

// A line under construction; turned into a grid row at the end.
struct Line
{
    // Indexed by the col:: constants. The numbers and the name below go to grid columns of their
    // own, so PostRun() can read the account without parsing text.
    QString cells[7];
    qint32 athNo = 0;
    qint32 familyNo = 0;
    QString forName;
};

// Sorts by the SortKey cell and copies the lines to grid rows counted from 1. The sort is stable,
// so lines with equal keys stay in the order they were built. A run without lines gives a grid
// whose last row is 0, the same form BuildRun() uses for a cancelled run.
GridArray toGrid(std::vector<Line> &lines)
{
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Line &a, const Line &b) { return a.cells[col::SortKey] < b.cells[col::SortKey]; });
    if (lines.empty())
        return GridArray(1, 0, 0, 9);
    GridArray g(1, int(lines.size()), 0, 9);
    int r = 1;
    for (const Line &l : lines) {
        for (int c = 0; c < 7; ++c)
            g.setValue(r, c, l.cells[c]);
        g.setValue(r, col::AthNo, l.athNo);
        g.setValue(r, col::FamilyNo, l.familyNo);
        g.setValue(r, col::ForName, l.forName);
        ++r;
    }
    return g;
}

// The two fee tables read once per run, keyed as the run looks them up:
// codes upper-cased and trimmed; a blank subgroup (the group's own row, or
// an athlete without a subgroup, or the Ignore choice) as the empty key.
struct FeeTables
{
    QHash<QString, std::array<Money, 5>> group;
    QHash<QString, std::array<Money, 5>> special;

    // The separator character keeps the two codes apart: group "A" with subgroup "BC" and group
    // "AB" with subgroup "C" would otherwise share a key.
    static QString groupKey(const QString &g, const QString &s)
    {
        return db::upperCase(g.trimmed()) + QChar(0x1f) + db::upperCase(s.trimmed());
    }

    void load(db::Database &dataDb)
    {
        // Both queries must have the same shape: two code columns, then the five fees from column
        // 2 on. That is why the special codes select an empty text as their second column. If two
        // rows come to the same key after trimming and upper-casing, the later one replaces the
        // earlier.
        const auto read = [&](const QString &sql, auto keyOf, auto &into) {
            db::Statement st(dataDb, sql);
            while (st.next()) {
                std::array<Money, 5> fees{};
                for (int k = 0; k < 5; ++k)
                    fees[k] = st.money(2 + k);
                into.insert(keyOf(st), UsableFees(fees));
            }
        };
        read(
            QStringLiteral("SELECT group_abbr, subgroup_abbr, std_1, std_2, std_3, std_4, std_5 FROM GroupPayCodes"),
            [](db::Statement &st) { return groupKey(textOf(st, 0), textOf(st, 1)); }, group);
        read(
            QStringLiteral("SELECT pay_code, '', std_1, std_2, std_3, std_4, std_5 FROM SpecialPayCodes"),
            [](db::Statement &st) { return db::upperCase(textOf(st, 0).trimmed()); }, special);
    }
};

// Each filter counts only when its switch is on, and an athlete has to pass both. With both
// switches off everyone passes.
bool passesGroups(const RunInputs &in, const QString &group, const QString &subgroup)
{
    if (in.selectedGroups && !IsGridRowSelected(in.groupSel, group))
        return false;
    if (in.selectedSubgroups && !IsGridRowSelected(in.subgroupSel, subgroup))
        return false;
    return true;
}

QString amountLineText(Money amount)
{
    const QString plain = PlainAmountText(amount);
    return plain + DecimalPadding(plain);
}

const char *kAthleteColumns = "ath_no, is_inactive, group_abbr, subgroup_abbr, last_name, first_name, initial, "
                              "pref_name, pay_code, birth_date, family_no";
// Positions of the columns in kAthleteColumns. Fields are read by position, so a column added,
// removed or moved there needs the same change here, or the builders read the wrong field.
enum AthCol {
    AAthNo,
    AInactive,
    AGroup,
    ASub,
    ALast,
    AFirst,
    AInitial,
    APref,
    APay,
    ABirth,
    AFamily
};

// Progress and cancel state of one walk over the list. BuildRun() sets the total, the builder
// calls step() once per list row, and BuildRun() looks at `cancelled` afterwards.
struct Walker
{
    db::Database &dataDb;
    const RunInputs &in;
    const Progress &progress;
    qint64 total = 0;
    qint64 done = 0;
    bool cancelled = false;

    bool step()
    {
        ++done;
        // Reports on each 64th row and on the last one: with 150 rows that is at 64, 128 and 150.
        // A cancel is therefore noticed at one of these rows, not at once.
        if ((done % 64 == 0 || done == total) && !progress.step(done, total))
            cancelled = true;
        return !cancelled;
    }
};

// The statement must select kAthleteColumns, since the birth date is read by its position there. A
// missing date gives 0.
int ageOf(const db::Statement &st, const QDateTime &now)
{
    if (st.isNull(ABirth))
        return 0;
    return AgeOnDate(QVariant(st.date(ABirth)), QVariant(now));
}

// Prices each ticked account as a whole. The passing athletes become lines with a zero amount and,
// side by side, entries in `ranked`; PriceAccount() then works out the charges of all of them
// together, and these are written back into the lines. Accounts whose charges exceed the maximum
// get one extra negative line.
void buildStandard(Walker &w, const ListQuery &q, const QDateTime &now, std::vector<Line> &lines)
{
    const RunInputs &in = w.in;
    FeeTables fees;
    fees.load(w.dataDb);
    const bool maxOn = in.checkBox;
    // CheckRun() refuses a missing, zero or negative maximum while the box is ticked, so the zero
    // fallback is not met in a checked run.
    const Money maxCharge = maxOn ? CurrencyFromText(in.amountText).value_or(Money()) : Money();

    db::Statement accounts(w.dataDb, q.select(QStringLiteral("family_no, acct_no"), quoteIdentSel(in.list.userSlot)));
    accounts.bindAll(q.params);
    db::Statement athletes(w.dataDb,
                           QStringLiteral("SELECT %1 FROM athletezt WHERE family_no = ? "
                                          "ORDER BY birth_date DESC, ath_no")
                               .arg(QLatin1String(kAthleteColumns)));
    while (accounts.next()) {
        if (!w.step())
            return;
        const qint32 familyNo = qint32(accounts.int64(0));
        const QString acctNo = accounts.isNull(1) ? QString() : QString::number(accounts.int64(1));
        athletes.bind(1, familyNo);
        std::vector<RankedAthlete> ranked;
        // Holds positions in `lines`, not pointers, because the vector may move its elements as it
        // grows.
        QHash<qint32, std::size_t> lineOf;
        QString lastNameKey;
        while (athletes.next()) {
            if (athletes.boolean(AInactive))
                continue;
            const QString group = textOf(athletes, AGroup);
            // The blank stands in for the real subgroup in the group filter and in the fee lookup
            // alike. groupKey() trims it to nothing, so an athlete in subgroup "A" is charged by
            // the group's own row.
            const QString subgroup = in.ignoreSubgroups ? QStringLiteral(" ") : textOf(athletes, ASub);
            if (!passesGroups(in, group, subgroup))
                continue;
            const int age = ageOf(athletes, now);
            const qint32 athNo = qint32(athletes.int64(AAthNo));
            const QString last = textOf(athletes, ALast), first = textOf(athletes, AFirst);
            const QString pref = textOf(athletes, APref);
            Line l;
            l.cells[col::AcctNo] = acctNo;
            l.cells[col::Amount] = QStringLiteral("0.00");
            l.cells[col::Name] =
                nameWithAge(gAthleteName(last.trimmed(), first.trimmed(), textOf(athletes, AInitial).trimmed(),
                                         pref.trimmed(), false, QStringLiteral(" "), false),
                            age);
            QString groupText = group;
            if (!in.ignoreSubgroups && !subgroup.trimmed().isEmpty())
                groupText += QStringLiteral(" / ") + subgroup;
            l.cells[col::Group] = groupText;
            l.cells[col::SortKey] = AthleteSortKey(last, acctNo, age);
            // The part before the age: 20 characters of last name and 10 of account number. It
            // ends up as that of the last athlete read for the account and places the adjustment
            // line.
            lastNameKey = l.cells[col::SortKey].left(30);
            l.athNo = athNo;
            l.familyNo = familyNo;
            l.forName = forName(first, pref);

            // The fee lookup.
            const QString payCode = db::upperCase(textOf(athletes, APay).trimmed());
            l.cells[col::Code] = payCode;
            // Only the standard and special classes have a fee table to look in. For other codes
            // `found` stays false, and PayCodeRemark() gets the class together with that result.
            const PayClass cls = ClassifyPayCode(payCode);
            RankedAthlete ra;
            ra.athNo = athNo;
            ra.age = age;
            bool found = false;
            if (cls == PayClass::Standard) {
                const auto it = fees.group.constFind(FeeTables::groupKey(group, subgroup));
                if ((found = it != fees.group.constEnd()))
                    ra.fees = *it;
            } else if (cls == PayClass::Special) {
                const auto it = fees.special.constFind(payCode);
                if ((found = it != fees.special.constEnd()))
                    ra.fees = *it;
            }
            l.cells[col::Remark] = PayCodeRemark(cls, found);
            ranked.push_back(ra);
            lineOf.insert(athNo, lines.size());
            lines.push_back(std::move(l));
        }
        // No line at all for an account without a passing athlete, and so no adjustment either.
        if (ranked.empty())
            continue;
        PriceAccount(ranked);
        Money total;
        for (const RankedAthlete &ra : ranked) {
            lines[lineOf.value(ra.athNo)].cells[col::Amount] = FormatMoney(ra.charge);
            total += ra.charge;
        }
        // Brings the account down to the maximum: charges of 120 with a maximum of 100 add a line
        // of minus 20. Charges equal to the maximum add nothing.
        if (maxOn && total > maxCharge) {
            Line adj;
            adj.cells[col::AcctNo] = acctNo;
            adj.cells[col::Amount] = QStringLiteral("-") + amountLineText(total - maxCharge);
            adj.cells[col::Name] = adj.cells[col::Group] = adj.cells[col::Code] = QStringLiteral(" ");
            adj.cells[col::Remark] = QStringLiteral("Adjust - Max Charge");
            // Stands where athletes have three age digits. Letters sort after digits, so the
            // adjustment follows the athletes with the same last name and account number.
            adj.cells[col::SortKey] = lastNameKey + QStringLiteral("ZZZ");
            adj.familyNo = familyNo;
            // A whole description, not a first name: PostRun() uses this text alone for a negative
            // line of the standard style.
            adj.forName = QStringLiteral("Adjust for maximum charge of ") + in.amountText;
            lines.push_back(std::move(adj));
        }
    }
}

// Makes one line per ticked account that has a passing athlete, charging the entered amount once
// per such athlete. With 15.00 and three athletes the line is 45.00; with the check box on it is
// 15.00 however many there are.
void buildByAccount(Walker &w, const ListQuery &q, std::vector<Line> &lines)
{
    const RunInputs &in = w.in;
    const Money unit = CurrencyFromText(in.amountText).value_or(Money());
    db::Statement accounts(w.dataDb,
                           q.select(QStringLiteral("family_no, acct_no, primary_lastname, "
                                                   "primary_firstname1, primary_lastname2, "
                                                   "primary_firstname2"),
                                    quoteIdentSel(in.list.userSlot)));
    accounts.bindAll(q.params);
    db::Statement athletes(w.dataDb,
                           QStringLiteral("SELECT %1 FROM athletezt WHERE family_no = ? "
                                          "ORDER BY birth_date DESC, ath_no")
                               .arg(QLatin1String(kAthleteColumns)));
    while (accounts.next()) {
        if (!w.step())
            return;
        const qint32 familyNo = qint32(accounts.int64(0));
        athletes.bind(1, familyNo);
        int count = 0;
        Line l;
        while (athletes.next()) {
            if (athletes.boolean(AInactive))
                continue;
            if (!passesGroups(in, textOf(athletes, AGroup), textOf(athletes, ASub)))
                continue;
            ++count;
            // One charge per account: the second passing athlete settles it, and the count goes
            // back to 1. The reading stops midway here, so the statement is reset before the next
            // account is bound to it.
            if (count > 1 && in.checkBox) {
                count = 1;
                athletes.reset();
                break;
            }
            // The account's texts are filled in only once, at the first passing athlete, whose
            // number and name the line also takes.
            if (count == 1) {
                const QString last = textOf(accounts, 2), first1 = textOf(accounts, 3);
                l.cells[col::AcctNo] = accounts.isNull(1) ? QString() : QString::number(accounts.int64(1));
                l.cells[col::Name] = AccountName(last, first1, textOf(accounts, 4), textOf(accounts, 5));
                l.cells[col::Group] = l.cells[col::Code] = l.cells[col::Remark] = QStringLiteral(" ");
                l.cells[col::SortKey] = db::upperCase(fixedLeft(last, 20)) + db::upperCase(fixedLeft(first1, 20));
                l.athNo = qint32(athletes.int64(AAthNo));
                l.familyNo = familyNo;
                l.forName = forName(textOf(athletes, AFirst), textOf(athletes, APref));
            }
        }
        if (count > 0) {
            l.cells[col::Amount] = amountLineText(unit * count);
            lines.push_back(std::move(l));
        }
    }
}

// Walks the athletes instead of the accounts and gives each passing one a line with the full
// entered amount. The account is looked up per athlete for its number and name, and the name goes
// into the remark column.
void buildByAthlete(Walker &w, const ListQuery &q, const QDateTime &now, std::vector<Line> &lines)
{
    const RunInputs &in = w.in;
    const Money amount = CurrencyFromText(in.amountText).value_or(Money());
    db::Statement athletes(w.dataDb, q.select(QLatin1String(kAthleteColumns), quoteIdentSel(in.list.userSlot)));
    athletes.bindAll(q.params);
    db::Statement account(w.dataDb,
                          QStringLiteral("SELECT acct_no, primary_lastname, primary_firstname1, "
                                         "primary_lastname2, primary_firstname2 FROM Family "
                                         "WHERE family_no = ?"));
    while (athletes.next()) {
        // Counted before the inactive and filtered athletes are skipped, because the total from
        // BuildRun() includes them as well.
        if (!w.step())
            return;
        const qint32 athNo = qint32(athletes.int64(AAthNo));
        if (athletes.boolean(AInactive))
            continue;
        const QString group = textOf(athletes, AGroup), subgroup = textOf(athletes, ASub);
        if (!passesGroups(in, group, subgroup))
            continue;
        const qint32 familyNo = qint32(athletes.int64(AFamily));
        // These values remain when the athlete's family number has no account row; the line is
        // still made.
        QString acctNo = QStringLiteral("0"), acctName;
        account.bind(1, familyNo);
        if (account.next()) {
            acctNo = account.isNull(0) ? QString() : QString::number(account.int64(0));
            acctName = AccountName(textOf(account, 1), textOf(account, 2), textOf(account, 3), textOf(account, 4));
            // Only one row is wanted, so the statement is reset here and not read to its end,
            // leaving it ready for the next bind.
            account.reset();
        }
        const int age = ageOf(athletes, now);
        const QString last = textOf(athletes, ALast), first = textOf(athletes, AFirst);
        const QString pref = textOf(athletes, APref);
        Line l;
        l.cells[col::AcctNo] = acctNo;
        l.cells[col::Amount] = FormatMoney(amount);
        l.cells[col::Name] =
            nameWithAge(gAthleteName(last.trimmed(), first.trimmed(), textOf(athletes, AInitial).trimmed(),
                                     pref.trimmed(), false, QStringLiteral(" "), false),
                        age);
        l.cells[col::Group] = subgroup.trimmed().isEmpty() ? group : group + QStringLiteral(" / ") + subgroup;
        l.cells[col::Code] = QStringLiteral(" ");
        l.cells[col::Remark] = acctName;
        l.cells[col::SortKey] = AthleteSortKey(last, acctNo, age);
        l.athNo = athNo;
        l.familyNo = familyNo;
        l.forName = forName(first, pref);
        lines.push_back(std::move(l));
    }
}

} // namespace

// Out-of-range slots are pulled to the nearest valid one: 0 gives IsSelected_1 and 12 gives
// IsSelected_9. The result is thus one of nine fixed column names.
QString SelectColumn(int userSlot)
{
    return QStringLiteral("IsSelected_%1").arg(std::clamp(userSlot, 1, 9));
}

// The condition for a row ticked by this user slot. A NULL flag does not satisfy it in SQL, so
// such a row counts as not ticked.
QString quoteIdentSel(int userSlot)
{
    return db::quoteIdent(SelectColumn(userSlot)) + QStringLiteral(" <> 0");
}

// Gives the ORDER BY text for a click on a grid column, or nothing for a column that does not
// sort. Columns 8 to 12 map to curbal_1 to curbal_5, largest first: column 10 gives curbal_3.
std::optional<QString> AccountListOrder(int column)
{
    switch (column) {
    case 2: return QStringLiteral("acct_no");
    case 3: return QStringLiteral("primary_lastname, primary_firstname1");
    case 4: return QStringLiteral("primary_firstname1, primary_lastname");
    case 6: return QStringLiteral("facility_abbr, primary_lastname");
    case 7: return QStringLiteral("entryfee_escrow DESC, primary_lastname");
    case 8:
    case 9:
    case 10:
    case 11:
    case 12: return QStringLiteral("curbal_%1 DESC, primary_lastname").arg(column - 7);
    default: return std::nullopt;
    }
}

// Like AccountListOrder(), but the sex and age columns switch direction. The flag is flipped
// before it is used, so every call for such a column changes the order; call it once per click and
// keep `flags` between calls.
std::optional<QString> AthleteListOrder(int column, AthleteOrderFlags &flags)
{
    // Blank and missing codes sort together, ahead of every code.
    const auto byCodes = [](const char *first, const char *second) {
        return QStringLiteral("TRIM(COALESCE(%1, '')), TRIM(COALESCE(%2, '')), last_name, first_name")
            .arg(QLatin1String(first), QLatin1String(second));
    };
    switch (column) {
    case 3: return QStringLiteral("last_name, first_name");
    case 4: return QStringLiteral("first_name, last_name");
    case 5: return QStringLiteral("initial");
    case 6:
        flags.sexDescending = !flags.sexDescending;
        return flags.sexDescending ? QStringLiteral("ath_sex DESC, last_name, first_name")
                                   : QStringLiteral("ath_sex, last_name, first_name");
    case 8: return QStringLiteral("facility_abbr");
    case 9: return QStringLiteral("pay_code");
    case 10:
        flags.ageFlag = !flags.ageFlag;
        return flags.ageFlag ? QStringLiteral("birth_date, last_name, first_name")
                             : QStringLiteral("birth_date DESC, last_name, first_name");
    case 11:
        // Shares its flag with column 10. Starting from false, a click on 10 sorts by birth date
        // upwards and a following click on 11 by age downwards.
        flags.ageFlag = !flags.ageFlag;
        return flags.ageFlag ? QStringLiteral("ath_age, last_name, first_name")
                             : QStringLiteral("ath_age DESC, last_name, first_name");
    case 12: return byCodes("group_abbr", "subgroup_abbr");
    case 13: return byCodes("subgroup_abbr", "group_abbr");
    case 14: return byCodes("sxgroup_abbr", "sxsubgroup_abbr");
    case 15: return byCodes("sxsubgroup_abbr", "sxgroup_abbr");
    default: return std::nullopt;
    }
}

// Puts the parts together as plain SQL text; only the table name is quoted. `params` fits the
// placeholders in `where`, so `columns` and `extra` must not bring any of their own.
QString ListQuery::select(const QString &columns, const QString &extra) const
{
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(columns, db::quoteIdent(table), where);
    if (!extra.isEmpty())
        sql += QStringLiteral(" AND ") + extra;
    if (!orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orderBy;
    return sql;
}

// Turns the list's filters into table, key, condition and order. The ticks are left out on
// purpose: callers add quoteIdentSel() through select(), which lets CheckRun() tell an empty list
// from one with nothing ticked.
ListQuery BuildListQuery(const BillingList &list)
{
    ListQuery q;
    q.table = list.athletes ? QStringLiteral("athletezt") : QStringLiteral("Family");
    q.key = list.athletes ? QStringLiteral("ath_no") : QStringLiteral("family_no");
    q.where = q.key + QStringLiteral(" <> 0");
    // Choice 0 keeps the active rows, and a missing flag counts as active; 1 keeps the inactive
    // ones; any other value keeps both.
    if (list.activeChoice == 0)
        q.where += QStringLiteral(" AND COALESCE(is_inactive, 0) = 0");
    else if (list.activeChoice == 1)
        q.where += QStringLiteral(" AND is_inactive <> 0");
    // A blank facility means no filter. The value is bound as a parameter, while list.orderBy
    // below goes into the SQL as it stands and so has to be a column list like those from the
    // order functions.
    if (!list.facility.trimmed().isEmpty()) {
        q.where += QStringLiteral(" AND facility_abbr = ?");
        q.params << list.facility.trimmed();
    }
    QString order = list.orderBy;
    if (order.isEmpty())
        order = list.athletes ? QStringLiteral("last_name, first_name")
                              : QStringLiteral("primary_lastname, "
                                               "primary_firstname1");
    q.orderBy = order + QStringLiteral(", ") + q.key; // equal names keep one order
    return q;
}

// Refuses a group or subgroup filter that is switched on with nothing ticked, since passesGroups()
// would then let nobody through. Filters that are off are not looked at.
std::optional<Refusal> CheckSelections(const RunInputs &in)
{
    const auto anyTick = [](const GridArray &g) {
        // Rows count from 1 and column 0 holds the tick. hasRows() comes first so that rowUpper()
        // is not asked of an empty grid.
        for (int r = 1; g.hasRows() && r <= g.rowUpper(); ++r) {
            if (g.value(r, 0).toBool())
                return true;
        }
        return false;
    };
    if (in.selectedGroups && !anyTick(in.groupSel))
        return Refusal{QStringLiteral("There are no Groups Selected."), {}};
    if (in.selectedSubgroups && !anyTick(in.subgroupSel))
        return Refusal{QStringLiteral("There are no Subgroups Selected."), {}};
    return std::nullopt;
}

// Returns the first reason not to run, with the control to put right where there is one, or
// nothing when the run may go ahead. Only a category that is gone is thrown instead of returned.
std::optional<Refusal> CheckRun(db::Database &dataDb, const RunInputs &in)
{
    const ListQuery q = BuildListQuery(in.list);
    // Only the existence of a row matters in both queries, so the order is dropped.
    ListQuery unordered = q;
    unordered.orderBy.clear();
    if (!dataDb.scalar(unordered.select(QStringLiteral("1")) + QStringLiteral(" LIMIT 1"), q.params).isValid())
        return Refusal{QStringLiteral("No Accounts available."), {}};
    if (!dataDb
             .scalar(unordered.select(QStringLiteral("1"), quoteIdentSel(in.list.userSlot))
                         + QStringLiteral(" LIMIT 1"),
                     q.params)
             .isValid())
        return Refusal{QStringLiteral("No Accounts selected."), {}};
    const PostStyle s = in.style;
    const QString code = in.code.trimmed();
    if (code.isEmpty())
        return Refusal{QStringLiteral("Please enter a transaction code."), focusName("cboInvCode", s)};
    // The box offers only the club's categories: a code that is none of
    // them now was deleted after it was chosen.
    if (GetInvoiceRow(code) < 1 || GetInvoiceRow(code) > 5)
        throw db::GoneReferenceError(QStringLiteral("Transaction"), QStringLiteral("trans_abbr"), code);
    if (!in.postingDate.isValid())
        return Refusal{QStringLiteral("Please enter a transaction date."), focusName("SSDPostingDate", s)};
    if (in.description.trimmed().isEmpty())
        return Refusal{QStringLiteral("Please enter a transaction description."), focusName("txtTran", s)};
    // The same limit that DescriptionWithName() works to when it adds a name.
    if (in.description.size() > 50)
        return Refusal{QStringLiteral("The transaction description can hold at most 50 characters."),
                       focusName("txtTran", s)};
    const std::optional<Money> amount = CurrencyFromText(in.amountText);
    // The standard style takes its charges from the fee tables, so its amount box matters only as
    // the maximum charge. The other styles charge the amount itself and need one that can be read
    // and is not zero.
    if (s == PostStyle::Standard) {
        if (in.checkBox && (!amount || *amount <= Money()))
            return Refusal{QStringLiteral("Please enter a maximum charge amount or un-check the Maximum Charge "
                                          "checkbox."),
                           focusName("txtAmount", s)};
        return std::nullopt;
    }
    if (!amount)
        return Refusal{QStringLiteral("\"%1\" is not an amount.").arg(in.amountText), focusName("txtAmount", s)};
    if (amount->isZero())
        return Refusal{in.credit ? QStringLiteral("Please enter a credit amount.")
                                 : QStringLiteral("Please enter a charge amount."),
                       focusName("txtAmount", s)};
    return std::nullopt;
}

// Counts the ticked rows for the progress display, lets the builder for the style collect its
// lines, then sorts them into the grid. It only reads the database; writing is left to PostRun().
BuiltRun BuildRun(db::Database &dataDb, const RunInputs &in, const QDateTime &now, const Progress &progress)
{
    BuiltRun run;
    const ListQuery q = BuildListQuery(in.list);
    Walker w{dataDb, in, progress};
    {
        ListQuery unordered = q;
        unordered.orderBy.clear();
        w.total = dataDb.scalar(unordered.select(QStringLiteral("COUNT(*)"), quoteIdentSel(in.list.userSlot)), q.params)
                      .toLongLong();
    }
    std::vector<Line> lines;
    switch (in.style) {
    case PostStyle::Standard: buildStandard(w, q, now, lines); break;
    case PostStyle::ByAccount: buildByAccount(w, q, lines); break;
    case PostStyle::ByAthlete: buildByAthlete(w, q, now, lines); break;
    }
    run.cancelled = w.cancelled;
    // Lines collected before the cancel are dropped and the header stays empty, so a half-built
    // run cannot be taken for a whole one.
    if (run.cancelled) {
        run.lines = GridArray(1, 0, 0, 9);
        return run;
    }
    run.lines = toGrid(lines);
    run.header = QStringLiteral("Transaction Description :  ") + GetInvoiceDesc(in.code.trimmed()).trimmed()
        + QStringLiteral(" | ") + in.postingDateText + QStringLiteral(" | ") + in.description;
    return run;
}

// Writes one row per grid line, then the balance changes, and commits last, so an exception on the
// way leaves before anything is committed. Returns the number of rows written, which is below the
// line count when lines were skipped.
qint64 PostRun(db::Database &dataDb, const RunInputs &in, const BuiltRun &run, const QDate &today,
               const Progress &progress)
{
    const QString code = in.code.trimmed();
    const int bucket = GetInvoiceRow(code);
    // One transaction (a run posted again would post twice), its changed
    // pages held in memory until the commit, so that other workstations
    // read until then.
    const db::PageCacheScope cache(dataDb, db::LongWritePageCacheKiB);
    db::Transaction tx(dataDb);
    RequireInvoiceCode(dataDb, code);
    db::Statement insert(dataDb,
                         QStringLiteral("INSERT INTO \"Transaction\" (family_no, posting_date, trans_abbr, "
                                        "trans_description, tax_amount, debit_amount, credit_amount, "
                                        "entered_date) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    // Each account's balance changes once by the sum of its lines, in the
    // order the accounts first appear.
    std::vector<std::pair<qint32, Money>> changes;
    QHash<qint32, std::size_t> changeOf;
    qint64 posted = 0;
    const qint64 total = run.lineCount();
    for (qint64 r = 1; r <= total; ++r) {
        const int row = int(r);
        // Such lines appear in the built run but are not posted. The comparison is exact because
        // buildStandard() stored the code trimmed and in upper case.
        if (in.style == PostStyle::Standard && run.lines.value(row, col::Code).toString() == QLatin1String("SKP"))
            continue;
        // The amount is read back from the cell's text, minus sign included. Text that is no
        // amount ends the whole posting, not just this line.
        const std::optional<Money> parsed = CurrencyFromText(run.lines.value(row, col::Amount).toString());
        if (!parsed)
            throw DbError(13, QStringLiteral("Type mismatch"));
        const Money amount = *parsed;
        const qint32 familyNo = run.lines.value(row, col::FamilyNo).toInt();
        const QString name = run.lines.value(row, col::ForName).toString();
        QString description;
        if (in.style == PostStyle::ByAccount)
            description = in.description;
        else if (in.style == PostStyle::Standard && amount.isNegative())
            description = name;
        else
            description = DescriptionWithName(in.description, name);
        // The credit choice has no effect in the standard style. The amount goes into one of the
        // two columns and the other gets zero; an adjustment is therefore a negative debit.
        const bool credit = in.style != PostStyle::Standard && in.credit;
        insert.bindAll({familyNo, in.postingDate, code, description, QVariant::fromValue(Money()),
                        QVariant::fromValue(credit ? Money() : amount), QVariant::fromValue(credit ? amount : Money()),
                        today});
        insert.execute();
        const Money change = credit ? -amount : amount;
        // `changes` keeps the order of first appearance and `changeOf` finds an account's place in
        // it. Lines of 40, 30 and -10 for one account become a single change of 60.
        const auto it = changeOf.constFind(familyNo);
        if (it == changeOf.constEnd()) {
            changeOf.insert(familyNo, changes.size());
            changes.emplace_back(familyNo, change);
        } else {
            changes[*it].second += change;
        }
        ++posted;
        // The answer is not looked at, so a posting that has begun cannot be cancelled through the
        // progress display.
        if (r % 256 == 0 || r == total)
            progress.step(r, total);
    }
    for (const auto &[familyNo, change] : changes)
        gUpdateBalances(dataDb, familyNo, bucket, change);
    tx.commit();
    return posted;
}

QString PostedCountMessage(qint64 count)
{
    return QString::number(count)
        + (count == 1 ? QStringLiteral(" transaction posted.") : QStringLiteral(" transactions posted."));
}

// Adds " for " and the name, giving up the end of the description when the two exceed 50
// characters. A description of 45 with a suffix of 9 would make 54, so it is cut to 36 and the
// result is 45 long. The name itself is not shortened.
QString DescriptionWithName(const QString &description, const QString &name)
{
    const QString suffix = QStringLiteral(" for ") + name;
    if (description.size() + suffix.size() > 50)
        return description.left(std::max<qsizetype>(0, description.size() - suffix.size())) + suffix;
    return description + suffix;
}

// Fixed widths make the parts comparable as one text: 20 for the name, 10 for the account number,
// 3 for the age. "Lee", "42" and 12 give "LEE" padded to 20, "42" after eight blanks, and "987".
// Right alignment puts account 9 before account 10. buildStandard() relies on the first 30
// characters being name and number.
QString AthleteSortKey(const QString &lastName, const QString &acctNo, int age)
{
    return db::upperCase(fixedLeft(lastName, 20)) + (QString(10, u' ') + acctNo).right(10) + ageKey(age);
}

// Joins the name parts as the global options say. Smith, Ann with initial B becomes "Ann B Smith"
// with gShowFirstFirst and gShowMI on, and "Smith, Ann" with both off. A preferred name that is
// not blank replaces the first name unless suppressPref is set.
QString gAthleteName(const QString &lastName, const QString &firstName, const QString &initial, const QString &prefName,
                     bool suppressPref, const QString &middleName, bool showMiddle)
{
    QString first = (!suppressPref && !prefName.trimmed().isEmpty()) ? prefName : firstName;
    QString given = first;
    if (showMiddle && !middleName.trimmed().isEmpty())
        given += u' ' + middleName.trimmed();
    if (gShowMI && !initial.trimmed().isEmpty())
        given += u' ' + initial.trimmed();
    QString name;
    if (gShowFirstFirst)
        name = given.isEmpty() ? lastName : given + u' ' + lastName;
    else
        name = given.isEmpty() ? lastName : lastName + QStringLiteral(", ") + given;
    // Upper case wins when both punctuation options are on. The other option treats each word
    // separately, so every part of a name of several words goes through ProperCaseName().
    if (gAthPunct1)
        return db::upperCase(name);
    if (gAthPunct0) {
        QStringList words = name.split(u' ');
        for (QString &word : words)
            word = ProperCaseName(word);
        return words.join(u' ');
    }
    return name;
}

// Gives "Last, First" for one person or for two sharing a last name, which is compared without
// regard to case or outer blanks. Only a differing second last name is passed on to
// JoinCoupleNames().
QString AccountName(const QString &last, const QString &first1, const QString &last2, const QString &first2)
{
    const QString l = ProperCaseName(last);
    if (last2.trimmed().isEmpty() || db::sameApartFromCase(last2.trimmed(), last.trimmed()))
        return l + QStringLiteral(", ") + JoinFirstNames(ProperCaseName(first1), ProperCaseName(first2));
    return l + QStringLiteral(", ")
        + JoinCoupleNames(ProperCaseName(first1), ProperCaseName(first2), l, ProperCaseName(last2));
}

} // namespace zt::billing
