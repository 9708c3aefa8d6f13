#pragma once
// What the interchange tests share: a prompter that answers OK to every box
// and keeps its texts, a load policy that records failed fields, and a
// context wired to both.
#include "interchange/read/interchange_context.h"
#include "platform/prompt/prompter.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace zt::test {

class OkPrompter final : public ui::Prompter
{
public:
    ui::Button message(const ui::MessageRequest &request) override
    {
        texts << request.text;
        return ui::Button::Ok;
    }
    std::optional<QString> input(const ui::InputRequest &) override { return std::nullopt; }
    std::optional<QString> file(const ui::FileRequest &) override { return std::nullopt; }
    std::optional<QString> folder(const ui::FolderRequest &) override { return std::nullopt; }

    QStringList texts;
};

class InterchangeTest : public ::testing::Test
{
protected:
    InterchangeTest()
    {
        ctx.onLoadError = [this](const QString &source, const RunError &error) {
            failed << QStringLiteral("%1:%2").arg(source).arg(error.number);
            return answer;
        };
    }

    OkPrompter boxes;
    ui::ScopedPrompter installed{boxes};
    InterchangeContext ctx;
    QStringList failed; // "source:number" of every field that failed to convert
    int answer = 1;     // the policy's answer: go on by default
};

} // namespace zt::test
