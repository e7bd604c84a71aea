// Minutiae on small drawn skeletons: which endings and bifurcations are found, their
// directions and positions, the checks that reject them, and the selection for the
// template.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "minutiae/minutia_detection.h"
#include "minutiae/minutia_selection.h"
#include "skeleton/labelling.h"
#include "support/skeleton_art.h"

namespace fenrax {

void PrintTo(const MinutiaCandidate& m, std::ostream* os)
{
    *os << "{t " << m.direction << (m.type == kRidgeEnding ? " ending" : " bifurcation") << " at " << m.rx << ", "
        << m.ry << "}";
}

namespace {

using testing::Draw;
using testing::Drawing;

struct Found {
    Drawing drawing;
    CandidateList list;

    std::vector<MinutiaCandidate> Minutiae()
    {
        std::vector<MinutiaCandidate> m;
        for (const RankedCandidate& c : list.Used()) {
            m.push_back(c.minutia);
        }
        return m;
    }
};

// The drawing labelled, with every interior block given this ridge direction, and its
// minutiae detected. The raw image is 48 x 48 with a margin of 8: raw centre (32, 32).
Found Detect(const std::vector<std::string>& rows, int32_t left, int32_t top, uint8_t direction = 0)
{
    Found f{Draw(rows, left, top), {}};
    const Geometry& g = f.drawing.geometry;
    LabelSkeleton(f.drawing.pixels, g, {0, 0, g.paddedWidth, g.paddedHeight});
    std::vector<uint8_t> directions(g.Blocks(), 8);
    for (int32_t by = 1; by < g.blocksHigh - 1; ++by) {
        for (int32_t bx = 1; bx < g.blocksWide - 1; ++bx) {
            directions[g.BlockIndex(bx, by)] = direction;
        }
    }
    const std::vector<uint8_t> before = f.drawing.pixels;
    DetectMinutiae(f.drawing.pixels, g, directions, f.list);
    EXPECT_EQ(f.drawing.pixels, before) << "detection leaves the skeleton as it was";
    return f;
}

MinutiaCandidate At(int direction, uint8_t type, int32_t x, int32_t y)
{
    return {direction, type, x - 32, y - 32};
}

TEST(MinutiaDetection, ASkeletonWithoutEndingsOrBifurcationsHasNoMinutiae)
{
    Found f = Detect({"###########", "#.........#", "#.........#", "###########"}, 18, 26);
    EXPECT_EQ(f.list.count, 0);
}

TEST(MinutiaDetection, AHorizontalRidgePointsFromEachEndIntoItself)
{
    // The raw image's centre is (32, 32): the right end lies on it.
    Found f = Detect({"###############"}, 18, 32);
    EXPECT_EQ(f.Minutiae(), (std::vector<MinutiaCandidate>{At(0, kRidgeEnding, 18, 32), {64, kRidgeEnding, 0, 0}}));
}

TEST(MinutiaDetection, ABifurcationPointsAwayFromTheRidgeEnteringIt)
{
    std::vector<std::string> rows(21, std::string(23, '.'));
    for (int k = 0; k <= 12; ++k) {
        rows[10][static_cast<size_t>(k)] = '#';  // the stem, from the left into the fork at x = 30
    }
    for (int k = 1; k <= 9; ++k) {
        rows[static_cast<size_t>(10 - k)][static_cast<size_t>(12 + k)] = '#';
        rows[static_cast<size_t>(10 + k)][static_cast<size_t>(12 + k)] = '#';
    }
    Found f = Detect(rows, 18, 20);
    const std::vector<MinutiaCandidate> m = f.Minutiae();
    EXPECT_NE(std::find(m.begin(), m.end(), At(0, kBifurcation, 30, 30)), m.end()) << ::testing::PrintToString(m);
}

TEST(MinutiaDetection, TheSecondOfTwoEndingsThreePixelsApartIsRejected)
{
    Found f = Detect({"#############..#############"}, 18, 28);
    EXPECT_EQ(f.Minutiae(), (std::vector<MinutiaCandidate>{At(0, kRidgeEnding, 18, 28), At(64, kRidgeEnding, 30, 28),
                                                           At(64, kRidgeEnding, 45, 28)}));
}

TEST(MinutiaDetection, MinutiaeRunningAcrossTheBlockDirectionAreRejected)
{
    // A horizontal ridge's endings (directions 0 and 64, both 0 folded) against each block
    // direction: three to five steps off is across.
    for (uint8_t direction = 0; direction < 8; ++direction) {
        const Found f = Detect({"###############"}, 18, 32, direction);
        const bool across = direction >= 3 && direction <= 5;
        EXPECT_EQ(f.list.count, across ? 0 : 2) << "block direction " << int{direction};
    }
}

TEST(MinutiaDetection, MinutiaeNearABlockWithoutDirectionAreRejected)
{
    Found f{Draw({"###############"}, 18, 32), {}};
    const Geometry& g = f.drawing.geometry;
    LabelSkeleton(f.drawing.pixels, g, {0, 0, 64, 64});
    std::vector<uint8_t> directions(g.Blocks(), 8);
    for (int32_t by = 1; by < 7; ++by) {
        for (int32_t bx = 1; bx < 7; ++bx) {
            directions[g.BlockIndex(bx, by)] = 0;
        }
    }
    directions[g.BlockIndex(1, 4)] = 8;  // 3 pixels left of the ending at (18, 32)
    DetectMinutiae(f.drawing.pixels, g, directions, f.list);
    EXPECT_EQ(f.Minutiae(), (std::vector<MinutiaCandidate>{{64, kRidgeEnding, 0, 0}}));
}

TEST(MinutiaSelection, KeepsTheNearestAndOrdersThemFromRightToLeft)
{
    for (const int kept : {92, 62}) {
        CandidateList list;
        // 100 candidates at distinct distances, scattered to both sides of the centre.
        for (int i = 0; i < 100; ++i) {
            const int32_t rx = (i % 2 == 0 ? 1 : -1) * (i * 7 % 101);
            const int32_t ry = 0;
            list.entries[static_cast<size_t>(list.count++)] = {{i % 128, kRidgeEnding, rx, ry}, rx * rx + ry * ry};
        }
        std::vector<RankedCandidate> all(list.entries.begin(), list.entries.begin() + 100);
        std::sort(all.begin(), all.end(), [](const RankedCandidate& a, const RankedCandidate& b) {
            return a.squaredDistance < b.squaredDistance;
        });
        std::vector<MinutiaCandidate> selected(200);
        ASSERT_EQ(SelectNearest(list, kept, selected), kept);
        const int32_t farthestKept = all[static_cast<size_t>(kept - 1)].squaredDistance;
        for (int i = 0; i < kept; ++i) {
            const MinutiaCandidate& m = selected[static_cast<size_t>(i)];
            EXPECT_LE(m.rx * m.rx + m.ry * m.ry, farthestKept);
            if (i > 0) {
                EXPECT_GE(selected[static_cast<size_t>(i - 1)].rx, m.rx) << i;
            }
        }
        EXPECT_GT(all[static_cast<size_t>(kept)].squaredDistance, farthestKept);
    }
}

}  // namespace
}  // namespace fenrax
