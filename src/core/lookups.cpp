#include "core/lookups.h"

#include "core/code_list_state.h"
#include "core/connections.h"
#include "platform/db/case_fold.h"
#include "platform/db/db_error.h"
#include "platform/db/no_lock_wait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QScopeGuard>

#include <exception>

namespace zt {

namespace {

const QString kNotFound = QStringLiteral(" ");

int gListsOnlyDepth = 0;
// How many times each list was put in place, for the whole run (not reset
// with the lists: a copy made before a reset must not pass for current).
quint64 gListReads[6] = {};
quint64 gKeptMisses = 0; // how many misses lookups that kept to the lists kept, ever

// A look at the club under way (none begins inside another).
bool gLooking = false;

// The look whether the club moved, owed from its beginning until it is made:
// a throw or a look not made leaves it owed. True when a list was read again.
bool look(bool mayWait)
{
    gLooking = true;
    const auto done = qScopeGuard([] { gLooking = false; });
    gCodeLists.lookOwed = true;
    const CodeMissReader::Look result = gCodeMissReader->readChangedLists(mayWait);
    if (result != CodeMissReader::Look::NotMade)
        gCodeLists.lookOwed = false;
    return result == CodeMissReader::Look::ListsRead;
}

// Before a lookup answers from the lists: a look that was kept out is made
// now, waiting for the club as the command's own reads do. Never while
// lookups keep to the lists (a paint) or inside a look. A wait that ends
// without the look (the club held past the busy time-out) leaves the lists
// as they are and the look owed: the command's own read, which waits as
// long, is then kept out too and says so.
void lookIfOwed()
{
    if (!gCodeLists.lookOwed || gLooking || gListsOnlyDepth > 0 || !gCodeMissReader || !gDataDB
        || db::isRunningHere(*gDataDB))
        return;
    try {
        look(true);
    } catch (const DbError &) {
    }
}

QString missKey(const CodeMiss &m)
{
    return QString::number(int(m.list)) + QLatin1Char('|') + m.kind + QLatin1Char('|') + QString::number(m.number)
        + QLatin1Char('|') + m.code;
}

// A blank code, a pointer of 0 or less or a row outside 1 to 5 is no code:
// the lists stand for it with their blank entries.
bool namesNothing(const CodeMiss &m)
{
    switch (m.list) {
    case CodeList::Categories: return m.number <= 0;
    case CodeList::InvoiceCodes:
        return m.kind == QLatin1String("R") ? m.number < 1 || m.number > 5 : m.code.trimmed().isEmpty();
    case CodeList::Groups:
    case CodeList::Facilities: return m.code.trimmed().isEmpty();
    case CodeList::PayCodes:
    case CodeList::TranDescs: return true; // read whole, never asked for by code
    }
    return true;
}

// A code its list missed: asked for in the club, and its list read again
// when the club holds it. True when the list was read again (search again).
bool readMissed(const CodeMiss &miss)
{
    // Asked only of the club the lists were read from, while it is open.
    if (!gCodeMissReader || !gDataDB || gCodeLists.club != gDataDB.get() || namesNothing(miss))
        return false;
    const QString key = missKey(miss);
    const auto known = gCodeLists.absent.constFind(key);
    if (gListsOnlyDepth > 0) {
        if (known == gCodeLists.absent.constEnd() || *known != gCodeLists.lastAsked) {
            if (!gCodeLists.keptMisses.contains(miss))
                gCodeLists.keptMisses.append(miss);
            ++gKeptMisses;
        }
        return false;
    }
    const ClubStamp stamp = gCodeMissReader->clubState();
    gCodeLists.lastAsked = stamp;
    if (known != gCodeLists.absent.constEnd() && *known == stamp)
        return false; // asked since the last commit: not there
    if (!gCodeMissReader->inClub(miss)) {
        gCodeLists.absent.insert(key, stamp);
        return false;
    }
    gCodeMissReader->readList(miss.list);
    return true;
}

// The invoice category of a code: indexes 1 to the list's last, matched on
// trimmed text, case included. Null when none matches.
const InvoiceCodeEntry *findInvoiceByCode(const QString &wanted)
{
    for (qsizetype i = 1; i < gInvCodeArray.size(); ++i)
        if (gInvCodeArray[i].invoice_abbr.trimmed() == wanted)
            return &gInvCodeArray[i];
    return nullptr;
}

const InvoiceCodeEntry *invoiceByCode(const QString &code)
{
    lookIfOwed();
    const QString wanted = code.trimmed();
    const InvoiceCodeEntry *e = findInvoiceByCode(wanted);
    if (!e && readMissed({CodeList::InvoiceCodes, wanted, 0, {}}))
        e = findInvoiceByCode(wanted);
    return e;
}

const InvoiceCodeEntry *findInvoiceByRow(int row)
{
    for (qsizetype i = 1; i < gInvCodeArray.size(); ++i)
        if (gInvCodeArray[i].row_no == row)
            return &gInvCodeArray[i];
    return nullptr;
}

const InvoiceCodeEntry *invoiceByRow(int row)
{
    lookIfOwed();
    const InvoiceCodeEntry *e = findInvoiceByRow(row);
    if (!e && readMissed({CodeList::InvoiceCodes, {}, row, QStringLiteral("R")}))
        e = findInvoiceByRow(row);
    return e;
}

// Facilities stand below the list's empty end record.
const FacilityEntry *findFacility(const QString &wanted)
{
    for (qsizetype i = 0; i + 1 < gPoolArray.size(); ++i)
        if (gPoolArray[i].pool_abbr.trimmed() == wanted)
            return &gPoolArray[i];
    return nullptr;
}

const FacilityEntry *facilityByCode(const QString &code)
{
    lookIfOwed();
    const QString wanted = code.trimmed();
    const FacilityEntry *e = findFacility(wanted);
    if (!e && readMissed({CodeList::Facilities, wanted, 0, {}}))
        e = findFacility(wanted);
    return e;
}

// Group codes stand below the list's empty end record.
const GroupCodeEntry *findGroup(const QString &code, int groupType)
{
    for (qsizetype i = 0; i + 1 < gGroupArray.size(); ++i) {
        const GroupCodeEntry &e = gGroupArray[i];
        if (e.Type == groupType && db::sameApartFromCase(e.Abbr, code))
            return &e;
    }
    return nullptr;
}

const CategoryEntry *findCategory(qint32 ptr, const QString &kind)
{
    for (qsizetype i = 1; i < gInvSubArray.size(); ++i)
        if (gInvSubArray[i].ptr == ptr && gInvSubArray[i].kind == kind)
            return &gInvSubArray[i];
    return nullptr;
}

const CategoryEntry *categoryOf(qint32 ptr, const QString &kind)
{
    lookIfOwed();
    const CategoryEntry *e = findCategory(ptr, kind);
    if (!e && readMissed({CodeList::Categories, {}, ptr, kind}))
        e = findCategory(ptr, kind);
    return e;
}

// The look of FreshenCodeLists() from an event filter, which nothing may
// leave: whatever goes wrong leaves the lists as they were read.
void lookAtClub()
{
    try {
        FreshenCodeLists();
    } catch (const std::exception &) {
    }
}

// Looks at the club before the input that starts a command reaches its
// window: a key, a click or a shortcut.
class InputLook final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: lookAtClub(); break;
        default: break;
        }
        return QObject::eventFilter(watched, event);
    }
};

