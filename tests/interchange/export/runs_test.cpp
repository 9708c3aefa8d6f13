// The export runs as the user meets them: numbered file names, the zip
// packaging, the registration batch stamping with its reset, and the e-mail
// address lists, each checked in the files written and the database.
#include "core/connections.h"
#include "core/program_folder.h"
#include "core/settings.h"
#include "export_fixture.h"
#include "interchange/export/email_lists.h"
#include "interchange/export/export_files.h"
#include "platform/text/cp1252.h"
#include "platform/zip/zip_archive.h"

#include <QFile>
#include <QScopeGuard>

#include <cmath>
#include <functional>
#include <iterator>

#include <sys/stat.h>

using namespace zt;
using namespace zt::exp;
using ui::Button;
using zt::test::ExportTest;

namespace {

// Creates an empty file so that its name counts as taken. A failed assertion leaves only this
// helper, and the calling test goes on.
void touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// An unreadable file gives an empty array, so a comparison with expected content fails instead of
// stopping the run.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The bytes of the archive's one member.
QByteArray memberBytes(const QString &zipPath)
{
    // The folder is removed when the function returns, so the bytes must be read before that.
    test::TempDir unpacked;
    zip::Reader r(zipPath);
    const zip::Result result = r.extract({QStringLiteral("*")}, unpacked.path());
    // value(0) gives an empty path when nothing was extracted; the open then fails and the result
    // is empty.
    QFile f(result.files.value(0));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Comparing the whole list with a one-element list checks both the stored name and that nothing
// else was packed.
QStringList membersOf(const QString &zipPath)
{
    zip::Reader r(zipPath);
    QStringList names;
    for (const auto &m : r.members())
        names << m.name;
    return names;
}

} // namespace

// Takes the numbering from an empty folder to a full one. With 002 taken the answer is 001, with
// 001 to 003 taken it is 004, and with 001 to 999 taken the user is asked about overwriting.
TEST_F(ExportTest, FileNamesTakeTheFirstFreeNumber)
{
    const QString stem = QStringLiteral("Zentally-AcctEmail");
    // Pads the number to three digits with zeros, so 4 gives Zentally-AcctEmail004.csv.
    auto name = [&](int n) { return QDir(out).filePath(stem + QStringLiteral("%1.csv").arg(n, 3, 10, QChar(u'0'))); };
    // GetFileName proposes a name without creating the file, which is why the same name comes back
    // below until touch(name(1)) takes it.
    EXPECT_EQ(GetFileName(out, stem, QStringLiteral(".csv")), name(1));
    touch(name(2));
    EXPECT_EQ(GetFileName(out, stem, QStringLiteral(".csv")), name(1)); // gaps are filled first
    touch(name(1));
    touch(name(3));
    EXPECT_EQ(GetFileName(out, stem, QStringLiteral(".csv")), name(4));
    // A folder given with a trailing slash must give the same path, without a doubled separator.
    EXPECT_EQ(GetFileName(out + QLatin1Char('/'), stem, QStringLiteral(".csv")), name(4));
    // Numbers 1 to 3 exist already, so this fills the rest of the range and leaves no free name.
    for (int n = 4; n <= 999; ++n)
        touch(name(n));
    // The answers are used in order: No belongs to the first call, which returns an empty name,
    // and Yes to the second, which returns name 001 for overwriting.
    prompts.press(Button::No).press(Button::Yes);
    EXPECT_EQ(GetFileName(out, stem, QStringLiteral(".csv")), QString());
    EXPECT_EQ(GetFileName(out, stem, QStringLiteral(".csv")), name(1));
    // An assertion rather than an expectation, because the lines below index into the list.
    ASSERT_EQ(prompts.shown().size(), 2);
    EXPECT_EQ(prompts.shown()[0].title, QStringLiteral("Overwrite?"));
    EXPECT_EQ(prompts.shown()[0].text,
              QStringLiteral("All 999 file names have been used.\r\nDo you wish to overwrite "
                             "the first one, ")
                  + name(1) + QStringLiteral("?"));
}

// The last argument of ZipExportFiles supplies the free space in bytes, so the test can set the
// disk's room exactly. One call with ample room measures the archive, and two more then probe both
// sides of the limit.
TEST_F(ExportTest, ZipHoldsBareNamesAndKeepsTheSpaceMargin)
{
    test::TempDir work;
    const QString member = work.file(QStringLiteral("OFILE001.OB3"));
    {
        // The inner block closes the file, so its 4096 bytes are written out before it is packed.
        QFile f(member);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    const QString target = QDir(out).filePath(QStringLiteral("ABC-SwimRoster001.ZIP"));
    qint64 archiveKb = -1;
    // Measure the archive once with plenty of room.
    ASSERT_TRUE(ZipExportFiles(target, {QStringLiteral(" "), member}, work.path(),
                               [](const QString &) { return qint64(1) << 40; }));
    // One member proves two things: the blank entry in the file list was skipped, and the name was
    // stored without the work folder's path.
    EXPECT_EQ(membersOf(target), QStringList{QStringLiteral("OFILE001.OB3")});
    // Rounds to the nearest whole KB, with ties going to the even number under the default
    // rounding mode: 1536 bytes is 1.5 and gives 2, 2560 bytes is 2.5 and also gives 2.
    archiveKb = qint64(std::nearbyint(QFileInfo(target).size() / 1024.0));
    // Removed so that the check after the refusal shows whether that call left an archive behind.
    QFile::remove(target);

    prompts.press(Button::Ok);
    // Free space of exactly 100 KB beyond the archive is still refused. If the archive measured
    // 300 bytes, archiveKb would be 0 and 102400 free bytes would be too few.
    EXPECT_FALSE(
        ZipExportFiles(target, {member}, work.path(), [&](const QString &) { return (archiveKb + 100) * 1024; }));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(shownTexts().last().startsWith(QStringLiteral("Can not create ZIP file.  Not Enough disk space on: ")));
    // One KB more is enough: in the same example, 103424 free bytes pass. No answer is scripted,
    // so a box shown here would fail the test.
    EXPECT_TRUE(
        ZipExportFiles(target, {member}, work.path(), [&](const QString &) { return (archiveKb + 101) * 1024; }));
    EXPECT_TRUE(QFileInfo::exists(target));
    // Nothing but the archive lands in the chosen folder.
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{QStringLiteral("ABC-SwimRoster001.ZIP")});
}

namespace {

// Returns -1 for a NULL batch_no, so a NULL can't be mistaken for batch 0.
qint16 batchOf(qint32 athNo)
{
    const QVariant v = gDataDB->scalar(QStringLiteral("SELECT batch_no FROM AthleteZT WHERE ath_no = ?"), {athNo});
    return v.isNull() ? -1 : qint16(v.toInt());
}

} // namespace

// Follows three athletes through four runs: a failed one, a good one, one with nobody left, and a
// repeat of an old batch with the reset. The database carries over from run to run, so the order
// of the steps matters.
TEST_F(ExportTest, RegistrationStampsItsBatchOnlyOnceTheArchiveIsComplete)
{
    const qint32 fam = addAccount(1, QStringLiteral("Lee"));
    // No batch is given here while the next athlete gets an explicit 0; the checks below expect
    // both to read 0 and to be exported together.
    const qint32 a = addAthlete(fam, QStringLiteral("Able"), QStringLiteral("Ann"));
    const qint32 b = addAthlete(fam, QStringLiteral("Baker"), QStringLiteral("Bo"), {{QStringLiteral("batch_no"), 0}});
    // Already in batch 3, so the runs for batch 0 must neither export nor restamp this athlete.
    const qint32 old = addAthlete(fam, QStringLiteral("Cole"), QStringLiteral("Cy"), {{QStringLiteral("batch_no"), 3}});
    RegistrationOptions o;
    o.club = club;
    o.statuses = QStringLiteral("N");
    o.nextBatch = 4;

    // A folder that cannot take the archive: nothing is stamped.
    prompts.press(Button::Ok);
    // The folder was never created, so the archive can't be written there. The unchanged batch
    // numbers afterwards show that stamping waits for the archive; stamping earlier would drop
    // these athletes from the next attempt.
    const RunResult failed = ExportRegistration(*gDataDB, {}, o, dir.file(QStringLiteral("missing/folder")));
    EXPECT_FALSE(failed.written);
    EXPECT_EQ(batchOf(a), 0);
    EXPECT_EQ(batchOf(b), 0);
    EXPECT_EQ(batchOf(old), 3);
    EXPECT_TRUE(shownTexts().last().startsWith(QStringLiteral("There was an error creating the Zip file: ")));

    prompts.press(Button::Ok);
    // Uses the same options as the failed run, which shows that a failure leaves the athletes
    // ready to be exported again.
    const RunResult done = ExportRegistration(*gDataDB, {}, o, out);
    ASSERT_TRUE(done.written);
    // The 001 in the name is the file number, counted per folder; it is independent of the batch
    // number 4 that is stamped on the athletes.
    EXPECT_EQ(done.archive, QDir(out).filePath(QStringLiteral("XY-ABCDE-RegBatch001.ZIP")));
    EXPECT_EQ(membersOf(done.archive), QStringList{QStringLiteral("XY-ABCDE-RegBatch001.sd3")});
    EXPECT_EQ(shownTexts().last(), QStringLiteral("2 Athletes exported to ") + QDir::toNativeSeparators(done.archive));
    EXPECT_EQ(batchOf(a), 4);
    EXPECT_EQ(batchOf(b), 4);
    EXPECT_EQ(batchOf(old), 3);

    // Batch 0 again: nobody is left.
    prompts.press(Button::Ok);
    // The athletes now carry 4, 4 and 3, so the default filter finds nobody with batch 0.
    EXPECT_FALSE(ExportRegistration(*gDataDB, {}, o, out).written);
    EXPECT_EQ(shownTexts().last(), QStringLiteral("No athletes to export."));

    // Batch 3 exported again under the reset: it carries 1, every older batch 999.
    gDataDB->execute(QStringLiteral("UPDATE AthleteZT SET batch_no = 1 WHERE ath_no = ?"), {b});
    ExportFilters again;
    // Before this run a has batch 4, b has 1 and old has 3. Giving b the value 1 tests the clash:
    // it must move to 999, or it would be mixed with the athletes newly stamped 1.
    again.batch = 3;
    o.nextBatch = 1;
    o.resetBatches = true;
    prompts.press(Button::Ok);
    ASSERT_TRUE(ExportRegistration(*gDataDB, again, o, out).written);
    EXPECT_EQ(batchOf(old), 1);
    EXPECT_EQ(batchOf(a), 999);
    EXPECT_EQ(batchOf(b), 999);
    // Counts rows outside the three values that may remain after a reset; COALESCE makes a NULL
    // count as 0.
    EXPECT_EQ(
        cell(QStringLiteral("SELECT COUNT(*) FROM AthleteZT WHERE COALESCE(batch_no,0) NOT IN (0,1,999)")).toInt(), 0);
    // The answer must be 1 even though two athletes now carry 999.
    EXPECT_EQ(GetBatch(*gDataDB), 1);
}

// The athlete has status N and could be exported, so the refusal comes from the empty statuses
// option and not from a lack of athletes.
TEST_F(ExportTest, RegistrationWithoutTickedStatusesWritesNothing)
{
    addAthlete(addAccount(1, QStringLiteral("Lee")), QStringLiteral("Able"), QStringLiteral("Ann"));
    RegistrationOptions o;
    o.club = club;
    prompts.press(Button::Ok);
    EXPECT_FALSE(ExportRegistration(*gDataDB, {}, o, out).written);
    EXPECT_EQ(shownTexts().last(), QStringLiteral("No Registration Options selected."));
    EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty());
}

