// Comparisons of templates: what the matcher refuses, the rules of its pieces (neighbour
// and local similarity, the corrections), and its scores on real extracted templates.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "api/library_state.h"
#include "core/algorithm_tables.h"
#include "core/minutia.h"
#include "core/template_words.h"
#include "extract/extractor.h"
#include "extract/template_builder.h"
#include "kestrix/kestrix.h"
#include "match/comparisons.h"
#include "match/global_correction.h"
#include "match/local_similarity.h"
#include "match/match_scratch.h"
#include "match/template_conversion.h"
#include "testing/minutia_lists.h"
#include "testing/scripted_device.h"
#include "testing/synthetic_set.h"

namespace kestrix {
namespace {

using testing::ListOf;

using Record = std::array<uint8_t, kFeatureRecordSize>;

// Builds the algorithm tables on the first call and hands every caller the same instance. C++ runs
// a function-local static's initialiser only once, even if several threads reach it at the same
// time.
const AlgorithmTables& Tables()
{
    // The lambda fills a local and returns it, so the static is complete before any reference to
    // it escapes.
    static const AlgorithmTables tables = [] {
        AlgorithmTables built;
        BuildAlgorithmTables(built);
        return built;
    }();
    return tables;
}

// Feature records of synthetic impressions: three fingers, two captured impressions
// each, record k of finger k / 2 + 1. Each is extracted when a test first needs it (a
// test runs in a process of its own, and extraction is slow under the sanitizers).
class Prints {
public:
    // Three fingers times two impressions, so At and Finger take indices 0 to 5.
    static constexpr size_t kCount = 6;

    // The returned reference stays valid for the rest of the process, because the record sits in a
    // static slot and is never freed or rebuilt. k must be below kCount, since the slot array is
    // indexed directly.
    static const Record& At(size_t k)
    {
        // Empty pointers mark records not yet extracted, so each test pays only for the prints it
        // uses.
        static std::array<std::unique_ptr<Record>, kCount> records;
        if (!records[k]) {
            // For k = 3 this gives finger 2, impression 2; for k = 4 it gives finger 3, impression
            // 1. Each even k shares its finger with the odd k after it.
            const int finger = static_cast<int>(k / 2) + 1;
            const int impression = static_cast<int>(k % 2) + 1;
            // Both impressions of a finger pass the same arguments to SyntheticMaster and differ
            // only in the impression number.
            const auto image = testing::SyntheticImage(testing::SyntheticMaster(5, finger), 5, finger, impression,
                                                       testing::ImpressionKind::Captured);
            records[k] = std::make_unique<Record>();
            // ExtractFeatures fills the whole record. The tests read its first kTemplate9052Size
            // bytes as the 9052 template and the kTemplate404Size bytes after them as the 404
            // list.
            ExtractFeatures(std::span<const uint8_t, kImageSize>(image.data(), kImageSize), Tables(), *records[k]);
        }
        return *records[k];
    }

