// A grammar built with the grammar builder and loaded into a runtime object, with what
// the parser tests ask of a parse: the tree, its shape in one line, the errors posted.
//
//   lxra::testing::LoadedGrammar g(lxra::grammars::BuildEdgeCases);
//   const auto tree = g.Parse("a b", "pair");
//   EXPECT_EQ(lxra::testing::Shape(*tree), "Parse Tree 0+3 (pair 0+3 (\"a\" 0+1, \"b\" 2+1))");
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "builder/grammar_builder.h"
#include "lxra101/lexora_api.h"
#include "lxra101/lx_parse_tree.h"
#include "lxra101/parser_imp.h"
#include "support/posted_errors.h"

namespace lxra::testing {

struct ParseTreeDeleter {
    void operator()(LXParseTree* tree) const { delete tree; }
};
using ParsedTree = std::unique_ptr<LXParseTree, ParseTreeDeleter>;

struct ParserDeleter {
    void operator()(ParserImp* parser) const { ParserImp::Delete(parser); }
};
using ParserHolder = std::unique_ptr<ParserImp, ParserDeleter>;

class LoadedGrammar {
public:
    explicit LoadedGrammar(const std::function<void(GrammarBuilder&)>& build)
    {
        GrammarBuilder builder;
        build(builder);
        EXPECT_TRUE(builder.Ok());
        image_ = builder.Image();
        Load();
    }
    // An image made otherwise (compiled from a grammar source, read from a file).
    explicit LoadedGrammar(std::vector<char> image) : image_(std::move(image)) { Load(); }
    ~LoadedGrammar() { api_.UnloadGrammar(grammar_); }
    LoadedGrammar(const LoadedGrammar&) = delete;
    LoadedGrammar& operator=(const LoadedGrammar&) = delete;

    LexoraAPI& Api() { return api_; }
    LXGrammar* Grammar() { return grammar_; }
    // The grammar image that was loaded.
    const std::vector<char>& Image() const { return image_; }

    // A whole parse of the text; the fixture keeps a copy as long as it lives, since a
    // tree reads its text.
    ParsedTree Parse(const std::string& text, const char* start, unsigned long flags = 0)
    {
        const std::string& kept = texts_.emplace_back(text);
        return ParsedTree(api_.Parse(grammar_, start, kept.c_str(), static_cast<long>(kept.size()), flags));
    }
    std::vector<long> Errors() const { return ErrorCodes(api_); }

private:
    void Load()
    {
        grammar_ = api_.LoadGrammarFromBuffer(image_.data(), static_cast<long>(image_.size()));
        EXPECT_NE(grammar_, nullptr) << "the grammar loads";
    }

    LexoraAPI api_;
    std::vector<char> image_;
    LXGrammar* grammar_ = nullptr;
    std::deque<std::string> texts_;
};

// The tree in one line: every node as its label, position and length ("label 4+2"),
// leaves with their text when it differs from the label, children in parentheses.
inline std::string Shape(LXParseTree& tree, long node = 1)
{
    if (node == 1 && tree.GetRoot() == 0) {
        return "(no tree)";
    }
    char label[256];
    char value[256];
    std::string text = tree.GetLabel(node, label, sizeof label);
    if (tree.GetNodeType(node) == -1) {
        return text + "=" + tree.GetValue(node, value, sizeof value);
    }
    text += " " + std::to_string(tree.GetValuePos(node)) + "+" + std::to_string(tree.GetValueSize(node));
    const long children = tree.GetNumChildren(node);
    if (children == 0) {
        const std::string leaf = tree.GetValue(node, value, sizeof value);
        if (!leaf.empty() && leaf != label && "\"" + leaf + "\"" != label) {
            text += " '" + leaf + "'";
        }
        return text;
    }
    text += " (";
    for (long k = 0; k < children; ++k) {
        text += (k > 0 ? ", " : "") + Shape(tree, tree.GetChild(node, k));
    }
    return text + ")";
}

// Runs a started parse to its end; the number of steps it took.
inline long StepToEnd(ParserImp& parser, long& status)
{
    long steps = 0;
    do {
        status = parser.Step();
        ++steps;
    } while (status == -2);
    return steps;
}

}  // namespace lxra::testing
