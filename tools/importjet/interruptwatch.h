// Holds back Ctrl-C, SIGTERM and SIGHUP while the import runs, so that the import can stop
// at a safe point and remove its temporary file instead of dying half way. check() throws
// Interrupted when one of them has arrived; the destructor lets them through again. SIGKILL
// cannot be held back: an import killed so leaves its temporary file, but never a target.
#pragma once

#include <signal.h>

namespace importjet {

struct Interrupted {
    int signal = 0;
};

class InterruptWatch {
public:
    InterruptWatch();
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    // Throws Interrupted, taking the signal, when one is pending.
    void check() const;

private:
    sigset_t watched_{};
    sigset_t previous_{};
};

}  // namespace importjet
