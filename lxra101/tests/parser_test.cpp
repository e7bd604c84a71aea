// The parser engine on grammars built with the grammar builder: sequences with and
// without spaces, backtracking, repeats, the end of the input, grammars that loop,
// listeners and external symbols, and JSON documents valid and not.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder/grammar_builder.h"
#include "grammars/sample_grammars.h"
#include "image/byte_code.h"
#include "lxra101/lexora_api.h"
#include "lxra101/listeners.h"
#include "lxra101/lx_parser.h"
#include "parser/parse_engine.h"
#include "support/parse_fixture.h"
#include "support/posted_errors.h"

namespace {

using lxra::testing::LoadedGrammar;
using lxra::testing::ParserHolder;
using lxra::testing::Shape;

struct EdgeCase {
    const char* start;
    std::string input;
    unsigned long flags;
    std::string shape;
    std::vector<long> errors;
};

TEST(Parser, EdgeCasesMatchWhatTheirGrammarsSay)
{
    const EdgeCase cases[] = {
        {"pair", "a b", 0, "Parse Tree 0+3 (pair 0+3 (\"a\" 0+1, \"b\" 2+1))", {}},
        // a is refused: a letter follows it while space characters are in force.
        {"pair", "ab", 0, "Parse Tree 0+0 (pair 0+0)", {1010}},
        {"tight.pair", "ab", 0, "Parse Tree 0+2 (pair 0+2 (\"a\" 0+1, \"b\" 1+1))", {}},
        {"tight.pair", "a b", 0, "Parse Tree 0+0 (pair 0+0)", {1005}},
        // x matches, y fails at 1; the alternative x+ is taken up again and y matches at 2.
        {"choice", "x+y", 0, "Parse Tree 0+3 (choice 0+3 (\"x+\" 0+2, \"y\" 2+1))", {}},
        {"choice", "x y", 0, "Parse Tree 0+3 (choice 0+3 (\"x\" 0+1, \"y\" 2+1))", {}},
        // The input goes on after the start symbol: backtracking takes it up again until it
        // fails, and the error still says the end of the input was expected.
        {"choice", "x y z", 1, "Parse Tree 0+0 (choice 0+0)", {1006}},
        {"strictChoice", "x+y", 0, "Parse Tree 0+0 (strictChoice 0+0)", {1005}},
        {"strictChoice", "x y", 0, "Parse Tree 0+3 (strictChoice 0+3 (\"x\" 0+1, \"y\" 2+1))", {}},
        // The trailing separator is not part of the repeat.
        {"list", "x,x,", 0, "Parse Tree 0+3 (list 0+3 ({\"x\"} 0+3 (\"x\" 0+1, \"x\" 2+1)))", {}},
        {"list", "x , x", 0, "Parse Tree 0+5 (list 0+5 ({\"x\"} 0+5 (\"x\" 0+1, \"x\" 4+1)))", {}},
        {"list", "x,x,", 1, "Parse Tree 0+0 (list 0+3 ({\"x\"} 0+3 (\"x\" 0+1, \"x\" 2+1)))", {1006}},
        {"list", "", 0, "Parse Tree 0+0 (list 0+0)", {1005}},
        {"atEnd", "", 0, "Parse Tree 0+0 (atEnd 0+0)", {}},
        {"atEnd", "  ", 0, "Parse Tree 0+2 (atEnd 2+0)", {}},
        {"atEnd", "z", 0, "Parse Tree 0+0 (atEnd 0+0)", {1005}},
        // A repeat of an empty match ends, also when backtracking takes it up again. Its
        // node stays while an alternative inside may yet make it match text.
        {"emptyRepeat", "y", 0, "Parse Tree 0+1 (emptyRepeat 0+1 ({<disjunction>} 0+0, \"y\" 0+1))", {}},
        {"emptyRepeat",
         "x x y",
         0,
         "Parse Tree 0+5 (emptyRepeat 0+5 ({<disjunction>} 0+3 (\"x\" 0+1, \"x\" 2+1), \"y\" 4+1))",
         {}},
        {"emptyRepeat", "z", 0, "Parse Tree 0+0 (emptyRepeat 0+0)", {1005}},
        {"emptyRepeat", "x z", 0, "Parse Tree 0+0 (emptyRepeat 0+0)", {1005}},
        // Nesting without end stops when the frames cannot grow (the tree of the aborted
        // parse is as deep as the frames were: its shape is not compared).
        {"leftRecursion", "n+", 0, "", {1004}},
    };
    LoadedGrammar g(lxra::grammars::BuildEdgeCases);
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " on '" + c.input + "'");
        const auto tree = g.Parse(c.input, c.start, c.flags);
        ASSERT_NE(tree, nullptr);
        if (!c.shape.empty()) {
            EXPECT_EQ(Shape(*tree), c.shape);
        }
        EXPECT_EQ(g.Errors(), c.errors);
    }
}

