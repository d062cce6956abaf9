#include "interruptwatch.h"

#include <windows.h>

#include <atomic>
#include <csignal>

namespace importjet {

namespace {

// The console calls its handlers on a thread of its own: the request waits here for check().
std::atomic<bool> requested{false};

BOOL WINAPI holdRequest(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
            requested = true;
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

struct InterruptWatch::Held {};

InterruptWatch::InterruptWatch() : held_(std::make_unique<Held>()) {
    requested = false;
    ::SetConsoleCtrlHandler(holdRequest, TRUE);
}

InterruptWatch::~InterruptWatch() {
    ::SetConsoleCtrlHandler(holdRequest, FALSE);
}

void InterruptWatch::check() const {
    if (requested.exchange(false)) {
        throw Interrupted{SIGINT};
    }
}

}  // namespace importjet