// Runs the swim and the track roster over the same two athletes, then checks the archive's name,
// its one member and that member's bytes against lines built separately from the same filters and
// options.
TEST_F(ExportTest, RosterRunPacksTheFileAndLeavesNoCopyBehind)
{
    const qint32 fam = addAccount(1, QStringLiteral("Lee"));
    addAthlete(fam, QStringLiteral("Able"), QStringLiteral("Ann"));
    addAthlete(fam, QStringLiteral("Baker"), QStringLiteral("Bo"), {{QStringLiteral("is_inactive"), true}});
    RosterOptions o;
    o.club = club;
    for (const bool swim : {true, false}) {
        prompts.press(Button::Ok);
        const RunResult r = ExportRoster(*gDataDB, {}, o, swim, out);
        ASSERT_TRUE(r.written);
        EXPECT_EQ(r.exported, 1); // the inactive athlete is filtered out
        // The swim name carries XY after the team abbreviation and the track name does not. Both
        // get 001 because numbers are counted separately for each name stem.
        EXPECT_EQ(QFileInfo(r.archive).fileName(),
                  swim ? QStringLiteral("ABCDE-XY-SwimRoster001.ZIP") : QStringLiteral("ABCDE-TrackRoster001.ZIP"));
        EXPECT_EQ(membersOf(r.archive),
                  QStringList{swim ? QStringLiteral("OFILE001.OB3") : QStringLiteral("TFILE001.TDX")});
        // The file written line by line as the athletes are read holds the
        // writers' lines, each in Windows-1252 with CR LF.
        const QStringList lines = swim ? Ob3RosterLines(LoadExportAthletes(*gDataDB, {}), o)
                                       : TdxRosterLines(LoadExportAthletes(*gDataDB, {}), o);
        // The CR LF follows each line, the last one included, so a missing final line end would
        // fail the comparison.
        QByteArray expected;
        for (const QString &l : lines)
            expected += encodeCp1252(l) + "\r\n";
        EXPECT_EQ(memberBytes(r.archive), expected);
    }
    // The roster must exist only inside the archive; a loose file of the member's name must not
    // stay in the program folder.
    EXPECT_FALSE(QFileInfo::exists(programFile(QStringLiteral("OFILE001.OB3"))));
    ExportFilters none;
    // Both athletes have the fixture's default sex F, so this filter matches nobody.
    none.sex = QStringLiteral("M");
    prompts.press(Button::Ok);
    EXPECT_FALSE(ExportRoster(*gDataDB, none, o, true, out).written);
    EXPECT_EQ(shownTexts().last(), QStringLiteral("No athletes to export."));
}

