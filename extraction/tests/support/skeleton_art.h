// Small hand-drawn images for the skeleton stages: rows of text drawn into a working image
// of a 48 x 48 raw geometry (64 x 64 with its border), and read back as text.
//
//   '.' 0   '#' 1 (ridge or skeleton pixel)   'e' 3   'b' 5   'x' 9
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/image_view.h"

namespace fenrax::testing {

struct Drawing {
    Geometry geometry;
    std::vector<uint8_t> pixels;

    ImageView View() { return ImageView(pixels, geometry); }
    uint8_t& At(int32_t x, int32_t y) { return pixels[static_cast<size_t>(y * geometry.paddedWidth + x)]; }
};

// The rows drawn with their top-left character at (left, top) of the working image.
Drawing Draw(const std::vector<std::string>& rows, int32_t left, int32_t top, int32_t rawSide = 48);

// The area read back as rows of text, in the same characters.
std::vector<std::string> Picture(const Drawing& drawing, int32_t left, int32_t top, int32_t width, int32_t height);

// Positions of the pixels with this value, in row order.
std::vector<Point> PixelsValued(const Drawing& drawing, uint8_t value);

}  // namespace fenrax::testing
