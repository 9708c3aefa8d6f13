/*
 * Carries out one DOS conversion from beginning to end. The DOS tables are first imported into a
 * staging database, and the conversion steps then copy them into a club database within a single
 * transaction. That club is either the open one or a new one, which is built under a ".part" name
 * and renamed only after the commit. The steps run in a fixed order because later ones need the
 * group list and number tables that earlier ones return. A cancel or an error travels up as an
 * exception and is turned into a result, after which the unfinished files are removed.
 */
#include "conversion_run.h"

#include "core/session_state.h"
#include "platform/db/beside_files.h"
#include "platform/db/database.h"
#include "platform/db/transaction.h"
#include "schema/new_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace zt::dos {

namespace {

// Thrown by tick() to leave a step from any depth. It does not derive from std::exception, so a
// handler for ordinary errors lets it through to run().
struct Cancelled
{ };

// Removes a database file and what the database layer keeps beside it.
void removeDatabaseFiles(const QString &path)
{
    // The empty suffix stands for the database file itself. Files that do not exist are no error.
    // The database must be closed beforehand, since an open file cannot be removed on every
    // platform.
    for (const char *suffix : {"", "-journal", "-wal", "-shm", ".lck"})
        QFile::remove(path + QLatin1String(suffix));
}

// Removes the unfinished club databases ("<name>.zdb.part", with their
// journals and lock files) that killed conversions left in `target`'s
// folder, each only when no running conversion holds its lock.
void sweepKilledConversions(const QString &target)
{
    const QFileInfo info(target);
    const QDir folder(info.absolutePath());
    const QString kind = QLatin1Char('.') + info.suffix() + QStringLiteral(".part");
    QSet<QString> parts;
    // Looks for unfinished files of any club in the folder, not just the target's. For a target
    // "club.zdb" the pattern is "*.zdb.part*".
    for (const QString &name :
         folder.entryList({QLatin1Char('*') + kind + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
        // Cuts off whatever follows ".part", so that "club.zdb.part-wal" and "club.zdb.part.lck"
        // both lead to "club.zdb.part" and the set holds it once. A journal whose database is
        // already gone is found this way too.
        const qsizetype at = name.lastIndexOf(kind);
        parts.insert(folder.filePath(name.left(at + kind.size())));
    }
    for (const QString &part : std::as_const(parts)) {
        db::sweepLockedTemporary(part);
        // What a killed creation of that file left beside it.
        if (!QFileInfo::exists(part))
            db::sweepLeftovers(part);
    }
}

// Holds the state of a single conversion: the bar, the name of the current step and the result
// being filled. The request and observer are kept by reference and must outlive the object.
class Run
{
public:
    Run(const ConversionRequest &r, const ConversionObserver &o) : req(r), obs(o) { }

    ConversionResult run();

private:
    void status(const QString &text, bool wait, const QString &detail)
    {
        obs.progress.stage(wait ? text + QStringLiteral("  Please wait...") : text);
        obs.progress.detail(detail);
        obs.progress.step(m_position, m_total);
    }
    void setBar(int position)
    {
        m_position = position;
        obs.progress.step(position, m_total);
    }
    // Tables outside the request are ignored, so convert() can mark its fixed names without
    // checking which of them the folder had.
    void mark(const QString &table)
    {
        if (obs.markTable && req.tables.contains(table))
            obs.markTable(table, true);
    }
    // Lets the window breathe and honours a cancel.
    void tick()
    {
        if (!obs.progress.keepGoing())
            throw Cancelled{};
    }
    // The name is stored before the tick, so that a cancel noticed there, or an error thrown by
    // the work, is reported against this step. It stays in force until the next one is set.
    void step(const QString &name, const std::function<void()> &work)
    {
        m_step = name;
        tick();
        work();
    }
    bool importTables(StagingDatabase &staging);
    void convert(ConversionContext &c);

    const ConversionRequest &req;
    const ConversionObserver &obs;
    ConversionResult m_result;
    QString m_step;
    int m_total = 0;
    int m_position = 0;
};

// A table that fails to import does not end the loop unless it is vital: the others are still
// tried, so that the user hears of all the failures at once. Even so, a single failure makes the
// result false, and nothing is converted.
bool Run::importTables(StagingDatabase &staging)
{
    const int n = int(req.tables.size());
    for (int i = 0; i < n; ++i) {
        const QString table = req.tables[i].toUpper();
        m_step = table + QStringLiteral(".DBF");
        tick();
        status(QStringLiteral("Importing Table"), true, table);
        int rows = 0;
        try {
            rows = staging.importTable(req.sourceFolder, table);
        } catch (const DbError &e) {
            const bool vital = IsVitalTable(table);
            const QString text = ImportFailureText(table, e.description());
            m_result.failedTables << table;
            m_result.message += text + QLatin1Char('\n');
            if (obs.importFailed)
                obs.importFailed(table, text, vital);
            if (vital) {
                m_result.failedStep = m_step;
                return false;
            }
            // The bar moves on for a failed table as well, which keeps its position equal to the
            // number of tables dealt with.
            setBar(i + 1);
            continue;
        }
        status(QString::number(rows) + QStringLiteral(" Rows Imported"), true, table);
        mark(table);
        setBar(i + 1);
    }
    if (!m_result.failedTables.isEmpty()) {
        // The separator carries the extension of all names but the last, which gets its own: CKEMP
        // and DESLIST become "CKEMP.DBF, DESLIST.DBF".
        m_result.failedStep = m_result.failedTables.join(QStringLiteral(".DBF, ")) + QStringLiteral(".DBF");
        return false;
    }
    return true;
}

// Runs inside the transaction that run() opens and commits, and must not commit anything itself.
// With checkbookOnly set, the club settings, groups, families and code lists are left out.
void Run::convert(ConversionContext &c)
{
    const int n = int(req.tables.size());
    // Called with no table name and false ahead of the second pass, in which mark() reports the
    // tables again, now as converted.
    if (obs.markTable)
        obs.markTable(QString(), false);
    status(QStringLiteral("Processing"), true, QStringLiteral("Setups"));
    if (!req.checkbookOnly) {
        PoolMemValues pool;
        step(QStringLiteral("Facilities (POOLMEM.MEM)"), [&] { pool = LoadPoolMemData(c); });
        step(QStringLiteral("Club settings (SWIMTEAM.MEM)"), [&] { m_result.usaFlag = LoadBaseMemData(c, pool); });
        GroupList groups;
        step(QStringLiteral("GROUP.DBF"), [&] {
            if (c.staging.hasTable(QStringLiteral("GROUP")))
                c.staging.addIndex(QStringLiteral("GROUP"), QStringLiteral("grnum"), {QStringLiteral("GrNum")});
            groups = ConvertGroups(c);
        });
        setBar(n + 1);
        mark(QStringLiteral("GROUP"));
        setBar(n + 2);
        status(QStringLiteral("Processing"), true, QStringLiteral("Families / Athletes / Transactions"));
        step(QStringLiteral("FAMILY.DBF"), [&] {
            // SWIMMER is indexed without a test because run() turns away a full conversion that
            // lacks it, and a failed import never gets this far.
            c.staging.addIndex(QStringLiteral("SWIMMER"), QStringLiteral("codeno"), {QStringLiteral("code_no")});
            if (c.staging.hasTable(QStringLiteral("SCOMMENT")))
                c.staging.addIndex(QStringLiteral("SCOMMENT"), QStringLiteral("swimno"), {QStringLiteral("swim_no")});
            for (const char *t : {"TRANS", "TRAN87ON", "TRANEDIT"})
                if (c.staging.hasTable(QString::fromLatin1(t)))
                    c.staging.addIndex(QString::fromLatin1(t), QStringLiteral("codeno"), {QStringLiteral("code_no")});
            // The step moves the bar by one at each call. The fixed position set after it puts the
            // bar right, however many calls there were.
            ConvertFamiliesAthletes(c, groups, m_result.usaFlag, [&] { setBar(m_position + 1); });
        });
        for (const char *t : {"FAMILY", "SWIMMER", "SCOMMENT", "TRANS", "TRAN87ON", "TRANEDIT"})
            mark(QString::fromLatin1(t));
        setBar(n + 16);
        status(QStringLiteral("Processing"), true, QStringLiteral("Pay Codes"));
        step(QStringLiteral("PAYRATE.DBF"), [&] { ConvertPayRates(c); });
        mark(QStringLiteral("PAYRATE"));
        setBar(n + 17);
        status(QStringLiteral("Processing"), true, QStringLiteral("Item Codes"));
        step(QStringLiteral("CHARCODE.DBF"), [&] { ConvertItemCodes(c); });
        mark(QStringLiteral("CHARCODE"));
        setBar(n + 18);
        status(QStringLiteral("Processing"), true, QStringLiteral("Transaction Descriptions"));
        step(QStringLiteral("DESLIST.DBF"), [&] { ConvertDescriptions(c); });
        mark(QStringLiteral("DESLIST"));
    }
    // Counted from the current position, since this part follows either the full conversion at n +
    // 18 or, for the checkbook alone, the import at n.
    setBar(m_position + 1);
    status(QStringLiteral("Processing"), true, QStringLiteral("Check Book"));
    NumberTable cats, subs, accounts;
    step(QStringLiteral("CKSCATS.DBF"), [&] {
        struct Key
        {
            const char *table, *name;
            QStringList fields;
        };
        // The indexes match the look-ups of the checkbook steps. CKCAT needs both fields because
        // splits are fetched by account and transaction number, once for every register row.
        const Key keys[] = {{"CKTRAN", "acctno", {QStringLiteral("acct_no")}},
                            {"CKMEM", "acctno", {QStringLiteral("acct_no")}},
                            {"CKCAT", "acctnosplit", {QStringLiteral("acct_no"), QStringLiteral("cktran_no")}},
                            {"CKSCATS", "catno", {QStringLiteral("ck_cat")}},
                            {"CKSUBS", "subno", {QStringLiteral("ck_sub")}}};
        for (const Key &k : keys)
            if (c.staging.hasTable(QString::fromLatin1(k.table)))
                c.staging.addIndex(QString::fromLatin1(k.table), QString::fromLatin1(k.name), k.fields);
        cats = ConvertCheckCategories(c);
    });
    step(QStringLiteral("CKSUBS.DBF"), [&] { subs = ConvertCheckSubcategories(c); });
    mark(QStringLiteral("CKSCATS"));
    mark(QStringLiteral("CKSUBS"));
    setBar(m_position + 1);
    // Has to come after both category steps, whose number tables translate the splits, and before
    // the payroll step, which needs the accounts it returns.
    step(QStringLiteral("CKACCT.DBF"), [&] { accounts = ConvertCheckbook(c, cats, subs); });
    for (const char *t : {"CKACCT", "CKTRAN", "CKCAT", "CKMEM"})
        mark(QString::fromLatin1(t));
    setBar(m_position + 1);
    step(QStringLiteral("CKEMP.DBF"), [&] { ConvertPayrollTables(c, cats, accounts, subs); });
    mark(QStringLiteral("CKEMP"));
    mark(QStringLiteral("CKPAY"));
}

ConversionResult Run::run()
{
    // One position for each table and 21 for the conversion. With 10 tables the total is 31: the
    // code lists end at 28, and the three checkbook moves reach 31.
    m_total = int(req.tables.size()) + 21;
    QDir().mkpath(req.stagingFolder);
    const QString stagingPath = QDir(req.stagingFolder).filePath(QLatin1String(kStagingFileName));
    const bool makeNew = !req.newDatabasePath.isEmpty();
    // Has a meaning only for a new database, and is used only then.
    const QString partPath = req.newDatabasePath + QStringLiteral(".part");
    // Declared outside the try block so that the clean-up at the end can still reach both
    // databases after an exception.
    std::unique_ptr<StagingDatabase> staging;
    std::unique_ptr<db::Database> made;
    try {
        if (!req.checkbookOnly) {
            // These checks come before any database is opened, so they can return with nothing to
            // clean up.
            if (!req.tables.contains(QStringLiteral("FAMILY"), Qt::CaseInsensitive)) {
                m_result.failedStep = QStringLiteral("FAMILY.DBF");
                m_result.message = QStringLiteral("The folder holds no FAMILY table to convert.");
                return m_result;
            }
            for (const char *vital : {"SWIMMER", "TRANS", "TRAN87ON"}) {
                if (!req.tables.contains(QString::fromLatin1(vital), Qt::CaseInsensitive)) {
                    m_result.failedStep = QString::fromLatin1(vital) + QStringLiteral(".DBF");
                    m_result.message = QStringLiteral("The DOS table %1.DBF is missing from %2.")
                                           .arg(QLatin1String(vital), QDir::toNativeSeparators(req.sourceFolder));
                    return m_result;
                }
            }
        }
        m_step = QStringLiteral("the staging database");
        staging = std::make_unique<StagingDatabase>(stagingPath);
        // The import has already filled in the failed step and message; only the staging file is
        // left to remove.
        if (!importTables(*staging)) {
            staging->discard();
            return m_result;
        }
        setBar(int(req.tables.size()));

        db::Database *club = req.openClub;
        if (makeNew) {
            m_step = QStringLiteral("the new club database");
            sweepKilledConversions(req.newDatabasePath);
            // The creation names the file it makes as the current database;
            // the current one stays current until the conversion succeeds.
            const QString currentPath = gDBPath;
            const bool createdOk = CreateNewDataDatabase(partPath, made);
            gDBPath = currentPath;
            if (!createdOk) {
                m_result.failedStep = m_step;
                m_result.message = QStringLiteral("The new club database could not be made.");
                staging->discard();
                return m_result;
            }
            club = made.get();
            club->setPageCache(db::ClubPageCacheKiB);
            // Shared like the club files beside it (or the club it comes from).
            db::giveModeOfPath(partPath, req.modeReference);
            if (req.prepareNewClub)
                req.prepareNewClub(*club);
        }
        // Can only happen when converting into the open club, as a new one has been assigned
        // above.
        if (!club)
            throw DbError(dberr::General, QStringLiteral("No club database is open."));

        ConversionContext context{*staging, *club, req.now, req.sourceFolder, {}, [this] { tick(); }};
        {
            // Emptying the old checkbook and writing the new data belong to the same transaction,
            // so an exception on the way skips the commit for both.
            db::Transaction tx(*club);
            // Only an existing club has its checkbook emptied. Its other tables are not cleared
            // here; the group and code steps add to what they find.
            if (!makeNew)
                for (const QString &t : CheckbookTables())
                    club->execute(QStringLiteral("DELETE FROM %1").arg(db::quoteIdent(t)));
            convert(context);
            // Set by hand because the commit does not go through step(); a failure here would
            // otherwise be blamed on the payroll tables.
            m_step = QStringLiteral("saving the converted data");
            tx.commit();
        }
        m_result.notes = context.notes;
        setBar(m_total);
        staging->discard();
        // The empty pointer tells the clean-up below that staging is already dealt with.
        staging.reset();
        if (made) {
            // Renamed while still open and locked, so that no sweep of another
            // conversion takes it for a left-over.
            try {
                db::publishFile(partPath, req.newDatabasePath);
            } catch (const DbError &e) {
                // Closed before its files are deleted. This failure has its own handler so that
                // the message can name the intended path.
                made->close();
                made.reset();
                removeDatabaseFiles(partPath);
                m_result.failedStep = QStringLiteral("saving the new club database");
                m_result.message = QStringLiteral("The converted database could not be given the name %1: %2")
                                       .arg(QDir::toNativeSeparators(req.newDatabasePath), e.description());
                return m_result;
            }
            made->close();
            made.reset();
            // The lock file was named after the ".part" file, so it is removed under that name,
            // and only once the database is closed.
            QFile::remove(partPath + QStringLiteral(".lck"));
        }
        m_result.ok = true;
        return m_result;
    } catch (const Cancelled &) {
        m_result.cancelled = true;
        m_result.failedStep = m_step;
        m_result.message = QStringLiteral("The conversion was cancelled.");
    } catch (const DbError &e) {
        m_result.failedStep = m_step;
        m_result.message = e.description();
    } catch (const std::exception &e) {
        m_result.failedStep = m_step;
        m_result.message = QString::fromUtf8(e.what());
    }
    // Reached only after an exception, since every path through the try block returns. The new
    // database is closed first so that its files can be deleted.
    if (made) {
        made->close();
        made.reset();
    }
    if (makeNew)
        removeDatabaseFiles(partPath);
    if (staging)
        staging->discard();
    return m_result;
}

} // namespace

// Builds one text with carriage returns between its sentences. For table "trans" the error comes
// first, followed by "TRANS.dbf is corrupted." and the closing sentence.
QString ImportFailureText(const QString &table, const QString &error)
{
    return error + QLatin1Char('\r') + table.toUpper()
        + QStringLiteral(".dbf is corrupted.\rConversion cannot be completed.");
}

// Each call gets its own Run, so no position, step name or message carries over from an earlier
// conversion.
ConversionResult ConvertDatabase(const ConversionRequest &request, const ConversionObserver &observer)
{
    Run run(request, observer);
    return run.run();
}

} // namespace zt::dos
