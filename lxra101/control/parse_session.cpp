// ParserAPIImp: the parse. Parse runs the engine step by step, tests the breakpoints after
// each step and stops at external symbols, whose result the host gives through
// ParseCurrSymbol or FailCurrSymbol before it calls Parse again. The frame queries read
// the engine's frames.

#include <cstdint>

#include "image/byte_code.h"
#include "lxra101/grammar_imp.h"
#include "lxra101/parse_tree_imp.h"
#include "lxra101/parser_api_imp.h"
#include "parser/parse_engine.h"
#include "parser/reference_cache.h"

namespace {

// Codes thrown through api_.ThrowError. kErrorNoInput and kErrorNoGrammar come from Parse when it
// starts without one of them, kErrorNoParse from RequireParse, and kErrorUnknownAttribute from
// GetStackAttr for an id it has no case for.
constexpr long kErrorNoGrammar = 1600;
constexpr long kErrorNoInput = 1601;
constexpr long kErrorNoParse = 1604;
constexpr long kErrorUnknownAttribute = 1557;

// BreakpointFires tests these low three bits of a mask against engine.LastEvent() with a bitwise
// and, so a mask of 7 fires on any of the three events. A mask with any of these bits is always a
// symbol breakpoint and never reaches the positional kinds below.
constexpr long kEventsOfSymbols = 7;    // entered, matched, failed
// The positional kinds are read from bits 8 to 15 of the mask as one value, not as separate bits.
// A mask of 0x100 selects kBreakInputPos, while 0x300 matches no case and never fires.
constexpr long kBreakInputPos = 1;      // second byte of a mask: the input reached a position
constexpr long kBreakStep = 2;          // at a step
constexpr long kBreakStepMultiple = 4;  // at every multiple of a step count
constexpr long kBreakWithinMatch = 8;   // a position inside the text just matched

// The flag word of a SymbolAttrs frame; -1 for any other frame.
long AttributeFlags(const lxra::ParseEngine& engine, long frame)
{
    // Out-of-range indexes give -1 instead of reading outside the frame stack. These include the
    // -1 of an empty stack or a missing parent, and the a-1 and a+1 neighbours that GetStackAttr
    // probes.
    if (frame < 0 || frame >= engine.FrameCount()) {
        return -1;
    }
    const lxra::Frame& f = engine.FrameAt(frame);
    if (f.op != static_cast<int32_t>(lxra::Op::SymbolAttrs)) {
        return -1;
    }
    // The flag word is read four bytes past the start of the SymbolAttrs instruction the frame
    // runs.
    return engine.Code().Word(f.instr + 4);
}

// The flags of the SymbolAttrs frame with the highest index up to `top` that has one of
// the bits; -1 when there is none.
long NearestAttributes(const lxra::ParseEngine& engine, long top, long bits)
{
    // Walks down by index, not along parent links. The first frame whose flags share any bit with
    // `bits` wins, whichever bit of the pair it sets.
    for (long at = top; at >= 0; --at) {
        const long flags = AttributeFlags(engine, at);
        if (flags != -1 && (flags & bits) != 0) {
            return flags;
        }
    }
    return -1;
}

// Where the text matched by the frame that completed last ends; -1 before any completed.
long MatchedEnd(const lxra::ParseEngine& engine)
{
    // A last completed child at pos 10 with len 3 gives 13, the offset just past its text.
    return engine.LastFrame() >= 0 ? engine.LastChild().pos + engine.LastChild().len : -1;
}

// Only phase 0 counts, so only a frame not yet handed to the host qualifies. Parse sets phase 1
// when it stops there, so the next call steps past the frame instead of stopping again.
bool IsExternalFrame(const lxra::ParseEngine& engine, long frame)
{
    const long flags = AttributeFlags(engine, frame);
    return flags != -1 && (flags & lxra::kAttrExternal) != 0 && engine.FrameAt(frame).phase == 0;
}

}  // namespace

// Guards every frame query. It is true only while a parse is open and its engine is not over;
// otherwise it replaces pending errors and warnings with the single kErrorNoParse.
bool ParserAPIImp::RequireParse()
{
    if (parser_ != nullptr && !parser_->Engine().Over()) {
        return true;
    }
    api_.ClearErrors();
    api_.ClearWarnings();
    api_.ThrowError(kErrorNoParse);
    return false;
}

