/*
 * Decodes minutiae record bytes by fixed offsets, big-endian, without the library's reader, so
 * tests can hold what the library writes against the layout itself. DecodeIndependently walks the
 * header, then each view's minutiae and its extended data areas, recording what it finds wrong as
 * test failures and carrying on. ThroughBytes instead runs a record through the library's own
 * writer and reader.
 */
#include "kestrix/interchange/tests/independent_reader.h"

#include <gtest/gtest.h>

#include "kestrix/interchange/record_reader.h"
#include "kestrix/interchange/record_writer.h"

namespace kestrix::interchange::testing {

int Be16(const Bytes& b, size_t at)
{
    // The high byte comes first, so bytes 0x01 0x2C read as 300. at() throws on short input rather
    // than reading past the end.
    return b.at(at) << 8 | b.at(at + 1);
}

uint32_t Be32(const Bytes& b, size_t at)
{
    return static_cast<uint32_t>(Be16(b, at)) << 16 | static_cast<uint32_t>(Be16(b, at + 2));
}

Decoded DecodeIndependently(const Bytes& b, bool ansi)
{
    Decoded d;
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 8), Bytes({'F', 'M', 'R', 0, ' ', '2', '0', 0}));
    size_t at = 8;
    if (!ansi) {
        // In ISO the length is 4 bytes at offset 8. In ANSI it is 2 bytes, and a 0 there means a
        // 4-byte length follows; a 4-byte product field comes after the length.
        d.length = Be32(b, 8);
        at = 12;
    } else {
        d.length = static_cast<uint64_t>(Be16(b, 8));
        at = 10;
        if (d.length == 0) {
            d.length = Be32(b, 10);
            at = 14;
        }
        d.product = Be32(b, at);
        at += 4;
    }
    // Compliance is the top nibble of the first byte, and equipment is the low 12 bits of the same
    // two bytes.
    d.compliance = b.at(at) >> 4;
    d.equipment = Be16(b, at) & 0x0FFF;
    d.width = Be16(b, at + 2);
    d.height = Be16(b, at + 4);
    d.xResolution = Be16(b, at + 6);
    d.yResolution = Be16(b, at + 8);
    const int views = b.at(at + 10);
    EXPECT_EQ(b.at(at + 11), 0) << "reserved byte";
    at += 12;
    for (int v = 0; v < views; ++v) {
        // The view header is position, then view number and impression as high and low nibbles,
        // then quality and the minutia count.
        Decoded::View view{b.at(at), b.at(at + 1) >> 4, b.at(at + 1) & 0x0F, b.at(at + 2), {}, {}};
        const int count = b.at(at + 3);
        at += 4;
        // Each minutia takes 6 bytes: a 2-bit type above a 14-bit x, a 14-bit y whose top 2 bits
        // must be 0, then angle and quality.
        for (int k = 0; k < count; ++k, at += 6) {
            EXPECT_EQ(b.at(at + 2) >> 6, 0) << "reserved bits above y";
            view.minutiae.push_back(
                {b.at(at) >> 6, Be16(b, at) & 0x3FFF, Be16(b, at + 2) & 0x3FFF, b.at(at + 4), b.at(at + 5)});
        }
        // A 2-byte block length follows the minutiae. Each area inside it has a 2-byte type and a
        // 2-byte length that counts its own 4-byte header, so the data runs from at + 4 to at +
        // length.
        const size_t blockEnd = at + 2 + static_cast<size_t>(Be16(b, at));
        at += 2;
        while (at < blockEnd) {
            const size_t length = static_cast<size_t>(Be16(b, at + 2));
            view.areas.emplace_back(Be16(b, at), Bytes(b.begin() + static_cast<std::ptrdiff_t>(at + 4),
                                                       b.begin() + static_cast<std::ptrdiff_t>(at + length)));
            at += length;
        }
        d.views.push_back(view);
    }
    // The end offset is kept so tests can check that the last view ends exactly at the last byte.
    d.end = at;
    return d;
}

MinutiaeRecord ThroughBytes(const MinutiaeRecord& record)
{
    const RecordWriting written = WriteMinutiaeRecord(record);
    EXPECT_EQ(written.error, "");
    const RecordReading read = ReadMinutiaeRecord(written.bytes, record.format);
    EXPECT_TRUE(read.record) << read.error;
    return read.record.value_or(MinutiaeRecord{});
}

}  // namespace kestrix::interchange::testing
