// The library's grammars, as the build compiled them, parsing: small texts of each
// language against their trees and the errors of texts that are not of the language,
// then the samples that come with each grammar against what they hold.
//
// The statement language's recovery (reporting a faulty statement and resuming after
// it, broken.stm) is tested through lxra parse in lxra_tool_tests; what is tested here
// parses without it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grammars/sample_grammars.h"
#include "grammars/tests/library_fixture.h"
#include "support/parse_fixture.h"

namespace {

using lxra::testing::Children;
using lxra::testing::LibraryImage;
using lxra::testing::LibrarySample;
using lxra::testing::LoadedGrammar;
using lxra::testing::Outline;
using lxra::testing::Shape;
using lxra::testing::StartNode;

struct LibraryCase {
    const char* grammar;
    const char* name;
    std::string text;
    std::string shape;  // as lxra::testing::Shape prints the tree
    std::vector<long> errors = {};
    long errorPosition = -1;  // StartPos of the error, when there is one
};

void PrintTo(const LibraryCase& c, std::ostream* out)
{
    *out << c.grammar << ": " << c.text;
}

class LibraryGrammarParse : public testing::TestWithParam<LibraryCase> {};

TEST_P(LibraryGrammarParse, GivesTheExpectedTree)
{
    const LibraryCase& c = GetParam();
    LoadedGrammar g(LibraryImage(c.grammar));
    const auto tree = g.Parse(c.text, nullptr, kParseInputMustEnd);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(Shape(*tree), c.shape);
    EXPECT_EQ(g.Errors(), c.errors);
    if (!c.errors.empty()) {
        EXPECT_EQ(g.Api().GetLastError()->GetIntDetail("StartPos"), c.errorPosition);
    }
}

const LibraryCase kCases[] = {
    // JSON: strict JSON texts.
    {"json", "Document", R"({"a": [1, -2.5e3, "x\u00e9\n"], "b": {}})",
     "Parse Tree 0+40 (document 0+40 (object 0+40 (member 1+29 (string 1+3 '\"a\"', array 6+24 (number 7+1 '1', number "
     "10+6 '-2.5e3', string 18+11 '\"x\\u00e9\\n\"')), member 32+7 (string 32+3 '\"b\"', object 37+2 '{}'))))"},
    {"json", "Scalars", "[1e5, 0.5, -0, true, false, null]",
     "Parse Tree 0+33 (document 0+33 (array 0+33 (number 1+3 '1e5', number 6+3 '0.5', number 11+2 '-0', constant 15+4 "
     "'true', constant 21+5 'false', constant 28+4 'null')))"},
    {"json", "TrailingComma", "[1, 2,]", "Parse Tree 0+0 (document 0+0)", {1005}, 6},
    {"json", "UnknownEscape", R"("\x")", "Parse Tree 0+0 (document 0+0)", {1005}, 2},
    {"json", "LeadingZero", "01", "Parse Tree 0+0 (document 0+1 (number 0+1 '0'))", {1006}, 1},
    {"json", "TabInAString", "\"a\tb\"", "Parse Tree 0+0 (document 0+0)", {1005}, 2},
    {"json", "SpaceInANumber", "- 1", "Parse Tree 0+0 (document 0+0)", {1005}, 1},
    {"json", "UnterminatedString", "\"abc", "Parse Tree 0+0 (document 0+0)", {1005}, 4},
    // Arithmetic: precedence, associativity, signs, powers and calls.
    {"arithmetic", "Number", "2", "Parse Tree 0+1 (expression 0+1 (number 0+1 '2'))"},
    {"arithmetic", "ProductBindsTighter", "1 + 2 * 3",
     "Parse Tree 0+9 (expression 0+9 (number 0+1 '1', addop 2+1 '+', term 4+5 (number 4+1 '2', mulop 6+1 '*', number "
     "8+1 '3')))"},
    {"arithmetic", "SameLevelInOrder", "a % b * c",
     "Parse Tree 0+9 (expression 0+9 (term 0+9 (variable 0+1 'a', mulop 2+1 '%', variable 4+1 'b', mulop 6+1 '*', "
     "variable 8+1 'c')))"},
    {"arithmetic", "Signs", "+x - -y",
     "Parse Tree 0+7 (expression 0+7 (factor 0+2 (sign 0+1 '+', variable 1+1 'x'), addop 3+1 '-', factor 5+2 (sign 5+1 "
     "'-', variable 6+1 'y')))"},
    {"arithmetic", "PowerIsRightAssociative", "2^3^2",
     "Parse Tree 0+5 (expression 0+5 (power 0+5 (number 0+1 '2', powop 1+1 '^', power 2+3 (number 2+1 '3', powop 3+1 "
     "'^', number 4+1 '2'))))"},
    {"arithmetic", "SignAppliesToThePower", "-2^2",
     "Parse Tree 0+4 (expression 0+4 (factor 0+4 (sign 0+1 '-', power 1+3 (number 1+1 '2', powop 2+1 '^', number 3+1 "
     "'2'))))"},
    {"arithmetic", "Parentheses", "(1 + 2) * 3",
     "Parse Tree 0+11 (expression 0+11 (term 0+11 (expression 1+5 (number 1+1 '1', addop 3+1 '+', number 5+1 '2'), "
     "mulop 8+1 '*', number 10+1 '3')))"},
    {"arithmetic", "Calls", "f() + g(x, h(1))",
     "Parse Tree 0+16 (expression 0+16 (call 0+3 (function 0+1 'f'), addop 4+1 '+', call 6+10 (function 6+1 'g', "
     "variable 8+1 'x', call 11+4 (function 11+1 'h', number 13+1 '1'))))"},
    {"arithmetic", "MissingOperand", "1 +", "Parse Tree 0+0 (expression 0+0)", {1006}, 3},
    {"arithmetic", "EmptyArgument", "f(1,)", "Parse Tree 0+0 (expression 0+0)", {1006}, 4},
    // CSV: line ends of three kinds, empty fields, quotes.
    {"csv", "EmptyFieldsAndLineEnds", "a,,b\r\nc\rd,\n",
     "Parse Tree 0+11 (file 0+11 (record 0+4 (plain 0+1 'a', \",\" 1+1, \",\" 2+1, plain 3+1 'b'), record 6+1 (plain "
     "6+1 'c'), record 8+2 (plain 8+1 'd', \",\" 9+1)))"},
    {"csv", "QuotedFields", "\"x, y\",\"say \"\"hi\"\"\"\n\"two\nlines\"",
     "Parse Tree 0+31 (file 0+31 (record 0+19 (quoted 0+6 '\"x, y\"', \",\" 6+1, quoted 7+12 '\"say \"\"hi\"\"\"'), "
     "record 20+11 (quoted 20+11 '\"two\nlines\"')))"},
    {"csv", "UnterminatedQuote", "\"open", "Parse Tree 0+0 (file 0+0)", {1006}, 5},
    {"csv", "QuoteInsideAPlainField", "a\"b", "Parse Tree 0+0 (file 0+1 (record 0+1 (plain 0+1 'a')))", {1006}, 1},
    // INI: blanks around names, keys and values; empty values; comments after values.
    {"ini", "BlanksAroundAndInside", "[ a b ]\r\n  key with blanks = value with blanks  ; c\nk=\n",
     "Parse Tree 0+55 (file 0+55 (line 0+7 (section 0+7 (name 2+3 'a b')), line 11+40 (pair 11+35 (key 11+15 'key with "
     "blanks', value 29+17 'value with blanks'), comment 48+3 '; c'), line 52+2 (pair 52+2 (key 52+1 'k'))))"},
    {"ini", "CommentsAndBlankLines", "# one\n\n; two\n[s]\n",
     "Parse Tree 0+17 (file 0+17 (line 0+5 (comment 0+5 '# one'), line 7+5 (comment 7+5 '; two'), line 13+3 (section "
     "13+3 (name 14+1 's'))))"},
    {"ini", "LineWithoutEquals", "x\n", "Parse Tree 0+0 (file 0+0)", {1006}, 1},
    {"ini", "PairWithoutKey", "=v\n", "Parse Tree 0+0 (file 0+0)", {1006}, 0},
    // Statements that parse without recovery.
    {"statements", "Declaration", "let s = \"x\" + (1 - 2) * 3;",
     "Parse Tree 0+26 (program 0+26 (declaration 0+26 (\"let\" 0+3, identifier 4+1 's', \"=\" 6+1, sum 8+17 "
     "(quotedstring 8+3 '\"x\"', addop 12+1 '+', product 14+11 (primary 14+7 (\"(\" 14+1, sum 15+5 (number 15+1 '1', "
     "addop 17+1 '-', number 19+1 '2'), \")\" 20+1), mulop 22+1 '*', number 24+1 '3')), \";\" 25+1)))"},
    {"statements", "ElseBelongsToTheNearestIf", "if (a) if (b) print 1; else print 2;",
     "Parse Tree 0+36 (program 0+36 (conditional 0+36 (\"if\" 0+2, \"(\" 3+1, identifier 4+1 'a', \")\" 5+1, "
     "conditional 7+29 (\"if\" 7+2, \"(\" 10+1, identifier 11+1 'b', \")\" 12+1, print 14+8 (\"print\" 14+5, number "
     "20+1 '1', \";\" 21+1), \"else\" 23+4, print 28+8 (\"print\" 28+5, number 34+1 '2', \";\" 35+1)))))"},
    {"statements", "LoopWithAnEmptyBlock", "while (i < 3) { }",
     "Parse Tree 0+17 (program 0+17 (loop 0+17 (\"while\" 0+5, \"(\" 6+1, expression 7+5 (identifier 7+1 'i', "
     "comparison 9+1 '<', number 11+1 '3'), \")\" 12+1, block 14+3 (\"{\" 14+1, \"}\" 16+1))))"},
    {"statements", "Comparison", "x = !a == -b;",
     "Parse Tree 0+13 (program 0+13 (assignment 0+13 (identifier 0+1 'x', \"=\" 2+1, expression 4+8 (unary 4+2 "
     "(unaryop 4+1 '!', identifier 5+1 'a'), comparison 7+2 '==', unary 10+2 (unaryop 10+1 '-', identifier 11+1 'b')), "
     "\";\" 12+1)))"},
};

INSTANTIATE_TEST_SUITE_P(Library, LibraryGrammarParse, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LibraryCase>& info) {
                             return std::string(info.param.grammar) + "_" + info.param.name;
                         });

