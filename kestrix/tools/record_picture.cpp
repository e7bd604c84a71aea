#include "tools/record_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "kestrix/interchange/angle_units.h"

namespace kestrix::tools {
namespace {

constexpr double kLargestSide = 2048;
constexpr double kMarkRadius = 5.0;
struct Colour {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

constexpr Colour kPaper{245, 245, 240};
constexpr Colour kImage{215, 215, 210};
constexpr Colour kEnding{220, 40, 40};
constexpr Colour kBifurcation{30, 100, 235};
constexpr Colour kOther{20, 150, 60};

void Put(kit::RgbImage& picture, int x, int y, Colour c)
{
    picture.Set(x, y, c.red, c.green, c.blue);
}

Colour ColourOf(interchange::MinutiaType type)
{
    switch (type) {
        case interchange::MinutiaType::RidgeEnding:
            return kEnding;
        case interchange::MinutiaType::Bifurcation:
            return kBifurcation;
        default:
            return kOther;
    }
}

// How far the mark's outline lies from its centre in the direction (dx, dy).
double Reach(interchange::MinutiaType type, double dx, double dy)
{
    switch (type) {
        case interchange::MinutiaType::RidgeEnding:
            return kMarkRadius;
        case interchange::MinutiaType::Bifurcation:
            return kMarkRadius / std::max(std::fabs(dx), std::fabs(dy));
        default:
            return kMarkRadius / (std::fabs(dx) + std::fabs(dy));
    }
}

}  // namespace

kit::RgbImage DrawRecordView(const interchange::MinutiaeRecord& record, size_t viewIndex)
{
    const int width = std::max<int>(record.imageWidth, 1);
    const int height = std::max<int>(record.imageHeight, 1);
    const double scale = std::min(2.0, kLargestSide / std::max(width, height));
    // A margin of a mark and its stroke around the image, so marks at its edge show whole.
    const int margin = static_cast<int>(5 * kMarkRadius);
    kit::RgbImage picture(static_cast<int>(std::ceil(width * scale)) + 2 * margin,
                          static_cast<int>(std::ceil(height * scale)) + 2 * margin);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const bool inside = x >= margin && y >= margin && x < picture.width - margin && y < picture.height - margin;
            Put(picture, x, y, inside ? kImage : kPaper);
        }
    }
    if (viewIndex >= record.views.size()) {
        return picture;
    }
    for (const interchange::RecordMinutia& m : record.views[viewIndex].minutiae) {
        const Colour colour = ColourOf(m.type);
        const double cx = margin + (m.x + 0.5) * scale;
        const double cy = margin + (m.y + 0.5) * scale;
        for (double t = 0; t < 2 * std::numbers::pi; t += 0.05) {
            const double dx = std::cos(t);
            const double dy = std::sin(t);
            const double reach = Reach(m.type, dx, dy);
            for (double w = -0.5; w <= 0.5; w += 0.5) {
                Put(picture, static_cast<int>(std::lround(cx + (reach + w) * dx)),
                    static_cast<int>(std::lround(cy + (reach + w) * dy)), colour);
            }
        }
        // Counter-clockwise as the image is seen: rows grow downwards.
        const double angle = interchange::RecordAngleDegrees(m.angle, record.format) * std::numbers::pi / 180.0;
        for (double t = kMarkRadius; t <= 4 * kMarkRadius; t += 0.25) {
            for (int w = 0; w <= 1; ++w) {
                Put(picture, static_cast<int>(std::lround(cx + t * std::cos(angle))) + w,
                    static_cast<int>(std::lround(cy - t * std::sin(angle))), colour);
            }
        }
    }
    return picture;
}

}  // namespace kestrix::tools
