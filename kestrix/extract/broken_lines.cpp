#include <cmath>

#include "extract/stages.h"

namespace kestrix {
namespace {

constexpr int kMaxSquaredDistance = 256;   // pairs closer than 16 pixels
constexpr int kCloseSquaredDistance = 36;  // closer than 6 pixels: joined whatever their directions
constexpr int kMinOpposition = 126;        // facing minutiae point 126..234 degrees apart
constexpr int kMaxOpposition = 234;

struct Pixel {
    int row;
    int column;
};

// The joining line from a towards b, at `steps` + 1 evenly spaced points, rounded.
Pixel LinePoint(Pixel a, Pixel b, int step, int steps)
{
    const double t = static_cast<double>(step) / steps;
    return Pixel{static_cast<int>(std::lround(a.row + (b.row - a.row) * t)),
                 static_cast<int>(std::lround(a.column + (b.column - a.column) * t))};
}

// Degrees 0..359 counter-clockwise from +column of the line from a to b.
int LineAngle(Pixel a, Pixel b)
{
    const double degrees = std::atan2(static_cast<double>(a.row - b.row), static_cast<double>(b.column - a.column)) *
                           180.0 / 3.14159265358979323846;
    const int angle = static_cast<int>(std::lround(degrees));
    return (angle % 360 + 360) % 360;
}

bool Joinable(const Plane& plane, const DetectedMinutiae& minutiae, int i, int j, int& steps)
{
    const uint32_t wordI = minutiae.words[static_cast<size_t>(i)];
    const uint32_t wordJ = minutiae.words[static_cast<size_t>(j)];
    const Pixel a{PlaneRowOf(PositionOf(wordI)), PlaneColumnOf(PositionOf(wordI))};
    const Pixel b{PlaneRowOf(PositionOf(wordJ)), PlaneColumnOf(PositionOf(wordJ))};
    const int squared = (a.row - b.row) * (a.row - b.row) + (a.column - b.column) * (a.column - b.column);
    if (squared >= kMaxSquaredDistance) {
        return false;
    }
    const int apart = std::abs(DirectionOf(wordI) - DirectionOf(wordJ));
    if ((apart < kMinOpposition || apart > kMaxOpposition) && squared >= kCloseSquaredDistance) {
        return false;
    }
    // j's line continues the gap: the line from i through j runs on along j's direction.
    const int length = 1 + static_cast<int>(std::sqrt(static_cast<double>(squared)));
    const int angle = ((LineAngle(a, b) - DirectionOf(wordJ)) % 360 + 360) % 360;
    const int tolerance = 432 / length;
    if (length >= 6 && angle >= tolerance && angle <= 360 - tolerance) {
        return false;
    }
    // The gap must be empty apart from the ends of the two lines.
    for (int step = 2; step <= length - 2; ++step) {
        const Pixel p = LinePoint(b, a, step, length);
        if (plane(p.row, p.column) != 0) {
            return false;
        }
    }
    steps = length;
    return true;
}

}  // namespace

void JoinBrokenLines(Plane plane, Plane other, DetectedMinutiae& minutiae)
{
    for (int i = 0; i < minutiae.count; ++i) {
        for (int j = i + 1; j < minutiae.count && !minutiae.IsDropped(i); ++j) {
            int steps = 0;
            if (minutiae.IsDropped(j) || !Joinable(plane, minutiae, i, j, steps)) {
                continue;
            }
            const uint32_t wordI = minutiae.words[static_cast<size_t>(i)];
            const uint32_t wordJ = minutiae.words[static_cast<size_t>(j)];
            const Pixel a{PlaneRowOf(PositionOf(wordI)), PlaneColumnOf(PositionOf(wordI))};
            const Pixel b{PlaneRowOf(PositionOf(wordJ)), PlaneColumnOf(PositionOf(wordJ))};
            for (int step = 0; step <= steps; ++step) {
                const Pixel p = LinePoint(b, a, step, steps);
                plane(p.row, p.column) = 1;
                for (int dr = -1; dr <= 1; ++dr) {
                    for (int dc = -1; dc <= 1; ++dc) {
                        other(p.row + dr, p.column + dc) = 0;
                    }
                }
            }
            minutiae.Drop(i);
            minutiae.Drop(j);
        }
    }
}

}  // namespace kestrix
