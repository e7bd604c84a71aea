// Directions of pixel vectors in units of 360/128 degrees (2.8125), from a table of the
// arctangent: the unit in which minutiae are stored and skeleton traces are compared.
#pragma once

#include <cstdint>

namespace fenrax {

inline constexpr int kAngleTableSide = 150;
inline constexpr int kFullTurn = 128;
inline constexpr int kHalfTurn = 64;

// T[a][b] = floor(atan(b / a) / 2.8125 degrees), 0..32, for a >= 1; for a = 0 the table
// holds 16 at b = 0, 31 for b = 1..30 and 32 beyond. a and b in 0..149.
uint8_t AngleTableValue(int a, int b);

// The direction of (dx, dy), |dx| and |dy| below 150: 0..128 from +x towards +y (rows grow
// downwards). Both 0 and 128 mean +x.
int VectorDirection(int dx, int dy);

}  // namespace fenrax
