/*
 * Parses ISO and ANSI finger minutiae records from bytes into a MinutiaeRecord, or refuses them
 * with a message that names the field and the byte where reading stopped. Read runs the steps in
 * order: CheckBeginning on the identifier and version, ReadHeader, then ReadView for each counted
 * view with its minutiae and extended data. It then checks that no bytes remain and calls
 * CheckRecordValues for the ranges the byte layout does not bound. Each step throws a Refusal,
 * which only ReadMinutiaeRecord catches and prefixes with the format's name; DetectRecordFormat
 * guesses the format from the length field without reading further.
 */
#include "kestrix/interchange/record_reader.h"

#include <array>
#include <cstring>
#include <set>
#include <stdexcept>
#include <utility>

#include "base/bytes/byte_order.h"
#include "kestrix/interchange/record_layout.h"

namespace kestrix::interchange {
namespace {

// Why a record is refused; caught at the boundary and returned as text.
class Refusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Joins the count with the noun that fits it: Plural(1, "byte", "bytes") gives "1 byte" and a
// count of 0 gives "0 bytes".
std::string Plural(size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Reads fields one after another, never past the end of the bytes.
class Cursor {
public:
    explicit Cursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    size_t Offset() const { return offset_; }
    size_t Remaining() const { return bytes_.size() - offset_; }

    // Refuses, naming `what`, when fewer than `count` bytes are left.
    void Need(size_t count, const std::string& what) const
    {
        // Byte, Be16, Be32 and Take make no bounds check of their own, so every read must be
        // covered by an earlier Need for at least as many bytes.
        if (count > Remaining()) {
            throw Refusal(what + ": " + Plural(count, "byte is", "bytes are") + " needed at byte " +
                          std::to_string(offset_) + ", the record has " + std::to_string(Remaining()) + " left");
        }
    }
    uint8_t Byte() { return bytes_[offset_++]; }
    uint16_t Be16()
    {
        const auto value = kit::LoadBe<uint16_t>(bytes_, offset_);
        offset_ += 2;
        return value;
    }
    uint32_t Be32()
    {
        const auto value = kit::LoadBe<uint32_t>(bytes_, offset_);
        offset_ += 4;
        return value;
    }
    std::vector<uint8_t> Take(size_t count)
    {
        // Copies the next count bytes out of the span; the caller's Need keeps offset + count
        // within the end.
        std::vector<uint8_t> taken(bytes_.begin() + static_cast<std::ptrdiff_t>(offset_),
                                   bytes_.begin() + static_cast<std::ptrdiff_t>(offset_ + count));
        offset_ += count;
        return taken;
    }

private:
    std::span<const uint8_t> bytes_;
    size_t offset_ = 0;
};

std::string Printable(std::span<const uint8_t> bytes)
{
    std::string text = "\"";
    for (const uint8_t b : bytes) {
        // Bytes outside printable ASCII, and the quote and backslash that would blur the quoted
        // text, are written as \xHH, so a beginning of 'F', 'M', 'R', 0 prints as "FMR\x00".
        if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\') {
            text += static_cast<char>(b);
        } else {
            static constexpr char kDigits[] = "0123456789ABCDEF";
            text += "\\x";
            text += kDigits[b >> 4];
            text += kDigits[b & 0xF];
        }
    }
    return text + "\"";
}

void CheckBeginning(std::span<const uint8_t> bytes)
{
    // The version is looked for right after the identifier, and a record too short for either
    // shows only the bytes it has.
    if (bytes.size() < kIdentifier.size() || std::memcmp(bytes.data(), kIdentifier.data(), kIdentifier.size()) != 0) {
        throw Refusal("not a finger minutiae record: it begins with " +
                      Printable(bytes.first(std::min(bytes.size(), kIdentifier.size()))) + ", not \"FMR\\x00\"");
    }
    const std::span<const uint8_t> version = bytes.subspan(kIdentifier.size());
    if (version.size() < kVersion.size() || std::memcmp(version.data(), kVersion.data(), kVersion.size()) != 0) {
        throw Refusal("version " + Printable(version.first(std::min(version.size(), kVersion.size()))) +
                      " is not read: only version \" 20\\x00\" (ISO/IEC 19794-2:2005, ANSI INCITS 378-2004)");
    }
}

struct Header {
    MinutiaeRecord record;
    size_t viewCount = 0;
};

Header ReadHeader(Cursor& in, RecordFormat format, size_t size)
{
    Header header;
    MinutiaeRecord& record = header.record;
    record.format = format;
    in.Need(kIdentifier.size() + kVersion.size(), "the format identifier and version");
    // Skips the 8 bytes CheckBeginning has already compared.
    in.Take(kIdentifier.size() + kVersion.size());  // checked by CheckBeginning
    uint64_t length = 0;
    if (format == RecordFormat::Iso) {
        // One Need covers the whole fixed header, so the reads after the length need no checks: 24
        // bytes for ISO and 26 for ANSI, or 30 when the 2-byte length is 0 and a 4-byte length
        // follows at offset 10.
        in.Need(kIsoHeaderSize - in.Offset(), "the ISO general header");
        length = in.Be32();
    } else {
        in.Need(kAnsiHeaderSize - in.Offset(), "the ANSI general header");
        length = in.Be16();
        if (length == 0) {
            in.Need(kAnsiLongHeaderSize - in.Offset(), "the ANSI general header with its 6-byte record length");
            length = in.Be32();
        }
    }
    // The length field must equal the number of bytes handed in exactly; a cut-short or overlong
    // buffer is refused here, before any view is read.
    if (length != size) {
        throw Refusal("the record length field says " + Plural(length, "byte", "bytes") + ", the record has " +
                      std::to_string(size));
    }
    if (format == RecordFormat::Ansi) {
        record.productOwner = in.Be16();
        record.productType = in.Be16();
    }
    const uint16_t equipment = in.Be16();
    // The equipment word's top 4 bits are the compliance and its low 12 bits the identifier.
    record.equipmentCompliance = static_cast<uint8_t>(equipment >> 12);
    record.equipmentIdentifier = static_cast<uint16_t>(equipment & kMaxEquipmentIdentifier);
    record.imageWidth = in.Be16();
    record.imageHeight = in.Be16();
    record.xResolution = in.Be16();
    record.yResolution = in.Be16();
    header.viewCount = in.Byte();
    const uint8_t reserved = in.Byte();
    if (reserved != 0) {
        throw Refusal("the reserved byte of the general header is " + std::to_string(reserved) + ", not 0");
    }
    return header;
}

RecordMinutia ReadMinutia(Cursor& in, const std::string& where)
{
    RecordMinutia m;
    const uint16_t typeAndX = in.Be16();
    const uint16_t reservedAndY = in.Be16();
    // Bits 15..14 carry the type and the low 14 bits x; the top 2 bits of the y word are reserved
    // and must be 0.
    const int type = typeAndX >> 14;
    if (type == kReservedMinutiaType) {
        throw Refusal(where + " has the reserved type 3");
    }
    if ((reservedAndY >> 14) != 0) {
        throw Refusal(where + ": the reserved bits above y are not 0");
    }
    m.type = static_cast<MinutiaType>(type);
    m.x = static_cast<uint16_t>(typeAndX & kMaxCoordinate);
    m.y = static_cast<uint16_t>(reservedAndY & kMaxCoordinate);
    m.angle = in.Byte();
    m.quality = in.Byte();
    return m;
}

void ReadExtendedData(Cursor& in, FingerView& view, const std::string& where)
{
    // The block length counts the bytes after its own 2; checking all of them up front keeps every
    // area read inside the record.
    in.Need(kExtendedBlockLengthSize, where + ": the extended data block length");
    const size_t blockLength = in.Be16();
    in.Need(blockLength, where + ": the extended data block of " + Plural(blockLength, "byte", "bytes"));
    size_t left = blockLength;
    while (left > 0) {
        const std::string area = where + ", extended data area " + std::to_string(view.extendedData.size() + 1);
        if (left < kExtendedAreaHeaderSize) {
            throw Refusal(area + ": its 4-byte header does not fit in the " + Plural(left, "byte", "bytes") +
                          " left of the block");
        }
        ExtendedDataArea a;
        a.type = in.Be16();
        const size_t areaLength = in.Be16();
        // Without this check, a length below 4 would wrap areaLength - 4 round to a huge count,
        // and a length of 0 would leave left unchanged and loop for ever.
        if (areaLength < kExtendedAreaHeaderSize) {
            throw Refusal(area + ": length " + std::to_string(areaLength) +
                          " is shorter than the area's own 4-byte header");
        }
        if (areaLength > left) {
            throw Refusal(area + ": length " + std::to_string(areaLength) + " runs past the block, which has " +
                          Plural(left, "byte", "bytes") + " left");
        }
        a.data = in.Take(areaLength - kExtendedAreaHeaderSize);
        view.extendedData.push_back(std::move(a));
        // With a block of 10 bytes, an area of length 6 takes 2 data bytes and leaves 4, room for
        // exactly one more area with no data.
        left -= areaLength;
    }
}

FingerView ReadView(Cursor& in, size_t index, size_t count)
{
    const std::string where = "finger view " + std::to_string(index + 1) + " of " + std::to_string(count);
    // The message repeats the header's view count, since the bytes have ended before a view that
    // count includes.
    in.Need(kViewHeaderSize, where + " (the header counts " + Plural(count, "view", "views") + ")");
    FingerView view;
    view.fingerPosition = in.Byte();
    const uint8_t viewAndImpression = in.Byte();
    // The second byte holds the view number in its high 4 bits and the impression type in its low
    // 4.
    view.viewNumber = static_cast<uint8_t>(viewAndImpression >> 4);
    view.impressionType = static_cast<uint8_t>(viewAndImpression & 0xF);
    view.fingerQuality = in.Byte();
    const size_t minutiae = in.Byte();
    // The count is one byte, so at most 255 minutiae of 6 bytes each; Need covers them all before
    // ReadMinutia reads any.
    in.Need(minutiae * kMinutiaSize, where + ": " + Plural(minutiae, "minutia", "minutiae"));
    view.minutiae.reserve(minutiae);
    for (size_t k = 0; k < minutiae; ++k) {
        view.minutiae.push_back(ReadMinutia(in, where + ", minutia " + std::to_string(k + 1)));
    }
    ReadExtendedData(in, view, where);
    return view;
}

MinutiaeRecord Read(std::span<const uint8_t> bytes, RecordFormat format)
{
    CheckBeginning(bytes);
    Cursor in(bytes);
    Header header = ReadHeader(in, format, bytes.size());
    for (size_t i = 0; i < header.viewCount; ++i) {
        header.record.views.push_back(ReadView(in, i, header.viewCount));
    }
    // A length field that matches the size does not mean the views fill it, so any bytes after the
    // last counted view refuse the record.
    if (in.Remaining() > 0) {
        throw Refusal(Plural(in.Remaining(), "byte follows", "bytes follow") + " the last of the " +
                      Plural(header.viewCount, "finger view", "finger views") + " the header counts");
    }
    // Range checks run only once the whole layout has been read, so a value error is reported only
    // for a record whose bytes are complete.
    const std::string problem = CheckRecordValues(header.record);
    if (!problem.empty()) {
        throw Refusal(problem);
    }
    return std::move(header.record);
}

}  // namespace

RecordReading ReadMinutiaeRecord(std::span<const uint8_t> bytes, RecordFormat format)
{
    try {
        return {Read(bytes, format), {}};
    } catch (const Refusal& refusal) {
        // Only Refusal is caught; any other exception leaves the function.
        return {std::nullopt, std::string(FormatName(format)) + " record: " + refusal.what()};
    }
}

std::optional<RecordFormat> DetectRecordFormat(std::span<const uint8_t> bytes)
{
    try {
        CheckBeginning(bytes);
    } catch (const Refusal&) {
        return std::nullopt;
    }
    const size_t size = bytes.size();
    // Each test matches only its own layout. A 90-byte ISO record holds 0x0000005A at byte 8,
    // whose first two bytes read 0 and not 90, so the ANSI test before it cannot take it. The long
    // ANSI form has 0 there and its 4-byte length at byte 10.
    if (size >= kAnsiHeaderSize && kit::LoadBe<uint16_t>(bytes, 8) == size) {
        return RecordFormat::Ansi;
    }
    if (size >= kIsoHeaderSize && kit::LoadBe<uint32_t>(bytes, 8) == size) {
        return RecordFormat::Iso;
    }
    if (size >= kAnsiLongHeaderSize && kit::LoadBe<uint16_t>(bytes, 8) == 0 &&
        kit::LoadBe<uint32_t>(bytes, 10) == size) {
        return RecordFormat::Ansi;
    }
    return std::nullopt;
}

std::string CheckRecordValues(const MinutiaeRecord& record)
{
    // Also checks fields the reader has already bounded, such as the 4- and 12-bit fields, 255
    // views and 14-bit coordinates, since it takes any MinutiaeRecord, not only one read from
    // bytes.
    if (record.equipmentCompliance > kMaxEquipmentCompliance || record.equipmentIdentifier > kMaxEquipmentIdentifier) {
        return "the capture equipment compliance " + std::to_string(record.equipmentCompliance) + " or identifier " +
               std::to_string(record.equipmentIdentifier) + " does not fit its 4 or 12 bits";
    }
    if (record.views.size() > kMaxViews) {
        return Plural(record.views.size(), "finger view", "finger views") + " where a record holds at most 255";
    }
    // Each pair of finger position and view number may appear once: two views of position 2 both
    // numbered 0 refuse the record.
    std::set<std::pair<int, int>> seen;
    for (size_t i = 0; i < record.views.size(); ++i) {
        const FingerView& view = record.views[i];
        const std::string where = "finger view " + std::to_string(i + 1);
        if (view.fingerPosition > kMaxFingerPosition) {
            return where + ": finger position " + std::to_string(view.fingerPosition) + " is not one of 0..10";
        }
        if (view.viewNumber > kMaxViewNumber || view.impressionType > kMaxImpressionType) {
            return where + ": view number " + std::to_string(view.viewNumber) + " or impression type " +
                   std::to_string(view.impressionType) + " does not fit its 4 bits";
        }
        if (!seen.emplace(view.fingerPosition, view.viewNumber).second) {
            return where + " repeats view " + std::to_string(view.viewNumber) + " of finger position " +
                   std::to_string(view.fingerPosition);
        }
        if (view.fingerQuality > kMaxQuality) {
            return where + ": finger quality " + std::to_string(view.fingerQuality) + " is above 100";
        }
        if (view.minutiae.size() > kMaxViewMinutiae) {
            return where + ": " + Plural(view.minutiae.size(), "minutia", "minutiae") +
                   " where a view holds at most 255";
        }
        for (size_t k = 0; k < view.minutiae.size(); ++k) {
            const RecordMinutia& m = view.minutiae[k];
            const std::string minutia = where + ", minutia " + std::to_string(k + 1);
            if (m.type != MinutiaType::Other && m.type != MinutiaType::RidgeEnding &&
                m.type != MinutiaType::Bifurcation) {
                return minutia + " has the reserved type " + std::to_string(static_cast<int>(m.type));
            }
            if (m.x > kMaxCoordinate || m.y > kMaxCoordinate) {
                return minutia + ": (" + std::to_string(m.x) + ", " + std::to_string(m.y) +
                       ") does not fit the 14 bits of a coordinate";
            }
            // Positions must lie inside the header's image size, so an image of 0 x 0 refuses any
            // view that has minutiae.
            if (m.x >= record.imageWidth || m.y >= record.imageHeight) {
                return minutia + ": (" + std::to_string(m.x) + ", " + std::to_string(m.y) +
                       ") lies outside the image of " + std::to_string(record.imageWidth) + " x " +
                       std::to_string(record.imageHeight) + " pixels";
            }
            // An ISO angle is a byte below 256 and always passes, so only ANSI angles of 180..255
            // are refused, which is why the message names 179.
            if (m.angle >= AngleUnitsPerTurn(record.format)) {
                return minutia + ": angle " + std::to_string(m.angle) +
                       " is beyond 179, the last of the 2-degree units";
            }
            if (m.quality > kMaxQuality) {
                return minutia + ": quality " + std::to_string(m.quality) + " is above 100";
            }
        }
        // Each area's length field includes its 4-byte header and must fit 16 bits, and so must
        // the sum over all areas, which is the block length that gets written.
        size_t block = 0;
        for (size_t a = 0; a < view.extendedData.size(); ++a) {
            const size_t areaLength = kExtendedAreaHeaderSize + view.extendedData[a].data.size();
            if (areaLength > 0xFFFF) {
                return where + ", extended data area " + std::to_string(a + 1) + " is too long for its length field";
            }
            block += areaLength;
        }
        if (block > 0xFFFF) {
            return where + ": the extended data areas are too long for the block's length field";
        }
    }
    return {};
}

}  // namespace kestrix::interchange
