#include "tools/parse_command.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/platform/files.h"
#include "lxra101.h"
#include "tools/grammar_commands.h"
#include "tools/tree_printer.h"

namespace lxra::tool {

namespace {

constexpr int kExitParsed = 0;
constexpr int kExitFailed = 1;

struct Options {
    const char* grammar = nullptr;
    const char* input = nullptr;  // null or "-": standard input
    const char* start = nullptr;
    bool json = false;
    bool steps = false;
    bool partial = false;
};

// Positions in frames and trees are 32-bit: a longer input cannot be parsed.
constexpr size_t kLargestInput = 0x7FFFFFFF;

// The whole input: standard input when path is null or "-", else a regular file. An empty
// result with a reason when it cannot be read.
std::optional<std::string> ReadInput(const char* path, std::string& problem)
{
    if (path == nullptr || std::strcmp(path, "-") == 0) {
        std::string text(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>{});
        if (std::cin.bad()) {
            problem = "read failed";
            return std::nullopt;
        }
        return text;
    }
    kit::FileRead read = kit::ReadWholeFile(path, kLargestInput);
    if (read.status != kit::ReadStatus::Read) {
        problem = kit::DescribeRead(read, kLargestInput);
        return std::nullopt;
    }
    return std::move(read.bytes);
}

std::string Describe(LXError& error)
{
    char description[128];
    return error.GetDescription(description, sizeof description);
}

void PrintError(const kit::cli::CommandLine& program, LXError& error, const char* kind, const char* inputName,
                LXInputStream* stream)
{
    std::string where;
    const long pos = error.GetIntDetail("StartPos");
    if (stream != nullptr && pos >= 0 && pos <= stream->GetLength()) {
        // The line holding pos: one more than the line feeds before it.
        const long line = pos > 0 ? stream->GetLineNumber(pos - 1) : 1;
        const long column = pos - stream->GetLinePos(line) + 1;
        where = " at line " + std::to_string(line) + ", column " + std::to_string(column) + " (position " +
                std::to_string(pos) + ")";
    }
    std::string message = std::string(inputName) + ": " + kind + " " + std::to_string(error.GetCode()) + " \"" +
                          Describe(error) + "\"" + where;
    if (const char* expecting = error.GetStrDetail("Expecting")) {
        message += std::string(", expecting ") + expecting;
    }
    if (const char* description = error.GetStrDetail("Description")) {
        message += std::string(": ") + description;
    }
    program.Warning(message);
}

// Shows how far a long parse has come, when standard error is a terminal.
class Progress : public LXYieldListener {
public:
    explicit Progress(long length) : LXYieldListener(1L << 20), length_(length) {}
    long OnYield(long, LXParser* parser) override
    {
        const long pos = parser->GetCurrInputPos();
        std::fprintf(stderr, "\rlxra: parsing, %ld%% of the input", length_ > 0 ? pos * 100 / length_ : 100);
        shown_ = true;
        return 0;
    }
    ~Progress() override
    {
        if (shown_) {
            std::fputs("\r                                   \r", stderr);
        }
    }

private:
    long length_;
    bool shown_ = false;
};

}  // namespace

kit::cli::Command ParseCommand()
{
    return {
        .name = "parse",
        .summary =
            "Parses INPUT with a grammar and prints the parse tree.\n"
            "One node per line, indented by depth, with its label, its position and length in the\n"
            "input (@POS,LEN) and, for leaves, the text it covers. Errors and warnings of the parse\n"
            "go to standard error with their line and column.",
        .arguments = {{"GRAMMAR", "a grammar image (.GMR or .GOB), or a grammar source (.lxg) compiled in memory"},
                      {"INPUT", "the text to parse; standard input when absent or \"-\"", kit::cli::Arity::Optional}},
        .options = {{"--json", {}, "print the tree as JSON: label, position, length, value of leaves, children"},
                    {"--start", "SYMBOL", "the start symbol, a dotted name (default: the grammar's)"},
                    {"--steps", {}, "print the number of steps the parse took, on standard error"},
                    {"--partial", {}, "the input may go on after what the start symbol matches"}},
    };
}

int RunParseCommand(kit::cli::CommandLine& line)
{
    const std::vector<std::string>& operands = line.Operands();
    const std::optional<std::string> start = line.Value("--start");
    if (start && start->empty()) {
        return line.UsageError("--start needs a SYMBOL");
    }
    Options options;
    options.grammar = operands[0].c_str();
    options.input = operands.size() > 1 ? operands[1].c_str() : nullptr;
    options.start = start ? start->c_str() : nullptr;
    options.json = line.Has("--json");
    options.steps = line.Has("--steps");
    options.partial = line.Has("--partial");

    const char* inputName =
        options.input != nullptr && std::strcmp(options.input, "-") != 0 ? options.input : "standard input";
    std::string problem;
    const std::optional<std::string> input = ReadInput(options.input, problem);
    if (!input) {
        return line.Failure("cannot read '" + std::string(inputName) + "': " + problem);
    }
    const std::string& text = *input;

    LexoraAPI api;
    LXGrammar* grammar = LoadGrammarArgument(api, options.grammar, problem);
    if (grammar == nullptr) {
        return line.Failure(problem);
    }
    struct GrammarUnloader {
        LexoraAPI* api;
        void operator()(LXGrammar* g) const { api->UnloadGrammar(g); }
    };
    std::unique_ptr<LXGrammar, GrammarUnloader> loaded(grammar, GrammarUnloader{&api});
    LXInputStream* stream = api.OpenBufferStream(text.c_str(), static_cast<long>(text.size()));
    struct StreamCloser {
        LexoraAPI* api;
        void operator()(LXInputStream* s) const { api->CloseStream(s); }
    };
    std::unique_ptr<LXInputStream, StreamCloser> streamHeld(stream, StreamCloser{&api});

    Progress progress(static_cast<long>(text.size()));
    if (isatty(STDERR_FILENO) != 0) {
        static_cast<GrammarImp*>(grammar)->SetYieldListener(&progress);
    }
    struct ParserDeleter {
        void operator()(ParserImp* p) const { ParserImp::Delete(p); }
    };
    std::unique_ptr<ParserImp, ParserDeleter> parser(ParserImp::CreateNew(&api));
    const unsigned long flags = (options.partial ? 0 : kParseInputMustEnd) | kParseErrorsIntoTree;
    long steps = 0;
    if (parser != nullptr && parser->StartParse(grammar, options.start, stream, flags) == -2) {
        do {
            ++steps;
        } while (parser->Step() == -2);
    }
    struct TreeDeleter {
        LexoraAPI* api;
        void operator()(LXParseTree* t) const { api->DeleteParseTree(t); }
    };
    std::unique_ptr<LXParseTree, TreeDeleter> tree(parser != nullptr ? parser->EndParse() : nullptr, TreeDeleter{&api});
    static_cast<GrammarImp*>(grammar)->SetYieldListener(nullptr);

    if (tree != nullptr) {
        options.json ? PrintTreeJson(*tree, stdout) : PrintTreeText(*tree, stdout);
    }
    // Errors are kept newest first; they are shown in the order they were posted.
    std::vector<LXError*> errors;
    for (LXError* error = api.GetLastError(); error != nullptr; error = api.GetPrevError(error)) {
        errors.insert(errors.begin(), error);
    }
    for (LXError* error : errors) {
        PrintError(line, *error, "error", inputName, stream);
    }
    for (LXError* warning = api.GetFirstWarning(); warning != nullptr; warning = api.GetNextWarning(warning)) {
        PrintError(line, *warning, "warning", inputName, stream);
    }
    if (options.steps) {
        line.Warning(std::to_string(steps) + " steps");
    }
    return errors.empty() ? kExitParsed : kExitFailed;
}

}  // namespace lxra::tool
