// Writes the grammars the builder programs make as ".gmr" files into a folder, for the
// build (`lxra parse` can be tried with them at once):
//
//   lxra101_make_grammars FOLDER

#include <new>
#include <string>

#include "base/cli/command_line.h"
#include "grammars/sample_grammars.h"

namespace {

const kit::cli::Program kProgram{
    .name = "lxra101_make_grammars",
    .summary =
        "Writes the grammars made by the builder programs (json-built.gmr, arithmetic-built.gmr,\n"
        "edge-cases-built.gmr) into FOLDER.",
    .arguments = {{"FOLDER", "an existing folder"}},
    .exitCodes = {{0, "written"}, {1, "a file could not be written"}},
};

}  // namespace

int main(int argc, char** argv)
{
    kit::cli::CommandLine line(kProgram, argc, argv);
    if (line.Finished()) {
        return line.ExitCode();
    }
    for (const lxra::grammars::SampleGrammar& grammar : lxra::grammars::SampleGrammars()) {
        const std::string path = line.Operands().front() + "/" + grammar.file;
        try {
            lxra::GrammarBuilder builder;
            grammar.build(builder);
            if (!builder.Ok() || !builder.WriteFile(path)) {
                return line.Failure("cannot write '" + path + "'");
            }
        } catch (const std::bad_alloc&) {
            return line.Failure("no memory for '" + path + "'");
        }
    }
    return 0;
}
