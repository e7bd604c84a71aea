// Writes the grammars that come with the runtime as ".GMR" files into a folder:
//
//   lxra101_make_grammars FOLDER
//
// Exit codes: 0 written, 1 a file could not be written, 2 a usage mistake.

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "grammars/sample_grammars.h"

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::printf(
            "usage: lxra101_make_grammars FOLDER\n"
            "Writes the runtime's sample grammars (json.gmr, arithmetic.gmr, edge-cases.gmr) into FOLDER.\n"
            "Exit codes: 0 written, 1 a file could not be written, 2 a usage mistake.\n");
        return 0;
    }
    if (argc != 2 || argv[1][0] == '\0') {
        std::fprintf(stderr, "lxra101_make_grammars: give the FOLDER to write into (--help)\n");
        return 2;
    }
    for (const lxra::grammars::SampleGrammar& grammar : lxra::grammars::SampleGrammars()) {
        const std::string path = std::string(argv[1]) + "/" + grammar.file;
        try {
            lxra::GrammarBuilder builder;
            grammar.build(builder);
            if (!builder.Ok() || !builder.WriteFile(path)) {
                std::fprintf(stderr, "lxra101_make_grammars: cannot write '%s'\n", path.c_str());
                return 1;
            }
        } catch (const std::bad_alloc&) {
            std::fprintf(stderr, "lxra101_make_grammars: no memory for '%s'\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
