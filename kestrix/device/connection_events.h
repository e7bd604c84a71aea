// What a connection start tells the layer above the protocol: that a start sequence
// begins (also the reopen inside a resynchronising frame transfer), and the mode byte the
// reader reported. The capture keeps its exposure control in step with the reader this
// way; the protocol itself knows nothing of exposure.
#pragma once

#include <cstdint>

namespace kestrix {

class ConnectionEvents {
public:
    // Before the first command of a start sequence.
    virtual void ConnectionStarting() = 0;
    // After the mode query: the mode byte the reader reported (0 when it did not reply).
    virtual void ModeQueried(int32_t modeByte) = 0;

protected:
    ~ConnectionEvents() = default;
};

}  // namespace kestrix
