// Each construct of the notation, compiled and parsed: the tree a small grammar gives on
// a few inputs, and the errors of the inputs it refuses. Where the compiled image is
// compared with the builder's elsewhere, these cases show that the construct does on
// text what its reference says.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/grammar_compiler.h"
#include "lxra101/listeners.h"
#include "lxra101/lx_parser.h"
#include "support/parse_fixture.h"
#include "support/posted_errors.h"

namespace {

using lxra::testing::LoadedGrammar;
using lxra::testing::PostedPlaces;
using lxra::testing::Shape;

// Compiles one grammar with default options and fails the current test, without stopping it, if
// any diagnostic is posted; the message lays the diagnostics out against the source under the name
// "test.lxg". The image is returned even then, so a broken grammar shows up again in the
// assertions that load it.
std::vector<char> Compiled(const std::string& source)
{
    const auto result = lxra::compiler::CompileGrammar(source, lxra::compiler::CompileOptions{});
    EXPECT_TRUE(result.diagnostics.All().empty())
        << lxra::compiler::FormatDiagnostics(result.diagnostics, "test.lxg", source);
    return result.image;
}

// One text and what parsing it must give: the tree as Shape prints it and the error codes
// g.Errors() reports afterwards. An empty list means the parse must post no error at all.
struct Input {
    std::string text;
    std::string shape;  // as lxra::testing::Shape prints the tree
    // Compared with g.Errors() as a whole vector, so the order and count of codes matter as well
    // as which ones appear.
    std::vector<long> errors = {};
};

// One construct of the notation under test. The name becomes the gtest parameter name through the
// lambda in INSTANTIATE_TEST_SUITE_P, so it must be unique in the table and made only of
// characters gtest accepts in a test name.
struct Construct {
    const char* name;
    const char* rules;  // the declarations of grammar g, whose start symbol is s
    std::vector<Input> inputs;
};

// Found by gtest through argument-dependent lookup when it prints a parameter. A failing case then
// shows the grammar rules that were compiled rather than the bytes of the struct.
void PrintTo(const Construct& c, std::ostream* out)
{
    *out << c.rules;
}

// Fixture with no state of its own; each parameter runs GivesTheExpectedTrees once.
class ParsedConstruct : public testing::TestWithParam<Construct> {};

TEST_P(ParsedConstruct, GivesTheExpectedTrees)
{
    const Construct& c = GetParam();
    // The rules are wrapped as "grammar g {\nstart s;\n" + rules + "\n}", so a table entry only
    // gives declarations and must define s. The grammar is compiled and loaded once, and every
    // input of the construct is parsed with it.
    LoadedGrammar g(Compiled(std::string("grammar g {\nstart s;\n") + c.rules + "\n}"));
    for (const Input& input : c.inputs) {
        // Failures name the input text, so a case with several inputs shows which one went wrong.
        SCOPED_TRACE("input '" + input.text + "'");
        // A null start name parses from the grammar's own start symbol, s here. kParseInputMustEnd
        // makes leftover text a failure instead of a shorter match.
        const auto tree = g.Parse(input.text, nullptr, kParseInputMustEnd);
        // A tree is expected even for refused inputs: a failed parse still yields a root with a
        // zero-length s, as in "Parse Tree 0+0 (s 0+0)". ASSERT ends the whole test, so the inputs
        // after a null tree are not tried.
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(Shape(*tree), input.shape);
        EXPECT_EQ(g.Errors(), input.errors);
    }
}

// Each node prints as name start+length, with the matched text in quotes when the node has no
// children. For " ab " the leading space is skipped, so s is 1+2 while the root spans the whole
// input, 0+4. Refused inputs come in two forms. Some have an empty s, such as "a" against "ab"
// with 1005. Others keep the longest prefix that matched under a root of length 0. For "x x x x"
// against "x"{2,3}, the first three x's give s 0+5, and the fourth x is left over, giving 1006.
const Construct kConstructs[] = {
    {"Literal",
     R"(s = "ab";)",
     {{"ab", "Parse Tree 0+2 (s 0+2 (\"ab\" 0+2))"},
      {" ab ", "Parse Tree 0+4 (s 1+2 (\"ab\" 1+2))"},
      {"a", "Parse Tree 0+0 (s 0+0)", {1005}},
      {"abc", "Parse Tree 0+0 (s 0+0)", {1010}}}},
    {"LiteralEscapes", R"(s = "a\tb\065\"";)", {{"a\tbA\"", "Parse Tree 0+5 (s 0+5 (\"a\tbA\"\" 0+5))"}}},
    {"RawString",
     R"(s = 'a\t';)",
     {{"a\\t", "Parse Tree 0+3 (s 0+3 (\"a\\t\" 0+3))"}, {"a\t", "Parse Tree 0+0 (s 0+0)", {1005}}}},
    {"SequenceSkipsSpacesBetweenItems",
     R"(s = "a" "b";)",
     {{"a b", "Parse Tree 0+3 (s 0+3 (\"a\" 0+1, \"b\" 2+1))"},
      {"a\r\n\tb", "Parse Tree 0+5 (s 0+5 (\"a\" 0+1, \"b\" 4+1))"},
      {"ab", "Parse Tree 0+0 (s 0+0)", {1010}}}},
    {"AlternativesTakenUpAgain",
     R"(s = ("x" | "x+") "y";)",
     {{"x+y", "Parse Tree 0+3 (s 0+3 (\"x+\" 0+2, \"y\" 2+1))"},
      {"x y", "Parse Tree 0+3 (s 0+3 (\"x\" 0+1, \"y\" 2+1))"},
      {"y", "Parse Tree 0+0 (s 0+0)", {1005}}}},
    {"WithoutBacktracking",
     R"(s = @nobacktrack (("x" | "x+") "y");)",
     {{"x y", "Parse Tree 0+3 (s 0+3 (\"x\" 0+1, \"y\" 2+1))"}, {"x+y", "Parse Tree 0+0 (s 0+0)", {1005}}}},
    {"ZeroOrMore",
     R"(s = "[" "x"* "]";)",
     {{"[]", "Parse Tree 0+2 (s 0+2 (\"[\" 0+1, \"]\" 1+1))"},
      {"[x x x]", "Parse Tree 0+7 (s 0+7 (\"[\" 0+1, {\"x\"} 1+5 (\"x\" 1+1, \"x\" 3+1, \"x\" 5+1), \"]\" 6+1))"}}},
    {"OneOrMore",
     R"(s = "x"+;)",
     {{"x", "Parse Tree 0+1 (s 0+1 ({\"x\"} 0+1 (\"x\" 0+1)))"},
      {"x x", "Parse Tree 0+3 (s 0+3 ({\"x\"} 0+3 (\"x\" 0+1, \"x\" 2+1)))"},
      {"", "Parse Tree 0+0 (s 0+0)", {1005}}}},
    {"Optional",
     R"(s = "-"? "1";)",
     {{"1", "Parse Tree 0+1 (s 0+1 (\"1\" 0+1))"},
      {"- 1", "Parse Tree 0+3 (s 0+3 ({\"-\"} 0+1 (\"-\" 0+1), \"1\" 2+1))"},
      {"--1", "Parse Tree 0+0 (s 0+0)", {1005}}}},
    {"Counts",
     R"(s = "x"{2,3};)",
     {{"x", "Parse Tree 0+0 (s 0+0)", {1005}},
      {"x x", "Parse Tree 0+3 (s 0+3 ({\"x\"} 0+3 (\"x\" 0+1, \"x\" 2+1)))"},
      {"x x x", "Parse Tree 0+5 (s 0+5 ({\"x\"} 0+5 (\"x\" 0+1, \"x\" 2+1, \"x\" 4+1)))"},
      {"x x x x", "Parse Tree 0+0 (s 0+5 ({\"x\"} 0+5 (\"x\" 0+1, \"x\" 2+1, \"x\" 4+1)))", {1006}}}},
    {"ExactCount",
     R"(s = @spaces("") "0".."9"{3};)",
     {{"123",
       "Parse Tree 0+3 (s 0+3 ({<char-range>} 0+3 (<char-range> 0+1 '1', <char-range> 1+1 '2', <char-range> 2+1 "
       "'3')))"},
      {"12", "Parse Tree 0+0 (s 0+0)", {1005}},
      {"1234",
       "Parse Tree 0+0 (s 0+3 ({<char-range>} 0+3 (<char-range> 0+1 '1', <char-range> 1+1 '2', <char-range> 2+1 '3')))",
       {1006}}}},
    {"Separator",
     R"(s = "x"+ % ",";)",
     {{"x", "Parse Tree 0+1 (s 0+1 ({\"x\"} 0+1 (\"x\" 0+1)))"},
      {"x , x,x", "Parse Tree 0+7 (s 0+7 ({\"x\"} 0+7 (\"x\" 0+1, \"x\" 4+1, \"x\" 6+1)))"},
      {"x,x,", "Parse Tree 0+0 (s 0+3 ({\"x\"} 0+3 (\"x\" 0+1, \"x\" 2+1)))", {1006}},
      {"x x", "Parse Tree 0+0 (s 0+1 ({\"x\"} 0+1 (\"x\" 0+1)))", {1006}}}},
    {"SeparatorBetweenEmptyItems",
     R"(s = @spaces("") (f* % ","); f = @terminal "a".."z"*;)",
     {{"a,,b", "Parse Tree 0+4 (s 0+4 ({f} 0+4 (f 0+1 'a', f 3+1 'b')))"},
      {"a,", "Parse Tree 0+2 (s 0+2 ({f} 0+2 (f 0+1 'a')))"},
      {",a", "Parse Tree 0+2 (s 0+2 ({f} 0+2 (f 1+1 'a')))"},
      {",", "Parse Tree 0+1 (s 0+1 ({f} 0+1 ','))"}}},
    {"CharacterRange",
     R"(s = "a".."c"+;)",
     {{"abc",
       "Parse Tree 0+3 (s 0+3 ({<char-range>} 0+3 (<char-range> 0+1 'a', <char-range> 1+1 'b', <char-range> 2+1 "
       "'c')))"},
      {"abd", "Parse Tree 0+0 (s 0+2 ({<char-range>} 0+2 (<char-range> 0+1 'a', <char-range> 1+1 'b')))", {1006}}}},
    {"CharacterRangeWithoutCase",
     R"(s = @nocase "a".."c"+;)",
     {{"aBC",
       "Parse Tree 0+3 (s 0+3 ({<char-range>} 0+3 (<char-range> 0+1 'a', <char-range> 1+1 'B', <char-range> 2+1 "
       "'C')))"}}},
    {"AnyCharacterBut",
     R"(s = @spaces("") ("\"" (~"\"")* "\"");)",
     {{"\"a b\"",
       "Parse Tree 0+5 (s 0+5 (\"\"\" 0+1, {<not-char>} 1+3 (<not-char> 1+1 'a', <not-char> 2+1 ' ', <not-char> 3+1 "
       "'b'), \"\"\" 4+1))"},
      {"\"a", "Parse Tree 0+0 (s 0+0)", {1005}}}},
    {"NotFollowedBy",
     R"(s = !"if" identifier;)",
     {{"iffy", "Parse Tree 0+4 (s 0+4 (identifier 0+4 'iffy'))"}, {"if", "Parse Tree 0+0 (s 0+0)", {1005}}}},
    {"EmptyMatch",
     R"(s = "a" ("b" | @null) "c";)",
     {{"a b c", "Parse Tree 0+5 (s 0+5 (\"a\" 0+1, \"b\" 2+1, \"c\" 4+1))"},
      {"a c", "Parse Tree 0+3 (s 0+3 (\"a\" 0+1, \"c\" 2+1))"}}},
    {"StringList",
     R"(s = @list("<=", "<", "=") identifier;)",
     {{"<= a", "Parse Tree 0+4 (s 0+4 (<stringlist> 0+2 '<=', identifier 3+1 'a'))"},
      {"<a", "Parse Tree 0+2 (s 0+2 (<stringlist> 0+1 '<', identifier 1+1 'a'))"},
      {"> a", "Parse Tree 0+0 (s 0+0)", {1005}}}},
    {"SkipEverything", R"(s = "#" @skip;)", {{"# any text", "Parse Tree 0+10 (s 0+10 (\"#\" 0+1, * 2+8 'any text'))"}}},
    {"SkipToLiteral",
     R"(s = "/*" @skipto("*/") "*/";)",
     {{"/* a * b */", "Parse Tree 0+11 (s 0+11 (\"/*\" 0+2, * 3+6 'a * b ', \"*/\" 9+2))"},
      {"/* open", "Parse Tree 0+0 (s 0+0)", {1005}}}},
    {"SkipToStringList",
     R"(s = @skipto(@list("if", "do")) identifier;)",
     {{"x = 1; do", "Parse Tree 0+9 (s 0+9 (* 0+7 'x = 1; ', identifier 7+2 'do'))"}}},
    {"SkipToSymbol",
     R"(s = @skipto(digit) digit; digit = "0".."9";)",
     {{"abc 7", "Parse Tree 0+5 (s 0+5 (* 0+4 'abc ', digit 4+1 (<char-range> 4+1 '7')))"}}},
    {"FixedLength",
     R"(s = @length(2, 3) identifier;)",
     {{"ab", "Parse Tree 0+2 (s 0+2 (identifier 0+2 'ab'))"},
      {"a", "Parse Tree 0+0 (s 0+0)", {1005}},
      {"abcd", "Parse Tree 0+0 (s 0+3 (identifier 0+3 'abc'))", {1006}}}},
    {"ComputedLength",
     R"(s = count ":" @length('#Int(^s.count)', '#Int(^s.count)') freetext; count = numeric;)",
     {{"3:abc", "Parse Tree 0+5 (s 0+5 (count 0+1 (numeric 0+1 '3'), \":\" 1+1, freetext 2+3 'abc'))"},
      {"3:ab", "Parse Tree 0+0 (s 0+0)", {1005}},
      {"2:abc", "Parse Tree 0+0 (s 0+4 (count 0+1 (numeric 0+1 '2'), \":\" 1+1, freetext 2+2 'ab'))", {1006}}}},
    {"Terminal",
     R"(s = word+; word = @terminal ("a".."z"+);)",
     {{"ab c", "Parse Tree 0+4 (s 0+4 ({word} 0+4 (word 0+4 'ab c')))"}}},
    {"TerminalWithoutSpaces",
     R"(s = word+; word = @terminal @spaces("") ("a".."z"+);)",
     {{"ab c", "Parse Tree 0+4 (s 0+4 ({word} 0+4 (word 0+2 'ab', word 3+1 'c')))"}}},
    {"Hidden",
     R"(s = pair "c"; pair = @hidden ("a" "b");)",
     {{"a b c", "Parse Tree 0+5 (s 0+5 (\"a\" 0+1, \"b\" 2+1, \"c\" 4+1))"}}},
    {"WithoutCase",
     R"(s = @nocase "select" "x";)",
     {{"SeLeCt x", "Parse Tree 0+8 (s 0+8 (\"select\" 0+6 'SeLeCt', \"x\" 7+1))"},
      {"select X", "Parse Tree 0+0 (s 0+0)", {1005}}}},
    {"WithoutLiterals",
     R"(s = @noliterals ("a" @list("b") "c".."c");)",
     {{"a b c", "Parse Tree 0+5 (s 0+5 (<char-range> 4+1 'c'))"}}},
    {"WithoutRepeaters", R"(s = @norepeaters "x"+;)", {{"x x", "Parse Tree 0+3 (s 0+3 (\"x\" 0+1, \"x\" 2+1))"}}},
    {"WithDelimiters",
     R"(s = @delimiters ("x"+ % ",");)",
     {{"x,x", "Parse Tree 0+3 (s 0+3 ({\"x\"} 0+3 (\"x\" 0+1, \",\" 1+1, \"x\" 2+1)))"}}},
    {"Collapse",
     R"(s = @collapse (item item); item = "a" | "b";)",
     {{"a b", "Parse Tree 0+3 (s 0+3 (\"a\" 0+1, \"b\" 2+1))"}}},
    {"OnWordsInsideOffWords",
     R"(<ATTRS> = @noliterals @norepeaters @nocase; s = "a" @literals @repeaters @case "b"+;)",
     {{"A b b", "Parse Tree 0+5 (s 0+5 ({\"b\"} 2+3 (\"b\" 2+1, \"b\" 4+1)))"},
      {"a B", "Parse Tree 0+0 (s 0+0)", {1005}}}},
    {"DelimitersOffInside",
     R"(<ATTRS> = @delimiters; s = @nodelimiters ("x"+ % ",") "y"+ % ",";)",
     {{"x,x y,y",
       "Parse Tree 0+7 (s 0+7 ({\"x\"} 0+3 (\"x\" 0+1, \"x\" 2+1), {\"y\"} 4+3 (\"y\" 4+1, \",\" 5+1, \"y\" 6+1)))"}}},
    {"NoCollapseInsideCollapse",
     R"(<ATTRS> = @collapse; s = item @nocollapse item; item = "a";)",
     {{"a a", "Parse Tree 0+3 (s 0+3 (\"a\" 0+1, item 2+1 (\"a\" 2+1)))"}}},
    {"FlagBits", R"(s = @flags(0x8) "a";)", {{"A", "Parse Tree 0+1 (s 0+1 (\"a\" 0+1 'A'))"}}},
    {"TerminalWithBacktracking",
     R"(s = plain | again; plain = @terminal (("x" | "x+") "y"); again = @terminal @backtrack (("x" | "x+") "y");)",
     {{"x+y", "Parse Tree 0+3 (s 0+3 (again 0+3 'x+y'))"}}},
    {"SpaceCharacters",
     R"(<SPACE> = @spaces(" "); s = "a" "b";)",
     {{"a b", "Parse Tree 0+3 (s 0+3 (\"a\" 0+1, \"b\" 2+1))"}, {"a\tb", "Parse Tree 0+0 (s 0+0)", {1005}}}},
    {"SpacesInsideARule",
     R"(s = "a" @spaces("") ("b" "c");)",
     {{"a bc", "Parse Tree 0+4 (s 0+4 (\"a\" 0+1, \"b\" 2+1, \"c\" 3+1))"},
      {"a b c", "Parse Tree 0+0 (s 0+0)", {1005}}}},
    {"SpaceSymbol",
     R"(<SPACE> = @spacesymbol(layout);
        layout = @hidden @noliterals @norepeaters (" " | "\n" | comment)+;
        comment = @terminal ("#" (~"\n")*);
        s = "a" "b";)",
     {{"a # note\n b", "Parse Tree 0+11 (s 0+11 (\"a\" 0+1, comment 2+6 '# note', \"b\" 10+1))"},
      {"a b # last", "Parse Tree 0+10 (s 0+3 (\"a\" 0+1, \"b\" 2+1), comment 4+6 '# last')"}}},
    {"TokenSymbol",
     R"(<SPACE> = @spaces(""); <TOKEN> = @token(identifier); s = "if" "(";)",
     {{"if(", "Parse Tree 0+3 (s 0+3 (\"if\" 0+2, \"(\" 2+1))"}, {"iffy(", "Parse Tree 0+0 (s 0+0)", {1005}}}},
    {"StartAndEndOfLine",
     R"(<SPACE> = @spaces(" "); EOL = "\n"; s = line+; line = @bol identifier @eol EOL;)",
     {{"a\nb\n",
       "Parse Tree 0+4 (s 0+4 ({line} 0+4 (line 0+2 (identifier 0+1 'a', EOL 1+1 (\"\n\" 1+1)), line 2+2 (identifier "
       "2+1 'b', EOL 3+1 (\"\n\" 3+1)))))"},
      {"a b\n", "Parse Tree 0+0 (s 0+0)", {1005}},
      {"a\n b\n",
       "Parse Tree 0+0 (s 0+2 ({line} 0+2 (line 0+2 (identifier 0+1 'a', EOL 1+1 (\"\n\" 1+1)))))",
       {1006}}}},
    {"EndOfInput",
     R"(s = "a" (@end | ";" "b");)",
     {{"a", "Parse Tree 0+1 (s 0+1 (\"a\" 0+1))"},
      {"a;b", "Parse Tree 0+3 (s 0+3 (\"a\" 0+1, \";\" 1+1, \"b\" 2+1))"}}},
    {"EndOfInputRule",
     R"(<EOF> = ";"; s = "a";)",
     {{"a;", "Parse Tree 0+2 (s 0+1 (\"a\" 0+1), \";\" 1+1)"}, {"a", "Parse Tree 0+0 (s 0+1 (\"a\" 0+1))", {1006}}}},
    {"AttributesForTheWholeParse",
     R"(<ATTRS> = @noliterals @nocase; s = "a" "b";)",
     {{"A b", "Parse Tree 0+3 (s 0+3 'A b')"}}},
    {"PredefinedTokens",
     R"(s = identifier numeric quotedstring alpha;)",
     {{"a_1 42 \"q\\\"\" ab",
       "Parse Tree 0+15 (s 0+15 (identifier 0+3 'a_1', numeric 4+2 '42', quotedstring 7+5 '\"q\\\"\"', alpha 13+2 "
       "'ab'))"}}},
    {"SymbolByName",
     R"(s = identifier @symbol('"kw_"', '#'); kw_a = "1"; kw_b = "2";)",
     {{"a 1", "Parse Tree 0+3 (s 0+3 (identifier 0+1 'a', <#SYMBOL> 2+1 (\"1\" 2+1)))"},
      {"b 2", "Parse Tree 0+3 (s 0+3 (identifier 0+1 'b', <#SYMBOL> 2+1 (\"2\" 2+1)))"},
      {"a 2", "Parse Tree 0+0 (s 0+0)", {1005}},
      {"c 1", "Parse Tree 0+0 (s 0+0 (identifier 0+1 'c'))", {1009}}}},
    {"IsSymbol",
     R"(s = identifier (@issymbol('#') "!")?; known = "k";)",
     {{"known !", "Parse Tree 0+7 (s 0+7 (identifier 0+5 'known', {<conjunction>} 6+1 (\"!\" 6+1)))"},
      {"other !", "Parse Tree 0+0 (s 0+5 (identifier 0+5 'other'))", {1006}}}},
    {"OpcodeOutsideTheSet",
     R"(s = "a" | @op(26);)",
     {{"a", "Parse Tree 0+1 (s 0+1 (\"a\" 0+1))"}, {"b", "Parse Tree 0+0 (s 0+0)", {1001}}}},
};

