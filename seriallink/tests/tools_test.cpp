// terminal-sim and netlinker-host, the commands the README gives, exchanging a message
// each way over a pseudo-terminal, with the cable network's library and with the radio
// link's.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "run_program.h"
#include "scratch_folder.h"

namespace {

using kit::testing::ProgramRun;
using kit::testing::RunProgram;

struct ToolsCase {
    const char* name;
    std::vector<std::string> simulatorOptions;
    std::vector<std::string> hostOptions;  // before the port
    std::vector<std::string> addresses;
    std::vector<std::string> printed;  // lines the simulator prints, among others
};

// The radio link awaits a reply's first byte 3 ms; on a busy machine the simulator may
// answer later, and the link then reads the reply at the next poll. With one terminal that
// poll is the same terminal's, so the exchange does not hang on the machine's load. A
// damaged reply that arrives after those 3 ms is never seen by the link, which polls again
// where the simulator awaited its rejection: that run says nothing about the programs, so
// it is run again (at most three times in all) and only a run in which the reply arrived in
// time is judged.
TEST(SerialLinkTools, SimulatorAndHostExchangeAMessageEachWay)
{
    const ToolsCase cases[] = {
        {"cable",
         {"--terminal", "7"},
         {},
         {"5", "7"},
         {"poll 5\nack 5\n", "frame to 5 command 3 (14 bytes): ok hello\\x10world\n"}},
        {"radio",
         {"--radio", "--damaged", "5:checksum"},
         {"--radio"},
         {"5"},
         {"reject 5\n", "frame to 5 command 3 (14 bytes): ok hello\\x10world\n"}},
    };
    for (const ToolsCase& c : cases) {
        kit::testing::ScratchFolder folder;
        const std::string port = folder.Path("port");
        ProgramRun simulator;
        ProgramRun host;
        for (int attempt = 1; attempt <= 3; ++attempt) {
            std::vector<std::string> simulatorArguments = c.simulatorOptions;
            simulatorArguments.insert(simulatorArguments.end(),
                                      {"--link", port, "--message", "5:4:hello\\x10world", "--answers", "1"});
            std::thread network([&] { simulator = RunProgram(TERMINAL_SIM_PATH, simulatorArguments, {}, 60); });
            for (int i = 0; i < 2000 && !std::filesystem::is_symlink(port); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            std::vector<std::string> hostArguments = c.hostOptions;
            hostArguments.push_back(port);
            hostArguments.insert(hostArguments.end(), c.addresses.begin(), c.addresses.end());
            hostArguments.insert(hostArguments.end(), {"--wait", "30"});
            host = RunProgram(NETLINKER_HOST_PATH, hostArguments, {}, 60);
            network.join();
            if (simulator.output.find("poll 5 where a rejection to 5 was due") == std::string::npos) {
                break;
            }
            std::printf("%s, run %d: the damaged reply came too late for the link; running again\n", c.name, attempt);
        }

        EXPECT_EQ(host.exitCode, 0) << c.name << "\n" << host.output << host.errors;
        EXPECT_NE(host.output.find("message from 5 command 4: hello\\x10world\n"), std::string::npos) << c.name << "\n"
                                                                                                      << host.output;
        EXPECT_EQ(simulator.exitCode, 0) << c.name << "\n" << simulator.output << simulator.errors;
        for (const std::string& line : c.printed) {
            EXPECT_NE(simulator.output.find(line), std::string::npos) << c.name << "\n" << simulator.output;
        }
        EXPECT_EQ(simulator.output.find("fault:"), std::string::npos) << c.name << "\n" << simulator.output;
        EXPECT_FALSE(std::filesystem::exists(port)) << c.name << ": the simulator leaves its link behind";
    }
}

TEST(SerialLinkTools, HostNamesALibraryItCannotLoad)
{
    const ProgramRun host = RunProgram(NETLINKER_HOST_PATH, {"--library", "/nonexistent/libx.so", "COM1", "5"}, {}, 60);
    EXPECT_EQ(host.exitCode, 1);
    EXPECT_NE(host.errors.find("cannot load /nonexistent/libx.so"), std::string::npos) << host.errors;
}

}  // namespace
