#include "simulator/terminal_network.h"

#include <array>
#include <utility>

namespace seriallink::sim {
namespace {

constexpr uint8_t kPoll = 1;
constexpr uint8_t kEndExchange = 3;
constexpr uint8_t kReject = 7;
constexpr uint8_t kAcknowledge = 8;

bool IsControl(const HostFrame& frame, uint8_t command)
{
    return frame.command == command && frame.lengthField == 0 && frame.data.empty();
}

}  // namespace

bool IsControlFrame(const HostFrame& frame)
{
    return IsControl(frame, kPoll) || IsControl(frame, kAcknowledge) || IsControl(frame, kReject);
}

std::string Describe(const HostFrame& frame, TerminalNetwork::Role role)
{
    const std::string to = std::to_string(frame.destination);
    switch (role) {
        case TerminalNetwork::Role::kPoll:
            return "poll " + to;
        case TerminalNetwork::Role::kAcknowledge:
            return "ack " + to;
        case TerminalNetwork::Role::kReject:
            return "reject " + to;
        case TerminalNetwork::Role::kUnexpected:
            // Out of order, but what it is shows by itself.
            if (IsControl(frame, kPoll)) {
                return "poll " + to;
            }
            if (IsControl(frame, kAcknowledge)) {
                return "ack " + to;
            }
            if (IsControl(frame, kReject)) {
                return "reject " + to;
            }
            break;
        case TerminalNetwork::Role::kAnswer:
            break;
    }
    return "frame to " + to + " command " + std::to_string(frame.command) + " (" + std::to_string(frame.data.size()) +
           " bytes)";
}

TerminalNetwork::TerminalNetwork(PseudoTerminal& line, const NetworkRules& rules) : line_(line), rules_(rules) {}

TerminalNetwork::~TerminalNetwork()
{
    Stop();
}

void TerminalNetwork::AddTerminal(uint16_t address)
{
    std::lock_guard lock(mutex_);
    terminals_[address].silent = false;
}

void TerminalNetwork::AddSilentTerminal(uint16_t address)
{
    std::lock_guard lock(mutex_);
    terminals_[address].silent = true;
}

void TerminalNetwork::Queue(uint16_t address, ScriptedReply reply)
{
    std::lock_guard lock(mutex_);
    terminals_[address].script.push_back(std::move(reply));
}

void TerminalNetwork::Start()
{
    thread_ = std::thread([this] { Run(); });
}

void TerminalNetwork::Stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    if (thread_.joinable()) {
        thread_.join();
    }
}

TerminalNetwork::Log TerminalNetwork::History() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

std::vector<std::string> TerminalNetwork::FrameFaults() const
{
    std::lock_guard lock(mutex_);
    return frameFaults_;
}

std::vector<std::string> TerminalNetwork::SequenceFaults() const
{
    std::lock_guard lock(mutex_);
    return sequenceFaults_;
}

size_t TerminalNetwork::Queued(uint16_t address) const
{
    std::lock_guard lock(mutex_);
    const auto found = terminals_.find(address);
    return found == terminals_.end() ? 0 : found->second.script.size();
}

bool TerminalNetwork::WaitUntil(const std::function<bool(const Log&)>& done, std::chrono::milliseconds bound) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, bound, [&] { return done(received_); });
}

void TerminalNetwork::Run()
{
    std::array<uint8_t, 512> chunk{};
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) {
                return;
            }
        }
        const size_t got = line_.Read(chunk, std::chrono::milliseconds(20));
        for (size_t i = 0; i < got; ++i) {
            std::vector<uint8_t> answer;
            switch (parser_.Feed(chunk[i])) {
                case HostFrameParser::Event::kNone:
                    break;
                case HostFrameParser::Event::kFill:
                    answer = TakeFill();
                    break;
                case HostFrameParser::Event::kStray: {
                    std::lock_guard lock(mutex_);
                    frameFaults_.push_back(parser_.TakeStray());
                    break;
                }
                case HostFrameParser::Event::kFrame:
                    answer = Take(parser_.TakeFrame());
                    break;
            }
            if (!answer.empty()) {
                line_.Write(answer);
            }
        }
    }
}

std::vector<uint8_t> TerminalNetwork::TakeFill()
{
    std::lock_guard lock(mutex_);
    if (received_.empty()) {
        frameFaults_.push_back("fill before any frame");
        return {};
    }
    Received& last = received_.back();
    if (++last.frame.fill == rules_.pollFill && last.role == Role::kPoll) {
        return std::exchange(heldReply_, {});
    }
    return {};
}

