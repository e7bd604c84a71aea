// Little-endian 32-bit words of a template, read and written within the template's bytes.
#pragma once

#include <cassert>
#include <cstdint>
#include <span>

#include "device/little_endian.h"

namespace kestrix {

inline uint32_t Word(std::span<const uint8_t> bytes, size_t index)
{
    assert(index * 4 + 4 <= bytes.size());
    return LoadLe32(&bytes[index * 4]);
}

inline void SetWord(std::span<uint8_t> bytes, size_t index, uint32_t value)
{
    assert(index * 4 + 4 <= bytes.size());
    StoreLe32(&bytes[index * 4], value);
}

}  // namespace kestrix
