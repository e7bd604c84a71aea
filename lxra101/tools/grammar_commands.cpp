#include "tools/grammar_commands.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/platform/files.h"
#include "compiler/grammar_compiler.h"
#include "compiler/grammar_decompiler.h"
#include "core/ascii_case.h"
#include "grammar/grammar_loading.h"
#include "lxra101.h"

namespace lxra::tool {

namespace {

// Grammar sources are small; a larger file is certainly not one.
constexpr size_t kLargestSource = 64u << 20;

bool IsGrammarSource(const std::string& path)
{
    return SameTextIgnoringCase(std::filesystem::path(path).extension().string(), ".lxg");
}

// The text of a grammar source file; none, with the reason, when it cannot be read.
std::optional<std::string> ReadGrammarSource(const std::string& path, std::string& problem)
{
    kit::FileRead read = kit::ReadWholeFile(path, kLargestSource);
    if (read.status != kit::ReadStatus::Read) {
        problem = "cannot read '" + path + "': " + kit::DescribeRead(read, kLargestSource);
        return std::nullopt;
    }
    return std::move(read.bytes);
}

size_t ErrorCount(const compiler::Diagnostics& diagnostics)
{
    size_t errors = 0;
    for (const compiler::Diagnostic& d : diagnostics.All()) {
        errors += d.severity == compiler::Severity::Error ? 1 : 0;
    }
    return errors;
}

std::string ErrorsText(size_t errors)
{
    return std::to_string(errors) + (errors == 1 ? " error" : " errors");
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

// The runtime's errors of a failed load, oldest first, separated by "; ".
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

kit::cli::Option OutputOption(std::string_view help)
{
    return {.name = "-o", .value = "FILE", .help = help, .aliases = {"--output"}};
}

}  // namespace

kit::cli::Command CompileCommand()
{
    return {
        .name = "compile",
        .summary =
            "Compiles a grammar written in the grammar notation into a grammar image.\n"
            "The image (version 7) is what the runtime loads. Errors are printed as\n"
            "FILE:LINE:COLUMN: message with the line and a caret; a grammar with errors writes no\n"
            "image and leaves an existing one as it was.",
        .arguments = {{"GRAMMAR.lxg", "the grammar source"}},
        .options = {OutputOption("the image to write, ending in .GMR or .GOB (default: GRAMMAR with the "
                                 "extension .GMR)")},
        .notes = "SOURCE_DATE_EPOCH, when set, gives the image's creation time.",
    };
}

kit::cli::Command DecompileCommand()
{
    return {
        .name = "decompile",
        .summary =
            "Prints a grammar image (.GMR or .GOB, versions 4 to 7) in the grammar notation.\n"
            "Every instruction is printed in its written form; compiling the text gives back an\n"
            "image that parses the same way (the same bytes for an image written by lxra compile).",
        .arguments = {{"IMAGE.GMR", "the grammar image"}},
        .options = {OutputOption("write the text to FILE instead of standard output")},
    };
}

int RunCompileCommand(kit::cli::CommandLine& line)
{
    const std::string& input = line.Operands().front();
    const std::optional<std::string> given = line.Value("-o");
    if (given && !HasGrammarExtension(*given)) {
        return line.UsageError("-o " + *given +
                               ": a grammar image is named *.GMR or *.GOB (the runtime loads no other)");
    }
    const std::string output = given ? *given : std::filesystem::path(input).replace_extension(".GMR").string();
    std::string problem;
    const std::optional<std::string> source = ReadGrammarSource(input, problem);
    if (!source) {
        return line.Failure(problem);
    }
    compiler::CompileOptions options;
    options.creationTime = CreationTime();
    const compiler::CompileResult result = compiler::CompileGrammar(*source, options);
    std::fputs(compiler::FormatDiagnostics(result.diagnostics, input, *source).c_str(), stderr);
    if (result.image.empty()) {
        return line.Failure(input + ": " + ErrorsText(ErrorCount(result.diagnostics)) + ", no image written");
    }
    if (const int error =
            kit::ReplaceFileAtomically(output, std::string_view(result.image.data(), result.image.size()));
        error != 0) {
        return line.Failure("cannot write '" + output + "': " + std::strerror(error));
    }
    return 0;
}

int RunDecompileCommand(kit::cli::CommandLine& line)
{
    const std::string& input = line.Operands().front();
    LexoraAPI api;
    std::unique_ptr<LXGrammar, void (*)(LXGrammar*)> grammar(api.LoadGrammar(input.c_str()),
                                                             [](LXGrammar* g) { delete g; });
    if (grammar == nullptr) {
        return line.Failure("cannot load '" + input + "': " + LoadErrors(api));
    }
    std::string problem;
    const GrammarContext& context = *static_cast<GrammarImp*>(grammar.get())->GetContext();
    const std::optional<compiler::GrammarSource> source = compiler::DecompileGrammar(context, problem);
    if (!source) {
        return line.Failure("'" + input + "' cannot be written as text: " + problem);
    }
    const std::string text = compiler::PrintGrammar(*source);
    const std::optional<std::string> output = line.Value("-o");
    if (!output) {
        if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
            return line.Failure(std::string("cannot write to standard output: ") + std::strerror(errno));
        }
        return 0;
    }
    if (const int error = kit::ReplaceFileAtomically(*output, text); error != 0) {
        return line.Failure("cannot write '" + *output + "': " + std::strerror(error));
    }
    return 0;
}

LXGrammar* LoadGrammarArgument(LexoraAPI& api, const std::string& path, std::string& problem)
{
    if (!IsGrammarSource(path)) {
        LXGrammar* grammar = api.LoadGrammar(path.c_str());
        if (grammar == nullptr) {
            problem = "cannot load the grammar '" + path + "': " + LoadErrors(api);
        }
        return grammar;
    }
    const std::optional<std::string> source = ReadGrammarSource(path, problem);
    if (!source) {
        return nullptr;
    }
    compiler::Diagnostics diagnostics;
    LXGrammar* grammar = compiler::LoadGrammarSource(api, *source, diagnostics);
    std::fputs(compiler::FormatDiagnostics(diagnostics, path, *source).c_str(), stderr);
    if (grammar == nullptr) {
        problem = "cannot load the grammar '" + path +
                  "': " + (diagnostics.HasErrors() ? ErrorsText(ErrorCount(diagnostics)) : LoadErrors(api));
    }
    return grammar;
}

}  // namespace lxra::tool
