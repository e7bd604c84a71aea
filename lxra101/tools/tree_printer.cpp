#include "tools/tree_printer.h"

#include <string>
#include <vector>

#include "lxra101/literal_text.h"

namespace lxra::tool {

namespace {

std::string Label(LXParseTree& tree, long node)
{
    std::vector<char> buf(256);
    // Labels of long literals need more room: grow until the label fits.
    while (true) {
        const std::string label = tree.GetLabel(node, buf.data(), static_cast<long>(buf.size()));
        if (label.size() + 1 < buf.size() || buf.size() >= (1u << 24)) {
            return label;
        }
        buf.resize(buf.size() * 4);
    }
}

std::string Value(LXParseTree& tree, long node)
{
    // The covered text as it is, NUL bytes included.
    const char* text = tree.GetValuePtr(node);
    const long size = tree.GetValueSize(node);
    return text != nullptr && size > 0 ? std::string(text, static_cast<size_t>(size)) : std::string();
}

std::string Printable(const std::string& text)
{
    // Each byte takes at most four characters (\DDD).
    std::vector<char> buf(text.size() * 4 + 1);
    return MakePrintableString(text.data(), static_cast<unsigned>(text.size()), buf.data(),
                               static_cast<unsigned>(buf.size()));
}

void PrintJsonString(const std::string& text, std::FILE* out)
{
    std::fputc('"', out);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            std::fprintf(out, "\\%c", c);
        } else if (byte < 0x20 || byte >= 0x7F) {
            std::fprintf(out, "\\u%04x", byte);
        } else {
            std::fputc(c, out);
        }
    }
    std::fputc('"', out);
}

bool IsAttribute(LXParseTree& tree, long node)
{
    return tree.GetNodeType(node) == -1;
}

}  // namespace

void PrintTreeText(LXParseTree& tree, std::FILE* out)
{
    // Nodes are numbered in depth-first order: printing them in order prints the tree.
    for (long node = 1; node <= tree.GetNumNodes(); ++node) {
        const std::string indent(static_cast<size_t>(tree.GetNodeDepth(node)) * 2, ' ');
        if (IsAttribute(tree, node)) {
            std::fprintf(out, "%s%s = %s\n", indent.c_str(), Printable(Label(tree, node)).c_str(),
                         Printable(Value(tree, node)).c_str());
            continue;
        }
        std::fprintf(out, "%s%s @%ld,%ld", indent.c_str(), Printable(Label(tree, node)).c_str(), tree.GetValuePos(node),
                     tree.GetValueSize(node));
        if (tree.IsLeafNode(node) != 0 && tree.GetValueSize(node) > 0) {
            std::fprintf(out, " = %s", Printable(Value(tree, node)).c_str());
        }
        std::fputc('\n', out);
    }
}

void PrintTreeJson(LXParseTree& tree, std::FILE* out)
{
    if (tree.GetNumNodes() < 1) {
        std::fputs("null\n", out);
        return;
    }
    // The open nodes, outermost first; a node's object closes when the walk leaves it.
    std::vector<long> open;
    for (long node = 1; node <= tree.GetNumNodes(); ++node) {
        const long parent = tree.GetParent(node);
        while (!open.empty() && open.back() != parent) {
            std::fputs("]}", out);
            open.pop_back();
        }
        if (node > 1) {
            std::fputs(tree.GetChild(parent, 0) == node ? "" : ", ", out);
        }
        if (IsAttribute(tree, node)) {
            std::fputs("{\"attribute\": ", out);
            PrintJsonString(Label(tree, node), out);
            std::fputs(", \"value\": ", out);
            PrintJsonString(Value(tree, node), out);
            std::fputs("}", out);
            continue;
        }
        std::fputs("{\"label\": ", out);
        PrintJsonString(Label(tree, node), out);
        std::fprintf(out, ", \"position\": %ld, \"length\": %ld", tree.GetValuePos(node), tree.GetValueSize(node));
        if (tree.IsLeafNode(node) != 0) {
            std::fputs(", \"value\": ", out);
            PrintJsonString(Value(tree, node), out);
            std::fputs("}", out);
        } else {
            std::fputs(", \"children\": [", out);
            open.push_back(node);
        }
    }
    for (; !open.empty(); open.pop_back()) {
        std::fputs("]}", out);
    }
    std::fputc('\n', out);
}

}  // namespace lxra::tool
