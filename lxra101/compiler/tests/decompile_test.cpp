// Images printed back as notation: an image the compiler wrote comes back to the same
// bytes after decompile and compile; images built by other means come back to the
// same instructions (their printed text is a fixed point), with what the notation
// cannot say remarked.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "builder/grammar_builder.h"
#include "compiler/grammar_compiler.h"
#include "compiler/grammar_decompiler.h"
#include "compiler/notation_parser.h"
#include "lxra101.h"

namespace {

using lxra::GrammarBuilder;
using lxra::Instruction;
using namespace lxra::compiler;

std::vector<char> Compile(const std::string& source)
{
    const auto result = CompileGrammar(source, CompileOptions{});
    EXPECT_FALSE(result.image.empty()) << FormatDiagnostics(result.diagnostics, "source", source) << source;
    return result.image;
}

// The image loaded as a host loads it, then printed; "" with a failure when it cannot be.
std::string Decompile(const std::vector<char>& image, std::string* problem = nullptr,
                      const DecompileLimits& limits = DecompileLimits{})
{
    LexoraAPI api;
    LXGrammar* grammar = api.LoadGrammarFromBuffer(image.data(), static_cast<long>(image.size()));
    if (grammar == nullptr) {
        ADD_FAILURE() << "the image does not load";
        return {};
    }
    std::string error;
    const auto source = DecompileGrammar(*static_cast<GrammarImp*>(grammar)->GetContext(), error, limits);
    api.UnloadGrammar(grammar);
    if (problem != nullptr) {
        *problem = error;
    }
    return source ? PrintGrammar(*source) : std::string();
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every construct of the notation at least once, in one grammar.
std::string EveryConstruct()
{
    return ReadFile(std::string(LXRA_GRAMMARS_DIR) + "/samples/every_construct.lxg");
}

TEST(Decompile, GivesTextThatCompilesToTheSameImage)
{
    std::vector<std::pair<std::string, std::string>> sources{{"every construct", EveryConstruct()}};
    for (const auto& entry : std::filesystem::directory_iterator(LXRA_GRAMMARS_DIR)) {
        if (entry.path().extension() == ".lxg") {
            sources.emplace_back(entry.path().filename().string(), ReadFile(entry.path().string()));
        }
    }
    ASSERT_GE(sources.size(), 7u);
    for (const auto& [name, source] : sources) {
        SCOPED_TRACE(name);
        const std::vector<char> image = Compile(source);
        const std::string text = Decompile(image);
        EXPECT_EQ(Compile(text), image) << text;
        // Printing is a fixed point: the printed text reads back to the same text.
        Diagnostics diagnostics;
        EXPECT_EQ(PrintGrammar(ParseNotation(text, diagnostics)), text);
    }
}

TEST(Decompile, PrintsEveryConstructInItsWrittenForm)
{
    const std::string text = Decompile(Compile(EveryConstruct()));
    for (const char* expected : {
             "start lang.calc.expr;",
             "<SPACE> = @spacesymbol(layout);",
             "<ATTRS> = @nocase @collapse;",
             "<TOKEN> = @token(*);",
             "    use lib.inner;",
             "@list(\"+\", \"-\")",
             "(@list(\"+\", \"-\") ^term)* @recover ^\";\" | @error(\"no expression\") @skipto(\";\") \";\"",
             "@terminal @spaces(\"\") (\"0\"..\"9\"+ | \"\\000\"..\"\\255\")",
             "expr* % \",\"",
             "`odd name` = @length('#Int(.0)', *) @length(2, 9) ~\"\\n\"{2,} !\"x\" \"x\"{3} \"y\"{1,4};",
             "@compare('a', \"b\\n\", !=)",
             "@compare('a', 'b', 5)",
             "@production('x', 3) @null",
             // A long choice puts one alternative on a line.
             "dynamic = @symbol('\"kw_\"', '#')\n                | @issymbol(*)\n",
             "                | @op(26)\n                | @var(9)\n                | @bol @eol @end;",
             "@flags(0x1000000)",
             "@terminal (@hidden \"d\")",
             "@seq(\"a\") @seq() @alt(\"b\") @alt() (^\"c\") @skip @unresolved(nowhere.at_all) "
             "@unresolved(`a.b`.<NULL>) @ref()",
             "base = \"b\" @error \"e\";",
             "@kind(token) tok;",
             "@kind(<NULL>) nokind = \"n\" {",
         }) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
}

// The instructions of a decompiled image, printed: two images print alike when every
// context holds the same instructions.
std::string Canonical(const std::vector<char>& image)
{
    return Decompile(image);
}

TEST(Decompile, BuilderImagesComeBackWithTheSameInstructions)
{
    for (const long version : {5L, 7L}) {
        SCOPED_TRACE(version);
        GrammarBuilder b(version);
        const long g = b.AddGrammar(0, "g");
        const long rule = b.AddSymbol(g, "rule");
        const long other = b.AddSymbol(g, "other");
        b.AddSymbol(0, "top", b.Literal("t"));
        // One literal shared by three instructions, a one-item sequence, an operand 0
        // where an expression belongs, and a reference to nothing.
        const Instruction shared = b.Literal("ab");
        const Instruction table = version == 7 ? b.SyncTable({shared}) : 0;
        b.SetProduction(rule,
                        b.Conjunction({shared, b.Repeat(shared, 0, 0, b.Literal(",")), b.Conjunction({shared}, table),
                                       b.SymbolAttrs(0x1, 0), b.SymbolRef("missing")},
                                      0));
        b.SetProduction(other, b.Disjunction({b.SymbolRef("rule"), b.Null()}));
        ASSERT_TRUE(b.Ok());
        const std::vector<char> image = b.Image();
        const std::string text = Canonical(image);
        EXPECT_NE(text.find(version == 7 ? "rule = \"ab\" \"ab\"* % \",\" (^\"ab\") "
                                         : "rule = \"ab\" \"ab\"* % \",\" @seq(\"ab\") "),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("@terminal @none @unresolved(missing);"), std::string::npos) << text;
        EXPECT_EQ(Canonical(Compile(text)), text);
    }
}

TEST(Decompile, AnInstructionThatHoldsItselfIsLeftOutWithARemark)
{
    GrammarBuilder b;
    const long g = b.AddGrammar(0, "g");
    // A repeat whose item is the repeat itself: patched in after it is written.
    const Instruction repeat = b.Repeat(0, 1, 0);
    b.PatchWord(repeat + 12, static_cast<int32_t>(repeat));
    b.AddSymbol(g, "loop", repeat);
    const std::string text = Decompile(b.Image());
    EXPECT_NE(text.find("loop = /* instruction " + std::to_string(repeat) +
                        " contains itself here, which the notation cannot write; left out */ @none+;"),
              std::string::npos)
        << text;
}

TEST(Decompile, RefusesImagesWhoseTextWouldHaveNoBounds)
{
    // Small limits, so that the test shows the refusal without printing a million
    // instructions first.
    const DecompileLimits limits{1000, 20};
    {
        // Deep nesting.
        GrammarBuilder b;
        const long g = b.AddGrammar(0, "g");
        Instruction e = b.Literal("x");
        for (int i = 0; i <= limits.depth; ++i) {
            e = b.NotTerm(e);
        }
        b.AddSymbol(g, "deep", e);
        std::string problem;
        EXPECT_NE(Decompile(b.Image(), &problem), "");  // within the default limits
        EXPECT_EQ(Decompile(b.Image(), &problem, limits), "");
        EXPECT_NE(problem.find("nests more than"), std::string::npos) << problem;
    }
    {
        // Each level refers to the one below twice: 2^10 instructions in text.
        GrammarBuilder b;
        const long g = b.AddGrammar(0, "g");
        Instruction e = b.Literal("x");
        for (int i = 0; i < 10; ++i) {
            e = b.Conjunction({e, e});
        }
        b.AddSymbol(g, "wide", e);
        std::string problem;
        EXPECT_EQ(Decompile(b.Image(), &problem, limits), "");
        EXPECT_NE(problem.find("shares its instructions"), std::string::npos) << problem;
    }
}

}  // namespace
