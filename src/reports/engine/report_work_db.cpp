#include "reports/engine/report_work_db.h"

#include "core/error_reporter.h"
#include "core/error_state.h"
#include "core/program_folder.h"
#include "languages/vocabulary.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/table_schema.h"
#include "platform/db/transaction.h"
#include "platform/prompt/prompter.h"
#include "platform/text/cp1252.h"
#include "reports/engine/report_tables.h"
#include "schema/resources_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zt::reports {

namespace {

void showCreateProblem(const QString &description, const QString &reason)
{
    ui::msgBox(QStringLiteral("Problem Creating the ") + description + QStringLiteral(" Table\n") + reason);
}

// The creators of the import tables show their own box; the others go
// through the error reporter under their procedure's name.
const QHash<QString, QString> &creatorNames()
{
    static const QHash<QString, QString> names = {
        {"RATHINFO", "CreateAthInfoTable"},
        {"RACCOUNT", "CreateRptAccountTable"},
        {"RBALANCES", "CreateRptBalancesTable"},
        {"RPLAIN", "CreateRptplainTable"},
        {"RTRANSACTION", "CreateRptTransactionTable"},
        {"RQUICKBILL", "CreateRptQuickBillTable"},
        {"RCHKSUMMARY", "CreateRptChkSummaryTable"},
        {"RCHKTRANSACTION", "CreateRptChkTransactionTable"},
        {"CODE", "CreateCodeTable"},
        {"RPTWINSX", "CreateRptParamTable"},
        {"REGISTRATION", "CreateRptRegistrationTable"},
    };
    return names;
}

// Creates one scratch table whole or not at all. On failure reports it as
// its creator did and gives the reason.
std::optional<QString> createScratch(const ReportTable &t)
{
    try {
        db::createTable(*gRptDB, t.def);
        return std::nullopt;
    } catch (const DbError &e) {
        const QString creator = creatorNames().value(t.name.toUpper());
        if (creator.isEmpty()) {
            ui::msgBox(e.description());
        } else {
            gErrSource = QStringLiteral("basSetup.") + creator;
            gErrAnswer = ReportError(RunError{e.number(), e.description()});
        }
        return e.description();
    }
}

bool sameField(const db::FieldDef &stored, const db::FieldDef &wanted)
{
    auto defaultText = [](const QVariant &v) { return v.isValid() && !v.isNull() ? v.toString() : QString(); };
    return stored.name.compare(wanted.name, Qt::CaseInsensitive) == 0 && stored.type == wanted.type
        && (wanted.type != db::JetType::Text || stored.size == wanted.size)
        && stored.autoIncrement == wanted.autoIncrement
        && ((wanted.type != db::JetType::Text && wanted.type != db::JetType::Memo)
            || stored.allowZeroLength == wanted.allowZeroLength)
        && defaultText(stored.defaultValue) == defaultText(wanted.defaultValue);
}

bool sameIndex(const db::IndexDef &stored, const db::IndexDef &wanted)
{
    if (stored.primary != wanted.primary || stored.unique != (wanted.unique || wanted.primary)
        || stored.fields.size() != wanted.fields.size())
        return false;
    for (qsizetype i = 0; i < wanted.fields.size(); ++i)
        if (stored.fields[i].name.compare(wanted.fields[i].name, Qt::CaseInsensitive) != 0
            || stored.fields[i].descending != wanted.fields[i].descending)
            return false;
    return true;
}

// Whether the file's table has exactly the fields (in order, with their
// types, sizes and defaults) and the indexes of its definition.
bool matchesDefinition(const db::TableDef &wanted)
{
    const db::TableDef stored = gRptDB->tableDef(wanted.name);
    if (stored.fields.size() != wanted.fields.size() || stored.indexes.size() != wanted.indexes.size())
        return false;
    for (qsizetype i = 0; i < wanted.fields.size(); ++i)
        if (!sameField(stored.fields[i], wanted.fields[i]))
            return false;
    for (const db::IndexDef &w : wanted.indexes) {
        const db::IndexDef *s = stored.index(w.name);
        if (!s || !sameIndex(*s, w))
            return false;
    }
    return true;
}

// The definition a report table is checked against.
db::TableDef definitionOf(const ReportTable &t)
{
    switch (t.kind) {
    case ReportTable::Words: return lang::vocabularyTableDef(lang::Vocabulary::Words, t.name);
    case ReportTable::Phrases: return lang::vocabularyTableDef(lang::Vocabulary::Phrases, t.name);
    case ReportTable::Scratch: break;
    }
    return t.def;
}

lang::MasterColumnList buildWordArray()
{
    lang::MasterColumnList list;
    const QList<db::FieldDef> fields = gRptDB->fields(QStringLiteral("Words"));
    const db::ResultSet row = gRptDB->select(QStringLiteral("SELECT * FROM \"Words\" ORDER BY rowid LIMIT 1"));
    for (const db::FieldDef &f : fields) {
        lang::MasterColumn m;
        m.name = f.name;
        m.size = f.size;
        if (!row.isEmpty())
            m.value = row.value(0, f.name);
        list.append(m);
    }
    return list;
}

// Splits the import-reason file into its items: separated by commas or line
// ends; an item that begins with a double quote runs to the next one; blanks
// before an item are not part of it.
QStringList readItems(const QString &text)
{
    QStringList items;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        // Blank lines between pairs are passed over.
        while (
            i < n
            && (text[i] == ' ' || text[i] == '\t' || (items.size() % 2 == 0 && (text[i] == '\n' || text[i] == '\r'))))
            ++i;
        if (i >= n)
            break;
        QString item;
        if (text[i] == '"') {
            const qsizetype end = text.indexOf('"', i + 1);
            item = text.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? n : end + 1;
            while (i < n && text[i] != ',' && text[i] != '\n')
                ++i;
        } else {
            const qsizetype start = i;
            while (i < n && text[i] != ',' && text[i] != '\n' && text[i] != '\r')
                ++i;
            item = text.mid(start, i - start).trimmed();
        }
        // A line end (CR LF, LF) or a comma ends the item.
        if (i < n && text[i] == '\r')
            ++i;
        if (i < n && (text[i] == ',' || text[i] == '\n'))
            ++i;
        items.append(item);
    }
    return items;
}

} // namespace

