// Checks on pictures of the windows: how much of a colour they show.
#pragma once

#include <QColor>
#include <QImage>
#include <cstdlib>

namespace torvik::testing {

// How many pixels of the picture are close to the colour (anti-aliased text included).
inline int PixelsLike(const QImage& picture, QColor color)
{
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            const int distance = std::abs(pixel.red() - color.red()) + std::abs(pixel.green() - color.green()) +
                                 std::abs(pixel.blue() - color.blue());
            count += distance < 40 ? 1 : 0;
        }
    }
    return count;
}

}  // namespace torvik::testing