long ParserAPIImp::EventFrame()
{
    const lxra::ParseEngine& engine = parser_->Engine();
    // On an Entered event the frame just pushed is the current one. On a Matched or Failed event
    // the frame has already completed, so the event is about LastFrame.
    return engine.LastEvent() == lxra::kEventEntered ? engine.CurrentFrame() : engine.LastFrame();
}

long ParserAPIImp::Parse()
{
    // Errors and the breakpoint id are cleared on each call, so GetCurrBreakpointID reports only a
    // stop made by this call.
    api_.ClearErrors();
    api_.ClearWarnings();
    currentBreakpoint_ = 0;
    // A null parser means a fresh parse: ForgetParse drops the previous tree and searches first. A
    // call made after a break or an external stop finds parser_ set and goes straight to stepping.
    if (parser_ == nullptr) {
        ForgetParse();
        if (input_ == nullptr || grammar_ == nullptr) {
            api_.ThrowError(input_ == nullptr ? kErrorNoInput : kErrorNoGrammar);
            status_ = kParseStatusError;
            return status_;
        }
        parser_ = ParserImp::CreateNew(&api_);
        if (parser_ == nullptr) {
            status_ = kParseStatusError;
            return status_;
        }
        // An empty name lets StartParse take the grammar's default start symbol. Otherwise the
        // qualified name of startSymbol_ is looked up into this 2048-byte buffer.
        char startName[2048] = "";
        if (startSymbol_ != 0) {
            grammar_->GetSymbolQualifiedName(startSymbol_, startName, sizeof startName);
        }
        // The input must be consumed to its end, and parse errors become tree nodes. Any status
        // other than kStatusContinue leaves nothing to step, so the parser is deleted and Parse
        // reports an error.
        if (parser_->StartParse(grammar_, startName, input_, kParseInputMustEnd | kParseErrorsIntoTree) !=
            lxra::kStatusContinue) {
            ParserImp::Delete(parser_);
            parser_ = nullptr;
            status_ = kParseStatusError;
            return status_;
        }
        // -1 means nothing has been matched yet, so a kBreakInputPos breakpoint with param 0 can
        // fire on the first match that ends past 0.
        inputCursor_ = -1;
        tree_ = parser_->Engine().Tree();
        auto* grammar = dynamic_cast<GrammarImp*>(grammar_);
        // BreakpointFires and GetCurrSymbolID compare event instructions with this value to
        // recognise events of the start symbol. It is 0 when the grammar is not a GrammarImp.
        startProduction_ = grammar != nullptr ? grammar->GetContext()->GetValue(parser_->Engine().StartSymbol()) : 0;
    }
    lxra::ParseEngine& engine = parser_->Engine();
    // A parse stopped at a breakpoint right where an external symbol was entered stops
    // there again, so that the symbol's result comes from the host.
    if (!awaitingExternal_ && IsExternalFrame(engine, engine.CurrentFrame())) {
        engine.FrameAt(engine.CurrentFrame()).phase = 1;
        awaitingExternal_ = true;
        status_ = kParseStatusExternal;
        return status_;
    }
    // From here on, ParseCurrSymbol and FailCurrSymbol return 0 until Parse stops at another
    // external symbol.
    awaitingExternal_ = false;
    // Steps run until the engine answers something other than kStatusContinue. A step that leaves
    // no current frame is passed over without testing breakpoints.
    while (parser_->Step() == lxra::kStatusContinue) {
        const long current = engine.CurrentFrame();
        if (current < 0) {
            continue;
        }
        // Computed once per step, so every breakpoint tested for this step sees the same end.
        const long matchedEnd = MatchedEnd(engine);
        // Breakpoints are tested in the order they were set, and only the first that fires is
        // reported. A stop on a Matched event still advances inputCursor_, so resuming does not
        // fire the same kBreakInputPos breakpoint again.
        for (const Breakpoint& breakpoint : breakpoints_) {
            if (BreakpointFires(breakpoint)) {
                currentBreakpoint_ = breakpoint.id;
                if (engine.LastEvent() == lxra::kEventMatched) {
                    inputCursor_ = matchedEnd;
                }
                status_ = kParseStatusBreak;
                return status_;
            }
        }
        // inputCursor_ is compared in BreakpointFires before it moves here. For example, with
        // cursor 5, a match ending at 9 and param 7, the test 5 < 7 < 9 fires; afterwards the
        // cursor is 9.
        if (engine.LastEvent() == lxra::kEventMatched) {
            inputCursor_ = matchedEnd;
        }
        if (IsExternalFrame(engine, current)) {
            // The frame is taken up as if its handler had answered; the answer is the
            // status the host sets before the next step.
            engine.FrameAt(current).phase = 1;
            awaitingExternal_ = true;
            status_ = kParseStatusExternal;
            return status_;
        }
    }
    // The step loop has ended. EndParse takes the tree and deletes the parser, and an Unknown
    // result is reported as an error, so a finished Parse never answers Unknown.
    status_ = EndParse();
    if (status_ == kParseStatusUnknown) {
        status_ = kParseStatusError;
    }
    return status_;
}

