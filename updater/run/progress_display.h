// The progress window as the transfer drives it: one component after the other, the
// bar following the bytes of the file being transferred.
#pragma once

#include <cstdint>
#include <string>

namespace torvik {

class ProgressDisplay {
public:
    virtual ~ProgressDisplay() = default;

    // Shows the window (on top, not blocking) for the file, with this caption; the bar
    // starts at 0.
    virtual void ShowFile(const std::string& fileName, const std::string& caption) = 0;
    // Moves the bar to done of total bytes; lets the windows' messages through, so a long
    // transfer stays live. Called often: the window throttles its own repainting.
    virtual void ShowBytes(uint64_t done, uint64_t total) = 0;
    virtual void Hide() = 0;
    virtual void Close() = 0;
};

}  // namespace torvik
