#include "tools/evaluation_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "fpsynth/fingerprint.h"
#include "fpsynth/io/bitmap_font.h"
#include "tools/colour.h"

namespace kestrix::tools {
namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 540;
constexpr int kLeft = 80;
constexpr int kRight = 20;
constexpr int kTop = 50;
constexpr int kBottom = 60;

constexpr Colour kWhite{255, 255, 255};
constexpr Colour kBlack{0, 0, 0};
constexpr Colour kGrid{215, 215, 215};
constexpr Colour kCurve{30, 80, 200};
constexpr Colour kLevel{200, 40, 40};
constexpr Colour kGenuine{30, 150, 60};
constexpr Colour kImpostor{200, 40, 40};

kit::RgbImage Blank()
{
    kit::RgbImage picture(kWidth, kHeight);
    std::fill(picture.rgb.begin(), picture.rgb.end(), uint8_t{255});
    return picture;
}

void Line(kit::RgbImage& picture, int x0, int y0, int x1, int y1, Colour colour, int thickness = 1)
{
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        for (int t = 0; t < thickness; ++t) {
            Paint(picture, x0 + (dx >= -dy ? 0 : t), y0 + (dx >= -dy ? t : 0), colour);
        }
        if (x0 == x1 && y0 == y1) {
            return;
        }
        const int e2 = 2 * error;
        if (e2 >= dy) {
            error += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

void Text(kit::RgbImage& picture, int x, int y, const std::string& text, Colour colour, int scale = 1)
{
    const int width = static_cast<int>(text.size()) * 6 * scale + 2;
    kit::GreyImage mask(width, 8 * scale, 0);
    fpsynth::DrawText(mask, 0, 0, text, scale, 255);
    for (int row = 0; row < mask.height; ++row) {
        for (int column = 0; column < mask.width; ++column) {
            if (mask.pixels[static_cast<size_t>(row) * static_cast<size_t>(mask.width) + static_cast<size_t>(column)] !=
                0) {
                Paint(picture, x + column, y + row, colour);
            }
        }
    }
}

void Dot(kit::RgbImage& picture, int x, int y, Colour colour)
{
    for (int dy = -3; dy <= 3; ++dy) {
        for (int dx = -3; dx <= 3; ++dx) {
            if (dx * dx + dy * dy <= 9) {
                Paint(picture, x + dx, y + dy, colour);
            }
        }
    }
}

// A decade as per cent, for the axes (the font has no per cent sign).
std::string Percent(double decade)
{
    char text[32];
    const int decimals = std::max(0, static_cast<int>(-std::lround(decade)) - 2);
    std::snprintf(text, sizeof text, "%.*f", decimals, std::pow(10.0, decade) * 100);
    return text;
}

// A log-scale axis from 10^low to 10^high over [from, to] pixels; values at or below 10^low
// stay at the low end.
struct LogAxis {
    double low;
    double high;
    int from;
    int to;

    int At(double value) const
    {
        const double decade = value <= 0 ? low : std::clamp(std::log10(value), low, high);
        return from + static_cast<int>(std::lround((decade - low) / (high - low) * (to - from)));
    }
};

}  // namespace

kit::RgbImage DrawDetCurve(const ScoreSets& scores, const LevelThresholds& thresholds, const std::string& title)
{
    kit::RgbImage picture = Blank();
    // The smallest false match rate the impostor set can show sets the left end.
    const double fewest = scores.Impostor().empty() ? 1e-5 : 1.0 / static_cast<double>(scores.Impostor().size());
    const LogAxis x{std::floor(std::log10(fewest)), 0, kLeft, kWidth - kRight};
    const LogAxis y{-3, 0, kHeight - kBottom, kTop};
    for (double decade = x.low; decade <= x.high; decade += 1) {
        const int px = x.At(std::pow(10.0, decade));
        Line(picture, px, y.to, px, y.from, kGrid);
        Text(picture, px - 14, kHeight - kBottom + 8, Percent(decade), kBlack);
    }
    for (double decade = y.low; decade <= y.high; decade += 1) {
        const int py = y.At(std::pow(10.0, decade));
        Line(picture, x.from, py, x.to, py, kGrid);
        Text(picture, 8, py - 4, Percent(decade), kBlack);
    }
    Line(picture, x.from, y.from, x.to, y.from, kBlack);
    Line(picture, x.from, y.from, x.from, y.to, kBlack);
    Text(picture, kWidth / 2 - 120, kHeight - 24, "FALSE MATCH RATE (PER CENT)", kBlack);
    Text(picture, 8, 32, "FALSE NON-MATCH RATE (PER CENT)", kBlack);
    Text(picture, kLeft + 40, 8, title, kBlack, 2);

    const std::vector<DetPoint> curve = scores.Curve();
    for (size_t k = 1; k < curve.size(); ++k) {
        Line(picture, x.At(curve[k - 1].rates.falseMatch), y.At(curve[k - 1].rates.falseNonMatch),
             x.At(curve[k].rates.falseMatch), y.At(curve[k].rates.falseNonMatch), kCurve, 2);
    }
    for (size_t level = 0; level < thresholds.size(); ++level) {
        const ErrorRates rates = scores.At(thresholds[level]);
        const int px = x.At(rates.falseMatch);
        const int py = y.At(rates.falseNonMatch);
        Dot(picture, px, py, kLevel);
        Text(picture, px + 5, py - 12 - static_cast<int>(level % 2) * 10, "L" + std::to_string(level + 1), kLevel);
    }
    return picture;
}

kit::RgbImage DrawScoreHistograms(const ScoreSets& scores, const LevelThresholds& thresholds, const std::string& title)
{
    kit::RgbImage picture = Blank();
    constexpr int32_t kBin = 100;
    constexpr int32_t kTopScore = 7000;  // higher scores join the last bin
    constexpr int kBins = kTopScore / kBin;
    const auto shares = [&](const std::vector<int32_t>& values) {
        std::array<double, kBins> share{};
        for (const int32_t v : values) {
            share[static_cast<size_t>(std::clamp(v / kBin, 0, kBins - 1))] += 1.0;
        }
        for (double& s : share) {
            s = values.empty() ? 0 : s / static_cast<double>(values.size());
        }
        return share;
    };
    const LogAxis y{-5, 0, kHeight - kBottom, kTop};
    const auto xAt = [&](double score) {
        return kLeft + static_cast<int>(std::lround(score / kTopScore * (kWidth - kLeft - kRight)));
    };
    for (double decade = y.low; decade <= y.high; decade += 1) {
        const int py = y.At(std::pow(10.0, decade));
        Line(picture, kLeft, py, kWidth - kRight, py, kGrid);
        Text(picture, 8, py - 4, Percent(decade), kBlack);
    }
    for (int32_t s = 0; s <= kTopScore; s += 1000) {
        Text(picture, xAt(s) - 10, kHeight - kBottom + 8, std::to_string(s), kBlack);
    }
    for (size_t level = 0; level < thresholds.size(); ++level) {
        const int px = xAt(thresholds[level]);
        Line(picture, px, y.from, px, y.to, kGrid);
        Text(picture, px - 4, kTop - 10 + static_cast<int>(level % 2) * 8, "L" + std::to_string(level + 1), kBlack);
    }
    Line(picture, kLeft, y.from, kWidth - kRight, y.from, kBlack);
    Line(picture, kLeft, y.from, kLeft, y.to, kBlack);
    const auto drawSteps = [&](const std::array<double, kBins>& share, Colour colour) {
        int previous = y.from;
        for (int b = 0; b < kBins; ++b) {
            const int height = share[static_cast<size_t>(b)] > 0 ? y.At(share[static_cast<size_t>(b)]) : y.from;
            Line(picture, xAt(b * kBin), previous, xAt(b * kBin), height, colour, 2);
            Line(picture, xAt(b * kBin), height, xAt((b + 1) * kBin), height, colour, 2);
            previous = height;
        }
        Line(picture, xAt(kTopScore), previous, xAt(kTopScore), y.from, colour, 2);
    };
    drawSteps(shares(scores.Impostor()), kImpostor);
    drawSteps(shares(scores.Genuine()), kGenuine);
    Text(picture, kWidth / 2 - 30, kHeight - 24, "SCORE", kBlack);
    Text(picture, 8, 32, "SHARE OF PAIRS (PER CENT)", kBlack);
    Text(picture, kLeft + 40, 8, title, kBlack, 2);
    Text(picture, kWidth - 200, kTop + 10, "GENUINE", kGenuine, 2);
    Text(picture, kWidth - 200, kTop + 30, "IMPOSTOR", kImpostor, 2);
    return picture;
}

}  // namespace kestrix::tools
