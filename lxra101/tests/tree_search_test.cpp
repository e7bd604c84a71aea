// Searching trees: paths with every kind of step and backtracking between them, searches
// taken up again with FindNext, searches handed in damaged, and text searches.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lxra101/lexora_api.h"
#include "lxra101/parse_tree_imp.h"
#include "support/declaration_tree.h"

namespace {

using lxra::testing::NewTree;
using lxra::testing::TreeHolder;

class TreeSearch : public lxra::testing::DeclarationTreeTest {
protected:
    // Every result of path from start, through Find and FindNext.
    std::vector<long> Results(const char* path, long start = 0)
    {
        LXTREEPOS pos;
        EXPECT_EQ(tree().Find(&pos, path, start, 0), &pos);
        std::vector<long> results;
        for (long node; (node = tree().FindNext(&pos)) != 0 && results.size() < 100;) {
            results.push_back(node);
        }
        EXPECT_EQ(pos, 0) << "exhausted";
        return results;
    }
};

TEST_F(TreeSearch, PathsFindTheirNodesInOrder)
{
    struct Case {
        const char* path;
        long start;
        std::vector<long> results;
    };
    const Case cases[] = {
        {"/", 0, {1}},
        {"/", 9, {1}},                     // the root step ignores the start
        {"Program", 0, {2}},               // a bare name: a child of the start
        {"Program.Decl", 0, {3, 7}},       // children in order
        {"*Decl", 0, {3, 7}},              // anywhere below
        {"*decl", 0, {3, 7}},              // labels compare without case
        {"/*Name", 0, {6, 10, 15}},        // depth-first order
        {".*Name", 3, {6}},                // only below the start
        {"*Decl.Name", 0, {6, 10}},        // the first Decl has one Name, then the next Decl
        {"*Decl.*\"long\"", 0, {9}},       // quoted literals are names too
        {"Program.2", 0, {11}},            // the third child
        {"Program.2Error", 0, {11}},       // by index, when the label agrees
        {"Program.2Decl", 0, {}},          //
        {".0", 3, {4}},                    //
        {"^*Decl", 5, {3}},                // the nearest ancestor labelled Decl
        {"^Type", 5, {4}},                 // the parent
        {"^Decl", 5, {}},                  // the parent is not a Decl
        {"^*Program ^", 5, {1}},           // steps follow one another
        {"^", 1, {}},                      // the root has no parent
        {"*Name=\"b\"", 0, {10, 15}},      // values, compared without case
        {"*Name = \"B\"", 0, {10, 15}},    //
        {"*ErrorCode=\"1703\"", 0, {12}},  // attribute values
        {"*Decl=\"int\\32a;\"", 0, {3}},   // escapes in the literal
        {"*Decl.Type.\"int\"", 0, {5}},    //
        {"*Error.ErrorCode", 0, {12}},     // an error's attribute by its name
        {"*Nothing", 0, {}},               //
        {"*", 11, {12, 13, 14}},           // an empty name is any label
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Results(c.path, c.start), c.results) << c.path << " from " << c.start;
        EXPECT_EQ(tree().FindFirst(c.path, c.start, 0), c.results.empty() ? 0 : c.results.front()) << c.path;
    }
}

TEST_F(TreeSearch, MalformedPathsFindNothing)
{
    const std::string longName(64, 'n');
    std::string manySteps;
    for (int i = 0; i < 33; ++i) {
        manySteps += ".a";
    }
    const char* paths[] = {"",
                           "   ",
                           "a.b/",
                           "a=",
                           "a/b",
                           "a**b",
                           "Decl*b",
                           "=\"int\"",
                           "*Decl=x",
                           "*Decl=\"int",
                           "*Decl=\"a\"b",
                           "*Decl=\"\\999\"",
                           "a#b",
                           "^^^*%",
                           "/Decl/x",
                           longName.c_str(),
                           manySteps.c_str()};
    for (const char* path : paths) {
        LXTREEPOS pos;
        tree().Find(&pos, path, 0, 0);
        EXPECT_EQ(pos, 0) << path;
        EXPECT_EQ(pos.stepCount, 0) << path;
        EXPECT_EQ(tree().FindNext(&pos), 0) << path;
    }
    EXPECT_EQ(tree().Find(nullptr, "*Decl", 0, 0), nullptr);
    EXPECT_EQ(tree().FindFirst(nullptr, 0, 0), 0);
    EXPECT_EQ(tree().FindFirst("*Decl", 99, 0), 0) << "a start that is no node";
    EXPECT_EQ(tree().FindFirst(std::string(63, 'n').c_str(), 0, 0), 0) << "a name of 63 characters is a name";
    std::string thirtyTwo = "Program";
    for (int i = 1; i < 32; ++i) {
        thirtyTwo += ".*";
    }
    EXPECT_EQ(tree().FindFirst(thirtyTwo.c_str(), 0, 0), 0) << "32 steps are allowed, but nothing is that deep";
}

