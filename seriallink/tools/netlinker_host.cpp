// netlinker-host: a small host program of the serial link libraries. It loads
// libnetlinker.so from its own folder (librflinker.so with --radio, any library with
// --library PATH), opens the port with the terminals' addresses, prints every message a
// terminal sends, and answers each with command 3 (which also ends an exchange) and the
// text "ok " followed by the message's data. It ends after --messages N messages (1
// unless given), or with status 1 when none has come for --wait SECONDS (30 unless given).

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/cli/command_line.h"
#include "platform/port_name.h"
#include "seriallink/serial_link.h"
#include "tools/text_escapes.h"

namespace {

constexpr size_t kMaxAddresses = 32;

const kit::cli::Program kProgram{
    .name = "netlinker-host",
    .summary =
        "A small host program of the serial link libraries: loads libnetlinker.so from its own folder\n"
        "(librflinker.so with --radio, any library with --library), opens the port with the terminals'\n"
        "addresses, prints every message a terminal sends and answers each with command 3 and the text\n"
        "\"ok \" followed by the message's data.",
    .arguments = {{"PORT", "COMn (the n-th serial port, /dev/ttyS<n-1>) or a device path"},
                  {"ADDR", "the terminals' addresses, 0 to 65535, at most 32", kit::cli::Arity::OneOrMore}},
    .options = {{"--radio", {}, "use the radio link, librflinker.so beside this program"},
                {"--library", "PATH", "use the serial link library PATH"},
                {"--messages", "N", "end after N messages (default 1)"},
                {"--wait", "SECONDS", "give up when no message comes for SECONDS (default 30)"}},
    .exitCodes = {{0, "every message came and was answered"},
                  {1,
                   "the library could not be loaded, the port could not be opened, no message came in "
                   "time, or an answer was not queued"}},
};

// The three functions every serial link library exports, found in the loaded library.
struct LinkFunctions {
    decltype(&_AbrePorta) abre = nullptr;
    decltype(&_EscrevePorta) escreve = nullptr;
    decltype(&_LePorta) le = nullptr;
};

// Loads the library for the rest of the program (its link runs until the process ends).
// Returns "" or why it cannot be used.
std::string Load(const std::string& path, LinkFunctions& link)
{
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = dlerror();
        return "cannot load " + path + ": " + (reason != nullptr ? reason : "unknown reason");
    }
    link.abre = reinterpret_cast<decltype(link.abre)>(dlsym(library, "_AbrePorta"));
    link.escreve = reinterpret_cast<decltype(link.escreve)>(dlsym(library, "_EscrevePorta"));
    link.le = reinterpret_cast<decltype(link.le)>(dlsym(library, "_LePorta"));
    if (link.abre == nullptr || link.escreve == nullptr || link.le == nullptr) {
        return path + " is not a serial link library";
    }
    return {};
}

// A library of the kit: beside this program (the build tree, an application folder), or
// else by its name alone, which the loader looks for in this program's run path (../lib
// of an installed tree) and the system's library folders.
std::string Beside(const char* name)
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return name;
    }
    const std::filesystem::path beside = self.parent_path() / name;
    return std::filesystem::exists(beside, error) ? beside.string() : name;
}

}  // namespace

int main(int argc, char** argv)
{
    kit::cli::CommandLine line(kProgram, argc, argv);
    if (line.Finished()) {
        return line.ExitCode();
    }
    if (line.Has("--radio") && line.Has("--library")) {
        return line.UsageError("--radio and --library cannot be given together");
    }
    const std::string library =
        line.Has("--radio") ? Beside("librflinker.so") : line.ValueOr("--library", Beside("libnetlinker.so"));
    const std::string& port = line.Operands().front();
    const std::vector<std::string> given(line.Operands().begin() + 1, line.Operands().end());
    if (given.size() > kMaxAddresses) {
        return line.UsageError("ADDR: the address list has " + std::to_string(given.size()) + " entries; at most " +
                               std::to_string(kMaxAddresses));
    }
    std::vector<uint16_t> addresses;
    for (size_t i = 0; i < given.size(); ++i) {
        const auto address = line.NumberOf<uint16_t>("ADDR " + std::to_string(i + 1), given[i], 0, 65535);
        if (!address) {
            return line.ExitCode();
        }
        addresses.push_back(*address);
    }
    const std::optional<unsigned> messages = line.Number<unsigned>("--messages", 1, 1000000, 1);
    const std::optional<unsigned> waitSeconds =
        messages ? line.Number<unsigned>("--wait", 1, 86400, 30) : std::optional<unsigned>();
    if (!messages || !waitSeconds) {
        return line.ExitCode();
    }

    LinkFunctions link;
    if (const std::string problem = Load(library, link); !problem.empty()) {
        return line.Failure(problem);
    }
    const int32_t opened = link.abre(port.c_str(), static_cast<uint16_t>(addresses.size()), addresses.data());
    if (opened != 0) {
        const std::string device = seriallink::platform::DevicePath(port);
        return line.Failure("cannot open " + (device == port ? port : port + " (" + device + ")") + ": " +
                            std::strerror(opened));
    }
    std::printf("polling %zu terminals on %s\n", addresses.size(), port.c_str());
    std::fflush(stdout);

    std::vector<uint8_t> data(4096);
    for (unsigned received = 0; received < *messages; ++received) {
        uint16_t from = 0;
        uint8_t command = 0;
        int16_t length = 0;
        if (link.le(&from, data.data(), &command, &length, *waitSeconds * 1000u) != 0) {
            return line.Failure("no message within " + std::to_string(*waitSeconds) + " seconds");
        }
        const auto count = static_cast<size_t>(length);
        std::printf("message from %u command %u: %s\n", from, command,
                    seriallink::tools::Escape(data.data(), count).c_str());
        std::fflush(stdout);
        std::vector<uint8_t> answer{'o', 'k', ' '};
        answer.insert(answer.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(count));
        answer.resize(std::min<size_t>(answer.size(), 2041));
        if (link.escreve(from, answer.data(), 3, static_cast<int16_t>(answer.size())) != 0) {
            return line.Failure("the answer to " + std::to_string(from) + " was not queued");
        }
    }
    return 0;
}
