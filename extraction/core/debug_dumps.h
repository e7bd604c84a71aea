// Where the pipeline's intermediate images go when the caller asks for debug dumps. Every
// stage reports its result here by name, in pipeline order.
#pragma once

#include <cstdint>
#include <span>

namespace fenrax {

class DumpSink {
public:
    virtual ~DumpSink() = default;
    // One whole file of that name; a dump that cannot be written is skipped silently.
    virtual void Write(const char* name, std::span<const uint8_t> bytes) = 0;
    // A skeleton (any odd value a skeleton pixel) drawn as 0 on 255, the way it is dumped.
    virtual void WriteSkeleton(const char* name, std::span<const uint8_t> skeleton);
};

// Debug dumps not asked for: nothing is written, and no skeleton picture is drawn.
class NoDumps final : public DumpSink {
public:
    void Write(const char*, std::span<const uint8_t>) override {}
    void WriteSkeleton(const char*, std::span<const uint8_t>) override {}
};

}  // namespace fenrax
