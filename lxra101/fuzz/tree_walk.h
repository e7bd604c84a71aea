// What the tree fuzz targets do with a tree that loaded: every operation on every node,
// and searches, through the interface hosts use. Text results are only produced.
#pragma once

#include <cstdio>
#include <vector>

#include "fuzz_support.h"
#include "lxra101/lx_parse_tree.h"

namespace lxra::fuzzing {

inline void WalkTree(LXParseTree& tree)
{
    static FILE* sink = std::fopen("/dev/null", "w");
    char buf[64];
    const long last = tree.GetNumNodes();
    Check(last >= 0, "a node count is never negative");
    for (long node = -1; node <= last + 1; ++node) {
        std::fputs(tree.GetLabel(node, buf, sizeof buf), sink);
        std::fputs(tree.GetValue(node, buf, sizeof buf), sink);
        Check(tree.GetValuePtr(node) != nullptr, "a value pointer is never null");
        tree.GetValueLong(node);
        tree.GetNodeType(node);
        tree.GetNodeNameID(node);
        tree.FindChildByNameID(node, 0, 1);
        const long children = tree.GetNumChildren(node);
        for (long k = 0; k < children && k < 8; ++k) {
            Check(tree.GetParent(tree.GetChild(node, k)) == node, "a child's parent is the node");
        }
        const long next = tree.GetNextSibling(node);
        Check(next == 0 || (next > node && tree.GetPrevSibling(next) == node), "siblings agree both ways");
        Check(tree.GetNodeDepth(node) < last + 1, "depths stay within the tree");
        Check(tree.GetNumDescendants(node) <= last - node || node > last, "descendants stay within the tree");
    }
    for (const char* path : {"*", "/*.0", "^*<ERROR>", ".*ErrorCode=\"1\"", "*.*.*.*.*x"}) {
        LXTREEPOS pos;
        tree.Find(&pos, path, 0, 0);
        for (long results = 0; tree.FindNext(&pos) != 0 && results < 64; ++results) {
        }
    }
    tree.SearchText("a", 0, -1, 3);
}

}  // namespace lxra::fuzzing
