// The texts of a node: its label (the printed form of its instruction, its context's name
// or its attribute's name) and its value (an attribute's value or the input it covers).
#pragma once

#include <string_view>
#include <vector>

#include "tree/tree_store.h"

namespace lxra {

// Labels can be long (a literal's whole text): scratch grows until the label fits. The
// text lives in scratch or in the tree.
std::string_view NodeLabel(const TreeStore& tree, long node, std::vector<char>& scratch);

// The label in a caller's buffer, at most size - 1 characters; "" for a node that is not
// one (buf stays as given when it cannot hold a terminator).
const char* CopyNodeLabel(const TreeStore& tree, long node, char* buf, long size);

// As much of the node's text as there is: the input it covers is cut at the end of the
// input, and is empty without a stream. Valid until the stream is used again.
std::string_view NodeValue(const TreeStore& tree, long node);

}  // namespace lxra
