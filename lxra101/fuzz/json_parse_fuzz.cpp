// Parses arbitrary text with the JSON grammar that comes with the runtime, from memory and
// through a file stream with a small window. Every parse gives a tree whose nodes lie in
// the input; it either matches the whole text without errors or posts exactly one error
// of a failed parse; both streams give the same answer.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_support.h"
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

LXGrammar* JsonGrammar()
{
    static LXGrammar* grammar = [] {
        lxra::GrammarBuilder builder;
        lxra::grammars::BuildJson(builder);
        static const std::vector<char> image = builder.Image();
        return Api().LoadGrammarFromBuffer(image.data(), static_cast<long>(image.size()));
    }();
    return grammar;
}

struct Outcome {
    long nodes = 0;
    long code = 0;  // 0: no error
    long position = -1;
};

Outcome Check(LXParseTree* tree, long length)
{
    LexoraAPI& api = Api();
    Check(tree != nullptr, "a parse gives a tree");
    Outcome outcome;
    outcome.nodes = tree->GetNumNodes();
    for (long node = 1; node <= outcome.nodes; ++node) {
        Check(tree->GetValuePos(node) >= 0 && tree->GetValuePos(node) + tree->GetValueSize(node) <= length,
              "nodes cover the input only");
    }
    Check(api.GetNumWarnings() == 0, "the grammar warns of nothing");
    if (api.GetNumErrors() == 0) {
        Check(tree->GetValueSize(1) == length, "a parse without errors matched the whole input");
    } else {
        Check(api.GetNumErrors() == 1, "a failed parse posts one error");
        LXError* error = api.GetLastError();
        outcome.code = error->GetCode();
        outcome.position = error->GetIntDetail("StartPos");
        Check(outcome.code == 1005 || outcome.code == 1006 || outcome.code == 1010 || outcome.code == 1011,
              "the error is a failed parse");
        Check(outcome.position >= 0 && outcome.position <= length, "the error lies in the input");
    }
    api.DeleteParseTree(tree);
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LXGrammar* grammar = JsonGrammar();
    Check(grammar != nullptr, "the JSON grammar loads");
    const std::string text(reinterpret_cast<const char*>(data), size);
    const long length = static_cast<long>(size);
    const Outcome fromMemory = Check(Api().Parse(grammar, nullptr, text.c_str(), length, kParseInputMustEnd), length);

    const std::string& path = lxra::fuzzing::ScratchFile(".json");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    Check(file != nullptr && std::fwrite(text.data(), 1, size, file) == size && std::fclose(file) == 0,
          "the scratch file is written");
    LXInputStream* stream = Api().OpenFileStream(path.c_str(), 64);
    Check(stream != nullptr, "the scratch file opens");
    const Outcome fromFile = Check(Api().Parse(grammar, nullptr, stream, kParseInputMustEnd), length);
    Api().CloseStream(stream);
    Check(fromFile.nodes == fromMemory.nodes && fromFile.code == fromMemory.code &&
              fromFile.position == fromMemory.position,
          "a file stream gives what the text in memory gives");
    return 0;
}
