// Colour pictures for kestrix-extract, written as PNG (8-bit RGB).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kestrix::tools {

struct Colour {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // 3 bytes a pixel, rows top to bottom

    RgbPicture(int w, int h) : width(w), height(h), rgb(static_cast<size_t>(w) * static_cast<size_t>(h) * 3, 0) {}
    // Points outside the picture are ignored.
    void Set(int x, int y, Colour c);
};

// False when the file cannot be written.
bool SavePng(const std::string& path, const RgbPicture& picture);

}  // namespace kestrix::tools
