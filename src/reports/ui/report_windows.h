#pragma once
// The report engine's dialogs in the window catalog that the window check opens.

namespace zt {

void RegisterReportWindows();

} // namespace zt
