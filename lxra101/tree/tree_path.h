// Tree search paths: a path parsed into the steps of an LXTREEPOS, and the search that
// moves an LXTREEPOS from one result to the next.
//
//   "/" name      the root step: node 1, when its label is name (empty: any)
//   name, .name   a child step: the next child whose label is name
//   *name, .*name a step to any node below, in depth-first order ("*" only first or
//                 right after "/")
//   .2 or .2name  the child of that index (whose label is name, when given)
//   ^name         the parent, when its label is name; ^*name the nearest such ancestor
//   ="literal"    ends the path: results are nodes whose text equals the literal
//
// Names are letters, digits and _{}<>" (at most 63); labels compare whole and without
// case; blanks between steps are ignored; at most 32 steps. When a later step finds
// nothing, the step before moves on to its next candidate.
#pragma once

#include "lxra101/lx_parse_tree.h"
#include "tree/tree_store.h"

namespace lxra {

// Fills pos with the steps of path, searching from start (0: the root), for tree. False
// for a path that cannot be parsed or a start that is not a node; pos then holds no
// steps and no result.
bool PreparePath(const TreeStore& store, LXTREEPOS& pos, const char* path, long start, LXParseTree* tree);

// Moves pos to its first result (resume false) or to the result after its current one.
// pos.result is 0 when there is none.
void SearchPath(const TreeStore& store, LXTREEPOS& pos, bool resume);

// Whether pos, which may come from anywhere, holds steps that can be searched in store:
// step counts, node indexes and texts all in range.
bool IsUsablePosition(const TreeStore& store, const LXTREEPOS& pos);

}  // namespace lxra
