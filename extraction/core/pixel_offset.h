// Pixel positions and offsets in the working image, the linear form in which the stages
// read them, and the two orders in which the skeleton stages visit a pixel's neighbours.
#pragma once

#include <array>
#include <cstdint>

namespace fenrax {

struct PixelOffset {
    int dx = 0;
    int dy = 0;
};

struct Point {
    int32_t x = 0;
    int32_t y = 0;

    friend bool operator==(Point, Point) = default;
    Point operator+(PixelOffset o) const { return {x + o.dx, y + o.dy}; }
};

// Offset of (dx, dy) in a row-major image of this width.
inline constexpr int32_t LinearOffset(PixelOffset o, int32_t width)
{
    return o.dy * width + o.dx;
}

inline constexpr int32_t SquaredDistance(Point a, Point b)
{
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

// Rows grow downwards, so north is -y.
inline constexpr PixelOffset kEast{1, 0};
inline constexpr PixelOffset kNorthEast{1, -1};
inline constexpr PixelOffset kNorth{0, -1};
inline constexpr PixelOffset kNorthWest{-1, -1};
inline constexpr PixelOffset kWest{-1, 0};
inline constexpr PixelOffset kSouthWest{-1, 1};
inline constexpr PixelOffset kSouth{0, 1};
inline constexpr PixelOffset kSouthEast{1, 1};

// Once around the pixel, anticlockwise on screen from east.
inline constexpr std::array<PixelOffset, 8> kAroundOrder = {kEast, kNorthEast, kNorth, kNorthWest,
                                                            kWest, kSouthWest, kSouth, kSouthEast};
// The four edge neighbours first, then the four corners: a trace prefers the step that
// stays 4-connected.
inline constexpr std::array<PixelOffset, 8> kFourFirstOrder = {kEast,      kNorth,     kWest,      kSouth,
                                                               kNorthEast, kNorthWest, kSouthWest, kSouthEast};

inline constexpr bool AreEightNeighbours(Point a, Point b)
{
    return a != b && a.x - b.x >= -1 && a.x - b.x <= 1 && a.y - b.y >= -1 && a.y - b.y <= 1;
}

inline constexpr bool AreFourNeighbours(Point a, Point b)
{
    const int32_t dx = a.x - b.x;
    const int32_t dy = a.y - b.y;
    return (dx == 0 && (dy == 1 || dy == -1)) || (dy == 0 && (dx == 1 || dx == -1));
}

}  // namespace fenrax
