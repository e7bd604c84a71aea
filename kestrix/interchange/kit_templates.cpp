/*
 * Reads the reader library's 404-byte list, its 9052-byte template and the feature record that
 * joins them back into a KitTemplate of row, column and direction per minutia, refusing at the
 * first field that breaks its format. ReadKitTemplate picks the format by size alone and hands the
 * bytes to ReadList or Read9052. A feature record goes through ReadList on its trailing list, and
 * only its leading 9052 header is compared. Every refusal passes through Refuse, so each error
 * begins with the format's name, and a refused reading carries no minutiae at all, never a partial
 * list.
 */
#include "kestrix/interchange/kit_templates.h"

#include <algorithm>
#include <iomanip>
#include <sstream>

#include "core/template_layout.h"
#include "core/template_words.h"

namespace kestrix::interchange {
namespace {

// The largest row and column a list entry may carry (see KitTemplate).
constexpr int32_t kLargestRow = 289;
constexpr int32_t kLargestColumn = 353;
// Masks the 27 low bits that hold a packed minutia; any bit outside them, as in a word of
// 0x08000000, refuses the entry.
constexpr uint32_t kPackedBits = 0x07FFFFFF;  // bits 27..31 of a packed minutia are 0

// Only the upper bounds are compared here. An empty string means the position is accepted, and
// callers chain their further checks only while the string stays empty.
std::string CheckPosition(const Minutia& m)
{
    if (m.row > kLargestRow || m.column > kLargestColumn) {
        return "row " + std::to_string(m.row) + ", column " + std::to_string(m.column) +
               " lies outside the reader's image";
    }
    return {};
}

KitTemplateReading Refuse(KitTemplateKind kind, const std::string& why)
{
    return {std::nullopt, std::string(KitTemplateName(kind)) + ": " + why};
}

// The list of a 404 template (also the second part of a feature record).
KitTemplateReading ReadList(std::span<const uint8_t, kTemplate404Size> list, KitTemplateKind kind)
{
    // Word 0 is the count and entries 1..count follow it: with a count of 3, words 1 to 3 are
    // unpacked and every word from 4 to the end must be 0.
    const uint32_t count = Word(list, 0);
    if (count > static_cast<uint32_t>(kMaxListMinutiae - 1)) {
        return Refuse(kind, "the count word is " + std::to_string(count) + ", a 404 template holds 0..99 minutiae");
    }
    KitTemplate result{kind, {}};
    for (uint32_t k = 1; k < kTemplate404Words; ++k) {
        const uint32_t word = Word(list, k);
        // Words past the count are not minutiae, but a non-zero one refuses the list rather than
        // being ignored.
        if (k > count) {
            if (word != 0) {
                return Refuse(
                    kind, "word " + std::to_string(k) + " after the " + std::to_string(count) + " minutiae is not 0");
            }
            continue;
        }
        const Minutia m = UnpackListEntry(word);
        // The top-bit test comes first, so a word with stray high bits is reported as such rather
        // than as an odd position; the direction is checked only once the position passes.
        std::string problem = (word & ~kPackedBits) != 0 ? "its top five bits are not 0" : CheckPosition(m);
        if (problem.empty() && m.direction > 359) {
            problem = "direction " + std::to_string(m.direction) + " is not 0..359 degrees";
        }
        if (!problem.empty()) {
            return Refuse(kind, "minutia " + std::to_string(k) + ": " + problem);
        }
        result.minutiae.push_back(m);
    }
    return {std::move(result), {}};
}

KitTemplateReading Read9052(std::span<const uint8_t, kTemplate9052Size> block, KitTemplateKind kind)
{
    const uint32_t header = Word(block, 0);
    // The header's high 16 bits are the minutia count and its low 16 the used size in bytes; the
    // count is range-checked before the whole word is compared with Template9052Header.
    const uint32_t count = header >> 16;
    if (count < static_cast<uint32_t>(kMinTemplateMinutiae) || count > static_cast<uint32_t>(kMaxTemplateMinutiae)) {
        return Refuse(kind, "the header counts " + std::to_string(count) + " minutiae, a 9052 template holds 9..100");
    }
    if (header != Template9052Header(count)) {
        return Refuse(kind, "the header's used size " + std::to_string(header & 0xFFFF) + " is not " +
                                std::to_string(Template9052Words(count) * 4) + " for " + std::to_string(count) +
                                " minutiae");
    }
    // Every byte from the end of the used records to the end of the block must be 0.
    const size_t used = Template9052Words(count) * 4;
    if (!std::all_of(block.begin() + static_cast<std::ptrdiff_t>(used), block.end(),
                     [](uint8_t b) { return b == 0; })) {
        return Refuse(kind, "bytes after the used " + std::to_string(used) + " are not 0");
    }
    KitTemplate result{kind, {}};
    int32_t previous = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t first = Word(block, 1 + kRecordWords * i);
        // Of a record's kRecordWords, only the first word is read: it packs the stored direction d
        // in bits 0..8 and the first two Minutia fields in bits 9..17 and 18..26.
        const int32_t d = static_cast<int32_t>(first & kNineBits);
        const Minutia m{static_cast<int32_t>((first >> 9) & kNineBits), static_cast<int32_t>((first >> 18) & kNineBits),
                        (360 - d) % 360};
        std::string problem = (first & ~kPackedBits) != 0 ? "its top five bits are not 0" : CheckPosition(m);
        if (problem.empty() && d > 359) {
            problem = "record direction " + std::to_string(d) + " is not 0..359";
        }
        // previous starts at 0, so any first record passes. Equal directions may follow each
        // other, but a smaller one refuses the template.
        if (problem.empty() && d < previous) {
            problem = "record direction " + std::to_string(d) + " follows " + std::to_string(previous) +
                      ": the records are not in direction order";
        }
        if (!problem.empty()) {
            return Refuse(kind, "record " + std::to_string(i + 1) + ": " + problem);
        }
        previous = d;
        result.minutiae.push_back(m);
    }
    return {std::move(result), {}};
}

}  // namespace

