// The enrolled minutiae of single-template enrollment: those of the base capture, then
// those of the other two carried into the base's frame where they add something.
#pragma once

#include <cstdint>
#include <span>

#include "core/algorithm_tables.h"
#include "core/template_layout.h"
#include "extract/frames.h"
#include "match/match_template.h"
#include "match/matcher.h"

namespace kestrix {

// Where one other capture lies on the base: a rotation in whole degrees (the peak of the
// smoothed histogram of the matched pairs' direction differences) and the mean shift of
// the pairs that agree with it.
struct CaptureAlignment {
    int32_t rotation = 0;  // degrees, -180..179: base direction - other direction
    double rowShift = 0;
    double columnShift = 0;
};

// The alignment from the pairs of `base` and `other` (partner[i] = other's index + 1 for
// base record i, as the matcher gives them). False without any pair.
bool AlignCapture(const MatchTemplate& base, const MatchTemplate& other, std::span<const int16_t> partner,
                  CaptureAlignment& alignment);

// Adds the minutiae of `other` (a 404 template) carried by the alignment to the list (a
// 404 template being built): each one that lands inside the image with no minutia of the
// list within 10 pixels in both row and column, while the list holds fewer than 99.
void AddAlignedMinutiae(std::span<const uint8_t, kTemplate404Size> other, const CaptureAlignment& alignment,
                        std::span<uint8_t, kTemplate404Size> list);

// The enrolled record: the list's 9052 template, its ring bytes read from the base
// capture's direction map, followed by the list.
void WriteEnrolledRecord(std::span<const uint8_t, kTemplate404Size> list, const DirectionMap& baseDirections,
                         const AngleScale& angles, std::span<uint8_t, kFeatureRecordSize> enrolled);

}  // namespace kestrix
