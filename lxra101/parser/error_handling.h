// Everything about parse errors, in one place: the engine hands over here every failure
// it records (fatal conditions, the root's failure, the end of an aborted parse), the
// instructions of conditions and recovery (Constraint, Compare, ProductionCheck,
// ErrorMark, Resynchronize, TermList and the term-list names of SymbolFunction), the
// decision when an item of a sequence fails, the frames a resynchronisation refuses, the
// tree being cut back, and the posting of what was recorded when the parse ends. The
// engine calls nothing else about errors.
//
// Files: error_handling.cpp (recording, posting), conditions.cpp (Constraint, Compare,
// ProductionCheck, ErrorMark), recovery.cpp (marked sequences, Resynchronize) and
// term_lists.cpp (computed term lists, TermList).
//
// Every error is recorded as an error node of the tree: a node of the "<ERROR>"
// instruction at the error's position and length, with its attribute nodes right after
// it. So an error lives exactly as long as the part of the tree that holds it: cutting
// the tree back (a failure, backtracking) takes it away, an empty match keeps it. With
// flag 4 of StartParse the nodes stay in the tree; otherwise they are posted and taken
// out when the parse ends, so both settings keep and drop the same errors.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "image/byte_code.h"
#include "parser/frame_stack.h"

namespace lxra {

class ParseEngine;
class TreeStore;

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
    // First execution (phase 0) or resumption of such an instruction in the current frame.
    void Execute(Frame& frame);
    // "LX_NEXT_TERM", "LX_NEXT_SYNCH", "LX_NEXT_LITERAL" and their "_LOCAL" forms: names of
    // SymbolFunction that compute a term list instead of naming a symbol.
    static bool IsTermListName(std::string_view name);
    // The first execution of a SymbolFunction whose name is a term-list name: the list is
    // built and "<TERMLIST>" entered, or the frame fails when the list is empty.
    void EnterTermList(Frame& frame, std::string_view name);

    // What happens to a sequence whose item failed.
    enum class Recovery {
        kFails,             // the sequence fails
        kMatchedEmpty,      // the item counts as matched with length 0 (a warning was recorded)
        kResynchronizing,   // a resynchronisation was entered: the sequence waits for it
        kSequenceSucceeds,  // the resynchronisation reached the end: the sequence succeeded
    };
    Recovery RecoverSequenceItem(Frame& sequence, const Frame& failedItem);

    // During a resynchronisation, whether the frame just entered must fail at once: below
    // a candidate that was not taken from a synchronisation table, only resume terms may be
    // entered (space parsing aside).
    bool RefusesEntered(long frame) const
    {
        return resync_.candidate >= 0 && frame > resync_.candidate && !resync_.candidateListed &&
               RefusedBelowCandidate(frame);
    }
    // While a resynchronisation is in force, the frame of its candidate (the frame right
    // above the resynchronisation's): backtracking does not go below it, and neither the
    // candidate nor the resynchronisation is kept as a choice point. -1 otherwise.
    long ResyncCandidate() const { return resync_.active ? resync_.frame + 1 : -1; }
    // The frame of the resynchronisation completed: it is no longer in force.
    void ResyncCompleted()
    {
        resync_.active = false;
        resync_.candidate = -1;
    }

    // The tree was cut back to count nodes, or one node was taken out (collapse), or n
    // nodes were put in after node `after`.
    void TreeCutBack(long count)
    {
        if (currentErrorNode_ >= count) {
            currentErrorNode_ = 0;
        }
        if (resync_.errorNode >= count) {
            resync_.errorNode = 0;
        }
    }
    void NodeRemoved(long node);
    void NodesInserted(long after, long n);
    // The error node recorded last while it is in the tree (0: none); cutting a terminal's
    // children spares it. An empty match that moves it tells where it went.
    long CurrentErrorNode() const { return currentErrorNode_; }
    void ErrorNodeMoved(long to) { currentErrorNode_ = to; }
    // Whether the tree's last node is an error node or one of its attributes.
    bool TreeEndsWithError() const;

