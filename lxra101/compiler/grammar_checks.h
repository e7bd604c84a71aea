// Checks of a grammar whose names are resolved: what the parser could not run (a
// wrapper without an expression, attributes that contradict each other) and what it
// would run for ever (left recursion, a repeat of something that can match nothing).
#pragma once

#include <unordered_map>
#include <vector>

#include "compiler/diagnostics.h"
#include "compiler/grammar_source.h"

namespace lxra::compiler {

struct ResolvedGrammar {
    // The declaration of each context id (null for context 0).
    std::vector<const ContextDecl*> declarations;
    // The context each reference resolves to; absent when it does not resolve (a
    // predefined token, or a name left undefined on purpose).
    std::unordered_map<const Expr*, long> targets;
    // The grammar's own line-end symbol, which end-of-line tests enter; 0 when none.
    long eolSymbol = 0;
};

void CheckGrammar(const ResolvedGrammar& grammar, Diagnostics& diagnostics);

// Calls visit for e and every expression inside it, depth first.
template <typename Visit>
void ForEachExpr(const Expr& e, Visit&& visit)
{
    visit(e);
    for (const ExprPtr& item : e.items) {
        ForEachExpr(*item, visit);
    }
    // In the order they are written: a repeat's item before its separator, a wrapper's
    // arguments before the expression it applies to.
    const Expr* first = e.kind == ExprKind::Repeat ? e.body.get() : e.other.get();
    const Expr* second = e.kind == ExprKind::Repeat ? e.other.get() : e.body.get();
    if (first != nullptr) {
        ForEachExpr(*first, visit);
    }
    if (second != nullptr) {
        ForEachExpr(*second, visit);
    }
}

}  // namespace lxra::compiler
