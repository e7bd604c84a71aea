/*
 * Packs minutiae into a zero-filled template: header fields first, then four-byte records at
 * offsets from RecordOffset. SelectTemplateFormat chooses the size, mark and record limit from the
 * requested size; in the short format, records past the 56th go into spare header bytes.
 */
#include "template/template_format.h"

#include <algorithm>
#include <cstdlib>

#include "base/bytes/byte_order.h"

namespace fenrax {
namespace {

constexpr uint8_t kShortMark = 0x3E;
constexpr uint8_t kLongMark = 0x5C;
constexpr int kShortRecordsAfterHeader = 56;  // the rest go into the header's spare bytes

void WriteRecord(std::span<uint8_t> record, const MinutiaCandidate& m)
{
    const int32_t ax = std::abs(m.rx);
    const int32_t ay = std::abs(m.ry);
    // Byte 0 packs direction * 2 + type; bytes 1 and 2 hold |rx| and |ry| clamped to 255; byte 3
    // flags the signs and the clamping, so rx = -300 gives 255 and flags 0x80 | 0x20 = 0xA0.
    record[0] = static_cast<uint8_t>(m.direction * 2 + m.type);
    record[1] = static_cast<uint8_t>(std::min(ax, 255));
    record[2] = static_cast<uint8_t>(std::min(ay, 255));
    record[3] = static_cast<uint8_t>((m.rx < 0 ? 0x80 : 0) | (m.ry < 0 ? 0x40 : 0) | (ax > 255 ? 0x20 : 0) |
                                     (ay > 255 ? 0x10 : 0));
}

}  // namespace

TemplateFormat SelectTemplateFormat(int32_t requestedSize)
{
    if (requestedSize == kShortTemplateSize) {
        return TemplateFormat{kShortTemplateSize, kShortMark, 62};
    }
    // Any size but the short one gets the long format.
    return TemplateFormat{kLongTemplateSize, kLongMark, 92};
}

int RecordOffset(const TemplateFormat& format, int i)
{
    if (format.size == kShortTemplateSize && i >= kShortRecordsAfterHeader) {
        // Minutiae 57 to 59 fill bytes 0-11, 60 to 62 bytes 20-31.
        const int spare = i - kShortRecordsAfterHeader;
        // With four-byte records, i = 60 gives spare 4 and offset 20 + 4 = 24.
        return spare < 3 ? kMinutiaRecordSize * spare : 20 + kMinutiaRecordSize * (spare - 3);
    }
    return kTemplateHeaderSize + kMinutiaRecordSize * i;
}

void AssembleTemplate(std::span<uint8_t> buffer, const TemplateFormat& format, const Geometry& geometry,
                      std::span<const MinutiaCandidate> minutiae)
{
    std::fill(buffer.begin(), buffer.end(), uint8_t{0});
    // Minutiae beyond the format's limit are dropped.
    const int count = static_cast<int>(std::min<size_t>(minutiae.size(), static_cast<size_t>(format.maxMinutiae)));
    // The header holds the count at byte 13, half the raw width and height as 16-bit values at
    // bytes 14 and 16, and the mark at byte 19.
    buffer[13] = static_cast<uint8_t>(count);
    kit::StoreLe<uint16_t>(buffer, 14, static_cast<uint16_t>(geometry.rawWidth / 2));
    kit::StoreLe<uint16_t>(buffer, 16, static_cast<uint16_t>(geometry.rawHeight / 2));
    buffer[19] = format.mark;
    for (int i = 0; i < count; ++i) {
        WriteRecord(buffer.subspan(static_cast<size_t>(RecordOffset(format, i)), kMinutiaRecordSize), minutiae[i]);
    }
}

}  // namespace fenrax
