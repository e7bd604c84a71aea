// How one variant of the link works the line through the poll cycle that Link runs: what
// happens at the start of each pass over the address list, how a poll goes out and the
// reply's first bytes come in, what the modem lines do around them, how a bad reply is
// refused, whether a message is acknowledged, how the application's frames go out, and
// which messages open an exchange. Link keeps the order of the steps, the buffers and the
// hand-over with the application; a variant of the link is one implementation of this.
#pragma once

#include <cstdint>
#include <span>

#include "link/header_start.h"
#include "link/serial_port.h"

namespace seriallink {

class PollDiscipline {
public:
    virtual ~PollDiscipline() = default;

    // Past the end of the address list, before the first poll of the next pass (the
    // first poll of all is such a wrap).
    virtual void StartPass(SerialPort& port) = 0;
    // At the start of every poll, before the pause that precedes it.
    virtual void BeginPoll(SerialPort& port) = 0;
    // Sends the poll of terminal and turns the line to receive its reply.
    virtual void SendPoll(SerialPort& port, uint16_t terminal) = 0;
    // How the reply's first five bytes are taken from the line.
    virtual HeaderStartReader HeaderSynchronisation() const = 0;
    // After the reply's last byte, or when its first bytes did not come.
    virtual void EndReply(SerialPort& port) = 0;
    // Answers a bad reply of terminal.
    virtual void Reject(SerialPort& port, uint16_t terminal) = 0;
    // A message of terminal has just been handed to the application.
    virtual void Delivered(SerialPort& port, uint16_t terminal) = 0;
    // Sends one of the application's frames.
    virtual void SendAnswer(SerialPort& port, std::span<const uint8_t> frame) = 0;
    // Whether a message with this command takes further frames after one that does not
    // carry command 3.
    virtual bool OpensExchange(uint8_t messageCommand) const = 0;
};

}  // namespace seriallink
