// Watches an extraction from outside: told after each stage, with the buffers as that
// stage left them. kestrix-extract draws the intermediate planes this way and the
// benchmark times the stages; without an observer extraction runs as it is.
#pragma once

#include "extract/extraction_buffers.h"

namespace kestrix {

enum class Stage {
    Transpose,
    Median,
    GlobalStretch,
    ForegroundMask,
    Orientation,
    LocalContrast,
    OrientationSmoothing,
    RidgePeriod,
    OrientedFilter,
    Binarisation,
    Planes,
    DirectionalCleaning,
    Majority,
    ValleyPlane,
    RidgeThinning,
    RidgeSpurs,
    RidgeBorderCheck,
    RidgeBrokenLines,
    ValleyThinning,
    ValleySpurs,
    ValleyBorderCheck,
    ValleyBrokenLines,
    Merge,
    Result,
};
inline constexpr int kStages = static_cast<int>(Stage::Result) + 1;

const char* StageName(Stage stage);

class StageObserver {
public:
    virtual void StageDone(Stage stage, ExtractionBuffers& buffers) = 0;
    // After the merge: the list holds this many ridge endings first, then bifurcations.
    virtual void MinutiaeMerged(int /*ridgeEndings*/, int /*bifurcations*/) {}

protected:
    ~StageObserver() = default;
};

}  // namespace kestrix
