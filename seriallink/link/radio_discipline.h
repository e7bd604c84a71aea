// The radio link's discipline: every transmission of the host led by a preamble that the
// terminals' radios lock onto, polls followed by one 0xFF, DTR following a pass flag that
// turns over at every pass (the line settings are not written again), the reply's first
// bytes synchronised on DLE STX, no acknowledgement of messages, and exchanges opened by
// command 2 only (a message with command 5 takes one answer).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "link/poll_discipline.h"

namespace seriallink {

class RadioDiscipline final : public PollDiscipline {
public:
    static constexpr size_t kPollFill = 1;
    static constexpr std::array<uint8_t, 13> kPreamble{0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55,
                                                       0x55, 0x55, 0x55, 0xFF, 0xFF, 0x01};

    void StartPass(SerialPort& port) override;
    void BeginPoll(SerialPort& port) override;
    void SendPoll(SerialPort& port, uint16_t terminal) override;
    HeaderStartReader HeaderSynchronisation() const override;
    void EndReply(SerialPort& port) override;
    void Reject(SerialPort& port, uint16_t terminal) override;
    void Delivered(SerialPort& port, uint16_t terminal) override;
    void SendAnswer(SerialPort& port, std::span<const uint8_t> frame) override;
    bool OpensExchange(uint8_t messageCommand) const override;

private:
    // Set while DTR is to be raised; 0 before the first pass, so the first pass raises it.
    bool passFlag_ = false;
};

std::unique_ptr<PollDiscipline> MakeRadioDiscipline();

}  // namespace seriallink
