// The grammar compiler: grammar source text in, a version 7 grammar image out (the
// bytes of a ".GMR" file, checksum included), written by the runtime's grammar builder.
// A source with errors gives no image, only its diagnostics.
//
//   lxra::compiler::CompileOptions options;
//   auto result = lxra::compiler::CompileGrammar(text, options);
//   if (!result.image.empty()) { /* write it, or LoadGrammarFromBuffer(data, size) */ }
//   std::fputs(FormatDiagnostics(result.diagnostics, "json.lxg", text).c_str(), stderr);
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "compiler/diagnostics.h"
#include "compiler/grammar_source.h"
#include "lxra101/lexora_api.h"

namespace lxra::compiler {

struct CompileOptions {
    // The image's creation time, seconds since 1970.
    int32_t creationTime = 0;
};

struct CompileResult {
    // Empty when the source has errors.
    std::vector<char> image;
    Diagnostics diagnostics;
};

CompileResult CompileGrammar(std::string_view source, const CompileOptions& options);

// The same for a grammar already read (or decompiled) into a tree.
CompileResult CompileGrammarSource(const GrammarSource& source, const CompileOptions& options);

// A grammar source compiled in memory and loaded through api, as a host loads an image
// (the way a program takes a .lxg where it takes a .GMR). Null when the source has
// errors (in diagnostics) or the image does not load (in the api's error list).
LXGrammar* LoadGrammarSource(LexoraAPI& api, std::string_view source, Diagnostics& diagnostics);

}  // namespace lxra::compiler
