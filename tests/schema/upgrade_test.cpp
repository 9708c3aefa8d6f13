// The upgrade of club and system databases of older layouts: built here from
// the earlier field lists, upgraded once (every row kept, the one-off fix-ups
// applied, short e-mail fields widened), then upgraded again with no change.
#include "club_test_support.h"

#include "core/connections.h"
#include "core/error_guard.h"
#include "core/error_reporter.h"
#include "core/event_loop_errors.h"
#include "platform/db/table_schema.h"
#include "schema/chk_change_counts.h"
#include "schema/club_tables.h"
#include "schema/code_change_counts.h"
#include "schema/system_db.h"
#include "schema/table_check.h"
#include "schema/upgrade.h"
#include "support/other_workstation.h"
#include "sys_test_support.h"

#include <QFile>

#include <ctime>
#include <optional>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zt::test {
namespace {

using db::JetType;

// `def` without the named fields and indexes, and with the given Text sizes.
db::TableDef olderLayout(const db::TableDef &def, const QStringList &dropFields, const QStringList &dropIndexes = {},
                         const QList<QPair<QString, int>> &sizes = {})
{
    db::TableDef old = def;
    old.fields.clear();
    for (db::FieldDef f : def.fields) {
        if (dropFields.contains(f.name))
            continue;
        for (const auto &s : sizes)
            if (s.first == f.name)
                f.size = s.second;
        old.fields << f;
    }
    old.indexes.clear();
    for (const db::IndexDef &i : def.indexes)
        if (!dropIndexes.contains(i.name))
            old.indexes << i;
    return old;
}

QStringList numbered(const QString &stem, int first, int last)
{
    QStringList out;
    for (int n = first; n <= last; ++n)
        out << stem + QString::number(n);
    return out;
}

int fieldSize(db::Database &database, const QString &table, const QString &field)
{
    for (const db::FieldDef &f : database.fields(table))
        if (f.name.compare(field, Qt::CaseInsensitive) == 0)
            return f.size;
    return -1;
}

int fieldPosition(db::Database &database, const QString &table, const QString &field)
{
    const QList<db::FieldDef> fields = database.fields(table);
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const QString kEmail40 = QString(35, 'p') + "@x.io";

// A second process standing for another workstation: it opens the club and
// its own system database shared, waits for a byte on `goFd`, waits
// `delayMs` more and upgrades both. The texts of the boxes it showed land
// in `boxesFile`; it exits 0 after an upgrade that showed none, 1 after
// boxes, 2 when the upgrade threw.
pid_t upgradeElsewhere(const QString &club, const QString &sys, const QString &boxesFile, int goFd, int delayMs)
{
    const pid_t child = fork();
    if (child != 0)
        return child;
    int code = 2;
    try {
        AnsweringPrompter answering;
        ui::ScopedPrompter scoped(answering);
        db::Database clubDb(club, db::OpenMode::Shared);
        db::Database sysDb(sys, db::OpenMode::Shared);
        char go = 0;
        if (::read(goFd, &go, 1) != 1)
            _exit(3);
        timespec wait{0, long(delayMs) * 1000000L};
        while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
        }
        UpgradeDatabases(clubDb, sysDb);
        QFile boxes(boxesFile);
        if (boxes.open(QIODevice::WriteOnly))
            boxes.write(answering.texts.join('\n').toUtf8());
        code = answering.texts.isEmpty() ? 0 : 1;
    } catch (...) {
        code = 2;
    }
    _exit(code);
}

class UpgradeTest : public ClubDbTest
{
protected:
    void SetUp() override
    {
        ClubDbTest::SetUp();
        sys = std::make_unique<db::Database>(db::Database::create(dir.file("Sys.db")));
    }

