/*
 * Narrows the whole process, rather than one thread, to a single processor through a bit mask, and
 * restores the saved mask on destruction.
 */
#include <windows.h>

#include "affinity.h"

namespace testsupport {

struct OneProcessorOnly::Saved {
    DWORD_PTR allowed = 0;
};

OneProcessorOnly::OneProcessorOnly() : saved_(std::make_unique<Saved>()) {
    DWORD_PTR system = 0;
    if (!::GetProcessAffinityMask(::GetCurrentProcess(), &saved_->allowed, &system) ||
        saved_->allowed == 0) {
        return;
    }
    // The lowest processor of those allowed.
    const DWORD_PTR one = saved_->allowed & (~saved_->allowed + 1);
    // With allowed 0b1100, one is 0b0100: the complement plus 1 shares only the lowest set bit.
    effective_ = ::SetProcessAffinityMask(::GetCurrentProcess(), one) != 0;
}

OneProcessorOnly::~OneProcessorOnly() {
    if (effective_) {
        ::SetProcessAffinityMask(::GetCurrentProcess(), saved_->allowed);
    }
}

}  // namespace testsupport
