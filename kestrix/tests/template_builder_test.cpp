// The 9052 template built from a minutia list, and the feature record that extraction
// writes from its list: layouts byte for byte, the neighbour rule, rings and the index.

#include "extract/template_builder.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "core/algorithm_tables.h"
#include "core/lookup_tables.h"
#include "core/minutia.h"
#include "core/template_words.h"
#include "extract/feature_record.h"
#include "testing/minutia_lists.h"
#include "testing/record_check.h"

namespace kestrix {
namespace {

class TemplateBuilder : public ::testing::Test {
protected:
    TemplateBuilder() { BuildAlgorithmTables(tables); }

    // A 404 template of these minutiae.
    static std::array<uint8_t, kTemplate404Size> List(const std::vector<Minutia>& minutiae)
    {
        return testing::ListOf(minutiae);
    }

    std::array<uint8_t, kTemplate9052Size> Build(const std::vector<Minutia>& minutiae,
                                                 const DirectionMap* directions = nullptr)
    {
        const auto list = List(minutiae);
        std::array<uint8_t, kTemplate9052Size> block;
        block.fill(0xAB);
        BuildTemplate9052(list, directions, tables.angles, block);
        return block;
    }

    // Minutiae on a grid, far enough apart to tell them apart.
    static std::vector<Minutia> Spread(int n)
    {
        std::vector<Minutia> minutiae;
        for (int k = 0; k < n; ++k) {
            minutiae.push_back(Minutia{20 + (k / 10) * 25, 20 + (k % 10) * 30, 1 + (k * 37) % 359});
        }
        return minutiae;
    }

    static uint32_t RecordWord(const std::array<uint8_t, kTemplate9052Size>& block, size_t record, size_t word)
    {
        return Word(block, 1 + kRecordWords * record + word);
    }

    AlgorithmTables tables;
};

TEST_F(TemplateBuilder, HeadersCarryTheCountAndTheUsedSize)
{
    EXPECT_EQ(Word(Build(Spread(9)), 0), (9u << 16) | 2136u);
    EXPECT_EQ(Word(Build(Spread(100)), 0), (100u << 16) | 9052u);
    for (const int n : {9, 37, 100}) {
        const auto minutiae = Spread(n);
        EXPECT_EQ(testing::CheckTemplate9052(Build(minutiae), List(minutiae)), "") << n;
    }
}

TEST_F(TemplateBuilder, CountsOutsideNineToOneHundredGiveZeros)
{
    for (const int n : {0, 1, 8, 101, 70000}) {
        std::array<uint8_t, kTemplate404Size> list = List(Spread(std::min(n, 100)));
        SetWord(list, 0, static_cast<uint32_t>(n));
        std::array<uint8_t, kTemplate9052Size> block;
        block.fill(0xAB);
        BuildTemplate9052(list, nullptr, tables.angles, block);
        EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](uint8_t b) { return b == 0; })) << n;
    }
}

TEST_F(TemplateBuilder, RecordsAreOrderedByThreeSixtyMinusDirectionAndIndexed)
{
    std::vector<Minutia> minutiae = Spread(9);
    minutiae[4].direction = 90;
    minutiae[7].direction = 90;
    const auto block = Build(minutiae);
    const size_t index = 1 + kRecordWords * 9;
    const uint32_t entry = Word(block, index + 270);
    const uint32_t start = entry & 0xFFFF;
    const uint32_t end = entry >> 16;
    ASSERT_EQ(end - start, 2u) << "both minutiae of direction 90 are in entry 270";
    // Stable within a direction: list order kept.
    EXPECT_EQ(RecordWord(block, start, 0),
              270u | static_cast<uint32_t>(minutiae[4].row) << 9 | static_cast<uint32_t>(minutiae[4].column) << 18);
    EXPECT_EQ((RecordWord(block, start + 1, 0) >> 18) & 0x1FF, static_cast<uint32_t>(minutiae[7].column));
    for (size_t i = 1; i < 9; ++i) {
        EXPECT_LE(RecordWord(block, i - 1, 0) & 0x1FF, RecordWord(block, i, 0) & 0x1FF);
    }
    // Entries below the smallest direction are 0; above the largest they point past the end.
    const uint32_t smallest = RecordWord(block, 0, 0) & 0x1FF;
    for (uint32_t d = 0; d < smallest; ++d) {
        EXPECT_EQ(Word(block, index + d), 0u) << d;
    }
    const uint32_t largest = RecordWord(block, 8, 0) & 0x1FF;
    for (uint32_t d = largest + 1; d < 360; ++d) {
        EXPECT_EQ(Word(block, index + d), (9u << 16) | 9u) << d;
    }
}

