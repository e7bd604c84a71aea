// terminal-sim: a network of simulated terminals behind a pseudo-terminal, for trying a
// host program against the link without a cable (or, with --radio, without radio
// modems). It prints the terminal side's device (and makes --link PATH a symbolic link to
// it), answers the host's polls, sends the messages given with --message when their
// terminal is polled, sends the damaged replies given with --damaged, and prints every
// frame the host sends. It ends after --answers N frames of the application (any frame
// but a poll, acknowledgement or rejection), or on a signal; the exit status is 1 when a
// frame from the host was not well formed.

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "base/cli/command_line.h"
#include "simulator/terminal_network.h"
#include "tools/text_escapes.h"

namespace {

using seriallink::sim::PseudoTerminal;
using seriallink::sim::ScriptedReply;
using seriallink::sim::TerminalFrame;
using seriallink::sim::TerminalNetwork;

std::atomic<bool> interrupted{false};

void Interrupt(int)
{
    interrupted = true;
}

const kit::cli::Program kProgram{
    .name = "terminal-sim",
    .summary =
        "A network of simulated terminals behind a pseudo-terminal, for trying a host program against\n"
        "the link without a cable (or, with --radio, without radio modems). Prints the terminal side's\n"
        "device, answers the host's polls, sends the messages given when their terminal is polled and\n"
        "the damaged replies given, and prints every frame the host sends. Ends after --answers frames\n"
        "of the application (any frame but a poll, acknowledgement or rejection), or on SIGINT or\n"
        "SIGTERM.",
    .options = {{"--radio", {}, "terminals of the radio link (librflinker.so) instead of the cable's"},
                {"--link", "PATH", "make PATH a symbolic link to the terminal side's device"},
                {"--terminal", "ADDR", "a terminal that answers polls (0 to 65535)", {}, {}, false, true},
                {"--silent", "ADDR", "a terminal that never answers", {}, {}, false, true},
                {"--message",
                 "ADDR:COMMAND:TEXT",
                 "a message terminal ADDR sends with COMMAND (0 to 255) when polled; TEXT takes \\xHH for "
                 "any byte and \\\\ for a backslash",
                 {},
                 {},
                 false,
                 true},
                {"--damaged",
                 "ADDR:KIND",
                 "a reply the host must reject, which terminal ADDR sends when polled; KIND is checksum, "
                 "length or truncated",
                 {},
                 {},
                 false,
                 true},
                {"--answers", "N", "end after N frames of the application (default: run until a signal)"}},
    .exitCodes = {{0, "every frame from the host was well formed"},
                  {1, "a frame from the host was not well formed, or --link PATH could not be made"}},
};

struct Message {
    uint16_t address = 0;
    uint8_t command = 0;
    std::vector<uint8_t> data;
};

// A reply the host must reject, from "ADDR:KIND".
bool ParseDamaged(std::string_view text, uint16_t& address, std::vector<uint8_t>& reply)
{
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        return false;
    }
    const std::optional<uint16_t> number = kit::cli::ParseNumber<uint16_t>(text.substr(0, colon));
    if (!number) {
        return false;
    }
    address = *number;
    const std::string_view kind = text.substr(colon + 1);
    TerminalFrame frame;
    frame.source = address;
    frame.command = 4;
    frame.data = {'d', 'a', 'm', 'a', 'g', 'e', 'd'};
    if (kind == "checksum") {
        frame.checksumError = 1;
    } else if (kind == "length") {
        frame.lengthField = static_cast<uint16_t>(frame.data.size() + 1);
    } else if (kind != "truncated") {
        return false;
    }
    reply = frame.Encode();
    if (kind == "truncated") {
        reply = seriallink::sim::TruncatedTo(std::move(reply), reply.size() - 3);
    }
    return true;
}

