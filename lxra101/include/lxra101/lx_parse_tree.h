// LXParseTree: the result of a parse as host programs hold it. A tree is a flat array of
// nodes in depth-first order (every node's parent has a smaller index; a node's subtree
// is the run of indexes right after it), plus a table of strings for attribute nodes.
// The text itself stays in the input stream; nodes refer to it by position and length.
#pragma once

#include <cstdint>

#include "lxra101/lxra101_export.h"

// One node, 24 bytes; GetNode hands out the contiguous array.
struct NodeEntry {
    int32_t parent;       // index of the parent; -1 for node 0, the sentinel
    int32_t kind;         // >= 0 instruction offset, -2 context node, -1 attribute node
    int32_t symbol;       // context id; for attribute nodes the string id of the name
    int32_t position;     // input position; for attribute nodes the string id of the value
    int32_t length;       // characters of input covered (0 for attribute nodes)
    int32_t nextSibling;  // next node with the same parent, 0 when none; once linked
};
static_assert(sizeof(NodeEntry) == 24, "NodeEntry is part of the serialised tree and of GetNode");

class LXParseTree;

// A search through a tree (LXParseTree::Find, FindNext): the steps of the path with where
// each stands, the value the results must have, and the current result. A plain value
// that searches copy into the caller's object; compared with an int it equals its result,
// so it equals 0 exactly when it holds no result.
struct LXRA101_API LXTREEPOS {
    static constexpr int kMaxSteps = 32;
    static constexpr int kNameSize = 64;
    static constexpr int kValueSize = 256;

    struct Step {
        int32_t childIndex;  // -1: the child is chosen by name
        char name[kNameSize];
        int32_t direction;  // 0 root, 1 child, -1 ancestor
        int32_t recursive;
        int32_t startNode;
        int32_t currentNode;
    };

    LXTREEPOS();
    int operator==(int value) const;
    int operator!=(int value) const;

    Step steps[kMaxSteps];
    LXParseTree* tree;
    int32_t stepCount;
    int32_t currentStep;  // -1 before the first step
    char value[kValueSize];
    int32_t result;
};

class LXRA101_API LXParseTree {
public:
    // Virtual operations in their published slot order (0 .. 28); on Linux the
    // destructor (slot 0) takes two entries of the table. Node 0 and indexes outside the
    // tree give 0, "" or -1 (positions, depths, indexes among siblings, node types).
    virtual ~LXParseTree();
    // The index of the last node; 0 for a tree without nodes.
    virtual long GetNumNodes() = 0;
    // 1 when the tree has a node besides the sentinel, else 0.
    virtual long GetRoot() = 0;
    virtual long GetParent(long node) = 0;
    // The k-th child (0-based); 0 when none.
    virtual long GetChild(long node, long k) = 0;
    virtual long GetNumChildren(long node) = 0;
    virtual long IsLeafNode(long node) = 0;
    // Prepares a search of path from start (0: the root) in *out, finds its first result
    // and returns out. Path steps: "/name" the root; "name" or ".name" a child; ".*name"
    // or "*name" any node below; ".2name" the child of that index; "^name" the parent;
    // "^*name" the nearest ancestor; "=\"text\"" at the end, results whose value is text.
    virtual LXTREEPOS* Find(LXTREEPOS* out, const char* path, long start, long reserved) = 0;
    // The current result, then moves on to the next; 0 when there is none left.
    virtual long FindNext(LXTREEPOS* pos) = 0;
    virtual long FindFirst(const char* path, long start, long reserved) = 0;
    // The first node after from whose label (flags 1) or leaf value (flags 2) contains text
    // (flags 4: equals it; flags 8: with case); searched in from's subtree, then after each
    // node on the way up from from to to (0: from itself, -1: the root). 0 when none.
    virtual long SearchText(const char* text, long from, long to, long flags) = 0;
    virtual const char* GetLabel(long node, char* buf, long size) = 0;
    // An attribute's value or the input the node covers; at most size - 1 characters.
    virtual const char* GetValue(long node, char* buf, long size) = 0;
    virtual long GetValueLong(long node) = 0;
    virtual int GetValueInt(long node) = 0;
    virtual long GetValueSize(long node) = 0;
    virtual long GetValuePos(long node) = 0;
    // -1 or -2 for attribute and context nodes, else the opcode of the node's instruction.
    virtual long GetNodeType(long node) = 0;
    virtual long GetNodeSymbolID(long node) = 0;
    virtual long GetNumDescendants(long node) = 0;
    virtual long GetNextSibling(long node) = 0;
    virtual long GetPrevSibling(long node) = 0;
    // The node's place among its parent's children (0-based); -1 without a parent.
    virtual long GetNodeIndex(long node) = 0;
    // 0 for the root node, one more per level below.
    virtual long GetNodeDepth(long node) = 0;
    // Two published slots without a use; both answer 0.
    virtual long ReservedSlot24(long argument) = 0;
    virtual long ReservedSlot25(long argument) = 0;
    virtual long GetNodeNameID(long node) = 0;
    // The node's text in place (not terminated at the node's end; see GetValueSize).
    virtual const char* GetValuePtr(long node) = 0;
    virtual long FindChildByNameID(long node, long nameId, long recursive) = 0;
};
