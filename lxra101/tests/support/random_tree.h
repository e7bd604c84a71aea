// Trees of any shape built the way the parser builds them: nodes added under the last
// node or one of its ancestors, attribute nodes with their strings, lengths set, and now
// and then a cut back or a collapse, as backtracking and collapsing do.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "tree/tree_store.h"

namespace lxra::testing {

// Adds nodes until the tree has about `nodes` of them (never fewer). Kinds are offsets
// below 200, context nodes name contexts below 20, positions lie below 1000.
inline void BuildRandomTree(TreeStore& tree, long nodes, unsigned seed)
{
    std::mt19937 random(seed);
    const auto roll = [&](int n) { return static_cast<long>(random() % static_cast<unsigned>(n)); };
    // The last node and its ancestors: where the next node may go.
    std::vector<long> way{0};
    const auto refreshWay = [&] {
        way.clear();
        for (long node = tree.Count() - 1; node > 0; node = tree.Node(node).parent) {
            way.insert(way.begin(), node);
        }
        way.insert(way.begin(), 0);
        if (way.size() > 1 && tree.Node(way.back()).kind == kAttributeNode) {
            way.pop_back();
        }
    };
    if (tree.Count() == 1) {
        way.push_back(tree.AddNode(0, 13, 0, 0, 0));
    } else {
        refreshWay();
    }
    while (tree.Count() <= nodes) {
        // Close some levels, mostly few.
        for (long close = roll(3) == 0 ? roll(static_cast<int>(way.size())) : 0; close > 0 && way.size() > 2; --close) {
            way.pop_back();
        }
        const long parent = way.back();
        const long choice = roll(20);
        long added = 0;
        if (choice == 0) {
            const long name = tree.AddString("Attribute" + std::to_string(roll(5)));
            const long value = tree.AddString(std::to_string(roll(100000)));
            added = tree.AddAttributeNode(parent, name, value);
            if (added != 0) {
                continue;  // attribute nodes have no children
            }
        } else if (choice == 1) {
            added = tree.AddNode(parent, kContextNode, roll(20), roll(1000), 0);
        } else {
            added = tree.AddNode(parent, 1 + roll(199), roll(20), roll(1000), 0);
        }
        if (added == 0) {
            continue;
        }
        tree.SetLength(added, roll(50));
        way.push_back(added);
        if (roll(200) == 0 && tree.Count() > 10) {
            tree.CutBack(tree.Count() - 1 - roll(5));
            refreshWay();
        } else if (roll(200) == 0 && tree.Count() > 10) {
            tree.RemoveNode(tree.Count() - 1 - roll(5));
            refreshWay();
        }
    }
}

}  // namespace lxra::testing
