#include "shell/ui/pick_lists.h"

#include "core/code_list_state.h"
#include "core/error_guard.h"
#include "core/error_reporter.h"
#include "core/lookups.h"
#include "core/program_folder.h"
#include "platform/db/database.h"
#include "platform/ui/multi_column_combo.h"
#include "schema/reference_lists.h"

#include <QWidget>

#include <memory>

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

// The group-code drop-downs of elements first..last: a blank row in each,
// then every group code of those types into the element of its type.
void fillGroupCombos(QWidget &window, int first, int last, int listBoxWidth)
{
    FreshenCodeLists();
    QList<ui::MultiColumnCombo *> combos;
    for (int n = first; n <= last; ++n) {
        ui::MultiColumnCombo &combo = PickList(window, kGroupCombo, n);
        combo.addRow(kBlankRow);
        combos << &combo;
    }
    // The list's last record is its empty end record.
    for (qsizetype i = 0; i + 1 < gGroupArray.size(); ++i) {
        const GroupCodeEntry &g = gGroupArray[i];
        if (g.Type >= first && g.Type <= last)
            combos[g.Type - first]->addRow(codeRow(g.Abbr, g.Desc));
    }
    for (ui::MultiColumnCombo *combo : combos) {
        combo->setColWidths(kCodeDescWidths);
        combo->setListBoxWidth(listBoxWidth);
        combo->setListIndex(0);
    }
}

} // namespace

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
    if (withBlank)
        combo.addRow(kBlankRow);
    const qsizetype facilities = gPoolArray.isEmpty() ? 0 : gPoolArray.size() - 1;
    for (qsizetype i = 0; i < facilities; ++i)
        combo.addRow(codeRow(gPoolArray[i].pool_abbr, gPoolArray[i].pool_name));
    combo.setColWidths(kCodeDescWidths);
    combo.setListBoxWidth(160);
    // A club with a single facility has it chosen already.
    combo.setListIndex(facilities == 1 && withBlank ? 1 : 0);
}

void LoadPayCodeCombo(QWidget &window, int element)
{
    ui::MultiColumnCombo &combo = PickList(window, kPayCodeCombo, element);
    FreshenCodeLists();
    combo.addRow(QStringLiteral("STD"));
    // A special fee code may be named STD too; the list shows the code once.
    for (qsizetype i = 0; i + 1 < gPayCodeArray.size(); ++i)
        if (gPayCodeArray[i].pay_code.trimmed().compare(QLatin1String("STD"), Qt::CaseInsensitive) != 0)
            combo.addRow(gPayCodeArray[i].pay_code);
    combo.setColWidths(QStringLiteral("3"));
    combo.setListBoxWidth(100);
    combo.setListIndex(0);
}

void LoadInvoiceCodeCombo(QWidget &window, int element)
{
    ui::MultiColumnCombo &combo = PickList(window, kInvCodeCombo, element);
    FreshenCodeLists();
    for (qsizetype i = 1; i < gInvCodeArray.size(); ++i)
        combo.addRow(codeRow(gInvCodeArray[i].invoice_abbr, gInvCodeArray[i].invoice_desc));
    combo.setColWidths(kCodeDescWidths);
    combo.setListBoxWidth(220);
    if (combo.listCount() > 0)
        combo.setListIndex(0);
}

void LoadChkCategoryCombo(QWidget &window, int element, qint32 currentAccount, db::Database &dataDb)
{
    ui::MultiColumnCombo &combo = PickList(window, kChkCatCombo, element);
    FreshenCodeLists();
    combo.addRow(QStringLiteral(";0"));
    for (qsizetype i = 1; i < gInvSubArray.size(); ++i) {
        const CategoryEntry &e = gInvSubArray[i];
        if (e.kind == QLatin1String("C") && element == 0) {
            const QString side =
                e.type == QLatin1String("I") ? QStringLiteral("  (Income)") : QStringLiteral("  (Expense)");
            combo.addRow(e.desc + side + QLatin1Char(';') + QString::number(e.ptr));
        } else if (e.kind == QLatin1String("S") && element == 1) {
            combo.addRow(e.desc + QLatin1Char(';') + QString::number(e.ptr));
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
            combo.addRow(QLatin1Char('[') + row[1].toString().trimmed() + QStringLiteral("]  (Transfer);")
                         + QString::number(-row[0].toLongLong()));
    }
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
    for (const QString &desc : gTranDescArray)
        combo.addRow(QStringList{desc});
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