bool ParserAPIImp::BreakpointFires(const Breakpoint& breakpoint)
{
    const lxra::ParseEngine& engine = parser_->Engine();
    const long event = engine.LastEvent();
    const long mask = breakpoint.mask;
    const long param = breakpoint.param;
    // param 0 matches any symbol. When param equals startSymbol_, the event instruction is
    // compared with startProduction_ instead of the symbol id. In every case the event's own bit
    // must also be set in the mask.
    if ((mask & kEventsOfSymbols) != 0) {
        bool fires = false;
        if (param != 0 && param == startSymbol_) {
            fires = engine.LastEventInstruction() == startProduction_ && (mask & event) != 0;
        } else {
            const long symbol = engine.LastEventSymbol();
            fires = symbol != 0 && (param == 0 || param == symbol) && (mask & event) != 0;
        }
        if (fires) {
            // GetCurrEventType reports this value. It holds the event itself for symbol
            // breakpoints and the whole mask for positional ones.
            currentEvent_ = event;
        }
        return fires;
    }
    // The positional kinds below, except the step counts, fire only on a Matched event of a
    // completed frame.
    const bool matched = event == lxra::kEventMatched && engine.LastFrame() >= 0;
    bool fires = false;
    switch ((mask >> 8) & 0xFF) {
        case kBreakInputPos:
            // Fires when param lies strictly past the end of the previous match and strictly
            // before the end of this one.
            fires = matched && inputCursor_ < param && param < MatchedEnd(engine);
            break;
        case kBreakWithinMatch:
            // Inclusive at both ends: a match at pos 4 with length 3 fires for every param from 4
            // through 7.
            fires = matched && engine.LastChild().pos <= param && param <= MatchedEnd(engine);
            break;
        case kBreakStep:
            // Fires on the single step whose count equals param, whatever the event.
            fires = engine.StepCount() == param;
            break;
        case kBreakStepMultiple:
            // A param below 1 never fires, which also keeps the modulo off zero. Param 3 fires at
            // steps 3, 6, 9 and so on.
            fires = param >= 1 && engine.StepCount() % param == 0;
            break;
        default:
            break;
    }
    if (fires) {
        currentEvent_ = mask;
    }
    return fires;
}

long ParserAPIImp::EndParse()
{
    // With no parser there is nothing to end, so the last status is returned unchanged.
    if (parser_ == nullptr) {
        return status_;
    }
    // The parser hands its tree over here, so tree_ takes it before the parser is deleted; from
    // then on ForgetParse deletes it.
    tree_ = parser_->EndParse();
    // Errors of the parse are posted as it ends.
    const bool failed = api_.GetNumErrors() > 0;
    ParserImp::Delete(parser_);
    parser_ = nullptr;
    // Counts errors and warnings together; SaveToCache records this value.
    errorCount_ = api_.GetNumErrors() + api_.GetNumWarnings();
    currentEvent_ = 0;
    awaitingExternal_ = false;
    // A parse with errors keeps its tree (with the error nodes), but is no complete parse.
    status_ = tree_ != nullptr && !failed ? kParseStatusComplete : kParseStatusUnknown;
    return status_;
}

long ParserAPIImp::SetBreakpoint(long eventMask, long eventParam)
{
    // Ids come from nextBreakpointId_, which only grows until a grammar change resets it to 1.
    // Identical masks and params are kept as separate breakpoints.
    breakpoints_.push_back({nextBreakpointId_, eventMask, eventParam});
    return nextBreakpointId_++;
}

