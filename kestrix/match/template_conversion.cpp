#include "match/template_conversion.h"

#include <algorithm>
#include <memory>

#include "core/minutia.h"
#include "core/template_words.h"
#include "match/match_template.h"

namespace kestrix {

bool MinutiaListOfTemplate(std::span<const uint8_t, kTemplate9052Size> block, std::span<uint8_t, kTemplate404Size> list)
{
    const auto decoded = std::make_unique<MatchTemplate>();
    const TemplateState state = DecodeTemplate9052(block, *decoded);
    if (state == TemplateState::Invalid) {
        return false;
    }
    std::fill(list.begin(), list.end(), uint8_t{0});
    SetWord(list, 0, static_cast<uint32_t>(decoded->count));
    for (size_t i = 0; i < static_cast<size_t>(decoded->count); ++i) {
        const Minutia m{decoded->row[i], decoded->column[i], (360 - decoded->d[i]) % 360};
        SetWord(list, 1 + i, PackListEntry(m));
    }
    return true;
}

}  // namespace kestrix
