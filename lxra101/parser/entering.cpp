// Entering a frame: the parent's limits handed down, the settings an instruction makes on
// entry, the frame's tree node and the "entered" event.

#include <algorithm>

#include "lxra101/grammar_context.h"
#include "parser/error_codes.h"
#include "parser/parse_engine.h"
#include "tree/tree_store.h"

namespace lxra {

namespace {

// Whether entering the instruction makes a tree node.
bool MakesNode(Op op, const ByteCodeView& code, long instruction, bool showLiterals, bool showRepeaters)
{
    switch (op) {
        case Op::SymbolRef:
            return code.Word(instruction + 4) == 1;  // a single name, not a dotted one
        case Op::Repeat:
            return showRepeaters;
        case Op::Literal:
        case Op::StringList:
            return showLiterals;
        case Op::SkipTo:
        case Op::CharRange:
        case Op::NotChar:
        case Op::ParseRoot:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool ParseEngine::Enter(long instruction, long pos, ChildRole role, long given, long givenLen, long givenAux)
{
    const long parent = current_;
    Frame* pushed = frames_.Push();
    if (pushed == nullptr) {
        Abort(kErrorStackExhausted);
        return false;
    }
    Frame& f = *pushed;
    const long index = frames_.Count() - 1;
    const auto op = static_cast<Op>(code_.OpCodeAt(instruction));
    // Every field set one by one: this runs for every frame.
    f.instr = static_cast<int32_t>(instruction);
    f.op = static_cast<int32_t>(op);
    f.symbol = 0;
    f.phase = 0;
    f.pos = static_cast<int32_t>(pos);
    f.len = 0;
    f.node = 0;
    f.index = 0;
    f.savedLen = 0;
    f.savedTree = 0;
    f.savedIndex = 0;
    f.parent = static_cast<int32_t>(parent);
    f.flags = s_.on[kBacktracking] ? kFrameBacktracking : 0;
    f.given = static_cast<int32_t>(given);
    f.givenLen = static_cast<int32_t>(givenLen);
    f.givenAux = static_cast<int32_t>(givenAux);
    f.role = role;
    f.itemData = 0;
    current_ = index;
    status_ = kStatusContinue;

    if (ChangesSettings(op, instruction) && !EnterSettings(index, op, instruction)) {
        Abort(kErrorMemory);
        return false;
    }
    f.settings = static_cast<int32_t>(activeSnapshot_);
    f.snapshotTop = static_cast<int32_t>(snapshots_.size());
    // A hidden symbol leaves no node of its own: what it matches hangs under the node above.
    if (op == Op::SymbolAttrs && (code_.Word(instruction + 4) & kAttrHidden) != 0 && parent >= 0 &&
        frames_[parent].op == static_cast<int32_t>(Op::SymbolRef)) {
        CutTree(frames_[parent].treeMark);
        frames_[parent].node = 0;
    }

    long maxLen = input_.Length();
    if (parent >= 0) {
        maxLen = std::max(frames_[parent].maxLen - frames_[parent].len, 0);
    }
    if (op == Op::LengthConstraint) {
        const long maximum = code_.Word(instruction + 8);
        if (maximum != -1) {
            maxLen = std::clamp(maximum, 0L, maxLen);
        }
    } else if (op == Op::ComputedLength) {
        bool obtained = false;
        const long maximum = ComputedLimit(code_.Word(instruction + 8), obtained);
        if (obtained && maximum != -1) {
            maxLen = std::clamp(maximum, 0L, maxLen);
        }
    }
    f.maxLen = static_cast<int32_t>(maxLen);
    f.treeMark = static_cast<int32_t>(store_->Count());

    if (op == Op::SymbolRef) {
        f.symbol = static_cast<int32_t>(SymbolOfReference(instruction));
    }
    if (buildTree_ && MakesNode(op, code_, instruction, s_.on[kShowLiterals], s_.on[kShowRepeaters])) {
        f.node = static_cast<int32_t>(store_->AddNode(NearestNode(parent), instruction, f.symbol, pos, 0));
    }

    event_ = kEventEntered;
    eventSymbol_ = f.symbol;
    eventInstr_ = f.instr;
    if (hasEventListeners_) {
        NotifyEvent(kEventEntered, frames_[index]);
    }
    return !aborted_;
}

long ParseEngine::SymbolOfReference(long instruction)
{
    long symbol = 0;
    if (!references_.Find(instruction, symbol)) {
        symbol = ResolveSymbolRef(*context_, instruction, startScope_, 0);
    }
    return symbol;
}

}  // namespace lxra
