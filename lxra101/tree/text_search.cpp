#include "tree/text_search.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "core/ascii_case.h"
#include "tree/node_text.h"

namespace lxra {

namespace {

bool Found(std::string_view within, std::string_view text, long flags)
{
    const bool withCase = (flags & kSearchWithCase) != 0;
    if ((flags & kSearchWholeText) != 0) {
        return withCase ? within == text : SameTextIgnoringCase(within, text);
    }
    if (withCase) {
        return within.find(text) != std::string_view::npos;
    }
    const auto same = [](char a, char b) { return FoldAsciiCase(a) == FoldAsciiCase(b); };
    return std::search(within.begin(), within.end(), text.begin(), text.end(), same) != within.end();
}

}  // namespace

long SearchText(const TreeStore& store, const char* text, long from, long to, long flags)
{
    if (from == 0 || from == -1) {
        from = 1;
    }
    if (to == 0) {
        to = from;
    } else if (to == -1) {
        to = 1;
    }
    if (text == nullptr || !store.IsNode(from) || !store.IsNode(to)) {
        return 0;
    }
    // The siblings after each node on the way up, with their subtrees, are the nodes
    // that follow from's subtree up to the end of to's.
    long onTheWay = from;
    while (onTheWay > to) {
        onTheWay = store.Node(onTheWay).parent;
    }
    const long last = onTheWay == to ? store.LastDescendant(to) : store.Count() - 1;

    const std::string_view wanted(text);
    std::vector<char> scratch;
    for (long node = from + 1; node <= last; ++node) {
        if (wanted.empty()) {
            return node;
        }
        if ((flags & kSearchLabels) != 0 && Found(NodeLabel(store, node, scratch), wanted, flags)) {
            return node;
        }
        if ((flags & kSearchLeafValues) != 0 && store.FirstChild(node) == 0 &&
            Found(NodeValue(store, node), wanted, flags)) {
            return node;
        }
    }
    return 0;
}

}  // namespace lxra
