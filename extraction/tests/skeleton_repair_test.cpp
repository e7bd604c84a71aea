// Labelling and repair of the skeleton on small drawn skeletons: spurs, broken ridges,
// bridges and loops, and what must stay as it is.

#include "skeleton/skeleton_repair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/skeleton_labels.h"
#include "skeleton/labelling.h"
#include "support/skeleton_art.h"

namespace fenrax {
namespace {

using testing::Draw;
using testing::Drawing;
using testing::PixelsValued;

TEST(Labelling, CountsTheBranchesMeetingAtEachPixel)
{
    struct Case {
        std::vector<std::string> around;
        uint8_t label;
    };
    const Case cases[] = {
        {{"...", ".#.", "..."}, kNotSkeleton},  // isolated
        {{"#..", ".#.", "..."}, kRidgeEnd},
        {{"##.", ".#.", "..."}, kRidgeEnd},  // two touching neighbours are one branch
        {{"#..", ".#.", "..#"}, kRidgePixel},
        {{"...", "###", "..."}, kRidgePixel},
        {{"#.#", ".#.", ".#."}, kJunction},
        {{"...", "###", ".#."}, kJunction},
        {{"#.#", ".#.", "#.#"}, kCrossing},
        {{"###", "###", "###"}, kNotSkeleton},  // inside a blob: no change around
    };
    for (const Case& c : cases) {
        Drawing d = Draw(c.around, 30, 30);
        LabelSkeleton(d.pixels, d.geometry, {0, 0, 64, 64});
        EXPECT_EQ(d.At(31, 31), c.label) << c.around[0] << "/" << c.around[1] << "/" << c.around[2];
    }
    // The rectangle is clipped one pixel inside the processing region.
    Drawing edge = Draw({"#.#", ".#.", ".#."}, 7, 30);
    LabelSkeleton(edge.pixels, edge.geometry, {0, 0, 64, 64});
    EXPECT_EQ(edge.At(8, 31), 1);
    EXPECT_EQ(edge.At(9, 30), kRidgeEnd);
}

// A drawing repaired as the pipeline does (labels, block repair, frame cleared).
Drawing Repaired(const std::vector<std::string>& rows, int32_t left, int32_t top)
{
    Drawing d = Draw(rows, left, top);
    RepairSkeleton(d.pixels, d.geometry);
    ClearFrame(d.pixels, d.geometry);
    return d;
}

std::vector<Point> Skeleton(const Drawing& d)
{
    std::vector<Point> points;
    for (const uint8_t label : {kRidgePixel, kRidgeEnd, kJunction, kCrossing}) {
        for (const Point p : PixelsValued(d, label)) {
            points.push_back(p);
        }
    }
    std::sort(points.begin(), points.end(), [](Point a, Point b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    return points;
}

TEST(SkeletonRepair, JoinsCollinearPiecesWhoseEndsFaceEachOther)
{
    // Ends at x = 25 and x = 31: 6 pixels apart.
    const Drawing d = Repaired({"##############......##############"}, 12, 30);
    for (int32_t x = 12; x <= 45; ++x) {
        EXPECT_TRUE(IsSkeleton(const_cast<Drawing&>(d).At(x, 30))) << "x " << x;
    }
    EXPECT_EQ(PixelsValued(d, kRidgeEnd), (std::vector<Point>{{12, 30}, {45, 30}}));
}

TEST(SkeletonRepair, NeverJoinsEndingsOfParallelRidges)
{
    // Four endings, each 5 pixels from another whose ridge runs the same way.
    const std::vector<std::string> rows = {
        "##############", "..............", "..............", "..............", "..............", "##############",
    };
    const Drawing d = Repaired(rows, 12, 28);
    std::vector<Point> drawn;
    for (const int32_t y : {28, 33}) {
        for (int32_t x = 12; x <= 25; ++x) {
            drawn.push_back({x, y});
        }
    }
    EXPECT_EQ(Skeleton(d), drawn);
    EXPECT_EQ(PixelsValued(d, kRidgeEnd), (std::vector<Point>{{12, 28}, {25, 28}, {12, 33}, {25, 33}}));
}

TEST(SkeletonRepair, CutsAOnePixelSpurAndTheBifurcationItMade)
{
    // A diagonal ridge, and one pixel beside it touching only (30, 30).
    std::vector<std::string> rows(31, std::string(31, '.'));
    for (size_t k = 0; k < 31; ++k) {
        rows[k][k] = '#';
    }
    rows[14][16] = '#';
    const Drawing d = Repaired(rows, 15, 15);
    EXPECT_EQ(PixelsValued(d, kJunction), std::vector<Point>{});
    EXPECT_EQ(d.pixels[static_cast<size_t>(29 * 64 + 31)], 0);
    for (int32_t k = 16; k <= 44; ++k) {
        EXPECT_EQ(d.pixels[static_cast<size_t>(k * 64 + k)], kRidgePixel) << k;
    }
    EXPECT_EQ(PixelsValued(d, kRidgeEnd), (std::vector<Point>{{15, 15}, {45, 45}}));
}

TEST(SkeletonRepair, RemovesABridgeBetweenTwoRidges)
{
    // Two ridges 8 pixels apart and a bridge between them, joined as thinning leaves
    // junctions: the bridge's end pixel touches the ridge pixels either side of it.
    std::vector<std::string> rows(9, std::string(33, '.'));
    rows[0] = rows[8] = std::string(33, '#');
    rows[0][16] = rows[8][16] = '.';
    for (size_t r = 1; r < 8; ++r) {
        rows[r][16] = '#';
    }
    const Drawing d = Repaired(rows, 12, 26);
    for (int32_t y = 28; y <= 32; ++y) {
        EXPECT_EQ(d.pixels[static_cast<size_t>(y * 64 + 28)], 0) << "y " << y;
    }
    EXPECT_EQ(PixelsValued(d, kJunction), std::vector<Point>{});
    // Both ridges still run unbroken from end to end.
    for (const int32_t y : {26, 34}) {
        for (int32_t x = 12; x <= 44; ++x) {
            bool near = false;
            for (int32_t dy = -1; dy <= 1; ++dy) {
                near = near || IsSkeleton(d.pixels[static_cast<size_t>((y + dy) * 64 + x)]);
            }
            EXPECT_TRUE(near) << x << ", " << y;
        }
    }
    EXPECT_EQ(PixelsValued(d, kRidgeEnd), (std::vector<Point>{{12, 26}, {44, 26}, {12, 34}, {44, 34}}));
}

TEST(SkeletonRepair, OpensASmallLoopOnARidge)
{
    const Drawing d = Repaired(
        {"..........######...............", ".........#......#..............", "#########........###############",
         ".........#......#..............", "..........######..............."},
        12, 28);
    EXPECT_EQ(PixelsValued(d, kJunction), std::vector<Point>{});
    // One side of the loop goes, the other stays: the ridge runs on, unbroken.
    int upper = 0;
    int lower = 0;
    for (int32_t x = 22; x <= 27; ++x) {
        upper += IsSkeleton(d.pixels[static_cast<size_t>(28 * 64 + x)]);
        lower += IsSkeleton(d.pixels[static_cast<size_t>(32 * 64 + x)]);
    }
    EXPECT_EQ(upper + lower, 6);
    EXPECT_TRUE(upper == 0 || lower == 0);
    EXPECT_EQ(PixelsValued(d, kRidgeEnd), (std::vector<Point>{{12, 30}, {43, 30}}));
}

TEST(SkeletonRepair, LeavesASkeletonWithoutEndingsOrJunctionsAsItWasApartFromTheFrame)
{
    const std::vector<std::string> rows = {
        "##############################", "#............................#", "#............................#",
        "#.........#########..........#", "#........#.........#.........#", "#.........#########..........#",
        "#............................#", "##############################",
    };
    Drawing expected = Draw(rows, 2, 20);
    for (int32_t y = 0; y < 64; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            expected.At(x, y) = 0;
        }
    }
    const Drawing d = Repaired(rows, 2, 20);
    EXPECT_EQ(d.pixels, expected.pixels);
}

}  // namespace
}  // namespace fenrax
