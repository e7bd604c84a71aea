#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "context/context_internal.h"
#include "core/text_buffer.h"
#include "image/byte_code.h"
#include "lxra101/file_helpers.h"
#include "lxra101/grammar_imp.h"
#include "lxra101/parse_tree_imp.h"
#include "platform/file_access.h"
#include "tree/node_text.h"
#include "tree/serialized_tree.h"
#include "tree/text_search.h"
#include "tree/tree_path.h"
#include "tree/tree_store.h"

LXParseTree::~LXParseTree() = default;

LXTREEPOS::LXTREEPOS() : steps{}, tree(nullptr), stepCount(0), currentStep(-1), value{}, result(0) {}

int LXTREEPOS::operator==(int value) const
{
    return result == value ? 1 : 0;
}

int LXTREEPOS::operator!=(int value) const
{
    return result != value ? 1 : 0;
}

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// GetValueLong and GetValueInt read the value as the C library's decimal conversion
// does: blanks, a sign, digits, and nothing more.
long DecimalValue(const char* text)
{
    return std::strtol(text, nullptr, 10);
}

}  // namespace

ParseTreeImp* ParseTreeImp::CreateNew()
{
    std::unique_ptr<lxra::TreeStore> store(new (std::nothrow) lxra::TreeStore);
    if (store == nullptr || !store->Init()) {
        return nullptr;
    }
    return new (std::nothrow) ParseTreeImp(std::move(store));
}

ParseTreeImp::ParseTreeImp(std::unique_ptr<lxra::TreeStore> store) : store_(std::move(store)) {}

ParseTreeImp::~ParseTreeImp() = default;

void ParseTreeImp::Initialize(LXGrammar* grammar, LXInputStream* stream)
{
    // Only the runtime's own grammars carry the context that labels the nodes.
    auto* imp = dynamic_cast<GrammarImp*>(grammar);
    store_->Attach(imp != nullptr ? imp->GetContext() : nullptr, stream);
}

NodeEntry* ParseTreeImp::GetNode(long index)
{
    return index >= 0 && index < store_->Count() ? store_->Records() + index : nullptr;
}

long ParseTreeImp::Serialize(const char* path, long offset, int write)
{
    if (path == nullptr || path[0] == '\0' || offset < 0) {
        return 0;
    }
    if (write != 0) {
        // The file must exist: the tree goes at offset, whatever else the file holds.
        FileHandle file(std::fopen(path, "r+b"));
        if (file == nullptr || std::fseek(file.get(), offset, SEEK_SET) != 0 ||
            !lxra::WriteSerializedTree(file.get(), store_->Contents())) {
            return 0;
        }
        return std::fclose(file.release()) == 0 ? 1 : 0;
    }
    FileHandle file(lxra::platform::OpenForReading(path));
    if (file == nullptr) {
        return 0;
    }
    const long size = ::GetFileSize(file.get());
    if (offset > size || std::fseek(file.get(), offset, SEEK_SET) != 0) {
        return 0;
    }
    lxra::TreeContents read;
    if (!lxra::ReadSerializedTree(file.get(), static_cast<size_t>(size - offset), read)) {
        return 0;
    }
    store_->Replace(std::move(read));
    return 1;
}

void ParseTreeImp::SetTreeMarker(long n)
{
    store_->SetMarker(n);
}

long ParseTreeImp::GetTreeMarker()
{
    return store_->Marker();
}

void ParseTreeImp::UpdateTreeMarker()
{
    store_->KeepMarkerInside();
}

long ParseTreeImp::GetNumNodes()
{
    return store_->Count() - 1;
}

long ParseTreeImp::GetRoot()
{
    return store_->Count() > 1 ? 1 : 0;
}

long ParseTreeImp::GetParent(long node)
{
    return store_->IsNode(node) ? store_->Node(node).parent : 0;
}

long ParseTreeImp::GetChild(long node, long k)
{
    return store_->IsNode(node) ? store_->Child(node, k) : 0;
}

long ParseTreeImp::GetNumChildren(long node)
{
    return store_->IsNode(node) ? store_->ChildCount(node) : 0;
}

long ParseTreeImp::IsLeafNode(long node)
{
    return store_->IsNode(node) && store_->FirstChild(node) == 0 ? 1 : 0;
}

LXTREEPOS* ParseTreeImp::Find(LXTREEPOS* out, const char* path, long start, long)
{
    if (out == nullptr) {
        return nullptr;
    }
    if (lxra::PreparePath(*store_, *out, path, start, this)) {
        lxra::SearchPath(*store_, *out, false);
    }
    return out;
}

long ParseTreeImp::FindNext(LXTREEPOS* pos)
{
    if (pos == nullptr || pos->tree != this || pos->result == 0 || !lxra::IsUsablePosition(*store_, *pos)) {
        return 0;
    }
    const long result = pos->result;
    lxra::SearchPath(*store_, *pos, true);
    return result;
}

long ParseTreeImp::FindFirst(const char* path, long start, long reserved)
{
    LXTREEPOS pos;
    return Find(&pos, path, start, reserved)->result;
}

long ParseTreeImp::SearchText(const char* text, long from, long to, long flags)
{
    return lxra::SearchText(*store_, text, from, to, flags);
}

const char* ParseTreeImp::GetLabel(long node, char* buf, long size)
{
    return lxra::CopyNodeLabel(*store_, node, buf, size);
}

