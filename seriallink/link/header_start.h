// The first five bytes of a terminal's reply, read from the line before the frame start is
// looked for among them. How they are taken is part of a link's discipline: the cable
// network takes them as they come and realigns afterwards; the radio link first
// synchronises on the frame start, dropping what comes before it (the radio's preamble and
// noise).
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

// Bytes dropped while synchronising before the reply counts as silent: twenty times a
// preamble, about 130 ms of a line at 19200 baud that carries nothing but noise.
inline constexpr size_t kMostBytesDroppedBeforeAStart = 256;

// Five bytes beginning with DLE STX: a first byte other than DLE is dropped and the first
// place read again; a second byte other than STX is dropped and the second place read
// again (a DLE there serves as the first byte, since it may be the frame's own). False when a
// read times out, or when more than kMostBytesDroppedBeforeAStart bytes went by without
// a frame start.
bool ReadHeaderStartFromDleStx(ByteReader& line, std::span<uint8_t, kHeaderStartSize> bytes,
                               std::chrono::milliseconds timeout);

}  // namespace seriallink
