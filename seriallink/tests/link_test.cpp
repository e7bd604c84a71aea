// The link's worker and the application's calls over a real pseudo-terminal, with the
// simulated terminals answering on the other side, for both variants of the link: the
// cases they share run from one table with what each variant must do. Behaviour is judged
// by the frames the terminals receive; waits are bounded only to catch a link that hangs.

#include <gtest/gtest.h>
#include <termios.h>

#include <functional>
#include <future>
#include <numeric>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "simulator/terminal_replies.h"
#include "support/link_on_pty.h"

namespace seriallink::testing {
namespace {

using sim::HostResponse;
using sim::ScriptedReply;
using sim::TerminalFrame;

std::vector<uint8_t> Frame(uint16_t source, uint8_t command, std::vector<uint8_t> data)
{
    return sim::EncodeReply(source, command, std::move(data));
}

std::vector<uint8_t> Text(const std::string& text)
{
    return {text.begin(), text.end()};
}

// The frames received from index `from` on.
std::vector<std::string> DescribedFrom(const sim::TerminalNetwork::Log& log, size_t from)
{
    std::vector<std::string> lines;
    for (size_t i = from; i < log.size(); ++i) {
        lines.push_back(sim::Describe(log[i].frame, log[i].role));
    }
    return lines;
}

std::string VariantName(const ::testing::TestParamInfo<LinkVariant>& info)
{
    return info.param.name;
}

class Links : public LinkOnPty, public ::testing::WithParamInterface<LinkVariant> {
protected:
    Links() : LinkOnPty(GetParam()) {}
};

INSTANTIATE_TEST_SUITE_P(Variants, Links, ::testing::Values(kCable, kRadio), VariantName);

TEST_P(Links, DeliverAMessageWith0x10AndSendTheAnswerWithItsDataByte0x10Twice)
{
    const std::vector<uint8_t> data{0x10, 'a', 0x10, 0x10};
    network_.AddTerminal(5);
    network_.Queue(5, ScriptedReply::Message(5, 4, data));
    Open({5});

    const Message m = Next();
    ASSERT_EQ(m.result, kDone);
    EXPECT_EQ(m.address, 5);
    EXPECT_EQ(m.command, 4);
    EXPECT_EQ(m.data, data);

    const std::vector<uint8_t> answer{'x', 0x10, 'y'};
    ASSERT_EQ(link_->Write(5, answer.data(), 3, 3), kDone);
    ASSERT_TRUE(WaitFor([](const Log& log) { return Count(log, Role::kAnswer, 5) == 1; }));

    const Log log = network_.History();
    std::vector<uint8_t> wire{0x10, 0x02, 0x00, 0x05, 0x00, 0x01, 0x03, 0x00, 0x03, 'x', 0x10, 0x10, 'y', 0x10, 0x03};
    wire.push_back(static_cast<uint8_t>(0xFF - (std::accumulate(wire.begin(), wire.end(), 0u) & 0xFF)));
    EXPECT_EQ(LastAnswer(log, 5).wire, wire);
    std::vector<std::string> expected{"poll 5", "ack 5", "frame to 5 command 3 (3 bytes)"};
    if (!Acknowledges()) {
        expected.erase(expected.begin() + 1);
    }
    const std::vector<std::string> seen = DescribedFrom(log, 0);
    ASSERT_GE(seen.size(), expected.size());
    EXPECT_EQ(std::vector(seen.begin(), seen.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);
    EXPECT_EQ(network_.SequenceFaults(), std::vector<std::string>{});
}

// What each variant must do about one reply.
struct ResponseCase {
    const char* name;
    std::vector<uint8_t> reply;
    HostResponse onCable;
    HostResponse onRadio;
};

void PrintTo(const ResponseCase& c, std::ostream* out)
{
    *out << c.name;
}

class HostResponses : public LinkOnPty, public ::testing::WithParamInterface<std::tuple<LinkVariant, ResponseCase>> {
protected:
    HostResponses() : LinkOnPty(std::get<0>(GetParam())) {}
};

// Each reply is answered as the variant says: taken (acknowledged where the line
// acknowledges) and delivered, rejected, or passed over; then polling goes on.
TEST_P(HostResponses, FollowTheReply)
{
    const ResponseCase& c = std::get<1>(GetParam());
    const HostResponse expected = IsRadio(variant_) ? c.onRadio : c.onCable;
    network_.AddTerminal(5);
    network_.Queue(5, ScriptedReply::Raw(c.reply, expected, 50));
    Open({5});

    if (expected == HostResponse::kAccept) {
        const Message m = Next();
        ASSERT_EQ(m.result, kDone);
        EXPECT_EQ(m.data, Text("msg"));
        ASSERT_EQ(link_->Write(5, nullptr, 3, 0), kDone);
    }
    ASSERT_TRUE(WaitFor([](const Log& log) { return Count(log, Role::kPoll, 5) >= 3; }));
    const Log log = network_.History();
    const bool acknowledged = expected == HostResponse::kAccept && Acknowledges();
    EXPECT_EQ(Count(log, Role::kAcknowledge, 5), acknowledged ? 1u : 0u);
    EXPECT_EQ(Count(log, Role::kReject, 5), expected == HostResponse::kReject ? 1u : 0u);
    EXPECT_EQ(network_.SequenceFaults(), std::vector<std::string>{}) << ::testing::PrintToString(Described(log));
    uint16_t address = 0;
    uint8_t command = 0;
    int16_t length = 0;
    std::vector<uint8_t> data(kFrameBufferSize);
    EXPECT_EQ(link_->Read(&address, data.data(), &command, &length, 0), kNotDone) << "a message not taken";
}

std::vector<uint8_t> Reply(uint8_t command, uint16_t source = 5)
{
    return Frame(source, command, Text("msg"));
}

std::vector<uint8_t> WithLengthField(uint16_t length)
{
    TerminalFrame frame;
    frame.source = 5;
    frame.command = 50;
    frame.data = Text("msg");
    frame.lengthField = length;
    return frame.Encode();
}

std::vector<uint8_t> WithBadChecksum()
{
    TerminalFrame frame;
    frame.source = 5;
    frame.command = 50;
    frame.data = Text("msg");
    frame.checksumError = 1;
    return frame.Encode();
}

constexpr HostResponse kAccept = HostResponse::kAccept;
constexpr HostResponse kReject = HostResponse::kReject;
constexpr HostResponse kPassOver = HostResponse::kNone;

// The radio link synchronises on DLE STX before it realigns: a reply that lost its frame
// start is never found there, and counts as silence.
INSTANTIATE_TEST_SUITE_P(
    Replies, HostResponses,
    ::testing::Combine(
        ::testing::Values(kCable, kRadio),
        ::testing::Values(
            ResponseCase{"Command50", Reply(50), kAccept, kAccept},
            ResponseCase{"Command51", Reply(51), kReject, kAccept},
            ResponseCase{"Command52", Reply(52), kReject, kReject},
            ResponseCase{"LengthMismatch", WithLengthField(4), kReject, kReject},
            ResponseCase{"OtherAddress", Reply(50, 6), kReject, kReject},
            ResponseCase{"BadChecksum", WithBadChecksum(), kReject, kReject},
            ResponseCase{"StrayByteBeforeStart", sim::WithStrayByteBefore(Reply(50), 0x33), kAccept, kAccept},
            ResponseCase{"Stray0x10BeforeStart", sim::WithStrayByteBefore(Reply(50), 0x10), kAccept, kAccept},
            ResponseCase{"LostDle", sim::WithoutFirst(Reply(50), 1), kAccept, kPassOver},
            ResponseCase{"LostDleStx", sim::WithoutFirst(Reply(50), 2), kAccept, kPassOver},
            ResponseCase{"LostDleStx00", sim::WithoutFirst(Reply(50), 3), kAccept, kPassOver},
            ResponseCase{"TruncatedInData", sim::TruncatedTo(Reply(50), 10), kReject, kReject},
            ResponseCase{"TruncatedInFirstFive", sim::TruncatedTo(Reply(50), 4), kPassOver, kPassOver},
            ResponseCase{"NothingToSend", Frame(5, 9, {}), kPassOver, kPassOver})),
    [](const ::testing::TestParamInfo<std::tuple<LinkVariant, ResponseCase>>& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// The level DTR was left at while each poll's reply was awaited: the last setting before
// the next poll went out.
std::vector<int> DtrDuringPolls(const std::vector<std::string>& journal)
{
    std::vector<int> levels;
    int level = -1;
    bool polled = false;
    for (const std::string& entry : journal) {
        if (entry.starts_with("dtr ")) {
            level = entry.back() - '0';
        } else if (entry.starts_with("poll ")) {
            if (polled) {
                levels.push_back(level);
            }
            polled = true;
        }
    }
    return levels;
}

std::vector<std::string> WithoutDtr(const std::vector<std::string>& journal)
{
    std::vector<std::string> kept;
    for (const std::string& entry : journal) {
        if (!entry.starts_with("dtr ")) {
            kept.push_back(entry);
        }
    }
    return kept;
}

// The cable network writes its line settings again and raises DTR before every pass; the
// radio link leaves the settings alone and sets DTR from a flag that turns over each pass.
TEST_P(Links, PollTheAddressesInTurnWithTheVariantsLineSettingsAndDtr)
{
    network_.AddTerminal(5);
    network_.AddTerminal(7);
    Open({5, 7});
    ASSERT_TRUE(WaitFor([](const Log& log) { return Count(log, Role::kPoll, 7) >= 4; }));
    const std::vector<std::string> seen = Described(network_.History());
    ASSERT_GE(seen.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 6),
              (std::vector<std::string>{"poll 5", "poll 7", "poll 5", "poll 7", "poll 5", "poll 7"}));

    const std::vector<std::string> journal = journal_->Entries();
    const std::vector<std::string> steps = WithoutDtr(journal);
    const std::vector<std::string> expectedSteps =
        IsRadio(variant_) ? std::vector<std::string>{"poll 5", "poll 7", "poll 5", "poll 7", "poll 5", "poll 7"}
                          : std::vector<std::string>{"apply",  "poll 5", "poll 7", "apply", "poll 5",
                                                     "poll 7", "apply",  "poll 5", "poll 7"};
    ASSERT_GE(steps.size(), expectedSteps.size());
    EXPECT_EQ(
        std::vector<std::string>(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(expectedSteps.size())),
        expectedSteps);
    const std::vector<int> dtr = DtrDuringPolls(journal);
    ASSERT_GE(dtr.size(), 6u);
    EXPECT_EQ(std::vector<int>(dtr.begin(), dtr.begin() + 6),
              IsRadio(variant_) ? (std::vector<int>{1, 1, 0, 0, 1, 1}) : (std::vector<int>{1, 1, 1, 1, 1, 1}));

    // Someone else changes the line; the cable link puts its settings back at the next pass.
    termios changed{};
    ASSERT_EQ(tcgetattr(line_.TerminalFd(), &changed), 0);
    cfsetspeed(&changed, B9600);
    changed.c_cflag |= CRTSCTS | CSTOPB;
    ASSERT_EQ(tcsetattr(line_.TerminalFd(), TCSANOW, &changed), 0);
    const size_t mark = network_.History().size();
    ASSERT_TRUE(WaitFor([mark](const Log& later) {
        return Count(Log(later.begin() + static_cast<std::ptrdiff_t>(mark), later.end()), Role::kPoll, 5) >= 2;
    }));
    termios now{};
    ASSERT_EQ(tcgetattr(line_.TerminalFd(), &now), 0);
    if (IsRadio(variant_)) {
        EXPECT_EQ(cfgetospeed(&now), B9600);
        EXPECT_EQ(now.c_cflag & (CRTSCTS | CSTOPB), static_cast<tcflag_t>(CRTSCTS | CSTOPB));
    } else {
        EXPECT_EQ(cfgetospeed(&now), B57600);
        EXPECT_EQ(now.c_cflag & (CRTSCTS | CSTOPB), 0u);
    }
}

TEST_P(Links, ReadWithTimeOutZeroReturnsAtOnceAndLeavesItsOutputsAlone)
{
    network_.AddTerminal(5);
    Open({5});
    ASSERT_TRUE(WaitFor([](const Log& log) { return Count(log, Role::kPoll, 5) >= 2; }));
    uint16_t address = 0xBEEF;
    uint8_t command = 0xAB;
    int16_t length = -7;
    std::vector<uint8_t> data(16, 0xCD);
    EXPECT_EQ(link_->Read(&address, data.data(), &command, &length, 0), kNotDone);
    EXPECT_EQ(address, 0xBEEF);
    EXPECT_EQ(command, 0xAB);
    EXPECT_EQ(length, -7);
    EXPECT_EQ(data, std::vector<uint8_t>(16, 0xCD));

    // A message delivered is taken with time-out 0 too, and only once.
    network_.Queue(5, ScriptedReply::Message(5, 4, Text("now")));
    int32_t taken = kNotDone;
    for (int attempt = 0; attempt < 4000 && taken != kDone; ++attempt) {
        taken = link_->Read(&address, data.data(), &command, &length, 0);
        if (taken != kDone) {
            std::this_thread::sleep_for(5ms);
        }
    }
    ASSERT_EQ(taken, kDone);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(link_->Read(&address, data.data(), &command, &length, 0), kNotDone) << "delivered twice";
    ASSERT_EQ(link_->Write(5, nullptr, 3, 0), kDone);
    ASSERT_TRUE(WaitFor([](const Log& log) { return Count(log, Role::kAnswer, 5) == 1; }));
}

struct ExchangeCase {
    const char* name;
    uint8_t messageCommand;
    std::vector<uint8_t> answers;  // commands of the application's frames
    size_t sentOnCable;            // how many of them go out before the next poll
    size_t sentOnRadio;
};

void PrintTo(const ExchangeCase& c, std::ostream* out)
{
    *out << c.name;
}

class Exchanges : public LinkOnPty, public ::testing::WithParamInterface<std::tuple<LinkVariant, ExchangeCase>> {
protected:
    Exchanges() : LinkOnPty(std::get<0>(GetParam())) {}
};

// A message that opens an exchange keeps the line for the application's frames up to the
// one with command 3; any other message takes one answer. The frames written beyond them
// are refused, since their message takes no more answers.
TEST_P(Exchanges, SendTheApplicationsFramesBeforePollingOn)
{
    const ExchangeCase& c = std::get<1>(GetParam());
    const size_t sent = IsRadio(variant_) ? c.sentOnRadio : c.sentOnCable;
    network_.AddTerminal(5);
    network_.Queue(5, ScriptedReply::Message(5, c.messageCommand, Text("open")));
    Open({5});
    const Message m = Next();
    ASSERT_EQ(m.result, kDone);
    ASSERT_EQ(m.command, c.messageCommand);
    for (size_t i = 0; i < c.answers.size(); ++i) {
        const std::vector<uint8_t> data(i + 1, static_cast<uint8_t>('a' + i));
        EXPECT_EQ(link_->Write(5, data.data(), c.answers[i], static_cast<int16_t>(data.size())),
                  i < sent ? kDone : kNotDone)
            << "frame " << i;
    }
    ASSERT_TRUE(WaitFor(
        [sent](const Log& log) { return Count(log, Role::kAnswer, 5) >= sent && Count(log, Role::kPoll, 5) >= 3; }));
    std::vector<std::string> expected{"poll 5"};
    if (Acknowledges()) {
        expected.push_back("ack 5");
    }
    for (size_t i = 0; i < sent; ++i) {
        expected.push_back("frame to 5 command " + std::to_string(c.answers[i]) + " (" + std::to_string(i + 1) +
                           " bytes)");
    }
    expected.push_back("poll 5");
    const std::vector<std::string> seen = Described(network_.History());
    ASSERT_GE(seen.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + static_cast<std::ptrdiff_t>(expected.size())),
              expected);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, Exchanges,
    ::testing::Combine(::testing::Values(kCable, kRadio),
                       ::testing::Values(ExchangeCase{"Command2ThreeFramesEndedBy3", 2, {4, 6, 3}, 3, 3},
                                         ExchangeCase{"Command5TwoFramesEndedBy3", 5, {4, 3}, 2, 1},
                                         ExchangeCase{"Command2EndedAtOnce", 2, {3}, 1, 1},
                                         ExchangeCase{"Command4TakesOneAnswerWhateverItsCommand", 4, {6, 3}, 1, 1},
                                         ExchangeCase{"Command50TakesOneAnswer", 50, {3}, 1, 1})),
    [](const ::testing::TestParamInfo<std::tuple<LinkVariant, ExchangeCase>>& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

TEST_P(Links, SkipASilentTerminalAfterOneHeaderTimeOutWithoutRejectingIt)
{
    network_.AddSilentTerminal(3);
    network_.AddTerminal(4);
    Open({3, 4});
    ASSERT_TRUE(WaitFor([](const Log& log) { return Count(log, Role::kPoll, 3) >= 3; }));
    const std::vector<std::string> seen = Described(network_.History());
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i], i % 2 == 0 ? "poll 3" : "poll 4") << "frame " << i;
    }
}

// Frames the application writes before a message arrives are not that message's answer:
// they are refused, the one that would wait for the transmit buffer as well, so the message
// stays for the application and the answer written after reading it goes out.
TEST_P(Links, RefuseFramesWrittenBeforeAMessageAndSendTheAnswerWrittenForIt)
{
    network_.AddTerminal(5);
    Open({5});
    ASSERT_TRUE(WaitFor([](const Log& log) { return Count(log, Role::kPoll, 5) >= 2; }));
    EXPECT_EQ(link_->Write(5, Text("early").data(), 6, 5), kNotDone);
    auto waiting = std::async(std::launch::async, [&] { return link_->Write(5, Text("waiting").data(), 6, 7); });
    // Refused at once; were it waiting for the buffer, the message below would find it so.
    waiting.wait_for(200ms);

    network_.Queue(5, ScriptedReply::Message(5, 4, Text("ask")));
    const Message m = Next();
    EXPECT_EQ(m.result, kDone);
    EXPECT_EQ(m.data, Text("ask"));
    EXPECT_EQ(link_->Write(5, Text("answer").data(), 3, 6), kDone);
    const bool answered = WaitFor([](const Log& log) { return Count(log, Role::kAnswer, 5) >= 1; });
    if (waiting.wait_for(0s) != std::future_status::ready) {
        link_->Stop();  // releases the writer so the test can end
    }
    EXPECT_EQ(waiting.get(), kNotDone);
    ASSERT_TRUE(answered);
    EXPECT_EQ(LastAnswer(network_.History(), 5).data, Text("answer"));
    for (const auto& received : network_.History()) {
        EXPECT_NE(received.frame.data, Text("early"));
        EXPECT_NE(received.frame.data, Text("waiting"));
    }
}

TEST_P(Links, RefuseFramesTooLongOrWithoutDataAndKeepTheTransmitBufferFree)
{
    network_.AddTerminal(5);
    network_.Queue(5, ScriptedReply::Message(5, 4, Text("q")));
    Open({5});
    const std::vector<uint8_t> big(kMaxSendData + 1, 'b');
    EXPECT_EQ(link_->Write(5, big.data(), 3, static_cast<int16_t>(big.size())), kNotDone);
    EXPECT_EQ(link_->Write(5, big.data(), 3, -1), kNotDone);
    EXPECT_EQ(link_->Write(5, nullptr, 3, 1), kNotDone);

    ASSERT_EQ(Next().result, kDone);
    const std::vector<uint8_t> largest(kMaxSendData, 0x10);
    ASSERT_EQ(link_->Write(5, largest.data(), 3, static_cast<int16_t>(largest.size())), kDone);
    ASSERT_TRUE(WaitFor([](const Log& log) { return Count(log, Role::kAnswer, 5) == 1; }));
    const auto answer = LastAnswer(network_.History(), 5);
    EXPECT_EQ(answer.data, largest);
    EXPECT_EQ(answer.wire.size(), 4094u);
}

TEST_P(Links, DeliverTheLargestMessageTheBufferHoldsAndRejectOneByteLonger)
{
    std::vector<uint8_t> largest(kMaxReceiveData);
    for (size_t i = 0; i < largest.size(); ++i) {
        largest[i] = static_cast<uint8_t>(i * 13);
    }
    network_.AddTerminal(5);
    network_.Queue(5, ScriptedReply::Message(5, 4, largest));
    network_.Queue(5, ScriptedReply::Rejected(Frame(5, 4, std::vector<uint8_t>(kMaxReceiveData + 1, 'z'))));
    Open({5});
    const Message m = Next();
    ASSERT_EQ(m.result, kDone);
    EXPECT_EQ(m.data, largest);
    ASSERT_EQ(link_->Write(5, nullptr, 3, 0), kDone);
    ASSERT_TRUE(WaitFor([](const Log& log) { return Count(log, Role::kReject, 5) == 1; }));
    EXPECT_EQ(network_.SequenceFaults(), std::vector<std::string>{});
}

TEST_P(Links, SendAnAnswerPlacedJustBeforeTheLinkStops)
{
    network_.AddTerminal(5);
    network_.Queue(5, ScriptedReply::Message(5, 4, Text("last")));
    Open({5});
    ASSERT_EQ(Next().result, kDone);
    ASSERT_EQ(link_->Write(5, Text("bye").data(), 3, 3), kDone);
    link_.reset();
    ASSERT_TRUE(WaitFor([](const Log& log) { return Count(log, Role::kAnswer, 5) == 1; }));
    EXPECT_EQ(LastAnswer(network_.History(), 5).data, Text("bye"));
}

// Stopping ends the worker's wait for an answer and every wait of the application; an
// answer written afterwards is refused.
TEST_P(Links, StopEndsTheWaitForAnAnswerAndReleasesAReaderWaitingWithoutLimit)
{
    network_.AddTerminal(5);
    network_.Queue(5, ScriptedReply::Message(5, 4, Text("unanswered")));
    Open({5});
    ASSERT_EQ(Next().result, kDone);
    int32_t read = -1;
    std::thread reader([&] {
        uint16_t address = 0;
        uint8_t command = 0;
        int16_t length = 0;
        std::vector<uint8_t> data(kFrameBufferSize);
        read = link_->Read(&address, data.data(), &command, &length, kWaitWithoutLimit);
    });
    link_->Stop();
    reader.join();
    EXPECT_EQ(read, kNotDone);
    EXPECT_EQ(link_->Write(5, Text("late").data(), 3, 4), kNotDone);
    EXPECT_EQ(Count(network_.History(), Role::kAnswer, 5), 0u);
}

// What only the radio link does.
class RadioLinks : public LinkOnPty {
protected:
    RadioLinks() : LinkOnPty(kRadio) {}
};

// Every transmission of the host, polls, answers and rejections, is led by the preamble
// (the network refuses any frame without it), and a poll is followed by one 0xFF.
TEST_F(RadioLinks, LeadEveryTransmissionWithThePreamble)
{
    network_.AddTerminal(5);
    network_.Queue(5, ScriptedReply::Rejected(WithBadChecksum()));
    network_.Queue(5, ScriptedReply::Message(5, 2, Text("open")));
    Open({5});
    const Message m = Next();
    ASSERT_EQ(m.result, kDone);
    ASSERT_EQ(link_->Write(5, Text("one").data(), 4, 3), kDone);
    ASSERT_EQ(link_->Write(5, Text("two").data(), 3, 3), kDone);
    ASSERT_TRUE(WaitFor([](const Log& log) { return Count(log, Role::kAnswer, 5) == 2; }));
    ASSERT_TRUE(WaitFor([](const Log& log) { return Count(log, Role::kPoll, 5) >= 4; }));
    const Log log = network_.History();
    ASSERT_GE(log.size(), 6u);
    EXPECT_EQ(DescribedFrom(Log(log.begin(), log.begin() + 6), 0),
              (std::vector<std::string>{"poll 5", "reject 5", "poll 5", "frame to 5 command 4 (3 bytes)",
                                        "frame to 5 command 3 (3 bytes)", "poll 5"}));
    for (size_t i = 0; i + 1 < log.size(); ++i) {
        EXPECT_TRUE(log[i].frame.preambled) << "frame " << i;
        EXPECT_EQ(log[i].frame.fill, log[i].role == Role::kPoll ? 1u : 0u) << "frame " << i;
    }
    EXPECT_EQ(network_.SequenceFaults(), std::vector<std::string>{});
}

// When the application gives no answer in time the worker polls on: the message takes no
// more answers, the transmit buffer is free, and the next message is answered as usual.
TEST_F(RadioLinks, PollOnWhenAnAnswerDoesNotComeInTimeAndFreeTheTransmitBuffer)
{
    LinkTiming quick = kRadio.timing;
    quick.answerWait = 300ms;
    network_.AddTerminal(5);
    network_.Queue(5, ScriptedReply::Message(5, 2, Text("first")));
    Open({5}, quick);
    ASSERT_EQ(Next().result, kDone);
    ASSERT_EQ(link_->Write(5, Text("part").data(), 4, 4), kDone);  // the exchange stays open
    ASSERT_TRUE(
        WaitFor([](const Log& log) { return Count(log, Role::kAnswer, 5) == 1 && Count(log, Role::kPoll, 5) >= 2; }));
    EXPECT_EQ(link_->Write(5, Text("late").data(), 3, 4), kNotDone);

    network_.Queue(5, ScriptedReply::Message(5, 4, Text("second")));
    const Message m = Next();
    ASSERT_EQ(m.result, kDone);
    EXPECT_EQ(m.data, Text("second"));
    ASSERT_EQ(link_->Write(5, Text("answer").data(), 3, 6), kDone);
    ASSERT_TRUE(WaitFor([](const Log& log) { return Count(log, Role::kAnswer, 5) == 2; }));
    EXPECT_EQ(LastAnswer(network_.History(), 5).data, Text("answer"));
    for (const auto& received : network_.History()) {
        EXPECT_NE(received.frame.data, Text("late"));
    }
    EXPECT_EQ(network_.SequenceFaults(), std::vector<std::string>{});
}

// Noise before the frame start is dropped; a line that carries nothing but noise counts as
// a silent terminal (no rejection) once too many bytes went by, and polling goes on.
TEST_F(RadioLinks, DropNoiseBeforeTheFrameStartAndTreatEndlessNoiseAsSilence)
{
    const std::vector<uint8_t> noise{0x55, 0x33, 0x10, 0x41, 0xFF, 0x10};
    network_.AddTerminal(5);
    network_.Queue(5, ScriptedReply::Raw(sim::WithNoiseBefore(Reply(4), noise), HostResponse::kAccept, 4));
    network_.Queue(
        5, ScriptedReply::Raw(std::vector<uint8_t>(kMostBytesDroppedBeforeAStart + 40, 0x55), HostResponse::kNone));
    network_.Queue(5, ScriptedReply::Message(5, 4, Text("after")));
    Open({5});
    Message m = Next();
    ASSERT_EQ(m.result, kDone);
    EXPECT_EQ(m.data, Text("msg"));
    ASSERT_EQ(link_->Write(5, nullptr, 3, 0), kDone);
    m = Next();
    ASSERT_EQ(m.result, kDone);
    EXPECT_EQ(m.data, Text("after"));
    ASSERT_EQ(link_->Write(5, nullptr, 3, 0), kDone);
    ASSERT_TRUE(WaitFor([](const Log& log) { return Count(log, Role::kAnswer, 5) == 2; }));
    EXPECT_EQ(Count(network_.History(), Role::kReject, 5), 0u);
}

}  // namespace
}  // namespace seriallink::testing
