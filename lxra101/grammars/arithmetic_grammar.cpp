#include "grammars/sample_grammars.h"
#include "image/byte_code.h"

namespace lxra::grammars {

void BuildArithmetic(GrammarBuilder& b)
{
    const long arith = b.AddGrammar(0, "arith");
    const long expression = b.AddSymbol(
        arith, "expression",
        b.Conjunction({b.SymbolRef("term"), b.Repeat(b.Conjunction({b.SymbolRef("addop"), b.SymbolRef("term")}))}));
    b.SetStartSymbol(expression);
    b.AddSymbol(
        arith, "term",
        b.Conjunction({b.SymbolRef("factor"), b.Repeat(b.Conjunction({b.SymbolRef("mulop"), b.SymbolRef("factor")}))}));
    b.AddSymbol(arith, "factor",
                b.Disjunction({b.SymbolRef("number"),
                               b.Conjunction({b.Literal("("), b.SymbolRef("expression"), b.Literal(")")}),
                               b.Conjunction({b.Literal("-"), b.SymbolRef("factor")})}));
    const auto digits = b.SymbolRef("numeric");
    b.AddSymbol(arith, "number",
                b.SymbolAttrs(
                    kAttrTerminal,
                    b.SetSpaces(b.Conjunction({digits, b.Repeat(b.Conjunction({b.Literal("."), digits}), 0, 1)}), "")));
    b.AddSymbol(arith, "addop", b.StringList({"+", "-"}));
    b.AddSymbol(arith, "mulop", b.StringList({"*", "/"}));
    // Parentheses and repeats leave no nodes; operators do, as addop and mulop. The next
    // character decides between alternatives, so nothing is kept for backtracking.
    b.AddSymbol(arith, "<ATTRS>",
                b.SymbolAttrs(kAttrShowLiteralsOff | kAttrShowRepeatersOff | kAttrBacktrackingOff, b.Null()));
}

}  // namespace lxra::grammars
