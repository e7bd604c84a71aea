// Reads a loaded grammar back into a GrammarSource, which PrintGrammar writes as text in
// the notation. Every instruction has a written form, so the text of an image written
// by the compiler compiles back to the same image.
//
// Byte code written by other means may share an instruction between several places
// (the text repeats it) or contain itself without a rule in between (the text cannot
// say that: the inner occurrence becomes @none, with a remark). Sharing that would make
// the text hold more instructions than the limits allow, and deeper nesting, are refused.
#pragma once

#include <optional>
#include <string>

#include "compiler/grammar_source.h"
#include "lxra101/context.h"

namespace lxra::compiler {

struct DecompileLimits {
    long instructions = 1000000;  // in the text, shared ones counted each time
    int depth = 100;
};

// The grammar as a tree; nullopt with the reason in error when it cannot be written.
std::optional<GrammarSource> DecompileGrammar(const Context& grammar, std::string& error,
                                              const DecompileLimits& limits = DecompileLimits{});

// The grammar as notation text, ready to compile.
std::string PrintGrammar(const GrammarSource& source);

}  // namespace lxra::compiler
