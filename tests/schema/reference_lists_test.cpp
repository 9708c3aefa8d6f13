// The list file format, the three loaders and the two list switches.
#include "schema/reference_lists.h"
#include "schema/resources_path.h"
#include "sys_test_support.h"

#include "platform/db/db_error.h"

#include <QDir>

namespace zt::test {
namespace {

// Values are read as one run: a comma or a line end closes each, so the reader gives no sign where
// a record stops and callers must ask for the right number of values. A comma inside quotes stays
// in the text, blanks around a plain value are dropped, and the last value needs no line end after
// it.
TEST(ListFileReader, ReadsQuotedAndPlainValuesAcrossLineEnds)
{
    ListFileReader r(QByteArray("\"US\",\"Smith, Jones\",7\r\n  XY , plain text ,-3\nQ,\"\",0"));
    EXPECT_EQ(r.readText(), "US");
    EXPECT_EQ(r.readText(), "Smith, Jones");
    EXPECT_EQ(r.readNumber(), 7);
    EXPECT_FALSE(r.atEnd());
    EXPECT_EQ(r.readText(), "XY");
    EXPECT_EQ(r.readText(), "plain text");
    EXPECT_EQ(r.readNumber(), -3);
    EXPECT_EQ(r.readText(), "Q");
    EXPECT_EQ(r.readText(), "");
    EXPECT_EQ(r.readNumber(), 0);
    EXPECT_TRUE(r.atEnd());
}

// The error's number tells the two failures apart: 62 when the data runs out, 13 when the text is
// not a number. FAIL() leaves the test when nothing is thrown.
TEST(ListFileReader, ErrorsAtEndOfFileAndOnANonNumber)
{
    ListFileReader cut(QByteArray("\"US\",\"United"));
    EXPECT_EQ(cut.readText(), "US");
    try {
        cut.readText();
        FAIL() << "an unclosed quote at the end of the file must fail";
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), 62);
    }

    // The line end belongs to the value before it, so a second read finds the end of the file and
    // throws instead of giving an empty text.
    ListFileReader past(QByteArray("\"US\"\r\n"));
    past.readText();
    try {
        past.readText();
        FAIL() << "reading past the end must fail";
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), 62);
    }

    ListFileReader word(QByteArray("abc"));
    try {
        word.readNumber();
        FAIL() << "a word is not a number";
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), 13);
    }
}

TEST(FindFileNoCase, MatchesAnyLetterCase)
{
    TempDir dir;
    writeFile(dir.file("States.txt"), "x");
    EXPECT_EQ(FindFileNoCase(dir.path(), "STATES.TXT"), dir.file("States.txt"));
    // With no match the result is still a path in the folder, spelled as asked.
    EXPECT_EQ(FindFileNoCase(dir.path(), "LSC.TXT"), dir.file("LSC.TXT"));
}

using ReferenceLists = SystemDbTest;

// Builds one full record of 13 texts and 4 numbers; the eighth text, XX, is the one stored as
// State. Leaving a value out would shift the values of each record after it. Nothing is escaped,
// so code and name must hold no quotes.
QByteArray lscRecord(const QByteArray &code, const QByteArray &name)
{
    return "\"" + code + "\",\"A\",\"" + name + "\",\"\",\"\",\"\",\"\",\"XX\",\"\",\"\",\"\",\"\",\"\",0,0,0,0\r\n";
}

// A load replaces the table, so the ZZ row goes. Codes are compared without regard to case: "aa"
// counts as a repeat of "AA" and is passed over without a message, leaving the name First.
TEST_F(ReferenceLists, LscFirstRecordOfACodeWins)
{
    writeFile(dir.file("LSC.txt"), lscRecord("AA", "First") + lscRecord("BB", "Other") + lscRecord("aa", "Second"));
    sysDb->execute("INSERT INTO LSC (Code, Name) VALUES ('ZZ', 'Left over')");

    ASSERT_TRUE(LoadLSCFile(*sysDb, folder()));
    EXPECT_EQ(codes("LSC"), QStringList({"AA", "BB"}));
    EXPECT_EQ(sysDb->scalar("SELECT Name FROM LSC WHERE Code = 'AA'").toString(), "First");
    EXPECT_EQ(sysDb->scalar("SELECT State FROM LSC WHERE Code = 'BB'").toString(), "XX");
    EXPECT_TRUE(prompter.texts.isEmpty());
}

