#include "threadclock.h"

#include <windows.h>

namespace store {

// Kernel and user time, in the 100-nanosecond units Windows counts them in.
std::chrono::nanoseconds threadCpuTime() {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!::GetThreadTimes(::GetCurrentThread(), &created, &exited, &kernel, &user)) {
        return {};
    }
    const auto ticks = [](const FILETIME& time) {
        return (static_cast<long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    return std::chrono::nanoseconds((ticks(kernel) + ticks(user)) * 100);
}

}  // namespace store