QString reportDbPath(const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("Reports/ZTReports.db"));
}

QString importRulesPath()
{
    return QDir(ResourcesPath()).filePath(QStringLiteral("sximprul.txt"));
}

bool ReportTableExists(const QString &name)
{
    if (!gRptDB)
        throw DbError(dberr::NoSuchTable, QStringLiteral("The report work database is not open."));
    return gRptDB->hasTable(name);
}

bool CheckReportTables(const QString &programFolder, const QString &importRules,
                       const std::function<void(const QString &)> &status)
{
    if (status)
        status(QStringLiteral("Checking Report tables..."));
    gRptDBPath = reportDbPath(programFolder);
    gRptDB.reset();
    auto problem = [](const QString &reason) { showCreateProblem(QString(), reason); };

    // Every report writes member data here (names, birth dates, addresses,
    // medical notes, balances): the folder, the file and its journal are the
    // user's alone whatever the umask, and a file that an older run left
    // readable by others is made private before anything is read from it.
    // The journal and the lock file take the file's mode as SQLite and the
    // database layer make them.
    // Only the program's own folder and files are made private and used: a
    // link (wherever it points), a pipe or a socket under one of their names
    // is left alone with its mode, and no report work database is opened.
    QString why;
    bool ours = MakePrivateFolder(QFileInfo(gRptDBPath).absolutePath(), &why);
    for (const QString &path : {gRptDBPath, gRptDBPath + QStringLiteral("-journal")})
        ours = ours && MakePrivateFile(path, &why);
    if (!ours) {
        problem(why);
        showCreateProblem(reportTables().first().description, QString());
        return false;
    }

    // A file of another layout version (or no database at all) is stale.
    if (QFileInfo::exists(gRptDBPath)) {
        bool stale = true;
        try {
            db::Database probe(gRptDBPath, db::OpenMode::Exclusive);
            stale = probe.scalar(QStringLiteral("PRAGMA user_version")).toInt() != kReportSchemaVersion;
        } catch (const DbError &e) {
            if (e.number() == dberr::FileInUse || e.number() == dberr::LockedExclusive) {
                problem(e.description());
                stale = false;
            }
        }
        if (stale && !RemoveOwnFile(gRptDBPath, &why))
            problem(QStringLiteral("The old report work database %1 cannot be deleted.\n%2").arg(gRptDBPath, why));
    }

    bool isNew = false;
    try {
        if (QFileInfo::exists(gRptDBPath)) {
            gRptDB = std::make_unique<db::Database>(gRptDBPath, db::OpenMode::Exclusive);
        } else {
            gRptDB = std::make_unique<db::Database>(
                db::Database::create(gRptDBPath, db::OpenMode::Exclusive, db::Database::NewFileAccess::OwnerOnly));
            isNew = true;
        }
    } catch (const DbError &e) {
        problem(e.description());
        gRptDB.reset();
    }
    if (!gRptDB) {
        showCreateProblem(reportTables().first().description, QString());
        return false;
    }

    bool wordsNew = isNew, phrasesNew = isNew;
    for (const ReportTable &t : reportTables()) {
        bool exists = false;
        try {
            exists = ReportTableExists(t.name);
            // A table of an older layout than this program's is stale: its
            // rows are scratch, so it is dropped and made anew.
            if (exists && !matchesDefinition(definitionOf(t))) {
                db::dropTable(*gRptDB, t.name);
                exists = false;
            }
        } catch (const DbError &e) {
            problem(e.description());
        }
        if (exists)
            continue;
        if (t.kind == ReportTable::Words)
            wordsNew = true;
        if (t.kind == ReportTable::Phrases)
            phrasesNew = true;
        bool created = false;
        QString reason;
        switch (t.kind) {
        case ReportTable::Words: created = lang::CreateWordsTable(*gRptDB, t.name); break;
        case ReportTable::Phrases: created = lang::CreatePhrasesTable(*gRptDB, t.name); break;
        case ReportTable::Scratch:
            if (const auto failure = createScratch(t))
                reason = *failure;
            else
                created = true;
            break;
        }
        if (!created) {
            showCreateProblem(t.description, reason);
            return false;
        }
        if (t.name == QLatin1String("IMPRULES") && !LoadImpRulesFile(importRules)) {
            showCreateProblem(QStringLiteral("Report Import Reasons"), QString());
            return false;
        }
    }

    if (wordsNew && !lang::FillEnglishWords(*gRptDB, QStringLiteral("Words"))) {
        showCreateProblem(QStringLiteral("Report Words"), QString());
        return false;
    }
    if (phrasesNew && !lang::FillEnglishPhrases(*gRptDB, QStringLiteral("Phrases"))) {
        showCreateProblem(QStringLiteral("Report Phrases"), QString());
        return false;
    }
    try {
        gWordArray = buildWordArray();
    } catch (const DbError &e) {
        problem(e.description());
    }
    if (isNew) {
        // Only a file with every table and its language rows gets the
        // version; a check that stopped half way leaves it stale for the next start.
        try {
            gRptDB->execute(QStringLiteral("PRAGMA user_version = %1").arg(kReportSchemaVersion));
            gRptDB->executeScript(QStringLiteral("VACUUM"));
        } catch (const DbError &) {
            // Compaction is an optimisation; the file is complete without it.
        }
    }
    return true;
}