// Unlike the country loader, this one stops at a record that can't be stored. It shows the error
// itself, once, and the rows stored before it stay.
TEST_F(ReferenceLists, LscRecordThatDoesNotFitShowsTheErrorAndFails)
{
    writeFile(dir.file("LSC.txt"), lscRecord("AA", "Fine") + lscRecord("TOOLONG", "Code too long"));
    EXPECT_FALSE(LoadLSCFile(*sysDb, folder()));
    EXPECT_EQ(prompter.texts.size(), 1);
    EXPECT_EQ(codes("LSC"), QStringList({"AA"}));
}

// The third record breaks off inside its name, so AZ is not stored at all, while the two complete
// records remain.
TEST_F(ReferenceLists, StatesCutShortFailsAndKeepsTheRowsBefore)
{
    writeFile(dir.file("States.txt"), "\"AL\",\"Alabama\",1\r\n\"AK\",\"Alaska\",2\r\n\"AZ\",\"Ariz");
    EXPECT_FALSE(LoadStatesFile(*sysDb, folder()));
    EXPECT_EQ(codes("States"), QStringList({"AL", "AK"}));
    EXPECT_TRUE(prompter.texts.isEmpty()); // the caller names the failure
}

// A folder bearing the list's name is found but can't be opened as a file. The old rows must
// survive that, so a loader may not empty its table before the list has been read.
TEST_F(ReferenceLists, AListThatCannotBeReadLeavesTheTableAsItWas)
{
    sysDb->execute("INSERT INTO States (Code, Name) VALUES ('ON', 'Ontario')");
    sysDb->execute("INSERT INTO LSC (Code, Name) VALUES ('PC', 'Pacific')");
    ASSERT_TRUE(QDir().mkpath(dir.file("States.txt"))); // there, but no file to read
    ASSERT_TRUE(QDir().mkpath(dir.file("LSC.txt")));
    EXPECT_FALSE(LoadStatesFile(*sysDb, folder()));
    EXPECT_FALSE(LoadLSCFile(*sysDb, folder()));
    EXPECT_EQ(codes("States"), QStringList({"ON"}));
    EXPECT_EQ(codes("LSC"), QStringList({"PC"}));
}

// Of five records, three are passed over: the repeated USA, the four-letter code and the empty
// code. The load still succeeds, and the first USA keeps its name.
TEST_F(ReferenceLists, CountryPassesOverRecordsThatCannotBeStored)
{
    writeFile(dir.file("country.TXT"),
              "\"USA\",\"United States\",1\r\n"
              "\"USA\",\"Twice\",2\r\n"
              "\"LONG\",\"Code too long\",3\r\n"
              "\"\",\"No code\",4\r\n"
              "\"CAN\",\"Canada\",5\r\n");
    EXPECT_TRUE(LoadCountryFile(*sysDb, folder()));
    EXPECT_EQ(codes("Country"), QStringList({"USA", "CAN"}));
    EXPECT_EQ(sysDb->scalar("SELECT Name FROM Country WHERE Code = 'USA'").toString(), "United States");
}

TEST_F(ReferenceLists, MissingActiveListsAreNamed)
{
    EXPECT_FALSE(LoadCountryFile(*sysDb, folder()));
    EXPECT_FALSE(LoadStatesFile(*sysDb, folder()));
    EXPECT_FALSE(LoadLSCFile(*sysDb, folder()));
    EXPECT_EQ(prompter.texts,
              QStringList({"Required Country.txt file not found.", "Required States.txt file not found.",
                           "Required LSC.txt file not found."}));
}

