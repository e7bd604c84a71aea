// Between the two template formats: a 9052 template back to the plain minutia list it
// holds. (The other way is the template builder of extraction.)
#pragma once

#include <cstdint>
#include <span>

#include "core/template_layout.h"

namespace kestrix {

// Writes the 404 template of the minutiae of a valid 9052 template, in the template's
// record order (ascending 360 - direction), directions restored. False, with the list
// left alone, when the block is not a valid template (an empty one gives an empty list).
bool MinutiaListOfTemplate(std::span<const uint8_t, kTemplate9052Size> block,
                           std::span<uint8_t, kTemplate404Size> list);

}  // namespace kestrix
