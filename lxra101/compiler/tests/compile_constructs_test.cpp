// Each construct of the notation compiles to the instruction the grammar builder writes
// for it: the image of a one-rule grammar is compared byte for byte with the image of
// the same grammar built by hand. Grammars with several contexts are then loaded and
// asked what a host would ask (start symbol, version text, names through parent paths).

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "builder/grammar_builder.h"
#include "compiler/grammar_compiler.h"
#include "lxra101.h"

namespace {

using lxra::GrammarBuilder;
using lxra::Instruction;
using lxra::compiler::CompileGrammar;
using lxra::compiler::CompileOptions;
using lxra::compiler::FormatDiagnostics;

std::vector<char> Compile(const std::string& source)
{
    const auto result = CompileGrammar(source, CompileOptions{});
    EXPECT_FALSE(result.image.empty()) << FormatDiagnostics(result.diagnostics, "test.lxg", source);
    return result.image;
}

struct Construct {
    const char* name;
    const char* rule;  // the production of rule r in grammar g
    std::function<Instruction(GrammarBuilder&)> build;
};

std::vector<char> BuiltRule(const Construct& c)
{
    GrammarBuilder b;
    b.SetCreationTime(0);
    const long g = b.AddGrammar(0, "g");
    const long r = b.AddSymbol(g, "r");
    b.SetProduction(r, c.build(b));
    EXPECT_TRUE(b.Ok());
    return b.Image();
}

void PrintTo(const Construct& c, std::ostream* out)
{
    *out << c.rule;
}

class CompiledConstruct : public testing::TestWithParam<Construct> {};

TEST_P(CompiledConstruct, IsTheInstructionTheBuilderWrites)
{
    const Construct& c = GetParam();
    EXPECT_EQ(Compile(std::string("grammar g { r = ") + c.rule + "; }"), BuiltRule(c)) << c.rule;
}

using B = GrammarBuilder;

const Construct kConstructs[] = {
    {"Sequence", "\"a\" \"b\"",
     [](B& b) {
         return b.Conjunction({b.Literal("a"), b.Literal("b")});
     }},
    {"ChoiceOfSequences", "\"a\" | \"b\" \"c\"",
     [](B& b) {
         const auto a = b.Literal("a");
         return b.Disjunction({a, b.Conjunction({b.Literal("b"), b.Literal("c")})});
     }},
    {"ParenthesesNest", "\"a\" (\"b\" \"c\")",
     [](B& b) {
         const auto a = b.Literal("a");
         return b.Conjunction({a, b.Conjunction({b.Literal("b"), b.Literal("c")})});
     }},
    {"ZeroOrMore", "\"x\"*", [](B& b) { return b.Repeat(b.Literal("x"), 0, 0); }},
    {"OneOrMore", "\"x\"+", [](B& b) { return b.Repeat(b.Literal("x"), 1, 0); }},
    {"Optional", "\"x\"?", [](B& b) { return b.Repeat(b.Literal("x"), 0, 1); }},
    {"Counts", "\"x\"{2,5}", [](B& b) { return b.Repeat(b.Literal("x"), 2, 5); }},
    {"ExactCount", "\"x\"{3}", [](B& b) { return b.Repeat(b.Literal("x"), 3, 3); }},
    {"AtLeast", "\"x\"{2,}", [](B& b) { return b.Repeat(b.Literal("x"), 2, 0); }},
    {"Separator", "identifier* % \",\"",
     [](B& b) {
         const auto item = b.SymbolRef("identifier");
         return b.Repeat(item, 0, 0, b.Literal(","));
     }},
    {"SkipAll", "@skip", [](B& b) { return b.SkipTo(); }},
    {"SkipTo", "@skipto(\"*/\")", [](B& b) { return b.SkipTo(b.Literal("*/")); }},
    {"LiteralEscapes", R"("a\n\r\t\065\"\\\q")", [](B& b) { return b.Literal("a\n\r\tA\"\\q"); }},
    {"ByteEscapes", R"("\0\255")", [](B& b) { return b.Literal(std::string_view("\0\xff", 2)); }},
    {"RawQuotes", R"('a\n"')", [](B& b) { return b.Literal("a\\n\""); }},
    {"Null", "@null", [](B& b) { return b.Null(); }},
    {"CharRange", "\"a\"..\"z\"", [](B& b) { return b.CharRange('a', 'z'); }},
    {"QualifiedReference", "\"x\" g.r",
     [](B& b) {
         const auto x = b.Literal("x");
         return b.Conjunction({x, b.SymbolRef("g.r")});
     }},
    {"ReferenceByParts", "@ref(identifier)", [](B& b) { return b.SymbolRef("identifier"); }},
    {"UnresolvedOnPurpose", "@unresolved(somewhere.else)", [](B& b) { return b.SymbolRef("somewhere.else"); }},
    {"FixedLength", "@length(1, 8) identifier",
     [](B& b) { return b.LengthConstraint(1, 8, b.SymbolRef("identifier")); }},
    {"LengthWithoutMaximum", "@length(2, *) identifier",
     [](B& b) { return b.LengthConstraint(2, -1, b.SymbolRef("identifier")); }},
    {"ComputedLength", "@length('1', '#Int(.0)') identifier",
     [](B& b) {
         const auto low = b.Literal("1");
         const auto high = b.Literal("#Int(.0)");
         return b.ComputedLength(low, high, b.SymbolRef("identifier"));
     }},
    {"ComputedLengthWithoutMinimum", "@length(*, '#BinaryToInt(^size)') freetext",
     [](B& b) {
         const auto high = b.Literal("#BinaryToInt(^size)");
         return b.ComputedLength(0, high, b.SymbolRef("freetext"));
     }},
    {"AttributesMakeOneSet", "@terminal @hidden @nocase identifier",
     [](B& b) { return b.SymbolAttrs(0x1 | 0x2 | 0x8, b.SymbolRef("identifier")); }},
    {"ShowAndHideWords", "@case @literals @nodelimiters @norepeaters \"x\"",
     [](B& b) { return b.SymbolAttrs(0x4 | 0x100 | 0x200 | 0x800, b.Literal("x")); }},
    {"ParserSettingWords", "@noliterals @delimiters @repeaters @backtrack @expect @collapse \"x\"",
     [](B& b) { return b.SymbolAttrs(0x80 | 0x400 | 0x1000 | 0x2000 | 0x10000 | 0x40000, b.Literal("x")); }},
    {"OffWords", "@nobacktrack @noexpect @nocollapse \"x\"",
     [](B& b) { return b.SymbolAttrs(0x4000 | 0x20000 | 0x80000, b.Literal("x")); }},
    {"FlagBits", "@flags(0x1000000) \"x\"", [](B& b) { return b.SymbolAttrs(0x1000000, b.Literal("x")); }},
    {"NestedAttributeSets", "@terminal (@nocase \"x\")",
     [](B& b) { return b.SymbolAttrs(0x1, b.SymbolAttrs(0x8, b.Literal("x"))); }},
    {"External", "@external", [](B& b) { return b.SymbolAttrs(0x20, 0); }},
    {"SpaceCharacters", "@spaces(\" \\t\") \"a\" \"b\"",
     [](B& b) {
         const auto a = b.Literal("a");
         return b.Conjunction({b.SetSpaces(a, " \t"), b.Literal("b")});
     }},
    {"SpaceSymbol", "@spacesymbol(whitespace) \"a\"",
     [](B& b) {
         const auto symbol = b.SymbolRef("whitespace");
         return b.SetSpaceSymbol(b.Literal("a"), symbol);
     }},
    {"NotChar", "~\"a\"", [](B& b) { return b.NotChar(b.Literal("a")); }},
    {"NotTerm", "!\"a\" identifier",
     [](B& b) {
         const auto no = b.NotTerm(b.Literal("a"));
         return b.Conjunction({no, b.SymbolRef("identifier")});
     }},
    {"PrefixBindsLooserThanRepeat", "~\"\\n\"+", [](B& b) { return b.NotChar(b.Repeat(b.Literal("\n"), 1, 0)); }},
    {"Root", "@root", [](B& b) { return b.ParseRoot(); }},
    {"StringList", "@list(\"if\", \"else\", \"\")",
     [](B& b) {
         return b.StringList({"if", "else", ""});
     }},
    {"ConstraintAndCompare", "@constraint @compare('#value', '\"x\"', ==)",
     [](B& b) { return b.Constraint(b.Compare("#value", "\"x\"", 1)); }},
    {"CompareNotEqualAndMode", "@compare('#warn', '7', !=) @compare('a', 'b', 0)",
     [](B& b) {
         const auto first = b.Compare("#warn", "7", 2);
         return b.Conjunction({first, b.Compare("a", "b", 0)});
     }},
    {"Exists", "@exists('.0')", [](B& b) { return b.Compare(".0", "", 1); }},
    {"ProductionCheck", "@production('.0', all) identifier @production('#VALUE', notall) numeric",
     [](B& b) {
         const auto first = b.ProductionCheck(".0", b.SymbolRef("identifier"), 1);
         return b.Conjunction({first, b.ProductionCheck("#VALUE", b.SymbolRef("numeric"), 2)});
     }},
    {"SymbolFunction", "@symbol('\"kw_\"', '#', '.0')",
     [](B& b) {
         return b.SymbolFunction(b.NameExpression({"\"kw_\"", "#", ".0"}));
     }},
    {"IsSymbolWithoutName", "@issymbol(*)", [](B& b) { return b.IsSymbol(0); }},
    {"TokenSymbol", "@token(identifier) \"a\"",
     [](B& b) {
         const auto token = b.SymbolRef("identifier");
         return b.SetToken(b.Literal("a"), token);
     }},
    {"NoTokenSymbol", "@token(*) \"a\"", [](B& b) { return b.SetToken(b.Literal("a")); }},
    {"TermList", "@termlist", [](B& b) { return b.TermList(); }},
    {"Variables", "@bol @eol @end @recover @var(7)",
     [](B& b) {
         const auto bol = b.Variable(32);
         const auto eol = b.Variable(33);
         const auto end = b.Variable(34);
         const auto recover = b.Variable(16);
         return b.Conjunction({bol, eol, end, recover, b.Variable(7)});
     }},
    {"ErrorMarkWithDescription", "@error(\"missing ab\") \"ab\"",
     [](B& b) {
         const auto description = b.Literal("missing ab");
         return b.ErrorMark(b.Literal("ab"), description);
     }},
    {"ErrorMarkWithoutDescription", "@error (\"ab\")", [](B& b) { return b.ErrorMark(b.Literal("ab")); }},
    {"Resynchronize", "@resync", [](B& b) { return b.Resynchronize(); }},
    {"OpcodeOutsideTheSet", "@op(26)", [](B& b) { return b.Words({26}); }},
    {"SynchronisationTerms", "^\"a\" \"b\" ^identifier",
     [](B& b) {
         const auto a = b.Literal("a");
         const auto middle = b.Literal("b");
         const auto id = b.SymbolRef("identifier");
         return b.Conjunction({a, middle, id}, b.SyncTable({a, id}));
     }},
    {"OneItemSequences", "@seq(\"a\") @seq() @seq(^\"b\") @alt(\"c\") @alt()",
     [](B& b) {
         const auto one = b.Conjunction({b.Literal("a")});
         const auto none = b.Conjunction(std::initializer_list<Instruction>{});
         const auto synced = b.Literal("b");
         const auto third = b.Conjunction({synced}, b.SyncTable({synced}));
         const auto alt = b.Disjunction({b.Literal("c")});
         return b.Conjunction({one, none, third, alt, b.Disjunction(std::initializer_list<Instruction>{})});
     }},
};

