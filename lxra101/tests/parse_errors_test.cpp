// Errors of a parse on grammars built with the grammar builder: conditions (constraints,
// comparisons, production checks, error marks), recovery of marked sequences (a missing
// item skipped, resynchronisation on what follows), computed term lists, error nodes and
// their attributes, and errors that go with the part of the tree backtracking gives up.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "builder/grammar_builder.h"
#include "image/byte_code.h"
#include "lxra101/lexora_api.h"
#include "lxra101/lx_parse_tree.h"
#include "lxra101/parser_imp.h"
#include "support/parse_fixture.h"
#include "support/posted_errors.h"

namespace {

using lxra::testing::LoadedGrammar;
using lxra::testing::Shape;

// An error or warning as posted, with the details a parse gives it.
struct Posted {
    long code = 0;
    bool warning = false;
    long severity = 0;
    long startPos = 0;
    long numChars = 0;
    long constraintId = 0;
    std::string description;
    std::string expecting;
    long step = 0;

    bool operator==(const Posted&) const = default;
};

void PrintTo(const Posted& p, std::ostream* out)
{
    *out << (p.warning ? "warning " : "error ") << p.code << " severity " << p.severity << " at " << p.startPos << "+"
         << p.numChars << " id " << p.constraintId << " '" << p.description << "' expecting '" << p.expecting
         << "' step " << p.step;
}

Posted Read(LXError* e, bool warning)
{
    const auto text = [&](const char* name) {
        const char* value = e->GetStrDetail(name);
        return std::string(value != nullptr ? value : "");
    };
    return Posted{e->GetCode(),
                  warning,
                  e->GetIntDetail("Severity"),
                  e->GetIntDetail("StartPos"),
                  e->GetIntDetail("NumChars"),
                  e->GetIntDetail("ConstraintID"),
                  text("Description"),
                  text("Expecting"),
                  e->GetIntDetail("StepNumber")};
}

// Errors oldest first, then warnings oldest first.
std::vector<Posted> AllPosted(LexoraAPI& api)
{
    std::vector<Posted> all;
    for (LXError* e = api.GetLastError(); e != nullptr; e = api.GetPrevError(e)) {
        all.insert(all.begin(), Read(e, false));
    }
    for (LXError* w = api.GetFirstWarning(); w != nullptr; w = api.GetNextWarning(w)) {
        all.push_back(Read(w, true));
    }
    return all;
}

// Code and position of each error and warning, "1007@3+0", errors first.
std::vector<std::string> Brief(LexoraAPI& api)
{
    std::vector<std::string> brief;
    for (const Posted& p : AllPosted(api)) {
        brief.push_back(std::to_string(p.code) + "@" + std::to_string(p.startPos) + "+" + std::to_string(p.numChars));
    }
    return brief;
}

// The conditions: each start symbol parses a word, a comma and a word, then checks.
void BuildConditions(lxra::GrammarBuilder& b)
{
    const long g = b.AddGrammar(0, "conditions");
    const auto twoWords = [&](lxra::Instruction check) {
        return b.Conjunction({b.SymbolRef("alphanumeric"), b.Literal(","), b.SymbolRef("alphanumeric"), check});
    };
    // In error mode a condition that fails fails its sequence (the parse fails, 1005).
    const auto strict = [&](const char* name, std::string_view text1, std::string_view text2, long comparison) {
        b.AddSymbol(g, name, twoWords(b.Constraint(b.Compare(text1, text2, comparison))));
    };
    // From the Compare, the current context's node is the second word; "^.0" is the first.
    strict("sameAsFirst", "^.0", "#", lxra::kCompareEqual);
    strict("differs", "^.0", "#", lxra::kCompareNotEqual);
    strict("isY", "#value", "\"y\"", lxra::kCompareEqual);
    strict("noFifth", "^.5", "NULL", lxra::kCompareEqual);
    strict("firstIsNull", "^.0", "NULL", lxra::kCompareEqual);
    strict("fifthExists", "^.5", "", lxra::kCompareEqual);
    strict("firstExists", "^.0", "", lxra::kCompareEqual);
    strict("lastAmongPath", "#value", "^.0", lxra::kCompareEqual);
    strict("pathFindsAny", "#value", "^.0", 0);
    b.AddSymbol(
        g, "sameWithoutCase",
        b.SymbolAttrs(lxra::kAttrMatchCaseOff, twoWords(b.Constraint(b.Compare("^.0", "#", lxra::kCompareEqual)))));
    // In warning mode (set by a Compare "#warn" with the constraint id) the parse goes on.
    b.AddSymbol(g, "warnIfDifferent",
                twoWords(b.Constraint(
                    b.Conjunction({b.Compare("#warn", "42", 1), b.Compare("^.0", "#", lxra::kCompareEqual)}))));
    b.AddSymbol(g, "alwaysWarn", twoWords(b.Constraint(b.Compare("#WARN", "7", 1))));
    b.AddSymbol(g, "backToError",
                twoWords(b.Constraint(b.Conjunction(
                    {b.Compare("#warn", "8", 1), b.Compare("#error", "", 1), b.Compare("#value", "\"y\"", 1)}))));
    // Production checks: the first word must (1), or must not (2), be all digits.
    const auto digits = [&] { return b.Repeat(b.CharRange('0', '9'), 1); };
    b.AddSymbol(g, "firstAllDigits", twoWords(b.ProductionCheck("^.0", digits(), lxra::kMustConsumeAll)));
    b.AddSymbol(g, "firstNotAllDigits", twoWords(b.ProductionCheck("^.0", digits(), lxra::kMustNotConsumeAll)));
    b.AddSymbol(g, "lastAllDigits", twoWords(b.ProductionCheck("#value", digits(), lxra::kMustConsumeAll)));
    b.AddSymbol(g, "emptyPath", twoWords(b.ProductionCheck("", b.Null(), lxra::kMustConsumeAll)));
    // Error marks: a warning 1700 where the body matches.
    b.AddSymbol(g, "marked",
                b.Conjunction({b.Literal("a"),
                               b.Disjunction({b.Literal("b"), b.ErrorMark(b.Literal("c"), b.Literal("write b"))})}));
    b.AddSymbol(g, "markedEmpty",
                b.Conjunction({b.Literal("a"), b.Disjunction({b.Literal("b"), b.ErrorMark(b.Null())})}));
    // Errors and backtracking: an error recorded in an alternative that is given up goes
    // with it; one before a choice that fails once stays; an empty match keeps its errors.
    b.AddSymbol(g, "abandoned",
                b.Disjunction({b.Conjunction({b.ErrorMark(b.Literal("a"), b.Literal("first")), b.Literal("b")}),
                               b.Conjunction({b.Literal("a"), b.Literal("c")})}));
    b.AddSymbol(g, "keptBeforeChoice",
                b.Conjunction(
                    {b.ErrorMark(b.Literal("a"), b.Literal("kept")), b.Disjunction({b.Literal("b"), b.Literal("c")})}));
    b.AddSymbol(g, "emptyWarning", b.Conjunction({b.Literal("a"), b.SymbolRef("warnHere"), b.Literal("b")}));
    b.AddSymbol(g, "warnHere", b.Constraint(b.Compare("#warn", "9", 1)));
    // A fatal condition: a reference that names no symbol.
    b.AddSymbol(g, "unresolved", b.SymbolRef("nowhere"));
}

TEST(ParseConditions, ConditionsDecideAndWarnAsTheirOperandsSay)
{
    struct Case {
        const char* start;
        std::string input;
        std::vector<std::string> posted;
    };
    // A condition that fails in error mode fails where it stands, after the second word.
    const Case cases[] = {
        {"sameAsFirst", "x,x", {}},
        {"sameAsFirst", "x,y", {"1005@3+1"}},
        {"differs", "x,y", {}},
        {"differs", "x,x", {"1005@3+1"}},
        {"isY", "x,y", {}},
        {"isY", "x,x", {"1005@3+1"}},
        {"noFifth", "x,y", {}},
        {"firstIsNull", "x,y", {"1005@3+1"}},
        {"fifthExists", "x,y", {"1005@3+1"}},
        {"firstExists", "x,y", {}},
        {"lastAmongPath", "x,x", {}},
        {"lastAmongPath", "x,y", {"1005@3+1"}},
        {"pathFindsAny", "x,y", {}},
        {"sameWithoutCase", "ab,AB", {}},
        {"sameAsFirst", "ab,AB", {"1005@5+1"}},
        // Warning 1007 at the end of the last match, length 0, and the parse matched it all.
        {"warnIfDifferent", "x,x", {}},
        {"warnIfDifferent", "x,y", {"1007@3+0"}},
        {"alwaysWarn", "ab,c", {"1007@4+0"}},
        {"backToError", "x,z", {"1005@3+1"}},
        {"backToError", "x,y", {}},
        {"firstAllDigits", "12,ab", {}},
        {"firstAllDigits", "1a,ab", {"1005@5+1"}},
        {"firstNotAllDigits", "1a,ab", {}},
        {"firstNotAllDigits", "12,ab", {"1005@5+1"}},
        {"lastAllDigits", "ab,34", {}},
        {"lastAllDigits", "ab,3c", {"1005@5+1"}},
        // An empty path aborts; the end of the parse records the furthest failure, here
        // none: position 0.
        {"emptyPath", "ab,cd", {"1005@0+1"}},
        {"marked", "a b", {}},
        {"marked", "a c", {"1700@2+1"}},
        {"markedEmpty", "a", {"1700@1+0"}},
        {"abandoned", "a c", {}},
        {"abandoned", "a b", {"1700@0+1"}},
        {"keptBeforeChoice", "a c", {"1700@0+1"}},
        {"emptyWarning", "a b", {"1007@1+0"}},
    };
    LoadedGrammar g(BuildConditions);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " on '" + c.input + "'");
        for (unsigned long flags : {1UL, 5UL}) {
            const auto tree = g.Parse(c.input, c.start, flags);
            EXPECT_EQ(Brief(g.Api()), c.posted) << "flags " << flags;
        }
    }
}

