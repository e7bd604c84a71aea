// Images as the kit's tools take them from files: PGM and PNG (the kit's image files) or
// 8-bit grey TIFF, put on the reader's 352 x 288 (centred: cut where larger, filled with
// the mean grey of the image's border where smaller).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/image/images.h"

namespace kestrix::tools {

// The image centred on 352 x 288.
std::vector<uint8_t> Centred(const kit::GreyImage& image);

// The image of a file's bytes on 352 x 288, or nothing with an error text that names the
// file (path).
std::optional<std::vector<uint8_t>> DecodeReaderImage(std::span<const uint8_t> bytes, const std::string& path,
                                                      std::string& error);

// The file's image on 352 x 288, or nothing with an error text that names the file.
std::optional<std::vector<uint8_t>> ReadReaderImage(const std::string& path, std::string& error);

}  // namespace kestrix::tools