QPointer<InputLook> gInputLook;

} // namespace

void WatchClubAtInput()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || gInputLook)
        return;
    gInputLook = new InputLook(app);
    app->installEventFilter(gInputLook);
}

quint64 CodeListReads(CodeList list)
{
    return gListReads[int(list)];
}

QList<GroupCodeEntry> GroupCodeRows()
{
    lookIfOwed();
    return gGroupArray.isEmpty() ? gGroupArray : gGroupArray.first(gGroupArray.size() - 1);
}

QList<FacilityEntry> FacilityRows()
{
    lookIfOwed();
    return gPoolArray.isEmpty() ? gPoolArray : gPoolArray.first(gPoolArray.size() - 1);
}

QList<PayCodeEntry> PayCodeRows()
{
    lookIfOwed();
    return gPayCodeArray.isEmpty() ? gPayCodeArray : gPayCodeArray.first(gPayCodeArray.size() - 1);
}

QList<InvoiceCodeEntry> InvoiceCategorySlots()
{
    lookIfOwed();
    return gInvCodeArray;
}

InvoiceCodeEntry InvoiceCategoryAt(int row)
{
    lookIfOwed();
    return row >= 1 && row < gInvCodeArray.size() ? gInvCodeArray.at(row) : InvoiceCodeEntry{};
}

