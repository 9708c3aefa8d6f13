#include "platform/ui/input_during_waits_clock.h"

#include <QGuiApplication>
#include <qpa/qwindowsysteminterface_p.h>

#include <xcb/sync.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace zt::ui::detail {

namespace {

// Under X, every input event carries the server's time of day in ms (a
// 32-bit count that wraps), and the SYNC extension's system counter
// "SERVERTIME" is that same time, in 64 bits: one round trip reads it.
DisplayClock serverTime()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return {QStringLiteral("none"), {}};
    const xcb_query_extension_reply_t *sync = xcb_get_extension_data(connection, &xcb_sync_id);
    if (!sync || !sync->present)
        return {QStringLiteral("none"), {}};
    std::unique_ptr<xcb_sync_initialize_reply_t, decltype(&std::free)> initialized(
        xcb_sync_initialize_reply(connection, xcb_sync_initialize(connection, 3, 1), nullptr), &std::free);
    if (!initialized)
        return {QStringLiteral("none"), {}};
    std::unique_ptr<xcb_sync_list_system_counters_reply_t, decltype(&std::free)> counters(
        xcb_sync_list_system_counters_reply(connection, xcb_sync_list_system_counters(connection), nullptr),
        &std::free);
    if (!counters)
        return {QStringLiteral("none"), {}};
    // Each counter as the wire has it: its id, its resolution (8 bytes),
    // the name's length and the name, padded to 4 bytes. Read here rather
    // than through the library's struct, whose padding puts the name two
    // bytes off.
    std::optional<xcb_sync_counter_t> serverTimeCounter;
    // The counters follow the reply's 32 bytes; its length counts the 4-byte
    // words after them.
    const std::uint8_t *at = reinterpret_cast<const std::uint8_t *>(counters.get()) + 32;
    const std::uint8_t *end = at + std::size_t(counters->length) * 4;
    for (std::uint32_t n = 0; n < counters->counters_len && end - at >= 14; ++n) {
        std::uint32_t counter = 0;
        std::uint16_t length = 0;
        std::memcpy(&counter, at, sizeof counter);
        std::memcpy(&length, at + 12, sizeof length);
        if (end - at < 14 + length)
            break;
        if (QByteArray(reinterpret_cast<const char *>(at + 14), length) == "SERVERTIME")
            serverTimeCounter = counter;
        at += std::min<std::ptrdiff_t>((14 + length + 3) & ~3, end - at);
    }
    if (!serverTimeCounter)
        return {QStringLiteral("none"), {}};
    return {QStringLiteral("SERVERTIME"), [connection, counter = *serverTimeCounter]() -> std::optional<std::uint32_t> {
                // The connection closes with the application.
                if (QCoreApplication::closingDown())
                    return std::nullopt;
                std::unique_ptr<xcb_sync_query_counter_reply_t, decltype(&std::free)> reply(
                    xcb_sync_query_counter_reply(connection, xcb_sync_query_counter(connection, counter), nullptr),
                    &std::free);
                if (!reply)
                    return std::nullopt;
                return reply->counter_value.lo;
            }};
}

// The platforms whose input Qt stamps itself (a test's input handed to the
// window system without a stamp as well): Qt's event time, the ms since
// the application was made.
DisplayClock qtEventTime()
{
    return {QStringLiteral("Qt event time"), []() -> std::optional<std::uint32_t> {
                if (!QWindowSystemInterfacePrivate::eventTime.isValid())
                    return std::nullopt;
                return std::uint32_t(QWindowSystemInterfacePrivate::eventTime.elapsed());
            }};
}

} // namespace

DisplayClock displayClockOfPlatform()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb"))
        return serverTime();
    // The compositor stamps Wayland's input by a clock of its own, whose
    // base the protocol leaves undefined.
    if (platform.startsWith(QLatin1String("wayland")))
        return {QStringLiteral("none"), {}};
    return qtEventTime();
}

} // namespace zt::ui::detail
