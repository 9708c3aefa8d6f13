#pragma once
// What an editor says when its save finds that the row it loaded was
// changed or deleted at another workstation in the meantime (the row check
// of db::RowImage). Nothing was saved; the editor shows the stored row again
// (or closes, when the row is gone), so no change is lost in silence.
#include <QString>

namespace zt {

// `what` names the row for the user: "account", "athlete", "transaction", ...
QString RowChangedMessage(const QString &what);
QString RowGoneMessage(const QString &what);

} // namespace zt
