// The serialised tree: a parse tree as bytes in a file, at any offset (a parse cache
// holds one after its header).
//
//   "LX-SERIALIZED-TREE" (18 bytes, no terminator) | version 3 (4) | linked flag (1)
//   | node count N, sentinel included (4) | N NodeEntry records (24 each)
//   | string count S (4) | S strings, each a length (4) and its characters
//
// Integers are little-endian int32. Reading believes nothing the bytes say until it is
// checked: counts and lengths against the bytes that remain, every parent index against
// the node's own (smaller, and on the way up from the node before, so the array is in
// depth-first order), attribute nodes' string ids against the strings, the sentinel, and
// the sibling links against the ones linking gives (all 0 in a tree not linked).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "tree/tree_store.h"

namespace lxra {

constexpr std::string_view kSerializedTreeMagic = "LX-SERIALIZED-TREE";
constexpr int32_t kSerializedTreeVersion = 3;

// Writes contents at the file's current position; false when a write fails.
bool WriteSerializedTree(std::FILE* file, const TreeContents& contents);

// Reads a serialised tree from the file's current position, where available bytes
// remain. False when the bytes are not a valid serialised tree of version 3 (or memory
// runs out); out is then unspecified.
bool ReadSerializedTree(std::FILE* file, size_t available, TreeContents& out);

// The same for a tree that is bytes in memory; consumed tells how many bytes it took.
bool DecodeSerializedTree(std::string_view bytes, TreeContents& out, size_t& consumed);

// Whether nodes and strings form a tree the runtime can navigate (the checks above).
bool IsValidTree(const TreeContents& contents);

}  // namespace lxra
