// Twips to pixels: the nearest pixel, a half going up.
#include "platform/text/twips.h"

#include <gtest/gtest.h>

using namespace zt;

TEST(Twips, ToTheNearestPixel)
{
    const struct
    {
        int twips;
        int pixels;
    } cases[] = {{0, 0}, {7, 0}, {8, 1}, {15, 1}, {22, 1}, {23, 2}, {1100, 73}, {3740, 249}, {6435, 429}};
    for (const auto &c : cases)
        EXPECT_EQ(TwipsToPixels(c.twips), c.pixels) << c.twips;
    EXPECT_EQ(PixelsToTwips(73), 1095);
}
