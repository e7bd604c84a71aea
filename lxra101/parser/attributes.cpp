// Instructions that set how their body is parsed: SymbolAttrs (and external symbols,
// matched by the host's handler), SetSpaces, SetToken, LengthConstraint and
// ComputedLength. What they set is applied when they are entered (entering.cpp,
// settings.cpp); here their body runs and its result comes back.

#include "lxra101/grammar_context.h"
#include "lxra101/lx_input_stream.h"
#include "parser/error_codes.h"
#include "parser/parse_engine.h"
#include "tree/tree_store.h"

namespace lxra {

void ParseEngine::RunSymbolAttrs(Frame& f)
{
    const long flags = EffectiveAttributes(f.instr);
    if (f.phase != 0) {
        if (childResult_ < 0) {
            Fail();
            return;
        }
        // A terminal's node keeps no children, unless that would take the error node being
        // filled in.
        if ((flags & kAttrTerminal) != 0) {
            const long errorNode = errors_.CurrentErrorNode();
            if (errorNode == 0 || errorNode < f.treeMark) {
                CutTree(f.treeMark);
            }
        }
        Succeed(f, childResult_);
        return;
    }
    if ((flags & kAttrExternal) == 0) {
        EnterBody(f, 8);
        return;
    }
    const long symbol = f.parent >= 0 ? frames_[f.parent].symbol : 0;
    if (symbol == 0) {
        Abort(kErrorUnresolvedSymbol);
        return;
    }
    LXExternalSymbolHandler* handler = nullptr;
    for (const GrammarContext::ExternalSymbolRegistration& registration : context_->ExternalSymbols()) {
        if (registration.symbol == symbol || registration.symbol == 0) {
            handler = registration.handler;
            break;
        }
    }
    if (handler == nullptr) {
        Abort(kErrorExternalNotRegistered, symbol);
        return;
    }
    LXInputStream* stream = input_.Stream();
    if (f.pos < input_.Length()) {
        stream->Seek(f.pos);  // a stream cannot stand at its end; the handler sees maxLen 0 there
    }
    const long result =
        handler->MatchSymbol(symbol, stream, f.maxLen, s_.on[kMatchCase] ? 1 : 0, Spaces().Chars(), &callback_);
    if (result < -1) {
        Abort(kErrorParseAborted, symbol);
    } else if (result >= 0) {
        Succeed(f, result);  // longer than maxLen, it fails with the common checks
    } else {
        Fail();
    }
}

void ParseEngine::RunSetSpacesOrToken(Frame& f)
{
    if (f.phase == 0) {
        EnterBody(f, 4);
        return;
    }
    PassOn(f);
}

void ParseEngine::RunLength(Frame& f)
{
    const bool computed = f.op == static_cast<int32_t>(Op::ComputedLength);
    if (f.phase == 0) {
        EnterBody(f, 12);
        return;
    }
    if (childResult_ < 0) {
        Fail();
        return;
    }
    long minimum = code_.Word(f.instr + 4);
    if (computed) {
        bool obtained = false;
        minimum = ComputedLimit(code_.Word(f.instr + 4), obtained);
        if (!obtained || minimum == -1) {
            minimum = 0;
        }
    }
    if (childResult_ < minimum) {
        Fail();
    } else {
        Succeed(f, childResult_);
    }
}

}  // namespace lxra
