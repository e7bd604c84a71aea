// The 9052 template of a minutia list: records ordered by direction with their eight
// nearest neighbours and, when a direction map is given, the ridge directions on two rings
// around each minutia; the direction index and the bounding box. Extraction builds it
// with its direction map; matching builds one from a 404 template without.
#pragma once

#include <cstdint>
#include <span>

#include "core/algorithm_tables.h"
#include "core/template_layout.h"
#include "extract/frames.h"

namespace kestrix {

// Writes the whole 9052-byte block from a Template404 (count word, then the entries). A
// count outside 9..100 gives a block of zeros (a zero header). Entries are taken as they
// are packed; a direction of 0 or above 359 is taken modulo 360.
void BuildTemplate9052(std::span<const uint8_t, kTemplate404Size> list, const DirectionMap* directions,
                       const AngleScale& angles, std::span<uint8_t, kTemplate9052Size> out);

}  // namespace kestrix
