// The per-call working memory of one extraction, about 1.5 MB, allocated once per call
// and zeroed: nothing else is allocated while the stages run.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "extract/detected_minutiae.h"
#include "extract/frames.h"

namespace kestrix {

struct ExtractionBuffers {
    alignas(16) std::array<uint8_t, WorkImage::kSize> work{};          // W: image, then its binarisation
    std::array<uint8_t, CellMap::kSize> foreground{};                  // foreground mask
    std::array<uint8_t, CellMap::kSize> orientation{};                 // orientation map
    alignas(16) std::array<int32_t, FilteredImage::kSize> filtered{};  // also scratch of steps 4 and 7
    std::array<int32_t, PeriodMap::kSize> periods{};
    std::array<uint8_t, ForegroundPlane::kSize> foregroundPlane{};
    std::array<int32_t, DirectionMap::kSize> directions{};
    std::array<uint8_t, Plane::kSize> ridges{};
    std::array<uint8_t, Plane::kSize> valleys{};
    std::array<uint32_t, kDetectionCapacity> ridgeMinutiae{};
    std::array<uint32_t, kDetectionCapacity> valleyMinutiae{};

    WorkImage Work() { return WorkImage(work.data()); }
    CellMap Foreground() { return CellMap(foreground.data()); }
    CellMap Orientation() { return CellMap(orientation.data()); }
    FilteredImage Filtered() { return FilteredImage(filtered.data()); }
    PeriodMap Periods() { return PeriodMap(periods.data()); }
    ForegroundPlane ForegroundPixels() { return ForegroundPlane(foregroundPlane.data()); }
    DirectionMap Directions() { return DirectionMap(directions.data()); }
    Plane Ridges() { return Plane(ridges.data()); }
    Plane Valleys() { return Plane(valleys.data()); }
};

}  // namespace kestrix
