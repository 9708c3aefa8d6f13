#pragma once
// The layouts of the club database's 28 tables, as data. Creation, the table
// check at open, the upgrade and the width checks all read these definitions.
#include "platform/db/table_def.h"

#include <QList>
#include <QString>

namespace zt {

// Every club table in the order a new club database gets them (AGEGROUPS
// first, FAVORITES last). Each definition has its fields in creation order
// with the field defaults already applied: Text fields allow zero length and
// Byte and Integer fields default to 0, except in AGEGROUPS, which has no
// defaults; OPTIONS carries its own nine Yes/No defaults as well.
const QList<db::TableDef> &ClubTableDefs();

// The club table of that name, compared without regard to case; null when
// the name is not one of the 28.
const db::TableDef *FindClubTableDef(const QString &tableName);

// How many characters a Text field of a club table holds; 0 when the table
// or field is not one of them or the field is not Text.
int ClubTextFieldSize(const QString &tableName, const QString &fieldName);

// Table names as created, for callers that name one table.
namespace club {
inline const QString AgeGroups = QStringLiteral("AGEGROUPS");
inline const QString Family = QStringLiteral("Family");
inline const QString AthleteZT = QStringLiteral("AthleteZT");
inline const QString Transaction = QStringLiteral("Transaction");
inline const QString History = QStringLiteral("History");
inline const QString CloseOutHistory = QStringLiteral("CloseOutHistory");
inline const QString TranEdit = QStringLiteral("TranEdit");
inline const QString GroupCodes = QStringLiteral("GroupCodes");
inline const QString GroupPayCodes = QStringLiteral("GroupPayCodes");
inline const QString SpecialPayCodes = QStringLiteral("SpecialPayCodes");
inline const QString InvoiceMsg = QStringLiteral("InvoiceMsg");
inline const QString InvoiceEmailMsg = QStringLiteral("InvoiceEmailMsg");
inline const QString ItemCodes = QStringLiteral("ItemCodes");
inline const QString PoolCodes = QStringLiteral("PoolCodes");
inline const QString InvoiceCodes = QStringLiteral("InvoiceCodes");
inline const QString InvoiceSplitTran = QStringLiteral("InvoiceSplitTran");
inline const QString InvoiceSubCategories = QStringLiteral("InvoiceSubCategories");
inline const QString Descriptions = QStringLiteral("Descriptions");
inline const QString ChkAccount = QStringLiteral("ChkAccount");
inline const QString ChkTrans = QStringLiteral("ChkTrans");
inline const QString ChkSplitTran = QStringLiteral("ChkSplitTran");
inline const QString ChkCategories = QStringLiteral("ChkCategories");
inline const QString ChkSubCategories = QStringLiteral("ChkSubCategories");
inline const QString ChkMemorizedTran = QStringLiteral("ChkMemorizedTran");
inline const QString ChkEmployeeList = QStringLiteral("ChkEmployeeList");
inline const QString ChkPayrollPercentages = QStringLiteral("ChkPayrollPercentages");
inline const QString Options = QStringLiteral("OPTIONS");
inline const QString Favorites = QStringLiteral("FAVORITES");
} // namespace club

} // namespace zt