TEST_F(TemplateBuilder, NeighboursAreTheNearestFromDistanceOneLaterRecordsFirst)
{
    // Record order = direction order: directions chosen so that list order is record order.
    std::vector<Minutia> minutiae = {
        {100, 100, 300},  // record 0: the centre
        {100, 100, 290},  // record 1: coincident with the centre
        {100, 110, 280},  // record 2: distance 10
        {110, 100, 270},  // record 3: distance 10
        {100, 90, 260},   // record 4: distance 10
        {94, 108, 250},   // record 5: distance 10
        {100, 103, 240},  // record 6: distance 3
        {130, 100, 230},  // record 7: distance 30
        {100, 140, 220},  // record 8: distance 40
        {100, 150, 210},  // record 9: distance 50
        {100, 160, 200},  // record 10: distance 60
    };
    const auto block = Build(minutiae);
    std::vector<uint32_t> order;
    for (size_t k = 0; k < kNeighbourSlots; ++k) {
        order.push_back((RecordWord(block, 0, kRecordIndexWord + k / 4) >> (8 * (k % 4))) & 0xFF);
        EXPECT_EQ(RecordWord(block, 0, kRecordNeighbourWord + k) & 0x3FF,
                  std::vector<uint32_t>({3, 10, 10, 10, 10, 30, 40, 50})[k]);
    }
    EXPECT_EQ(order, (std::vector<uint32_t>{6, 5, 4, 3, 2, 7, 8, 9}));
    // The coincident record lists the same neighbours and never the centre.
    for (size_t k = 0; k < kNeighbourSlots; ++k) {
        EXPECT_NE((RecordWord(block, 1, kRecordIndexWord + k / 4) >> (8 * (k % 4))) & 0xFF, 0u);
    }
    EXPECT_EQ(testing::CheckTemplate9052(block, List(minutiae)), "");
}

TEST_F(TemplateBuilder, NeighbourWordsCarryDistanceLineAngleAndRelativeDirection)
{
    std::vector<Minutia> minutiae = Spread(9);
    minutiae[0] = Minutia{200, 200, 350};  // d 10: record 0
    minutiae[1] = Minutia{200, 210, 340};  // d 20, 10 pixels to the right: the nearest
    const auto block = Build(minutiae);
    const uint32_t word = RecordWord(block, 0, kRecordNeighbourWord);
    EXPECT_EQ(word & 0x3FF, 10u);
    // The line from the neighbour to the minutia points left: arctangent 256, 180 degrees
    // after 180 / 255 with truncation, less d = 10.
    EXPECT_EQ((word >> 10) & 0x1FF, 170u);
    EXPECT_EQ((word >> 19) & 0x1FF, 10u) << "the neighbour's d minus this d";
    const uint32_t back = RecordWord(block, 1, kRecordNeighbourWord);
    EXPECT_EQ((back >> 19) & 0x1FF, 350u) << "taken into 0..359";
}

