// The coordinate frames of extraction and the buffers that live in them. All row-major.
//
//   work image W     384 x 320   transposed image with a 16-pixel zero margin:
//                                W(16 + x, 16 + y) = image(y, x)
//   cell grid        96 x 80     cell (i, j) covers W rows 4i..4i+3, columns 4j..4j+3
//   half image H     192 x 160   mean of 2 x 2 W pixels
//   period grid      24 x 20     block (i, j) covers W rows 16i..16i+15, columns 16j..16j+15
//   plane P          320 x 384   image orientation with the margin:
//                                P(16 + y, 16 + x) corresponds to W(16 + x, 16 + y)
//   direction grid   40 x 48     block (i, j) covers P rows 8i..8i+7, columns 8j..8j+7
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/bytes/byte_order.h"
#include "core/algorithm_tables.h"

namespace kestrix {

// A rows x columns view over a buffer it does not own.
template <typename T, int Rows, int Columns>
class Grid {
public:
    static constexpr int kRows = Rows;
    static constexpr int kColumns = Columns;
    static constexpr size_t kSize = static_cast<size_t>(Rows) * Columns;

    explicit Grid(T* data) : data_(data) {}

    T& operator()(int row, int column) const { return data_[static_cast<size_t>(row) * Columns + column]; }
    T& operator[](size_t index) const { return data_[index]; }
    T* Row(int row) const { return data_ + static_cast<size_t>(row) * Columns; }
    T* Data() const { return data_; }
    std::span<T, kSize> Span() const { return std::span<T, kSize>(data_, kSize); }

private:
    T* data_;
};

inline constexpr int kMargin = 16;

inline constexpr int kWorkRows = 384;
inline constexpr int kWorkColumns = 320;
// Rows and columns of W that hold the image.
inline constexpr int kWorkFirstRow = kMargin;
inline constexpr int kWorkLastRow = 367;
inline constexpr int kWorkFirstColumn = kMargin;
inline constexpr int kWorkLastColumn = 303;
using WorkImage = Grid<uint8_t, kWorkRows, kWorkColumns>;
using FilteredImage = Grid<int32_t, kWorkRows, kWorkColumns>;

inline constexpr int kCellSize = 4;
inline constexpr int kCellRows = kWorkRows / kCellSize;        // 96
inline constexpr int kCellColumns = kWorkColumns / kCellSize;  // 80
// Foreground mask: 0 foreground, 255 background. Orientation map: 0..255 per cell.
inline constexpr uint8_t kForegroundCell = 0;
inline constexpr uint8_t kBackgroundCell = 255;
using CellMap = Grid<uint8_t, kCellRows, kCellColumns>;

inline constexpr int kPeriodBlock = 16;
inline constexpr int kPeriodRows = kWorkRows / kPeriodBlock;        // 24
inline constexpr int kPeriodColumns = kWorkColumns / kPeriodBlock;  // 20
using PeriodMap = Grid<int32_t, kPeriodRows, kPeriodColumns>;

inline constexpr int kPlaneRows = 320;
inline constexpr int kPlaneColumns = 384;
// Rows and columns of P that hold the image.
inline constexpr int kPlaneFirstRow = kMargin;
inline constexpr int kPlaneLastRow = 303;
inline constexpr int kPlaneFirstColumn = kMargin;
inline constexpr int kPlaneLastColumn = 367;
using Plane = Grid<uint8_t, kPlaneRows, kPlaneColumns>;
// The foreground plane has one row more than the others.
inline constexpr int kForegroundPlaneRows = kPlaneRows + 1;
using ForegroundPlane = Grid<uint8_t, kForegroundPlaneRows, kPlaneColumns>;

inline constexpr int kDirectionBlock = 8;
inline constexpr int kDirectionRows = kPlaneRows / kDirectionBlock;        // 40
inline constexpr int kDirectionColumns = kPlaneColumns / kDirectionBlock;  // 48
// 0 background, else the ridge direction in degrees 1..180.
using DirectionMap = Grid<int32_t, kDirectionRows, kDirectionColumns>;

// The direction of the block holding plane pixel (row, column).
inline int32_t DirectionAt(const DirectionMap& directions, int row, int column)
{
    return directions(row / kDirectionBlock, column / kDirectionBlock);
}

// The P-frame moves in neighbour order (core/algorithm_tables.h): down-left, down,
// down-right, right, up-right, up, up-left, left.
inline constexpr std::array<int, kNeighbours> kNeighbourOffset = {
    kPlaneColumns - 1, kPlaneColumns, kPlaneColumns + 1, 1, -kPlaneColumns + 1, -kPlaneColumns, -kPlaneColumns - 1, -1};

namespace detail {

// Three neighbours of one row as 3 bits (leftmost in bit 0), from the bytes 0/1 at p: one
// load of four bytes (the fourth is ignored and always inside the plane).
inline unsigned ThreeInRow(const uint8_t* p)
{
    const uint32_t bytes = kit::unchecked::LoadLe<uint32_t>(p);
    return (bytes & 1u) | ((bytes >> 7) & 2u) | ((bytes >> 14) & 4u);
}

// Bits of the row above (up-left, up, up-right) and below (down-left, down, down-right) in
// their places of the neighbour code.
inline constexpr std::array<uint8_t, 8> kAboveBits = {
    0, 1 << 6, 1 << 5, 1 << 6 | 1 << 5, 1 << 4, 1 << 6 | 1 << 4, 1 << 5 | 1 << 4, 1 << 6 | 1 << 5 | 1 << 4};

}  // namespace detail

// The neighbour code of plane pixel p (planes hold 0 or 1).
inline NeighbourCode CodeAt(const uint8_t* plane, int p)
{
    const unsigned above = detail::kAboveBits[detail::ThreeInRow(plane + p - kPlaneColumns - 1)];
    const unsigned below = detail::ThreeInRow(plane + p + kPlaneColumns - 1);  // bits 0..2 as they are
    return static_cast<NeighbourCode>(above | below | plane[p + 1] << 3 | plane[p - 1] << 7);
}

inline constexpr int PlaneRowOf(int p)
{
    return p / kPlaneColumns;
}
inline constexpr int PlaneColumnOf(int p)
{
    return p % kPlaneColumns;
}

}  // namespace kestrix