// Account 1 has two names and two addresses on both its primary and its secondary side and so
// gives four rows. The other three accounts each drop out for a different reason: no last name,
// inactive, or no address.
TEST_F(ExportTest, AccountEmailListHasUpToFourRowsPerAccount)
{
    addAccount(1, QStringLiteral("Smith"),
               {{QStringLiteral("primary_firstname1"), QStringLiteral("John")},
                {QStringLiteral("primary_firstname2"), QStringLiteral("Mary \"Mo\"")},
                {QStringLiteral("primary_email"), QStringLiteral("john@example.org")},
                {QStringLiteral("primary_emailp2"), QStringLiteral("mary@example.org")},
                {QStringLiteral("sec_lastname"), QStringLiteral("Jones")},
                {QStringLiteral("sec_firstname1"), QStringLiteral("Sue")},
                {QStringLiteral("sec_firstname2"), QStringLiteral("Tim")},
                {QStringLiteral("sec_email"), QStringLiteral("sue@example.org")},
                {QStringLiteral("sec_emailp2"), QStringLiteral("tim@example.org")},
                {QStringLiteral("sec_homephone"), QStringLiteral("555-9")}});
    // An address whose contact has no last name passes the query but gives no row.
    addAccount(2, QString(), {{QStringLiteral("primary_email"), QStringLiteral("x@example.org")}});
    addAccount(
        3, QStringLiteral("Inactive"),
        {{QStringLiteral("primary_email"), QStringLiteral("i@example.org")}, {QStringLiteral("is_inactive"), true}});
    addAccount(4, QStringLiteral("Nomail"));
    prompts.press(Button::Ok);
    ASSERT_TRUE(ExportAccountEmail(*gDataDB, {}, out));
    const QString path = QDir(out).filePath(QStringLiteral("Zentally-AcctEmail001.csv"));
    // A quote inside a field is doubled, so Mary "Mo" is written as "Mary ""Mo""". The primary
    // rows carry the fixture's default phone 555-0100 and the secondary rows their own 555-9.
    EXPECT_EQ(bytesOf(path),
              QByteArray("\"Name\",\"Last Name\",\"First Name\",\"E-mail Address\",\"Home Phone\"\r\n"
                         "\"John Smith\",\"Smith\",\"John\",\"john@example.org\",\"555-0100\"\r\n"
                         "\"Mary \"\"Mo\"\" Smith\",\"Smith\",\"Mary \"\"Mo\"\"\",\"mary@example.org\",\"555-0100\"\r\n"
                         "\"Sue Jones\",\"Jones\",\"Sue\",\"sue@example.org\",\"555-9\"\r\n"
                         "\"Tim Jones\",\"Jones\",\"Tim\",\"tim@example.org\",\"555-9\"\r\n"));
    // The message counts the rows written, not accounts: a single account gives 4.
    EXPECT_TRUE(shownTexts().last().startsWith(QStringLiteral("4 Account Email addresses exported to ")));
    EXPECT_TRUE(shownTexts().last().endsWith(QStringLiteral("Comma Separated Values (Windows)' to import.")));

    AccountEmailFilters inactive;
    inactive.status = StatusFilter::InactiveOnly;
    // Account 3 is inactive and has an address, but its facility is the default MAI, so it is the
    // facility filter that empties the list.
    inactive.facility = QStringLiteral("ZZZ");
    prompts.press(Button::Ok);
    EXPECT_FALSE(ExportAccountEmail(*gDataDB, inactive, out));
    EXPECT_EQ(shownTexts().last(), QStringLiteral("No Account Email addresses to export."));
    // File 001 exists from the first run, so 002 would be the next name; an empty result must not
    // leave a file under it.
    EXPECT_FALSE(QFileInfo::exists(QDir(out).filePath(QStringLiteral("Zentally-AcctEmail002.csv"))));
}

