// 8-bit grey TIFF files, as fingerprint collections often hold them: baseline TIFF of
// either byte order, one sample of 8 bits a pixel, uncompressed or PackBits, in strips,
// black or white as zero. The first image of the file is read. Like the kit's PGM and PNG
// readers, anything else is refused with a reason ("TIFF: …"), nothing is read past the
// bytes given, sides up to kit::kMaxImageSide and kit::kMaxImagePixels are taken, and the
// pixels' memory is taken only once the strips are known to be large enough to fill it.
#pragma once

#include <cstdint>
#include <span>

#include "base/image/image_files.h"

namespace kestrix::tools {

kit::ImageReading DecodeTiff(std::span<const uint8_t> bytes);

// Whether the bytes start like a TIFF file.
bool LooksLikeTiff(std::span<const uint8_t> bytes);

}  // namespace kestrix::tools
