/*
 * Turns one list of references into SQLite triggers that refuse a write naming a missing row, and
 * makes the same test from C++ for a value a store holds. CreateReferenceChecks and
 * HasReferenceChecks walk the list with the same filter (applies) and the same trigger names, so
 * what the first makes the second finds. After a refusal, ReferenceCheckOf leads from the reported
 * table, column and sign back to the list entry, and ReferenceHeld repeats its test with the value
 * bound. goneTest and ReferenceHeld state one rule twice, in SQL and in C++, and have to be
 * changed together.
 */
#include "schema/reference_checks.h"

#include "platform/db/database.h"
#include "platform/db/gone_reference_error.h"
#include "platform/db/transaction.h"

#include <QHash>
#include <QSet>

namespace zt {

namespace {

using Kind = ReferenceCheck::Kind;

QList<ReferenceCheck> makeChecks()
{
    QList<ReferenceCheck> c = {
        {"ChkTrans", "acct_no", "ChkAccount", "acct_no", "account", Kind::Pointer},
        {"ChkSplitTran", "acct_no", "ChkAccount", "acct_no", "account", Kind::Pointer},
        {"ChkSplitTran", "cat_ptr", "ChkCategories", "cat_ptr", "category", Kind::Positive},
        {"ChkSplitTran", "cat_ptr", "ChkAccount", "acct_no", "account", Kind::Negative},
        {"ChkSplitTran", "sub_ptr", "ChkSubCategories", "sub_ptr", "subcategory", Kind::Pointer},
        {"ChkMemorizedTran", "acct_no", "ChkAccount", "acct_no", "account", Kind::Pointer},
        {"ChkPayrollPercentages", "cat_ptr", "ChkCategories", "cat_ptr", "category", Kind::Positive},
        {"ChkPayrollPercentages", "cat_ptr", "ChkAccount", "acct_no", "account", Kind::Negative},
        {"ChkPayrollPercentages", "sub_ptr", "ChkSubCategories", "sub_ptr", "subcategory", Kind::Pointer},
        {"InvoiceSplitTran", "invsub_ptr", "InvoiceSubCategories", "invsub_ptr", "subcategory", Kind::Pointer},
    };
    // A memorized transaction's fifteen splits, each a category or transfer
    // account and a subcategory.
    static QList<QByteArray> names;
    // The checks keep bare char pointers into these byte arrays, so the list is static and its
    // entries stay unaltered once a pointer is taken. 30 is two names for each of the fifteen
    // splits.
    names.reserve(30);
    for (int n = 1; n <= 15; ++n) {
        names.append("cat_ptr" + QByteArray::number(n));
        const char *cat = names.last().constData();
        names.append("sub_ptr" + QByteArray::number(n));
        const char *sub = names.last().constData();
        // For n = 3 these are two checks on cat_ptr3 and one on sub_ptr3. The sign of cat_ptr3
        // picks which of the first two applies; at 0 or NULL neither does.
        c.append({"ChkMemorizedTran", cat, "ChkCategories", "cat_ptr", "category", Kind::Positive});
        c.append({"ChkMemorizedTran", cat, "ChkAccount", "acct_no", "account", Kind::Negative});
        c.append({"ChkMemorizedTran", sub, "ChkSubCategories", "sub_ptr", "subcategory", Kind::Pointer});
    }
    return c;
}

// The test, on NEW, that the column names something no referenced row holds.
QString goneTest(const ReferenceCheck &c)
{
    // The result joins two conditions: the value names something, and no row of the referenced
    // table has that key. A NULL makes the first condition false or NULL, so the trigger stays
    // quiet.
    const QString col = QStringLiteral("NEW.\"%1\"").arg(QLatin1String(c.column));
    QString names;
    QString key = col;
    switch (c.kind) {
    case Kind::Code: names = QStringLiteral("%1 IS NOT NULL AND trim(%1) <> ''").arg(col); break;
    case Kind::Pointer: names = QStringLiteral("%1 IS NOT NULL AND %1 <> 0").arg(col); break;
    case Kind::Positive: names = QStringLiteral("%1 > 0").arg(col); break;
    // A transfer to account 12 is stored as -12, so the key looked up is minus the column: -(-12)
    // = 12 in acct_no.
    case Kind::Negative:
        names = QStringLiteral("%1 < 0").arg(col);
        key = QStringLiteral("-%1").arg(col);
        break;
    }
    QString where = QStringLiteral("\"%1\" = %2").arg(QLatin1String(c.refKey), key);
    if (c.refWhere)
        where += QStringLiteral(" AND ") + QLatin1String(c.refWhere);
    return QStringLiteral("%1 AND NOT EXISTS (SELECT 1 FROM \"%2\" WHERE %3)")
        .arg(names, QLatin1String(c.refTable), where);
}

// A category column carries a Positive and a Negative check. Without the suffix both would have
// one trigger name, and IF NOT EXISTS would drop the second silently.
QString kindSuffix(Kind kind)
{
    return kind == Kind::Negative ? QStringLiteral("_acct") : QString();
}

QString triggerSql(const ReferenceCheck &c, const char *event)
{
    const bool update = qstrcmp(event, "update") == 0;
    const QString col = QLatin1String(c.column);
    const QString on = update ? QStringLiteral("UPDATE OF \"%1\"").arg(col) : QStringLiteral("INSERT");
    QString when = goneTest(c);
    // UPDATE OF fires whenever the statement sets the column, even to the value it had, so the
    // values are compared as well. IS NOT also counts a step from NULL to a number as a change,
    // where <> would give NULL.
    if (update)
        when = QStringLiteral("NEW.\"%1\" IS NOT OLD.\"%1\" AND ").arg(col) + when;
    // The engine takes only a fixed text for the refusal: it names the
    // table and column, and "-" for a transfer account's negative key.
    return QStringLiteral("CREATE TRIGGER IF NOT EXISTS \"%1\" BEFORE %2 ON \"%3\" WHEN %4 BEGIN "
                          "SELECT RAISE(ABORT, '%5%3:%6:%7'); END;\n")
        .arg(ReferenceCheckTrigger(c, event), on, QLatin1String(c.table), when, QLatin1String(db::GoneReferencePrefix),
             col, c.kind == Kind::Negative ? QStringLiteral("-") : QString());
}

// The club's tables (lower case) with their columns (lower case), and its
// triggers' names (lower case).
struct SchemaNames
{
    QHash<QString, QSet<QString>> columns;
    QSet<QString> triggers;
};

SchemaNames schemaNames(db::Database &club)
{
    SchemaNames s;
    const db::ResultSet rs = club.select(
        QStringLiteral("SELECT lower(m.name), lower(p.name) FROM sqlite_master AS m, pragma_table_info(m.name) AS p "
                       "WHERE m.type = 'table'"));
    for (const QVariantList &row : rs.rows)
        s.columns[row.value(0).toString()].insert(row.value(1).toString());
    for (const QVariantList &row :
         club.select(QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE type = 'trigger'")).rows)
        s.triggers.insert(row.value(0).toString());
    return s;
}

// All four names must exist: a trigger that reads a missing table or column would make the writes
// on its own table fail. The iterators are dereferenced after both have been compared with
// constEnd.
bool applies(const SchemaNames &s, const ReferenceCheck &c)
{
    const auto table = s.columns.constFind(QString::fromLatin1(c.table).toLower());
    const auto ref = s.columns.constFind(QString::fromLatin1(c.refTable).toLower());
    return table != s.columns.constEnd() && ref != s.columns.constEnd()
        && table->contains(QString::fromLatin1(c.column).toLower())
        && ref->contains(QString::fromLatin1(c.refKey).toLower());
}

// These words are part of the trigger names, and triggerSql recognises "update" by this exact
// text. Other words would make the triggers a club already has look missing.
const char *const kEvents[] = {"insert", "update"};

} // namespace

const QList<ReferenceCheck> &ReferenceChecks()
{
    // Built at the first call and kept for the life of the program, so the pointers
    // ReferenceCheckOf returns stay valid.
    static const QList<ReferenceCheck> checks = makeChecks();
    return checks;
}

// For the transfer account of a split on insert this gives
// "_zt_ref_ChkSplitTran_cat_ptr_acct_insert".
QString ReferenceCheckTrigger(const ReferenceCheck &check, const char *event)
{
    return QStringLiteral("_zt_ref_%1_%2%3_%4")
        .arg(QLatin1String(check.table), QLatin1String(check.column), kindSuffix(check.kind), QLatin1String(event));
}

void CreateReferenceChecks(db::Database &club)
{
    db::Transaction tx(club);
    const SchemaNames s = schemaNames(club);
    QString script;
    for (const ReferenceCheck &c : ReferenceChecks()) {
        if (!applies(s, c))
            continue;
        // Triggers are matched by name alone. A change to the SQL in triggerSql therefore does not
        // reach a club that already has a trigger of that name.
        for (const char *event : kEvents)
            if (!s.triggers.contains(ReferenceCheckTrigger(c, event).toLower()))
                script += triggerSql(c, event);
    }
    if (!script.isEmpty())
        club.executeScript(script);
    tx.commit();
}

// A check that does not apply counts as met, so a club with none of these tables gives true.
bool HasReferenceChecks(db::Database &club)
{
    const SchemaNames s = schemaNames(club);
    for (const ReferenceCheck &c : ReferenceChecks()) {
        if (!applies(s, c))
            continue;
        for (const char *event : kEvents)
            if (!s.triggers.contains(ReferenceCheckTrigger(c, event).toLower()))
                return false;
    }
    return true;
}

const ReferenceCheck *ReferenceCheckOf(const GoneReference &gone)
{
    const bool negative = gone.value.startsWith(QLatin1Char('-'));
    for (const ReferenceCheck &c : ReferenceChecks()) {
        if (gone.table.compare(QLatin1String(c.table), Qt::CaseInsensitive) != 0
            || gone.column.compare(QLatin1String(c.column), Qt::CaseInsensitive) != 0)
            continue;
        // The sign matters to the Positive and Negative kinds alone. For ChkSplitTran.cat_ptr, the
        // value "-" or "-12" passes over the category entry and finds the account entry, while ""
        // or "7" stops at the category.
        if ((c.kind == Kind::Negative) != negative && (c.kind == Kind::Negative || c.kind == Kind::Positive))
            continue;
        return &c;
    }
    return nullptr;
}

bool ReferenceHeld(db::Database &club, const ReferenceCheck &check, const QVariant &value)
{
    QString key = QStringLiteral("?");
    bool names = !value.isNull();
    switch (check.kind) {
    case Kind::Code:
        // The code for none is compared exactly, without trimming or folding case, so callers trim
        // first, as RequireInvoiceCode does.
        names = names && !value.toString().trimmed().isEmpty()
            && !(check.noneCode && value.toString() == QLatin1String(check.noneCode));
        break;
    case Kind::Pointer: names = names && value.toLongLong() != 0; break;
    case Kind::Positive: names = names && value.toLongLong() > 0; break;
    case Kind::Negative:
        names = names && value.toLongLong() < 0;
        // The value is bound as it stands and negated in SQL: -12 looks for key 12.
        key = QStringLiteral("-?");
        break;
    }
    if (!names)
        return true;
    QString where = QStringLiteral("\"%1\" = %2").arg(QLatin1String(check.refKey), key);
    if (check.refWhere)
        where += QStringLiteral(" AND ") + QLatin1String(check.refWhere);
    return club
        .scalar(QStringLiteral("SELECT 1 FROM \"%1\" WHERE %2").arg(QLatin1String(check.refTable), where), {value})
        .isValid();
}

QString GoneReferenceWhat(const GoneReference &gone)
{
    const ReferenceCheck *c = ReferenceCheckOf(gone);
    return c ? QString::fromLatin1(c->what) : QStringLiteral("item");
}

void RequireHeld(db::Database &club, const ReferenceCheck &check, const QVariant &value,
                 const std::optional<QString> &stored)
{
    // Blanks around the text and letter case do not count as a change. Without a stored value, as
    // for a new row, the lookup is made.
    if (stored && stored->trimmed().compare(value.toString().trimmed(), Qt::CaseInsensitive) == 0)
        return;
    if (!ReferenceHeld(club, check, value))
        throw db::GoneReferenceError(QLatin1String(check.table), QLatin1String(check.column), value.toString());
}

const ReferenceCheck &InvoiceCodeCheck()
{
    // A transaction stored with a blank code keeps "B", the code of no
    // invoice category.
    static const ReferenceCheck check{"Transaction",  "trans_abbr", "InvoiceCodes", "invoice_abbr",
                                      "invoice code", Kind::Code,   nullptr,        "B"};
    return check;
}

void RequireInvoiceCode(db::Database &club, const QString &code)
{
    // Trimming comes first because both the test for "B" and the SQL comparison are exact: " B "
    // becomes "B" and names no category.
    RequireHeld(club, InvoiceCodeCheck(), code.trimmed(), std::nullopt);
}

} // namespace zt
