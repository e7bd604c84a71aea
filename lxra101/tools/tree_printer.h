// What `lxra parse` prints for a parse tree: one node per line, indented by depth, with
// its label, position and length, and the text of leaves; or the tree as JSON. Both walk
// the tree without recursion, so a tree of any depth prints.
#pragma once

#include <cstdio>

#include "lxra101/lx_parse_tree.h"

namespace lxra::tool {

//   Parse Tree @0,14
//     document @0,14
//       object @0,14
//         member @1,12
//           string @1,3 = "a"
//
// Attribute nodes print as "name = value". Texts show tabs, line ends and bytes that are
// not printable as escapes (\t, \n, \r, \DDD).
void PrintTreeText(LXParseTree& tree, std::FILE* out);

// {"label": "Parse Tree", "position": 0, "length": 14, "children": [...]}; leaves carry
// "value" (their text), attribute nodes are {"attribute": name, "value": value}. Bytes
// 0x80 and above are taken as Latin-1 characters.
void PrintTreeJson(LXParseTree& tree, std::FILE* out);

}  // namespace lxra::tool
