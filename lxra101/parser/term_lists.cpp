// Computed term lists: a SymbolFunction named "LX_NEXT_TERM" collects the terms that may
// come next where it stands (the first terms of the items that follow in the sequences it
// lies in), "LX_NEXT_SYNCH" the synchronisation terms among those items; "<TERMLIST>" (a
// TermList) then tries each as an alternative. The other term-list names collect nothing.

#include <algorithm>

#include "parser/error_handling.h"
#include "parser/parse_engine.h"

namespace lxra {

namespace {

enum class TermListKind { kNextTerm, kNextSynch, kNothing };

TermListKind KindOf(std::string_view name)
{
    // The longer names first: "LX_NEXT_TERM_LOCAL" begins with "LX_NEXT_TERM".
    for (std::string_view local : {"LX_NEXT_TERM_LOCAL", "LX_NEXT_SYNCH_LOCAL", "LX_NEXT_LITERAL"}) {
        if (name.substr(0, local.size()) == local) {
            return TermListKind::kNothing;
        }
    }
    if (name.substr(0, std::string_view("LX_NEXT_TERM").size()) == "LX_NEXT_TERM") {
        return TermListKind::kNextTerm;
    }
    if (name.substr(0, std::string_view("LX_NEXT_SYNCH").size()) == "LX_NEXT_SYNCH") {
        return TermListKind::kNextSynch;
    }
    return TermListKind::kNothing;
}

// Instructions that match nothing and add no term.
bool MatchesEmptyOnly(Op op)
{
    switch (op) {
        case Op::Null:
        case Op::Constraint:
        case Op::Compare:
        case Op::ProductionCheck:
        case Op::SymbolFunction:
        case Op::NotTerm:
        case Op::IsSymbol:
        case Op::Variable:
            return true;
        default:
            return false;
    }
}

// Where an instruction that only holds a body keeps it; 0 for others.
long BodyOperand(Op op)
{
    switch (op) {
        case Op::SymbolAttrs:
            return 8;
        case Op::SetSpaces:
        case Op::SetToken:
            return 4;
        case Op::LengthConstraint:
        case Op::ComputedLength:
            return 12;
        default:
            return 0;
    }
}

// Deeper grammars are not followed further: an instruction beyond counts as a term that
// cannot match empty.
constexpr int kMaxDepth = 200;

}  // namespace

bool ErrorHandling::CanMatchEmpty(long instruction, int depth, std::vector<std::pair<long, bool>>& known) const
{
    const ByteCodeView& code = engine_.Code();
    const long op = code.OpCodeAt(instruction);
    if (op < 0 || depth > kMaxDepth) {
        return false;
    }
    if (MatchesEmptyOnly(static_cast<Op>(op))) {
        return true;
    }
    for (const auto& [at, empty] : known) {
        if (at == instruction) {
            return empty;  // also while it is being decided: a cycle consumes nothing
        }
    }
    const size_t mine = known.size();
    known.emplace_back(instruction, false);
    bool empty = false;
    const long count = code.Word(instruction + 4);
    switch (static_cast<Op>(op)) {
        case Op::SymbolRef: {
            const long symbol = engine_.SymbolOfReference(instruction);
            empty = symbol != 0 && CanMatchEmpty(engine_.Context()->GetValue(symbol), depth + 1, known);
            break;
        }
        case Op::Conjunction:
            empty = true;
            for (long i = 0; i < count && empty && code.Holds(instruction + 8 + 4 * i, 4); ++i) {
                empty = CanMatchEmpty(code.Word(instruction + 8 + 4 * i), depth + 1, known);
            }
            break;
        case Op::Disjunction:
            for (long i = 0; i < count && !empty && code.Holds(instruction + 8 + 4 * i, 4); ++i) {
                empty = CanMatchEmpty(code.Word(instruction + 8 + 4 * i), depth + 1, known);
            }
            break;
        case Op::Repeat:
            empty = count <= 0 || CanMatchEmpty(code.Word(instruction + 12), depth + 1, known);
            break;
        case Op::SkipTo:
            empty = true;
            break;
        case Op::ErrorMark:
            empty = code.Word(instruction + 4) == 0 || CanMatchEmpty(code.Word(instruction + 4), depth + 1, known);
            break;
        default: {
            const long body = BodyOperand(static_cast<Op>(op));
            empty = body != 0 && (static_cast<Op>(op) != Op::LengthConstraint || count <= 0) &&
                    CanMatchEmpty(code.Word(instruction + body), depth + 1, known);
            break;
        }
    }
    known[mine].second = empty;
    return empty;
}

void ErrorHandling::AddFirstTerms(long start, std::vector<long>& seen)
{
    const ByteCodeView& code = engine_.Code();
    std::vector<std::pair<long, bool>> known;
    // Each instruction is looked at once; the walk keeps its own stack.
    std::vector<std::pair<long, int>> pending{{start, 0}};
    while (!pending.empty()) {
        const auto [instruction, depth] = pending.back();
        pending.pop_back();
        const long op = code.OpCodeAt(instruction);
        if (op < 0 || std::find(seen.begin(), seen.end(), instruction) != seen.end()) {
            continue;
        }
        seen.push_back(instruction);
        if (MatchesEmptyOnly(static_cast<Op>(op))) {
            continue;
        }
        const long count = code.Word(instruction + 4);
        std::vector<long> inside;
        switch (static_cast<Op>(op)) {
            case Op::SymbolRef: {
                const long symbol = engine_.SymbolOfReference(instruction);
                const long production = symbol != 0 ? engine_.Context()->GetValue(symbol) : 0;
                if (production == 0) {
                    termStore_.push_back(instruction);  // an unresolved reference is a term
                } else {
                    inside.push_back(production);
                }
                break;
            }
            case Op::Conjunction:
                for (long i = 0; i < count && code.Holds(instruction + 8 + 4 * i, 4); ++i) {
                    const long item = code.Word(instruction + 8 + 4 * i);
                    inside.push_back(item);
                    if (!CanMatchEmpty(item, 0, known)) {
                        break;
                    }
                }
                break;
            case Op::Disjunction:
                for (long i = 0; i < count && code.Holds(instruction + 8 + 4 * i, 4); ++i) {
                    inside.push_back(code.Word(instruction + 8 + 4 * i));
                }
                break;
            default:
                if (const long body = BodyOperand(static_cast<Op>(op)); body != 0) {
                    inside.push_back(code.Word(instruction + body));
                } else {
                    termStore_.push_back(instruction);
                }
                break;
        }
        if (depth < kMaxDepth) {
            // In reverse, so that the first inner instruction is looked at first.
            for (auto it = inside.rbegin(); it != inside.rend(); ++it) {
                pending.emplace_back(*it, depth + 1);
            }
        }
    }
}

void ErrorHandling::EnterTermList(Frame& f, std::string_view name)
{
    // Lists of TermList frames still entered stay; the rest of the store is free again.
    long kept = 0;
    for (long at = 0; at < engine_.FrameCount(); ++at) {
        const Frame& frame = engine_.FrameAt(at);
        if (frame.op == static_cast<int32_t>(Op::TermList) && frame.phase != 0) {
            kept = std::max(kept, static_cast<long>(frame.savedIndex));
        }
    }
    termStore_.resize(static_cast<size_t>(std::min(kept, static_cast<long>(termStore_.size()))));
    const long begin = static_cast<long>(termStore_.size());
    const TermListKind kind = KindOf(name);
    const ByteCodeView& code = engine_.Code();
    if (kind != TermListKind::kNothing) {
        std::vector<long> seen;
        std::vector<std::pair<long, bool>> known;
        // The frames up to the first symbol are the term list's own production; the
        // sequences below it hold what comes next.
        long at = engine_.CurrentFrame();
        while (at >= 0 && engine_.FrameAt(at).op != static_cast<int32_t>(Op::SymbolRef)) {
            at = engine_.FrameAt(at).parent;
        }
        for (at = at >= 0 ? engine_.FrameAt(at).parent : -1; at >= 0; at = engine_.FrameAt(at).parent) {
            const Frame& sequence = engine_.FrameAt(at);
            if (sequence.op != static_cast<int32_t>(Op::Conjunction)) {
                continue;
            }
            const long items = code.Word(sequence.instr + 4);
            for (long i = sequence.index + 1; i < items && code.Holds(sequence.instr + 8 + 4 * i, 4); ++i) {
                const long item = code.Word(sequence.instr + 8 + 4 * i);
                if (kind == TermListKind::kNextTerm) {
                    AddFirstTerms(item, seen);
                } else if (ListedInTable(sequence.instr, item)) {
                    termStore_.push_back(item);
                    break;  // one synchronisation term of each sequence
                }
                if (!CanMatchEmpty(item, 0, known)) {
                    break;
                }
            }
        }
    }
    builtList_ = {begin, static_cast<long>(termStore_.size())};
    if (builtList_.second == begin || engine_.Reserved().termList == 0) {
        engine_.Fail();
        return;
    }
    f.phase = 1;
    engine_.Enter(engine_.Reserved().termList, f.pos);
}

void ErrorHandling::RunTermList(Frame& f)
{
    if (f.phase == 0) {
        // The list the SymbolFunction that entered it built.
        f.savedLen = static_cast<int32_t>(builtList_.first);
        f.savedIndex = static_cast<int32_t>(builtList_.second);
        builtList_ = {0, 0};
        f.index = 0;
        f.phase = 1;
    } else if (engine_.childResult_ >= 0) {
        engine_.Succeed(f, engine_.childResult_);
        return;
    } else {
        ++f.index;
    }
    const long entry = f.savedLen + f.index;
    if (entry >= f.savedIndex || entry >= static_cast<long>(termStore_.size())) {
        engine_.Fail();
        return;
    }
    f.len = 0;
    engine_.Enter(termStore_[static_cast<size_t>(entry)], f.pos);
}

}  // namespace lxra
