// The symbols that SymbolRef instructions stand for, resolved once per parse: every
// SymbolRef reachable through the structure of a context's production (items,
// alternatives, repeated items and separators, bodies and targets) with the context it
// resolves to from the start symbol's scope, sorted by instruction and searched by binary
// search. At most 4096 entries; a reference beyond them is resolved when it is entered.
#pragma once

#include <cstdint>
#include <vector>

#include "lxra101/context.h"

namespace lxra {

class ReferenceCache {
public:
    static constexpr size_t kMaxEntries = 4096;

    // Replaces the table with the references of contexts 2 and on. False when memory runs out.
    bool Build(const Context& context, long startScope);
    // The context a SymbolRef resolves to (0 when it resolves to none); false when the
    // instruction is not in the table.
    bool Find(long instruction, long& symbol) const;
    size_t Size() const { return entries_.size(); }
    void Clear() { entries_.clear(); }

private:
    struct Entry {
        int32_t instruction;
        int32_t symbol;
    };
    std::vector<Entry> entries_;
};

// Resolves the qualified name of the SymbolRef at instruction from scope, for a reference
// inside the production of referencingContext (0: none known); 0 when it does not resolve.
long ResolveSymbolRef(const Context& context, long instruction, long scope, long referencingContext);

}  // namespace lxra
