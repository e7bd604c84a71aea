#include "enroll/enrollment_capture.h"

#include <algorithm>

#include "core/template_words.h"
#include "extract/extractor.h"
#include "extract/stage_observer.h"

namespace kestrix {
namespace {

// Keeps the foreground mask as the mask stage made it and the final direction map.
class MapKeeper final : public StageObserver {
public:
    explicit MapKeeper(EnrollmentCapture& capture) : capture_(capture) {}

    void StageDone(Stage stage, ExtractionBuffers& buffers) override
    {
        if (stage == Stage::ForegroundMask) {
            // Image row y lies in W column 16 + y, image column x in W row 16 + x.
            const CellMap cells = buffers.Foreground();
            constexpr int kFirstCell = kMargin / kCellSize;
            for (int row = 0; row < kForegroundMapRows; ++row) {
                for (int column = 0; column < kForegroundMapColumns; ++column) {
                    capture_
                        .foreground[static_cast<size_t>(row) * kForegroundMapColumns + static_cast<size_t>(column)] =
                        cells(kFirstCell + column, kFirstCell + row) == kForegroundCell ? 1 : 0;
                }
            }
        } else if (stage == Stage::Result) {
            std::copy(buffers.directions.begin(), buffers.directions.end(), capture_.directions.begin());
        }
    }

private:
    EnrollmentCapture& capture_;
};

}  // namespace

void ExtractCapture(std::span<const uint8_t, kImageSize> image, const AlgorithmTables& tables,
                    EnrollmentCapture& capture)
{
    MapKeeper keeper(capture);
    const int extracted = ExtractFeatures(image, tables, capture.record, &keeper);
    capture.minutiae = static_cast<int32_t>(Word(capture.record, 0) >> 16);
    const ImageQuality quality = AssessImageQuality(image, kImageWidth, kImageHeight);
    capture.blocks = quality.blocks;
    capture.quality = extracted == 1 ? quality.quality : 0;
}

}  // namespace kestrix
