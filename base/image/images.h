// Images as the kit's programs keep them in memory: 8-bit grey (fingerprints, sensor
// frames) and 8-bit RGB (pictures with coloured marks drawn over them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kit {

// 8-bit grey, rows top to bottom without padding.
struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    GreyImage() = default;
    GreyImage(int w, int h, uint8_t fill = 0)
        : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h), fill)
    {
    }
    uint8_t at(int x, int y) const
    {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
    uint8_t& at(int x, int y)
    {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

// 8-bit red, green, blue, three bytes a pixel, rows top to bottom without padding.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    RgbImage() = default;
    RgbImage(int w, int h) : width(w), height(h), rgb(static_cast<size_t>(w) * static_cast<size_t>(h) * 3, 0) {}

    // Points outside the image are left out, so marks near an edge are simply cut.
    void Set(int x, int y, uint8_t r, uint8_t g, uint8_t b)
    {
        if (x < 0 || y < 0 || x >= width || y >= height) {
            return;
        }
        uint8_t* p = &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
        p[0] = r;
        p[1] = g;
        p[2] = b;
    }
};

// Images over these sizes are refused by the readers: a header cannot make them allocate
// more than 64 MiB.
inline constexpr int kMaxImageSide = 16384;
inline constexpr int64_t kMaxImagePixels = 64LL * 1024 * 1024;

}  // namespace kit
