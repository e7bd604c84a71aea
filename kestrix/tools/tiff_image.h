// 8-bit grey TIFF files, as fingerprint collections often hold them: baseline TIFF of
// either byte order, one sample of 8 bits a pixel, uncompressed or PackBits, in strips,
// black or white as zero. The first image of the file is read; anything else is refused
// with the reason.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kestrix::tools {

struct TiffImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // rows top to bottom, 0 black
    std::string error;            // empty when read
};

// Images over 16384 pixels a side or 64 megapixels are refused.
TiffImage DecodeTiff(std::span<const uint8_t> bytes);

// Whether the bytes start like a TIFF file.
bool LooksLikeTiff(std::span<const uint8_t> bytes);

}  // namespace kestrix::tools
