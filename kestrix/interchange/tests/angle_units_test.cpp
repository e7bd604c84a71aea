// Directions of the reader library and the extractor in the records' angle units and back.

#include "kestrix/interchange/angle_units.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kestrix::interchange {
namespace {

int CircularDistance(int a, int b, int turn)
{
    const int d = std::abs(a - b) % turn;
    return std::min(d, turn - d);
}

TEST(AngleUnits, ReaderDegreesInEachFormat)
{
    struct Case {
        int degrees;
        int iso;
        int ansi;
    };
    // ISO: 256 units a turn, nearest; ANSI: 2 degrees a unit, halves down.
    for (const Case& c : {Case{0, 0, 0}, Case{1, 1, 0}, Case{2, 1, 1}, Case{90, 64, 45}, Case{91, 65, 45},
                          Case{180, 128, 90}, Case{270, 192, 135}, Case{358, 255, 179}, Case{359, 255, 179}}) {
        EXPECT_EQ(RecordAngleFromDegrees(c.degrees, RecordFormat::Iso), c.iso) << c.degrees;
        EXPECT_EQ(RecordAngleFromDegrees(c.degrees, RecordFormat::Ansi), c.ansi) << c.degrees;
    }
    // Back: 0 degrees becomes 1, the smallest direction of the reader library.
    EXPECT_EQ(DegreesFromRecordAngle(0, RecordFormat::Iso), 1);
    EXPECT_EQ(DegreesFromRecordAngle(0, RecordFormat::Ansi), 1);
    EXPECT_EQ(DegreesFromRecordAngle(64, RecordFormat::Iso), 90);
    EXPECT_EQ(DegreesFromRecordAngle(16, RecordFormat::Iso), 22);  // 22.5
    EXPECT_EQ(DegreesFromRecordAngle(255, RecordFormat::Iso), 359);
    EXPECT_EQ(DegreesFromRecordAngle(179, RecordFormat::Ansi), 358);
}

TEST(AngleUnits, EveryReaderDirectionComesBackWithinOneDegree)
{
    for (const RecordFormat format : {RecordFormat::Iso, RecordFormat::Ansi}) {
        int exact = 0;
        for (int degrees = 1; degrees <= 359; ++degrees) {
            const int back = DegreesFromRecordAngle(RecordAngleFromDegrees(degrees, format), format);
            EXPECT_GE(back, 1);
            EXPECT_LE(back, 359);
            EXPECT_LE(CircularDistance(back, degrees, 360), 1) << FormatName(format) << " " << degrees;
            exact += back == degrees ? 1 : 0;
        }
        // Even directions survive an ANSI record exactly, odd ones lose a degree.
        if (format == RecordFormat::Ansi) {
            EXPECT_EQ(exact, 180);
        }
    }
}

TEST(AngleUnits, ExtractorDirectionsTurnToCounterClockwise)
{
    // 128 units a turn clockwise (from +x towards +y): +x, +y (down), -x, -y (up).
    struct Case {
        int direction;
        int iso;
        int ansi;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{32, 192, 135}, Case{64, 128, 90}, Case{96, 64, 45}, Case{1, 254, 179}}) {
        EXPECT_EQ(RecordAngleFromExtractorDirection(c.direction, RecordFormat::Iso), c.iso) << c.direction;
        EXPECT_EQ(RecordAngleFromExtractorDirection(c.direction, RecordFormat::Ansi), c.ansi) << c.direction;
    }
    for (int direction = 0; direction < 128; ++direction) {
        // Two ISO units to one of the extractor's: exact both ways.
        EXPECT_EQ(RecordAngleFromExtractorDirection(direction, RecordFormat::Iso), (256 - 2 * direction) % 256);
        EXPECT_EQ(ExtractorDirectionFromRecordAngle(RecordAngleFromExtractorDirection(direction, RecordFormat::Iso),
                                                    RecordFormat::Iso),
                  direction);
        const int back = ExtractorDirectionFromRecordAngle(
            RecordAngleFromExtractorDirection(direction, RecordFormat::Ansi), RecordFormat::Ansi);
        EXPECT_LE(CircularDistance(back, direction, 128), 1) << direction;
    }
}

}  // namespace
}  // namespace kestrix::interchange
