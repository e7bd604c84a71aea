// What a Context holds: the tables of its grammar image and the sorted index.
#pragma once

#include <cstdint>
#include <vector>

#include "image/image_tables.h"
#include "lxra101/context.h"

namespace lxra {

// Instructions appended for the reserved names a grammar does not define (its root, end of
// input, error and synchronising instructions), at the first parse that needs them. They
// stay for the grammar's life, so that tree nodes made from them keep their labels and
// error nodes stay recognisable after the parse; 0 means not appended.
struct AppendedReserved {
    long from = 0;  // where the first of them begins
    long root = 0;
    long endOfInput = 0;
    long error = 0;
    long synchronizing = 0;
};

}  // namespace lxra

struct Context::State : lxra::ImageTables {
    // Context indexes ordered by parent, then index; empty when not sorted.
    std::vector<int32_t> sortedIndex;
    lxra::AppendedReserved appended;
};
