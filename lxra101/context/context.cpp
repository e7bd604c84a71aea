/*
 * Keeps the state a grammar is built in: interned names, a table of contexts, the parent records
 * that hold extra name paths for a context, and a byte-code buffer. ResetContext prepares the
 * tables. After it, name 0 is "<NULL>", context 0 is an empty entry, record ids start at 1 and
 * code offset 0 is reserved, so 0 can mean "none" or "failed" in every return value. Contexts must
 * be created parent first, and CreateContext drops the parent-sorted index until SortContexts
 * rebuilds it. Failures are posted through the error manager when one is set. The free functions
 * in lxra read and extend the same state.
 */
#include "lxra101/context.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "context/context_internal.h"
#include "context/context_search.h"
#include "context/context_state.h"
#include "lxra101/lx_error.h"

namespace {

// Error codes posted through PostError. 1001 is used for any context or name id that is out of
// range.
constexpr long kErrorTooManyContexts = 1253;
constexpr long kErrorPathTooLong = 1254;
constexpr long kErrorTooManyPaths = 1255;
constexpr long kErrorTooManyParentRecords = 1263;
constexpr long kErrorInternal = 1001;
constexpr long kErrorMemory = 1250;

// Accepts any index into the name table, including 0 ("<NULL>" after ResetContext), and rejects
// negative ids.
bool IsNameId(const Context::State& state, long id)
{
    return id >= 0 && static_cast<size_t>(id) < state.names.size();
}

}  // namespace

using lxra::IsContext;

// Allocates the byte-code buffer at its initial size. The name and context tables are only
// prepared by ResetContext, which must run before contexts or names are used.
Context::Context() : state_(std::make_unique<State>())
{
    state_->code.resize(lxra::kInitialByteCodeStorage);
}

Context::~Context() = default;

// Rebuilds the reserved slots that the rest of the class relies on. Name 0 is "<NULL>", context 0
// is an empty entry and the count is 1, so the first CreateContext returns 1. nextRecord is 1
// because parentRecord 0 means "no record". Byte 0 of the code is zeroed, so that appended code
// never starts at offset 0.
void Context::ResetContext()
{
    State& s = *state_;
    s.contextCount = 0;
    s.records = {};
    s.nextRecord = 1;
    s.sortedIndex.clear();
    s.appended = lxra::AppendedReserved{};
    s.names.clear();
    // If the allocation throws, the name table stays empty and the reset goes on. Name id 0 then
    // fails IsNameId until a name is added.
    try {
        s.names.emplace_back("<NULL>");
    } catch (const std::bad_alloc&) {
        lxra::PostError(*this, kErrorMemory);
    }
    s.contexts[0] = lxra::ContextEntry{};
    s.contextCount = 1;
    // The buffer can only be empty here if it was shrunk elsewhere. If 1 byte cannot be allocated,
    // the length stays 0, and AppendByteCode writes byte 0 itself when it first succeeds.
    if (s.code.empty() && CheckByteCodesAllocation(1) == 0) {
        s.codeLength = 0;
        return;
    }
    s.code[0] = 0;
    s.codeLength = 1;
}

// Adds a context after the last one and returns its index, or 0 on any failure; 0 is the reserved
// entry and never a created context. The parent must already exist and both ids must be name ids,
// because kind is a name too. The new entry starts with value 0 and no parent record. For example,
// right after a reset, CreateContext(n, 0, k) returns 1 and the count becomes 2.
long Context::CreateContext(long nameId, long parent, long kind)
{
    State& s = *state_;
    if (s.contextCount >= lxra::kMaxContexts) {
        lxra::PostError(*this, kErrorTooManyContexts);
        return 0;
    }
    // A parent created later would let parent chains loop.
    if (!IsContext(s, parent) || !IsNameId(s, nameId) || !IsNameId(s, kind)) {
        lxra::PostError(*this, kErrorInternal);
        return 0;
    }
    const long ctx = s.contextCount++;
    s.contexts[static_cast<size_t>(ctx)] = lxra::ContextEntry{
        static_cast<int32_t>(nameId), static_cast<int32_t>(parent), static_cast<int32_t>(kind), 0, 0};
    // The index no longer covers every context; searches scan the table until the next sort.
    s.sortedIndex.clear();
    return ctx;
}

// Values outside 0..INT32_MAX, and unknown contexts, are ignored without an error being posted.
void Context::SetValue(long ctx, long value)
{
    if (IsContext(*state_, ctx) && value >= 0 && value <= std::numeric_limits<int32_t>::max()) {
        state_->contexts[static_cast<size_t>(ctx)].value = static_cast<int32_t>(value);
    }
}

// Returns 0 for an unknown context, which cannot be told apart from a stored value of 0.
long Context::GetValue(long ctx) const
{
    return IsContext(*state_, ctx) ? state_->contexts[static_cast<size_t>(ctx)].value : 0;
}

