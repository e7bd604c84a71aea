// PGM and PNG: what is written reads back unchanged, every spelling of a PGM header that
// tools write is read, and malformed files are refused with a reason instead of being read
// past their end.
#include "base/image/image_files.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cerrno>
#include <string>

#include "scratch_folder.h"

namespace kit {
namespace {

// Test the greyscale and colour image codecs. Images are expected to read back unchanged through
// PNG and PGM at several sizes, SaveImage picks the format from the file extension, and hand-built
// PNGs are broken one field at a time to check each refusal and its reason. PGM is read in its
// binary (P5) and plain (P2) forms, with comments in the header, smaller maximum values scaled to
// the full range, and trailing images ignored. DecodeImage recognises the format from the bytes,
// while DecodePng, DecodeRgbPng and DecodePgm each read one format; a refused file leaves image
// empty and puts the reason in error. Pattern fills an image with values that differ along rows
// and columns, wrapped to one byte.
GreyImage Pattern(int width, int height)
{
    GreyImage image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.at(x, y) = static_cast<uint8_t>((x * 7 + y * 13 + (x * y) % 11) & 0xFF);
        }
    }
    return image;
}

// Width and height of one round-trip case; the test names below are built from them, as in
// "352x288".
struct Size {
    int width;
    int height;
};

// Runs the round trip once for each Size given in the instantiation.
class ImageRoundTripTest : public ::testing::TestWithParam<Size> {};

TEST_P(ImageRoundTripTest, WrittenImagesReadBackUnchanged)
{
    const GreyImage image = Pattern(GetParam().width, GetParam().height);
    for (const ImageFormat format : {ImageFormat::Png, ImageFormat::Pgm}) {
        // Each image goes through both encoders and is decoded by the same function, with no
        // format given, so DecodeImage must recognise PNG and PGM from their bytes.
        const std::vector<uint8_t> bytes = EncodeImage(image, format);
        const ImageReading decoded = DecodeImage(bytes);
        ASSERT_TRUE(decoded.image.has_value()) << decoded.error;
        EXPECT_EQ(decoded.image->width, image.width);
        EXPECT_EQ(decoded.image->height, image.height);
        EXPECT_EQ(decoded.image->pixels, image.pixels);
    }
}

// 1x1 is the smallest image; 3x2, 257x31 and 352x288 mix odd and even sizes, 257 is one more than
// 256, and 352x288 is the largest case.
INSTANTIATE_TEST_SUITE_P(Sizes, ImageRoundTripTest,
                         ::testing::Values(Size{1, 1}, Size{3, 2}, Size{352, 288}, Size{257, 31}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST(ImageFiles, SaveImageFollowsTheExtension)
{
    const kit::testing::ScratchFolder folder;
    const GreyImage image = Pattern(20, 10);
    ASSERT_EQ(SaveImage(folder.Path("a.pgm"), image), 0);
    // The extension is matched without regard to letter case: ".PGM" still writes PGM.
    ASSERT_EQ(SaveImage(folder.Path("a.PGM"), image), 0);
    ASSERT_EQ(SaveImage(folder.Path("a.png"), image), 0);
    EXPECT_EQ(folder.Read("a.pgm").substr(0, 2), "P5");
    EXPECT_EQ(folder.Read("a.PGM").substr(0, 2), "P5");
    // Bytes 1 to 3 of a PNG file hold the letters of its signature, so this checks that PNG was
    // written.
    EXPECT_EQ(folder.Read("a.png").substr(1, 3), "PNG");
    EXPECT_EQ(SaveImage(folder.Path("missing/folder/a.png"), image), ENOENT);
    const ImageReading loaded = LoadImage(folder.Path("a.png"));
    ASSERT_TRUE(loaded.image.has_value()) << loaded.error;
    EXPECT_EQ(loaded.image->pixels, image.pixels);
    const ImageReading missing = LoadImage(folder.Path("absent.png"));
    EXPECT_FALSE(missing.image.has_value());
    // The message is the path, then "cannot read", then the same text DescribeRead gives for a
    // missing file.
    EXPECT_EQ(missing.error, folder.Path("absent.png") + ": cannot read: file not found");
}

// PNG bytes of a 4 x 3 image built by hand, so that tests can break one field at a time.
std::vector<uint8_t> HandMadePng(uint8_t bitDepth, uint8_t colourType, uint8_t interlace, uint32_t width,
                                 uint32_t height, int filter, bool corruptCrc)
{
    // Appends v most significant byte first, as PNG requires: 4 becomes 00 00 00 04.
    const auto be32 = [](std::vector<uint8_t>& out, uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) {
            out.push_back(static_cast<uint8_t>(v >> s));
        }
    };
    // A chunk is its data length, its four-letter type, its data, and a CRC over type and data;
    // corruptCrc flips the lowest bit of that CRC in every chunk.
    const auto chunk = [&](std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
        be32(out, static_cast<uint32_t>(data.size()));
        std::vector<uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        out.insert(out.end(), body.begin(), body.end());
        uint32_t crc = static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size())));
        be32(out, corruptCrc ? crc ^ 1u : crc);
    };
    // The eight-byte PNG signature.
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    be32(header, width);
    be32(header, height);
    // Bit depth and colour type come from the arguments, compression and filter methods are 0, and
    // interlace comes last.
    header.insert(header.end(), {bitDepth, colourType, 0, 0, interlace});
    chunk(png, "IHDR", header);
    std::vector<uint8_t> raw;
    // The pixel data is always 4 x 3 whatever the header says: each row is one filter byte and
    // four pixels, 15 bytes in all, which is how a header with another size or a zero width is
    // made not to match its data.
    for (int y = 0; y < 3; ++y) {
        raw.push_back(static_cast<uint8_t>(filter));
        for (int x = 0; x < 4; ++x) {
            raw.push_back(static_cast<uint8_t>(x * 10 + y));
        }
    }
    // compressBound gives an upper limit for the output, and compress writes the real size back,
    // which the resize then keeps.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(size);
    compress(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
    packed.resize(size);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", {});
    return png;
}

