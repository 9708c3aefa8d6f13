#pragma once
// A fixture for the main window's tests: the program-wide state of a fresh
// start, no command handlers but the main window's own, and a scripted
// prompter that fails the test on any box it was not told about.
#include "core/session_state.h"
#include "core/state_reset.h"
#include "platform/prompt/scripted_prompter.h"
#include "shell/ui/menu_commands.h"

#include <gtest/gtest.h>

namespace zt::test {

class MainWindowState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetGlobals();
        gUserLevel = 1;
        gUserName = QStringLiteral("Admin");
        gSport = 0;
        gRegBody = QStringLiteral("USS");
        gDBOpen = true;
        gSingleUser = true;
        gDBPath = QStringLiteral("/clubs/MyTeam.zdb");
        gRevDate = QDateTime();
        for (int i = 0; i < kCommandCount; ++i)
            commandRegistry().clearHandler(CommandId(i));
    }

    void TearDown() override
    {
        EXPECT_TRUE(prompts.failures().isEmpty()) << prompts.failures().join(QStringLiteral("; ")).toStdString();
        EXPECT_EQ(prompts.pending(), 0) << "answers scripted but never asked for";
    }

    // Installs a handler for every command that counts its runs.
    void registerEveryCommand()
    {
        for (int i = 0; i < kCommandCount; ++i)
            commandRegistry().setHandler(CommandId(i), [this, i](const CommandContext &) { ++runs[i]; });
    }

    QStringList shownTexts() const
    {
        QStringList texts;
        for (const auto &p : prompts.shown())
            texts << p.text;
        return texts;
    }

    ui::ScriptedPrompter prompts;
    ui::ScopedPrompter scope{prompts};
    int runs[kCommandCount] = {};
};

} // namespace zt::test
