// What the tests of the grammar library share: the images the build compiled from the
// library's sources, the sources and samples themselves, and short forms of a tree that
// an expectation can spell (its leaves, the children of one node).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lxra101/lx_parse_tree.h"

namespace lxra::testing {

inline std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::filesystem::path LibrarySource(const std::string& name)
{
    return std::filesystem::path(LXRA_GRAMMARS_DIR) / (name + ".lxg");
}

inline std::string LibrarySample(const std::string& file)
{
    return ReadText(std::filesystem::path(LXRA_GRAMMARS_DIR) / "samples" / file);
}

// The image the build compiled from NAME.lxg (NAME.GMR).
inline std::vector<char> LibraryImage(const std::string& name)
{
    const std::string text = ReadText(std::filesystem::path(LXRA_GRAMMAR_IMAGES_DIR) / (name + ".GMR"));
    return std::vector<char>(text.begin(), text.end());
}

inline std::string NodeText(LXParseTree& tree, long node)
{
    const long size = tree.GetValueSize(node);
    std::string text(static_cast<size_t>(size) + 1, '\0');
    tree.GetValue(node, text.data(), size + 1);
    text.resize(static_cast<size_t>(size));
    return text;
}

inline std::string Label(LXParseTree& tree, long node)
{
    char label[256];
    return tree.GetLabel(node, label, sizeof label);
}

// Each child of the node as "label" or, for a leaf, "label=text".
inline std::vector<std::string> Children(LXParseTree& tree, long node)
{
    std::vector<std::string> children;
    for (long k = 0; k < tree.GetNumChildren(node); ++k) {
        const long child = tree.GetChild(node, k);
        children.push_back(Label(tree, child) +
                           (tree.GetNumChildren(child) == 0 ? "=" + NodeText(tree, child) : std::string()));
    }
    return children;
}

// The node and what is below it without positions: "label=text" for a leaf,
// "label(child, child)" otherwise.
inline std::string Outline(LXParseTree& tree, long node)
{
    const long children = tree.GetNumChildren(node);
    if (children == 0) {
        return Label(tree, node) + "=" + NodeText(tree, node);
    }
    std::string text = Label(tree, node) + "(";
    for (long k = 0; k < children; ++k) {
        text += (k > 0 ? ", " : "") + Outline(tree, tree.GetChild(node, k));
    }
    return text + ")";
}

// The start symbol's node (the first child of the root's node).
inline long StartNode(LXParseTree& tree)
{
    const long root = tree.GetRoot();
    for (long k = 0; k < tree.GetNumChildren(root); ++k) {
        const long child = tree.GetChild(root, k);
        if (tree.GetNodeType(child) == -2) {
            return child;
        }
    }
    return 0;
}

}  // namespace lxra::testing