bool ParseMessage(std::string_view text, Message& message)
{
    const size_t first = text.find(':');
    const size_t second = first == std::string_view::npos ? first : text.find(':', first + 1);
    if (second == std::string_view::npos) {
        return false;
    }
    const std::optional<uint16_t> address = kit::cli::ParseNumber<uint16_t>(text.substr(0, first));
    const std::optional<uint8_t> command = kit::cli::ParseNumber<uint8_t>(text.substr(first + 1, second - first - 1));
    if (!address || !command) {
        return false;
    }
    message.address = *address;
    message.command = *command;
    auto data = seriallink::tools::Unescape(text.substr(second + 1));
    if (!data) {
        return false;
    }
    message.data = std::move(*data);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    kit::cli::CommandLine arguments(kProgram, argc, argv);
    if (arguments.Finished()) {
        return arguments.ExitCode();
    }
    const bool radio = arguments.Has("--radio");
    const std::string linkPath = arguments.ValueOr("--link", "");
    std::vector<uint16_t> terminals;
    std::vector<uint16_t> silent;
    std::vector<Message> messages;
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> damaged;
    for (const auto& [option, into] : {std::pair{"--terminal", &terminals}, std::pair{"--silent", &silent}}) {
        for (const std::string& value : arguments.Values(option)) {
            const std::optional<uint16_t> address = arguments.NumberOf<uint16_t>(option, value, 0, 65535);
            if (!address) {
                return arguments.ExitCode();
            }
            into->push_back(*address);
        }
    }
    for (const std::string& value : arguments.Values("--message")) {
        Message message;
        if (!ParseMessage(value, message)) {
            return arguments.UsageError("--message: '" + value +
                                        "' is not ADDR:COMMAND:TEXT (ADDR 0 to 65535, COMMAND 0 to 255)");
        }
        messages.push_back(std::move(message));
    }
    for (const std::string& value : arguments.Values("--damaged")) {
        uint16_t address = 0;
        std::vector<uint8_t> reply;
        if (!ParseDamaged(value, address, reply)) {
            return arguments.UsageError("--damaged: '" + value +
                                        "' is not ADDR:KIND (ADDR 0 to 65535, KIND checksum, length or truncated)");
        }
        damaged.emplace_back(address, std::move(reply));
    }
    const std::optional<size_t> answers =
        arguments.Number<size_t>("--answers", 0, std::numeric_limits<size_t>::max(), 0);
    if (!answers) {
        return arguments.ExitCode();
    }

    PseudoTerminal line;
    TerminalNetwork network(line, radio ? seriallink::sim::kRadioNetwork : seriallink::sim::kCableNetwork);
    for (const uint16_t address : terminals) {
        network.AddTerminal(address);
    }
    for (const uint16_t address : silent) {
        network.AddSilentTerminal(address);
    }
    for (auto& [address, reply] : damaged) {
        network.AddTerminal(address);
        network.Queue(address, ScriptedReply::Rejected(std::move(reply)));
    }
    for (Message& message : messages) {
        network.AddTerminal(message.address);
        network.Queue(message.address, ScriptedReply::Message(message.address, message.command, message.data));
    }
    network.OnFrame([](const TerminalNetwork::Received& received) {
        std::string line = Describe(received.frame, received.role);
        if (!seriallink::sim::IsControlFrame(received.frame)) {
            line += ": " + seriallink::tools::Escape(received.frame.data.data(), received.frame.data.size());
        }
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    });

    if (!linkPath.empty()) {
        std::error_code ignored;
        if (std::filesystem::is_symlink(linkPath, ignored)) {
            std::filesystem::remove(linkPath, ignored);
        }
        if (symlink(line.Path().c_str(), linkPath.c_str()) != 0) {
            return arguments.Failure("cannot make " + linkPath + " a link to " + line.Path() + ": " +
                                     std::strerror(errno));
        }
    }
    std::signal(SIGINT, Interrupt);
    std::signal(SIGTERM, Interrupt);
    std::printf("port %s\n", line.Path().c_str());
    std::fflush(stdout);

    network.Start();
    // Frames of the application: any but a poll, acknowledgement or rejection, even one
    // out of order.
    const auto answered = [&](const TerminalNetwork::Log& log) {
        size_t count = 0;
        for (const auto& received : log) {
            count += seriallink::sim::IsControlFrame(received.frame) ? 0 : 1;
        }
        return interrupted || (*answers > 0 && count >= *answers);
    };
    while (!network.WaitUntil(answered, std::chrono::milliseconds(100))) {
    }
    network.Stop();
    if (!linkPath.empty()) {
        unlink(linkPath.c_str());
    }

    int status = 0;
    for (const std::string& fault : network.FrameFaults()) {
        std::printf("fault: %s\n", fault.c_str());
        status = 1;
    }
    for (const std::string& fault : network.SequenceFaults()) {
        std::printf("out of order: %s\n", fault.c_str());
    }
    return status;
}
