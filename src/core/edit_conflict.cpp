/*
 * Builds the texts for a save refused because the row was changed or deleted elsewhere.
 */
#include "core/edit_conflict.h"

namespace zt {

QString RowChangedMessage(const QString &what)
{
    // The single arg call fills both places marked %1, so the row's name appears twice.
    return QStringLiteral("This %1 was changed at another workstation after you opened it.\r"
                          "Your changes have not been saved: the window shows the %1 again as it is stored. "
                          "Make your changes again and save.")
        .arg(what);
}

QString RowGoneMessage(const QString &what)
{
    return QStringLiteral("This %1 was deleted at another workstation after you opened it.\r"
                          "Your changes have not been saved.")
        .arg(what);
}

} // namespace zt
