#include "reports/engine/report_runner.h"

#include "platform/db/statement.h"
#include "platform/report/renderer.h"
#include "platform/report/report_output.h"
#include "platform/ui/prompter.h"
#include "reports/engine/report_state.h"
#include "reports/engine/report_work_db.h"
#include "schema/resources_path.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace zt::reports {

namespace {

using report::Record;

// The rows of a table in stored order, each value in the type the
// renderer prints: Money for Currency, QDate/QDateTime for dates, bool for Yes/No.
QList<Record> readTable(db::Database &db, const QString &table)
{
    const QList<db::FieldDef> fields = db.fields(table);
    QHash<QString, db::JetType> types;
    for (const db::FieldDef &f : fields)
        types.insert(f.name.toLower(), f.type);
    const db::ResultSet rs = db.select(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(db::quoteIdent(table)));
    const QString prefix = table.toLower() + QLatin1Char('.');
    QList<Record> rows;
    rows.reserve(rs.size());
    for (const QVariantList &values : rs.rows) {
        Record r;
        for (int c = 0; c < rs.columns.size(); ++c) {
            QVariant v = values.at(c);
            if (!v.isNull()) {
                switch (types.value(rs.columns.at(c).toLower(), db::JetType::Text)) {
                case db::JetType::Currency:
                    v = QVariant::fromValue(Money::fromRaw(v.toLongLong()));
                    break;
                case db::JetType::Date: {
                    // A date alone stays a QDate; only a time of day needs a local QDateTime.
                    const db::StoredDate stored = db::storedDateFromText(v.toString());
                    if (!stored.isValid())
                        v = QVariant(QDateTime());
                    else if (stored.time == QTime(0, 0))
                        v = QVariant(stored.date);
                    else
                        v = QVariant(QDateTime(stored.date, stored.time));
                    break;
                }
                case db::JetType::Boolean:
                    v = v.toLongLong() != 0;
                    break;
                default:
                    break;
                }
            }
            r.set(rs.columns.at(c), v);
            r.set(prefix + rs.columns.at(c), v);
        }
        rows.append(r);
    }
    return rows;
}

Record firstRow(db::Database &db, const QString &table)
{
    if (!db.hasTable(table))
        return {};
    const QList<Record> rows = readTable(db, table);
    return rows.isEmpty() ? Record() : rows.first();
}

db::Database &databaseOf(const report::Layout &layout, const QString &table)
{
    for (const report::LayoutTable &t : layout.tables) {
        if (t.name.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        if (t.database == report::LayoutTable::Club) {
            if (!gDataDB)
                throw report::LayoutError(QStringLiteral("No club database is open for table %1.").arg(table).toStdString());
            return *gDataDB;
        }
        break;
    }
    if (!gRptDB)
        throw report::LayoutError(QStringLiteral("The report work database is not open.").toStdString());
    return *gRptDB;
}

void showPreview(const report::RenderedReport &report, const QString &printerName)
{
    QPrinter printer(QPrinter::HighResolution);
    report::choosePrinter(printer, printerName);
    std::unique_ptr<QPrintPreviewDialog> dialog(report::createPreview(report, &printer, QApplication::activeWindow()));
    dialog->setWindowState(Qt::WindowMaximized);
    dialog->exec();
}

} // namespace

QString ReportLayoutPath(const QString &baseName)
{
    return QDir(ResourcesPath()).filePath(QStringLiteral("reports/") + baseName + QStringLiteral(".ztr"));
}

QString ChooseReportPrinter(bool useLabelPrinter)
{
    QString wanted;
    if (!gLblPrinter.isEmpty() && useLabelPrinter)
        wanted = gLblPrinter;
    else if (!gRptPrinter.isEmpty())
        wanted = gRptPrinter;
    if (!wanted.isEmpty() && wanted != gWinCurrentPrinter)
        gWinCurrentPrinter = wanted;
    return gWinCurrentPrinter;
}

report::ReportData LoadReportData(const report::Layout &layout)
{
    report::ReportData data;
    QList<Record> main = readTable(databaseOf(layout, layout.mainTable), layout.mainTable);
    if (layout.joinTable.isEmpty()) {
        data.rows = std::move(main);
    } else {
        // Each main row once per detail row with the same key (the main row
        // alone when it has none); the main table's fields win a shared name.
        const QList<Record> detail = readTable(databaseOf(layout, layout.joinTable), layout.joinTable);
        const QString prefix = layout.joinTable.toLower() + QLatin1Char('.');
        QMultiHash<QString, const Record *> byKey;
        for (const Record &d : detail)
            byKey.insert(d.value(layout.joinField).toString(), &d);
        const db::TableDef def = databaseOf(layout, layout.joinTable).tableDef(layout.joinTable);
        for (const Record &m : main) {
            QList<const Record *> matches = byKey.values(m.value(layout.joinField).toString());
            std::reverse(matches.begin(), matches.end()); // QMultiHash gives the newest first
            if (matches.isEmpty()) {
                data.rows.append(m);
                continue;
            }
            for (const Record *d : matches) {
                Record r = m;
                for (const db::FieldDef &f : def.fields) {
                    const QVariant v = d->value(f.name);
                    r.set(prefix + f.name, v);
                    if (!m.contains(f.name))
                        r.set(f.name, v);
                }
                data.rows.append(r);
            }
        }
    }
    if (gRptDB) {
        data.params = firstRow(*gRptDB, QStringLiteral("RPTWINSX"));
        data.words = firstRow(*gRptDB, QStringLiteral("Words"));
        data.phrases = firstRow(*gRptDB, QStringLiteral("Phrases"));
    }
    return data;
}

void gRunReport(const QString &ReportPath, const QString &Title, bool GroupPerPage, bool InvoiceSort,
                int InvoiceSortOrder, bool UseLabelPrinter)
{
    const QFileInfo file(ReportPath);
    if (!file.isFile() || file.isHidden()) {
        ui::msgBox(QStringLiteral("Report File: ") + ReportPath + QStringLiteral(" not found."));
        return;
    }
    report::Layout layout;
    try {
        layout = report::readLayout(ReportPath);
    } catch (const report::LayoutError &) {
        ui::msgBox(QStringLiteral("Error in Print Engine"));
        return;
    }
    report::ReportData data;
    try {
        data = LoadReportData(layout);
    } catch (const DbError &e) {
        ui::msgBox(QStringLiteral("Error: ") + e.description());
        return;
    } catch (const report::LayoutError &e) {
        ui::msgBox(QStringLiteral("Error: ") + QString::fromUtf8(e.what()));
        return;
    }

    report::RenderOptions options;
    options.title = Title;
    options.groupPerPage = GroupPerPage;
    if (InvoiceSort && InvoiceSortOrder == 0)
        options.sortOverride = QList<report::SortKey>{{"rtransaction.TRANS_ABBRDESC", false}, {"rtransaction.POSTING_DATE", false}};
    else if (InvoiceSort && InvoiceSortOrder == 1)
        options.sortOverride = QList<report::SortKey>{{"rtransaction.POSTING_DATE", false}, {"rtransaction.TRANS_ABBRDESC", false}};

    const QString printer = ChooseReportPrinter(UseLabelPrinter);
    report::RenderedReport rendered;
    try {
        rendered = report::renderReport(layout, data, options);
    } catch (const std::exception &e) {
        ui::msgBox(QStringLiteral("Error: 0, ") + QString::fromUtf8(e.what()));
        return;
    }
    gReportEngineUsed = true;
    if (gReportPresenter)
        gReportPresenter(rendered, printer);
    else
        showPreview(rendered, printer);
}

void resetReportState()
{
    gDataDB = nullptr;
    gWinCurrentPrinter.clear();
    gReportEngineUsed = false;
    gInvAddressIndent = 0;
    gReportPresenter = nullptr;
}

} // namespace zt::reports