// Every construct becomes its own test, named
// Notation/ParsedConstruct.GivesTheExpectedTrees/<name>, so one construct can be run alone with a
// gtest filter.
INSTANTIATE_TEST_SUITE_P(Notation, ParsedConstruct, testing::ValuesIn(kConstructs),
                         [](const testing::TestParamInfo<Construct>& info) { return info.param.name; });

// The constructs that check what was parsed or recover from what was not: besides the
// tree, every error and warning posted, with its place, its constraint id and its
// description.
struct CheckedInput {
    // Text to parse.
    std::string text;
    std::string shape;                     // as lxra::testing::Shape prints the tree
    std::vector<std::string> posted = {};  // as lxra::testing::PostedPlaces writes them
};

// Same as Construct, but each input also lists the errors and warnings posted, as PostedPlaces
// writes them, rather than bare codes.
struct CheckedConstruct {
    const char* name;
    const char* rules;  // the declarations of grammar g, whose start symbol is s
    std::vector<CheckedInput> inputs;
};

// Overload for CheckedConstruct so that a failing case prints its grammar rules.
void PrintTo(const CheckedConstruct& c, std::ostream* out)
{
    *out << c.rules;
}

// Fixture for the constructs whose inputs are checked by their posted reports.
class CheckedParse : public testing::TestWithParam<CheckedConstruct> {};

