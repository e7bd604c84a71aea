// The extractor's encrypted templates to and from finger minutiae records, through the
// extractor's own code for its template layout, its cipher and its choice of minutiae.
// This header names none of the extractor's types, so a program may include it beside the
// reader library's headers.
//
// To a record: the template is decrypted and checked by the extractor's reader; x and y
// are the centre of the raw image (the template's half sizes) plus the stored offsets; the
// direction, 128 units a turn clockwise as the image is seen, becomes the record's
// counter-clockwise angle (exactly in ISO records, two units to one of the extractor's;
// within one unit through ANSI records); the type is a ridge ending or a bifurcation as
// stored; the quality 0 (not reported). The image is twice the half sizes, grown to hold
// every minutia; the template does not know its resolution, the caller gives it. A
// minutia stored as "more than 255 pixels from the centre" has no known position and is
// left out.
//
// From a record: positions relative to the centre of the record's image, directions to
// the nearest of the extractor's units, type "other" stored as a ridge ending (the type
// bit has no third value); of more minutiae than the template holds (92 long, 62 short)
// the extractor keeps those nearest the centre and stores them from right to left, as it
// does with its own. The resolution is not changed: the extractor works in the pixels of
// whatever reader gave the image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kestrix/interchange/minutiae_record.h"
#include "kestrix/interchange/view_description.h"

namespace kestrix::interchange {

// The extractor's two template sizes.
inline constexpr size_t kExtractorLongTemplate = 400;
inline constexpr size_t kExtractorShortTemplate = 256;

struct ExtractorRecordConversion {
    std::optional<MinutiaeRecord> record;  // empty when refused
    std::string error;
    int unknownPositions = 0;  // minutiae left out: stored as beyond 255 pixels
};

ExtractorRecordConversion RecordFromExtractorTemplate(std::span<const uint8_t> encrypted, RecordFormat format,
                                                      uint16_t pixelsPerCentimetre,
                                                      const ViewDescription& description = {});

struct ExtractorTemplateConversion {
    std::vector<uint8_t> bytes;  // the encrypted template; empty when refused
    std::string error;
    int overLimit = 0;        // minutiae the template has no room for
    int othersAsEndings = 0;  // minutiae of type "other" stored as ridge endings
};

// templateSize: 400 (long) or 256 (short).
ExtractorTemplateConversion ExtractorTemplateFromRecord(const MinutiaeRecord& record, size_t viewIndex,
                                                        size_t templateSize);

// The template's fields and minutiae for people to read, or why it cannot be read.
struct ExtractorTemplateText {
    std::string text;
    std::string error;
};
ExtractorTemplateText DescribeExtractorTemplate(std::span<const uint8_t> encrypted);

}  // namespace kestrix::interchange
