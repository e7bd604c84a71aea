// The library's image: 352 columns x 288 rows of 8-bit grey, rows top to bottom without
// gaps. Capture produces it; extraction and enrollment read it.
#pragma once

#include <cstddef>

namespace kestrix {

inline constexpr int kImageWidth = 352;
inline constexpr int kImageHeight = 288;
inline constexpr size_t kImageSize = static_cast<size_t>(kImageWidth) * kImageHeight;  // 101376

}  // namespace kestrix
