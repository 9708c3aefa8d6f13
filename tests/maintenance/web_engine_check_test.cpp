// Whether the browser's web engine may start: as root only with the sandbox
// turned off by the user; otherwise the reason to show.
#include "maintenance/web_engine_check.h"

#include <gtest/gtest.h>

namespace zt::maintenance {
namespace {

TEST(WebEngineCheck, RootWithoutSandboxIsRefusedWithItsReason)
{
    struct Case
    {
        const char *name;
        WebEngineStart start;
        bool refused;
    };
    const QStringList program{QStringLiteral("zentally")};
    const Case cases[] = {
        {"ordinary user", {false, false, {}, program}, false},
        {"root", {true, false, {}, program}, true},
        {"root, sandbox off by the variable", {true, true, {}, program}, false},
        {"root, --no-sandbox among the engine's flags",
         {true, false, QStringLiteral("--foo  --no-sandbox"), program},
         false},
        {"root, a flag that only looks alike", {true, false, QStringLiteral("--no-sandboxes"), program}, true},
        {"root, --no-sandbox after --webEngineArgs",
         {true,
          false,
          {},
          {QStringLiteral("zentally"), QStringLiteral("--webEngineArgs"), QStringLiteral("--no-sandbox")}},
         false},
        // The engine reads only what follows --webEngineArgs.
        {"root, --no-sandbox as the program's own argument",
         {true, false, {}, {QStringLiteral("zentally"), QStringLiteral("--no-sandbox")}},
         true},
    };
    for (const Case &c : cases) {
        const std::optional<QString> refusal = WebEngineRefusal(c.start);
        EXPECT_EQ(refusal.has_value(), c.refused) << c.name;
        if (refusal) {
            EXPECT_TRUE(refusal->contains(QStringLiteral("root"))) << c.name;
            EXPECT_TRUE(refusal->contains(QStringLiteral("ordinary user"))) << c.name;
        }
    }
}

} // namespace
} // namespace zt::maintenance
