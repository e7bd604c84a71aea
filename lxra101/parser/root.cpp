// The root of every parse (ParseRoot): leading spaces, the start symbol, trailing spaces
// and, when the input must end after the start symbol, the end-of-input check. A failure
// of either is recorded as the parse's error and the root still succeeds (with 0), so that
// the parse ends normally with what it has.

#include "lxra101/grammar_context.h"
#include "parser/error_codes.h"
#include "parser/parse_engine.h"
#include "tree/tree_store.h"

namespace lxra {

namespace {

enum RootPhase : int32_t {
    kLeadingSpaces = 0,
    kStartSymbol = 1,
    kTrailingSpaces = 2,
    kEndOfInputCheck = 3,
    kDone = 4,
};

// The given value of the root's space children tells leading from trailing spaces.
constexpr long kLeading = 0;
constexpr long kTrailing = 1;

}  // namespace

void ParseEngine::RunRoot(Frame& f)
{
    if (f.phase == kLeadingSpaces) {
        f.len = 0;
        // The root's own node; while the start symbol runs, its node (savedTree) stands in.
        f.savedIndex = f.node;
        f.savedTree = 0;
        f.phase = kStartSymbol;
        if (SkipSpaces(f, ChildRole::kSpaceAfterItem, kLeading)) {
            return;
        }
    } else {
        const long r = childResult_;
        const long reached = static_cast<long>(LastChild().pos) - f.pos + r;
        switch (LastChild().role) {
            case ChildRole::kStartSymbol:
                // The start symbol's node covers what it matched; the root's covers it all.
                if (f.savedTree != 0) {
                    store_->SetLength(f.savedTree, r >= 0 ? r : 0);
                }
                f.node = f.savedIndex;
                if (r < 0) {
                    // Backtracking from a failed end-of-input check may take the start symbol
                    // up again until it fails: it still matched, the input went on.
                    errors_.RecordParseFailure(f.index != 0);
                    Succeed(f, 0);
                    return;
                }
                f.index = 1;  // the start symbol matched
                f.len = static_cast<int32_t>(reached);
                f.phase = kTrailingSpaces;
                break;
            case ChildRole::kEndOfInput:
                if (r < 0) {
                    errors_.RecordParseFailure(true);
                    Succeed(f, 0);
                    return;
                }
                Succeed(f, reached);
                return;
            default:  // spaces; when the space symbol fails there are none
                if (r >= 0) {
                    f.len = static_cast<int32_t>(reached);
                }
                f.phase = LastChild().given == kLeading ? kStartSymbol : kEndOfInputCheck;
                break;
        }
    }
    const long at = static_cast<long>(f.pos) + f.len;
    switch (f.phase) {
        case kStartSymbol: {
            const long production = context_->GetValue(startSymbol_);
            if (production == 0) {
                Abort(kErrorUnresolvedSymbol, startSymbol_);
                return;
            }
            if (buildTree_ && f.node != 0) {
                // The start symbol's node, under the root's own: its content hangs below it.
                f.savedTree = static_cast<int32_t>(store_->AddNode(f.node, kContextNode, startSymbol_, at, 0));
                f.node = f.savedTree;
            }
            f.symbol = static_cast<int32_t>(startSymbol_);
            f.phase = kTrailingSpaces;
            Enter(production, at, ChildRole::kStartSymbol);
            return;
        }
        case kTrailingSpaces:
            f.phase = kEndOfInputCheck;
            if (SkipSpaces(f, ChildRole::kSpaceAfterItem, kTrailing)) {
                return;
            }
            [[fallthrough]];
        case kEndOfInputCheck:
            if ((flags_ & 1) == 0) {
                Succeed(f, f.len);
                return;
            }
            f.phase = kDone;
            Enter(reserved_.endOfInput, static_cast<long>(f.pos) + f.len, ChildRole::kEndOfInput);
            return;
        default:
            Succeed(f, f.len);
            return;
    }
}

}  // namespace lxra