TEST_F(TemplateBuilder, RingsReadTheDirectionMapRelativeToTheMinutia)
{
    std::array<int32_t, DirectionMap::kSize> map{};
    map.fill(100);
    const DirectionMap directions(map.data());
    std::vector<Minutia> minutiae = Spread(9);
    minutiae[0] = Minutia{144, 176, 30};  // mid-image, direction 30: d 330, r 31
    minutiae[1] = Minutia{3, 176, 200};   // at the top: direction 200 gives d 160, r 21
    const auto block = Build(minutiae, &directions);
    const auto withoutMap = Build(minutiae);
    for (size_t i = 0; i < 9; ++i) {
        const uint32_t d = RecordWord(block, i, 0) & 0x1FF;
        const uint32_t row = (RecordWord(block, i, 0) >> 9) & 0x1FF;
        if (d == 330) {
            for (size_t w = 0; w < 8; ++w) {
                EXPECT_EQ(RecordWord(block, i, kRecordInnerRingWord + w), 0x46464646u) << "(100 - 31) mod 180 + 1 = 70";
            }
        }
        if (d == 160 && row == 3) {
            // Samples above the image give 0; the others (100 - 21) + 1 = 80.
            const uint32_t inner0 = RecordWord(block, i, kRecordInnerRingWord);
            const int rowOffset = kRingOffsets.innerRow[160][0];
            EXPECT_EQ(inner0 & 0xFF, 3 + rowOffset <= 0 ? 0u : 80u);
        }
        for (size_t w = kRecordInnerRingWord; w < kRecordWords; ++w) {
            EXPECT_EQ(RecordWord(withoutMap, i, w), 0u) << "no map, no rings";
        }
    }
    map.fill(0);
    const auto background = Build(minutiae, &directions);
    EXPECT_EQ(background, withoutMap) << "background samples are 0";
}

TEST_F(TemplateBuilder, RandomListsGiveConsistentTemplates)
{
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        const int n = 9 + static_cast<int>(random() % 92);
        std::vector<Minutia> minutiae;
        for (int k = 0; k < n; ++k) {
            // Positions repeat now and then: ties and coincidences.
            minutiae.push_back(Minutia{static_cast<int32_t>(random() % 40) * 7, static_cast<int32_t>(random() % 50) * 7,
                                       1 + static_cast<int32_t>(random() % 359)});
        }
        ASSERT_EQ(testing::CheckTemplate9052(Build(minutiae), List(minutiae)), "") << "round " << round;
    }
}

TEST(FeatureRecord, FiveToEightMinutiaeAreFilledUpToNineWithShiftedCopies)
{
    AlgorithmTables tables;
    BuildAlgorithmTables(tables);
    std::vector<uint32_t> entries;
    for (int k = 0; k < 5; ++k) {
        entries.push_back(PackListEntry(Minutia{40 + 30 * k, 60 + 20 * k, 10 + 40 * k}));
    }
    std::array<uint8_t, kFeatureRecordSize> record;
    record.fill(0xCD);
    ASSERT_EQ(WriteFeatureRecord(entries, nullptr, tables.angles, record), 1);
    const auto list =
        std::span<const uint8_t, kFeatureRecordSize>(record).subspan<kTemplate9052Size, kTemplate404Size>();
    ASSERT_EQ(Word(list, 0), 9u);
    for (size_t k = 1; k <= 5; ++k) {
        EXPECT_EQ(Word(list, k), entries[k - 1]);
    }
    for (size_t k = 6; k <= 9; ++k) {
        const Minutia original = UnpackListEntry(entries[k - 6]);
        const Minutia copy = UnpackListEntry(Word(list, k));
        EXPECT_EQ(copy.row, original.row + 1);
        EXPECT_EQ(copy.column, original.column + 1);
        EXPECT_EQ(copy.direction, original.direction);
    }
    EXPECT_EQ(Word(record, 0), (9u << 16) | 2136u);
    EXPECT_EQ(testing::CheckFeatureRecord(record), "");

    entries.resize(8);
    entries[5] = entries[6] = entries[7] = PackListEntry(Minutia{250, 300, 45});
    ASSERT_EQ(WriteFeatureRecord(entries, nullptr, tables.angles, record), 1);
    EXPECT_EQ(Word(list, 0), 9u);
    EXPECT_EQ(Word(list, 9), PackListEntry(Minutia{41, 61, 10}));
}

TEST(FeatureRecord, FewerThanFiveMinutiaeGiveZeroAndAZeroRecord)
{
    AlgorithmTables tables;
    BuildAlgorithmTables(tables);
    const std::vector<uint32_t> entries(4, PackListEntry(Minutia{100, 100, 100}));
    std::array<uint8_t, kFeatureRecordSize> record;
    record.fill(0xCD);
    EXPECT_EQ(WriteFeatureRecord(entries, nullptr, tables.angles, record), 0);
    EXPECT_TRUE(std::all_of(record.begin(), record.end(), [](uint8_t b) { return b == 0; }));
}

}  // namespace
}  // namespace kestrix
