// Minutia lists for tests: the 404 template of some minutiae.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/minutia.h"
#include "core/template_layout.h"

namespace kestrix::testing {

// Count, then the packed entries; at most 100 are written.
std::array<uint8_t, kTemplate404Size> ListOf(const std::vector<Minutia>& minutiae);

}  // namespace kestrix::testing
