// What the compiler refuses, and where it says the fault is: every error comes with its
// line and column, and no image is made from a source with an error.

#include <gtest/gtest.h>

#include <string>

#include "compiler/grammar_compiler.h"

namespace {

using lxra::compiler::CompileGrammar;
using lxra::compiler::CompileOptions;
using lxra::compiler::Diagnostic;
using lxra::compiler::FormatDiagnostics;
using lxra::compiler::Severity;

struct Refused {
    const char* name;
    const char* source;
    int line;
    int column;
    const char* message;  // a part of the first error's message
};

void PrintTo(const Refused& c, std::ostream* out)
{
    *out << c.name;
}

class CompileError : public testing::TestWithParam<Refused> {};

TEST_P(CompileError, IsReportedAtItsLineAndColumnAndNoImageIsMade)
{
    const Refused& c = GetParam();
    const auto result = CompileGrammar(c.source, CompileOptions{});
    EXPECT_TRUE(result.image.empty());
    const Diagnostic* first = nullptr;
    for (const Diagnostic& d : result.diagnostics.All()) {
        if (d.severity == Severity::Error) {
            first = &d;
            break;
        }
    }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->at.line, c.line) << first->message;
    EXPECT_EQ(first->at.column, c.column) << first->message;
    EXPECT_NE(first->message.find(c.message), std::string::npos) << first->message;
}

const Refused kRefused[] = {
    // Names.
    {"UndefinedSymbol", "grammar g {\n  value = object | valu;\n  object = \"{}\";\n}", 2, 20,
     "undefined symbol 'valu'"},
    {"UndefinedQualifiedPart", "grammar g {\n  a = \"x\" g.b;\n}", 2, 11, "undefined symbol 'g.b'"},
    {"DuplicateRule", "grammar g {\n  a = \"x\";\n  b = \"y\";\n  A = \"z\";\n}", 4, 3, "duplicate definition of 'A'"},
    {"UseOfNothing", "grammar g {\n  grammar h { use nowhere; x = \"x\"; }\n}", 2, 19, "'use' names no context"},
    {"UndefinedStart", "start g.missing;\ngrammar g { a = \"x\"; }", 1, 7, "start symbol 'g.missing' is not defined"},
    {"SecondStart", "grammar g { start a; a = \"x\"; start a; }", 1, 31, "already given"},
    // Loops the parser would never leave.
    {"EmptyMatchInUnboundedRepeat", "grammar g {\n  a = (\"x\"?)* \"y\";\n}", 2, 13, "can match the empty string"},
    {"EmptyMatchThroughARule", "grammar g {\n  a = b+;\n  b = \"x\"* @null;\n}", 2, 8, "can match the empty string"},
    {"EmptySeparatorToo", "grammar g {\n  a = \"x\"?* % \",\"?;\n}", 2, 11, "nor does its separator"},
    {"DirectLeftRecursion", "grammar g {\n  e = e \"+\" \"x\" | \"x\";\n}", 2, 7, "left recursion: 'e'"},
    {"IndirectLeftRecursion", "grammar g {\n  a = b \"x\";\n  b = c;\n  c = a | \"y\";\n}", 2, 7,
     "('a' -> 'b' -> 'c' -> 'a')"},
    {"LeftRecursionAfterAnEmptyMatch", "grammar g {\n  a = \"x\"? @null a;\n}", 2, 18, "left recursion"},
    {"LeftRecursionInALookahead", "grammar g {\n  a = !a \"x\";\n}", 2, 8, "left recursion"},
    // Attributes.
    {"ContradictingAttributes", "grammar g {\n  a = @case @terminal @nocase \"x\";\n}", 2, 23,
     "@nocase contradicts @case"},
    {"ContradictingFlagBits", "grammar g {\n  a = @flags(0x6000) \"x\";\n}", 2, 7, "@backtrack and @nobacktrack"},
    {"ExternalWithAnExpression", "grammar g {\n  a = @external \"x\";\n}", 2, 17, "takes no expression"},
    {"WrapperWithoutExpression", "grammar g {\n  a = \"x\" @terminal;\n}", 2, 11, "@terminal has nothing to apply to"},
    // Syntax.
    {"MissingSemicolon", "grammar g {\n  a = \"x\"\n  b = \"y\";\n}", 3, 5, "expected ';'"},
    {"UnclosedString", "grammar g {\n  a = \"x;\n}", 2, 7, "string not closed"},
    {"EscapeAboveAByte", "grammar g {\n  a = \"x\\256\";\n}", 2, 9, "escape \\256 is not a byte"},
    {"UnclosedComment", "grammar g { a = \"x\"; }\n/* never closed", 2, 1, "comment not closed"},
    {"UnexpectedCharacter", "grammar g {\n  a = \"x\" $;\n}", 2, 11, "unexpected character '$'"},
    {"UnknownWord", "grammar g {\n  a = @sometimes \"x\";\n}", 2, 7, "unknown word @sometimes"},
    {"ExactlyZeroRepeats", "grammar g {\n  a = \"x\"{0};\n}", 2, 10, "a maximum of 0"},
    {"MaximumBelowMinimum", "grammar g {\n  a = \"x\"{3,2};\n}", 2, 10, "below its minimum"},
    {"SeparatorWithoutRepeat", "grammar g {\n  a = \"x\" % \",\";\n}", 2, 11, "'%' (separator) comes after a repeat"},
    {"RangeOfTwoCharacters", "grammar g {\n  a = \"ab\"..\"z\";\n}", 2, 7, "one character at each end"},
    {"ArgumentsAfterASpace", "grammar g {\n  a = @length (1, 2) \"x\";\n}", 2, 7, "right after its name"},
    {"EmptyAlternative", "grammar g {\n  a = \"x\" | | \"y\";\n}", 2, 13, "write @null"},
    {"UseAtTopLevel", "use lib;", 1, 1, "'use' belongs inside"},
    {"UnclosedBlock", "grammar g {\n  a = \"x\";\n", 3, 1, "expected '}'"},
};

