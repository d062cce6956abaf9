// Holds back Ctrl-C and the other requests to end (SIGTERM and SIGHUP on Unix; Ctrl+Break and
// closing the console on Windows) while the import runs, so that the import can stop at a
// safe point and remove its temporary file instead of dying half way. check() throws
// Interrupted when one of them has arrived; the destructor lets them through again. A kill
// cannot be held back: an import killed so leaves its temporary file, but never a target.
#pragma once

#include <memory>

namespace importjet {

struct Interrupted {
    // The signal that asked, as the program ends by it once the import is undone.
    int signal = 0;
};

class InterruptWatch {
public:
    InterruptWatch();
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    // Throws Interrupted, taking the request, when one is pending.
    void check() const;

private:
    struct Held;
    std::unique_ptr<Held> held_;
};

}  // namespace importjet
