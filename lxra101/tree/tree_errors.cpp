#include "tree/tree_errors.h"

#include <cstdlib>
#include <string>

#include "core/ascii_case.h"
#include "image/byte_code.h"

namespace lxra {

namespace {

constexpr long kUserDefinedError = 1700;
constexpr long kWorstErrorSeverity = 2;

// The value of the attribute child called name; null when the node has none.
const std::string* Attribute(const TreeStore& tree, long node, std::string_view name)
{
    for (long child = tree.FirstChild(node); child != 0; child = tree.NextSibling(child)) {
        const NodeEntry& entry = tree.Node(child);
        if (entry.kind != kAttributeNode) {
            continue;
        }
        const std::string* attributeName = tree.String(entry.symbol);
        if (attributeName != nullptr && SameTextIgnoringCase(*attributeName, name)) {
            return tree.String(entry.position);
        }
    }
    return nullptr;
}

long Decimal(const std::string* text, long absent)
{
    return text != nullptr ? std::strtol(text->c_str(), nullptr, 10) : absent;
}

void PostOne(const TreeStore& tree, long node, LXErrorManager& errors)
{
    const long code = Decimal(Attribute(tree, node, "ErrorCode"), kUserDefinedError);
    const long severity = Decimal(Attribute(tree, node, "Severity"), 0);
    LXError* error = severity > kWorstErrorSeverity ? errors.PostWarning(code) : errors.ThrowError(code);
    if (error == nullptr) {
        return;
    }
    struct Detail {
        const char* name;
        bool text;
    };
    static constexpr Detail kDetails[] = {{"Severity", false},     {"StartPos", false},   {"NumChars", false},
                                          {"ConstraintID", false}, {"Description", true}, {"Expecting", true},
                                          {"NodeID", false},       {"StepNumber", false}};
    for (const Detail& detail : kDetails) {
        const std::string* value = Attribute(tree, node, detail.name);
        if (value == nullptr) {
            continue;
        }
        if (detail.text) {
            error->SetStrDetail(detail.name, value->c_str());
        } else {
            error->SetIntDetail(detail.name, Decimal(value, 0));
        }
    }
}

}  // namespace

void PostTreeErrors(const TreeStore& tree, const GrammarContext& grammar, LXErrorManager& errors)
{
    if (tree.Count() - 1 < 2) {
        return;
    }
    for (long node = 1; node < tree.Count(); ++node) {
        const long kind = tree.Node(node).kind;
        if (kind >= 0 && grammar.GetSymbolType(kind) == static_cast<long>(Op::ErrorMark)) {
            PostOne(tree, node, errors);
        }
    }
}

}  // namespace lxra
