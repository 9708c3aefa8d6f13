/*
 * Validates, saves and loads one account row of Family for an editor that passes its boxes as
 * plain text. Two field tables tie column names to members of FamilyEntries, and the write, the
 * change check and the load run over the same tables, so the three stay in step. An edit goes in a
 * circle: ReadFamily and ReadFamilyImage deliver the row and a picture of it, the user types, and
 * WriteFamily compares the picture, checks the account number and writes, all in one transaction.
 * CheckFamilyRules and CheckAccountNumber only report to the caller. WriteFamily repeats the
 * number check but not the entry rules, so the caller has to run CheckFamilyRules before saving.
 */
#include "accounts/account_save.h"

#include "accounts/named_codes.h"
#include "core/account_helpers.h"
#include "core/error_reporter.h"
#include "core/money_text.h"
#include "platform/db/database.h"
#include "platform/db/money.h"
#include "platform/db/row_image.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/text/val.h"

#include <QStringList>

#include <cmath>

namespace zt {

namespace {

constexpr int kConversionError = 3421; // the engine's "Data type conversion error."

// The text fields of Family that the editor writes, in the order of writing.
struct TextField
{
    // Must be the exact column name: it is quoted into the SQL on a write and looked up in the
    // result on a load.
    const char *name;
    QString FamilyEntries::*member;
};

// An entry added here is written, compared for changes and loaded without further code. Position
// matters only in that editedColumns and WriteFamily both walk the table from start to end, which
// pairs the columns with their values.
const TextField kTextFields[] = {
    {"primary_lastname", &FamilyEntries::primary_lastname},
    {"primary_firstname1", &FamilyEntries::primary_firstname1},
    {"primary_lastname2", &FamilyEntries::primary_lastname2},
    {"primary_firstname2", &FamilyEntries::primary_firstname2},
    {"primary_mailto", &FamilyEntries::primary_mailto},
    {"primary_address1", &FamilyEntries::primary_address1},
    {"primary_address2", &FamilyEntries::primary_address2},
    {"primary_city", &FamilyEntries::primary_city},
    {"primary_zip", &FamilyEntries::primary_zip},
    {"primary_email", &FamilyEntries::primary_email},
    {"primary_offphone", &FamilyEntries::primary_offphone},
    {"primary_homephone", &FamilyEntries::primary_homephone},
    {"primary_faxphone", &FamilyEntries::primary_faxphone},
    {"primary_state", &FamilyEntries::primary_state},
    {"primary_country", &FamilyEntries::primary_country},
    {"primary_emailp2", &FamilyEntries::primary_emailp2},
    {"primary_offphonep2", &FamilyEntries::primary_offphonep2},
    {"primary_cellphone", &FamilyEntries::primary_cellphone},
    {"primary_cellphonep2", &FamilyEntries::primary_cellphonep2},
    {"sec_lastname", &FamilyEntries::sec_lastname},
    {"sec_firstname1", &FamilyEntries::sec_firstname1},
    {"sec_firstname2", &FamilyEntries::sec_firstname2},
    {"sec_mailto", &FamilyEntries::sec_mailto},
    {"sec_address1", &FamilyEntries::sec_address1},
    {"sec_address2", &FamilyEntries::sec_address2},
    {"sec_city", &FamilyEntries::sec_city},
    {"sec_zip", &FamilyEntries::sec_zip},
    {"sec_email", &FamilyEntries::sec_email},
    {"sec_offphone", &FamilyEntries::sec_offphone},
    {"sec_homephone", &FamilyEntries::sec_homephone},
    {"sec_faxphone", &FamilyEntries::sec_faxphone},
    {"sec_state", &FamilyEntries::sec_state},
    {"sec_country", &FamilyEntries::sec_country},
    {"sec_emailp2", &FamilyEntries::sec_emailp2},
    {"sec_offphonep2", &FamilyEntries::sec_offphonep2},
    {"sec_cellphone", &FamilyEntries::sec_cellphone},
    {"sec_cellphonep2", &FamilyEntries::sec_cellphonep2},
};

// Kept apart from TextField because the member pointer has another type and the load reads these
// columns through q.boolean instead of as text.
struct FlagField
{
    const char *name;
    bool FamilyEntries::*member;
};

const FlagField kFlagFields[] = {
    {"is_inactive", &FamilyEntries::is_inactive},
    {"use_secondaryforbilling", &FamilyEntries::use_secondaryforbilling},
    {"email_billing", &FamilyEntries::email_billing},
    {"useprimarymother_email", &FamilyEntries::useprimarymother_email},
    {"usesecmother_email", &FamilyEntries::usesecmother_email},
};

// The account number a box's text stores: whole digits only (blanks around
// them allowed), as the engine would convert it.
qint32 storedAccountNumber(const QString &text)
{
    // toLongLong accepts the text only as a whole, so "12.5", "12a" and an empty text leave ok
    // false and throw 3421. The range is tested on 64 bits before the cast, since 2147483648 would
    // otherwise turn into a different number.
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok || n < INT32_MIN || n > INT32_MAX)
        throw NumberedError(kConversionError, QStringLiteral("Data type conversion error."));
    return qint32(n);
}

// The account holding `number` other than `ownFamilyNo`, in the order of the
// account-number index; nullopt when none.
std::optional<qint32> otherHolder(db::Database &dataDb, qint64 number, qint32 ownFamilyNo)
{
    // For a new account ownFamilyNo is 0, so no real account is left out of the search. An edit
    // leaves out its own row, or keeping the number unchanged would count as a clash.
    const QVariant holder =
        dataDb.scalar(QStringLiteral("SELECT family_no FROM \"Family\" WHERE acct_no = ? AND family_no <> ? "
                                     "ORDER BY acct_no, family_no LIMIT 1"),
                      {number, ownFamilyNo});
    if (!holder.isValid())
        return std::nullopt;
    return qint32(holder.toLongLong());
}

// The columns WriteFamily sets on an edit, in the order of writing.
QStringList editedColumns()
{
    // WriteFamily appends its values in this same order: texts, flags, then facility, comment,
    // escrow, account number and reference. The placeholders are positional, so swapping two names
    // here without swapping the values stores data in the wrong columns.
    QStringList columns;
    for (const TextField &f : kTextFields)
        columns << QString::fromLatin1(f.name);
    for (const FlagField &f : kFlagFields)
        columns << QString::fromLatin1(f.name);
    columns << QStringLiteral("facility_abbr") << QStringLiteral("comment_1") << QStringLiteral("entryfee_escrow")
            << QStringLiteral("acct_no") << QStringLiteral("reference_no");
    return columns;
}

QString textOf(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

} // namespace

QString FatherLastNameMessage()
{
    return QStringLiteral("You must enter a Father's Last Name.\rMake it the same as the Mother's last name if "
                          "there is no Father first name.");
}

QString FacilityRequiredMessage()
{
    return QStringLiteral("You must select a facility code.");
}

QString AccountNumberZeroMessage()
{
    return QStringLiteral("Account Number cannot be zero !");
}

QString AccountNumberTakenMessage(qint32 nextNumber)
{
    return QStringLiteral("Account Number already assigned to another account !\rThe next available account "
                          "number is ")
        + QString::number(nextNumber);
}

FamilyRule CheckFamilyRules(const FamilyEntries &entries)
{
    // Blanks alone count as missing, but the entries are only tested here, not changed;
    // WriteFamily stores them with their blanks.
    if (entries.primary_lastname.trimmed().isEmpty())
        return FamilyRule::FatherLastName;
    if (entries.facility_abbr.trimmed().isEmpty())
        return FamilyRule::Facility;
    return FamilyRule::Passed;
}

QString LoadedEscrowText(const QVariant &stored)
{
    if (stored.isNull())
        return QStringLiteral("0.00");
    // Two forms are accepted: a Money variant, and a plain integer as ReadFamily passes it, which
    // is taken as Money's raw units and not as a whole currency amount.
    const Money amount = stored.canConvert<Money>() && stored.userType() == qMetaTypeId<Money>()
        ? stored.value<Money>()
        : Money::fromRaw(stored.toLongLong());
    if (amount.isZero())
        return QStringLiteral("0.00");
    const QString text = PlainAmountText(amount);
    return text + DecimalPadding(text);
}

AccountNumberCheck CheckAccountNumber(db::Database &dataDb, const QString &text, qint32 ownFamilyNo)
{
    const double number = Val(text);
    // Rounding decides what counts as zero: 0.4 rounds to 0 and is Zero, while 0.5 rounds away
    // from zero to 1, goes on to the fraction test and comes out as Free.
    if (std::llround(number) == 0)
        return AccountNumberCheck::Zero;
    // Free means only that nobody holds the number, not that it can be stored. For "12.5" this
    // returns Free, and WriteFamily later throws 3421 from storedAccountNumber.
    if (number != std::floor(number))
        return AccountNumberCheck::Free; // no account can hold a fraction
    return otherHolder(dataDb, qint64(number), ownFamilyNo) ? AccountNumberCheck::Taken : AccountNumberCheck::Free;
}

FamilySaveResult WriteFamily(db::Database &dataDb, const FamilyEntries &entries, bool forEdit, qint32 familyNo,
                             const QDate &today, const db::RowImage *loaded)
{
    FamilySaveResult result;
    // Opened before the first read, so that the checks and the write see the same data. Every
    // refusal and every throw below leaves before tx.commit().
    db::Transaction tx(dataDb);
    // Comes before the other checks so that a row changed elsewhere is reported first, not hidden
    // behind a message about the number.
    if (forEdit && loaded)
        loaded->check(dataDb);

    // The number is looked at again here, under the write lock: the check
    // made when the box was left may be stale or may not have run at all.
    if (std::llround(Val(entries.acct_no)) == 0) {
        // Tested on the rounded value ahead of the strict parse, so "0.3" is refused as a zero
        // number instead of raising a conversion error.
        result.status = FamilySaveResult::Status::ZeroNumber;
        return result;
    }
    const qint32 acctNo = storedAccountNumber(entries.acct_no);
    if (otherHolder(dataDb, acctNo, forEdit ? familyNo : 0)) {
        result.status = FamilySaveResult::Status::NumberTaken;
        // Read inside the same transaction that found the clash, so the suggestion fits the data
        // just checked. It is not reserved: the next attempt checks it again.
        result.nextNumber = GetLastAccountNumber(dataDb) + 1;
        return result;
    }
    const Money escrow = AmountFromText(entries.entryfee_escrow);
    // The facility chosen is still the club's.
    std::optional<QString> storedFacility;
    // A new account leaves this as nullopt, while an edit passes a text even when the stored code
    // is Null or the row is gone. A missing row is therefore not noticed here but by the count of
    // changed rows below.
    if (forEdit)
        storedFacility =
            dataDb.scalar(QStringLiteral("SELECT facility_abbr FROM \"Family\" WHERE family_no = ?"), {familyNo})
                .toString();
    RequireAccountCodes(dataDb, entries.facility_abbr, storedFacility);

    // The 37 texts, 5 flags and 5 single fields give 47 columns, and the values below must come to
    // the same 47 in the same order.
    QStringList columns = editedColumns();
    QVariantList values;
    for (const TextField &f : kTextFields)
        values << entries.*(f.member);
    for (const FlagField &f : kFlagFields)
        values << entries.*(f.member);
    // The escrow and the account number go in as converted values, not as the typed text.
    values << entries.facility_abbr << entries.comment_1 << QVariant::fromValue(escrow) << acctNo
           << entries.reference_no;

    if (forEdit) {
        QStringList sets;
        for (const QString &c : columns)
            sets << db::quoteIdent(c) + QStringLiteral(" = ?");
        // The key goes last, as value 48, because its placeholder stands in the WHERE after the 47
        // assignments.
        values << familyNo;
        const int changed = dataDb.execute(
            QStringLiteral("UPDATE \"Family\" SET %1 WHERE family_no = ?").arg(sets.join(QStringLiteral(", "))),
            values);
        // No row matched, so the account was deleted in the meantime. Without this test the user
        // would be told that the entries were saved.
        if (changed == 0)
            throw db::DbError(db::dberr::NoCurrentRecord, QStringLiteral("No current record."));
        result.family_no = familyNo;
    } else {
        // These columns belong to an insert only, so an edit never resets the start date or the
        // balances. The loop adds curbal_1, prevbal_1, prevbaldayone_1, then curbal_2 and so on:
        // 15 balances, which with start_date make 63 values.
        columns << QStringLiteral("start_date");
        values << today;
        for (int n = 1; n <= 5; ++n) {
            for (const char *stem : {"curbal_", "prevbal_", "prevbaldayone_"}) {
                columns << QString::fromLatin1(stem) + QString::number(n);
                values << QVariant::fromValue(Money());
            }
        }
        QStringList quoted, marks;
        for (const QString &c : columns) {
            quoted << db::quoteIdent(c);
            marks << QStringLiteral("?");
        }
        dataDb.execute(QStringLiteral("INSERT INTO \"Family\" (%1) VALUES (%2)")
                           .arg(quoted.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                       values);
        // family_no is not among the inserted columns; the database assigns it, and it has to be
        // read before another insert on this connection.
        result.family_no = qint32(dataDb.lastInsertRowId());
    }
    tx.commit();
    return result;
}

// Shares editedColumns with WriteFamily, so a save is refused only for changes to columns it would
// overwrite. A balance or date changed elsewhere in the meantime does not block the edit. Take the
// image when the account is loaded; one taken just before saving would hide earlier changes.
db::RowImage ReadFamilyImage(db::Database &dataDb, qint32 familyNo)
{
    QStringList quoted;
    for (const QString &c : editedColumns())
        quoted << db::quoteIdent(c);
    db::RowImage image;
    image.take(dataDb,
               QStringLiteral("SELECT %1 FROM \"Family\" WHERE family_no = ?").arg(quoted.join(QStringLiteral(", "))),
               {familyNo});
    return image;
}

std::optional<LoadedFamily> ReadFamily(db::Database &dataDb, qint32 familyNo)
{
    db::Statement q(dataDb, QStringLiteral("SELECT * FROM \"Family\" WHERE family_no = ?"));
    q.bind(1, familyNo);
    if (!q.next())
        return std::nullopt;
    LoadedFamily loaded;
    FamilyEntries &e = loaded.entries;
    for (const TextField &f : kTextFields)
        e.*(f.member) = textOf(q.value(QString::fromLatin1(f.name)));
    for (const FlagField &f : kFlagFields)
        e.*(f.member) = q.boolean(q.columnIndex(QString::fromLatin1(f.name)));
    e.facility_abbr = textOf(q.value(QStringLiteral("facility_abbr")));
    e.comment_1 = textOf(q.value(QStringLiteral("comment_1")));
    const QVariant escrow = q.value(QStringLiteral("entryfee_escrow"));
    // Null is passed on as an invalid variant and shows as "0.00"; other values go as plain
    // integers, which LoadedEscrowText reads as raw units.
    e.entryfee_escrow = LoadedEscrowText(escrow.isNull() ? QVariant() : QVariant(escrow.toLongLong()));
    const QVariant acct = q.value(QStringLiteral("acct_no"));
    // A Null number leaves the box empty rather than showing "0", which would look like a number
    // that was entered.
    e.acct_no = acct.isNull() ? QString() : QString::number(acct.toLongLong());
    e.reference_no = textOf(q.value(QStringLiteral("reference_no")));
    loaded.start_date = q.date(q.columnIndex(QStringLiteral("start_date")));
    loaded.closeout_date = q.date(q.columnIndex(QStringLiteral("closeout_date")));
    loaded.invoice_date = q.date(q.columnIndex(QStringLiteral("invoice_date")));
    q.reset();
    return loaded;
}

std::optional<AddressDefaults> ReadAddressDefaults(db::Database &dataDb)
{
    const db::ResultSet rows =
        dataDb.select(QStringLiteral("SELECT default_State, default_country, default_city FROM \"OPTIONS\" LIMIT 1"));
    if (rows.isEmpty())
        return std::nullopt;
    // Read by position: the SELECT names state, country and city in the order of the
    // AddressDefaults members, so both must change together.
    const QVariantList &row = rows.rows[0];
    return AddressDefaults{row[0].toString(), row[1].toString(), row[2].toString()};
}

} // namespace zt
