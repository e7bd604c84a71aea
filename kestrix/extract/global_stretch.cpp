#include <algorithm>
#include <array>

#include "extract/stages.h"

namespace kestrix {
namespace {

// About the darkest 29 % and the brightest 5 % of the 101376 pixels are clipped.
constexpr int32_t kDarkCount = 29703;
constexpr int32_t kBrightCount = 5068;

}  // namespace

void StretchGlobally(WorkImage work)
{
    std::array<int32_t, 256> histogram{};
    for (int r = kWorkFirstRow; r <= kWorkLastRow; ++r) {
        const uint8_t* row = work.Row(r);
        for (int c = kWorkFirstColumn; c <= kWorkLastColumn; ++c) {
            ++histogram[row[c]];
        }
    }
    // low: one above the level where the count from black reaches kDarkCount (256 when it
    // never does); high: the level from which up the count reaches kBrightCount, never
    // below low.
    int low = 256;
    for (int level = 0, count = 0; level < 256; ++level) {
        count += histogram[static_cast<size_t>(level)];
        if (count >= kDarkCount) {
            low = level + 1;
            break;
        }
    }
    int high = 255;
    for (int count = 0; high > low; --high) {
        count += histogram[static_cast<size_t>(high)];
        if (count >= kBrightCount) {
            break;
        }
    }
    high = std::max(high, low);

    std::array<uint8_t, 256> map{};
    const double scale = high > low ? 255.0 / (high - low) : 0.0;
    for (int v = 0; v < 256; ++v) {
        map[static_cast<size_t>(v)] = v <= low    ? 0
                                      : v >= high ? 255
                                                  : static_cast<uint8_t>(static_cast<int>((v - low) * scale));
    }
    for (int r = kWorkFirstRow; r <= kWorkLastRow; ++r) {
        uint8_t* row = work.Row(r);
        for (int c = kWorkFirstColumn; c <= kWorkLastColumn; ++c) {
            row[c] = map[row[c]];
        }
    }
}

}  // namespace kestrix