TEST(ParseConditions, WarningsCarryTheirIdsDescriptionsAndWhatWasExpected)
{
    LoadedGrammar g(BuildConditions);
    g.Parse("x,y", "warnIfDifferent", 1);
    std::vector<Posted> posted = AllPosted(g.Api());
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_TRUE(posted[0].warning);
    EXPECT_EQ(posted[0].severity, 3);
    EXPECT_EQ(posted[0].constraintId, 42);
    EXPECT_EQ(posted[0].expecting, "<constraint?>");
    EXPECT_GT(posted[0].step, 0);

    g.Parse("a c", "marked", 1);
    posted = AllPosted(g.Api());
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].description, "write b");
    EXPECT_EQ(posted[0].expecting, "") << "a user-defined error expects nothing";
    EXPECT_EQ(posted[0].severity, 3);

    g.Parse("ab,cd", "emptyPath", 1);
    posted = AllPosted(g.Api());
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_FALSE(posted[0].warning);
    EXPECT_EQ(posted[0].severity, 1) << "an aborted parse";
}

// A small statement language that recovers at ";" (the synchronisation term of each
// statement), with numbers as terminals and identifiers as the predefined token.
void BuildStatements(lxra::GrammarBuilder& b)
{
    const long g = b.AddGrammar(0, "statements");
    const auto semicolon = b.Literal(";");
    const auto recover = [&] { return b.Variable(lxra::kVariableRecoveryMark); };
    b.SetStartSymbol(b.AddSymbol(g, "program", b.Repeat(b.SymbolRef("statement"))));
    b.AddSymbol(g, "statement", b.Disjunction({b.SymbolRef("let"), b.SymbolRef("print")}));
    b.AddSymbol(g, "let",
                b.Conjunction({b.Literal("let"), recover(), b.SymbolRef("identifier"), b.Literal("="),
                               b.SymbolRef("number"), semicolon},
                              b.SyncTable({semicolon})));
    b.AddSymbol(
        g, "print",
        b.Conjunction({b.Literal("print"), recover(), b.SymbolRef("number"), semicolon}, b.SyncTable({semicolon})));
    b.AddSymbol(g, "number", b.SymbolAttrs(lxra::kAttrTerminal, b.SetSpaces(b.Repeat(b.CharRange('0', '9'), 1), "")));
    // A missing item of a sequence with expected-term warnings on is reported and skipped.
    b.AddSymbol(g, "call",
                b.SymbolAttrs(
                    lxra::kAttrExpectedTermWarningsOn,
                    b.Conjunction({b.Literal("f"), recover(), b.Literal("("), b.SymbolRef("number"), b.Literal(")")})));
    // The failed item itself resumes: what came before it was unexpected.
    const auto number = b.SymbolRef("number");
    b.AddSymbol(g, "group", b.Conjunction({recover(), b.Literal("("), number, b.Literal(")")}, b.SyncTable({number})));
    // Without the mark, nothing recovers.
    b.AddSymbol(g, "plain", b.Conjunction({b.Literal("print"), b.SymbolRef("number"), b.Literal(";")}));
}

