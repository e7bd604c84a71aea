// Arbitrary 404 templates into the template builder, as matching will give it the
// templates its callers pass: whatever the count and the packed fields, it writes only
// its 9052 bytes, and for a count of 9..100 a template consistent with the list; for any
// other count all zeros.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/algorithm_tables.h"
#include "core/template_words.h"
#include "extract/template_builder.h"
#include "testing/record_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const kestrix::AlgorithmTables tables = [] {
        kestrix::AlgorithmTables built;
        kestrix::BuildAlgorithmTables(built);
        return built;
    }();
    std::array<uint8_t, kestrix::kTemplate404Size> list{};
    std::memcpy(list.data(), data, std::min(size, list.size()));
    // The count mostly in range, so that the builder gets to work.
    if (size > 0 && data[0] < 0xF0) {
        kestrix::SetWord(list, 0, 9 + kestrix::Word(list, 0) % 92);
    }
    std::array<uint8_t, kestrix::kTemplate9052Size> block;
    block.fill(0xEE);
    kestrix::BuildTemplate9052(list, nullptr, tables.angles, block);
    const uint32_t n = kestrix::Word(list, 0);
    if (n < 9 || n > 100) {
        if (!std::all_of(block.begin(), block.end(), [](uint8_t b) { return b == 0; })) {
            std::fprintf(stderr, "count %u: the block is not all zero\n", n);
            std::abort();
        }
        return 0;
    }
    const std::string problem = kestrix::testing::CheckTemplate9052(block, list);
    if (!problem.empty()) {
        std::fprintf(stderr, "count %u: %s\n", n, problem.c_str());
        std::abort();
    }
    return 0;
}
