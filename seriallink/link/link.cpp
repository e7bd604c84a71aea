#include "link/link.h"

#include <algorithm>
#include <thread>

#include "base/bytes/byte_order.h"

namespace seriallink {

Link::Link(std::unique_ptr<SerialPort> port, std::span<const uint16_t> addresses, const LinkProfile& profile,
           const LinkTiming& timing)
    : port_(std::move(port)),
      addresses_(addresses.begin(), addresses.end()),
      timing_(timing),
      discipline_(profile.makeDiscipline()),
      replyRules_{profile.highestCommand, timing.reply, discipline_->HeaderSynchronisation()},
      // At the end of the list, so that the first poll wraps to the first address.
      position_(addresses_.size() - 1)
{
    PrefillReceiveBuffer(receive_);
}

Link::~Link()
{
    Stop();
}

int Link::Start(bool realTime)
{
    const int error = worker_.Start([this] { Run(); });
    if (error == 0 && realTime) {
        realTime_ = worker_.RaiseToRealTime();
    }
    return error;
}

void Link::Stop()
{
    stopping_ = true;
    rxReady_.Close();
    txFree_.Close();
    {
        // An answer already placed still goes out (a host that answers and ends would
        // otherwise lose it); the worker stops once it is sent.
        std::lock_guard lock(handOver_);
        if (!txRequest_.IsSet()) {
            txRequest_.Close();
        }
    }
    worker_.Join();
}

int32_t Link::Read(uint16_t* address, uint8_t* data, uint8_t* command, int16_t* length, uint32_t timeoutMs)
{
    if (address == nullptr || data == nullptr || command == nullptr || length == nullptr) {
        return kNotDone;
    }
    const auto deadline = timeoutMs == kWaitWithoutLimit
                              ? std::chrono::steady_clock::time_point::max()
                              : std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (!rxReady_.WaitUntil(deadline)) {
            return kNotDone;
        }
        std::lock_guard lock(deliveredMutex_);
        // Another reader may have taken it, or the next poll cleared it, since the wait.
        if (!rxReady_.IsSet()) {
            continue;
        }
        const uint16_t count = kit::LoadBe<uint16_t>(delivered_, kLengthAt);
        *address = kit::LoadBe<uint16_t>(delivered_, kSourceAt);
        *command = delivered_[kCommandAt];
        std::copy_n(delivered_.begin() + kDataAt, count, data);
        *length = static_cast<int16_t>(count);
        rxReady_.Reset();
        return kDone;
    }
}

int32_t Link::Write(uint16_t address, const uint8_t* data, uint8_t command, int16_t length)
{
    if (length < 0 || static_cast<size_t>(length) > kMaxSendData || (length > 0 && data == nullptr)) {
        return kNotDone;
    }
    // The frame answers the message open now, or nothing: a frame written before a message
    // arrives must never go out as that message's answer.
    uint64_t answering = 0;
    {
        std::lock_guard lock(handOver_);
        if (!messageOpen_) {
            return kNotDone;
        }
        answering = messagesDelivered_;
    }
    std::lock_guard writer(writers_);
    for (;;) {
        if (!txFree_.Wait()) {
            return kNotDone;
        }
        std::lock_guard lock(handOver_);
        if (!messageOpen_ || messagesDelivered_ != answering) {
            return kNotDone;  // its message took its last answer meanwhile
        }
        if (!txFree_.IsSet()) {
            continue;
        }
        transmitSize_ = BuildHostFrame(transmit_, address, command, std::span(data, static_cast<size_t>(length)));
        txFree_.Reset();
        txRequest_.Set();
        return kDone;
    }
}

int32_t Link::ApplySettings()
{
    return port_->ApplySettings();
}

void Link::Run()
{
    port_->Purge();
    port_->SetDtr(true);
    while (!stopping_) {
        PollNext();
    }
}

void Link::PollNext()
{
    if (++position_ == addresses_.size()) {
        position_ = 0;
        discipline_->StartPass(*port_);
    }
    const uint16_t terminal = addresses_[position_];
    discipline_->BeginPoll(*port_);

    rxReady_.Reset();
    std::this_thread::sleep_for(timing_.pollPause);
    discipline_->SendPoll(*port_, terminal);

    const Reply reply = ReadReply(*port_, terminal, replyRules_, receive_);
    discipline_->EndReply(*port_);
    switch (reply.outcome) {
        case Reply::Outcome::kSilent:
            return;
        case Reply::Outcome::kBad:
            discipline_->Reject(*port_, terminal);
            return;
        case Reply::Outcome::kGood:
            break;
    }
    const uint8_t replyCommand = receive_[kCommandAt];
    if (replyCommand == command::kNothingToSend) {
        return;
    }
    Deliver(reply.size);
    discipline_->Delivered(*port_, terminal);
    Exchange(replyCommand);
}

// Gives the reply to the application and opens it for answers. No frame can wait in the
// transmit buffer here: frames are placed only while a message is open, and the message
// closes with the buffer freed.
void Link::Deliver(size_t size)
{
    {
        std::lock_guard lock(handOver_);
        ++messagesDelivered_;
        messageOpen_ = true;
    }
    std::lock_guard lock(deliveredMutex_);
    std::copy_n(receive_.begin(), size, delivered_.begin());
    rxReady_.Set();
}

// True once the application has placed a frame; false when the link stops, or when the
// time for an answer ran out (the message is then closed and the transmit buffer free).
bool Link::AwaitAnswer()
{
    if (!timing_.answerWait) {
        return txRequest_.Wait();
    }
    if (txRequest_.WaitUntil(std::chrono::steady_clock::now() + *timing_.answerWait)) {
        return true;
    }
    std::lock_guard lock(handOver_);
    if (stopping_) {
        return false;
    }
    if (txRequest_.IsSet()) {
        return true;  // placed as the time ran out: it still answers
    }
    messageOpen_ = false;
    txFree_.Set();
    return false;
}

void Link::ReleaseTransmitBuffer(bool messageStaysOpen)
{
    std::lock_guard lock(handOver_);
    messageOpen_ = messageStaysOpen;
    txRequest_.Reset();
    txFree_.Set();
    // Stop leaves txRequest open only while a frame waits; with it gone, nothing may wait.
    if (stopping_) {
        txRequest_.Close();
    }
}

// Sends the application's answers: one, or while the message opened an exchange, every
// frame up to the one with command 3. Polling waits meanwhile, for each answer as long as
// the timing allows; when it runs out the message takes no more answers.
void Link::Exchange(uint8_t replyCommand)
{
    bool more = false;
    do {
        if (!AwaitAnswer()) {
            return;
        }
        discipline_->SendAnswer(*port_, std::span(transmit_).first(transmitSize_));
        more = discipline_->OpensExchange(replyCommand) && transmit_[kCommandAt] != command::kEndExchange;
        ReleaseTransmitBuffer(more);
        if (stopping_) {
            return;
        }
    } while (more);
}

}  // namespace seriallink