const char* ParseTreeImp::GetValue(long node, char* buf, long size)
{
    if (buf == nullptr || size <= 0) {
        return lxra::NoRoomResult();
    }
    lxra::TextAppender(buf, static_cast<size_t>(size)).Append(lxra::NodeValue(*store_, node));
    return buf;
}

long ParseTreeImp::GetValueLong(long node)
{
    char text[32];
    return DecimalValue(GetValue(node, text, sizeof text));
}

int ParseTreeImp::GetValueInt(long node)
{
    const long value = GetValueLong(node);
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

long ParseTreeImp::GetValueSize(long node)
{
    if (!store_->IsNode(node)) {
        return 0;
    }
    const NodeEntry& entry = store_->Node(node);
    if (entry.kind != lxra::kAttributeNode) {
        return entry.length;
    }
    const std::string* value = store_->String(entry.position);
    return value != nullptr ? static_cast<long>(value->size()) : 0;
}

long ParseTreeImp::GetValuePos(long node)
{
    if (!store_->IsNode(node) || store_->Node(node).kind == lxra::kAttributeNode) {
        return -1;
    }
    return store_->Node(node).position;
}

long ParseTreeImp::GetNodeType(long node)
{
    if (!store_->IsNode(node)) {
        return -1;
    }
    const long kind = store_->Node(node).kind;
    if (kind < 0) {
        return kind;
    }
    return store_->Context() != nullptr ? store_->Context()->GetSymbolType(kind) : -1;
}

long ParseTreeImp::GetNodeSymbolID(long node)
{
    if (!store_->IsNode(node) || store_->Node(node).kind == lxra::kAttributeNode) {
        return 0;
    }
    return store_->Node(node).symbol;
}

long ParseTreeImp::GetNumDescendants(long node)
{
    return store_->IsNode(node) ? store_->LastDescendant(node) - node : 0;
}

long ParseTreeImp::GetNextSibling(long node)
{
    return store_->IsNode(node) ? store_->NextSibling(node) : 0;
}

long ParseTreeImp::GetPrevSibling(long node)
{
    return store_->IsNode(node) ? store_->PrevSibling(node) : 0;
}

long ParseTreeImp::GetNodeIndex(long node)
{
    return store_->IsNode(node) ? store_->IndexAmongSiblings(node) : -1;
}

long ParseTreeImp::GetNodeDepth(long node)
{
    return store_->IsNode(node) ? store_->Depth(node) : -1;
}

long ParseTreeImp::ReservedSlot24(long)
{
    return 0;
}

long ParseTreeImp::ReservedSlot25(long)
{
    return 0;
}

long ParseTreeImp::GetNodeNameID(long node)
{
    if (!store_->IsNode(node)) {
        return 0;
    }
    const NodeEntry& entry = store_->Node(node);
    GrammarContext* context = store_->Context();
    if (entry.kind == lxra::kAttributeNode || context == nullptr) {
        return 0;
    }
    if (entry.kind == lxra::kContextNode) {
        return context->GetContextNameID(entry.symbol);
    }
    const lxra::ByteCodeView code = lxra::ByteCodeOf(*context);
    if (code.OpCodeAt(entry.kind) != static_cast<long>(lxra::Op::SymbolRef) || code.Word(entry.kind + 4) < 1) {
        return 0;
    }
    return code.Word(entry.kind + 8);
}

const char* ParseTreeImp::GetValuePtr(long node)
{
    if (store_->IsNode(node) && store_->Node(node).kind == lxra::kAttributeNode) {
        const std::string* value = store_->String(store_->Node(node).position);
        return value != nullptr ? value->c_str() : "";
    }
    const std::string_view text = lxra::NodeValue(*store_, node);
    return text.empty() ? "" : text.data();
}

long ParseTreeImp::FindChildByNameID(long node, long nameId, long recursive)
{
    if (!store_->IsNode(node)) {
        return 0;
    }
    const long kind = store_->Node(node).kind;
    if (kind == lxra::kAttributeNode) {
        return 0;
    }
    if (kind == lxra::kContextNode) {
        return GetNodeNameID(node) == nameId ? node : 0;
    }
    // The children of a node first, then the same search under each child in order:
    // kept on an explicit stack, as trees may be deeper than the call stack allows.
    struct Pending {
        long node;
        long nextChild;  // the child whose search comes next; 0 before the node's own
    };
    std::vector<Pending> pending{{node, 0}};
    while (!pending.empty()) {
        Pending& top = pending.back();
        if (top.nextChild == 0) {
            for (long child = store_->FirstChild(top.node); child != 0; child = store_->NextSibling(child)) {
                if (nameId == 0 || GetNodeNameID(child) == nameId) {
                    return child;
                }
            }
            if (recursive == 0) {
                return 0;
            }
            top.nextChild = store_->FirstChild(top.node);
            if (top.nextChild == 0) {
                pending.pop_back();
            }
            continue;
        }
        const long child = top.nextChild;
        top.nextChild = store_->NextSibling(child);
        if (top.nextChild == 0) {
            pending.pop_back();  // its last child's search replaces it
        }
        // Only instruction nodes are searched below; context nodes answer for themselves
        // and were compared already, attribute nodes have nothing below.
        if (store_->Node(child).kind >= 0) {
            pending.push_back({child, 0});
        }
    }
    return 0;
}
