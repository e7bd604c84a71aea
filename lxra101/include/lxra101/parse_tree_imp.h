// ParseTreeImp: the runtime's LXParseTree. A parse creates one over its grammar and input
// stream; a host may create an empty one to read a serialised tree into.
#pragma once

#include <memory>

#include "lxra101/lx_grammar.h"
#include "lxra101/lx_input_stream.h"
#include "lxra101/lx_parse_tree.h"
#include "lxra101/lxra101_export.h"

namespace lxra {
class TreeStore;
}

class LXRA101_API ParseTreeImp final : public LXParseTree {
public:
    // An empty tree: the sentinel node and the string "(null)"; null when memory runs out.
    static ParseTreeImp* CreateNew();
    // The grammar whose instructions and names label the nodes, and the input the nodes
    // cover. The tree does not own them; the grammar must outlive the tree.
    void Initialize(LXGrammar* grammar, LXInputStream* stream);
    // The record of a node, null outside 0 .. GetNumNodes(). Records are contiguous; the
    // pointer is valid until the tree grows.
    NodeEntry* GetNode(long index);
    // write 1: the tree at offset of an existing file; write 0: replaces this tree's nodes
    // and strings with the serialised tree at offset. 1 on success, else 0 (a tree that
    // cannot be read is left as it was).
    long Serialize(const char* path, long offset, int write);
    // A node index the host keeps with the tree; -1 means the last node. It always lies
    // within the tree.
    void SetTreeMarker(long n);
    long GetTreeMarker();
    // Lowers the marker to the last node when it lies beyond.
    void UpdateTreeMarker();

    // The tree's contents and the operations the parser builds it with
    // (tree/tree_store.h); a host cannot see inside.
    lxra::TreeStore& Store() { return *store_; }
    const lxra::TreeStore& Store() const { return *store_; }

    ParseTreeImp(const ParseTreeImp&) = delete;
    ParseTreeImp& operator=(const ParseTreeImp&) = delete;

private:
    LXRA101_INTERNAL explicit ParseTreeImp(std::unique_ptr<lxra::TreeStore> store);
    // Destroyed through LexoraAPI::DeleteParseTree or an LXParseTree pointer.
    LXRA101_INTERNAL ~ParseTreeImp() override;

    // The tree's operations are called through LXParseTree (lx_parse_tree.h).
    LXRA101_INTERNAL long GetNumNodes() override;
    LXRA101_INTERNAL long GetRoot() override;
    LXRA101_INTERNAL long GetParent(long node) override;
    LXRA101_INTERNAL long GetChild(long node, long k) override;
    LXRA101_INTERNAL long GetNumChildren(long node) override;
    LXRA101_INTERNAL long IsLeafNode(long node) override;
    LXRA101_INTERNAL LXTREEPOS* Find(LXTREEPOS* out, const char* path, long start, long reserved) override;
    LXRA101_INTERNAL long FindNext(LXTREEPOS* pos) override;
    LXRA101_INTERNAL long FindFirst(const char* path, long start, long reserved) override;
    LXRA101_INTERNAL long SearchText(const char* text, long from, long to, long flags) override;
    LXRA101_INTERNAL const char* GetLabel(long node, char* buf, long size) override;
    LXRA101_INTERNAL const char* GetValue(long node, char* buf, long size) override;
    LXRA101_INTERNAL long GetValueLong(long node) override;
    LXRA101_INTERNAL int GetValueInt(long node) override;
    LXRA101_INTERNAL long GetValueSize(long node) override;
    LXRA101_INTERNAL long GetValuePos(long node) override;
    LXRA101_INTERNAL long GetNodeType(long node) override;
    LXRA101_INTERNAL long GetNodeSymbolID(long node) override;
    LXRA101_INTERNAL long GetNumDescendants(long node) override;
    LXRA101_INTERNAL long GetNextSibling(long node) override;
    LXRA101_INTERNAL long GetPrevSibling(long node) override;
    LXRA101_INTERNAL long GetNodeIndex(long node) override;
    LXRA101_INTERNAL long GetNodeDepth(long node) override;
    LXRA101_INTERNAL long ReservedSlot24(long argument) override;
    LXRA101_INTERNAL long ReservedSlot25(long argument) override;
    LXRA101_INTERNAL long GetNodeNameID(long node) override;
    LXRA101_INTERNAL const char* GetValuePtr(long node) override;
    LXRA101_INTERNAL long FindChildByNameID(long node, long nameId, long recursive) override;

    std::unique_ptr<lxra::TreeStore> store_;
};