    // Uses the same mapping as At, so tests can tell genuine pairs (equal fingers) from impostor
    // pairs.
    static int Finger(size_t k) { return static_cast<int>(k / 2) + 1; }
};

// A view over the record's leading bytes, not a copy, so it is valid as long as the record is.
std::span<const uint8_t, kTemplate9052Size> Of9052(const Record& record)
{
    return std::span<const uint8_t, kTemplate9052Size>(record.data(), kTemplate9052Size);
}

// The 404 list starts right after the 9052 template in the same record.
std::span<const uint8_t, kTemplate404Size> Of404(const Record& record)
{
    return std::span<const uint8_t, kTemplate404Size>(record.data() + kTemplate9052Size, kTemplate404Size);
}

// --- What the comparisons refuse ---------------------------------------------------------

struct Damage {
    const char* what;
    void (*apply)(std::array<uint8_t, kTemplate9052Size>& block);
};

// The high half of word 0 holds the minutia count. The damages use it to find the sections after
// the records, which start at word 1 and take kRecordWords words each.
uint32_t CountOf(const std::array<uint8_t, kTemplate9052Size>& block)
{
    return Word(block, 0) >> 16;
}

// Every entry breaks exactly one rule of a template that otherwise decodes. Header damages touch
// word 0; record damages touch record 0, which starts at word 1.
const Damage kDamages[] = {
    {"count of 100", [](auto& b) { SetWord(b, 0, Template9052Header(100)); }},
    {"size that does not fit the count", [](auto& b) { SetWord(b, 0, Word(b, 0) + 4); }},
    {"count of 0 with a size", [](auto& b) { SetWord(b, 0, 2136); }},
    {"neighbour index past the records",
     [](auto& b) { SetWord(b, 1 + kRecordIndexWord, (Word(b, 1 + kRecordIndexWord) & ~0xFFu) | 0xFE); }},
    {"neighbour distance 0 in a used slot", [](auto& b) { SetWord(b, 1 + 1, Word(b, 1 + 1) & ~0x3FFu); }},
    {"line angle of 400", [](auto& b) { SetWord(b, 1 + 1, (Word(b, 1 + 1) & ~(0x1FFu << 10)) | (400u << 10)); }},
    {"records out of direction order",
     [](auto& b) {
         // Record 0 gets 359, the largest direction still in range, and keeps its other bits. The
         // only fault is then that it sorts after the records that follow it.
         const uint32_t first = Word(b, 1);
         SetWord(b, 1, (first & ~0x1FFu) | 359u);
     }},
    {"record direction of 360", [](auto& b) { SetWord(b, 1, (Word(b, 1) & ~0x1FFu) | 360u); }},
    {"direction index entry changed",
     [](auto& b) {
         // With count n, the direction index starts after n times kRecordWords record words, and
         // this picks its entry 200. The XOR flips the lowest bit of both 16-bit halves, so the
         // entry no longer agrees with the records.
         const size_t index = 1 + kRecordWords * CountOf(b) + 200;
         SetWord(b, index, Word(b, index) ^ 0x00010001u);
     }},
    {"direction index pointing past the records",
     [](auto& b) { SetWord(b, 1 + kRecordWords * CountOf(b) + 359, 0xFFFF00FFu); }},
    {"bounding box wider than the records",
     [](auto& b) {
         // The bounding box follows the kIndexDirections index entries. Raising its first word by
         // one makes the box larger than the area the records' positions span.
         const size_t box = 1 + kRecordWords * CountOf(b) + kIndexDirections;
         SetWord(b, box, Word(b, box) + 1);
     }},
    {"bounding box inverted",
     [](auto& b) {
         // Overwrites the second box word with halves that put the box's far edge before its near
         // edge.
         const size_t box = 1 + kRecordWords * CountOf(b) + kIndexDirections + 1;
         SetWord(b, box, 0x01FF0000u);
     }},
    {"ring byte of 200", [](auto& b) { b[(1 + kRecordInnerRingWord) * 4] = 200; }},
};

// A damaged template must give -1, the refusal, both to the decoder and to every export that takes
// a 9052 template, whichever argument it is passed as. The last check pairs the intact 404 list
// with the damaged block.
TEST(ComparisonValidity, DamagedTemplatesAreRefusedWhateverSideTheyAreOn)
{
    const Record& record = Prints::At(0);
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.what);
        std::array<uint8_t, kTemplate9052Size> block;
        // Only the 9052 part is copied, so each damage starts from the same intact template and
        // the shared record stays unchanged for later tests.
        std::copy(record.begin(), record.begin() + kTemplate9052Size, block.begin());
        damage.apply(block);
        MatchTemplate decoded;
        EXPECT_EQ(DecodeTemplate9052(block, decoded), TemplateState::Invalid);
        EXPECT_EQ(CompareFt9052vs9052(block.data(), record.data()), -1);
        EXPECT_EQ(CompareFt9052vs9052(record.data(), block.data()), -1);
        EXPECT_EQ(CompareFt404vs9052(record.data() + kTemplate9052Size, block.data()), -1);
    }
}