    // A club and a system database as an earlier release left them, with rows.
    void buildOlderDatabases()
    {
        for (const db::TableDef &t : ClubTableDefs()) {
            db::TableDef old = t;
            if (t.name == club::Family)
                old =
                    olderLayout(t,
                                numbered("speedaddamount_", 1, 9)
                                    + QStringList{"primary_offphonep2", "primary_cellphone", "primary_cellphonep2",
                                                  "primary_emailp2", "sec_offphonep2", "sec_cellphone",
                                                  "sec_cellphonep2", "sec_emailp2", "email_billing",
                                                  "primary_lastname2", "useprimarymother_email", "usesecmother_email"},
                                numbered("speedadd", 1, 9), {{"primary_email", 40}, {"sec_email", 40}});
            else if (t.name == club::AthleteZT)
                old = olderLayout(t,
                                  {"ath_email", "ath_phone", "middle_name", "FinaFedCntry", "USSDonation",
                                   "USSNewsLetter", "RegEMail", "HSGrad_Year", "FINACompeted", "last_name_key",
                                   "first_name_key", "reg_id_key"},
                                  {"namekey", "regidkey"});
            else if (t.name == club::Options) {
                old = olderLayout(t,
                                  numbered("msgline_", 7, 12)
                                      + QStringList{"LSCSeasonalFee", "UseAth_PrefName", "invoice_smtpserver",
                                                    "invoice_email", "invoice_emailusername", "invoice_emailpassword",
                                                    "invoice_emailpop3server", "invoice_emailusebuiltinlogin",
                                                    "invoice_emaillogin", "invoice_emailpoplogin", "invoice_emailport",
                                                    "invoice_addressindent", "EntryFeeEscrow_row"});
                // Present already, in another letter case: neither added again nor filled.
                for (db::FieldDef &f : old.fields)
                    if (f.name == "invoice_emailusebuiltinsmtp")
                        f.name = "INVOICE_EMAILUSEBUILTINSMTP";
            } else if (t.name == club::InvoiceMsg)
                old = olderLayout(t, numbered("msgline_", 7, 12));
            else if (t.name == club::Transaction)
                old = olderLayout(t, {"yes_include"}, {"postingdate"});
            else if (t.name == club::ChkMemorizedTran)
                old = olderLayout(t, {"mem_ptr"}, {"memptr"});
            else if (t.name == club::ChkCategories)
                old = olderLayout(t, {}, {"catdesc"});
            else if (t.name == club::ChkSubCategories)
                old = olderLayout(t, {}, {"subdesc"});
            else if (t.name == club::ChkTrans)
                old = olderLayout(t, {}, {"acctorder"});
            db::createTable(*db, old);
        }
        db->execute(R"(INSERT INTO "Family" (acct_no, primary_lastname, primary_email, sec_email)
                       VALUES (1, 'Ames', ?, NULL), (2, 'Boyd', 'b@x.io', ?), (3, NULL, '', ''))",
                    {kEmail40, kEmail40});
        db->execute(R"(INSERT INTO "AthleteZT" (family_no, last_name, first_name, reg_id, ethnic_choice)
                       VALUES (1, 'Ames', ' zoë', 'r1 ', 1), (1, 'Ames', NULL, NULL, 2), (2, 'Boyd', '', '', 0))");
        db->execute(R"(INSERT INTO "OPTIONS" ("Language", "ShowMI", "INVOICE_EMAILUSEBUILTINSMTP")
                       VALUES ('English', 0, 0))");
        db->execute(R"(INSERT INTO "ChkMemorizedTran" (acct_no, check_desc) VALUES (1, 'Rent'), (1, 'Pool'))");
        db->execute(R"(INSERT INTO "InvoiceMsg" (msg_name, msgline_1) VALUES ('Message 1', 'Hello'))");
        db->execute(R"(INSERT INTO "ChkTrans" (acct_no, check_desc, debit_amount) VALUES (1, 'Rent', 5000))");
        db->execute(R"(INSERT INTO "Transaction" (family_no, trans_abbr) VALUES (1, 'D'))");

        db::createTable(*sys,
                        olderLayout(*FindSystemTableDef(sys::LocalOptions),
                                    {"InvSort_Order", "InvShow_AthleteGroups", "Low_MonthDay", "High_MonthDay",
                                     "InvEmailMsg_ptr", "HistSince_Date", "HistSort_Order"}));
        db::createTable(*sys, olderLayout(*FindSystemTableDef(sys::DBList), {}, {}, {{"FullName", 100}}));
        sys->execute(R"(INSERT INTO "LocalOptions" ("Import_Dir") VALUES ('/home/club'))");
        sys->execute(R"(INSERT INTO "DBList" ("FullName", "ShortName") VALUES (?, 'MyTeam'))",
                     {"/home/club/" + QString(70, 'd') + "/MyTeam.zdb"});
    }

    // Every field and index of the current layout is there, by name.
    void expectCurrentNames(db::Database &database, const db::TableDef &def)
    {
        SCOPED_TRACE(def.name.toStdString());
        const db::TableDef got = database.tableDef(def.name);
        for (const db::FieldDef &f : def.fields)
            EXPECT_NE(got.field(f.name), nullptr) << f.name.toStdString();
        for (const db::IndexDef &i : def.indexes)
            EXPECT_NE(got.index(i.name), nullptr) << i.name.toStdString();
        EXPECT_EQ(got.fields.size(), def.fields.size());
    }

    std::unique_ptr<db::Database> sys;
};

