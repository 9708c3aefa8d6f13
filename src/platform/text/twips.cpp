/*
 * Divides as double so lround sees the fraction: 23 gives 2.
 */
#include "platform/text/twips.h"

#include <cmath>

namespace zt {

int TwipsToPixels(int twips)
{
    return int(std::lround(twips / double(kTwipsPerPixel)));
}

} // namespace zt