// Separates the two failure results. Lists that are too short or all zero give 0, a no-match
// score, while impossible counts and null pointers give -1.
TEST(ComparisonValidity, CountsDecideBetweenRefusalAndNoMatch)
{
    const Record& record = Prints::At(0);
    std::vector<Minutia> eight;
    // Eight well-spread minutiae, one fewer than nine; k = 7 gives row 170, column 215, direction
    // 290.
    for (int k = 0; k < 8; ++k) {
        eight.push_back(Minutia{30 + 20 * k, 40 + 25 * k, 10 + 40 * k});
    }
    const auto short404 = ListOf(eight);
    std::array<uint8_t, kTemplate404Size> hundred{};
    std::copy(record.begin() + kTemplate9052Size, record.end(), hundred.begin());
    // Word 0 of a 404 list is its count. Setting it to 100 keeps the real minutiae behind it, so
    // only the count is impossible.
    SetWord(hundred, 0, 100);
    std::array<uint8_t, kTemplate404Size> huge = hundred;
    // The largest 32-bit count, which must be refused rather than used to size or walk the list.
    SetWord(huge, 0, 0xFFFFFFFFu);
    // All-zero blocks have a count of 0, and the cases expect 0 for them, not the -1 of a damaged
    // template.
    const std::array<uint8_t, kTemplate9052Size> empty9052{};
    const std::array<uint8_t, kTemplate404Size> empty404{};

    // compare takes untyped pointers, matching the exported comparison functions, so one table
    // holds all three.
    struct Case {
        const char* what;
        int (*compare)(const void*, const void*);
        const void* first;
        const void* second;
        int expected;
    };
    // A zero-count or too-short template gives 0, while a count of 100 gives -1 whichever argument
    // carries it.
    const Case cases[] = {
        {"404: fewer than 9 minutiae", CompareFt404vs404, short404.data(), record.data() + kTemplate9052Size, 0},
        {"404: empty list", CompareFt404vs404, empty404.data(), record.data() + kTemplate9052Size, 0},
        {"404: count 100", CompareFt404vs404, hundred.data(), record.data() + kTemplate9052Size, -1},
        {"404: second count 100", CompareFt404vs404, record.data() + kTemplate9052Size, hundred.data(), -1},
        {"404: huge count", CompareFt404vs404, huge.data(), record.data() + kTemplate9052Size, -1},
        {"404 vs 9052: short list", CompareFt404vs9052, short404.data(), record.data(), 0},
        {"404 vs 9052: count 100", CompareFt404vs9052, hundred.data(), record.data(), -1},
        {"404 vs 9052: zero 9052", CompareFt404vs9052, record.data() + kTemplate9052Size, empty9052.data(), 0},
        {"9052: zero header", CompareFt9052vs9052, empty9052.data(), record.data(), 0},
        {"9052: null", CompareFt9052vs9052, nullptr, record.data(), -1},
        {"404: null", CompareFt404vs404, record.data() + kTemplate9052Size, nullptr, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.compare(c.first, c.second), c.expected);
    }
}

// --- The pieces --------------------------------------------------------------------------

// A hand-made minutia with neighbours (distance, line angle, relative direction).
struct Neighbour {
    int16_t distance;
    int16_t angle;
    int16_t relative;
};

// Fills every neighbour slot of minutia i. Listed neighbours go into slots from 0 on, with slot k
// naming neighbour 1 + k; the remaining slots are zeroed and marked kNoNeighbour.
void SetNeighbours(MatchTemplate& t, size_t i, const std::vector<Neighbour>& neighbours)
{
    for (size_t k = 0; k < kNeighbourSlots; ++k) {
        const Neighbour n = k < neighbours.size() ? neighbours[k] : Neighbour{0, 0, 0};
        t.distance[i][k] = n.distance;
        t.lineAngle[i][k] = n.angle;
        t.relativeDirection[i][k] = n.relative;
        t.neighbour[i][k] = k < neighbours.size() ? static_cast<uint8_t>(1 + k) : kNoNeighbour;
    }
}

// One agreeing slot gives -1; with two, the result is the sum of the per-slot scores.
TEST(LocalSimilarity, NeedsAtLeastTwoAgreeingNeighbours)
{
    auto first = std::make_unique<MatchTemplate>();
    auto second = std::make_unique<MatchTemplate>();
    first->count = second->count = 9;
    // After each call, entry k holds the partner found for the first's slot k, or kNoNeighbour.
    std::array<uint8_t, kNeighbourSlots> partner{};
    // One slot in perfect agreement, at the largest distance a neighbour can have.
    SetNeighbours(*first, 0, {{453, 100, 40}, {30, 10, 10}});
    // The second's slot 1 differs in distance, angle and relative direction, so only slot 0
    // agrees.
    SetNeighbours(*second, 0, {{453, 100, 40}, {80, 200, 200}});
    EXPECT_EQ(LocalSimilarity(*first, 0, *second, 0, kCompareParameters, false, partner), -1);
    // The second slot agrees as well: B + 453 128 / 186 + B + 30 128 / 186.
    SetNeighbours(*second, 0, {{453, 100, 40}, {30, 10, 10}});
    // With integer division, 453·128/186 = 311 and 30·128/186 = 20, so the expected sum is 13111 +
    // 12820 = 25931.
    EXPECT_EQ(LocalSimilarity(*first, 0, *second, 0, kCompareParameters, false, partner),
              12800 + 453 * 128 / 186 + 12800 + 30 * 128 / 186);
    // A value of 1 is the second's slot 0, whose neighbour entry SetNeighbours set to 1. The
    // first's slot 2 is empty and stays unpaired.
    EXPECT_EQ(partner[0], 1);
    EXPECT_EQ(partner[1], 2);
    EXPECT_EQ(partner[2], kNoNeighbour);
}

