// ParseEngine: the state of one parse and the interpreter that advances it one frame
// operation per Step (ParserImp is its exported face). Files by concern:
//
//   parse_engine.cpp       the step loop and its common tail (lengths, tree nodes, events,
//                          furthest match and failure, backtracking, settings restored)
//   start_and_end.cpp      StartParse and EndParse
//   entering.cpp           entering a frame: settings, limits, tree node, event
//   settings.cpp           the settings attributes make and their restoring on leaving
//   events.cpp             listeners: events, positions, yield, external symbols
//   structure.cpp          SymbolRef, Conjunction, Disjunction, Repeat
//   terminals.cpp          Literal, StringList, CharRange, SkipTo, NotChar, NotTerm, Null,
//                          predefined tokens
//   attributes.cpp         SymbolAttrs, SetSpaces, SetToken, LengthConstraint, ComputedLength
//   names_and_lines.cpp    SymbolFunction, IsSymbol, Variable (lines, end of input)
//   root.cpp               ParseRoot
//   error_handling.cpp     failures recorded and posted; conditions and recovery plug in there
//
// The engine never recurses: every nesting lives in the frame array.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "context/reserved_instructions.h"
#include "image/byte_code.h"
#include "lxra101/grammar_context.h"
#include "lxra101/lx_parser.h"
#include "parser/error_handling.h"
#include "parser/frame_stack.h"
#include "parser/parse_input.h"
#include "parser/reference_cache.h"
#include "tree/tree_store.h"

class GrammarImp;
class LexoraAPI;
class LXGrammar;
class LXInputStream;
class ParseTreeImp;

namespace lxra {

// The status register.
constexpr long kStatusContinue = -2;
constexpr long kStatusFailure = -1;

// Events told to event listeners.
constexpr long kEventEntered = 1;
constexpr long kEventMatched = 2;
constexpr long kEventFailed = 4;
constexpr long kEventPopped = 8;

enum Setting : int {
    kMatchCase,
    kShowLiterals,
    kShowDelimiters,
    kShowRepeaters,
    kBacktracking,
    kExpectedTermWarnings,
    kCollapse,
    kSettingCount,
};

// The bits of SymbolAttrs that change a setting (every pair, and terminal); hidden and
// external change none.
constexpr long kAttrSettingBits = 0xFFFFF & ~(kAttrHidden | kAttrExternal);

class ParseEngine;

// The LXParser a parse hands to listeners and external symbol handlers.
class ParserCallback final : public LXParser {
public:
    explicit ParserCallback(ParseEngine& engine) : engine_(engine) {}
    LXGrammar* GetGrammar() override;
    LXParseTree* GetParseTree() override;
    long GetCurrNodeID() override;
    void SetStackItemData(long data) override;
    long GetStackItemData(int searchPrevious) override;
    LXInputStream* GetInputStream() override;
    const char* GetCurrText(char* buf, int size) override;
    long GetCurrInputPos() override;
    long GetCurrLength() override;
    long GetCurrSymbolID() override;
    long GetCurrGrammarOffset() override;
    LXError* ThrowError(long code) override;
    LXError* PostWarning(long code) override;

private:
    Frame* Current();
    ParseEngine& engine_;
};

class ParseEngine {
public:
    explicit ParseEngine(LexoraAPI* api);
    ~ParseEngine();
    ParseEngine(const ParseEngine&) = delete;
    ParseEngine& operator=(const ParseEngine&) = delete;

    long Start(LXGrammar* grammar, const char* startSymbol, LXInputStream* stream, unsigned long flags);
    long Step();
    // The tree (the caller owns it), or null when it has no nodes or there is no parse.
    ParseTreeImp* End();
    long NodeFromContext(long frame) const;

    // Whether a tree is built (on by default). Off, the parse matches the same text and
    // makes no nodes: how much the tree costs can then be measured.
    void SetTreeBuilding(bool build) { buildTree_ = build; }

