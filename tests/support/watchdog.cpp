/*
 * Starts a thread that waits until the destructor sets a shared flag or the limit passes; in the
 * second case it prints what hung and aborts the process.
 */
#include "watchdog.h"

#include <cstdio>
#include <cstdlib>

namespace testsupport {

// The thread uses the mutex, the condition and the flag at once, so waiter_ must stay the last
// member declared.
Watchdog::Watchdog(std::chrono::milliseconds limit, std::string what)
    : waiter_([this, limit, what = std::move(what)] {
          std::unique_lock lock(mutex_);
          // The predicate covers false wake-ups and a step that ended before the wait began.
          if (!done_.wait_for(lock, limit, [this] { return finished_; })) {
              std::fprintf(stderr, "Watchdog: %s did not end within %lld ms: it hangs\n",
                           what.c_str(), static_cast<long long>(limit.count()));
              std::fflush(stderr);
              std::abort();
          }
      }) {}

Watchdog::~Watchdog() {
    {
        const std::lock_guard lock(mutex_);
        finished_ = true;
    }
    done_.notify_one();
    waiter_.join();
}

}  // namespace testsupport
