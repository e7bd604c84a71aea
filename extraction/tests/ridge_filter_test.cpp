// The oriented ridge filter and binarisation, and hole filling: the mask tables, the choice
// of mask per pixel, the threshold, and the fast filter against a plain per-pixel one.

#include "filter/ridge_filter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "core/image_view.h"
#include "filter/hole_filling.h"
#include "filter/ridge_masks.h"
#include "support/test_images.h"

namespace fenrax {
namespace {

constexpr int kSides[kMaskSizes] = {5, 7, 9};

// The response of a mask centred on a ridge of stripes of the given angle and period (dark
// ridges on a light background, the ridge through the centre).
int StripeResponse(const RidgeMask& mask, double angleDegrees, double period)
{
    const double a = angleDegrees * M_PI / 180.0;
    const int half = mask.side / 2;
    double sum = 0;
    for (int j = -half; j <= half; ++j) {
        for (int i = -half; i <= half; ++i) {
            const double across = -i * std::sin(a) + j * std::cos(a);
            sum += mask.Weight(j + half, i + half) * (128 - 90 * std::cos(2 * M_PI * across / period));
        }
    }
    return static_cast<int>(sum);
}

TEST(RidgeMasks, EachMaskAnswersMostStronglyToRidgesOfItsOwnDirection)
{
    const double periods[kMaskSizes] = {6, 8, 10};  // the ridge periods each size is chosen for
    for (int s = 0; s < kMaskSizes; ++s) {
        for (int d = 0; d < kMaskDirections; ++d) {
            ASSERT_EQ(GetRidgeMask(s, d).side, kSides[s]);
            int best = -1;
            int bestResponse = 0;
            for (int m = 0; m < kMaskDirections; ++m) {
                const int r = StripeResponse(GetRidgeMask(s, m), d * 22.5, periods[s]);
                if (best < 0 || r < bestResponse) {
                    best = m;
                    bestResponse = r;
                }
            }
            EXPECT_EQ(best, d) << kSides[s] << " x " << kSides[s] << ", ridges at " << d * 22.5 << " degrees";
            EXPECT_LT(bestResponse, -50 * kSides[s] * kSides[s]) << kSides[s] << " direction " << d;
        }
    }
}

// A typing slip in the tables breaks the symmetry every designed mask has: turning it
// half a turn gives it back. The vertical masks' own corrections are the exception.
TEST(RidgeMasks, AreSymmetricUnderAHalfTurnApartFromTheVerticalCorrections)
{
    for (int s = 0; s < kMaskSizes; ++s) {
        for (int d = 0; d < kMaskDirections; ++d) {
            if (d == 4) {
                continue;
            }
            const RidgeMask& m = GetRidgeMask(s, d);
            for (int j = 0; j < m.side; ++j) {
                for (int i = 0; i < m.side; ++i) {
                    ASSERT_EQ(m.Weight(j, i), m.Weight(m.side - 1 - j, m.side - 1 - i))
                        << kSides[s] << " direction " << d << " at " << j << ", " << i;
                }
            }
        }
    }
    struct Entry {
        int size;
        int row;
        int column;
        int weight;
        int transposed;  // the entry of the transposed horizontal mask
    };
    for (const Entry& e : {Entry{0, 4, 2, 50, 49}, Entry{2, 0, 4, 50, 49}, Entry{2, 7, 6, 50, 49},
                           Entry{2, 8, 4, 50, 49}, Entry{2, 1, 6, 49, 50}}) {
        EXPECT_EQ(GetRidgeMask(e.size, 4).Weight(e.row, e.column), e.weight);
        EXPECT_EQ(GetRidgeMask(e.size, 0).Weight(e.column, e.row), e.transposed);
    }
}

// The filter pixel by pixel as the rule says, for comparison.
std::vector<uint8_t> PlainFilter(const std::vector<uint8_t>& image, const Geometry& g,
                                 const std::vector<uint8_t>& directions, const std::vector<uint8_t>& periods)
{
    std::vector<uint8_t> out(image.size(), 0);
    const auto direction = [&](int bx, int by) {
        return bx < 0 || bx >= g.blocksWide ? 8 : directions[g.BlockIndex(bx, by)];
    };
    for (int y = 8; y <= g.paddedHeight - 9; ++y) {
        for (int x = 8; x <= g.paddedWidth - 9; ++x) {
            const int bx = x / 8;
            const int by = y / 8;
            int d = direction(bx, by);
            if (d == 8) {
                out[static_cast<size_t>(y * g.paddedWidth + x)] = 200;
                continue;
            }
            const int left = direction(bx - 1, by);
            const int right = direction(bx + 1, by);
            if (left < 8 && right < 8 && std::abs(d - (x % 8 < 4 ? left : right)) > 2) {
                d = 0;
            }
            const int f = periods[g.BlockIndex(bx, by)];
            const int s = f < 68 ? 0 : f < 95 ? 1 : 2;
            const RidgeMask& mask = GetRidgeMask(s, d);
            const int half = mask.side / 2;
            int sum = 0;
            for (int j = -half; j <= half; ++j) {
                for (int i = -half; i <= half; ++i) {
                    sum +=
                        image[static_cast<size_t>((y + j) * g.paddedWidth + x + i)] * mask.Weight(j + half, i + half);
                }
            }
            out[static_cast<size_t>(y * g.paddedWidth + x)] = sum / (mask.side * mask.side) < -49 ? 0 : 200;
        }
    }
    return out;
}

TEST(RidgeFilter, GivesWhatThePlainRuleGivesForAnyMapsAndSize)
{
    std::mt19937 random(7);
    const uint8_t periodBytes[] = {0, 40, 67, 68, 80, 94, 95, 150, 200, 252, 255};
    for (const auto& [w, h] : {std::pair{48, 48}, {57, 43}, {61, 70}, {300, 300}, {9, 30}}) {
        const Geometry g = *MakeGeometry(w, h);
        std::vector<uint8_t> image(g.PaddedPixels());
        const std::vector<uint8_t> stripes = testing::StripeImage(g.paddedWidth, g.paddedHeight, 8.5, 30);
        for (size_t i = 0; i < image.size(); ++i) {
            image[i] = static_cast<uint8_t>(
                std::clamp(static_cast<int>(stripes[i]) + static_cast<int>(random() % 61) - 30, 0, 255));
        }
        std::vector<uint8_t> directions(g.Blocks());
        std::vector<uint8_t> periods(g.Blocks());
        for (size_t b = 0; b < g.Blocks(); ++b) {
            directions[b] = static_cast<uint8_t>(random() % 5 == 0 ? 8 : random() % 8);
            periods[b] = periodBytes[random() % std::size(periodBytes)];
        }
        std::vector<uint8_t> binary(g.PaddedPixels(), 77);
        FilterAndBinarise(image, g, directions, periods, binary);
        EXPECT_EQ(binary, PlainFilter(image, g, directions, periods)) << w << " x " << h;
    }
}

struct StripesRun {
    Geometry geometry;
    std::vector<uint8_t> binary;
};

// Horizontal stripes of period 8 with some noise, filtered with one direction and one
// period byte for every block.
StripesRun FilterStripes(uint8_t direction, uint8_t period)
{
    const Geometry g = *MakeGeometry(48, 48);
    std::vector<uint8_t> image = testing::StripeImage(g.paddedWidth, g.paddedHeight, 8, 0);
    std::mt19937 random(3);
    for (uint8_t& p : image) {
        p = static_cast<uint8_t>(std::clamp(static_cast<int>(p) + static_cast<int>(random() % 81) - 40, 0, 255));
    }
    const std::vector<uint8_t> directions(g.Blocks(), direction);
    const std::vector<uint8_t> periods(g.Blocks(), period);
    StripesRun run{g, std::vector<uint8_t>(g.PaddedPixels(), 77)};
    FilterAndBinarise(image, g, directions, periods, run.binary);
    return run;
}

TEST(RidgeFilter, BlocksWithoutDirectionAreBackgroundAndTheFrameIsZero)
{
    const StripesRun none = FilterStripes(8, 80);
    const StripesRun ridges = FilterStripes(0, 80);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const bool frame = x < 8 || y < 8 || x > 55 || y > 55;
            const uint8_t value = none.binary[static_cast<size_t>(y * 64 + x)];
            ASSERT_EQ(value, frame ? 0 : 200) << x << ", " << y;
            if (frame) {
                ASSERT_EQ(ridges.binary[static_cast<size_t>(y * 64 + x)], 0) << x << ", " << y;
            }
        }
    }
    // With a direction the stripes come out: ridge rows and background rows.
    int ridge = 0;
    for (int y = 8; y < 56; ++y) {
        ridge += ridges.binary[static_cast<size_t>(y * 64 + 30)] == 0;
    }
    EXPECT_GT(ridge, 10);
    EXPECT_LT(ridge, 38);
}

