// Parse trees as the parser builds them and hosts read them: the building operations and
// their refusals, navigation before and after linking, labels and values, markers.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "lxra101/lexora_api.h"
#include "lxra101/parse_tree_imp.h"
#include "support/declaration_tree.h"
#include "support/posted_errors.h"
#include "support/random_tree.h"
#include "tree/tree_store.h"

namespace {

using lxra::kAttributeNode;
using lxra::kContextNode;
using lxra::testing::NewTree;
using lxra::testing::TreeHolder;

class DeclarationTree : public lxra::testing::DeclarationTreeTest {
protected:
    std::string Label(long node, long size = 64)
    {
        std::vector<char> buf(static_cast<size_t>(size));
        return tree().GetLabel(node, buf.data(), size);
    }
    std::string Value(long node, long size = 64)
    {
        std::vector<char> buf(static_cast<size_t>(size));
        return tree().GetValue(node, buf.data(), size);
    }
};

TEST(ParseTree, AFreshTreeHasNoNodes)
{
    TreeHolder holder = NewTree();
    LXParseTree& tree = *holder;
    EXPECT_EQ(tree.GetNumNodes(), 0);
    EXPECT_EQ(tree.GetRoot(), 0);
    EXPECT_EQ(holder->GetTreeMarker(), 0);
    ASSERT_NE(holder->GetNode(0), nullptr);
    EXPECT_EQ(holder->GetNode(0)->parent, -1) << "the sentinel";
    EXPECT_EQ(holder->GetNode(1), nullptr);
    EXPECT_EQ(*holder->Store().String(0), "(null)");
}

// Node 0, negative indexes and indexes past the last node are no nodes.
TEST_F(DeclarationTree, IndexesOutsideTheTreeGiveZeroEmptyOrMinusOne)
{
    char buf[16] = "unchanged";
    for (long node : {0L, -1L, -100L, 16L, 1000L}) {
        SCOPED_TRACE(node);
        EXPECT_EQ(tree().GetParent(node), 0);
        EXPECT_EQ(tree().GetChild(node, 0), 0);
        EXPECT_EQ(tree().GetNumChildren(node), 0);
        EXPECT_EQ(tree().IsLeafNode(node), 0);
        EXPECT_STREQ(tree().GetLabel(node, buf, sizeof buf), "");
        EXPECT_STREQ(tree().GetValue(node, buf, sizeof buf), "");
        EXPECT_EQ(tree().GetValueLong(node), 0);
        EXPECT_EQ(tree().GetValueSize(node), 0);
        EXPECT_EQ(tree().GetValuePos(node), -1);
        EXPECT_EQ(tree().GetNodeType(node), -1);
        EXPECT_EQ(tree().GetNodeSymbolID(node), 0);
        EXPECT_EQ(tree().GetNumDescendants(node), 0);
        EXPECT_EQ(tree().GetNextSibling(node), 0);
        EXPECT_EQ(tree().GetPrevSibling(node), 0);
        EXPECT_EQ(tree().GetNodeIndex(node), -1);
        EXPECT_EQ(tree().GetNodeDepth(node), -1);
        EXPECT_EQ(tree().GetNodeNameID(node), 0);
        EXPECT_STREQ(tree().GetValuePtr(node), "");
        EXPECT_EQ(tree().FindChildByNameID(node, 0, 1), 0);
    }
    EXPECT_EQ(tree().GetChild(3, -1), 0);
    EXPECT_EQ(tree().GetChild(3, 2), 0);
}

TEST_F(DeclarationTree, NodesAnswerWithTheirLabelsValuesAndPlaces)
{
    EXPECT_EQ(tree().GetNumNodes(), 15);
    EXPECT_EQ(tree().GetRoot(), 1);
    EXPECT_EQ(tree().GetNodeDepth(1), 0);
    EXPECT_EQ(tree().GetNodeDepth(2), 1) << "the start symbol's node";
    EXPECT_EQ(tree().GetNodeDepth(5), 4);
    EXPECT_EQ(tree().GetNodeIndex(1), -1);
    EXPECT_EQ(tree().GetNodeIndex(7), 1);

    EXPECT_EQ(Label(1), "Parse Tree");
    EXPECT_EQ(Label(2), "Program");
    EXPECT_EQ(Label(3), "Decl");
    EXPECT_EQ(Label(5), "\"int\"");
    EXPECT_EQ(Label(11), "Error");
    EXPECT_EQ(Label(12), "ErrorCode");
    EXPECT_EQ(Label(3, 3), "De");

    EXPECT_EQ(Value(3), "int a;");
    EXPECT_EQ(Value(7), "long b;");
    EXPECT_EQ(Value(7, 4), "lon") << "a 4-byte buffer holds 3 characters";
    EXPECT_EQ(Value(12), "1703");
    EXPECT_EQ(Value(11), "") << "an empty match";
    EXPECT_EQ(tree().GetValueLong(12), 1703);
    EXPECT_EQ(tree().GetValueInt(13), 3);
    EXPECT_EQ(tree().GetValueSize(7), 7);
    EXPECT_EQ(tree().GetValueSize(12), 4);
    EXPECT_EQ(tree().GetValuePos(7), 7);
    EXPECT_EQ(tree().GetValuePos(12), -1);
    EXPECT_EQ(std::string(tree().GetValuePtr(10), 1), "b");
    EXPECT_STREQ(tree().GetValuePtr(14), "13");

    EXPECT_EQ(tree().GetNodeType(1), 13);
    EXPECT_EQ(tree().GetNodeType(2), kContextNode);
    EXPECT_EQ(tree().GetNodeType(3), 0) << "SymbolRef";
    EXPECT_EQ(tree().GetNodeType(5), 5) << "Literal";
    EXPECT_EQ(tree().GetNodeType(12), kAttributeNode);
    EXPECT_EQ(tree().GetNodeSymbolID(3), g_.decl);
    EXPECT_EQ(tree().GetNodeSymbolID(12), 0);
    EXPECT_EQ(tree().GetNumDescendants(3), 3);
    EXPECT_EQ(tree().GetNumDescendants(2), 13);
    EXPECT_EQ(tree().GetNumDescendants(1), 14);
    EXPECT_EQ(tree().ReservedSlot24(3), 0);
    EXPECT_EQ(tree().ReservedSlot25(3), 0);
}

TEST_F(DeclarationTree, NameIdsFindChildren)
{
    const GrammarContext& context = *static_cast<GrammarImp*>(grammar_.get())->GetContext();
    const long declId = context.LookupName("Decl");
    const long nameId = context.LookupName("Name");
    const long typeId = context.LookupName("Type");
    EXPECT_EQ(tree().GetNodeNameID(3), declId);
    EXPECT_EQ(tree().GetNodeNameID(2), context.LookupName("Program"));
    EXPECT_EQ(tree().GetNodeNameID(5), 0) << "a literal has no name";
    EXPECT_EQ(tree().GetNodeNameID(12), 0);

    // A context node answers only for itself: it is the node of its name.
    EXPECT_EQ(tree().FindChildByNameID(2, context.LookupName("Program"), 0), 2);
    EXPECT_EQ(tree().FindChildByNameID(2, declId, 1), 0);
    EXPECT_EQ(tree().FindChildByNameID(3, typeId, 0), 4);
    EXPECT_EQ(tree().FindChildByNameID(3, nameId, 0), 6);
    EXPECT_EQ(tree().FindChildByNameID(3, 0, 0), 4) << "any child";
    EXPECT_EQ(tree().FindChildByNameID(1, declId, 1), 0) << "below a context node nothing is searched";
    EXPECT_EQ(tree().FindChildByNameID(12, 0, 1), 0) << "attribute nodes";

    // 1 ( 2 Decl ( 3 Type ( 4 Name ) 5 Decl ) 6 Type ): children first, then each child's
    // search in order.
    TreeHolder nested = NewTree();
    nested->Initialize(grammar_.get(), stream_);
    lxra::TreeStore& t = nested->Store();
    t.AddNode(0, g_.root, 0, 0, 0);
    t.AddNode(1, g_.declRef, g_.decl, 0, 0);
    t.AddNode(2, g_.typeRef, g_.type, 0, 0);
    t.AddNode(3, g_.nameRef, g_.name, 0, 0);
    t.AddNode(2, g_.declRef, g_.decl, 0, 0);
    t.AddNode(1, g_.typeRef, g_.type, 0, 0);
    struct Case {
        long node, nameId, recursive, found;
    };
    const Case cases[] = {
        {1, nameId, 0, 0}, {1, nameId, 1, 4}, {1, typeId, 1, 6}, {2, declId, 0, 5},
        {1, declId, 1, 2}, {1, 0, 1, 2},      {4, 0, 1, 0},      {1, declId + 1000, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<LXParseTree&>(*nested).FindChildByNameID(c.node, c.nameId, c.recursive), c.found)
            << c.node << " " << c.nameId << " " << c.recursive;
    }
}

// Every navigation answer of every node, for comparing trees before and after linking.
std::vector<long> Navigation(LXParseTree& tree)
{
    std::vector<long> answers;
    for (long node = 0; node <= tree.GetNumNodes() + 1; ++node) {
        const long children = tree.GetNumChildren(node);
        answers.insert(answers.end(), {tree.GetParent(node), children, tree.IsLeafNode(node), tree.GetNextSibling(node),
                                       tree.GetPrevSibling(node), tree.GetNodeIndex(node), tree.GetNodeDepth(node),
                                       tree.GetNumDescendants(node)});
        for (long k = 0; k <= children; ++k) {
            answers.push_back(tree.GetChild(node, k));
        }
    }
    return answers;
}

TEST(ParseTree, NavigationGivesTheSameAnswersBeforeAndAfterLinking)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        TreeHolder holder = NewTree();
        lxra::testing::BuildRandomTree(holder->Store(), 3000, seed);
        const std::vector<long> before = Navigation(*holder);
        holder->Store().LinkSiblings();
        ASSERT_TRUE(holder->Store().Linked());
        EXPECT_EQ(Navigation(*holder), before) << seed;
    }
}

