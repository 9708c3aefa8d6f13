#pragma once
// The club's registration preferences (the OPTIONS row) without their
// window: the default registration date, the two LSC fees, the payee and
// the address applications are mailed to.
#include "platform/db/money.h"

#include <QDate>
#include <QString>

namespace zt::db {
class Database;
}

namespace zt::registration {

struct RegistrationPrefs
{
    QDate regDate; // invalid when none is stored
    Money lscFee;
    Money lscSeasonalFee;
    QString payTo, mailTo, address, city, state, zip;
    // The state is the club's default state: RegState is empty.
    bool stateIsDefault = false;
};

// The stored preferences. Adds the OPTIONS row (with empty registration
// type and default state) when the table has none. The state is RegState,
// or the club's default state when RegState is empty. Throws DbError.
RegistrationPrefs LoadRegistrationPrefs(db::Database &club);

// Writes the preferences that differ from `loaded` (the window's entries as
// they showed when it loaded) field by field in one transaction with the
// error protocol under "frmSysRegistration.SaveOptions": retry, skip the
// field, or abandon (nothing is stored). What another workstation stored
// meanwhile in the other fields stays. An invalid date leaves RegDate as
// stored. Returns false when abandoned.
bool SaveRegistrationPrefs(db::Database &club, const RegistrationPrefs &loaded, const RegistrationPrefs &prefs);

} // namespace zt::registration
