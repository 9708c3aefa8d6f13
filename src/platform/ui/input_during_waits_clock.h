#pragma once
// The display's own clock, the one the window system stamps its input
// events by (see input_during_waits.h).
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace zt::ui::detail {

struct DisplayClock
{
    // The clock's name, for a test that checks which one is read.
    QString name;
    // Reads the clock, in ms modulo 2^32; nullopt when it cannot be read
    // (the display is gone). Empty when the platform has no clock to read.
    std::function<std::optional<std::uint32_t>()> now;
};

// The clock of the platform the program runs on; on the program's thread,
// with the application made.
DisplayClock displayClockOfPlatform();

} // namespace zt::ui::detail
