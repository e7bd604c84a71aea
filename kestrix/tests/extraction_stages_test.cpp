// Stages of extraction on small fixtures: the global stretch and the foreground rule, the
// oriented filter's vector forms against plain arithmetic, thinning, spurs and line
// directions, the border check, and the joining of broken lines.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/algorithm_tables.h"
#include "core/lookup_tables.h"
#include "extract/extraction_buffers.h"
#include "extract/oriented_filter.h"
#include "extract/stages.h"

namespace kestrix {
namespace {

class ExtractionStages : public ::testing::Test {
protected:
    ExtractionStages() { BuildAlgorithmTables(tables); }

    // Sets a straight run of plane pixels from (row, column), `length` long, `thickness`
    // wide.
    void Bar(Plane plane, int row, int column, int length, int thickness, bool vertical = false)
    {
        for (int a = 0; a < length; ++a) {
            for (int b = 0; b < thickness; ++b) {
                plane(vertical ? row + a : row + b, vertical ? column + b : column + a) = 1;
            }
        }
    }

    std::vector<int> LiveDirections(const DetectedMinutiae& minutiae)
    {
        std::vector<int> directions;
        for (int i = 0; i < minutiae.count; ++i) {
            if (!minutiae.IsDropped(i)) {
                directions.push_back(DirectionOf(minutiae.words[static_cast<size_t>(i)]));
            }
        }
        return directions;
    }