std::string_view KitTemplateName(KitTemplateKind kind)
{
    switch (kind) {
        case KitTemplateKind::Template404:
            return "404 template";
        case KitTemplateKind::Template9052:
            return "9052 template";
        case KitTemplateKind::FeatureRecord:
            return "feature record";
    }
    // Reached only by a value outside the three named kinds.
    return "template";
}

std::optional<KitTemplateKind> KitTemplateKindOfSize(size_t size)
{
    switch (size) {
        case kTemplate404Size:
            return KitTemplateKind::Template404;
        case kTemplate9052Size:
            return KitTemplateKind::Template9052;
        case kFeatureRecordSize:
            return KitTemplateKind::FeatureRecord;
        default:
            return std::nullopt;
    }
}

KitTemplateReading ReadKitTemplate(std::span<const uint8_t> bytes)
{
    const std::optional<KitTemplateKind> kind = KitTemplateKindOfSize(bytes.size());
    if (!kind) {
        return {std::nullopt, std::to_string(bytes.size()) +
                                  " bytes are none of the reader library's templates (404, 9052 or 9456 bytes)"};
    }
    switch (*kind) {
        case KitTemplateKind::Template404:
            return ReadList(bytes.first<kTemplate404Size>(), *kind);
        case KitTemplateKind::Template9052:
            return Read9052(bytes.first<kTemplate9052Size>(), *kind);
        case KitTemplateKind::FeatureRecord: {
            // An all-zero feature record is accepted with no minutiae before any field is checked,
            // since its list's count of 0 would otherwise fail the minimum below.
            if (std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; })) {
                return {KitTemplate{*kind, {}}, {}};
            }
            // The 9052 part is built from the same minutiae: its header must agree with the
            // list, whose minutiae are read.
            KitTemplateReading reading = ReadList(bytes.subspan<kTemplate9052Size, kTemplate404Size>(), *kind);
            if (!reading.kitTemplate) {
                return reading;
            }
            // A record needs at least kMinTemplateMinutiae, while the list alone allows 0. The
            // 9052 header must then equal what Template9052Header gives for that count, and the
            // minutiae returned are the list's.
            const uint32_t count = static_cast<uint32_t>(reading.kitTemplate->minutiae.size());
            if (count < static_cast<uint32_t>(kMinTemplateMinutiae)) {
                return Refuse(*kind, "a record lists 9..99 minutiae, this one " + std::to_string(count));
            }
            const uint32_t header = Word(bytes.first<kTemplate9052Size>(), 0);
            if (header != Template9052Header(count)) {
                return Refuse(*kind, "the 9052 header does not belong to the list of " + std::to_string(count) +
                                         " minutiae that follows it");
            }
            return reading;
        }
    }
    return {};
}

std::string DescribeKitTemplate(const KitTemplate& kitTemplate)
{
    std::ostringstream out;
    // Rows are numbered from 1; the column heading and the closing note on directions appear only
    // when there are minutiae.
    out << "reader library " << KitTemplateName(kitTemplate.kind) << "\n"
        << "image: 352 x 288 pixels at 500 dpi\n"
        << "minutiae: " << kitTemplate.minutiae.size() << "\n";
    if (!kitTemplate.minutiae.empty()) {
        out << "     #    row  column  direction (degrees)\n";
    }
    for (size_t k = 0; k < kitTemplate.minutiae.size(); ++k) {
        const Minutia& m = kitTemplate.minutiae[k];
        out << std::setw(6) << k + 1 << std::setw(7) << m.row << std::setw(8) << m.column << std::setw(11)
            << m.direction << "\n";
    }
    if (!kitTemplate.minutiae.empty()) {
        out << "Directions count counter-clockwise from the direction of growing columns; the\n"
               "templates keep no minutia type.\n";
    }
    return out.str();
}

}  // namespace kestrix::interchange
