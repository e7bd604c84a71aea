#include "core/angle_table.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace fenrax {
namespace {

using AngleTable = std::array<std::array<uint8_t, kAngleTableSide>, kAngleTableSide>;

AngleTable BuildAngleTable()
{
    constexpr double kUnitDegrees = 360.0 / kFullTurn;
    constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;
    AngleTable table{};
    table[0][0] = 16;
    for (int b = 1; b < kAngleTableSide; ++b) {
        table[0][b] = b <= 30 ? 31 : 32;
    }
    for (int a = 1; a < kAngleTableSide; ++a) {
        for (int b = 0; b < kAngleTableSide; ++b) {
            const double units = std::atan(static_cast<double>(b) / a) * kDegreesPerRadian / kUnitDegrees;
            // 45 degrees (a = b) is exactly 16 units; no other whole unit has a rational
            // tangent, so only residue below a whole number needs snapping.
            table[a][b] = static_cast<uint8_t>(std::floor(units + 1e-9));
        }
    }
    return table;
}

}  // namespace

uint8_t AngleTableValue(int a, int b)
{
    static const AngleTable table = BuildAngleTable();
    return table[static_cast<size_t>(a)][static_cast<size_t>(b)];
}

int VectorDirection(int dx, int dy)
{
    int t = AngleTableValue(std::abs(dx), std::abs(dy));
    if (dx < 0) {
        t = kHalfTurn - t;
    }
    if (dy < 0) {
        t = kFullTurn - t;
    }
    return t;
}

}  // namespace fenrax
