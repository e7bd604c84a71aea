// librflinker.so as a host program meets it: loaded with dlopen, its three functions found
// by name and nothing else exported, then a link opened through them over a
// pseudo-terminal with radio terminals on the far side, at the protocol's own time-outs:
// messages both ways, and the 5 seconds the worker waits for an answer before it polls on.
//
// The link is one per process and has no close call, so only the last test opens it;
// the ones before it rely on the link not being open.

#include <gtest/gtest.h>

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
    Clock::time_point at;
};

Read Next(LinkLibrary& lib)
{
    Read r;
    int16_t length = 0;
    std::vector<uint8_t> data(4096);
    r.result = lib.le(&r.from, data.data(), &r.command, &length, 20000);
    r.at = Clock::now();
    if (r.result == 0) {
        r.data.assign(data.begin(), data.begin() + length);
    }
    return r;
}

std::vector<uint8_t> Text(const std::string& text)
{
    return {text.begin(), text.end()};
}

size_t AnswersWith(const TerminalNetwork::Log& log, const std::vector<uint8_t>& data)
{
    size_t count = 0;
    for (const auto& received : log) {
        count += received.role == TerminalNetwork::Role::kAnswer && received.frame.data == data ? 1 : 0;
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
    network.Queue(5, ScriptedReply::Message(5, 51, {'h', 'i', 0x10}));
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
    const Clock::time_point delivered = r.at;
    // Polling resumes once the 5 seconds have run out, not before.
    ASSERT_TRUE(network.WaitUntil(
        [&](const TerminalNetwork::Log& log) {
            return !log.empty() && log.back().role == TerminalNetwork::Role::kPoll && log.back().at > delivered;
        },
        20s));
    Clock::time_point resumed{};
    for (const auto& received : network.History()) {
        if (received.role == TerminalNetwork::Role::kPoll && received.at > delivered) {
            resumed = received.at;
            break;
        }
    }
    EXPECT_GE(resumed - delivered, 4500ms) << "the worker waited less than its 5 seconds for the answer";
    EXPECT_EQ(lib.escreve(5, Text("late").data(), 3, 4), 1) << "an answer after the time ran out";

    // The transmit buffer is free: the next message, with command 51, is answered.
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