TEST(Parser, StepsReportTheRootsResultAndKeepItAfterTheEnd)
{
    LoadedGrammar g(lxra::grammars::BuildEdgeCases);
    const std::string input = "x+y";
    LXInputStream* stream = g.Api().OpenBufferStream(input.c_str(), 0);
    ParserHolder parser(ParserImp::CreateNew(&g.Api()));
    ASSERT_EQ(parser->StartParse(g.Grammar(), "choice", stream, 0), -2);
    long status = 0;
    lxra::testing::StepToEnd(*parser, status);
    EXPECT_EQ(status, 3);
    EXPECT_EQ(parser->Step(), 3) << "the final status stays";
    delete parser->EndParse();
    g.Api().CloseStream(stream);
}

// A small grammar of the instructions the sample grammars leave out; every case is
// one start symbol.
void BuildInstructionCases(lxra::GrammarBuilder& b)
{
    const long g = b.AddGrammar(0, "cases");
    b.AddSymbol(g, "pair", b.Conjunction({b.Literal("a"), b.Literal("b")}));
    b.AddSymbol(g, "digit", b.CharRange('0', '9'));
    b.AddSymbol(g, "skipToLiteral", b.Conjunction({b.SkipTo(b.Literal(";")), b.Literal(";")}));
    b.AddSymbol(g, "skipToSymbol", b.Conjunction({b.SkipTo(b.SymbolRef("digit")), b.SymbolRef("digit")}));
    b.AddSymbol(g, "skipToWords", b.Conjunction({b.SkipTo(b.StringList({"if", "do"})), b.SymbolRef("alpha")}));
    b.AddSymbol(g, "notQuote", b.Repeat(b.NotChar(b.Literal("\"")), 1));
    b.AddSymbol(g, "notDigit", b.Conjunction({b.NotTerm(b.SymbolRef("digit")), b.SymbolRef("alpha")}));
    b.AddSymbol(g, "caseless", b.SymbolAttrs(lxra::kAttrMatchCaseOff, b.Repeat(b.CharRange('a', 'c'), 1)));
    b.AddSymbol(g, "caselessA", b.SymbolAttrs(lxra::kAttrMatchCaseOff, b.Literal("a")));
    b.AddSymbol(g, "caselessThenB", b.Conjunction({b.SymbolRef("caselessA"), b.Literal("B")}));
    b.AddSymbol(g, "caselessChoice", b.Conjunction({b.SymbolRef("caselessAlternatives"), b.Literal("z")}));
    b.AddSymbol(g, "caselessAlternatives",
                b.SymbolAttrs(lxra::kAttrMatchCaseOff,
                              b.Disjunction({b.Literal("a"), b.Conjunction({b.Literal("a"), b.Literal("b")})})));
    b.AddSymbol(g, "upTo3", b.LengthConstraint(1, 3, b.SymbolRef("alphanumeric")));
    b.AddSymbol(g, "named", b.SymbolFunction(b.NameExpression({"\"pa\"", "\"ir\""})));
    b.AddSymbol(g, "isPair", b.Conjunction({b.IsSymbol(b.NameExpression({"\"pair\""})), b.Literal("q")}));
    b.AddSymbol(g, "isNothing", b.Conjunction({b.IsSymbol(b.NameExpression({"\"nothing\""})), b.Literal("q")}));
    b.AddSymbol(g, "unknownName", b.SymbolFunction(b.NameExpression({"\"nothing\""})));
    b.AddSymbol(g, "undefined", b.Words({26}));
    b.AddSymbol(g, "unknownVariable", b.Variable(99));
    b.AddSymbol(g, "keyword", b.SetToken(b.Conjunction({b.Literal("if"), b.SymbolRef("alpha")}), b.SymbolRef("alpha")));
    b.AddSymbol(g, "unresolved", b.SymbolRef("nowhere"));
    b.AddSymbol(g, "declared", 0);
    b.AddSymbol(g, "usesDeclared", b.SymbolRef("declared"));
    b.AddSymbol(g, "condition", b.Constraint(b.Compare("#value", "", 1)));
    b.AddSymbol(g, "wrapped", b.SymbolRef("inner"));
    b.AddSymbol(g, "inner", b.SymbolRef("innermost"));
    b.AddSymbol(g, "innermost", b.Literal("x"));
    b.AddSymbol(g, "collapsed",
                b.SymbolAttrs(lxra::kAttrCollapseOn, b.Conjunction({b.SymbolRef("wrapped"), b.SymbolRef("pair")})));
    b.AddSymbol(g, "hidden", b.Conjunction({b.SymbolRef("invisible"), b.Literal("b")}));
    b.AddSymbol(g, "invisible", b.SymbolAttrs(lxra::kAttrHidden, b.SymbolRef("pair")));
    b.AddSymbol(g, "terminal", b.SymbolAttrs(lxra::kAttrTerminal, b.SymbolRef("pair")));
    b.AddSymbol(g, "endOfLine",
                b.SetSpaces(b.Conjunction({b.Literal("a"), b.Variable(lxra::kVariableEndOfLine)}), " "));
    b.AddSymbol(g, "startOfLine",
                b.Conjunction({b.Literal("a"), b.Variable(lxra::kVariableStartOfLine), b.Literal("b")}));
}

