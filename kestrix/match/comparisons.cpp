/*
 * Turns each side into a decoded MatchTemplate held in the caller's MatchScratch, then scores the
 * pair. 404 lists are first rebuilt as 9052 templates in the scratch's conversion buffers and
 * decoded like any 9052 template, so both kinds meet the same validity rules. Decoding must come
 * before Score, which reads scratch.first and scratch.second.
 */
#include "match/comparisons.h"

#include <array>

#include "core/template_words.h"
#include "extract/template_builder.h"
#include "match/match_scratch.h"
#include "match/match_template.h"

namespace kestrix {
namespace {

// The 9052 template of a 404 list, decoded: invalid for a count of 100 or more; a count
// under 9 builds an empty template.
TemplateState Convert(Template404Bytes list, const AngleScale& angles, std::array<uint8_t, kTemplate9052Size>& block,
                      MatchTemplate& out)
{
    // Word 0 holds the count; an oversized count is refused before the builder sees it.
    if (Word(list, 0) >= static_cast<uint32_t>(kMaxTemplateMinutiae)) {
        return TemplateState::Invalid;
    }
    BuildTemplate9052(list, nullptr, angles, block);
    return DecodeTemplate9052(block, out);
}

int32_t Score(TemplateState first, TemplateState second, RingGates gates, MatchScratch& scratch)
{
    // Invalid is checked before Empty, so a refused side gives kInvalidTemplate even when the
    // other side is empty.
    if (first == TemplateState::Invalid || second == TemplateState::Invalid) {
        return kInvalidTemplate;
    }
    if (first == TemplateState::Empty || second == TemplateState::Empty) {
        return 0;
    }
    return MatchTemplates(scratch.first, scratch.second, kCompareParameters, gates, scratch).score;
}

}  // namespace

int32_t Score9052vs9052(Template9052Bytes first, Template9052Bytes second, MatchScratch& scratch)
{
    const TemplateState a = DecodeTemplate9052(first, scratch.first);
    const TemplateState b = DecodeTemplate9052(second, scratch.second);
    // Ring gates are on only when both sides are native 9052 templates; any side converted from a
    // 404 list turns them off.
    return Score(a, b, RingGates::On, scratch);
}

int32_t Score404vs9052(Template404Bytes first, Template9052Bytes second, const AngleScale& angles,
                       MatchScratch& scratch)
{
    const TemplateState a = Convert(first, angles, scratch.convertedFirst, scratch.first);
    const TemplateState b = DecodeTemplate9052(second, scratch.second);
    return Score(a, b, RingGates::Off, scratch);
}

int32_t Score404vs404(Template404Bytes first, Template404Bytes second, const AngleScale& angles, MatchScratch& scratch)
{
    const TemplateState a = Convert(first, angles, scratch.convertedFirst, scratch.first);
    const TemplateState b = Convert(second, angles, scratch.convertedSecond, scratch.second);
    return Score(a, b, RingGates::Off, scratch);
}

}  // namespace kestrix
