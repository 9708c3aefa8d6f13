#include "core/lookups.h"

#include "core/code_list_state.h"
#include "platform/db/case_fold.h"

namespace zt {

namespace {

const QString kNotFound = QStringLiteral(" ");

// The invoice category of a code: indexes 1 to the list's last, matched on
// trimmed text, case included. Null when none matches.
const InvoiceCodeEntry *invoiceByCode(const QString &code)
{
    const QString wanted = code.trimmed();
    for (qsizetype i = 1; i < gInvCodeArray.size(); ++i)
        if (gInvCodeArray[i].invoice_abbr.trimmed() == wanted)
            return &gInvCodeArray[i];
    return nullptr;
}

const InvoiceCodeEntry *invoiceByRow(int row)
{
    for (qsizetype i = 1; i < gInvCodeArray.size(); ++i)
        if (gInvCodeArray[i].row_no == row)
            return &gInvCodeArray[i];
    return nullptr;
}

// Facilities stand below the list's empty end record.
const FacilityEntry *facilityByCode(const QString &code)
{
    const QString wanted = code.trimmed();
    for (qsizetype i = 0; i + 1 < gPoolArray.size(); ++i)
        if (gPoolArray[i].pool_abbr.trimmed() == wanted)
            return &gPoolArray[i];
    return nullptr;
}

const CategoryEntry *categoryOf(qint32 ptr, const QString &kind)
{
    for (qsizetype i = 1; i < gInvSubArray.size(); ++i)
        if (gInvSubArray[i].ptr == ptr && gInvSubArray[i].kind == kind)
            return &gInvSubArray[i];
    return nullptr;
}

} // namespace

QString GetInvoiceReportName(const QString &code)
{
    const InvoiceCodeEntry *e = invoiceByCode(code);
    return e ? e->invoice_reportname : kNotFound;
}

QString GetInvoiceDesc(const QString &code)
{
    const InvoiceCodeEntry *e = invoiceByCode(code);
    return e ? e->invoice_desc : kNotFound;
}

QString GetInvoiceReportName1(const QString &code)
{
    const InvoiceCodeEntry *e = invoiceByCode(code);
    return e ? e->invoice_reportname1 : kNotFound;
}

QString GetInvoiceReportName2(const QString &code)
{
    const InvoiceCodeEntry *e = invoiceByCode(code);
    return e ? e->invoice_reportname2 : kNotFound;
}

qint16 GetInvoiceRow(const QString &code)
{
    const InvoiceCodeEntry *e = invoiceByCode(code);
    return e ? e->row_no : qint16(0);
}

QString GetInvoiceAbbr(int row)
{
    const InvoiceCodeEntry *e = invoiceByRow(row);
    return e ? e->invoice_abbr : kNotFound;
}

bool IsEscrowInvoiceRow(int row)
{
    const InvoiceCodeEntry *e = invoiceByRow(row);
    return e && e->is_escrow;
}

QString GetFacilityName(const QString &code)
{
    const FacilityEntry *e = facilityByCode(code);
    return e ? e->pool_name : kNotFound;
}

QString GetFacilityReturnName(const QString &code)
{
    const FacilityEntry *e = facilityByCode(code);
    return e ? e->pool_returnaddrname : kNotFound;
}

void GetFacilityPayTo(const QString &code, QString &payTo1, QString &payTo2)
{
    payTo1 = kNotFound;
    payTo2 = kNotFound;
    if (const FacilityEntry *e = facilityByCode(code)) {
        payTo1 = e->pool_payck1;
        payTo2 = e->pool_payck2;
    }
}

QString GetGroupDesc(const QString &code, int groupType)
{
    for (qsizetype i = 0; i + 1 < gGroupArray.size(); ++i) {
        const GroupCodeEntry &e = gGroupArray[i];
        if (e.Type == groupType && db::sameApartFromCase(e.Abbr, code))
            return e.Desc;
    }
    return kNotFound;
}

QString GetGroupSubgroupText(const QString &groupCode, const QString &subgroupCode, bool club)
{
    const int groupType = club ? 0 : 2;
    const int subgroupType = club ? 1 : 3;
    QString result;
    const QString group = GetGroupDesc(groupCode, groupType).trimmed();
    if (!group.isEmpty())
        result = GetGroupDesc(groupCode, groupType);
    const QString subgroup = GetGroupDesc(subgroupCode, subgroupType);
    if (!subgroup.trimmed().isEmpty())
        result += QStringLiteral(" / ") + subgroup;
    return result;
}

QString GetCategoryDesc(qint32 ptr, bool report, const QString &kind, bool suffix)
{
    QString result = kNotFound;
    if (const CategoryEntry *e = categoryOf(ptr, kind)) {
        result = e->desc;
        if (report && !e->rept_desc.trimmed().isEmpty())
            result = e->rept_desc;
        if (kind == QLatin1String("A") && !report)
            result = QLatin1Char('[') + result + QLatin1Char(']');
        if (!report && suffix) {
            if (kind == QLatin1String("C"))
                result += e->type == QLatin1String("X") ? QStringLiteral("  (Expense)") : QStringLiteral("  (Income)");
            else if (kind == QLatin1String("A"))
                result += QStringLiteral("  (Transfer)");
        }
    }
    if (result.trimmed().isEmpty())
        result = gReportWordReader ? gReportWordReader(QStringLiteral("l_other")) : QString();
    return result;
}

QString GetCategoryType(qint32 ptr, const QString &kind)
{
    const CategoryEntry *e = categoryOf(ptr, kind);
    return e ? e->type : kNotFound;
}

} // namespace zt
