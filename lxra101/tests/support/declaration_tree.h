// A grammar of declarations and the tree a parse of "int a; long b;" gives, built through
// the operations the parser uses, for the tests of trees, searches, caches and errors.
//
//   1  Parse Tree
//   2    Program                (context node of the start symbol)
//   3      Decl    "int a;"
//   4        Type  "int"
//   5          "int"
//   6        Name  "a"
//   7      Decl    "long b;"
//   8        Type  "long"
//   9          "long"
//  10        Name  "b"
//  11      Error   ""  with attribute nodes ErrorCode 1703, Severity 3, StartPos 13
//  15      Name    "b"          (a node searches must not reach from inside a Decl)
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "builder/grammar_builder.h"
#include "lxra101/grammar_imp.h"
#include "lxra101/lexora_api.h"
#include "lxra101/parse_tree_imp.h"
#include "tree/tree_store.h"

namespace lxra::testing {

struct TreeDeleter {
    void operator()(ParseTreeImp* tree) const { delete static_cast<LXParseTree*>(tree); }
};
using TreeHolder = std::unique_ptr<ParseTreeImp, TreeDeleter>;

inline TreeHolder NewTree()
{
    TreeHolder tree(ParseTreeImp::CreateNew());
    EXPECT_NE(tree, nullptr);
    return tree;
}

// The grammar: lang (context 1) with the symbols Program, Decl, Type and Name.
struct DeclarationGrammar {
    DeclarationGrammar()
    {
        const long lang = b.AddGrammar(0, "lang");
        root = b.ParseRoot();
        intLiteral = b.Literal("int");
        longLiteral = b.Literal("long");
        typeRef = b.SymbolRef("Type");
        nameRef = b.SymbolRef("Name");
        declRef = b.SymbolRef("Decl");
        errorMark = b.ErrorMark(b.Null(), b.Literal("missing"));
        program = b.AddSymbol(lang, "Program", b.Repeat(declRef));
        decl = b.AddSymbol(lang, "Decl", b.Conjunction({typeRef, nameRef}));
        type = b.AddSymbol(lang, "Type", b.Disjunction({intLiteral, longLiteral}));
        name = b.AddSymbol(lang, "Name", b.CharRange('a', 'z'));
        b.AddSymbol(lang, "<ERROR>", errorMark);
        b.SetStartSymbol(program);
    }

    // Loaded through the runtime object, as a parse would have it.
    std::unique_ptr<LXGrammar> Load(LexoraAPI& api) const
    {
        const std::vector<char> image = b.Image();
        return std::unique_ptr<LXGrammar>(api.LoadGrammarFromBuffer(image.data(), static_cast<long>(image.size())));
    }

    GrammarBuilder b;
    Instruction root = 0, intLiteral = 0, longLiteral = 0, typeRef = 0, nameRef = 0, declRef = 0, errorMark = 0;
    long program = 0, decl = 0, type = 0, name = 0;
};

inline const char kDeclarations[] = "int a; long b;";

// Builds the tree drawn above over grammar and stream, through the parser's operations.
inline void BuildDeclarationTree(ParseTreeImp& tree, const DeclarationGrammar& g, LXGrammar* grammar,
                                 LXInputStream* stream)
{
    tree.Initialize(grammar, stream);
    TreeStore& t = tree.Store();
    const long root = t.AddNode(0, g.root, 0, 0, 14);
    const long program = t.AddNode(root, kContextNode, g.program, 0, 14);
    const struct {
        long at;
        long typeLength;
        Instruction literal;
    } decls[] = {{0, 3, g.intLiteral}, {7, 4, g.longLiteral}};
    for (const auto& d : decls) {
        const long decl = t.AddNode(program, g.declRef, g.decl, d.at, 0);
        const long type = t.AddNode(decl, g.typeRef, g.type, d.at, d.typeLength);
        t.AddNode(type, d.literal, 0, d.at, d.typeLength);
        t.AddNode(decl, g.nameRef, g.name, d.at + d.typeLength + 1, 1);
        t.SetLength(decl, d.typeLength + 3);
    }
    const long error = t.AddNode(program, g.errorMark, 0, 14, 0);
    const struct {
        const char* name;
        const char* value;
    } attributes[] = {{"ErrorCode", "1703"}, {"Severity", "3"}, {"StartPos", "13"}};
    for (const auto& a : attributes) {
        const long name = t.AddString(a.name);
        t.AddAttributeNode(error, name, t.AddString(a.value));
    }
    t.AddNode(program, g.nameRef, g.name, 12, 1);
}

// A test with the declaration tree over kDeclarations, its grammar loaded through the
// runtime object.
class DeclarationTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        grammar_ = g_.Load(api_);
        ASSERT_NE(grammar_, nullptr);
        stream_ = api_.OpenBufferStream(kDeclarations, 0);
        tree_ = NewTree();
        BuildDeclarationTree(*tree_, g_, grammar_.get(), stream_);
    }
    void TearDown() override { api_.CloseStream(stream_); }

    // The tree as hosts hold it.
    LXParseTree& tree() { return *tree_; }

    LexoraAPI api_;
    DeclarationGrammar g_;
    std::unique_ptr<LXGrammar> grammar_;
    LXInputStream* stream_ = nullptr;
    TreeHolder tree_;
};

}  // namespace lxra::testing
