// A ParserInterface as a host gets it, with grammars built by the grammar builder handed
// over as images (LoadBinaryGrammar), and the grammars the facade's tests parse with.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "builder/grammar_builder.h"
#include "grammars/sample_grammars.h"
#include "image/byte_code.h"
#include "lxra101/parser_api_imp.h"
#include "lxra101/parser_interface.h"

namespace lxra::testing {

struct FacadeDeleter {
    void operator()(ParserInterface* parser) const { ReleaseParserInterface(parser); }
};
using Facade = std::unique_ptr<ParserInterface, FacadeDeleter>;

inline Facade NewFacade()
{
    return Facade(GetParserInterface());
}

inline std::vector<char> GrammarImage(const std::function<void(GrammarBuilder&)>& build)
{
    GrammarBuilder builder;
    build(builder);
    EXPECT_TRUE(builder.Ok());
    return builder.Image();
}

inline bool LoadGrammar(ParserInterface& parser, const std::function<void(GrammarBuilder&)>& build)
{
    const std::vector<char> image = GrammarImage(build);
    return parser.LoadBinaryGrammar(image.data(), static_cast<long>(image.size())) == 1;
}

// setting = key "=" value ";" where value is an external symbol the host matches; the
// value's node is "value".
inline void BuildSettings(GrammarBuilder& b)
{
    const long g = b.AddGrammar(0, "settings");
    const long setting = b.AddSymbol(
        g, "setting", b.Conjunction({b.SymbolRef("key"), b.Literal("="), b.SymbolRef("value"), b.Literal(";")}));
    b.AddSymbol(g, "key", b.SymbolAttrs(kAttrTerminal, b.Repeat(b.CharRange('a', 'z'), 1)));
    b.AddSymbol(g, "value", b.SymbolAttrs(kAttrExternal, 0));
    b.SetStartSymbol(setting);
}

// outer = <attributes> inner; inner = "a": a breakpoint on entering inner stops with the
// attributes' frame below the current one.
inline std::function<void(GrammarBuilder&)> AttributesAround(long attributes)
{
    return [attributes](GrammarBuilder& b) {
        const long g = b.AddGrammar(0, "attrs");
        const long outer = b.AddSymbol(g, "outer", b.SymbolAttrs(attributes, b.SymbolRef("inner")));
        b.AddSymbol(g, "inner", b.Literal("a"));
        b.SetStartSymbol(outer);
    };
}

// outer = spaces(" _") inner, or the space symbol blank; inner = "a".
inline void BuildSpaces(GrammarBuilder& b)
{
    const long g = b.AddGrammar(0, "spaces");
    const long chars = b.AddSymbol(g, "chars", b.SetSpaces(b.SymbolRef("inner"), " _"));
    b.AddSymbol(g, "bySymbol", b.SetSpaceSymbol(b.SymbolRef("inner"), b.SymbolRef("blank")));
    b.AddSymbol(g, "inner", b.Literal("a"));
    b.AddSymbol(g, "blank", b.Literal("."));
    b.SetStartSymbol(chars);
}

}  // namespace lxra::testing