// Adds one more path of name ids to the context's parent record, creating the record on the first
// call. A bad context, a null path or n <= 0 is ignored silently. Every other check posts an error
// and happens before anything is written, so a refused call leaves the entry and record counter as
// they were.
void Context::SetParentContext(long ctx, long* path, long n)
{
    State& s = *state_;
    if (!IsContext(s, ctx) || path == nullptr || n <= 0) {
        return;
    }
    if (n > lxra::kMaxPathLength) {
        lxra::PostError(*this, kErrorPathTooLong);
        return;
    }
    if (!std::all_of(path, path + n, [&](long id) { return IsNameId(s, id); })) {
        lxra::PostError(*this, kErrorInternal);
        return;
    }
    lxra::ContextEntry& entry = s.contexts[static_cast<size_t>(ctx)];
    // The record is full once it holds kMaxParentPaths paths; a further path is refused with 1255.
    if (entry.parentRecord != 0 &&
        s.records[static_cast<size_t>(entry.parentRecord)].pathCount >= lxra::kMaxParentPaths) {
        lxra::PostError(*this, kErrorTooManyPaths);
        return;
    }
    if (entry.parentRecord == 0) {
        // Record ids run from 1 to kMaxParentRecords, handed out in order and never reused until
        // ResetContext.
        if (s.nextRecord > lxra::kMaxParentRecords) {
            lxra::PostError(*this, kErrorTooManyParentRecords);
            return;
        }
        entry.parentRecord = static_cast<int32_t>(s.nextRecord++);
        // A record newly handed out starts with no paths.
        s.records[static_cast<size_t>(entry.parentRecord)] = lxra::ParentRecord{};
    }
    lxra::ParentRecord& record = s.records[static_cast<size_t>(entry.parentRecord)];
    // The new path takes slot pathCount, and the count grows by one.
    lxra::ParentPath& added = record.paths[static_cast<size_t>(record.pathCount++)];
    added.length = static_cast<int32_t>(n);
    for (long i = 0; i < n; ++i) {
        added.ids[static_cast<size_t>(i)] = static_cast<int32_t>(path[i]);
    }
}

// The pointer refers into the name table. A later GetNameID that adds a name, or a ResetContext,
// can move or free it, so callers should copy the text if they keep it.
const char* Context::GetName(long id) const
{
    return IsNameId(*state_, id) ? state_->names[static_cast<size_t>(id)].c_str() : nullptr;
}

// Returns 0 for a null name; GetNameID treats a 0 result as "not yet interned".
long Context::LookupName(const char* name) const
{
    return name != nullptr ? lxra::FindName(*state_, name) : 0;
}

// Interns a name. A name already present returns its existing id, and a new one is appended and
// gets the last index. After a reset, the first new name gets 1. A null name or a failed
// allocation returns 0.
long Context::GetNameID(const char* name)
{
    if (name == nullptr) {
        return 0;
    }
    if (const long id = LookupName(name); id != 0) {
        return id;
    }
    try {
        state_->names.emplace_back(name);
    } catch (const std::bad_alloc&) {
        lxra::PostError(*this, kErrorMemory);
        return 0;
    }
    return static_cast<long>(state_->names.size()) - 1;
}

long Context::GetContextNameID(long ctx) const
{
    return IsContext(*state_, ctx) ? state_->contexts[static_cast<size_t>(ctx)].nameId : 0;
}

// Null for an unknown context or a context whose name id is not in the table.
const char* Context::GetContextName(long ctx) const
{
    return IsContext(*state_, ctx) ? GetName(GetContextNameID(ctx)) : nullptr;
}

long Context::FindSuperContext(long ctx) const
{
    return lxra::ParentOf(*state_, ctx);
}

int Context::IsAncestor(long a, long b) const
{
    return lxra::IsAncestorOf(*state_, a, b) ? 1 : 0;
}

// The search's work counter is local and its final value is dropped.
long Context::FindSubcontext(long parent, long nameId) const
{
    long work = 0;
    return lxra::FindChild(*state_, parent, nameId, work);
}

// An unknown starting context gives 0 without a search. Otherwise the search runs with the largest
// long as its work limit, so it is not cut short.
long Context::FindSubcontextRecursive(long ctx, long nameId) const
{
    if (!IsContext(*state_, ctx)) {
        return 0;
    }
    long work = 0;
    return lxra::FindChildRecursive(*state_, ctx, nameId, work, std::numeric_limits<long>::max());
}

// Builds an index of every context ordered by parent id. The sort is stable, so siblings stay in
// creation order. It must be called again after contexts are added, since CreateContext clears the
// index. If the allocation fails, the index stays empty.
void Context::SortContexts()
{
    State& s = *state_;
    s.sortedIndex.clear();
    try {
        s.sortedIndex.resize(static_cast<size_t>(s.contextCount));
    } catch (const std::bad_alloc&) {
        return;  // searches scan the table instead
    }
    for (long i = 0; i < s.contextCount; ++i) {
        s.sortedIndex[static_cast<size_t>(i)] = static_cast<int32_t>(i);
    }
    std::stable_sort(s.sortedIndex.begin(), s.sortedIndex.end(),
                     [&](int32_t a, int32_t b) { return s.contexts[a].parent < s.contexts[b].parent; });
}

