#include "schema/upgrade.h"

#include "core/error_guard.h"
#include "core/error_state.h"
#include "platform/db/database.h"
#include "platform/db/table_schema.h"
#include "platform/db/transaction.h"
#include "schema/chk_change_counts.h"
#include "schema/club_schema_report.h"
#include "schema/code_change_counts.h"
#include "schema/reference_checks.h"

#include <QDate>
#include <QScopeGuard>
#include <QSet>

#include <exception>
#include <optional>
#include <type_traits>

namespace zt {

using db::FieldDef;
using db::JetType;

namespace {

enum class Target {
    Club,
    System
};

// One step of the upgrade list.
struct Step
{
    enum Kind {
        AddField,
        AddIndex,
        Widen
    } kind;
    Target target;
    QString table;
    QString name; // field or index
    JetType type = JetType::Text;
    int size = 0; // Text size, or the new size of a widening
    bool autoIncrement = false;
    QString fixUp; // SQL run on the run that adds the field
    QStringList indexFields;
    QString failMessage; // widening steps
};

Step field(Target target, const QString &table, const QString &name, JetType type, int size = 0,
           bool autoIncrement = false, const QString &fixUp = {})
{
    return Step{Step::AddField, target, table, name, type, size, autoIncrement, fixUp, {}, {}};
}

Step index(const QString &table, const QString &name, const QStringList &fields)
{
    return Step{Step::AddIndex, Target::Club, table, name, JetType::Text, 0, false, {}, fields, {}};
}

Step widen(Target target, const QString &table, const QString &name, int size, const QString &message)
{
    return Step{Step::Widen, target, table, name, JetType::Text, size, false, {}, {}, message};
}

// The upgrade list, in the order the steps run. The fix-ups are written for
// this engine: Yes/No is stored 0/1. Column names inside expressions stay
// unquoted, so that a missing column is an error and never read as a text
// literal.
QList<Step> upgradeSteps()
{
    const Target C = Target::Club;
    const Target S = Target::System;
    QList<Step> s;
    s << field(S, "LocalOptions", "InvSort_Order", JetType::Integer);
    for (int n = 1; n <= 9; ++n)
        s << field(C, "Family", "speedaddamount_" + QString::number(n), JetType::Currency);
    s << index("ChkCategories", "catdesc", {"cat_desc", "income_expense"});
    s << index("ChkSubCategories", "subdesc", {"sub_desc"});
    s << field(C, "OPTIONS", "LSCSeasonalFee", JetType::Single);
    s << field(C, "ChkMemorizedTran", "mem_ptr", JetType::Long, 0, true);
    s << index("ChkMemorizedTran", "memptr", {"mem_ptr"});
    s << field(C, "Transaction", "yes_include", JetType::Boolean);
    s << field(S, "LocalOptions", "InvShow_AthleteGroups", JetType::Boolean);
    s << field(S, "LocalOptions", "Low_MonthDay", JetType::Text, 5);
    s << field(S, "LocalOptions", "High_MonthDay", JetType::Text, 5);
    s << field(C, "OPTIONS", "UseAth_PrefName", JetType::Boolean, 0, false,
               R"(UPDATE "OPTIONS" SET "UseAth_PrefName" = 1)");
    s << field(C, "InvoiceMsg", "msgline_7", JetType::Text, 79);
    s << field(C, "InvoiceMsg", "msgline_8", JetType::Text, 79);
    s << field(C, "OPTIONS", "msgline_7", JetType::Text, 79);
    s << field(C, "OPTIONS", "msgline_8", JetType::Text, 79);
    s << field(C, "Family", "primary_offphonep2", JetType::Text, 20);
    s << field(C, "Family", "primary_cellphone", JetType::Text, 20);
    s << field(C, "Family", "primary_cellphonep2", JetType::Text, 20);
    s << field(C, "Family", "primary_emailp2", JetType::Text, 40);
    s << field(C, "Family", "sec_offphonep2", JetType::Text, 20);
    s << field(C, "Family", "sec_cellphone", JetType::Text, 20);
    s << field(C, "Family", "sec_cellphonep2", JetType::Text, 20);
    s << field(C, "Family", "sec_emailp2", JetType::Text, 40);
    s << field(C, "OPTIONS", "invoice_smtpserver", JetType::Text, 60);
    s << field(C, "OPTIONS", "invoice_email", JetType::Text, 60);
    s << field(S, "LocalOptions", "InvEmailMsg_ptr", JetType::Long);
    s << field(C, "OPTIONS", "invoice_emailusername", JetType::Text, 60);
    s << field(C, "OPTIONS", "invoice_emailpassword", JetType::Text, 60);
    s << field(C, "OPTIONS", "invoice_emailpop3server", JetType::Text, 60);
    s << field(C, "OPTIONS", "invoice_emailusebuiltinsmtp", JetType::Boolean, 0, false,
               R"(UPDATE "OPTIONS" SET "invoice_emailusebuiltinsmtp" = 1)");
    s << field(C, "OPTIONS", "invoice_emailusebuiltinlogin", JetType::Boolean);
    s << field(C, "OPTIONS", "invoice_emaillogin", JetType::Boolean);
    s << field(C, "OPTIONS", "invoice_emailpoplogin", JetType::Boolean);
    s << field(C, "Family", "email_billing", JetType::Boolean);
    s << field(C, "AthleteZT", "ath_email", JetType::Text, 40);
    s << field(C, "AthleteZT", "ath_phone", JetType::Text, 20);
    s << field(C, "AthleteZT", "middle_name", JetType::Text, 20);
    s << field(C, "InvoiceMsg", "msgline_9", JetType::Text, 79);
    s << field(C, "InvoiceMsg", "msgline_10", JetType::Text, 79);
    s << field(C, "InvoiceMsg", "msgline_11", JetType::Text, 79);
    s << field(C, "InvoiceMsg", "msgline_12", JetType::Text, 79);
    s << field(C, "OPTIONS", "msgline_9", JetType::Text, 79);
    s << field(C, "OPTIONS", "msgline_10", JetType::Text, 79);
    s << field(C, "OPTIONS", "msgline_11", JetType::Text, 79);
    s << field(C, "OPTIONS", "msgline_12", JetType::Text, 79);
    s << field(C, "AthleteZT", "FinaFedCntry", JetType::Text, 3);
    s << field(C, "OPTIONS", "invoice_emailport", JetType::Text, 4);
    s << field(C, "OPTIONS", "invoice_addressindent", JetType::Integer);
    s << field(C, "OPTIONS", "EntryFeeEscrow_row", JetType::Integer);
    s << field(C, "Family", "primary_lastname2", JetType::Text, 20, false,
               R"(UPDATE "Family" SET primary_lastname2 = primary_lastname)");
    s << field(C, "AthleteZT", "USSDonation", JetType::Boolean, 0, false,
               R"(UPDATE "AthleteZT" SET ethnic_choice = 0 WHERE ethnic_choice = 1)");
    s << field(C, "AthleteZT", "USSNewsLetter", JetType::Boolean);
    s << field(C, "AthleteZT", "RegEMail", JetType::Text, 50);
    s << field(C, "AthleteZT", "HSGrad_Year", JetType::Long);
    s << field(C, "AthleteZT", "FINACompeted", JetType::Boolean);
    s << field(C, "Family", "useprimarymother_email", JetType::Boolean);
    s << field(C, "Family", "usesecmother_email", JetType::Boolean);
    // The one fix-up with a value: bound, as the stored date text.
    s << field(S, "LocalOptions", "HistSince_Date", JetType::Date, 0, false,
               R"(UPDATE "LocalOptions" SET "HistSince_Date" = ?)");
    s << field(S, "LocalOptions", "HistSort_Order", JetType::Integer);
    // The athlete matcher's stored keys, filled from the names they stand for.
    s << field(C, "AthleteZT", "last_name_key", JetType::Memo, 0, false,
               R"(UPDATE "AthleteZT" SET last_name_key = ucase(trim(last_name)))");
    s << field(C, "AthleteZT", "first_name_key", JetType::Memo, 0, false,
               R"(UPDATE "AthleteZT" SET first_name_key = ucase(trim(first_name)))");
    s << field(C, "AthleteZT", "reg_id_key", JetType::Memo, 0, false,
               R"(UPDATE "AthleteZT" SET reg_id_key = ucase(trim(reg_id)))");
    s << index("AthleteZT", "namekey", {"last_name_key", "first_name_key"});
    s << index("AthleteZT", "regidkey", {"reg_id_key"});
    // The postings of a date range found by their date (global deletion).
    s << index("Transaction", "postingdate", {"posting_date"});
    // Whether a user's Speed Add column holds any amount (Speed Add's opening).
    for (int n = 1; n <= 9; ++n)
        s << index("Family", "speedadd" + QString::number(n), {"speedaddamount_" + QString::number(n)});
    // The checkbook register's order whole, read without looking up a row.
    s << index("ChkTrans", "acctorder", {"acct_no", "check_date", "check_number", "check_desc"});

    s << widen(C, "Family", "primary_email", 50, "Problem adjusting primary email parent 1 to 50 characters.");
    s << widen(C, "Family", "sec_email", 50, "Problem adjusting secondary email parent 1 to 50 characters.");
    s << widen(C, "Family", "primary_emailp2", 50, "Problem adjusting primary email parent 2 to 50 characters.");
    s << widen(C, "Family", "sec_emailp2", 50, "Problem adjusting secondary email parent 2 to 50 characters.");
    s << widen(C, "AthleteZT", "ath_email", 50, "Problem adjusting athlete email to 50 characters.");
    s << widen(S, "DBList", "FullName", 160, "Problem adjusting system DBList for path Fullname to 160 characters.");
    return s;
}

QVariantList fixUpParams(const Step &step)
{
    if (step.name == QLatin1String("HistSince_Date"))
        return {QDate(2005, 1, 1)};
    return {};
}

// The looks (reads) and writes of one run of the upgrade. A look that another
// workstation's lock keeps out has waited what every read waits; it is then
// asked about as every such read is, through the error reporter's box, and
// Retry looks again. Answered otherwise (or still kept out after the last
// Retry), the look is given up: nothing is known of what it looked for, so
// its step changes nothing and says nothing, and the run passes over the
// steps after it (each would wait for the same lock; the next open looks
// again). A look is never taken for "not there" because it could not be
// made. Any other error of a look is the caller's.
class UpgradeLooks
{
public:
    // The value of `read`, or nullopt when the look was given up.
    template <class F> auto look(F &&read) -> std::optional<std::invoke_result_t<F &>>
    {
        if (m_givenUp)
            return std::nullopt;
        std::optional<std::invoke_result_t<F &>> value;
        std::exception_ptr other;
        const ErrorGuard::Outcome outcome = m_guard.step([&] {
            try {
                value = read();
            } catch (const DbError &e) {
                if (e.number() == dberr::Locked)
                    throw;
                other = std::current_exception();
            } catch (...) {
                other = std::current_exception();
            }
        });
        if (other)
            std::rethrow_exception(other);
        if (outcome != ErrorGuard::Outcome::Done) {
            m_givenUp = true;
            return std::nullopt;
        }
        return value;
    }

