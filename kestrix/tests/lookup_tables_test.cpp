// Every lookup table of the algorithms against the rule it is made by, the arctangent
// against its definition, and the tables AlgoInit builds.

#include "core/lookup_tables.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numbers>
#include <set>
#include <string>

#include "core/algorithm_tables.h"
#include "core/arctangent.h"

namespace kestrix {
namespace {

TEST(LookupTables, TangentThresholdsFollowTheirRule)
{
    for (int k = 0; k < 127; ++k) {
        EXPECT_EQ(kTangentThreshold[static_cast<size_t>(k)],
                  static_cast<int32_t>(std::floor(1000.0 * std::tan((k + 1) * 3.141592 / 256.0))))
            << k;
    }
    EXPECT_EQ(kTangentThreshold[127], 2147483647);
    EXPECT_EQ(kTangentThreshold[0], 12);
    EXPECT_EQ(kTangentThreshold[63], 999) << "tan 45 degrees, just under with pi as 3.141592";
}

TEST(LookupTables, SineAndCosinePairsAreTruncatedThousandths)
{
    struct PairRule {
        const char* name;
        const AngleTable& table;
        double scale;
        double divisor;
        bool cosine;
        int32_t first;
    };
    const PairRule rules[] = {
        {"window cosine", kWindowCosine, 999.99, 256, true, 1000},
        {"window sine", kWindowSine, 999.99, 256, false, 0},
        {"step cosine", kStepCosine, 999.99, 256, true, 999},
        {"step sine", kStepSine, -999.99, 256, false, 0},
        {"doubled cosine", kDoubledCosine, 999.99, 128, true, 1000},
        {"doubled sine", kDoubledSine, 999.99, 128, false, 0},
    };
    for (const PairRule& rule : rules) {
        EXPECT_EQ(rule.table[0], rule.first) << rule.name;
        for (int k = 1; k < kAngleSteps; ++k) {
            const double angle = k * std::numbers::pi / rule.divisor;
            const double value = rule.scale * (rule.cosine ? std::cos(angle) : std::sin(angle));
            EXPECT_EQ(rule.table[static_cast<size_t>(k)], static_cast<int32_t>(std::trunc(value)))
                << rule.name << " " << k;
        }
    }
    EXPECT_EQ(kWindowSine[128], 999);
    EXPECT_EQ(kStepSine[128], -999);
    EXPECT_EQ(kDoubledCosine[128], -999);
}

TEST(LookupTables, ContrastStretchMapsEachRangeOntoTheFullScale)
{
    for (int r = 0; r < 256; ++r) {
        for (int v = 0; v < 256; ++v) {
            const bool inRule = r >= 11 && r <= 249 && v <= r;
            const int expected = inRule ? static_cast<int>(std::floor(v * (255.0 / r))) : 0;
            ASSERT_EQ(kContrastStretch[static_cast<size_t>(r)][static_cast<size_t>(v)], expected) << r << " " << v;
        }
    }
    EXPECT_EQ(kContrastStretch[11][11], 255);
    EXPECT_EQ(kContrastStretch[249][249], 255);
}

TEST(LookupTables, RingOffsetsLieOnCirclesOf30And50Pixels)
{
    for (int d = 0; d < kRingDirections; ++d) {
        for (int k = 0; k < kRingSamples; ++k) {
            const double inner = (d + 11.25 + 22.5 * k) * 3.1416 / 180.0;
            const double outer = (d + 22.5 * k) * 3.1416 / 180.0;
            const auto dd = static_cast<size_t>(d);
            const auto kk = static_cast<size_t>(k);
            ASSERT_EQ(kRingOffsets.innerRow[dd][kk], static_cast<int>(std::trunc(30 * std::sin(inner))))
                << d << " " << k;
            ASSERT_EQ(kRingOffsets.innerColumn[dd][kk], static_cast<int>(std::trunc(30 * std::cos(inner))));
            ASSERT_EQ(kRingOffsets.outerRow[dd][kk], static_cast<int>(std::trunc(50 * std::sin(outer))));
            ASSERT_EQ(kRingOffsets.outerColumn[dd][kk], static_cast<int>(std::trunc(50 * std::cos(outer))));
        }
    }
    // pi as 3.1416 makes sin(90 degrees) just under 1: the truncation gives 49, not 50.
    EXPECT_EQ(kRingOffsets.outerRow[90][0], 49);
    EXPECT_EQ(kRingOffsets.outerColumn[0][0], 50);
}

TEST(LookupTables, SmoothingRaysStepAlongTheirDirection)
{
    // The examples every implementation agrees on.
    const std::array<std::array<Offset, 3>, 4> examples = {{
        {{{0, 1}, {0, 2}, {0, 3}}},
        {{{-1, 1}, {-2, 2}, {-3, 3}}},
        {{{-1, 0}, {-2, 0}, {-3, 0}}},
        {{{-1, -1}, {-2, -2}, {-3, -3}}},
    }};
    for (size_t e = 0; e < examples.size(); ++e) {
        for (size_t s = 0; s < 3; ++s) {
            EXPECT_EQ(kSmoothingRays[9 * e][s].row, examples[e][s].row) << "class " << 9 * e;
            EXPECT_EQ(kSmoothingRays[9 * e][s].column, examples[e][s].column) << "class " << 9 * e;
        }
    }
    for (int c = 0; c < kRayClasses; ++c) {
        const double angle = 5.0 * c * std::numbers::pi / 180.0;
        Offset previous{0, 0};
        for (int s = 1; s <= kRayLength; ++s) {
            const Offset o = kSmoothingRays[static_cast<size_t>(c)][static_cast<size_t>(s - 1)];
            // One 8-neighbour move per step, the longer axis advancing one pixel ...
            EXPECT_LE(std::abs(o.row - previous.row), 1) << c;
            EXPECT_LE(std::abs(o.column - previous.column), 1) << c;
            EXPECT_EQ(std::max(std::abs(o.row), std::abs(o.column)), s) << c;
            // ... never more than half a pixel off the line.
            const double across = o.column * std::sin(angle) + o.row * std::cos(angle);
            const double reach = std::max(std::fabs(std::sin(angle)), std::fabs(std::cos(angle)));
            EXPECT_LE(std::fabs(across), 0.5 * reach + 1e-9) << c << " step " << s;
            EXPECT_GT(o.column * std::cos(angle) - o.row * std::sin(angle), 0) << "forwards, class " << c;
            previous = o;
        }
    }
}

TEST(LookupTables, BorderRectanglesAre21By11AlongTheirClass)
{
    for (int c = 0; c < kBorderClasses; ++c) {
        const BorderRectangle& rectangle = kBorderRectangles[static_cast<size_t>(c)];
        const double angle = (4.0 * c + 2.0) * std::numbers::pi / 180.0;
        EXPECT_GE(rectangle.count, 190) << c << ": about the 200 square pixels of the rectangle";
        EXPECT_LE(rectangle.count, kMaxBorderPoints) << c;
        std::set<std::pair<int, int>> points;
        double farthestAlong = 0;
        double farthestAcross = 0;
        for (int k = 0; k < rectangle.count; ++k) {
            const Offset o = rectangle.points[static_cast<size_t>(k)];
            points.insert({o.row, o.column});
            const double along = o.column * std::cos(angle) - o.row * std::sin(angle);
            const double across = o.column * std::sin(angle) + o.row * std::cos(angle);
            EXPECT_LE(std::fabs(along), 10 + 1e-9) << c;
            EXPECT_LE(std::fabs(across), 5 + 1e-9) << c;
            farthestAlong = std::max(farthestAlong, std::fabs(along));
            farthestAcross = std::max(farthestAcross, std::fabs(across));
        }
        EXPECT_EQ(points.size(), static_cast<size_t>(rectangle.count)) << "no point twice";
        EXPECT_TRUE(points.count({0, 0})) << "the minutia itself";
        EXPECT_GT(farthestAlong, 9) << "reaches about 10 pixels along, class " << c;
        EXPECT_GT(farthestAcross, 4) << "and about 5 across, class " << c;
        for (const auto& [row, column] : points) {
            EXPECT_TRUE(points.count({-row, -column})) << "centred, class " << c;
        }
    }
}

TEST(LookupTables, FilterBankIsEvenOrientedAndCentredOn128)
{
    for (int o = 0; o < kFilterOrientations; ++o) {
        const double normal = o * std::numbers::pi / 64.0;
        for (int period = kMinRidgePeriod; period <= kMaxRidgePeriod; ++period) {
            const FilterKernel& kernel =
                kFilterBank[static_cast<size_t>(o)][static_cast<size_t>(period - kMinRidgePeriod)];
            ASSERT_EQ(kernel.At(0, 0), 128) << o << " " << period;
            for (int dr = -kFilterRadius; dr <= kFilterRadius; ++dr) {
                ASSERT_EQ(kernel.taps[static_cast<size_t>((dr + kFilterRadius) * kFilterStride + 15)], 0)
                    << "the padding tap of each row";
                for (int dc = -kFilterRadius; dc <= kFilterRadius; ++dc) {
                    ASSERT_EQ(kernel.At(dr, dc), kernel.At(-dr, -dc)) << "even symmetry";
                    const double u = dc * std::cos(normal) + dr * std::sin(normal);
                    const double expected =
                        128.0 * std::exp(-(dr * dr + dc * dc) / 32.0) * std::cos(2 * std::numbers::pi * u / period);
                    ASSERT_NEAR(kernel.At(dr, dc), expected, 0.5) << o << " " << period << " " << dr << " " << dc;
                }
            }
        }
    }
    // Half a period across the ridge (orientation 0: across is along the columns) the
    // filter is negative; along the ridge it stays positive.
    EXPECT_LT(kFilterBank[0][8 - kMinRidgePeriod].At(0, 4), 0);
    EXPECT_GT(kFilterBank[0][8 - kMinRidgePeriod].At(4, 0), 0);
}

TEST(LookupTables, BinarisationLinesRunThroughTheCentreSymmetrically)
{
    for (const auto& line : kBinarisationLines) {
        EXPECT_EQ(line[2].row, 0);
        EXPECT_EQ(line[2].column, 0);
        for (size_t k = 0; k < kLinePoints; ++k) {
            EXPECT_EQ(line[k].row, -line[kLinePoints - 1 - k].row);
            EXPECT_EQ(line[k].column, -line[kLinePoints - 1 - k].column);
        }
    }
}

// The arctangent by its definition: count the thresholds one by one.
int32_t ArctangentByDefinition(int32_t y, int32_t x)
{
    if (x == 0) {
        return y >= 0 ? 128 : 384;
    }
    if (y == 0) {
        return x >= 0 ? 0 : 256;
    }
    const int64_t t = std::llabs(1000LL * y / x);
    int32_t k = 0;
    while (k < 128 && t >= kTangentThreshold[static_cast<size_t>(k)]) {
        ++k;
    }
    if (y > 0) {
        return x > 0 ? k : 256 - k;
    }
    return x < 0 ? 256 + k : (512 - k) % 512;
}

TEST(Arctangent, FollowsItsDefinition)
{
    AlgorithmTables tables;
    BuildAlgorithmTables(tables);
    struct Case {
        int32_t y, x, angle;
    };
    const Case cases[] = {
        {0, 0, 128},   {5, 0, 128},  {-5, 0, 384}, {0, 7, 0},     {0, -7, 256}, {1, 1, 64},       {1000, 1, 127},
        {-1, -1, 320}, {-1, 1, 448}, {1, -1, 192}, {-1, 1000, 0}, {1, 1000, 0}, {-13, 1000, 511}, {2147483647, 1, 128},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Arctangent(c.y, c.x, tables.angles), c.angle) << c.y << ", " << c.x;
    }
    for (int32_t y = -300; y <= 300; y += 7) {
        for (int32_t x = -300; x <= 300; x += 3) {
            ASSERT_EQ(Arctangent(y, x, tables.angles), ArctangentByDefinition(y, x)) << y << ", " << x;
        }
    }
}

TEST(AlgorithmTables, SideStepsNextMovesAndFlagsFollowTheirRules)
{
    AlgorithmTables tables;
    BuildAlgorithmTables(tables);
    EXPECT_EQ(tables.angles.fullTurn, 512);
    EXPECT_EQ(tables.angles.halfTurn, 256);
    EXPECT_EQ(tables.angles.quarterTurn, 128);
    EXPECT_EQ(tables.angles.scale, 1000);
    for (int theta = 0; theta < 256; ++theta) {
        const SideStep s = tables.sideSteps[static_cast<size_t>(theta)];
        EXPECT_EQ(s.column, kStepCosine[static_cast<size_t>(theta)] * 40 / 10000);
        EXPECT_EQ(s.row, -(kStepSine[static_cast<size_t>(theta)] * 40 / 10000));
    }
    EXPECT_EQ(tables.sideSteps[0].column, 3);
    EXPECT_EQ(tables.sideSteps[128].row, 3);

    for (int m = 0; m < 8; ++m) {
        EXPECT_EQ(tables.nextMove[static_cast<size_t>(m)][0], 0);
        for (int code = 1; code < 256; ++code) {
            int expected = -1;
            for (int k = 0; k < 8 && expected < 0; ++k) {
                const int position = ((m + 3 - k) % 8 + 8) % 8;
                if (code & (1 << position)) {
                    expected = position;
                }
            }
            ASSERT_EQ(tables.nextMove[static_cast<size_t>(m)][static_cast<size_t>(code)], expected) << m << " " << code;
        }
    }
    // Coming right (move 3), the search starts up-left of the way back and turns clockwise.
    EXPECT_EQ(tables.nextMove[3][0b11111111], 6);

    // Bit i of the hexadecimal number, from its least significant end.
    for (int code = 0; code < 256; ++code) {
        const int digitA = std::stoi(std::string(1, kLineFlagsAHex[63 - code / 4]), nullptr, 16);
        const int digitB = std::stoi(std::string(1, kLineFlagsBHex[63 - code / 4]), nullptr, 16);
        EXPECT_EQ(tables.lineFlagsA[static_cast<size_t>(code)], ((digitA >> (code % 4)) & 1) != 0) << code;
        EXPECT_EQ(tables.lineFlagsB[static_cast<size_t>(code)], ((digitB >> (code % 4)) & 1) != 0) << code;
    }
    // A line end (one neighbour) is a line pixel for thinning, and is removed after a spur.
    for (int bit = 0; bit < 8; ++bit) {
        EXPECT_TRUE(tables.lineFlagsA[1u << bit]) << bit;
        EXPECT_FALSE(tables.lineFlagsB[1u << bit]) << bit;
    }
    EXPECT_TRUE(tables.lineFlagsA[255]) << "an inner pixel stays";
    EXPECT_FALSE(tables.lineFlagsA[0b00001110]) << "a corner of a blob goes";

    AlgorithmTables again;
    BuildAlgorithmTables(again);
    BuildAlgorithmTables(again);
    EXPECT_EQ(again.nextMove, tables.nextMove);
    EXPECT_EQ(again.lineFlagsA, tables.lineFlagsA);
    EXPECT_EQ(again.lineFlagsB, tables.lineFlagsB);
}

}  // namespace
}  // namespace kestrix
