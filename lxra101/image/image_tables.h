// The tables a grammar image holds, as they are kept in memory: header, contexts, names,
// parent records and byte code. A Context keeps its namespace in exactly these tables
// (context/context_state.h), so an image is read into them and written from them.
#pragma once

#include <array>
#include <deque>
#include <string>
#include <vector>

#include "image/grammar_layout.h"

namespace lxra {

struct ImageTables {
    GrammarHeader header;

    std::array<ContextEntry, kMaxContexts> contexts{};
    long contextCount = 0;

    // Name id = index. A deque keeps every name where it is as names are added, so the
    // texts GetName hands out stay valid.
    std::deque<std::string> names;

    // Index 0 is never used; nextRecord is the next one to hand out.
    std::array<ParentRecord, kMaxParentRecords + 1> records{};
    long nextRecord = 1;

    // Storage (its size is the allocated size) and the length in use.
    std::vector<char> code;
    long codeLength = 0;
};

}  // namespace lxra