    // State, for the callback object, the automation control, error handling and tests.
    LexoraAPI* Api() const { return api_; }
    LXParser* Callback() { return &callback_; }
    GrammarImp* Grammar() const { return grammar_; }
    GrammarContext* Context() const { return context_; }
    ParseTreeImp* Tree() const { return tree_; }
    ParseInput& Input() { return input_; }
    unsigned long Flags() const { return flags_; }
    long StartSymbol() const { return startSymbol_; }
    long StartScope() const { return startScope_; }
    long StepCount() const { return stepCount_; }
    long Status() const { return status_; }
    // The control reports an external symbol's result through the status register.
    void SetStatus(long status) { status_ = status; }
    long CurrentFrame() const { return current_; }
    long LastFrame() const { return last_; }
    // The frame that completed last. It may have been discarded already: its record stays
    // intact until the next frame is entered, so it must be read before entering any.
    const Frame& LastChild() const { return frames_[last_]; }
    long FrameCount() const { return frames_.Count(); }
    Frame& FrameAt(long index) { return frames_[index]; }
    const Frame& FrameAt(long index) const { return frames_[index]; }
    long FrameHighWater() const { return frames_.HighWater(); }
    bool IsOn(Setting setting) const { return s_.on[setting]; }
    const SpaceSet& SpaceChars() const { return Spaces(); }
    long SpaceSymbol() const { return s_.spaceSymbol; }
    long TerminalFrame() const { return s_.terminalFrame; }
    long LastMatchPos() const { return lastMatchPos_; }
    long LastMatchLen() const { return lastMatchLen_; }
    long Furthest() const { return furthest_; }
    long FailPos() const { return failPos_; }
    long FailInstruction() const { return failInstr_; }
    long FailStep() const { return failStep_; }
    long FailCode() const { return failCode_; }
    long LastEvent() const { return event_; }
    long LastEventSymbol() const { return eventSymbol_; }
    long LastEventInstruction() const { return eventInstr_; }
    const ReservedInstructions& Reserved() const { return reserved_; }
    const ByteCodeView& Code() const { return code_; }
    bool Aborted() const { return aborted_; }
    bool Over() const { return current_ < 0; }

    // Entering a frame for instruction at pos, below the current frame, which it replaces
    // as current. False when the frame array cannot grow (the parse is aborted with 1004).
    bool Enter(long instruction, long pos, ChildRole role = ChildRole::kBody, long given = -1, long givenLen = 0,
               long givenAux = 0);
    // Ends the current frame's instruction with a success of len characters, or a failure.
    void Succeed(Frame& frame, long len)
    {
        frame.len = static_cast<int32_t>(len);
        status_ = len;
    }
    void Fail() { status_ = kStatusFailure; }
    // Ends the parse at once: the fatal condition is recorded, the stack stays as it is.
    // instruction: the one that met the condition, when it tells more than the furthest failure.
    void Abort(long code, long symbol = 0, long instruction = 0);
    // Marks the failure of this step with a code (1010 missing delimiter, 1011 no ending quote).
    void MarkFailureCode(long code) { markedCode_ = code; }
    // Cuts the tree back to count nodes, telling error handling.
    void CutTree(long count);
    TreeStore* Store() const { return store_; }
    // The nearest node on the way from frame through its parents (0: none).
    long NearestNode(long frame) const
    {
        for (long at = frame; at >= 0; at = frames_[at].parent) {
            if (frames_[at].node != 0) {
                return frames_[at].node;
            }
        }
        return 0;
    }
    // The text of the input at pos, at most n bytes (n <= 511), read through the reader.
    std::string InputText(long pos, long n);

private:
    friend class ErrorHandling;

    // The instruction families; each runs the current frame's first execution (phase 0) or
    // its resumption after a child (LastChild(), its result childResult_).
    void RunSymbolRef(Frame& f);
    void RunConjunction(Frame& f);
    void RunDisjunction(Frame& f);
    void RunRepeat(Frame& f);
    void RunLiteral(Frame& f);
    void RunStringList(Frame& f);
    void RunCharRange(Frame& f);
    void RunSkipTo(Frame& f);
    void RunNotChar(Frame& f);
    void RunNotTerm(Frame& f);
    void RunSymbolAttrs(Frame& f);
    void RunSetSpacesOrToken(Frame& f);
    void RunLength(Frame& f);
    void RunSymbolFunction(Frame& f);
    void RunIsSymbol(Frame& f);
    void RunVariable(Frame& f);
    void RunRoot(Frame& f);
    void Execute(Frame& f);
    // The frame ends with its child's result: a success of as many characters, or a failure.
    void PassOn(Frame& f);
    // The first execution of an instruction that runs one body: the instruction's operand at
    // operand names it; it is entered where the frame starts.
    void EnterBody(Frame& f, long operand)
    {
        f.phase = 1;
        Enter(code_.Word(f.instr + operand), f.pos);
    }

    // Shared by sequences, repeats and the root: skips spaces at pos + len after a child.
    // With a space symbol it enters it (true: wait for it); else len takes the run of
    // space characters.
    bool SkipSpaces(Frame& f, ChildRole role, long given);
    // The token length at pos for a literal or string list: -1 when the token symbol was
    // entered and the frame must wait for it; 0 for no token.
    long TokenLength(Frame& f);

    // The common tail of a step, for a frame that completed (status_ != -2).
    void Complete();
    void RemoveEmptyMatch(const Frame& f);
    void Collapse(Frame& f);
    void NoteMatch(const Frame& f);
    void NoteFailure(const Frame& f);
    void Backtrack(long failed);

