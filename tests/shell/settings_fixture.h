#pragma once
// A fresh club database made by the new-database routine (with its default
// code rows), a system database with its LocalOptions table, a scripted
// prompter and program-wide state put back around each test.
#include "core/state_reset.h"
#include "platform/db/database.h"
#include "platform/prompt/scripted_prompter.h"
#include "schema/new_database.h"
#include "schema/system_db.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace zt::test {

class ClubFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetGlobals();
        ASSERT_TRUE(CreateNewDataDatabase(dir.file("Club.zdb"), club));
        sys = std::make_unique<db::Database>(db::Database::create(dir.file("ZentallySys.db")));
        ASSERT_TRUE(CreateSysLocalOptionsTable(*sys));
    }
    void TearDown() override
    {
        resetGlobals();
        EXPECT_TRUE(prompter.failures().isEmpty()) << prompter.failures().join('\n').toStdString();
    }

    QStringList boxTexts() const
    {
        QStringList texts;
        for (const ui::ShownPrompt &p : prompter.shown())
            texts << p.text;
        return texts;
    }

    // One value of the club database, "<null>" for Null.
    QString cell(const QString &sql, const QVariantList &params = {})
    {
        const QVariant v = club->scalar(sql, params);
        return v.isNull() ? QStringLiteral("<null>") : v.toString();
    }

    qint32 addAccount(qint32 acctNo, const QVariantList &primary = {})
    {
        if (primary.isEmpty())
            club->execute("INSERT INTO Family (acct_no) VALUES (?)", {acctNo});
        else
            club->execute("INSERT INTO Family (acct_no, primary_address1, primary_city, primary_state, "
                          "primary_zip, primary_homephone) VALUES (?, ?, ?, ?, ?, ?)",
                          QVariantList{acctNo} + primary);
        return qint32(club->lastInsertRowId());
    }

    TempDir dir;
    std::unique_ptr<db::Database> club;
    std::unique_ptr<db::Database> sys;
    ui::ScriptedPrompter prompter;
    ui::ScopedPrompter scopedPrompter{prompter};
};

} // namespace zt::test
