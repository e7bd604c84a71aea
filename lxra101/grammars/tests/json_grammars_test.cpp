// The library's JSON grammar, written in the notation, and the builder's JSON grammar
// that the engine's tests and the parse benchmark use give the same trees: node for node
// the same labels, positions, lengths and parents, on a generated document of the kind
// the benchmark parses (a smaller one, so that the test stays fast).

#include <gtest/gtest.h>

#include <string>

#include "grammars/json_document.h"
#include "grammars/sample_grammars.h"
#include "grammars/tests/library_fixture.h"
#include "support/parse_fixture.h"

namespace {

using lxra::testing::Label;
using lxra::testing::LibraryImage;
using lxra::testing::LoadedGrammar;

// The first node at which the trees differ, described; "" when they are the same.
std::string FirstDifference(LXParseTree& a, LXParseTree& b)
{
    if (a.GetNumNodes() != b.GetNumNodes()) {
        return "node counts " + std::to_string(a.GetNumNodes()) + " and " + std::to_string(b.GetNumNodes());
    }
    const auto describe = [](LXParseTree& tree, long node) {
        return Label(tree, node) + " " + std::to_string(tree.GetValuePos(node)) + "+" +
               std::to_string(tree.GetValueSize(node)) + " under " + std::to_string(tree.GetParent(node));
    };
    for (long node = 1; node <= a.GetNumNodes(); ++node) {
        const std::string left = describe(a, node);
        const std::string right = describe(b, node);
        if (left != right) {
            return "node " + std::to_string(node) + ": " + left + " and " + right;
        }
    }
    return "";
}

TEST(JsonGrammars, TheNotationsGrammarGivesTheBuildersTreesOnAGeneratedDocument)
{
    const std::string json = lxra::grammars::GenerateJsonDocument(64 << 10);
    LoadedGrammar built(lxra::grammars::BuildJson);
    LoadedGrammar written(LibraryImage("json"));
    const auto reference = built.Parse(json, nullptr, kParseInputMustEnd);
    const auto tree = written.Parse(json, nullptr, kParseInputMustEnd);
    ASSERT_NE(reference, nullptr);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(built.Errors(), std::vector<long>{});
    EXPECT_EQ(written.Errors(), std::vector<long>{});
    // The document is all values: thousands of nodes of every kind the grammars make.
    EXPECT_GT(tree->GetNumNodes(), 5000);
    for (const char* kind : {"object", "member", "array", "string", "number", "constant"}) {
        EXPECT_GT(tree->FindFirst((std::string("*") + kind).c_str(), 0, 0), 0) << kind;
    }
    EXPECT_EQ(FirstDifference(*tree, *reference), "");
}

}  // namespace
