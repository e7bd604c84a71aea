#include "grammars/sample_grammars.h"
#include "image/byte_code.h"

namespace lxra::grammars {

void BuildJson(GrammarBuilder& b)
{
    const long json = b.AddGrammar(0, "json");
    const long document = b.AddSymbol(json, "document", b.SymbolRef("value"));
    b.SetStartSymbol(document);

    // A value leaves no node of its own: the object, array, string, number or constant does.
    // Alternatives refused in few steps come first; a number takes the most to refuse.
    b.AddSymbol(
        json, "value",
        b.SymbolAttrs(kAttrHidden, b.Disjunction({b.SymbolRef("string"), b.SymbolRef("object"), b.SymbolRef("array"),
                                                  b.SymbolRef("constant"), b.SymbolRef("number")})));
    b.AddSymbol(json, "object",
                b.Conjunction({b.Literal("{"), b.Repeat(b.SymbolRef("member"), 0, 0, b.Literal(",")), b.Literal("}")}));
    b.AddSymbol(json, "member", b.Conjunction({b.SymbolRef("string"), b.Literal(":"), b.SymbolRef("value")}));
    b.AddSymbol(json, "array",
                b.Conjunction({b.Literal("["), b.Repeat(b.SymbolRef("value"), 0, 0, b.Literal(",")), b.Literal("]")}));
    b.AddSymbol(json, "string", b.SymbolAttrs(kAttrTerminal, b.SymbolRef("quotedstring")));

    // No spaces inside a number: "- 1" and "1 .5" are not numbers.
    const auto digits = b.SymbolRef("numeric");
    const auto fraction = b.Conjunction({b.Literal("."), digits});
    const auto exponent = b.Conjunction({b.StringList({"e", "E"}), b.Repeat(b.StringList({"+", "-"}), 0, 1), digits});
    b.AddSymbol(
        json, "number",
        b.SymbolAttrs(kAttrTerminal, b.SetSpaces(b.Conjunction({b.Repeat(b.Literal("-"), 0, 1), digits,
                                                                b.Repeat(fraction, 0, 1), b.Repeat(exponent, 0, 1)}),
                                                 "")));
    b.AddSymbol(json, "constant", b.StringList({"true", "false", "null"}));

    // Punctuation and repeats leave no nodes. One character always decides between
    // alternatives: nothing is kept for backtracking, so frames do not pile up.
    b.AddSymbol(json, "<ATTRS>",
                b.SymbolAttrs(kAttrShowLiteralsOff | kAttrShowRepeatersOff | kAttrBacktrackingOff, b.Null()));
}

}  // namespace lxra::grammars
