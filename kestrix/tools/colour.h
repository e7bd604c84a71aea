// Colours of the marks the tools draw over their pictures.
#pragma once

#include <cstdint>

#include "base/image/images.h"

namespace kestrix::tools {

struct Colour {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

// Points outside the picture are left out, so marks near an edge are simply cut.
inline void Paint(kit::RgbImage& picture, int x, int y, Colour colour)
{
    picture.Set(x, y, colour.red, colour.green, colour.blue);
}

}  // namespace kestrix::tools