TEST(ParseRecovery, ThreeMistakesAreReportedWhereTheyAreAndTheRestIsParsed)
{
    const std::string program =
        "let a = 1;\n"
        "let b = ;\n"   // line 2: the number is missing before ';'
        "print 2 3;\n"  // line 3: '3' is unexpected
        "let = 4;\n"    // line 4: the name is missing, '= 4' is skipped
        "print 5;\n";
    LoadedGrammar g(BuildStatements);
    const auto tree = g.Parse(program, nullptr, 1);
    ASSERT_NE(tree, nullptr);
    const std::vector<Posted> posted = AllPosted(g.Api());
    ASSERT_EQ(posted.size(), 3u) << ::testing::PrintToString(posted);
    struct Expected {
        long code;
        long line;
        long column;
        long length;
        const char* expecting;
    };
    const Expected expected[] = {
        {1703, 2, 9, 1, "number"},
        {1702, 3, 9, 1, "\";\""},
        {1701, 4, 5, 3, "identifier"},
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const long pos = posted[i].startPos;
        const std::string before = program.substr(0, static_cast<size_t>(pos));
        const long line = 1 + static_cast<long>(std::count(before.begin(), before.end(), '\n'));
        const long column = pos - static_cast<long>(before.rfind('\n') + 1) + 1;
        EXPECT_EQ(posted[i].code, expected[i].code);
        EXPECT_TRUE(posted[i].warning);
        EXPECT_EQ(line, expected[i].line);
        EXPECT_EQ(column, expected[i].column);
        EXPECT_EQ(posted[i].numChars, expected[i].length);
        EXPECT_EQ(posted[i].expecting, expected[i].expecting);
    }
    // Every statement has its node, the repaired ones with what they matched.
    EXPECT_EQ(Shape(*tree),
              "Parse Tree 0+50 (program 0+49 ({statement} 0+49 ("
              "statement 0+10 (let 0+10 (\"let\" 0+3, identifier 4+1 'a', \"=\" 6+1, number 8+1 '1', \";\" 9+1)), "
              "statement 11+9 (let 11+9 (\"let\" 11+3, identifier 15+1 'b', \"=\" 17+1, \";\" 19+1)), "
              "statement 21+10 (print 21+10 (\"print\" 21+5, number 27+1 '2', \";\" 30+1)), "
              "statement 32+8 (let 32+8 (\"let\" 32+3, \";\" 39+1)), "
              "statement 41+8 (print 41+8 (\"print\" 41+5, number 47+1 '5', \";\" 48+1)))))");
}

