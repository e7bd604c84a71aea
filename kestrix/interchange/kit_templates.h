// The reader library's three template formats read back as a list of minutiae. The
// application stores them and may hand in any file, so each is checked before it is
// believed: counts, the packed fields, the words that must be zero, and in a 9052 template
// the header and the order of the records.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/minutia.h"

namespace kestrix::interchange {

enum class KitTemplateKind { Template404, Template9052, FeatureRecord };

std::string_view KitTemplateName(KitTemplateKind kind);  // "404 template", ...

struct KitTemplate {
    KitTemplateKind kind = KitTemplateKind::Template404;
    // Image rows 0..289 and columns 0..353 (extraction's copies of a short list may stand
    // two pixels beyond the image), directions in whole degrees 0..359.
    std::vector<Minutia> minutiae;
};

struct KitTemplateReading {
    std::optional<KitTemplate> kitTemplate;  // empty when refused
    std::string error;
};

// Which format, by size: 404, 9052 or 9456 bytes.
std::optional<KitTemplateKind> KitTemplateKindOfSize(size_t size);

// A 404 template and a feature record list their minutiae in the stored order; a 9052
// template in the order of its records, with direction 360 - d. A feature record of 9456
// zero bytes (extraction found too few minutiae) reads as no minutiae.
KitTemplateReading ReadKitTemplate(std::span<const uint8_t> bytes);

// The template's kind and minutiae (row, column, direction) for people to read.
std::string DescribeKitTemplate(const KitTemplate& kitTemplate);

}  // namespace kestrix::interchange
