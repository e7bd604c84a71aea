// One capture: a frame from the reader becomes the caller's image and is judged.
#pragma once

#include <cstdint>
#include <span>

#include "capture/exposure_rules.h"
#include "capture/exposure_state.h"
#include "core/image_geometry.h"
#include "device/reader_connection.h"

namespace kestrix {

// A frame at the exposure's gain byte, judged by the exposure control. The caller's image
// is written only when a frame arrived (results 0 to 3). The exposure state must be the
// one the reader connection announces its starts to.
CaptureStatus CaptureImage(ReaderConnection& reader, ExposureState& exposure, std::span<uint8_t, kImageSize> image);

}  // namespace kestrix
