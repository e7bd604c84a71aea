#include "grammars/sample_grammars.h"
#include "image/byte_code.h"

namespace lxra::grammars {

void BuildEdgeCases(GrammarBuilder& b)
{
    const long edge = b.AddGrammar(0, "edge");
    const long pair = b.AddSymbol(edge, "pair", b.Conjunction({b.Literal("a"), b.Literal("b")}));
    b.SetStartSymbol(pair);

    const auto choice = [&] {
        return b.Conjunction({b.Disjunction({b.Literal("x"), b.Literal("x+")}), b.Literal("y")});
    };
    b.AddSymbol(edge, "choice", choice());
    b.AddSymbol(edge, "strictChoice", b.SymbolAttrs(kAttrBacktrackingOff, choice()));
    b.AddSymbol(edge, "list", b.Repeat(b.Literal("x"), 1, 0, b.Literal(",")));
    b.AddSymbol(edge, "atEnd", b.Variable(kVariableEndOfInput));
    b.AddSymbol(edge, "external", b.SymbolAttrs(kAttrExternal, 0));
    b.AddSymbol(edge, "emptyRepeat",
                b.Conjunction({b.Repeat(b.Disjunction({b.Null(), b.Literal("x")})), b.Literal("y")}));
    b.AddSymbol(edge, "leftRecursion",
                b.Disjunction({b.Conjunction({b.SymbolRef("leftRecursion"), b.Literal("+")}), b.Literal("n")}));

    // The same pair where there are no space characters: no delimiter is needed after a.
    const long tight = b.AddGrammar(edge, "tight");
    b.AddSymbol(tight, "pair", b.Conjunction({b.Literal("a"), b.Literal("b")}));
    b.AddSymbol(tight, "<SPACE>", b.SetSpaces(b.Null(), ""));
}

}  // namespace lxra::grammars
