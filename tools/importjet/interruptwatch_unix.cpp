/*
 * Blocks three signals in the calling thread's mask, so that a request stays pending until check()
 * asks for it. Both the mask to watch and the one to put back live in Held.
 */
#include "interruptwatch.h"

#include <pthread.h>
#include <signal.h>

#include <ctime>
#include <initializer_list>

namespace importjet {

struct InterruptWatch::Held {
    sigset_t watched{};
    sigset_t previous{};
};

InterruptWatch::InterruptWatch() : held_(std::make_unique<Held>()) {
    sigemptyset(&held_->watched);
    sigaddset(&held_->watched, SIGINT);
    sigaddset(&held_->watched, SIGTERM);
    sigaddset(&held_->watched, SIGHUP);
    // Cannot fail with a valid set and operation.
    pthread_sigmask(SIG_BLOCK, &held_->watched, &held_->previous);
}

InterruptWatch::~InterruptWatch() {
    pthread_sigmask(SIG_SETMASK, &held_->previous, nullptr);
}

void InterruptWatch::check() const {
    sigset_t pending;
    sigemptyset(&pending);
    if (sigpending(&pending) != 0) {
        return;
    }
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        if (sigismember(&pending, signal) == 1) {
            // With a timeout of zero, sigtimedwait() takes the pending signal without waiting.
            // Once taken, it is not delivered when the destructor restores the mask.
            const timespec now{};
            sigset_t taken;
            sigemptyset(&taken);
            sigaddset(&taken, signal);
            sigtimedwait(&taken, nullptr, &now);
            throw Interrupted{signal};
        }
    }
}

}  // namespace importjet
