// The constant lookup tables of the algorithms: fixed-point trigonometry, the contrast
// stretch, the ring sample offsets of the 9052 template, the smoothing rays and border
// rectangles of minutia detection, and the oriented filter bank. Each follows a rule
// (stated beside it); they are data in the library, written at build time by
// core/generator/generate_lookup_tables.cpp, and a test holds each against its rule.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kestrix {

// Angles of the fixed-point tables are in 1/256 of a half turn (0..255 covers 0..180
// degrees); trigonometric values are scaled by 1000.
inline constexpr int kAngleSteps = 256;
using AngleTable = std::array<int32_t, kAngleSteps>;

// Entry k = floor(1000 tan((k + 1) 3.141592 / 256)) for k = 0..126; entry 127 is
// 2147483647. The arctangent counts how many of them a tangent reaches.
inline constexpr int kTangentThresholds = 128;
extern const std::array<int32_t, kTangentThresholds> kTangentThreshold;

// Window pair: trunc(999.99 cos(k pi / 256)) (entry 0 is 1000), trunc(999.99 sin(k pi / 256)).
extern const AngleTable kWindowCosine;
extern const AngleTable kWindowSine;
// Step pair: trunc(999.99 cos(k pi / 256)) (entry 0 is 999), trunc(-999.99 sin(k pi / 256)).
extern const AngleTable kStepCosine;
extern const AngleTable kStepSine;
// Doubled angle: trunc(999.99 cos(k pi / 128)) (entry 0 is 1000), trunc(999.99 sin(k pi / 128)).
extern const AngleTable kDoubledCosine;
extern const AngleTable kDoubledSine;

// Contrast stretch: entry [r][v] = floor(v (255.0 / r)) for 11 <= r <= 249 and v <= r;
// every other entry 0.
inline constexpr int kMinStretchRange = 11;
inline constexpr int kMaxStretchRange = 249;
extern const std::array<std::array<uint8_t, 256>, 256> kContrastStretch;

// Ring sample offsets of the 9052 template, by record direction d (0..359) and sample k
// (0..15): inner ring (trunc(30 sin phi), trunc(30 cos phi)) with phi = d + 11.25 +
// 22.5 k degrees, outer ring (trunc(50 sin phi), trunc(50 cos phi)) with phi = d + 22.5 k,
// degrees converted with pi taken as 3.1416. Row offsets first, then column offsets.
inline constexpr int kRingSamples = 16;
inline constexpr int kRingDirections = 360;
struct RingOffsets {
    std::array<std::array<int8_t, kRingSamples>, kRingDirections> innerRow;
    std::array<std::array<int8_t, kRingSamples>, kRingDirections> innerColumn;
    std::array<std::array<int8_t, kRingSamples>, kRingDirections> outerRow;
    std::array<std::array<int8_t, kRingSamples>, kRingDirections> outerColumn;
};
extern const RingOffsets kRingOffsets;

// A (row, column) offset.
struct Offset {
    int8_t row;
    int8_t column;
};

// Smoothing rays: for direction class c (direction / 5 degrees, 0..36) the offsets 1, 2
// and 3 pixels from the centre along the direction 5c degrees (0 towards larger columns,
// 90 towards smaller rows), as a line is drawn: the longer axis advances one pixel per
// step, the other follows the ideal line rounded to the nearest pixel.
inline constexpr int kRayClasses = 37;
inline constexpr int kRayLength = 3;
extern const std::array<std::array<Offset, kRayLength>, kRayClasses> kSmoothingRays;

// Border rectangles: for direction class c (direction modulo 180, divided by 4: 0..44)
// the offsets of the lattice points of a rectangle centred on the minutia, 21 pixels long
// along the direction 4c + 2 degrees and 11 pixels wide (points up to 10 pixels from the
// centre along it and 5 across, with a tolerance of 1e-9).
inline constexpr int kBorderClasses = 45;
inline constexpr int kMaxBorderPoints = 256;
struct BorderRectangle {
    int32_t count;
    std::array<Offset, kMaxBorderPoints> points;
};
extern const std::array<BorderRectangle, kBorderClasses> kBorderRectangles;

// The oriented filter bank: for orientation class o (0..63, ridge-normal angle o pi / 64,
// i.e. the orientation unit 4o) and period T (4..16 pixels), 15 x 15 taps over (row, column)
// offsets -7..7, tap = round(128 exp(-(dr^2 + dc^2) / (2 * 4^2)) cos(2 pi u / T)) with
// u = dc cos(o pi / 64) + dr sin(o pi / 64), the distance across the ridges. The envelope is
// a round Gaussian of 4 pixels; the centre tap is 128.
inline constexpr int kFilterOrientations = 64;
inline constexpr int kMinRidgePeriod = 4;
inline constexpr int kMaxRidgePeriod = 16;
inline constexpr int kFilterPeriods = kMaxRidgePeriod - kMinRidgePeriod + 1;
inline constexpr int kFilterSide = 15;
inline constexpr int kFilterRadius = kFilterSide / 2;
inline constexpr int kFilterTaps = kFilterSide * kFilterSide;
inline constexpr double kFilterEnvelope = 4.0;
inline constexpr double kFilterCentreTap = 128.0;
// Rows of 15 taps are stored 16 wide (the 16th tap 0), so that a row is two vectors of
// eight 16-bit taps: tap (dr, dc) at (dr + 7) * 16 + (dc + 7).
inline constexpr int kFilterStride = 16;
struct alignas(16) FilterKernel {
    std::array<int16_t, kFilterSide * kFilterStride> taps;
    int16_t At(int dr, int dc) const
    {
        return taps[static_cast<size_t>((dr + kFilterRadius) * kFilterStride + dc + kFilterRadius)];
    }
};
extern const std::array<std::array<FilterKernel, kFilterPeriods>, kFilterOrientations> kFilterBank;

// Binarisation lines: for line class k (0..11) five (row, column) offsets in the work
// image along the ridge.
inline constexpr int kLineClasses = 12;
inline constexpr int kLinePoints = 5;
inline constexpr std::array<std::array<Offset, kLinePoints>, kLineClasses> kBinarisationLines = {{
    {{{-2, 0}, {-1, 0}, {0, 0}, {1, 0}, {2, 0}}},
    {{{-2, 1}, {-1, 0}, {0, 0}, {1, 0}, {2, -1}}},
    {{{-2, 1}, {-1, 1}, {0, 0}, {1, -1}, {2, -1}}},
    {{{-2, 2}, {-1, 1}, {0, 0}, {1, -1}, {2, -2}}},
    {{{-1, 2}, {-1, 1}, {0, 0}, {1, -1}, {1, -2}}},
    {{{-1, 2}, {0, 1}, {0, 0}, {0, -1}, {1, -2}}},
    {{{0, -2}, {0, -1}, {0, 0}, {0, 1}, {0, 2}}},
    {{{-1, -2}, {0, -1}, {0, 0}, {0, 1}, {1, 2}}},
    {{{-1, -2}, {-1, -1}, {0, 0}, {1, 1}, {1, 2}}},
    {{{-2, -2}, {-1, -1}, {0, 0}, {1, 1}, {2, 2}}},
    {{{-2, -1}, {-1, -1}, {0, 0}, {1, 1}, {2, 1}}},
    {{{-2, -1}, {-1, 0}, {0, 0}, {1, 0}, {2, 1}}},
}};

}  // namespace kestrix
