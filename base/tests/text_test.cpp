// Text as the kit reads it from Windows files and compares names: UTF-8 checked strictly,
// Windows-1252 both ways, UTF-16 with either byte order, case folding of every letter.
#include <gtest/gtest.h>

#include <string>

#include "base/text/names.h"
#include "base/text/unicode.h"
#include "base/text/windows_text.h"

namespace kit {
namespace {

TEST(Text, SameTextIgnoresCaseOfAccentedLetters)
{
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"Conexão Default", "CONEXÃO DEFAULT", true},
        {"ação", "AÇÃO", true},
        {"acao", "ação", false},
        {"p", "pp", false},
        {"", "", true},
        {"\xE2\x84\xAA", "k", true},   // the Kelvin sign folds to k
        {"ΣΟΦΟΣ", "σοφος", true},      // final sigma
        {"Straße", "STRASSE", false},  // simple folding: one letter stays one letter
        {"\xC4\xB0", "i", false},      // dotted capital I folds only in Turkic languages
        {"Jo\xE3o", "Jo\xE3o", true},  // bytes that are not UTF-8 equal themselves
        {"Jo\xE3o", "Jo\xE4o", false},
        {"Jo\xE3o", "JOÃO", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SameText(c.a, c.b), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(SameText(c.b, c.a), c.same) << c.b << " / " << c.a;
    }
}

TEST(Text, RecognisesUtf8)
{
    struct Case {
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"plain", true},
        {"ação", true},
        {"\xE2\x82\xAC", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xEF\xBF\xBD", true},
        {"Jo\xE3o", false},
        {"\xC3", false},
        {"\xC0\x80", false},
        {"\xE0\x80\x80", false},
        {"\xED\xA0\x80", false},
        {"\xF4\x90\x80\x80", false},
        {"\x80", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
    }
}

TEST(Text, Windows1252RoundTripsEveryByte)
{
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    const std::string utf8 = Utf8FromWindows1252(all);
    EXPECT_TRUE(IsValidUtf8(utf8));
    EXPECT_TRUE(FitsWindows1252(utf8));
    EXPECT_EQ(Windows1252FromUtf8(utf8), all);
    EXPECT_EQ(Utf8FromWindows1252("\x80\x9C\xE9"), "€œé");
    EXPECT_EQ(Windows1252FromUtf8("€ 日本 😀"), "\x80 ?? ?");
    EXPECT_FALSE(FitsWindows1252("日本"));
    EXPECT_EQ(DecodeWindowsText("Jo\xE3o"), "João");
    EXPECT_EQ(DecodeWindowsText("João"), "João");
}

TEST(Text, Utf16AndUtf8ConvertBothWaysAndMarkWhatCannot)
{
    EXPECT_EQ(Utf16FromUtf8("aç€😀"), u"aç€😀");
    EXPECT_EQ(Utf8FromUtf16(u"aç€😀"), "aç€😀");
    EXPECT_EQ(Utf16FromUtf8("a\xE3z"), u"a\uFFFDz");
    EXPECT_EQ(Utf8FromUtf16(std::u16string{u'a', char16_t(0xD800), u'z'}), "a\xEF\xBF\xBDz");
    EXPECT_EQ(Utf8FromUtf16(std::u16string{char16_t(0xDC00)}), "\xEF\xBF\xBD");
}

TEST(Text, WindowsFilesAreReadInTheEncodingTheirBytesShow)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
        TextEncoding encoding;
        bool mark;
        bool lossless;
    };
    const Case cases[] = {
        {"UTF-8", "ação", "ação", TextEncoding::Utf8, false, true},
        {"UTF-8 with its mark",
         "\xEF\xBB\xBF"
         "ação",
         "ação", TextEncoding::Utf8, true, true},
        {"Windows-1252", "a\xE7\xE3o", "ação", TextEncoding::Windows1252, false, true},
        {"UTF-16 little-endian",
         std::string("\xFF\xFE"
                     "a\0\xE7\0",
                     6),
         "aç", TextEncoding::Utf16LittleEndian, true, true},
        {"UTF-16 big-endian", std::string("\xFE\xFF\0a\0\xE7", 6), "aç", TextEncoding::Utf16BigEndian, true, true},
        {"UTF-16 with half a character",
         std::string("\xFF\xFE"
                     "a\0b",
                     5),
         "a\xEF\xBF\xBD", TextEncoding::Utf16LittleEndian, true, false},
        {"UTF-16 with a lone surrogate",
         std::string("\xFF\xFE\x00\xD8"
                     "a\0",
                     6),
         "\xEF\xBF\xBD"
         "a",
         TextEncoding::Utf16LittleEndian, true, false},
        {"only a mark", "\xFF\xFE", "", TextEncoding::Utf16LittleEndian, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowsFileText decoded = DecodeWindowsFile(c.bytes);
        EXPECT_EQ(decoded.text, c.text);
        EXPECT_EQ(decoded.encoding, c.encoding);
        EXPECT_EQ(decoded.byteOrderMark, c.mark);
        EXPECT_EQ(decoded.lossless, c.lossless);
        if (c.lossless) {
            EXPECT_EQ(EncodeWindowsFile(decoded.text, decoded.encoding, decoded.byteOrderMark), c.bytes);
        }
    }
}

TEST(Text, TrimsAndReadsHexDigits)
{
    EXPECT_EQ(Trim("\t x y\r\n"), "x y");
    EXPECT_EQ(TrimBlanks("\t x y\r\n"), "x y\r\n");
    EXPECT_EQ(TrimCharacters("\"x\"", "\""), "x");
    EXPECT_EQ(HexDigit('7'), 7);
    EXPECT_EQ(HexDigit('f'), 15);
    EXPECT_EQ(HexDigit('F'), 15);
    EXPECT_EQ(HexDigit('g'), -1);
}

}  // namespace
}  // namespace kit
