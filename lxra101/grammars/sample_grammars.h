// The grammars that come with the runtime, written once as programs over the grammar
// builder: JSON, arithmetic expressions, and a grammar of small cases that show how the
// parser treats spaces, delimiters, backtracking, repeats, the end of input, external
// symbols and grammars that loop. The build writes each to a ".gmr" file
// (lxra101_make_grammars), so that `lxra parse` can be tried at once; tests, fuzz
// targets and benchmarks build them in memory from the same functions.
#pragma once

#include <span>

#include "builder/grammar_builder.h"

namespace lxra::grammars {

// JSON documents (start symbol "document"). Values leave nodes named object, member,
// array, string, number and constant; punctuation leaves none.
void BuildJson(GrammarBuilder& b);

// Arithmetic expressions over decimal numbers with + - * /, parentheses and unary minus
// (start symbol "expression"); operators leave addop and mulop nodes.
void BuildArithmetic(GrammarBuilder& b);

// Small cases, each its own start symbol:
//   pair           the literals a and b in sequence
//   tight.pair     the same in a grammar whose space characters are empty
//   choice         ("x" | "x+") "y": the first alternative is taken up again on failure
//   strictChoice   the same with backtracking off
//   list           "x" repeated, separated by ",", at least once
//   atEnd          the end of the input
//   external       a symbol the host matches (an external symbol)
//   emptyRepeat    (<null> | "x") repeated, then "y": a repeat of an empty match
//   leftRecursion  leftRecursion "+" | "n": nests without end
void BuildEdgeCases(GrammarBuilder& b);

struct SampleGrammar {
    const char* file;  // name of the ".gmr" file the build writes
    void (*build)(GrammarBuilder&);
};

std::span<const SampleGrammar> SampleGrammars();

}  // namespace lxra::grammars
