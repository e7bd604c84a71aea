// The instructions of the reserved names a parse relies on, looked up from context 0:
// "<START>" (the root of every parse), "<EOF>" (the end-of-input check), "<ERROR>" (the
// instruction of error nodes), "<SYNCHRONIZING>" (error recovery) and "<TERMLIST>"
// (computed term lists). For each of the first four a grammar does not define, a 16-byte
// instruction is appended to its byte code: a ParseRoot, a Variable 34, an ErrorMark and a
// Resynchronize. They are appended once, in that order, and kept with the grammar.
#pragma once

#include "lxra101/context.h"

namespace lxra {

struct ReservedInstructions {
    long root = 0;
    long endOfInput = 0;
    long error = 0;
    long synchronizing = 0;
    long termList = 0;  // 0 when the grammar has none: no term list is ever built
};

// Finds (and, when needed, appends) the reserved instructions. False, with 1250 posted,
// when the byte code cannot grow.
bool PrepareReservedInstructions(Context& context, ReservedInstructions& reserved);

// How much byte code a written image holds: the appended reserved instructions are left
// out when nothing was appended after them.
long WrittenByteCodeLength(const Context& context);

}  // namespace lxra
