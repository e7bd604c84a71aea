#include <algorithm>

#include "extract/stages.h"

namespace kestrix {

void TransposeIntoWork(std::span<const uint8_t, kImageSize> image, WorkImage work)
{
    std::fill_n(work.Data(), WorkImage::kSize, uint8_t{0});
    for (int y = 0; y < kImageHeight; ++y) {
        const uint8_t* row = image.data() + static_cast<size_t>(y) * kImageWidth;
        for (int x = 0; x < kImageWidth; ++x) {
            work(kMargin + x, kMargin + y) = row[x];
        }
    }
}

}  // namespace kestrix