void ParserAPIImp::RemoveBreakpoint(long id)
{
    // Removes the first breakpoint with this id; an unknown id is ignored.
    for (auto it = breakpoints_.begin(); it != breakpoints_.end(); ++it) {
        if (it->id == id) {
            breakpoints_.erase(it);
            return;
        }
    }
}

void ParserAPIImp::RemoveAllBreakpoints()
{
    breakpoints_.clear();
}

long ParserAPIImp::GetCurrStatus()
{
    return status_;
}

long ParserAPIImp::GetCurrBreakpointID()
{
    return currentBreakpoint_;
}

long ParserAPIImp::GetCurrEventType()
{
    // Returns 0 whenever no parse is open.
    return parser_ != nullptr ? currentEvent_ : 0;
}

long ParserAPIImp::GetCurrStep()
{
    return parser_ != nullptr ? parser_->Engine().StepCount() : 0;
}

int ParserAPIImp::ParseCurrSymbol(long numChars)
{
    // Only an external symbol waits for a result; at any other stop the status register
    // holds the result of the frame just completed, which must not change.
    if (parser_ == nullptr || !awaitingExternal_) {
        return 0;
    }
    // A negative count becomes a failure. Any other count, 0 included, goes to the engine
    // unchanged as the symbol's result.
    parser_->Engine().SetStatus(numChars < 0 ? lxra::kStatusFailure : numChars);
    return 1;
}

int ParserAPIImp::FailCurrSymbol()
{
    if (parser_ == nullptr || !awaitingExternal_) {
        return 0;
    }
    parser_->Engine().SetStatus(lxra::kStatusFailure);
    return 1;
}

long ParserAPIImp::GetCurrInputPos()
{
    if (!RequireParse()) {
        return 0;
    }
    const lxra::ParseEngine& engine = parser_->Engine();
    // The position of the frame on top of the stack, or 0 when the stack is empty.
    return engine.CurrentFrame() >= 0 ? engine.FrameAt(engine.CurrentFrame()).pos : 0;
}

long ParserAPIImp::GetCurrNodeID()
{
    if (!RequireParse()) {
        return 0;
    }
    const long frame = EventFrame();
    return frame >= 0 ? parser_->Engine().FrameAt(frame).node : 0;
}

long ParserAPIImp::GetCurrSymbolID()
{
    if (parser_ == nullptr) {
        return 0;
    }
    const lxra::ParseEngine& engine = parser_->Engine();
    // Resolution order: first the symbol of the last event. Then, for an event of the start
    // production, the chosen start symbol or else the engine's. Then, when the current frame is a
    // SymbolAttrs frame, its parent's symbol. Otherwise 0.
    if (engine.LastEventSymbol() != 0) {
        return engine.LastEventSymbol();
    }
    if (engine.LastEventInstruction() != 0 && engine.LastEventInstruction() == startProduction_) {
        return startSymbol_ != 0 ? startSymbol_ : engine.StartSymbol();
    }
    const long current = engine.CurrentFrame();
    if (AttributeFlags(engine, current) != -1) {
        const long parent = engine.FrameAt(current).parent;
        return parent >= 0 ? engine.FrameAt(parent).symbol : 0;
    }
    return 0;
}

void ParserAPIImp::SetStackItemData(long data)
{
    if (!RequireParse()) {
        return;
    }
    const long frame = EventFrame();
    if (frame >= 0) {
        // The data is stored on the frame the current event is about, so on a Matched stop it
        // lands on the completed frame, not the one on top.
        parser_->Engine().FrameAt(frame).itemData = data;
    }
}

long ParserAPIImp::GetStackItemData(short searchPrevious)
{
    if (!RequireParse()) {
        return 0;
    }
    const lxra::ParseEngine& engine = parser_->Engine();
    const long frame = EventFrame();
    if (frame < 0) {
        return 0;
    }
    // A nonzero searchPrevious climbs parent links from the event frame to the first nonzero data,
    // so stored 0 cannot be told apart from no data.
    if (searchPrevious == 0) {
        return engine.FrameAt(frame).itemData;
    }
    for (long at = frame; at >= 0; at = engine.FrameAt(at).parent) {
        if (engine.FrameAt(at).itemData != 0) {
            return engine.FrameAt(at).itemData;
        }
    }
    return 0;
}