TEST_F(UpgradeTest, OlderDatabasesGainTheCurrentLayoutAndKeepEveryRow)
{
    buildOlderDatabases();
    UpgradeDatabases(*db, *sys);
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join('\n').toStdString();

    for (const db::TableDef &t : ClubTableDefs())
        expectCurrentNames(*db, t);
    expectCurrentNames(*sys, *FindSystemTableDef(sys::LocalOptions));
    expectCurrentNames(*sys, *FindSystemTableDef(sys::DBList));

    // Rows kept, with their values.
    EXPECT_EQ(count("Family"), 3);
    EXPECT_EQ(count("AthleteZT"), 3);
    EXPECT_EQ(count("ChkMemorizedTran"), 2);
    EXPECT_EQ(db->scalar(R"(SELECT primary_email FROM "Family" WHERE acct_no = 1)").toString(), kEmail40);
    EXPECT_EQ(db->scalar(R"(SELECT sec_email FROM "Family" WHERE acct_no = 2)").toString(), kEmail40);
    EXPECT_EQ(db->scalar(R"(SELECT msgline_1 FROM "InvoiceMsg")").toString(), "Hello");

    // The one-off fix-ups.
    EXPECT_EQ(db->scalar(R"(SELECT "UseAth_PrefName" FROM "OPTIONS")").toInt(), 1);
    EXPECT_EQ(db->scalar(R"(SELECT "invoice_emailusebuiltinsmtp" FROM "OPTIONS")").toInt(), 0);
    EXPECT_EQ(db->scalar(R"(SELECT "ShowMI" FROM "OPTIONS")").toInt(), 0);
    const db::ResultSet fam = db->select(R"(SELECT primary_lastname2 FROM "Family" ORDER BY acct_no)");
    EXPECT_EQ(fam.rows[0][0].toString(), "Ames");
    EXPECT_EQ(fam.rows[1][0].toString(), "Boyd");
    EXPECT_TRUE(fam.rows[2][0].isNull());
    const db::ResultSet ath = db->select(R"(SELECT ethnic_choice FROM "AthleteZT" ORDER BY ath_no)");
    EXPECT_EQ(ath.rows[0][0].toInt(), 0);
    EXPECT_EQ(ath.rows[1][0].toInt(), 2);
    EXPECT_EQ(ath.rows[2][0].toInt(), 0);
    EXPECT_EQ(sys->scalar(R"(SELECT "HistSince_Date" FROM "LocalOptions")").toString(), "2005-01-01 00:00:00");
    // The athlete matcher's keys: trimmed, upper-cased copies; null stays null.
    const db::ResultSet keys =
        db->select(R"(SELECT last_name_key, first_name_key, reg_id_key FROM "AthleteZT" ORDER BY ath_no)");
    EXPECT_EQ(keys.rows[0], (QVariantList{"AMES", "ZOË", "R1"}));
    EXPECT_EQ(keys.rows[1], (QVariantList{"AMES", QVariant(), QVariant()}));
    EXPECT_EQ(keys.rows[2], (QVariantList{"BOYD", "", ""}));

    // Added as the layout of the upgrade says, not as a new table has them.
    const db::TableDef optionsLayout = db->tableDef("OPTIONS");
    EXPECT_EQ(optionsLayout.field("LSCSeasonalFee")->type, JetType::Single);
    const db::TableDef chkCategoriesLayout = db->tableDef("ChkCategories");
    EXPECT_FALSE(chkCategoriesLayout.index("catdesc")->unique);
    const db::TableDef chkSubCategoriesLayout = db->tableDef("ChkSubCategories");
    EXPECT_FALSE(chkSubCategoriesLayout.index("subdesc")->unique);
    const db::TableDef chkMemorizedTranLayout = db->tableDef("ChkMemorizedTran");
    EXPECT_TRUE(chkMemorizedTranLayout.field("mem_ptr")->autoIncrement);
    EXPECT_EQ(db->scalar(R"(SELECT COUNT(DISTINCT mem_ptr) FROM "ChkMemorizedTran")").toInt(), 2);
    EXPECT_FALSE(optionsLayout.field("invoice_addressindent")->defaultValue.isValid());

    // Widened in place: 50 characters now fit, the fields stay where they were.
    for (const char *f : {"primary_email", "sec_email", "primary_emailp2", "sec_emailp2"})
        EXPECT_EQ(fieldSize(*db, "Family", f), 50) << f;
    EXPECT_EQ(fieldSize(*db, "AthleteZT", "ath_email"), 50);
    EXPECT_EQ(fieldSize(*sys, "DBList", "FullName"), 160);
    EXPECT_EQ(fieldPosition(*db, "Family", "primary_email"), 12);
    db->execute(R"(UPDATE "Family" SET primary_email = ?, primary_emailp2 = ? WHERE acct_no = 3)",
                {QString(50, 'e'), QString(50, 'f')});
    EXPECT_THROW(db->execute(R"(UPDATE "Family" SET sec_email = ? WHERE acct_no = 3)", {QString(51, 'g')}), DbError);
    sys->execute(R"(UPDATE "DBList" SET "FullName" = ?)", {QString(160, 'h')});

    // The club keeps a count of the changes of each checkbook account's
    // rows from now on, whoever writes them: a plain connection too.
    ASSERT_TRUE(HasChkChangeCounts(*db));
    EXPECT_EQ(ChkChangeCount(*db, 1), 0);
    EXPECT_EQ(count("ChkTrans"), 1);
    db->execute(R"(UPDATE "ChkTrans" SET check_note = 'paid')");
    EXPECT_EQ(ChkChangeCount(*db, 1), 1);
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join('\n').toStdString();
}

