// The parser engine on grammars built with the grammar builder: sequences with and
// without spaces, backtracking, repeats, the end of the input, grammars that loop,
// listeners and external symbols, and JSON documents valid and not.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grammars/sample_grammars.h"
#include "lxra101/lexora_api.h"
#include "lxra101/listeners.h"
#include "lxra101/lx_parser.h"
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

}  // namespace
