#include "extract/extractor.h"

#include <algorithm>
#include <array>
#include <memory>

#include "extract/feature_record.h"
#include "extract/stages.h"

namespace kestrix {
namespace {

class Run {
public:
    Run(ExtractionBuffers& buffers, StageObserver* observer) : buffers_(buffers), observer_(observer) {}
    void Done(Stage stage)
    {
        if (observer_ != nullptr) {
            observer_->StageDone(stage, buffers_);
        }
    }
    void Merged(const MergedCount& merged)
    {
        if (observer_ != nullptr) {
            observer_->MinutiaeMerged(merged.ridgeEndings, merged.bifurcations);
        }
    }

private:
    ExtractionBuffers& buffers_;
    StageObserver* observer_;
};

struct PlaneStages {
    Stage thinning;
    Stage spurs;
    Stage borderCheck;
    Stage brokenLines;
};

// Steps 16 to 19 on one plane: its minutiae, with its broken lines joined (and the other
// plane cleared around the joins).
void FindMinutiae(Plane plane, Plane other, ExtractionBuffers& b, const AlgorithmTables& tables,
                  DetectedMinutiae& minutiae, const PlaneStages& stages, Run& run)
{
    ThinAndFindEndpoints(plane, tables, minutiae);
    run.Done(stages.thinning);
    RemoveSpursAndDirect(plane, tables, minutiae);
    run.Done(stages.spurs);
    DropNearBorder(b.ForegroundPixels(), minutiae);
    run.Done(stages.borderCheck);
    JoinBrokenLines(plane, other, minutiae);
    run.Done(stages.brokenLines);
}

}  // namespace

const char* StageName(Stage stage)
{
    static constexpr std::array<const char*, kStages> kNames = {
        "transpose",
        "median",
        "global stretch",
        "foreground mask",
        "orientation",
        "local contrast",
        "orientation smoothing",
        "ridge period",
        "oriented filter",
        "binarisation",
        "planes",
        "directional cleaning",
        "majority",
        "valley plane",
        "ridge thinning",
        "ridge spurs",
        "ridge border check",
        "ridge broken lines",
        "valley thinning",
        "valley spurs",
        "valley border check",
        "valley broken lines",
        "merge",
        "result",
    };
    return kNames[static_cast<size_t>(stage)];
}

int ExtractFeatures(std::span<const uint8_t, kImageSize> image, const AlgorithmTables& tables,
                    std::span<uint8_t, kFeatureRecordSize> record, StageObserver* observer)
{
    std::fill(record.begin(), record.end(), uint8_t{0});
    const auto buffers = std::make_unique<ExtractionBuffers>();
    ExtractionBuffers& b = *buffers;
    Run run(b, observer);
    const AngleScale& angles = tables.angles;

    TransposeIntoWork(image, b.Work());  // 1
    run.Done(Stage::Transpose);
    FilterMedian(b.Work());  // 2
    run.Done(Stage::Median);
    StretchGlobally(b.Work());  // 3
    run.Done(Stage::GlobalStretch);
    MaskForeground(b.Work(), b.Foreground(), b.Filtered());  // 4
    run.Done(Stage::ForegroundMask);
    EstimateOrientation(b.Work(), b.Orientation(), angles);  // 5
    run.Done(Stage::Orientation);
    StretchLocalContrast(b.Work(), b.Foreground());  // 6
    run.Done(Stage::LocalContrast);
    SmoothOrientation(b.Orientation(), b.Foreground(), angles, b.Filtered());  // 7
    run.Done(Stage::OrientationSmoothing);
    EstimateRidgePeriod(b.Work(), b.Foreground(), b.Orientation(), b.Periods());  // 8
    run.Done(Stage::RidgePeriod);
    FilterOriented(b.Work(), b.Foreground(), b.Orientation(), b.Periods(), b.Filtered());  // 9
    run.Done(Stage::OrientedFilter);
    Binarise(b.Filtered(), b.Foreground(), b.Orientation(), tables, b.Work());  // 10
    run.Done(Stage::Binarisation);
    BuildPlanes(b.Work(), b.Foreground(), b.Orientation(), b.Ridges(), b.ForegroundPixels(), b.Directions());  // 11
    run.Done(Stage::Planes);
    CleanAlongDirections(b.Ridges(), b.Directions());  // 12
    run.Done(Stage::DirectionalCleaning);
    ApplyMajority(b.Ridges());  // 13
    run.Done(Stage::Majority);
    BuildValleyPlane(b.Ridges(), b.ForegroundPixels(), b.Valleys());  // 14
    run.Done(Stage::ValleyPlane);

    // 15: ridge endings from the ridge plane, bifurcations from the valley plane.
    DetectedMinutiae endings(b.ridgeMinutiae);
    DetectedMinutiae bifurcations(b.valleyMinutiae);
    FindMinutiae(b.Ridges(), b.Valleys(), b, tables, endings,
                 {Stage::RidgeThinning, Stage::RidgeSpurs, Stage::RidgeBorderCheck, Stage::RidgeBrokenLines}, run);
    FindMinutiae(b.Valleys(), b.Ridges(), b, tables, bifurcations,
                 {Stage::ValleyThinning, Stage::ValleySpurs, Stage::ValleyBorderCheck, Stage::ValleyBrokenLines}, run);

    std::array<uint32_t, kMaxListMinutiae> list{};
    const MergedCount merged = MergeMinutiae(endings, bifurcations, list);  // 20
    run.Done(Stage::Merge);
    run.Merged(merged);
    const DirectionMap directions = b.Directions();
    const int result = WriteFeatureRecord(std::span<const uint32_t>(list.data(), static_cast<size_t>(merged.Total())),
                                          &directions, angles, record);  // 21
    run.Done(Stage::Result);
    return result;
}

}  // namespace kestrix
