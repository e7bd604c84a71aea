// Files for the updater's benchmarks: incompressible bytes of a chosen size, the same
// every run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace torvik::testing {

inline void WriteRandomFile(const std::string& path, size_t megabytes)
{
    std::ofstream out(path, std::ios::binary);
    std::vector<uint32_t> block(256 * 1024);
    uint32_t state = 2463534242u;
    for (size_t written = 0; written < megabytes; ++written) {
        for (uint32_t& word : block) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            word = state;
        }
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 4));
    }
}

}  // namespace torvik::testing
