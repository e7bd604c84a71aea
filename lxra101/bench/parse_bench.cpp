// Parsing a generated JSON document of about 10 MB (the same for every run) with the JSON
// grammar that comes with the runtime: MB/s with the tree built, beside the same parse
// with the tree disabled, measured in the same run; steps per second, nodes, bytes of tree
// per node, the frames the parse needed and the peak memory of the process. Then the same
// parse by the library's JSON grammar written in the notation (json.lxg), which gives the
// same trees.

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/grammar_compiler.h"
#include "grammars/json_document.h"
#include "grammars/sample_grammars.h"
#include "lxra101/lexora_api.h"
#include "lxra101/parse_tree_imp.h"
#include "lxra101/parser_imp.h"
#include "parser/parse_engine.h"
#include "tree/tree_store.h"

namespace {

// Processor time of this process: on a machine shared with other work, wall-clock time
// would also count the time other programs had the processor.
double CpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

constexpr size_t kDefaultMegabytes = 10;
constexpr int kRuns = 3;

struct Run {
    double seconds = 0;
    long status = 0;
    long steps = 0;
    long nodes = 0;
    size_t treeBytes = 0;
    long frames = 0;
};

Run Parse(LexoraAPI& api, LXGrammar* grammar, LXInputStream* stream, bool buildTree)
{
    Run run;
    ParserImp* parser = ParserImp::CreateNew(&api);
    parser->Engine().SetTreeBuilding(buildTree);
    const double started = CpuSeconds();
    if (parser->StartParse(grammar, nullptr, stream, kParseInputMustEnd) == -2) {
        while ((run.status = parser->Step()) == -2) {
        }
    }
    run.steps = parser->Engine().StepCount();
    run.frames = parser->Engine().FrameHighWater();
    LXParseTree* tree = parser->EndParse();
    run.seconds = CpuSeconds() - started;
    if (tree != nullptr) {
        run.nodes = tree->GetNumNodes();
        run.treeBytes = static_cast<ParseTreeImp*>(tree)->Store().MemoryBytes();
        api.DeleteParseTree(tree);
    }
    ParserImp::Delete(parser);
    return run;
}

std::string LoadText(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

Run Best(LexoraAPI& api, LXGrammar* grammar, LXInputStream* stream, bool buildTree)
{
    Run best;
    for (int i = 0; i < kRuns; ++i) {
        const Run run = Parse(api, grammar, stream, buildTree);
        if (i == 0 || run.seconds < best.seconds) {
            best = run;
        }
    }
    return best;
}

}  // namespace

// lxra101_parse_bench [MEGABYTES]: the document's size, 10 MB unless given.
int main(int argc, char** argv)
{
    const long requested = argc > 1 ? std::atol(argv[1]) : 0;
    const size_t megabytes0 = requested > 0 ? static_cast<size_t>(requested) : kDefaultMegabytes;
    const std::string json = lxra::grammars::GenerateJsonDocument(megabytes0 << 20);
    const double megabytes = static_cast<double>(json.size()) / (1 << 20);

    lxra::GrammarBuilder builder;
    lxra::grammars::BuildJson(builder);
    const std::vector<char> image = builder.Image();
    LexoraAPI api;
    LXGrammar* grammar = api.LoadGrammarFromBuffer(image.data(), static_cast<long>(image.size()));
    LXInputStream* stream = api.OpenBufferStream(json.c_str(), static_cast<long>(json.size()));
    if (grammar == nullptr || stream == nullptr) {
        std::fprintf(stderr, "parse_bench: the JSON grammar or the input could not be opened\n");
        return 1;
    }

    const Run withTree = Best(api, grammar, stream, true);
    const Run withoutTree = Best(api, grammar, stream, false);
    if (withTree.status != static_cast<long>(json.size()) || withoutTree.status != withTree.status) {
        std::fprintf(stderr, "parse_bench: the document did not parse (%ld, %ld of %zu bytes)\n", withTree.status,
                     withoutTree.status, json.size());
        return 1;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);

    std::printf("JSON document: %.1f MB, %ld steps, %ld nodes (best of %d runs each, processor time)\n", megabytes,
                withTree.steps, withTree.nodes, kRuns);
    std::printf("  parse with the tree      %7.1f MB/s  %6.1f M steps/s  (target >= 40 MB/s)\n",
                megabytes / withTree.seconds, withTree.steps / withTree.seconds / 1e6);
    std::printf("  parse without a tree     %7.1f MB/s  %6.1f M steps/s  (baseline, same run)\n",
                megabytes / withoutTree.seconds, withoutTree.steps / withoutTree.seconds / 1e6);
    std::printf("  tree                     %7.1f bytes per node (24 per record, strings aside), %.1f MB\n",
                static_cast<double>(withTree.treeBytes) / static_cast<double>(withTree.nodes + 1),
                static_cast<double>(withTree.treeBytes) / (1 << 20));
    std::printf("  frames                   %7ld at most (the first block holds %ld)\n", withTree.frames,
                lxra::FrameStack::kInitialCapacity);
    std::printf("  peak memory              %7.1f MB (process; the document itself is %.1f MB)\n",
                static_cast<double>(usage.ru_maxrss) / 1024, megabytes);

    // The same document by the library's JSON grammar, written in the notation: it gives
    // the same trees (a test checks it), so the figures compare the two grammars' steps.
    const auto compiled = lxra::compiler::CompileGrammar(LoadText(LXRA_JSON_GRAMMAR_SOURCE), {});
    LXGrammar* written = compiled.image.empty() ? nullptr
                                                : api.LoadGrammarFromBuffer(compiled.image.data(),
                                                                            static_cast<long>(compiled.image.size()));
    if (written == nullptr) {
        std::fprintf(stderr, "parse_bench: %s did not compile and load\n", LXRA_JSON_GRAMMAR_SOURCE);
        return 1;
    }
    const Run notation = Best(api, written, stream, true);
    if (notation.status != withTree.status || notation.nodes != withTree.nodes) {
        std::fprintf(stderr, "parse_bench: json.lxg parsed %ld bytes into %ld nodes\n", notation.status,
                     notation.nodes);
        return 1;
    }
    std::printf("  json.lxg with the tree   %7.1f MB/s  %6.1f M steps/s  (%.1f steps per byte, %ld frames at most)\n",
                megabytes / notation.seconds, notation.steps / notation.seconds / 1e6,
                static_cast<double>(notation.steps) / static_cast<double>(json.size()), notation.frames);
    api.UnloadGrammar(written);
    api.CloseStream(stream);
    api.UnloadGrammar(grammar);
    return 0;
}