// Annie's preferred name appears in the Name column, while First Name keeps Annabel. Bo has no
// preferred name and is listed by first name; Cy has no address and gets no row.
TEST_F(ExportTest, AthleteEmailListNamesByPreferredName)
{
    const qint32 fam = addAccount(1, QStringLiteral("Lee"));
    addAthlete(fam, QStringLiteral("Able"), QStringLiteral("Annabel"),
               {{QStringLiteral("pref_name"), QStringLiteral("Annie")},
                {QStringLiteral("ath_email"), QStringLiteral("annie@example.org")},
                {QStringLiteral("ath_phone"), QStringLiteral("555-1")},
                {QStringLiteral("group_abbr"), QStringLiteral("SR")}});
    addAthlete(fam, QStringLiteral("Baker"), QStringLiteral("Bo"),
               {{QStringLiteral("ath_email"), QStringLiteral("bo@example.org")}, {QStringLiteral("ath_sex"), "M"}});
    addAthlete(fam, QStringLiteral("Cole"), QStringLiteral("Cy"));
    prompts.press(Button::Ok);
    ASSERT_TRUE(ExportAthleteEmail(*gDataDB, {}, out));
    EXPECT_EQ(bytesOf(QDir(out).filePath(QStringLiteral("Zentally-AthleteEmail001.csv"))),
              QByteArray("\"Name\",\"Last Name\",\"First Name\",\"Email Address\",\"Athlete Phone\"\r\n"
                         "\"Able, Annie\",\"Able\",\"Annabel\",\"annie@example.org\",\"555-1\"\r\n"
                         "\"Baker, Bo\",\"Baker\",\"Bo\",\"bo@example.org\",\"\"\r\n"));
    EXPECT_TRUE(shownTexts().last().startsWith(QStringLiteral("2 Athlete Email addresses exported to ")));
    ExportFilters seniors;
    seniors.group = QStringLiteral("SR");
    // Annie is the one athlete in group SR and her sex is F, so applying this filter would leave
    // no athlete. The two lines expected are the header and her row.
    seniors.sex = QStringLiteral("M"); // the list does not filter by gender
    const auto lines = AthleteEmailLines(*gDataDB, seniors);
    // Must hold before the pointer access below, since the result can be empty.
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->size(), 2);
}

