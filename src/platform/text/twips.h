#pragma once
// Twips, the unit of the form layouts: 1440 to the inch, 15 to a pixel at
// the usual 96 dpi.

namespace zt {

inline constexpr int kTwipsPerPixel = 15;

// Pixels for a length in twips, to the nearest pixel (a half rounds up).
int TwipsToPixels(int twips);

constexpr int PixelsToTwips(int pixels)
{
    return pixels * kTwipsPerPixel;
}

} // namespace zt
