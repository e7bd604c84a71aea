// The lxra commands over grammar files, and loading a grammar of either kind for the
// commands that take one:
//
//   lxra compile [-o IMAGE.GMR] [--] GRAMMAR.lxg    notation to a grammar image
//   lxra decompile [-o GRAMMAR.lxg] [--] IMAGE.GMR  a grammar image back to notation
//
// Each runs on a line scanned with its entry of lxra's table and returns the program's
// exit code: 0 done, 1 a file could not be read or written or the grammar has errors,
// 2 a usage mistake.
#pragma once

#include <string>

#include "base/cli/command_line.h"
#include "lxra101.h"

namespace lxra::tool {

kit::cli::Command CompileCommand();
kit::cli::Command DecompileCommand();

int RunCompileCommand(kit::cli::CommandLine& line);
int RunDecompileCommand(kit::cli::CommandLine& line);

// A grammar named on the command line: a source in the notation (a name ending in ".lxg",
// in any case) is compiled in memory and loaded as a host loads an image, its errors and
// warnings printed on standard error as lxra compile prints them; any other file is
// loaded as a grammar image. Null, with the reason in problem, when there is no grammar.
LXGrammar* LoadGrammarArgument(LexoraAPI& api, const std::string& path, std::string& problem);

}  // namespace lxra::tool
