// The command-line convention from a program's table: what is accepted, what each mistake
// says, and what --help and --version print. Run in-process with the real streams
// captured by GoogleTest.
#include "base/cli/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/kit_version.h"

namespace kit::cli {
namespace {

// Checks that CommandLine, built from a Program table and an argv, accepts options anywhere and
// keeps operands in order. On each usage mistake it is expected to finish with kExitUsage, print a
// one-line problem, the usage and a pointer to --help on standard error, and print nothing on
// standard output. ScanLine puts the program name in front as argv[0] and captures both streams
// around the constructor, so each test sees exactly what the parse printed. Number, ParseNumber,
// HelpText and AnswerHelpOrVersion are checked alongside. kPack needs one of its two commands;
// kCopy has no commands and takes its arguments directly.
const Program kPack{
    .name = "pack",
    .summary = "Packs files.",
    .commands = {Command{.name = "create",
                         .summary = "Creates a package.",
                         .arguments = {{"PACKAGE", "the package"}, {"FILE", "what to pack", Arity::OneOrMore}},
                         .options = {{"--level", "LEVEL", "compression", {"fast", "max"}},
                                     {"--max-size", "BYTES", "largest volume"},
                                     {"--verbose", {}, "say more"},
                                     {"--exclude", "PATTERN", "leave out", {}, {}, false, true}}},
                 Command{.name = "list", .arguments = {{"PACKAGE"}}}},
    .exitCodes = {{0, "done"}, {1, "failed"}},
};

const Program kCopy{
    .name = "copy",
    .summary = "Copies a file.",
    .arguments = {{"FROM"}, {"TO", "", Arity::Optional}},
    .options = {{"/s", {}, "silently", {}, {"/S"}, true}, {"--count", "N", "how many"}},
    .exitCodes = {{0, "copied"}},
};

// The parsed line together with everything the parse wrote to each stream, so a test can check the
// result and the messages at once.
struct Scan {
    CommandLine line;
    std::string out;
    std::string err;
};

// Takes arguments by value so that inserting argv[0] leaves the caller's vector alone; the argv
// pointers point into this local vector, which is not changed again and outlives the constructor
// call.
Scan ScanLine(const Program& program, std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), std::string(program.name));
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // Capture must already be running here, because the constructor prints help, version and
    // mistakes as it parses.
    CommandLine line(program, static_cast<int>(argv.size()), argv.data());
    std::string out = ::testing::internal::GetCapturedStdout();
    std::string err = ::testing::internal::GetCapturedStderr();
    // The line is moved out after both captures are collected, so later output from it is not
    // mixed into out or err.
    return Scan{std::move(line), std::move(out), std::move(err)};
}

TEST(CommandLine, ReadsOptionsAnywhereAndOperandsInOrder)
{
    // Options come before, between and after operands, in both the "--name value" and
    // "--name=value" forms; after "--" even "--b" is an operand, and a lone "-" is an operand
    // anywhere.
    const Scan s = ScanLine(kPack, {"create", "--level", "max", "p.pkg", "--exclude=*.tmp", "a", "--verbose",
                                    "--exclude", "*.bak", "--", "--b", "-"});
    ASSERT_FALSE(s.line.Finished()) << s.err;
    EXPECT_EQ(s.line.CommandName(), "create");
    EXPECT_EQ(s.line.Value("--level"), "max");
    EXPECT_TRUE(s.line.Has("--verbose"));
    EXPECT_FALSE(s.line.Has("--max-size"));
    // ValueOr returns the fallback for an option that was not given, without marking the line as
    // finished.
    EXPECT_EQ(s.line.ValueOr("--max-size", "0"), "0");
    EXPECT_EQ(s.line.Values("--exclude"), (std::vector<std::string>{"*.tmp", "*.bak"}));
    EXPECT_EQ(s.line.Operands(), (std::vector<std::string>{"p.pkg", "a", "--b", "-"}));
    EXPECT_EQ(s.out, "");
    EXPECT_EQ(s.err, "");
}