TEST(LocalSimilarity, ANeighbourClaimedTwiceStaysWithTheBetterClaim)
{
    auto first = std::make_unique<MatchTemplate>();
    auto second = std::make_unique<MatchTemplate>();
    first->count = second->count = 9;
    std::array<uint8_t, kNeighbourSlots> partner{};
    // Slots 0 and 1 of the first both find their best in slot 0 of the second; slot 1 is
    // the closer match, so slot 0 loses its score and the pair, left with slot 1 and 2,
    // still passes.
    SetNeighbours(*first, 0, {{50, 100, 40}, {50, 102, 40}, {60, 200, 90}});
    SetNeighbours(*second, 0, {{50, 102, 40}, {60, 200, 90}});
    const int32_t sum = LocalSimilarity(*first, 0, *second, 0, kCompareParameters, false, partner);
    const int32_t perfect50 = 12800 + 50 * 128 / 186;
    const int32_t perfect60 = 12800 + 60 * 128 / 186;
    // Traced: 50·128/186 = 34 and 60·128/186 = 41, so the sum is 12834 + 12841 = 25675.
    EXPECT_EQ(sum, perfect50 + perfect60);
    EXPECT_EQ(partner[0], kNoNeighbour);
    EXPECT_EQ(partner[1], 1);
    EXPECT_EQ(partner[2], 2);
}

// With the ring gates on, a pair whose ring bytes differ too much is refused even when the
// neighbours agree perfectly.
TEST(LocalSimilarity, RingGatesRefuseRingsThatDisagree)
{
    auto first = std::make_unique<MatchTemplate>();
    auto second = std::make_unique<MatchTemplate>();
    first->count = second->count = 9;
    SetNeighbours(*first, 0, {{50, 100, 40}, {60, 200, 90}});
    SetNeighbours(*second, 0, {{50, 100, 40}, {60, 200, 90}});
    std::array<uint8_t, kNeighbourSlots> partner{};
    struct Case {
        uint8_t inner;
        uint8_t outer;
        bool passes;
    };
    // Ring bytes of the first are all 30; the second's differ by these.
    for (const Case c : {Case{18, 14, true}, Case{19, 0, false}, Case{0, 15, false}, Case{0, 0, true}}) {
        // Rings are refilled for every case, so no case inherits the previous case's values.
        first->innerRing[0].fill(30);
        first->outerRing[0].fill(30);
        second->innerRing[0].fill(static_cast<uint8_t>(30 + c.inner));
        second->outerRing[0].fill(static_cast<uint8_t>(30 + c.outer));
        // The true argument turns the ring gates on. Only the sign of the result is checked.
        EXPECT_EQ(LocalSimilarity(*first, 0, *second, 0, kCompareParameters, true, partner) >= 0, c.passes)
            << int{c.inner} << " " << int{c.outer};
    }
}

// The vector forms of neighbour scoring and ring difference must give exactly the same results as
// the portable forms, including which slot wins a tie.
TEST(LocalSimilarity, VectorAndPortableFormsAgree)
{
    // A fixed seed, so the round number printed by a failure reproduces the same data.
    std::mt19937 random(7);
    auto first = std::make_unique<MatchTemplate>();
    auto second = std::make_unique<MatchTemplate>();
    for (int round = 0; round < 2000; ++round) {
        // Neighbourhoods close to each other, so that many slots pass and ties happen.
        for (size_t k = 0; k < kNeighbourSlots; ++k) {
            // A draw of 0 empties the first's slot and a draw of 1 empties the second's (distance
            // 0); the other four draws leave both slots used.
            const int empty = static_cast<int>(random() % 6);
            first->distance[0][k] = empty == 0 ? 0 : static_cast<int16_t>(1 + random() % 120);
            first->lineAngle[0][k] = static_cast<int16_t>(random() % 360);
            first->relativeDirection[0][k] = static_cast<int16_t>(random() % 360);
            // Each slot of the second copies a randomly chosen slot of the first. Several slots
            // can aim at the same one, creating the ties that the claim rule must settle.
            const size_t from = random() % kNeighbourSlots;
            second->distance[0][k] = empty == 1 ? 0 : static_cast<int16_t>(first->distance[0][from] + random() % 9);
            // Adding 350 plus 0 to 20, modulo 360, moves the angle by -10 to +10 degrees and keeps
            // it in 0..359. For example, 5 with a draw of 3 becomes 358.
            second->lineAngle[0][k] = static_cast<int16_t>((first->lineAngle[0][from] + 350 + random() % 21) % 360);
            second->relativeDirection[0][k] =
                static_cast<int16_t>((first->relativeDirection[0][from] + 350 + random() % 21) % 360);
            second->neighbour[0][k] = static_cast<uint8_t>(k);
        }
        for (size_t k = 0; k < kRingBytes; ++k) {
            first->innerRing[0][k] = static_cast<uint8_t>(random() % 181);
            // About one byte in four of the second's ring is 0, mixing empty and filled bytes.
            second->innerRing[0][k] = static_cast<uint8_t>(random() % 4 == 0 ? 0 : random() % 181);
        }
        std::array<int32_t, kNeighbourSlots> keptVector, keptPortable;
        std::array<int8_t, kNeighbourSlots> slotVector, slotPortable;
        const int32_t vector = BestNeighbourScores(*first, 0, *second, 0, kCompareParameters, keptVector, slotVector);
        const int32_t portable =
            BestNeighbourScoresPortable(*first, 0, *second, 0, kCompareParameters, keptPortable, slotPortable);
        ASSERT_EQ(vector, portable) << "round " << round;
        ASSERT_EQ(keptVector, keptPortable) << "round " << round;
        ASSERT_EQ(slotVector, slotPortable) << "round " << round;
        ASSERT_EQ(RingDifference(first->innerRing[0], second->innerRing[0]),
                  RingDifferencePortable(first->innerRing[0], second->innerRing[0]))
            << "round " << round;
    }
}

