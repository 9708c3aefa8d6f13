#pragma once
// A fixture for the account and athlete tests: a fresh club database held as
// gDataDB, a system database with a few countries and states as gSysDB, the
// code lists in memory, and a scripted prompter that fails the test on any
// box it was not told about.
#include "core/code_list_state.h"
#include "core/connections.h"
#include "core/session_state.h"
#include "core/state_reset.h"
#include "platform/db/database.h"
#include "platform/prompt/scripted_prompter.h"
#include "schema/new_database.h"
#include "schema/system_db.h"
#include "shell/ui/connection.h"
#include "support/test_support.h"

#include <QLineEdit>
#include <QVariant>

#include <gtest/gtest.h>

#include <ostream>

namespace zt::test {

class AccountsTest : public ::testing::Test
{
protected:
    // The form's control of that object name (a failure when it has none).
    template <class T = QLineEdit> static T *control(QWidget &form, const char *name)
    {
        T *w = form.findChild<T *>(QString::fromLatin1(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    void SetUp() override
    {
        resetGlobals();
        gSingleUser = true;
        std::unique_ptr<db::Database> created;
        ASSERT_TRUE(CreateNewDataDatabase(dir.file(QStringLiteral("Club.zdb")), created));
        gDataDB = std::move(created);
        gSysDB = std::make_unique<db::Database>(
            db::Database::create(dir.file(QStringLiteral("sys.db")), db::OpenMode::Shared));
        ASSERT_TRUE(CreateSysCountryTable(*gSysDB));
        ASSERT_TRUE(CreateSysStateTable(*gSysDB));
        gSysDB->execute(
            QStringLiteral("INSERT INTO \"Country\" (Code, Name) VALUES ('USA','United States'),('CAN','Canada')"));
        gSysDB->execute(
            QStringLiteral("INSERT INTO \"States\" (Code, Name) VALUES ('CA','California'),('OR','Oregon')"));
        setFacilities({{QStringLiteral("MAI"), QStringLiteral("Main Pool")}});
    }

    void TearDown() override
    {
        EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join(QStringLiteral("; ")).toStdString();
        EXPECT_EQ(prompts.pending(), 0) << "answers scripted but never asked for";
        gDataDB.reset();
        gSysDB.reset();
        resetGlobals();
    }

    // The facilities in memory, with the list's empty end record, and in
    // the club, whose stores check the codes they name.
    static void setFacilities(const QList<std::pair<QString, QString>> &facilities)
    {
        gPoolArray.clear();
        for (const auto &[code, name] : facilities) {
            if (gDataDB)
                gDataDB->execute(QStringLiteral("INSERT OR IGNORE INTO PoolCodes (pool_abbr, pool_name) VALUES (?, ?)"),
                                 {code, name});
            FacilityEntry f;
            f.pool_abbr = code;
            f.pool_name = name;
            gPoolArray << f;
        }
        gPoolArray << FacilityEntry{};
    }

    // One value of one row.
    static QVariant cell(const QString &sql, const QVariantList &params = {}) { return gDataDB->scalar(sql, params); }
    static qint64 count(const QString &table, const QString &where = QStringLiteral("1=1"),
                        const QVariantList &params = {})
    {
        return gDataDB->scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE %2").arg(table, where), params)
            .toLongLong();
    }

    // An account row written directly; returns its family_no.
    static qint32 addAccount(qint32 acctNo, const QString &last, const QString &first = QStringLiteral("Pat"))
    {
        gDataDB->execute(QStringLiteral("INSERT INTO \"Family\" (acct_no, primary_lastname, primary_firstname1, "
                                        "facility_abbr, curbal_1, prevbal_1) VALUES (?, ?, ?, 'MAI', 1250000, 250000)"),
                         {acctNo, last, first});
        return qint32(gDataDB->lastInsertRowId());
    }
    // An athlete row written directly; returns its ath_no.
    static qint32 addAthlete(qint32 familyNo, const QString &last, const QString &first, const QString &initial,
                             const QString &sex, const QString &regId = {})
    {
        gDataDB->execute(QStringLiteral("INSERT INTO \"AthleteZT\" (family_no, last_name, first_name, initial, "
                                        "ath_sex, reg_id, facility_abbr) VALUES (?, ?, ?, ?, ?, ?, 'MAI')"),
                         {familyNo, last, first, initial, sex, regId});
        return qint32(gDataDB->lastInsertRowId());
    }

    QStringList shownTexts() const
    {
        QStringList texts;
        for (const auto &p : prompts.shown())
            texts << p.text;
        return texts;
    }

    TempDir dir;
    ui::ScriptedPrompter prompts;
    ui::ScopedPrompter scope{prompts};
};

} // namespace zt::test
