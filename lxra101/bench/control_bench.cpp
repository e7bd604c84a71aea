// What the automation control's dispatch costs a script: a generated JSON document of about
// 4 MB parsed through LxraControl (by name, as scripts call it), then every node's label,
// value position and size read by name, by DISPID, and straight from ParserInterface, the
// baseline measured in the same run.

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "builder/grammar_builder.h"
#include "grammars/sample_grammars.h"
#include "lxra101/lexora_api.h"
#include "lxra101/lxra_control.h"
#include "lxra101/parser_imp.h"

namespace {

double CpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Arrays of small objects: {"id": N, "name": "itemN", "tags": [true, null]}.
std::string Document(size_t bytes)
{
    std::string text = "[";
    for (long i = 0; text.size() < bytes; ++i) {
        text += (i > 0 ? ",\n" : "") + std::string("{\"id\": ") + std::to_string(i) + ", \"name\": \"item" +
                std::to_string(i) + "\", \"tags\": [true, null]}";
    }
    return text + "]";
}

template <typename Walk>
double BestOf3(Walk walk)
{
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        const double start = CpuSeconds();
        walk();
        best = std::min(best, CpuSeconds() - start);
    }
    return best;
}

}  // namespace

int main()
{
    lxra::GrammarBuilder builder;
    lxra::grammars::BuildJson(builder);
    const std::vector<char> image = builder.Image();
    const std::string document = Document(4u << 20);

    LxraControl control;
    AutomationValue result;
    const AutomationValue imageArg[] = {AutomationValue::String(std::string_view(image.data(), image.size()))};
    const AutomationValue textArg[] = {AutomationValue::String(document)};
    if (control.InvokeByName("LoadBinaryGrammar", imageArg, result) != kLxOk || result.number != 1 ||
        control.InvokeByName("SetInputString", textArg, result) != kLxOk) {
        std::fprintf(stderr, "cannot set up the control\n");
        return 1;
    }
    const double parseStart = CpuSeconds();
    control.InvokeByName("Parse", {}, result);
    const double parseSeconds = CpuSeconds() - parseStart;
    if (result.number != kParseStatusComplete) {
        std::fprintf(stderr, "the document did not parse (status %ld)\n", result.number);
        return 1;
    }
    // The baseline: the same parse through the runtime object, with the same flags.
    LexoraAPI api;
    LXGrammar* grammar = api.LoadGrammarFromBuffer(image.data(), static_cast<long>(image.size()));
    const double directStart = CpuSeconds();
    LXParseTree* tree = api.Parse(grammar, "", document.c_str(), static_cast<long>(document.size()),
                                  kParseInputMustEnd | kParseErrorsIntoTree);
    const double directParseSeconds = CpuSeconds() - directStart;
    api.DeleteParseTree(tree);
    api.UnloadGrammar(grammar);
    ParserInterface& parser = control.Parser();
    const long nodes = parser.GetNumNodes();

    long checksum = 0;
    const auto byName = [&] {
        AutomationValue value;
        for (long node = 1; node <= nodes; ++node) {
            const AutomationValue arg[] = {AutomationValue::Long(node)};
            control.InvokeByName("GetLabel", arg, value);
            checksum += static_cast<long>(value.text.size());
            control.InvokeByName("GetValuePos", arg, value);
            checksum += value.number;
            control.InvokeByName("GetValueSize", arg, value);
            checksum += value.number;
        }
    };
    long dispidLabel = 0, dispidPos = 0, dispidSize = 0;
    LxraControl::GetIDOfName("GetLabel", dispidLabel);
    LxraControl::GetIDOfName("GetValuePos", dispidPos);
    LxraControl::GetIDOfName("GetValueSize", dispidSize);
    const auto byId = [&] {
        AutomationValue value;
        for (long node = 1; node <= nodes; ++node) {
            const AutomationValue arg[] = {AutomationValue::Long(node)};
            control.Invoke(dispidLabel, InvokeKind::kMethod, arg, value);
            checksum += static_cast<long>(value.text.size());
            control.Invoke(dispidPos, InvokeKind::kMethod, arg, value);
            checksum += value.number;
            control.Invoke(dispidSize, InvokeKind::kMethod, arg, value);
            checksum += value.number;
        }
    };
    const auto direct = [&] {
        for (long node = 1; node <= nodes; ++node) {
            checksum += static_cast<long>(std::string(parser.GetLabel(node)).size());
            checksum += parser.GetValuePos(node);
            checksum += parser.GetValueSize(node);
        }
    };
    const double nameSeconds = BestOf3(byName);
    const double idSeconds = BestOf3(byId);
    const double directSeconds = BestOf3(direct);
    const double calls = 3.0 * static_cast<double>(nodes);
    const double megabytes = static_cast<double>(document.size()) / 1e6;
    std::printf("document: %.1f MB, %ld nodes\n", megabytes, nodes);
    std::printf("Parse through the control: %.2f MB/s; baseline, LexoraAPI::Parse: %.2f MB/s\n",
                megabytes / parseSeconds, megabytes / directParseSeconds);
    std::printf("tree walk, 3 calls per node (best of 3, processor time):\n");
    std::printf("  by name:   %6.1f M calls/s  (%.0f ns per call)\n", calls / nameSeconds / 1e6,
                nameSeconds / calls * 1e9);
    std::printf("  by DISPID: %6.1f M calls/s  (%.0f ns per call)\n", calls / idSeconds / 1e6, idSeconds / calls * 1e9);
    std::printf("  baseline, ParserInterface directly: %6.1f M calls/s  (%.0f ns per call)\n",
                calls / directSeconds / 1e6, directSeconds / calls * 1e9);
    std::printf("(checksum %ld)\n", checksum);
    return 0;
}
