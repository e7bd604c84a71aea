// Serialised trees: written and read back byte for byte, at an offset inside other data,
// and refused, leaving the tree as it was, when the bytes do not make a tree.

#include "tree/serialized_tree.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "base/bytes/byte_order.h"
#include "lxra101/parse_tree_imp.h"
#include "scratch_folder.h"
#include "support/declaration_tree.h"
#include "support/random_tree.h"

namespace {

using lxra::testing::NewTree;
using lxra::testing::TreeHolder;

std::string ReadAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

class SerializedTree : public ::testing::Test {
protected:
    // The tree's serialised bytes, written into a fresh file.
    std::string Bytes(ParseTreeImp& tree, const std::string& name = "tree.bin")
    {
        const std::string path = dir_.Write(name, "");
        EXPECT_EQ(tree.Serialize(path.c_str(), 0, 1), 1);
        return ReadAll(path);
    }
    long Read(ParseTreeImp& tree, const std::string& bytes, long offset = 0)
    {
        const std::string path = dir_.Write("read.bin", bytes);
        return tree.Serialize(path.c_str(), offset, 0);
    }

    kit::testing::ScratchFolder dir_;
};

TEST_F(SerializedTree, TreesRoundTripByteForByte)
{
    for (const bool link : {false, true}) {
        for (unsigned seed : {7u, 8u}) {
            SCOPED_TRACE(seed);
            TreeHolder tree = NewTree();
            lxra::testing::BuildRandomTree(tree->Store(), 4000, seed);
            if (link) {
                tree->Store().LinkSiblings();
            }
            const std::string bytes = Bytes(*tree);
            ASSERT_GT(bytes.size(), 4000u * 24);

            TreeHolder again = NewTree();
            ASSERT_EQ(Read(*again, bytes), 1);
            EXPECT_EQ(again->Store().Linked(), link);
            EXPECT_EQ(Bytes(*again, "again.bin"), bytes);
            LXParseTree& a = *tree;
            LXParseTree& b = *again;
            ASSERT_EQ(b.GetNumNodes(), a.GetNumNodes());
            for (long node = 1; node <= a.GetNumNodes(); node += 97) {
                EXPECT_EQ(b.GetNextSibling(node), a.GetNextSibling(node));
                EXPECT_EQ(b.GetNumChildren(node), a.GetNumChildren(node));
            }
        }
    }
}

TEST_F(SerializedTree, LayoutIsAsDocumented)
{
    TreeHolder tree = NewTree();
    lxra::TreeStore& t = tree->Store();
    t.AddNode(0, 13, 0, 0, 5);
    const long name = t.AddString("Ab");
    t.AddAttributeNode(1, name, t.AddString(""));
    t.LinkSiblings();
    const std::string bytes = Bytes(*tree);
    std::string expected = "LX-SERIALIZED-TREE";
    const auto word = [&](int32_t value) {
        char b[4];
        kit::unchecked::StoreLe<int32_t>(b, value);
        expected.append(b, 4);
    };
    word(3);
    expected += '\1';
    word(3);
    for (int32_t field : {-1, 0, 0, 0, 0, 0, 0, 13, 0, 0, 5, 0, 1, -1, 1, 2, 0, 0}) {
        word(field);
    }
    word(3);
    word(6);
    expected += "(null)";
    word(2);
    expected += "Ab";
    word(0);
    EXPECT_EQ(bytes, expected);
}

// The tree goes at the offset; what the file holds before and after stays.
TEST_F(SerializedTree, ATreeSitsAtAnOffsetAmongOtherData)
{
    TreeHolder tree = NewTree();
    lxra::testing::BuildRandomTree(tree->Store(), 50, 3);
    const std::string alone = Bytes(*tree);
    const std::string path = dir_.Write("mixed.bin", std::string(100, 'p') + std::string(alone.size() + 20, 's'));
    ASSERT_EQ(tree->Serialize(path.c_str(), 100, 1), 1);
    EXPECT_EQ(ReadAll(path), std::string(100, 'p') + alone + std::string(20, 's'));
    TreeHolder again = NewTree();
    ASSERT_EQ(again->Serialize(path.c_str(), 100, 0), 1);
    EXPECT_EQ(Bytes(*again), alone);

    EXPECT_EQ(again->Serialize(path.c_str(), 99, 0), 0);
    EXPECT_EQ(again->Serialize(path.c_str(), -1, 0), 0);
    EXPECT_EQ(again->Serialize(path.c_str(), 100000, 0), 0) << "past the end of the file";
    EXPECT_EQ(again->Serialize(dir_.Path("missing.bin").c_str(), 0, 1), 0) << "the file must exist";
    EXPECT_EQ(again->Serialize(dir_.Path("missing.bin").c_str(), 0, 0), 0);
    EXPECT_EQ(again->Serialize("", 0, 0), 0);
    EXPECT_EQ(again->Serialize(nullptr, 0, 1), 0);
    EXPECT_EQ(again->Serialize(dir_.Path("").c_str(), 0, 0), 0) << "a folder";
}

// Offsets of the fields of a small serialised tree: 4 nodes (the sentinel, the root, an
// attribute node Ab = cd and a node after it) and the strings "(null)", "Ab" and "cd".
constexpr size_t kVersionAt = 18;
constexpr size_t kLinkedAt = 22;
constexpr size_t kCountAt = 23;
constexpr size_t kNodeAt = 27;  // node i's field f at kNodeAt + 24 * i + 4 * f
constexpr size_t kStringCountAt = kNodeAt + 4 * 24;
constexpr size_t kFirstStringAt = kStringCountAt + 4;

void BuildSmallTree(lxra::TreeStore& s)
{
    s.AddNode(0, 13, 0, 0, 5);
    const long name = s.AddString("Ab");
    s.AddAttributeNode(1, name, s.AddString("cd"));
    s.AddNode(1, 10, 0, 1, 2);
}

std::string Patched(std::string bytes, size_t at, int32_t value)
{
    kit::StoreLe<int32_t>(kit::AsWritableBytes(bytes.data(), bytes.size()), at, value);
    return bytes;
}

TEST_F(SerializedTree, DamagedTreesAreRefusedAndTheTreeStaysAsItWas)
{
    TreeHolder small = NewTree();
    BuildSmallTree(small->Store());
    const std::string good = Bytes(*small, "small.bin");
    small->Store().LinkSiblings();
    const std::string linkedGood = Bytes(*small, "linked.bin");
    for (const std::string* bytes : {&good, &linkedGood}) {
        TreeHolder check = NewTree();
        ASSERT_EQ(Read(*check, *bytes), 1);
    }
    ASSERT_EQ(kit::LoadLe<int32_t>(kit::AsBytes(linkedGood), kNodeAt + 24 * 2 + 20), 3) << "node 2's next sibling";

    const auto node = [](size_t i, size_t field) { return kNodeAt + 24 * i + 4 * field; };
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty file", ""},
        {"cut in the magic", good.substr(0, 10)},
        {"other magic", "LX-SERIALIZED-TREF" + good.substr(18)},
        {"version 2", Patched(good, kVersionAt, 2)},
        {"version 4", Patched(good, kVersionAt, 4)},
        {"linked flag 2", good.substr(0, kLinkedAt) + '\2' + good.substr(kLinkedAt + 1)},
        {"no nodes", Patched(good, kCountAt, 0)},
        {"negative count", Patched(good, kCountAt, -3)},
        {"more nodes than the file holds", Patched(good, kCountAt, 1000000)},
        {"cut in the nodes", good.substr(0, node(2, 3))},
        {"cut before the strings", good.substr(0, kStringCountAt)},
        {"sentinel with a parent", Patched(good, node(0, 0), 0)},
        {"sentinel with a kind", Patched(good, node(0, 1), 5)},
        {"parent is the node itself", Patched(good, node(1, 0), 1)},
        {"parent after the node", Patched(good, node(2, 0), 7)},
        {"negative parent", Patched(good, node(2, 0), -1)},
        {"kind below -2", Patched(good, node(1, 1), -3)},
        {"negative position", Patched(good, node(1, 3), -1)},
        {"negative length", Patched(good, node(1, 4), -1)},
        {"position and length past 32 bits", Patched(Patched(good, node(1, 3), INT32_MAX), node(1, 4), 5)},
        {"attribute name beyond the strings", Patched(good, node(2, 2), 3)},
        {"attribute value beyond the strings", Patched(good, node(2, 3), 99)},
        {"attribute with a length", Patched(good, node(2, 4), 1)},
        {"link in an unlinked tree", Patched(good, node(2, 5), 3)},
        {"link missing in a linked tree", Patched(linkedGood, node(2, 5), 0)},
        {"link to a node that is no sibling", Patched(linkedGood, node(2, 5), 1)},
        {"link pointing back", Patched(linkedGood, node(3, 5), 2)},
        {"no strings", Patched(good, kStringCountAt, 0)},
        {"more strings than the file holds", Patched(good, kStringCountAt, 100)},
        {"string longer than what remains", Patched(good, kFirstStringAt, 1000)},
        {"negative string length", Patched(good, kFirstStringAt, -1)},
        {"NUL inside a string", good.substr(0, kFirstStringAt + 5) + '\0' + good.substr(kFirstStringAt + 6)},
        {"cut in the last string", good.substr(0, good.size() - 1)},
    };
    TreeHolder tree = NewTree();
    lxra::testing::BuildRandomTree(tree->Store(), 200, 11);
    const std::string before = Bytes(*tree, "before.bin");
    for (const Case& c : cases) {
        EXPECT_EQ(Read(*tree, c.bytes), 0) << c.what;
        EXPECT_EQ(Bytes(*tree, "after.bin"), before) << c.what;
    }
}

