// Both record formats written byte for byte as their layouts say, held against a reader
// written here from the layouts alone, read back unchanged, and refused when damaged.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kestrix/interchange/minutiae_record.h"
#include "kestrix/interchange/record_reader.h"
#include "kestrix/interchange/record_writer.h"
#include "kestrix/interchange/tests/independent_reader.h"

namespace kestrix::interchange {
namespace {

using testing::Be16;
using testing::Be32;
using testing::Bytes;
using testing::Decoded;
using testing::DecodeIndependently;

// A record of one view with a ridge ending and a bifurcation at the far corner of the
// image: the same content in both formats, angles in each format's units.
MinutiaeRecord TwoMinutiae(RecordFormat format)
{
    // Product owner and type stay at their defaults for ISO. The ISO layout in kIsoTwoMinutiae has
    // no field for them, so a record read back from ISO bytes can only equal this one if they are
    // left alone.
    MinutiaeRecord record;
    record.format = format;
    if (format == RecordFormat::Ansi) {
        record.productOwner = 0x0031;
        record.productType = 0x0002;
    }
    // 0x123 fills the low 12 bits of a 16-bit field whose top 4 bits hold the compliance, here 0,
    // which is why the fixtures show 0x01, 0x23.
    record.equipmentIdentifier = 0x123;
    // The bifurcation below sits at (351, 287), the last pixel of this 352 x 288 image, so the
    // bounds checks are met at their very edge; x = 352 is refused further down.
    record.imageWidth = 352;
    record.imageHeight = 288;
    record.xResolution = 197;
    record.yResolution = 197;
    FingerView view;
    view.fingerPosition = 2;
    view.fingerQuality = 60;
    const bool iso = format == RecordFormat::Iso;
    // 64 of the 256 ISO angle values and 45 of the 180 ANSI values are each a quarter of the
    // range, and 255 and 179 are each the largest angle the format allows.
    view.minutiae = {{MinutiaType::RidgeEnding, 100, 50, static_cast<uint8_t>(iso ? 64 : 45), 80},
                     {MinutiaType::Bifurcation, 351, 287, static_cast<uint8_t>(iso ? 255 : 179), 0}};
    record.views.push_back(view);
    return record;
}

// The same records as their layouts lay them out, written down by hand.
const Bytes kIsoTwoMinutiae = {
    'F',  'M',  'R',  0,    ' ',  '2',  '0', 0,  // identifier, version
    0x00, 0x00, 0x00, 0x2A,                      // record length 42
    0x01, 0x23,                                  // compliance 0, equipment 0x123
    0x01, 0x60, 0x01, 0x20,                      // 352 x 288
    0x00, 0xC5, 0x00, 0xC5,                      // 197 pixels per cm
    0x01, 0x00,                                  // one view, reserved
    0x02, 0x00, 0x3C, 0x02,                      // right index, view 0 live-scan plain, quality 60, 2 minutiae
    0x40, 0x64, 0x00, 0x32, 0x40, 0x50,          // ending (100, 50), angle 64, quality 80
    0x81, 0x5F, 0x01, 0x1F, 0xFF, 0x00,          // bifurcation (351, 287), angle 255, quality 0
    0x00, 0x00,                                  // no extended data
};
// This differs from the ISO fixture in its 2-byte length field, the 4 bytes of product owner and
// type after it, and the angle bytes. Every later field therefore sits two bytes further on: the
// view header at 26, the minutiae at 30 and 36, and the extended data length at 42.
const Bytes kAnsiTwoMinutiae = {
    'F',  'M',  'R',  0,    ' ',  '2',  '0', 0,  // identifier, version
    0x00, 0x2C,                                  // record length 44
    0x00, 0x31, 0x00, 0x02,                      // product owner and type
    0x01, 0x23,                                  // compliance 0, equipment 0x123
    0x01, 0x60, 0x01, 0x20,                      // 352 x 288
    0x00, 0xC5, 0x00, 0xC5,                      // 197 pixels per cm
    0x01, 0x00,                                  // one view, reserved
    0x02, 0x00, 0x3C, 0x02,                      // right index, view 0 live-scan plain, quality 60, 2 minutiae
    0x40, 0x64, 0x00, 0x32, 0x2D, 0x50,          // ending (100, 50), angle 45, quality 80
    0x81, 0x5F, 0x01, 0x1F, 0xB3, 0x00,          // bifurcation (351, 287), angle 179, quality 0
    0x00, 0x00,                                  // no extended data
};

// Writer output is held against the hand-written fixtures, and RecordSize must predict the same
// length without writing. The fixtures are then read back, not the writer's bytes, so the reader
// is checked against the layout on its own.
TEST(RecordWriting, LaysOutBothFormatsByteForByte)
{
    for (const auto& [format, expected] :
         {std::pair{RecordFormat::Iso, kIsoTwoMinutiae}, std::pair{RecordFormat::Ansi, kAnsiTwoMinutiae}}) {
        SCOPED_TRACE(FormatName(format));
        const RecordWriting written = WriteMinutiaeRecord(TwoMinutiae(format));
        ASSERT_EQ(written.error, "");
        EXPECT_EQ(written.bytes, expected);
        EXPECT_EQ(RecordSize(TwoMinutiae(format)), expected.size());

        const RecordReading read = ReadMinutiaeRecord(expected, format);
        ASSERT_TRUE(read.record) << read.error;
        EXPECT_EQ(*read.record, TwoMinutiae(format));
    }
}

// Several views, extended data, every field at a value of its own: what the writer lays
// down is what an independent reading of the layout finds, and the reader gives the
// record back unchanged.
TEST(RecordWriting, FieldsLandWhereTheLayoutPutsThemAndReadBack)
{
    for (const RecordFormat format : {RecordFormat::Iso, RecordFormat::Ansi}) {
        SCOPED_TRACE(FormatName(format));
        MinutiaeRecord record;
        record.format = format;
        record.productOwner = format == RecordFormat::Ansi ? 0xBEEF : 0;
        record.productType = format == RecordFormat::Ansi ? 0x1234 : 0;
        // With equipment 0xABC, the shared 16-bit field becomes 0x8ABC, so a compliance value with
        // its top bit set must come back apart from the 12 equipment bits.
        record.equipmentCompliance = 0x8;
        record.equipmentIdentifier = 0xABC;
        record.imageWidth = 1000;
        // y runs from 15999 (0x3E7F) down to 399 below, clear of the 0x4000 bit the reader treats
        // as reserved. x reaches at most 39 * 24 + 2 = 938, inside the width of 1000.
        record.imageHeight = 16000;
        record.xResolution = 394;
        record.yResolution = 197;
        // Views 0 and 1 share finger position 7 but differ in view number, so the repeated-view
        // check lets them through. View 0 has no minutiae, view 1 has 20 and view 2 has 40.
        for (int v = 0; v < 3; ++v) {
            FingerView view;
            view.fingerPosition = static_cast<uint8_t>(v == 2 ? 10 : 7);
            view.viewNumber = static_cast<uint8_t>(v);
            view.impressionType = static_cast<uint8_t>(v == 1 ? 8 : 1);
            view.fingerQuality = static_cast<uint8_t>(40 + v);
            for (int k = 0; k < 20 * v; ++k) {
                // Types cycle through 0, 1 and 2 and leave out 3, which the reader refuses as
                // reserved. The angle is taken modulo the format's units, so k = 20 gives 180 for
                // ISO but 0 for ANSI. Quality k * 2 stays at or under 78.
                view.minutiae.push_back({static_cast<MinutiaType>(k % 3), static_cast<uint16_t>(k * 24 + v),
                                         static_cast<uint16_t>(15999 - k * 400),
                                         static_cast<uint8_t>(k * 9 % AngleUnitsPerTurn(format)),
                                         static_cast<uint8_t>(k * 2)});
            }
            if (v == 1) {
                // These are three areas, one of them empty. With each area's 4-byte header the
                // block is (4 + 5) + 4 + (4 + 1) = 18 bytes; views 0 and 2 write an empty block.
                view.extendedData = {{0x0001, {1, 2, 3, 4, 5}}, {0x0100, {}}, {0x0002, {9}}};
            }
            record.views.push_back(view);
        }
        const RecordWriting written = WriteMinutiaeRecord(record);
        ASSERT_EQ(written.error, "");

        // The second argument selects the ANSI layout. The bytes are decoded by the test's own
        // reader of the layout rather than by ReadMinutiaeRecord, so a layout mistake shared by
        // writer and reader still shows.
        const Decoded d = DecodeIndependently(written.bytes, format == RecordFormat::Ansi);
        EXPECT_EQ(d.length, written.bytes.size());
        // The length field and the point where decoding stopped must both equal the byte count, so
        // no bytes are left over.
        EXPECT_EQ(d.end, written.bytes.size());
        // The owner lands in the upper 16 bits and the type in the lower, since the two ANSI
        // fields follow each other; ISO has neither and decodes as 0.
        EXPECT_EQ(d.product, format == RecordFormat::Ansi ? 0xBEEF1234u : 0u);
        EXPECT_EQ(d.compliance, 8);
        EXPECT_EQ(d.equipment, 0xABC);
        EXPECT_EQ(d.width, 1000);
        EXPECT_EQ(d.height, 16000);
        EXPECT_EQ(d.xResolution, 394);
        EXPECT_EQ(d.yResolution, 197);
        ASSERT_EQ(d.views.size(), 3u);
        for (size_t v = 0; v < 3; ++v) {
            const FingerView& view = record.views[v];
            EXPECT_EQ(d.views[v].position, view.fingerPosition);
            EXPECT_EQ(d.views[v].viewNumber, view.viewNumber);
            EXPECT_EQ(d.views[v].impression, view.impressionType);
            EXPECT_EQ(d.views[v].quality, view.fingerQuality);
            ASSERT_EQ(d.views[v].minutiae.size(), view.minutiae.size());
            for (size_t k = 0; k < view.minutiae.size(); ++k) {
                const RecordMinutia& m = view.minutiae[k];
                const Decoded::Minutia& got = d.views[v].minutiae[k];
                EXPECT_EQ(got.type, static_cast<int>(m.type));
                EXPECT_EQ(got.x, m.x);
                EXPECT_EQ(got.y, m.y);
                EXPECT_EQ(got.angle, m.angle);
                EXPECT_EQ(got.quality, m.quality);
            }
            ASSERT_EQ(d.views[v].areas.size(), view.extendedData.size());
            for (size_t a = 0; a < view.extendedData.size(); ++a) {
                EXPECT_EQ(d.views[v].areas[a].first, view.extendedData[a].type);
                EXPECT_EQ(d.views[v].areas[a].second, view.extendedData[a].data);
            }
        }

        // The round trip must give the whole record back, including the order of the extended data
        // areas and the empty area. The format must also be found from the bytes alone.
        const RecordReading read = ReadMinutiaeRecord(written.bytes, format);
        ASSERT_TRUE(read.record) << read.error;
        EXPECT_EQ(*read.record, record);
        EXPECT_EQ(DetectRecordFormat(written.bytes), format);
    }
}

TEST(RecordWriting, AnsiRecordsBeyond65535BytesTakeTheLongLength)
{
    // The single area of type 0x0101 carries 65531 bytes; with its 4-byte header that makes 65535,
    // the most a 16-bit block length holds. The record then no longer fits the 2-byte length.
    MinutiaeRecord record = TwoMinutiae(RecordFormat::Ansi);
    record.views[0].extendedData = {{0x0101, Bytes(65531, 0x5A)}};  // the largest block
    const RecordWriting written = WriteMinutiaeRecord(record);
    ASSERT_EQ(written.error, "");
    // 30 is the 26-byte ANSI header plus the 4-byte long length; then come the 4-byte view header,
    // two 6-byte minutiae, the 2-byte block length and the block, 65583 bytes in all.
    ASSERT_EQ(written.bytes.size(), 30u + 4 + 12 + 2 + 65535);
    // A 2-byte length of 0 at offset 8 marks the long form, whose 32-bit length follows at offset
    // 10.
    EXPECT_EQ(Be16(written.bytes, 8), 0);
    EXPECT_EQ(Be32(written.bytes, 10), written.bytes.size());
    EXPECT_EQ(DetectRecordFormat(written.bytes), RecordFormat::Ansi);
    const RecordReading read = ReadMinutiaeRecord(written.bytes, RecordFormat::Ansi);
    ASSERT_TRUE(read.record) << read.error;
    EXPECT_EQ(*read.record, record);
}

TEST(RecordWriting, RefusesValuesItsFieldsCannotHold)
{
    struct Case {
        const char* name;
        RecordFormat format;
        std::function<void(MinutiaeRecord&)> change;
        const char* reason;
    };
    // Each case pushes one field just past what it can hold. An ANSI angle of 180 exceeds its
    // largest value, 179. An x of 352 falls outside a width of 352. A count of 256 overflows an
    // 8-bit count, and 0x1000 needs 13 bits where the identifier has 12.
    const std::vector<Case> cases = {
        {"ANSI angle 180", RecordFormat::Ansi, [](MinutiaeRecord& r) { r.views[0].minutiae[0].angle = 180; },
         "angle 180"},
        {"x outside the image", RecordFormat::Iso, [](MinutiaeRecord& r) { r.views[0].minutiae[1].x = 352; },
         "outside the image"},
        {"finger position 11", RecordFormat::Iso, [](MinutiaeRecord& r) { r.views[0].fingerPosition = 11; },
         "finger position 11"},
        {"256 minutiae", RecordFormat::Iso, [](MinutiaeRecord& r) { r.views[0].minutiae.resize(256); }, "at most 255"},
        {"equipment identifier of 13 bits", RecordFormat::Ansi,
         [](MinutiaeRecord& r) { r.equipmentIdentifier = 0x1000; }, "12 bits"},
        {"the same view twice", RecordFormat::Iso, [](MinutiaeRecord& r) { r.views.push_back(r.views[0]); },
         "repeats view 0"},
        {"an extended data area too long", RecordFormat::Iso,
         [](MinutiaeRecord& r) {
             // 65532 data bytes plus the area's 4-byte header make 65536, one more than the 16-bit
             // block length holds.
             r.views[0].extendedData = {{0x100, Bytes(65532)}};
         },
         "too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MinutiaeRecord record = TwoMinutiae(c.format);
        c.change(record);
        const RecordWriting written = WriteMinutiaeRecord(record);
        // A refused record yields no bytes at all, only an error that names the cause.
        EXPECT_TRUE(written.bytes.empty());
        EXPECT_NE(written.error.find(c.reason), std::string::npos) << written.error;
    }
}

// Stores value big-endian, as the layouts store their 16-bit fields; at() throws rather than
// writing past the end of b.
void SetBe16(Bytes& b, size_t at, int value)
{
    b.at(at) = static_cast<uint8_t>(value >> 8);
    b.at(at + 1) = static_cast<uint8_t>(value);
}

// In the minutia cases, ISO byte 28 OR 0xC0 sets both type bits, giving type 3. 0x40 on byte 36
// sets a bit above the second ISO minutia's y. In ANSI, 0x8000 | 352 keeps the bifurcation's type
// bits and puts x one past the width. Bytes 34, 33 and 28 are the first ANSI angle, the first ISO
// quality and the ANSI finger quality.
TEST(RecordReading, RefusesDamagedRecordsWithTheReason)
{
    // Offsets in the fixtures: ISO view header at 24, minutiae at 28 and 34, extended
    // data length at 40; ANSI two bytes further on.
    struct Case {
        const char* name;
        RecordFormat format;
        std::function<void(Bytes&)> damage;
        const char* reason;
    };
    // A count of 3 minutiae needs 3 * 6 = 18 bytes from byte 28, while 42 - 28 = 14 remain. A
    // second view's 4-byte header would start at byte 42, the end of the record. An ANSI view
    // count of 0 leaves the 44 - 26 = 18 bytes after the header unread.
    const std::vector<Case> cases = {
        {"ISO length says more", RecordFormat::Iso, [](Bytes& b) { b[11] = 0x2B; },
         "length field says 43 bytes, the record has 42"},
        {"ANSI length says less", RecordFormat::Ansi, [](Bytes& b) { b[9] = 0x2A; },
         "length field says 42 bytes, the record has 44"},
        {"ANSI long length that lies", RecordFormat::Ansi,
         [](Bytes& b) {
             // A 2-byte length of 0 switches to the long form. The inserted 32-bit length says
             // 0x31 = 49, but the record is now 44 + 4 = 48 bytes.
             b[9] = 0;
             b.insert(b.begin() + 10, {0x00, 0x00, 0x00, 0x31});
         },
         "length field says 49 bytes, the record has 48"},
        {"more minutiae than the data holds", RecordFormat::Iso, [](Bytes& b) { b[27] = 3; },
         "3 minutiae: 18 bytes are needed at byte 28, the record has 14 left"},
        {"more views than the data holds", RecordFormat::Iso, [](Bytes& b) { b[22] = 2; },
         "finger view 2 of 2 (the header counts 2 views): 4 bytes are needed at byte 42"},
        {"fewer views than the data holds", RecordFormat::Ansi, [](Bytes& b) { b[24] = 0; },
         "18 bytes follow the last of the 0 finger views"},
        {"extended data block beyond the record", RecordFormat::Iso, [](Bytes& b) { b[41] = 8; },
         "the extended data block of 8 bytes: 8 bytes are needed"},
        {"extended data area shorter than its header", RecordFormat::Iso,
         [](Bytes& b) {
             // This makes a 4-byte block holding one area of type 0x0100 whose length, 3, is less
             // than its own header. The record length rises to 42 + 4 = 46, so only the area is
             // wrong.
             b[41] = 4;
             b.insert(b.end(), {0x01, 0x00, 0x00, 0x03});
             b[11] = 46;
         },
         "length 3 is shorter than the area's own 4-byte header"},
        {"extended data area past its block", RecordFormat::Ansi,
         [](Bytes& b) {
             // This makes a 6-byte block whose one area claims 7 bytes but ends after 6. The
             // length byte becomes 44 + 6 = 50, so only the area is wrong.
             b[43] = 6;
             b.insert(b.end(), {0x00, 0x01, 0x00, 0x07, 0xAA, 0xBB});
             b[9] = 50;
         },
         "length 7 runs past the block, which has 6 bytes left"},
        {"reserved minutia type", RecordFormat::Iso, [](Bytes& b) { b[28] |= 0xC0; },
         "minutia 1 has the reserved type 3"},
        {"reserved bits above y", RecordFormat::Iso, [](Bytes& b) { b[36] |= 0x40; },
         "minutia 2: the reserved bits above y are not 0"},
        {"x beyond the image", RecordFormat::Ansi, [](Bytes& b) { SetBe16(b, 36, 0x8000 | 352); },
         "minutia 2: (352, 287) lies outside the image of 352 x 288 pixels"},
        {"ANSI angle beyond 179", RecordFormat::Ansi, [](Bytes& b) { b[34] = 180; }, "angle 180 is beyond 179"},
        {"quality above 100", RecordFormat::Iso, [](Bytes& b) { b[33] = 101; }, "quality 101 is above 100"},
        {"finger position 11", RecordFormat::Iso, [](Bytes& b) { b[24] = 11; }, "finger position 11"},
        {"finger quality above 100", RecordFormat::Ansi, [](Bytes& b) { b[28] = 200; }, "finger quality 200"},
        {"reserved header byte", RecordFormat::Iso, [](Bytes& b) { b[23] = 1; }, "reserved byte"},
        {"another identifier", RecordFormat::Iso, [](Bytes& b) { b[2] = 'X'; }, "begins with \"FMX\\x00\""},
        {"a later version", RecordFormat::Iso, [](Bytes& b) { b[5] = '3'; }, "version \" 30\\x00\" is not read"},
        {"the same view twice", RecordFormat::Iso,
         [](Bytes& b) {
             // This appends a view header (position 2, view 0, quality 0, no minutiae) and an
             // empty extended data block. The view count rises to 2 and the length to 42 + 6 = 48,
             // so the record is whole and only the repeat is wrong.
             b.insert(b.end(), {0x02, 0x00, 0x00, 0x00, 0x00, 0x00});
             b[22] = 2;
             b[11] = 48;
         },
         "finger view 2 repeats view 0 of finger position 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh copy of its fixture, so damage never carries over into the
        // next case.
        Bytes bytes = c.format == RecordFormat::Iso ? kIsoTwoMinutiae : kAnsiTwoMinutiae;
        c.damage(bytes);
        const RecordReading read = ReadMinutiaeRecord(bytes, c.format);
        EXPECT_FALSE(read.record);
        EXPECT_NE(read.error.find(c.reason), std::string::npos) << read.error;
        // rfind from position 0 can only match at the start, so every reason must begin with the
        // format name followed by " record: ".
        EXPECT_EQ(read.error.rfind(std::string(FormatName(c.format)) + " record: ", 0), 0u) << read.error;
    }
}

// Every prefix, from 0 bytes to one byte short of the whole, must be refused with a reason. Each
// fixture must also be refused when read as the other format.
TEST(RecordReading, RefusesEveryCutOfARecordAndTheOtherFormat)
{
    for (const auto& [format, whole] :
         {std::pair{RecordFormat::Iso, kIsoTwoMinutiae}, std::pair{RecordFormat::Ansi, kAnsiTwoMinutiae}}) {
        for (size_t size = 0; size < whole.size(); ++size) {
            const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
            const RecordReading read = ReadMinutiaeRecord(cut, format);
            EXPECT_FALSE(read.record) << FormatName(format) << " cut to " << size;
            EXPECT_FALSE(read.error.empty());
        }
        const RecordFormat other = format == RecordFormat::Iso ? RecordFormat::Ansi : RecordFormat::Iso;
        EXPECT_FALSE(ReadMinutiaeRecord(whole, other).record) << FormatName(format) << " read as the other";
    }
}

TEST(RecordReading, DetectsTheFormatByItsLengthField)
{
    EXPECT_EQ(DetectRecordFormat(kIsoTwoMinutiae), RecordFormat::Iso);
    EXPECT_EQ(DetectRecordFormat(kAnsiTwoMinutiae), RecordFormat::Ansi);
    // An ISO record one byte short agrees with no length field, and neither three bytes nor bytes
    // lacking the identifier give a format.
    Bytes cut = kIsoTwoMinutiae;
    cut.pop_back();
    EXPECT_EQ(DetectRecordFormat(cut), std::nullopt);
    EXPECT_EQ(DetectRecordFormat(Bytes{'F', 'M', 'R'}), std::nullopt);
    EXPECT_EQ(DetectRecordFormat(Bytes(404, 0)), std::nullopt);
}

}  // namespace
}  // namespace kestrix::interchange
