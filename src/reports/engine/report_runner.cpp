#include "reports/engine/report_runner.h"

#include "core/connections.h"
#include "core/date_text.h"
#include "core/error_reporter.h"
#include "core/money_text.h"
#include "core/printer_state.h"
#include "platform/db/statement.h"
#include "platform/prompt/prompter.h"
#include "platform/report/page_spool.h"
#include "platform/report/renderer.h"
#include "platform/report/report_output.h"
#include "platform/report/report_preview.h"
#include "platform/ui/modal.h"
#include "platform/ui/progress_display.h"
#include "reports/engine/plain_reports.h"
#include "reports/engine/report_state.h"
#include "reports/engine/report_work_db.h"
#include "schema/resources_path.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>

#include <limits>
#include <sqlite3.h>

namespace zt::reports {

namespace {

using report::Record;

// A Currency, Date or Yes/No column's stored value in the type the renderer prints.
QVariant typed(const QVariant &stored, db::JetType type)
{
    if (stored.isNull())
        return stored;
    switch (type) {
    case db::JetType::Currency: return QVariant::fromValue(Money::fromRaw(stored.toLongLong()));
    case db::JetType::Date: {
        // A date alone stays a QDate; only a time of day needs a local QDateTime.
        const db::StoredDate date = db::storedDateFromText(stored.toString());
        if (!date.isValid())
            return QVariant(QDateTime());
        if (date.time == QTime(0, 0))
            return QVariant(date.date);
        return QVariant(QDateTime(date.date, date.time));
    }
    case db::JetType::Boolean: return stored.toLongLong() != 0;
    default: return stored;
    }
}

// Local date-times of stored dates and times of day, made cheaply. A local
// QDateTime looks the zone's rules up each time it is made; the offset from
// UTC holds through a whole day unless daylight-saving time changes during
// it, so it is looked up at the first and last second of each day once, and
// the date-times of a day without a change are made with that offset: the
// same instants, with the same dates and times of day. A day with a change
// gets the full look-up for each value.
class LocalDateTimes
{
public:
    QDateTime make(QDate date, QTime time)
    {
        auto it = m_offsets.constFind(date.toJulianDay());
        if (it == m_offsets.cend()) {
            const QDateTime first(date, QTime(0, 0)), last(date, QTime(23, 59, 59));
            const bool uniform = first.isValid() && last.isValid() && first.offsetFromUtc() == last.offsetFromUtc();
            it = m_offsets.insert(date.toJulianDay(), uniform ? first.offsetFromUtc() : kChanging);
        }
        return *it == kChanging ? QDateTime(date, time) : QDateTime(date, time, Qt::OffsetFromUTC, *it);
    }

private:
    static constexpr int kChanging = std::numeric_limits<int>::min();
    QHash<qint64, int> m_offsets; // by Julian day
};

// A Date column's stored text as the renderer prints it: a date alone as a
// QDate, a date with a time of day as a local QDateTime, an unreadable text
// as an invalid QDateTime.
QVariant typedDate(const db::StoredDate &date, LocalDateTimes &local)
{
    if (!date.isValid())
        return QVariant(QDateTime());
    if (date.time == QTime(0, 0))
        return QVariant(date.date);
    return QVariant(local.make(date.date, date.time));
}

// The value of column `c` of the statement's row in the type the renderer
// prints (as typed() makes it of the stored value), read by the column's
// type without a QVariant of the stored value in between where it can be.
QVariant typedColumn(const db::Statement &s, int c, db::JetType type, LocalDateTimes &local)
{
    sqlite3_stmt *h = s.handle();
    const int stored = sqlite3_column_type(h, c);
    if (stored == SQLITE_NULL)
        return QVariant();
    switch (type) {
    case db::JetType::Currency:
        if (stored == SQLITE_INTEGER)
            return QVariant::fromValue(Money::fromRaw(sqlite3_column_int64(h, c)));
        break;
    case db::JetType::Date:
        if (stored == SQLITE_TEXT)
            return typedDate(s.storedDate(c), local);
        break;
    case db::JetType::Boolean:
        if (stored == SQLITE_INTEGER)
            return QVariant(sqlite3_column_int64(h, c) != 0);
        break;
    default: break;
    }
    return typed(s.value(c), type);
}

// Puts the UTF-8 text into `slot` as a QString. A slot that already holds an
// unshared QString is overwritten in place, so that a row source refilling
// one record reuses the storage of the last row's texts; plain ASCII is
// widened directly, other text decoded.
void setText(QVariant &slot, const char *utf8, int size)
{
    if (slot.typeId() != QMetaType::QString) {
        slot = QString::fromUtf8(utf8, size);
        return;
    }
    auto *text = static_cast<QString *>(slot.data());
    for (int i = 0; i < size; ++i) {
        if (static_cast<unsigned char>(utf8[i]) >= 0x80) {
            *text = QString::fromUtf8(utf8, size);
            return;
        }
    }
    text->resize(size);
    QChar *out = text->data();
    for (int i = 0; i < size; ++i)
        out[i] = QLatin1Char(utf8[i]);
}

// Column `c` of the statement's row into `slot`, as typedColumn() gives it,
// looking the stored type up once: the common cases (null, whole numbers,
// money, yes/no, dates and texts) are made here, the rare ones there.
void fillTypedColumn(QVariant &slot, const db::Statement &s, sqlite3_stmt *h, int c, db::JetType type,
                     LocalDateTimes &local)
{
    switch (sqlite3_column_type(h, c)) {
    case SQLITE_NULL:
        if (slot.isValid())
            slot = QVariant();
        return;
    case SQLITE_INTEGER:
        switch (type) {
        case db::JetType::Currency: slot = QVariant::fromValue(Money::fromRaw(sqlite3_column_int64(h, c))); return;
        case db::JetType::Boolean: slot = QVariant(sqlite3_column_int64(h, c) != 0); return;
        case db::JetType::Date: break;
        default: slot = QVariant(qlonglong(sqlite3_column_int64(h, c))); return;
        }
        break;
    case SQLITE_TEXT:
        switch (type) {
        case db::JetType::Date: slot = typedDate(s.storedDate(c), local); return;
        case db::JetType::Currency:
        case db::JetType::Boolean: break;
        default:
            setText(slot, reinterpret_cast<const char *>(sqlite3_column_text(h, c)), sqlite3_column_bytes(h, c));
            return;
        }
        break;
    default: break;
    }
    slot = typedColumn(s, c, type, local);
}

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
            const QVariant v = typed(values.at(c), types.value(rs.columns.at(c).toLower(), db::JetType::Text));
            r.set(rs.columns.at(c), v);
            r.set(prefix + rs.columns.at(c), v);
        }
        rows.append(r);
    }
    return rows;
}

