/*
 * Turns a MinutiaeRecord into the bytes of one ISO or ANSI finger minutiae record, or refuses it
 * with a reason. It first holds the values to the rules the reader applies and checks the total
 * size against a 32-bit length field. Only then does it append every field in layout order,
 * big-endian, into one buffer. The two formats differ here only in the length field and the ANSI
 * product owner and type.
 */
#include "kestrix/interchange/record_writer.h"

#include <cstdint>
#include <utility>

#include "base/bytes/byte_order.h"
#include "kestrix/interchange/record_layout.h"
#include "kestrix/interchange/record_reader.h"

namespace kestrix::interchange {

RecordWriting WriteMinutiaeRecord(const MinutiaeRecord& record)
{
    std::string problem = CheckRecordValues(record);
    // The size is known before any byte is written, so the length field can go out first and the
    // buffer is reserved once; the size test only runs when the values already pass.
    const uint64_t size = RecordSize(record);
    if (problem.empty() && size > UINT32_MAX) {
        problem = "the record would have " + std::to_string(size) + " bytes, more than its length field holds";
    }
    if (!problem.empty()) {
        return {{}, std::string(FormatName(record.format)) + " record not written: " + problem};
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(size));
    bytes.insert(bytes.end(), kIdentifier.begin(), kIdentifier.end());
    bytes.insert(bytes.end(), kVersion.begin(), kVersion.end());
    if (record.format == RecordFormat::Iso) {
        kit::AppendBe<uint32_t>(bytes, static_cast<uint32_t>(size));
    } else {
        // A length that fits the short field takes 2 bytes; a longer one is written as a 2-byte
        // zero followed by the 4-byte length.
        if (size <= kAnsiShortLengthLimit) {
            kit::AppendBe<uint16_t>(bytes, static_cast<uint16_t>(size));
        } else {
            kit::AppendBe<uint16_t>(bytes, 0);
            kit::AppendBe<uint32_t>(bytes, static_cast<uint32_t>(size));
        }
        kit::AppendBe<uint16_t>(bytes, record.productOwner);
        kit::AppendBe<uint16_t>(bytes, record.productType);
    }
    // The upper 4 bits hold the compliance and the lower 12 the identifier.
    kit::AppendBe<uint16_t>(bytes,
                            static_cast<uint16_t>(record.equipmentCompliance << 12 | record.equipmentIdentifier));
    kit::AppendBe<uint16_t>(bytes, record.imageWidth);
    kit::AppendBe<uint16_t>(bytes, record.imageHeight);
    kit::AppendBe<uint16_t>(bytes, record.xResolution);
    kit::AppendBe<uint16_t>(bytes, record.yResolution);
    // One byte of view count, as the header rules allow; the values check above has refused counts
    // a byte cannot hold.
    bytes.push_back(static_cast<uint8_t>(record.views.size()));
    bytes.push_back(0);  // reserved
    for (const FingerView& view : record.views) {
        bytes.push_back(view.fingerPosition);
        bytes.push_back(static_cast<uint8_t>(view.viewNumber << 4 | view.impressionType));
        bytes.push_back(view.fingerQuality);
        bytes.push_back(static_cast<uint8_t>(view.minutiae.size()));
        for (const RecordMinutia& m : view.minutiae) {
            // The type goes in the top 2 bits above a 14-bit x; for example, x 20 keeps 0x0014 in
            // the low bits.
            kit::AppendBe<uint16_t>(bytes, static_cast<uint16_t>(static_cast<unsigned>(m.type) << 14 | m.x));
            kit::AppendBe<uint16_t>(bytes, m.y);  // the two bits above y are reserved, 0
            bytes.push_back(m.angle);
            bytes.push_back(m.quality);
        }
        // The block length counts each area's header and data; a view with no areas gets a block
        // length of 0 and nothing after it.
        size_t block = 0;
        for (const ExtendedDataArea& area : view.extendedData) {
            block += kExtendedAreaHeaderSize + area.data.size();
        }
        kit::AppendBe<uint16_t>(bytes, static_cast<uint16_t>(block));
        for (const ExtendedDataArea& area : view.extendedData) {
            kit::AppendBe<uint16_t>(bytes, area.type);
            // An area's own length includes its header, so an area with 3 data bytes records
            // kExtendedAreaHeaderSize + 3.
            kit::AppendBe<uint16_t>(bytes, static_cast<uint16_t>(kExtendedAreaHeaderSize + area.data.size()));
            bytes.insert(bytes.end(), area.data.begin(), area.data.end());
        }
    }
    return {std::move(bytes), {}};
}

}  // namespace kestrix::interchange
