// How the first five bytes of a reply are taken from the line: as they come (the cable
// network), or synchronised on DLE STX with what comes before dropped (the radio link).

#include "link/header_start.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "support/scripted_line.h"

namespace seriallink {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedLine;

const std::vector<uint8_t> kStart{0x10, 0x02, 0x00, 0x01, 0x00, 0x05};  // and the source's low byte

std::vector<uint8_t> Before(std::vector<uint8_t> lead, const std::vector<uint8_t>& rest = kStart)
{
    lead.insert(lead.end(), rest.begin(), rest.end());
    return lead;
}

struct Taken {
    std::optional<std::array<uint8_t, kHeaderStartSize>> bytes;  // empty when none was found
    size_t left = 0;
};

Taken Take(HeaderStartReader reader, const std::vector<uint8_t>& line)
{
    ScriptedLine scripted(line);
    std::array<uint8_t, kHeaderStartSize> bytes{};
    Taken taken;
    if (reader(scripted, bytes, 3ms)) {
        taken.bytes = bytes;
    }
    taken.left = scripted.Left();
    for (const auto timeout : scripted.timeouts) {
        EXPECT_EQ(timeout, 3ms) << "every read waits the time-out given";
    }
    return taken;
}

constexpr std::array<uint8_t, kHeaderStartSize> kFound{0x10, 0x02, 0x00, 0x01, 0x00};

TEST(HeaderStart, AsItComesTakesTheFirstFiveBytesWhateverTheyAre)
{
    const Taken noise = Take(&ReadHeaderStartAsItComes, {0x55, 0x55, 0x10, 0x02, 0x00, 0x01});
    ASSERT_TRUE(noise.bytes);
    EXPECT_EQ(*noise.bytes, (std::array<uint8_t, 5>{0x55, 0x55, 0x10, 0x02, 0x00}));
    EXPECT_FALSE(Take(&ReadHeaderStartAsItComes, {0x10, 0x02, 0x00, 0x01}).bytes) << "four bytes, then silence";
}

struct SyncCase {
    const char* name;
    std::vector<uint8_t> line;
    bool found;
    size_t left;  // bytes not read
};

TEST(HeaderStart, FromDleStxDropsWhatComesBeforeTheFrameStart)
{
    const std::vector<uint8_t> preamble{0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0xFF, 0xFF, 0x01};
    const std::vector<uint8_t> endless(kMostBytesDroppedBeforeAStart + 1, 0x55);
    const std::vector<uint8_t> most(kMostBytesDroppedBeforeAStart, 0x55);
    const SyncCase cases[] = {
        {"the start at once", kStart, true, 1},
        {"after the preamble", Before(preamble), true, 1},
        {"a lone DLE before DLE STX", Before({0x10}), true, 1},
        {"DLE then a byte other than STX: that byte dropped", Before({}, {0x10, 0x41, 0x02, 0x00, 0x01, 0x00}), true,
         0},
        {"DLE DLE DLE STX", Before({0x10, 0x10}), true, 1},
        {"STX without DLE before it", Before({0x02, 0x00, 0x01}), true, 1},
        {"as many dropped as allowed", Before(most), true, 1},
        {"one more dropped than allowed: silent", Before(endless), false, kStart.size()},
        {"DLE STX, then silence", {0x10, 0x02, 0x00}, false, 0},
        {"noise, then silence", {0x55, 0x33, 0x41}, false, 0},
        {"nothing at all", {}, false, 0},
    };
    for (const SyncCase& c : cases) {
        const Taken taken = Take(&ReadHeaderStartFromDleStx, c.line);
        EXPECT_EQ(taken.bytes.has_value(), c.found) << c.name;
        if (c.found && taken.bytes) {
            EXPECT_EQ(*taken.bytes, kFound) << c.name;
        }
        EXPECT_EQ(taken.left, c.left) << c.name;
    }
}

}  // namespace
}  // namespace seriallink
