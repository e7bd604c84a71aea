// The frames the reader delivers on its frame pipe: the capture window's width x height
// bytes, read in fixed-size requests.
#pragma once

#include <cstddef>

namespace kestrix {

inline constexpr int kFrameWidth = 440;
inline constexpr int kFrameHeight = 360;
inline constexpr size_t kFrameSize = static_cast<size_t>(kFrameWidth) * kFrameHeight;  // 158400

// The frame pipe is read in requests of this size, at most kMaxFrameReads of them; the
// receive buffer takes them all with room to spare.
inline constexpr size_t kFrameReadSize = 8192;
inline constexpr int kMaxFrameReads = 38;
inline constexpr size_t kFrameBufferSize = 317636;
static_assert(kFrameBufferSize >= kFrameReadSize * kMaxFrameReads);

}  // namespace kestrix