// Runs each input the same way as GivesTheExpectedTrees, but compares the full reports instead of
// g.Errors(). Each report is written as code@start+length, followed by an id or a quoted
// description when there is one, as in "1007@2+0 id 7".
TEST_P(CheckedParse, GivesTheExpectedTreesAndReports)
{
    const CheckedConstruct& c = GetParam();
    LoadedGrammar g(Compiled(std::string("grammar g {\nstart s;\n") + c.rules + "\n}"));
    for (const CheckedInput& input : c.inputs) {
        SCOPED_TRACE("input '" + input.text + "'");
        const auto tree = g.Parse(input.text, nullptr, kParseInputMustEnd);
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(Shape(*tree), input.shape);
        // Compares the reports of the latest parse, with places and texts, so a report that has
        // the right code but the wrong place or description fails.
        EXPECT_EQ(PostedPlaces(g.Api()), input.posted);
    }
}

// The places follow the text offsets. In "let a = 1 2; let b = 2;" the characters run l=0 … '1'=8,
// space=9, '2'=10, ';'=11. The stray "2" gives 1702@10+1, and the first stmt still ends with ";"
// at 11+1, so it spans 0+12. In ConstraintInErrorMode, "no" fails at 2+1, just past identifier
// 0+2, while the tree is left empty.
const CheckedConstruct kCheckedConstructs[] = {
    // A failing condition fails where it stands (the parse ends at the furthest failure)
    // or, in warning mode, passes with 1007 at the end of the last match and its id.
    {"ConstraintInErrorMode",
     R"(s = identifier @constraint @compare('#value', '"ok"', ==);)",
     {{"ok", "Parse Tree 0+2 (s 0+2 (identifier 0+2 'ok'))"}, {"no", "Parse Tree 0+0 (s 0+0)", {"1005@2+1"}}}},
    {"ConstraintInWarningMode",
     R"(s = identifier @constraint (@compare('#warn', '7', ==) @compare('#value', '"ok"', ==));)",
     {{"ok", "Parse Tree 0+2 (s 0+2 (identifier 0+2 'ok'))"},
      {"no", "Parse Tree 0+2 (s 0+2 (identifier 0+2 'no'))", {"1007@2+0 id 7"}}}},
    {"CompareNodeWithLastMatch",
     R"(s = tag "/" name @compare('^s.tag', '#', ==); tag = identifier; name = identifier;)",
     {{"a/a", "Parse Tree 0+3 (s 0+3 (tag 0+1 (identifier 0+1 'a'), \"/\" 1+1, name 2+1 (identifier 2+1 'a')))"},
      {"a/b", "Parse Tree 0+0 (s 0+0)", {"1005@3+1"}}}},
    {"CompareNotEqual",
     R"(s = tag "/" name @compare('^s.tag', '#', !=); tag = identifier; name = identifier;)",
     {{"a/b", "Parse Tree 0+3 (s 0+3 (tag 0+1 (identifier 0+1 'a'), \"/\" 1+1, name 2+1 (identifier 2+1 'b')))"},
      {"a/a", "Parse Tree 0+0 (s 0+0)", {"1005@3+1"}}}},
    {"Exists",
     R"(s = (flag | @null) "x" @exists('^s.flag'); flag = "-";)",
     {{"- x", "Parse Tree 0+3 (s 0+3 (flag 0+1 (\"-\" 0+1), \"x\" 2+1))"},
      {"x", "Parse Tree 0+0 (s 0+0)", {"1005@1+1"}}}},
    {"CompareWithNull",
     R"(s = (flag | @null) "x" @compare('^s.flag', 'NULL', ==); flag = "-";)",
     {{"x", "Parse Tree 0+1 (s 0+1 (\"x\" 0+1))"}, {"- x", "Parse Tree 0+0 (s 0+0)", {"1005@3+1"}}}},
    // The body must (all) or must not (notall) match the whole text of an earlier match;
    // the check leaves no nodes.
    {"ProductionOfTheLastMatch",
     R"(s = identifier @production('#VALUE', all) ("a".."z"+);)",
     {{"abc", "Parse Tree 0+3 (s 0+3 (identifier 0+3 'abc'))"}, {"ab1", "Parse Tree 0+0 (s 0+0)", {"1005@3+1"}}}},
    {"ProductionNotOfAllOfIt",
     R"(s = identifier @production('#VALUE', notall) ("a".."z"+);)",
     {{"ab1", "Parse Tree 0+3 (s 0+3 (identifier 0+3 'ab1'))"}, {"abc", "Parse Tree 0+0 (s 0+0)", {"1005@3+1"}}}},
    {"ProductionOfANode",
     R"(s = key "=" numeric @production('^s.key', all) @nocase "id"; key = identifier;)",
     {{"ID = 1", "Parse Tree 0+6 (s 0+6 (key 0+2 (identifier 0+2 'ID'), \"=\" 3+1, numeric 5+1 '1'))"},
      {"idx = 1", "Parse Tree 0+0 (s 0+0)", {"1005@7+1"}}}},
    // A warning 1700 with its description where the mark matches, empty or not.
    {"ErrorMarkMatchingNothing",
     R"(s = "a" (";" | @error("missing ';'") @null) "b";)",
     {{"a ; b", "Parse Tree 0+5 (s 0+5 (\"a\" 0+1, \";\" 2+1, \"b\" 4+1))"},
      {"a b", "Parse Tree 0+3 (s 0+3 (\"a\" 0+1, \"b\" 2+1))", {"1700@1+0 'missing ';''"}}}},
    {"ErrorMarkOnWhatMatches",
     R"(s = (@error("old keyword") "var" | @error "const" | "let") identifier;)",
     {{"let x", "Parse Tree 0+5 (s 0+5 (\"let\" 0+3, identifier 4+1 'x'))"},
      {"var x", "Parse Tree 0+5 (s 0+5 (\"var\" 0+3, identifier 4+1 'x'))", {"1700@0+3 'old keyword'"}},
      {"const x", "Parse Tree 0+7 (s 0+7 (\"const\" 0+5, identifier 6+1 'x'))", {"1700@0+5"}}}},
    // After the mark, a failing item resynchronises at the next item that matches: the
    // terms skipped to are reported (1703 nothing skipped, 1702 the failed item's place
    // taken by other text, 1701 text skipped to a later term), a missing end is reported
    // with what matched kept, and an item before the mark fails the statement as always.
    {"RecoveryAtSynchronisationTerms",
     R"(s = stmt+; stmt = ^"let" @recover identifier "=" numeric ^";";)",
     {{"let a = 1; let b = 2;",
       "Parse Tree 0+21 (s 0+21 ({stmt} 0+21 (stmt 0+10 (\"let\" 0+3, identifier 4+1 'a', \"=\" 6+1, numeric 8+1 '1', "
       "\";\" 9+1), stmt 11+10 (\"let\" 11+3, identifier 15+1 'b', \"=\" 17+1, numeric 19+1 '2', \";\" 20+1))))"},
      {"let a = ; let b = 2;",
       "Parse Tree 0+20 (s 0+20 ({stmt} 0+20 (stmt 0+9 (\"let\" 0+3, identifier 4+1 'a', \"=\" 6+1, \";\" 8+1), stmt "
       "10+10 (\"let\" 10+3, identifier 14+1 'b', \"=\" 16+1, numeric 18+1 '2', \";\" 19+1))))",
       {"1703@8+1"}},
      {"let a = 1 2; let b = 2;",
       "Parse Tree 0+23 (s 0+23 ({stmt} 0+23 (stmt 0+12 (\"let\" 0+3, identifier 4+1 'a', \"=\" 6+1, numeric 8+1 '1', "
       "\";\" 11+1), stmt 13+10 (\"let\" 13+3, identifier 17+1 'b', \"=\" 19+1, numeric 21+1 '2', \";\" 22+1))))",
       {"1702@10+1"}},
      {"let a = x; let b = 2;",
       "Parse Tree 0+21 (s 0+21 ({stmt} 0+21 (stmt 0+10 (\"let\" 0+3, identifier 4+1 'a', \"=\" 6+1, \";\" 9+1), stmt "
       "11+10 (\"let\" 11+3, identifier 15+1 'b', \"=\" 17+1, numeric 19+1 '2', \";\" 20+1))))",
       {"1701@8+1"}},
      {"let a = 1",
       "Parse Tree 0+9 (s 0+9 ({stmt} 0+9 (stmt 0+9 (\"let\" 0+3, identifier 4+1 'a', \"=\" 6+1, numeric 8+1 '1'))))",
       {"1703@9+1"}},
      {"lat a = 1;", "Parse Tree 0+0 (s 0+0)", {"1005@0+1"}}}},
    // The rule recovery enters, written out.
    {"ResynchronisingRule",
     R"(<SYNCHRONIZING> = @resync; s = stmt+; stmt = ^"let" @recover identifier "=" numeric ^";";)",
     {{"let a = x; let b = 2;",
       "Parse Tree 0+21 (s 0+21 ({stmt} 0+21 (stmt 0+10 (\"let\" 0+3, identifier 4+1 'a', \"=\" 6+1, \";\" 9+1), stmt "
       "11+10 (\"let\" 11+3, identifier 15+1 'b', \"=\" 17+1, numeric 19+1 '2', \";\" 20+1))))",
       {"1701@8+1"}}}},
    // With expected-term warnings, a missing item is reported and passed over.
    {"ExpectedTermsReportedMissing",
     R"(s = @expect ("let" @recover identifier "=" numeric ";");)",
     {{"let a = 1;",
       "Parse Tree 0+10 (s 0+10 (\"let\" 0+3, identifier 4+1 'a', \"=\" 6+1, numeric 8+1 '1', \";\" 9+1))"},
      {"let a 1;",
       "Parse Tree 0+8 (s 0+8 (\"let\" 0+3, identifier 4+1 'a', numeric 6+1 '1', \";\" 7+1))",
       {"1703@6+1"}},
      {"let a = 1",
       "Parse Tree 0+9 (s 0+9 (\"let\" 0+3, identifier 4+1 'a', \"=\" 6+1, numeric 8+1 '1'))",
       {"1703@9+1"}}}},
    // A term list tries the first terms of what follows: x (of x y) and z.
    {"TermListOfWhatComesNext",
     R"(<TERMLIST> = @termlist; s = "a" next tail; next = @symbol('"LX_NEXT_TERM"'); tail = "x" "y" | "z";)",
     {{"a x x y", "Parse Tree 0+7 (s 0+7 (\"a\" 0+1, next 2+1 (\"x\" 2+1), tail 4+3 (\"x\" 4+1, \"y\" 6+1)))"},
      {"a z z", "Parse Tree 0+5 (s 0+5 (\"a\" 0+1, next 2+1 (\"z\" 2+1), tail 4+1 (\"z\" 4+1)))"},
      {"a y x y", "Parse Tree 0+0 (s 0+0)", {"1005@2+1"}}}},
};

