#include "tools/grammar_commands.h"

#include <strings.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/grammar_compiler.h"
#include "compiler/grammar_decompiler.h"
#include "lxra101.h"

namespace lxra::tool {

namespace {

// Grammar sources are small; a larger file is certainly not one.
constexpr std::uintmax_t kLargestSource = 64u << 20;

struct Arguments {
    std::string input;
    std::string output;
    bool help = false;
    bool version = false;
};

// Parses [-o FILE] [--help] [--version] [--] INPUT; a message naming the argument at
// fault when they are not usable.
std::optional<Arguments> ParseArguments(int argc, char** argv, std::string& problem)
{
    Arguments args;
    bool filesOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!filesOnly && (arg == "--help" || arg == "-h")) {
            args.help = true;
        } else if (!filesOnly && arg == "--version") {
            args.version = true;
        } else if (!filesOnly && (arg == "-o" || arg == "--output")) {
            if (i + 1 >= argc) {
                problem = arg + " needs a file name";
                return std::nullopt;
            }
            args.output = argv[++i];
        } else if (!filesOnly && arg == "--") {
            filesOnly = true;
        } else if (!filesOnly && arg.size() > 1 && arg[0] == '-') {
            problem = "unknown option '" + arg + "'";
            return std::nullopt;
        } else if (args.input.empty()) {
            args.input = arg;
        } else {
            problem = "unexpected argument '" + arg + "' (one file at a time)";
            return std::nullopt;
        }
    }
    if (args.input.empty() && !args.help && !args.version) {
        problem = "no input file given";
        return std::nullopt;
    }
    return args;
}

int UsageError(std::FILE* err, const char* command, const std::string& problem)
{
    std::fprintf(err, "lxra %s: %s\nTry 'lxra %s --help'.\n", command, problem.c_str(), command);
    return 2;
}

bool HasImageExtension(const std::string& path)
{
    const std::string extension = std::filesystem::path(path).extension().string();
    return strcasecmp(extension.c_str(), ".gmr") == 0 || strcasecmp(extension.c_str(), ".gob") == 0;
}

bool ReadWholeFile(const std::string& path, std::string& text, std::string& problem)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        problem = "is a folder";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem = std::strerror(errno);
        return false;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (!error && size > kLargestSource) {
        problem = "larger than 64 MB, too large for a grammar source";
        return false;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) {
        problem = "read failed";
        return false;
    }
    text = bytes.str();
    return true;
}

// Writes the bytes beside the target and moves them over it, so that a failed write
// never leaves a damaged file where a good one was.
bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& problem)
{
    const std::string temporary = path + ".partial";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            problem = std::strerror(errno);
            return false;
        }
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            problem = "write failed";
            out.close();
            std::filesystem::remove(temporary);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        problem = error.message();
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

// Reproducible builds set SOURCE_DATE_EPOCH; the image then records that time.
int32_t CreationTime()
{
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
        char* end = nullptr;
        errno = 0;
        const long long value = std::strtoll(epoch, &end, 10);
        if (*epoch != '\0' && *end == '\0' && errno == 0 && value >= 0 && value <= INT32_MAX) {
            return static_cast<int32_t>(value);
        }
    }
    return static_cast<int32_t>(std::time(nullptr));
}

const char kCompileHelp[] =
    "usage: lxra compile [-o IMAGE.GMR] [--] GRAMMAR.lxg\n"
    "\n"
    "Compiles a grammar written in the grammar notation into a grammar image (version 7)\n"
    "that the runtime loads. Errors are printed as FILE:LINE:COLUMN: message with the\n"
    "line and a caret; a grammar with errors writes no image and leaves an existing one\n"
    "as it was. SOURCE_DATE_EPOCH, when set, gives the image's creation time.\n"
    "\n"
    "options:\n"
    "  -o, --output FILE  the image to write, ending in .GMR or .GOB\n"
    "                     (default: GRAMMAR with the extension .GMR)\n"
    "  -h, --help         show this help and exit\n"
    "      --version      show the runtime version and exit\n"
    "\n"
    "exit codes: 0 image written, 1 the grammar has errors or a file cannot be read or\n"
    "written, 2 usage error\n";

const char kDecompileHelp[] =
    "usage: lxra decompile [-o GRAMMAR.lxg] [--] IMAGE.GMR\n"
    "\n"
    "Prints a grammar image (.GMR or .GOB, versions 4 to 7) in the grammar notation, every\n"
    "instruction in its written form; compiling the text gives back an image that parses\n"
    "the same way (the same bytes for an image written by lxra compile).\n"
    "\n"
    "options:\n"
    "  -o, --output FILE  write the text to FILE instead of standard output\n"
    "  -h, --help         show this help and exit\n"
    "      --version      show the runtime version and exit\n"
    "\n"
    "exit codes: 0 done, 1 the image cannot be loaded or written as text, or a file\n"
    "cannot be written, 2 usage error\n";

