// The tables AlgoInit builds: the arctangent's angle scale, the side steps of the
// binarisation, the next-direction table of line following and the two line-pixel flag
// tables. Extraction and matching read them; the library keeps one copy in its state.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>

namespace kestrix {

// The arctangent's units: a full turn is 512, tangents are scaled by 1000.
struct AngleScale {
    int32_t fullTurn = 0;
    int32_t halfTurn = 0;
    int32_t quarterTurn = 0;
    int32_t scale = 0;
};

// A step in the work image, in columns and rows.
struct SideStep {
    int8_t column;
    int8_t row;
};

// Neighbours of a plane pixel are numbered in the order of the moves 0..7: down-left,
// down, down-right, right, up-right, up, up-left, left. A neighbour code has bit i set
// when neighbour i is set (bit 7 left, bit 6 up-left, bit 5 up, bit 4 up-right, bit 3
// right, bit 2 down-right, bit 1 down, bit 0 down-left).
inline constexpr int kNeighbours = 8;
using NeighbourCode = uint8_t;

struct AlgorithmTables {
    AngleScale angles;
    // Side step of the binarisation for each orientation (0..255): across the ridges, 40
    // thousandths of the step pair: (cos 40 / 10000, -(sin 40 / 10000)).
    std::array<SideStep, 256> sideSteps{};
    // For the previous move m and a neighbour code c: the first set neighbour found at
    // positions (m + 3 - k) mod 8, k = 0..7; 0 when c is 0.
    std::array<std::array<uint8_t, 256>, kNeighbours> nextMove{};
    // Line-pixel flags by neighbour code: A for thinning and endpoints, B for spur removal.
    std::bitset<256> lineFlagsA;
    std::bitset<256> lineFlagsB;

    bool built = false;
};

// The flags as the algorithms define them: 256 bits written as one hexadecimal number,
// most significant digit first; bit i (from the least significant) is the flag of code i.
inline constexpr const char* kLineFlagsAHex = "cc30cc3033ff3330cc30cc3037ff333122fe26ffffffffff22feaaff22ff2336";
inline constexpr const char* kLineFlagsBHex = "0030003033ff33300030003033ff333022fe22fefffffffe22fe22fe22fe2220";

// Fills every table; building again gives the same tables.
void BuildAlgorithmTables(AlgorithmTables& tables);

// 256 flags from 64 hexadecimal digits as described above.
std::bitset<256> FlagsFromHex(const char* hex);

}  // namespace kestrix
