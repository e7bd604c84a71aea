// What the updater's benchmarks measure: wall time and the peak resident memory of a
// phase, the peak being reset before it (Linux: /proc/self/clear_refs).
#pragma once

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

namespace torvik::testing {

struct PhaseFigures {
    double seconds = 0;
    double peakMegabytes = 0;  // the phase's peak resident memory
};

// The kernel's "VmHWM" (peak) or "VmRSS" (now) of this process, in megabytes.
inline double ResidentMegabytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::stod(line.substr(line.find(':') + 1)) / 1024.0;
        }
    }
    return 0;
}

inline PhaseFigures MeasurePhase(const std::function<void()>& phase)
{
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from now
    const auto start = std::chrono::steady_clock::now();
    phase();
    const auto end = std::chrono::steady_clock::now();
    return {std::chrono::duration<double>(end - start).count(), ResidentMegabytes("VmHWM")};
}

}  // namespace torvik::testing
