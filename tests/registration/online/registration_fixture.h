/*
 * Gives each test a new club database and a short way from field lists to parsed registrants:
 * registrant() supplies defaults, registrationsXml() writes the document, and parse() runs the
 * online parser on it into `run`. The helpers that add or read rows go through `club`, a plain
 * pointer into the global gDataDB. It is valid only after SetUp(), and a test that reopens the
 * database must set it again.
 */
#pragma once
// A fresh club database as gDataDB with a report work database, a scripted
// prompter, and a builder of downloaded registrations documents.
#include "core/connections.h"
#include "core/state_reset.h"
#include "platform/db/database.h"
#include "platform/db/table_schema.h"
#include "platform/prompt/scripted_prompter.h"
#include "registration/online/registrant_array.h"
#include "registration/online/registration_parse.h"
#include "reports/engine/report_tables.h"
#include "schema/new_database.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QList>
#include <QPair>

#include <ostream>

namespace zt::test {

using Fields = QList<QPair<QString, QString>>;

// A registrations document: one element per registrant, its fields in order.
inline QByteArray registrationsXml(const QList<Fields> &registrants)
{
    QByteArray x = "<RegistrationInformationList>";
    for (const Fields &r : registrants) {
        x += "<Registration>";
        // Values are escaped, so a name with "&" or "<" survives the parser. Field names go in as
        // they stand and must be valid element names.
        for (const auto &[name, value] : r)
            x += "<" + name.toUtf8() + ">" + value.toHtmlEscaped().toUtf8() + "</" + name.toUtf8() + ">";
        x += "</Registration>";
    }
    return x + "</RegistrationInformationList>\r\n";
}

// A registrant with the fields every import needs, then `more`.
inline Fields registrant(const QString &last, const QString &first, const Fields &more = {})
{
    // The parent takes the registrant's last name and the first name Pat, so two registrants with
    // one last name are siblings unless a test says otherwise.
    Fields f{{"LASTNAME", last},
             {"FIRSTNAME", first},
             {"SEX", "f"},
             {"BIRTH", "2007-03-05"},
             {"DAYP1", "555-0100"},
             {"PRIMARYLAST", last},
             {"PRIMARYFIRST1", "Pat"},
             {"ADDR", "1 Main St"},
             {"SECADDR", ""},
             {"CITY", "Springfield"},
             {"STATE", "IL"},
             {"ZIP", "62704"},
             {"CONFIRMEDON", "2024-08-20T10:00:00"}};
    for (const auto &m : more) {
        bool replaced = false;
        // A field that is already there is overwritten in its place, so no element appears twice;
        // a new one goes to the end. {"ZIP", ""} therefore leaves an empty ZIP element and does
        // not remove it.
        for (auto &e : f)
            if (e.first == m.first) {
                e.second = m.second;
                replaced = true;
            }
        if (!replaced)
            f.append(m);
    }
    return f;
}

class RegistrationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetGlobals();
        // A failure ends SetUp() before gDataDB is used, and googletest then skips the test body.
        ASSERT_TRUE(CreateNewDataDatabase(dir.file("Club.zdb"), gDataDB));
        club = gDataDB.get();
        // Makes sure there is an options row without adding a second one.
        if (club->scalar("SELECT COUNT(*) FROM OPTIONS").toInt() == 0)
            club->execute("INSERT INTO OPTIONS DEFAULT VALUES");
        club->execute("INSERT INTO PoolCodes (pool_abbr, pool_name) VALUES ('MAI', 'Main Pool')");
        work = std::make_unique<db::Database>(db::Database::create(dir.file("ZTReports.db")));
        db::createTable(*work, reports::reportTableDef("RATHINFO"));
        lookups.states = {{"IL", "Illinois"}, {"ON", "Ontario"}, {"NY", "New York"}};
        lookups.countries = {{"CAN", "Canada"}, {"USA", "United States"}, {"IRL", "Ireland"}};
    }
    void TearDown() override
    {
        // A failure that the prompter recorded fails the test here, even when all checks in its
        // body passed.
        EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join("; ").toStdString();
        work.reset();
        gDataDB.reset();
        resetGlobals();
    }

    // Parses a document into `run`; returns the parse's result.
    bool parse(const QList<Fields> &registrants, bool *emptyOut = nullptr)
    {
        // `emptyOut` may be null, and when given it is set whether or not the parse succeeded.
        bool isEmpty = false;
        const bool ok = online::ParseRegistrations(run, registrationsXml(registrants), lookups, club, isEmpty);
        if (emptyOut)
            *emptyOut = isEmpty;
        return ok;
    }

    // `extra` is an optional second parent written "Last|First", as in "Rossi|Marco". The columns,
    // the placeholders and the values all depend on it and must change together. The result is the
    // new row's id, which the tests use as family_no; it is not `acctNo`.
    qint32 account(qint32 acctNo, const QString &last, const QString &first, const QString &extra = {})
    {
        club->execute("INSERT INTO family (acct_no, primary_lastname, primary_firstname1, facility_abbr"
                          + QString(extra.isEmpty() ? "" : ", primary_lastname2, primary_firstname2")
                          + ") VALUES (?, ?, ?, 'MAI'" + QString(extra.isEmpty() ? "" : ", ?, ?") + ")",
                      extra.isEmpty()
                          ? QVariantList{acctNo, last, first}
                          : QVariantList{acctNo, last, first, extra.section('|', 0, 0), extra.section('|', 1, 1)});
        return qint32(club->lastInsertRowId());
    }
    // The fixed codes, identifier and address differ from what an import gives a new athlete (its
    // status and seasonal codes are N), so a test can tell a kept value from a replaced one.
    qint32 athlete(qint32 familyNo, const QString &last, const QString &first, const QString &sex,
                   const QString &initial = {})
    {
        club->execute("INSERT INTO athletezt (family_no, last_name, first_name, ath_sex, initial, facility_abbr, "
                      "NRCDX_status, seasonal_code, reg_id, ath_email) VALUES (?, ?, ?, ?, ?, 'MAI', 'R', 'S', "
                      "'OLDID', 'old@example.org')",
                      {familyNo, last, first, sex, initial});
        return qint32(club->lastInsertRowId());
    }
    QVariant cell(const QString &sql, const QVariantList &params = {}) { return club->scalar(sql, params); }

    // Declared first and so destroyed last, after the databases with files in it are closed.
    TempDir dir;
    ui::ScriptedPrompter prompts;
    // Must come after `prompts`, which it is built from and must not outlive.
    ui::ScopedPrompter scoped{prompts};
    db::Database *club = nullptr;
    std::unique_ptr<db::Database> work;
    online::RegionLookups lookups;
    online::RegistrantRun run;
};

} // namespace zt::test
