/*
 * Counts the processors in the calling thread's affinity mask, or takes the hardware's count when
 * that call fails.
 */
#include "processors.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace store {

std::size_t usableProcessors() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof(allowed), &allowed) == 0) {
        return std::max(1, CPU_COUNT(&allowed));
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace store
