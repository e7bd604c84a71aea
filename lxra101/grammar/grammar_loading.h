// Loading compiled grammars for LexoraAPI, which clears its lists first. Each load gives
// a new grammar (a GrammarImp that posts into api), or null with the errors posted.
#pragma once

#include <string_view>

#include "lxra101/lexora_api.h"
#include "lxra101/lx_grammar.h"

namespace lxra {

// Whether the path names a grammar file the runtime loads: ".GMR" or ".GOB" in any case.
bool HasGrammarExtension(std::string_view path);

// A grammar file, ".GMR" or ".GOB" in any case; its size bounds every count it holds.
LXGrammar* LoadGrammarFile(const char* path, LexoraAPI* api);
// An image in memory that must hold as many bytes as its counts say: there is no size
// to check them against.
LXGrammar* LoadGrammarImage(const char* data, LexoraAPI* api);
// An image in memory of size bytes, every count checked against that size.
LXGrammar* LoadGrammarImage(const char* data, long size, LexoraAPI* api);

}  // namespace lxra
