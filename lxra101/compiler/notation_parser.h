// Reads grammar source text into a GrammarSource. Syntax errors are reported with their
// line and column; the parser then skips to the end of the declaration and goes on, so
// one run reports the errors of every declaration.
#pragma once

#include <string_view>

#include "compiler/diagnostics.h"
#include "compiler/grammar_source.h"

namespace lxra::compiler {

GrammarSource ParseNotation(std::string_view source, Diagnostics& diagnostics);

}  // namespace lxra::compiler