    // EndParse, while frames and input are still there: an aborted parse that recorded no
    // error and posted none records its furthest failure; then every error is posted, in
    // tree order, and without flag 4 the error nodes are taken out of the tree.
    void PostRecorded();

private:
    // What an error is recorded with.
    struct ErrorRecord {
        long severity = kSeverityError;
        long code = 0;
        long position = 0;
        long length = 0;
        long step = 0;
        long instruction = 0;
        long symbol = 0;
        long constraintId = 0;
        std::string description;
    };
    // An error that could not be put into the tree (no memory): posted at the end with the
    // details a record carries.
    struct UnplacedError {
        ErrorRecord record;
        std::string expecting;
    };
    // The state of the one resynchronisation a parse may have in force.
    struct Resync {
        bool active = false;
        long frame = -1;               // the Resynchronize frame
        long sequence = -1;            // the sequence being repaired (its parent)
        long candidate = -1;           // the frame of the candidate being parsed, -1 between candidates
        bool candidateListed = false;  // the candidate came from the sequence's table
        long firstItem = 0;            // the first item tried at each position
        long item = 0;                 // the item being tried
        long offset = 0;               // the candidate position is start + offset
        long start = 0;
        long step = 0;
        long failedInstruction = 0;  // set by the sequence when it starts the resynchronisation
        long errorNode = 0;
    };

    // Records an error: as errorNode (when given, it exists already) or as a new error
    // node under parent (-1: the nearest node of the current frame's parents).
    void Record(const ErrorRecord& error, long errorNode = 0, long parent = -1);
    // Puts the attribute nodes of an error under its node; false when memory runs out.
    // appended: node is the tree's last node and nothing refers past it.
    bool InsertAttributes(TreeStore& store, long node, const ErrorRecord& error, const std::string& expecting,
                          bool appended);
    std::string ExpectingText(long code, long instruction, long symbol) const;
    // The strings every error node refers to, added at the first error; false when
    // memory runs out.
    bool AddErrorStrings();
    long TypeTextString(long code) const;
    // The input line of pos: one more than the line feeds before it.
    long LineOf(long pos);
    // The end of the last match (0 before any).
    long EndOfLastMatch() const;
    // The error nodes' NodeID attributes name the nodes where they are now.
    void RenumberErrorNodes();
    bool RecordedAnError() const;

    // Conditions (conditions.cpp).
    void RunConstraint(Frame& f);
    void RunCompare(Frame& f);
    void RunProductionCheck(Frame& f);
    void RunErrorMark(Frame& f);
    // A text a condition reads: the last match, or the text of the node a tree path finds
    // from the current context. False when there is none.
    bool LastMatchText(std::string& text);
    bool SameText(std::string_view a, std::string_view b) const;

    // Recovery (recovery.cpp).
    void RunResynchronize(Frame& f);
    // Enters the next acceptable candidate, from the item and offset the state holds, or
    // fails the frame when the input has no more positions.
    void TryNextCandidate(Frame& f);
    // Whether instruction, entered under the frame parent, may resume a sequence: listed
    // in parent's synchronisation table (a symbol not already being parsed), or structural,
    // and no terminal in force. listed tells which.
    bool IsResumeTerm(long instruction, long parent, bool& listed) const;
    bool RefusedBelowCandidate(long frame) const;
    // The instructions of a sequence's synchronisation table (none before version 7).
    bool ListedInTable(long sequenceInstruction, long instruction) const;

    // Term lists (term_lists.cpp).
    void RunTermList(Frame& f);
    void AddFirstTerms(long instruction, std::vector<long>& seen);
    bool CanMatchEmpty(long instruction, int depth, std::vector<std::pair<long, bool>>& known) const;

    ParseEngine& engine_;
    bool tree_ = false;  // flag 4: the error nodes stay in the tree
    long currentErrorNode_ = 0;
    Resync resync_;
    std::vector<UnplacedError> unplaced_;

    // String ids added at the first error: the attribute names, then the error-type texts.
    long firstErrorString_ = 0;  // 0: no error recorded yet
    long lineCursorPos_ = 0;     // LineOf walks from the last position it answered for
    long lineCursorLine_ = 1;

    // Computed term lists: each list is a range of termStore_; a TermList frame keeps its
    // range in savedLen and savedIndex. builtList_ is the range the last SymbolFunction
    // built, taken by the TermList it enters.
    std::vector<long> termStore_;
    std::pair<long, long> builtList_{0, 0};
};

}  // namespace lxra