TEST(ParseRecovery, MarkedSequencesSkipResynchroniseOrReachTheEnd)
{
    struct Case {
        const char* start;
        std::string input;
        std::vector<std::string> posted;
        long matched;  // the root's length
    };
    const Case cases[] = {
        // Expected-term warnings: the missing item is reported and counts as matched.
        {"call", "f(1)", {}, 4},
        {"call", "f(1", {"1703@3+1"}, 3},
        {"call", "f()", {"1703@2+1"}, 3},
        {"call", "f 1)", {"1703@2+1"}, 4},
        // The failed item resumes after unexpected text.
        {"group", "(x 5)", {"1702@1+2"}, 5},
        // No place to resume: what matched stands, the rest is reported missing.
        {"print", "print 5", {"1703@7+1"}, 7},
        {"plain", "print 5", {"1005@7+1"}, 0},
        // Items before the mark fail as always.
        {"print", "prin 5;", {"1005@0+1"}, 0},
        // Backtracking from the end-of-input check gives up the repaired statement, and its
        // error with it.
        {nullptr, "let b = ;\n@", {"1006@10+1"}, 0},
    };
    LoadedGrammar g(BuildStatements);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start != nullptr ? c.start : "program") + " on '" + c.input + "'");
        const auto tree = g.Parse(c.input, c.start, c.start == nullptr ? 1 : 0);
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(Brief(g.Api()), c.posted);
        EXPECT_EQ(tree->GetValueSize(1), c.matched) << Shape(*tree);
    }
}

