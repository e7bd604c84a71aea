// Little-endian 32-bit words of a template, read and written within the template's bytes
// (a word outside them throws std::out_of_range and touches nothing).
#pragma once

#include <cstdint>
#include <span>

#include "base/bytes/byte_order.h"

namespace kestrix {

inline uint32_t Word(std::span<const uint8_t> bytes, size_t index)
{
    return kit::LoadLe<uint32_t>(bytes, index * 4);
}

inline void SetWord(std::span<uint8_t> bytes, size_t index, uint32_t value)
{
    kit::StoreLe<uint32_t>(bytes, index * 4, value);
}

}  // namespace kestrix
