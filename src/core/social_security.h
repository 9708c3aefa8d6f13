#pragma once
// Social security numbers on screen: hidden but for their last four digits
// wherever they are shown and not being edited.
#include <QString>

namespace zt {

// The number with every digit but the last four replaced by "*"; empty or
// blank text comes back as it is.
QString MaskedSocialSecurity(const QString &number);

} // namespace zt
