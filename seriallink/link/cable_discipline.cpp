#include "link/cable_discipline.h"

#include "link/frame.h"

namespace seriallink {

void CableDiscipline::StartPass(SerialPort& port)
{
    // A line setting changed by someone else lasts one pass at most.
    port.ApplySettings();
}

void CableDiscipline::BeginPoll(SerialPort& port)
{
    port.SetDtr(true);
}

void CableDiscipline::SendPoll(SerialPort& port, uint16_t terminal)
{
    port.Send({ControlFrame(terminal, command::kPoll, kPollFill).Bytes()});
    port.SetRts(true);
}

HeaderStartReader CableDiscipline::HeaderSynchronisation() const
{
    return &ReadHeaderStartAsItComes;
}

void CableDiscipline::EndReply(SerialPort& port)
{
    port.SetRts(false);
}

void CableDiscipline::Reject(SerialPort& port, uint16_t terminal)
{
    port.Send({ControlFrame(terminal, command::kReject)});
    port.SetRts(false);
}

void CableDiscipline::Delivered(SerialPort& port, uint16_t terminal)
{
    port.Send({ControlFrame(terminal, command::kAcknowledge)});
}

void CableDiscipline::SendAnswer(SerialPort& port, std::span<const uint8_t> frame)
{
    port.Send({frame});
}

bool CableDiscipline::OpensExchange(uint8_t messageCommand) const
{
    return messageCommand == command::kOpenExchange || messageCommand == command::kOpenExchangeAlso;
}

std::unique_ptr<PollDiscipline> MakeCableDiscipline()
{
    return std::make_unique<CableDiscipline>();
}

}  // namespace seriallink