// The steps a whole parse of the text takes, or limit + 1 when it would take more.
long StepsOfAParse(LoadedGrammar& grammar, const std::string& text, long limit)
{
    LexoraAPI& api = grammar.Api();
    api.ClearErrors();
    LXInputStream* stream = api.OpenBufferStream(text.c_str(), static_cast<long>(text.size()));
    ParserImp* parser = ParserImp::CreateNew(&api);
    long steps = 0;
    if (parser->StartParse(grammar.Grammar(), nullptr, stream, kParseInputMustEnd) == -2) {
        while (steps <= limit && parser->Step() == -2) {
            ++steps;
        }
    }
    api.DeleteParseTree(parser->EndParse());
    ParserImp::Delete(parser);
    api.CloseStream(stream);
    return steps;
}

// A text that is wrong only at its end must not make a grammar try every way of splitting
// what came before: four times the text, about four times the steps. While they kept
// alternatives for backtracking, the notation grammar took eight times the steps for each
// further item and the INI grammar twice the steps for each further section.
TEST(LibraryGrammars, FailInStepsThatGrowWithTheTextNotFasterThanIt)
{
    struct Case {
        const char* grammar;
        const char* what;
        std::string start;  // then the unit repeated, then the end that makes the text wrong
        std::string unit;
        std::string end;
    };
    const Case cases[] = {
        {"notation", "a sequence without its ';'", "a = ", "b ", ""},
        {"notation", "a choice without its ';'", "a = b ", "| b ", ""},
        {"notation", "repeats with separators in a grammar not closed", "grammar g { a = \"x\" ", "b* % \",\" c{2,3} ",
         "}"},
        {"ini", "sections, comments and pairs, then a header not closed", "", "[a] ; c\nk = v\n", "["},
        {"json", "nested arrays not closed", "", "[1, ", ""},
        {"arithmetic", "calls not closed", "", "-f(1, ", "1"},
        {"csv", "records, then a quoted field not closed", "", "\"a\",b,\n", "\""},
        {"statements", "conditions without a statement", "", "if (a) ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.grammar) + ": " + c.what);
        LoadedGrammar g(LibraryImage(c.grammar));
        const auto text = [&c](int items) {
            std::string text = c.start;
            for (int k = 0; k < items; ++k) {
                text += c.unit;
            }
            return text + c.end;
        };
        const long few = StepsOfAParse(g, text(4), 100000);
        EXPECT_LE(few, 100000);
        if (few > 100000) {
            continue;
        }
        const long limit = 6 * few;
        EXPECT_LE(StepsOfAParse(g, text(16), limit), limit) << "steps for 4 items: " << few;
        EXPECT_EQ(g.Errors().size(), 1u);
    }
}

// The samples that come with the grammars.

TEST(LibrarySamples, JsonCatalogueHoldsItsMembersAndGivesTheBuildersTree)
{
    const std::string text = LibrarySample("catalogue.json");
    LoadedGrammar library(LibraryImage("json"));
    LoadedGrammar built(lxra::grammars::BuildJson);
    const auto tree = library.Parse(text, nullptr, kParseInputMustEnd);
    const auto reference = built.Parse(text, nullptr, kParseInputMustEnd);
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(library.Errors(), std::vector<long>{});
    EXPECT_EQ(Shape(*tree), Shape(*reference));

    const long object = tree->GetChild(StartNode(*tree), 0);
    EXPECT_EQ(Children(*tree, object), std::vector<std::string>(8, "member"));
    const auto member = [&](long k) { return Children(*tree, tree->GetChild(object, k)); };
    const auto value = [&](long k) { return Children(*tree, tree->GetChild(tree->GetChild(object, k), 1)); };
    EXPECT_EQ(member(2), (std::vector<std::string>{"string=\"ratio\"", "number=-0.25e+2"}));
    EXPECT_EQ(value(3), (std::vector<std::string>{"string=\"json\"", "string=\"csv\"", "string=\"ini\""}));
    EXPECT_EQ(member(4), (std::vector<std::string>{"string=\"empty\"", "object={}"}));
    EXPECT_EQ(member(6),
              (std::vector<std::string>{"string=\"escaped\"", R"(string="tab\there \"quoted\" \\ \u00e9")"}));
    EXPECT_EQ(value(7), (std::vector<std::string>{"constant=true", "constant=false", "constant=null"}));
}

TEST(LibrarySamples, CsvInventoryHoldsItsRecordsFieldByField)
{
    LoadedGrammar g(LibraryImage("csv"));
    const auto tree = g.Parse(LibrarySample("inventory.csv"), nullptr, kParseInputMustEnd);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(g.Errors(), std::vector<long>{});
    const long file = StartNode(*tree);
    ASSERT_EQ(Children(*tree, file), std::vector<std::string>(4, "record"));
    const std::vector<std::vector<std::string>> records = {
        {"plain=name", "\",\"=,", "plain=quantity", "\",\"=,", "plain=note"},
        {"quoted=\"Widget, large\"", "\",\"=,", "plain=3", "\",\"=,", "quoted=\"said \"\"hello\"\"\""},
        // The third field is empty: the comma before it tells it is there.
        {"plain=bolt", "\",\"=,", "plain=12", "\",\"=,"},
        {"quoted=\"two\r\nlines\"", "\",\"=,", "plain=1", "\",\"=,", "plain=plain text"},
    };
    for (size_t k = 0; k < records.size(); ++k) {
        EXPECT_EQ(Children(*tree, tree->GetChild(file, static_cast<long>(k))), records[k]) << "record " << k;
    }
}

TEST(LibrarySamples, IniSettingsHoldSectionsPairsAndComments)
{
    LoadedGrammar g(LibraryImage("ini"));
    const auto tree = g.Parse(LibrarySample("settings.ini"), nullptr, kParseInputMustEnd);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(g.Errors(), std::vector<long>{});
    // Each line that holds something (blank lines leave no node).
    std::vector<std::string> lines;
    const long file = StartNode(*tree);
    for (long k = 0; k < tree->GetNumChildren(file); ++k) {
        lines.push_back(Outline(*tree, tree->GetChild(file, k)));
    }
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "line(comment=; settings of a workstation)",
                         "line(section(name=connection))",
                         "line(pair(key=server, value=db.example.test))",
                         "line(pair(key=port, value=5432))",
                         "line(comment=# blank lines and comments are kept apart)",
                         "line(section(name=paths))",
                         "line(pair(key=data, value=/var/lib/app), comment=; where the data lives)",
                         // An empty value leaves no node.
                         "line(pair(key=empty))",
                     }));
}

