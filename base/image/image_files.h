// PGM and PNG files of the kit's images. The readers take outside data: they refuse
// anything malformed with a reason, never read past the bytes given and allocate no more
// than the image's own size (see kMaxImageSide and kMaxImagePixels).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/image/images.h"

namespace kit {

enum class ImageFormat { Png, Pgm };

struct ImageReading {
    std::optional<GreyImage> image;  // empty when the bytes were refused
    std::string error;               // why, when refused: "PGM: …" or "PNG: …"
};

// Binary PGM (P5, maximum 255).
std::vector<uint8_t> EncodePgm(const GreyImage& image);
// PNG, each row with the filter that packs it best.
std::vector<uint8_t> EncodePng(const GreyImage& image);
std::vector<uint8_t> EncodePng(const RgbImage& image);
std::vector<uint8_t> EncodeImage(const GreyImage& image, ImageFormat format);

// P5 or P2 with a maximum grey value of 1 to 255 (smaller maxima are scaled to 0..255),
// comments in the header. A file holding several images gives the first; anything else
// after the pixels is refused.
ImageReading DecodePgm(std::span<const uint8_t> bytes);
// 8-bit grey without interlacing: any filters, any chunking, checked CRCs.
ImageReading DecodePng(std::span<const uint8_t> bytes);
// 8-bit RGB without interlacing, for checking pictures the tools draw.
struct RgbImageReading {
    std::optional<RgbImage> image;
    std::string error;
};
RgbImageReading DecodeRgbPng(std::span<const uint8_t> bytes);
// Either format, told apart by its signature.
ImageReading DecodeImage(std::span<const uint8_t> bytes);

// The format a file name asks for: PGM for ".pgm" (any letter case), PNG otherwise.
ImageFormat FormatOfFileName(const std::string& path);

// Files larger than this are not read as images.
inline constexpr size_t kMaxImageFileSize = 256u << 20;

// Writes the image in the format its name asks for. Returns 0 or errno.
int SaveImage(const std::string& path, const GreyImage& image);
// Writes a PNG file. Returns 0 or errno.
int SaveImage(const std::string& path, const RgbImage& image);

// Reads a PGM or PNG file. The error names the file: "<path>: <reason>".
ImageReading LoadImage(const std::string& path);

}  // namespace kit
