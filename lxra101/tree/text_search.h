// Searching a tree for a text in its labels and leaf values (LXParseTree::SearchText).
#pragma once

#include "tree/tree_store.h"

namespace lxra {

// Flags of a text search.
constexpr long kSearchLabels = 1;
constexpr long kSearchLeafValues = 2;
constexpr long kSearchWholeText = 4;
constexpr long kSearchWithCase = 8;

// The first node after from, in depth-first order, that matches: every node when text is
// empty, else one whose label (kSearchLabels) or, for a leaf, whose value
// (kSearchLeafValues) contains text (equals it with kSearchWholeText). from's subtree is
// searched first, then the siblings after each node on the way up from from to to, with
// their subtrees. from 0 or -1 is the root; to 0 is from, -1 the root; a to that is not on
// the way up searches to the end of the tree. 0 when nothing matches or from or to is not
// a node.
long SearchText(const TreeStore& store, const char* text, long from, long to, long flags);

}  // namespace lxra
