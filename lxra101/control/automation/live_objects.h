// How many controls, property pages, class factories and server locks are alive: the
// library may be unloaded only when none is (DllCanUnloadNow).
#pragma once

#include <atomic>

namespace lxra::automation {

inline std::atomic<long>& LiveObjects()
{
    static std::atomic<long> count{0};
    return count;
}

// Server locks (LockServer), counted apart so that an unlock without a lock changes nothing.
inline std::atomic<long>& ServerLocks()
{
    static std::atomic<long> count{0};
    return count;
}

}  // namespace lxra::automation
