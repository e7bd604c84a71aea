// What one build of the link is: its line speed, the commands a good reply may carry, the
// protocol's pauses and time-outs, and its poll discipline (how it works the line, see
// poll_discipline.h). A further variant of the link is a further profile with a further
// discipline.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "link/cable_discipline.h"
#include "link/poll_discipline.h"
#include "link/radio_discipline.h"
#include "link/reply_reader.h"

namespace seriallink {

struct LinkTiming {
    std::chrono::milliseconds pollPause{15};  // before every poll
    ReplyTimeouts reply;                      // per byte of a reply
    // How long the worker waits for each of the application's answers to a message;
    // without limit when empty.
    std::optional<std::chrono::milliseconds> answerWait;
};

struct LinkProfile {
    const char* name;
    uint32_t baudRate;
    uint8_t highestCommand;  // of a good reply
    LinkTiming timing;
    // A discipline for one link; it may keep state of its own from pass to pass.
    std::unique_ptr<PollDiscipline> (*makeDiscipline)();
};

// The cable network: 57600 baud, replies with commands 1..50, answers awaited without limit.
inline constexpr LinkProfile kNetLinker{"netlinker", 57600, 50, LinkTiming{}, &MakeCableDiscipline};

// The radio link: 19200 baud, the reply's first bytes within 3 ms each, replies with
// commands 1..51, each answer awaited for at most 5 seconds.
inline constexpr LinkProfile kRfLinker{
    "rflinker", 19200, 51,
    LinkTiming{
        std::chrono::milliseconds(15),
        ReplyTimeouts{std::chrono::milliseconds(3), std::chrono::milliseconds(10), std::chrono::milliseconds(50)},
        std::chrono::milliseconds(5000)},
    &MakeRadioDiscipline};

}  // namespace seriallink
