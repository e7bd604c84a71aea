// The first five bytes of a terminal's reply, read from the line before the frame start is
// looked for among them. How they are taken is part of a link's discipline: the cable
// network takes them as they come and realigns afterwards.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

#include "link/serial_port.h"

namespace seriallink {

inline constexpr size_t kHeaderStartSize = 5;

// Fills bytes from the line, each read waiting up to timeout; false when they did not all
// come (the terminal counts as silent).
using HeaderStartReader = bool (*)(ByteReader& line, std::span<uint8_t, kHeaderStartSize> bytes,
                                   std::chrono::milliseconds timeout);

// The five bytes as they come.
bool ReadHeaderStartAsItComes(ByteReader& line, std::span<uint8_t, kHeaderStartSize> bytes,
                              std::chrono::milliseconds timeout);

}  // namespace seriallink