// Choice 2 takes LSCNZS.TXT. The former active list ends up in LSC.BAK, and the chosen file is
// copied, not moved, so it can be chosen again.
TEST_F(ReferenceLists, LscSwitchKeepsTheOldListAndLoadsTheNewOne)
{
    const QByteArray us = lscRecord("AD", "Adirondack") + lscRecord("PC", "Pacific");
    const QByteArray nz = lscRecord("AK", "Auckland") + lscRecord("CA", "Canterbury") + lscRecord("OT", "Otago");
    writeFile(dir.file("LSC.txt"), us);
    writeFile(dir.file("LSCNZS.TXT"), nz);
    ASSERT_TRUE(LoadLSCFile(*sysDb, folder()));

    EXPECT_TRUE(ChangeLSCFile(*sysDb, folder(), 2));
    EXPECT_EQ(readFile(FindFileNoCase(folder(), "LSC.BAK")), us);
    EXPECT_EQ(readFile(FindFileNoCase(folder(), "LSC.TXT")), nz);
    EXPECT_EQ(readFile(dir.file("LSCNZS.TXT")), nz);
    EXPECT_EQ(codes("LSC"), QStringList({"AK", "CA", "OT"}));
    EXPECT_TRUE(prompter.texts.isEmpty());
}

TEST_F(ReferenceLists, StateSwitchToAMissingListChangesNothing)
{
    const QByteArray us = "\"AL\",\"Alabama\",1\r\n";
    writeFile(dir.file("States.txt"), us);
    ASSERT_TRUE(LoadStatesFile(*sysDb, folder()));

    // Choice 1 asks for STATECAN.TXT. Its absence has to be noticed before the backup is made, or
    // STATES.BAK would exist below.
    EXPECT_FALSE(ChangeStatesFile(*sysDb, folder(), 1));
    ASSERT_EQ(prompter.texts.size(), 1);
    EXPECT_EQ(prompter.texts.first(),
              "The requested State file can't be found: " + QDir::toNativeSeparators(dir.file("STATECAN.TXT")));
    EXPECT_EQ(readFile(dir.file("States.txt")), us);
    EXPECT_FALSE(QFile::exists(dir.file("STATES.BAK")));
    EXPECT_EQ(codes("States"), QStringList({"AL"}));
}

// The new list fails at its second record, after NSW was read. Both the active file and the table
// must return to the former list, with no NSW row left behind.
TEST_F(ReferenceLists, StateSwitchToABadListRollsBack)
{
    const QByteArray us = "\"AL\",\"Alabama\",1\r\n\"AK\",\"Alaska\",2\r\n";
    writeFile(dir.file("States.txt"), us);
    writeFile(dir.file("STATEAUS.TXT"), "\"NSW\",\"New South Wales\",1\r\n\"VIC\",\"Vic");
    ASSERT_TRUE(LoadStatesFile(*sysDb, folder()));

    EXPECT_FALSE(ChangeStatesFile(*sysDb, folder(), 2));
    EXPECT_EQ(prompter.texts, QStringList({"Failed to create new State file. Reloading previous one."}));
    EXPECT_EQ(readFile(FindFileNoCase(folder(), "STATES.TXT")), us);
    EXPECT_EQ(codes("States"), QStringList({"AL", "AK"}));
}

TEST_F(ReferenceLists, StateSwitchWithNothingToGoBackToSaysSo)
{
    // Neither an active list nor a backup: the bad new list cannot be undone.
    writeFile(dir.file("STATECAN.TXT"), "\"AB\",\"Alb");
    EXPECT_FALSE(ChangeStatesFile(*sysDb, folder(), 1));
    // The first message comes before the attempt to reload, the second because that attempt fails
    // as well. When the reload works, only the first is shown.
    EXPECT_EQ(prompter.texts,
              QStringList({"Failed to create new State file. Reloading previous one.",
                           "State file failed to load again.  Call customer support."}));
}

