// The working image seen as a grid of pixels: what the filter, thinning, skeleton and
// minutiae stages read and write in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/geometry.h"
#include "core/pixel_offset.h"

namespace fenrax {

// A half-open rectangle of pixels [x0, x1) x [y0, y1).
struct PixelRect {
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;

    bool Contains(Point p) const { return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1; }
    PixelRect Intersect(const PixelRect& o) const;
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

// The stages of ridges and skeleton keep off an 8-pixel frame of the working image:
// columns 8..paddedWidth-9, rows 8..paddedHeight-9 (empty for the smallest images).
inline constexpr int32_t kFrameWidth = 8;
PixelRect ProcessingRegion(const Geometry& geometry);

class ImageView {
public:
    ImageView(std::span<uint8_t> pixels, int32_t width, int32_t height)
        : pixels_(pixels.data()), width_(width), height_(height)
    {
    }
    ImageView(std::span<uint8_t> pixels, const Geometry& g) : ImageView(pixels, g.paddedWidth, g.paddedHeight) {}

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    bool Contains(Point p) const { return p.x >= 0 && p.y >= 0 && p.x < width_ && p.y < height_; }
    size_t Index(Point p) const
    {
        return static_cast<size_t>(p.y) * static_cast<size_t>(width_) + static_cast<size_t>(p.x);
    }
    uint8_t& operator[](Point p) const { return pixels_[Index(p)]; }
    uint8_t* Row(int32_t y) const { return pixels_ + static_cast<size_t>(y) * static_cast<size_t>(width_); }

private:
    uint8_t* pixels_;
    int32_t width_;
    int32_t height_;
};

}  // namespace fenrax
