/*
 * Builds grey images of straight cosine stripes, one byte per pixel in row-major order, for the
 * extractor's tests.
 */
#include "support/test_images.h"

#include <algorithm>
#include <cmath>

namespace fenrax::testing {

std::vector<uint8_t> StripeImage(int width, int height, double period, double angleDegrees, int mid, int amplitude)
{
    const double angle = angleDegrees * M_PI / 180.0;
    // Distance across the ridges is measured along the normal of their direction.
    const double nx = -std::sin(angle);
    // At angle 0 the normal is (0, 1), so across equals y and the ridges run along rows.
    const double ny = std::cos(angle);
    std::vector<uint8_t> image(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double across = x * nx + y * ny;
            // Where across is a multiple of period the level is mid - amplitude, the dark ridge
            // centre. Rounding and clamping keep extreme settings inside 0..255.
            const double level = mid - amplitude * std::cos(2 * M_PI * across / period);
            image[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                static_cast<uint8_t>(std::clamp(std::lround(level), 0L, 255L));
        }
    }
    return image;
}

}  // namespace fenrax::testing
