#pragma once
// The program's own icon: a white "Z" on a blue rounded square, drawn at the
// sizes title bars, the task bar and the menu bar's corner ask for.
#include <QIcon>

namespace zt {

QIcon programIcon();

} // namespace zt
