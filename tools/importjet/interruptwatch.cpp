/*
 * Blocks three signals in the calling thread and lets check() collect them one at a time.
 */
#include "interruptwatch.h"

#include <ctime>
#include <initializer_list>

namespace importjet {

InterruptWatch::InterruptWatch() {
    sigemptyset(&watched_);
    sigaddset(&watched_, SIGINT);
    sigaddset(&watched_, SIGTERM);
    sigaddset(&watched_, SIGHUP);
    // Cannot fail with a valid set and operation.
    pthread_sigmask(SIG_BLOCK, &watched_, &previous_);
}

InterruptWatch::~InterruptWatch() {
    // Restores the earlier mask instead of unblocking, so signals the caller had blocked stay
    // blocked.
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

void InterruptWatch::check() const {
    sigset_t pending;
    sigemptyset(&pending);
    if (sigpending(&pending) != 0) {
        return;
    }
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        if (sigismember(&pending, signal) == 1) {
            const timespec now{};
            sigset_t taken;
            sigemptyset(&taken);
            sigaddset(&taken, signal);
            // Taken with a zero timeout, the signal is no longer pending when the destructor
            // restores the mask.
            sigtimedwait(&taken, nullptr, &now);
            throw Interrupted{signal};
        }
    }
}

}  // namespace importjet