TEST_F(DeclarationTree, LinkingSetsEveryNextSibling)
{
    tree_->Store().LinkSiblings();
    std::vector<long> next;
    for (long node = 1; node <= 15; ++node) {
        next.push_back(tree_->GetNode(node)->nextSibling);
    }
    EXPECT_EQ(next, (std::vector<long>{0, 0, 7, 6, 0, 0, 11, 10, 0, 0, 15, 13, 14, 0, 0}));
}

TEST(ParseTree, BuildingRefusesWhatWouldBreakTheTree)
{
    TreeHolder holder = NewTree();
    lxra::TreeStore& t = holder->Store();
    EXPECT_EQ(t.AddNode(1, 0, 0, 0, 0), 0) << "the parent would be the new node itself";
    EXPECT_EQ(t.AddNode(-1, 0, 0, 0, 0), 0);
    EXPECT_EQ(t.AddNode(0, 0, 0, 0, 0), 1);
    EXPECT_EQ(t.AddNode(1, 10, 0, 0, 0), 2);
    EXPECT_EQ(t.AddNode(2, 10, 0, 0, 0), 3);
    EXPECT_EQ(t.AddNode(1, 10, 0, 0, 0), 4) << "a sibling of 2 once 2's subtree is done";
    EXPECT_EQ(t.AddNode(2, 10, 0, 0, 0), 0) << "2's subtree is done: a child now would break depth-first order";
    EXPECT_EQ(t.AddNode(4, kAttributeNode, 0, 0, 0), 0) << "attribute nodes come with their strings";
    EXPECT_EQ(t.AddNode(4, -3, 0, 0, 0), 0);
    EXPECT_EQ(t.AddNode(4, 10, -1, 0, 0), 0);
    EXPECT_EQ(t.AddNode(4, 10, 0, -1, 0), 0);
    EXPECT_EQ(t.AddNode(4, 10, 0, 0, -1), 0);
    EXPECT_EQ(t.AddNode(4, 10, 0, INT32_MAX, 1), 0);
    EXPECT_EQ(t.AddAttributeNode(4, 0, 1), 0) << "string 1 does not exist";
    const long name = t.AddString("Name");
    const long value = t.AddString("Name");
    EXPECT_NE(name, value) << "strings are not shared";
    EXPECT_EQ(t.AddAttributeNode(4, name, value), 5);
    t.SetLength(5, 3);
    EXPECT_EQ(t.Node(5).length, 0) << "attribute nodes keep 0";
    t.SetLength(4, 3);
    EXPECT_EQ(t.Node(4).length, 3);
    t.SetLength(4, -2);
    EXPECT_EQ(t.Node(4).length, 3);

    t.LinkSiblings();
    EXPECT_EQ(t.AddNode(4, 10, 0, 0, 0), 0) << "a linked tree no longer changes";
    t.CutBack(2);
    t.RemoveNode(2);
    t.SetLength(4, 1);
    EXPECT_EQ(t.Count(), 6);
    EXPECT_EQ(t.Node(4).length, 3);
}