void RebuildReportDatabase(const QString &programFolder, const QString &importRules)
{
    CloseReportDatabase();
    RemoveOwnFile(reportDbPath(programFolder));
    CheckReportTables(programFolder, importRules);
}

bool LoadImpRulesFile(const QString &path)
{
    QFile file(path);
    if (!file.exists()) {
        ui::msgBox(QStringLiteral("Required sximprul.txt file not found."));
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        ui::msgBox(file.errorString());
        return false;
    }
    const QStringList items = readItems(decodeCp1252(file.readAll()));
    try {
        gRptDB->execute(QStringLiteral("DELETE FROM \"IMPRULES\""));
    } catch (const DbError &e) {
        ui::msgBox(e.description());
        return false;
    }
    for (qsizetype i = 0; i < items.size(); i += 2) {
        if (i + 1 >= items.size()) {
            ui::msgBox(QStringLiteral("Input past end of file"));
            break;
        }
        const QString code = items.at(i), text = items.at(i + 1);
        try {
            gRptDB->execute(QStringLiteral("INSERT INTO \"IMPRULES\" (\"REASON\", \"DESC\") VALUES (?, ?)"),
                            {code, text});
        } catch (const DbError &e) {
            ui::msgBox(e.description());
            // A text too long for DESC: the code is stored without it.
            if (e.number() == dberr::FieldTooSmall && code.size() <= 1) {
                try {
                    gRptDB->execute(QStringLiteral("INSERT INTO \"IMPRULES\" (\"REASON\") VALUES (?)"), {code});
                } catch (const DbError &) {
                }
            }
        }
    }
    return true;
}

void CloseReportDatabase()
{
    gRptDB.reset();
}

} // namespace zt::reports
