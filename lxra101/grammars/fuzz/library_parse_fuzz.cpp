// Parses arbitrary text with the library's grammars, compiled from their sources when the
// run starts. The first byte chooses the grammar (JSON, arithmetic, CSV, INI, the
// notation, the statement language); the rest is the text. Every parse gives a tree whose
// nodes lie in the input; it either matches the whole text without errors or posts errors
// of a failed parse within the input: exactly one, except for the statement language,
// which recovers from errors and may report several. A text json.lxg takes is JSON, so
// the builder's JSON grammar takes it too, with the same tree node for node.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/grammar_compiler.h"
#include "fuzz/fuzz_support.h"
#include "grammars/sample_grammars.h"
#include "lxra101/lexora_api.h"
#include "lxra101/parser_imp.h"

namespace {

using lxra::fuzzing::Check;

LexoraAPI& Api()
{
    static LexoraAPI api;
    return api;
}

// New grammars go at the end, so that the seeds keep their grammar.
const char* const kGrammars[] = {"json", "arithmetic", "csv", "ini", "notation", "statements"};
constexpr size_t kRecoveringGrammar = 5;
constexpr size_t kGrammarCount = sizeof kGrammars / sizeof kGrammars[0];

LXGrammar* Load(const std::vector<char>& image)
{
    return Api().LoadGrammarFromBuffer(image.data(), static_cast<long>(image.size()));
}

// The library's grammars, compiled from their sources once, unloaded when the process
// ends (the runtime object, made before them, outlives them).
class LibraryGrammars {
public:
    LibraryGrammars()
    {
        for (const char* name : kGrammars) {
            const std::string path = std::string(LXRA_GRAMMARS_DIR) + "/" + name + ".lxg";
            std::ifstream in(path, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            lxra::compiler::CompileResult compiled = lxra::compiler::CompileGrammar(text.str(), {});
            if (!in.good() || !compiled.diagnostics.All().empty()) {
                std::fprintf(stderr, "%s: cannot be read, or does not compile without a message\n", path.c_str());
                std::abort();
            }
            images_.push_back(std::move(compiled.image));
            grammars_.push_back(Load(images_.back()));
            Check(grammars_.back() != nullptr, "every library grammar loads");
        }
    }
    ~LibraryGrammars()
    {
        for (LXGrammar* grammar : grammars_) {
            Api().UnloadGrammar(grammar);
        }
    }
    LibraryGrammars(const LibraryGrammars&) = delete;
    LibraryGrammars& operator=(const LibraryGrammars&) = delete;

    LXGrammar* operator[](size_t index) const { return grammars_[index]; }

private:
    std::vector<std::vector<char>> images_;
    std::vector<LXGrammar*> grammars_;
};

LXGrammar* LibraryGrammar(size_t index)
{
    static const LibraryGrammars grammars;
    return grammars[index];
}

LXGrammar* BuiltJsonGrammar()
{
    static LXGrammar* grammar = [] {
        lxra::GrammarBuilder builder;
        lxra::grammars::BuildJson(builder);
        static const std::vector<char> image = builder.Image();
        return Load(image);
    }();
    return grammar;
}

// Checks the parse's tree and errors; true when the parse matched the whole input.
bool CheckParse(LXParseTree* tree, long length, bool recovers)
{
    LexoraAPI& api = Api();
    Check(tree != nullptr, "a parse gives a tree");
    for (long node = 1; node <= tree->GetNumNodes(); ++node) {
        Check(tree->GetValuePos(node) >= 0 && tree->GetValuePos(node) + tree->GetValueSize(node) <= length,
              "nodes cover the input only");
    }
    Check(api.GetNumWarnings() == 0, "the grammar warns of nothing");
    if (api.GetNumErrors() == 0) {
        Check(tree->GetValueSize(1) == length, "a parse without errors matched the whole input");
        return true;
    }
    Check(recovers || api.GetNumErrors() == 1, "a failed parse posts one error");
    for (LXError* error = api.GetLastError(); error != nullptr; error = api.GetPrevError(error)) {
        const long code = error->GetCode();
        const long position = error->GetIntDetail("StartPos");
        Check(code == 1005 || code == 1006 || code == 1010 || code == 1011, "the error is a failed parse");
        Check(position >= 0 && position <= length, "the error lies in the input");
    }
    return false;
}

bool SameTrees(LXParseTree& a, LXParseTree& b)
{
    if (a.GetNumNodes() != b.GetNumNodes()) {
        return false;
    }
    char left[128];
    char right[128];
    for (long node = 1; node <= a.GetNumNodes(); ++node) {
        if (a.GetValuePos(node) != b.GetValuePos(node) || a.GetValueSize(node) != b.GetValueSize(node) ||
            a.GetParent(node) != b.GetParent(node) ||
            std::string(a.GetLabel(node, left, sizeof left)) != b.GetLabel(node, right, sizeof right)) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    const size_t index = data[0] % kGrammarCount;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const long length = static_cast<long>(text.size());
    LXParseTree* tree = Api().Parse(LibraryGrammar(index), nullptr, text.c_str(), length, kParseInputMustEnd);
    const bool matched = CheckParse(tree, length, index == kRecoveringGrammar);
    if (matched && std::string(kGrammars[index]) == "json") {
        LXParseTree* reference = Api().Parse(BuiltJsonGrammar(), nullptr, text.c_str(), length, kParseInputMustEnd);
        Check(CheckParse(reference, length, false), "what json.lxg takes, the builder's JSON grammar takes");
        Check(SameTrees(*tree, *reference), "both JSON grammars give the same tree");
        Api().DeleteParseTree(reference);
    }
    Api().DeleteParseTree(tree);
    return 0;
}
