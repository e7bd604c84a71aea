// Angles between the kit's units and the records' units, as shares of a turn rounded to
// the nearest unit (halves down).
#pragma once

#include <cstdint>

#include "kestrix/interchange/minutiae_record.h"

namespace kestrix::interchange {

// The nearest whole number of `units` a turn to numerator / denominator of a turn, halves
// rounded down, taken into 0..units-1. numerator >= 0, denominator > 0.
int ShareOfTurn(int64_t numerator, int64_t denominator, int units);

// The reader library's direction (whole degrees counter-clockwise, the records' own sense)
// in the record's units, and back. Back, a direction of 0 degrees becomes 1: the reader
// library's minutiae have directions 1..359.
uint8_t RecordAngleFromDegrees(int degrees, RecordFormat format);
int DegreesFromRecordAngle(uint8_t angle, RecordFormat format);

// The extractor's direction (0..127, units of 360/128 degrees clockwise as the image is
// seen: from +x towards +y) in the record's units, and back.
uint8_t RecordAngleFromExtractorDirection(int direction, RecordFormat format);
int ExtractorDirectionFromRecordAngle(uint8_t angle, RecordFormat format);

// The record's angle in degrees, for people to read.
double RecordAngleDegrees(uint8_t angle, RecordFormat format);

}  // namespace kestrix::interchange
