// The fixed bytes of both record formats.
#pragma once

#include <array>
#include <cstdint>

namespace kestrix::interchange {

inline constexpr std::array<uint8_t, 4> kIdentifier = {'F', 'M', 'R', 0};
inline constexpr std::array<uint8_t, 4> kVersion = {' ', '2', '0', 0};

// Type bits 11 are reserved in both formats.
inline constexpr int kReservedMinutiaType = 3;

// The ANSI record length takes 2 bytes up to this size, else 0 and then 4 bytes.
inline constexpr uint64_t kAnsiShortLengthLimit = 0xFFFF;

}  // namespace kestrix::interchange
