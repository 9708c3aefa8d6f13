#pragma once

namespace zt {

// The program's version text, shown by the badge, the About box and the error log.
inline constexpr char kVersionText[] = "5.1Fe";

} // namespace zt
