// Feeds arbitrary text to the grammar compiler and arbitrary byte code to the
// decompiler. The first byte chooses:
//
//   even: the rest is grammar source. The compiler gives an image or located errors,
//         never both; an image loads, and its printed text compiles to the same bytes.
//   odd:  the rest is byte code, with a few contexts whose productions point into it,
//         written by the grammar builder (so the checksum is right). What loads is
//         printed; printed text that compiles prints the same again.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "builder/grammar_builder.h"
#include "compiler/grammar_compiler.h"
#include "compiler/grammar_decompiler.h"
#include "fuzz_support.h"
#include "lxra101/grammar_imp.h"
#include "lxra101/lexora_api.h"

namespace {

using lxra::fuzzing::Check;
using namespace lxra::compiler;

// The printed text of an image, or nullopt when it does not load or cannot be printed.
std::optional<std::string> Printed(const std::vector<char>& image)
{
    LexoraAPI api;
    LXGrammar* grammar = api.LoadGrammarFromBuffer(image.data(), static_cast<long>(image.size()));
    if (grammar == nullptr) {
        return std::nullopt;
    }
    std::string problem;
    const auto source = DecompileGrammar(*static_cast<GrammarImp*>(grammar)->GetContext(), problem);
    api.UnloadGrammar(grammar);
    if (!source) {
        return std::nullopt;
    }
    return PrintGrammar(*source);
}

void FuzzSource(std::string_view text)
{
    const CompileResult result = CompileGrammar(text, CompileOptions{});
    Check(result.image.empty() == result.diagnostics.HasErrors(), "an image exactly when there is no error");
    for (const Diagnostic& d : result.diagnostics.All()) {
        Check(d.severity == Severity::Note || d.at.line > 0 || d.message.find("does not fit") != std::string::npos,
              "errors and warnings are located");
    }
    (void)FormatDiagnostics(result.diagnostics, "fuzz.lxg", text);
    if (result.image.empty()) {
        return;
    }
    const std::optional<std::string> printed = Printed(result.image);
    Check(printed.has_value(), "a compiled image loads and prints");
    const CompileResult again = CompileGrammar(*printed, CompileOptions{});
    Check(again.image == result.image, "printed text compiles to the same image");
}

void FuzzByteCode(const uint8_t* data, size_t size)
{
    if (size < 4) {
        return;
    }
    lxra::GrammarBuilder b(7);
    const long g = b.AddGrammar(0, "g");
    // Three rules whose productions are offsets into the byte code that follows.
    const std::string code(reinterpret_cast<const char*>(data) + 3, size - 3);
    const long base = b.Bytes(code);
    for (int i = 0; i < 3; ++i) {
        const long offset = base + static_cast<long>(data[i] % code.size());
        b.AddSymbol(g, std::string(1, static_cast<char>('a' + i)), offset);
    }
    if (!b.Ok()) {
        return;
    }
    const std::optional<std::string> printed = Printed(b.Image());
    if (!printed || printed->find("which the notation cannot write") != std::string::npos) {
        return;  // an instruction inside itself is left out, so the image that comes back differs
    }
    const CompileResult result = CompileGrammar(*printed, CompileOptions{});
    if (result.image.empty()) {
        return;  // what the compiler refuses (left recursion, ...) a hand-made image may hold
    }
    const std::optional<std::string> reprinted = Printed(result.image);
    Check(reprinted == printed, "a decompiled image that compiles prints the same again");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    if ((data[0] & 1) == 0) {
        FuzzSource(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    } else {
        FuzzByteCode(data + 1, size - 1);
    }
    return 0;
}
