#include "parser/reference_cache.h"

#include <algorithm>
#include <new>

#include "context/context_internal.h"
#include "image/byte_code.h"

namespace lxra {

namespace {

// Qualified names longer than this do not resolve (Context::Resolve splits a dotted
// name into at most as many parts).
constexpr long kMaxNameParts = 128;

// The instructions a production reaches through its structure, each once; SymbolRefs are
// handed to visit. No recursion: the byte code may hold cycles.
template <typename Visit>
bool WalkStructure(const ByteCodeView& code, long production, std::vector<bool>& seen, std::vector<long>& pending,
                   Visit&& visit)
{
    pending.clear();
    pending.push_back(production);
    while (!pending.empty()) {
        const long at = pending.back();
        pending.pop_back();
        if (!code.IsInstruction(at) || seen[static_cast<size_t>(at)]) {
            continue;
        }
        seen[static_cast<size_t>(at)] = true;
        const auto word = [&](long offset) { return static_cast<long>(code.Word(at + offset)); };
        const auto list = [&] {
            for (long i = 0, n = word(4); i < n && code.Holds(at + 8 + 4 * i, 4); ++i) {
                pending.push_back(word(8 + 4 * i));
            }
        };
        switch (static_cast<Op>(code.Word(at))) {
            case Op::SymbolRef:
                if (!visit(at)) {
                    return false;
                }
                break;
            case Op::Conjunction:
            case Op::Disjunction:
                list();
                break;
            case Op::Repeat:
                pending.push_back(word(12));
                pending.push_back(word(16));
                break;
            case Op::SkipTo:
            case Op::NotChar:
            case Op::Constraint:
            case Op::NotTerm:
            case Op::ErrorMark:
                pending.push_back(word(4));
                break;
            case Op::LengthConstraint:
            case Op::ComputedLength:
                pending.push_back(word(12));
                break;
            case Op::SymbolAttrs:
            case Op::ProductionCheck:
                pending.push_back(word(8));
                break;
            case Op::SetSpaces:
                pending.push_back(word(4));
                if (word(8) == kSpaceSymbolCount) {
                    pending.push_back(word(12));
                }
                break;
            case Op::SetToken:
                pending.push_back(word(4));
                if (word(8) != kNoTokenSymbol) {
                    pending.push_back(word(8));
                }
                break;
            default:
                break;
        }
    }
    return true;
}

}  // namespace

long ResolveSymbolRef(const Context& context, long instruction, long scope, long referencingContext)
{
    const ByteCodeView code = ByteCodeOf(context);
    const long count = code.Word(instruction + 4);
    if (count <= 0 || count > kMaxNameParts || !code.Holds(instruction + 8, 4 * count)) {
        return 0;
    }
    long ids[kMaxNameParts];
    for (long i = 0; i < count; ++i) {
        ids[i] = code.Word(instruction + 8 + 4 * i);
    }
    return referencingContext > 0 ? ResolveReference(context, scope, ids, count, referencingContext)
                                  : context.Resolve(scope, ids, count);
}

bool ReferenceCache::Build(const Context& context, long startScope)
{
    entries_.clear();
    const ByteCodeView code = ByteCodeOf(context);
    try {
        std::vector<bool> seen(static_cast<size_t>(code.Length()), false);
        std::vector<long> pending;
        const long contexts = GetNumContexts(context);
        for (long ctx = 2; ctx < contexts && entries_.size() < kMaxEntries; ++ctx) {
            WalkStructure(code, context.GetValue(ctx), seen, pending, [&](long at) {
                entries_.push_back(Entry{static_cast<int32_t>(at),
                                         static_cast<int32_t>(ResolveSymbolRef(context, at, startScope, ctx))});
                return entries_.size() < kMaxEntries;
            });
        }
        std::sort(entries_.begin(), entries_.end(),
                  [](const Entry& a, const Entry& b) { return a.instruction < b.instruction; });
    } catch (const std::bad_alloc&) {
        entries_.clear();
        return false;
    }
    return true;
}

bool ReferenceCache::Find(long instruction, long& symbol) const
{
    // Binary search; every SymbolRef a parse enters comes here.
    const Entry* first = entries_.data();
    size_t count = entries_.size();
    while (count > 0) {
        const size_t half = count / 2;
        if (first[half].instruction < instruction) {
            first += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    if (first == entries_.data() + entries_.size() || first->instruction != instruction) {
        return false;
    }
    symbol = first->symbol;
    return true;
}

}  // namespace lxra
