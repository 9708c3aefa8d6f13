#pragma once
// A fixture for the connection, open and start-up tests: program-wide state
// of a fresh start, no wired subsystems (each test plugs in what it needs),
// a scripted prompter that fails the test on any box it was not told about,
// and builders of club databases in a temporary folder.
#include "core/connections.h"
#include "core/session_state.h"
#include "core/state_reset.h"
#include "platform/db/database.h"
#include "platform/prompt/scripted_prompter.h"
#include "schema/new_database.h"
#include "schema/system_db.h"
#include "shell/password_file.h"
#include "shell/ui/connection.h"
#include "shell/ui/menu_commands.h"
#include "shell/ui/startup.h"
#include "support/test_support.h"

#include <QFile>

#include <gtest/gtest.h>

#include <ostream>

namespace zt::test {

class ConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetGlobals();
        gDataDB.reset();
        gSysDB.reset();
        gDBPath.clear();
        gDBFolder.clear();
        gDBOpen = false;
        gSingleUser = true;
        gUserLevel = 1;
        gUserRow = 0;
        gComputerName = QStringLiteral("OFFICE1");
        setMainWindow(nullptr);
        startupDeps() = StartupDeps{};
        for (int i = 0; i < kCommandCount; ++i)
            commandRegistry().clearHandler(CommandId(i));
    }

    void TearDown() override
    {
        EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join(QStringLiteral("; ")).toStdString();
        EXPECT_EQ(prompts.pending(), 0) << "answers scripted but never asked for";
        gDataDB.reset();
        gSysDB.reset();
        setMainWindow(nullptr);
        startupDeps() = defaultStartupDeps();
    }

    // A complete new club database `name` in the temporary folder.
    QString makeClub(const QString &name = QStringLiteral("MyTeam.zdb"))
    {
        const QString path = dir.file(name);
        std::unique_ptr<db::Database> created;
        EXPECT_TRUE(CreateNewDataDatabase(path, created));
        created.reset();
        EXPECT_TRUE(CreateDefaultPassWordFile(PasswordFilePath(path)));
        gDBPath.clear();
        return path;
    }

    // A database file that is not a club database: one table `table` with one field `field`.
    QString makeOther(const QString &name, const QString &table, const QString &field)
    {
        const QString path = dir.file(name);
        db::Database d = db::Database::create(path);
        d.executeScript(QStringLiteral("CREATE TABLE \"%1\" (\"%2\" INTEGER)").arg(table, field));
        return path;
    }

    // A system database holding only the recent-database table, kept as gSysDB.
    void makeSystemDatabase()
    {
        gSysDB = std::make_unique<db::Database>(
            db::Database::create(dir.file(QStringLiteral("sys.db")), db::OpenMode::Shared));
        ASSERT_TRUE(CreateSysDBListTable(*gSysDB));
    }

    QStringList shownTexts() const
    {
        QStringList texts;
        for (const auto &p : prompts.shown())
            texts << p.text;
        return texts;
    }

    // Whether another connection may now take the file exclusively (no lock of ours is left on it).
    static bool freeForExclusiveUse(const QString &path)
    {
        try {
            db::Database other(path, db::OpenMode::Exclusive);
            return true;
        } catch (const DbError &) {
            return false;
        }
    }

    TempDir dir;
    ui::ScriptedPrompter prompts;
    ui::ScopedPrompter scope{prompts};
};

} // namespace zt::test
