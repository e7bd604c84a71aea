// Every program a user runs (the list of the top-level CMakeLists.txt) answers --help and
// --version on standard output with exit code 0, and a wrong argument with a message that
// names it and exit code 2, without doing anything else.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/kit_version.h"
#include "run_program.h"
#include "scratch_folder.h"

namespace {

struct UserProgram {
    std::string path;
    bool ownCommandLine = false;
    std::vector<std::string> commands;

    std::string Name() const { return std::filesystem::path(path).filename().string(); }
};

void PrintTo(const UserProgram& program, std::ostream* out)
{
    *out << program.path;
}

std::vector<UserProgram> ReadPrograms()
{
    std::vector<UserProgram> programs;
    std::ifstream list(KIT_USER_PROGRAMS_FILE);
    for (std::string line; std::getline(list, line);) {
        std::istringstream fields(line);
        UserProgram program;
        std::string own;
        std::string commands;
        std::getline(fields, program.path, '\t');
        std::getline(fields, own, '\t');
        std::getline(fields, commands, '\t');
        program.ownCommandLine = own == "1";
        std::istringstream names(commands);
        for (std::string name; std::getline(names, name, ',');) {
            program.commands.push_back(name);
        }
        if (!program.path.empty()) {
            programs.push_back(program);
        }
    }
    return programs;
}

class ProgramConvention : public ::testing::TestWithParam<UserProgram> {
protected:
    // A scratch home and registry, no display: a program that did more than answer would
    // leave files here or open a window.
    kit::testing::ProgramRun Run(const std::vector<std::string>& arguments)
    {
        return kit::testing::RunProgram(GetParam().path, arguments,
                                        {{"PATH", "/usr/bin:/bin"},
                                         {"HOME", scratch_.Path("home")},
                                         {"XDG_CONFIG_HOME", scratch_.Path("config")},
                                         {"TORVIK_REGISTRY_DIR", scratch_.Path("registry")},
                                         {"TORVIK_UI", "console"}},
                                        30);
    }

    bool NothingWritten() const { return std::filesystem::is_empty(scratch_.Folder()); }

    kit::testing::ScratchFolder scratch_;
};

TEST_P(ProgramConvention, HelpSaysWhatItDoesAndItsExitCodes)
{
    const std::string name = GetParam().Name();
    const kit::testing::ProgramRun run = Run({"--help"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.output.rfind("usage: " + name + " ", 0), 0u) << run.output;
    EXPECT_NE(run.output.find("\nExit codes:\n  0  "), std::string::npos) << run.output;
    EXPECT_TRUE(NothingWritten());
}

TEST_P(ProgramConvention, VersionIsTheKits)
{
    const kit::testing::ProgramRun run = Run({"--version"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.output, GetParam().Name() + " (Torvik kit) " + kit::kKitVersion + "\n");
    EXPECT_EQ(run.errors, "");
    EXPECT_TRUE(NothingWritten());
}

TEST_P(ProgramConvention, AWrongArgumentIsNamedWithExitCodeTwo)
{
    if (GetParam().ownCommandLine) {
        GTEST_SKIP() << "its command line is the system's own";
    }
    const std::string name = GetParam().Name();
    std::vector<std::vector<std::string>> wrong = {{"--no-such-option"}};
    for (const std::string& command : GetParam().commands) {
        wrong.push_back({command, "--no-such-option"});
    }
    for (const std::vector<std::string>& arguments : wrong) {
        SCOPED_TRACE(arguments.front());
        const kit::testing::ProgramRun run = Run(arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errors.rfind(name + ": unknown option --no-such-option\n", 0), 0u) << run.errors;
        EXPECT_NE(run.errors.find("usage: " + name), std::string::npos) << run.errors;
    }
    EXPECT_TRUE(NothingWritten());
}

TEST_P(ProgramConvention, EachCommandExplainsItself)
{
    const std::string name = GetParam().Name();
    for (const std::string& command : GetParam().commands) {
        const kit::testing::ProgramRun run = Run({command, "--help"});
        EXPECT_EQ(run.exitCode, 0) << command << ": " << run.errors;
        EXPECT_EQ(run.output.rfind("usage: " + name + " " + command, 0), 0u) << run.output;
        EXPECT_NE(run.output.find("\nExit codes:\n"), std::string::npos) << run.output;
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramConvention, ::testing::ValuesIn(ReadPrograms()),
                         [](const ::testing::TestParamInfo<UserProgram>& info) {
                             std::string name;
                             for (const char c : info.param.Name()) {
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

}  // namespace