TEST(GlobalCorrection, FormulasOfTheTolerancesAndTheDensity)
{
    // (((s1 s2 c3) >> 21) + ((s2 c2) >> 7) + ((s1 c1) >> 7) + (c0 << 7)) >> 7
    EXPECT_EQ(RotationTolerance(2000, 500, kCompareParameters.FirstRotationCheck()), (0 + 74 + 156 + 1152) >> 7);
    // The terms sum to 1673, so the tolerance is 13.
    EXPECT_EQ(RotationTolerance(3000, 1000, kCompareParameters.SecondRotationCheck()), (0 + 273 + 632 + 768) >> 7);
    // With both inputs zero, only c0 survives: (6 << 7) >> 7 = 6. This shows the first brace value
    // is c0.
    EXPECT_EQ(RotationTolerance(0, 0, {6, 27, 35, 100}), 6);
    // 65535·65535 does not fit in 32 signed bits. The expected 15 (2047 >> 7) holds only if the
    // product is formed in 64 bits.
    EXPECT_EQ(RotationTolerance(65535, 65535, {0, 0, 0, 1}), static_cast<int32_t>((65535LL * 65535 >> 21) >> 7));

    // Density: 1040 square pixels a minutia is neutral; sparse prints gain, dense ones lose.
    auto a = std::make_unique<MatchTemplate>();
    auto b = std::make_unique<MatchTemplate>();
    struct Case {
        // For ten minutiae in a box of side s, the area per minutia is s²/10 square pixels, so a
        // side of 102 gives 1040.4.
        int32_t side;  // of a square box of 10 minutiae on both templates
        int32_t expected;
    };
    // Traced: side 102 gives 0.16, truncated to 0, so 3000. Side 200 gives 4000 square pixels:
    // 3000·4000/1040 − 3000 = 8538, times 18/128 is 1200, so 4200. Side 50 gives 2679.
    for (const Case c : {Case{102, 3000 + static_cast<int32_t>((3000.0 * 1040.4 / 1040 - 3000) * 18 / 128)},
                         Case{200, static_cast<int32_t>(3000 + (3000.0 * 4000 / 1040 - 3000) * 18 / 128)},
                         Case{50, static_cast<int32_t>(3000 + (3000.0 * 250 / 1040 - 3000) * 18 / 128)}}) {
        // Both templates get the same box and count, so the expected value does not depend on how
        // the two are combined.
        for (MatchTemplate* t : {a.get(), b.get()}) {
            t->count = 10;
            t->minRow = t->minColumn = 0;
            t->maxRow = t->maxColumn = c.side;
        }
        EXPECT_EQ(CorrectForDensity(3000, *a, *b, kCompareParameters), c.expected) << c.side;
    }
}

