#include "tree/tree_store.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "lxra101/grammar_context.h"
#include "lxra101/lx_error.h"
#include "lxra101/lx_input_stream.h"

namespace lxra {

namespace {

constexpr long kErrorTreeMemory = 1257;
constexpr const char* kNullString = "(null)";

bool FitsInt32(long value)
{
    return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

}  // namespace

NodeArray::~NodeArray()
{
    std::free(data_);
}

NodeArray::NodeArray(NodeArray&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0))
{
}

NodeArray& NodeArray::operator=(NodeArray&& other) noexcept
{
    if (this != &other) {
        std::free(data_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

bool NodeArray::Reserve(long n)
{
    if (n <= capacity_) {
        return true;
    }
    if (n < 0 || n > kMaxNodes) {
        return false;
    }
    long capacity = capacity_ > 0 ? capacity_ : kInitialCapacity;
    while (capacity < n) {
        capacity = capacity > kMaxNodes / 2 ? kMaxNodes : capacity * 2;
    }
    // Records are plain values: one block, moved by realloc without copying them one by one.
    auto* grown = static_cast<NodeEntry*>(std::realloc(data_, static_cast<size_t>(capacity) * sizeof(NodeEntry)));
    if (grown == nullptr) {
        return false;
    }
    data_ = grown;
    capacity_ = capacity;
    return true;
}

void NodeArray::ShrinkToFit()
{
    if (size_ == 0 || size_ == capacity_) {
        return;
    }
    if (auto* fitted = static_cast<NodeEntry*>(std::realloc(data_, static_cast<size_t>(size_) * sizeof(NodeEntry)))) {
        data_ = fitted;
        capacity_ = size_;
    }
}

void NodeArray::Erase(long i)
{
    std::memmove(data_ + i, data_ + i + 1, static_cast<size_t>(size_ - i - 1) * sizeof(NodeEntry));
    --size_;
}

TreeStore::~TreeStore()
{
    if (ownsStream_) {
        delete stream_;
    }
}

bool TreeStore::Init()
{
    try {
        contents_.strings.emplace_back(kNullString);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return contents_.nodes.Append(NodeEntry{-1, 0, 0, 0, 0, 0});
}

void TreeStore::Attach(GrammarContext* context, LXInputStream* stream)
{
    if (ownsStream_ && stream != stream_) {
        delete stream_;
        ownsStream_ = false;
    }
    context_ = context;
    stream_ = stream;
}

void TreeStore::PostOutOfMemory() const
{
    if (context_ != nullptr && context_->GetErrorManager() != nullptr) {
        context_->GetErrorManager()->ThrowError(kErrorTreeMemory);
    }
}

long TreeStore::AddAttributeNode(long parent, long nameString, long valueString)
{
    if (!CanAddUnder(parent) || String(nameString) == nullptr || String(valueString) == nullptr) {
        return 0;
    }
    return Append(NodeEntry{static_cast<int32_t>(parent), kAttributeNode, static_cast<int32_t>(nameString),
                            static_cast<int32_t>(valueString), 0, 0});
}

long TreeStore::AddString(std::string_view text)
{
    if (StringCount() >= std::numeric_limits<int32_t>::max()) {
        PostOutOfMemory();
        return -1;
    }
    try {
        contents_.strings.emplace_back(text);
    } catch (const std::bad_alloc&) {
        PostOutOfMemory();
        return -1;
    }
    return StringCount() - 1;
}

void TreeStore::SetLength(long node, long length)
{
    if (Linked() || !IsNode(node) || Node(node).kind == kAttributeNode || length < 0 || !FitsInt32(length) ||
        !FitsInt32(Node(node).position + length)) {
        return;
    }
    contents_.nodes[node].length = static_cast<int32_t>(length);
}

void TreeStore::CutBack(long count)
{
    if (Linked()) {
        return;
    }
    contents_.nodes.Truncate(std::clamp(count, 1L, Count()));
    KeepMarkerInside();
}

void TreeStore::RemoveNode(long node)
{
    if (Linked() || !IsNode(node)) {
        return;
    }
    const int32_t removed = static_cast<int32_t>(node);
    const int32_t itsParent = Node(node).parent;
    contents_.nodes.Erase(node);
    for (long j = node; j < Count(); ++j) {
        int32_t& parent = contents_.nodes[j].parent;
        if (parent == removed) {
            parent = itsParent;
        } else if (parent > removed) {
            --parent;
        }
    }
    if (marker_ > node) {
        --marker_;
    }
}

void TreeStore::LinkSiblings()
{
    if (Linked()) {
        return;
    }
    NodeArray& nodes = contents_.nodes;
    for (long j = 2; j < Count(); ++j) {
        const int32_t parent = nodes[j].parent;
        if (parent == j - 1) {
            continue;  // a first child
        }
        // Up from the node before j to the child of j's parent: j's previous sibling.
        long previous = j - 1;
        while (nodes[previous].parent > parent) {
            previous = nodes[previous].parent;
        }
        nodes[previous].nextSibling = static_cast<int32_t>(j);
    }
    contents_.linked = true;
    nodes.ShrinkToFit();
}

const std::string* TreeStore::String(long id) const
{
    return id >= 0 && id < StringCount() ? &contents_.strings[static_cast<size_t>(id)] : nullptr;
}

long TreeStore::FirstChild(long node) const
{
    return node + 1 < Count() && Node(node + 1).parent == node ? node + 1 : 0;
}

long TreeStore::LastDescendant(long node) const
{
    // The subtree is the run after the node whose parents lie inside it.
    long last = node;
    while (last + 1 < Count() && Node(last + 1).parent >= node) {
        ++last;
    }
    return last;
}

long TreeStore::NextSibling(long node) const
{
    if (Linked()) {
        return Node(node).nextSibling;
    }
    const long after = LastDescendant(node) + 1;
    return after < Count() && Node(after).parent == Node(node).parent ? after : 0;
}

long TreeStore::ChildCount(long node) const
{
    long count = 0;
    for (long child = FirstChild(node); child != 0; child = NextSibling(child)) {
        ++count;
    }
    return count;
}

long TreeStore::Child(long node, long k) const
{
    if (k < 0) {
        return 0;
    }
    long child = FirstChild(node);
    for (; child != 0 && k > 0; --k) {
        child = NextSibling(child);
    }
    return child;
}

long TreeStore::PrevSibling(long node) const
{
    long previous = 0;
    for (long child = FirstChild(Node(node).parent); child != 0 && child != node; child = NextSibling(child)) {
        previous = child;
    }
    return previous;
}

long TreeStore::IndexAmongSiblings(long node) const
{
    const long parent = Node(node).parent;
    if (parent <= 0) {
        return -1;  // the sentinel is no node
    }
    long index = 0;
    for (long child = FirstChild(parent); child != 0 && child != node; child = NextSibling(child)) {
        ++index;
    }
    return index;
}

long TreeStore::Depth(long node) const
{
    long depth = 0;
    for (long up = Node(node).parent; up > 0; up = Node(up).parent) {
        ++depth;
    }
    return depth;
}

void TreeStore::SetMarker(long node)
{
    marker_ = node == -1 ? Count() - 1 : std::clamp(node, 0L, Count() - 1);
}

void TreeStore::KeepMarkerInside()
{
    marker_ = std::min(marker_, Count() - 1);
}

void TreeStore::Replace(TreeContents&& contents)
{
    contents_ = std::move(contents);
    KeepMarkerInside();
}

size_t TreeStore::MemoryBytes() const
{
    size_t bytes = static_cast<size_t>(contents_.nodes.Capacity()) * sizeof(NodeEntry);
    for (const std::string& text : contents_.strings) {
        bytes += sizeof(std::string) + (text.capacity() > 15 ? text.capacity() + 1 : 0);
    }
    return bytes;
}

}  // namespace lxra