TEST(ParseTree, CollapsingANodeHandsItsChildrenToItsParent)
{
    TreeHolder holder = NewTree();
    lxra::TreeStore& t = holder->Store();
    // 1 ( 2 ( 3 ( 4 5 ) ) 6 )
    for (long parent : {0L, 1L, 2L, 3L, 3L, 1L}) {
        ASSERT_NE(t.AddNode(parent, 10, 0, 0, 0), 0);
    }
    holder->SetTreeMarker(5);
    t.RemoveNode(3);
    std::vector<long> parents;
    for (long node = 1; node < t.Count(); ++node) {
        parents.push_back(t.Node(node).parent);
    }
    EXPECT_EQ(parents, (std::vector<long>{0, 1, 2, 2, 1}));
    EXPECT_EQ(holder->GetTreeMarker(), 4) << "the marker moves with its node";
    t.RemoveNode(1);
    EXPECT_EQ(t.Node(1).parent, 0);
    EXPECT_EQ(t.Node(4).parent, 0);
    EXPECT_EQ(holder->GetTreeMarker(), 3);
}

TEST(ParseTree, TheMarkerStaysInsideTheTree)
{
    TreeHolder holder = NewTree();
    lxra::TreeStore& t = holder->Store();
    for (long parent : {0L, 1L, 2L, 3L}) {
        t.AddNode(parent, 10, 0, 0, 0);
    }
    holder->SetTreeMarker(-1);
    EXPECT_EQ(holder->GetTreeMarker(), 4);
    holder->SetTreeMarker(99);
    EXPECT_EQ(holder->GetTreeMarker(), 4);
    holder->SetTreeMarker(-5);
    EXPECT_EQ(holder->GetTreeMarker(), 0);
    holder->SetTreeMarker(3);
    t.CutBack(2);
    EXPECT_EQ(holder->GetTreeMarker(), 1) << "cutting back lowers the marker";
    t.CutBack(-7);
    EXPECT_EQ(t.Count(), 1) << "the sentinel stays";
    EXPECT_EQ(holder->GetTreeMarker(), 0);
    holder->UpdateTreeMarker();
    EXPECT_EQ(holder->GetTreeMarker(), 0);
}

