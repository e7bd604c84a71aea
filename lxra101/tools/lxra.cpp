// lxra: the parser runtime's program.
//
//   lxra [--window BYTES] FILE     the numbered lines of FILE, read through a file stream
//   lxra --text TEXT               the same for TEXT, read through a buffer stream
//   lxra parse GRAMMAR [INPUT]     the parse tree of INPUT (tools/parse_command.h)
//   lxra compile | decompile ...   grammar files (tools/grammar_commands.h)
//
// Every command follows the kit's command-line convention (base/cli/command_line.h).

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "base/cli/command_line.h"
#include "lxra101.h"
#include "tools/grammar_commands.h"
#include "tools/numbered_lines.h"
#include "tools/parse_command.h"

namespace {

kit::cli::Program LxraProgram()
{
    return {
        .name = "lxra",
        .summary =
            "Shows how the Lxra101 parser runtime sees a text: the runtime's version, the number of\n"
            "lines and every line with its number (FILE through a file stream, TEXT through a buffer\n"
            "stream). Its commands parse a text with a grammar, and compile and decompile grammars.",
        .arguments = {{"FILE", "the file to read through a file stream", kit::cli::Arity::Optional}},
        .options = {{"--window", "BYTES", "size of the file stream's window (default: the runtime's)"},
                    {"--text", "TEXT", "read TEXT through a buffer stream instead of a file"}},
        .usage = "[--window BYTES] [--] FILE | --text TEXT",
        .commands = {lxra::tool::ParseCommand(), lxra::tool::CompileCommand(), lxra::tool::DecompileCommand()},
        .commandOptional = true,
        .exitCodes = {{0, "done: the text shown, the parse without errors, the grammar written"},
                      {1,
                       "a file could not be read or written, the grammar has errors, or the parse reported "
                       "errors"}},
    };
}

struct StreamCloser {
    LexoraAPI* api;
    void operator()(LXInputStream* stream) const { api->CloseStream(stream); }
};

int ShowNumberedLines(kit::cli::CommandLine& line)
{
    const std::optional<long> window = line.Number<long>("--window", 1, 1L << 30, 0);
    if (!window) {
        return line.ExitCode();
    }
    const std::optional<std::string> textValue = line.Value("--text");
    if (line.Operands().empty() == !textValue) {
        return line.UsageError(textValue ? "give either FILE or --text TEXT, not both"
                                         : "missing FILE (or --text TEXT)");
    }
    const char* file = line.Operands().empty() ? nullptr : line.Operands().front().c_str();
    const char* text = textValue ? textValue->c_str() : nullptr;

    LexoraAPI api;
    std::unique_ptr<LXInputStream, StreamCloser> stream(
        file != nullptr ? api.OpenFileStream(file, *window) : api.OpenBufferStream(text, 0), StreamCloser{&api});
    std::printf("Lxra101 runtime %ld\n", __GetLxraLibVersion());
    if (stream == nullptr) {
        return line.Failure("cannot open '" + std::string(file != nullptr ? file : "(text)") + "'");
    }
    std::printf("%s: ", file != nullptr ? file : "text");
    lxra::tool::PrintNumberedLines(*stream, stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const kit::cli::Program program = LxraProgram();
    kit::cli::CommandLine line(program, argc, argv);
    if (line.Finished()) {
        return line.ExitCode();
    }
    if (line.CommandName() == "parse") {
        return lxra::tool::RunParseCommand(line);
    }
    if (line.CommandName() == "compile") {
        return lxra::tool::RunCompileCommand(line);
    }
    if (line.CommandName() == "decompile") {
        return lxra::tool::RunDecompileCommand(line);
    }
    return ShowNumberedLines(line);
}
