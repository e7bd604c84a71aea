/*
 * Draws each listed minutia over an enlarged, lightened copy of the grey image as a ring of 64
 * points around its pixel centre plus a stroke running outward from the ring along its angle. The
 * scale follows the maps picture's rule: 3 up to 400 pixels a side, 2 up to 800, otherwise 1. Ring
 * radius and stroke length are given in image pixels and multiplied by that scale.
 */
#include "tools/minutiae_picture.h"

#include <algorithm>
#include <cmath>

namespace fenrax::tools {
namespace {

constexpr double kRingRadius = 3.5;     // image pixels
constexpr double kStrokeLength = 11.0;  // image pixels, from the centre

struct Colour {
    uint8_t r, g, b;
};
constexpr Colour kEndingColour{230, 30, 30};
constexpr Colour kBifurcationColour{20, 90, 240};

int PictureScale(int32_t width, int32_t height)
{
    const int32_t side = std::max(width, height);
    return side <= 400 ? 3 : side <= 800 ? 2 : 1;
}

void Plot(kit::RgbImage& picture, double x, double y, Colour c)
{
    picture.Set(static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y)), c.r, c.g, c.b);
}

}  // namespace

kit::RgbImage DrawMinutiaePicture(int32_t width, int32_t height, std::span<const uint8_t> raw,
                                  std::span<const ListedMinutia> minutiae)
{
    const int scale = PictureScale(width, height);
    kit::RgbImage picture(width * scale, height * scale);
    for (int32_t y = 0; y < picture.height; ++y) {
        for (int32_t x = 0; x < picture.width; ++x) {
            const int grey =
                raw[static_cast<size_t>(y / scale) * static_cast<size_t>(width) + static_cast<size_t>(x / scale)];
            // Lightened so that the marks stand out.
            const uint8_t light = static_cast<uint8_t>(96 + grey * 5 / 8);
            picture.Set(x, y, light, light, light);
        }
    }
    constexpr double kPi = 3.14159265358979323846;
    for (const ListedMinutia& m : minutiae) {
        const Colour colour = m.ending ? kEndingColour : kBifurcationColour;
        // The centre of the pixel, enlarged.
        const double cx = (m.column + 0.5) * scale;
        const double cy = (m.row + 0.5) * scale;
        const double radius = kRingRadius * scale;
        for (int step = 0; step < 64; ++step) {
            const double a = step * 2 * kPi / 64;
            // Plotting at three radii, half a pixel apart, thickens the ring.
            for (double thick = -0.5; thick <= 0.5; thick += 0.5) {
                Plot(picture, cx + (radius + thick) * std::cos(a), cy + (radius + thick) * std::sin(a), colour);
            }
        }
        const double a = m.degrees * kPi / 180.0;
        // The stroke starts at the ring rather than the centre, so it leaves the marked pixel
        // visible; at scale 3 it runs from 10.5 to 33 enlarged pixels.
        for (double t = radius; t <= kStrokeLength * scale; t += 0.25) {
            Plot(picture, cx + t * std::cos(a), cy + t * std::sin(a), colour);
            // A second point offset by half a pixel in both axes widens the stroke.
            Plot(picture, cx + t * std::cos(a) + 0.5, cy + t * std::sin(a) + 0.5, colour);
        }
    }
    return picture;
}

}  // namespace fenrax::tools
