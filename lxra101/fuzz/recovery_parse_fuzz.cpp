// Parses arbitrary text with the statement language of the grammar library, a grammar
// that recovers from errors (compiled from its source once). Every parse ends with a tree
// whose nodes lie in the input; every error and warning lies in the input, and there are
// at most as many as the input has characters, plus the one of a failed parse: each
// recovery belongs to a statement that consumed its keyword. With the errors kept in the
// tree and without, the same errors are posted and the trees differ by the error nodes
// only.
//
// A parse is stopped after kMaxSteps steps: recovery inside blocks left open takes steps
// that double with each level of nesting (see the runtime's README), so a few dozen "{"
// would otherwise run for hours. A stopped parse must still end cleanly.

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/diagnostics.h"
#include "compiler/grammar_compiler.h"
#include "fuzz_support.h"
#include "lxra101/lexora_api.h"
#include "lxra101/lx_parse_tree.h"
#include "lxra101/parser_imp.h"

namespace {

using lxra::fuzzing::Check;

constexpr long kErrorNodeType = 25;  // the opcode of ErrorMark, the instruction of error nodes
constexpr long kMaxSteps = 20000;

LexoraAPI& Api()
{
    static LexoraAPI api;
    return api;
}

LXGrammar* Statements()
{
    static LXGrammar* grammar = [] {
        std::ifstream in(LXRA_STATEMENTS_GRAMMAR, std::ios::binary);
        std::ostringstream source;
        source << in.rdbuf();
        lxra::compiler::Diagnostics diagnostics;
        return lxra::compiler::LoadGrammarSource(Api(), source.str(), diagnostics);
    }();
    return grammar;
}

struct Posted {
    long code;
    bool warning;
    long severity;
    long position;
    long length;
    long step;
    std::string expecting;
    bool operator==(const Posted&) const = default;
};

std::vector<Posted> AllPosted(long length)
{
    LexoraAPI& api = Api();
    std::vector<Posted> all;
    const auto read = [&](LXError* e, bool warning) {
        const char* expecting = e->GetStrDetail("Expecting");
        Posted p{e->GetCode(),
                 warning,
                 e->GetIntDetail("Severity"),
                 e->GetIntDetail("StartPos"),
                 e->GetIntDetail("NumChars"),
                 e->GetIntDetail("StepNumber"),
                 expecting != nullptr ? expecting : ""};
        Check(p.position >= 0 && p.position <= length && p.length >= 0, "an error lies in the input");
        all.push_back(p);
    };
    for (LXError* e = api.GetLastError(); e != nullptr; e = api.GetPrevError(e)) {
        read(e, false);
    }
    for (LXError* w = api.GetFirstWarning(); w != nullptr; w = api.GetNextWarning(w)) {
        read(w, true);
    }
    return all;
}

// Nodes of the tree, checked; error nodes and their attributes counted apart.
long CheckTree(LXParseTree* tree, long length, long& errorNodes)
{
    Check(tree != nullptr, "a parse gives a tree");
    const long nodes = tree->GetNumNodes();
    errorNodes = 0;
    for (long node = 1; node <= nodes; ++node) {
        Check(tree->GetParent(node) < node, "parents come before their children");
        if (tree->GetNodeType(node) == kErrorNodeType) {
            errorNodes += 1 + tree->GetNumChildren(node);
        }
        if (tree->GetNodeType(node) != -1) {
            Check(tree->GetValuePos(node) >= 0 && tree->GetValuePos(node) + tree->GetValueSize(node) <= length,
                  "nodes cover the input only");
        }
    }
    Api().DeleteParseTree(tree);
    return nodes;
}

// The tree of a parse with at most kMaxSteps steps, checked, and what it posted.
struct Run {
    bool finished = false;
    long nodes = 0;
    long errorNodes = 0;
    std::vector<Posted> posted;
};

Run ParseBounded(LXGrammar* grammar, const std::string& text, unsigned long flags)
{
    LexoraAPI& api = Api();
    api.ClearErrors();
    api.ClearWarnings();
    const long length = static_cast<long>(text.size());
    LXInputStream* stream = api.OpenBufferStream(text.c_str(), length);
    Check(stream != nullptr, "a text in memory opens");
    ParserImp* parser = ParserImp::CreateNew(&api);
    Run run;
    long status = parser->StartParse(grammar, nullptr, stream, flags);
    for (long step = 0; step < kMaxSteps && status == -2; ++step) {
        status = parser->Step();
    }
    run.finished = status != -2;
    run.nodes = CheckTree(parser->EndParse(), length, run.errorNodes);
    run.posted = AllPosted(length);
    ParserImp::Delete(parser);
    api.CloseStream(stream);
    return run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LXGrammar* grammar = Statements();
    Check(grammar != nullptr, "the statement language compiles and loads");
    const std::string text(reinterpret_cast<const char*>(data), size);
    const long length = static_cast<long>(size);

    const Run withNodes = ParseBounded(grammar, text, kParseInputMustEnd | kParseErrorsIntoTree);
    Check(static_cast<long>(withNodes.posted.size()) <= length + 1,
          "at most one error for each character, and the failure");
    const Run withoutNodes = ParseBounded(grammar, text, kParseInputMustEnd);
    Check(withoutNodes.errorNodes == 0, "without flag 4 no error node stays");
    Check(withNodes.finished == withoutNodes.finished, "error nodes take no steps of their own");
    if (withNodes.finished) {
        Check(withoutNodes.posted == withNodes.posted, "the same errors with error nodes and without");
        Check(withNodes.nodes - withNodes.errorNodes == withoutNodes.nodes, "the trees differ by the error nodes only");
    }
    return 0;
}
