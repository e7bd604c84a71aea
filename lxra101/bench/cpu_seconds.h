// Processor time of this process, for the benchmarks: on a machine shared with other
// work, wall-clock time would also count the time other programs had the processor.
#pragma once

#include <ctime>

namespace lxra::bench {

inline double CpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace lxra::bench
