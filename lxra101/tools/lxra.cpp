// lxra: shows how the runtime sees a text as an input stream: its version, the number of
// lines and every line with its number.
//
//   lxra [--window BYTES] FILE     read FILE through a file stream
//   lxra --text TEXT               read TEXT through a buffer stream
//
// Exit codes: 0 shown, 1 the file could not be opened, 2 a usage mistake (lxra --help).

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "base/cli/command_line.h"
#include "lxra101.h"
#include "tools/numbered_lines.h"

namespace {

const kit::cli::Program kProgram{
    .name = "lxra",
    .summary =
        "Shows how the Lxra101 runtime sees a text as an input stream: the runtime's version, the\n"
        "number of lines and every line with its number.",
    .arguments = {{"FILE", "the file to read through a file stream", kit::cli::Arity::Optional}},
    .options = {{"--window", "BYTES", "size of the file stream's window (default: the runtime's)"},
                {"--text", "TEXT", "read TEXT through a buffer stream instead of a file"}},
    .usage = "[--window BYTES] FILE | --text TEXT",
    .exitCodes = {{0, "the text was shown"}, {1, "the file could not be opened"}},
};

struct StreamCloser {
    LexoraAPI* api;
    void operator()(LXInputStream* stream) const { api->CloseStream(stream); }
};

}  // namespace

int main(int argc, char** argv)
{
    kit::cli::CommandLine line(kProgram, argc, argv);
    if (line.Finished()) {
        return line.ExitCode();
    }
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