TEST_F(UpgradeTest, SecondRunChangesNothing)
{
    buildOlderDatabases();
    UpgradeDatabases(*db, *sys);
    // A value the user changed since must not be set again by a fix-up.
    db->execute(R"(UPDATE "OPTIONS" SET "UseAth_PrefName" = 0)");
    db->execute(R"(UPDATE "AthleteZT" SET ethnic_choice = 1)");
    const QStringList schema = schemaOf(*db) + schemaOf(*sys);
    const QStringList rows = contentsOf(*db) + contentsOf(*sys);

    UpgradeDatabases(*db, *sys);
    EXPECT_EQ(schemaOf(*db) + schemaOf(*sys), schema);
    EXPECT_EQ(contentsOf(*db) + contentsOf(*sys), rows);
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_F(UpgradeTest, CurrentDatabasesAreLeftAlone)
{
    ASSERT_TRUE(CheckDataTables(*db));
    for (const db::TableDef &t : SystemTableDefs())
        db::createTable(*sys, t);
    const QStringList schema = schemaOf(*db) + schemaOf(*sys);
    const QStringList rows = contentsOf(*db) + contentsOf(*sys);

    UpgradeDatabases(*db, *sys);
    EXPECT_EQ(schemaOf(*db) + schemaOf(*sys), schema);
    EXPECT_EQ(contentsOf(*db) + contentsOf(*sys), rows);
    EXPECT_TRUE(prompter.shown().isEmpty());
}

// Two workstations open the same older club at about the same moment, the
// second a little after the first: each adds what it finds missing, neither
// shows a box, and the club ends as one workstation alone leaves it, every
// field, index and trigger made once and every fix-up run once.
TEST_F(UpgradeTest, TwoWorkstationsUpgradingOneClubTogetherShowNothingAndMakeEachObjectOnce)
{
    buildOlderDatabases();
    db.reset();
    sys.reset();
    const auto copyOf = [this](const char *from, const QString &to) {
        QFile::remove(to);
        EXPECT_TRUE(QFile::copy(dir.file(from), to)) << to.toStdString();
        return to;
    };
    QStringList schema;
    QStringList rows;
    {
        db::Database alone(copyOf("Club.zdb", dir.file("Alone.zdb")), db::OpenMode::Shared);
        db::Database aloneSys(copyOf("Sys.db", dir.file("AloneSys.db")), db::OpenMode::Shared);
        UpgradeDatabases(alone, aloneSys);
        schema = schemaOf(alone);
        rows = contentsOf(alone);
    }
    ASSERT_TRUE(boxTexts().isEmpty()) << boxTexts().join('\n').toStdString();

    for (const int apartMs : {0, 50, 200}) {
        SCOPED_TRACE(QString("%1 ms apart").arg(apartMs).toStdString());
        const QString club = copyOf("Club.zdb", dir.file(QString("Club-%1.zdb").arg(apartMs)));
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        pid_t children[2];
        QString boxes[2];
        for (int k = 0; k < 2; ++k) {
            const QString sysCopy = copyOf("Sys.db", dir.file(QString("Sys-%1-%2.db").arg(apartMs).arg(k)));
            boxes[k] = dir.file(QString("boxes-%1-%2.txt").arg(apartMs).arg(k));
            children[k] = upgradeElsewhere(club, sysCopy, boxes[k], go[0], k == 0 ? 0 : apartMs);
            ASSERT_GE(children[k], 0);
        }
        ASSERT_EQ(::write(go[1], "gg", 2), 2);
        ::close(go[0]);
        ::close(go[1]);
        for (int k = 0; k < 2; ++k) {
            int status = 0;
            ASSERT_EQ(waitpid(children[k], &status, 0), children[k]);
            QFile shown(boxes[k]);
            const QByteArray texts = shown.open(QIODevice::ReadOnly) ? shown.readAll() : QByteArray();
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << "workstation " << k << ", status " << status << ": " << texts.toStdString();
        }
        db::Database upgraded(club, db::OpenMode::Shared);
        EXPECT_EQ(schemaOf(upgraded), schema);
        EXPECT_EQ(contentsOf(upgraded), rows);
    }
}

TEST_F(UpgradeTest, FailedFixUpLeavesItsFieldToBeAddedAgainNextTime)
{
    buildOlderDatabases();
    // A Family without primary_lastname: copying it into primary_lastname2 fails.
    db->executeScript(R"(ALTER TABLE "Family" RENAME COLUMN primary_lastname TO old_lastname)");

    EXPECT_THROW(UpgradeDatabases(*db, *sys), DbError);
    const db::TableDef familyLayout = db->tableDef("Family");
    EXPECT_EQ(familyLayout.field("primary_lastname2"), nullptr);
    const db::TableDef athleteZTLayout = db->tableDef("AthleteZT");
    EXPECT_EQ(athleteZTLayout.field("USSDonation"), nullptr) << "the upgrade ended there";
    EXPECT_NE(athleteZTLayout.field("FinaFedCntry"), nullptr) << "earlier steps stay";

    db->executeScript(R"(ALTER TABLE "Family" RENAME COLUMN old_lastname TO primary_lastname)");
    UpgradeDatabases(*db, *sys);
    EXPECT_EQ(db->scalar(R"(SELECT primary_lastname2 FROM "Family" WHERE acct_no = 1)").toString(), "Ames");
    EXPECT_EQ(db->scalar(R"(SELECT COUNT(*) FROM "AthleteZT" WHERE ethnic_choice = 1)").toInt(), 0);
}

TEST_F(UpgradeTest, FailedWideningShowsTheEngineErrorThenTheStepsMessage)
{
    buildOlderDatabases();
    db->executeScript(R"(ALTER TABLE "Family" RENAME COLUMN sec_email TO other_email)");
    prompter.press(ui::Button::Ok).press(ui::Button::Ok);

    UpgradeDatabases(*db, *sys);
    const QStringList texts = boxTexts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].contains("sec_email"));
    EXPECT_EQ(texts[1], "Problem adjusting secondary email parent 1 to 50 characters.");
    // The steps after it still ran.
    EXPECT_EQ(fieldSize(*db, "Family", "primary_emailp2"), 50);
    EXPECT_EQ(fieldSize(*sys, "DBList", "FullName"), 160);
}

