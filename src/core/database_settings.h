#pragma once
// Put back to its start-up values by resetGlobals (core/state_reset.h).
#include "platform/db/money.h"

#include <QDate>

namespace zt {

// Values that LoadDatabaseSettings sets at every open, and the work windows' open marks.
struct DatabaseSettings
{
    int dateOrder = 0;
    QDate baseDate; // 1 January 1900: stands for "no date"
    QDate asOfDate;
    Money reconcileBalance; // the reconciliation starts afresh at every open
    QDate reconcileDate;
    // Element 0: the account browser is open; element 1: the checkbook register is open.
    bool formOpenFlags[19] = {};
    // The highest check number of the register's account, from which the
    // check editor steps to the next or previous number (F12/F11).
    qint32 lastCheckNumber = 0;
};

inline DatabaseSettings gDatabaseSettings;

// The names the program reads and writes it by.
inline int &gDateOrder = gDatabaseSettings.dateOrder;
inline QDate &gBaseDate = gDatabaseSettings.baseDate;
inline QDate &gAsOfDate = gDatabaseSettings.asOfDate;
inline Money &gReconcileBalance = gDatabaseSettings.reconcileBalance;
inline QDate &gReconcileDate = gDatabaseSettings.reconcileDate;
inline bool (&gFormOpenFlags)[19] = gDatabaseSettings.formOpenFlags;
inline qint32 &gLastCheckNumber = gDatabaseSettings.lastCheckNumber;

} // namespace zt