TEST(ParseTree, NodesGrowByDoublingFrom512)
{
    TreeHolder holder = NewTree();
    lxra::TreeStore& t = holder->Store();
    EXPECT_EQ(t.Contents().nodes.Capacity(), 512);
    t.AddNode(0, 10, 0, 0, 0);
    for (long i = 2; i <= 512; ++i) {
        ASSERT_EQ(t.AddNode(1, 10, 0, 0, 0), i);
    }
    EXPECT_EQ(t.Contents().nodes.Capacity(), 1024);
    lxra::NodeArray nodes;
    EXPECT_FALSE(nodes.Reserve(lxra::NodeArray::kMaxNodes + 1));
    EXPECT_EQ(nodes.Capacity(), 0);
}

// A stream the tree owns goes with the tree.
TEST(ParseTree, AnOwnedStreamIsDeletedWithTheTree)
{
    struct WatchedStream : LXInputStream {
        explicit WatchedStream(bool& deleted) : deleted_(deleted) {}
        ~WatchedStream() override { deleted_ = true; }
        long GetLength() override { return 0; }
        char GetChar() override { return 0; }
        long Read(char*, long) override { return 0; }
        long Seek(long) override { return 0; }
        long GetPos() override { return 0; }
        const char* GetPointer(long, long) override { return nullptr; }
        const char* GetBuffer() override { return nullptr; }
        void SetUserData(long) override {}
        long GetUserData() override { return 0; }
        long GetLineNumber(long) override { return 0; }
        long GetNumLines() override { return 0; }
        long GetLinePos(long) override { return 0; }
        const char* GetLine(long, char*, long) override { return ""; }
        bool& deleted_;
    };
    bool ownedDeleted = false;
    bool keptDeleted = false;
    WatchedStream kept(keptDeleted);
    {
        TreeHolder holder = NewTree();
        holder->Initialize(nullptr, new WatchedStream(ownedDeleted));
        holder->Store().SetOwnsStream(true);
        holder->Initialize(nullptr, holder->Store().Stream());
        EXPECT_FALSE(ownedDeleted) << "the same stream again";
    }
    EXPECT_TRUE(ownedDeleted);
    {
        TreeHolder holder = NewTree();
        holder->Initialize(nullptr, &kept);
    }
    EXPECT_FALSE(keptDeleted);
    LexoraAPI api;
    api.DeleteParseTree(nullptr);
}

// Without a grammar nodes still navigate; instruction nodes have no label.
TEST(ParseTree, AGrammarlessTreeStillAnswers)
{
    TreeHolder holder = NewTree();
    lxra::TreeStore& t = holder->Store();
    t.AddNode(0, 10, 4, 0, 2);
    t.AddAttributeNode(1, t.AddString("Kind"), t.AddString("x"));
    char buf[16];
    EXPECT_STREQ(static_cast<LXParseTree&>(*holder).GetLabel(1, buf, sizeof buf), "");
    EXPECT_STREQ(static_cast<LXParseTree&>(*holder).GetLabel(2, buf, sizeof buf), "Kind");
    EXPECT_STREQ(static_cast<LXParseTree&>(*holder).GetValue(1, buf, sizeof buf), "") << "no stream";
    EXPECT_EQ(static_cast<LXParseTree&>(*holder).GetNodeType(1), -1);
    EXPECT_EQ(static_cast<LXParseTree&>(*holder).GetNodeSymbolID(1), 4);
}

}  // namespace
