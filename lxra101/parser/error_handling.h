// Everything about parse errors, in one place: the engine hands over here every failure
// it records (fatal conditions, the root's failure, the end of an aborted parse), the
// instructions of conditions and recovery (Constraint, Compare, ProductionCheck,
// ErrorMark, Resynchronize, TermList and the term-list names of SymbolFunction), the
// decision when an item of a sequence fails, the frames a resynchronisation refuses, the
// tree being cut back, and the posting of what was recorded when the parse ends. The
// engine calls nothing else about errors.
//
// What is here today: failures are kept as pending records (severity, position, length,
// step, code, what was expected) and posted to the runtime object's lists by EndParse,
// errors first by severity. Conditions, error nodes in the tree and the recovery of marked
// sequences plug in behind the same members: Execute, RecoverSequenceItem,
// RefusesEntered, ResyncCandidate and the error-node hooks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "image/byte_code.h"
#include "parser/frame_stack.h"

namespace lxra {

class ParseEngine;

// Severities: fatal (the parse was aborted), error (the parse failed), warning.
constexpr long kSeverityStackExhausted = 0;
constexpr long kSeverityFatal = 1;
constexpr long kSeverityError = 2;
constexpr long kSeverityWarning = 3;

class ErrorHandling {
public:
    explicit ErrorHandling(ParseEngine& engine) : engine_(engine) {}

    // A new parse.
    void Reset();

    // A fatal condition ends the parse: 1001, 1002 (symbol: a declared symbol without a
    // production), 1003, 1004, 1009 or 1099, recorded at the furthest failure, expecting
    // the instruction that met it when given (else the furthest failure's).
    void RecordFatal(long code, long symbol = 0, long instruction = 0);
    // The root's start symbol failed, or, when startMatched, the end-of-input check after it.
    void RecordParseFailure(bool startMatched);

    // Whether an instruction is executed here rather than by the engine.
    static bool Executes(Op op)
    {
        return op == Op::Constraint || op == Op::Compare || op == Op::ProductionCheck || op == Op::ErrorMark ||
               op == Op::Resynchronize || op == Op::TermList;
    }
    // First execution (phase 0) or resumption of such an instruction in the current frame;
    // also SymbolFunction with one of the term-list names.
    void Execute(Frame& frame);
    // "LX_NEXT_TERM", "LX_NEXT_SYNCH", "LX_NEXT_LITERAL" and their "_LOCAL" forms: names of
    // SymbolFunction that compute a term list instead of naming a symbol.
    static bool IsTermListName(std::string_view name);

    // An item of a sequence failed. True when the failure is taken care of (the item counts
    // as matched, or a resynchronisation was entered); false: the sequence fails.
    bool RecoverSequenceItem(Frame& sequence, const Frame& failedItem);
    // During a resynchronisation, whether a frame just entered must fail at once.
    bool RefusesEntered(const Frame& /*entered*/) const { return false; }
    // The frame of the candidate a resynchronisation is trying, -1 when none: backtracking
    // does not go below it.
    long ResyncCandidate() const { return -1; }

    // The tree was cut back to count nodes, or one node was taken out (collapse).
    void TreeCutBack(long count)
    {
        if (!pending_.empty()) {
            DropRecordsFrom(count);
        }
    }
    void NodeRemoved(long node);
    // The error node being filled in (0: none); cutting a terminal's children spares it.
    long CurrentErrorNode() const { return 0; }

    // EndParse, before the tree is linked: an aborted parse that recorded nothing and
    // posted no error records its furthest failure.
    void BeforeEnd();
    // EndParse, after linking: posts every record, in recording order.
    void PostRecorded();

private:
    struct PendingError {
        long severity;
        long nodeCount;  // tree nodes when recorded: cutting the tree below drops it
        long code;
        long position;
        long length;
        long step;
        long constraintId;
        std::string description;
        std::string expecting;
    };

    void DropRecordsFrom(long count);
    void Record(long severity, long code, long position, long length, long step, long instruction, long symbol);
    std::string ExpectingText(long code, long instruction, long symbol) const;

    ParseEngine& engine_;
    std::vector<PendingError> pending_;
};

}  // namespace lxra
