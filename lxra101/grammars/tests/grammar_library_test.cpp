// The library of grammars as the build leaves it: every grammar compiles without a
// diagnostic, the build's image of it loads through the runtime with its start symbol,
// and each grammar comes with sample inputs.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "compiler/grammar_compiler.h"
#include "lxra101.h"

namespace {

struct LibraryGrammar {
    const char* name;
    const char* startSymbol;  // as GetDefStartSymbolName gives it
    const char* sampleExtension;
};

const LibraryGrammar kLibrary[] = {
    {"json", "document", ".json"}, {"arithmetic", "expression", ".expr"}, {"csv", "file", ".csv"},
    {"ini", "file", ".ini"},       {"statements", "program", ".stm"},     {"notation", "file", ".lxg"},
};

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void PrintTo(const LibraryGrammar& g, std::ostream* out)
{
    *out << g.name;
}

class GrammarLibrary : public testing::TestWithParam<LibraryGrammar> {};

TEST_P(GrammarLibrary, CompilesCleanlyLoadsAndHasSamples)
{
    const LibraryGrammar& g = GetParam();
    const std::filesystem::path source = std::filesystem::path(LXRA_GRAMMARS_DIR) / (std::string(g.name) + ".lxg");
    const std::string text = ReadFile(source);
    const auto result = lxra::compiler::CompileGrammar(text, lxra::compiler::CompileOptions{});
    EXPECT_FALSE(result.image.empty());
    EXPECT_TRUE(result.diagnostics.All().empty())
        << lxra::compiler::FormatDiagnostics(result.diagnostics, source.string(), text);

    const std::string image = std::string(LXRA_GRAMMAR_IMAGES_DIR) + "/" + g.name + ".GMR";
    LexoraAPI api;
    LXGrammar* grammar = api.LoadGrammar(image.c_str());
    ASSERT_NE(grammar, nullptr) << image;
    char name[64];
    EXPECT_STREQ(grammar->GetDefStartSymbolName(name, sizeof name), g.startSymbol);
    api.UnloadGrammar(grammar);

    // The notation's own samples are the library's grammars.
    const std::filesystem::path samples = g.sampleExtension == std::string(".lxg")
                                              ? std::filesystem::path(LXRA_GRAMMARS_DIR)
                                              : std::filesystem::path(LXRA_GRAMMARS_DIR) / "samples";
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(samples)) {
        count += entry.path().extension() == g.sampleExtension ? 1 : 0;
    }
    EXPECT_GT(count, 0);
}

INSTANTIATE_TEST_SUITE_P(Grammars, GrammarLibrary, testing::ValuesIn(kLibrary),
                         [](const testing::TestParamInfo<LibraryGrammar>& info) { return info.param.name; });

}  // namespace