TEST(Parser, InstructionsMatchAsTheirOperandsSay)
{
    const EdgeCase cases[] = {
        {"skipToLiteral", "abc;", 0, "Parse Tree 0+4 (skipToLiteral 0+4 (* 0+3 'abc', \";\" 3+1))", {}},
        {"skipToLiteral", "abc", 0, "Parse Tree 0+0 (skipToLiteral 0+0)", {1005}},
        // The target is what follows the skipped text: its nodes are not kept twice.
        {"skipToSymbol",
         "ab7",
         0,
         "Parse Tree 0+3 (skipToSymbol 0+3 (* 0+2 'ab', digit 2+1 (<char-range> 2+1 '7')))",
         {}},
        {"skipToWords", "xx if", 0, "Parse Tree 0+5 (skipToWords 0+5 (* 0+3 'xx ', alpha 3+2 'if'))", {}},
        {"notQuote",
         "ab\"",
         0,
         "Parse Tree 0+2 (notQuote 0+2 ({<not-char>} 0+2 (<not-char> 0+1 'a', <not-char> 1+1 'b')))",
         {}},
        {"notDigit", "x", 0, "Parse Tree 0+1 (notDigit 0+1 (alpha 0+1 'x'))", {}},
        {"notDigit", "7", 0, "Parse Tree 0+0 (notDigit 0+0)", {1005}},
        {"caseless",
         "aBc",
         0,
         "Parse Tree 0+3 (caseless 0+3 ({<char-range>} 0+3 (<char-range> 0+1 'a', <char-range> 1+1 'B', "
         "<char-range> 2+1 'c')))",
         {}},
        // Match case comes back when the symbol that turned it off is left.
        {"caselessThenB",
         "A B",
         0,
         "Parse Tree 0+3 (caselessThenB 0+3 (caselessA 0+1 (\"a\" 0+1 'A'), \"B\" 2+1))",
         {}},
        {"caselessThenB", "A b", 0, "Parse Tree 0+0 (caselessThenB 0+0)", {1005}},
        // Backtracking into an alternative inside a symbol brings back that symbol's settings.
        {"caselessChoice",
         "A B z",
         0,
         "Parse Tree 0+5 (caselessChoice 0+5 (caselessAlternatives 0+3 (\"a\" 0+1 'A', \"b\" 2+1 'B'), \"z\" 4+1))",
         {}},
        // A literal takes the token symbol's length: "if" is not the start of the word "iffy".
        // The token symbol's own nodes are no part of the literal.
        {"keyword", "if x", 0, "Parse Tree 0+4 (keyword 0+4 (\"if\" 0+2, alpha 3+1 'x'))", {}},
        {"keyword", "iffy", 0, "Parse Tree 0+0 (keyword 0+0)", {1005}},
        {"upTo3", "abcd", 0, "Parse Tree 0+3 (upTo3 0+3 (alphanumeric 0+3 'abc'))", {}},
        {"named", "a b", 0, "Parse Tree 0+3 (named 0+3 (<#SYMBOL> 0+3 (\"a\" 0+1, \"b\" 2+1)))", {}},
        {"isPair", "q", 0, "Parse Tree 0+1 (isPair 0+1 (\"q\" 0+1))", {}},
        {"isNothing", "q", 0, "Parse Tree 0+0 (isNothing 0+0)", {1005}},
        {"collapsed", "x a b", 0, "Parse Tree 0+5 (collapsed 0+5 (\"x\" 0+1, pair 2+3 (\"a\" 2+1, \"b\" 4+1)))", {}},
        // A hidden symbol leaves no node; what it matched hangs under the node above.
        {"hidden", "a b b", 0, "Parse Tree 0+5 (hidden 0+5 (pair 0+3 (\"a\" 0+1, \"b\" 2+1), \"b\" 4+1))", {}},
        {"terminal", "a b", 0, "Parse Tree 0+3 (terminal 0+3 'a b')", {}},
        {"endOfLine", "a\r\n", 0, "Parse Tree 0+3 (endOfLine 0+1 (\"a\" 0+1))", {}},
        {"endOfLine", "a b", 0, "Parse Tree 0+0 (endOfLine 0+0)", {1005}},
        {"startOfLine", "a\r\nb", 0, "Parse Tree 0+4 (startOfLine 0+4 (\"a\" 0+1, \"b\" 3+1))", {}},
        {"startOfLine", "a b", 0, "Parse Tree 0+0 (startOfLine 0+0)", {1005}},
        // Fatal conditions end the parse at once.
        {"unknownName", "x", 0, "", {1009}},
        {"undefined", "x", 0, "", {1001}},
        {"unknownVariable", "x", 0, "", {1001}},
        {"unresolved", "x", 0, "", {1002}},
        {"usesDeclared", "x", 0, "", {1002}},
        {"condition", "x", 0, "", {1001}},
        {"nothing", "x", 0, "(no tree)", {1008}},
    };
    LoadedGrammar g(BuildInstructionCases);
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " on '" + c.input + "'");
        const auto tree = g.Parse(c.input, c.start, c.flags);
        if (c.shape == "(no tree)") {
            EXPECT_EQ(tree, nullptr);
        } else if (!c.shape.empty()) {
            ASSERT_NE(tree, nullptr);
            EXPECT_EQ(Shape(*tree), c.shape);
        }
        EXPECT_EQ(g.Errors(), c.errors);
    }
}

