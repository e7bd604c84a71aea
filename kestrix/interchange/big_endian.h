// Big-endian fields of the interchange records, assembled byte by byte whatever the
// host's order. The caller has checked that the field lies inside its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kestrix::interchange {

inline uint16_t LoadBe16(std::span<const uint8_t> bytes, size_t offset)
{
    return static_cast<uint16_t>(bytes[offset] << 8 | bytes[offset + 1]);
}

inline uint32_t LoadBe32(std::span<const uint8_t> bytes, size_t offset)
{
    return static_cast<uint32_t>(LoadBe16(bytes, offset)) << 16 | LoadBe16(bytes, offset + 2);
}

inline void AppendBe16(std::vector<uint8_t>& bytes, uint16_t value)
{
    bytes.push_back(static_cast<uint8_t>(value >> 8));
    bytes.push_back(static_cast<uint8_t>(value & 0xFF));
}

inline void AppendBe32(std::vector<uint8_t>& bytes, uint32_t value)
{
    AppendBe16(bytes, static_cast<uint16_t>(value >> 16));
    AppendBe16(bytes, static_cast<uint16_t>(value & 0xFFFF));
}

}  // namespace kestrix::interchange
