// Fixed-width integers in both byte orders: the bytes of every width, signed values,
// every kind of byte buffer, and fields that do not fit refused before any byte is read.
#include "base/bytes/byte_order.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace kit {
namespace {

TEST(ByteOrder, ReadsAndWritesEveryWidthInBothOrders)
{
    const std::vector<uint8_t> bytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};
    EXPECT_EQ(LoadLe<uint16_t>(bytes, 1), 0x0302);
    EXPECT_EQ(LoadBe<uint16_t>(bytes, 1), 0x0203);
    EXPECT_EQ(LoadLe<uint32_t>(bytes, 0), 0x04030201u);
    EXPECT_EQ(LoadBe<uint32_t>(bytes, 0), 0x01020304u);
    EXPECT_EQ(LoadLe<uint64_t>(bytes, 1), 0x0908070605040302u);
    EXPECT_EQ(LoadBe<uint64_t>(bytes, 1), 0x0203040506070809u);

    std::array<uint8_t, 8> out{};
    StoreLe<uint32_t>(out, 2, 0xA1B2C3D4u);
    EXPECT_EQ(out, (std::array<uint8_t, 8>{0, 0, 0xD4, 0xC3, 0xB2, 0xA1, 0, 0}));
    StoreBe<uint16_t>(out, 6, 0x1234);
    EXPECT_EQ(out[6], 0x12);
    EXPECT_EQ(out[7], 0x34);
    StoreLe<uint64_t>(out, 0, 0x8877665544332211u);
    EXPECT_EQ(LoadLe<uint64_t>(out, 0), 0x8877665544332211u);
}

TEST(ByteOrder, SignedValuesKeepTheirSign)
{
    std::vector<char> bytes(4);
    unchecked::StoreLe<int32_t>(bytes.data(), -2);
    EXPECT_EQ(bytes, (std::vector<char>{'\xFE', '\xFF', '\xFF', '\xFF'}));
    EXPECT_EQ(unchecked::LoadLe<int32_t>(bytes.data()), -2);
    EXPECT_EQ(LoadBe<int16_t>(AsBytes(std::string("\x80\x00", 2)), 0), -32768);
    EXPECT_EQ(LoadLe<int8_t>(AsBytes("\xFF"), 0), -1);
}

TEST(ByteOrder, AppendsGrowingLayouts)
{
    std::vector<uint8_t> out;
    AppendBe<uint32_t>(out, 13);
    AppendLe<uint16_t>(out, 0xBEEF);
    EXPECT_EQ(out, (std::vector<uint8_t>{0, 0, 0, 13, 0xEF, 0xBE}));
}

TEST(ByteOrder, FieldsOutsideTheBufferAreRefused)
{
    const std::vector<uint8_t> bytes(6, 0xAA);
    struct Case {
        size_t offset;
        size_t width;
        bool fits;
    };
    const Case cases[] = {
        {0, 4, true},
        {2, 4, true},
        {3, 4, false},
        {6, 1, false},
        {6, 0, true},
        {SIZE_MAX, 2, false},
        {SIZE_MAX - 1, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + "+" + std::to_string(c.width));
        EXPECT_EQ(Holds(bytes.size(), c.offset, c.width), c.fits);
    }
    uint32_t value = 7;
    EXPECT_FALSE(TryLoadLe<uint32_t>(bytes, 3, value));
    EXPECT_FALSE(TryLoadBe<uint32_t>(bytes, SIZE_MAX - 1, value));
    EXPECT_EQ(value, 7u) << "a refused read leaves the value alone";
    EXPECT_TRUE(TryLoadBe<uint32_t>(bytes, 2, value));
    EXPECT_EQ(value, 0xAAAAAAAAu);
    EXPECT_THROW(LoadLe<uint32_t>(bytes, 3), std::out_of_range);
    EXPECT_THROW(LoadBe<uint16_t>(bytes, SIZE_MAX), std::out_of_range);
    EXPECT_THROW(LoadLe<uint8_t>(std::span<const uint8_t>(), 0), std::out_of_range);
    std::vector<uint8_t> out(3, 0);
    EXPECT_THROW(StoreBe<uint32_t>(out, 0, 1), std::out_of_range);
    EXPECT_THROW(StoreLe<uint16_t>(out, 2, 1), std::out_of_range);
    EXPECT_EQ(out, std::vector<uint8_t>(3, 0)) << "a refused store writes nothing";
}

}  // namespace
}  // namespace kit