int ParserAPIImp::GetStackAttr(long attrId)
{
    if (!RequireParse()) {
        return 0;
    }
    const lxra::ParseEngine& engine = parser_->Engine();
    // a is the top frame. Case 2 reads the frame just below it and case 32 the one just above,
    // both through AttributeFlags, which gives -1 outside the stack.
    const long a = engine.CurrentFrame();
    // For a pair of bits, "has" is false and "has not" true when no frame has either.
    const auto has = [&](long pair, long bit) {
        const long flags = NearestAttributes(engine, a, pair);
        return flags != -1 && (flags & bit) != 0;
    };
    const auto hasNot = [&](long pair, long bit) {
        const long flags = NearestAttributes(engine, a, pair);
        return flags == -1 || (flags & bit) == 0;
    };
    switch (attrId) {
        case 1:
            // Ids 1 and 32768 only ask whether any frame has that bit. The others come in pairs of
            // opposite answers over one pair of bits: for example, 4 and 8 both find the nearest
            // frame with 0x4 or 0x8, then test 0x8.
            return NearestAttributes(engine, a, 0x1) != -1;
        case 2: {
            const long flags = AttributeFlags(engine, a - 1);
            return flags != -1 && (flags & 0x2) != 0;
        }
        case 4:
            return hasNot(0xC, 0x8);
        case 8:
            return has(0xC, 0x8);
        case 32: {
            const long flags = AttributeFlags(engine, a + 1);
            return flags != -1 && (flags & 0x20) != 0;
        }
        case 128:
            return has(0x180, 0x80);
        case 256:
            return hasNot(0x180, 0x80);
        case 512:
            return hasNot(0x600, 0x400);
        case 1024:
            return has(0x600, 0x400);
        case 2048:
            return has(0x1800, 0x800);
        case 4096:
            return hasNot(0x1800, 0x800);
        case 8192:
            return has(0x6000, 0x2000);
        case 16384:
            return hasNot(0x6000, 0x2000);
        case 32768:
            return NearestAttributes(engine, a, 0x8000) != -1;
        case 262144:
            return has(0xC0000, 0x40000);
        case 524288:
            return hasNot(0xC0000, 0x40000);
        default:
            // The unknown id is attached as the ATTR_ID detail, and the answer is 0.
            if (LXError* error = api_.ThrowError(kErrorUnknownAttribute)) {
                error->SetIntDetail("ATTR_ID", attrId);
            }
            return 0;
    }
}

const char* ParserAPIImp::GetSpaceChars()
{
    if (!RequireParse()) {
        return Text("");
    }
    const lxra::ParseEngine& engine = parser_->Engine();
    // The nearest SetSpaces frame with a character list wins. One naming a space symbol (count
    // kSpaceSymbolCount) is passed over here and left to GetSpaceSymbolID.
    for (long at = engine.CurrentFrame(); at >= 0; --at) {
        const lxra::Frame& f = engine.FrameAt(at);
        if (f.op != static_cast<int32_t>(lxra::Op::SetSpaces)) {
            continue;
        }
        // The count word lies 8 bytes past the instruction start and the characters follow from
        // byte 12; a count of 0 or less gives an empty text.
        const long count = engine.Code().Word(f.instr + 8);
        if (count == lxra::kSpaceSymbolCount) {
            continue;
        }
        return Text(count > 0 ? std::string(engine.Code().Bytes(f.instr + 12, count)) : std::string());
    }
    return Text("");
}

long ParserAPIImp::GetSpaceSymbolID()
{
    if (!RequireParse()) {
        return 0;
    }
    const lxra::ParseEngine& engine = parser_->Engine();
    for (long at = engine.CurrentFrame(); at >= 0; --at) {
        const lxra::Frame& f = engine.FrameAt(at);
        if (f.op != static_cast<int32_t>(lxra::Op::SetSpaces)) {
            continue;
        }
        // Only the nearest SetSpaces frame counts. If it holds characters rather than a symbol, or
        // there is no context, the answer is 0.
        if (engine.Code().Word(f.instr + 8) != lxra::kSpaceSymbolCount || engine.Context() == nullptr) {
            return 0;
        }
        // The symbol reference stored at byte 12 is resolved in the scope of the start symbol's
        // super context.
        const long scope = engine.Context()->FindSuperContext(engine.StartSymbol());
        return lxra::ResolveSymbolRef(*engine.Context(), engine.Code().Word(f.instr + 12), scope, 0);
    }
    return 0;
}