INSTANTIATE_TEST_SUITE_P(Notation, CompiledConstruct, testing::ValuesIn(kConstructs),
                         [](const testing::TestParamInfo<Construct>& info) { return info.param.name; });

// Contexts, parent paths, kinds, the start symbol and the version text, against the
// same grammar built by hand, then through the runtime's own questions.
TEST(CompiledGrammar, ContextsPathsAndHeaderMatchTheBuilderAndLoad)
{
    const std::string source = R"(
        start lang.calc.expr;
        grammar lang {
            grammar calc {
                use lib;
                expr = base "+" base;
            }
            grammar lib { base = "b"; }
            @kind(token) t;
            <VERSION> = "1.0";
        }
    )";
    GrammarBuilder b;
    b.SetCreationTime(0);
    const long lang = b.AddGrammar(0, "lang");
    const long calc = b.AddGrammar(lang, "calc");
    const long expr = b.AddSymbol(calc, "expr");
    const long lib = b.AddGrammar(lang, "lib");
    const long base = b.AddSymbol(lib, "base");
    b.AddContext(lang, "t", "token");
    const long version = b.AddSymbol(lang, "<VERSION>");
    b.AddParentPath(calc, "lib");
    b.SetStartSymbol(expr);
    const auto first = b.SymbolRef("base");
    const auto plus = b.Literal("+");
    b.SetProduction(expr, b.Conjunction({first, plus, b.SymbolRef("base")}));
    b.SetProduction(base, b.Literal("b"));
    b.SetProduction(version, b.Literal("1.0"));
    const std::vector<char> image = Compile(source);
    ASSERT_EQ(image, b.Image());

    LexoraAPI api;
    LXGrammar* grammar = api.LoadGrammarFromBuffer(image.data(), static_cast<long>(image.size()));
    ASSERT_NE(grammar, nullptr);
    char text[64];
    EXPECT_STREQ(grammar->GetDefStartSymbolName(text, sizeof text), "calc.expr");
    grammar->GetVersionStr("lang", text, sizeof text);
    EXPECT_STREQ(text, "1.0");
    EXPECT_NE(grammar->GetSymbolID("lib.base"), 0);
    api.UnloadGrammar(grammar);
}