TEST_F(UpgradeTest, WideningKeepsValuesAndRefusesToCutThem)
{
    buildOlderDatabases();
    struct Case
    {
        const char *table;
        const char *field;
        int newSize;
        bool ok;
        int sizeAfter;
    };
    const Case cases[] = {
        {"Family", "primary_email", 40, true, 40},  // already that size: nothing changes
        {"Family", "primary_email", 60, true, 60},  // wider
        {"Family", "primary_email", 45, true, 45},  // narrower, every value fits
        {"Family", "primary_email", 39, false, 45}, // a value of 40 would be cut: refused
        {"Family", "no_such_field", 50, false, -1}, {"NoSuchTable", "primary_email", 50, false, -1},
        {"Family", "acct_no", 50, false, 0}, // not a Text field
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString("%1.%2 -> %3").arg(c.table, c.field).arg(c.newSize).toStdString());
        const qsizetype boxes = prompter.shown().size();
        if (!c.ok)
            prompter.press(ui::Button::Ok);
        EXPECT_EQ(WidenDataTextField(*db, c.table, c.field, c.newSize), c.ok);
        EXPECT_EQ(prompter.shown().size() - boxes, c.ok ? 0 : 1);
        if (QString(c.table) == "Family") {
            EXPECT_EQ(fieldSize(*db, c.table, c.field), c.sizeAfter);
        }
    }
    EXPECT_EQ(db->scalar(R"(SELECT primary_email FROM "Family" WHERE acct_no = 1)").toString(), kEmail40);
    EXPECT_EQ(fieldPosition(*db, "Family", "primary_email"), 12);
}

// A column whose stored definition this program did not write (an older
// release's, no length rule) is widened all the same, by building it anew:
// values kept, the new size enforced, nothing left behind, no message.
TEST_F(UpgradeTest, AFieldDefinedByAnotherProgramIsWidenedByBuildingItAnew)
{
    buildOlderDatabases();
    const QString stored = db::storedColumnSql(*db, "Family", "primary_email");
    const QString sql = db->scalar("SELECT sql FROM sqlite_schema WHERE name = 'Family'").toString();
    ASSERT_EQ(sql.count(stored), 1);
    const QString foreign = QString(sql).replace(stored, R"("primary_email" TEXT(40) COLLATE NOCASE)");
    const qlonglong version = db->scalar("PRAGMA schema_version").toLongLong();
    db->executeScript("PRAGMA writable_schema = ON");
    db->execute("UPDATE sqlite_schema SET sql = ? WHERE name = 'Family'", {foreign});
    db->executeScript(QStringLiteral("PRAGMA schema_version = %1").arg(version + 1));
    db->executeScript("PRAGMA writable_schema = OFF");
    ASSERT_EQ(fieldSize(*db, "Family", "primary_email"), 40);

    UpgradeDatabases(*db, *sys);
    EXPECT_TRUE(prompter.shown().isEmpty()) << boxTexts().join(" | ").toStdString();
    EXPECT_EQ(fieldSize(*db, "Family", "primary_email"), 50);
    EXPECT_EQ(db->scalar(R"(SELECT primary_email FROM "Family" WHERE acct_no = 1)").toString(), kEmail40);
    EXPECT_EQ(db->scalar(R"(SELECT COUNT(*) FROM "Family" WHERE primary_email = '')").toInt(), 1);
    EXPECT_EQ(fieldPosition(*db, "Family", "NEWFIELD"), -1);
    EXPECT_EQ(db->scalar("PRAGMA integrity_check").toString(), "ok");
    db->execute(R"(UPDATE "Family" SET primary_email = ? WHERE acct_no = 2)", {QString(50, 'x')});
    EXPECT_THROW(db->execute(R"(UPDATE "Family" SET primary_email = ? WHERE acct_no = 2)", {QString(51, 'x')}),
                 DbError);

    // The next open finds it widened and changes nothing.
    const QString after = db->scalar("SELECT sql FROM sqlite_schema WHERE name = 'Family'").toString();
    UpgradeDatabases(*db, *sys);
    EXPECT_TRUE(prompter.shown().isEmpty());
    EXPECT_EQ(db->scalar("SELECT sql FROM sqlite_schema WHERE name = 'Family'").toString(), after);
}

TEST_F(UpgradeTest, WideningAFieldOfThePrimaryIndexKeepsItAKey)
{
    buildOlderDatabases();
    db->execute(R"(INSERT INTO "Descriptions" (desc_name) VALUES ('Meet entry'))");
    ASSERT_TRUE(WidenDataTextField(*db, "Descriptions", "desc_name", 80));
    EXPECT_TRUE(prompter.shown().isEmpty());
    EXPECT_EQ(fieldSize(*db, "Descriptions", "desc_name"), 80);
    const QString longer(80, 'd');
    db->execute(R"(INSERT INTO "Descriptions" (desc_name) VALUES (?))", {longer});
    EXPECT_EQ(
        db->scalar(R"(SELECT count(*) FROM "Descriptions" WHERE desc_name IN ('Meet entry', ?))", {longer}).toInt(), 2);
    // Still the primary key: no Null, no second row of the same name in any case.
    EXPECT_THROW(db->execute(R"(INSERT INTO "Descriptions" (desc_name) VALUES (NULL))"), DbError);
    EXPECT_THROW(db->execute(R"(INSERT INTO "Descriptions" (desc_name) VALUES ('MEET ENTRY'))"), DbError);
    const db::TableDef descriptionsLayout = db->tableDef("Descriptions");
    const db::IndexDef *key = descriptionsLayout.index("descname");
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(key->primary);
}

