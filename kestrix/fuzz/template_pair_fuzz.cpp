// Pairs of arbitrary templates through the comparisons, as an application's storage may
// hand them back: whatever the bytes, a comparison reads only its two templates and gives
// -1 or a score of 0..65535. Two ways of making the pair from the fuzzer's bytes:
//
//   byte 0 even  the two 9052 blocks are the bytes as they come (zero-padded);
//   byte 0 odd   two 404 lists (counts brought into 9..99) are built into templates, then
//                the rest of the bytes patch them, three bytes a patch (a 16-bit offset
//                into the two blocks, a value), so that most pairs are nearly valid.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/algorithm_tables.h"
#include "core/template_words.h"
#include "extract/template_builder.h"
#include "match/comparisons.h"
#include "match/match_parameters.h"
#include "match/match_scratch.h"
#include "match/template_conversion.h"

namespace {

using namespace kestrix;

void Check(int32_t result, const char* what)
{
    if (result < -1 || result > kLargestScore) {
        std::fprintf(stderr, "%s gave %d\n", what, result);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const AlgorithmTables tables = [] {
        AlgorithmTables built;
        BuildAlgorithmTables(built);
        return built;
    }();
    if (size == 0) {
        return 0;
    }
    MatchScratch& scratch = ThreadMatchScratch();
    std::array<std::array<uint8_t, kTemplate9052Size>, 2> blocks{};
    std::array<std::array<uint8_t, kTemplate404Size>, 2> lists{};
    const uint8_t* rest = data + 1;
    size_t left = size - 1;
    if ((data[0] & 1) == 0) {
        for (auto& block : blocks) {
            const size_t taken = std::min(left, block.size());
            std::memcpy(block.data(), rest, taken);
            rest += taken;
            left -= taken;
        }
        for (auto& list : lists) {
            std::copy(blocks[0].begin(), blocks[0].begin() + kTemplate404Size, list.begin());
        }
    } else {
        for (size_t k = 0; k < 2; ++k) {
            const size_t taken = std::min(left, kTemplate404Size);
            std::memcpy(lists[k].data(), rest, taken);
            rest += taken;
            left -= taken;
            SetWord(lists[k], 0, 9 + Word(lists[k], 0) % 91);
            BuildTemplate9052(lists[k], nullptr, tables.angles, blocks[k]);
        }
        for (; left >= 3; rest += 3, left -= 3) {
            const size_t offset =
                (static_cast<size_t>(rest[0]) | static_cast<size_t>(rest[1]) << 8) % (2 * kTemplate9052Size);
            blocks[offset / kTemplate9052Size][offset % kTemplate9052Size] = rest[2];
        }
    }

    Check(Score9052vs9052(blocks[0], blocks[1], scratch), "9052 vs 9052");
    Check(Score9052vs9052(blocks[1], blocks[0], scratch), "9052 vs 9052, turned round");
    Check(Score404vs9052(lists[0], blocks[1], tables.angles, scratch), "404 vs 9052");
    Check(Score404vs404(lists[0], lists[1], tables.angles, scratch), "404 vs 404");

    // Enrollment's scoring of the same pair, when both are valid.
    MatchTemplate& first = scratch.first;
    MatchTemplate& second = scratch.second;
    if (DecodeTemplate9052(blocks[0], first) == TemplateState::Valid &&
        DecodeTemplate9052(blocks[1], second) == TemplateState::Valid) {
        Check(MatchTemplates(first, second, kEnrollParameters, RingGates::On, scratch).score, "enrollment scoring");
    }
    std::array<uint8_t, kTemplate404Size> list{};
    if (MinutiaListOfTemplate(blocks[0], list) && Word(list, 0) >= static_cast<uint32_t>(kMaxTemplateMinutiae)) {
        std::fprintf(stderr, "a valid template gave a list of %u\n", Word(list, 0));
        std::abort();
    }
    return 0;
}
