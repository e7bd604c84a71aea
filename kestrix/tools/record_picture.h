// A picture of the minutiae of one finger view for kestrix-convert show --png: the view's
// image as a pale frame, each minutia marked where it lies and pointing where its angle
// points; ridge endings as red circles, bifurcations as blue squares, minutiae of type
// other (the reader library's, which keep no type) as green diamonds.
#pragma once

#include "base/image/images.h"
#include "kestrix/interchange/minutiae_record.h"

namespace kestrix::tools {

// Twice the image's size, or smaller so that no side exceeds 2048 pixels.
kit::RgbImage DrawRecordView(const interchange::MinutiaeRecord& record, size_t viewIndex);

}  // namespace kestrix::tools
