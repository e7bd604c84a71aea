// Parses short inputs with grammars whose byte code is arbitrary: the fuzz input gives the
// text, the productions of a few symbols (among them "<SPACE>", "<TOKEN>", "<ATTRS>" and
// "EOL", which the parser treats apart) and the byte code; names include the predefined
// tokens and the reserved names. Images that pass the load checks are parsed with a limit
// on steps; a parse ends in a result or a failure, never a fault, and leaves a tree whose
// nodes are in depth-first order and lie in the input.
//
// Input: 1 byte n, n bytes of text, 8 little-endian words (the symbols' productions),
// then the byte code.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "image/grammar_image.h"
#include "image/grammar_layout.h"
#include "lxra101/lexora_api.h"
#include "lxra101/parser_imp.h"

namespace {

using lxra::fuzzing::Check;

constexpr long kMaxSteps = 20000;
constexpr size_t kSymbols = 8;

const char* const kNames[] = {"<NULL>",       "g",        "a",          "b",          "c",     "d",
                              "<SPACE>",      "<ATTRS>",  "<TOKEN>",    "EOL",        "alpha", "numeric",
                              "quotedstring", "freetext", "identifier", "whitespace", "<EOF>", "<ERROR>",
                              "LX_NEXT_TERM", "grammar",  "symbol"};
constexpr int32_t kGrammarName = 1;
constexpr int32_t kFirstSymbolName = 2;
constexpr int32_t kGrammarKind = 19;
constexpr int32_t kSymbolKind = 20;

int32_t Word(const uint8_t* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size < 1u + data[0] + 4 * kSymbols) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data + 1), data[0]);
    const uint8_t* values = data + 1 + data[0];
    const uint8_t* code = values + 4 * kSymbols;
    const size_t codeSize = size - static_cast<size_t>(code - data);

    lxra::GrammarImage image;
    std::copy(lxra::kGrammarMarker.begin(), lxra::kGrammarMarker.end(), image.header.text.begin());
    image.names.assign(std::begin(kNames), std::end(kNames));
    image.contexts.push_back({});                                     // context 0
    image.contexts.push_back({kGrammarName, 0, kGrammarKind, 0, 0});  // context 1, the grammar
    for (size_t i = 0; i < kSymbols; ++i) {
        image.contexts.push_back({kFirstSymbolName + static_cast<int32_t>(i), 1, kSymbolKind, Word(values + 4 * i), 0});
    }
    image.byteCode.assign(1, 0);  // offset 0 is never an instruction
    image.byteCode.insert(image.byteCode.end(), code, code + codeSize);
    const std::vector<char> bytes = lxra::EncodeImage(image);

    LexoraAPI api;
    LXGrammar* grammar = api.LoadGrammarFromBuffer(bytes.data(), static_cast<long>(bytes.size()));
    if (grammar == nullptr) {
        return 0;  // refused by the load checks
    }
    LXInputStream* stream = api.OpenBufferStream(text.c_str(), static_cast<long>(text.size()));
    ParserImp* parser = ParserImp::CreateNew(&api);
    const unsigned long flags = text.size() % 2 == 0 ? kParseInputMustEnd : 0;
    if (parser->StartParse(grammar, "a", stream, flags) == -2) {
        long status = -2;
        for (long step = 0; step < kMaxSteps && status == -2; ++step) {
            status = parser->Step();
        }
        Check(status == -2 || status == -1 || (status >= 0 && status <= static_cast<long>(text.size())),
              "a parse ends with a failure or with what the input holds");
    }
    LXParseTree* tree = parser->EndParse();
    if (tree != nullptr) {
        const long nodes = tree->GetNumNodes();
        for (long node = 1; node <= nodes; ++node) {
            Check(tree->GetParent(node) < node, "parents come before their children");
            if (tree->GetNodeType(node) != -1) {
                Check(tree->GetValuePos(node) >= 0 &&
                          tree->GetValuePos(node) + tree->GetValueSize(node) <= static_cast<long>(text.size()),
                      "nodes cover the input only");
            }
        }
        api.DeleteParseTree(tree);
    }
    ParserImp::Delete(parser);
    api.CloseStream(stream);
    api.UnloadGrammar(grammar);
    return 0;
}
