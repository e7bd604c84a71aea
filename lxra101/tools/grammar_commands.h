// The lxra commands over grammar files:
//
//   lxra compile [-o IMAGE.GMR] [--] GRAMMAR.lxg    notation to a grammar image
//   lxra decompile [-o GRAMMAR.lxg] [--] IMAGE.GMR  a grammar image back to notation
//
// Each takes the arguments after its command word (argv[0] is the word itself) and
// returns the program's exit code: 0 done, 1 a file could not be read or written or the
// grammar has errors, 2 a usage error.
#pragma once

#include <cstdio>

namespace lxra::tool {

int RunCompileCommand(int argc, char** argv, std::FILE* out, std::FILE* err);
int RunDecompileCommand(int argc, char** argv, std::FILE* out, std::FILE* err);

}  // namespace lxra::tool