INSTANTIATE_TEST_SUITE_P(Notation, CompileError, testing::ValuesIn(kRefused),
                         [](const testing::TestParamInfo<Refused>& info) { return info.param.name; });

TEST(CompileErrors, NestingIsBoundedSoThatNoTextExhaustsTheStack)
{
    for (const char* open : {"(", "!", "@terminal (", "@seq("}) {
        std::string deep;
        for (int i = 0; i < 5000; ++i) {
            deep += open;
        }
        const auto result = CompileGrammar("grammar g { a = " + deep + "\"x\"; }", CompileOptions{});
        EXPECT_TRUE(result.image.empty());
        ASSERT_FALSE(result.diagnostics.All().empty());
        EXPECT_NE(result.diagnostics.All()[0].message.find("nested too deeply"), std::string::npos) << open;
    }
    const auto repeats = CompileGrammar("grammar g { a = \"x\"" + std::string(5000, '?') + "; }", CompileOptions{});
    EXPECT_TRUE(repeats.image.empty());
}

TEST(CompileErrors, EveryDeclarationIsCheckedAfterASyntaxError)
{
    const auto result =
        CompileGrammar("grammar g {\n  a = \"x\" );\n  b = ;\n  c = \"ok\";\n  d = @sometimes;\n}", CompileOptions{});
    std::vector<int> lines;
    for (const Diagnostic& d : result.diagnostics.All()) {
        lines.push_back(d.at.line);
    }
    EXPECT_EQ(lines, (std::vector<int>{2, 3, 5}));
}

