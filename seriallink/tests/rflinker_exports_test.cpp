// librflinker.so as a host program meets it: loaded with dlopen, its three functions found
// by name and nothing else exported, then a link opened through them over a
// pseudo-terminal with radio terminals on the far side, at the protocol's own time-outs:
// messages both ways, and the 5 seconds the worker waits for an answer before it polls on.
//
// The link is one per process and has no close call, so only the last test opens it;
// the ones before it rely on the link not being open.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "export_table.h"
#include "simulator/terminal_network.h"
#include "support/link_library.h"

namespace {

using namespace std::chrono_literals;
using seriallink::sim::ScriptedReply;
using seriallink::sim::TerminalNetwork;
using seriallink::testing::LinkLibrary;
using Clock = std::chrono::steady_clock;

LinkLibrary& Loaded()
{
    static LinkLibrary library(RFLINKER_LIBRARY_PATH);
    return library;
}

TEST(RflinkerExports, ExactlyTheThreePublishedFunctions)
{
    const std::set<std::string> published = kit::testing::ReadSymbolList(RFLINKER_EXPORT_LIST);
    EXPECT_EQ(published, (std::set<std::string>{"_AbrePorta", "_EscrevePorta", "_LePorta"}));
    EXPECT_EQ(kit::testing::ExportedSymbols(RFLINKER_LIBRARY_PATH), published);
    EXPECT_EQ(kit::testing::UnresolvedSymbols(RFLINKER_LIBRARY_PATH, published), std::set<std::string>{});
    ASSERT_NE(Loaded().handle, nullptr) << dlerror();
    EXPECT_TRUE(Loaded().Complete());
}

TEST(RflinkerExports, RefuseWhatCannotBeOpenedAndAnswerSafelyBeforeAnyOpen)
{
    seriallink::testing::ExpectRefusalsBeforeAnyOpen(Loaded());
}

struct Read {
    int32_t result = -1;
    uint16_t from = 0;
    uint8_t command = 0;
    std::vector<uint8_t> data;
};

Read Next(LinkLibrary& lib)
{
    Read r;
    int16_t length = 0;
    std::vector<uint8_t> data(4096);
    r.result = lib.le(&r.from, data.data(), &r.command, &length, 20000);
    if (r.result == 0) {
        r.data.assign(data.begin(), data.begin() + length);
    }
    return r;
}

std::vector<uint8_t> Text(const std::string& text)
{
    return {text.begin(), text.end()};
}

Clock::duration LongestPauseBetweenPolls(const TerminalNetwork::Log& log)
{
    Clock::duration longest{};
    const TerminalNetwork::Received* previous = nullptr;
    for (const auto& received : log) {
        if (received.role != TerminalNetwork::Role::kPoll) {
            continue;
        }
        if (previous != nullptr) {
            longest = std::max(longest, received.at - previous->at);
        }
        previous = &received;
    }
    return longest;
}

// Frames to terminal 5 with command 3 and this data. At the protocol's 3 ms a busy machine
// may see a reply late, at the next poll; the simulator then takes the answer for a frame
// out of order, so answers are found by what they carry.
size_t AnswersWith(const TerminalNetwork::Log& log, const std::vector<uint8_t>& data)
{
    size_t count = 0;
    for (const auto& received : log) {
        count += received.frame.destination == 5 && received.frame.command == 3 && received.frame.data == data ? 1 : 0;
    }
    return count;
}

TEST(RflinkerExports, CarryMessagesBothWaysAndPollOnWhenNoAnswerComesWithinFiveSeconds)
{
    LinkLibrary& lib = Loaded();
    ASSERT_TRUE(lib.Complete());
    seriallink::sim::PseudoTerminal line;
    TerminalNetwork network(line, seriallink::sim::kRadioNetwork);
    network.AddTerminal(5);
    network.Queue(5, ScriptedReply::Message(5, 4, Text("first")));
    network.Queue(5, ScriptedReply::Message(5, 4, Text("unanswered")));
    network.Start();

    const uint16_t addresses[] = {5};
    ASSERT_EQ(lib.abre(line.Path().c_str(), 1, addresses), 0);
    EXPECT_EQ(lib.abre(line.Path().c_str(), 1, addresses), EBUSY);

    Read r = Next(lib);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.data, Text("first"));
    ASSERT_EQ(lib.escreve(5, Text("ok").data(), 3, 2), 0);

    r = Next(lib);
    ASSERT_EQ(r.result, 0);
    ASSERT_EQ(r.data, Text("unanswered"));
    // Polling resumes once the 5 seconds have run out, not before: the terminals see one
    // pause that long between two polls. (The simulator notes each frame when it has read
    // it, a little late on a busy machine, so the pause is judged between its own notes.)
    ASSERT_TRUE(
        network.WaitUntil([](const TerminalNetwork::Log& log) { return LongestPauseBetweenPolls(log) >= 4500ms; }, 20s))
        << "the worker waited less than its 5 seconds for the answer, or did not poll on";
    EXPECT_EQ(lib.escreve(5, Text("late").data(), 3, 4), 1) << "an answer after the time ran out";

    // The transmit buffer is free: the next message, with command 51, is answered.
    network.Queue(5, ScriptedReply::Message(5, 51, {'h', 'i', 0x10}));
    r = Next(lib);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.command, 51);
    EXPECT_EQ(r.data, (std::vector<uint8_t>{'h', 'i', 0x10}));
    ASSERT_EQ(lib.escreve(5, Text("ok 51").data(), 3, 5), 0);
    ASSERT_TRUE(
        network.WaitUntil([](const TerminalNetwork::Log& log) { return AnswersWith(log, Text("ok 51")) == 1; }));
    const TerminalNetwork::Log log = network.History();
    EXPECT_EQ(AnswersWith(log, Text("ok")), 1u);
    EXPECT_EQ(AnswersWith(log, Text("late")), 0u);
    network.Stop();
    EXPECT_EQ(network.FrameFaults(), std::vector<std::string>{});
}

}  // namespace