    AlgorithmTables tables;
    std::unique_ptr<ExtractionBuffers> buffers = std::make_unique<ExtractionBuffers>();
    DetectedMinutiae endpoints{buffers->ridgeMinutiae};
};

TEST_F(ExtractionStages, GlobalStretchClipsTheDarkestAndTheBrightest)
{
    WorkImage work = buffers->Work();
    // 40000 pixels at 50, 56276 at 120, 100 at 150, 5000 at 200.
    int placed = 0;
    for (int r = kWorkFirstRow; r <= kWorkLastRow; ++r) {
        for (int c = kWorkFirstColumn; c <= kWorkLastColumn; ++c, ++placed) {
            work(r, c) = placed < 40000 ? 50 : placed < 96276 ? 120 : placed < 96376 ? 150 : 200;
        }
    }
    StretchGlobally(work);
    // Low = 51 (the dark count is reached at 50), high = 150 (5100 pixels from 150 up).
    EXPECT_EQ(work(kWorkFirstRow, kWorkFirstColumn), 0);
    EXPECT_EQ(work(kWorkLastRow, kWorkLastColumn), 255);
    const int at120 = 40000;
    EXPECT_EQ(work(kWorkFirstRow + at120 / 288, kWorkFirstColumn + at120 % 288), (120 - 51) * 255 / 99);
    const int at150 = 96276;
    EXPECT_EQ(work(kWorkFirstRow + at150 / 288, kWorkFirstColumn + at150 % 288), 255);
    EXPECT_EQ(work(0, 0), 0) << "the margin stays";
}

TEST_F(ExtractionStages, AFlatImageHasNoForegroundAndStripesHave)
{
    WorkImage work = buffers->Work();
    CellMap foreground = buffers->Foreground();
    for (int r = kWorkFirstRow; r <= kWorkLastRow; ++r) {
        for (int c = kWorkFirstColumn; c <= kWorkLastColumn; ++c) {
            work(r, c) = 128;
        }
    }
    // The stretch turns a flat image black, like the margin: no energy anywhere.
    StretchGlobally(work);
    MaskForeground(work, foreground, buffers->Filtered());
    EXPECT_TRUE(std::all_of(buffers->foreground.begin(), buffers->foreground.end(),
                            [](uint8_t cell) { return cell == kBackgroundCell; }));
    // Ridges every 9 pixels over the middle of the image.
    for (int r = 100; r < 300; ++r) {
        for (int c = 80; c < 240; ++c) {
            work(r, c) = (c % 9) < 4 ? 40 : 220;
        }
    }
    MaskForeground(work, foreground, buffers->Filtered());
    EXPECT_EQ(foreground(50, 40), kForegroundCell) << "inside the stripes";
    EXPECT_EQ(foreground(10, 10), kBackgroundCell) << "flat";
    EXPECT_EQ(foreground(2, 2), kBackgroundCell) << "outside the cells a window is centred on";
}

TEST_F(ExtractionStages, OrientedFilterVectorFormsGiveThePlainSums)
{
    std::mt19937 random(3);
    for (auto& pixel : buffers->work) {
        pixel = static_cast<uint8_t>(random());
    }
    const WorkImage work = buffers->Work();
    std::vector<FilterFourFunction*> forms = {FilterFourSse2, FastestFilterFour()};
    if (__builtin_cpu_supports("avx2")) {
        forms.push_back(FilterFourAvx2);
    }
    for (int o = 0; o < kFilterOrientations; o += 7) {
        for (int period = kMinRidgePeriod; period <= kMaxRidgePeriod; period += 3) {
            const FilterKernel& kernel =
                kFilterBank[static_cast<size_t>(o)][static_cast<size_t>(period - kMinRidgePeriod)];
            for (const auto& [row, column] : std::vector<std::pair<int, int>>{{8, 8}, {100, 152}, {375, 308}}) {
                std::array<int32_t, 4> plain{};
                FilterFourPlain(work, kernel, row, column, plain.data());
                for (FilterFourFunction* form : forms) {
                    std::array<int32_t, 4> fast{};
                    form(work, kernel, row, column, fast.data());
                    EXPECT_EQ(fast, plain) << o << " " << period << " at " << row << ", " << column;
                }
            }
        }
    }
}

TEST_F(ExtractionStages, ThinningLeavesOneLineWithAnEndpointAtEachEnd)
{
    Plane plane = buffers->Ridges();
    Bar(plane, 100, 50, 80, 5);
    ThinAndFindEndpoints(plane, tables, endpoints);
    int set = 0;
    for (int column = 55; column < 125; ++column) {
        int inColumn = 0;
        for (int row = 95; row < 110; ++row) {
            inColumn += plane(row, column);
        }
        EXPECT_EQ(inColumn, 1) << "one pixel thick at column " << column;
        set += inColumn;
    }
    EXPECT_EQ(endpoints.count, 2);
    for (int i = 0; i < endpoints.count; ++i) {
        const int p = PositionOf(endpoints.words[static_cast<size_t>(i)]);
        EXPECT_EQ(CodeAt(plane.Data(), p) != 0 && std::popcount(CodeAt(plane.Data(), p)) == 1, true);
        EXPECT_TRUE(PlaneColumnOf(p) < 56 || PlaneColumnOf(p) > 123) << "at an end: " << PlaneColumnOf(p);
    }
}

TEST_F(ExtractionStages, SpursGoAndLongLinesGetTheirDirection)
{
    Plane plane = buffers->Ridges();
    Bar(plane, 100, 40, 60, 1);                    // a line, columns 40..99
    Bar(plane, 101, 70, 5, 1, /*vertical=*/true);  // a spur below it, rows 101..105
    Bar(plane, 200, 40, 8, 1);                     // a short segment
    for (const int p : {100 * kPlaneColumns + 99, 100 * kPlaneColumns + 40, 105 * kPlaneColumns + 70,
                        200 * kPlaneColumns + 47, 200 * kPlaneColumns + 40}) {
        endpoints.Add(DetectionWord(p, 0));
    }
    RemoveSpursAndDirect(plane, tables, endpoints);
    for (int row = 101; row <= 105; ++row) {
        EXPECT_EQ(plane(row, 70), 0) << "spur pixel at row " << row;
    }
    for (int column = 40; column < 48; ++column) {
        EXPECT_EQ(plane(200, column), 0) << "segment pixel at column " << column;
    }
    EXPECT_EQ(plane(100, 70), 1) << "the line stays whole";
    // The right end's line runs left (180 degrees), the left end's right (just under 360).
    EXPECT_EQ(LiveDirections(endpoints), (std::vector<int>{180, 359}));
}

TEST_F(ExtractionStages, EndpointsWhosePixelIsGoneOrAloneAreDroppedNotFollowed)
{
    Plane plane = buffers->Ridges();
    plane(50, 60) = 1;  // a lone pixel: its line was peeled away after it was recorded
    Bar(plane, 100, 40, 30, 1);
    endpoints.Add(DetectionWord(50 * kPlaneColumns + 60, 0));
    endpoints.Add(DetectionWord(80 * kPlaneColumns + 80, 0));  // cleared since
    endpoints.Add(DetectionWord(100 * kPlaneColumns + 69, 0));
    RemoveSpursAndDirect(plane, tables, endpoints);
    EXPECT_TRUE(endpoints.IsDropped(0));
    EXPECT_EQ(plane(50, 60), 0) << "the lone pixel goes with it";
    EXPECT_TRUE(endpoints.IsDropped(1));
    EXPECT_EQ(plane(79, 79) + plane(81, 81), 0) << "nothing was drawn or followed from it";
    EXPECT_EQ(LiveDirections(endpoints), (std::vector<int>{180}));
}

TEST_F(ExtractionStages, LineDirectionsAreCounterClockwiseFromTheEndIntoTheLine)
{
    struct Case {
        const char* name;
        int rowStep;
        int columnStep;
        int direction;
    };
    const Case cases[] = {
        {"up", -1, 0, 90},       {"down", 1, 0, 270},       {"left", 0, -1, 180},
        {"up-right", -1, 1, 45}, {"down-left", 1, -1, 225},
    };
    for (const Case& c : cases) {
        std::fill(buffers->ridges.begin(), buffers->ridges.end(), uint8_t{0});
        DetectedMinutiae end{buffers->valleyMinutiae};
        Plane plane = buffers->Ridges();
        for (int s = 0; s < 20; ++s) {
            plane(150 + s * c.rowStep, 150 + s * c.columnStep) = 1;
        }
        end.Add(DetectionWord(150 * kPlaneColumns + 150, 0));
        RemoveSpursAndDirect(plane, tables, end);
        ASSERT_EQ(end.Live(), 1) << c.name;
        const int direction = DirectionOf(end.words[0]);
        EXPECT_LE(std::abs(direction - c.direction), 1) << c.name << ": " << direction;
    }
}

TEST_F(ExtractionStages, MinutiaeWhoseRectangleReachesBackgroundAreDropped)
{
    ForegroundPlane foreground = buffers->ForegroundPixels();
    for (int row = 50; row <= 250; ++row) {
        for (int column = 50; column <= 300; ++column) {
            foreground(row, column) = 1;
        }
    }
    // Eight pixels from the left edge: dropped when pointing along the row, kept when
    // pointing along the column (the rectangle is only 5 pixels to each side).
    endpoints.Add(DetectionWord(150 * kPlaneColumns + 175, 1));
    endpoints.Add(DetectionWord(150 * kPlaneColumns + 58, 1));
    endpoints.Add(DetectionWord(150 * kPlaneColumns + 58, 90));
    endpoints.Add(DetectionWord(57 * kPlaneColumns + 175, 270));
    DropNearBorder(foreground, endpoints);
    EXPECT_FALSE(endpoints.IsDropped(0));
    EXPECT_TRUE(endpoints.IsDropped(1));
    EXPECT_FALSE(endpoints.IsDropped(2));
    EXPECT_TRUE(endpoints.IsDropped(3));
}

TEST_F(ExtractionStages, FacingEndsOfABrokenLineAreJoined)
{
    Plane plane = buffers->Ridges();
    Plane other = buffers->Valleys();
    std::fill(buffers->valleys.begin(), buffers->valleys.end(), uint8_t{1});
    Bar(plane, 100, 40, 41, 1);  // columns 40..80, its right end pointing left into it
    Bar(plane, 100, 86, 45, 1);  // columns 86..130, its left end pointing right
    // Two parallel ends, side by side: not a broken line.
    Bar(plane, 200, 40, 41, 1);
    Bar(plane, 210, 40, 41, 1);
    endpoints.Add(DetectionWord(100 * kPlaneColumns + 80, 180));
    endpoints.Add(DetectionWord(100 * kPlaneColumns + 86, 359));
    endpoints.Add(DetectionWord(200 * kPlaneColumns + 80, 180));
    endpoints.Add(DetectionWord(210 * kPlaneColumns + 80, 180));
    JoinBrokenLines(plane, other, endpoints);
    EXPECT_TRUE(endpoints.IsDropped(0));
    EXPECT_TRUE(endpoints.IsDropped(1));
    for (int column = 80; column <= 86; ++column) {
        EXPECT_EQ(plane(100, column), 1) << "the gap is closed at " << column;
        EXPECT_EQ(other(101, column), 0) << "the other plane is cleared around the join";
    }
    EXPECT_FALSE(endpoints.IsDropped(2));
    EXPECT_FALSE(endpoints.IsDropped(3));
    EXPECT_EQ(other(205, 83), 1);
}

TEST_F(ExtractionStages, MajorityFillsHolesAndRemovesSpecks)
{
    Plane plane = buffers->Ridges();
    Bar(plane, 100, 100, 10, 10);
    plane(105, 105) = 0;
    plane(50, 50) = 1;
    ApplyMajority(plane);
    EXPECT_EQ(plane(105, 105), 1);
    EXPECT_EQ(plane(50, 50), 0);
}

}  // namespace
}  // namespace kestrix
