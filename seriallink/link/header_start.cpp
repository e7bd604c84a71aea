#include "link/header_start.h"

namespace seriallink {

bool ReadHeaderStartAsItComes(ByteReader& line, std::span<uint8_t, kHeaderStartSize> bytes,
                              std::chrono::milliseconds timeout)
{
    for (uint8_t& byte : bytes) {
        if (!line.ReadByte(byte, timeout)) {
            return false;
        }
    }
    return true;
}

}  // namespace seriallink