TEST_F(UpgradeTest, FieldAndIndexAddersByName)
{
    buildOlderDatabases();
    // A field of that name in another case counts as present.
    EXPECT_FALSE(AddFieldIfMissing(*db, "Family", JetType::Text, "PRIMARY_LASTNAME", 20));
    // Text ignores the AutoNumber flag; the old rows hold no value.
    EXPECT_TRUE(AddFieldIfMissing(*db, "Family", JetType::Text, "nickname", 5, true));
    const db::TableDef familyLayout = db->tableDef("Family");
    const db::FieldDef *nick = familyLayout.field("nickname");
    ASSERT_NE(nick, nullptr);
    EXPECT_EQ(nick->size, 5);
    EXPECT_FALSE(nick->autoIncrement);
    EXPECT_TRUE(nick->allowZeroLength);
    EXPECT_EQ(db->scalar(R"(SELECT COUNT(*) FROM "Family" WHERE nickname IS NULL)").toInt(), 3);
    EXPECT_EQ(fieldPosition(*db, "Family", "nickname"), db->fields("Family").size() - 1);

    // Blank middle fields are passed over; asking again changes nothing.
    EXPECT_TRUE(AddIndexIfMissing(*db, "ChkCategories", "catdesc", "cat_desc", "", " ", "income_expense"));
    EXPECT_TRUE(AddIndexIfMissing(*db, "ChkCategories", "CATDESC", "yes_include"));
    const db::TableDef chkCategoriesLayout = db->tableDef("ChkCategories");
    const db::IndexDef *idx = chkCategoriesLayout.index("catdesc");
    ASSERT_NE(idx, nullptr);
    ASSERT_EQ(idx->fields.size(), 2);
    EXPECT_EQ(idx->fields[1].name, "income_expense");

    prompter.press(ui::Button::Ok).press(ui::Button::Ok);
    EXPECT_FALSE(AddFieldIfMissing(*db, "Nope", JetType::Long, "x"));
    EXPECT_FALSE(AddIndexIfMissing(*db, "Nope", "xi", "x"));
    EXPECT_EQ(boxTexts(),
              (QStringList{"Problem adding Field: x to Table: Nope.", "Problem adding Index: xi to Table: Nope."}));
}

// A current club opened while another workstation keeps every reader out
// from one step's look on, past what a read waits: the look is asked about
// as every kept-out read is, never taken for a missing field, index or
// count. Retry, given once the other has let go, looks again and the open
// ends at once, the club as it was and no addition said to have failed;
// Ignore ends the upgrade there, saying nothing more.
TEST_F(UpgradeTest, ALookKeptOutByAnotherWorkstationIsAskedAboutNotToldAsAFailedAddition)
{
    ASSERT_TRUE(CheckDataTables(*db));
    for (const db::TableDef &t : SystemTableDefs())
        db::createTable(*sys, t);
    UpgradeDatabases(*db, *sys);
    ASSERT_TRUE(boxTexts().isEmpty()) << boxTexts().join('\n').toStdString();
    const QString path = db->path();
    db.reset();

    const struct
    {
        const char *step;
        const char *marker; // in the SQL of the step's look
    } steps[] = {
        {"a field", "pragma_table_info('Family')"},
        {"the indexes", "type = 'index'"},
        {"a widening", "SELECT name, type, dflt_value, pk FROM pragma_table_info('Family')"},
        {"the checkbook's counts", "(type = 'table' AND name = '_zt_chk_changes')"},
        {"the code tables' counts", "WHERE type IN ('table', 'trigger')"},
    };
    // Retry looks again; Ignore gives the look up, and the open goes on
    // with the rest of the upgrade passed over (the next open looks again).
    for (const ui::Button answer : {ui::Button::Retry, ui::Button::Ignore})
        for (const auto &step : steps) {
            SCOPED_TRACE(std::string(step.step) + (answer == ui::Button::Retry ? ", Retry" : ", Ignore"));
            // Each open is an event of the user's of its own.
            NoteEventBegins();
            db::Database club(path, db::OpenMode::Shared);
            // What a read waits for another's lock before it fails, kept short.
            club.setBusyTimeout(300);
            const QStringList schema = schemaOf(club);
            const QStringList rows = contentsOf(club);

            long long pausesAtRetry = -1;
            std::optional<KeptOutAtStatement> other;
            other.emplace(club, QString::fromLatin1(step.marker));
            ui::ScriptedPrompter answers;
            PrompterWithHook answering(answers, [&] {
                other->letGo();
                pausesAtRetry = club.lockPauses();
            });
            answers.press(answer);
            try {
                UpgradeDatabases(club, *sys);
            } catch (const std::exception &e) {
                ADD_FAILURE() << e.what();
            }
            EXPECT_TRUE(other->taken()) << "no look ran the statement " << step.marker;
            other.reset();

            const QList<ui::ShownPrompt> &shown = answers.shown();
            QStringList texts;
            for (const ui::ShownPrompt &p : shown)
                texts << p.text;
            ASSERT_EQ(shown.size(), 1) << texts.join("\n---\n").toStdString();
            EXPECT_TRUE(texts.first().contains("currently locked by another user")) << texts.first().toStdString();
            EXPECT_FALSE(texts.first().contains("Problem")) << texts.first().toStdString();
            EXPECT_EQ(answers.pending(), 0);
            EXPECT_TRUE(answers.failures().isEmpty()) << answers.failures().join('\n').toStdString();
            // Nothing waited for a lock after the answer: the open went on at once.
            EXPECT_EQ(club.lockPauses(), pausesAtRetry);
            EXPECT_EQ(schemaOf(club), schema);
            EXPECT_EQ(contentsOf(club), rows);
        }
}

