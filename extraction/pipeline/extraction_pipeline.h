// The extraction of one image, stage by stage, on explicit buffers: what FPD_Process runs
// on the module's buffers and what the tools and tests run on their own. Each step reports
// its result to the dump sink under its dump name.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/debug_dumps.h"
#include "core/geometry.h"
#include "core/minutia.h"
#include "minutiae/minutia_detection.h"
#include "template/template_format.h"

namespace fenrax {

// The buffers that live as long as a geometry: the block maps and the template.
struct ExtractionBuffers {
    std::span<uint8_t> directionMap;  // geometry.Blocks() bytes each
    std::span<uint8_t> periodMap;
    std::span<uint8_t> templateBuffer;  // format.size bytes
};

// The working image: paddedWidth x paddedHeight, the caller's rawWidth x rawHeight image
// with its top-left pixel at (marginX, marginY), 0 around it.
std::vector<uint8_t> PlaceRawImage(const Geometry& geometry, const uint8_t* rawImage);

// Smoothing and half histogram equalisation of the working image, dumped as "enh.raw";
// then the block maps, the direction map dumped as "dir.dat".
void EnhanceAndMap(std::span<uint8_t> working, const Geometry& geometry, std::span<uint8_t> directionMap,
                   std::span<uint8_t> periodMap, DumpSink& dumps);

// The enhanced image filtered along its ridges and thresholded into a new image (0 ridge,
// 200 background), small holes filled; dumped as "bin.raw". It replaces the working image.
std::vector<uint8_t> BinariseRidges(std::span<const uint8_t> enhanced, const Geometry& geometry,
                                    std::span<const uint8_t> directionMap, std::span<const uint8_t> periodMap,
                                    DumpSink& dumps);

// The binary ridges thinned in place to a skeleton one pixel wide (1 on 0), staircases
// cleaned; dumped as "thn.raw".
void ThinToSkeleton(std::span<uint8_t> image, const Geometry& geometry, DumpSink& dumps);

// The skeleton labelled and repaired in place, its 8-pixel frame cleared; dumped as
// "res.raw".
void RepairSkeletonAndFrame(std::span<uint8_t> skeleton, const Geometry& geometry, DumpSink& dumps);

// The minutiae of the labelled skeleton, nearest the centre first up to maxMinutiae, then
// ordered from right to left.
struct FoundMinutiae {
    std::array<MinutiaCandidate, kMaximumCandidates> minutiae{};
    int count = 0;

    std::span<const MinutiaCandidate> Used() const { return std::span(minutiae).first(static_cast<size_t>(count)); }
};
void FindMinutiae(std::span<uint8_t> skeleton, const Geometry& geometry, std::span<const uint8_t> directionMap,
                  int maxMinutiae, FoundMinutiae& found);

// One image to one encrypted template in buffers.templateBuffer.
void ExtractTemplate(const Geometry& geometry, const TemplateFormat& format, const uint8_t* rawImage,
                     const ExtractionBuffers& buffers, DumpSink& dumps);

}  // namespace fenrax
