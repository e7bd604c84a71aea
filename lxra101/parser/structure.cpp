// References and structure: SymbolRef, Conjunction (sequences), Disjunction
// (alternatives) and Repeat, with the space skipping between items they share.

#include <algorithm>

#include "parser/error_codes.h"
#include "parser/parse_engine.h"
#include "scan/token_scan.h"

namespace lxra {

namespace {

// Sequence phases: after a consuming item (spaces to skip), then the next item.
constexpr int32_t kSequenceAfterItem = 1;
constexpr int32_t kSequenceNextItem = 2;

// Repeat phases.
constexpr int32_t kRepeatAfterItem = 1;
constexpr int32_t kRepeatSeparatorNext = 2;
constexpr int32_t kRepeatAfterSeparator = 3;
constexpr int32_t kRepeatItemNext = 4;

}  // namespace

bool ParseEngine::SkipSpaces(Frame& f, ChildRole role, long given)
{
    const long at = static_cast<long>(f.pos) + f.len;
    if (s_.spaceSymbol != 0) {
        Enter(s_.spaceSymbol, at, role, given, f.savedLen, f.savedIndex);
        return true;
    }
    f.len += static_cast<int32_t>(input_.SpanSpaces(Spaces(), at));
    return false;
}

void ParseEngine::RunSymbolRef(Frame& f)
{
    if (f.phase != 0) {
        PassOn(f);
        return;
    }
    if (f.symbol != 0) {
        const long production = context_->GetValue(f.symbol);
        if (production == 0) {
            Abort(kErrorUnresolvedSymbol, f.symbol);
            return;
        }
        f.phase = 1;
        Enter(production, f.pos);
        return;
    }
    // Not a symbol of the grammar: perhaps one of the predefined tokens.
    const long firstName = code_.Word(f.instr + 4) > 0 ? code_.Word(f.instr + 8) : 0;
    for (long type = 0; type < kNumScanTypes; ++type) {
        if (firstName != 0 && predefinedIds_[static_cast<size_t>(type)] == firstName) {
            long code = 0;
            const long matched = input_.Reader().ScanPredefined(type, f.pos, f.maxLen, &code);
            if (code != 0) {
                MarkFailureCode(code);
            }
            if (matched > 0) {
                Succeed(f, matched);
            } else {
                Fail();
            }
            return;
        }
    }
    Abort(kErrorUnresolvedSymbol, 0, f.instr);
}

void ParseEngine::RunConjunction(Frame& f)
{
    const long count = code_.Word(f.instr + 4);
    if (f.phase == 0) {
        f.index = 0;
        f.savedLen = 0;
        f.savedTree = f.treeMark;
        f.savedIndex = -1;
        f.phase = kSequenceNextItem;
    } else if (childResult_ < 0 && LastChild().role == ChildRole::kSpaceAfterItem) {
        // The space symbol found no spaces: the next item follows at once.
    } else if (childResult_ < 0) {
        if (!errors_.RecoverSequenceItem(f, LastChild())) {
            Fail();
        }
        return;
    } else {
        // Rebuilt from the child, which may be an earlier item taken up again by backtracking.
        const long r = childResult_;
        f.index = LastChild().given;
        f.len = LastChild().pos - f.pos;
        if (LastChild().role == ChildRole::kSpaceAfterItem) {
            f.phase = kSequenceNextItem;
        } else {
            f.phase = kSequenceAfterItem;
            if (r > 0 || (reserved_.error != 0 && store_->Count() > 1 &&
                          store_->Node(store_->Count() - 1).kind == reserved_.error)) {
                f.savedLen = f.len;
                f.savedTree = static_cast<int32_t>(store_->Count());
                f.savedIndex = f.index;
            } else {
                f.savedLen = LastChild().givenLen;
                f.savedIndex = std::min(f.savedIndex, f.index);
            }
        }
        f.len += static_cast<int32_t>(r);
        if (f.phase == kSequenceAfterItem) {
            ++f.index;
            if (r < 1) {
                f.phase = kSequenceNextItem;
            } else {
                f.savedLen = f.len;
                f.savedTree = static_cast<int32_t>(store_->Count());
            }
        }
    }
    if (f.index < count) {
        if (f.phase == kSequenceAfterItem) {
            f.phase = kSequenceNextItem;
            if (SkipSpaces(f, ChildRole::kSpaceAfterItem, f.index)) {
                return;
            }
        }
        // Spaces are skipped between items, never before the first.
        Enter(code_.Word(f.instr + 8 + 4 * f.index), static_cast<long>(f.pos) + f.len, ChildRole::kItem, f.index,
              f.savedLen);
        return;
    }
    // Trailing spaces are not part of the sequence, nor are the nodes they made.
    CutTree(f.savedTree);
    Succeed(f, f.savedLen);
}

void ParseEngine::RunDisjunction(Frame& f)
{
    const long count = code_.Word(f.instr + 4);
    if (f.phase == 0) {
        f.savedTree = f.treeMark;
        f.index = 0;
        f.phase = 1;
    } else if (childResult_ >= 0) {
        Succeed(f, childResult_);
        return;
    } else {
        ++f.index;
    }
    if (f.index >= count) {
        Fail();
        return;
    }
    f.len = 0;
    Enter(code_.Word(f.instr + 8 + 4 * f.index), f.pos);
}

void ParseEngine::RunRepeat(Frame& f)
{
    const long minimum = code_.Word(f.instr + 4);
    const long maximum = code_.Word(f.instr + 8);
    const long item = code_.Word(f.instr + 12);
    const long separator = code_.Word(f.instr + 16);
    bool finish = false;
    if (f.phase == 0) {
        f.index = 0;  // items matched
        f.savedLen = 0;
        f.savedTree = f.treeMark;
        f.savedIndex = 0;  // the last item's length
        f.phase = kRepeatItemNext;
    } else if (childResult_ < 0) {
        // When the space symbol found no spaces the repeat goes on where it stood.
        finish = LastChild().role != ChildRole::kSpaceAfterItem && LastChild().role != ChildRole::kSpaceAfterSeparator;
    } else {
        // Rebuilt from the child, which may be an earlier item taken up again by backtracking.
        const long r = childResult_;
        f.index = LastChild().given;
        f.len = LastChild().pos - f.pos + static_cast<int32_t>(r);
        f.savedLen = LastChild().givenLen;
        f.savedIndex = LastChild().givenAux;
        switch (LastChild().role) {
            case ChildRole::kItem:
                ++f.index;
                // An empty item after an item adds nothing: the spaces before it stay outside
                // the repeat. After a separator it keeps the separator in the repeat, which
                // matched one item more ("a," is two fields of which the second is empty).
                if (r > 0 || (separator != 0 && f.index > 1)) {
                    f.savedLen = f.len;
                }
                f.savedIndex = static_cast<int32_t>(r);
                f.savedTree = static_cast<int32_t>(store_->Count());
                if (maximum > 0 && f.index >= maximum) {
                    Succeed(f, f.len);
                    return;
                }
                f.phase = kRepeatAfterItem;
                break;
            case ChildRole::kSeparator:
                if ((r > 0 || f.savedIndex > 0) && !s_.on[kShowDelimiters]) {
                    CutTree(f.savedTree);
                }
                if (r == 0 && f.savedIndex == 0) {
                    finish = true;
                }
                f.phase = kRepeatAfterSeparator;
                break;
            case ChildRole::kSpaceAfterSeparator:
                f.phase = kRepeatItemNext;
                break;
            default:  // the space symbol after an item
                f.phase = kRepeatSeparatorNext;
                break;
        }
    }
    while (!finish) {
        const long at = static_cast<long>(f.pos) + f.len;
        if (f.phase == kRepeatAfterItem || f.phase == kRepeatAfterSeparator) {
            const bool afterItem = f.phase == kRepeatAfterItem;
            f.phase = afterItem ? kRepeatSeparatorNext : kRepeatItemNext;
            if (SkipSpaces(f, afterItem ? ChildRole::kSpaceAfterItem : ChildRole::kSpaceAfterSeparator, f.index)) {
                return;
            }
        } else if (f.phase == kRepeatSeparatorNext) {
            if (separator != 0) {
                if (f.len >= f.maxLen) {
                    finish = true;
                } else {
                    Enter(separator, at, ChildRole::kSeparator, f.index, f.savedLen, f.savedIndex);
                    return;
                }
            } else if (f.savedIndex == 0) {
                finish = true;  // an empty item would repeat for ever
            } else {
                f.phase = kRepeatItemNext;
            }
        } else {
            // Also where nothing is left to match: an item that matches the empty string
            // matches there as it would anywhere else.
            Enter(item, at, ChildRole::kItem, f.index, f.savedLen, f.savedIndex);
            return;
        }
    }
    if (f.index < minimum) {
        Fail();
        return;
    }
    CutTree(f.savedTree);
    Succeed(f, f.savedLen);
}

}  // namespace lxra