QList<CategoryEntry> CategoryList()
{
    lookIfOwed();
    return gInvSubArray;
}

QStringList TranDescriptions()
{
    lookIfOwed();
    return gTranDescArray;
}

bool HasKeptCodeMisses()
{
    return !gCodeLists.keptMisses.isEmpty();
}

void ForgetKeptCodeMisses()
{
    gCodeLists.keptMisses.clear();
}

bool CodeListLookOwed()
{
    return gCodeLists.lookOwed;
}

void CodeListLookKeptOut()
{
    gCodeLists.lookOwed = true;
}

bool FreshenCodeLists()
{
    if (gLooking || gListsOnlyDepth > 0 || !gCodeMissReader || !gDataDB)
        return false;
    // Asked inside a wait of the club's own (a statement that runs or waits
    // for a lock below, whose strip lets events in): the look is owed, and
    // the next lookup outside that wait makes it first.
    if (db::isRunningHere(*gDataDB)) {
        CodeListLookKeptOut();
        return false;
    }
    try {
        return look(false);
    } catch (const DbError &) {
        // The lists stay as they were read, and the look is owed: the next
        // lookup outside a paint makes it first.
    }
    return false;
}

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
    lookIfOwed();
    const GroupCodeEntry *e = findGroup(code, groupType);
    if (!e && readMissed({CodeList::Groups, code, groupType, {}}))
        e = findGroup(code, groupType);
    return e ? e->Desc : kNotFound;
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

ListsOnlyLookups::ListsOnlyLookups() : m_keptAtStart(gKeptMisses)
{
    ++gListsOnlyDepth;
}

ListsOnlyLookups::~ListsOnlyLookups()
{
    --gListsOnlyDepth;
}

bool ListsOnlyLookups::missed() const
{
    return gKeptMisses != m_keptAtStart;
}

void CodeListRead(CodeList list, const void *club)
{
    ++gListReads[int(list)];
    gCodeLists.club = club;
    for (auto it = gCodeLists.absent.begin(); it != gCodeLists.absent.end();)
        it = it.key().startsWith(QString::number(int(list)) + QLatin1Char('|')) ? gCodeLists.absent.erase(it) : ++it;
}

bool ReadKeptCodeMisses()
{
    bool read = false;
    while (!gCodeLists.keptMisses.isEmpty()) {
        const CodeMiss miss = gCodeLists.keptMisses.first();
        // The list may hold it by now (read again for another miss).
        bool listed = false;
        switch (miss.list) {
        case CodeList::Groups: listed = findGroup(miss.code, miss.number); break;
        case CodeList::Facilities: listed = findFacility(miss.code); break;
        case CodeList::InvoiceCodes:
            listed = miss.kind == QLatin1String("R") ? findInvoiceByRow(miss.number) != nullptr
                                                     : findInvoiceByCode(miss.code) != nullptr;
            break;
        case CodeList::Categories: listed = findCategory(miss.number, miss.kind); break;
        case CodeList::PayCodes:
        case CodeList::TranDescs: listed = true; break;
        }
        if (!listed && readMissed(miss))
            read = true;
        gCodeLists.keptMisses.removeFirst();
    }
    return read;
}

} // namespace zt