// AlignedSpread averages, weighted by each pair's third field, how far each first-template point
// lies from its partner after alignment.
TEST(GlobalCorrection, SpreadIsTheWeightedMeanDistanceOfThePairsFromTheirPartners)
{
    auto a = std::make_unique<MatchTemplate>();
    auto b = std::make_unique<MatchTemplate>();
    a->count = b->count = 4;
    // Four points on the corners of a square with 100-pixel sides, identical on both templates
    // except b's fourth.
    const int16_t rows[4] = {50, 50, 150, 150};
    const int16_t columns[4] = {50, 150, 50, 150};
    for (size_t k = 0; k < 4; ++k) {
        a->row[k] = b->row[k] = rows[k];
        a->column[k] = b->column[k] = columns[k];
    }
    // Moving b's fourth point 8 rows gives that pair a distance of 8 and the others 0.
    b->row[3] = 158;  // one partner 8 pixels off
    const Alignment identity;
    struct Case {
        const char* what;
        std::vector<WeightedPair> pairs;
        double spread;
    };
    // Traced: 8·100/400 = 2 and 8·300/600 = 4. a's point 0 (50, 50) and b's point 3 (158, 150) are
    // 108 rows and 100 columns apart. With no pairs the result is 0.
    const Case cases[] = {
        {"pairs on their partners", {{0, 0, 100}, {1, 1, 100}, {2, 2, 100}}, 0.0},
        {"one of four equal pairs 8 pixels off", {{0, 0, 100}, {1, 1, 100}, {2, 2, 100}, {3, 3, 100}}, 2.0},
        {"the off pair weighs as much as the other three", {{0, 0, 100}, {1, 1, 100}, {2, 2, 100}, {3, 3, 300}}, 4.0},
        {"a pair crossed over the print", {{0, 3, 100}}, std::hypot(108.0, 100.0)},
        {"no pairs", {}, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(AlignedSpread(*a, *b, identity, c.pairs), c.spread, 1e-9) << c.what;
    }
    // The second-cluster check is the same measure against a limit.
    EXPECT_TRUE(LiesAsAligned(*a, *b, identity, cases[1].pairs, 2.5));
    EXPECT_FALSE(LiesAsAligned(*a, *b, identity, cases[1].pairs, 2.0));
}

// --- Scores of real templates -------------------------------------------------------------

TEST(Comparisons, ATemplateAgainstItselfStopsAtTheFinalScore)
{
    // The scratch that the score calls leave their outcome in; every comparison below reuses it.
    MatchScratch& scratch = ThreadMatchScratch();
    for (const size_t k : {size_t{0}, size_t{3}}) {
        const Record& record = Prints::At(k);
        // The template must hold at least 9 minutiae, or the comparison would stop at the too-few
        // case instead of scoring.
        ASSERT_GE(Word(record, 0) >> 16, 9u);
        EXPECT_GE(Score9052vs9052(Of9052(record), Of9052(record), scratch), 6000);
        EXPECT_GE(scratch.outcome.matched, 2);
        // Packed puts the score in the high 16 bits and the matched count in the low 16.
        EXPECT_EQ(scratch.outcome.Packed(),
                  static_cast<uint32_t>(scratch.outcome.score) << 16 | static_cast<uint32_t>(scratch.outcome.matched));
        EXPECT_GE(Score404vs9052(Of404(record), Of9052(record), Tables().angles, scratch), 6000);
        EXPECT_GE(Score404vs404(Of404(record), Of404(record), Tables().angles, scratch), 6000);
    }
}

// Over all 15 pairs of the six prints, each scored as 9052 and as 404, the weakest genuine score
// must beat the strongest impostor score.
TEST(Comparisons, GenuinePairsScoreAboveImpostorPairs)
{
    MatchScratch& scratch = ThreadMatchScratch();
    // The extremes start at the highest 16-bit score and at 0, so the first real scores replace
    // them.
    int32_t lowestGenuine = 65535;
    int32_t highestImpostor = 0;
    for (size_t a = 0; a < Prints::kCount; ++a) {
        for (size_t b = a + 1; b < Prints::kCount; ++b) {
            for (const int32_t score :
                 {Score9052vs9052(Of9052(Prints::At(a)), Of9052(Prints::At(b)), scratch),
                  Score404vs404(Of404(Prints::At(a)), Of404(Prints::At(b)), Tables().angles, scratch)}) {
                // Only pairs (0,1), (2,3) and (4,5) share a finger, giving 6 genuine scores
                // against 24 impostor scores.
                if (Prints::Finger(a) == Prints::Finger(b)) {
                    lowestGenuine = std::min(lowestGenuine, score);
                } else {
                    highestImpostor = std::max(highestImpostor, score);
                }
            }
        }
    }
    EXPECT_GT(lowestGenuine, highestImpostor);
    EXPECT_GE(lowestGenuine, 2989);
    // 2805 is also the level-4 threshold checked in the security-level test.
    EXPECT_LT(highestImpostor, 2805);
}

// A score must not depend on what an earlier comparison left in the reused scratch.
TEST(Comparisons, ScoresDoNotDependOnWhatWasComparedBefore)
{
    MatchScratch& scratch = ThreadMatchScratch();
    // An impostor pair, which goes down the whole ladder, before and after a genuine one.
    const int32_t first = Score9052vs9052(Of9052(Prints::At(0)), Of9052(Prints::At(2)), scratch);
    // A genuine pair of finger 1. Its result is discarded; it only leaves different state in the
    // scratch.
    Score9052vs9052(Of9052(Prints::At(1)), Of9052(Prints::At(0)), scratch);
    EXPECT_EQ(Score9052vs9052(Of9052(Prints::At(0)), Of9052(Prints::At(2)), scratch), first);
    // A fresh scratch gives the same.
    auto fresh = std::make_unique<MatchScratch>();
    EXPECT_EQ(Score9052vs9052(Of9052(Prints::At(0)), Of9052(Prints::At(2)), *fresh), first);
}

TEST(Comparisons, TheSecondTemplatesAlignmentIsReturned)
{
    // A list and the same list turned by 20 degrees counter-clockwise on screen and moved.
    std::vector<Minutia> original;
    std::vector<Minutia> turned;
    const double angle = 20.0 * 3.14159265358979 / 180.0;
    for (int k = 0; k < 30; ++k) {
        // The 30 rows are distinct because 37 shares no factor with 100, so no two positions
        // coincide. For example, k = 1 gives (137, 153, 72).
        const Minutia m{100 + (k * 37) % 100, 100 + (k * 53) % 110, 1 + (k * 71) % 359};
        original.push_back(m);
        // A rotation by +20 degrees about the origin, then a shift of 60 rows and -20 columns,
        // with each coordinate rounded to a whole pixel.
        const double r = m.row * std::cos(angle) - m.column * std::sin(angle);
        const double c = m.row * std::sin(angle) + m.column * std::cos(angle);
        turned.push_back(Minutia{static_cast<int32_t>(std::lround(r)) + 60, static_cast<int32_t>(std::lround(c)) - 20,
                                 (m.direction + 20) % 360});
    }
    std::array<uint8_t, kTemplate9052Size> blockA, blockB;
    // Both lists pass nullptr as the second argument, the same way the conversion test builds its
    // withoutRings template.
    BuildTemplate9052(ListOf(original), nullptr, Tables().angles, blockA);
    BuildTemplate9052(ListOf(turned), nullptr, Tables().angles, blockB);
    auto first = std::make_unique<MatchTemplate>();
    auto second = std::make_unique<MatchTemplate>();
    ASSERT_EQ(DecodeTemplate9052(blockA, *first), TemplateState::Valid);
    ASSERT_EQ(DecodeTemplate9052(blockB, *second), TemplateState::Valid);
    // Growth without the early stop, so that the alignment is computed.
    const MatchOutcome& outcome =
        MatchTemplates(*first, *second, kEnrollParameters, RingGates::Off, ThreadMatchScratch());
    ASSERT_TRUE(outcome.aligned) << outcome.score << " " << outcome.matched;
    EXPECT_GE(outcome.matched, 25);
    // The second maps onto the first by r1 = r2 cos - c2 sin + tr, c1 = r2 sin + c2 cos + tc,
    // here a turn of -20 degrees; every pair lands on its partner.
    const Alignment& a = outcome.alignment;
    // The second is mapped back onto the first, so the recovered turn is -20 degrees; 0.02 leaves
    // room for pixel rounding.
    EXPECT_NEAR(a.cosine, std::cos(-angle), 0.02);
    EXPECT_NEAR(a.sine, std::sin(-angle), 0.02);
    for (size_t i = 0; i < static_cast<size_t>(first->count); ++i) {
        const auto partner = outcome.firstPartner[i];
        // firstPartner holds a 1-based index into the second, so 0 or less means minutia i of the
        // first was not paired.
        if (partner <= 0) {
            continue;
        }
        const auto j = static_cast<size_t>(partner - 1);
        // Applies the alignment to the partner and requires it to land within 2 pixels of the
        // first's point on each axis.
        EXPECT_NEAR(second->row[j] * a.cosine - second->column[j] * a.sine + a.rowShift, first->row[i], 2.0);
        EXPECT_NEAR(second->row[j] * a.sine + second->column[j] * a.cosine + a.columnShift, first->column[i], 2.0);
    }
    // One rigid placement: the pairs lie within the rounding of the turned positions.
    EXPECT_LT(OutcomeSpread(*first, *second, outcome), 1.5);
}

TEST(Comparisons, SecurityLevelsSetTheThresholdOfTheExports)
{
    // Static because the library keeps using the device after the test returns.
    static testing::ScriptedDevice devices;  // the library keeps it after the test
    ResetLibrary(devices);
    AlgoInit();
    // Every threshold of the 9052 table, held against a score on each side of it.
    for (const auto& [level, threshold] : std::vector<std::pair<short, int32_t>>{{4, 2805}, {5, 3008}, {7, 4150}}) {
        ASSERT_EQ(PutSecurityLevel9052vs9052(level), level);
        const int32_t set = Library().levels.with9052.threshold;
        EXPECT_EQ(set, threshold);
        EXPECT_EQ(ApplyThreshold(threshold - 1, set), 0);
        EXPECT_EQ(ApplyThreshold(threshold, set), threshold);
        EXPECT_EQ(ApplyThreshold(-1, set), -1);
    }
    ASSERT_EQ(PutSecurityLevel9052vs9052(5), 5);
    // At level 5 the threshold is 3008, so 2900 is cut to 0 and 3100 is kept.
    EXPECT_EQ(ApplyThreshold(2900, Library().levels.with9052.threshold), 0);
    EXPECT_EQ(ApplyThreshold(3100, Library().levels.with9052.threshold), 3100);

    // Through the exports: a genuine pair passes at level 1 and every comparison of a
    // template with itself passes even at level 7; an impostor pair gives 0.
    const Record& a = Prints::At(0);
    const Record& b = Prints::At(1);
    const Record& other = Prints::At(2);
    ASSERT_EQ(PutSecurityLevel9052vs9052(1), 1);
    ASSERT_EQ(PutSecurityLevel404vs404(1), 1);
    EXPECT_GE(CompareFt9052vs9052(a.data(), b.data()), 1668);
    EXPECT_GE(CompareFt404vs404(a.data() + kTemplate9052Size, b.data() + kTemplate9052Size), 1774);
    ASSERT_EQ(PutSecurityLevel9052vs9052(7), 7);
    ASSERT_EQ(PutSecurityLevel404vs9052(7), 7);
    EXPECT_GE(CompareFt9052vs9052(a.data(), a.data()), 6000);
    EXPECT_GE(CompareFt404vs9052(a.data() + kTemplate9052Size, a.data()), 6000);
    // Prints 0 and 2 are both valid, so this impostor pair gives 0, not the refusal -1.
    EXPECT_EQ(CompareFt9052vs9052(a.data(), other.data()), 0);
    AlgoInit();
}

TEST(TemplateConversion, ATemplateGivesBackTheListItWasBuiltFrom)
{
    const Record& record = Prints::At(0);
    std::array<uint8_t, kTemplate404Size> list;
    ASSERT_TRUE(MinutiaListOfTemplate(Of9052(record), list));
    // The same minutiae, in the template's direction order.
    std::vector<uint32_t> original;
    std::vector<uint32_t> converted;
    // The word just past the 9052 template is the 404 list's count.
    const uint32_t n = Word(record, kTemplate9052Size / 4);
    ASSERT_EQ(Word(list, 0), n);
    // Words 1 to n are the minutiae. Both sides are sorted because the conversion returns them in
    // the template's direction order, not the list's order.
    for (uint32_t k = 1; k <= n; ++k) {
        original.push_back(Word(Of404(record), k));
        converted.push_back(Word(list, k));
    }
    std::sort(original.begin(), original.end());
    std::sort(converted.begin(), converted.end());
    EXPECT_EQ(original, converted);
    // Built again, the list gives the same template.
    std::array<uint8_t, kTemplate9052Size> rebuilt;
    // Rebuilding from the converted list must give the same bytes as building from the record's
    // own list, both with nullptr.
    BuildTemplate9052(list, nullptr, Tables().angles, rebuilt);
    std::array<uint8_t, kTemplate9052Size> withoutRings;
    BuildTemplate9052(Of404(record), nullptr, Tables().angles, withoutRings);
    EXPECT_EQ(rebuilt, withoutRings);

    std::array<uint8_t, kTemplate9052Size> damaged;
    std::copy(record.begin(), record.begin() + kTemplate9052Size, damaged.begin());
    // A count of 100 makes the template invalid, so the conversion must refuse it.
    SetWord(damaged, 0, Template9052Header(100));
    list.fill(0xAB);
    EXPECT_FALSE(MinutiaListOfTemplate(damaged, list));
    // On refusal the output is left as it was; only its first byte is checked.
    EXPECT_EQ(list[0], 0xAB);
}

}  // namespace
}  // namespace kestrix
