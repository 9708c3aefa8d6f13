#pragma once
// A report work database with RATHINFO, and writers of registration lists
// (.re1, Windows-1252, CR LF) for the list check and its browser.
#include "core/state_reset.h"
#include "platform/db/database.h"
#include "platform/db/table_schema.h"
#include "platform/prompt/scripted_prompter.h"
#include "platform/text/cp1252.h"
#include "reports/engine/report_tables.h"
#include "support/test_support.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace zt::test {

inline const QString kListHeader =
    QStringLiteral("\"USA Swimming Registration List\";\"03/15/2025\";\"SWIMS\";\"2.1\";\"PV\"");

// One athlete line of a list, its values quoted and separated by commas.
inline QString RegLine(const QString &id, const QString &last, const QString &first, const QString &sex,
                       const QString &team, const QString &birth = QStringLiteral("01/02/2010"))
{
    const QStringList values{id, last, first, QStringLiteral("Q"), sex, birth, team};
    return QLatin1Char('"') + values.join(QStringLiteral("\",\"")) + QLatin1Char('"');
}

// Writes `lines` as a list file in Windows-1252, each ended by CR LF.
inline QString WriteRegList(const QString &path, const QStringList &lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the list");
    for (const QString &line : lines)
        file.write(encodeCp1252(line) + "\r\n");
    return path;
}

class RegistrationFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetGlobals();
        work = std::make_unique<db::Database>(db::Database::create(dir.file("ZTReports.db")));
        db::createTable(*work, reports::reportTableDef("RATHINFO"));
    }
    void TearDown() override
    {
        EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join("; ").toStdString();
        work.reset();
        resetGlobals();
    }

    // A RATHINFO row as the report driver leaves it.
    void addAthlete(const QString &id, const QString &last, const QString &sex, const QString &team1,
                    const QString &team2 = {}, const QString &team3 = {})
    {
        work->execute("INSERT INTO RATHINFO (ID_NO, LAST, SEX, TEAM1, TEAM2, TEAM3) VALUES (?, ?, ?, ?, ?, ?)",
                      {id, last, sex, team1, team2, team3});
    }
    // ID_NO and MAILTO of the rows left, by ID.
    QList<QStringList> left()
    {
        QList<QStringList> out;
        for (const QVariantList &r : work->select("SELECT ID_NO, MAILTO FROM RATHINFO ORDER BY ID_NO, rowid").rows)
            out.append({r.at(0).toString(), r.at(1).toString()});
        return out;
    }
    QString list(const QStringList &athleteLines, const QString &name = QStringLiteral("list.re1"))
    {
        return WriteRegList(dir.file(name), QStringList{kListHeader} + athleteLines);
    }

    TempDir dir;
    ui::ScriptedPrompter prompts;
    ui::ScopedPrompter scoped{prompts};
    std::unique_ptr<db::Database> work;
};

} // namespace zt::test
