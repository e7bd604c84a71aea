// A picture of the minutiae a template holds, over the image they came from: each minutia a
// ring at its position with a stroke in its direction, red for ridge endings, blue for
// bifurcations. The image is enlarged so the marks stay readable.
#pragma once

#include <cstdint>
#include <span>

#include "base/image/images.h"
#include "template/template_reader.h"

namespace fenrax::tools {

// raw: width x height grey pixels, row-major.
kit::RgbImage DrawMinutiaePicture(int32_t width, int32_t height, std::span<const uint8_t> raw,
                                  std::span<const ListedMinutia> minutiae);

}  // namespace fenrax::tools
