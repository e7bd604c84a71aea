/*
 * Converts between rows of text and the pixels of a padded working image, so skeleton tests can
 * draw their input and compare output as pictures. Draw zeroes an image of the padded geometry for
 * a square raw side, then writes each character's value at an offset. Picture turns a rectangle
 * back into characters, and PixelsValued lists the positions that hold one value. ValueOf and
 * CharOf are inverses over the five characters. CharOf prints any other value as '?', so a stray
 * value left by a stage shows up in a Picture.
 */
#include "support/skeleton_art.h"

#include <stdexcept>

namespace fenrax::testing {
namespace {

// An unknown character throws instead of becoming background, so a typo in a drawing fails the
// test loudly.
uint8_t ValueOf(char c)
{
    switch (c) {
        case '.':
            return 0;
        case '#':
            return 1;
        case 'e':
            return 3;
        case 'b':
            return 5;
        case 'x':
            return 9;
        default:
            throw std::invalid_argument(std::string("no pixel value for '") + c + "'");
    }
}

char CharOf(uint8_t value)
{
    switch (value) {
        case 0:
            return '.';
        case 1:
            return '#';
        case 3:
            return 'e';
        case 5:
            return 'b';
        case 9:
            return 'x';
        default:
            return '?';
    }
}

}  // namespace

Drawing Draw(const std::vector<std::string>& rows, int32_t left, int32_t top, int32_t rawSide)
{
    // The pixels cover the whole padded image, frame included, and start at 0, the value of '.'.
    Drawing d{*MakeGeometry(rawSide, rawSide), {}};
    d.pixels.assign(d.geometry.PaddedPixels(), 0);
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const int32_t x = left + static_cast<int32_t>(c);
            const int32_t y = top + static_cast<int32_t>(r);
            // Only the right and bottom edges are checked. With the default raw side of 48 the
            // padded side is 64, so a 5-character row at left 60 reaches x = 64 and throws.
            if (x >= d.geometry.paddedWidth || y >= d.geometry.paddedHeight) {
                throw std::invalid_argument("the drawing does not fit the image");
            }
            // '.' is written explicitly as 0, so drawn background is the same as the undrawn area
            // around it.
            d.At(x, y) = ValueOf(rows[r][c]);
        }
    }
    return d;
}

// Rows come out top to bottom, each width characters long, matching the layout Draw takes, so a
// test can compare them directly with expected rows.
std::vector<std::string> Picture(const Drawing& drawing, int32_t left, int32_t top, int32_t width, int32_t height)
{
    std::vector<std::string> rows;
    for (int32_t y = top; y < top + height; ++y) {
        std::string row;
        for (int32_t x = left; x < left + width; ++x) {
            row += CharOf(drawing.pixels[static_cast<size_t>(y * drawing.geometry.paddedWidth + x)]);
        }
        rows.push_back(row);
    }
    return rows;
}

// The scan runs y-outer, x-inner over the padded image including its frame, so points are in row
// order and frame pixels are reported too.
std::vector<Point> PixelsValued(const Drawing& drawing, uint8_t value)
{
    std::vector<Point> points;
    for (int32_t y = 0; y < drawing.geometry.paddedHeight; ++y) {
        for (int32_t x = 0; x < drawing.geometry.paddedWidth; ++x) {
            if (drawing.pixels[static_cast<size_t>(y * drawing.geometry.paddedWidth + x)] == value) {
                points.push_back({x, y});
            }
        }
    }
    return points;
}

}  // namespace fenrax::testing
