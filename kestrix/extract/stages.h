// The stages of feature extraction, in the order the extractor runs them. Each takes its
// inputs and writes its outputs explicitly; extract/extractor.cpp is the list.
#pragma once

#include <cstdint>
#include <span>

#include "core/algorithm_tables.h"
#include "core/image_geometry.h"
#include "core/minutia.h"
#include "core/template_layout.h"
#include "extract/detected_minutiae.h"
#include "extract/frames.h"

namespace kestrix {

// 1. W := the image transposed into a zero margin: W(16 + x, 16 + y) = image(y, x).
void TransposeIntoWork(std::span<const uint8_t, kImageSize> image, WorkImage work);

// 2. Each image pixel of W becomes the median of itself, its right neighbour and the pixel
// below, all as they were before the stage.
void FilterMedian(WorkImage work);

// 3. The image's grey levels stretched over 0..255, clipping the darkest 29703 and the
// brightest 5068 pixels or so.
void StretchGlobally(WorkImage work);

// 4. The foreground mask: cells whose 2 x 2-averaged image has enough gradient energy
// around them. `scratch` (the filtered image's buffer) holds the half image and the
// energies meanwhile.
void MaskForeground(const WorkImage& work, CellMap foreground, FilteredImage scratch);

// 5. The orientation map: the ridge-normal angle (0..255 for 0..180 degrees) of every
// cell, from Prewitt gradients summed over 12 x 12 tiles and 3 x 3 tiles around each.
void EstimateOrientation(const WorkImage& work, CellMap orientation, const AngleScale& angles);

// 6. Each 16 x 16 block's contrast stretched over the range of the 32 x 32 window around
// it; background cells go black.
void StretchLocalContrast(WorkImage work, const CellMap& foreground);

// 7. Every orientation replaced by the doubled-angle mean of the foreground cells in the
// 5 x 5 cells around it. `scratch` (the filtered image's buffer) holds the sums meanwhile.
void SmoothOrientation(CellMap orientation, const CellMap& foreground, const AngleScale& angles, FilteredImage scratch);

// 8. The ridge period (4..16 pixels) of every 16 x 16 block, from the autocorrelation of
// a 40-position window across the ridges, then cleaned up.
void EstimateRidgePeriod(const WorkImage& work, const CellMap& foreground, const CellMap& orientation,
                         PeriodMap periods);

// 9. W correlated with the filter of each foreground cell's orientation and period.
void FilterOriented(const WorkImage& work, const CellMap& foreground, const CellMap& orientation,
                    const PeriodMap& periods, FilteredImage filtered);

// 10. W := 255 where the filtered image along the ridge is darker than beside it, else 0;
// 0 outside the foreground.
void Binarise(const FilteredImage& filtered, const CellMap& foreground, const CellMap& orientation,
              const AlgorithmTables& tables, WorkImage binary);

// 11. The ridge plane and the foreground plane in image orientation, and the direction
// map (ridge direction in degrees 1..180 per 8 x 8 block, 0 in background).
void BuildPlanes(const WorkImage& binary, const CellMap& foreground, const CellMap& orientation, Plane ridges,
                 ForegroundPlane foregroundPixels, DirectionMap directions);

// 12. Each ridge pixel with a direction decided by the majority of the 7 pixels on the ray
// along it, in place.
void CleanAlongDirections(Plane ridges, const DirectionMap& directions);

// 13. Each pixel decided by the majority of its 3 x 3 neighbourhood, in place.
void ApplyMajority(Plane ridges);

// 14. The valleys: foreground pixels that are not ridge.
void BuildValleyPlane(const Plane& ridges, const ForegroundPlane& foregroundPixels, Plane valleys);

// 16. The plane thinned to lines by contour tracing, and its line ends recorded.
void ThinAndFindEndpoints(Plane plane, const AlgorithmTables& tables, DetectedMinutiae& endpoints);

// 17. Spurs and short segments of 3..13 pixels removed with their endpoints; the
// remaining endpoints get their direction.
void RemoveSpursAndDirect(Plane plane, const AlgorithmTables& tables, DetectedMinutiae& endpoints);

// 18. Minutiae whose border rectangle reaches background dropped.
void DropNearBorder(const ForegroundPlane& foregroundPixels, DetectedMinutiae& minutiae);

// 19. Facing minutiae of a broken line joined: the line drawn into this plane, the other
// plane cleared around it, both minutiae dropped.
void JoinBrokenLines(Plane plane, Plane other, DetectedMinutiae& minutiae);

// 20. The live minutiae of both planes (ridge endings, then bifurcations) as Template404
// entries, at most 99 in all; returns how many of each were taken.
struct MergedCount {
    int ridgeEndings = 0;
    int bifurcations = 0;
    int Total() const { return ridgeEndings + bifurcations; }
};
MergedCount MergeMinutiae(const DetectedMinutiae& ridgeEndings, const DetectedMinutiae& bifurcations,
                          std::span<uint32_t, kMaxListMinutiae> list);

}  // namespace kestrix