// Every list the program ships loads completely: the active lists, the
// backups and each country's and registration body's list.
TEST_F(ReferenceLists, ShippedListsLoadCompletely)
{
    const QString shipped = ReferenceListsFolder();
    // The result is the number of files copied, so a second run over a filled folder gives 0.
    ASSERT_EQ(InstallReferenceLists(shipped, folder()), 12);
    EXPECT_EQ(InstallReferenceLists(shipped, folder()), 0); // copies made once

    ASSERT_TRUE(LoadCountryFile(*sysDb, folder()));
    const QStringList countries = codes("Country");
    // A lower bound lets the country list grow; the state and LSC counts below are exact and must
    // change with their files.
    EXPECT_GE(countries.size(), 150);
    for (const char *code : {"USA", "CAN", "AUS", "NZL", "RSA", "GBR", "GIB"})
        EXPECT_TRUE(countries.contains(code)) << code;

    // One switch to try: the choice passed, the exact number of rows it must load, and a code that
    // shows the right list was taken.
    struct Expect
    {
        int choice;
        int rows;
        const char *someCode;
    };
    // The switches follow one another in the same folder, each starting from the list the one
    // before it made active.
    for (const Expect &e : {Expect{0, 60, "DC"}, Expect{1, 13, "QC"}, Expect{2, 8, "NSW"}}) {
        ASSERT_TRUE(ChangeStatesFile(*sysDb, folder(), e.choice)) << e.choice;
        EXPECT_EQ(count("States"), e.rows) << e.choice;
        EXPECT_TRUE(codes("States").contains(e.someCode)) << e.someCode;
    }
    for (const Expect &e : {Expect{0, 59, "PV"}, Expect{1, 12, "KZ"}, Expect{2, 13, "OT"}, Expect{3, 8, "QL"}}) {
        ASSERT_TRUE(ChangeLSCFile(*sysDb, folder(), e.choice)) << e.choice;
        EXPECT_EQ(count("LSC"), e.rows) << e.choice;
        EXPECT_TRUE(codes("LSC").contains(e.someCode)) << e.someCode;
    }
    // The shipped copies are never written: the switches work in the program folder.
    EXPECT_EQ(readFile(QDir(shipped).filePath("LSC.txt")), readFile(QDir(shipped).filePath("LSCUSS.TXT")));
    // The last state switch was choice 2, so had the switches written here, States.txt would no
    // longer equal STATEUS.TXT.
    EXPECT_EQ(readFile(QDir(shipped).filePath("States.txt")), readFile(QDir(shipped).filePath("STATEUS.TXT")));
    EXPECT_TRUE(prompter.texts.isEmpty()) << prompter.texts.join('\n').toStdString();
}

} // namespace
} // namespace zt::test

namespace zt::test {
namespace {

TEST(ResourcesPath, EnvironmentOverridesAndListsLiveBelowIt)
{
    // Without the variable the shipped lists are found from the build or source tree.
    ASSERT_TRUE(qEnvironmentVariableIsEmpty("ZT_RESOURCES"));
    // This call comes before the variable is set, so the changed answers below also show that the
    // path is worked out anew and not kept from the first call.
    EXPECT_TRUE(QFile::exists(QDir(ReferenceListsFolder()).filePath("Country.txt")));

    TempDir dir;
    qputenv("ZT_RESOURCES", dir.path().toUtf8());
    EXPECT_EQ(ResourcesPath(), QDir::cleanPath(dir.path()));
    EXPECT_EQ(ReferenceListsFolder(), QDir::cleanPath(dir.path()) + "/lists");
    // The variable holds for the whole process; left set, it would send later tests to a temporary
    // folder. The checks above use EXPECT, so a failed one still reaches this line.
    qunsetenv("ZT_RESOURCES");
}

} // namespace
} // namespace zt::test