TEST(CompileErrors, AreFormattedWithTheLineAndACaretUnderTheColumn)
{
    const std::string source = "grammar g {\n\tvalue = object | valu;\n\tobject = \"{}\";\n}\n";
    const auto result = CompileGrammar(source, CompileOptions{});
    EXPECT_EQ(FormatDiagnostics(result.diagnostics, "json.lxg", source),
              "json.lxg:2:19: error: undefined symbol 'valu'\n"
              "\tvalue = object | valu;\n"
              "\t                 ^\n");
}

TEST(CompileErrors, NoteShowsARuleTheLookupCouldNotSee)
{
    const std::string source =
        "grammar g {\n  a = b;\n  grammar inner {\n    grammar deeper { }\n  }\n}\n"
        "grammar other { b = \"x\"; }\n";
    const auto result = CompileGrammar(source, CompileOptions{});
    ASSERT_EQ(result.diagnostics.All().size(), 2u);
    EXPECT_EQ(result.diagnostics.All()[1].severity, Severity::Note);
    EXPECT_EQ(result.diagnostics.All()[1].at.line, 7);
}

TEST(CompileErrors, WarningsLeaveTheImageWritten)
{
    struct Warned {
        const char* source;
        int line;
        int column;
        const char* message;  // a part of the warning
    };
    const Warned cases[] = {
        {"grammar g {\n  start a;\n  a = \"\";\n}", 3, 7, "an empty literal never matches"},
        {"grammar g {\n  start a;\n  a = \"z\"..\"a\";\n}", 3, 7, "this character range is empty"},
        // A letter after a backslash is that letter: "\f" is no form feed.
        {"grammar g {\n  start a;\n  a = \"\\t\\n\\r\\f\";\n}", 3, 14, "'\\f' is the letter 'f'"},
        {"grammar g {\n  start a;\n  a = \"x\";\n  `b\\v` = \"y\";\n}", 4, 5, "'\\v' is the letter 'v'"},
        // Without a start symbol the runtime would begin every parse at the settings rule.
        {"grammar g {\n  <SPACE> = @spaces(\" \");\n  a = \"x\";\n}", 2, 3,
         "parses begin at the reserved rule '<SPACE>'"},
    };
    for (const Warned& c : cases) {
        SCOPED_TRACE(c.source);
        const auto result = CompileGrammar(c.source, CompileOptions{});
        EXPECT_FALSE(result.image.empty());
        ASSERT_EQ(result.diagnostics.All().size(), 1u);
        const Diagnostic& warning = result.diagnostics.All()[0];
        EXPECT_EQ(warning.severity, Severity::Warning);
        EXPECT_EQ(warning.at.line, c.line);
        EXPECT_EQ(warning.at.column, c.column);
        EXPECT_NE(warning.message.find(c.message), std::string::npos) << warning.message;
    }
}

// What looks like a fault but is not one: no error for these.
TEST(CompileErrors, AcceptsWhatTheParserCanRun)
{
    const char* const accepted[] = {
        // A separator that consumes makes every round of an empty-matching item progress.
        "grammar g { a = \"x\"?* % \",\"; }",
        // A bounded repeat of an empty match ends.
        "grammar g { a = \"x\"?{1,4}; }",
        // Recursion after a consuming item is not left recursion.
        "grammar g { e = \"(\" e \")\" | \"x\"; }",
        // The settings rules and external symbols need no expression.
        "grammar g { <SPACE> = @spaces(\" \"); <ATTRS> = @nocase; <TOKEN> = @token(identifier); x = @external; "
        "y = \"y\"; }",
        // Predefined token names need no rule.
        "grammar g { a = identifier numeric quotedstring EOL; }",
        // A name out of the start symbol's grammar is found through a 'use' path.
        "grammar g { grammar lib { base = \"b\"; } grammar main { use lib; a = base; } start main.a; }",
    };
    for (const char* source : accepted) {
        const auto result = CompileGrammar(source, CompileOptions{});
        EXPECT_FALSE(result.image.empty()) << source << "\n" << FormatDiagnostics(result.diagnostics, "t", source);
    }
}

}  // namespace
