#include "link/radio_discipline.h"

#include "link/frame.h"

namespace seriallink {

void RadioDiscipline::StartPass(SerialPort&)
{
    passFlag_ = !passFlag_;
}

void RadioDiscipline::BeginPoll(SerialPort&) {}

void RadioDiscipline::SendPoll(SerialPort& port, uint16_t terminal)
{
    port.Send({kPreamble, ControlFrame(terminal, command::kPoll, kPollFill).Bytes()});
    port.SetRts(true);
    port.SetDtr(passFlag_);
}

HeaderStartReader RadioDiscipline::HeaderSynchronisation() const
{
    return &ReadHeaderStartFromDleStx;
}

void RadioDiscipline::EndReply(SerialPort& port)
{
    port.SetRts(false);
    port.SetDtr(passFlag_);
}

void RadioDiscipline::Reject(SerialPort& port, uint16_t terminal)
{
    port.Send({kPreamble, ControlFrame(terminal, command::kReject)});
}

void RadioDiscipline::Delivered(SerialPort&, uint16_t) {}

void RadioDiscipline::SendAnswer(SerialPort& port, std::span<const uint8_t> frame)
{
    port.Send({kPreamble, frame});
}

bool RadioDiscipline::OpensExchange(uint8_t messageCommand) const
{
    return messageCommand == command::kOpenExchange;
}

std::unique_ptr<PollDiscipline> MakeRadioDiscipline()
{
    return std::make_unique<RadioDiscipline>();
}

}  // namespace seriallink
