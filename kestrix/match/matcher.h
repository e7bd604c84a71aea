// The matching procedure: corresponding minutiae grown from seed pairs whose
// neighbourhoods agree, the raw score corrected for how much of the two prints overlaps
// and how densely they are populated.
//
// One procedure in two variants: with the ring gates (both templates made by extraction,
// so their rings carry the ridge directions around each minutia) and without (at least
// one side is a converted 404 list whose ring bytes are zero).
#pragma once

#include <array>
#include <cstdint>

#include "core/template_layout.h"
#include "match/match_parameters.h"
#include "match/match_template.h"

namespace kestrix {

enum class RingGates { Off, On };

inline constexpr int32_t kLargestScore = 65535;

// How the second template lies on the first: r1 = r2 cos - c2 sin + rowShift,
// c1 = r2 sin + c2 cos + columnShift (rows and columns of the image).
struct Alignment {
    double cosine = 1;
    double sine = 0;
    double rowShift = 0;
    double columnShift = 0;
};

// For a minutia of either template: its partner's index + 1, kUnmatched, or kInOverlap
// when it found no partner although it lies where the other print was taken.
inline constexpr int16_t kUnmatched = 0;
inline constexpr int16_t kInOverlap = -1;

struct MatchOutcome {
    int32_t score = 0;    // 0..65535
    int32_t matched = 0;  // pairs
    // The alignment of the matched pairs, when the score went through the global correction.
    bool aligned = false;
    Alignment alignment;
    std::array<int16_t, kMaxTemplateMinutiae> firstPartner{};
    std::array<int16_t, kMaxTemplateMinutiae> secondPartner{};
    // The local similarity (x 128) of the pair of each matched minutia of the first template.
    std::array<int32_t, kMaxTemplateMinutiae> similarity{};

    // Score in bits 16..31, matched pairs in bits 0..15.
    uint32_t Packed() const { return static_cast<uint32_t>(score) << 16 | static_cast<uint32_t>(matched & 0xFFFF); }
};

struct MatchScratch;

// The working memory of one thread's comparisons: made at its first comparison and
// reused by every later one on that thread.
MatchScratch& ThreadMatchScratch();

// Compares two valid, non-empty templates. The outcome lives in the scratch and stays
// until the next comparison with it.
const MatchOutcome& MatchTemplates(const MatchTemplate& first, const MatchTemplate& second,
                                   const MatchParameters& parameters, RingGates gates, MatchScratch& scratch);

}  // namespace kestrix
