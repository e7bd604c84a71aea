/*
 * Decrypts templates with the module key and reads them back into checked contents and a minutia
 * list. ReadEncryptedTemplate checks the size, decrypts with DecryptTemplate and passes the plain
 * bytes to ReadPlainTemplate. ReadPlainTemplate checks size, mark, reserved bytes and count before
 * decoding each 4-byte record, and the first failed check returns a reading with no contents and
 * the reason. ToMinutiaList turns accepted contents into image columns, rows and whole degrees.
 */
#include "template/template_reader.h"

#include <nettle/des.h>

#include "base/bytes/byte_order.h"
#include "template/template_cipher.h"
#include "template/template_format.h"

namespace fenrax {
namespace {

// Bits of a record's fourth byte: the top two give the signs of x and y, the next two mark a size
// clipped to 255, and a valid record never sets the low four.
constexpr uint8_t kXNegative = 0x80;
constexpr uint8_t kYNegative = 0x40;
constexpr uint8_t kXBeyond = 0x20;
constexpr uint8_t kYBeyond = 0x10;
constexpr uint8_t kUndefinedFlags = 0x0F;

// Two upper-case hex digits after 0x for error messages, e.g. 92 gives 0x5C.
std::string Hex(uint8_t value)
{
    const char* digits = "0123456789ABCDEF";
    return std::string("0x") + digits[value >> 4] + digits[value & 0xF];
}

TemplateReading Refuse(std::string why)
{
    return {std::nullopt, std::move(why)};
}

}  // namespace

std::vector<uint8_t> DecryptTemplate(std::span<const uint8_t> encrypted)
{
    std::vector<uint8_t> plain(encrypted.begin(), encrypted.end());
    des_ctx context{};
    (void)des_set_key(&context, kTemplateKey.data());
    // Only whole 8-byte blocks are decrypted, in place and each on its own: 20 bytes decrypt 16
    // and keep the last 4 as given.
    des_decrypt(&context, plain.size() - plain.size() % DES_BLOCK_SIZE, plain.data(), plain.data());
    return plain;
}

TemplateReading ReadPlainTemplate(std::span<const uint8_t> plain)
{
    // The size is checked here because SelectTemplateFormat maps every size but 256 to the long
    // format, so a 300-byte buffer would otherwise be read as a 400-byte one.
    if (plain.size() != static_cast<size_t>(kShortTemplateSize) &&
        plain.size() != static_cast<size_t>(kLongTemplateSize)) {
        return Refuse("a template has 256 or 400 bytes, not " + std::to_string(plain.size()));
    }
    const TemplateFormat format = SelectTemplateFormat(static_cast<int32_t>(plain.size()));
    TemplateContents contents;
    contents.size = format.size;
    contents.mark = plain[19];
    if (contents.mark != format.mark) {
        return Refuse("byte 19 is " + Hex(contents.mark) + " where a " + std::to_string(format.size) +
                      "-byte template has " + Hex(format.mark) + " (not a template, or not under the module key)");
    }
    if (plain[12] != 0 || plain[18] != 0) {
        return Refuse("reserved byte " + std::string(plain[12] != 0 ? "12" : "18") + " is not 0");
    }
    const int count = plain[13];
    if (count > format.maxMinutiae) {
        return Refuse(std::to_string(count) + " minutiae where a " + std::to_string(format.size) +
                      "-byte template holds at most " + std::to_string(format.maxMinutiae));
    }
    contents.halfWidth = kit::LoadLe<uint16_t>(plain, 14);
    contents.halfHeight = kit::LoadLe<uint16_t>(plain, 16);
    for (int i = 0; i < count; ++i) {
        // In the short format, records past 56 sit in the header's spare bytes, so positions come
        // from RecordOffset and not from 32 + 4i.
        const size_t at = static_cast<size_t>(RecordOffset(format, i));
        // A record holds direction and type in byte 0, the sizes of x and y in bytes 1 and 2, and
        // the flags in byte 3.
        const uint8_t flags = plain[at + 3];
        const uint8_t ax = plain[at + 1];
        const uint8_t ay = plain[at + 2];
        // Flags a position never gives: undefined bits, "beyond 255" on a size other than
        // 255, a sign on 0.
        if ((flags & kUndefinedFlags) != 0 || ((flags & kXBeyond) != 0 && ax != 255) ||
            ((flags & kYBeyond) != 0 && ay != 255) || ((flags & kXNegative) != 0 && ax == 0) ||
            ((flags & kYNegative) != 0 && ay == 0)) {
            return Refuse("minutia " + std::to_string(i + 1) + " has flags " + Hex(flags) + " that no position gives");
        }
        StoredMinutia m;
        m.minutia.direction = plain[at] >> 1;
        m.minutia.type = plain[at] & 1;
        // A sign flag negates the size: ax 12 with 0x80 set gives rx -12.
        m.minutia.rx = (flags & kXNegative) != 0 ? -ax : ax;
        m.minutia.ry = (flags & kYNegative) != 0 ? -ay : ay;
        m.xBeyond = (flags & kXBeyond) != 0;
        m.yBeyond = (flags & kYBeyond) != 0;
        contents.minutiae.push_back(m);
    }
    return {std::move(contents), {}};
}

// A wrong size is passed on without decrypting, so ReadPlainTemplate refuses it with the size
// message.
TemplateReading ReadEncryptedTemplate(std::span<const uint8_t> encrypted)
{
    if (encrypted.size() != static_cast<size_t>(kShortTemplateSize) &&
        encrypted.size() != static_cast<size_t>(kLongTemplateSize)) {
        return ReadPlainTemplate(encrypted);  // refused for its size
    }
    return ReadPlainTemplate(DecryptTemplate(encrypted));
}

std::vector<ListedMinutia> ToMinutiaList(const TemplateContents& contents)
{
    std::vector<ListedMinutia> list;
    list.reserve(contents.minutiae.size());
    // Each position adds the stored offset to the half size: halfWidth 150 and rx -12 give column
    // 138; a beyond coordinate still adds only 255.
    for (const StoredMinutia& stored : contents.minutiae) {
        const MinutiaCandidate& m = stored.minutia;
        // 360/128 degrees a unit, rounded to the nearest whole degree.
        list.push_back({contents.halfWidth + m.rx, contents.halfHeight + m.ry, (m.direction * 45 + 8) / 16 % 360,
                        m.type == kRidgeEnding});
    }
    return list;
}

}  // namespace fenrax