TEST(Parser, ErrorsTellWhereTheParseStoppedAndWhatWasExpected)
{
    LoadedGrammar g(BuildInstructionCases);
    g.Parse("x", "unresolved");
    LXError* error = g.Api().GetLastError();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->GetIntDetail("Severity"), 1);
    EXPECT_EQ(lxra::testing::StrDetail(error, "Expecting"), "nowhere") << "the name that did not resolve";

    g.Parse("x", "usesDeclared");
    EXPECT_EQ(lxra::testing::StrDetail(g.Api().GetLastError(), "Expecting"), "declared");

    g.Parse("q", "isNothing");
    error = g.Api().GetLastError();
    EXPECT_EQ(error->GetIntDetail("Severity"), 2);
    EXPECT_EQ(error->GetIntDetail("StartPos"), 0);
    EXPECT_EQ(error->GetIntDetail("NumChars"), 1);
    EXPECT_GT(error->GetIntDetail("StepNumber"), 0);
}

TEST(Parser, ReferencesBeyondTheCacheAreResolvedWhenEntered)
{
    // More symbol references than the cache holds: those left out resolve all the same.
    LoadedGrammar g([](lxra::GrammarBuilder& b) {
        const long g = b.AddGrammar(0, "g");
        std::vector<lxra::Instruction> alternatives;
        for (int i = 0; i < 5000; ++i) {
            alternatives.push_back(b.SymbolRef(i < 4999 ? "never" : "x"));
        }
        b.SetStartSymbol(b.AddSymbol(g, "start", b.Disjunction(alternatives)));
        b.AddSymbol(g, "never", b.Literal("never"));
        b.AddSymbol(g, "x", b.Literal("x"));
    });
    const auto tree = g.Parse("x", nullptr, 1);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(Shape(*tree), "Parse Tree 0+1 (start 0+1 (x 0+1 (\"x\" 0+1)))");
    EXPECT_EQ(g.Errors(), std::vector<long>{});
}

TEST(Parser, TheNodeOfAFramesContextIsTheLastChildOfTheNearestNodeAbove)
{
    LoadedGrammar g(lxra::grammars::BuildEdgeCases);
    const std::string input = "a b";
    LXInputStream* stream = g.Api().OpenBufferStream(input.c_str(), 0);
    ParserHolder parser(ParserImp::CreateNew(&g.Api()));
    ASSERT_EQ(parser->StartParse(g.Grammar(), "pair", stream, 0), -2);
    lxra::ParseEngine& engine = parser->Engine();
    // Step until the sequence is current again after its first item matched.
    while (parser->Step() == -2) {
        const lxra::Frame& current = engine.FrameAt(engine.CurrentFrame());
        if (current.op == static_cast<int32_t>(lxra::Op::Conjunction) && engine.Store()->Count() == 4) {
            break;
        }
    }
    ASSERT_GE(engine.CurrentFrame(), 0);
    // The pair's node (2) has the node of "a" (3) as its last child.
    EXPECT_EQ(parser->GetNodeFromContext(engine.CurrentFrame()), 3);
    EXPECT_EQ(parser->GetNodeFromContext(-1), 0);
    EXPECT_EQ(parser->GetNodeFromContext(engine.FrameCount()), 0);
    delete parser->EndParse();
    g.Api().CloseStream(stream);
}

}  // namespace
