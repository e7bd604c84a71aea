// Reads arbitrary bytes as a parse cache into a holder that stands for the automation
// control: whatever grammar path the cache names, a fixed grammar loads; a stored text
// becomes the input, a source path a fixed text file. A load either succeeds without
// errors or fails (with errors, unless the cache has no grammar); a tree that loads fits
// its grammar and input and can be walked.

#include <cstdio>
#include <memory>
#include <string>

#include "builder/grammar_builder.h"
#include "fuzz_support.h"
#include "lxra101/lexora_api.h"
#include "lxra101/parse_tree_imp.h"
#include "tree/parse_cache.h"
#include "tree_walk.h"

namespace {

using lxra::fuzzing::Check;

// A grammar and a text file written once per process.
struct Fixture {
    Fixture()
    {
        lxra::GrammarBuilder b;
        const long lang = b.AddGrammar(0, "lang");
        const auto decl = b.SymbolRef("Decl");
        b.AddSymbol(lang, "Program", b.Repeat(decl));
        b.AddSymbol(lang, "Decl", b.Conjunction({b.Literal("int"), b.CharRange('a', 'z')}));
        b.AddSymbol(lang, "<ERROR>", b.ErrorMark(b.Null(), b.Literal("missing")));
        // Beside the process's scratch file, which holds the cache.
        grammarPath = lxra::fuzzing::ScratchFile(".cache") + ".gmr";
        Check(b.WriteFile(grammarPath), "fixed grammar");
        sourcePath = lxra::fuzzing::ScratchFile(".cache") + ".txt";
        FILE* file = std::fopen(sourcePath.c_str(), "wb");
        Check(file != nullptr, "fixed source");
        std::fputs("int a; long b;", file);
        std::fclose(file);
    }
    ~Fixture()
    {
        std::remove(grammarPath.c_str());
        std::remove(sourcePath.c_str());
    }
    std::string grammarPath;
    std::string sourcePath;
};

const Fixture& TheFixture()
{
    static const Fixture fixture;
    return fixture;
}

class Holder final : public lxra::ParseCacheHolder {
public:
    explicit Holder(LexoraAPI& api) : api_(api) {}
    ~Holder() override
    {
        api_.DeleteParseTree(tree);
        api_.CloseStream(input);
        api_.UnloadGrammar(grammar);
    }
    bool SetGrammarFile(const char*) override
    {
        grammar = api_.LoadGrammar(TheFixture().grammarPath.c_str());
        return grammar != nullptr;
    }
    void SetStartSymbol(long) override {}
    bool SetInputText(const char* data, long length) override
    {
        text.assign(data, static_cast<size_t>(length));
        input = api_.OpenBufferStream(text.c_str(), static_cast<long>(text.size()));
        return input != nullptr;
    }
    bool SetInputFile(const char*) override
    {
        input = api_.OpenFileStream(TheFixture().sourcePath.c_str(), 0);
        return input != nullptr;
    }
    LXGrammar* Grammar() override { return grammar; }
    LXInputStream* Input() override { return input; }
    void SetTree(ParseTreeImp* read) override { tree = read; }
    void SetErrorCount(long count) override { errorCount = count; }

    LXGrammar* grammar = nullptr;
    LXInputStream* input = nullptr;
    std::string text;
    LXParseTree* tree = nullptr;
    long errorCount = -1;

private:
    LexoraAPI& api_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TheFixture();
    const std::string& path = lxra::fuzzing::ScratchFile(".cache");
    FILE* file = std::fopen(path.c_str(), "wb");
    Check(file != nullptr, "scratch file");
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    LexoraAPI api;
    Holder holder(api);
    const int loaded = lxra::LoadParseCache(path.c_str(), holder, api.GetErrorManager());
    Check(loaded == 0 || api.GetNumErrors() == 0, "a load that succeeds posts nothing");
    if (loaded == 1) {
        Check(holder.errorCount >= 0, "an error count comes with a load");
    }
    if (holder.tree != nullptr) {
        Check(loaded == 1, "a tree only comes with a load");
        const long length = holder.input->GetLength();
        for (long node = 1; node <= holder.tree->GetNumNodes(); ++node) {
            if (holder.tree->GetNodeType(node) != -1) {
                Check(holder.tree->GetValuePos(node) + holder.tree->GetValueSize(node) <= length,
                      "a tree covers input that is there");
            }
        }
        lxra::fuzzing::WalkTree(*holder.tree);
    }
    return 0;
}
