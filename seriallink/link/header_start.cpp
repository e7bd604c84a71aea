#include "link/header_start.h"

#include "link/frame.h"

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

bool ReadHeaderStartFromDleStx(ByteReader& line, std::span<uint8_t, kHeaderStartSize> bytes,
                               std::chrono::milliseconds timeout)
{
    size_t dropped = 0;
    size_t at = 0;
    while (at < bytes.size()) {
        if (!line.ReadByte(bytes[at], timeout)) {
            return false;
        }
        const bool misplaced = (at == 0 && bytes[0] != kDle) || (at == 1 && bytes[1] != kStx);
        if (!misplaced) {
            ++at;
        } else if (++dropped > kMostBytesDroppedBeforeAStart) {
            return false;
        }
    }
    return true;
}

}  // namespace seriallink
