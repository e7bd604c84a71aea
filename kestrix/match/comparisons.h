// The three comparisons the library exports, before the security level is applied: the
// validity rules of their templates, the conversion of 404 lists through the template
// builder, and the matching procedure in the variant that fits.
#pragma once

#include <cstdint>
#include <span>

#include "core/algorithm_tables.h"
#include "core/template_layout.h"
#include "match/match_parameters.h"
#include "match/matcher.h"

namespace kestrix {

inline constexpr int32_t kInvalidTemplate = -1;

using Template404Bytes = std::span<const uint8_t, kTemplate404Size>;
using Template9052Bytes = std::span<const uint8_t, kTemplate9052Size>;

// Each gives kInvalidTemplate when a template is refused (a count of 100 or more, or a
// 9052 template whose fields disagree with each other), 0 when one side matches nothing
// (a list of fewer than 9 minutiae), else the score of the procedure, 0..65535.
int32_t Score9052vs9052(Template9052Bytes first, Template9052Bytes second, MatchScratch& scratch);
int32_t Score404vs9052(Template404Bytes first, Template9052Bytes second, const AngleScale& angles,
                       MatchScratch& scratch);
int32_t Score404vs404(Template404Bytes first, Template404Bytes second, const AngleScale& angles, MatchScratch& scratch);

// What a comparison returns at a threshold: -1 and scores below it as 0, others as they are.
constexpr int32_t ApplyThreshold(int32_t score, int32_t threshold)
{
    return score < 0 ? score : score >= threshold ? score : 0;
}

}  // namespace kestrix
