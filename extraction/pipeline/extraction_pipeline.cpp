#include "pipeline/extraction_pipeline.h"

#include <algorithm>

#include "core/image_view.h"
#include "enhancement/half_equalisation.h"
#include "enhancement/smoothing.h"
#include "filter/hole_filling.h"
#include "filter/ridge_filter.h"
#include "filter/staircase_cleanup.h"
#include "filter/thinning.h"
#include "maps/block_maps.h"
#include "minutiae/minutia_selection.h"
#include "skeleton/skeleton_repair.h"
#include "template/template_cipher.h"

namespace fenrax {

std::vector<uint8_t> PlaceRawImage(const Geometry& g, const uint8_t* rawImage)
{
    std::vector<uint8_t> working(g.PaddedPixels(), 0);
    const size_t rawWidth = static_cast<size_t>(g.rawWidth);
    for (int32_t y = 0; y < g.rawHeight; ++y) {
        const uint8_t* from = rawImage + static_cast<size_t>(y) * rawWidth;
        const size_t to =
            static_cast<size_t>(y + g.marginY) * static_cast<size_t>(g.paddedWidth) + static_cast<size_t>(g.marginX);
        std::copy(from, from + rawWidth, working.begin() + static_cast<std::ptrdiff_t>(to));
    }
    return working;
}

void EnhanceAndMap(std::span<uint8_t> working, const Geometry& geometry, std::span<uint8_t> directionMap,
                   std::span<uint8_t> periodMap, DumpSink& dumps)
{
    // Sensor noise softened, contrast stretched halfway to a flat histogram.
    SmoothImage(working, geometry.paddedWidth, geometry.paddedHeight);
    EqualiseHalfHistogram(working);
    dumps.Write("enh.raw", working);
    // A ridge direction and a ridge period for every 8 x 8 block.
    BuildBlockMaps(working, geometry, directionMap, periodMap);
    dumps.Write("dir.dat", directionMap);
}

std::vector<uint8_t> BinariseRidges(std::span<const uint8_t> enhanced, const Geometry& geometry,
                                    std::span<const uint8_t> directionMap, std::span<const uint8_t> periodMap,
                                    DumpSink& dumps)
{
    std::vector<uint8_t> binary(enhanced.size());
    FilterAndBinarise(enhanced, geometry, directionMap, periodMap, binary);
    FillRidgeHoles(binary, geometry);
    dumps.Write("bin.raw", binary);
    return binary;
}

void ThinToSkeleton(std::span<uint8_t> image, const Geometry& geometry, DumpSink& dumps)
{
    ThinRidges(image, geometry);
    CleanStaircases(image, geometry, ProcessingRegion(geometry));
    dumps.WriteSkeleton("thn.raw", image);
}

void RepairSkeletonAndFrame(std::span<uint8_t> skeleton, const Geometry& geometry, DumpSink& dumps)
{
    RepairSkeleton(skeleton, geometry);
    ClearFrame(skeleton, geometry);
    dumps.WriteSkeleton("res.raw", skeleton);
}

void FindMinutiae(std::span<uint8_t> skeleton, const Geometry& geometry, std::span<const uint8_t> directionMap,
                  int maxMinutiae, FoundMinutiae& found)
{
    CandidateList candidates;
    DetectMinutiae(skeleton, geometry, directionMap, candidates);
    found.count = SelectNearest(candidates, maxMinutiae, found.minutiae);
}

void ExtractTemplate(const Geometry& geometry, const TemplateFormat& format, const uint8_t* rawImage,
                     const ExtractionBuffers& buffers, DumpSink& dumps)
{
    // The caller's image in a zero border, enhanced; the block maps beside it.
    std::vector<uint8_t> working = PlaceRawImage(geometry, rawImage);
    EnhanceAndMap(working, geometry, buffers.directionMap, buffers.periodMap, dumps);
    // Ridges filtered along the block directions into a binary image, which replaces the
    // enhanced one; then thinned to a skeleton and repaired.
    working = BinariseRidges(working, geometry, buffers.directionMap, buffers.periodMap, dumps);
    ThinToSkeleton(working, geometry, dumps);
    RepairSkeletonAndFrame(working, geometry, dumps);
    // Endings and bifurcations nearest the centre, in the template layout, encrypted.
    FoundMinutiae found;
    FindMinutiae(working, geometry, buffers.directionMap, format.maxMinutiae, found);
    AssembleTemplate(buffers.templateBuffer, format, geometry, found.Used());
    EncryptTemplate(buffers.templateBuffer);
}

}  // namespace fenrax
