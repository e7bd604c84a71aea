// How good a capture is for enrollment: how clearly its ridges show and how much of the
// image the finger covers, combined into one percentage, with a map of the clarity of
// every 16 x 16 block.
//
//   block map    18 rows x 22 columns, one byte per block of the image: 0 where no finger
//                shows (the grey levels barely vary: background, or a finger too dark or
//                too faint to show ridges), else 1..100, the clarity of the block: how
//                consistently its gradients run one way (the coherence of the structure
//                tensor over the block and half a block around it) times its contrast
//                (the standard deviation of its grey levels, full at 40 and above).
//   usable area  M0, the share of blocks that show the finger, in percent.
//   clarity      M2, the mean clarity of those blocks, scaled to 0..300.
//   quality      trunc(0.7 A + 0.3 B) with A = min(max(M2 - 40, 0), 260) 100 / 260 and
//                B = 100 (M0' < 76 ? M0' : 80) / 80, M0' = max(M0 - 20, 0).
//
// A clean print filling the image is about 85 to 95; a dark or faint capture loses
// blocks and contrast; a partial one loses area; a smudged one loses coherence.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace kestrix {

inline constexpr int kQualityBlock = 16;
inline constexpr int kQualityRows = 18;
inline constexpr int kQualityColumns = 22;
inline constexpr size_t kQualityBlocks = static_cast<size_t>(kQualityRows) * kQualityColumns;  // 396

using QualityMap = std::array<uint8_t, kQualityBlocks>;

struct ImageQuality {
    int32_t quality = 0;     // 0..100, or -1 for an image of another size
    int32_t usableArea = 0;  // M0, 0..100
    int32_t clarity = 0;     // M2, 0..300
    QualityMap blocks{};
};

// The quality of a grey image of width x height pixels, rows top to bottom. Only the
// reader's 352 x 288 is assessed; any other size gives quality -1 and an empty map.
ImageQuality AssessImageQuality(std::span<const uint8_t> image, int width, int height);

// The combination of the two measures.
int32_t CombineQuality(int32_t usableArea, int32_t clarity);

}  // namespace kestrix