TEST(RidgeFilter, ABlockWithoutPeriodIsFilteredWithTheLargestMasks)
{
    const std::vector<uint8_t> large = FilterStripes(1, 120).binary;
    EXPECT_EQ(FilterStripes(1, 255).binary, large);
    EXPECT_EQ(FilterStripes(1, 252).binary, large);
    EXPECT_NE(FilterStripes(1, 80).binary, large);
    EXPECT_NE(FilterStripes(1, 50).binary, FilterStripes(1, 80).binary);
}

TEST(RidgeFilter, AHalfBlockDisagreeingWithItsNeighbourUsesDirectionZero)
{
    const Geometry g = *MakeGeometry(48, 48);
    std::vector<uint8_t> directions(g.Blocks(), 8);
    const std::vector<uint8_t> periods(g.Blocks(), 80);
    directions[g.BlockIndex(2, 3)] = 1;
    directions[g.BlockIndex(3, 3)] = 4;                                  // three steps from both neighbours
    directions[g.BlockIndex(4, 3)] = 6;                                  // two steps
    EXPECT_EQ(ChooseMask(g, directions, periods, 24, 28).direction, 0);  // left half, looks at 1
    EXPECT_EQ(ChooseMask(g, directions, periods, 28, 28).direction, 4);  // right half, looks at 6
    directions[g.BlockIndex(4, 3)] = 8;                                  // without a direction on both sides, no rule
    EXPECT_EQ(ChooseMask(g, directions, periods, 24, 28).direction, 4);
    EXPECT_TRUE(ChooseMask(g, directions, periods, 36, 28).background);
}