TEST(ImageFiles, HandMadePngWithEveryFilterDecodes)
{
    // Filter types 0 to 4 are all the PNG filter types; each must be accepted with any pixel
    // values.
    for (int filter = 0; filter <= 4; ++filter) {
        const ImageReading decoded = DecodeImage(HandMadePng(8, 0, 0, 4, 3, filter, false));
        ASSERT_TRUE(decoded.image.has_value()) << "filter " << filter << ": " << decoded.error;
        EXPECT_EQ(decoded.image->width, 4);
    }
}

struct MalformedCase {
    const char* name;
    std::vector<uint8_t> bytes;
    // Only part of the error text, so the wording around it may change without breaking the test.
    const char* reason;  // part of the error text
};

class MalformedImageTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedImageTest, IsRefusedWithAReason)
{
    const ImageReading decoded = DecodeImage(GetParam().bytes);
    EXPECT_FALSE(decoded.image.has_value());
    EXPECT_NE(decoded.error.find(GetParam().reason), std::string::npos) << decoded.error;
}

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> Truncated(std::vector<uint8_t> bytes, size_t keep)
{
    bytes.resize(keep);
    return bytes;
}

// The truncated case keeps 40 bytes: the signature (8) and the IHDR chunk (4 + 4 + 13 + 4 = 25)
// make 33, so the cut falls inside the next chunk's header. A 100000 x 100000 image is refused on
// size from its header alone.
INSTANTIATE_TEST_SUITE_P(
    Files, MalformedImageTest,
    ::testing::Values(MalformedCase{"empty", {}, "signature"},
                      MalformedCase{"notAnImage", Bytes("hello world"), "signature"},
                      MalformedCase{"badCrc", HandMadePng(8, 0, 0, 4, 3, 0, true), "CRC"},
                      MalformedCase{"sixteenBit", HandMadePng(16, 0, 0, 4, 3, 0, false), "8-bit grey"},
                      MalformedCase{"colour", HandMadePng(8, 2, 0, 4, 3, 0, false), "8-bit grey"},
                      MalformedCase{"interlaced", HandMadePng(8, 0, 1, 4, 3, 0, false), "interlaced"},
                      MalformedCase{"zeroWidth", HandMadePng(8, 0, 0, 0, 3, 0, false), "size"},
                      MalformedCase{"hugeImage", HandMadePng(8, 0, 0, 100000, 100000, 0, false), "size"},
                      MalformedCase{"dataForAnotherSize", HandMadePng(8, 0, 0, 5, 3, 0, false), "exactly"},
                      MalformedCase{"unknownFilter", HandMadePng(8, 0, 0, 4, 3, 7, false), "filter"},
                      MalformedCase{"truncated", Truncated(HandMadePng(8, 0, 0, 4, 3, 0, false), 40), "truncated"},
                      MalformedCase{"pgmShortData", Bytes("P5\n4 3\n255\nabc"), "expected 12"},
                      MalformedCase{"pgmLongData", Bytes("P5\n1 1\n255\nab"), "expected 1"},
                      MalformedCase{"pgmSixteenBit", Bytes("P5\n1 1\n65535\nab"), "255"},
                      MalformedCase{"pgmNoSize", Bytes("P5\n# only a comment\n"), "size"},
                      MalformedCase{"pgmHugeSize", Bytes("P5\n99999999 2\n255\n"), "size"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImageFiles, PgmHeaderCommentsAreSkipped)
{
    // Comments may follow any header token on the same line, and are skipped up to the end of that
    // line.
    const ImageReading decoded = DecodeImage(Bytes("P5 # made by hand\n2 # wide\n1\n255\nAB"));
    ASSERT_TRUE(decoded.image.has_value()) << decoded.error;
    EXPECT_EQ(decoded.image->pixels, (std::vector<uint8_t>{'A', 'B'}));
}

TEST(ImageFiles, ColourPicturesReadBackUnchanged)
{
    for (const auto& [width, height] : {std::pair{1, 1}, std::pair{5, 3}, std::pair{64, 40}}) {
        RgbImage picture(width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                picture.Set(x, y, static_cast<uint8_t>(x * 9), static_cast<uint8_t>(y * 17),
                            static_cast<uint8_t>(x ^ y));
            }
        }
        // Coordinates outside the picture, on either side, must change nothing, as the comparison
        // of rgb below shows.
        picture.Set(-1, 0, 1, 2, 3);  // outside: left out
        picture.Set(width, height, 1, 2, 3);
        const RgbImageReading decoded = DecodeRgbPng(EncodePng(picture));
        ASSERT_TRUE(decoded.image.has_value()) << decoded.error;
        EXPECT_EQ(decoded.image->width, width);
        EXPECT_EQ(decoded.image->rgb, picture.rgb);
        // The greyscale decoder refuses a colour PNG, saying it wants 8-bit grey.
        EXPECT_NE(DecodePng(EncodePng(picture)).error.find("8-bit grey"), std::string::npos);
    }
}

ImageReading ReadPgm(const std::string& text)
{
    // The span views the string's own bytes with no copy; text outlives the call, so the view
    // stays valid.
    return DecodePgm(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

TEST(PgmFiles, ReadsBinaryImagesWithCommentsInTheHeader)
{
    const ImageReading r = ReadPgm(std::string("P5\n# made by hand\n3 2 # size\n255\n") + "\x01\x02\x03\xfd\xfe\xff");
    ASSERT_TRUE(r.image.has_value()) << r.error;
    EXPECT_EQ(r.image->width, 3);
    EXPECT_EQ(r.image->height, 2);
    EXPECT_EQ(r.image->pixels, (std::vector<uint8_t>{1, 2, 3, 253, 254, 255}));
}

TEST(PgmFiles, ReadsPlainImagesAndScalesSmallMaximaToFullRange)
{
    // With a maximum of 15 the values are scaled to 0 to 255: 7 becomes 7 x 255 / 15 = 119, 15
    // becomes 255 and 1 becomes 17; the comment line between the values is skipped.
    const ImageReading r = ReadPgm("P2 2 2 15\n0 7\n# a comment\n 15  1\n");
    ASSERT_TRUE(r.image.has_value()) << r.error;
    EXPECT_EQ(r.image->pixels, (std::vector<uint8_t>{0, 119, 255, 17}));
    // A maximum of 1 stretches 0 and 1 to 0 and 255.
    const ImageReading binary = ReadPgm(std::string("P5 2 1 1\n") + std::string("\x00\x01", 2));
    ASSERT_TRUE(binary.image.has_value()) << binary.error;
    EXPECT_EQ(binary.image->pixels, (std::vector<uint8_t>{0, 255}));
}

TEST(PgmFiles, TakesTheFirstImageOfAFileThatHoldsSeveral)
{
    // The reader stops after the first image's 1 byte and ignores the second image after it.
    const ImageReading r = ReadPgm("P5 1 1 255\nAP5 1 1 255\nB");
    ASSERT_TRUE(r.image.has_value()) << r.error;
    EXPECT_EQ(r.image->pixels, (std::vector<uint8_t>{'A'}));
}

TEST(PgmFiles, RefusesWhatItCannotReadSafely)
{
    // "P5 1 1 255" lacks the single blank that must end the header before the data; 16385 wide is
    // refused on size, while a number too long to read fails as a header error.
    const std::pair<std::string, std::string> cases[] = {
        {"", "signature"},
        {"P6 1 1 255\nabc", "signature"},
        {"P5 3", "header"},
        {"P5 3 2", "header"},
        {"P5 x 2 255\n", "header"},
        {"P5 0 2 255\n", "size"},
        {"P5 16385 1 255\n", "size"},
        {"P5 99999999999 1 255\n", "header"},
        {"P5 2 2 65535\n", "16-bit"},
        {"P5 2 2 0\n", "maximum"},
        {"P5 1 1 255", "blank"},
        {"P5 2 2 255\nabc", "expected 4"},
        {"P5 2 1 100\n\x10\x65", "above the maximum"},
        {"P2 2 2 255\n1 2 3", "fewer"},
        {"P2 2 2 255\n1 2 x 4 5", "missing or malformed"},
        {"P2 2 1 9\n3 10", "above the maximum"},
    };
    for (const auto& [text, reason] : cases) {
        const ImageReading r = ReadPgm(text);
        EXPECT_FALSE(r.image.has_value()) << text;
        EXPECT_NE(r.error.find(reason), std::string::npos) << text << ": " << r.error;
    }
}

}  // namespace
}  // namespace kit
