// One capture as enrollment uses it: its feature record and quality, with the maps
// extraction leaves (the foreground of the finger and the ridge directions, from which
// an enrolled template takes its ring bytes).
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/algorithm_tables.h"
#include "core/image_geometry.h"
#include "core/template_layout.h"
#include "enroll/image_quality.h"
#include "extract/frames.h"

namespace kestrix {

// The foreground cells of extraction in image orientation: 72 rows x 88 columns of 4 x 4
// pixels, 1 where the finger is, 0 elsewhere.
inline constexpr int kForegroundMapRows = kImageHeight / kCellSize;    // 72
inline constexpr int kForegroundMapColumns = kImageWidth / kCellSize;  // 88
using ForegroundMap = std::array<uint8_t, static_cast<size_t>(kForegroundMapRows) * kForegroundMapColumns>;

struct EnrollmentCapture {
    std::array<uint8_t, kFeatureRecordSize> record{};  // all zero when extraction found too little
    int32_t quality = 0;                               // 0 when extraction found too little
    QualityMap blocks{};
    ForegroundMap foreground{};
    std::array<int32_t, DirectionMap::kSize> directions{};
    int32_t minutiae = 0;  // the count in the record's header

    DirectionMap Directions() { return DirectionMap(directions.data()); }
};

// Extracts the record of the image and assesses its quality. Throws std::bad_alloc when
// working memory cannot be had.
void ExtractCapture(std::span<const uint8_t, kImageSize> image, const AlgorithmTables& tables,
                    EnrollmentCapture& capture);

}  // namespace kestrix
