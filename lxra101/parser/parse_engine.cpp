// The step loop and its common tail: what happens after every instruction ran.

#include "parser/parse_engine.h"

#include <algorithm>
#include <vector>

#include "lxra101/grammar_context.h"
#include "lxra101/parse_tree_imp.h"
#include "parser/error_codes.h"
#include "tree/tree_store.h"

namespace lxra {

namespace {

// What a handler leaves in the status register when it decided nothing: a fault of the
// engine, reported as an internal error rather than taken for a result.
constexpr long kStatusUndecided = -3;

}  // namespace

ParseEngine::ParseEngine(LexoraAPI* api) : api_(api), callback_(*this), errors_(*this) {}

ParseEngine::~ParseEngine()
{
    if (tree_ != nullptr) {
        delete static_cast<LXParseTree*>(tree_);
    }
}

// Inlined into Step: it runs once per step.
inline void ParseEngine::Execute(Frame& f)
{
    if ((f.flags & kFrameSettingsOnly) != 0) {
        PassOn(f);
        return;
    }
    switch (static_cast<Op>(f.op)) {
        case Op::SymbolRef:
            return RunSymbolRef(f);
        case Op::Conjunction:
            return RunConjunction(f);
        case Op::Disjunction:
            return RunDisjunction(f);
        case Op::Repeat:
            return RunRepeat(f);
        case Op::SkipTo:
            return RunSkipTo(f);
        case Op::Literal:
            return RunLiteral(f);
        case Op::Null:
            return Succeed(f, 0);
        case Op::CharRange:
            return RunCharRange(f);
        case Op::LengthConstraint:
        case Op::ComputedLength:
            return RunLength(f);
        case Op::SymbolAttrs:
            return RunSymbolAttrs(f);
        case Op::SetSpaces:
        case Op::SetToken:
            return RunSetSpacesOrToken(f);
        case Op::NotChar:
            return RunNotChar(f);
        case Op::NotTerm:
            return RunNotTerm(f);
        case Op::ParseRoot:
            return RunRoot(f);
        case Op::StringList:
            return RunStringList(f);
        case Op::SymbolFunction:
            return RunSymbolFunction(f);
        case Op::IsSymbol:
            return RunIsSymbol(f);
        case Op::Variable:
            return RunVariable(f);
        case Op::Constraint:
        case Op::Compare:
        case Op::ProductionCheck:
        case Op::ErrorMark:
        case Op::Resynchronize:
        case Op::TermList:
            return errors_.Execute(f);
    }
    Abort(kErrorInternal, 0, f.instr);  // an opcode outside the instruction set
}

long ParseEngine::Step()
{
    if (current_ < 0) {
        return status_;
    }
    ++stepCount_;
    markedCode_ = 0;
    childResult_ = status_;
    status_ = kStatusUndecided;
    Execute(frames_[current_]);
    if (status_ == kStatusUndecided) {
        Abort(kErrorInternal);
    }
    if (aborted_) {
        return status_;
    }
    if (status_ == kStatusContinue) {
        // During a resynchronisation, a frame just entered may be refused at once.
        if (errors_.RefusesEntered(frames_[current_])) {
            status_ = kStatusFailure;
            Complete();
        }
    } else {
        Complete();
    }
    if (context_->GetYieldListener() != nullptr && Yield()) {
        status_ = kStatusFailure;
        current_ = -1;
        aborted_ = true;
    }
    return current_ < 0 ? status_ : kStatusContinue;
}

void ParseEngine::PassOn(Frame& f)
{
    if (childResult_ >= 0) {
        Succeed(f, childResult_);
    } else {
        Fail();
    }
}

void ParseEngine::Abort(long code, long symbol, long instruction)
{
    errors_.RecordFatal(code, symbol, instruction);
    status_ = kStatusFailure;
    current_ = -1;
    aborted_ = true;
}

void ParseEngine::CutTree(long count)
{
    if (store_ == nullptr || count >= store_->Count()) {
        return;
    }
    store_->CutBack(count);
    errors_.TreeCutBack(count);
}

void ParseEngine::Complete()
{
    const long completed = current_;
    Frame& f = frames_[completed];
    if (status_ >= 0 && status_ > f.maxLen) {
        status_ = kStatusFailure;
    }
    if (status_ >= 0) {
        f.len = static_cast<int32_t>(status_);
        if (f.node != 0 && store_ != nullptr) {
            store_->SetLength(f.node, f.len);
            if (f.len > 0) {
                if (s_.on[kCollapse] && f.op != static_cast<int32_t>(Op::ParseRoot)) {
                    Collapse(f);
                }
            } else if (f.op != static_cast<int32_t>(Op::ParseRoot) &&
                       (completed == frames_.Count() - 1 || !s_.on[kBacktracking])) {
                // An empty match leaves no node, unless choice points inside it stay above
                // it: backtracking may yet make it match text, and its node is needed then.
                RemoveEmptyMatch(f);
                f.node = 0;
            }
        }
        event_ = kEventMatched;
        eventSymbol_ = f.symbol;
        eventInstr_ = f.instr;
        if (hasEventListeners_ && NotifyEvent(kEventMatched, f) == -1) {
            status_ = kStatusFailure;  // a listener vetoed the match
        } else if (f.len > 0) {
            NoteMatch(f);
        }
    }
    if (status_ < 0) {
        CutTree(f.treeMark);
        f.node = 0;
        NoteFailure(f);
        event_ = kEventFailed;
        eventSymbol_ = f.symbol;
        eventInstr_ = f.instr;
        if (hasEventListeners_) {
            NotifyEvent(kEventFailed, f);
        }
    }

    last_ = completed;
    const long candidate = errors_.ResyncCandidate();
    if (s_.on[kBacktracking] && (candidate < 0 || completed > candidate)) {
        if (status_ < 0) {
            Backtrack(completed);
        } else {
            current_ = f.parent;
            // A disjunction with alternatives left stays above its parent as a choice point.
            const bool choicePoint = f.op == static_cast<int32_t>(Op::Disjunction) &&
                                     (f.flags & kFrameBacktracking) != 0 && f.index + 1 < code_.Word(f.instr + 4);
            if (completed == frames_.Count() - 1 && !choicePoint) {
                DiscardFrames(completed);
            }
        }
    } else {
        // Without backtracking nothing above the completed frame can be taken up again.
        current_ = f.parent;
        DiscardFrames(completed);
    }
    UseCurrentSettings();
    if (hasEventListeners_) {
        NotifyEvent(kEventPopped, frames_[completed]);  // discarded, still intact
    }
}

void ParseEngine::Backtrack(long failed)
{
    const Frame& f = frames_[failed];
    const long parent = f.parent;
    const bool spaces = f.role == ChildRole::kSpaceAfterItem || f.role == ChildRole::kSpaceAfterSeparator;
    if (parent >= 0 && (frames_[parent].op == static_cast<int32_t>(Op::Repeat) || spaces)) {
        // A repeat finishes with what it has; a space symbol that finds nothing means no
        // spaces. Either way the parent goes on, and the failed frame goes with everything
        // above it: were it kept, a later failure would take it up again, fail again and
        // make the repeat finish again, for ever.
        DiscardFrames(failed);
        current_ = parent;
        return;
    }
    const long candidate = errors_.ResyncCandidate();
    long stop = failed - 1;
    for (; stop >= 0; --stop) {
        if (stop == parent || stop == candidate) {
            break;
        }
        const Frame& s = frames_[stop];
        const auto op = static_cast<Op>(s.op);
        if (op == Op::ProductionCheck || op == Op::TermList) {
            break;
        }
        if (op == Op::Disjunction && (s.flags & kFrameBacktracking) != 0) {
            CutTree(s.treeMark);
            break;
        }
    }
    DiscardFrames(stop + 1);
    current_ = stop;
}

void ParseEngine::RemoveEmptyMatch(const Frame& f)
{
    // An empty match leaves no nodes, except error nodes: they move up to where the match
    // began, in their order, with their attribute nodes, under the nearest node that
    // stays and has a symbol.
    const long mark = f.treeMark;
    const long count = store_->Count();
    std::vector<NodeEntry> kept;
    std::vector<long> keptParents;
    for (long node = mark; node < count; ++node) {
        const NodeEntry& entry = store_->Node(node);
        if (reserved_.error == 0 || entry.kind != reserved_.error) {
            continue;
        }
        long parent = entry.parent;
        while (parent >= mark) {
            parent = store_->Node(parent).parent;
        }
        for (long up = parent; up > 0; up = store_->Node(up).parent) {
            if (store_->Node(up).symbol != 0 || store_->Node(up).kind == kContextNode) {
                parent = up;
                break;
            }
        }
        kept.push_back(entry);
        keptParents.push_back(parent);
        for (long child = node + 1;
             child < count && store_->Node(child).parent == node && store_->Node(child).kind == kAttributeNode;
             ++child) {
            kept.push_back(store_->Node(child));
            keptParents.push_back(-1);  // under the error node before it
        }
    }
    CutTree(mark);
    long errorNode = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
        const NodeEntry& entry = kept[i];
        if (keptParents[i] >= 0) {
            errorNode = store_->AddNode(keptParents[i], entry.kind, entry.symbol, entry.position, entry.length);
        } else if (errorNode != 0) {
            store_->AddAttributeNode(errorNode, entry.symbol, entry.position);
        }
    }
}

