// libnetlinker.so as a host program meets it: loaded with dlopen, its five functions
// found by name and nothing else exported, then a link opened through them over a
// pseudo-terminal, at the protocol's own time-outs, with messages going both ways.
//
// The link is one per process and has no close call, so only the last test opens it;
// the ones before it rely on the link not being open.

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include "export_table.h"
#include "simulator/terminal_network.h"
#include "support/link_library.h"

namespace {

using seriallink::sim::ScriptedReply;
using seriallink::sim::TerminalNetwork;
using seriallink::testing::LinkLibrary;

using AtualizaPorta = int32_t (*)();
using ResetRede = void (*)();

struct Netlinker : LinkLibrary {
    Netlinker() : LinkLibrary(NETLINKER_LIBRARY_PATH)
    {
        if (handle) {
            atualiza = reinterpret_cast<AtualizaPorta>(dlsym(handle.get(), "_AtualizaPorta"));
            reset = reinterpret_cast<ResetRede>(dlsym(handle.get(), "_ResetRede"));
        }
    }
    bool Complete() const { return LinkLibrary::Complete() && atualiza && reset; }

    AtualizaPorta atualiza = nullptr;
    ResetRede reset = nullptr;
};

Netlinker& Loaded()
{
    static Netlinker library;
    return library;
}

TEST(NetlinkerExports, ExactlyTheFivePublishedFunctions)
{
    const std::set<std::string> published = kit::testing::ReadSymbolList(NETLINKER_EXPORT_LIST);
    EXPECT_EQ(published,
              (std::set<std::string>{"_AbrePorta", "_EscrevePorta", "_LePorta", "_AtualizaPorta", "_ResetRede"}));
    EXPECT_EQ(kit::testing::ExportedSymbols(NETLINKER_LIBRARY_PATH), published);
    EXPECT_EQ(kit::testing::UnresolvedSymbols(NETLINKER_LIBRARY_PATH, published), std::set<std::string>{});
    ASSERT_NE(Loaded().handle, nullptr) << dlerror();
    EXPECT_TRUE(Loaded().Complete());
}

TEST(NetlinkerExports, RefuseWhatCannotBeOpenedAndAnswerSafelyBeforeAnyOpen)
{
    Netlinker& lib = Loaded();
    ASSERT_TRUE(lib.Complete());
    seriallink::testing::ExpectRefusalsBeforeAnyOpen(lib);
    EXPECT_EQ(lib.atualiza(), EBADF);
    lib.reset();
}

bool IsAnswer(const TerminalNetwork::Received& received, const std::vector<uint8_t>& data)
{
    return received.frame.destination == 5 && received.frame.command == 3 && received.frame.data == data;
}

TEST(NetlinkerExports, CarryMessagesBothWaysOverAPseudoTerminal)
{
    Netlinker& lib = Loaded();
    ASSERT_TRUE(lib.Complete());
    seriallink::sim::PseudoTerminal line;
    TerminalNetwork network(line);
    const std::vector<uint8_t> question{'h', 'i', 0x10, '?'};
    network.AddTerminal(5);
    network.Queue(5, ScriptedReply::Message(5, 4, question));
    network.Start();

    const uint16_t addresses[] = {5};
    ASSERT_EQ(lib.abre(line.Path().c_str(), 1, addresses), 0);
    EXPECT_EQ(lib.abre(line.Path().c_str(), 1, addresses), EBUSY);
    EXPECT_EQ(lib.atualiza(), 0);
    lib.reset();

    // At the protocol's 10 ms a busy machine may deliver the message late, and then more
    // than once; every message is answered, and the one asked about must come.
    const std::vector<uint8_t> answer{'o', 'k', 0x10};
    bool asked = false;
    for (int attempt = 0; attempt < 4 && !asked; ++attempt) {
        uint16_t from = 0;
        uint8_t command = 0;
        int16_t length = 0;
        std::vector<uint8_t> data(4096);
        ASSERT_EQ(lib.le(&from, data.data(), &command, &length, 20000), 0);
        data.resize(static_cast<size_t>(length));
        asked = from == 5 && command == 4 && data == question;
        ASSERT_EQ(lib.escreve(from, answer.data(), 3, static_cast<int16_t>(answer.size())), 0);
    }
    ASSERT_TRUE(asked);
    ASSERT_TRUE(network.WaitUntil([&](const TerminalNetwork::Log& log) {
        for (const auto& received : log) {
            if (IsAnswer(received, answer)) {
                return true;
            }
        }
        return false;
    }));
    network.Stop();
    EXPECT_EQ(network.FrameFaults(), std::vector<std::string>{});
}

}  // namespace