// The runtime's errors of a failed load, newest last, one a line.
std::string LoadErrors(const LexoraAPI& api)
{
    std::vector<std::string> lines;
    for (LXError* error = api.GetLastError(); error != nullptr; error = api.GetPrevError(error)) {
        char description[256];
        lines.insert(lines.begin(),
                     std::to_string(error->GetCode()) + " " + error->GetDescription(description, sizeof description));
    }
    std::string text;
    for (const std::string& line : lines) {
        text += (text.empty() ? "" : "; ") + line;
    }
    return text;
}

// The arguments of a command, or its exit code when they already settle the run
// (a usage error, --help, --version).
std::optional<Arguments> CommandArguments(int argc, char** argv, const char* command, const char* help, std::FILE* out,
                                          std::FILE* err, int& exitCode)
{
    std::string problem;
    std::optional<Arguments> args = ParseArguments(argc, argv, problem);
    if (!args) {
        exitCode = UsageError(err, command, problem);
        return std::nullopt;
    }
    if (args->help || args->version) {
        if (args->help) {
            std::fputs(help, out);
        } else {
            std::fprintf(out, "lxra %s (Lxra101 runtime %ld)\n", command, __GetLxraLibVersion());
        }
        exitCode = 0;
        return std::nullopt;
    }
    return args;
}

}  // namespace

int RunCompileCommand(int argc, char** argv, std::FILE* out, std::FILE* err)
{
    int exitCode = 0;
    const std::optional<Arguments> args = CommandArguments(argc, argv, "compile", kCompileHelp, out, err, exitCode);
    if (!args) {
        return exitCode;
    }
    std::string problem;
    std::string output = args->output;
    if (output.empty()) {
        output = std::filesystem::path(args->input).replace_extension(".GMR").string();
    } else if (!HasImageExtension(output)) {
        return UsageError(err, "compile",
                          "-o " + output + ": a grammar image is named *.GMR or *.GOB (the runtime loads no other)");
    }
    std::string source;
    if (!ReadWholeFile(args->input, source, problem)) {
        std::fprintf(err, "lxra compile: cannot read '%s': %s\n", args->input.c_str(), problem.c_str());
        return 1;
    }
    compiler::CompileOptions options;
    options.creationTime = CreationTime();
    const compiler::CompileResult result = compiler::CompileGrammar(source, options);
    std::fputs(compiler::FormatDiagnostics(result.diagnostics, args->input, source).c_str(), err);
    if (result.image.empty()) {
        size_t errors = 0;
        for (const compiler::Diagnostic& d : result.diagnostics.All()) {
            errors += d.severity == compiler::Severity::Error ? 1 : 0;
        }
        std::fprintf(err, "lxra compile: %s: %zu error%s, no image written\n", args->input.c_str(), errors,
                     errors == 1 ? "" : "s");
        return 1;
    }
    if (!WriteWholeFile(output, std::string_view(result.image.data(), result.image.size()), problem)) {
        std::fprintf(err, "lxra compile: cannot write '%s': %s\n", output.c_str(), problem.c_str());
        return 1;
    }
    return 0;
}

int RunDecompileCommand(int argc, char** argv, std::FILE* out, std::FILE* err)
{
    int exitCode = 0;
    const std::optional<Arguments> args = CommandArguments(argc, argv, "decompile", kDecompileHelp, out, err, exitCode);
    if (!args) {
        return exitCode;
    }
    std::string problem;
    LexoraAPI api;
    std::unique_ptr<LXGrammar, void (*)(LXGrammar*)> grammar(api.LoadGrammar(args->input.c_str()),
                                                             [](LXGrammar* g) { delete g; });
    if (grammar == nullptr) {
        std::fprintf(err, "lxra decompile: cannot load '%s': %s\n", args->input.c_str(), LoadErrors(api).c_str());
        return 1;
    }
    const GrammarContext& context = *static_cast<GrammarImp*>(grammar.get())->GetContext();
    const std::optional<compiler::GrammarSource> source = compiler::DecompileGrammar(context, problem);
    if (!source) {
        std::fprintf(err, "lxra decompile: '%s' cannot be written as text: %s\n", args->input.c_str(), problem.c_str());
        return 1;
    }
    const std::string text = compiler::PrintGrammar(*source);
    if (args->output.empty()) {
        std::fputs(text.c_str(), out);
        return 0;
    }
    if (!WriteWholeFile(args->output, text, problem)) {
        std::fprintf(err, "lxra decompile: cannot write '%s': %s\n", args->output.c_str(), problem.c_str());
        return 1;
    }
    return 0;
}

}  // namespace lxra::tool