// Steps below steps could be tried in every chain of nodes: on a deep tree a path that
// fails at its end would never finish.
TEST(TreeSearchWork, PathsThatFailLateStillEnd)
{
    TreeHolder holder = NewTree();
    lxra::TreeStore& t = holder->Store();
    for (long node = 0; node < 3000; ++node) {
        ASSERT_EQ(t.AddNode(node, 10, 0, node, 0), node + 1);
    }
    LXParseTree& tree = *holder;
    EXPECT_EQ(tree.FindFirst("*.*.*.*.*.*.*.*.*.*Missing", 0, 0), 0);
    EXPECT_EQ(tree.FindFirst("*.*.*.*.*.*.*.*.*.*", 0, 0), 11) << "the first chain is found at once";
}

TEST_F(TreeSearch, ASearchComparesWithIntsByItsResult)
{
    LXTREEPOS pos;
    EXPECT_TRUE(pos == 0);
    EXPECT_FALSE(pos != 0);
    EXPECT_EQ(pos.currentStep, -1);
    tree().Find(&pos, "*Decl", 0, 0);
    EXPECT_TRUE(pos != 0);
    EXPECT_TRUE(pos == 3);
    EXPECT_EQ(pos.tree, &tree());
}

// A search handed back by a host may have been changed or belong to another tree.
TEST_F(TreeSearch, DamagedSearchesEndQuietly)
{
    const std::vector<std::function<void(LXTREEPOS&)>> damage = {
        [](LXTREEPOS& p) { p.stepCount = 99; },
        [](LXTREEPOS& p) { p.stepCount = -1; },
        [](LXTREEPOS& p) { p.currentStep = 40; },
        [](LXTREEPOS& p) { p.steps[0].startNode = 5000; },
        [](LXTREEPOS& p) { p.steps[1].currentNode = -4; },
        [](LXTREEPOS& p) { p.steps[1].direction = 7; },
        [](LXTREEPOS& p) { std::memset(p.steps[0].name, 'x', sizeof p.steps[0].name); },
        [](LXTREEPOS& p) { std::memset(p.value, 'x', sizeof p.value); },
        [](LXTREEPOS& p) { p.result = 77; },
        [](LXTREEPOS& p) { p.tree = nullptr; },
    };
    for (size_t i = 0; i < damage.size(); ++i) {
        LXTREEPOS pos;
        tree().Find(&pos, "*Decl.Name", 0, 0);
        ASSERT_EQ(pos.result, 6);
        damage[i](pos);
        EXPECT_EQ(tree().FindNext(&pos), 0) << i;
    }
    TreeHolder other = NewTree();
    LXTREEPOS pos;
    tree().Find(&pos, "*Decl", 0, 0);
    EXPECT_EQ(static_cast<LXParseTree&>(*other).FindNext(&pos), 0) << "a search of another tree";
}

TEST_F(TreeSearch, TextSearchesFollowTheirFlags)
{
    struct Case {
        const char* text;
        long from, to, flags;
        long found;
    };
    const Case cases[] = {
        {"", 0, -1, 0, 2},            // an empty text matches the next node
        {"decl", 0, -1, 1, 3},        // labels, without case
        {"decl", 0, -1, 1 | 8, 0},    // with case
        {"Decl", 3, -1, 1, 7},        // after from
        {"Decl", 3, 0, 1, 0},         // only from's subtree
        {"ecl", 0, -1, 1, 3},         // contained
        {"ecl", 0, -1, 1 | 4, 0},     // whole labels only
        {"LONG", 0, -1, 2, 9},        // leaf values: node 8 covers long too, but has a child
        {"LONG", 0, -1, 2 | 8, 0},    //
        {"b", 0, -1, 2, 10},          //
        {"b", 10, -1, 2, 15},         // on after node 10, up to the root
        {"b", 10, 7, 2, 0},           // up to the second Decl only
        {"b", 6, 3, 2, 0},            //
        {"1703", 0, -1, 2 | 4, 12},   // attribute values are leaf values
        {"Error", 0, -1, 1, 11},      //
        {"ErrorCode", 0, -1, 3, 12},  //
        {"x", 0, -1, 3, 0},           //
        {"Decl", 99, -1, 1, 0},       // from is no node
        {"Decl", 0, 99, 1, 0},        // to is no node
        {"Decl", 3, 5, 1, 7},         // to below from: on to the end
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tree().SearchText(c.text, c.from, c.to, c.flags), c.found)
            << c.text << " " << c.from << " " << c.to << " " << c.flags;
    }
    EXPECT_EQ(tree().SearchText(nullptr, 0, -1, 1), 0);
}

}  // namespace
