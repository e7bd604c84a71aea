// Feature extraction: one 352 x 288 grey image to a feature record.
#pragma once

#include <cstdint>
#include <span>

#include "core/algorithm_tables.h"
#include "core/image_geometry.h"
#include "core/template_layout.h"
#include "extract/stage_observer.h"

namespace kestrix {

// Runs every stage in order on per-call buffers and writes the record: 1 with a feature
// record, 0 with 9456 zero bytes when fewer than 5 minutiae were found. The tables must be
// built. Throws std::bad_alloc when the working memory cannot be had (the record is then
// already all zero).
int ExtractFeatures(std::span<const uint8_t, kImageSize> image, const AlgorithmTables& tables,
                    std::span<uint8_t, kFeatureRecordSize> record, StageObserver* observer = nullptr);

}  // namespace kestrix
