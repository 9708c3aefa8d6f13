#pragma once
// The leading number of a text, as the runtime's Val reads it. Blanks, tabs
// and line feeds are passed over wherever they stand; then an optional sign,
// digits with at most one decimal point, and an optional exponent ("E" or "D",
// an optional sign, digits). Reading stops at the first character that does
// not fit; a text with no digit before that reads as 0. The reading does not
// depend on the locale.
#include <QStringView>

namespace zt {

double Val(QStringView text);

} // namespace zt
