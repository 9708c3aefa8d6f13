#pragma once
// A fresh club database (with its default code rows) as gDataDB, the
// program folder's system database with its reference lists as gSysDB, an
// in-memory secret store, a scripted prompter, and the program-wide state
// put back around each test.
#include "core/connections.h"
#include "core/program_folder.h"
#include "core/session_state.h"
#include "core/state_reset.h"
#include "platform/db/database.h"
#include "platform/prompt/scripted_prompter.h"
#include "schema/new_database.h"
#include "schema/system_db.h"
#include "settings/secret_store.h"
#include "shell/ui/connection.h"
#include "support/test_support.h"

#include <QApplication>
#include <QFile>
#include <QWidget>

#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QStringList &texts, std::ostream *os)
{
    *os << '[' << texts.join(QStringLiteral("|")).toStdString() << ']';
}

namespace zt::test {

// Shows a window and makes it the active one, so that focus moves as typed.
inline void showActive(QWidget *window)
{
    window->show();
    QApplication::setActiveWindow(window);
    (void)QTest::qWaitForWindowActive(window);
}

class SettingsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetGlobals();
        gDBPath = dir.file("Club.zdb");
        ASSERT_TRUE(CreateNewDataDatabase(gDBPath, gDataDB));
        if (!gDataDB)
            gDataDB = std::make_unique<db::Database>(gDBPath, db::OpenMode::Exclusive);
        gDBOpen = true;
        ASSERT_TRUE(CheckSystemTables(programFolder(), gSysDB));
        gSysDB->execute("DELETE FROM LocalOptions");
        QFile::remove(programFile("ztprint.mem"));
        setSecretStore(&secrets);
    }
    void TearDown() override
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->hide();
        setSecretStore(nullptr);
        gDataDB.reset();
        gSysDB.reset();
        resetGlobals();
        EXPECT_TRUE(prompter.failures().isEmpty()) << prompter.failures().join('\n').toStdString();
        EXPECT_EQ(prompter.pending(), 0) << "scripted answers left unused";
    }

    // Texts of the message boxes shown so far, oldest first.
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
        const QVariant v = gDataDB->scalar(sql, params);
        return v.isNull() ? QStringLiteral("<null>") : v.toString();
    }

    TempDir dir;
    MemorySecretStore secrets;
    ui::ScriptedPrompter prompter;
    ui::ScopedPrompter scopedPrompter{prompter};
};

} // namespace zt::test
