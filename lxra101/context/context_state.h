// What a Context holds: the tables of its grammar image and the sorted index.
#pragma once

#include <cstdint>
#include <vector>

#include "image/image_tables.h"
#include "lxra101/context.h"

struct Context::State : lxra::ImageTables {
    // Context indexes ordered by parent, then index; empty when not sorted.
    std::vector<int32_t> sortedIndex;
};