TEST(LibrarySamples, ArithmeticSamplesGiveTheirExpressionTrees)
{
    LoadedGrammar g(LibraryImage("arithmetic"));
    const auto sum = g.Parse(LibrarySample("sum.expr"), nullptr, kParseInputMustEnd);
    const auto nested = g.Parse(LibrarySample("nested.expr"), nullptr, kParseInputMustEnd);
    ASSERT_NE(sum, nullptr);
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(g.Errors(), std::vector<long>{});
    EXPECT_EQ(Shape(*sum),
              "Parse Tree 0+10 (expression 0+9 (number 0+1 '1', addop 2+1 '+', term 4+5 (number 4+1 '2', mulop 6+1 "
              "'*', number 8+1 '3')))");
    // -(a + b) ^ 2 / max(x, 3.5e-1, f(y)) % 7
    EXPECT_EQ(Shape(*nested),
              "Parse Tree 0+40 (expression 0+39 (term 0+39 (factor 0+12 (sign 0+1 '-', power 1+11 (expression 2+5 "
              "(variable 2+1 'a', addop 4+1 '+', variable 6+1 'b'), powop 9+1 '^', number 11+1 '2')), mulop 13+1 '/', "
              "call 15+20 (function 15+3 'max', variable 19+1 'x', number 22+6 '3.5e-1', call 30+4 (function 30+1 'f', "
              "variable 32+1 'y')), mulop 36+1 '%', number 38+1 '7')))");
}

TEST(LibrarySamples, StatementProgramHoldsItsStatementsInOrder)
{
    LoadedGrammar g(LibraryImage("statements"));
    const auto tree = g.Parse(LibrarySample("program.stm"), nullptr, kParseInputMustEnd);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(g.Errors(), std::vector<long>{});
    const long program = StartNode(*tree);
    EXPECT_EQ(Children(*tree, program),
              (std::vector<std::string>{"declaration", "declaration", "loop", "conditional"}));
    const long loop = tree->GetChild(program, 2);
    const long block = tree->GetChild(loop, 4);
    EXPECT_EQ(Children(*tree, block), (std::vector<std::string>{"\"{\"={", "assignment", "assignment", "\"}\"=}"}));
    EXPECT_EQ(Shape(*tree, tree->GetChild(block, 1)),
              "assignment 48+22 (identifier 48+5 'total', \"=\" 54+1, sum 56+13 (identifier 56+5 'total', addop 62+1 "
              "'+', product 64+5 (identifier 64+1 'i', mulop 66+1 '*', number 68+1 '2')), \";\" 69+1)");
}

}  // namespace
