/*
 * Builds the SQL for the lists of accounts, athletes and transactions, and reads the few values
 * needed for titles and a starting selection. A filter becomes a where clause with its parameters,
 * a column number becomes an ORDER BY text, and a list source joins the two into a query for the
 * ordered keys plus a second one that fetches rows by key. Building a source runs no query.
 * Parameters are matched to question marks by position, so text and values must be appended
 * together.
 */
#include "accounts/account_query.h"

#include "core/name_text.h"
#include "platform/db/database.h"

namespace zt {

namespace {

// The text starts with " and", so it can only follow a where clause that already has a first term.
// All adds nothing.
SqlFilter activityCondition(Activity activity)
{
    switch (activity) {
    case Activity::ActiveOnly: return {QStringLiteral(" and is_inactive = 0"), {}};
    case Activity::InactiveOnly: return {QStringLiteral(" and is_inactive <> 0"), {}};
    case Activity::All: break;
    }
    return {};
}

// An empty code means no restriction, not rows whose code is empty. The code is bound, but the
// field name goes into the SQL text.
SqlFilter codeCondition(const char *field, const QString &code)
{
    if (code.isEmpty())
        return {};
    return {QStringLiteral(" and %1 = ?").arg(QLatin1String(field)), {code}};
}

// A text column's trimmed value for sorting; Null sorts as empty text, and
// the comparison ignores letter case like the column's own.
QString trimmedKey(const char *field)
{
    return QStringLiteral("trim(coalesce(%1,'')) COLLATE NOCASE").arg(QLatin1String(field));
}

QString textOf(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

struct TitleParts
{
    // Tells a missing account from one with blank names; AccountTitle and BalancesHeading answer a
    // missing one differently.
    bool found = false;
    QString names;
    QString acctNo;
};

TitleParts titleParts(db::Database &dataDb, qint32 familyNo)
{
    TitleParts parts;
    const db::ResultSet rs = dataDb.select(QStringLiteral("SELECT primary_firstname1, primary_firstname2, "
                                                          "primary_lastname, acct_no FROM Family WHERE family_no = ?"),
                                           {familyNo});
    if (rs.isEmpty())
        return parts;
    parts.found = true;
    parts.names = ProperCaseName(JoinFirstNames(textOf(rs.rows[0][0]), textOf(rs.rows[0][1]))) + QLatin1Char(' ')
        + ProperCaseName(textOf(rs.rows[0][2]));
    parts.acctNo = textOf(rs.rows[0][3]);
    return parts;
}

} // namespace

Activity ActivityOfState(const QString &state)
{
    if (state == QLatin1String("0"))
        return Activity::ActiveOnly;
    if (state == QLatin1String("1"))
        return Activity::InactiveOnly;
    // Any other text, an empty one included, selects active and inactive alike.
    return Activity::All;
}

SqlFilter AccountCondition(const AccountFilter &filter)
{
    // Leaves out the row numbered 0 and gives the later conditions a term to follow. Active
    // accounts of one facility end as " where family_no <> 0 and is_inactive = 0 and facility_abbr
    // = ?" with one parameter.
    SqlFilter where{QStringLiteral(" where family_no <> 0"), {}};
    where += activityCondition(filter.activity);
    where += codeCondition("facility_abbr", filter.facility);
    return where;
}

SqlFilter AthleteCondition(const AthleteFilter &filter)
{
    SqlFilter where{QStringLiteral(" where ath_no <> 0"), {}};
    // With showAll set, familyNo is ignored and the athletes of every account are considered.
    if (!filter.showAll)
        where += SqlFilter{QStringLiteral(" and family_no = ?"), {filter.familyNo}};
    // Any value other than M or F leaves the list unrestricted by sex.
    if (filter.sex == QLatin1String("M") || filter.sex == QLatin1String("F"))
        where += SqlFilter{QStringLiteral(" and ath_sex = ?"), {filter.sex}};
    where += activityCondition(filter.activity);
    where += AgeRangeFilterSql(filter.lowAge, filter.highAge, filter.asOf);
    // Matched by position with filter.groups, so the order here and the order there must change
    // together.
    static const char *const groupFields[4] = {"group_abbr", "subgroup_abbr", "sxgroup_abbr", "sxsubgroup_abbr"};
    for (size_t i = 0; i < filter.groups.size(); ++i)
        where += codeCondition(groupFields[i], filter.groups[i]);
    where += codeCondition("facility_abbr", filter.facility);
    return where;
}

// Columns without an order of their own, such as 3, give nullopt, so the caller can tell them from
// a sortable one.
std::optional<QString> FamilySortOrder(int column)
{
    switch (column) {
    case 0: return QStringLiteral("acct_no");
    case 1: return kDefaultFamilyOrder;
    case 2: return QStringLiteral("primary_firstname1,primary_lastname");
    case 4: return QStringLiteral("facility_abbr,primary_lastname");
    case 5: return QStringLiteral("entryfee_escrow DESC,primary_lastname");
    case 6: return QStringLiteral("primary_address1");
    case 7: return QStringLiteral("primary_address2");
    case 8: return QStringLiteral("primary_city,primary_lastname");
    case 9: return QStringLiteral("primary_state,primary_lastname");
    case 10: return QStringLiteral("primary_zip,primary_lastname");
    case 11: return QStringLiteral("primary_country,primary_lastname");
    default: return std::nullopt;
    }
}

// Columns 4, 9 and 10 flip a toggle on every call, so call this once for each requested sort; a
// second call reverses the direction.
std::optional<QString> AthleteSortOrder(int column, AthleteSortToggles &toggles)
{
    switch (column) {
    case 1: return kDefaultAthleteOrder;
    case 2: return QStringLiteral("first_name,last_name");
    case 3: return QStringLiteral("initial");
    case 4:
        // Flipped before it is read: starting from false, the first call sorts descending, M
        // before F, and the next ascending.
        toggles.sex = !toggles.sex;
        return toggles.sex ? QStringLiteral("ath_Sex Desc,Last_name,First_name")
                           : QStringLiteral("ath_sex,Last_name,First_name");
    case 6: return QStringLiteral("facility_abbr");
    case 7: return QStringLiteral("pay_code");
    case 8: return QStringLiteral("reg_id");
    case 9:
        toggles.birth = !toggles.birth;
        return toggles.birth ? QStringLiteral("Birth_date,Last_name,First_name")
                             : QStringLiteral("Birth_date desc,Last_name,First_name");
    case 10:
        // Shares its toggle with column 9. Starting from false, column 9 gives ascending birth
        // dates, and column 10 right after it gives descending ages, so both put the oldest first.
        toggles.birth = !toggles.birth;
        return toggles.birth ? QStringLiteral("ath_age,Last_name,First_name")
                             : QStringLiteral("ath_age desc,Last_name,First_name");
    case 11: return QStringLiteral("class_year,last_name,first_name");
    case 12: return QStringLiteral("pref_name");
    case 13:
        // Without the trimmed keys, Null, empty and padded codes would form separate blocks, each
        // with its own run of names.
        return QStringLiteral("%1,%2,last_name,first_name").arg(trimmedKey("group_abbr"), trimmedKey("subgroup_abbr"));
    case 14:
        return QStringLiteral("%1,%2,last_name,first_name").arg(trimmedKey("subgroup_abbr"), trimmedKey("group_abbr"));
    case 15:
        return QStringLiteral("%1,%2,last_name,first_name")
            .arg(trimmedKey("sxgroup_abbr"), trimmedKey("sxsubgroup_abbr"));
    case 16:
        return QStringLiteral("%1,%2,last_name,first_name")
            .arg(trimmedKey("sxsubgroup_abbr"), trimmedKey("sxgroup_abbr"));
    default: return std::nullopt;
    }
}

// TransactionListSource puts one order text on either Transaction or History, so a column named
// here has to exist in both tables.
std::optional<QString> TranSortOrder(int column)
{
    switch (column) {
    case 0: return kDefaultTranOrder;
    case 1: return QStringLiteral("posting_date,trans_abbr");
    case 2: return QStringLiteral("trans_description,trans_abbr,posting_date");
    case 3: return QStringLiteral("debit_amount,trans_abbr,posting_date");
    case 4: return QStringLiteral("credit_amount,trans_abbr,posting_date");
    default: return std::nullopt;
    }
}

QString AccountTitle(db::Database &dataDb, qint32 familyNo)
{
    const TitleParts parts = titleParts(dataDb, familyNo);
    if (!parts.found)
        return QStringLiteral("Unknown Account");
    return QStringLiteral("For ") + parts.names + QStringLiteral(" - Account # ") + parts.acctNo;
}

QString BalancesHeading(db::Database &dataDb, qint32 familyNo)
{
    const TitleParts parts = titleParts(dataDb, familyNo);
    if (!parts.found)
        return {};
    // A missing account gives empty text here, not a phrase. Only the names pass through
    // AmpersandToAnd; the account number stays as stored.
    return AmpersandToAnd(parts.names) + QStringLiteral(" - Account # ") + parts.acctNo;
}

db::KeyedSource AccountListSource(db::Database &dataDb, const AccountFilter &filter, const QString &order)
{
    const SqlFilter where = AccountCondition(filter);
    db::KeyedSource source;
    // Only the address is kept, so the database must outlive the source.
    source.db = &dataDb;
    source.table = QStringLiteral("Family");
    source.keyField = QStringLiteral("family_no");
    // Keys and names only: in name order they come from the name index
    // alone, without a read of every account's row.
    source.keySql = QStringLiteral("SELECT family_no, primary_lastname FROM Family") + where.sql
        + QStringLiteral(" ORDER BY ") + order;
    source.params = where.params;
    // The %1 stays open for the keys of the rows to fetch. IN promises no order, so the list order
    // rests on keySql alone.
    source.rowSql = QStringLiteral("SELECT * FROM Family WHERE family_no IN (%1)");
    return source;
}

db::KeyedSource AthleteListSource(db::Database &dataDb, const AthleteFilter &filter, const QString &order)
{
    const SqlFilter where = AthleteCondition(filter);
    db::KeyedSource source;
    source.db = &dataDb;
    source.table = QStringLiteral("AthleteZT");
    source.keyField = QStringLiteral("ath_no");
    // Reads AthleteZT alone, so the unqualified family_no in the condition cannot clash with the
    // column of that name in Family.
    source.keySql = QStringLiteral("SELECT ath_no, last_name, family_no FROM AthleteZT") + where.sql
        + QStringLiteral(" ORDER BY ") + order;
    source.params = where.params;
    // The left join keeps an athlete whose family_no matches no account, with zt_acct_no Null; an
    // inner join would leave that key without a row.
    source.rowSql = QStringLiteral("SELECT AthleteZT.*, Family.acct_no AS zt_acct_no FROM AthleteZT "
                                   "LEFT JOIN Family ON Family.family_no = AthleteZT.family_no "
                                   "WHERE AthleteZT.ath_no IN (%1)");
    return source;
}

db::KeyedSource TransactionListSource(db::Database &dataDb, qint32 familyNo, bool history, const QString &order)
{
    db::KeyedSource source;
    source.db = &dataDb;
    source.table = history ? QStringLiteral("History") : QStringLiteral("Transaction");
    source.keyField = history ? QStringLiteral("tran_ptr") : QStringLiteral("invtran_ptr");
    // TRANSACTION is an SQL keyword, so the name must be quoted inside a query, while source.table
    // keeps it plain.
    const QString table = db::quoteIdent(source.table);
    source.keySql = QStringLiteral("SELECT %1, family_no FROM %2 WHERE family_no = ? ORDER BY %3")
                        .arg(source.keyField, table, order);
    source.params = {familyNo};
    // The last argument puts a literal %1 where %3 stood. This form of arg fills all places in one
    // pass, so that %1 survives for the keys. Open lines are then selected by invtran_ptr, which
    // also comes first in each row.
    source.rowSql =
        QStringLiteral("SELECT %1, * FROM %2 WHERE %1 IN (%3)").arg(source.keyField, table, QStringLiteral("%1"));
    return source;
}

// Takes the lowest family_no and that account's lowest ath_no. No account gives nullopt; an
// account without athletes still gives a result, with athNo left at its default.
std::optional<FirstAccount> FirstAccountOf(db::Database &dataDb)
{
    const QVariant family = dataDb.scalar(QStringLiteral("SELECT family_no FROM Family ORDER BY family_no LIMIT 1"));
    if (!family.isValid() || family.isNull())
        return std::nullopt;
    FirstAccount first;
    first.familyNo = family.toInt();
    const QVariant athlete = dataDb.scalar(
        QStringLiteral("SELECT ath_no FROM AthleteZT WHERE family_no = ? ORDER BY ath_no LIMIT 1"), {first.familyNo});
    if (athlete.isValid() && !athlete.isNull())
        first.athNo = athlete.toInt();
    return first;
}

QString AccountLastName(db::Database &dataDb, qint32 familyNo)
{
    // A Null or invalid value becomes empty text, so the result alone does not tell why a name is
    // blank.
    return dataDb.scalar(QStringLiteral("SELECT primary_lastname FROM Family WHERE family_no = ?"), {familyNo})
        .toString();
}

// Goes from the key family_no to acct_no, the number that the titles show.
QString AccountNumberText(db::Database &dataDb, qint32 familyNo)
{
    return dataDb.scalar(QStringLiteral("SELECT acct_no FROM Family WHERE family_no = ?"), {familyNo}).toString();
}

} // namespace zt