// Term lists: a SymbolFunction of a term-list name, in a symbol of its own, tries the
// terms that may come next where that symbol stands.
void BuildTermLists(lxra::GrammarBuilder& b)
{
    const long g = b.AddGrammar(0, "terms");
    b.AddSymbol(0, "<TERMLIST>", b.TermList());
    const auto guess = [&](const char* name, const char* function) {
        b.AddSymbol(g, name, b.SymbolFunction(b.NameExpression({function})));
    };
    guess("nextTerm", "\"LX_NEXT_TERM\"");
    guess("nextSynch", "\"LX_NEXT_SYNCH\"");
    guess("nextLiteral", "\"LX_NEXT_LITERAL\"");
    guess("nextTermLocal", "\"LX_NEXT_TERM_LOCAL\"");
    // The first terms of what follows: x (the sequence x y stops at x) and z.
    b.AddSymbol(g, "firstTerms", b.Conjunction({b.Literal("a"), b.SymbolRef("nextTerm"), b.SymbolRef("tail")}));
    b.AddSymbol(g, "tail", b.Disjunction({b.Conjunction({b.Literal("x"), b.Literal("y")}), b.Literal("z")}));
    // Items that may match nothing are passed over; the sequences further out count too.
    b.AddSymbol(g, "outer", b.Conjunction({b.SymbolRef("inner"), b.Literal("q")}));
    b.AddSymbol(g, "inner", b.Conjunction({b.Literal("a"), b.SymbolRef("nextTerm"), b.Null()}));
    // Only terms of synchronisation tables.
    const auto semicolon = b.Literal(";");
    b.AddSymbol(
        g, "synch",
        b.Conjunction({b.Literal("a"), b.SymbolRef("nextSynch"), semicolon, b.Literal("b")}, b.SyncTable({semicolon})));
    b.AddSymbol(g, "noSynch", b.Conjunction({b.Literal("a"), b.SymbolRef("nextSynch"), b.Literal("b")}));
    b.AddSymbol(g, "literal", b.Conjunction({b.Literal("a"), b.SymbolRef("nextLiteral"), b.Literal("c")}));
    b.AddSymbol(g, "local", b.Conjunction({b.Literal("a"), b.SymbolRef("nextTermLocal"), b.Literal("c")}));
}

