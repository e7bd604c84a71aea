// Posting the errors a parse recorded in its tree: every error node becomes an error or
// a warning in a runtime object's lists (LexoraAPI::PostTreeErrors, and the parser when a
// parse ends).
#pragma once

#include "lxra101/grammar_context.h"
#include "lxra101/lx_error.h"
#include "tree/tree_store.h"

namespace lxra {

// Each node whose instruction is an ErrorMark of grammar, in node order, is posted with
// the code of its "ErrorCode" child (1700 without one), as a warning when its "Severity"
// child is above 2 and as an error otherwise, with the details Severity, StartPos,
// NumChars, ConstraintID, Description, Expecting, NodeID and StepNumber taken from the
// children of those names that it has. Nothing for a tree of fewer than two nodes.
void PostTreeErrors(const TreeStore& tree, const GrammarContext& grammar, LXErrorManager& errors);

}  // namespace lxra