TEST(CompiledGrammar, IsVersion7WithTheMarkerTheGivenTimeAndALoadableChecksum)
{
    CompileOptions options;
    options.creationTime = 1700000000;
    const auto result = CompileGrammar("grammar g { r = \"x\"; }", options);
    ASSERT_FALSE(result.image.empty());
    const std::vector<char>& image = result.image;
    EXPECT_EQ(image[0], 7);
    EXPECT_EQ(std::string(image.data() + 20, 36), "This grammar was generated by Lexora");
    int32_t created = 0;
    std::memcpy(&created, image.data() + 16, 4);
    EXPECT_EQ(created, 1700000000);
    LexoraAPI api;
    LXGrammar* grammar = api.LoadGrammarFromBuffer(image.data(), static_cast<long>(image.size()));
    EXPECT_NE(grammar, nullptr);
    api.UnloadGrammar(grammar);
}

TEST(CompiledGrammar, SourceLoadsInMemoryAsAHostLoadsAnImage)
{
    LexoraAPI api;
    lxra::compiler::Diagnostics diagnostics;
    LXGrammar* grammar =
        lxra::compiler::LoadGrammarSource(api, "grammar g { start b; a = \"a\"; b = a; }", diagnostics);
    ASSERT_NE(grammar, nullptr);
    char name[16];
    EXPECT_STREQ(grammar->GetDefStartSymbolName(name, sizeof name), "b");
    api.UnloadGrammar(grammar);
    EXPECT_EQ(lxra::compiler::LoadGrammarSource(api, "grammar g { a = b; }", diagnostics), nullptr);
    ASSERT_EQ(diagnostics.All().size(), 1u);
    EXPECT_EQ(diagnostics.All()[0].message, "undefined symbol 'b'");
}

TEST(CompiledGrammar, NamesAreCaseInsensitiveAndNullNameIsIdZero)
{
    // A reference spelled in another case finds the rule; <NULL> as a kind is kind 0.
    GrammarBuilder b;
    b.SetCreationTime(0);
    const long g = b.AddGrammar(0, "g");
    const long expr = b.AddSymbol(g, "Expr");
    const long plain = b.GetContext().CreateContext(b.Name("plain"), g, 0);
    ASSERT_NE(plain, 0);
    b.SetProduction(expr, b.Conjunction({b.Literal("x"), b.SymbolRef("EXPR")}));
    EXPECT_EQ(Compile("grammar g { Expr = \"x\" EXPR; @kind(<NULL>) plain; }"), b.Image());
}

}  // namespace
