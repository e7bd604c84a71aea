#include "core/debug_dumps.h"

#include <vector>

#include "core/skeleton_labels.h"

namespace fenrax {

void DumpSink::WriteSkeleton(const char* name, std::span<const uint8_t> skeleton)
{
    std::vector<uint8_t> picture(skeleton.size());
    for (size_t i = 0; i < skeleton.size(); ++i) {
        picture[i] = IsSkeleton(skeleton[i]) ? 0 : 255;
    }
    Write(name, picture);
}

}  // namespace fenrax
