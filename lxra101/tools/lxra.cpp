// lxra: shows how the runtime sees a text as an input stream: its version, the number of
// lines and every line with its number.
//
//   lxra [--window BYTES] FILE     read FILE through a file stream
//   lxra --text TEXT               read TEXT through a buffer stream
//   lxra compile | decompile ...   grammar files (tools/grammar_commands.h)

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "lxra101.h"
#include "tools/grammar_commands.h"
#include "tools/numbered_lines.h"

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: lxra [--window BYTES] FILE\n"
                 "       lxra --text TEXT\n"
                 "       lxra compile [-o IMAGE.GMR] [--] GRAMMAR.lxg\n"
                 "       lxra decompile [-o GRAMMAR.lxg] [--] IMAGE.GMR\n");
    return 2;
}

struct StreamCloser {
    LexoraAPI* api;
    void operator()(LXInputStream* stream) const { api->CloseStream(stream); }
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "compile") == 0) {
        return lxra::tool::RunCompileCommand(argc - 1, argv + 1, stdout, stderr);
    }
    if (argc >= 2 && std::strcmp(argv[1], "decompile") == 0) {
        return lxra::tool::RunDecompileCommand(argc - 1, argv + 1, stdout, stderr);
    }
    const char* file = nullptr;
    const char* text = nullptr;
    long window = 0;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--text") == 0 && hasValue) {
            text = argv[++i];
        } else if (std::strcmp(argv[i], "--window") == 0 && hasValue) {
            char* end = nullptr;
            window = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || window <= 0) {
                return Usage();
            }
        } else if (argv[i][0] != '-' && file == nullptr) {
            file = argv[i];
        } else {
            return Usage();
        }
    }
    if ((file == nullptr) == (text == nullptr)) {
        return Usage();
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