    // Settings (settings.cpp).
    void ResetSettings();
    // Whether entering the instruction changes a setting.
    bool ChangesSettings(Op op, long instruction) const
    {
        return (op == Op::SymbolAttrs && (code_.Word(instruction + 4) & kAttrSettingBits) != 0) ||
               op == Op::SetSpaces || op == Op::SetToken || (s_.spaceSymbol != 0 && instruction == s_.spaceSymbol) ||
               (s_.tokenSymbol != 0 && instruction == s_.tokenSymbol);
    }
    // The settings a frame entered for the instruction makes, as its own snapshot; false
    // when memory runs out.
    bool EnterSettings(long frame, Op op, long instruction);
    // Takes the settings of the current frame.
    void UseCurrentSettings()
    {
        if (current_ >= 0 && frames_[current_].settings != activeSnapshot_) {
            activeSnapshot_ = frames_[current_].settings;
            s_ = snapshots_[static_cast<size_t>(activeSnapshot_)];
        }
    }
    // Discards the frames from index on (and the settings only they referred to).
    void DiscardFrames(long from)
    {
        frames_.Truncate(from);
        const size_t kept = from > 0 ? static_cast<size_t>(frames_[from - 1].snapshotTop) : 1;
        if (kept < snapshots_.size()) {
            snapshots_.resize(kept);
        }
    }
    const SpaceSet& Spaces() const { return spaceSets_[static_cast<size_t>(s_.spaces)]; }
    long EffectiveAttributes(long instruction) const;

    // Listeners (events.cpp).
    long NotifyEvent(long event, const Frame& f);
    void NotifyPosition(long pos, long len);
    bool Yield();

    // Names and lengths (names_and_lines.cpp).
    bool EvaluateName(long expression, std::string& name);
    long ComputedLimit(long literal, bool& obtained);
    // The node a tree path finds from the current context (also in node); 0 when none.
    long PathText(std::string_view path, long& node);
    long SymbolOfReference(long instruction);

    LexoraAPI* api_;
    ParserCallback callback_;
    ErrorHandling errors_;

    GrammarImp* grammar_ = nullptr;
    GrammarContext* context_ = nullptr;
    ParseTreeImp* tree_ = nullptr;
    TreeStore* store_ = nullptr;
    ParseInput input_;
    ByteCodeView code_{nullptr, 0};
    long restoredCodeLength_ = 0;
    unsigned long flags_ = 0;
    bool started_ = false;
    bool buildTree_ = true;

    FrameStack frames_;
    long current_ = -1;
    long last_ = -1;
    long status_ = kStatusFailure;
    // The result of the child a resumed frame was waiting for (status_ before the step).
    long childResult_ = kStatusFailure;
    bool aborted_ = false;
    long startSymbol_ = 0;
    long startScope_ = 0;
    long stepCount_ = 0;
    long markedCode_ = 0;

    // The settings in force for a frame. Every frame refers to one of these snapshots: its
    // parent's, or a new one when entering it changes a setting. Leaving frames (a success,
    // a failure, or backtracking into a choice point elsewhere) then only takes the new
    // current frame's snapshot, which is exactly what the frames it lies in say.
    struct Settings {
        std::array<bool, kSettingCount> on{};
        bool delimiterCheck = true;
        int32_t spaces = 0;  // index into spaceSets_
        int32_t spaceSymbol = 0;
        int32_t tokenSymbol = 0;
        int32_t insideToken = -1;  // the frame of the token symbol being matched
        int32_t inSpace = -1;      // the outermost frame matching the space symbol
        int32_t terminalFrame = -1;
    };
    Settings s_;  // the current frame's, a copy of its snapshot
    long activeSnapshot_ = 0;
    std::vector<Settings> snapshots_;
    std::vector<SpaceSet> spaceSets_;               // 0 the default, 1 none
    std::unordered_map<long, int32_t> spaceSetOf_;  // SetSpaces instruction -> its set

    struct TokenCache {
        long pos = -1;
        long symbol = 0;
        long len = 0;
    } tokenCache_;

    long lastMatchPos_ = -1;
    long lastMatchLen_ = -1;
    long furthest_ = -1;
    long failPos_ = -1;
    long failInstr_ = 0;
    long failStep_ = 0;
    long failCode_ = 0;
    long event_ = 0;
    long eventSymbol_ = 0;
    long eventInstr_ = 0;
    long eolSymbol_ = 0;
    long eolPos_ = -1;
    long eolLen_ = 0;
    std::array<long, 10> predefinedIds_{};
    bool hasEventListeners_ = false;
    ReferenceCache references_;
    ReservedInstructions reserved_;
};

}  // namespace lxra