// A ridge square of 4 x 4 border pixels around the centre at (20..21, 20..21), with the
// listed border pixels (clockwise from the top-left, 0..11) left as background.
bool CentreFills(std::initializer_list<int> lightRing)
{
    const Geometry g = *MakeGeometry(48, 48);
    std::vector<uint8_t> binary(g.PaddedPixels(), 200);
    const int ring[12][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2},
                             {3, 3}, {2, 3}, {1, 3}, {0, 3}, {0, 2}, {0, 1}};
    for (int k = 0; k < 12; ++k) {
        binary[static_cast<size_t>((19 + ring[k][1]) * 64 + 19 + ring[k][0])] = 0;
    }
    for (const int k : lightRing) {
        binary[static_cast<size_t>((19 + ring[k][1]) * 64 + 19 + ring[k][0])] = 200;
    }
    FillRidgeHoles(binary, g);
    return binary[20 * 64 + 20] == 0 && binary[20 * 64 + 21] == 0 && binary[21 * 64 + 20] == 0 &&
           binary[21 * 64 + 21] == 0;
}

TEST(HoleFilling, FillsACentreEnclosedByRidgeUpToTwoBackgroundPixelsInOneRun)
{
    EXPECT_TRUE(CentreFills({}));
    EXPECT_TRUE(CentreFills({5}));
    EXPECT_TRUE(CentreFills({11, 0}));  // one run across the start of the ring
    EXPECT_TRUE(CentreFills({4, 5}));
    EXPECT_FALSE(CentreFills({1, 7}));  // two runs
    EXPECT_FALSE(CentreFills({4, 5, 6}));
}

TEST(HoleFilling, LeavesRidgesAndBackgroundWithoutHolesAsTheyAre)
{
    const Geometry g = *MakeGeometry(300, 300);
    const std::vector<uint8_t> image = testing::StripeImage(g.paddedWidth, g.paddedHeight, 9, 0);
    std::vector<uint8_t> binary(image.size());
    for (size_t i = 0; i < image.size(); ++i) {
        binary[i] = image[i] < 150 ? 0 : 200;  // ridges of 5 rows, valleys of 4
    }
    const std::vector<uint8_t> before = binary;
    FillRidgeHoles(binary, g);
    EXPECT_EQ(binary, before);
    // Specks of one background pixel inside those ridges are filled, wherever they are.
    std::vector<size_t> specks;
    for (size_t i = 5000; i + 5000 < binary.size(); i += 331) {
        const ImageView view(binary, g);
        const int32_t x = static_cast<int32_t>(i % 312);
        const int32_t y = static_cast<int32_t>(i / 312);
        bool inside = x > 10 && y > 10 && x < 300 && y < 300;
        for (int dy = -2; dy <= 2 && inside; ++dy) {
            for (int dx = -2; dx <= 2 && inside; ++dx) {
                inside = view[{x + dx, y + dy}] == 0;
            }
        }
        if (inside) {
            specks.push_back(i);
            binary[i] = 200;
        }
    }
    ASSERT_GT(specks.size(), 10u);
    FillRidgeHoles(binary, g);
    EXPECT_EQ(binary, before);
}

}  // namespace
}  // namespace fenrax
