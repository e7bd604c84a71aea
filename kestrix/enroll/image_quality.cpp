#include "enroll/image_quality.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/image_geometry.h"

namespace kestrix {
namespace {

// Below this standard deviation of grey levels a block shows no ridges.
constexpr double kLeastContrast = 10.0;
// At this standard deviation and above contrast no longer limits the clarity.
constexpr double kFullContrast = 40.0;

// Structure tensor sums over 8 x 8 cells.
constexpr int kCell = kQualityBlock / 2;
constexpr int kCellRows = kImageHeight / kCell;    // 36
constexpr int kCellColumns = kImageWidth / kCell;  // 44

struct Tensor {
    double xx = 0;
    double yy = 0;
    double xy = 0;

    Tensor& operator+=(const Tensor& other)
    {
        xx += other.xx;
        yy += other.yy;
        xy += other.xy;
        return *this;
    }
};

}  // namespace

int32_t CombineQuality(int32_t usableArea, int32_t clarity)
{
    const int32_t a = std::min(std::max(clarity - 40, 0), 260) * 100 / 260;
    const int32_t area = std::max(usableArea - 20, 0);
    const int32_t b = 100 * (area < 76 ? area : 80) / 80;
    return static_cast<int32_t>(0.7 * a + 0.3 * b);
}

ImageQuality AssessImageQuality(std::span<const uint8_t> image, int width, int height)
{
    ImageQuality result;
    if (width != kImageWidth || height != kImageHeight || image.size() < kImageSize) {
        result.quality = -1;
        return result;
    }
    const auto at = [&](int row, int column) {
        return static_cast<int32_t>(image[static_cast<size_t>(row) * kImageWidth + static_cast<size_t>(column)]);
    };

    // Sobel gradients summed into the tensor of each 8 x 8 cell (the image's outer pixels
    // have none).
    std::vector<Tensor> cells(static_cast<size_t>(kCellRows) * kCellColumns);
    for (int row = 1; row < kImageHeight - 1; ++row) {
        Tensor* cellRow = &cells[static_cast<size_t>(row / kCell) * kCellColumns];
        for (int column = 1; column < kImageWidth - 1; ++column) {
            const int32_t gx = (at(row - 1, column + 1) + 2 * at(row, column + 1) + at(row + 1, column + 1)) -
                               (at(row - 1, column - 1) + 2 * at(row, column - 1) + at(row + 1, column - 1));
            const int32_t gy = (at(row + 1, column - 1) + 2 * at(row + 1, column) + at(row + 1, column + 1)) -
                               (at(row - 1, column - 1) + 2 * at(row - 1, column) + at(row - 1, column + 1));
            Tensor& cell = cellRow[column / kCell];
            cell.xx += static_cast<double>(gx) * gx;
            cell.yy += static_cast<double>(gy) * gy;
            cell.xy += static_cast<double>(gx) * gy;
        }
    }

    int32_t usable = 0;
    double clarities = 0;
    for (int blockRow = 0; blockRow < kQualityRows; ++blockRow) {
        for (int blockColumn = 0; blockColumn < kQualityColumns; ++blockColumn) {
            // Contrast of the block itself.
            double sum = 0;
            double squares = 0;
            for (int row = blockRow * kQualityBlock; row < (blockRow + 1) * kQualityBlock; ++row) {
                for (int column = blockColumn * kQualityBlock; column < (blockColumn + 1) * kQualityBlock; ++column) {
                    const double value = at(row, column);
                    sum += value;
                    squares += value * value;
                }
            }
            constexpr double kPixels = kQualityBlock * kQualityBlock;
            const double mean = sum / kPixels;
            const double deviation = std::sqrt(std::max(squares / kPixels - mean * mean, 0.0));
            if (deviation < kLeastContrast) {
                continue;
            }
            // Coherence over the block and half a block around it (4 x 4 cells).
            Tensor tensor;
            for (int cellRow = 2 * blockRow - 1; cellRow <= 2 * blockRow + 2; ++cellRow) {
                for (int cellColumn = 2 * blockColumn - 1; cellColumn <= 2 * blockColumn + 2; ++cellColumn) {
                    if (cellRow >= 0 && cellRow < kCellRows && cellColumn >= 0 && cellColumn < kCellColumns) {
                        tensor += cells[static_cast<size_t>(cellRow) * kCellColumns + static_cast<size_t>(cellColumn)];
                    }
                }
            }
            const double energy = tensor.xx + tensor.yy;
            const double coherence = energy > 0 ? std::hypot(tensor.xx - tensor.yy, 2 * tensor.xy) / energy : 0.0;
            const double clarity = coherence * std::min(deviation / kFullContrast, 1.0);
            ++usable;
            clarities += clarity;
            result.blocks[static_cast<size_t>(blockRow) * kQualityColumns + static_cast<size_t>(blockColumn)] =
                static_cast<uint8_t>(1 + std::lround(99 * clarity));
        }
    }
    result.usableArea = static_cast<int32_t>(usable * 100 / static_cast<int32_t>(kQualityBlocks));
    result.clarity = usable == 0 ? 0 : static_cast<int32_t>(300 * clarities / usable);
    result.quality = CombineQuality(result.usableArea, result.clarity);
    return result;
}

}  // namespace kestrix
