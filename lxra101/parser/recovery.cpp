// Recovery of marked sequences. A sequence holding a Variable 16 that has run is marked;
// when one of its later items fails, the missing item is reported and skipped (with
// expected-term warnings on), or a resynchronisation looks for a place to go on: from
// where the item failed, position after position, it tries the sequence's items that may
// resume it (those of its synchronisation table, and structural instructions whose
// inside is made of such terms) until one matches text. The skipped text is reported and
// the sequence goes on after that item.

#include <algorithm>

#include "lxra101/grammar_context.h"
#include "parser/error_codes.h"
#include "parser/error_handling.h"
#include "parser/parse_engine.h"
#include "tree/tree_store.h"

namespace lxra {

namespace {

// Instructions that hold other instructions: during a resynchronisation they may be
// entered, and what they enter must itself be a resume term.
bool IsStructural(long op)
{
    switch (static_cast<Op>(op)) {
        case Op::Conjunction:
        case Op::Disjunction:
        case Op::LengthConstraint:
        case Op::SymbolAttrs:
        case Op::SetSpaces:
        case Op::SetToken:
        case Op::ComputedLength:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool ErrorHandling::ListedInTable(long sequenceInstruction, long instruction) const
{
    const ByteCodeView& code = engine_.Code();
    if ((engine_.Context()->GetFlags() & GrammarContext::kSequencesHaveSyncTables) == 0 ||
        code.OpCodeAt(sequenceInstruction) != static_cast<long>(Op::Conjunction)) {
        return false;
    }
    const long items = code.Word(sequenceInstruction + 4);
    if (items < 0 || !code.Holds(sequenceInstruction + 8, 4 * (items + 1))) {
        return false;
    }
    const long table = code.Word(sequenceInstruction + 8 + 4 * items);
    const long entries = code.Word(table + 4);
    if (table == 0 || entries <= 0 || !code.Holds(table + 8, 8 * entries)) {
        return false;
    }
    for (long i = 0; i < entries; ++i) {
        if (code.Word(table + 8 + 8 * i) == instruction) {
            return true;
        }
    }
    return false;
}

bool ErrorHandling::IsResumeTerm(long instruction, long parent, bool& listed) const
{
    listed = false;
    const Frame& parentFrame = engine_.FrameAt(parent);
    if (engine_.snapshots_[static_cast<size_t>(parentFrame.settings)].terminalFrame >= 0) {
        return false;  // nothing resumes inside a terminal
    }
    const long op = engine_.Code().OpCodeAt(instruction);
    if (parentFrame.op == static_cast<int32_t>(Op::Conjunction) && ListedInTable(parentFrame.instr, instruction)) {
        if (op == static_cast<long>(Op::SymbolRef)) {
            // A symbol already being parsed below would start over inside itself.
            const long symbol = engine_.SymbolOfReference(instruction);
            for (long at = parent; at >= 0 && symbol != 0; at = engine_.FrameAt(at).parent) {
                if (engine_.FrameAt(at).symbol == symbol) {
                    return false;
                }
            }
        }
        listed = true;
        return true;
    }
    return IsStructural(op);
}

bool ErrorHandling::RefusedBelowCandidate(long frame) const
{
    const Frame& entered = engine_.FrameAt(frame);
    if (engine_.snapshots_[static_cast<size_t>(entered.settings)].inSpace >= 0) {
        return false;  // spaces between the terms are parsed as always
    }
    bool listed = false;
    return entered.parent < 0 || !IsResumeTerm(entered.instr, entered.parent, listed);
}

ErrorHandling::Recovery ErrorHandling::RecoverSequenceItem(Frame& sequence, const Frame& failedItem)
{
    if ((sequence.flags & kFrameRecoveryMark) == 0) {
        return Recovery::kFails;
    }
    const bool resyncFailed =
        (failedItem.flags & kFrameResynchronizing) != 0 || failedItem.instr == engine_.Reserved().synchronizing;
    if (resyncFailed) {
        // No place to resume before the end of the input: what the sequence matched stands,
        // and the rest of it is reported missing.
        engine_.CutTree(sequence.savedTree);
        ErrorRecord error;
        error.severity = kSeverityWarning;
        error.code = kErrorExpectedTermNotFound;
        error.position = static_cast<long>(sequence.pos) + sequence.savedLen;
        error.length = 1;
        error.step = resync_.step;
        error.instruction = resync_.failedInstruction;
        Record(error);
        engine_.Succeed(sequence, sequence.savedLen);
        return Recovery::kSequenceSucceeds;
    }
    if (resync_.active) {
        return Recovery::kFails;  // one resynchronisation at a time
    }
    if (engine_.IsOn(kExpectedTermWarnings)) {
        ErrorRecord error;
        error.severity = kSeverityWarning;
        error.code = kErrorExpectedTermNotFound;
        error.position = failedItem.pos;
        error.length = 1;
        error.step = engine_.StepCount();
        error.instruction = failedItem.instr;
        Record(error);
        return Recovery::kMatchedEmpty;
    }
    resync_.failedInstruction = failedItem.instr;
    resync_.step = engine_.StepCount();
    engine_.Enter(engine_.Reserved().synchronizing, static_cast<long>(sequence.pos) + sequence.len, ChildRole::kItem,
                  sequence.index, sequence.savedLen, sequence.savedIndex);
    return Recovery::kResynchronizing;
}

void ErrorHandling::RunResynchronize(Frame& f)
{
    if (f.phase == 0) {
        const long sequence = f.parent;
        if (resync_.active || sequence < 0 || engine_.FrameAt(sequence).op != static_cast<int32_t>(Op::Conjunction)) {
            engine_.Fail();  // only a sequence is resynchronised, one at a time
            return;
        }
        const Frame& s = engine_.FrameAt(sequence);
        f.flags |= kFrameResynchronizing;
        f.phase = 1;
        resync_.active = true;
        resync_.frame = engine_.CurrentFrame();
        resync_.sequence = sequence;
        resync_.candidate = -1;
        resync_.start = f.pos;
        resync_.step = engine_.StepCount();
        // After a consuming item, the search starts with the item after it.
        const bool consumed = s.savedIndex >= 0 && s.savedIndex < s.index;
        resync_.firstItem = consumed ? s.savedIndex + 1 : s.index;
        resync_.item = resync_.firstItem;
        resync_.offset = 0;
        resync_.errorNode = 0;
        if (engine_.Store() != nullptr && engine_.Reserved().error != 0) {
            long parent = engine_.NearestNode(sequence);
            if (parent == 0 && engine_.Store()->Count() > 1) {
                parent = 1;
            }
            resync_.errorNode = engine_.Store()->AddNode(parent, engine_.Reserved().error, 0, f.pos, 0);
            if (resync_.errorNode != 0) {
                currentErrorNode_ = resync_.errorNode;
            }
        }
        TryNextCandidate(f);
        return;
    }
    const long result = engine_.childResult_;
    resync_.candidate = -1;
    if (result <= 0) {
        // Nothing of an empty match stays but the error node.
        engine_.CutTree(resync_.errorNode != 0 ? resync_.errorNode + 1 : f.treeMark);
        ++resync_.item;
        TryNextCandidate(f);
        return;
    }
    const long candidatePos = resync_.start + resync_.offset;
    const long skipped = std::max(candidatePos - resync_.start, 1L);
    ErrorRecord error;
    error.severity = kSeverityWarning;
    error.code = resync_.item == resync_.firstItem ? kErrorUnexpectedText
                 : candidatePos > resync_.start    ? kErrorSynchronization
                                                   : kErrorExpectedTermNotFound;
    error.position = resync_.start;
    error.length = skipped;
    error.step = resync_.step;
    error.instruction = resync_.failedInstruction;
    if (resync_.errorNode != 0) {
        engine_.Store()->SetLength(resync_.errorNode, skipped);
    }
    Record(error, resync_.errorNode);
    // The sequence goes on after the item that matched, the skipped text in its length.
    f.pos = static_cast<int32_t>(candidatePos);
    f.maxLen -= static_cast<int32_t>(resync_.offset);
    f.given = static_cast<int32_t>(resync_.item);
    engine_.Succeed(f, result);
}

void ErrorHandling::TryNextCandidate(Frame& f)
{
    const Frame& sequence = engine_.FrameAt(resync_.sequence);
    const ByteCodeView& code = engine_.Code();
    const long items = code.Word(sequence.instr + 4);
    const long length = engine_.Input().Length();
    // Which items may resume the sequence does not depend on the position.
    bool any = false;
    for (long item = resync_.firstItem; item < items && !any; ++item) {
        bool listed = false;
        any = IsResumeTerm(code.Word(sequence.instr + 8 + 4 * item), resync_.sequence, listed);
    }
    while (any) {
        if (resync_.item >= items) {
            resync_.item = resync_.firstItem;
            ++resync_.offset;
            // A candidate at the end of the input, or beyond what the frame may match,
            // could match nothing.
            if (resync_.start + resync_.offset >= length || resync_.offset >= f.maxLen) {
                break;
            }
        }
        const long instruction = code.Word(sequence.instr + 8 + 4 * resync_.item);
        bool listed = false;
        if (IsResumeTerm(instruction, resync_.sequence, listed)) {
            resync_.candidateListed = listed;
            resync_.candidate = engine_.FrameCount();
            f.len = static_cast<int32_t>(resync_.offset);  // the candidate's limit is what is left
            engine_.Enter(instruction, resync_.start + resync_.offset);
            return;
        }
        ++resync_.item;
    }
    f.len = 0;
    engine_.Fail();
}

}  // namespace lxra
