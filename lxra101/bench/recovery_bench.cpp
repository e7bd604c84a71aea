// lxra101_recovery_bench: the statement language of the grammar library parses
// a generated program in which every statement group holds three mistakes (a missing
// number, unexpected text, a missing name), beside the same program written without
// mistakes in the same run. Prints the speed of both, the repairs and the steps; the errors
// are posted as records (no error nodes kept), as a host parsing for its own use would.

#include <sys/resource.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/cpu_seconds.h"
#include "compiler/diagnostics.h"
#include "compiler/grammar_compiler.h"
#include "lxra101/lexora_api.h"
#include "lxra101/parser_imp.h"
#include "parser/parse_engine.h"

namespace {

using lxra::bench::CpuSeconds;

// 6 statements a group; below 50,000 statements, as the grammar keeps a choice point for
// each top-level statement (frames grow with the program).
constexpr long kGroups = 4000;
constexpr int kRuns = 3;

std::string Program(long groups, bool withMistakes)
{
    const char* group = withMistakes ? "let a = 1;\nlet b = ;\nprint a + * 2;\nlet c = a + 1;\n"
                                       "{ print c; let = 4; }\nprint \"done\";\n"
                                     : "let a = 1;\nlet b = 5;\nprint a + 3 * 2;\nlet c = a + 1;\n"
                                       "{ print c; let d = 4; }\nprint \"done\";\n";
    std::string text;
    for (long i = 0; i < groups; ++i) {
        text += group;
    }
    return text;
}

struct Run {
    double seconds = 0;
    long status = 0;
    long steps = 0;
    long errors = 0;
    long warnings = 0;
};

Run Parse(LexoraAPI& api, LXGrammar* grammar, const std::string& text)
{
    Run best;
    for (int i = 0; i < kRuns; ++i) {
        Run run;
        LXInputStream* stream = api.OpenBufferStream(text.c_str(), static_cast<long>(text.size()));
        ParserImp* parser = ParserImp::CreateNew(&api);
        api.ClearErrors();
        api.ClearWarnings();
        const double started = CpuSeconds();
        if (parser->StartParse(grammar, nullptr, stream, kParseInputMustEnd) == -2) {
            while ((run.status = parser->Step()) == -2) {
            }
        }
        run.steps = parser->Engine().StepCount();
        LXParseTree* tree = parser->EndParse();
        run.seconds = CpuSeconds() - started;
        run.errors = api.GetNumErrors();
        run.warnings = api.GetNumWarnings();
        api.DeleteParseTree(tree);
        ParserImp::Delete(parser);
        api.CloseStream(stream);
        if (i == 0 || run.seconds < best.seconds) {
            best = run;
        }
    }
    return best;
}

}  // namespace

// Arguments (those `./kit bench` hands to every benchmark) are not used: the program's
// size is bounded by the grammar's frames, see kGroups.
int main()
{
    const long groups = kGroups;
    std::ifstream in(LXRA_STATEMENTS_GRAMMAR, std::ios::binary);
    std::ostringstream source;
    source << in.rdbuf();
    LexoraAPI api;
    lxra::compiler::Diagnostics diagnostics;
    LXGrammar* grammar = lxra::compiler::LoadGrammarSource(api, source.str(), diagnostics);
    if (grammar == nullptr) {
        std::fprintf(stderr, "recovery_bench: the statement language '%s' could not be loaded\n",
                     LXRA_STATEMENTS_GRAMMAR);
        return 1;
    }
    const std::string broken = Program(groups, true);
    const std::string clean = Program(groups, false);
    const Run repaired = Parse(api, grammar, broken);
    const Run baseline = Parse(api, grammar, clean);
    if (repaired.status != static_cast<long>(broken.size()) || repaired.errors != 0 ||
        repaired.warnings != 3 * groups || baseline.status != static_cast<long>(clean.size()) || baseline.errors != 0 ||
        baseline.warnings != 0) {
        std::fprintf(stderr, "recovery_bench: unexpected result (%ld, %ld errors, %ld warnings; clean %ld, %ld, %ld)\n",
                     repaired.status, repaired.errors, repaired.warnings, baseline.status, baseline.errors,
                     baseline.warnings);
        return 1;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double mb = 1 << 20;
    std::printf("Statement program of %ld statements (best of %d runs each, processor time)\n", 6 * groups, kRuns);
    std::printf("  with %ld repairs         %7.2f MB/s  %6.1f M steps/s  %.2f s, %ld steps, %.2f MB\n",
                repaired.warnings, static_cast<double>(broken.size()) / mb / repaired.seconds,
                repaired.steps / repaired.seconds / 1e6, repaired.seconds, repaired.steps,
                static_cast<double>(broken.size()) / mb);
    std::printf("  without mistakes         %7.2f MB/s  %6.1f M steps/s  %.2f s, %ld steps, %.2f MB (baseline)\n",
                static_cast<double>(clean.size()) / mb / baseline.seconds, baseline.steps / baseline.seconds / 1e6,
                baseline.seconds, baseline.steps, static_cast<double>(clean.size()) / mb);
    std::printf("  peak memory              %7.1f MB (process)\n", static_cast<double>(usage.ru_maxrss) / 1024);
    api.UnloadGrammar(grammar);
    return 0;
}
