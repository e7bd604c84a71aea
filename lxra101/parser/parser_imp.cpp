// ParserImp, the engine's exported face, and the LXParser object handed to listeners.

#include "lxra101/parser_imp.h"

#include <algorithm>
#include <new>
#include <utility>

#include "core/text_buffer.h"
#include "lxra101/grammar_imp.h"
#include "lxra101/lexora_api.h"
#include "lxra101/parse_tree_imp.h"
#include "parser/parse_engine.h"

LXParser::~LXParser() = default;

ParserImp::ParserImp(std::unique_ptr<lxra::ParseEngine> engine) : engine_(std::move(engine)) {}

ParserImp::~ParserImp() = default;

ParserImp* ParserImp::CreateNew(LexoraAPI* api)
{
    std::unique_ptr<lxra::ParseEngine> engine(new (std::nothrow) lxra::ParseEngine(api));
    if (engine == nullptr) {
        return nullptr;
    }
    // If this allocation fails, engine still owns the engine and frees it on return, so the caller
    // gets null and leaks nothing.
    return new (std::nothrow) ParserImp(std::move(engine));
}

void ParserImp::Delete(ParserImp* parser)
{
    delete parser;
}

LXParseTree* ParserImp::Parse(LXGrammar* grammar, const char* startSymbol, LXInputStream* stream, unsigned long flags)
{
    // The steps run only when Start leaves the parse going, but EndParse runs either way, so a
    // refused start still returns End's result.
    if (StartParse(grammar, startSymbol, stream, flags) == lxra::kStatusContinue) {
        // Step returns kStatusContinue while a frame is current; any other value is the parse's
        // final status.
        while (Step() == lxra::kStatusContinue) {
        }
    }
    return EndParse();
}

long ParserImp::StartParse(LXGrammar* grammar, const char* startSymbol, LXInputStream* stream, unsigned long flags)
{
    return engine_->Start(grammar, startSymbol, stream, flags);
}

long ParserImp::Step()
{
    return engine_->Step();
}

LXParseTree* ParserImp::EndParse()
{
    return engine_->End();
}

long ParserImp::GetNodeFromContext(long frame)
{
    return engine_->NodeFromContext(frame);
}

namespace lxra {

Frame* ParserCallback::Current()
{
    const long current = engine_.CurrentFrame();
    // Null when no frame is current, before a start or once the parse is over; every getter below
    // then answers 0.
    return current >= 0 && current < engine_.FrameCount() ? &engine_.FrameAt(current) : nullptr;
}

LXGrammar* ParserCallback::GetGrammar()
{
    return engine_.Grammar();
}

LXParseTree* ParserCallback::GetParseTree()
{
    return engine_.Tree();
}

long ParserCallback::GetCurrNodeID()
{
    const Frame* frame = Current();
    return frame != nullptr ? frame->node : 0;
}

void ParserCallback::SetStackItemData(long data)
{
    if (Frame* frame = Current()) {
        frame->itemData = data;
    }
}

long ParserCallback::GetStackItemData(int searchPrevious)
{
    const Frame* frame = Current();
    // With searchPrevious 0 only the current frame's own data counts, even when it is 0.
    if (frame == nullptr || searchPrevious == 0) {
        return frame != nullptr ? frame->itemData : 0;
    }
    // Walks parent links up to the root and returns the first nonzero data, so data stored as 0 is
    // indistinguishable from none.
    for (long at = engine_.CurrentFrame(); at >= 0; at = engine_.FrameAt(at).parent) {
        if (engine_.FrameAt(at).itemData != 0) {
            return engine_.FrameAt(at).itemData;
        }
    }
    return 0;
}

LXInputStream* ParserCallback::GetInputStream()
{
    return engine_.Input().Stream();
}

const char* ParserCallback::GetCurrText(char* buf, int size)
{
    const Frame* frame = Current();
    if (buf == nullptr || size <= 0) {
        return NoRoomResult();
    }
    if (frame == nullptr) {
        return CopyTruncated(buf, size, "");
    }
    // One byte is kept for the terminating NUL: with size 4 and a match of 10 characters, 3 are
    // read and buf[3] ends the text.
    const long n = std::min<long>(frame->len, size - 1L);
    const long read = n > 0 ? engine_.Input().Reader().ReadAt(buf, frame->pos, n) : 0;
    // A negative read count from the reader becomes 0, giving an empty string instead of a write
    // before buf.
    buf[std::max(read, 0L)] = '\0';
    return buf;
}

long ParserCallback::GetCurrInputPos()
{
    const Frame* frame = Current();
    return frame != nullptr ? frame->pos : 0;
}

long ParserCallback::GetCurrLength()
{
    const Frame* frame = Current();
    return frame != nullptr ? frame->len : 0;
}

long ParserCallback::GetCurrSymbolID()
{
    const Frame* frame = Current();
    return frame != nullptr ? frame->symbol : 0;
}

long ParserCallback::GetCurrGrammarOffset()
{
    const Frame* frame = Current();
    return frame != nullptr ? frame->instr : 0;
}

LXError* ParserCallback::ThrowError(long code)
{
    // Without an API object no error is made and null is returned.
    return engine_.Api() != nullptr ? engine_.Api()->ThrowError(code) : nullptr;
}

LXError* ParserCallback::PostWarning(long code)
{
    return engine_.Api() != nullptr ? engine_.Api()->PostWarning(code) : nullptr;
}

}  // namespace lxra