TEST(ParseTermLists, TermListsTryWhatMayComeNext)
{
    struct Case {
        const char* start;
        std::string input;
        bool matches;
    };
    const Case cases[] = {
        {"firstTerms", "a x x y", true}, {"firstTerms", "a z z", true}, {"firstTerms", "a y x y", false},
        {"outer", "a q q", true},        {"outer", "a a q", false},     {"synch", "a ; ; b", true},
        {"synch", "a b ; b", false},     {"noSynch", "a b b", false},   {"literal", "a c c", false},
        {"local", "a c c", false},
    };
    LoadedGrammar g(BuildTermLists);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " on '" + c.input + "'");
        const auto tree = g.Parse(c.input, c.start, 1);
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(g.Errors().empty(), c.matches) << ::testing::PrintToString(g.Errors());
        EXPECT_EQ(tree->GetValueSize(1), c.matches ? static_cast<long>(c.input.size()) : 0) << Shape(*tree);
    }
}

// The attribute nodes of an error node, "Name=value" in their order.
std::vector<std::string> Attributes(LXParseTree& tree, long node)
{
    std::vector<std::string> attributes;
    char name[64];
    char value[128];
    for (long k = 0; k < tree.GetNumChildren(node); ++k) {
        const long child = tree.GetChild(node, k);
        if (tree.GetNodeType(child) == -1) {
            attributes.push_back(std::string(tree.GetLabel(child, name, sizeof name)) + "=" +
                                 tree.GetValue(child, value, sizeof value));
        }
    }
    return attributes;
}

// The error nodes of a tree (nodes of an ErrorMark instruction), in node order.
std::vector<long> ErrorNodes(LXParseTree& tree)
{
    std::vector<long> nodes;
    for (long node = 1; node <= tree.GetNumNodes(); ++node) {
        if (tree.GetNodeType(node) == static_cast<long>(lxra::Op::ErrorMark)) {
            nodes.push_back(node);
        }
    }
    return nodes;
}

// The tree in one line as Shape gives it, its error nodes left out.
std::string ShapeWithoutErrors(LXParseTree& tree, long node = 1)
{
    char label[256];
    std::string text = tree.GetLabel(node, label, sizeof label);
    text += " " + std::to_string(tree.GetValuePos(node)) + "+" + std::to_string(tree.GetValueSize(node));
    std::vector<long> children;
    const std::vector<long> errors = ErrorNodes(tree);
    for (long k = 0; k < tree.GetNumChildren(node); ++k) {
        const long child = tree.GetChild(node, k);
        if (std::find(errors.begin(), errors.end(), child) == errors.end()) {
            children.push_back(child);
        }
    }
    if (children.empty()) {
        char value[256];
        const std::string leaf = tree.GetValue(node, value, sizeof value);
        if (!leaf.empty() && leaf != label && "\"" + leaf + "\"" != label) {
            text += " '" + leaf + "'";
        }
        return text;
    }
    text += " (";
    for (size_t k = 0; k < children.size(); ++k) {
        text += (k > 0 ? ", " : "") + ShapeWithoutErrors(tree, children[k]);
    }
    return text + ")";
}

