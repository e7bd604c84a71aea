// ParserImp: the parser engine. It interprets a loaded grammar's byte code over an input
// stream and builds a parse tree, one frame operation per Step, so that a host can run a
// parse in one call (Parse, or LexoraAPI::Parse) or step by step:
//
//   ParserImp* parser = ParserImp::CreateNew(&api);
//   if (parser->StartParse(grammar, "calc.sum", stream, 1) == -2) {
//       while (parser->Step() == -2) {
//       }
//   }
//   LXParseTree* tree = parser->EndParse();   // the host owns the tree
//   ParserImp::Delete(parser);
//
// Errors go to the lists of the LexoraAPI the parser was made with.
#pragma once

#include <memory>

#include "lxra101/lx_grammar.h"
#include "lxra101/lx_input_stream.h"
#include "lxra101/lx_parse_tree.h"
#include "lxra101/lxra101_export.h"

class LexoraAPI;

namespace lxra {
class ParseEngine;
}

// StartParse flags.
constexpr unsigned long kParseInputMustEnd = 1;    // the input must end after the start symbol
constexpr unsigned long kParseErrorsIntoTree = 4;  // errors are recorded as nodes of the tree

class LXRA101_API ParserImp {
public:
    // A parser that posts into api; null when memory runs out.
    static ParserImp* CreateNew(LexoraAPI* api);
    static void Delete(ParserImp* parser);

    // Slot 0 (two entries on Linux).
    virtual ~ParserImp();
    // Slot 1: a whole parse: StartParse, Step while it gives -2, EndParse.
    virtual LXParseTree* Parse(LXGrammar* grammar, const char* startSymbol, LXInputStream* stream, unsigned long flags);

    // -2 when the parse is ready to step; -1 when it could not start (errors posted).
    // startSymbol null or "" means the grammar's default start symbol.
    long StartParse(LXGrammar* grammar, const char* startSymbol, LXInputStream* stream, unsigned long flags);
    // -2 while the parse goes on; then the final status: -1 after a failure to start, an
    // abort or a fatal error, otherwise the characters the root matched.
    long Step();
    // Finishes the parse (posts what was recorded), releases the frames and the reader
    // and hands over the tree; null when it has no nodes.
    LXParseTree* EndParse();
    // The tree node standing for a frame's context: the nearest node on the way from the
    // frame through its parents, or that node's last child when it has children.
    long GetNodeFromContext(long frame);

    // The engine's state, for the runtime's own use (the automation control, tests).
    lxra::ParseEngine& Engine() { return *engine_; }

    ParserImp(const ParserImp&) = delete;
    ParserImp& operator=(const ParserImp&) = delete;

private:
    LXRA101_INTERNAL explicit ParserImp(std::unique_ptr<lxra::ParseEngine> engine);

    std::unique_ptr<lxra::ParseEngine> engine_;
};
