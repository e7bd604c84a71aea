#include "tools/parse_command.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "lxra101.h"
#include "tools/tree_printer.h"

namespace lxra::tool {

namespace {

constexpr int kExitParsed = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

constexpr const char* kHelp =
    "usage: lxra parse [--json] [--start SYMBOL] [--steps] [--partial] [--] GRAMMAR [INPUT]\n"
    "\n"
    "Parses INPUT with the compiled grammar GRAMMAR and prints the parse tree: one node per\n"
    "line, indented by depth, with its label, its position and length in the input (@POS,LEN)\n"
    "and, for leaves, the text it covers. Errors and warnings of the parse go to standard\n"
    "error with their line and column.\n"
    "\n"
    "Arguments:\n"
    "  GRAMMAR          a compiled grammar file (.GMR or .GOB)\n"
    "  INPUT            the text to parse; standard input when absent or \"-\"\n"
    "\n"
    "Options:\n"
    "  --json           print the tree as JSON: label, position, length, value of leaves,\n"
    "                   children\n"
    "  --start SYMBOL   the start symbol, a dotted name (default: the grammar's)\n"
    "  --steps          print the number of steps the parse took, on standard error\n"
    "  --partial        the input may go on after what the start symbol matches\n"
    "  --help           this text\n"
    "\n"
    "Exit codes:\n"
    "  0  parsed without errors\n"
    "  1  the parse reported errors, or a file could not be read\n"
    "  2  a usage mistake\n";

struct Options {
    const char* grammar = nullptr;
    const char* input = nullptr;  // null or "-": standard input
    const char* start = nullptr;
    bool json = false;
    bool steps = false;
    bool partial = false;
};

int UsageError(const std::string& problem)
{
    std::fprintf(stderr, "lxra parse: %s\nusage: lxra parse [OPTIONS] [--] GRAMMAR [INPUT] (lxra parse --help)\n",
                 problem.c_str());
    return kExitUsage;
}

// -1 when the arguments are fine, else the exit code (help printed, or a usage error).
int ReadOptions(int argc, char** argv, Options& options)
{
    std::vector<const char*> operands;
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (optionsEnd || argument == "-" || argument.empty() || argument[0] != '-') {
            operands.push_back(argv[i]);
        } else if (argument == "--") {
            optionsEnd = true;
        } else if (argument == "--help") {
            std::fputs(kHelp, stdout);
            return kExitParsed;
        } else if (argument == "--json") {
            options.json = true;
        } else if (argument == "--steps") {
            options.steps = true;
        } else if (argument == "--partial") {
            options.partial = true;
        } else if (argument == "--start" || argument.rfind("--start=", 0) == 0) {
            if (argument == "--start" && i + 1 >= argc) {
                return UsageError("--start needs a SYMBOL");
            }
            options.start = argument == "--start" ? argv[++i] : argv[i] + std::strlen("--start=");
            if (options.start[0] == '\0') {
                return UsageError("--start needs a SYMBOL");
            }
        } else {
            return UsageError("unknown option '" + argument + "'");
        }
    }
    if (operands.empty()) {
        return UsageError("missing GRAMMAR");
    }
    if (operands.size() > 2) {
        return UsageError(std::string("unexpected argument '") + operands[2] + "'");
    }
    options.grammar = operands[0];
    options.input = operands.size() > 1 ? operands[1] : nullptr;
    return -1;
}

bool ReadInput(const char* path, std::string& text)
{
    if (path == nullptr || std::strcmp(path, "-") == 0) {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return !std::cin.bad();
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    std::ostringstream contents;
    contents << file.rdbuf();
    text = contents.str();
    return !file.bad();
}

std::string Describe(LXError& error)
{
    char description[128];
    return error.GetDescription(description, sizeof description);
}

void PrintError(LXError& error, const char* kind, const char* inputName, LXInputStream* stream)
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
    const char* expecting = error.GetStrDetail("Expecting");
    const char* description = error.GetStrDetail("Description");
    std::fprintf(stderr, "lxra: %s: %s %ld \"%s\"%s%s%s%s%s\n", inputName, kind, error.GetCode(),
                 Describe(error).c_str(), where.c_str(), expecting != nullptr ? ", expecting " : "",
                 expecting != nullptr ? expecting : "", description != nullptr ? ": " : "",
                 description != nullptr ? description : "");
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

const char* ParseCommandHelp()
{
    return kHelp;
}

int RunParseCommand(int argc, char** argv)
{
    Options options;
    if (const int exit = ReadOptions(argc, argv, options); exit >= 0) {
        return exit;
    }
    const char* inputName =
        options.input != nullptr && std::strcmp(options.input, "-") != 0 ? options.input : "standard input";
    std::string text;
    if (!ReadInput(options.input, text)) {
        std::fprintf(stderr, "lxra: cannot read '%s'\n", inputName);
        return kExitFailed;
    }

    LexoraAPI api;
    LXGrammar* grammar = api.LoadGrammar(options.grammar);
    if (grammar == nullptr) {
        LXError* error = api.GetLastError();
        std::fprintf(stderr, "lxra: cannot load the grammar '%s'%s%s\n", options.grammar, error != nullptr ? ": " : "",
                     error != nullptr ? Describe(*error).c_str() : "");
        return kExitFailed;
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
    std::unique_ptr<LXInputStream, StreamCloser> input(stream, StreamCloser{&api});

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
        PrintError(*error, "error", inputName, stream);
    }
    for (LXError* warning = api.GetFirstWarning(); warning != nullptr; warning = api.GetNextWarning(warning)) {
        PrintError(*warning, "warning", inputName, stream);
    }
    if (options.steps) {
        std::fprintf(stderr, "lxra: %ld steps\n", steps);
    }
    return errors.empty() ? kExitParsed : kExitFailed;
}

}  // namespace lxra::tool