TEST(ParseErrorNodes, ErrorsStayInTheTreeWithTheirAttributesInOrder)
{
    LoadedGrammar g(BuildStatements);
    const auto tree = g.Parse("let b = ;\nprint 2 3;", nullptr, 5);
    ASSERT_NE(tree, nullptr);
    const std::vector<long> errors = ErrorNodes(*tree);
    ASSERT_EQ(errors.size(), 2u) << Shape(*tree);
    char label[32];
    EXPECT_STREQ(tree->GetLabel(errors[0], label, sizeof label), "Error") << "the ErrorMark appended for \"<ERROR>\"";
    // Step numbers and grammar offsets are those the posted records carry.
    const std::vector<Posted> posted = AllPosted(g.Api());
    ASSERT_EQ(posted.size(), 2u);
    std::vector<std::string> attributes = Attributes(*tree, errors[0]);
    ASSERT_EQ(attributes.size(), 10u);
    EXPECT_EQ(attributes[9], "NodeID=" + std::to_string(errors[0]));
    attributes.pop_back();
    EXPECT_EQ(attributes[8].rfind("GrammarOffset=", 0), 0u);
    attributes.pop_back();
    EXPECT_EQ(attributes, (std::vector<std::string>{"ErrorType=Expected term not found", "Expecting=number",
                                                    "ErrorCode=1703", "Severity=3", "LineNumber=1", "StartPos=8",
                                                    "NumChars=1", "StepNumber=" + std::to_string(posted[0].step)}));
    EXPECT_EQ(tree->GetValuePos(errors[0]), 8);
    EXPECT_EQ(tree->GetValueSize(errors[0]), 1);
    EXPECT_EQ(tree->GetValuePos(errors[1]), 18);
    EXPECT_EQ(Attributes(*tree, errors[1])[0], "ErrorType=Unexpected Text");
    EXPECT_EQ(Attributes(*tree, errors[1])[4], "LineNumber=2");

    // A failed parse: its error under node 1, severity 2, and posted as an error.
    const auto failed = g.Parse("print 1;\n@", nullptr, 5);
    ASSERT_NE(failed, nullptr);
    const std::vector<long> failure = ErrorNodes(*failed);
    ASSERT_EQ(failure.size(), 1u);
    EXPECT_EQ(failed->GetParent(failure[0]), 1);
    EXPECT_EQ(Attributes(*failed, failure[0]),
              (std::vector<std::string>{"ErrorType=Unrecoverable Parse Error", "Expecting=statement", "ErrorCode=1006",
                                        "Severity=2", "LineNumber=2", "StartPos=9", "NumChars=1",
                                        "StepNumber=" + std::to_string(AllPosted(g.Api())[0].step),
                                        Attributes(*failed, failure[0])[8], "NodeID=" + std::to_string(failure[0])}));
    EXPECT_EQ(g.Errors(), std::vector<long>{1006});
}

