#pragma once
// Lookups over the code lists in memory (shell/globals.h): a code, row number
// or pointer turned into the text or value its list holds. None touches the
// database. When nothing matches they give a text of one space " ", 0 for a
// number and false for a flag; callers trim where they compare. The first
// match, lowest index, wins when codes repeat.
#include <QString>

#include <functional>

namespace zt {

// Invoice categories (indexes 1 to 5), matched by the trimmed code, case included.
QString GetInvoiceReportName(const QString &code); // both report lines joined
QString GetInvoiceDesc(const QString &code);
QString GetInvoiceReportName1(const QString &code);
QString GetInvoiceReportName2(const QString &code);
// The category's row 1 to 5, which is also its balance bucket; 0 when unknown.
qint16 GetInvoiceRow(const QString &code);
// By row number.
QString GetInvoiceAbbr(int row);
bool IsEscrowInvoiceRow(int row);

// Facilities, matched by the trimmed code, case included.
QString GetFacilityName(const QString &code);
QString GetFacilityReturnName(const QString &code);
// Sets payTo1/payTo2 to the facility's two payees, both " " when unknown.
void GetFacilityPayTo(const QString &code, QString &payTo1, QString &payTo2);

// The description of a group code of the given type (0 group, 1 subgroup,
// 2 and 3 the roster program's, 4 school year); codes compare upper-cased,
// not trimmed.
QString GetGroupDesc(const QString &code, int groupType);
// "Gold / Senior": the group's and the subgroup's descriptions (types 0 and
// 1 when `club`, else 2 and 3), either left out when unknown; empty when
// neither is known.
QString GetGroupSubgroupText(const QString &groupCode, const QString &subgroupCode, bool club);

// The text of a combined-list entry (ptr, kind): its description, or its
// report description when `report` and it has one; a checkbook account in
// brackets outside reports; with `suffix` outside reports "  (Expense)" or
// "  (Income)" after a category and "  (Transfer)" after an account. When
// nothing (or a blank) is found, the current report language's word "other".
QString GetCategoryDesc(qint32 ptr, bool report, const QString &kind, bool suffix);
// The type letter of a combined-list entry; " " when not found.
QString GetCategoryType(qint32 ptr, const QString &kind);

// Reads one column of the current report language's word row, such as
// "l_other"; installed by whoever opens that row at start-up. While none is
// installed the word reads as empty text.
inline std::function<QString(const QString &column)> gReportWordReader;

} // namespace zt
