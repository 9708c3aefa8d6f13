/*
 * Puts the process-wide state that the account browser reads into a known shape for one test and
 * takes it down afterwards. SetUp has to come first, because account() and athlete() write through
 * gDataDB. fillClub() builds on those two and keeps the row ids they return, which the tests then
 * use as keys. TearDown turns anything the prompter recorded as a failure into a test failure,
 * then lets go of both databases before the globals are reset.
 */
#pragma once
// A small club for the account browser's tests: a new club database as
// gDataDB with its default code rows loaded into memory, a system database
// with LocalOptions as gSysDB, five accounts with athletes and postings, and
// a scripted prompter.
#include "core/connections.h"
#include "core/database_settings.h"
#include "core/session_state.h"
#include "core/state_reset.h"
#include "platform/db/database.h"
#include "platform/prompt/scripted_prompter.h"
#include "schema/new_database.h"
#include "schema/system_db.h"
#include "shell/code_lists.h"
#include "shell/ui/connection.h"
#include "shell/ui/startup.h"
#include "support/test_support.h"

#include <QDate>
#include <QFile>

#include <gtest/gtest.h>

namespace zt::test {

class BrowserClub : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetGlobals();
        // A preferences file kept from an earlier test would open the browser with that test's
        // filters, so each test starts without one.
        QFile::remove(QString::fromLocal8Bit(qgetenv("ZENTALLY_HOME")) + QStringLiteral("/familypref.mem"));
        gSingleUser = true;
        gDBOpen = true; // the club stands for one opened through File > Open
        // A fixed date keeps ages the same whenever the tests run.
        gAsOfDate = QDate(2024, 6, 15);
        std::unique_ptr<db::Database> created;
        ASSERT_TRUE(CreateNewDataDatabase(dir.file(QStringLiteral("Club.zdb")), created));
        gDataDB = std::move(created);
        gSysDB = std::make_unique<db::Database>(db::Database::create(dir.file(QStringLiteral("sys.db"))));
        ASSERT_TRUE(CreateSysLocalOptionsTable(*gSysDB));
        gDataDB->execute(QStringLiteral("INSERT INTO PoolCodes (pool_abbr, pool_name) VALUES ('X', 'Xtra Pool')"));
        // The extra pool has to be inserted first, or the lists in memory would lack code X, which
        // baker's account uses.
        LoadCodeLists(*gDataDB);
    }

    void TearDown() override
    {
        EXPECT_TRUE(prompter.failures().isEmpty()) << prompter.failures().join('\n').toStdString();
        gDataDB.reset();
        gSysDB.reset();
        resetGlobals();
    }

    static qint32 account(qint32 acctNo, const QString &last, const QString &facility, bool inactive = false,
                          const QString &city = {}, qint64 escrowCents = 0)
    {
        // The escrow column counts ten-thousandths of a unit, so cents are multiplied by 100: 1250
        // cents are stored as 125000.
        gDataDB->execute(QStringLiteral("INSERT INTO Family (acct_no, primary_lastname, primary_firstname1, "
                                        "facility_abbr, is_inactive, primary_city, entryfee_escrow) "
                                        "VALUES (?, ?, 'Pat', ?, ?, ?, ?)"),
                         {acctNo, last, facility, inactive, city, escrowCents * 100});
        return qint32(gDataDB->lastInsertRowId());
    }

    static qint32 athlete(qint32 familyNo, const QString &last, const QString &first, const QString &sex,
                          const QDate &birth, const QString &group = {}, bool inactive = false,
                          const QString &facility = QStringLiteral("B"))
    {
        // ath_Age is the plain difference of the years, 0 without a valid birth date. Cy, born on
        // 16 June 2010, is stored with 14 although he is still 13 on gAsOfDate.
        gDataDB->execute(
            QStringLiteral("INSERT INTO AthleteZT (family_no, last_name, first_name, ath_sex, birth_date, "
                           "ath_Age, group_abbr, is_inactive, facility_abbr) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {familyNo, last, first, sex, birth, birth.isValid() ? gAsOfDate.year() - birth.year() : 0, group, inactive,
             facility});
        return qint32(gDataDB->lastInsertRowId());
    }

    // Five accounts: Adams, baker (inactive, facility X), Carter, Young, Ellis.
    void fillClub()
    {
        // The row ids returned here are not the account numbers: Adams has number 10 but is
        // inserted first.
        adams = account(10, QStringLiteral("Adams"), QStringLiteral("B"), false, QStringLiteral("Zurich"), 500);
        baker = account(3, QStringLiteral("baker"), QStringLiteral("X"), true, QStringLiteral("Austin"), 1250);
        carter = account(7, QStringLiteral("Carter"), QStringLiteral("B"), false, QStringLiteral("Boston"), 1250);
        young = account(1, QStringLiteral("Young"), QStringLiteral("B"), false, QStringLiteral("Austin"), 0);
        ellis = account(5, QStringLiteral("Ellis"), QStringLiteral("B"));
        amy = athlete(adams, QStringLiteral("Adams"), QStringLiteral("Amy"), QStringLiteral("F"), QDate(2012, 3, 1),
                      QStringLiteral("G"));
        al = athlete(adams, QStringLiteral("Adams"), QStringLiteral("Al"), QStringLiteral("M"), QDate(2009, 7, 1),
                     QStringLiteral("B"), true);
        bo = athlete(baker, QStringLiteral("Baker"), QStringLiteral("Bo"), QStringLiteral("M"), QDate(2015, 1, 2));
        cy = athlete(carter, QStringLiteral("Carter"), QStringLiteral("Cy"), QStringLiteral("M"), QDate(2010, 6, 16));
        cat = athlete(carter, QStringLiteral("Carter"), QStringLiteral("Cat"), QStringLiteral("F"), QDate(2014, 6, 15),
                      QStringLiteral(" G"));
    }

    TempDir dir;
    ui::ScriptedPrompter prompter;
    // Declared after prompter, so it is destroyed before the prompter it refers to.
    ui::ScopedPrompter scoped{prompter};
    qint32 adams = 0, baker = 0, carter = 0, young = 0, ellis = 0;
    qint32 amy = 0, al = 0, bo = 0, cy = 0, cat = 0;
};

} // namespace zt::test
