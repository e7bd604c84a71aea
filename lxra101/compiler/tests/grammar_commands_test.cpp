// lxra compile and lxra decompile as a user runs them: files written or left alone,
// messages and exit codes.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "lxra101.h"
#include "run_program.h"
#include "scratch_folder.h"

namespace {

using kit::testing::ProgramRun;

ProgramRun Lxra(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& env = {})
{
    return kit::testing::RunProgram(LXRA_TOOL_PATH, arguments, env);
}

const char kGood[] = "grammar calc {\n    sum = number (\"+\" number)*;\n    number = \"0\"..\"9\"+;\n}\n";

TEST(GrammarCommands, CompileWritesAnImageTheRuntimeLoads)
{
    kit::testing::ScratchFolder dir;
    const std::string source = dir.Write("calc.lxg", kGood);
    const ProgramRun run = Lxra({"compile", source, "-o", dir.Path("calc.GMR")}, {{"SOURCE_DATE_EPOCH", "86400"}});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    LexoraAPI api;
    LXGrammar* grammar = api.LoadGrammar(dir.Path("calc.GMR").c_str());
    ASSERT_NE(grammar, nullptr);
    api.UnloadGrammar(grammar);
    EXPECT_EQ(dir.Read("calc.GMR").substr(16, 4), std::string("\x80\x51\x01\x00", 4));  // created 86400

    // Without -o the image is named after the source.
    EXPECT_EQ(Lxra({"compile", "--", source}).exitCode, 0);
    EXPECT_TRUE(std::filesystem::exists(dir.Path("calc.GMR")));
}

TEST(GrammarCommands, CompileErrorsNameFileLineAndColumnAndWriteNothing)
{
    kit::testing::ScratchFolder dir;
    const std::string good = dir.Write("calc.lxg", kGood);
    ASSERT_EQ(Lxra({"compile", good, "-o", dir.Path("calc.GMR")}).exitCode, 0);
    const std::string before = dir.Read("calc.GMR");

    const std::string bad = dir.Write("bad.lxg", "grammar calc {\n    sum = numbr (\"+\" number)*;\n}\n");
    const ProgramRun run = Lxra({"compile", bad, "-o", dir.Path("calc.GMR")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors, bad + ":2:11: error: undefined symbol 'numbr'\n" +
                              "    sum = numbr (\"+\" number)*;\n"
                              "          ^\n" +
                              bad + ":2:22: error: undefined symbol 'number'\n" +
                              "    sum = numbr (\"+\" number)*;\n"
                              "                     ^\n"
                              "lxra: " +
                              bad + ": 2 errors, no image written\n");
    EXPECT_EQ(dir.Read("calc.GMR"), before);
    // Nothing else is left beside the image.
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Folder())) {
        files.push_back(entry.path().filename().string());
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"bad.lxg", "calc.GMR", "calc.lxg"}));
}

TEST(GrammarCommands, DecompilePrintsTextThatCompilesBack)
{
    kit::testing::ScratchFolder dir;
    const std::string source = dir.Write("calc.lxg", kGood);
    ASSERT_EQ(Lxra({"compile", source, "-o", dir.Path("calc.GMR")}, {{"SOURCE_DATE_EPOCH", "1"}}).exitCode, 0);
    const ProgramRun printed = Lxra({"decompile", dir.Path("calc.GMR")});
    EXPECT_EQ(printed.exitCode, 0) << printed.errors;
    EXPECT_EQ(printed.output, "grammar calc {\n    sum = number (\"+\" number)*;\n    number = \"0\"..\"9\"+;\n}\n");

    ASSERT_EQ(Lxra({"decompile", "-o", dir.Path("again.lxg"), dir.Path("calc.GMR")}).exitCode, 0);
    ASSERT_EQ(
        Lxra({"compile", dir.Path("again.lxg"), "-o", dir.Path("again.GMR")}, {{"SOURCE_DATE_EPOCH", "1"}}).exitCode,
        0);
    EXPECT_EQ(dir.Read("again.GMR"), dir.Read("calc.GMR"));
}

TEST(GrammarCommands, FailuresNameTheFile)
{
    kit::testing::ScratchFolder dir;
    const ProgramRun missing = Lxra({"compile", dir.Path("missing.lxg")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.errors.find("cannot read '" + dir.Path("missing.lxg") + "'"), std::string::npos);

    const std::string notImage = dir.Write("text.GMR", "not a grammar image");
    const ProgramRun unloadable = Lxra({"decompile", notImage});
    EXPECT_EQ(unloadable.exitCode, 1);
    EXPECT_NE(unloadable.errors.find("cannot load '" + notImage + "'"), std::string::npos) << unloadable.errors;

    const std::string source = dir.Write("calc.lxg", kGood);
    const ProgramRun unwritable = Lxra({"compile", source, "-o", dir.Path("no/such/folder/calc.GMR")});
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_NE(unwritable.errors.find("cannot write '" + dir.Path("no/such/folder/calc.GMR") + "'"), std::string::npos);

    // Text that does not reach standard output is a failure, not a success.
    ASSERT_EQ(Lxra({"compile", source, "-o", dir.Path("calc.GMR")}).exitCode, 0);
    const ProgramRun full = kit::testing::RunProgram(
        "/bin/sh", {"-c", "'" LXRA_TOOL_PATH "' decompile '" + dir.Path("calc.GMR") + "' > /dev/full"}, {});
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_NE(full.errors.find("lxra: cannot write to standard output"), std::string::npos) << full.errors;
}

TEST(GrammarCommands, UsageErrorsNameTheArgumentAndHelpGoesToStandardOutput)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* named;
    };
    const Case cases[] = {
        {{"compile"}, "missing GRAMMAR.lxg"},
        {{"compile", "a.lxg", "-o", "a.bin"}, "-o a.bin"},
        {{"compile", "a.lxg", "--fast"}, "unknown option --fast"},
        {{"compile", "a.lxg", "b.lxg"}, "unexpected argument 'b.lxg'"},
        {{"decompile", "a.GMR", "-o"}, "-o needs a value (FILE)"},
        {{"decompile", "a.GMR", "-o", "x.lxg", "--output=y.lxg"}, "-o is given twice"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = Lxra(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.named;
        EXPECT_NE(run.errors.find(c.named), std::string::npos) << run.errors;
    }
    for (const char* command : {"compile", "decompile"}) {
        const ProgramRun help = Lxra({command, "--help"});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_EQ(help.output.rfind(std::string("usage: lxra ") + command, 0), 0u) << help.output;
        EXPECT_NE(help.output.find("Exit codes"), std::string::npos);
        EXPECT_EQ(Lxra({command, "--version"}).exitCode, 0);
    }
}

TEST(GrammarCommands, DoubleDashTakesAFileNameThatLooksLikeAnOption)
{
    kit::testing::ScratchFolder dir;
    dir.Write("-calc.lxg", kGood);
    const ProgramRun run = kit::testing::RunProgram(
        "/bin/sh", {"-c", "cd '" + dir.Folder() + "' && '" LXRA_TOOL_PATH "' compile -- -calc.lxg"}, {});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_TRUE(std::filesystem::exists(dir.Path("-calc.GMR")));
}

}  // namespace