// Names the checked cases Notation/CheckedParse.GivesTheExpectedTreesAndReports/<name>.
INSTANTIATE_TEST_SUITE_P(Notation, CheckedParse, testing::ValuesIn(kCheckedConstructs),
                         [](const testing::TestParamInfo<CheckedConstruct>& info) { return info.param.name; });

// Names in nested grammars: a rule of another grammar seen through a 'use' path makes a
// node like a rule of one's own; a dotted reference makes none (its production's nodes
// hang under the node above); the start symbol is a path, and a host may start at any
// rule by its dotted name.
TEST(ParsedGrammar, NamesResolveThroughUsePathsAndDottedReferences)
{
    // Compiled without the wrapper that the table tests use: the source declares nested grammars
    // lib and main inside lang, and the start symbol main.sum is given as a path.
    LoadedGrammar g(Compiled(R"(
        grammar lang {
            start main.sum;
            grammar lib {
                digit  = "0".."9";
                number = @terminal @spaces("") digit+;
            }
            grammar main {
                use lib;
                sum  = number ("+" number)*;
                pair = lib.number "," lang.lib.digit;
            }
        })"));
    // start is passed to Parse as the rule to begin at; nullptr uses the grammar's declared start
    // symbol.
    struct Case {
        const char* start;
        std::string text;
        std::string shape;
    };
    // In the first case number is reached through "use lib" and gets its own node. In main.pair,
    // lib.number is a dotted reference and adds none, and since number is a terminal its digits
    // vanish too. That leaves only "," and the range under pair: 12,3 gives pair 0+4 with "," 2+1
    // and '3' 3+1.
    const Case cases[] = {
        {nullptr, "1 + 23",
         "Parse Tree 0+6 (sum 0+6 (number 0+1 '1', {<conjunction>} 2+4 (\"+\" 2+1, number 4+2 '23')))"},
        // lib.number leaves no node, and being a terminal keeps none of what is inside.
        {"main.pair", "12,3", "Parse Tree 0+4 (pair 0+4 (\",\" 2+1, <char-range> 3+1 '3'))"},
        {"lib.digit", "7", "Parse Tree 0+1 (digit 0+1 (<char-range> 0+1 '7'))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The dotted start names show that a host can begin at any rule, even one that the
        // declared start path never reaches.
        const auto tree = g.Parse(c.text, c.start, kParseInputMustEnd);
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(Shape(*tree), c.shape);
        // Each case must parse with no error posted at all.
        EXPECT_EQ(g.Errors(), std::vector<long>{});
    }
}

// An external rule is matched by the handler the host registers for it; without one the
// parse ends with 1003.
class DigitsHandler : public LXExternalSymbolHandler {
public:
    // Reads characters from the stream while they are decimal digits, up to maxLen of them, and
    // returns how many were read, or -1 when the first character is not a digit. For "(123)" it
    // reads 1, 2, 3, stops at ')' and returns 3, which becomes digits 1+3. For "(x)" it stops at
    // 'x' with n = 0 and returns -1, and the parse then posts 1005. The parameters it does not
    // need are left unnamed.
    long MatchSymbol(long, LXInputStream* stream, long maxLen, int, const char*, LXParser*) override
    {
        long n = 0;
        while (n < maxLen) {
            const int c = stream->GetChar();
            if (c < '0' || c > '9') {
                break;
            }
            ++n;
        }
        return n > 0 ? n : -1;
    }
};

// The same grammar is parsed before, while and after the handler is registered. Without a handler
// the external rule digits gives 1003. With it, the digits match, and a non-digit is refused like
// any other failed rule.
TEST(ParsedGrammar, ExternalRulesAreMatchedByTheHostsHandler)
{
    LoadedGrammar g(Compiled(R"lxg(grammar g { start s; s = "(" digits ")"; digits = @external; })lxg"));
    // Only the posted codes are checked here; the tree of this failed parse is not looked at.
    g.Parse("(123)", nullptr, kParseInputMustEnd);
    EXPECT_EQ(g.Errors(), std::vector<long>{1003});

    DigitsHandler handler;
    // A nonzero result means the grammar accepted the handler for the rule named digits.
    ASSERT_NE(g.Grammar()->RegisterExternalSymbol("digits", &handler), 0);
    const auto tree = g.Parse("(123)", nullptr, kParseInputMustEnd);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(Shape(*tree), "Parse Tree 0+5 (s 0+5 (\"(\" 0+1, digits 1+3 '123', \")\" 4+1))");
    EXPECT_EQ(g.Errors(), std::vector<long>{});
    g.Parse("(x)", nullptr, kParseInputMustEnd);
    EXPECT_EQ(g.Errors(), std::vector<long>{1005});
    // The handler is a local, so it is unregistered before it leaves scope at the end of the test.
    g.Grammar()->UnregisterExternalSymbol(&handler);
}

}  // namespace
