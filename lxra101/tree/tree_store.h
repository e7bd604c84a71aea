// What a parse tree holds (nodes, strings, the linked flag, the marker, the grammar and
// stream it refers to) and the operations the parser builds it with. Navigation gives the
// same answers before linking (by scanning the depth-first array) and after (through the
// sibling links).
//
// The parser's side, in the order a parse uses it:
//
//   lxra::TreeStore& tree = parseTree->Store();
//   const long root = tree.AddNode(0, rootInstruction, 0, 0, 0);      // node 1
//   const long start = tree.AddNode(root, lxra::kContextNode, startSymbol, 0, 0);
//   ... AddNode / AddString / AddAttributeNode as frames are entered,
//   ... SetLength when a frame matches, CutBack(treeMark) when it fails,
//   ... RemoveNode(node) to collapse a node into its only child,
//   tree.LinkSiblings();                                               // once, at the end
//
// A node's parent must be the last node or one of its ancestors, so the array stays in
// depth-first order; once linked, the tree no longer changes apart from its marker.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "lxra101/lx_parse_tree.h"

class GrammarContext;
class LXInputStream;

namespace lxra {

// Node kinds besides instruction offsets.
constexpr int32_t kAttributeNode = -1;
constexpr int32_t kContextNode = -2;

// The node records: one contiguous block for all of them, growing by doubling.
class NodeArray {
public:
    static constexpr long kInitialCapacity = 512;
    // Indexes are 32-bit in every record and in the serialised form.
    static constexpr long kMaxNodes = INT32_MAX;

    NodeArray() = default;
    ~NodeArray();
    NodeArray(NodeArray&& other) noexcept;
    NodeArray& operator=(NodeArray&& other) noexcept;
    NodeArray(const NodeArray&) = delete;
    NodeArray& operator=(const NodeArray&) = delete;

    // Room for n records: the capacity doubles from 512 until it holds them. False when
    // memory runs out or n is beyond kMaxNodes; nothing changes then.
    bool Reserve(long n);
    // Appends a record; false when there is no room and none can be made.
    bool Append(const NodeEntry& entry)
    {
        if (size_ == capacity_ && !Reserve(size_ + 1)) {
            return false;
        }
        data_[size_++] = entry;
        return true;
    }
    // Keeps the first n records (n <= Size()).
    void Truncate(long n) { size_ = n; }
    // Takes record i out; the records after it move down one place.
    void Erase(long i);
    // Gives back the room beyond the records (kept when memory cannot be had).
    void ShrinkToFit();

    long Size() const { return size_; }
    long Capacity() const { return capacity_; }
    NodeEntry* Data() { return data_; }
    const NodeEntry* Data() const { return data_; }
    NodeEntry& operator[](long i) { return data_[i]; }
    const NodeEntry& operator[](long i) const { return data_[i]; }

private:
    NodeEntry* data_ = nullptr;
    long size_ = 0;
    long capacity_ = 0;
};

// What a serialised tree holds.
struct TreeContents {
    NodeArray nodes;
    // String 0 is "(null)". A deque keeps each string where it is as strings are added,
    // so the texts handed out stay valid.
    std::deque<std::string> strings;
    bool linked = false;
};

class TreeStore {
public:
    TreeStore() = default;
    // Deletes the stream when the tree owns it.
    ~TreeStore();
    TreeStore(const TreeStore&) = delete;
    TreeStore& operator=(const TreeStore&) = delete;

    // The sentinel node (parent -1) and the string "(null)"; false when memory runs out.
    bool Init();

    // The grammar that labels the nodes (and receives 1257 when memory runs out) and the
    // input the nodes cover. An owned stream is deleted with the tree.
    void Attach(GrammarContext* context, LXInputStream* stream);
    void SetOwnsStream(bool owns) { ownsStream_ = owns; }
    GrammarContext* Context() const { return context_; }
    LXInputStream* Stream() const { return stream_; }

    // Building. Each returns the new node's index, or 0 when refused: the tree is linked,
    // the parent is not the last node or one of its ancestors, a value is out of range
    // (negative positions and lengths, string ids that are not strings), or memory runs
    // out (1257 posted).
    // Inline: the parser adds a node for most frames it enters.
    long AddNode(long parent, long kind, long symbol, long position, long length)
    {
        if (!CanAddUnder(parent) || kind < kContextNode || kind == kAttributeNode || symbol < 0 || position < 0 ||
            length < 0 || kind > INT32_MAX || symbol > INT32_MAX || position + length > INT32_MAX) {
            return 0;
        }
        return Append(NodeEntry{static_cast<int32_t>(parent), static_cast<int32_t>(kind), static_cast<int32_t>(symbol),
                                static_cast<int32_t>(position), static_cast<int32_t>(length), 0});
    }
    long AddAttributeNode(long parent, long nameString, long valueString);
    // A copy of text in the string table; its id, or -1 when memory runs out (1257
    // posted). Strings are not shared: every call adds one.
    long AddString(std::string_view text);
    // Attribute nodes keep 0; negative lengths are ignored.
    void SetLength(long node, long length);
    // Keeps nodes 0 .. count - 1 (at least the sentinel); the marker is lowered with them.
    void CutBack(long count);
    // Takes one node out (collapsing it into its child): its children go to its parent,
    // later nodes move down one index. Nothing once linked.
    void RemoveNode(long node);
    // Sets every node's next sibling, once. A linked tree no longer grows: its node array
    // is cut to the nodes it holds.
    void LinkSiblings();

    // Reading. Node indexes given to these are real nodes (1 .. Count() - 1) unless said.
    long Count() const { return contents_.nodes.Size(); }
    bool IsNode(long node) const { return node >= 1 && node < Count(); }
    const NodeEntry& Node(long node) const { return contents_.nodes[node]; }
    NodeEntry* Records() { return contents_.nodes.Data(); }
    bool Linked() const { return contents_.linked; }
    // The string, or null for an id that is not one.
    const std::string* String(long id) const;
    long StringCount() const { return static_cast<long>(contents_.strings.size()); }

    // node may also be 0, the sentinel, whose subtree is the whole tree.
    long FirstChild(long node) const;
    long NextSibling(long node) const;
    long LastDescendant(long node) const;
    long ChildCount(long node) const;
    long Child(long node, long k) const;
    long PrevSibling(long node) const;
    long IndexAmongSiblings(long node) const;
    long Depth(long node) const;

    long Marker() const { return marker_; }
    void SetMarker(long node);
    // Lowers the marker to the last node when it lies beyond.
    void KeepMarkerInside();

    // The serialised tree and the tree read from one.
    const TreeContents& Contents() const { return contents_; }
    void Replace(TreeContents&& contents);
    // Bytes held for nodes and strings, for measurements.
    size_t MemoryBytes() const;

private:
    // Whether parent may receive the next node: the last node or one of its ancestors.
    bool CanAddUnder(long parent) const
    {
        if (Linked() || parent < 0 || parent >= Count()) {
            return false;
        }
        // Ancestors have smaller indexes: walk up from the last node until at or below parent.
        long node = Count() - 1;
        while (node > parent) {
            node = Node(node).parent;
        }
        return node == parent;
    }
    long Append(const NodeEntry& entry)
    {
        const long index = Count();
        if (!contents_.nodes.Append(entry)) {
            PostOutOfMemory();
            return 0;
        }
        return index;
    }
    void PostOutOfMemory() const;

    TreeContents contents_;
    long marker_ = 0;
    GrammarContext* context_ = nullptr;
    LXInputStream* stream_ = nullptr;
    bool ownsStream_ = false;
};

}  // namespace lxra