// An open whose upgrade has something to write while another workstation
// holds the write lock (a write of its own begun) or keeps every reader out
// from the moment the write begins, past what a write waits: the write
// waits, then asks as a kept-out read does, and no addition is said to have
// failed. Retry, given once the other has let go, writes it; Ignore leaves
// it, and the rest of the upgrade, to the next open, which completes it.
TEST_F(UpgradeTest, AWriteKeptOutByAnotherWorkstationWaitsAndAsksNotToldAsAFailedAddition)
{
    ASSERT_TRUE(CheckDataTables(*db));
    for (const db::TableDef &t : SystemTableDefs())
        db::createTable(*sys, t);
    UpgradeDatabases(*db, *sys);
    ASSERT_TRUE(boxTexts().isEmpty()) << boxTexts().join('\n').toStdString();
    db->execute(R"(INSERT INTO "Family" (acct_no, primary_lastname) VALUES (1, 'Ames'))");
    const QString path = db->path();
    db.reset();
    const QString original = dir.file("Current.zdb");
    ASSERT_TRUE(QFile::copy(path, original));

    const auto triggersThere = [](db::Database &club) { return HasChkChangeCounts(club) && HasCodeChangeCounts(club); };
    const auto fieldThere = [](db::Database &club) {
        return fieldPosition(club, "Family", "primary_lastname2") >= 0
            && club.scalar(R"(SELECT primary_lastname2 FROM "Family" WHERE acct_no = 1)").toString() == "Ames";
    };
    const auto indexThere = [](db::Database &club) {
        const db::TableDef chkTrans = club.tableDef("ChkTrans");
        return chkTrans.index("acctorder") != nullptr;
    };
    const struct
    {
        const char *club;
        std::function<void(db::Database &)> makeOlder;
        std::function<bool(db::Database &)> there;
    } clubs[] = {
        {"a club of the previous version (no counts' triggers)",
         [](db::Database &club) {
             for (const QVariantList &r :
                  club.select(
                          "SELECT type, name FROM sqlite_schema WHERE name LIKE '\\_zt\\_chk\\_changes%' ESCAPE '\\' "
                          "OR name LIKE '\\_zt\\_code\\_changes%' ESCAPE '\\' ORDER BY type = 'table'")
                      .rows)
                 club.executeScript(QStringLiteral("DROP %1 %2").arg(r[0].toString(), db::quoteIdent(r[1].toString())));
         },
         triggersThere},
        {"an older club's field",
         [](db::Database &club) { club.executeScript(R"(ALTER TABLE "Family" DROP COLUMN primary_lastname2)"); },
         fieldThere},
        {"an older club's index",
         [](db::Database &club) {
             const QString stored =
                 club.scalar("SELECT name FROM sqlite_schema WHERE type = 'index' AND name LIKE '%acctorder'")
                     .toString();
             club.executeScript(QStringLiteral("DROP INDEX %1").arg(db::quoteIdent(stored)));
         },
         indexThere},
    };
    const struct
    {
        const char *name;
        OtherWorkstation::Holding holding;
    } holdings[] = {
        {"write lock held with a row written", OtherWorkstation::WritingARow},
        {"every reader kept out", OtherWorkstation::KeepingReadersOut},
    };
    for (const auto &older : clubs)
        for (const auto &held : holdings)
            for (const ui::Button answer : {ui::Button::Retry, ui::Button::Ignore}) {
                SCOPED_TRACE(std::string(older.club) + ", " + held.name
                             + (answer == ui::Button::Retry ? ", Retry" : ", Ignore"));
                QFile::remove(path);
                ASSERT_TRUE(QFile::copy(original, path));
                {
                    db::Database club(path, db::OpenMode::Exclusive);
                    older.makeOlder(club);
                    ASSERT_FALSE(older.there(club));
                }
                NoteEventBegins();
                db::Database club(path, db::OpenMode::Shared);
                // What a write waits for another's lock before it fails, kept short.
                club.setBusyTimeout(300);
                const QStringList schema = schemaOf(club);

                long long pausesAtBox = -1;
                std::optional<KeptOutAtStatement> other;
                other.emplace(club, QStringLiteral("BEGIN IMMEDIATE"), held.holding);
                ui::ScriptedPrompter answers;
                PrompterWithHook answering(answers, [&] {
                    pausesAtBox = club.lockPauses();
                    other->letGo();
                });
                answers.press(answer);
                try {
                    UpgradeDatabases(club, *sys);
                } catch (const std::exception &e) {
                    ADD_FAILURE() << e.what();
                }
                EXPECT_TRUE(other->taken()) << "the upgrade began no write";
                other.reset();

                QStringList texts;
                for (const ui::ShownPrompt &p : answers.shown())
                    texts << p.text;
                ASSERT_EQ(texts.size(), 1) << texts.join("\n---\n").toStdString();
                EXPECT_TRUE(texts.first().contains("currently locked by another user")) << texts.first().toStdString();
                EXPECT_TRUE(texts.first().contains("upgrade")) << texts.first().toStdString();
                EXPECT_FALSE(texts.first().contains("Problem")) << texts.first().toStdString();
                EXPECT_EQ(answers.pending(), 0);
                EXPECT_TRUE(answers.failures().isEmpty()) << answers.failures().join('\n').toStdString();
                // The write waited for the lock before it asked.
                EXPECT_GT(pausesAtBox, 0);
                if (answer == ui::Button::Retry) {
                    EXPECT_TRUE(older.there(club));
                } else {
                    EXPECT_FALSE(older.there(club));
                    EXPECT_EQ(schemaOf(club), schema);
                    // The next open, with the other workstation done, completes it.
                    NoteEventBegins();
                    ui::ScriptedPrompter nextOpen;
                    ui::ScopedPrompter nextScoped(nextOpen);
                    UpgradeDatabases(club, *sys);
                    EXPECT_TRUE(nextOpen.shown().isEmpty());
                    EXPECT_TRUE(older.there(club));
                }
                EXPECT_EQ(club.scalar("PRAGMA integrity_check").toString(), "ok");
            }
}

