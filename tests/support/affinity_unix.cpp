/*
 * Narrows the calling thread to the first processor in its allowed set, and on destruction puts
 * the saved set back if the narrowing took effect.
 */
#include <sched.h>

#include "affinity.h"

namespace testsupport {

struct OneProcessorOnly::Saved {
    cpu_set_t allowed;
};

// The calling thread's set, which the processors it asks about are.
OneProcessorOnly::OneProcessorOnly() : saved_(std::make_unique<Saved>()) {
    // On failure effective_ stays false, so the destructor never applies a set that was not read.
    if (::sched_getaffinity(0, sizeof(saved_->allowed), &saved_->allowed) != 0) {
        return;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &saved_->allowed)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    effective_ = ::sched_setaffinity(0, sizeof(one), &one) == 0;
}

OneProcessorOnly::~OneProcessorOnly() {
    if (effective_) {
        ::sched_setaffinity(0, sizeof(saved_->allowed), &saved_->allowed);
    }
}

}  // namespace testsupport
