// lxra: the parser runtime's program.
//
//   lxra [--window BYTES] FILE     the numbered lines of FILE, read through a file stream
//   lxra --text TEXT               the same for TEXT, read through a buffer stream
//   lxra parse GRAMMAR [INPUT]     the parse tree of INPUT (tools/parse_command.h)
//
// Exit codes: 0 done, 1 a file could not be read (or the parse reported errors), 2 a usage
// mistake.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "lxra101.h"
#include "tools/numbered_lines.h"
#include "tools/parse_command.h"

namespace {

constexpr const char* kHelp =
    "usage: lxra [--window BYTES] [--] FILE\n"
    "       lxra --text TEXT\n"
    "       lxra parse [OPTIONS] [--] GRAMMAR [INPUT]\n"
    "\n"
    "Shows how the Lxra101 parser runtime sees a text: the runtime's version, the number of\n"
    "lines and every line with its number (FILE through a file stream, TEXT through a buffer\n"
    "stream); or, with the command parse, the parse tree of INPUT by a compiled grammar\n"
    "(lxra parse --help).\n"
    "\n"
    "Options:\n"
    "  --window BYTES   size of the file stream's window (default: the runtime's)\n"
    "  --text TEXT      read TEXT instead of a file\n"
    "  --help           this text\n"
    "  --version        the runtime's version\n"
    "\n"
    "Exit codes:\n"
    "  0  done\n"
    "  1  a file could not be read, or the parse reported errors\n"
    "  2  a usage mistake\n";

int UsageError(const std::string& problem)
{
    std::fprintf(stderr, "lxra: %s\nusage: lxra [--window BYTES] FILE | --text TEXT | parse ... (lxra --help)\n",
                 problem.c_str());
    return 2;
}

struct StreamCloser {
    LexoraAPI* api;
    void operator()(LXInputStream* stream) const { api->CloseStream(stream); }
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "parse") == 0) {
        return lxra::tool::RunParseCommand(argc - 1, argv + 1);
    }
    const char* file = nullptr;
    const char* text = nullptr;
    long window = 0;
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (optionsEnd || argument.empty() || argument[0] != '-') {
            if (file != nullptr) {
                return UsageError("unexpected argument '" + argument + "'");
            }
            file = argv[i];
        } else if (argument == "--") {
            optionsEnd = true;
        } else if (argument == "--help") {
            std::fputs(kHelp, stdout);
            return 0;
        } else if (argument == "--version") {
            std::printf("lxra (Lxra101 runtime %ld)\n", __GetLxraLibVersion());
            return 0;
        } else if (argument == "--text" && hasValue) {
            text = argv[++i];
        } else if (argument == "--window" && hasValue) {
            char* end = nullptr;
            window = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || window <= 0) {
                return UsageError(std::string("--window: '") + argv[i] + "' is not a size in bytes");
            }
        } else if (argument == "--text" || argument == "--window") {
            return UsageError(argument + " needs a value");
        } else {
            return UsageError("unknown option '" + argument + "'");
        }
    }
    if ((file == nullptr) == (text == nullptr)) {
        return UsageError(file == nullptr ? "missing FILE (or --text TEXT)" : "give either FILE or --text TEXT");
    }

    LexoraAPI api;
    std::unique_ptr<LXInputStream, StreamCloser> stream(
        file != nullptr ? api.OpenFileStream(file, window) : api.OpenBufferStream(text, 0), StreamCloser{&api});
    std::printf("Lxra101 runtime %ld\n", __GetLxraLibVersion());
    if (stream == nullptr) {
        std::fprintf(stderr, "lxra: cannot open '%s'\n", file != nullptr ? file : "(text)");
        return 1;
    }
    std::printf("%s: ", file != nullptr ? file : "text");
    lxra::tool::PrintNumberedLines(*stream, stdout);
    return 0;
}
