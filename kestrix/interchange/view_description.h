// What a record says about a finger view that the templates it is made from do not know.
#pragma once

#include <cstdint>

namespace kestrix::interchange {

struct ViewDescription {
    uint8_t fingerPosition = 0;  // unknown finger
    uint8_t viewNumber = 0;
    uint8_t impressionType = 0;  // live-scan plain
    uint8_t fingerQuality = 0;   // not measured
};

}  // namespace kestrix::interchange