TEST(CommandLine, SwitchesOfTheSystemsOwnAndOptionalArguments)
{
    // Only the alias /S is given, yet Has asks for /s: an option is found under its main name
    // whatever spelling was used.
    const Scan s = ScanLine(kCopy, {"/S", "from"});
    ASSERT_FALSE(s.line.Finished()) << s.err;
    EXPECT_TRUE(s.line.Has("/s"));
    EXPECT_EQ(s.line.Operands(), (std::vector<std::string>{"from"}));
}

TEST(CommandLine, EachMistakeNamesTheArgumentAtFault)
{
    struct Case {
        const Program* program;
        std::vector<std::string> arguments;
        const char* problem;
    };
    // The expected texts show the order of checks: an unknown option is reported ahead of a
    // missing command, "--fast=1" is named only by the part before "=", a missing value names its
    // placeholder LEVEL, and with no operands at all PACKAGE is reported first.
    const Case cases[] = {
        {&kPack, {}, "pack: no command\n"},
        {&kPack, {"draw"}, "pack: unknown command draw\n"},
        {&kPack, {"--level"}, "pack: unknown option --level\n"},
        {&kPack, {"create", "--fast", "p", "a"}, "pack: unknown option --fast\n"},
        {&kPack, {"create", "--fast=1", "p", "a"}, "pack: unknown option --fast\n"},
        {&kPack, {"create", "p", "a", "--level"}, "pack: --level needs a value (LEVEL)\n"},
        {&kPack, {"create", "--level", "slow", "p", "a"}, "pack: --level: 'slow' is not one of fast, max\n"},
        {&kPack, {"create", "--verbose=yes", "p", "a"}, "pack: --verbose takes no value\n"},
        {&kPack, {"create", "--level", "max", "--level", "fast", "p", "a"}, "pack: --level is given twice\n"},
        {&kPack, {"create", "p"}, "pack: missing FILE\n"},
        {&kPack, {"create"}, "pack: missing PACKAGE\n"},
        {&kPack, {"list", "p", "q"}, "pack: unexpected argument 'q'\n"},
        {&kCopy, {"a"}, "copy: /s is required\n"},
        {&kCopy, {"/s", "a", "b", "c"}, "copy: unexpected argument 'c'\n"},
        {&kCopy, {"/s"}, "copy: missing FROM\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        const Scan s = ScanLine(*c.program, c.arguments);
        EXPECT_TRUE(s.line.Finished());
        EXPECT_EQ(s.line.ExitCode(), kExitUsage);
        EXPECT_EQ(s.out, "");
        // Only the first line of standard error is compared; the rest is the usage and the hint,
        // which are checked loosely below.
        EXPECT_EQ(s.err.substr(0, s.err.find('\n') + 1), c.problem);
        EXPECT_NE(s.err.find("usage: " + std::string(c.program->name)), std::string::npos) << s.err;
        EXPECT_NE(s.err.find("--help"), std::string::npos) << s.err;
    }
}

TEST(CommandLine, NumbersOutsideTheirRangeAreUsageMistakes)
{
    // Not const, because a failed Number changes the line: it prints the mistake and finishes it
    // after construction.
    Scan s = ScanLine(kCopy, {"/s", "a", "--count", "12x"});
    ASSERT_FALSE(s.line.Finished());
    ::testing::internal::CaptureStderr();
    // "12x" passes the parse, because --count takes any value; only Number checks that it is a
    // whole number within 1 to 10.
    EXPECT_EQ(s.line.Number<int>("--count", 1, 10, 5), std::nullopt);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.substr(0, err.find('\n')), "copy: --count: '12x' is not a whole number from 1 to 10");
    EXPECT_TRUE(s.line.Finished());
    EXPECT_EQ(s.line.ExitCode(), kExitUsage);

    Scan absent = ScanLine(kCopy, {"/s", "a"});
    // With --count absent, Number returns the fallback 5 rather than reporting a mistake.
    EXPECT_EQ(absent.line.Number<int>("--count", 1, 10, 5), 5);
    Scan given = ScanLine(kCopy, {"/s", "a", "--count=10"});
    // Both range bounds are inclusive: 10 is accepted as the upper bound.
    EXPECT_EQ(given.line.Number<int>("--count", 1, 10, 5), 10);
    // 65536 is one more than the largest uint16_t, and a minus sign is refused for an unsigned
    // type, while a signed int accepts -1.
    EXPECT_EQ(ParseNumber<uint16_t>("65536"), std::nullopt);
    EXPECT_EQ(ParseNumber<uint16_t>("-1"), std::nullopt);
    EXPECT_EQ(ParseNumber<int>("-1"), -1);
}

