#include "context/reserved_instructions.h"

#include <cstdint>

#include "base/bytes/byte_order.h"
#include "context/context_internal.h"
#include "context/context_state.h"
#include "image/byte_code.h"

namespace lxra {

namespace {

constexpr long kAppendedSize = 16;

// The production of a reserved name defined in the grammar; 0 when it has none.
long DefinedProduction(const Context& context, const char* name)
{
    const long symbol = context.Resolve(0, name);
    return symbol != 0 ? context.GetValue(symbol) : 0;
}

// Appends a 16-byte instruction (opcode, first operand, zeros); 0 when storage cannot grow.
long AppendInstruction(Context& context, Op op, int32_t operand)
{
    char bytes[kAppendedSize] = {};
    kit::unchecked::StoreLe<int32_t>(bytes, static_cast<int32_t>(op));
    kit::unchecked::StoreLe<int32_t>(bytes + 4, operand);
    return AppendByteCode(context, bytes, kAppendedSize);
}

}  // namespace

bool PrepareReservedInstructions(Context& context, ReservedInstructions& reserved)
{
    AppendedReserved& appended = context.GetState().appended;
    struct Reserved {
        const char* name;
        long* found;
        long* kept;
        Op op;
        int32_t operand;
    };
    const Reserved table[] = {
        {"<START>", &reserved.root, &appended.root, Op::ParseRoot, 0},
        {"<EOF>", &reserved.endOfInput, &appended.endOfInput, Op::Variable, kVariableEndOfInput},
        {"<ERROR>", &reserved.error, &appended.error, Op::ErrorMark, 0},
        {"<SYNCHRONIZING>", &reserved.synchronizing, &appended.synchronizing, Op::Resynchronize, 0},
    };
    for (const Reserved& entry : table) {
        *entry.found = DefinedProduction(context, entry.name);
        if (*entry.found != 0) {
            continue;
        }
        if (*entry.kept == 0) {
            const long offset = AppendInstruction(context, entry.op, entry.operand);
            if (offset == 0) {
                return false;
            }
            if (appended.from == 0) {
                appended.from = offset;
            }
            *entry.kept = offset;
        }
        *entry.found = *entry.kept;
    }
    reserved.termList = DefinedProduction(context, "<TERMLIST>");
    return true;
}

long WrittenByteCodeLength(const Context& context)
{
    const Context::State& s = context.GetState();
    const AppendedReserved& a = s.appended;
    if (a.from == 0) {
        return s.codeLength;
    }
    long end = a.from;
    for (const long offset : {a.root, a.endOfInput, a.error, a.synchronizing}) {
        if (offset != 0 && offset + kAppendedSize > end) {
            end = offset + kAppendedSize;
        }
    }
    // Only a tail made of the appended instructions alone is left out.
    return end == s.codeLength ? a.from : s.codeLength;
}

}  // namespace lxra