    // Runs one write of the upgrade, which looks again under the write lock
    // for what it adds. Another workstation's lock keeps a write out after
    // the wait every write waits (its beginning, or its commit kept from
    // landing by readers): nothing of it landed, and it is asked about as a
    // kept-out look is, in the same box, which says what each answer does
    // to the upgrade. Retry writes again (the rest of the run follows);
    // answered otherwise, the run is given up there and the next open does
    // what is left. The value of `work`, or nullopt when given up; any
    // other error of the write is the caller's, to be said as that step's
    // failure.
    template <class F> auto write(F &&work) -> std::optional<std::invoke_result_t<F &>>
    {
        return look([&] {
            try {
                return work();
            } catch (const DbError &e) {
                if (e.number() == dberr::Locked)
                    throw WithOutcome(
                        e,
                        QStringLiteral("The club's upgrade is not finished: Retry goes on with it "
                                       "now; Ignore or Abort leaves the rest of it to the next open of the "
                                       "club."));
                throw;
            }
        });
    }

    // Whether a look or write of this run has been given up.
    bool givenUp() const { return m_givenUp; }

private:
    ErrorGuard m_guard{QStringLiteral("basSetup.UpgradeDatabases")};
    bool m_givenUp = false;
};

// What a look made again after a failed write finds: whether `check` holds,
// false when the look fails for any reason but a lock (asked about, then
// nullopt when given up).
template <class F> std::optional<bool> holds(UpgradeLooks &looks, F &&check)
{
    try {
        return looks.look(check);
    } catch (const std::exception &) {
        return false;
    }
}

// Whether the table has a field of that name (case ignored); a read only.
// Throws DbError when the table cannot be read.
bool hasField(db::Database &database, const QString &tableName, const QString &fieldName)
{
    // Only the names are read: the upgrade asks this for many fields of the
    // same tables at every open.
    for (const QVariantList &r :
         database.select(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {tableName}).rows)
        if (r.value(0).toString().compare(fieldName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Whether the table has an index of that name (case ignored); a read only.
bool hasIndex(db::Database &database, const QString &tableName, const QString &indexName)
{
    for (const db::IndexDef &i : database.indexes(tableName))
        if (i.name.compare(indexName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The Text field's declared size (-1 when the table has no Text field of that name).
int textFieldSize(db::Database &database, const QString &tableName, const QString &fieldName)
{
    for (const FieldDef &f : database.fields(tableName))
        if (f.name.compare(fieldName, Qt::CaseInsensitive) == 0 && f.type == JetType::Text)
            return f.size;
    return -1;
}

// The stored CREATE TABLE text of a table, found by name without regard to case.
QString tableSql(db::Database &database, const QString &table, QString *storedName)
{
    const db::ResultSet rs =
        database.select(QStringLiteral("SELECT name, sql FROM sqlite_schema WHERE type = 'table' AND name = ? "
                                       "COLLATE NOCASE"),
                        {table});
    if (rs.isEmpty())
        throw DbError(dberr::NoSuchTable, QStringLiteral("Table '%1' not found.").arg(table));
    *storedName = rs.rows.first().at(0).toString();
    return rs.rows.first().at(1).toString();
}

// Gives a Text column a new size by building it anew: a field "NEWFIELD"
// of the new size is appended, the values are copied into it, the old field
// is dropped and "NEWFIELD" takes its name. All of it lands in one
// transaction or not at all, so no "NEWFIELD" is ever left behind; a value
// longer than the new size refuses the copy (3163) and nothing changes. The
// field ends as the last of its table, with the new field's own definition.
void rebuildTextColumn(db::Database &database, const QString &table, const FieldDef &current, int newSize)
{
    static const QString kNewField = QStringLiteral("NEWFIELD");
    FieldDef wanted;
    wanted.name = kNewField;
    wanted.type = JetType::Text;
    wanted.size = newSize;
    wanted.allowZeroLength = true;

    db::Transaction tx(database);
    db::addField(database, table, wanted);
    database.execute(QStringLiteral("UPDATE %1 SET %2 = %3")
                         .arg(db::quoteIdent(table), db::quoteIdent(kNewField), db::quoteIdent(current.name)));
    database.executeScript(
        QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(db::quoteIdent(table), db::quoteIdent(current.name)));
    database.executeScript(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3")
                               .arg(db::quoteIdent(table), db::quoteIdent(kNewField), db::quoteIdent(current.name)));
    tx.commit();
}

// Changes the declared size of a Text column where it stands, values and
// position untouched. The width rule of a Text column lives in its column
// definition (type and length check); that definition is rewritten in the
// table's stored SQL, the same edit SQLite documents for schema changes that
// leave the stored rows as they are. Narrowing is refused while a value is
// longer than the new size, so no value is ever cut.
void resizeTextColumn(db::Database &database, const QString &table, const FieldDef &current, int newSize)
{
    FieldDef wanted = current;
    wanted.size = newSize;

    db::Transaction tx(database);
    if (newSize < current.size) {
        const QVariant tooLong = database.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE length(%2) > ?")
                                                     .arg(db::quoteIdent(table), db::quoteIdent(current.name)),
                                                 {newSize});
        if (tooLong.toLongLong() > 0)
            throw DbError(dberr::FieldTooSmall,
                          QStringLiteral("The field is too small to accept the amount of data you "
                                         "attempted to add."));
    }

    QString storedName;
    const QString sql = tableSql(database, table, &storedName);
    // A field of a primary index was created NOT NULL; the new definition
    // keeps whatever the stored one has.
    const QString oldColumn = db::storedColumnSql(database, table, current.name);
    const bool inPrimaryIndex = oldColumn == db::columnSql(current, true);
    const QString newColumn = db::columnSql(wanted, inPrimaryIndex);
    if ((!inPrimaryIndex && oldColumn != db::columnSql(current)) || sql.count(oldColumn) != 1) {
        // A definition this program did not write (an older release's, one
        // made by hand): the field is rebuilt as the upgrade has always
        // done it, in the same transaction.
        rebuildTextColumn(database, storedName, current, newSize);
        tx.commit();
        return;
    }
    QString newSql = sql;
    newSql.replace(oldColumn, newColumn);

    const qlonglong version = database.scalar(QStringLiteral("PRAGMA schema_version")).toLongLong();
    database.executeScript(QStringLiteral("PRAGMA writable_schema = ON"));
    try {
        database.execute(QStringLiteral("UPDATE sqlite_schema SET sql = ? WHERE type = 'table' AND name = ?"),
                         {newSql, storedName});
        database.executeScript(QStringLiteral("PRAGMA schema_version = %1").arg(version + 1));
        database.executeScript(QStringLiteral("PRAGMA writable_schema = OFF"));
    } catch (...) {
        database.executeScript(QStringLiteral("PRAGMA writable_schema = OFF"));
        throw;
    }
    const QVariant check = database.scalar(QStringLiteral("SELECT * FROM pragma_quick_check(?)"), {storedName});
    if (check.toString() != QStringLiteral("ok"))
        throw DbError(dberr::NotADatabase, check.toString());
    tx.commit();
}

// The widening of one field, with the field looked up anew: under the write
// lock, a field another workstation has widened meanwhile is left as it is.
void widenUnderLock(db::Database &database, const QString &tableName, const QString &fieldName, int newSize)
{
    db::Transaction tx(database);
    const QList<FieldDef> fields = database.fields(tableName);
    const FieldDef *current = nullptr;
    for (const FieldDef &f : fields)
        if (f.name.compare(fieldName, Qt::CaseInsensitive) == 0)
            current = &f;
    if (!current)
        throw DbError(dberr::NoSuchItem,
                      QStringLiteral("Field '%1' not found in table '%2'.").arg(fieldName, tableName));
    if (current->type != JetType::Text)
        throw DbError(dberr::General, QStringLiteral("Field '%1' is not a Text field.").arg(current->name));
    if (current->size != newSize)
        resizeTextColumn(database, tableName, *current, newSize);
    tx.commit();
}

// True when the field has, or has been given, the size; false after a
// failure that has been shown; nullopt when a look was given up (nothing
// changed, nothing more said).
std::optional<bool> widenTextField(UpgradeLooks &looks, db::Database &database, const QString &tableName,
                                   const QString &fieldName, int newSize)
{
    const auto sized = [&] { return textFieldSize(database, tableName, fieldName) == newSize; };
    try {
        // A read first: a field of that size already takes no write lock.
        const std::optional<bool> already = looks.look(sized);
        if (!already || *already)
            return already;
        return looks.write([&] {
            widenUnderLock(database, tableName, fieldName, newSize);
            return true;
        });
    } catch (const DbError &e) {
        // Widened meanwhile by another workstation: nothing to say.
        const std::optional<bool> now = holds(looks, sized);
        if (!now || *now)
            return now;
        schema_msg::showMessage(e.description());
    } catch (const std::exception &e) {
        const std::optional<bool> now = holds(looks, sized);
        if (!now || *now)
            return now;
        schema_msg::showMessage(QString::fromUtf8(e.what()));
    }
    return false;
}

// The addition of one field under the write lock, with the field looked
// for again (another workstation may have added it since the read): true
// when it was added here.
bool addFieldUnderLock(db::Database &database, const QString &tableName, JetType fieldType, const QString &fieldName,
                       int size, bool autoIncrement)
{
    const bool text = fieldType == JetType::Text;
    db::Transaction tx(database);
    const bool added =
        db::addFieldIfMissing(database, tableName, fieldType, fieldName, text ? size : 0, !text && autoIncrement);
    tx.commit();
    return added;
}

bool addFieldIfMissing(UpgradeLooks &looks, db::Database &database, const QString &tableName, JetType fieldType,
                       const QString &fieldName, int size, bool autoIncrement)
{
    try {
        // A read first: a field that is there takes no write lock.
        const std::optional<bool> there = looks.look([&] {
            if (!database.hasTable(tableName))
                throw DbError(dberr::NoSuchTable, tableName);
            return hasField(database, tableName, fieldName);
        });
        if (!there || *there)
            return false;
        return looks
            .write([&] { return addFieldUnderLock(database, tableName, fieldType, fieldName, size, autoIncrement); })
            .value_or(false);
    } catch (const std::exception &) {
        // Added meanwhile by another workstation: nothing to say.
        const std::optional<bool> there = holds(looks, [&] { return hasField(database, tableName, fieldName); });
        if (!there || *there)
            return false;
        schema_msg::showMessage(schema_msg::problemAddingField(fieldName, tableName));
    }
    return false;
}

bool addIndexIfMissing(UpgradeLooks &looks, db::Database &database, const QString &tableName, const QString &indexName,
                       const QStringList &asked)
{
    try {
        // A read first: an index that is there takes no write lock.
        const std::optional<bool> there = looks.look([&] {
            if (!database.hasTable(tableName))
                throw DbError(dberr::NoSuchTable, tableName);
            return hasIndex(database, tableName, indexName);
        });
        if (!there)
            return false;
        if (*there)
            return true;
        QStringList fields{asked.value(0)};
        for (qsizetype i = 1; i < asked.size(); ++i)
            if (!asked[i].trimmed().isEmpty())
                fields << asked[i];
        // Looked for again under the write lock (another workstation may
        // have made it since the read).
        return looks
            .write([&] {
                db::Transaction tx(database);
                db::addIndexIfMissing(database, tableName, indexName, fields);
                tx.commit();
                return true;
            })
            .value_or(false);
    } catch (const std::exception &) {
        // Made meanwhile by another workstation: nothing to say.
        const std::optional<bool> there = holds(looks, [&] { return hasIndex(database, tableName, indexName); });
        if (!there)
            return false;
        if (*there)
            return true;
        schema_msg::showMessage(schema_msg::problemAddingIndex(indexName, tableName));
    }
    return false;
}

// Adds the field and runs its fix-up as one unit: when the fix-up fails the
// field is not added either, so the next upgrade adds it again and runs the
// fix-up then, instead of leaving the new field unfilled for good. The unit
// runs only where a read finds the field missing, and only the workstation
// that adds the field (the check is made again under the write lock) runs
// the fix-up. Kept out by another workstation's lock, the unit is asked
// about as every write of the upgrade is; a fix-up that fails otherwise
// ends the upgrade (its error is thrown).
void runAddFieldStep(UpgradeLooks &looks, db::Database &database, const Step &step)
{
    if (step.fixUp.isEmpty()) {
        addFieldIfMissing(looks, database, step.table, step.type, step.name, step.size, step.autoIncrement);
        return;
    }
    const std::optional<bool> there = holds(looks, [&] { return hasField(database, step.table, step.name); });
    if (!there || *there)
        return;
    bool added = false;
    try {
        looks.write([&] {
            added = false;
            db::Transaction unit(database);
            if (addFieldUnderLock(database, step.table, step.type, step.name, step.size, step.autoIncrement)) {
                added = true;
                database.execute(step.fixUp, fixUpParams(step));
            }
            unit.commit();
            return true;
        });
    } catch (const std::exception &) {
        // The fix-up or its commit failed: nothing of the unit landed.
        if (added)
            throw;
        // The addition failed: said, unless the field is there by now (or
        // the look again is given up).
        const std::optional<bool> again = holds(looks, [&] { return hasField(database, step.table, step.name); });
        if (again && !*again)
            schema_msg::showMessage(schema_msg::problemAddingField(step.name, step.table));
    }
}

// A step that makes what the club keeps from now on (a table of the
// program's own and its triggers) where a read finds it missing: `there`
// looks (a read only), `make` writes it in a transaction of its own, looking
// again under the write lock. Kept out by another workstation's lock, a look
// or the write is asked about as every one of the upgrade is. A write that
// fails otherwise shows `failMessage`, unless a look again finds it made
// meanwhile by another workstation. False when the run was given up.
template <class There, class Make>
bool makeUnlessKept(UpgradeLooks &looks, There &&there, Make &&make, const QString &failMessage)
{
    try {
        const std::optional<bool> kept = looks.look(there);
        if (!kept)
            return false;
        if (*kept)
            return true;
        return looks
            .write([&] {
                make();
                return true;
            })
            .has_value();
    } catch (const std::exception &) {
        const std::optional<bool> now = holds(looks, there);
        if (!now)
            return false;
        if (!*now)
            schema_msg::showMessage(failMessage);
    }
    return true;
}

} // namespace

bool AddFieldIfMissing(db::Database &database, const QString &tableName, JetType fieldType, const QString &fieldName,
                       int size, bool autoIncrement)
{
    UpgradeLooks looks;
    return addFieldIfMissing(looks, database, tableName, fieldType, fieldName, size, autoIncrement);
}

bool AddIndexIfMissing(db::Database &database, const QString &tableName, const QString &indexName,
                       const QString &indexField1, const QString &indexField2, const QString &indexField3,
                       const QString &indexField4, const QString &indexField5)
{
    UpgradeLooks looks;
    return addIndexIfMissing(looks, database, tableName, indexName,
                             {indexField1, indexField2, indexField3, indexField4, indexField5});
}

bool WidenDataTextField(db::Database &clubDb, const QString &tableName, const QString &fieldName, int newSize)
{
    UpgradeLooks looks;
    return widenTextField(looks, clubDb, tableName, fieldName, newSize).value_or(false);
}

bool WidenSystemTextField(db::Database &sysDb, const QString &tableName, const QString &fieldName, int newSize)
{
    UpgradeLooks looks;
    return widenTextField(looks, sysDb, tableName, fieldName, newSize).value_or(false);
}

void UpgradeDatabases(db::Database &clubDb, db::Database &sysDb)
{
    static const QList<Step> steps = upgradeSteps();
    UpgradeLooks looks;
    // Given up at another workstation's lock, the run leaves what it had not
    // done to the next open: until then, the work that needs a field it
    // would have added says so (the error reporter). A run that ends
    // otherwise has not been kept from its work by a lock.
    const auto left = qScopeGuard([&] {
        if (looks.givenUp())
            gErrorState.upgradeLeftFor = clubDb.path();
        else if (gErrorState.upgradeLeftFor == clubDb.path())
            gErrorState.upgradeLeftFor.clear();
    });
    // The club's indexes by their stored names ("Table.index"), read once:
    // an index step whose index is there already costs no look at its
    // table's indexes, so that the club's every open does not pay for them.
    QSet<QString> clubIndexes;
    try {
        const std::optional<QSet<QString>> stored = looks.look([&] {
            QSet<QString> names;
            for (const QVariantList &r :
                 clubDb
                     .select(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"))
                     .rows)
                names.insert(r.value(0).toString().toLower());
            return names;
        });
        if (!stored)
            return;
        clubIndexes = *stored;
    } catch (const std::exception &) {
        // Each index step then looks for itself.
    }
    for (const Step &step : steps) {
        db::Database &database = step.target == Target::Club ? clubDb : sysDb;
        switch (step.kind) {
        case Step::AddField: runAddFieldStep(looks, database, step); break;
        case Step::AddIndex:
            if (step.target == Target::Club
                && clubIndexes.contains((step.table + QLatin1Char('.') + step.name).toLower()))
                break;
            addIndexIfMissing(looks, database, step.table, step.name, step.indexFields);
            break;
        case Step::Widen:
            if (widenTextField(looks, database, step.table, step.name, step.size) == false)
                schema_msg::showMessage(step.failMessage);
            break;
        }
        if (looks.givenUp())
            return;
    }
    // The count of changes of each checkbook account's rows, kept by the
    // club from now on (an account's count starts at 0). Made only where a
    // read finds it missing; made meanwhile by another workstation, it
    // needs no word.
    if (!makeUnlessKept(
            looks, [&] { return !clubDb.hasTable(QStringLiteral("ChkTrans")) || HasChkChangeCounts(clubDb); },
            [&] { AddChkChangeCounts(clubDb); }, QStringLiteral("Problem adding Triggers to Table: ChkTrans.")))
        return;
    // The count of changes of the code tables, kept by the club from now on,
    // made as the checkbook's counts are.
    if (!makeUnlessKept(
            looks, [&] { return HasCodeChangeCounts(clubDb); }, [&] { AddCodeChangeCounts(clubDb); },
            QStringLiteral("Problem adding Triggers to the Code Tables.")))
        return;
    // The checks that a row names only what the club holds, made as the
    // counts are. Rows written before them are left as they are.
    if (!makeUnlessKept(
            looks, [&] { return HasReferenceChecks(clubDb); }, [&] { CreateReferenceChecks(clubDb); },
            QStringLiteral("Problem adding the Reference Checks.")))
        return;
}

} // namespace zt