// The rows of a layout's main table (joined with its detail table) read one
// at a time from one database, in report order: the sort is the database's.
class QueryRowSource : public report::RowSource
{
public:
    QueryRowSource(db::Database &db, const report::Layout &layout, const QList<report::SortKey> &keys) : m_db(db)
    {
        const QString main = layout.mainTable, detail = layout.joinTable;
        const QList<db::FieldDef> mainFields = db.fields(main);
        QList<db::FieldDef> detailFields;
        if (!detail.isEmpty())
            detailFields = db.fields(detail);
        auto columns = std::make_shared<report::Record::Columns>();
        QStringList select;
        const QString mainPrefix = main.toLower() + QLatin1Char('.');
        for (const db::FieldDef &f : mainFields) {
            const int at = int(m_types.size());
            columns->insert(f.name.toLower(), at);
            columns->insert(mainPrefix + f.name.toLower(), at);
            select.append(QStringLiteral("m.") + db::quoteIdent(f.name));
            m_types.append(f.type);
        }
        const QString detailPrefix = detail.toLower() + QLatin1Char('.');
        for (const db::FieldDef &f : detailFields) {
            const int at = int(m_types.size());
            columns->insert(detailPrefix + f.name.toLower(), at);
            if (!columns->contains(f.name.toLower()))
                columns->insert(f.name.toLower(), at); // the main table's fields win a shared name
            select.append(QStringLiteral("d.") + db::quoteIdent(f.name));
            m_types.append(f.type);
        }
        m_columns = columns;

        auto has = [](const QList<db::FieldDef> &fields, const QString &name) {
            return std::any_of(fields.begin(), fields.end(),
                               [&](const db::FieldDef &f) { return f.name.compare(name, Qt::CaseInsensitive) == 0; });
        };
        QStringList order;
        for (const report::SortKey &k : keys) {
            const qsizetype dot = k.field.indexOf(QLatin1Char('.'));
            const QString table = dot < 0 ? QString() : k.field.left(dot), field = k.field.mid(dot + 1);
            QString alias;
            if (table.isEmpty() ? has(mainFields, field)
                                : table.compare(main, Qt::CaseInsensitive) == 0 && has(mainFields, field))
                alias = QStringLiteral("m.");
            else if ((table.isEmpty() || table.compare(detail, Qt::CaseInsensitive) == 0) && has(detailFields, field))
                alias = QStringLiteral("d.");
            else
                continue; // a key no table holds orders nothing
            order.append(alias + db::quoteIdent(field) + (k.descending ? QStringLiteral(" DESC") : QString()));
        }
        order.append(QStringLiteral("m.rowid"));
        QString from = db::quoteIdent(main) + QStringLiteral(" AS m");
        if (!detail.isEmpty()) {
            // "*" joins every main row with every detail row: a one-row table
            // of settings printed beside each row.
            const QString on = layout.joinField == QLatin1String("*")
                ? QStringLiteral("1")
                : QStringLiteral("m.%1 = d.%1").arg(db::quoteIdent(layout.joinField));
            from += QStringLiteral(" LEFT JOIN %1 AS d ON %2").arg(db::quoteIdent(detail), on);
            order.append(QStringLiteral("d.rowid"));
        }
        m_sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(select.join(", "), from, order.join(", "));
    }

