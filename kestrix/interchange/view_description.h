// What a record says about a finger view that the templates it is made from do not know.
#pragma once

#include <cstdint>

#include "kestrix/interchange/minutiae_record.h"

namespace kestrix::interchange {

struct ViewDescription {
    uint8_t fingerPosition = 0;  // unknown finger
    uint8_t viewNumber = 0;
    uint8_t impressionType = 0;  // live-scan plain
    uint8_t fingerQuality = 0;   // not measured
};

// A view of the described finger, without minutiae yet.
inline FingerView DescribedView(const ViewDescription& description)
{
    FingerView view;
    view.fingerPosition = description.fingerPosition;
    view.viewNumber = description.viewNumber;
    view.impressionType = description.impressionType;
    view.fingerQuality = description.fingerQuality;
    return view;
}

}  // namespace kestrix::interchange