// Under the usual umask every export of members' data is its owner's alone:
// the address lists written straight into the chosen folder, and the roster
// and registration archives.
TEST_F(ExportTest, EveryExportOfMembersDataIsItsOwnersAloneUnderTheUsualUmask)
{
    // The account and the athlete both have an address, so each of the five exports finds
    // something to write.
    const qint32 fam = addAccount(
        1, QStringLiteral("Lee"),
        {{QStringLiteral("primary_firstname1"), "Lin"}, {QStringLiteral("primary_email"), "lee@example.org"}});
    addAthlete(fam, QStringLiteral("Able"), QStringLiteral("Ann"), {{QStringLiteral("ath_email"), "ann@example.org"}});
    RosterOptions roster;
    roster.club = club;
    RegistrationOptions registration;
    registration.club = club;
    registration.statuses = QStringLiteral("N");
    registration.nextBatch = 1;
    const auto inFolder = [&](const char *name) { return QDir(out).filePath(QLatin1String(name)); };
    // The lambdas hold references to this test's locals and run in the order listed, all against
    // the same database. Each returns the path written, so one loop can check lists and archives
    // alike.
    const struct
    {
        const char *name;
        std::function<QString()> run; // the file written, empty when none
    } cases[] = {
        {"account addresses",
         [&] { return ExportAccountEmail(*gDataDB, {}, out) ? inFolder("Zentally-AcctEmail001.csv") : QString(); }},
        {"athlete addresses",
         [&] { return ExportAthleteEmail(*gDataDB, {}, out) ? inFolder("Zentally-AthleteEmail001.csv") : QString(); }},
        {"swim roster", [&] { return ExportRoster(*gDataDB, {}, roster, true, out).archive; }},
        {"track roster", [&] { return ExportRoster(*gDataDB, {}, roster, false, out).archive; }},
        {"registration batch", [&] { return ExportRegistration(*gDataDB, {}, registration, out).archive; }},
    };
    // With this mask a file created with the ordinary mode 0666 ends up as 0644, readable by
    // others. Finding 0600 therefore shows that the export restricts the file itself.
    const mode_t umaskBefore = ::umask(022);
    // The mask belongs to the whole process; the guard puts it back even when an assertion leaves
    // the test early.
    const auto restore = qScopeGuard([&] { ::umask(umaskBefore); });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        prompts.press(Button::Ok);
        const QString path = c.run();
        // A run that wrote nothing gives an empty path, which fails here under the case name set
        // by SCOPED_TRACE.
        ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        struct stat st
        { };
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        // The mask 0777 drops the file type bits, leaving the permissions to compare.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << path.toStdString();
    }
    // Nothing else was left in the folder.
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), qsizetype(std::size(cases)));
}
