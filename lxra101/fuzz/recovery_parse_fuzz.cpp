// Parses arbitrary text with the statement language of the grammar library, a grammar
// that recovers from errors (compiled from its source once). Every parse ends (a hang is
// the fuzzer's time-out) with a tree whose nodes lie in the input; every error and
// warning lies in the input, and there are at most as many as the input has characters,
// plus the one of a failed parse: each recovery belongs to a statement that consumed its
// keyword. With the errors kept in the tree and without, the same errors are posted and
// the trees differ by the error nodes only.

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LXGrammar* grammar = Statements();
    Check(grammar != nullptr, "the statement language compiles and loads");
    const std::string text(reinterpret_cast<const char*>(data), size);
    const long length = static_cast<long>(size);

    long errorNodes = 0;
    const long withErrors =
        CheckTree(Api().Parse(grammar, nullptr, text.c_str(), length, kParseInputMustEnd | kParseErrorsIntoTree),
                  length, errorNodes);
    const std::vector<Posted> fromTree = AllPosted(length);
    Check(static_cast<long>(fromTree.size()) <= length + 1, "at most one error for each character, and the failure");

    long none = 0;
    const long withoutErrors =
        CheckTree(Api().Parse(grammar, nullptr, text.c_str(), length, kParseInputMustEnd), length, none);
    Check(none == 0, "without flag 4 no error node stays");
    Check(AllPosted(length) == fromTree, "the same errors with error nodes and without");
    Check(withErrors - errorNodes == withoutErrors, "the trees differ by the error nodes only");
    return 0;
}
