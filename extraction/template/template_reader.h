// Reading templates back, as their users do: decrypted with the module key, checked field
// by field, and turned into a plain list of minutiae in image coordinates. Not part of the
// library (which only writes templates): for fenrax-extract, the tests, the benchmarks and
// the fuzz targets.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/minutia.h"

namespace fenrax {

// DES ECB with the module key over whole 8-byte blocks; a trailing partial block stays.
std::vector<uint8_t> DecryptTemplate(std::span<const uint8_t> encrypted);

// A stored minutia: rx and ry from the raw image's centre. A coordinate whose size exceeds
// 255 is stored as 255 with a flag: it is known only to be beyond.
struct StoredMinutia {
    MinutiaCandidate minutia;
    bool xBeyond = false;
    bool yBeyond = false;
};

struct TemplateContents {
    int32_t size = 0;  // 256 or 400
    uint8_t mark = 0;
    int32_t halfWidth = 0;  // rawWidth / 2
    int32_t halfHeight = 0;
    std::vector<StoredMinutia> minutiae;  // in stored order
};

struct TemplateReading {
    std::optional<TemplateContents> contents;  // empty when refused
    std::string error;                         // why, when refused
};

// Refuses a size other than 256 or 400, a mark that does not belong to the size (the bytes
// were not a template, or not encrypted with the module key), non-zero reserved bytes 12
// and 18, more minutiae than the size holds, and records with flags no position gives.
TemplateReading ReadPlainTemplate(std::span<const uint8_t> plain);
TemplateReading ReadEncryptedTemplate(std::span<const uint8_t> encrypted);

// A minutia in image coordinates: column and row of the raw image (the centre plus the
// stored offset), direction in whole degrees from +x towards +y (rows grow downwards).
// This is the plain list a matcher compares.
struct ListedMinutia {
    int32_t column = 0;
    int32_t row = 0;
    int32_t degrees = 0;  // 0..359
    bool ending = true;   // else a bifurcation
};
std::vector<ListedMinutia> ToMinutiaList(const TemplateContents& contents);

}  // namespace fenrax