    void rewind() override { m_statement = std::make_unique<db::Statement>(m_db, m_sql); }

    bool next(report::Record &row) override
    {
        if (!m_statement)
            rewind();
        if (!m_statement->next())
            return false;
        // Filled in place: a caller that reads into one record again and
        // again gets no new value list and no new text storage per row.
        QVariantList &values = row.valuesOver(m_columns);
        values.resize(m_types.size());
        sqlite3_stmt *h = m_statement->handle();
        for (int c = 0; c < m_types.size(); ++c)
            fillTypedColumn(values[c], *m_statement, h, c, m_types.at(c), m_local);
        return true;
    }

private:
    db::Database &m_db;
    QString m_sql;
    QList<db::JetType> m_types;
    std::shared_ptr<const report::Record::Columns> m_columns;
    std::unique_ptr<db::Statement> m_statement;
    LocalDateTimes m_local;
};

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
                throw report::LayoutError(
                    QStringLiteral("No club database is open for table %1.").arg(table).toStdString());
            return *gDataDB;
        }
        break;
    }
    if (!gRptDB)
        throw report::LayoutError(QStringLiteral("The report work database is not open.").toStdString());
    return *gRptDB;
}

// The title the report is shown and printed under: the caller's, else the
// one its parameter row carries (which its heading prints), else the
// layout's own, else "Report". Blank titles count as none.
QString shownTitle(const ReportRequest &request, const report::Layout &layout, const report::ReportData &data)
{
    for (const QString &title : {request.title, data.params.value(QStringLiteral("Title")).toString(), layout.title}) {
        if (!title.trimmed().isEmpty())
            return title.trimmed();
    }
    return QStringLiteral("Report");
}

void showPreview(const report::PageSpool &pages, const QString &printerName)
{
    QPrinter printer(QPrinter::HighResolution);
    report::choosePrinter(printer, printerName);
    report::ReportPreview dialog(pages, &printer, QApplication::activeWindow());
    dialog.setWindowState(Qt::WindowMaximized);
    ui::runModal(dialog);
}

} // namespace

QString ReportLayoutPath(const QString &baseName)
{
    return QDir(ResourcesPath()).filePath(QStringLiteral("reports/") + baseName + QStringLiteral(".ztr"));
}

QString ChooseReportPrinter(bool useLabelPrinter)
{
    // Each job is sent to its own printer: a label sheet never leaves the
    // label printer behind for the reports after it.
    QString wanted;
    if (!gLblPrinter.isEmpty() && useLabelPrinter)
        wanted = gLblPrinter;
    else if (!gRptPrinter.isEmpty())
        wanted = gRptPrinter;
    gWinCurrentPrinter = wanted.isEmpty() ? gWinDefaultPrinter : wanted;
    return wanted;
}

QString AgeRangeText(const QVariant &v)
{
    if (v.isNull())
        return {};
    const qlonglong code = v.toLongLong();
    const qlonglong low = code / 100, high = code % 100;
    if (code <= 0)
        return {};
    if ((low == 0 && high == 99) || code == 9999)
        return QStringLiteral("Open");
    if (low == 0)
        return QStringLiteral("%1 & Under").arg(high);
    if (high == 99)
        return QStringLiteral("%1 & Over").arg(low);
    if (low == high)
        return QString::number(low);
    return QStringLiteral("%1-%2").arg(low).arg(high);
}

report::ValueFormats ProgramValueFormats()
{
    report::ValueFormats f;
    f.money = [](Money m, report::MoneyStyle style) {
        switch (style) {
        case report::MoneyStyle::CR: return FormatBalance(m, true);
        case report::MoneyStyle::Parens:
            return m.isNegative() ? QStringLiteral("(") + FormatBalance(-m, false) + QStringLiteral(")")
                                  : FormatBalance(m, false);
        case report::MoneyStyle::BlankZero: return m.isZero() ? QString() : FormatBalance(m, false);
        case report::MoneyStyle::Minus: break;
        }
        return FormatBalance(m, false);
    };
    f.date = [](const QDate &d) { return FormatShortDate(d); };
    f.named.insert(QStringLiteral("ageRange"), &AgeRangeText);
    return f;
}

