// Finger minutiae records in the two interchange formats other matchers read and write:
// ISO/IEC 19794-2 (2005) and ANSI INCITS 378 (2004). Both are big-endian and share the
// finger views and the 6-byte minutiae; they differ in the general header and in the
// angle unit.
//
//   ISO header (24 bytes)            ANSI header (26 bytes, or 30 with the long length)
//   "FMR\0", " 20\0"                 "FMR\0", " 20\0"
//   record length, 4 bytes           record length, 2 bytes (or 0 and then 4 bytes)
//                                    CBEFF product identifier: owner 2, type 2
//   capture equipment: compliance 4 bits, equipment identifier 12 bits
//   image width, height              pixels, 2 bytes each
//   x and y resolution               pixels per centimetre, 2 bytes each
//   number of finger views, reserved byte (0)
//
//   finger view: position, view number (4 bits) and impression type (4 bits), finger
//   quality, number of minutiae; the minutiae; the extended data block.
//   minutia: type (2 bits) and x (14 bits); reserved (2 bits, 0) and y (14 bits); angle;
//   quality.
//   extended data block: its length in bytes after these 2; areas of type (2 bytes),
//   length (2 bytes, the 4 header bytes included) and data.
//
// Positions are pixels from the top-left corner, x to the right, y down. Angles are
// counter-clockwise from the direction of growing x as the image is seen (90 degrees
// points to smaller y), a ridge ending's along its ridge, a bifurcation's away from its
// stem between the branches: in ISO records 256 units a turn, in ANSI records 2 degrees a
// unit (0..179).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kestrix::interchange {

enum class RecordFormat { Iso, Ansi };

std::string_view FormatName(RecordFormat format);  // "ISO/IEC 19794-2", "ANSI INCITS 378"

inline constexpr size_t kIsoHeaderSize = 24;
inline constexpr size_t kAnsiHeaderSize = 26;
inline constexpr size_t kAnsiLongHeaderSize = 30;  // with the 6-byte record length
inline constexpr size_t kViewHeaderSize = 4;
inline constexpr size_t kMinutiaSize = 6;
inline constexpr size_t kExtendedBlockLengthSize = 2;
inline constexpr size_t kExtendedAreaHeaderSize = 4;

inline constexpr int kMaxCoordinate = 0x3FFF;  // 14 bits
inline constexpr int kMaxFingerPosition = 10;
inline constexpr int kMaxQuality = 100;
inline constexpr int kMaxViewNumber = 15;
inline constexpr int kMaxImpressionType = 15;
inline constexpr int kMaxEquipmentIdentifier = 0xFFF;
inline constexpr int kMaxEquipmentCompliance = 0xF;
inline constexpr size_t kMaxViews = 255;
inline constexpr size_t kMaxViewMinutiae = 255;

// Angle units in a whole turn: 256 in ISO records, 180 in ANSI records.
constexpr int AngleUnitsPerTurn(RecordFormat format)
{
    return format == RecordFormat::Iso ? 256 : 180;
}

enum class MinutiaType : uint8_t {
    Other = 0,
    RidgeEnding = 1,
    Bifurcation = 2,
};

struct RecordMinutia {
    MinutiaType type = MinutiaType::Other;
    uint16_t x = 0;  // 0..16383
    uint16_t y = 0;
    uint8_t angle = 0;    // in the format's units
    uint8_t quality = 0;  // 1..100; 0 when not reported

    friend bool operator==(const RecordMinutia&, const RecordMinutia&) = default;
};

struct ExtendedDataArea {
    uint16_t type = 0;  // 1 ridge counts, 2 cores and deltas, 0x100 and above the vendor's own
    std::vector<uint8_t> data;

    friend bool operator==(const ExtendedDataArea&, const ExtendedDataArea&) = default;
};

struct FingerView {
    uint8_t fingerPosition = 0;           // 0 unknown, 1..5 right thumb to little, 6..10 left
    uint8_t viewNumber = 0;               // 0..15, counting the views of one finger
    uint8_t impressionType = 0;           // 0 live-scan plain, 1 live-scan rolled, 2 and 3 the same not live, 8 swipe
    uint8_t fingerQuality = 0;            // 0..100
    std::vector<RecordMinutia> minutiae;  // at most 255
    std::vector<ExtendedDataArea> extendedData;  // kept as read

    friend bool operator==(const FingerView&, const FingerView&) = default;
};

struct MinutiaeRecord {
    RecordFormat format = RecordFormat::Iso;
    uint16_t productOwner = 0;  // ANSI records only: the CBEFF product identifier
    uint16_t productType = 0;
    uint8_t equipmentCompliance = 0;   // 4 bits
    uint16_t equipmentIdentifier = 0;  // 12 bits
    uint16_t imageWidth = 0;           // pixels
    uint16_t imageHeight = 0;
    uint16_t xResolution = 0;  // pixels per centimetre
    uint16_t yResolution = 0;
    std::vector<FingerView> views;  // at most 255

    friend bool operator==(const MinutiaeRecord&, const MinutiaeRecord&) = default;
};

// Bytes of the record as written: header, views, each view's extended data.
size_t RecordSize(const MinutiaeRecord& record);

}  // namespace kestrix::interchange
