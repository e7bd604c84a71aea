// Thinning of binary ridges to a skeleton one pixel wide, and the staircase clean-up, on
// small drawn shapes.

#include "filter/thinning.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/image_view.h"
#include "filter/staircase_cleanup.h"
#include "support/skeleton_art.h"

namespace fenrax {
namespace {

using testing::Draw;
using testing::Drawing;
using testing::Picture;

// The shape drawn as binary ridges ('#' ridge 0, '.' background 200) over a background
// region, thinned and cleaned as the pipeline does.
Drawing Thin(const std::vector<std::string>& rows, int32_t left = 20, int32_t top = 20)
{
    Drawing d = Draw(rows, left, top);
    const PixelRect region = ProcessingRegion(d.geometry);
    for (int32_t y = region.y0; y < region.y1; ++y) {
        for (int32_t x = region.x0; x < region.x1; ++x) {
            d.At(x, y) = d.At(x, y) == 1 ? 0 : 200;
        }
    }
    ThinRidges(d.pixels, d.geometry);
    CleanStaircases(d.pixels, d.geometry, region);
    return d;
}

int CountSkeleton(const Drawing& d)
{
    return static_cast<int>(testing::PixelsValued(d, 1).size());
}

// No skeleton pixel has two skeleton neighbours that touch each other by an edge while
// touching it by an edge too: a 4-connected corner, which an 8-connected line never needs.
bool HasFourConnectedCorner(const Drawing& d)
{
    for (const Point p : testing::PixelsValued(d, 1)) {
        for (const auto& [a, b] : {std::pair{kEast, kNorth}, {kNorth, kWest}, {kWest, kSouth}, {kSouth, kEast}}) {
            const Point pa = p + a;
            const Point pb = p + b;
            if (d.pixels[static_cast<size_t>(pa.y * 64 + pa.x)] == 1 &&
                d.pixels[static_cast<size_t>(pb.y * 64 + pb.x)] == 1) {
                return true;
            }
        }
    }
    return false;
}

TEST(Thinning, AnIsolatedRidgePixelSurvivesAsOneSkeletonPixel)
{
    const Drawing d = Thin({"#"}, 30, 30);
    EXPECT_EQ(testing::PixelsValued(d, 1), (std::vector<Point>{{30, 30}}));
}

TEST(Thinning, ASquareOfFourThinsToOneOrTwoPixelsWithoutACorner)
{
    const Drawing d = Thin({"##", "##"}, 30, 30);
    EXPECT_GE(CountSkeleton(d), 1);
    EXPECT_LE(CountSkeleton(d), 2);
    EXPECT_FALSE(HasFourConnectedCorner(d));
}

TEST(Thinning, AThickBarBecomesOneLineAlongItsMiddle)
{
    const Drawing d = Thin({
        "....................",
        ".##################.",
        ".##################.",
        ".##################.",
        ".##################.",
        ".##################.",
        "....................",
    });
    // Every column inside the bar's ends holds exactly one skeleton pixel, on the middle row.
    for (int32_t x = 24; x < 36; ++x) {
        int count = 0;
        for (int32_t y = 20; y < 27; ++y) {
            count += d.pixels[static_cast<size_t>(y * 64 + x)] == 1;
        }
        EXPECT_EQ(count, 1) << "column " << x;
        EXPECT_EQ(d.pixels[static_cast<size_t>(23 * 64 + x)], 1) << "column " << x;
    }
    EXPECT_FALSE(HasFourConnectedCorner(d));
}

TEST(Thinning, ADiagonalBandBecomesAnEightConnectedLine)
{
    const Drawing d = Thin({
        "##......",
        "###.....",
        ".###....",
        "..###...",
        "...###..",
        "....###.",
        ".....###",
        "......##",
    });
    EXPECT_GE(CountSkeleton(d), 6);
    EXPECT_LE(CountSkeleton(d), 9);
    EXPECT_FALSE(HasFourConnectedCorner(d));
}

TEST(Thinning, TheFrameStaysZero)
{
    // Binary stripes over the region running into the frame, which the filter leaves 0.
    const Geometry g = *MakeGeometry(48, 48);
    std::vector<uint8_t> image(g.PaddedPixels(), 0);
    const PixelRect region = ProcessingRegion(g);
    for (int32_t y = region.y0; y < region.y1; ++y) {
        for (int32_t x = region.x0; x < region.x1; ++x) {
            image[static_cast<size_t>(y * 64 + x)] = (x + y) % 9 < 4 ? 0 : 200;
        }
    }
    ThinRidges(image, g);
    CleanStaircases(image, g, region);
    int skeleton = 0;
    for (int32_t y = 0; y < 64; ++y) {
        for (int32_t x = 0; x < 64; ++x) {
            const uint8_t v = image[static_cast<size_t>(y * 64 + x)];
            if (!region.Contains({x, y})) {
                ASSERT_EQ(v, 0) << x << ", " << y;
            } else {
                ASSERT_LE(v, 1) << x << ", " << y;
                skeleton += v;
            }
        }
    }
    EXPECT_GT(skeleton, 200);
}

TEST(Thinning, AnAreaTooThickForTheLevelsEndsAtTheLastLevel)
{
    // 230 pixels of solid ridge inside a line of background need 115 levels; the levels stop
    // at 99, where "kept" and "peeled" values would meet, and the unpeeled core stays
    // skeleton.
    const Geometry g = *MakeGeometry(232, 232);  // 248 x 248, region 8..239
    std::vector<uint8_t> image(g.PaddedPixels(), 0);
    for (int32_t y = 8; y < 240; ++y) {
        for (int32_t x = 8; x < 240; ++x) {
            const bool edge = x == 8 || y == 8 || x == 239 || y == 239;
            image[static_cast<size_t>(y * 248 + x)] = edge ? 200 : 0;
        }
    }
    EXPECT_EQ(ThinRidges(image, g), kLastThinningLevel);
    EXPECT_EQ(image[124 * 248 + 124], 1);
    EXPECT_EQ(image[124 * 248 + 20], 0);
    for (const uint8_t v : image) {
        ASSERT_LE(v, 1);
    }
}

TEST(StaircaseCleanup, RemovesCornersAndMovesBridgesBetweenDiagonals)
{
    struct Case {
        const char* name;
        std::vector<std::string> before;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"a step of a staircase", {"##...", ".###.", "...##"}, {"#....", ".##..", "...##"}},
        {"an L corner", {"#....", "#....", "###.."}, {"#....", "#....", ".##.."}},
        {"a pixel below two diagonals moves up",
         {"#...#", ".#.#.", "..#..", "....."},
         {"#...#", ".###.", ".....", "....."}},
        {"a straight line stays", {".....", "#####", "....."}, {".....", "#####", "....."}},
        {"a diagonal stays", {"#....", ".#...", "..#.."}, {"#....", ".#...", "..#.."}},
    };
    for (const Case& c : cases) {
        Drawing d = Draw(c.before, 30, 30);
        CleanStaircases(d.pixels, d.geometry, ProcessingRegion(d.geometry));
        EXPECT_EQ(Picture(d, 30, 30, static_cast<int32_t>(c.before[0].size()), static_cast<int32_t>(c.before.size())),
                  c.after)
            << c.name;
    }
}

}  // namespace
}  // namespace fenrax
