// The notation describes itself: its grammar (notation.lxg) reads every grammar of the
// library, a grammar that holds every construct, and the text the decompiler prints of
// every grammar the kit ships. Each rule and grammar it finds is one the compiler's own
// reader finds, in the same order, and its start symbol is the same.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "compiler/grammar_decompiler.h"
#include "compiler/notation_parser.h"
#include "grammars/sample_grammars.h"
#include "grammars/tests/library_fixture.h"
#include "lxra101.h"
#include "support/parse_fixture.h"

namespace {

using lxra::compiler::ContextDecl;
using lxra::compiler::GrammarSource;
using lxra::testing::Label;
using lxra::testing::LibraryImage;
using lxra::testing::LoadedGrammar;
using lxra::testing::NodeText;
using lxra::testing::ReadText;

struct Declarations {
    std::vector<std::string> names;  // every grammar and rule, depth first
    std::string start;               // the start symbol's path as written
};

void AddNames(const ContextDecl& decl, std::vector<std::string>& names)
{
    names.push_back(decl.name);
    for (const auto& child : decl.children) {
        AddNames(*child, names);
    }
}

// What the compiler's reader finds in the text.
Declarations ReadByTheCompiler(const std::string& text)
{
    lxra::compiler::Diagnostics diagnostics;
    const GrammarSource source = lxra::compiler::ParseNotation(text, diagnostics);
    EXPECT_TRUE(diagnostics.All().empty());
    Declarations found;
    for (const auto& decl : source.contexts) {
        AddNames(*decl, found.names);
    }
    if (source.start) {
        for (const std::string& part : source.start->parts) {
            found.start += (found.start.empty() ? "" : ".") + part;
        }
    }
    return found;
}

// A name as written: back-quoted names with their escapes translated.
std::string WrittenName(const std::string& text)
{
    if (text.size() < 2 || text.front() != '`') {
        return text;
    }
    std::string translated(text.size() + 1, '\0');
    const long length = TranslateLiteralExp(("\"" + text.substr(1, text.size() - 2) + "\"").c_str(), translated.data(),
                                            static_cast<long>(translated.size()));
    translated.resize(static_cast<size_t>(length));
    return translated;
}

// What the notation's grammar finds in its tree: the name of every grammar block and
// context, in node order (which is depth first), and the path of the start declaration.
Declarations ReadByTheGrammar(LXParseTree& tree)
{
    Declarations found;
    for (long node = 1; node <= tree.GetNumNodes(); ++node) {
        const std::string label = Label(tree, node);
        for (long k = 0; k < tree.GetNumChildren(node); ++k) {
            const long child = tree.GetChild(node, k);
            if ((label == "grammar_block" || label == "context") && Label(tree, child) == "name") {
                found.names.push_back(WrittenName(NodeText(tree, child)));
                break;
            }
            if (label == "start_symbol" && Label(tree, child) == "qualified") {
                found.start = NodeText(tree, child);
            }
        }
    }
    return found;
}

// The texts: the library's grammars, the grammar of every construct, and the printed
// form of every image the build makes (the library's and the builder programs').
std::vector<std::pair<std::string, std::string>> NotationTexts()
{
    std::vector<std::pair<std::string, std::string>> texts;
    for (const auto& entry : std::filesystem::directory_iterator(LXRA_GRAMMARS_DIR)) {
        if (entry.path().extension() == ".lxg") {
            texts.emplace_back(entry.path().filename().string(), ReadText(entry.path()));
        }
    }
    const std::filesystem::path everyConstruct =
        std::filesystem::path(LXRA_GRAMMARS_DIR) / "samples" / "every_construct.lxg";
    texts.emplace_back(everyConstruct.filename().string(), ReadText(everyConstruct));

    std::vector<std::pair<std::string, std::vector<char>>> images;
    for (const char* name : {"arithmetic", "csv", "ini", "json", "notation", "statements"}) {
        images.emplace_back(std::string(name) + ".GMR", LibraryImage(name));
    }
    for (const auto& sample : lxra::grammars::SampleGrammars()) {
        lxra::GrammarBuilder builder;
        sample.build(builder);
        images.emplace_back(sample.file, builder.Image());
    }
    for (const auto& [name, image] : images) {
        LexoraAPI api;
        LXGrammar* grammar = api.LoadGrammarFromBuffer(image.data(), static_cast<long>(image.size()));
        EXPECT_NE(grammar, nullptr) << name;
        if (grammar == nullptr) {
            continue;
        }
        std::string error;
        const auto source = lxra::compiler::DecompileGrammar(*static_cast<GrammarImp*>(grammar)->GetContext(), error);
        api.UnloadGrammar(grammar);
        EXPECT_TRUE(source.has_value()) << name << ": " << error;
        if (source) {
            texts.emplace_back(name + " printed", lxra::compiler::PrintGrammar(*source));
        }
    }
    return texts;
}

TEST(NotationGrammar, ReadsEveryGrammarAsTheCompilerReadsIt)
{
    LoadedGrammar notation(LibraryImage("notation"));
    const auto texts = NotationTexts();
    ASSERT_GE(texts.size(), 16u);
    for (const auto& [name, text] : texts) {
        SCOPED_TRACE(name);
        const auto tree = notation.Parse(text, nullptr, kParseInputMustEnd);
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(notation.Errors(), std::vector<long>{});
        const Declarations byGrammar = ReadByTheGrammar(*tree);
        const Declarations byCompiler = ReadByTheCompiler(text);
        EXPECT_FALSE(byCompiler.names.empty());
        EXPECT_EQ(byGrammar.names, byCompiler.names);
        EXPECT_EQ(byGrammar.start, byCompiler.start);
    }
}

TEST(NotationGrammar, RefusesTextThatIsNotInTheNotation)
{
    struct Case {
        const char* text;
        long code;
        long position;  // StartPos of the error
    };
    // The declarations stop where the text stops being in the notation; the error is at
    // the furthest place the grammar got to.
    const Case cases[] = {
        {"grammar g { a = \"x\" }", 1006, 20},           // ';' missing before '}'
        {"grammar g { a = ; }", 1006, 16},               // no expression
        {"grammar g { a = \"x; }", 1006, 21},            // a string not closed
        {"grammar g { a = \"x\"; /* open", 1006, 28},    // a comment not closed
        {"grammar g { a = @list(\"x\",); }", 1006, 26},  // a list entry missing
        {"grammar 1g { }", 1006, 8},                     // a name starting with a digit
    };
    LoadedGrammar notation(LibraryImage("notation"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        notation.Parse(c.text, nullptr, kParseInputMustEnd);
        EXPECT_EQ(notation.Errors(), std::vector<long>{c.code});
        EXPECT_EQ(notation.Api().GetLastError()->GetIntDetail("StartPos"), c.position);
    }
}

}  // namespace
