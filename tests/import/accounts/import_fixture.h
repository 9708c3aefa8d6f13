#pragma once
// A fresh club database as gDataDB with one facility, a scripted prompter
// that fails the test on any box it was not told about, and a roster file
// builder with the athlete lines the import reads.
#include "core/connections.h"
#include "core/session_state.h"
#include "core/state_reset.h"
#include "interchange/interchange_builder.h"
#include "interchange/read/record_loaders.h"
#include "platform/db/database.h"
#include "platform/prompt/scripted_prompter.h"
#include "schema/new_database.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace zt::test {

class ImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetGlobals();
        gSingleUser = true;
        std::unique_ptr<db::Database> created;
        ASSERT_TRUE(CreateNewDataDatabase(dir.file(QStringLiteral("Club.zdb")), created));
        gDataDB = std::move(created);
        if (gDataDB->scalar(QStringLiteral("SELECT COUNT(*) FROM OPTIONS")).toInt() == 0)
            gDataDB->execute(QStringLiteral("INSERT INTO OPTIONS DEFAULT VALUES"));
        gDataDB->execute(QStringLiteral("INSERT INTO PoolCodes (pool_abbr, pool_name) VALUES ('MAI', 'Main Pool')"));
    }
    void TearDown() override
    {
        EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join(QStringLiteral("; ")).toStdString();
        gDataDB.reset();
        resetGlobals();
    }

    static QVariant cell(const QString &sql, const QVariantList &params = {}) { return gDataDB->scalar(sql, params); }

    // An account with its primary names; returns its family_no.
    static qint32 account(qint32 acctNo, const QString &last, const QString &first)
    {
        gDataDB->execute(QStringLiteral("INSERT INTO Family (acct_no, primary_lastname, primary_firstname1, "
                                        "primary_city, facility_abbr) VALUES (?, ?, ?, 'Oldtown', 'MAI')"),
                         {acctNo, last, first});
        return qint32(gDataDB->lastInsertRowId());
    }
    // An athlete of an account; returns its ath_no.
    static qint32 athlete(qint32 familyNo, const QString &last, const QString &first, const QString &sex,
                          const QString &regId = {})
    {
        gDataDB->execute(QStringLiteral("INSERT INTO athletezt (family_no, last_name, first_name, initial, ath_sex, "
                                        "reg_id, DoctorName, facility_abbr) VALUES (?, ?, ?, '', ?, ?, 'Dr Old', "
                                        "'MAI')"),
                         {familyNo, last, first, sex, regId});
        return qint32(gDataDB->lastInsertRowId());
    }

    TempDir dir;
    ui::ScriptedPrompter prompts;
    ui::ScopedPrompter installed{prompts};
};

// One athlete of an OB3 roster: its D1 line and the lines that follow.
struct RosterAthlete
{
    RosterAthlete(QString lastName, QString firstName) : last(std::move(lastName)), first(std::move(firstName)) { }
    QString last, first;
    QString sex = QStringLiteral("F"), regId, birth = QStringLiteral("05142010");
    QString mailTo = QStringLiteral("John and Mary Smith"), contactLast, city = QStringLiteral("Riverside");
    QString doctor = QStringLiteral("Dr Who"), medical, flags, prompt1, value1, inactive, sxGroup, group;
};

inline void addOb3Athlete(InterchangeBuilder &b, const RosterAthlete &a)
{
    b.line(QStringLiteral("D1"),
           {{3, a.sex},
            {4, QStringLiteral("00001")},
            {9, a.last},
            {29, a.first},
            {70, a.regId},
            {89, a.birth},
            {106, a.sxGroup}});
    b.line(QStringLiteral("D2"),
           {{3, QStringLiteral("12 Main St")},
            {63, a.city},
            {93, QStringLiteral("CA")},
            {95, QStringLiteral("92501")},
            {105, QStringLiteral("USA")}});
    b.line(QStringLiteral("D4"), {{120, a.group}});
    b.line(QStringLiteral("D5"), {{3, a.mailTo}, {73, a.flags}, {102, a.inactive}});
    b.line(QStringLiteral("D6"), {{3, a.doctor}});
    if (!a.medical.isEmpty())
        b.line(QStringLiteral("D8"), {{3, a.medical}});
    if (!a.prompt1.isEmpty())
        b.line(QStringLiteral("DA"), {{3, a.prompt1}, {23, a.value1}});
    b.line(QStringLiteral("DB"), {{3, a.contactLast}});
}

// A roster of one team "RIV" (and a team "OTH" with one athlete) written by
// `program` ("WIN-SX 2.1" or "ZENTALLY 5").
inline InterchangeBuilder ob3Roster(const QList<RosterAthlete> &athletes,
                                    const QString &program = QStringLiteral("WIN-SX 2.1"))
{
    InterchangeBuilder b(InterchangeKind::Ob3);
    b.ob3A1(3, program);
    b.line(QStringLiteral("C1"), {{3, QStringLiteral("OTH")}, {8, QStringLiteral("Other Club")}});
    addOb3Athlete(b, RosterAthlete{QStringLiteral("Stranger"), QStringLiteral("Sam")});
    b.line(QStringLiteral("C1"), {{3, QStringLiteral("riv  ")}, {8, QStringLiteral("Riverside")}});
    for (const RosterAthlete &a : athletes)
        addOb3Athlete(b, a);
    return b;
}

} // namespace zt::test
