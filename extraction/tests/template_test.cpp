// The template: DES as the standard defines it, the module key, the plain layout of the
// header and of the minutia records in both formats, and reading templates back.

#include <gtest/gtest.h>
#include <nettle/des.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "template/template_cipher.h"
#include "template/template_format.h"
#include "template/template_reader.h"

namespace fenrax {
namespace {

// Reads two hex digits at a time; a trailing odd digit is dropped, and std::stoi throws on a pair
// it cannot parse.
std::vector<uint8_t> Hex(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// Known answers of FIPS 81 and NIST SP 800-17 (variable plaintext and variable key).
TEST(TemplateCipher, DesGivesTheStandardsKnownAnswers)
{
    struct Vector {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    const Vector vectors[] = {
        {"0123456789abcdef", "4e6f772069732074", "3fa40e8a984d4815"},
        {"0101010101010101", "8000000000000000", "95f8a5e5dd31d900"},
        {"0101010101010101", "4000000000000000", "dd7f121ca5015619"},
        {"8001010101010101", "0000000000000000", "95a8d72813daa94d"},
        {"133457799bbcdff1", "0123456789abcdef", "85e813540f0ab405"},
    };
    // Each vector is checked both ways with one context: encryption in place must give the cipher,
    // and decrypting that must restore the plaintext.
    for (const Vector& v : vectors) {
        des_ctx context{};
        des_set_key(&context, Hex(v.key).data());
        std::vector<uint8_t> block = Hex(v.plain);
        // Nettle's DES takes a length in bytes that must be a multiple of the 8-byte block; every
        // vector here is one block.
        des_encrypt(&context, block.size(), block.data(), block.data());
        EXPECT_EQ(block, Hex(v.cipher)) << "key " << v.key;
        des_decrypt(&context, block.size(), block.data(), block.data());
        EXPECT_EQ(block, Hex(v.plain)) << "key " << v.key;
    }
}

TEST(TemplateCipher, EncryptsEveryBlockInPlaceUnderTheModuleKey)
{
    // Header blocks of a 300 x 300 long template without minutiae, and a zero block;
    // answers computed with an independent DES implementation.
    std::vector<uint8_t> buffer =
        Hex("0000000000000000"
            "0000000000009600"
            "9600005c00000000"
            "0000000000000000");
    // The first and last input blocks are both zero and their expected outputs are identical. This
    // shows each 8-byte block is encrypted on its own, with no chaining between blocks.
    EncryptTemplate(buffer);
    EXPECT_EQ(buffer, Hex("4a286a6128871033"
                          "85ea27a23b7e4318"
                          "f2525f88aa7d5e5f"
                          "4a286a6128871033"));
}

TEST(TemplateCipher, IgnoresTheKeysParityBits)
{
    // This flips the lowest bit of every key byte, which is the DES parity bit. DES discards it
    // when building the key schedule, so the ciphertext must be unchanged.
    std::array<uint8_t, 8> flipped = kTemplateKey;
    for (uint8_t& b : flipped) {
        b ^= 1;
    }
    des_ctx context{};
    des_set_key(&context, flipped.data());
    std::array<uint8_t, 8> block{};
    des_encrypt(&context, block.size(), block.data(), block.data());
    // EncryptTemplate is given only a single all-zero block, the same input the flipped-key
    // context encrypts.
    std::vector<uint8_t> ours(8, 0);
    EncryptTemplate(ours);
    EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.end()), ours);
}

TEST(TemplateFormat, Only256SelectsTheShortTemplate)
{
    const TemplateFormat shortFormat = SelectTemplateFormat(256);
    EXPECT_EQ(shortFormat.size, 256);
    EXPECT_EQ(shortFormat.mark, 0x3E);
    EXPECT_EQ(shortFormat.maxMinutiae, 62);
    // Every size other than exactly 256 selects the long format, including 0, negative values,
    // neighbours of 256 and very large values.
    for (const int32_t requested : {400, 300, 0, -1, 255, 257, 100000}) {
        const TemplateFormat f = SelectTemplateFormat(requested);
        EXPECT_EQ(f.size, 400) << requested;
        EXPECT_EQ(f.mark, 0x5C) << requested;
        EXPECT_EQ(f.maxMinutiae, 92) << requested;
    }
}

TEST(TemplateLayout, HeaderHoldsCountHalfSizesAndMarkAndNothingElse)
{
    for (const int32_t size : {256, 400}) {
        const TemplateFormat format = SelectTemplateFormat(size);
        const Geometry g = *MakeGeometry(257, 301);
        // The 0xEE fill shows that AssembleTemplate writes every byte of the buffer, zeroing the
        // ones it does not use.
        std::vector<uint8_t> buffer(static_cast<size_t>(format.size), 0xEE);  // stale bytes of an earlier image
        AssembleTemplate(buffer, format, g, {});
        std::vector<uint8_t> expected(static_cast<size_t>(format.size), 0);
        // Half sizes round down: 257 / 2 = 128 in byte 14 and 301 / 2 = 150 in byte 16. Byte 13,
        // the minutia count, stays 0.
        expected[14] = 128;  // 257 / 2
        expected[16] = 150;  // 301 / 2
        expected[19] = format.mark;
        EXPECT_EQ(buffer, expected) << size;
    }
    // Half sizes above 255 use both bytes, low byte first.
    const TemplateFormat format = SelectTemplateFormat(400);
    std::vector<uint8_t> buffer(400);
    // 16384 / 2 = 8192 = 0x2000 gives bytes 0x00, 0x20, and 1000 / 2 = 500 = 0x01F4 gives 0xF4,
    // 0x01.
    AssembleTemplate(buffer, format, *MakeGeometry(16384, 1000), {});
    EXPECT_EQ(buffer[14], 0x00);
    EXPECT_EQ(buffer[15], 0x20);
    EXPECT_EQ(buffer[16], 0xF4);
    EXPECT_EQ(buffer[17], 0x01);
}

TEST(TemplateLayout, RecordsCarryDirectionTypeAndClampedPositionWithSignFlags)
{
    struct RecordCase {
        MinutiaCandidate m;
        std::array<uint8_t, 4> bytes;
    };
    // As these cases show, byte 0 is 2 x direction plus 1 for an ending, and bytes 1 and 2 are
    // |rx| and |ry| capped at 255. In byte 3, 0x80 marks negative rx, 0x40 negative ry, 0x20 |rx|
    // above 255 and 0x10 |ry| above 255. Exactly 255 sets no beyond flag, and 0 sets no sign flag.
    const RecordCase cases[] = {
        {{10, kRidgeEnding, 5, -3}, {21, 5, 3, 0x40}},
        {{127, kBifurcation, -300, 256}, {254, 255, 255, 0x80 | 0x20 | 0x10}},
        {{0, kBifurcation, 0, 0}, {0, 0, 0, 0}},
        {{64, kRidgeEnding, 255, -255}, {129, 255, 255, 0x40}},
        {{1, kBifurcation, -1, -256}, {2, 1, 255, 0x80 | 0x40 | 0x10}},
    };
    const TemplateFormat format = SelectTemplateFormat(400);
    const Geometry g = *MakeGeometry(300, 300);
    for (const RecordCase& c : cases) {
        std::vector<uint8_t> buffer(400);
        // With a single minutia, byte 13 holds the count 1 and the record fills bytes 32..35, the
        // first after the 32-byte header.
        AssembleTemplate(buffer, format, g, std::span(&c.m, 1));
        EXPECT_EQ(buffer[13], 1);
        EXPECT_EQ((std::array<uint8_t, 4>{buffer[32], buffer[33], buffer[34], buffer[35]}), c.bytes)
            << c.m.rx << ", " << c.m.ry;
    }
}

// Minutia i carries rx = i + 1, so each record shows where it went.
std::vector<MinutiaCandidate> Numbered(int n)
{
    std::vector<MinutiaCandidate> minutiae;
    for (int i = 0; i < n; ++i) {
        // Direction i % 128 stays within the 0..127 range the record cases use. rx = i + 1 stays
        // below 256 here, so record byte 1 equals the minutia's 1-based number.
        minutiae.push_back({i % 128, kRidgeEnding, i + 1, 0});
    }
    return minutiae;
}

TEST(TemplateLayout, ShortTemplateKeepsMinutiae57To62InTheHeadersSpareBytes)
{
    const TemplateFormat format = SelectTemplateFormat(256);
    std::vector<uint8_t> buffer(256);
    AssembleTemplate(buffer, format, *MakeGeometry(300, 300), Numbered(70));
    EXPECT_EQ(buffer[13], 62);  // the rest are not stored
    // Records 1..56 sit at 32 + 4 x (n - 1) and fill bytes 32..255. Minutiae 57..62 go into the
    // header's 4-byte spare slots, skipping bytes 12..19, which hold the header fields.
    EXPECT_EQ(buffer[32 + 1], 1);
    EXPECT_EQ(buffer[32 + 4 * 55 + 1], 56);
    const std::pair<int, int> spare[] = {{0, 57}, {4, 58}, {8, 59}, {20, 60}, {24, 61}, {28, 62}};
    for (const auto& [offset, number] : spare) {
        EXPECT_EQ(buffer[static_cast<size_t>(offset) + 1], number) << "minutia " << number;
    }
    // The header's fields are untouched by them.
    EXPECT_EQ(buffer[12], 0);
    // 300 / 2 = 150 for both half sizes, written as they would be without the extra minutiae.
    EXPECT_EQ(buffer[14], 150);
    EXPECT_EQ(buffer[16], 150);
    EXPECT_EQ(buffer[18], 0);
    EXPECT_EQ(buffer[19], 0x3E);
}

TEST(TemplateLayout, LongTemplateStoresAtMost92MinutiaeAfterTheHeader)
{
    const TemplateFormat format = SelectTemplateFormat(400);
    std::vector<uint8_t> buffer(400);
    AssembleTemplate(buffer, format, *MakeGeometry(300, 300), Numbered(100));
    EXPECT_EQ(buffer[13], 92);
    EXPECT_EQ(buffer[32 + 1], 1);
    // 92 records from byte 32 end exactly at byte 400, so the last one starts at 396 and minutiae
    // 93..100 are dropped.
    EXPECT_EQ(buffer[396 + 1], 92);
    // The long format never uses the header's spare slots, so they stay zero.
    for (int b = 0; b < 12; ++b) {
        EXPECT_EQ(buffer[static_cast<size_t>(b)], 0) << b;
    }
    for (int b = 20; b < 32; ++b) {
        EXPECT_EQ(buffer[static_cast<size_t>(b)], 0) << b;
    }
}

TEST(TemplateReading, GivesBackWhatWasStoredInBothFormats)
{
    const std::vector<MinutiaCandidate> minutiae = {{10, kRidgeEnding, 5, -3},
                                                    {127, kBifurcation, -300, 256},
                                                    {64, kRidgeEnding, 255, -255},
                                                    {0, kBifurcation, 0, 0}};
    for (const int32_t size : {256, 400}) {
        const TemplateFormat format = SelectTemplateFormat(size);
        std::vector<MinutiaCandidate> many;
        // Seventy minutiae cycle through the four cases. That exceeds the short limit of 62 but
        // not the long limit of 92, so reading must show truncation in one format and everything
        // in the other.
        for (int i = 0; i < 70; ++i) {
            many.push_back(minutiae[static_cast<size_t>(i) % minutiae.size()]);
        }
        std::vector<uint8_t> buffer(static_cast<size_t>(size));
        // A width of 301 halves to 150, so half width and half height read back equal.
        AssembleTemplate(buffer, format, *MakeGeometry(301, 300), many);
        EncryptTemplate(buffer);
        const TemplateReading reading = ReadEncryptedTemplate(buffer);
        ASSERT_TRUE(reading.contents) << reading.error;
        const TemplateContents& t = *reading.contents;
        EXPECT_EQ(t.size, size);
        EXPECT_EQ(t.mark, format.mark);
        EXPECT_EQ(t.halfWidth, 150);
        EXPECT_EQ(t.halfHeight, 150);
        ASSERT_EQ(t.minutiae.size(), static_cast<size_t>(std::min(70, format.maxMinutiae)));
        for (size_t i = 0; i < t.minutiae.size(); ++i) {
            const MinutiaCandidate& want = many[i];
            const StoredMinutia& got = t.minutiae[i];
            EXPECT_EQ(got.minutia.direction, want.direction) << i;
            EXPECT_EQ(got.minutia.type, want.type) << i;
            // Sizes beyond 255 are stored as 255 with a flag.
            EXPECT_EQ(got.minutia.rx, std::clamp(want.rx, -255, 255)) << i;
            EXPECT_EQ(got.minutia.ry, std::clamp(want.ry, -255, 255)) << i;
            EXPECT_EQ(got.xBeyond, std::abs(want.rx) > 255) << i;
            EXPECT_EQ(got.yBeyond, std::abs(want.ry) > 255) << i;
        }
        // As a list in image coordinates: the centre plus the offset, whole degrees.
        const std::vector<ListedMinutia> list = ToMinutiaList(t);
        // The first minutia has offsets 5 and -3 from the centre (150, 150), which gives column
        // 155 and row 147.
        EXPECT_EQ(list[0].column, 155);
        EXPECT_EQ(list[0].row, 147);
        EXPECT_EQ(list[0].degrees, 28);  // 10 x 2.8125 = 28.125
        EXPECT_TRUE(list[0].ending);
        // Direction 64 x 2.8125 = 180 degrees exactly.
        EXPECT_EQ(list[2].degrees, 180);
        EXPECT_FALSE(list[3].ending);
    }
}

TEST(TemplateReading, RefusesWhatNoTemplateHolds)
{
    std::vector<uint8_t> good(400);
    // The single record reads 7, 4, 255, 0x90: an ending with direction 3, |rx| 4, |ry| capped
    // with the beyond flag 0x10, and negative rx 0x80.
    AssembleTemplate(good, SelectTemplateFormat(400), *MakeGeometry(300, 300),
                     std::vector<MinutiaCandidate>{{3, kRidgeEnding, -4, 300}});
    struct Case {
        const char* what;
        size_t offset;
        uint8_t value;
        const char* error;
    };
    // Each case changes one byte of that record or header. Byte 34 set to 200 contradicts its
    // beyond flag, which requires 255. Byte 33 set to 0 leaves the negative flag on a zero offset.
    const Case cases[] = {
        {"the short mark in a long template", 19, 0x3E, "byte 19 is 0x3E"},
        {"reserved byte 12", 12, 1, "reserved byte 12"},
        {"reserved byte 18", 18, 7, "reserved byte 18"},
        {"93 minutiae", 13, 93, "at most 92"},
        {"a low flag bit", 35, 0x41, "minutia 1 has flags 0x41"},
        {"beyond 255 without 255", 34, 200, "minutia 1 has flags 0x90"},
        {"a sign on 0", 33, 0, "minutia 1 has flags 0x90"},
    };
    // The untouched template must read, so each failure below comes from its one changed byte
    // alone.
    ASSERT_TRUE(ReadPlainTemplate(good).contents);
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        bad[c.offset] = c.value;
        const TemplateReading reading = ReadPlainTemplate(bad);
        EXPECT_FALSE(reading.contents) << c.what;
        EXPECT_NE(reading.error.find(c.error), std::string::npos) << c.what << ": " << reading.error;
    }
    // Any length other than 256 or 400 is refused before the contents are examined.
    EXPECT_NE(ReadPlainTemplate(std::vector<uint8_t>(300)).error.find("256 or 400 bytes, not 300"), std::string::npos);
    EXPECT_FALSE(ReadEncryptedTemplate(std::vector<uint8_t>()).contents);
    // Bytes under another key do not decrypt to a template.
    std::vector<uint8_t> other = good;
    des_ctx context{};
    const uint8_t key[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    des_set_key(&context, key);
    // The good template is encrypted under a different key, so the module key does not decrypt it
    // back to a readable template.
    des_encrypt(&context, other.size(), other.data(), other.data());
    EXPECT_FALSE(ReadEncryptedTemplate(other).contents);
}

}  // namespace
}  // namespace fenrax
