// Minutiae while they are detected: one word each, bits 0..17 the plane position
// p = P row x 384 + P column, bits 18..26 the direction in degrees (0 until step 17 gives
// one), bits 27..31 zero. A dropped minutia keeps its place in the list, marked.
#pragma once

#include <cstdint>
#include <span>

namespace kestrix {

// Each list is 6000 bytes: endpoints beyond this many in one plane are not recorded.
inline constexpr int kDetectionCapacity = 1500;
inline constexpr uint32_t kDroppedMinutia = 0xFFFFFFFFu;

constexpr uint32_t DetectionWord(int position, int direction)
{
    return (static_cast<uint32_t>(position) & 0x3FFFF) | (static_cast<uint32_t>(direction) & 0x1FF) << 18;
}
constexpr int PositionOf(uint32_t word)
{
    return static_cast<int>(word & 0x3FFFF);
}
constexpr int DirectionOf(uint32_t word)
{
    return static_cast<int>((word >> 18) & 0x1FF);
}

struct DetectedMinutiae {
    std::span<uint32_t, kDetectionCapacity> words;
    int count = 0;

    explicit DetectedMinutiae(std::span<uint32_t, kDetectionCapacity> storage) : words(storage) {}

    // False when the list is full.
    bool Add(uint32_t word)
    {
        if (count >= kDetectionCapacity) {
            return false;
        }
        words[static_cast<size_t>(count++)] = word;
        return true;
    }
    bool IsDropped(int i) const { return words[static_cast<size_t>(i)] == kDroppedMinutia; }
    void Drop(int i) { words[static_cast<size_t>(i)] = kDroppedMinutia; }
    int Live() const
    {
        int live = 0;
        for (int i = 0; i < count; ++i) {
            live += IsDropped(i) ? 0 : 1;
        }
        return live;
    }
};

}  // namespace kestrix
