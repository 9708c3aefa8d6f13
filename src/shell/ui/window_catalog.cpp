/*
 * Keeps one program-wide list of window entries, filled by registration and read by reference.
 */
#include "shell/ui/window_catalog.h"

#include <algorithm>

namespace zt {

namespace {

std::vector<WindowEntry> &catalog()
{
    // Built on first call, so registration during static initialisation works too.
    static std::vector<WindowEntry> entries;
    return entries;
}

} // namespace

void registerWindow(WindowEntry entry)
{
    auto &entries = catalog();
    const auto same =
        std::find_if(entries.begin(), entries.end(), [&](const WindowEntry &e) { return e.key == entry.key; });
    // A repeated key keeps its original place in the order.
    if (same != entries.end())
        *same = std::move(entry);
    else
        entries.push_back(std::move(entry));
}

const std::vector<WindowEntry> &windowCatalog()
{
    return catalog();
}

} // namespace zt
