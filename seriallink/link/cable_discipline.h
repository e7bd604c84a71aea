// The cable network's discipline: the line settings written again at every pass, DTR
// raised at every poll, polls followed by three 0xFF, the reply's first bytes taken as they
// come, messages acknowledged (command 8), exchanges opened by commands 2 and 5.
#pragma once

#include <cstddef>
#include <memory>

#include "link/poll_discipline.h"

namespace seriallink {

class CableDiscipline final : public PollDiscipline {
public:
    static constexpr size_t kPollFill = 3;

    void StartPass(SerialPort& port) override;
    void BeginPoll(SerialPort& port) override;
    void SendPoll(SerialPort& port, uint16_t terminal) override;
    HeaderStartReader HeaderSynchronisation() const override;
    void EndReply(SerialPort& port) override;
    void Reject(SerialPort& port, uint16_t terminal) override;
    void Delivered(SerialPort& port, uint16_t terminal) override;
    void SendAnswer(SerialPort& port, std::span<const uint8_t> frame) override;
    bool OpensExchange(uint8_t messageCommand) const override;
};

std::unique_ptr<PollDiscipline> MakeCableDiscipline();

}  // namespace seriallink
