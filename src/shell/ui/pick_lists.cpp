#include "shell/ui/pick_lists.h"

#include "core/connections.h"
#include "core/error_guard.h"
#include "core/error_reporter.h"
#include "core/lookups.h"
#include "core/program_folder.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/db/no_lock_wait.h"
#include "platform/ui/multi_column_combo.h"
#include "platform/ui/refill_on_open.h"
#include "schema/reference_lists.h"

#include <QComboBox>
#include <QStandardItemModel>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>

namespace zt {

namespace {

const QString kCodeDescWidths = QStringLiteral("3;20");
const QString kBlankRow = QStringLiteral(" ; ");

// VB's numbers for a missing control.
constexpr int kNoSuchElement = 340; // Control array element doesn't exist
constexpr int kObjectRequired = 424;

QString codeRow(const QString &code, const QString &desc)
{
    return code + QLatin1Char(';') + desc;
}

// A row's columns as the drop-down takes a row of text: split at every ";".
QStringList codeColumns(const QString &code, const QString &desc)
{
    return codeRow(code, desc).split(QLatin1Char(';'));
}

// How many times each of `lists` was read, to know whether rows made from
// them still stand.
QList<quint64> readsOf(const QList<CodeList> &lists)
{
    QList<quint64> reads;
    for (CodeList list : lists)
        reads << CodeListReads(list);
    return reads;
}

// The rows of a loader from the lists as they stand; none when they could
// not be made (the drop-down keeps what it shows).
using RowsMaker = std::function<std::optional<QList<QStringList>>()>;

// The rows one loader put in a drop-down: where they stand, and the reads
// of their lists they were made from.
struct LoadedRows
{
    int first = 0;
    int count = 0;
    QList<quint64> reads;
    int keyColumn = 0; // the column that names the row's code
};

// Puts `rows` in place of the loader's rows of `combo`, keeping the choice:
// a row of the loader's by its code, found again among the new rows (row 0
// chosen when it is gone, and the window told); a row of the window's own
// where it went.
void replaceLoaded(ui::MultiColumnCombo &combo, LoadedRows &loaded, const QList<QStringList> &rows)
{
    const int chosen = combo.listIndex();
    const QString chosenCode = chosen < 0 ? QString() : combo.column(chosen, loaded.keyColumn);
    const bool inLoaded = chosen >= loaded.first && chosen < loaded.first + loaded.count;
    const int first = std::min(loaded.first, combo.listCount());
    const int count = std::min(loaded.count, combo.listCount() - first);
    int next = chosen;
    {
        const QSignalBlocker quiet(combo);
        auto *model = qobject_cast<QStandardItemModel *>(combo.model());
        if (count > 0)
            combo.model()->removeRows(first, count);
        const int kept = combo.listCount();
        for (const QStringList &row : rows)
            combo.addRow(row);
        // Rows are added at the end: those of a loader that stood before
        // rows of the window's own go back to their place.
        if (model && first < kept)
            for (int k = 0; k < int(rows.size()); ++k)
                model->insertRow(first + k, model->takeRow(kept + k));
        const int delta = int(rows.size()) - count;
        if (inLoaded) {
            next = -1;
            for (int k = 0; k < int(rows.size()); ++k)
                if (rows[k].value(loaded.keyColumn).trimmed() == chosenCode.trimmed()) {
                    next = first + k;
                    break;
                }
        } else if (chosen >= first + count) {
            next = chosen + delta;
        }
        loaded.first = first;
        loaded.count = int(rows.size());
        if (next >= 0 || !inLoaded) {
            combo.setListIndex(next < combo.listCount() ? next : -1);
            return;
        }
        combo.setListIndex(-1);
    }
    // The choice is gone from the club: the first row is chosen, and the
    // window hears of it as of any change of choice.
    if (combo.listCount() > 0)
        combo.setListIndex(0);
}

// Appends `rows` to `combo` and puts them again, made anew by `make`, in
// their place whenever the user opens the drop-down after one of `lists`
// was read anew.
void fillRefillable(ui::MultiColumnCombo &combo, const QList<CodeList> &lists, const QList<QStringList> &rows,
                    const RowsMaker &make, int keyColumn = 0)
{
    auto loaded = std::make_shared<LoadedRows>();
    loaded->keyColumn = keyColumn;
    loaded->first = combo.listCount();
    loaded->reads = readsOf(lists);
    for (const QStringList &row : rows)
        combo.addRow(row);
    loaded->count = int(rows.size());
    ui::RefillOnOpen(combo, [&combo, lists, make, loaded] {
        FreshenCodeLists();
        const QList<quint64> reads = readsOf(lists);
        if (reads == loaded->reads)
            return;
        const std::optional<QList<QStringList>> fresh = make();
        if (!fresh)
            return;
        loaded->reads = reads;
        replaceLoaded(combo, *loaded, *fresh);
    });
}

// The same, for rows made from the lists in memory alone.
void fillRefillable(ui::MultiColumnCombo &combo, const QList<CodeList> &lists,
                    const std::function<QList<QStringList>()> &make, int keyColumn = 0)
{
    fillRefillable(
        combo, lists, make(), [make] { return std::optional<QList<QStringList>>(make()); }, keyColumn);
}

// A blank row, then every group code of `type` as "Abbr;Desc".
QList<QStringList> groupRows(int type)
{
    QList<QStringList> rows{QString(kBlankRow).split(QLatin1Char(';'))};
    for (const GroupCodeEntry &g : GroupCodeRows())
        if (g.Type == type)
            rows << codeColumns(g.Abbr, g.Desc);
    return rows;
}

// The group-code drop-downs of elements first..last: a blank row in each,
// then every group code of those types into the element of its type.
void fillGroupCombos(QWidget &window, int first, int last, int listBoxWidth)
{
    FreshenCodeLists();
    QList<ui::MultiColumnCombo *> combos;
    for (int n = first; n <= last; ++n)
        combos << &PickList(window, kGroupCombo, n);
    for (int n = first; n <= last; ++n)
        fillRefillable(*combos[n - first], {CodeList::Groups}, std::function([n] { return groupRows(n); }));
    for (ui::MultiColumnCombo *combo : combos) {
        combo->setColWidths(kCodeDescWidths);
        combo->setListBoxWidth(listBoxWidth);
        combo->setListIndex(0);
    }
}

// The rows of cboChkCat element n (see LoadChkCategoryCombo).
QList<QStringList> chkCategoryRows(int element, qint32 currentAccount, db::Database &dataDb)
{
    QList<QStringList> rows{{QString(), QStringLiteral("0")}};
    for (const CategoryEntry &e : CategoryList().mid(1)) {
        if (e.kind == QLatin1String("C") && element == 0) {
            const QString side =
                e.type == QLatin1String("I") ? QStringLiteral("  (Income)") : QStringLiteral("  (Expense)");
            rows << QString(e.desc + side + QLatin1Char(';') + QString::number(e.ptr)).split(QLatin1Char(';'));
        } else if (e.kind == QLatin1String("S") && element == 1) {
            rows << QString(e.desc + QLatin1Char(';') + QString::number(e.ptr)).split(QLatin1Char(';'));
        }
    }
    if (element == 0) {
        // Money moved to another of the club's accounts: the key is the
        // account number negated, so that it cannot be taken for a category.
        const db::ResultSet accounts =
            dataDb.select(QStringLiteral("SELECT acct_no, acct_name FROM \"ChkAccount\" WHERE acct_no <> ? "
                                         "ORDER BY acct_name, acct_no"),
                          {currentAccount});
        for (const QVariantList &row : accounts.rows)
            rows << QString(QLatin1Char('[') + row[1].toString().trimmed() + QStringLiteral("]  (Transfer);")
                            + QString::number(-row[0].toLongLong()))
                        .split(QLatin1Char(';'));
    }
    return rows;
}

} // namespace

void FillFromCodeLists(ui::MultiColumnCombo &combo, const QList<CodeList> &lists,
                       std::function<QList<QStringList>()> rows, int keyColumn)
{
    fillRefillable(combo, lists, rows, keyColumn);
}

void FillFromCodeLists(QComboBox &combo, const QList<CodeList> &lists, std::function<void(QComboBox &)> fill)
{
    combo.clear();
    fill(combo);
    ui::RefillOnOpen(combo, [&combo, lists, fill = std::move(fill), reads = readsOf(lists)]() mutable {
        FreshenCodeLists();
        const QList<quint64> now = readsOf(lists);
        if (now == reads)
            return;
        reads = now;
        const QVariant chosen = combo.currentData();
        const int chosenAt = combo.currentIndex();
        int next = -1;
        {
            const QSignalBlocker quiet(combo);
            combo.clear();
            fill(combo);
            next = chosenAt < 0 ? -1 : combo.findData(chosen);
            combo.setCurrentIndex(next);
        }
        if (chosenAt >= 0 && next < 0 && combo.count() > 0)
            combo.setCurrentIndex(0);
    });
}

QString ControlElementName(const QString &name, int element)
{
    return name + QLatin1Char('_') + QString::number(element);
}

ui::MultiColumnCombo &PickList(QWidget &window, const QString &name, int element)
{
    const QString objectName = element < 0 ? name : ControlElementName(name, element);
    if (auto *combo = window.findChild<ui::MultiColumnCombo *>(objectName))
        return *combo;
    if (element < 0)
        throw NumberedError(kObjectRequired, QStringLiteral("Object required: %1").arg(name));
    throw NumberedError(kNoSuchElement,
                        QStringLiteral("Control array element '%1(%2)' doesn't exist").arg(name).arg(element));
}

void LoadGroupCombos(QWidget &window, bool withSchoolYear)
{
    fillGroupCombos(window, GroupTypeGroup, withSchoolYear ? GroupTypeSchoolYear : GroupTypeSXSubgroup, 160);
}

void LoadGroupCombo(QWidget &window, int element)
{
    fillGroupCombos(window, element, element, 160);
}

void LoadGroupCombos3(QWidget &window)
{
    fillGroupCombos(window, GroupTypeGroup, GroupTypeSXGroup, 250);
}

void LoadFacilityCombo(QWidget &window, int element, bool withBlank)
{
    ui::MultiColumnCombo &combo = PickList(window, kFacilityCombo, element);
    // The one-facility rule is judged on the club's facilities as they stand.
    FreshenCodeLists();
    const qsizetype facilities = FacilityRows().size();
    fillRefillable(combo, {CodeList::Facilities}, std::function([withBlank] {
                       QList<QStringList> rows;
                       if (withBlank)
                           rows << QString(kBlankRow).split(QLatin1Char(';'));
                       for (const FacilityEntry &f : FacilityRows())
                           rows << codeColumns(f.pool_abbr, f.pool_name);
                       return rows;
                   }));
    combo.setColWidths(kCodeDescWidths);
    combo.setListBoxWidth(160);
    // A club with a single facility has it chosen already.
    combo.setListIndex(facilities == 1 && withBlank ? 1 : 0);
}

void LoadPayCodeCombo(QWidget &window, int element)
{
    ui::MultiColumnCombo &combo = PickList(window, kPayCodeCombo, element);
    FreshenCodeLists();
    fillRefillable(combo, {CodeList::PayCodes}, std::function([] {
                       QList<QStringList> rows{{QStringLiteral("STD")}};
                       // A special fee code may be named STD too; the list shows the code once.
                       for (const PayCodeEntry &p : PayCodeRows())
                           if (p.pay_code.trimmed().compare(QLatin1String("STD"), Qt::CaseInsensitive) != 0)
                               rows << QString(p.pay_code).split(QLatin1Char(';'));
                       return rows;
                   }));
    combo.setColWidths(QStringLiteral("3"));
    combo.setListBoxWidth(100);
    combo.setListIndex(0);
}

void LoadInvoiceCodeCombo(QWidget &window, int element)
{
    ui::MultiColumnCombo &combo = PickList(window, kInvCodeCombo, element);
    FreshenCodeLists();
    fillRefillable(combo, {CodeList::InvoiceCodes}, std::function([] {
                       QList<QStringList> rows;
                       const QList<InvoiceCodeEntry> categories = InvoiceCategorySlots();
                       for (qsizetype i = 1; i < categories.size(); ++i)
                           rows << codeColumns(categories[i].invoice_abbr, categories[i].invoice_desc);
                       return rows;
                   }));
    combo.setColWidths(kCodeDescWidths);
    combo.setListBoxWidth(220);
    if (combo.listCount() > 0)
        combo.setListIndex(0);
}

void LoadChkCategoryCombo(QWidget &window, int element, qint32 currentAccount, db::Database &dataDb)
{
    ui::MultiColumnCombo &combo = PickList(window, kChkCatCombo, element);
    FreshenCodeLists();
    // Read now: a read kept out throws to the window that fills the list. A
    // row is named by its pointer (its second column).
    fillRefillable(
        combo, {CodeList::Categories}, chkCategoryRows(element, currentAccount, dataDb),
        [element, currentAccount]() -> std::optional<QList<QStringList>> {
            if (!gDataDB)
                return std::nullopt;
            try {
                const db::NoLockWait noWait(*gDataDB);
                return chkCategoryRows(element, currentAccount, *gDataDB);
            } catch (const db::DbError &) {
                // Kept out as the list opens: it drops down as it was.
                return std::nullopt;
            }
        },
        1);
    // The pointer is the entry's value, a key of the program's own: the list shows the names.
    combo.setColWidths(QStringLiteral("20;0"));
    combo.setListBoxWidth(220);
    combo.setListIndex(0);
}

void LoadTranDescCombo(QWidget &window)
{
    ui::MultiColumnCombo &combo = PickList(window, kTranDescCombo);
    FreshenCodeLists();
    // A description is one column, whatever it holds.
    fillRefillable(combo, {CodeList::TranDescs}, std::function([] {
                       QList<QStringList> rows;
                       for (const QString &desc : TranDescriptions())
                           rows << QStringList{desc};
                       return rows;
                   }));
    combo.setListBoxWidth(250);
    if (combo.listCount() > 0)
        combo.setListIndex(0);
}

void LoadSysCombos(QWidget &window, bool states, bool countries, bool lscs, const QString &sysDbPath)
{
    ErrorGuard guard(QStringLiteral("basUtil.LoadSysCombos"));
    std::unique_ptr<db::Database> sysDb;
    const QString path = sysDbPath.isEmpty() ? programFile(QStringLiteral("ZentallySys.db")) : sysDbPath;
    guard.step([&] { sysDb = std::make_unique<db::Database>(path, db::OpenMode::Shared); });
    if (!sysDb)
        return;

    const auto fill = [&](bool wanted, const QString &table, const QString &comboName) {
        if (!wanted || guard.abandoned())
            return;
        ui::MultiColumnCombo *combo = nullptr;
        guard.step([&] { combo = &PickList(window, comboName); });
        if (!combo)
            return;
        QList<QPair<QString, QString>> rows;
        guard.step([&] { rows = ReadReferenceList(*sysDb, table); });
        if (guard.abandoned())
            return;
        combo->clearRows();
        combo->addRow(QString());
        for (const auto &[code, name] : rows)
            combo->addRow(codeRow(code, name));
        combo->setListBoxWidth(200);
    };
    fill(countries, QStringLiteral("Country"), kCountryCombo);
    fill(states, QStringLiteral("States"), kStateCombo);
    fill(lscs, QStringLiteral("LSC"), kLSCCombo);
}

} // namespace zt
