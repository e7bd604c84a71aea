// The operations on a Context that serve the runtime itself. They are not part of the
// class a host program sees (lxra101/context.h), so a host cannot name what it could
// not link.
#pragma once

#include "image/byte_code.h"
#include "lxra101/context.h"

class LXError;

namespace lxra {

long GetNumContexts(const Context& context);
long GetNumNames(const Context& context);
long GetContextKind(const Context& context, long ctx);

// Byte code: the loaded instructions followed by those appended for one parse.
const char* GetByteCode(const Context& context);
long GetByteCodeLength(const Context& context);
ByteCodeView ByteCodeOf(const Context& context);
// Appends n bytes and returns their offset; 0 (1250 posted) when storage cannot grow.
long AppendByteCode(Context& context, const char* bytes, long n);
// Cuts the byte code back to length bytes (never lengthens it).
void SetByteCodeLength(Context& context, long length);

// The header's start symbol, or the first symbol of the grammar's last nested grammar
// (or of context 1); 0 when there is none.
long GetDefaultStartSymbol(const Context& context);

// Qualified lookup from scope, as Resolve does, for a reference made inside the
// production of referencingContext: where a context has two or more parent paths, only
// a path whose target is related to referencingContext's parent P is followed (equal to
// P, an ancestor or descendant of it, or related to a target of P's own parent paths).
long ResolveReference(const Context& context, long scope, const long* ids, long n, long referencingContext);

// Reads an image held in memory whose size is known; every count is checked against
// that size. No marker is required.
int ReadImage(Context& context, const char* data, long size);

// Posts code to the context's error manager; null when it has none.
LXError* PostError(const Context& context, long code);

}  // namespace lxra