TEST(ParseErrorNodes, EachCodeHasItsTypeTextAndOnlyTheDetailsItCarries)
{
    // The attributes of the first error node, before LineNumber (the rest is the same
    // for every error): type text, Description, Expecting and ConstraintID when present.
    struct Case {
        lxra::testing::LoadedGrammar* grammar;
        const char* start;
        std::string input;
        std::vector<std::string> leading;
    };
    LoadedGrammar statements(BuildStatements);
    LoadedGrammar conditions(BuildConditions);
    const Case cases[] = {
        {&statements, "let", "let = 4;", {"ErrorType=Syncrhonization Error", "Expecting=identifier", "ErrorCode=1701"}},
        {&statements, "group", "(x 5)", {"ErrorType=Unexpected Text", "Expecting=number", "ErrorCode=1702"}},
        {&statements, "call", "f 1)", {"ErrorType=Expected term not found", "Expecting=\"(\"", "ErrorCode=1703"}},
        {&statements,
         "plain",
         "print x",
         {"ErrorType=Unrecoverable Parse Error", "Expecting=number", "ErrorCode=1005"}},
        {&conditions,
         "warnIfDifferent",
         "x,y",
         {"ErrorType=Constraint Violation", "Expecting=<constraint?>", "ConstraintID=42", "ErrorCode=1007"}},
        {&conditions, "marked", "a c", {"ErrorType=User-Defined Error", "Description=write b", "ErrorCode=1700"}},
        {&conditions, "unresolved", "x", {"ErrorType=(null)", "Expecting=nowhere", "ErrorCode=1002"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " on '" + c.input + "'");
        const auto tree = c.grammar->Parse(c.input, c.start, 4);
        ASSERT_NE(tree, nullptr);
        const std::vector<long> errors = ErrorNodes(*tree);
        ASSERT_FALSE(errors.empty()) << Shape(*tree);
        std::vector<std::string> attributes = Attributes(*tree, errors[0]);
        const auto severity = std::find_if(attributes.begin(), attributes.end(),
                                           [](const std::string& a) { return a.rfind("Severity=", 0) == 0; });
        attributes.erase(severity, attributes.end());
        EXPECT_EQ(attributes, c.leading);
    }
}

TEST(ParseErrorNodes, AnErrorAtTheEndOfTheInputCoversNothingBeyondIt)
{
    // Errors reported at the end of the input keep NumChars 1, but their node holds only
    // what of the error lies in the input: a tree never reaches past its input.
    struct Case {
        const char* start;
        std::string input;
        long code;
    };
    const Case cases[] = {
        {"call", "f(1", 1703},       // a missing item at the end, skipped
        {"print", "print 5", 1703},  // a resynchronisation that reached the end
        {"plain", "print 5", 1005},  // a failed parse at the end
        {"call", "f(1)", 0},
    };
    LoadedGrammar g(BuildStatements);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " on '" + c.input + "'");
        const auto tree = g.Parse(c.input, c.start, 4);
        ASSERT_NE(tree, nullptr);
        const long length = static_cast<long>(c.input.size());
        const std::vector<long> errors = ErrorNodes(*tree);
        ASSERT_EQ(errors.size(), c.code != 0 ? 1u : 0u) << Shape(*tree);
        for (long node = 1; node <= tree->GetNumNodes(); ++node) {
            if (tree->GetNodeType(node) != -1) {
                EXPECT_LE(tree->GetValuePos(node) + tree->GetValueSize(node), length) << Shape(*tree);
            }
        }
        if (c.code == 0) {
            continue;
        }
        EXPECT_EQ(tree->GetValuePos(errors[0]), length);
        EXPECT_EQ(tree->GetValueSize(errors[0]), 0);
        const std::vector<std::string> attributes = Attributes(*tree, errors[0]);
        EXPECT_NE(std::find(attributes.begin(), attributes.end(), "NumChars=1"), attributes.end());
        EXPECT_EQ(Brief(g.Api()),
                  std::vector<std::string>{std::to_string(c.code) + "@" + std::to_string(length) + "+1"});
    }
}

TEST(ParseErrorNodes, ErrorsInTheTreeOrNotArePostedAlike)
{
    struct Case {
        lxra::testing::LoadedGrammar* grammar;
        const char* start;
        std::string input;
    };
    LoadedGrammar statements(BuildStatements);
    LoadedGrammar conditions(BuildConditions);
    const Case cases[] = {
        {&statements, nullptr, "let a = 1;\nlet b = ;\nprint 2 3;\nlet = 4;\nprint 5;\n"},
        {&statements, "call", "f 1"},
        {&statements, "print", "print 5"},
        {&statements, nullptr, "print 1; 7"},
        {&conditions, "warnIfDifferent", "x,y"},
        {&conditions, "marked", "a c"},
        {&conditions, "emptyPath", "ab,cd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        for (unsigned long mustEnd : {0UL, 1UL}) {
            const auto withNodes = c.grammar->Parse(c.input, c.start, mustEnd | 4);
            const std::vector<Posted> fromTree = AllPosted(c.grammar->Api());
            const auto withoutNodes = c.grammar->Parse(c.input, c.start, mustEnd);
            EXPECT_TRUE(mustEnd == 0 || !fromTree.empty());
            EXPECT_EQ(AllPosted(c.grammar->Api()), fromTree);
            ASSERT_NE(withoutNodes, nullptr);
            EXPECT_TRUE(ErrorNodes(*withoutNodes).empty()) << Shape(*withoutNodes);
            EXPECT_EQ(ShapeWithoutErrors(*withNodes), Shape(*withoutNodes)) << "the trees differ by the error nodes";
        }
    }
}

}  // namespace