// The open club whose upgrade another workstation kept from adding a field
// (Ignore): the work that needs the field says once in the event that the
// club's upgrade was not finished and to open the club again, not a box per
// statement; a club that lacks a field for another reason is told as ever.
// The next open adds it and the work runs.
TEST_F(UpgradeTest, AFieldLeftByAnUnfinishedUpgradeIsSaidOnceByTheWorkThatNeedsIt)
{
    ASSERT_TRUE(CheckDataTables(*db));
    for (const db::TableDef &t : SystemTableDefs())
        db::createTable(*sys, t);
    UpgradeDatabases(*db, *sys);
    db->execute(R"(INSERT INTO "Family" (acct_no, primary_lastname) VALUES (1, 'Ames'))");
    db->executeScript(R"(ALTER TABLE "Family" DROP COLUMN primary_lastname2)");
    const QString path = db->path();
    db.reset();

    // Saves and a read that need the field, in one event of the user's.
    const auto work = [] {
        ErrorGuard guard(QStringLiteral("frmFamAddEdit.SaveFamily"));
        guard.step([] {
            gDataDB->execute(R"(INSERT INTO "Family" (acct_no, primary_lastname2) VALUES (2, 'Cole'))");
            gDataDB->execute(R"(DELETE FROM "Family" WHERE acct_no = 2)");
        });
        const ErrorGuard::Outcome save =
            guard.step([] { gDataDB->execute(R"(UPDATE "Family" SET primary_lastname2 = 'Boyd' WHERE acct_no = 1)"); });
        const ErrorGuard::Outcome read = guard.step([] {
            const db::ResultSet rs = gDataDB->select(R"(SELECT * FROM "Family")");
            rs.value(0, QStringLiteral("primary_lastname2"));
        });
        return std::pair{save, read};
    };
    const auto lastname2 = [] {
        return gDataDB->scalar(R"(SELECT primary_lastname2 FROM "Family" WHERE acct_no = 1)").toString();
    };
    struct ClubClosed
    {
        ~ClubClosed() { gDataDB.reset(); }
    } closed;

    // Missing with no upgrade left unfinished: the ordinary box.
    gDataDB = std::make_unique<db::Database>(path, db::OpenMode::Shared);
    {
        NoteEventBegins();
        ui::ScriptedPrompter answers;
        ui::ScopedPrompter answering(answers);
        answers.press(ui::Button::Ignore).press(ui::Button::Ignore).press(ui::Button::Ignore);
        work();
        ASSERT_EQ(answers.shown().size(), 3);
        EXPECT_FALSE(answers.shown().first().text.contains(kUpgradeLeftText));
    }

    // The upgrade kept from adding it.
    gDataDB->setBusyTimeout(300);
    {
        NoteEventBegins();
        std::optional<KeptOutAtStatement> other;
        other.emplace(*gDataDB, QStringLiteral("BEGIN IMMEDIATE"), OtherWorkstation::WritingARow);
        ui::ScriptedPrompter answers;
        PrompterWithHook answering(answers, [&] { other->letGo(); });
        answers.press(ui::Button::Ignore);
        UpgradeDatabases(*gDataDB, *sys);
        ASSERT_TRUE(other->taken());
        ASSERT_EQ(answers.shown().size(), 1);
        ASSERT_EQ(fieldPosition(*gDataDB, "Family", "primary_lastname2"), -1);
    }
    for (int event = 0; event < 2; ++event) {
        SCOPED_TRACE(event);
        NoteEventBegins();
        ui::ScriptedPrompter answers;
        ui::ScopedPrompter answering(answers);
        answers.press(ui::Button::Ok);
        const auto [save, read] = work();
        EXPECT_EQ(save, ErrorGuard::Outcome::Skipped);
        EXPECT_EQ(read, ErrorGuard::Outcome::Skipped);
        ASSERT_EQ(answers.shown().size(), 1);
        const ui::ShownPrompt &box = answers.shown().first();
        EXPECT_TRUE(box.text.startsWith(kUpgradeLeftText)) << box.text.toStdString();
        EXPECT_TRUE(box.text.contains("primary_lastname2")) << box.text.toStdString();
        EXPECT_EQ(box.buttons, ui::Buttons::Ok);
        EXPECT_EQ(answers.pending(), 0);
    }

    // The next open, the other workstation done, finishes the upgrade: the
    // work runs and nothing is said.
    gDataDB = std::make_unique<db::Database>(path, db::OpenMode::Shared);
    NoteEventBegins();
    ui::ScriptedPrompter answers;
    ui::ScopedPrompter answering(answers);
    UpgradeDatabases(*gDataDB, *sys);
    EXPECT_EQ(lastname2(), "Ames");
    const auto [save, read] = work();
    EXPECT_EQ(save, ErrorGuard::Outcome::Done);
    EXPECT_EQ(read, ErrorGuard::Outcome::Done);
    EXPECT_TRUE(answers.shown().isEmpty());
    EXPECT_EQ(lastname2(), "Boyd");
}
} // namespace
} // namespace zt::test
