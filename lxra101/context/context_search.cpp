// Searches over a context table: names, children, ancestors.

#include "context/context_search.h"

#include <algorithm>
#include <cstdint>

#include "core/ascii_case.h"

namespace lxra {

namespace {

// Children of parent in index order: the run of the sorted index that has that parent,
// or, without the index, a scan of the table. Context 0, its own parent, is left out.
template <typename Visit>
long ForEachChild(const Context::State& state, long parent, long& work, Visit visit)
{
    if (!state.sortedIndex.empty()) {
        auto first = std::lower_bound(state.sortedIndex.begin(), state.sortedIndex.end(), parent,
                                      [&](int32_t ctx, long p) { return state.contexts[ctx].parent < p; });
        for (auto it = first; it != state.sortedIndex.end() && state.contexts[*it].parent == parent; ++it) {
            ++work;
            if (*it != 0) {
                if (const long found = visit(static_cast<long>(*it)); found != 0) {
                    return found;
                }
            }
        }
        return 0;
    }
    for (long ctx = 1; ctx < state.contextCount; ++ctx) {
        ++work;
        if (state.contexts[static_cast<size_t>(ctx)].parent == parent) {
            if (const long found = visit(ctx); found != 0) {
                return found;
            }
        }
    }
    return 0;
}

}  // namespace

long FindName(const Context::State& state, std::string_view name)
{
    for (size_t id = 1; id < state.names.size(); ++id) {
        if (SameTextIgnoringCase(state.names[id], name)) {
            return static_cast<long>(id);
        }
    }
    return 0;
}

long FindChild(const Context::State& state, long parent, long nameId, long& work)
{
    return ForEachChild(state, parent, work,
                        [&](long ctx) { return state.contexts[static_cast<size_t>(ctx)].nameId == nameId ? ctx : 0; });
}

long FindChildRecursive(const Context::State& state, long ctx, long nameId, long& work, long workLimit)
{
    if (work > workLimit) {
        return 0;
    }
    if (const long found = FindChild(state, ctx, nameId, work); found != 0) {
        return found;
    }
    return ForEachChild(state, ctx, work, [&](long child) {
        return child != ctx ? FindChildRecursive(state, child, nameId, work, workLimit) : 0;
    });
}

bool IsAncestorOf(const Context::State& state, long a, long b)
{
    if (!IsContext(state, b)) {
        return a == 0;
    }
    for (long ctx = b; ctx != 0;) {
        ctx = ParentOf(state, ctx);
        if (ctx == a) {
            return true;
        }
    }
    return a == 0;
}

}  // namespace lxra
