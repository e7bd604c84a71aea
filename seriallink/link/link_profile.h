// What one build of the link is: its line speed, the commands a good reply may carry, the
// protocol's pauses and time-outs, and its poll discipline (how it works the line, see
// poll_discipline.h). A further variant of the link is a further profile with a further
// discipline.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "link/cable_discipline.h"
#include "link/poll_discipline.h"
#include "link/reply_reader.h"

namespace seriallink {

struct LinkTiming {
    std::chrono::milliseconds pollPause{15};  // before every poll
    ReplyTimeouts reply;                      // per byte of a reply
};

struct LinkProfile {
    const char* name;
    uint32_t baudRate;
    uint8_t highestCommand;  // of a good reply
    LinkTiming timing;
    // A discipline for one link; it may keep state of its own from pass to pass.
    std::unique_ptr<PollDiscipline> (*makeDiscipline)();
};

// The cable network: 57600 baud, replies with commands 1..50.
inline constexpr LinkProfile kNetLinker{"netlinker", 57600, 50, LinkTiming{}, &MakeCableDiscipline};

}  // namespace seriallink