TEST(CommandLine, HelpAndVersionGoToStandardOutput)
{
    const Scan help = ScanLine(kPack, {"--help"});
    EXPECT_TRUE(help.line.Finished());
    EXPECT_EQ(help.line.ExitCode(), 0);
    EXPECT_EQ(help.err, "");
    // The usage lists each command on its own line; the second is indented seven spaces, the width
    // of "usage: ", so the program names line up. The exit code list ends with 2, which is not in
    // kPack's table.
    for (const char* part : {"usage: pack create [--level fast|max] [--max-size BYTES] [--verbose] [--exclude PATTERN] "
                             "PACKAGE FILE...\n       pack list PACKAGE\n",
                             "\nPacks files.\n", "create  Creates a package.",
                             "Exit codes:\n  0  done\n  1  failed\n  2  a usage mistake"}) {
        EXPECT_NE(help.out.find(part), std::string::npos) << part << "\n---\n" << help.out;
    }
    // --help still answers after the command and an operand, and then describes only that command,
    // with its option choices listed in brackets.
    const Scan commandHelp = ScanLine(kPack, {"create", "p", "--help"});
    EXPECT_EQ(commandHelp.line.ExitCode(), 0);
    for (const char* part : {"usage: pack create ", "Creates a package.", "--level LEVEL", "(fast, max)", "PACKAGE",
                             "--version", "Exit codes:"}) {
        EXPECT_NE(commandHelp.out.find(part), std::string::npos) << part << "\n---\n" << commandHelp.out;
    }
    // --version answers even after an operand, although /s is missing, and prints the program name
    // and the kit version.
    const Scan version = ScanLine(kCopy, {"a", "--version"});
    EXPECT_EQ(version.line.ExitCode(), 0);
    EXPECT_EQ(version.out, std::string("copy (Torvik kit) ") + kKitVersion + "\n");
    EXPECT_EQ(ScanLine(kCopy, {"--", "--help"}).line.ExitCode(), kExitUsage) << "after -- it is a file name";
}

