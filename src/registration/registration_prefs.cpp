/*
 * Reads the registration preferences from the first OPTIONS row and writes back the fields that
 * were edited. Loading makes sure that a row exists and turns nulls into empty texts or default
 * values. Saving builds one field list from the loaded values and one from the new ones, then
 * stores the differences inside a transaction. Both directions ask for the declared type of each
 * fee column, so that a fee is read and written in the same form.
 */
#include "registration/registration_prefs.h"

#include "core/error_guard.h"
#include "platform/db/database.h"
#include "platform/db/settings_fields.h"
#include "platform/db/statement.h"
#include "platform/db/table_def.h"
#include "platform/db/transaction.h"

#include <memory>
#include <QList>
#include <QPair>
#include <QVariant>

namespace zt::registration {

namespace {

// Databases that gained the seasonal fee through the upgrade keep it as a
// single-precision number; new ones as a currency amount.
bool isSingle(db::Database &club, const QString &field)
{
    // Column names are matched without regard to case. The declared type decides, not the stored
    // value, so a null fee gets the same answer as a filled one. A column that isn't found counts
    // as currency.
    for (const db::FieldDef &f : club.fields(QStringLiteral("OPTIONS")))
        if (f.name.compare(field, Qt::CaseInsensitive) == 0)
            return f.type == db::JetType::Single || f.type == db::JetType::Double;
    return false;
}

Money feeOf(const QVariant &value, bool single)
{
    if (value.isNull())
        return {};
    // A single can't hold most cent amounts exactly: 12.35 comes back as about 12.3500004, and
    // rounding makes it 12.35 again. A currency column holds Money's raw integer and needs no
    // rounding.
    return single ? Money::fromDouble(value.toDouble()).roundedToCents() : Money::fromRaw(value.toLongLong());
}

QVariant feeValue(Money fee, bool single)
{
    return single ? QVariant(fee.toDouble()) : QVariant::fromValue(fee);
}

} // namespace

RegistrationPrefs LoadRegistrationPrefs(db::Database &club)
{
    // The first row is taken below without a check, so an empty table must get its row here.
    if (club.scalar(QStringLiteral("SELECT COUNT(*) FROM \"OPTIONS\"")).toLongLong() == 0)
        club.execute(QStringLiteral("INSERT INTO \"OPTIONS\" (default_RegType, default_State) VALUES ('', '')"));
    const db::ResultSet set = club.select(
        QStringLiteral("SELECT RegState, default_State, RegDate, LSCFee, LSCSeasonalFee, RegCity, RegZip, RegMailTo, "
                       "RegPayTo, RegAddr FROM \"OPTIONS\" ORDER BY rowid LIMIT 1"));
    const QVariantList &r = set.rows.first();
    const auto text = [&](int i) { return r.at(i).isNull() ? QString("") : r.at(i).toString(); };
    RegistrationPrefs p;
    // The flag is taken from RegState itself, because p.state no longer tells a stored state from
    // the default once the fallback is applied.
    p.stateIsDefault = text(0).isEmpty();
    p.state = p.stateIsDefault ? text(1) : text(0);
    if (!r.at(2).isNull())
        p.regDate = db::dateFromText(r.at(2).toString());
    p.lscFee = feeOf(r.at(3), isSingle(club, QStringLiteral("LSCFee")));
    p.lscSeasonalFee = feeOf(r.at(4), isSingle(club, QStringLiteral("LSCSeasonalFee")));
    p.city = text(5);
    p.zip = text(6);
    p.mailTo = text(7);
    p.payTo = text(8);
    p.address = text(9);
    return p;
}

bool SaveRegistrationPrefs(db::Database &club, const RegistrationPrefs &loaded, const RegistrationPrefs &prefs)
{
    ErrorGuard guard(QStringLiteral("frmSysRegistration.SaveOptions"));
    // The whole save is one step: a commit that fails has rolled it back, so
    // Retry writes it all again.
    const std::optional<bool> saved = guard.value<bool>([&] {
        db::Transaction tx(club);
        // Only what the user changed is written: another workstation may have
        // stored other fields of the row meanwhile.
        bool feeSingle = false;
        bool seasonalSingle = false;
        const auto fieldsOf = [&](const RegistrationPrefs &p) {
            db::FieldList fields = {{"RegState", p.state}};
            if (p.regDate.isValid())
                fields.append({"RegDate", p.regDate});
            fields.append({"LSCFee", feeValue(p.lscFee, feeSingle)});
            fields.append({"LSCSeasonalFee", feeValue(p.lscSeasonalFee, seasonalSingle)});
            fields.append({"RegPayTo", p.payTo});
            fields.append({"RegMailTo", p.mailTo});
            fields.append({"RegCity", p.city});
            fields.append({"RegAddr", p.address});
            fields.append({"RegZip", p.zip});
            return fields;
        };
        db::FieldList now, before;
        // The column types must be known before fieldsOf runs, since it reads both flags by
        // reference. Both lists then hold fees in the same form, and an unchanged fee compares
        // equal.
        guard.step([&] {
            feeSingle = isSingle(club, QStringLiteral("LSCFee"));
            seasonalSingle = isSingle(club, QStringLiteral("LSCSeasonalFee"));
            now = fieldsOf(prefs);
            before = fieldsOf(loaded);
        });
        if (guard.abandoned())
            return false;
        for (const auto &field : db::EditedFields(before, now)) {
            // One step per field lets a failing field be skipped while the others still go into
            // the same transaction.
            guard.step([&] { db::WriteFirstRow(club, QStringLiteral("OPTIONS"), {field}); });
            if (guard.abandoned())
                return false;
        }
        tx.commit();
        return true;
    });
    // No value from the guard counts as not saved.
    return saved.value_or(false);
}

} // namespace zt::registration
