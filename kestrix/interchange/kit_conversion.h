// The reader library's templates to and from finger minutiae records.
//
// To a record: one finger view of the reader's image (352 x 288 pixels at 500 dpi, 197
// pixels per centimetre); x is the image column and y the row; the direction in degrees
// goes to the record's angle units (both count counter-clockwise from growing x as the
// image is seen); the type is "other" (the templates carry none) and the quality 0 (not
// reported).
//
// From a record: one of its views, its positions scaled to the reader's resolution and,
// when they do not fit the reader's image, moved so that the box around them is centred
// on it; minutiae outside the image are left out, and of more than 99 the 99 of best
// quality, nearest the centre of the rest among equals. The list is a 404 template, and
// the 9052 template is built from it by the reader library's template builder without a
// direction map, so its orientation rings are zero as in the comparisons of 404
// templates.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/template_layout.h"
#include "kestrix/interchange/kit_templates.h"
#include "kestrix/interchange/minutiae_record.h"
#include "kestrix/interchange/view_description.h"

namespace kestrix::interchange {

// The reader's images.
inline constexpr uint16_t kReaderPixelsPerCentimetre = 197;  // 500 dpi
inline constexpr int kListLimit = kMaxListMinutiae - 1;      // 99

// The image grows to hold every minutia (extraction's copies may stand beyond it).
MinutiaeRecord RecordFromKitTemplate(const KitTemplate& kitTemplate, RecordFormat format,
                                     const ViewDescription& description = {});

struct KitListConversion {
    std::optional<std::array<uint8_t, kTemplate404Size>> list;  // empty when refused
    std::string error;
    int outsideImage = 0;  // minutiae left out: outside the reader's image once placed
    int overLimit = 0;     // minutiae left out beyond the 99 a list holds
    int rowShift = 0;      // what was subtracted from every row and column to place them
    int columnShift = 0;
    bool scaled = false;  // the record's resolution was not the reader's
};

// View `viewIndex` (from 0) of the record as a 404 template.
KitListConversion ListFromRecord(const MinutiaeRecord& record, size_t viewIndex);

struct KitTemplateBuilding {
    std::vector<uint8_t> bytes;  // empty when refused
    std::string error;
};

// The template of the kind from a 404 template: itself, the 9052 template built from it,
// or the feature record of both. A 9052 template needs 9..100 minutiae.
KitTemplateBuilding BuildKitTemplate(std::span<const uint8_t, kTemplate404Size> list, KitTemplateKind kind);

}  // namespace kestrix::interchange
