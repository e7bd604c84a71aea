// What kestrix-eval and kestrix-identify are made of: the error rates of score sets, the
// TIFF reader, and images put on the reader's size.

#include "tools/evaluation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/image_input.h"
#include "tools/tiff_image.h"

namespace kestrix::tools {
namespace {

TEST(ScoreSets, RatesAtThresholdsAndTheSummaryFigures)
{
    // Ten genuine and ten impostor scores that overlap in two places.
    const ScoreSets sets({100, 2000, 3000, 3100, 3200, 3300, 3400, 3500, 3600, 3700},
                         {0, 0, 100, 200, 300, 400, 500, 600, 2500, 3050});
    struct Case {
        int32_t threshold;
        double falseNonMatch;
        double falseMatch;
    };
    for (const Case c : {Case{0, 0.0, 1.0}, Case{101, 0.1, 0.7}, Case{2500, 0.2, 0.2}, Case{2501, 0.2, 0.1},
                         Case{3001, 0.3, 0.1}, Case{3051, 0.3, 0.0}, Case{3701, 1.0, 0.0}}) {
        const ErrorRates rates = sets.At(c.threshold);
        EXPECT_DOUBLE_EQ(rates.falseNonMatch, c.falseNonMatch) << c.threshold;
        EXPECT_DOUBLE_EQ(rates.falseMatch, c.falseMatch) << c.threshold;
    }
    const DetPoint eer = sets.EqualErrorRate();
    EXPECT_EQ(eer.threshold, 2500);  // 0.2 and 0.2: the first threshold where they meet
    EXPECT_DOUBLE_EQ(eer.rates.falseMatch, 0.2);
    const DetPoint atTenth = sets.AtFalseMatchRate(0.1);
    EXPECT_EQ(atTenth.threshold, 3000);
    EXPECT_DOUBLE_EQ(atTenth.rates.falseNonMatch, 0.2);
    const DetPoint atNone = sets.AtFalseMatchRate(0.0);
    EXPECT_EQ(atNone.threshold, 3100);
    EXPECT_DOUBLE_EQ(atNone.rates.falseNonMatch, 0.3);
    // The curve runs from everything matching to nothing matching.
    const std::vector<DetPoint> curve = sets.Curve();
    EXPECT_DOUBLE_EQ(curve.front().rates.falseMatch, 1.0);
    EXPECT_DOUBLE_EQ(curve.back().rates.falseNonMatch, 1.0);
    EXPECT_DOUBLE_EQ(curve.back().rates.falseMatch, 0.0);
}

// A TIFF of 8-bit grey in strips, built field by field.
std::vector<uint8_t> Tiff(bool bigEndian, uint32_t width, uint32_t height, uint32_t compression, uint32_t photometric,
                          const std::vector<uint8_t>& data, uint32_t bits = 8)
{
    std::vector<uint8_t> out;
    const auto put16 = [&](uint32_t v) {
        if (bigEndian) {
            out.push_back(static_cast<uint8_t>(v >> 8));
            out.push_back(static_cast<uint8_t>(v));
        } else {
            out.push_back(static_cast<uint8_t>(v));
            out.push_back(static_cast<uint8_t>(v >> 8));
        }
    };
    const auto put32 = [&](uint32_t v) {
        if (bigEndian) {
            put16(v >> 16);
            put16(v & 0xFFFF);
        } else {
            put16(v & 0xFFFF);
            put16(v >> 16);
        }
    };
    out = bigEndian ? std::vector<uint8_t>{'M', 'M', 0, 42} : std::vector<uint8_t>{'I', 'I', 42, 0};
    put32(8);
    const uint32_t entries = 8;
    const uint32_t dataOffset = 8 + 2 + 12 * entries + 4;
    put16(entries);
    const auto entry = [&](uint32_t tag, uint32_t type, uint32_t value) {
        put16(tag);
        put16(type);
        put32(1);
        if (type == 3) {
            put16(value);
            put16(0);
        } else {
            put32(value);
        }
    };
    entry(256, 3, width);
    entry(257, 3, height);
    entry(258, 3, bits);
    entry(259, 3, compression);
    entry(262, 3, photometric);
    entry(273, 4, dataOffset);
    entry(278, 3, height);
    entry(279, 4, static_cast<uint32_t>(data.size()));
    put32(0);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

TEST(TiffImages, ReadsGreyStripsAndRefusesTheRest)
{
    const std::vector<uint8_t> pixels = {0, 10, 20, 30, 40, 50};
    for (const bool bigEndian : {false, true}) {
        const kit::ImageReading reading = DecodeTiff(Tiff(bigEndian, 3, 2, 1, 1, pixels));
        ASSERT_TRUE(reading.image) << reading.error;
        EXPECT_EQ(reading.image->width, 3);
        EXPECT_EQ(reading.image->height, 2);
        EXPECT_EQ(reading.image->pixels, pixels);
    }
    const auto pixelsOf = [](const std::vector<uint8_t>& file) {
        const kit::ImageReading reading = DecodeTiff(file);
        return reading.image ? reading.image->pixels : std::vector<uint8_t>{};
    };
    // White as zero is turned round; PackBits unpacks (a run of 3, then 3 literal bytes).
    EXPECT_EQ(pixelsOf(Tiff(false, 3, 2, 1, 0, pixels)), (std::vector<uint8_t>{255, 245, 235, 225, 215, 205}));
    EXPECT_EQ(pixelsOf(Tiff(false, 3, 2, 32773, 1, {0xFE, 7, 2, 1, 2, 3})), (std::vector<uint8_t>{7, 7, 7, 1, 2, 3}));

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> cut = Tiff(false, 3, 2, 1, 1, pixels);
    cut.resize(cut.size() - 2);
    std::vector<uint8_t> farDirectory = Tiff(false, 3, 2, 1, 1, pixels);
    farDirectory[4] = 0xF0;
    const Case cases[] = {
        {"not a TIFF", {'P', '5', ' ', '1'}},
        {"strip shorter than its rows", cut},
        {"directory outside the file", farDirectory},
        {"16-bit samples", Tiff(false, 3, 2, 1, 1, std::vector<uint8_t>(12), 16)},
        {"LZW", Tiff(false, 3, 2, 5, 1, pixels)},
        {"colour", Tiff(false, 3, 2, 1, 2, pixels)},
        {"no width", Tiff(false, 0, 2, 1, 1, pixels)},
        {"too large", Tiff(false, 20000, 2, 1, 1, pixels)},
        {"PackBits running short", Tiff(false, 3, 2, 32773, 1, {0xFE, 7})},
    };
    for (const Case& c : cases) {
        const kit::ImageReading reading = DecodeTiff(c.bytes);
        EXPECT_FALSE(reading.image) << c.what;
        EXPECT_EQ(reading.error.rfind("TIFF: ", 0), 0u) << c.what << ": " << reading.error;
    }
}

TEST(ImageInput, OtherSizesAreCentredOnTheReadersImage)
{
    // 4 x 2 of 200 with a border mean of 200: placed at column 174, row 143.
    const std::vector<uint8_t> centred = Centred(kit::GreyImage(4, 2, 200));
    ASSERT_EQ(centred.size(), 352u * 288u);
    EXPECT_EQ(centred[143 * 352 + 174], 200);
    EXPECT_EQ(centred[0], 200);  // filled with the border's mean
    // Larger: cut to the middle.
    kit::GreyImage large(400, 300, 0);
    large.at(24, 6) = 99;  // lands on (0, 0)
    EXPECT_EQ(Centred(large)[0], 99);
}

}  // namespace
}  // namespace kestrix::tools
