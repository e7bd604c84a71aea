#include "kestrix/interchange/angle_units.h"

namespace kestrix::interchange {
namespace {

constexpr int kDegreesPerTurn = 360;
constexpr int kExtractorUnitsPerTurn = 128;

}  // namespace

int ShareOfTurn(int64_t numerator, int64_t denominator, int units)
{
    // round-half-down(n u / d) = ceil((2 n u - d) / 2d)
    const int64_t twice = 2 * numerator * units - denominator;
    const int64_t nearest = twice <= 0 ? 0 : (twice + 2 * denominator - 1) / (2 * denominator);
    return static_cast<int>(nearest % units);
}

uint8_t RecordAngleFromDegrees(int degrees, RecordFormat format)
{
    const int turn = AngleUnitsPerTurn(format);
    return static_cast<uint8_t>(
        ShareOfTurn(((degrees % kDegreesPerTurn) + kDegreesPerTurn) % kDegreesPerTurn, kDegreesPerTurn, turn));
}

int DegreesFromRecordAngle(uint8_t angle, RecordFormat format)
{
    const int turn = AngleUnitsPerTurn(format);
    const int degrees = ShareOfTurn(angle % turn, turn, kDegreesPerTurn);
    return degrees == 0 ? 1 : degrees;
}

uint8_t RecordAngleFromExtractorDirection(int direction, RecordFormat format)
{
    // Clockwise to counter-clockwise: the share of a turn is (128 - direction) / 128.
    const int counterClockwise =
        ((kExtractorUnitsPerTurn - direction % kExtractorUnitsPerTurn) % kExtractorUnitsPerTurn +
         kExtractorUnitsPerTurn) %
        kExtractorUnitsPerTurn;
    return static_cast<uint8_t>(ShareOfTurn(counterClockwise, kExtractorUnitsPerTurn, AngleUnitsPerTurn(format)));
}

int ExtractorDirectionFromRecordAngle(uint8_t angle, RecordFormat format)
{
    const int turn = AngleUnitsPerTurn(format);
    const int clockwise = (turn - angle % turn) % turn;
    return ShareOfTurn(clockwise, turn, kExtractorUnitsPerTurn);
}

double RecordAngleDegrees(uint8_t angle, RecordFormat format)
{
    return angle * static_cast<double>(kDegreesPerTurn) / AngleUnitsPerTurn(format);
}

}  // namespace kestrix::interchange
