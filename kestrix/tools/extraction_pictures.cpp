#include "tools/extraction_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "core/image_geometry.h"
#include "core/lookup_tables.h"

namespace kestrix::tools {
namespace {

// Image pixel (x, y) is W(16 + x, 16 + y) and P(16 + y, 16 + x).
template <typename Pixel>
kit::GreyImage FromWork(Pixel pixel)
{
    kit::GreyImage picture(kImageWidth, kImageHeight);
    for (int y = 0; y < kImageHeight; ++y) {
        for (int x = 0; x < kImageWidth; ++x) {
            picture.at(x, y) = pixel(kMargin + x, kMargin + y);
        }
    }
    return picture;
}

kit::GreyImage FromPlane(const Plane& plane)
{
    kit::GreyImage picture(kImageWidth, kImageHeight);
    for (int y = 0; y < kImageHeight; ++y) {
        for (int x = 0; x < kImageWidth; ++x) {
            picture.at(x, y) = plane(kMargin + y, kMargin + x) != 0 ? 0 : 255;
        }
    }
    return picture;
}

void Line(kit::GreyImage& picture, double x, double y, double dx, double dy, double half, uint8_t level)
{
    for (double t = -half; t <= half; t += 0.25) {
        const int px = static_cast<int>(std::lround(x + t * dx));
        const int py = static_cast<int>(std::lround(y + t * dy));
        if (px >= 0 && py >= 0 && px < picture.width && py < picture.height) {
            picture.at(px, py) = level;
        }
    }
}

// Ridge directions of the foreground cells as short strokes on light grey.
kit::GreyImage OrientationPicture(const CellMap& foreground, const CellMap& orientation)
{
    kit::GreyImage picture(kImageWidth, kImageHeight, 235);
    for (int i = 1; i < kCellRows; i += 3) {
        for (int j = 1; j < kCellColumns; j += 3) {
            if (foreground(i, j) != kForegroundCell) {
                continue;
            }
            // The ridge-normal angle of W is the ridge's direction in the image,
            // counter-clockwise from +x with y growing downwards.
            const double angle = orientation(i, j) * std::numbers::pi / 256.0;
            Line(picture, kCellSize * i + 1.5 - kMargin, kCellSize * j + 1.5 - kMargin, std::cos(angle),
                 -std::sin(angle), 5.0, 20);
        }
    }
    return picture;
}

}  // namespace

void StagePictures::StageDone(Stage stage, ExtractionBuffers& b)
{
    const WorkImage work = b.Work();
    const CellMap foreground = b.Foreground();
    switch (stage) {
        case Stage::GlobalStretch:
            pictures_.emplace_back("01-stretched", FromWork([&](int r, int c) { return work(r, c); }));
            break;
        case Stage::ForegroundMask:
            pictures_.emplace_back("02-foreground", FromWork([&](int r, int c) {
                                       return foreground(r / kCellSize, c / kCellSize) == kForegroundCell ? 255 : 0;
                                   }));
            break;
        case Stage::LocalContrast:
            pictures_.emplace_back("03-local-contrast", FromWork([&](int r, int c) { return work(r, c); }));
            break;
        case Stage::OrientationSmoothing:
            pictures_.emplace_back("04-orientation", OrientationPicture(foreground, b.Orientation()));
            break;
        case Stage::RidgePeriod: {
            const PeriodMap periods = b.Periods();
            pictures_.emplace_back("05-periods", FromWork([&](int r, int c) {
                                       if (foreground(r / kCellSize, c / kCellSize) != kForegroundCell) {
                                           return 0;
                                       }
                                       return periods(r / kPeriodBlock, c / kPeriodBlock) * 15;
                                   }));
            break;
        }
        case Stage::OrientedFilter: {
            const FilteredImage filtered = b.Filtered();
            int32_t largest = 1;
            for (const int32_t v : b.filtered) {
                largest = std::max(largest, std::abs(v));
            }
            pictures_.emplace_back("06-filtered", FromWork([&](int r, int c) {
                                       return 128 + static_cast<int>(127LL * filtered(r, c) / largest);
                                   }));
            break;
        }
        case Stage::Binarisation:
            pictures_.emplace_back("07-binarised", FromWork([&](int r, int c) { return 255 - work(r, c); }));
            break;
        case Stage::Majority:
            pictures_.emplace_back("08-ridges", FromPlane(b.Ridges()));
            break;
        case Stage::RidgeBrokenLines:
            pictures_.emplace_back("09-ridge-skeleton", FromPlane(b.Ridges()));
            break;
        case Stage::ValleyBrokenLines:
            pictures_.emplace_back("10-valley-skeleton", FromPlane(b.Valleys()));
            break;
        default:
            break;
    }
}

kit::RgbImage DrawMinutiae(const kit::GreyImage& image, const std::vector<Minutia>& minutiae, int ridgeEndings)
{
    constexpr int s = kMinutiaePictureScale;
    kit::RgbImage picture(image.width * s, image.height * s);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            // The print a little paler, so the marks stand out.
            const auto grey = static_cast<uint8_t>(80 + image.at(x / s, y / s) * 175 / 255);
            picture.Set(x, y, grey, grey, grey);
        }
    }
    for (size_t k = 0; k < minutiae.size(); ++k) {
        const Minutia& m = minutiae[k];
        const bool ending = static_cast<int>(k) < ridgeEndings;
        const Colour colour = ending ? kEndingColour : kBifurcationColour;
        const double cx = (m.column + 0.5) * s;
        const double cy = (m.row + 0.5) * s;
        constexpr double kRadius = 5.0;
        for (double t = 0; t < 2 * std::numbers::pi; t += 0.05) {
            const double dx = std::cos(t);
            const double dy = std::sin(t);
            // A circle for an ending, a square for a bifurcation.
            const double reach = ending ? kRadius : kRadius / std::max(std::fabs(dx), std::fabs(dy));
            for (double w = -0.5; w <= 0.5; w += 0.5) {
                Paint(picture, static_cast<int>(std::lround(cx + (reach + w) * dx)),
                      static_cast<int>(std::lround(cy + (reach + w) * dy)), colour);
            }
        }
        // The direction, counter-clockwise from +x with rows growing downwards.
        const double angle = m.direction * std::numbers::pi / 180.0;
        for (double t = kRadius; t <= 4 * kRadius; t += 0.25) {
            for (int w = 0; w <= 1; ++w) {
                Paint(picture, static_cast<int>(std::lround(cx + t * std::cos(angle))) + w,
                      static_cast<int>(std::lround(cy - t * std::sin(angle))), colour);
            }
        }
    }
    return picture;
}

}  // namespace kestrix::tools