void ParseEngine::Collapse(Frame& f)
{
    const long node = f.node;
    const long child = store_->FirstChild(node);
    if (child == 0 || store_->NextSibling(child) != 0) {
        return;
    }
    store_->RemoveNode(node);
    errors_.NodeRemoved(node);
    // Frames above this one belong to its subtree: their node indexes move down with it.
    for (long i = current_ + 1; i < frames_.Count(); ++i) {
        Frame& above = frames_[i];
        for (int32_t* index : {&above.node, &above.treeMark, &above.savedTree}) {
            if (*index > node) {
                --*index;
            }
        }
    }
    f.node = 0;
}

void ParseEngine::NoteMatch(const Frame& f)
{
    const long completed = current_;
    if (s_.inSpace < 0 || completed < s_.inSpace) {
        lastMatchPos_ = f.pos;
        lastMatchLen_ = f.len;
    }
    if (completed == s_.insideToken) {
        tokenCache_ = TokenCache{f.pos, f.instr, f.len};
    }
    if (eolSymbol_ != 0 && f.symbol == eolSymbol_) {
        eolPos_ = f.pos;
        eolLen_ = f.len;
    }
    const long end = static_cast<long>(f.pos) + f.len;
    if (end > furthest_) {
        furthest_ = end;
        // Position listeners are told whether or not event listeners are registered.
        if (!context_->PositionListeners().empty()) {
            NotifyPosition(f.pos, f.len);
        }
    }
}

void ParseEngine::NoteFailure(const Frame& f)
{
    if (f.pos > failPos_ || (f.pos == failPos_ && f.symbol != 0)) {
        // A symbol failing where a token inside it failed keeps the token's code (a
        // missing delimiter, a quoted string without its end): it says why.
        failCode_ = markedCode_ != 0 || f.pos > failPos_ ? markedCode_ : failCode_;
        failPos_ = f.pos;
        failInstr_ = f.instr;
        failStep_ = stepCount_;
    }
}

}  // namespace lxra