// n is the total number of bytes needed, not the number to add; AppendByteCode passes start + n.
// Returns the buffer size after growing, or 0 with 1250 posted when the size cannot be computed or
// allocated. The buffer is only resized when the size changes.
long Context::CheckByteCodesAllocation(long n)
{
    std::vector<char>& code = state_->code;
    const long size = lxra::GrownByteCodeStorage(static_cast<long>(code.size()), n);
    if (size == 0) {
        lxra::PostError(*this, kErrorMemory);
        return 0;
    }
    if (size != static_cast<long>(code.size())) {
        try {
            code.resize(static_cast<size_t>(size));
        } catch (const std::bad_alloc&) {
            lxra::PostError(*this, kErrorMemory);
            return 0;
        }
    }
    return size;
}

// The manager is kept by pointer. Nullptr switches off error posting.
void Context::SetErrorManager(LXErrorManager* manager)
{
    errorManager_ = manager;
}

LXErrorManager* Context::GetErrorManager() const
{
    return errorManager_;
}

namespace lxra {

// With no manager set, the error is dropped and nullptr is returned, so callers cannot rely on an
// error object.
LXError* PostError(const Context& context, long code)
{
    LXErrorManager* errors = context.GetErrorManager();
    return errors != nullptr ? errors->ThrowError(code) : nullptr;
}

long GetNumContexts(const Context& context)
{
    return context.GetState().contextCount;
}

long GetNumNames(const Context& context)
{
    return static_cast<long>(context.GetState().names.size());
}

long GetContextKind(const Context& context, long ctx)
{
    const Context::State& s = context.GetState();
    return IsContext(s, ctx) ? s.contexts[static_cast<size_t>(ctx)].kind : 0;
}

const char* GetByteCode(const Context& context)
{
    return context.GetState().code.data();
}

long GetByteCodeLength(const Context& context)
{
    return context.GetState().codeLength;
}

ByteCodeView ByteCodeOf(const Context& context)
{
    return ByteCodeView(GetByteCode(context), GetByteCodeLength(context));
}

// Appends bytes after the current code and returns the offset where they start, or 0 on failure.
// With codeLength 5 and n 3, the buffer must hold 8 bytes, the copy fills 5..7 and 5 is returned.
// With codeLength 0, the start becomes 1 and byte 0 is zeroed. n = 0 returns the start and copies
// nothing.
long AppendByteCode(Context& context, const char* bytes, long n)
{
    Context::State& s = context.GetState();
    if (bytes == nullptr || n < 0) {
        return 0;
    }
    // Offset 0 means "none": it is never handed out for appended bytes.
    const long start = std::max(s.codeLength, 1L);
    if (context.CheckByteCodesAllocation(start + n) == 0) {
        return 0;
    }
    if (s.codeLength == 0) {
        s.code[0] = 0;
    }
    std::memcpy(s.code.data() + start, bytes, static_cast<size_t>(n));
    s.codeLength = start + n;
    return start;
}

// Only shortens the code; a negative length or one not below the current length is ignored. Any
// recorded offset of appended reserved code that now lies past the end is reset to 0.
void SetByteCodeLength(Context& context, long length)
{
    Context::State& s = context.GetState();
    if (length >= 0 && length < s.codeLength) {
        s.codeLength = length;
        // Appended reserved instructions cut off are appended again when next needed.
        for (long* offset : {&s.appended.root, &s.appended.endOfInput, &s.appended.error, &s.appended.synchronizing}) {
            if (*offset >= length) {
                *offset = 0;
            }
        }
        if (s.appended.from >= length) {
            s.appended.from = 0;
        }
    }
}

// Uses the header's start symbol when it names an existing context. Otherwise it takes the grammar
// context under context 1 that was created last, or context 1 itself when there is none. It
// returns the first symbol context created under that grammar. For example, if grammars 2 and 5
// both sit under 1, grammar 5 is chosen. It returns 0 when no context is of kind "symbol" there,
// or when the kind names are not interned.
long GetDefaultStartSymbol(const Context& context)
{
    const Context::State& s = context.GetState();
    if (s.header.startSymbol != 0 && IsContext(s, s.header.startSymbol)) {
        return s.header.startSymbol;
    }
    const long grammarKind = FindName(s, "grammar");
    const long symbolKind = FindName(s, "symbol");
    long grammar = 1;
    for (long ctx = s.contextCount - 1; grammarKind != 0 && ctx >= 2; --ctx) {
        const ContextEntry& entry = s.contexts[static_cast<size_t>(ctx)];
        if (entry.parent == 1 && entry.kind == grammarKind) {
            grammar = ctx;
            break;
        }
    }
    for (long ctx = 1; symbolKind != 0 && ctx < s.contextCount; ++ctx) {
        const ContextEntry& entry = s.contexts[static_cast<size_t>(ctx)];
        if (entry.parent == grammar && entry.kind == symbolKind) {
            return ctx;
        }
    }
    return 0;
}

}  // namespace lxra
