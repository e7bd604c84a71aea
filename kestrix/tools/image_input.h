// Images as the kit's tools take them from files: PGM, PNG or 8-bit grey TIFF, put on the
// reader's 352 x 288 (centred: cut where larger, filled with the mean grey of the image's
// border where smaller).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kestrix::tools {

// The image centred on 352 x 288.
std::vector<uint8_t> Centred(const std::vector<uint8_t>& pixels, int width, int height);

// The file's image on 352 x 288, or nothing with an error text that names the file.
std::optional<std::vector<uint8_t>> ReadReaderImage(const std::filesystem::path& path, std::string& error);

}  // namespace kestrix::tools