// Nodes must come in depth-first order: a parent must be on the way up from the node
// before, or siblings and subtrees would give different answers before and after linking.
TEST_F(SerializedTree, ParentsOutOfDepthFirstOrderAreRefused)
{
    TreeHolder tree = NewTree();
    lxra::TreeStore& t = tree->Store();
    // 1 ( 2 ( 3 ) 4 )
    for (long parent : {0L, 1L, 2L, 1L}) {
        t.AddNode(parent, 10, 0, 0, 0);
    }
    const std::string good = Bytes(*tree);
    TreeHolder check = NewTree();
    EXPECT_EQ(Read(*check, good), 1);
    // Node 4 under node 3, which is on the way up from node 3: fine. Under node 2, whose
    // subtree ended with 3... also on the way up (3's parent). Under nothing else.
    EXPECT_EQ(Read(*check, Patched(good, kNodeAt + 24 * 4, 3)), 1);
    EXPECT_EQ(Read(*check, Patched(good, kNodeAt + 24 * 4, 2)), 1);
    // 1 ( 2 ( 3 ) 4 ( 5 ) ) with node 5 moved under 2, whose subtree is over.
    t.AddNode(4, 10, 0, 0, 0);
    const std::string five = Bytes(*tree, "five.bin");
    EXPECT_EQ(Read(*check, Patched(five, kNodeAt + 24 * 5, 2)), 0);
}

}  // namespace
