#include <array>

#include "core/arctangent.h"
#include "extract/stages.h"

namespace kestrix {
namespace {

// Tile (t, u) gathers W rows 12t + 4 .. 12t + 15 and columns 12u + 4 .. 12u + 15.
constexpr int kTile = 12;
constexpr int kTileOrigin = 4;
constexpr int kTileRows = 32;
constexpr int kTileColumns = 26;
constexpr int kFirstTile = 1;
constexpr int kLastTileRow = 30;
constexpr int kLastTileColumn = 24;

}  // namespace

void EstimateOrientation(const WorkImage& work, CellMap orientation, const AngleScale& angles)
{
    // Per tile: A = sum 2 gx gy, B = sum gx^2 - gy^2.
    std::array<std::array<int64_t, kTileColumns>, kTileRows> a{};
    std::array<std::array<int64_t, kTileColumns>, kTileRows> b{};
    // Prewitt by parts: gx = v(c + 1) - v(c - 1) with v the column sum over three rows,
    // gy = h(c - 1) + h(c) + h(c + 1) with h the difference of the rows below and above.
    std::array<int32_t, kWorkColumns> v{};
    std::array<int32_t, kWorkColumns> h{};
    for (int r = kWorkFirstRow; r <= kWorkLastRow; ++r) {
        const uint8_t* above = work.Row(r - 1);
        const uint8_t* row = work.Row(r);
        const uint8_t* below = work.Row(r + 1);
        for (int c = kWorkFirstColumn - 1; c <= kWorkLastColumn + 1; ++c) {
            v[static_cast<size_t>(c)] = above[c] + row[c] + below[c];
            h[static_cast<size_t>(c)] = below[c] - above[c];
        }
        auto& tileA = a[static_cast<size_t>((r - kTileOrigin) / kTile)];
        auto& tileB = b[static_cast<size_t>((r - kTileOrigin) / kTile)];
        // Columns 16..303 fall into tiles 1..24 exactly, 12 columns each.
        for (int u = kFirstTile; u <= kLastTileColumn; ++u) {
            int32_t sumA = 0;
            int32_t sumB = 0;
            const int first = u * kTile + kTileOrigin;
            for (int c = first; c < first + kTile; ++c) {
                const int32_t gx = v[static_cast<size_t>(c + 1)] - v[static_cast<size_t>(c - 1)];
                const int32_t gy =
                    h[static_cast<size_t>(c - 1)] + h[static_cast<size_t>(c)] + h[static_cast<size_t>(c + 1)];
                sumA += 2 * gx * gy;
                sumB += gx * gx - gy * gy;
            }
            tileA[static_cast<size_t>(u)] += sumA;
            tileB[static_cast<size_t>(u)] += sumB;
        }
    }
    for (int t = kFirstTile; t <= kLastTileRow; ++t) {
        for (int u = kFirstTile; u <= kLastTileColumn; ++u) {
            int64_t sumA = 0;
            int64_t sumB = 0;
            for (int dt = -1; dt <= 1; ++dt) {
                for (int du = -1; du <= 1; ++du) {
                    sumA += a[static_cast<size_t>(t + dt)][static_cast<size_t>(u + du)];
                    sumB += b[static_cast<size_t>(t + dt)][static_cast<size_t>(u + du)];
                }
            }
            const auto theta = static_cast<uint8_t>(
                Arctangent(static_cast<int32_t>(sumA / 1000), static_cast<int32_t>(sumB / 1000), angles) >> 1);
            for (int i = 3 * t + 1; i <= 3 * t + 3; ++i) {
                for (int j = 3 * u + 1; j <= 3 * u + 3; ++j) {
                    orientation(i, j) = theta;
                }
            }
        }
    }
}

}  // namespace kestrix