report::ReportData LoadReportData(const report::Layout &layout, const report::RenderOptions &options)
{
    report::ReportData data;
    db::Database &mainDb = databaseOf(layout, layout.mainTable);
    const bool oneDatabase = layout.joinTable.isEmpty() || &databaseOf(layout, layout.joinTable) == &mainDb;
    if (oneDatabase) {
        // Streamed: the rows are read while the pages are drawn.
        data.source = std::make_shared<QueryRowSource>(mainDb, layout, report::reportSortKeys(layout, options));
    } else {
        // A join across the two databases is read whole and sorted in memory:
        // each main row once per detail row with the same key (the main row
        // alone when it has none); the main table's fields win a shared name.
        const QList<Record> main = readTable(mainDb, layout.mainTable);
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

bool runLayout(const ReportRequest &request)
{
    const QFileInfo file(request.layoutPath);
    if (!file.isFile() || file.isHidden()) {
        ui::msgBox(QStringLiteral("Report File: ") + request.layoutPath + QStringLiteral(" not found."));
        return false;
    }
    report::Layout layout;
    try {
        layout = report::readLayout(request.layoutPath);
    } catch (const report::LayoutError &) {
        ui::msgBox(QStringLiteral("Error in Print Engine"));
        return false;
    }
    report::RenderOptions options;
    options.title = request.title;
    options.formats = ProgramValueFormats();
    options.groupPerPage = request.groupPerPage;
    if (request.invoiceLineOrder == 0)
        options.sortOverride =
            QList<report::SortKey>{{"rtransaction.TRANS_ABBRDESC", false}, {"rtransaction.POSTING_DATE", false}};
    else if (request.invoiceLineOrder == 1)
        options.sortOverride =
            QList<report::SortKey>{{"rtransaction.POSTING_DATE", false}, {"rtransaction.TRANS_ABBRDESC", false}};

    report::ReportData data;
    try {
        data = LoadReportData(layout, options);
    } catch (const DbError &e) {
        ShowErrorMessage({e.number(), e.description()});
        return false;
    } catch (const report::LayoutError &e) {
        ShowErrorMessage({0, QString::fromUtf8(e.what())});
        return false;
    }

    const QString printer = ChooseReportPrinter(request.labelPrinter);
    const QString title = shownTitle(request, layout, data);
    // The pages go to a file as they are drawn and the preview reads back
    // those it shows, so a report of any length is held one page at a time.
    std::unique_ptr<report::PageSpool> pages;
    {
        // A long report shows how far it has come and can be cancelled; the
        // window is gone before the report is shown.
        ui::ProgressDisplay::Options look;
        look.title = title;
        look.stage = QStringLiteral("Preparing the report...");
        look.delayMs = 1000;
        ui::ProgressDisplay progress(QApplication::activeWindow(), look);
        options.progress = progress.progress();
        try {
            pages = std::make_unique<report::PageSpool>(title);
            report::renderReport(layout, data, options, *pages);
        } catch (const report::RenderCancelled &) {
            return false;
        } catch (const report::SpoolError &e) {
            pages.reset(); // the pages written so far leave the full disk before the message shows
            ui::msgBox(QString::fromUtf8(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
            return false;
        } catch (const DbError &e) {
            ShowErrorMessage({e.number(), e.description()}, ErrorWording::NumberComma);
            return false;
        } catch (const std::exception &e) {
            ShowErrorMessage({0, QString::fromUtf8(e.what())}, ErrorWording::NumberComma);
            return false;
        }
    }
    gReportEngineUsed = true;
    if (gReportPresenter) {
        try {
            gReportPresenter(pages->toRenderedReport(), printer);
        } catch (const report::SpoolError &e) {
            ui::msgBox(QString::fromUtf8(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
            return false;
        }
    } else {
        showPreview(*pages, printer);
    }
    return true;
}

bool RunReport(const ReportRequest &request)
{
    switch (request.kind) {
    case ReportKind::Layout: return runLayout(request);
    case ReportKind::PlainLines: return runPlainLines(request);
    case ReportKind::ImportList: return runImportList(request);
    case ReportKind::GroupCodes: runGroupCodes(); return true;
    }
    return true;
}

void resetReportEngineState()
{
    gReportEngineUsed = false;
    gInvAddressIndent = 0;
}

void resetReportState()
{
    resetReportEngineState();
    gReportPresenter = nullptr;
}

} // namespace zt::reports
