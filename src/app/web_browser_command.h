#pragma once

namespace zt {

// File > Web Browser: says why the web engine cannot start where it cannot,
// and otherwise loads the browser module beside the program (once) and
// opens its window.
void RegisterWebBrowserCommands();

} // namespace zt
