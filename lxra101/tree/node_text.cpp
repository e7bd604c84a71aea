#include "tree/node_text.h"

#include <algorithm>
#include <cstring>

#include "core/text_buffer.h"
#include "lxra101/grammar_context.h"
#include "lxra101/lx_input_stream.h"

namespace lxra {

namespace {

constexpr size_t kFirstLabelSize = 128;
// Printed instructions are bounded by the byte code (repeats nest 16 deep at most); this
// only stops a runaway.
constexpr size_t kMaxLabelSize = size_t{1} << 28;

std::string_view StringOf(const TreeStore& tree, long id)
{
    const std::string* text = tree.String(id);
    return text != nullptr ? std::string_view(*text) : std::string_view();
}

std::string_view ContextName(const TreeStore& tree, long ctx)
{
    const char* name = tree.Context() != nullptr ? tree.Context()->GetContextName(ctx) : nullptr;
    return name != nullptr ? std::string_view(name) : std::string_view();
}

}  // namespace

std::string_view NodeLabel(const TreeStore& tree, long node, std::vector<char>& scratch)
{
    if (!tree.IsNode(node)) {
        return {};
    }
    const NodeEntry& entry = tree.Node(node);
    if (entry.kind == kAttributeNode) {
        return StringOf(tree, entry.symbol);
    }
    if (entry.kind == kContextNode) {
        return ContextName(tree, entry.symbol);
    }
    if (tree.Context() == nullptr) {
        return {};
    }
    for (size_t size = std::max(scratch.size(), kFirstLabelSize);; size *= 2) {
        scratch.resize(size);
        tree.Context()->GetSymbolName(entry.kind, scratch.data(), static_cast<long>(size));
        const size_t length = std::strlen(scratch.data());
        if (length + 1 < size || size >= kMaxLabelSize) {
            return {scratch.data(), length};
        }
    }
}

const char* CopyNodeLabel(const TreeStore& tree, long node, char* buf, long size)
{
    if (buf == nullptr || size <= 0) {
        return NoRoomResult();
    }
    if (tree.IsNode(node) && tree.Node(node).kind >= 0 && tree.Context() != nullptr) {
        return tree.Context()->GetSymbolName(tree.Node(node).kind, buf, size);
    }
    std::vector<char> unused;
    TextAppender(buf, static_cast<size_t>(size)).Append(NodeLabel(tree, node, unused));
    return buf;
}

std::string_view NodeValue(const TreeStore& tree, long node)
{
    if (!tree.IsNode(node)) {
        return {};
    }
    const NodeEntry& entry = tree.Node(node);
    if (entry.kind == kAttributeNode) {
        return StringOf(tree, entry.position);
    }
    LXInputStream* stream = tree.Stream();
    if (stream == nullptr || entry.length == 0) {
        return {};
    }
    const long available = stream->GetLength() - entry.position;
    const long count = std::min<long>(entry.length, available);
    if (count <= 0) {
        return {};
    }
    const char* text = stream->GetPointer(entry.position, count);
    return text != nullptr ? std::string_view(text, static_cast<size_t>(count)) : std::string_view();
}

}  // namespace lxra
