// A link over a real pseudo-terminal with the simulated terminal network on the other
// side, the application's calls made by the test itself, for either variant of the link.
// Time-outs are wider than the protocol's so that a busy machine cannot make a prompt
// terminal look silent; what the tests judge is the frames exchanged.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/bytes/byte_order.h"
#include "link/link.h"
#include "platform/termios_port.h"
#include "simulator/terminal_network.h"

namespace seriallink::testing {

using namespace std::chrono_literals;

// A variant of the link as the tests run it: its profile, the rules its terminals expect,
// and its timing with wide time-outs.
struct LinkVariant {
    const char* name;
    const LinkProfile* profile;
    const sim::NetworkRules* rules;
    LinkTiming timing;
};

inline void PrintTo(const LinkVariant& variant, std::ostream* out)
{
    *out << variant.name;
}

inline constexpr ReplyTimeouts kWideReplyTimeouts{300ms, 300ms, 600ms};
inline const LinkVariant kCable{"netlinker", &kNetLinker, &sim::kCableNetwork, {15ms, kWideReplyTimeouts, {}}};
// An answer is awaited as long as a hung link may take to show, unless a test says less.
inline const LinkVariant kRadio{"rflinker", &kRfLinker, &sim::kRadioNetwork, {15ms, kWideReplyTimeouts, 20s}};

inline bool IsRadio(const LinkVariant& variant)
{
    return variant.profile == &kRfLinker;
}

// What the worker asked of the port, in order: "apply", "dtr 1", "poll 5", "send 3 to 5".
class Journal {
public:
    void Note(std::string entry)
    {
        std::lock_guard lock(mutex_);
        entries_.push_back(std::move(entry));
    }
    std::vector<std::string> Entries() const
    {
        std::lock_guard lock(mutex_);
        return entries_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> entries_;
};

class RecordingPort : public SerialPort {
public:
    RecordingPort(std::unique_ptr<SerialPort> port, std::shared_ptr<Journal> journal)
        : port_(std::move(port)), journal_(std::move(journal))
    {
    }
    bool ReadByte(uint8_t& byte, std::chrono::milliseconds timeout) override { return port_->ReadByte(byte, timeout); }
    void Purge() override { port_->Purge(); }
    void SetDtr(bool raised) override
    {
        journal_->Note(raised ? "dtr 1" : "dtr 0");
        port_->SetDtr(raised);
    }
    void SetRts(bool raised) override { port_->SetRts(raised); }
    bool Send(std::initializer_list<std::span<const uint8_t>> parts) override
    {
        for (const auto bytes : parts) {
            if (bytes.size() < kControlFrameSize || bytes[0] != kDle || bytes[1] != kStx) {
                continue;  // a preamble
            }
            const unsigned to = kit::LoadBe<uint16_t>(bytes, 2);
            switch (bytes[kCommandAt]) {
                case command::kPoll:
                    journal_->Note("poll " + std::to_string(to));
                    break;
                default:
                    journal_->Note("send " + std::to_string(bytes[kCommandAt]) + " to " + std::to_string(to));
                    break;
            }
        }
        return port_->Send(parts);
    }
    int ApplySettings() override
    {
        journal_->Note("apply");
        return port_->ApplySettings();
    }

private:
    std::unique_ptr<SerialPort> port_;
    std::shared_ptr<Journal> journal_;
};

struct Message {
    int32_t result = -1;
    uint16_t address = 0;
    uint8_t command = 0;
    std::vector<uint8_t> data;
};

class LinkOnPty : public ::testing::Test {
protected:
    using Role = sim::TerminalNetwork::Role;
    using Log = sim::TerminalNetwork::Log;

    explicit LinkOnPty(const LinkVariant& variant) : variant_(variant), network_(line_, *variant.rules) {}

    // Starts the network and a link polling addresses over the pseudo-terminal.
    void Open(const std::vector<uint16_t>& addresses) { Open(addresses, variant_.timing); }
    void Open(const std::vector<uint16_t>& addresses, const LinkTiming& timing)
    {
        int error = 0;
        auto port = platform::TermiosPort::Open(line_.Path(), variant_.profile->baudRate, error);
        ASSERT_NE(port, nullptr) << "error " << error;
        network_.Start();
        link_ = std::make_unique<Link>(std::make_unique<RecordingPort>(std::move(port), journal_), addresses,
                                       *variant_.profile, timing);
        ASSERT_EQ(link_->Start(false), 0);
    }

    // Whether the variant acknowledges a message before its answers.
    bool Acknowledges() const { return variant_.rules->acknowledged; }

    void TearDown() override
    {
        link_.reset();
        network_.Stop();
        EXPECT_EQ(network_.FrameFaults(), std::vector<std::string>{});
    }

    // The next message, waiting as long as a hung link may take to show.
    Message Next(uint32_t timeoutMs = 20000)
    {
        Message m;
        std::vector<uint8_t> buffer(kFrameBufferSize, 0xEE);
        int16_t length = -1;
        m.result = link_->Read(&m.address, buffer.data(), &m.command, &length, timeoutMs);
        if (m.result == kDone) {
            m.data.assign(buffer.begin(), buffer.begin() + length);
        }
        return m;
    }

    bool WaitFor(const std::function<bool(const Log&)>& done) { return network_.WaitUntil(done); }

    static size_t Count(const Log& log, Role role, uint16_t to)
    {
        size_t count = 0;
        for (const auto& received : log) {
            count += received.role == role && received.frame.destination == to ? 1 : 0;
        }
        return count;
    }

    // The last answer the terminal at `to` received; polling goes on after it, so the
    // answer need not be the last frame of the log.
    static sim::HostFrame LastAnswer(const Log& log, uint16_t to)
    {
        for (auto received = log.rbegin(); received != log.rend(); ++received) {
            if (received->role == Role::kAnswer && received->frame.destination == to) {
                return received->frame;
            }
        }
        ADD_FAILURE() << "no answer reached terminal " << to;
        return {};
    }

    static std::vector<std::string> Described(const Log& log)
    {
        std::vector<std::string> lines;
        for (const auto& received : log) {
            lines.push_back(sim::Describe(received.frame, received.role));
        }
        return lines;
    }

    const LinkVariant variant_;
    sim::PseudoTerminal line_;
    sim::TerminalNetwork network_;
    std::shared_ptr<Journal> journal_ = std::make_shared<Journal>();
    std::unique_ptr<Link> link_;
};

}  // namespace seriallink::testing