std::vector<uint8_t> TerminalNetwork::Take(HostFrame frame)
{
    std::vector<uint8_t> answer;
    std::unique_lock lock(mutex_);
    heldReply_.clear();  // the host sent a frame before the poll's fill was complete
    if (!received_.empty()) {
        const Received& previous = received_.back();
        const size_t fill = previous.role == Role::kPoll ? rules_.pollFill : 0;
        if (previous.frame.fill != fill) {
            frameFaults_.push_back(Describe(previous.frame, previous.role) + ": followed by " +
                                   std::to_string(previous.frame.fill) + " fill bytes, not " + std::to_string(fill));
        }
    }
    Received received{std::move(frame), Role::kUnexpected, std::chrono::steady_clock::now()};
    const HostFrame& f = received.frame;
    const auto poll = [&] {
        received.role = Role::kPoll;
        answer = AnswerPoll(f.destination);
        if (rules_.replyAfterHostEnds && rules_.pollFill > 0) {
            heldReply_ = std::move(answer);
            answer.clear();
        }
    };
    const auto expectPoll = [&](const std::string& instead) {
        if (IsControl(f, kPoll)) {
            poll();
        } else {
            sequenceFaults_.push_back(Describe(f, received.role) + " " + instead);
        }
    };
    switch (awaiting_) {
        case Awaiting::kPoll:
            expectPoll("where a poll was due");
            break;
        case Awaiting::kResponse: {
            const bool acknowledge = expected_ == HostResponse::kAccept;
            if (f.destination == current_ && IsControl(f, acknowledge ? kAcknowledge : kReject)) {
                received.role = acknowledge ? Role::kAcknowledge : Role::kReject;
                awaiting_ = acknowledge ? Awaiting::kAnswers : Awaiting::kPoll;
            } else {
                const bool polled = IsControl(f, kPoll);
                sequenceFaults_.push_back(Describe(f, polled ? Role::kPoll : Role::kUnexpected) + " where " +
                                          (acknowledge ? "an acknowledgement" : "a rejection") + " to " +
                                          std::to_string(current_) + " was due");
                awaiting_ = Awaiting::kPoll;
                if (polled) {
                    poll();
                }
            }
            break;
        }
        case Awaiting::kAnswers: {
            // A host that may give up on an answer polls on instead.
            if (rules_.answersMayLapse && IsControl(f, kPoll)) {
                awaiting_ = Awaiting::kPoll;
                poll();
                break;
            }
            received.role = Role::kAnswer;
            const bool exchange = messageCommand_ == 2 || (messageCommand_ == 5 && rules_.fiveOpensExchange);
            if (!exchange || f.command == kEndExchange) {
                awaiting_ = Awaiting::kPoll;
            }
            break;
        }
    }
    if (f.preambled != rules_.preambled) {
        frameFaults_.push_back(Describe(f, received.role) +
                               (rules_.preambled ? ": without its preamble" : ": led by a preamble"));
    }
    for (const std::string& fault : f.faults) {
        frameFaults_.push_back(Describe(f, received.role) + ": " + fault);
    }
    received_.push_back(std::move(received));
    if (observer_) {
        observer_(received_.back());
    }
    lock.unlock();
    changed_.notify_all();
    return answer;
}

// Called with the mutex held.
std::vector<uint8_t> TerminalNetwork::AnswerPoll(uint16_t address)
{
    const auto found = terminals_.find(address);
    if (found == terminals_.end()) {
        sequenceFaults_.push_back("poll to " + std::to_string(address) + ", which no terminal has");
        return {};
    }
    Terminal& terminal = found->second;
    if (terminal.silent) {
        return {};
    }
    ScriptedReply reply = ScriptedReply::Nothing(address);
    if (!terminal.script.empty()) {
        reply = std::move(terminal.script.front());
        terminal.script.pop_front();
    }
    current_ = address;
    expected_ = reply.expected;
    messageCommand_ = reply.messageCommand;
    switch (reply.expected) {
        case HostResponse::kNone:
            awaiting_ = Awaiting::kPoll;
            break;
        case HostResponse::kAccept:
            awaiting_ = rules_.acknowledged ? Awaiting::kResponse : Awaiting::kAnswers;
            break;
        case HostResponse::kReject:
            awaiting_ = Awaiting::kResponse;
            break;
    }
    if (rules_.preambled && !reply.bytes.empty()) {
        reply.bytes.insert(reply.bytes.begin(), kRadioPreamble.begin(), kRadioPreamble.end());
    }
    return std::move(reply.bytes);
}

}  // namespace seriallink::sim
