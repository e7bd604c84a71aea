#include "testing/minutia_lists.h"

#include "core/template_words.h"

namespace kestrix::testing {

std::array<uint8_t, kTemplate404Size> ListOf(const std::vector<Minutia>& minutiae)
{
    std::array<uint8_t, kTemplate404Size> list{};
    SetWord(list, 0, static_cast<uint32_t>(minutiae.size()));
    for (size_t k = 0; k < minutiae.size() && k < kTemplate404Words - 1; ++k) {
        SetWord(list, 1 + k, PackListEntry(minutiae[k]));
    }
    return list;
}

}  // namespace kestrix::testing