// A program that runs without a command as well as with one ("show FILE", "show count FILE").
TEST(CommandLine, ACommandMayBeOptional)
{
    // With commandOptional set, the program's own arguments and options apply when no command is
    // given, and a command's options apply only after that command.
    const Program show{
        .name = "show",
        .summary = "Shows a file.",
        .arguments = {{"FILE"}},
        .options = {{"--width", "N", "columns"}},
        .commands = {Command{.name = "count", .arguments = {{"FILE"}}, .options = {{"--words"}}}},
        .commandOptional = true,
    };
    const Scan plain = ScanLine(show, {"--width", "8", "a.txt"});
    ASSERT_FALSE(plain.line.Finished()) << plain.err;
    EXPECT_EQ(plain.line.CommandName(), "");
    EXPECT_EQ(plain.line.Value("--width"), "8");
    EXPECT_EQ(plain.line.Operands(), (std::vector<std::string>{"a.txt"}));
    const Scan counted = ScanLine(show, {"count", "--words", "a.txt"});
    ASSERT_FALSE(counted.line.Finished()) << counted.err;
    EXPECT_EQ(counted.line.CommandName(), "count");
    EXPECT_TRUE(counted.line.Has("--words"));
    // "--" lets a file whose name is also a command name be read as an operand instead of as the
    // command.
    const Scan fileNamedLikeACommand = ScanLine(show, {"--", "count"});
    ASSERT_FALSE(fileNamedLikeACommand.line.Finished()) << fileNamedLikeACommand.err;
    EXPECT_EQ(fileNamedLikeACommand.line.Operands(), (std::vector<std::string>{"count"}));

    struct Case {
        std::vector<std::string> arguments;
        const char* problem;
    };
    // Options do not cross levels: --words is unknown without the count command, and --width is
    // unknown after it.
    const Case mistakes[] = {
        {{}, "show: missing FILE\n"},
        {{"--words", "a.txt"}, "show: unknown option --words\n"},
        {{"count", "--width", "8", "a.txt"}, "show: unknown option --width\n"},
        {{"a.txt", "b.txt"}, "show: unexpected argument 'b.txt'\n"},
    };
    for (const Case& c : mistakes) {
        SCOPED_TRACE(c.problem);
        const Scan s = ScanLine(show, c.arguments);
        EXPECT_EQ(s.line.ExitCode(), kExitUsage);
        EXPECT_EQ(s.err.substr(0, s.err.find('\n') + 1), c.problem);
    }
    const std::string usage = "usage: show [--width N] FILE\n       show count [--words] FILE\n";
    // The usage is expected to start right after the problem line, at the offset equal to that
    // line's length, 19.
    EXPECT_EQ(ScanLine(show, {}).err.find(usage), std::string("show: missing FILE\n").size());
    const Scan help = ScanLine(show, {"--help"});
    EXPECT_EQ(help.line.ExitCode(), 0);
    // rfind with a start of 0 only finds usage at the very beginning, so this checks that help
    // starts with the usage.
    EXPECT_EQ(help.out.rfind(usage, 0), 0u) << help.out;
    EXPECT_NE(help.out.find("--width N"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("\nCommands ("), std::string::npos) << help.out;
}

TEST(CommandLine, ProgramsWithACommandLineOfTheirOwnAnswerOnlyALoneHelpOrVersion)
{
    // Only standard output is captured, since AnswerHelpOrVersion is expected to print help or the
    // version there and nothing else.
    const auto answer = [](std::vector<const char*> argv) {
        ::testing::internal::CaptureStdout();
        const std::optional<int> code = AnswerHelpOrVersion(kCopy, static_cast<int>(argv.size()), argv.data());
        const std::string out = ::testing::internal::GetCapturedStdout();
        return std::make_pair(code, out);
    };
    EXPECT_EQ(answer({"copy", "--help"}).first, 0);
    EXPECT_NE(answer({"copy", "--help"}).second.find("  2  a usage mistake"), std::string::npos);
    Program own = kCopy;
    own.ownCommandLine = true;
    // A program that parses its own command line reports no usage mistakes, so its help must not
    // list exit code 2.
    EXPECT_EQ(HelpText(own).find("  2  "), std::string::npos) << "no usage exit code where there are no usage errors";
    EXPECT_EQ(answer({"copy", "--version"}).second, std::string("copy (Torvik kit) ") + kKitVersion + "\n");
    // Only argv made of the program name and exactly one --help or --version is answered; anything
    // else returns nullopt and is left to the program.
    EXPECT_EQ(answer({"copy", "--help", "x"}).first, std::nullopt);
    EXPECT_EQ(answer({"copy", "Vendas", "--help"}).first, std::nullopt);
    EXPECT_EQ(answer({"copy"}).first, std::nullopt);
}

}  // namespace
}  // namespace kit::cli
